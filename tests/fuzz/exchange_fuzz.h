// What the exchange-format fuzz targets share: read the input as a file of a given name, check the
// failure contract, and write what was read as GPX and read it back with the same counts.
#pragma once

#include <string>

#include "fuzz_support.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "tracks/xml_documents.h"
#include "waypoints/waypoints.h"

namespace fuzz {

struct CuentaIntercambio {
    int balizas = 0, trazados = 0, puntos = 0;
    bool operator==(const CuentaIntercambio& o) const {
        return balizas == o.balizas && trazados == o.trazados && puntos == o.puntos;
    }
};

// Waypoints, tracks and routes, and their points that have a position (GPX holds no others).
inline CuentaIntercambio CuentaElementos(const TVectorElementosGPS& v) {
    CuentaIntercambio c;
    for (int i = 0; i < v.Count(); ++i) {
        const int tipo = v[i]->Tipo_Obj();
        if (tipo == OBJ_LISTA_BALIZAS) c.balizas += static_cast<TBalizas*>(v[i])->Count();
        if (tipo == OBJ_RUTA) {
            ++c.trazados;
            c.puntos += static_cast<TRuta*>(v[i])->Count();
        }
        if (tipo == OBJ_TRACK) {
            ++c.trazados;
            const auto* t = static_cast<TTrack*>(v[i]);
            for (int k = 0; k < t->NumPuntos(); ++k)
                c.puntos += t->Punto(k)->punto.Rellenado() ? 1 : 0;
        }
    }
    return c;
}

// Reads the bytes as the file nombre in the scratch folder; answers its path.
inline std::string LeeYReescribe(const uint8_t* data, size_t size, const char* nombre) {
    LoadDatums();
    const std::string ruta = WriteFile(nombre, {reinterpret_cast<const char*>(data), size});
    {
        // Without the merging step, an element loaded before stays whatever the reading does.
        TDatosXMLGPS estado;
        estado.post_proceso = false;
        TVectorElementosGPS v(4, 4, true);
        v.Inserta(new TBalizas(nullptr, 0));
        DString error;
        const bool ok = Lee_Fichero_XML_GPS(estado, TStringNomFitx(ruta.c_str()), "", v, error);
        FUZZ_CHECK(ok || (v.Count() == 1 && error.strlen() > 0), "a failed read left elements or said nothing");
        FUZZ_CHECK(v.Count() >= 1 && v[0]->Tipo_Obj() == OBJ_LISTA_BALIZAS, "an element loaded before was lost");
    }
    TDatosXMLGPS estado;
    TVectorElementosGPS v(4, 4, true);
    DString error;
    if (!Lee_Fichero_XML_GPS(estado, TStringNomFitx(ruta.c_str()), "", v, error)) {
        FUZZ_CHECK(v.Count() == 0 && error.strlen() > 0, "a failed read left elements or said nothing");
        return ruta;
    }
    FUZZ_CHECK(v.Count() > 0 || error.c_str()[0] == '@', "success without an element or a warning");
    if (v.Count() == 0) return ruta;
    const CuentaIntercambio antes = CuentaElementos(v);
    const std::string salida = Path("out.gpx");
    TDatosXMLGPS escritura;
    FUZZ_CHECK(Guarda_Fichero_XML_GPS(escritura, TStringNomFitx(salida.c_str()), v, error), error.c_str());
    TDatosXMLGPS estado2;
    estado2.post_proceso = false;
    TVectorElementosGPS w(4, 4, true);
    FUZZ_CHECK(Lee_Fichero_XML_GPS(estado2, TStringNomFitx(salida.c_str()), "", w, error), error.c_str());
    FUZZ_CHECK(CuentaElementos(w) == antes, "the GPX written does not read back the same");
    return ruta;
}

} // namespace fuzz
