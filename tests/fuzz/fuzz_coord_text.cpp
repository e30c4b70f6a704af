// Feeds the readers of coordinate texts through the public interface: typed degree components, the
// leading coordinate number, stored positions in the UTM, degree, MGRS and projected systems, the IGC
// position, UTM zone texts and typed UTM values, MGRS references and the texts of a UTM and an MGRS
// projection, with the point such a text gives shown again. Checks that an IGC position and a stored
// position of the degree system read back the same after writing.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "geodesy/coord_text.h"
#include "geodesy/point.h"
#include "geodesy/projection.h"
#include "geodesy/transverse_mercator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    const std::string texto(reinterpret_cast<const char*>(data), size);
    const char* s = texto.c_str();
    const DString d(s);

    bool latitud = false;
    double valor = 0;
    DString error;
    Lee_Grados_Texto(s, latitud, valor, error);
    Lee_Coordenada_Texto(s);

    for (int sistema : {kSistemaUTM, kSistemaGrados, kSistemaMGRS, 6}) {
        TPuntoCoord p;
        if (!p.Lee_String(d, ",", sistema) || sistema != kSistemaGrados || !p.En_Rango()) continue;
        DString escrito;
        p.Escribe_Con_Separador(escrito, ',', kSistemaGrados);
        TPuntoCoord q;
        FUZZ_CHECK(q.Lee_String(escrito, ",", kSistemaGrados), escrito.c_str());
        FUZZ_CHECK(std::abs(q.lon - p.lon) <= 1 && std::abs(q.lat - p.lat) <= 1, escrito.c_str());
    }

    TPuntoReal igc;
    if (igc.Lee_IGC(s) && igc.En_Rango()) {
        DString escrito;
        igc.Formato_IGC(escrito);
        TPuntoReal vuelta;
        FUZZ_CHECK(vuelta.Lee_IGC(escrito.c_str()), escrito.c_str());
        // The text keeps thousandths of a minute.
        FUZZ_CHECK(std::fabs(vuelta.x - igc.x) < 2e-5 && std::fabs(vuelta.y - igc.y) < 2e-5,
                   texto + " written as " + escrito.c_str());
    }

    TZonaUTM zona;
    Lee_Zona_UTM(zona, s);
    TPuntoUTM u;
    const size_t coma = texto.find(',');
    const std::string este = texto.substr(0, coma);
    const std::string resto = coma == std::string::npos ? std::string() : texto.substr(coma + 1);
    u.Verifica_Textos(este.c_str(), resto.c_str(), resto.c_str(), error);

    TPuntoProyZona mgrs;
    if (Texto_a_MGRS(d, mgrs)) {
        DString escrito;
        MGRS_a_Texto(mgrs, escrito);
    }
    // A position typed in UTM or MGRS converted to a point and shown again as the program shows points.
    for (int id : {static_cast<int>(kProyUTM), static_cast<int>(kProyMGRS)}) {
        TProyeccion p;
        TPuntoProyZona punto;
        TPuntoCoord lugar;
        if (!p.Crea_Por_Id(id) || !p.De_Texto(d, punto) || !p.Desproyecta_Zona(punto, lugar) || !lugar.En_Rango())
            continue;
        TPuntoProyZona otra;
        DString escrito;
        if (p.Proyecta_Zona(lugar, otra)) p.A_Texto(otra, escrito);
    }
    return 0;
}
