// Pack files built in memory for the tests of the pack reader, the file utilities and the image reader:
// the layout that tools/packfile writes, with a member's record name that may differ from its index name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pack_test {

struct PackMember {
    std::string name;
    std::string data;
    std::string record_name; // the name in the member record; empty: the same as name
};

inline void Put(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void SetAt(std::string& out, size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A pack of the members in the layout tools/packfile writes, all numbers little-endian:
//   "Orvandal File Packet file" NUL, version 1 (4), index offset (8),
//   each member's record: data size (8), name length (4), name, data,
//   the index: mark 0x5234AABB (4), count (4), each member: name length (2), name, NUL, record offset (8),
//   data size (8).
// index_at receives the index offset.
inline std::string MakePack(const std::vector<PackMember>& members, size_t* index_at = nullptr) {
    std::string out("Orvandal File Packet file", 25);
    out.push_back(0);
    Put(out, 1, 4);
    Put(out, 0, 8);
    std::vector<int64_t> offsets;
    for (const PackMember& m : members) {
        std::string rn = m.record_name.empty() ? m.name : m.record_name;
        offsets.push_back(static_cast<int64_t>(out.size()));
        Put(out, m.data.size(), 8);
        Put(out, rn.size(), 4);
        out += rn + m.data;
    }
    SetAt(out, 30, out.size(), 8);
    if (index_at) *index_at = out.size();
    Put(out, 0x5234AABB, 4);
    Put(out, members.size(), 4);
    for (size_t i = 0; i < members.size(); ++i) {
        Put(out, members[i].name.size(), 2);
        out += members[i].name;
        out.push_back(0);
        Put(out, static_cast<uint64_t>(offsets[i]), 8);
        Put(out, members[i].data.size(), 8);
    }
    return out;
}

} // namespace pack_test
