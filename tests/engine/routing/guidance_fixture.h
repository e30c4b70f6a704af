// Shared by the guidance tests: the words of a sound list, a route of given leg lengths, small navigation
// icon packs written into a test folder, and the settings the guidance reads put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/file_name.h"
#include "base/vectors.h"
#include "base/zip_utils.h"
#include "geodesy/point.h"
#include "settings/config.h"
#include "test_support/golden_image.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "waypoints/waypoint.h"

namespace guidance_test {

// The file names of a sound list without folder and extension.
inline std::vector<std::string> Palabras(const VectorS<TStringNomFitx>& sonidos) {
    std::vector<std::string> p;
    for (int i = 0; i < sonidos.Count(); ++i)
        p.emplace_back(sonidos[i]->nom_fitx_sinext().c_str());
    return p;
}

inline TPuntoCoord Punto(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// A route eastwards along 43.73 N whose legs have the lengths given (metres), every point with code 1.
inline std::unique_ptr<TRuta> RutaDeTramos(const std::vector<float>& metros, bool rapido = false) {
    auto ruta = std::make_unique<TRuta>();
    auto tramos = std::make_unique<TTramosOnRoad>();
    double lon = 7.40;
    for (size_t i = 0; i <= metros.size(); ++i) {
        TBaliza* b = ruta->Nuevo_Punto(Punto(lon, 43.73), "");
        b->codigo_icono = 1;
        ruta->Anyade_Punto_Ruta(b);
        const float d = i < metros.size() ? metros[i] : 0.0f;
        tramos->Anyade_Tramo(int32_t(i + 1), -1, d, rapido ? 25.0f : 10.0f, 0, -1);
        lon += d / 80000.0;
    }
    ruta->SetTramosOnRoad(std::move(tramos));
    return ruta;
}

// A 2 x 2 picture of one colour.
struct Cuadro {
    int w = 2, h = 2;
    uint16_t at(int, int) const { return 0xF800; }
};

// Writes a zip named pack in folder holding a PNG for each name.
inline void EscribePack(const std::string& folder, const char* pack, const std::vector<std::string>& nombres) {
    VectorS<DString> miembros;
    VectorS<TStringNomFitx> fuentes;
    for (const std::string& n : nombres) {
        const std::string png = folder + "/" + n;
        ASSERT_TRUE(goldenimage::EscribePNG(png, Cuadro{}));
        DString m(n.c_str());
        miembros.Inserta(&m);
        TStringNomFitx f(png.c_str());
        fuentes.Inserta(&f);
    }
    ASSERT_TRUE(Enzipa_Ficheros((folder + "/" + pack).c_str(), miembros, fuentes));
}

// Puts back the settings the guidance reads.
struct AjustesGuia {
    AjustesGuia() { Restablece(); }
    ~AjustesGuia() { Restablece(); }
    static void Restablece() {
        Config().Vision_Nocturna = 0;
        Config().DrawOnRoadRouteArrows = true;
        Config().IconosBalizas_Tot_2 = ".";
    }
};

} // namespace guidance_test
