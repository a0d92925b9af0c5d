#pragma once
#include <string>
#include <vector>

namespace unlha {

// One file named after the archive on a packing command line, as the packer
// reads it: a path, or, when no such path exists and its last name holds '*'
// or '?', a pattern for the names of its folder. The pattern matches without
// regard to letter case, and "*.*" means every name, as it does where such
// definitions come from. A name matched takes everything below it.
class FileArgument {
public:
    explicit FileArgument(std::string given);

    const std::string& given() const { return given_; }
    // Whether the last name holds '*' or '?' (it is a pattern only when no
    // file of that very name exists).
    bool hasPattern() const { return !pattern_.empty(); }
    // The folder whose names a pattern is matched against, as given ("" for
    // the current folder), ending in '/' otherwise.
    const std::string& folder() const { return folder_; }
    // Whether a name of the folder matches the pattern.
    bool matches(const std::string& name) const;

    // The paths it names on the disk now: itself when it exists or is no
    // pattern, else the matching names of its folder in byte order (none when
    // the folder cannot be listed).
    std::vector<std::string> paths() const;

    // Whether an absolute path, "//", "." and ".." folded, is at or below a
    // path the argument names, wherever it names one: what a restore may
    // write back for it.
    bool covers(const std::string& absolute) const;

private:
    std::string given_;
    std::string folder_;
    std::string pattern_;  // empty when the last name has no wildcard
};

}  // namespace unlha
