/*
 * Feeds definition files to a caller's reader, keeping accepted games in consecutive slots and
 * damaged files' errors, and phrases those errors for the user.
 */
#include "catalogue/GameList.h"

#include <exception>

namespace vesk {

GameListResult readGameList(
    const std::vector<std::string>& names, const ReadDefinition& read, const std::function<void(int slot)>& accepted)
{
    GameListResult result;
    for (const std::string& name : names) {
        try {
            // The slot passed is the number accepted so far, so a rejected or damaged file leaves
            // its slot to the next name.
            if (!read(name, result.accepted))
                continue;
        } catch (const std::exception& error) {
            // One damaged file must not hide the games after it.
            result.damaged.push_back({name, error.what()});
            continue;
        }
        // Runs before the count moves on, so it receives the slot just filled.
        accepted(result.accepted);
        ++result.accepted;
    }
    return result;
}

std::string damagedDefinitionsText(
    const std::vector<DamagedDefinition>& damaged, std::size_t limit, const std::string& linePrefix)
{
    std::string text;
    for (std::size_t i = 0; i < damaged.size() && i < limit; ++i) {
        const DamagedDefinition& file = damaged[i];
        if (!text.empty())
            text += '\n';
        text += linePrefix + file.error;
        if (file.error.find(file.fileName) == std::string::npos)
            text += "（" + file.fileName + "）";
    }
    // With limit 3 and five damaged files, three lines are followed by one counting 2 more.
    if (damaged.size() > limit)
        text += "\n" + linePrefix + "ほかに " + std::to_string(damaged.size() - limit) +
            " 個の定義ファイルが読めません（ヘルプの「定義ファイルの確認」に全部出ます）";
    return text;
}

}  // namespace vesk
