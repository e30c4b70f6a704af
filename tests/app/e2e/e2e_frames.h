// The golden frames of the end-to-end tests: a frame read back from the program's screenshot as RGB565 pixels,
// compared with tests/data/e2e/<name>.png within a margin (the fonts' antialiasing and the live fields differ
// a little between machines and runs). Used by e2e_program.h and by the cases that drive the window
// engine themselves.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_support/temp_folder.h"
#include "test_support/golden_image.h"

namespace e2e {

using Captura = goldenimage::Marco565;

// A part of a frame left out of the comparison: x0 <= x < x1, y0 <= y < y1.
struct ZonaExcluida {
    int x0, y0, x1, y1;
    bool Contiene(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// How far a frame may stray from its golden. The default: each 5-6-5 field within 3, 6 and 3 steps (24 of
// 255 per channel in the PNG's 8 bits) and at most 3 pixels in a thousand beyond that.
struct Margen {
    int pasos[3] = {3, 6, 3};
    int por_mil = 3;
    // Pixels that show what differs from run to run (a temporary folder's name); none when null.
    const ZonaExcluida* fuera = nullptr;
    // The program's log up to the frame, written beside a failing one; none when empty.
    std::function<std::string()> log;
};

// The part x0 <= x < x1, y0 <= y < y1 of a frame (the bounds kept within it).
inline Captura Recorte(const Captura& c, int x0, int y0, int x1, int y1) {
    x0 = std::clamp(x0, 0, c.w), x1 = std::clamp(x1, x0, c.w);
    y0 = std::clamp(y0, 0, c.h), y1 = std::clamp(y1, y0, c.h);
    Captura r;
    r.w = x1 - x0;
    r.h = y1 - y0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            r.px.push_back(c.at(x, y));
    return r;
}

// Compares the frame with tests/data/e2e/<nombre>.png, or writes it there under ORVAN_REGEN_GOLDEN=1 or
// ORVAN_UPDATE_GOLDEN=1. A failing frame (and the margin's log) is also written to $ORVAN_E2E_FRAMES when
// that is set: CI shows no picture, the message says where the pixels differ.
inline void CompruebaDorada(const std::string& nombre, const Captura& c, const Margen& margen = {}) {
    const std::string ruta = std::string(ORVAN_TEST_DATA) + "/e2e/" + nombre + ".png";
    auto activo = [](const char* v) { return std::getenv(v) && std::string(std::getenv(v)) == "1"; };
    if (activo("ORVAN_REGEN_GOLDEN") || activo("ORVAN_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(ruta).parent_path());
        ASSERT_TRUE(goldenimage::EscribePNG(ruta, c)) << ruta;
        return;
    }
    Captura d;
    ASSERT_TRUE(goldenimage::LeePNG(ruta, d.w, d.h, d.px)) << "missing or unreadable golden frame " << ruta;
    ASSERT_EQ(d.w, c.w) << nombre;
    ASSERT_EQ(d.h, c.h) << nombre;
    auto campo = [](uint16_t p, int i) { return i == 0 ? p >> 11 : i == 1 ? (p >> 5) & 63 : p & 31; };
    int distintos = 0;
    int x0 = c.w, y0 = c.h, x1 = -1, y1 = -1;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            if (margen.fuera && margen.fuera->Contiene(x, y)) continue;
            const uint16_t a = c.at(x, y), b = d.at(x, y);
            for (int i = 0; i < 3; ++i)
                if (std::abs(campo(a, i) - campo(b, i)) > margen.pasos[i]) {
                    ++distintos;
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                    break;
                }
        }
    const int tope = c.w * c.h * margen.por_mil / 1000;
    if (distintos > tope)
        if (const char* carpeta = std::getenv("ORVAN_E2E_FRAMES")) {
            goldenimage::EscribePNG(std::string(carpeta) + "/" + nombre + ".png", c);
            if (margen.log) test_support::Spit(std::string(carpeta) + "/" + nombre + ".log", margen.log());
        }
    EXPECT_LE(distintos, tope) << nombre << ": " << distintos << " pixels differ from " << ruta << " (within " << x0
                               << "," << y0 << " - " << x1 << "," << y1 << ")";
}

} // namespace e2e
