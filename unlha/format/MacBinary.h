#pragma once
#include <cstdint>
#include <vector>

#include "unlha/format/Archive.h"
#include "unlha/io/Stream.h"

namespace unlha {

// MacLHA (OS id 'm') stores a Macintosh file as MacBinary unless asked not
// to: a 128-byte header with the file's name, Finder information and fork
// lengths, then its data fork and its resource fork, each padded to 128
// bytes. Nothing in the LZH header says which members it did this to, so
// the header is recognised by its fields: those MacBinary keeps at zero
// are zero, the name is the member's file name, the fork lengths account for
// the member's size and the modification time is the member's, give or take
// a time zone.
//
// Passes a member's data on, without such a header and the padding: only the
// data fork, or the resource fork when the data fork is empty, as other
// readers give a Macintosh file to systems with one fork per file. Data
// without a matching header passes unchanged.
class MacBinaryFilter : public ByteSink {
public:
    static constexpr std::size_t HeaderSize = 128;

    // Whether a member may hold such a header: a Macintosh one large enough.
    static bool mayApply(const Member& m);

    MacBinaryFilter(ByteSink& out, const Member& m) : out_(out), member_(m) { }
    void write(const std::uint8_t* data, std::size_t n) override;
    // Passes on what is still held back (data shorter than a header).
    void finish();

private:
    void decide();

    ByteSink& out_;
    const Member& member_;
    std::vector<std::uint8_t> head_;
    bool decided_ = false;
    std::uint64_t keep_ = 0;  // bytes of the data still to pass, once decided
};

}  // namespace unlha
