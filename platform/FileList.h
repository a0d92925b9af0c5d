#pragma once
#include <string>
#include <vector>

namespace vesk {

// Whether a list shows names that begin with ".", the hidden files of this
// platform.
enum class DotNames { Hidden, Listed };

// The hidden file list: the plain files of one folder whose names match a
// mask. Setting the folder, or reading it anew, makes it the process's
// current directory.
class FileList {
public:
    // Starts at the current directory, with no names read yet.
    explicit FileList(std::string mask, DotNames dotNames = DotNames::Hidden);

    const std::string& mask() const { return mask_; }
    const std::string& directory() const { return directory_; }
    const std::vector<std::string>& names() const { return names_; }

    // Enters `folder` and reads its names. A folder that cannot be entered
    // raises the I/O error and the list keeps its former folder and names.
    void setDirectory(const std::string& folder);

    // Enters the current folder again and reads its names anew.
    void update();

private:
    std::string mask_;
    DotNames dotNames_;
    std::string directory_;
    std::vector<std::string> names_;
};

// The names in `folder` that the list would show for `mask`: regular files
// or links to them, without the hidden names that begin with ".", in
// ascending order without regard to ASCII letter case. The current directory
// is not changed. A folder that cannot be read raises the I/O error.
// With DotNames::Listed, names that begin with "." are listed too.
std::vector<std::string> plainFileNames(
    const std::string& folder, const std::string& mask, DotNames dotNames = DotNames::Hidden);

// The I/O error text for a system error code, in the toolkit's words.
std::string ioErrorText(int errorCode);

// True when `name` matches the mask ('*' any run, '?' one byte) without
// regard to ASCII letter case.
bool matchesMask(const std::string& name, const std::string& mask);

}  // namespace vesk
