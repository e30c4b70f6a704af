// Feeds the readers of projection information: the first byte picks one, the rest is its text.
//   0 a definition text (TProyeccion::Lee_IMP)      3 an ECW or DEM projection name
//   1 a definition file of KEY=VALUE lines          4 a PRJ keyword file (Lee_PRJ over a memory file)
//   2 the two MAP lines (projection, setup)         5 a transverse Mercator file of KEY=VALUE lines
// Projects a point and back with every projection read. Checks that a projection of the list (0, 2-4)
// writes a definition text that reads back, and that from then on the text stays the same (a stored
// coordinate system survives a restart).
#include <string>

#include "base/memory_file.h"
#include "fuzz_support.h"
#include "geodesy/point.h"
#include "geodesy/projection.h"
#include "geodesy/projection_defs.h"
#include "geodesy/projection_list.h"
#include "geodesy/transverse_mercator.h"

namespace {

// A projection defined on a base projection of the list, as the list builds one from a file.
bool DesdeDatos(const std::string& texto, TProyeccion& p, DString& error) {
    TDatosProyeccion datos;
    if (!datos.Lee_Texto(DString(texto.c_str()), error)) return false;
    const TProyeccionVirtual* base = Proyecciones_Lista().Busca_Nombre(datos.proyeccion_base);
    if (!base) return false;
    auto nueva = base->Clona_Con_Ajuste();
    if (!nueva->SetParametros(datos, kProyPrimeraDeFichero + 900, error)) return false;
    nueva->ajuste.unidad_xy = datos.unidad;
    nueva->ajuste.Actualiza_Activo();
    p.Asigna(std::move(nueva));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool cargada = [] {
        fuzz::LoadDatums();
        return Proyecciones_Lista().Carga();
    }();
    (void)cargada;

    fuzz::Input in(data, size);
    const int modo = in.Byte() % 6;
    TProyeccion p;
    DString error;
    bool ok = false;
    switch (modo) {
    case 0:
        ok = p.Lee_IMP(DString(in.Rest().c_str()), error);
        break;
    case 1:
        ok = DesdeDatos(in.Rest(), p, error);
        break;
    case 2: {
        const std::string linea = in.Until('\n');
        ok = p.Lee_MAP(DString(linea.c_str()), DString(in.Rest().c_str()), error);
        break;
    }
    case 3: {
        DString nombre(in.Rest().c_str());
        ok = (size % 2) ? p.Lee_ECW(nombre, error) : p.Lee_DEM(nombre, error);
        break;
    }
    case 4: {
        const std::string texto = in.Rest();
        TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kTexto, texto.data(), static_cast<int32_t>(texto.size()));
        int datum = -1;
        ok = p.Lee_PRJ(f, error, datum);
        break;
    }
    default: {
        auto tm = std::make_unique<TProyeccion_TM_File>(kProyPrimeraDeFichero + 901);
        ok = Lee_Texto_TM(*tm, DString(in.Rest().c_str()), error);
        if (ok) p.Asigna(std::move(tm));
        break;
    }
    }
    if (!ok || p.Es_Vacia()) return 0;

    TPuntoCoord punto;
    punto.De_Doubles(2.5, 41.5);
    double xy[2] = {0, 0};
    TPuntoCoord vuelta;
    if (p.Proyecta_Punto(punto, xy)) p.Desproyecta_XY(xy, vuelta);
    // Projections of files (1 and 5) are found again by name only once the list holds them.
    if (modo == 1 || modo == 5) return 0;

    DString primera;
    p.Guarda_Definicion(primera);
    TProyeccion q;
    FUZZ_CHECK(q.Lee_IMP(primera, error), std::string(primera.c_str()) + " : " + error.c_str());
    DString segunda;
    q.Guarda_Definicion(segunda);
    TProyeccion r;
    FUZZ_CHECK(r.Lee_IMP(segunda, error), std::string(segunda.c_str()) + " : " + error.c_str());
    DString tercera;
    r.Guarda_Definicion(tercera);
    FUZZ_CHECK(tercera == segunda, std::string(segunda.c_str()) + " became " + tercera.c_str());
    return 0;
}
