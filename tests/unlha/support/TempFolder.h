/*
 * Test scaffolding: a TempFolder owns a uniquely named scratch folder and deletes it with all its
 * contents when destroyed. Free functions write, read and generate byte vectors; the generators
 * use fixed seeds so that inputs repeat from run to run.
 */
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        // Two draws from random_device make the name unlikely to clash between test runs at the
        // same time.
        path_ = std::filesystem::temp_directory_path() / ("unlha-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing.
        std::filesystem::remove_all(path_, ec);
    }
    // Copies are refused so that only one object removes the folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Parent folders are made first, so nested names such as save data/slot 1.txt can be written
    // directly.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::uint8_t> randomBytes(std::size_t n, std::uint32_t seed)
{
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(gen());
    return v;
}

// Text-like bytes that compress well but not trivially.
inline std::vector<std::uint8_t> wordyBytes(std::size_t n, std::uint32_t seed)
{
    static const char* words[] = {"save ", "slot ", "level ", "score ", "item ", "名前 ", "\n"};
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> v;
    while (v.size() < n) {
        std::string w = words[gen() % 7];
        v.insert(v.end(), w.begin(), w.end());
    }
    // The last word may run past n and is cut, possibly in the middle of the multi-byte word.
    v.resize(n);
    return v;
}
