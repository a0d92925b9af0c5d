/*
 * Lists the plain files of a folder whose names match a mask. matchesMask compares byte by byte,
 * ignoring ASCII case. plainFileNames skips dot entries and names that do not match, keeps what
 * stat reports as regular files, and sorts the rest regardless of case. FileList enters its folder
 * with chdir and then reads ".", so the process's current directory follows the list.
 */
#include "platform/FileList.h"

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace vesk {

std::string ioErrorText(int errorCode)
{
    switch (errorCode) {
        case ENOENT: return "ﾌｧｲﾙが見つかりません";
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return "ﾌｧｲﾙ名が無効です";
        case EMFILE:
        case ENFILE: return "ｵｰﾌﾟﾝされているﾌｧｲﾙが多すぎます";
        case EACCES:
        case EPERM: return "ﾌｧｲﾙ ｱｸｾｽが拒否されました";
        default: return "I/O ｴﾗｰ " + std::to_string(errorCode);
    }
}

namespace {

bool matchFrom(const std::string& name, std::size_t n, const std::string& mask, std::size_t m)
{
    while (m < mask.size()) {
        if (mask[m] == '*') {
            // A '*' tries every split, so it may match nothing: with "a*" against "ab", k=1 leaves
            // "b" against an empty mask and fails, and k=2 reaches the end and succeeds.
            for (std::size_t k = n; k <= name.size(); ++k)
                if (matchFrom(name, k, mask, m + 1))
                    return true;
            return false;
        }
        if (n == name.size())
            return false;
        // Each byte is compared on its own, so '?' stands for one byte and a multi-byte character
        // matches only byte for byte.
        if (mask[m] != '?' && asciiLower(std::string_view(&name[n], 1)) != asciiLower(std::string_view(&mask[m], 1)))
            return false;
        ++n;
        ++m;
    }
    return n == name.size();
}

bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    const std::string la = asciiLower(a);
    const std::string lb = asciiLower(b);
    // Names that differ only in case fall back to byte order, so "A.txt" comes before "a.txt" and
    // no two distinct names compare equal.
    return la != lb ? la < lb : a < b;
}

void enter(const std::string& folder)
{
    if (chdir(folder.c_str()) != 0)
        throw Error(ioErrorText(errno));
}

}  // namespace

bool matchesMask(const std::string& name, const std::string& mask)
{
    return matchFrom(name, 0, mask, 0);
}

std::vector<std::string> plainFileNames(const std::string& folder, const std::string& mask, DotNames dotNames)
{
    std::vector<std::string> names;
    struct CloseDir {
        void operator()(DIR* dir) const { closedir(dir); }
    };
    std::unique_ptr<DIR, CloseDir> dir(opendir(folder.c_str()));
    if (!dir)
        throw Error(ioErrorText(errno));
    // Entries are checked with stat relative to the folder, which follows links: a link to a
    // regular file is kept and a broken link is dropped.
    const std::string prefix = folder == "." ? std::string() : folder + std::string(PathSeparator);
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name.empty() || name == "." || name == ".." || (name[0] == '.' && dotNames == DotNames::Hidden) ||
            !matchesMask(name, mask))
            continue;
        struct stat info { };
        if (stat((prefix + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    return names;
}

// Like the toolkit's list, a new list shows the directory that is current
// when it is made.
FileList::FileList(std::string mask, DotNames dotNames) : mask_(std::move(mask)), dotNames_(dotNames)
{
    // getcwd with a null buffer allocates the path, which is released with free; if the call
    // fails, directory_ stays empty.
    std::unique_ptr<char, decltype(&std::free)> current(getcwd(nullptr, 0), &std::free);
    if (current)
        directory_ = current.get();
}

void FileList::setDirectory(const std::string& folder)
{
    enter(folder);
    // directory_ changes only after entering and reading both succeed, so an error in either step
    // keeps the former folder and names.
    names_ = plainFileNames(".", mask_, dotNames_);
    directory_ = folder;
}

void FileList::update()
{
    enter(directory_);
    names_ = plainFileNames(".", mask_, dotNames_);
}

}  // namespace vesk
