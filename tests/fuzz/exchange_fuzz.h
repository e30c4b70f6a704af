// What the exchange-format fuzz targets share: read the input as a file of a given name, check the
// failure contract, and write what was read as GPX and read it back with the same counts.
#pragma once

#include <string>

#include "fuzz_support.h"
#include "model/exchange_points.h"
#include "waypoints/gps_exchange.h"
#include "waypoints/waypoints.h"

namespace fuzz {

struct CuentaIntercambio {
    int balizas = 0, trazados = 0, puntos = 0;
    bool operator==(const CuentaIntercambio& o) const {
        return balizas == o.balizas && trazados == o.trazados && puntos == o.puntos;
    }
};

inline CuentaIntercambio CuentaElementos(const TElementoGPSvec& v) {
    CuentaIntercambio c;
    for (int i = 0; i < v.Count(); ++i) {
        if (auto* l = dynamic_cast<TBalizas*>(v[i])) c.balizas += l->Count();
        if (auto* p = dynamic_cast<TPuntosIntercambio*>(v[i])) {
            ++c.trazados;
            c.puntos += p->NumPuntosIntercambio();
        }
    }
    return c;
}

// Reads the bytes as the file nombre in the scratch folder; answers its path.
inline std::string LeeYReescribe(const uint8_t* data, size_t size, const char* nombre) {
    const std::string ruta = WriteFile(nombre, {reinterpret_cast<const char*>(data), size});
    TDatosXMLGPS estado;
    TElementoGPSvec v(4, 4, true);
    DString error;
    if (!Lee_Fichero_XML_GPS(estado, TStringNomFitx(ruta.c_str()), "", "", v, error)) {
        FUZZ_CHECK(v.Count() == 0 && error.strlen() > 0, "a failed read left elements or said nothing");
        return ruta;
    }
    FUZZ_CHECK(v.Count() > 0, "success without an element");
    const CuentaIntercambio antes = CuentaElementos(v);
    const std::string salida = Path("out.gpx");
    FUZZ_CHECK(Guarda_Fichero_XML_GPS(TStringNomFitx(salida.c_str()), v, error), error.c_str());
    TDatosXMLGPS estado2;
    TElementoGPSvec w(4, 4, true);
    FUZZ_CHECK(Lee_Fichero_XML_GPS(estado2, TStringNomFitx(salida.c_str()), "", "", w, error), error.c_str());
    FUZZ_CHECK(CuentaElementos(w) == antes, "the GPX written does not read back the same");
    return ruta;
}

} // namespace fuzz
