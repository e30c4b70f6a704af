// Writes a pack file from loose files with the engine's pack writer (base/pack_writer.h), the format its
// pack reader (base/pack_file.h) reads. Usage: orvan_packfile OUT (NAME=FILE | FOLDER)...
// A FOLDER adds every regular file below it, named by its path under the folder with '\' separators.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "base/pack_writer.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: orvan_packfile OUT (NAME=FILE | FOLDER)...\n";
        return 2;
    }
    TArchivoMultipleWrite pack;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            if (!pack.AnyadeFichero(arg.substr(0, eq), arg.substr(eq + 1))) {
                std::cerr << "cannot add " << arg << "\n";
                return 1;
            }
            continue;
        }
        std::error_code ec;
        std::vector<std::pair<std::string, std::string>> found;
        for (auto it = std::filesystem::recursive_directory_iterator(arg, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            std::string name = std::filesystem::relative(it->path(), arg).generic_string();
            std::replace(name.begin(), name.end(), '/', '\\');
            found.emplace_back(name, it->path().string());
        }
        if (ec) {
            std::cerr << "cannot read folder " << arg << "\n";
            return 1;
        }
        std::sort(found.begin(), found.end());
        for (const auto& [name, file] : found) {
            if (!pack.AnyadeFichero(name, file)) {
                std::cerr << "cannot add " << file << " as " << name << "\n";
                return 1;
            }
        }
    }
    DString error;
    if (!pack.Escribe(argv[1], error)) {
        std::cerr << "cannot write " << argv[1] << ": " << error.c_str() << "\n";
        return 1;
    }
    return 0;
}
