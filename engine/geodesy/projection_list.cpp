// The projection list: built-in entries, projection files and the look-ups the factories and the
// extended points use through their seams.
//
// Projection files, in the archive "projections.zip" or the folder "projections" of the program:
//   OrvanTMProy_*.dat  transverse Mercator definitions (KEY=VALUE, read by Lee_Fichero_TM)
//   OrvanProy_*.dat    definitions on a base projection of the list (KEY=VALUE, TDatosProyeccion)
// Files are taken in byte-wise name order, transverse Mercator files first; each projection read
// gets the next type id from 100. Those ids are stored in settings and files, so the order must not
// depend on how the archive or the folder happens to list its entries.
#include "geodesy/projection_list.h"

#include <cstring>

#include "base/file_name.h"
#include "base/folder_iterator.h"
#include "base/known_folders.h"
#include "base/program_log.h"
#include "base/string_format.h"
#include "geodesy/albers_azimuthal.h"
#include "geodesy/geodesy_settings.h"
#include "geodesy/lambert.h"
#include "geodesy/other_projections.h"
#include "geodesy/projection_defs.h"
#include "geodesy/transverse_mercator.h"

namespace {
// Warning codes.
constexpr int kAvisoSinArchivo = 58001;
constexpr int kAvisoFicheroTM = 58002;
constexpr int kAvisoFichero = 58003;
constexpr int kTipoAviso = 1;

// The list behind the look-up functions below, null while none is registered, so that each look-up
// then finds nothing. Not owned: Registra sets it and the destructor of that same list clears it.
const TListaProyecciones* g_registrada = nullptr;

const TProyeccionVirtual* Busca_Id_Registrada(int id) {
    return g_registrada ? g_registrada->Busca_Id(id) : nullptr;
}

const TProyeccionVirtual* Busca_Nombre_Registrada(const DString& nombre) {
    return g_registrada ? g_registrada->Busca_Nombre(nombre) : nullptr;
}

bool Existe_PuntoE(int id) {
    return Busca_Id_Registrada(id) != nullptr;
}

// Extended points convert through a private holder of a clone: list entries may keep per-datum
// caches, and points are converted from any thread.
bool Desproyecta_PuntoE(int id, double x, double y, TPuntoReal& out, int datum) {
    // False for an unknown id or a failed conversion; `out` is written only after the conversion
    // has succeeded.
    const TProyeccionVirtual* p = Busca_Id_Registrada(id);
    if (!p) return false;
    TProyeccion h;
    h.Asigna(p->Clona_Con_Ajuste());
    const double xy[2] = {x, y};
    TPuntoCoord c;
    if (!h.Desproyecta_XY(xy, c, datum)) return false;
    out = c.A_PuntoReal();
    return true;
}

bool Proyecta_PuntoE(int id, const TPuntoReal& in, double& x, double& y, int datum) {
    const TProyeccionVirtual* p = Busca_Id_Registrada(id);
    if (!p) return false;
    TProyeccion h;
    h.Asigna(p->Clona_Con_Ajuste());
    TPuntoCoord punto;
    punto.De_PuntoReal(in);
    double xy[2];
    // The result goes through a local array, so x and y keep their values when the projection
    // fails.
    if (!h.Proyecta_Punto(punto, xy, datum)) return false;
    x = xy[0];
    y = xy[1];
    return true;
}

// Adapts Compara_Nombres to the callback form QuickSort takes; the last argument is not used.
int Compara(TProyeccionVirtual* a, TProyeccionVirtual* b, void*) {
    return TListaProyecciones::Compara_Nombres(a, b);
}

// The files of one pattern, sorted by path.
void Ficheros(const TStringNomFitx& patron, VectorP<TStringNomFitxDS>& out) {
    TIteradorFitx it(patron);
    it.LeeTodos(out, 1);
}
} // namespace

// Built on the first call and empty until Carga fills it; calling this does not load anything.
TListaProyecciones& Proyecciones_Lista() {
    static TListaProyecciones lista;
    return lista;
}

TListaProyecciones::TListaProyecciones() = default;

TListaProyecciones::~TListaProyecciones() {
    // Only the registered list disconnects the tables. A second list can be destroyed without
    // taking the registered one away from the factories and the extended points.
    if (g_registrada != this) return;
    g_registrada = nullptr;
    RegistraCatalogoProyecciones(TCatalogoProyecciones());
    RegistraProyeccionesPuntoE(TProyeccionesPuntoE());
}

// Order matters here. The first six entries, up to TProyeccionTransversalMercator at position 5,
// keep these positions because Carga sorts from kPrimeraOrdenada (6) on. An entry added or removed
// must be matched in kNumeroIncorporadas, and in kPrimeraOrdenada when it falls among the fixed
// ones.
void TListaProyecciones::Anyade_Incorporadas() {
    lista.Inserta(new TProyeccionDefault());
    lista.Inserta(new TProyeccionUTM(0, true));
    lista.Inserta(new TProyeccionLatLon());
    lista.Inserta(new TProyeccionMercator());
    lista.Inserta(new TProyeccionMercatorElliptical());
    lista.Inserta(new TProyeccionTransversalMercator());
    lista.Inserta(new TProyeccionLambert_2SP());
    lista.Inserta(new TProyeccionLambert_1SP());
    lista.Inserta(new TProyeccion_TM_BNG());
    lista.Inserta(new TProyeccion_TM_Irish());
    lista.Inserta(new TProyeccionLambert_I());
    lista.Inserta(new TProyeccionLambert_II());
    lista.Inserta(new TProyeccionLambert_III());
    lista.Inserta(new TProyeccionLambert_IV());
    lista.Inserta(new TProyeccionLambert_II_etendu());
    lista.Inserta(new TProyeccionLambert_93());
    lista.Inserta(new TProyeccionSuiza());
    lista.Inserta(new TProyeccionPolyconic());
    lista.Inserta(new TProyeccionAlbers());
    lista.Inserta(new TProyeccionLambert_AzimuthalEqualArea());
    lista.Inserta(new TProyeccionEquirectangular());
    lista.Inserta(new TProyeccionObliqueStereographic());
    lista.Inserta(new TProyeccionMGRS());
}

// The built-ins go in first because definition files look up their base projection by name in this
// same list. Sorting comes after reading, so type ids follow the file order and not the sorted
// position, and registration comes last, so the seams are given a complete list.
bool TListaProyecciones::Carga() {
    Anyade_Incorporadas();
    // The folder is tried only when the archive yields no matching file at all. An archive whose
    // files all fail to parse still counts as found, and its errors are reported one by one.
    if (!Lee_Ficheros("projections.zip")) {
        Warning_Orvandal(kAvisoSinArchivo, "Error: file projections.zip not found", kTipoAviso);
        Lee_Ficheros("projections");
    }
    // Both bounds are positions inside the list, so at least two entries from position 6 are
    // needed. With the 23 built-ins alone this sorts positions 6 to 22.
    if (lista.Count() > kPrimeraOrdenada + 1) lista.QuickSort(kPrimeraOrdenada, lista.Count() - 1, Compara);
    Registra();
    return true;
}

bool TListaProyecciones::Lee_Ficheros(const char* carpeta) {
    DString base;
    if (carpeta[0] == '/' || carpeta[0] == '\\') {
        base = carpeta;
    } else {
        // A relative name is put after the program's folder, with a separator added only if the
        // path lacks one. The archive is treated like a folder: the pattern becomes "<program
        // folder>/projections.zip/OrvanTMProy_*.dat".
        TStringNomFitx programa("x");
        TCarpetasConocidas::Set_Path_Exe(programa);
        base = programa.npath();
        if (base.strlen() > 0 && !TStringNomFitx::EsSeparador(base.c_str()[base.strlen() - 1]))
            base << TStringNomFitx::DirCarac();
        base << carpeta;
    }
    // Counts the files of both patterns whether or not they can be read; it decides the return
    // value.
    int vistos = 0;

    DString patron = base;
    patron << TStringNomFitx::DirCarac() << "OrvanTMProy_*.dat";
    VectorP<TStringNomFitxDS> ficheros(10, 10);
    Ficheros(TStringNomFitx(patron.c_str()), ficheros);
    for (int i = 0; i < ficheros.Count(); ++i) {
        if (ficheros[i]->is_folder) continue;
        ++vistos;
        const char* ruta = ficheros[i]->path.c_str();
        // The id is only lent until the file proves readable, as siguiente_id advances on success
        // alone. Of three files where the second fails, the first gets 100 and the third 101.
        auto tm = std::make_unique<TProyeccion_TM_File>(siguiente_id);
        DString error;
        if (Lee_Fichero_TM(*tm, ruta, error)) {
            lista.Inserta(tm.release());
            ++siguiente_id;
        } else {
            DString aviso("Error reading TM proy: ");
            aviso << " " << ruta << "\r\n " << error;
            Warning_Orvandal(kAvisoFicheroTM, aviso.c_str(), kTipoAviso);
        }
    }

    patron = base;
    patron << TStringNomFitx::DirCarac() << "OrvanProy_*.dat";
    // Emptied before the second pattern, so that no transverse Mercator file is left to be read as
    // a TDatosProyeccion.
    ficheros.Vacia();
    Ficheros(TStringNomFitx(patron.c_str()), ficheros);
    for (int i = 0; i < ficheros.Count(); ++i) {
        if (ficheros[i]->is_folder) continue;
        ++vistos;
        TStringNomFitx ruta(ficheros[i]->path.c_str());
        TDatosProyeccion datos;
        DString error;
        bool ok = datos.Lee(ruta.c_str(), error);
        if (ok) {
            // The base can be a built-in, a transverse Mercator file or a definition already read
            // in this loop. One whose file comes later in name order is not found yet.
            const TProyeccionVirtual* base_proy = Busca_Nombre(datos.proyeccion_base);
            if (!base_proy) {
                error = "Base projection not found: ";
                error << datos.proyeccion_base;
                ok = false;
            } else {
                auto p = base_proy->Clona_Con_Ajuste();
                // The parameters go into a clone, so the base entry stays as it was. If they are
                // refused, the clone is destroyed on leaving the block and the id remains free for
                // the next file.
                if (p->SetParametros(datos, siguiente_id, error)) {
                    // The unit in the record, metres unless reading changed it, replaces the one
                    // in the clone; it must be set before Actualiza_Activo is called on the
                    // adjustment.
                    p->ajuste.unidad_xy = datos.unidad;
                    p->ajuste.Actualiza_Activo();
                    p->fichero = ruta.nom_fitx_ext();
                    lista.Inserta(p.release());
                    ++siguiente_id;
                } else {
                    ok = false;
                }
            }
        }
        // Common exit for a bad file, a missing base and refused parameters. The file is skipped
        // and the loop goes on.
        if (!ok) {
            DString aviso("Error reading projection: ");
            aviso << ruta.nom_fitx_ext() << " : " << error;
            Warning_Orvandal(kAvisoFichero, aviso.c_str(), kTipoAviso);
        }
    }
    return vistos > 0;
}

const TProyeccionVirtual* TListaProyecciones::Busca_Id(int id) const {
    int i = Indice_Id(id);
    return i < 0 ? nullptr : lista[i];
}

// Linear search that skips null entries. A position found before Carga sorts the list may not hold
// afterwards.
int TListaProyecciones::Indice_Id(int id) const {
    for (int i = 0; i < lista.Count(); ++i)
        if (lista[i] && lista[i]->tipo == id) return i;
    return -1;
}

const TProyeccionVirtual* TListaProyecciones::Busca_Sistema() const {
    // Null when the configured id is not in the list.
    return Busca_Id(AjustesGeodesia().Sistema());
}

// Each entry is tested in full, name, display name and aliases, before the next one. An alias of
// an earlier entry therefore wins over the exact name of a later one.
const TProyeccionVirtual* TListaProyecciones::Busca_Nombre(const DString& nombre) const {
    const char* n = nombre.c_str();
    for (int i = 0; i < lista.Count(); ++i) {
        const TProyeccionVirtual* p = lista[i];
        if (!p) continue;
        if (Dstrcmpi(p->Nombre(), n) == 0 || Dstrcmpi(p->Nombre_Visible(), n) == 0) return p;
        if (p->alias.strlen() == 0) continue;
        VectorS<DString> alias;
        p->alias.Separa_En_Palabras(";", alias);
        for (int k = 0; k < alias.Count(); ++k)
            if (Dstrcmpi(alias[k]->c_str(), n) == 0) return p;
    }
    return nullptr;
}

// Unlike Busca_Nombre this distinguishes case: capitals sort before small letters, so "Z" comes
// before "a".
int TListaProyecciones::Compara_Nombres(const TProyeccionVirtual* a, const TProyeccionVirtual* b) {
    return std::strcmp(a->Nombre(), b->Nombre());
}

// The pointer is set before the tables are handed over, so a look-up arriving through them already
// finds this list. Registering another list replaces this one.
void TListaProyecciones::Registra() const {
    g_registrada = this;
    TCatalogoProyecciones catalogo;
    catalogo.Busca_Id = Busca_Id_Registrada;
    catalogo.Busca_Nombre = Busca_Nombre_Registrada;
    RegistraCatalogoProyecciones(catalogo);
    TProyeccionesPuntoE tabla;
    tabla.Existe = Existe_PuntoE;
    tabla.Desproyecta = Desproyecta_PuntoE;
    tabla.Proyecta = Proyecta_PuntoE;
    RegistraProyeccionesPuntoE(tabla);
}
