// Feeds the TCX reader a file: a failure leaves the vector empty with an error text; what it reads,
// written as GPX and read back, gives the same waypoints, tracks and points.
#include "exchange_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LeeYReescribe(data, size, "in.tcx");
    return 0;
}
