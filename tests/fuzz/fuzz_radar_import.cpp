// Feeds the speed-camera import (TVecBalizasPOIs::Carga_Radares with TBalizasPOIs::Prepara_Radar): one
// camera file in a fresh camera folder. The first byte picks the file's name (its category and speed
// limit), the second whether pictures and a sound lie beside it; the rest is the file (WPT). Every file
// kept has a category layer, cannot be saved, and lists at most 50 POIs around a point, nearest first.
#include <string>

#include "fuzz_support.h"
#include "model/dataset/geocode_results.h"
#include "settings/config.h"
#include "waypoints/poi_collections.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    fuzz::Input entrada(data, size);
    const char* const kNombres[] = {"camsEC50", "xLZC_EC", "plain130", "ECfixed", "a90BT"};
    const std::string nombre = kNombres[entrada.Byte() % 5];
    const uint8_t junto = entrada.Byte();
    const std::string carpeta = fuzz::FreshFolder("radars");
    fuzz::WriteFile("radars/" + nombre + ".wpt", entrada.Rest());
    if (junto & 1) fuzz::WriteFile("radars/" + nombre + "3.png", "not a picture");
    if (junto & 2) fuzz::WriteFile("radars/" + nombre + ".wav", "RIFF");
    if (junto & 4) fuzz::WriteFile("radars/" + nombre + "5.bmp", "BM");

    const std::string antes = Config().SpeedCams.d_str().c_str();
    Config().SpeedCams = carpeta.c_str();
    {
        TVecBalizasPOIs c(nullptr);
        c.Carga_Radares(nullptr);
        TPuntoCoord p;
        p.De_Doubles(2.0, 41.0);
        for (int i = 0; i < c.Count(); ++i) {
            auto* f = dynamic_cast<TBalizasPOIs*>(c[i]);
            FUZZ_CHECK(f != nullptr && f->radar, "a camera file of another kind");
            FUZZ_CHECK(f->capa != nullptr, "a camera file without a layer");
            FUZZ_CHECK(f->SaveProhibido(), "a prepared camera file may be saved over the user's file");
            VectorP<TGeoCode> r;
            f->Lista_Cercanos(p, r);
            FUZZ_CHECK(r.Count() <= TGeoCode::kMaxResultados, "more than 50 results");
            for (int k = 1; k < r.Count(); ++k)
                FUZZ_CHECK(!(r[k]->distancia < r[k - 1]->distancia), "results out of order");
        }
    }
    Config().SpeedCams = antes.c_str();
    return 0;
}
