// Writes small ZIP archives byte by byte, for central-directory layouts a ZIP tool will not
// produce on request: ZIP64 records, leading slashes, comments and damaged structures.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace ziptest {

// Builds a ZIP archive in memory. Build writes a local header and data for each entry and notes
// where it began, then the central directory that points back to those offsets, then the end
// records with the directory's place and size; each stage needs numbers from the one before.
// Put16, Put32 and Put64 write every number low byte first. Names, extra records and an overridden
// count are not checked, which lets a test describe inconsistent archives.
struct Entry {
    std::string name;
    std::string data;
    // The date is the high half: 0x50B1 is 1980 + 40, month 5, day 17. The time is the low half,
    // with seconds stored halved, 15 for 30.
    uint32_t dos_time = 0x50B16DAF; // 2020-05-17 13:45:30
    bool zip64_size = false;        // size 0xFFFFFFFF in the directory, real one in the extra field
    std::string extra_before;       // other extra-field records placed before the ZIP64 one
};

struct Options {
    bool zip64_end = false;
    std::string comment;
    // UINT64_MAX means no override, so a count of 0 can be forced too.
    uint64_t entry_count_override = UINT64_MAX; // lie about the number of entries
};

inline void Put16(std::string &out, uint32_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

inline void Put32(std::string &out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline void Put64(std::string &out, uint64_t v)
{
    Put32(out, uint32_t(v));
    Put32(out, uint32_t(v >> 32));
}

inline uint32_t Crc32(const std::string &data)
{
    uint32_t crc = 0xFFFFFFFF;
    // Must be unsigned: a negative char would sign-extend and disturb the upper bits of crc.
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) {
            // 0u - 1 is all ones and 0u - 0 is zero, so the polynomial is applied only when the
            // low bit is set.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

inline std::string ExtraRecord(uint16_t id, const std::string &payload)
{
    std::string out;
    Put16(out, id);
    Put16(out, uint32_t(payload.size()));
    return out + payload;
}

inline std::string Build(const std::vector<Entry> &entries, const Options &opt = Options())
{
    std::string out;
    std::vector<uint32_t> offsets;
    for (const Entry &e : entries) {
        offsets.push_back(uint32_t(out.size()));
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, 0); // stored
        Put32(out, e.dos_time);
        Put32(out, Crc32(e.data));
        Put32(out, uint32_t(e.data.size()));
        Put32(out, uint32_t(e.data.size()));
        Put16(out, uint32_t(e.name.size()));
        Put16(out, 0);
        out += e.name;
        out += e.data;
    }
    const uint64_t cd_offset = out.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        std::string extra = e.extra_before;
        if (e.zip64_size) {
            std::string size;
            // Only the uncompressed size is marked 0xFFFFFFFF below, so the ZIP64 record holds
            // that one value.
            Put64(size, e.data.size());
            extra += ExtraRecord(1, size);
        }
        Put32(out, 0x02014b50);
        Put16(out, 45);
        Put16(out, 45);
        Put16(out, 0);
        Put16(out, 0);
        Put32(out, e.dos_time);
        Put32(out, Crc32(e.data));
        Put32(out, uint32_t(e.data.size()));
        Put32(out, e.zip64_size ? 0xFFFFFFFFu : uint32_t(e.data.size()));
        Put16(out, uint32_t(e.name.size()));
        Put16(out, uint32_t(extra.size()));
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put32(out, 0);
        Put32(out, offsets[i]);
        out += e.name;
        out += extra;
    }
    const uint64_t cd_size = out.size() - cd_offset;
    const uint64_t count = opt.entry_count_override != UINT64_MAX ? opt.entry_count_override : entries.size();
    if (opt.zip64_end) {
        const uint64_t end64 = out.size();
        Put32(out, 0x06064b50);
        // Counts the bytes after this field: two of 2, two of 4 and four of 8 make 44.
        Put64(out, 44);
        Put16(out, 45);
        Put16(out, 45);
        Put32(out, 0);
        Put32(out, 0);
        Put64(out, count);
        Put64(out, count);
        Put64(out, cd_size);
        Put64(out, cd_offset);
        Put32(out, 0x07064b50);
        Put32(out, 0);
        Put64(out, end64);
        Put32(out, 1);
    }
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // All ones sends the reader to the ZIP64 record. Otherwise the count is cut to 16 bits, so
    // 70000 is written as 4464.
    Put16(out, opt.zip64_end ? 0xFFFF : uint32_t(count));
    Put16(out, opt.zip64_end ? 0xFFFF : uint32_t(count));
    Put32(out, opt.zip64_end ? 0xFFFFFFFFu : uint32_t(cd_size));
    Put32(out, opt.zip64_end ? 0xFFFFFFFFu : uint32_t(cd_offset));
    Put16(out, uint32_t(opt.comment.size()));
    out += opt.comment;
    return out;
}

} // namespace ziptest
