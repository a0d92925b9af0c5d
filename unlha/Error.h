#pragma once
#include <stdexcept>
#include <string>

namespace unlha {

// Every failure of the archiver is one of these; the command layer maps them
// to result codes.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How an archive's bytes fail to be LZH: they end too soon, a header does not
// hold together, compressed data does not decode, or a member's method is one
// this reader does not know.
enum class Damage { Truncated, Header, Data, Method };

// The archive's bytes are not a valid LZH archive or stream (bad header,
// truncated data, corrupt Huffman table, match before the start of the file).
class FormatError : public Error {
public:
    FormatError(Damage damage, const std::string& what) : Error(what), damage_(damage) { }
    Damage damage() const { return damage_; }

private:
    Damage damage_;
};

// A member decoded completely but its CRC-16 does not match the header.
class CrcError : public Error {
public:
    explicit CrcError(const std::string& member) : Error("CRC error in " + member), member_(member) { }
    const std::string& member() const { return member_; }

private:
    std::string member_;
};

// An archive or a file could not be opened, read, written or renamed; the
// system's error number where it gave one, else 0.
class IoError : public Error {
public:
    explicit IoError(const std::string& what, int error = 0) : Error(what), error_(error) { }
    int error() const { return error_; }

private:
    int error_;
};

}  // namespace unlha
