// What the tests that compare with gpsbabel share: running the tool's command line and reading the track
// points of the GPX it writes. Header only; the tests skip themselves where gpsbabel is not installed.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace test_support {

// The standard output of a shell command; empty when it could not run. The exit status is not looked at:
// a tool that failed shows as missing output.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Runs a shell command, gathering its standard output; true when it ran and exited with status 0.
inline bool RunCommand(const std::string& command, std::string& out) {
    out.clear();
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    return pclose(p) == 0;
}

// One "<trkpt " of a GPX text: where it starts and its position, when both attributes were read in the
// order gpsbabel writes them (lat, then lon).
struct GpxTrackPoint {
    size_t at = 0;
    bool read = false;
    double lat = 0;
    double lon = 0;
};

// Every track point of the text, in order, also those whose attributes could not be read.
inline std::vector<GpxTrackPoint> GpxTrackPoints(const std::string& gpx) {
    std::vector<GpxTrackPoint> out;
    for (size_t at = gpx.find("<trkpt "); at != std::string::npos; at = gpx.find("<trkpt ", at + 1)) {
        GpxTrackPoint p;
        p.at = at;
        p.read = std::sscanf(gpx.c_str() + at, "<trkpt lat=\"%lf\" lon=\"%lf\"", &p.lat, &p.lon) == 2;
        out.push_back(p);
    }
    return out;
}

} // namespace test_support
