// Feeds the GPX reader a file: a failure leaves the vector empty with an error text; what it reads,
// written again as GPX and read back, gives the same waypoints, routes, tracks and points.
#include "exchange_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LeeYReescribe(data, size, "in.gpx");
    return 0;
}
