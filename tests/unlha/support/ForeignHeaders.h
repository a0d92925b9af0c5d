#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "unlha/format/Crc16.h"

// Members as other systems' archivers write them, built byte by byte from
// the layouts, so that a test shows exactly the quirk it is about. Data is
// stored (-lh0-) unless a method is given.
namespace foreign {

using Bytes = std::vector<std::uint8_t>;

struct Record {
    std::uint8_t type;
    std::string body;
};

// 2021-03-04 05:06:08 as Unix seconds (UTC), and an MS-DOS time field of
// 2021-03-04 11:06:08, six hours off whatever the zone.
constexpr std::uint32_t UnixTime = 1614834368;
constexpr std::uint32_t DosTime = (41u << 25) | (3u << 21) | (4u << 16) | (11u << 11) | (6u << 5) | 4u;

inline void put16(Bytes& b, std::uint32_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put32(Bytes& b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

inline void append(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
}

inline std::uint16_t crcOf(const std::string& s)
{
    return unlha::crc16(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// The fields from the method to the level byte.
inline void common(Bytes& h, const std::string& method, std::uint32_t size1, std::size_t original, std::uint32_t time,
    std::uint8_t attribute, std::uint8_t level)
{
    append(h, method);
    put32(h, size1);
    put32(h, static_cast<std::uint32_t>(original));
    put32(h, time);
    h.push_back(attribute);
    h.push_back(level);
}

inline void checksum(Bytes& h)
{
    unsigned sum = 0;
    for (std::size_t i = 2; i < h[0] + 2u; ++i)
        sum += h[i];
    h[1] = static_cast<std::uint8_t>(sum);
}

// A level-0 member: the name field as stored ('\' separators), then the
// extension area.
inline Bytes level0(const std::string& name, const std::string& data, const Bytes& area = {},
    const std::string& method = "-lh0-", std::uint32_t dosTime = DosTime)
{
    Bytes h = {0, 0};
    common(h, method, static_cast<std::uint32_t>(data.size()), data.size(), dosTime, 0x20, 0);
    h.push_back(static_cast<std::uint8_t>(name.size()));
    append(h, name);
    put16(h, crcOf(data));
    h.insert(h.end(), area.begin(), area.end());
    h[0] = static_cast<std::uint8_t>(h.size() - 2);
    checksum(h);
    append(h, data);
    return h;
}

inline Bytes chain(const std::vector<Record>& records)
{
    Bytes b;
    for (std::size_t i = 0; i < records.size(); ++i) {
        b.push_back(records[i].type);
        append(b, records[i].body);
        put16(b, i + 1 < records.size() ? static_cast<std::uint32_t>(records[i + 1].body.size() + 3) : 0);
    }
    return b;
}

// A level-1 member with its name in the base header.
inline Bytes level1(const std::string& name, const std::string& data, std::uint8_t os,
    const std::vector<Record>& records = {}, const std::string& method = "-lh0-")
{
    const Bytes extended = chain(records);
    Bytes h = {0, 0};
    common(h, method, static_cast<std::uint32_t>(extended.size() + data.size()), data.size(), DosTime, 0x20, 1);
    h.push_back(static_cast<std::uint8_t>(name.size()));
    append(h, name);
    put16(h, crcOf(data));
    h.push_back(os);
    put16(h, records.empty() ? 0 : static_cast<std::uint32_t>(records.front().body.size() + 3));
    h[0] = static_cast<std::uint8_t>(h.size() - 2);
    checksum(h);
    h.insert(h.end(), extended.begin(), extended.end());
    append(h, data);
    return h;
}

// A level-2 member with a header CRC record first, its total length field
// `shortBy` bytes less than the header.
inline Bytes level2(std::uint8_t os, const std::vector<Record>& records, const std::string& data,
    const std::string& method = "-lh0-", std::size_t shortBy = 0)
{
    std::vector<Record> all = {{0x00, std::string(2, '\0')}};
    all.insert(all.end(), records.begin(), records.end());
    Bytes h;
    put16(h, 0);
    common(h, method, static_cast<std::uint32_t>(data.size()), data.size(), UnixTime, 0x20, 2);
    put16(h, crcOf(data));
    h.push_back(os);
    put16(h, 5);  // the CRC record's size
    const Bytes extended = chain(all);
    h.insert(h.end(), extended.begin(), extended.end());
    const auto total = static_cast<std::uint32_t>(h.size() - shortBy);
    h[0] = static_cast<std::uint8_t>(total);
    h[1] = static_cast<std::uint8_t>(total >> 8);
    // The CRC record is the first, at 26 after the 26-byte base: its CRC at 27.
    const std::uint16_t crc = unlha::crc16(h.data(), h.size());
    h[27] = static_cast<std::uint8_t>(crc);
    h[28] = static_cast<std::uint8_t>(crc >> 8);
    append(h, data);
    return h;
}

// Members one after the other and the end marker.
inline Bytes archive(std::initializer_list<Bytes> members)
{
    Bytes b;
    for (const Bytes& m : members)
        b.insert(b.end(), m.begin(), m.end());
    b.push_back(0);
    return b;
}

}  // namespace foreign
