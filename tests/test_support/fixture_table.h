// Tables of cases in tests/data made by independent tools (one case a line), read line by line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace test_support {

// One line of a table, split into its fields.
struct TableLine {
    std::string text;
    std::vector<std::string> fields;

    // Field i read as a number.
    double Number(size_t i) const { return std::stod(fields.at(i)); }
};

// The lines of the table file (a path below tests/data) that hold something, split at runs of blanks or,
// when separator is given, at each separator. A table that cannot be read fails the running test.
std::vector<TableLine> ReadTable(const std::string& file, char separator = ' ');

} // namespace test_support
