#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "unlha/format/Archive.h"

// A file's bytes and status, read as the packer reads a save before it hands
// them to the archive writer.
inline unlha::FileContents fileContents(const std::filesystem::path& path)
{
    unlha::FileContents contents;
    std::ifstream in(path, std::ios::binary);
    contents.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    struct stat st { };
    ::stat(path.c_str(), &st);
    contents.mtime = {st.st_mtim.tv_sec, static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
    contents.mode = static_cast<std::uint16_t>(st.st_mode);
    return contents;
}
