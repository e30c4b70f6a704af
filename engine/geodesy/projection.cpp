// The projection interface and its holder: the output adjustment, the base behaviour of every
// projection, the holder's point and rectangle conversions, equality, the factories and the stock
// registry of coded projections.
#include "geodesy/projection.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "base/string_format.h"
#include "geodesy/albers_azimuthal.h"
#include "geodesy/coord_text.h"
#include "geodesy/datums.h"
#include "geodesy/geodesy_settings.h"
#include "geodesy/lambert.h"
#include "geodesy/other_projections.h"
#include "geodesy/projection_defs.h"
#include "geodesy/rect_coord.h"
#include "geodesy/transverse_mercator.h"
#include "graphics/control_points.h"
#include "graphics/matrix.h"
#include "graphics/screen_types.h"

namespace {
// One tolerance serves both the z scale and the offsets, whatever unit the offsets are in. An
// offset of 0.0005 counts as none, and a scale of 1.0005 counts as 1.
constexpr double kToleranciaAjuste = 0.001;
// Beyond this a projected coordinate is not a place (unprojecting it is refused).
constexpr double kCoordenadaMaxima = 1e18;

// ---- Language texts ----
TTextoIdioma g_texto_idioma = nullptr;

// A fallback text, found by section and number together, since numbers are only meaningful within
// their section.
struct TTextoPorDefecto {
    const char* seccion;
    int numero;
    const char* texto;
};
const TTextoPorDefecto kTextosPorDefecto[] = {
    {"Mapas", 19, "UTM"},
    {"Mapas", 21, "Lat/Long"},
    {"DezorOZI", 12, "&Zone"},
    {"DezorOZI", 230, "North"},
    {"Mapas", 263, "France Lambert II etendu"},
    {"Mapas", 74, "Automatic"},
    {"DezorOZI", 56, "Datum not found: "},
    {"DezorOZI", 115, "Value out of range"},
};

// ---- Stock registry ----
struct TRegistroStock {
    // Held for every read or insertion of entradas, because GetCodigo can add entries while other
    // threads look codes up.
    std::mutex cerrojo;
    // The index of an entry is its code, so entries must keep their positions once a code has been
    // handed out.
    VectorP<TProyeccionVirtual> entradas{5, 5};
    TRegistroStock() {
        // The insertion order fixes the first codes: 0, 1 and 2. Reordering these lines changes
        // what a code held elsewhere refers to.
        entradas.Inserta(new TProyeccionLatLonGrados());
        entradas.Inserta(new TProyeccionLatLonMetros());
        entradas.Inserta(new TProyeccionMercator());
    }
};

// Built on the first call; the language guarantees that concurrent first calls construct a
// function-local static only once.
TRegistroStock& Registro() {
    static TRegistroStock registro;
    return registro;
}

// ---- Catalogue ----
TCatalogoProyecciones g_catalogo;
std::mutex g_cerrojo_catalogo;

// Returns a copy, so callers run the catalogue's functions after the lock is released, and a
// registration made meanwhile does not alter the pair of functions they are using.
TCatalogoProyecciones Catalogo() {
    std::lock_guard<std::mutex> g(g_cerrojo_catalogo);
    return g_catalogo;
}

// The projections the factories can find by name while no catalogue is registered.
struct TCatalogoLocal {
    // Searches return the first match, so the order decides which entry wins if two share a type
    // or a name.
    VectorP<TProyeccionVirtual> lista{8, 8};
    TCatalogoLocal() {
        lista.Inserta(new TProyeccionUTM(0, true));
        lista.Inserta(new TProyeccionLatLon());
        lista.Inserta(new TProyeccionMercator());
        lista.Inserta(new TProyeccionMercatorElliptical());
        lista.Inserta(new TProyeccionTransversalMercator());
        lista.Inserta(new TProyeccion_TM_BNG());
        lista.Inserta(new TProyeccion_TM_Irish());
        lista.Inserta(new TProyeccionMGRS());
        lista.Inserta(new TProyeccionAlbers());
        lista.Inserta(new TProyeccionLambert_2SP());
        lista.Inserta(new TProyeccionLambert_1SP());
        lista.Inserta(new TProyeccionLambert_I());
        lista.Inserta(new TProyeccionLambert_II());
        lista.Inserta(new TProyeccionLambert_III());
        lista.Inserta(new TProyeccionLambert_IV());
        lista.Inserta(new TProyeccionLambert_II_etendu());
        lista.Inserta(new TProyeccionLambert_93());
        lista.Inserta(new TProyeccionLambert_AzimuthalEqualArea());
        lista.Inserta(new TProyeccionEquirectangular());
        lista.Inserta(new TProyeccionSuiza());
        lista.Inserta(new TProyeccionPolyconic());
        lista.Inserta(new TProyeccionObliqueStereographic());
    }
};

// The list is filled by its constructor and handed out as const, so later searches need no lock.
const VectorP<TProyeccionVirtual>& Catalogo_Local() {
    static TCatalogoLocal catalogo;
    return catalogo.lista;
}

// Accepts either the internal or the visible name. The result still belongs to the catalogue:
// callers clone it and must not delete or alter it.
const TProyeccionVirtual* Busca_Nombre_Local(const DString& nombre) {
    const auto& l = Catalogo_Local();
    for (int i = 0; i < l.Count(); ++i) {
        const TProyeccionVirtual* p = l[i];
        if (Dstrcmpi(p->Nombre(), nombre.c_str()) == 0 || Dstrcmpi(p->Nombre_Visible(), nombre.c_str()) == 0) return p;
    }
    return nullptr;
}

const TProyeccionVirtual* Busca_Id_Local(int id) {
    const auto& l = Catalogo_Local();
    for (int i = 0; i < l.Count(); ++i)
        if (l[i]->tipo == id) return l[i];
    return nullptr;
}

// Metres to the adjustment's unit and shifted, as callers receive projected values.
void Aplica_Ajuste(const TAjusteProyeccion& a, vector3D& v) {
    if (!a.activo) return;
    // The unit is converted before the shift, so the offset is in the output unit. With kilometres
    // and an offset of 2, 5000 m becomes 5 and then 3. z is not touched here; the callers scale
    // the altitude themselves.
    if (a.unidad_xy != UNI_METROS) {
        v.x = Unidades().Convierte(v.x, MAG_DISTANCIA, UNI_METROS, a.unidad_xy);
        v.y = Unidades().Convierte(v.y, MAG_DISTANCIA, UNI_METROS, a.unidad_xy);
    }
    v.x -= a.desplazamiento.x;
    v.y -= a.desplazamiento.y;
}

// Undoes Aplica_Ajuste in the opposite order: 3 with an offset of 2 km goes back to 5 and then to
// 5000 m. Converting before adding the offset would mix units.
void Quita_Ajuste(const TAjusteProyeccion& a, vector3D& v) {
    if (!a.activo) return;
    v.x += a.desplazamiento.x;
    v.y += a.desplazamiento.y;
    if (a.unidad_xy != UNI_METROS) {
        v.x = Unidades().Convierte(v.x, MAG_DISTANCIA, a.unidad_xy, UNI_METROS);
        v.y = Unidades().Convierte(v.y, MAG_DISTANCIA, a.unidad_xy, UNI_METROS);
    }
}

// The number after a name prefix ("NUTM31"): a plain decimal-to-integer reading, 0 without digits and
// for a number no int holds.
int Numero_Tras(const DString& nombre, int prefijo) {
    const double v = Datof(nombre.c_str() + prefijo);
    constexpr double kFuera = 2147483648.0; // 2^31
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined in C++. NaN fails both comparisons and gives 0 too. "NUTM31" with prefix 4 reads
    // "31" and gives 31.
    return v > -kFuera && v < kFuera ? static_cast<int>(v) : 0;
}

// The automatic projection and MGRS start without a zone (zone 0, whose central meridian -183 is no
// zone of the grid). A zoned point goes through a copy of such a projection that takes the zone the
// point belongs in; a projection with a zone of its own is used as it is. Null for no zone at all.
std::unique_ptr<TProyeccionVirtual> Copia_En_Zona(const TProyeccionVirtual& p, const TZonaUTM& zona) {
    if (zona.numero < 1 || zona.numero > 60) return nullptr;
    auto copia = p.Clona();
    // Two raw bytes, not a terminated string: the zone number as a value, then the band letter.
    // Zone 31 band T is {31, 'T'}, not "31T", so the receiver must read it by position.
    const char texto[2] = {static_cast<char>(zona.numero), zona.banda};
    copia->SetZona(texto);
    return copia;
}

// A projection of the UTM family still without a zone.
bool Sin_Zona(const TProyeccionVirtual& p) {
    // Tipo_Zona is asked first because only kind 1 reads the first byte as a zone number. The
    // buffer starts at zero, so a GetZona that writes nothing also counts as having no zone.
    if (p.Tipo_Zona() != 1) return false;
    char zona[2] = {0, 0};
    p.GetZona(zona);
    return zona[0] == 0;
}
} // namespace

// Null brings back the built-in texts. No lock guards this pointer, so it has to be set before
// other threads ask for texts.
void SetTextosProyecciones(TTextoIdioma fn) {
    g_texto_idioma = fn;
}

// Tries the registered function, then the built-in table, then an empty text, so the result is
// never null. ("Mapas", 19) gives "UTM" when no function is registered or when the function
// returns null for it.
const char* Texto_Proyecciones(const char* seccion, int numero) {
    if (g_texto_idioma) {
        const char* t = g_texto_idioma(seccion, numero);
        if (t) return t;
    }
    for (const auto& t : kTextosPorDefecto)
        if (t.numero == numero && std::strcmp(t.seccion, seccion) == 0) return t.texto;
    return "";
}

// A factory call already under way finishes with the copy it took; later calls see the new
// functions. An empty catalogue makes the factories use the local list again.
void RegistraCatalogoProyecciones(const TCatalogoProyecciones& catalogo) {
    std::lock_guard<std::mutex> g(g_cerrojo_catalogo);
    g_catalogo = catalogo;
}

// ---- Output adjustment ------------------------------------------------------------------------------

bool TAjusteProyeccion::No_Trivial() const {
    return unidad_xy != UNI_METROS || unidad_z != UNI_METROS || std::fabs(escala_z - 1.0) > kToleranciaAjuste ||
           std::fabs(desplazamiento.x) > kToleranciaAjuste || std::fabs(desplazamiento.y) > kToleranciaAjuste;
}

// Two inactive adjustments are equal whatever small values they still hold. If just one is active,
// the fields decide. Because of the tolerance equality is not transitive: offsets 0, 0.0008 and
// 0.0016 match their neighbours, but the first and last differ.
bool TAjusteProyeccion::Igual(const TAjusteProyeccion& o) const {
    if (!activo && !o.activo) return true;
    return unidad_xy == o.unidad_xy && unidad_z == o.unidad_z &&
           std::fabs(static_cast<double>(escala_z) - o.escala_z) <= kToleranciaAjuste &&
           std::fabs(desplazamiento.x - o.desplazamiento.x) <= kToleranciaAjuste &&
           std::fabs(desplazamiento.y - o.desplazamiento.y) <= kToleranciaAjuste;
}

// The active flag is not copied: Actualiza_Activo runs last, when all four fields already hold
// their new values.
void TAjusteProyeccion::Copia(const TAjusteProyeccion& o) {
    unidad_xy = o.unidad_xy;
    unidad_z = o.unidad_z;
    desplazamiento = o.desplazamiento;
    escala_z = o.escala_z;
    Actualiza_Activo();
}

// ---- Base projection ----------------------------------------------------------------------------------

TProyeccionVirtual::TProyeccionVirtual(int32_t t, const char* n) : tipo(t), nombre(n) {}

TProyeccionVirtual::~TProyeccionVirtual() = default;

void TProyeccionVirtual::Escribe_Parametros(DString&) const {}

// Succeeds without reading anything, so a projection that has no parameters is not rejected when a
// definition is loaded.
bool TProyeccionVirtual::Lee_Parametros(const VectorS<DString>&) {
    return true;
}

bool TProyeccionVirtual::Lee_Parametros_MAP(const VectorS<DString>&) {
    return true;
}

// Iguales compares projections through this list. A projection that keeps parameters but does not
// list them here would compare equal to any other of its type with the same adjustment.
void TProyeccionVirtual::Anyade_Parametros(VectorP<TParamProy>&, bool) {}

// Goes through degrees in the given datum. Any exception thrown on the way becomes false, so
// callers only have to test the result. The altitude is stored in out.z before Proyecta_Real,
// which makes the holder pass in a point whose altitude is already scaled.
bool TProyeccionVirtual::Proyecta_PuntoE(const TPuntoCoordE& p, vector3D& out, int datum) {
    try {
        TPuntoReal r;
        if (!p.A_PuntoReal(r, datum)) return false;
        out.z = r.altitude;
        return Proyecta_Real(r, out, datum);
    } catch (...) {
        return false;
    }
}

bool TProyeccionVirtual::Desproyecta_PuntoE(const vector3D& v, TPuntoCoordE& out, int datum) {
    TPuntoReal r;
    r.altitude = static_cast<float>(v.z);
    // Tested before any projection formula sees the values; infinities are refused here as well.
    // On every failure path out is left as it was.
    if (std::fabs(v.x) > kCoordenadaMaxima || std::fabs(v.y) > kCoordenadaMaxima) return false;
    if (!Desproyecta_Real(v, r, datum)) return false;
    out.De_PuntoReal(r);
    return true;
}

// The base takes no zone, and false tells the caller that nothing was changed.
bool TProyeccionVirtual::SetZona(const char*) {
    return false;
}

bool TProyeccionVirtual::SetParametros(const TDatosProyeccion& datos, int32_t t, DString&) {
    tipo = t;
    nombre = datos.nombre;
    return true;
}

// Without zones the coordinates pass through unchanged, and the zone text of out keeps whatever it
// held.
bool TProyeccionVirtual::A_Zona(const vector3D& v, TPuntoProyZona& out) const {
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    return true;
}

bool TProyeccionVirtual::De_Zona(const TPuntoProyZona& p, vector3D& out) {
    out.x = p.x;
    out.y = p.y;
    out.z = p.z;
    return true;
}

// The factors are set to 1 although the result is false, so a caller that multiplies by them
// regardless changes nothing.
bool TProyeccionVirtual::Factores_Escala(const TPuntoCoord&, double& kx, double& ky) const {
    kx = 1.0;
    ky = 1.0;
    return false;
}

namespace {

// Copies are made often (every holder and map takes one): a text the new object already holds, as its
// class's name or an empty source, is left as it is.
void Copia_Texto(DString& destino, const DString& origen) {
    // The null cases are settled first, so strcmp only runs when both sides hold a text.
    if (origen.is_null()) {
        if (!destino.is_null()) destino = origen;
    } else if (destino.is_null() || std::strcmp(destino.c_str(), origen.c_str()) != 0) {
        destino = origen;
    }
}

} // namespace

// Covers the fields common to all projections except the output adjustment, which Clona_Con_Ajuste
// copies separately. A field added to the base class has to be added here to survive copying.
void TProyeccionVirtual::Copia_Identidad(TProyeccionVirtual& copia) const {
    copia.tipo = tipo;
    copia.metros = metros;
    Copia_Texto(copia.alias, alias);
    Copia_Texto(copia.fichero, fichero);
    copia.definida = definida;
    Copia_Texto(copia.nombre, nombre);
    copia.datum_preferido = datum_preferido;
}

// A copy for holders and the registry, which need the adjustment as well as the projection. A null
// from Clona is passed on as null.
std::unique_ptr<TProyeccionVirtual> TProyeccionVirtual::Clona_Con_Ajuste() const {
    auto c = Clona();
    if (c) c->ajuste.Copia(ajuste);
    return c;
}

// ---- Holder: life cycle and forwarders ---------------------------------------------------------------

void TProyeccion::Libera() {
    // A holder on a stock entry has propio 0 and must not delete it, because the registry and
    // other holders still use that object.
    if (propio) delete proyeccion;
    proyeccion = nullptr;
    // Ownership goes back to the default, so whatever the caller stores next is deleted by this
    // holder. The code is cleared because it described the projection just dropped.
    propio = 1;
    codigo = 0;
}

// Makes a deep copy, so the result owns its projection even when o is a stock holder, and its code
// is looked up afresh. o must be a different holder: Libera runs first and would empty the source.
// A null or empty source leaves this holder empty.
void TProyeccion::Copia(const TProyeccion* o) {
    Libera();
    if (!o || !o->proyeccion) return;
    proyeccion = o->proyeccion->Clona_Con_Ajuste().release();
}

// Takes ownership; a null pointer simply empties the holder.
void TProyeccion::Asigna(std::unique_ptr<TProyeccionVirtual> p) {
    Libera();
    proyeccion = p.release();
}

// Both bytes are cleared first, so an empty holder reports zone 0, which means no zone.
void TProyeccion::GetZona(char zona[2]) const {
    zona[0] = zona[1] = 0;
    if (proyeccion) proyeccion->GetZona(zona);
}

void TProyeccion::SetZona(const char zona[2]) {
    if (proyeccion) proyeccion->SetZona(zona);
}

void TProyeccion::SetZona_Punto(const TPuntoCoord& p) {
    if (proyeccion) proyeccion->SetZona_Punto(p);
}

void TProyeccion::SetParamLatLon(bool metros) {
    if (proyeccion && proyeccion->tipo == kProyLatLon) proyeccion->SetParamLatLon(metros);
}

// Only kProyLatLon can be non-metric, depending on its own flag. Every other type, and an empty
// holder, counts as metric.
bool TProyeccion::Es_Metrica() const {
    if (proyeccion && proyeccion->tipo == kProyLatLon) return proyeccion->metros != 0;
    return true;
}

bool TProyeccion::Factores_Escala(const TPuntoCoord& p, double& kx, double& ky) const {
    if (!proyeccion) {
        kx = ky = 1.0;
        return false;
    }
    return proyeccion->Factores_Escala(p, kx, ky);
}

bool TProyeccion::Limita_Rect(TRectCoord& r) const {
    return proyeccion && proyeccion->Limita_Rect(r);
}

bool TProyeccion::A_Texto(const TPuntoProyZona& p, DString& texto) const {
    return proyeccion && proyeccion->A_Texto(p, texto);
}

bool TProyeccion::De_Texto(const DString& texto, TPuntoProyZona& p) const {
    return proyeccion && proyeccion->De_Texto(texto, p);
}

void TProyeccion::Nombre_Completo(DString& texto) const {
    if (proyeccion)
        proyeccion->Nombre_Completo(texto);
    else
        texto = "";
}

// ---- Equality and codes ---------------------------------------------------------------------------------

bool TProyeccion::Iguales(const TProyeccionVirtual* a, const TProyeccionVirtual* b) {
    // The cheap tests come first. Two null pointers are equal, while null against a projection is
    // not, and different types end the comparison before any list is built.
    if (a == b) return true;
    if (!a || !b || a->tipo != b->tipo) return false;
    VectorP<TParamProy> la(kCapacidadParametros, kCapacidadParametros), lb(kCapacidadParametros, kCapacidadParametros);
    // Listing binds descriptors to the values; nothing is written through them.
    const_cast<TProyeccionVirtual*>(a)->Anyade_Parametros(la, false);
    const_cast<TProyeccionVirtual*>(b)->Anyade_Parametros(lb, false);
    if (la.Count() != lb.Count()) return false;
    // Parameters are compared by position, so two projections of one type must list them in the
    // same order.
    for (int i = 0; i < la.Count(); ++i)
        if (!TParamProy::Igual(*la[i], *lb[i])) return false;
    return a->ajuste.Igual(b->ajuste);
}

bool TProyeccion::Igual(const TProyeccion& o) const {
    return Iguales(proyeccion, o.proyeccion);
}

// When not strict, two latitude/longitude projections count as the same even if their parameters
// or adjustments differ, for example one in degrees and one in metres.
bool TProyeccion::Igual_Geografica(const TProyeccion& o, bool estricta) const {
    if (Igual(o)) return true;
    return !estricta && GetTipo() == o.GetTipo() && GetTipo() == kProyLatLon;
}

// The code is looked up once and then kept in the holder. The search and the insertion share one
// lock, so two threads with equal projections cannot register them twice.
uint16_t TProyeccion::GetCodigo() {
    if (codigo != 0) return static_cast<uint16_t>(codigo);
    if (!proyeccion) return 0;
    TRegistroStock& r = Registro();
    std::lock_guard<std::mutex> g(r.cerrojo);
    int n = r.entradas.Count();
    int encontrado = -1;
    // Starts at 1 because 0 in the holder means that no code is known yet. A projection equal to
    // entry 0 therefore gets the code of a later equal entry, or a new one.
    for (int i = 1; i < n && encontrado < 0; ++i)
        if (Iguales(r.entradas[i], proyeccion)) encontrado = i;
    // The registry keeps its own copy, adjustment included, so the entry outlives this holder.
    // With just the three initial entries, the first projection that matches none gets code 3.
    if (encontrado < 0) encontrado = r.entradas.Inserta(proyeccion->Clona_Con_Ajuste().release());
    codigo = encontrado & 0xFFFF;
    return static_cast<uint16_t>(codigo);
}

// The pointer stays the registry's and is used after the lock is released, so callers must not
// delete it. A code past the end gives null.
TProyeccionVirtual* ProyeccionStock(uint16_t codigo) {
    TRegistroStock& r = Registro();
    std::lock_guard<std::mutex> g(r.cerrojo);
    return codigo < r.entradas.Count() ? r.entradas[codigo] : nullptr;
}

int Numero_ProyeccionesStock() {
    TRegistroStock& r = Registro();
    std::lock_guard<std::mutex> g(r.cerrojo);
    return r.entradas.Count();
}

// Borrows the registry's object instead of cloning it; propio 0 keeps Libera from deleting it. An
// unknown code leaves the holder empty with code 0.
TProyeccionStock::TProyeccionStock(uint16_t c) {
    proyeccion = ProyeccionStock(c);
    propio = 0;
    codigo = proyeccion ? c : 0;
}

// ---- Factories ------------------------------------------------------------------------------------------

bool TProyeccion::Crea_Por_Id(int id) {
    // A projection already of this type is kept as it is, with its zone, parameters and
    // adjustment. Callers that need default values must empty the holder first.
    if (proyeccion && proyeccion->tipo == id) return true;
    Libera();
    switch (id) {
    case kProyUTM: {
        // By identifier the zone comes from the settings, whereas Crea_Por_Nombre("UTM") falls
        // back to zone 0, the automatic projection.
        int zona = AjustesGeodesia().Default_UTM_Zone();
        proyeccion = new TProyeccionUTM(zona, true);
        return true;
    }
    case kProyLatLon:
    case kProyLatLonGrados:
        proyeccion = new TProyeccionLatLonGrados();
        return true;
    case kProyMercator:
        proyeccion = new TProyeccionMercator();
        return true;
    case kProyTransversalMercator:
        proyeccion = new TProyeccionTransversalMercator();
        return true;
    case kProyBNG:
        proyeccion = new TProyeccion_TM_BNG();
        return true;
    case kProyIrish:
        proyeccion = new TProyeccion_TM_Irish();
        return true;
    case kProyLambert2SP:
        proyeccion = new TProyeccionLambert_2SP();
        return true;
    case kProyLambert1SP:
        proyeccion = new TProyeccionLambert_1SP();
        return true;
    case kProyLambertI:
        proyeccion = new TProyeccionLambert_I();
        return true;
    case kProyLambertII:
        proyeccion = new TProyeccionLambert_II();
        return true;
    case kProyLambertIII:
        proyeccion = new TProyeccionLambert_III();
        return true;
    case kProyLambertIV:
        proyeccion = new TProyeccionLambert_IV();
        return true;
    case kProyLambertIIEtendu:
        proyeccion = new TProyeccionLambert_II_etendu();
        return true;
    case kProySuiza:
        proyeccion = new TProyeccionSuiza();
        return true;
    case kProyPolyconic:
        proyeccion = new TProyeccionPolyconic();
        return true;
    case kProyDefault:
        proyeccion = new TProyeccionDefault();
        return true;
    case kProyMercatorEliptica:
        proyeccion = new TProyeccionMercatorElliptical();
        return true;
    case kProyECEF:
    case kProyECEFEsfera:
        proyeccion = new TProyeccionECEF(id == kProyECEFEsfera);
        return true;
    default:
        break;
    }
    // Identifiers without a case of their own come from the catalogue. Once a search function is
    // registered the local list is not consulted, even if that function finds nothing. The
    // prototype is cloned because the catalogue keeps it. On failure the holder stays empty, its
    // old projection being gone already.
    TCatalogoProyecciones cat = Catalogo();
    const TProyeccionVirtual* p = cat.Busca_Id ? cat.Busca_Id(id) : Busca_Id_Local(id);
    if (!p) return false;
    proyeccion = p->Clona_Con_Ajuste().release();
    return true;
}

// The catalogue is asked first; the fixed names below are tried only when it has no match. The old
// projection is dropped at once, so an unknown name leaves the holder empty.
bool TProyeccion::Crea_Por_Nombre(const DString& nombre) {
    Libera();
    TCatalogoProyecciones cat = Catalogo();
    const TProyeccionVirtual* p = cat.Busca_Nombre ? cat.Busca_Nombre(nombre) : Busca_Nombre_Local(nombre);
    if (p) {
        proyeccion = p->Clona_Con_Ajuste().release();
        return true;
    }
    DString prefijo = nombre;
    int cierre = nombre.strchr(')');
    // Cuts a name down to its leading code in brackets: "(BNG) British National Grid" has the
    // bracket at index 4 and gives "(BNG)". The code is compared whole, so "(II)" is not taken for
    // "(I)". A name without brackets stays complete.
    if (cierre > 0) prefijo = nombre.SubString(0, cierre + 1);
    auto es = [&](const char* t) { return nombre == t; };
    auto pre = [&](const char* t) { return prefijo == t; };
    if (es("(UTM) Universal Transverse Mercator") || es("Universal Transverse Mercator") || es("UTM") || pre("(UTM)")) {
        proyeccion = new TProyeccionUTM(0, true);
    } else if (nombre.StartsWith("NUTM")) {
        // The prefix gives the hemisphere and the digits the zone: "NUTM31" is zone 31 north,
        // "SUTM19" zone 19 south. A prefix without digits gives zone 0.
        proyeccion = new TProyeccionUTM(Numero_Tras(nombre, 4), true);
    } else if (nombre.StartsWith("MGA")) {
        proyeccion = new TProyeccionUTM(Numero_Tras(nombre, 3), false);
    } else if (nombre.StartsWith("SUTM")) {
        proyeccion = new TProyeccionUTM(Numero_Tras(nombre, 4), false);
    } else if (es("Latitude/Longitude") || es("geographic") || es("GEOGRAPHIC") || es("GEODETIC")) {
        proyeccion = new TProyeccionLatLon();
        proyeccion->SetParamLatLon(false);
    } else if (es("Mercator") || es("MERCATOR")) {
        proyeccion = new TProyeccionMercator();
    } else if (es("Transverse Mercator") || es("TRANSVERSE MERCATOR")) {
        proyeccion = new TProyeccionTransversalMercator();
    } else if (es("Lambert Conformal Conic") || es("LAMBERT CONFORMAL CONIC")) {
        proyeccion = new TProyeccionLambert_2SP();
    } else if (es("(IG) Irish Grid") || es("Irish Grid") || pre("(IG)")) {
        proyeccion = new TProyeccion_TM_Irish();
    } else if (es("(BNG) British National Grid") || es("BGN (British National Grid)") || pre("(BNG)") || es("TMOSGB")) {
        proyeccion = new TProyeccion_TM_BNG();
    } else if (es("(SUI) Swiss Grid") || es("Swiss Grid") || pre("(SUI)")) {
        proyeccion = new TProyeccionSuiza();
    } else if (es("Polyconic (American)") || es("Polyconic")) {
        proyeccion = new TProyeccionPolyconic();
    } else if (pre("(I)")) {
        proyeccion = new TProyeccionLambert_I();
    } else if (pre("(II)") || es("LM2FRANC") || es("LM1FRE2D") || es("LM1FRA2D")) {
        proyeccion = new TProyeccionLambert_II();
    } else if (pre("(III)")) {
        proyeccion = new TProyeccionLambert_III();
    } else if (pre("(IV)")) {
        proyeccion = new TProyeccionLambert_IV();
    }
    return proyeccion != nullptr;
}

// Sets only the central meridian; the other parameters keep their constructor values. The typed
// pointer is needed to reach param, and it gives up ownership only at the end.
void TProyeccion::Crea_TM(double lon0) {
    Libera();
    auto tm = std::make_unique<TProyeccionTransversalMercator>();
    tm->param.lon0 = lon0;
    proyeccion = tm.release();
}

// ---- Point conversions ----------------------------------------------------------------------------------

bool TProyeccion::Proyecta(const TPuntoCoord& p, vector3D& out, int datum) const {
    if (!proyeccion) return false;
    const TAjusteProyeccion& a = proyeccion->ajuste;
    // The scaled altitude is stored before the check for an unset point, so out.z is valid even
    // when the call then fails and x and y are left alone.
    out.z = a.activo ? a.escala_z * p.altitude : p.altitude;
    if (!p.Rellenado()) return false;
    TPuntoReal r = p.A_PuntoReal();
    r.altitude *= a.escala_z;
    bool ok = proyeccion->Proyecta_Real(r, out, datum);
    // Runs even if the projection failed, so out may have changed; only the result says whether x
    // and y can be used.
    Aplica_Ajuste(a, out);
    return ok;
}

// xy is written on failure too, so callers must test the result before using it.
bool TProyeccion::Proyecta_Punto(const TPuntoCoord& p, double xy[2], int datum) const {
    vector3D v;
    bool ok = Proyecta(p, v, datum);
    xy[0] = v.x;
    xy[1] = v.y;
    return ok;
}

bool TProyeccion::Proyecta_PuntoE(const TPuntoCoordE& p, vector3D& out, int datum) const {
    if (!proyeccion) return false;
    const TAjusteProyeccion& a = proyeccion->ajuste;
    out.z = a.activo ? a.escala_z * p.altitude : p.altitude;
    // The scale has to go into the point itself: the base Proyecta_PuntoE writes out.z again from
    // the point's altitude and would lose a value scaled only in out.z.
    TPuntoCoordE q = p;
    q.altitude = static_cast<float>(out.z);
    bool ok = proyeccion->Proyecta_PuntoE(q, out, datum);
    Aplica_Ajuste(a, out);
    return ok;
}

// Delivers the projection's own values: the holder's output adjustment is not applied here, and
// Desproyecta_Zona does not take it off either.
bool TProyeccion::Proyecta_Zona(const TPuntoCoord& p, TPuntoProyZona& out, int datum) const {
    if (!proyeccion) return false;
    TPuntoCoordE e(p);
    if (Sin_Zona(*proyeccion)) {
        // The point's own zone and latitude band; a place outside UTM has none.
        TPuntoCoordE utm(p);
        // Converted in a second copy just to learn the zone, so e stays as it was for the
        // projection. A point at 2.17 E, 41.4 N falls in zone 31, band T.
        if (!utm.Convierte(kTipoUTM, true, datum)) return false;
        const TZonaUTM zona{utm.zone, utm.band};
        // The held projection stays without a zone, so the next point can get a different one.
        auto copia = Copia_En_Zona(*proyeccion, zona);
        vector3D v;
        if (!copia || !copia->Proyecta_PuntoE(e, v, datum) || !copia->A_Zona(v, out)) return false;
        // Written after A_Zona, so the zone found from the point is the one reported.
        Zona_UTM_a_String(zona, out.zona);
        return true;
    }
    vector3D v;
    if (!proyeccion->Proyecta_PuntoE(e, v, datum)) return false;
    return proyeccion->A_Zona(v, out);
}

bool TProyeccion::Desproyecta(const vector3D& v, TPuntoCoord& out, int datum) const {
    vector3D c(v.x, v.y, v.z);
    if (!proyeccion) return false;
    const TAjusteProyeccion& a = proyeccion->ajuste;
    // Works on a copy because v is const. The adjustment must come off first, as the projection
    // knows nothing of the output unit or offset.
    Quita_Ajuste(a, c);
    TPuntoReal geo;
    geo.altitude = static_cast<float>(c.z);
    if (!proyeccion->Desproyecta_Real(c, geo, datum)) return false;
    out.De_PuntoReal(geo);
    // De_PuntoReal leaves the point unset for degrees its words cannot hold, so a projection that
    // reports success with such values still fails here.
    if (!out.Rellenado()) return false;
    // Undoes the factor applied in Proyecta: with a scale of 2, an altitude of 100 goes out as 200
    // and comes back as 100.
    if (a.activo) out.altitude /= a.escala_z;
    return true;
}

bool TProyeccion::Desproyecta_XY(const double xy[2], TPuntoCoord& out, int datum) const {
    return Desproyecta(vector3D(xy[0], xy[1], 0.0), out, datum);
}

bool TProyeccion::Desproyecta_PuntoE(const vector3D& v, TPuntoCoordE& out, int datum) const {
    vector3D c(v.x, v.y, v.z);
    if (!proyeccion) return false;
    const TAjusteProyeccion& a = proyeccion->ajuste;
    Quita_Ajuste(a, c);
    out.altitude = static_cast<float>(c.z);
    if (!proyeccion->Desproyecta_PuntoE(c, out, datum)) return false;
    if (a.activo) out.altitude /= a.escala_z;
    return true;
}

bool TProyeccion::Desproyecta_Zona(const TPuntoProyZona& p, TPuntoCoord& out, int datum) const {
    if (!proyeccion) return false;
    TProyeccionVirtual* proy = proyeccion;
    // Declared outside the block because proy points into it until the end of the method.
    std::unique_ptr<TProyeccionVirtual> copia;
    if (Sin_Zona(*proyeccion)) {
        // The zone of the point's text; without a band letter its hemisphere flag decides.
        TZonaUTM zona;
        Lee_Zona_UTM(zona, p.zona.c_str());
        // A text such as "31" has no letter, so the norte flag supplies one. T and G only stand
        // for their hemisphere here: letters up to M are southern. "31T" has three characters and
        // keeps its own band.
        if (p.zona.strlen() < 3) zona.banda = p.norte ? 'T' : 'G';
        copia = Copia_En_Zona(*proyeccion, zona);
        // Fails when the text gives no zone from 1 to 60, since there is no central meridian to
        // work with.
        if (!copia) return false;
        proy = copia.get();
    }
    vector3D v;
    if (!proy->De_Zona(p, v)) return false;
    TPuntoCoordE e;
    if (!proy->Desproyecta_PuntoE(v, e, datum)) return false;
    out = e.A_PuntoCoord(datum);
    return out.Rellenado();
}

// ---- Rectangles ---------------------------------------------------------------------------------------------

bool TProyeccion::Proyecta_Rect(const TRectCoord& r, TRectIGd& out) const {
    TPuntoCoord esquinas[4];
    r.Esquinas(esquinas);
    vector2D v[4];
    for (int i = 0; i < 4; ++i) {
        double xy[2];
        if (!Proyecta_Punto(esquinas[i], xy, -1)) return false;
        v[i] = vector2D(xy[0], xy[1]);
    }
    // The first two corners start the rectangle and the loop widens it with the other two, as a
    // projection may turn or skew the corners.
    out = TRectIGd(v[0], v[1]);
    for (int i = 2; i < 4; ++i) {
        out.x1 = std::min(out.x1, v[i].x);
        out.x2 = std::max(out.x2, v[i].x);
        // y1 is the upper edge and takes the largest y, while y2 takes the smallest; swapping them
        // would turn the rectangle upside down.
        out.y1 = std::max(out.y1, v[i].y);
        out.y2 = std::min(out.y2, v[i].y);
    }
    return true;
}

// Uses the middles of the sides as well as the corners, because a straight side can bulge beyond
// its corners once in degrees. For x 0 to 10 and y 20 to 0 the middles lie at x 5 and y 10. A
// single point that fails makes the whole call fail.
bool TProyeccion::Desproyecta_Rect(const TRectIGd& r, TRectCoord& out) const {
    double ym = (r.y1 + r.y2) / 2, xm = (r.x1 + r.x2) / 2;
    const double puntos[8][2] = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2},
                                 {r.x1, ym},   {r.x2, ym},   {xm, r.y1},   {xm, r.y2}};
    // Emptied first, so the result covers only these eight points and nothing the caller left in
    // it.
    out.Vacia();
    for (const auto& xy : puntos) {
        TPuntoCoord p;
        if (!Desproyecta_XY(xy, p, -1)) return false;
        out.Incrementa(p, 0.0);
    }
    return true;
}

bool TProyeccion::Convierte_Entre(const TRectIGd& area, const TProyeccion& desde, int datum_desde,
                                  const TProyeccion& hasta, int datum_hasta, TMatriz3& out, bool proyectiva) {
    // The datum numbers are compared as given: -1 and the number of the configured datum count as
    // different and take the long way below.
    if (datum_desde == datum_hasta && desde.Igual(hasta)) {
        out.SetIdentity();
        return true;
    }
    // origen and destino are paired by index, so the order of the corners is free as long as both
    // arrays share it.
    vector2D origen[4] = {vector2D(area.x1, area.y1), vector2D(area.x2, area.y1), vector2D(area.x1, area.y2),
                          vector2D(area.x2, area.y2)};
    vector2D destino[4];
    for (int i = 0; i < 4; ++i) {
        TPuntoCoord p;
        double xy[2] = {origen[i].x, origen[i].y};
        if (!desde.Desproyecta_XY(xy, p, datum_desde)) return false;
        // The datum change has to sit between the two projections, since Proyecta passes the
        // point's degrees on without one. It may leave the point unset, hence the check after it.
        p.Cambia_Sistema(datum_desde, datum_hasta);
        if (!p.Rellenado()) return false;
        if (!hasta.Proyecta_Punto(p, xy, datum_hasta)) return false;
        destino[i] = vector2D(xy[0], xy[1]);
    }
    // Only the four corners enter the fit, so inside the area the matrix is an approximation
    // wherever the two projections are not related linearly. A result of 0 means that no transform
    // was found.
    return ComputeTransformFromControlPoints(4, origen, destino, proyectiva ? 2 : 0, out) != 0;
}
