/*
 * Turns a listed member's stored path into an absolute restore destination through unlha helpers.
 */
#include "archive/ArchiveMembers.h"

#include "unlha/command/MemberPath.h"

namespace vesk {

std::string restoredPath(const unlha::ListedMember& member)
{
    return unlha::absolutePath(unlha::destinationOf(member.path, std::nullopt));
}

}  // namespace vesk
