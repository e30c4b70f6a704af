// Writes a pack file from loose files: the format the engine's pack reader (engine/base/pack_file.h)
// reads. Usage: orvan_packfile OUT (NAME=FILE | FOLDER)...
// A FOLDER adds every regular file below it, named by its path under the folder with '\' separators.
//
// Layout (little-endian): 26-byte header "Orvandal File Packet file" and a zero byte, version (4) = 1,
// index offset (8); member records: data size (8), name length (4), name, data; then the index: mark
// 0x5234AABB (4), count (4), per entry name length (2), name and a zero byte, record offset (8), size (8).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr char kHeader[] = "Orvandal File Packet file"; // 25 characters and the terminating zero
constexpr uint32_t kIndexMark = 0x5234AABB;
constexpr int32_t kVersion = 1;

struct Entry {
    std::string name;
    std::string file;
    int64_t offset = 0;
    int64_t size = 0;
};

void Put(std::ostream& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool Read(const std::string& path, std::string& data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: orvan_packfile OUT (NAME=FILE | FOLDER)...\n";
        return 2;
    }
    std::vector<Entry> entries;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            entries.push_back({arg.substr(0, eq), arg.substr(eq + 1)});
            continue;
        }
        std::error_code ec;
        std::vector<Entry> found;
        for (auto it = std::filesystem::recursive_directory_iterator(arg, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            std::string name = std::filesystem::relative(it->path(), arg).generic_string();
            std::replace(name.begin(), name.end(), '/', '\\');
            found.push_back({name, it->path().string()});
        }
        if (ec) {
            std::cerr << "cannot read folder " << arg << "\n";
            return 1;
        }
        std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
        entries.insert(entries.end(), found.begin(), found.end());
    }
    std::string tmp = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(kHeader, sizeof kHeader);
        Put(out, kVersion, 4);
        Put(out, 0, 8); // index offset, filled in below
        for (Entry& e : entries) {
            std::string data;
            if (!Read(e.file, data) || e.name.empty() || e.name.size() > 0xFFFF) {
                std::cerr << "cannot add " << e.file << " as " << e.name << "\n";
                return 1;
            }
            e.offset = static_cast<int64_t>(out.tellp());
            e.size = static_cast<int64_t>(data.size());
            Put(out, static_cast<uint64_t>(e.size), 8);
            Put(out, e.name.size(), 4);
            out << e.name << data;
        }
        int64_t index = static_cast<int64_t>(out.tellp());
        Put(out, kIndexMark, 4);
        Put(out, entries.size(), 4);
        for (const Entry& e : entries) {
            Put(out, e.name.size(), 2);
            out << e.name;
            out.put(0);
            Put(out, static_cast<uint64_t>(e.offset), 8);
            Put(out, static_cast<uint64_t>(e.size), 8);
        }
        out.seekp(sizeof kHeader + 4);
        Put(out, static_cast<uint64_t>(index), 8);
        if (!out.flush()) {
            std::cerr << "cannot write " << tmp << "\n";
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, argv[1], ec);
    if (ec) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
