// libFuzzer entry point for the encoder: builds inputs from a recipe in the
// fuzz data, packs them as streams under way together (as an archive's files
// are), and requires each stream to keep every rule some reader enforces and
// to decode to its input again. A few recipe bytes make inputs of megabytes,
// with the long repeats, runs and noise where parts, long matches, block splits
// and giving up are decided.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/unlha/codec/encode/StreamChecker.h"
#include "unlha/codec/Decoder.h"
#include "unlha/codec/Encoder.h"
#include "unlha/io/Memory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Past two parts of the longest (2 MiB), so a stream can be cut in four.
constexpr std::size_t MaxInput = 5u << 20;

class Recipe {
public:
    Recipe(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) { }
    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    unsigned word() { return byte() | (unsigned{byte()} << 8); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Literal bytes, copies of earlier output (overlapping, near or beyond the
// window), runs of one byte, and noise.
Bytes cook(Recipe& recipe)
{
    Bytes out;
    std::uint32_t noise = 1;
    while (!recipe.done() && out.size() < MaxInput) {
        const std::uint8_t op = recipe.byte();
        const std::size_t room = MaxInput - out.size();
        switch (op % 4) {
            case 0: {
                const std::size_t n = std::min<std::size_t>(op / 4 + 1, room);
                for (std::size_t i = 0; i < n; ++i)
                    out.push_back(recipe.byte());
                break;
            }
            case 1: {
                if (out.empty())
                    break;
                const std::size_t distance =
                    std::min<std::size_t>((recipe.word() | (op & 0x04u) << 14) + 1, out.size());
                const std::size_t n = std::min<std::size_t>(std::size_t{recipe.word()} << (op >> 5), room);
                for (std::size_t i = 0; i < n; ++i)
                    out.push_back(out[out.size() - distance]);
                break;
            }
            case 2: {
                const std::uint8_t value = recipe.byte();
                out.insert(out.end(), std::min<std::size_t>(std::size_t{recipe.word()} << (op >> 5), room), value);
                break;
            }
            default: {
                noise = noise * 31 + recipe.byte() + 1;
                const std::size_t n = std::min<std::size_t>(std::size_t{recipe.word()} << (op >> 6), room);
                for (std::size_t i = 0; i < n; ++i) {
                    noise ^= noise << 13;
                    noise ^= noise >> 17;
                    noise ^= noise << 5;
                    out.push_back(static_cast<std::uint8_t>(noise >> (op & 0x18u)));
                }
            }
        }
    }
    return out;
}

[[noreturn]] void fail(const char* what, std::size_t stream, std::size_t size)
{
    std::fprintf(stderr, "stream %zu of %zu bytes: %s\n", stream, size, what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const unlha::Method methods[] = {unlha::Method::Lh5, unlha::Method::Lh6, unlha::Method::Lh7};
    const unlha::Method method = methods[data[0] % 3];
    const std::size_t streamCount = 1 + data[1] % 3;
    Recipe recipe(data + 2, size - 2);
    std::vector<Bytes> inputs;
    for (std::size_t i = 0; i < streamCount; ++i)
        inputs.push_back(cook(recipe));

    // One encoder for all, as an archive uses it; streams come out in order.
    static unlha::LhEncoder encoder;
    std::vector<unlha::MemorySink> sinks(inputs.size());
    std::vector<std::optional<std::uint64_t>> lengths(inputs.size());
    std::size_t collecting = 0;
    auto collectOne = [&] {
        const unlha::LhEncoder::Collected part = encoder.collect(sinks[collecting]);
        if (part.streamEnded)
            lengths[collecting++] = part.length;
    };
    for (const Bytes& input : inputs) {
        unlha::MemorySource in(input);
        encoder.start(method, in, input.size(), input.size(), collectOne);
    }
    while (encoder.waiting() > 0)
        collectOne();
    if (collecting != inputs.size())
        fail("not every stream came out", collecting, 0);

    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // No length: the stream would not have been smaller than the input,
        // or shorter than 8 bytes; the member is then stored.
        if (!lengths[i])
            continue;
        const Bytes& stream = sinks[i].bytes;
        if (*lengths[i] != stream.size())
            fail("length differs from the bytes written", i, inputs[i].size());
        if (stream.size() >= inputs[i].size())
            fail("not smaller than the input", i, inputs[i].size());
        const std::string broken = unlha::test::checkStream(method, stream, inputs[i].size());
        if (!broken.empty())
            fail(broken.c_str(), i, inputs[i].size());
        unlha::MemorySource packed(stream);
        unlha::MemorySink unpacked;
        unlha::decodeLh(method, packed, stream.size(), unpacked, inputs[i].size());
        if (unpacked.bytes != inputs[i])
            fail("decodes to other bytes", i, inputs[i].size());
    }
    return 0;
}
