#include "archive/ArchiveMembers.h"

#include "unlha/command/MemberPath.h"

#include <algorithm>

namespace vesk {

std::vector<unlha::Member> archiveMembers(const std::string& archivePath)
{
    std::vector<unlha::Member> members;
    unlha::ArchiveReader reader(archivePath);
    while (const unlha::Member* member = reader.next())
        members.push_back(*member);
    return members;
}

bool sameMembers(const std::vector<unlha::Member>& a, const std::vector<unlha::Member>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const unlha::Member& x, const unlha::Member& y) {
        return x.path == y.path && x.originalSize == y.originalSize && x.mtime == y.mtime &&
            x.mtimeNanoseconds == y.mtimeNanoseconds && x.crc == y.crc && x.isDirectory() == y.isDirectory() &&
            x.unixMode == y.unixMode;
    });
}

std::string restoredPath(const unlha::Member& member)
{
    return unlha::absolutePath(unlha::destinationOf(member.path, std::nullopt));
}

}  // namespace vesk
