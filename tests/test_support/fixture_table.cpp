// Reading the tables of cases in tests/data.
#include "test_support/fixture_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace test_support {

// Splits the file line by line, keeping each line's raw text beside its fields; a failed open
// records a non-fatal failure and returns no lines, so the calling test runs on.
std::vector<TableLine> ReadTable(const std::string& file, char separator) {
    std::vector<TableLine> lines;
    std::ifstream in(std::string(ORVAN_TEST_DATA) + "/" + file);
    if (!in) {
        ADD_FAILURE() << "cannot read " << file;
        return lines;
    }
    std::string text;
    while (std::getline(in, text)) {
        TableLine line{text, {}};
        std::istringstream ss(text);
        std::string field;
        // With a comma, "a,,b," gives "a", "" and "b": inner empty fields stay, the trailing one
        // is dropped.
        if (separator == ' ')
            while (ss >> field)
                line.fields.push_back(field);
        else
            while (std::getline(ss, field, separator))
                line.fields.push_back(field);
        if (!line.fields.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace test_support
