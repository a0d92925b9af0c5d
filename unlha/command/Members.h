#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "unlha/command/Outcome.h"

namespace unlha {

// A member as its header describes it.
struct ListedMember {
    std::string path;  // as stored; a folder's ends in '/'
    std::uint64_t size = 0;
    bool folder = false;
    // What tells one stored state of a file from another.
    std::uint16_t crc = 0;
    std::int64_t mtime = 0;
    std::optional<std::uint32_t> mtimeNanoseconds = {};
    std::optional<std::uint16_t> unixMode = {};
};

struct Listing {
    Outcome outcome;  // failed with x's result code and facts when the archive cannot be listed whole
    std::vector<ListedMember> members;
};

// The members of the archive x would read for `name`, from their headers
// alone: no data is decoded. Nothing is thrown; a failure is in the outcome.
Listing listMembers(const std::string& name);

}  // namespace unlha
