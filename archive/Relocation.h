#pragma once
#include "catalogue/GameEntry.h"
#include "unlha/command/Members.h"

#include <optional>
#include <string>
#include <vector>

namespace vesk {

// An archive made under another home (another machine, another user name)
// goes back into today's save folder: every member's path `from` + rest is
// restored at `to` + rest.
struct Relocation {
    std::string from;  // the old save folder, absolute, without a final "/"
    std::string to;    // today's save folder of the definition, the same way
};

// The relocation that puts `members` into `definition`'s save folder, when
// every member is that folder's layout under one other folder: each member's
// path is that folder followed by a path one of the definition's file lines
// names (a '*' or '?' in a line matching as the archiver matches it), or a
// path below it, and all members agree on the one old folder. Nothing when
// they do not, when the old folder would be the root or today's folder
// itself, or when the definition has no file lines. Where several old
// folders fit, the longest is taken.
std::optional<Relocation> relocationOf(const GameEntry& definition, const std::vector<unlha::ListedMember>& members);

// The members with their paths as the relocated restore writes them.
std::vector<unlha::ListedMember> relocated(std::vector<unlha::ListedMember> members, const Relocation& relocation);

// The restore writes the relocated members through a staging folder made
// inside today's save folder: `<to>/.vesk-relocation-XXXXXX/<from>` is a
// symbolic link to `<to>`, and the archiver extracts below the staging folder,
// so each member lands at its relocated path by the archiver's own
// whole-or-nothing extraction. Raises std::runtime_error with the reason
// when it cannot be made; the destructor removes it (the link and the
// folders, never what the link leads to).
class RelocationStage {
public:
    explicit RelocationStage(const Relocation& relocation);
    ~RelocationStage();
    RelocationStage(const RelocationStage&) = delete;
    RelocationStage& operator=(const RelocationStage&) = delete;

    // The destination folder for the archiver, ending in "/".
    const std::string& destination() const { return destination_; }

private:
    void remove();

    std::string destination_;
    std::string link_;
    std::vector<std::string> folders_;  // made, outermost first
};

}  // namespace vesk
