// Test helper: the shipped datum table loaded once into the engine's global table.
#pragma once

#include <gtest/gtest.h>

#include "geodesy/datums.h"

inline void Carga_Tabla_Datums() {
    if (ListaDatums().Numero() > 0) return;
    DString error;
    ASSERT_TRUE(ListaDatums().Lee(error, ORVAN_DATA_DIR)) << error.c_str();
}
