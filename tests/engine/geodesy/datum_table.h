// Test helpers: the shipped datum table loaded once into the engine's global table, and file names
// private to this test process.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "geodesy/datums.h"

inline void Carga_Tabla_Datums() {
    if (ListaDatums().Numero() > 0) return;
    DString error;
    ASSERT_TRUE(ListaDatums().Lee(error, ORVAN_DATA_DIR)) << error.c_str();
}

// A path in the temporary folder that no other test process uses.
inline std::string Ruta_Temporal(const std::string& nombre) {
    return testing::TempDir() + "geodesy_" + std::to_string(::getpid()) + "_" + nombre;
}
