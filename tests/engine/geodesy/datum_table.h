// Test helper: the shipped datum table loaded once into the engine's global table.
#pragma once

#include <gtest/gtest.h>

#include "geodesy/datums.h"
#include "test_support/datum_table.h"

inline void Carga_Tabla_Datums() {
    ASSERT_TRUE(test_support::LoadDatumTable());
}
