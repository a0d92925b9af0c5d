#include "archive/RestoreScope.h"

#include "archive/ArchiveMembers.h"
#include "unlha/command/FileArgument.h"
#include "unlha/command/MemberPath.h"

#include <algorithm>

namespace vesk {

namespace {

bool allowedBy(const GameEntry& definition, const std::string& path)
{
    if (unlha::isBelow(path, unlha::absolutePath(definition.Folder)))
        return true;
    const std::vector<std::string> named = savePaths(definition);
    return std::any_of(
        named.begin(), named.end(), [&](const std::string& saved) { return unlha::FileArgument(saved).covers(path); });
}

}  // namespace

std::optional<std::string> restoreScopeRefusal(const std::string& title, const std::vector<GameEntry>& definitions,
    const std::vector<unlha::ListedMember>& members)
{
    // An archive without members writes nothing, wherever its game lives.
    if (definitions.empty() && !members.empty())
        return "ゲーム定義「" + title + "」が DataFile にないため書き戻せません";
    for (const unlha::ListedMember& member : members) {
        const std::string path = restoredPath(member);
        const bool allowed = std::any_of(definitions.begin(), definitions.end(),
            [&](const GameEntry& definition) { return allowedBy(definition, path); });
        if (!allowed)
            return "「" + path + "」はセーブフォルダ「" + definitions.front().Folder + "」の外にあるため書き戻せません";
    }
    return std::nullopt;
}

}  // namespace vesk
