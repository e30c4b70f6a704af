// The datum table that conversions through a datum need (bearings, areas, datum names of exchange files):
// the build's table read into the engine's global one, once per process.
#pragma once

#include <gtest/gtest.h>

#include "base/dstring.h"
#include "geodesy/datums.h"
#include "test_support/build_paths.h"

namespace test_support {

// Success when the table holds datums, read now if it held none; the reader's error otherwise. Use as
// ASSERT_TRUE(test_support::LoadDatumTable()).
inline ::testing::AssertionResult LoadDatumTable() {
    if (ListaDatums().Numero() > 0) return ::testing::AssertionSuccess();
    DString error;
    if (ListaDatums().Lee(error, BuildDataFolder())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the datum table: " << error.c_str();
}

} // namespace test_support
