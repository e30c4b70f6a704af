// Units of measure: tables of units and magnitudes, conversions and display forms.
#include "geodesy/units.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "base/base_settings.h"
#include "base/string_format.h"
#include "geodesy/geodesy_settings.h"
#include "graphics/vector_math.h"

namespace {
// Windows identifier of the UTF-8 code page, compared with the configured one to pick the bytes of
// the degree sign.
constexpr int kCodepageUTF8 = 65001;
constexpr double kKelvinCero = 273.15;
// Values closer to 0 than this have no inverse (min/km of a standstill).
constexpr double kMinimoInverso = 1e-5;

// Null means that the built-in texts below serve. It is a plain pointer read without a lock, so
// install the function before other threads ask for names.
TTextoIdioma g_texto_idioma = nullptr;

struct TTextoPorDefecto {
    const char* seccion;
    int numero;
    const char* texto;
};
// Built-in texts for the language texts that name units and magnitudes.
const TTextoPorDefecto kTextosPorDefecto[] = {
    {"Menu", 1403, "fathom"},     {"DezorOZI", 97, "deg"},        {"Vuelos", 80, "Distance"},
    {"DezorOZI", 20, "Altitude"}, {"DezorOZI", 5, "Speed"},       {"DezorOZI", 67, "Temperature"},
    {"MovingMap", 52, "Power"},   {"Vuelos", 202, "Glide ratio"}, {"Menu", 574, "Pace"},
};

// Asks the installed language function first. A null answer falls through to the built-in table,
// while an empty string is accepted as the translation. A pair of section and number found in
// neither place gives "", so callers may use the result without a null test.
const char* Texto_Idioma(const char* seccion, int numero) {
    if (g_texto_idioma) {
        const char* t = g_texto_idioma(seccion, numero);
        if (t) return t;
    }
    for (const auto& t : kTextosPorDefecto)
        if (t.numero == numero && std::strcmp(t.seccion, seccion) == 0) return t.texto;
    return "";
}

struct TDatosUnidad {
    TEnumUnidades id;
    const char* nombre; // nullptr: a built text (degree sign, euro) or a language text
    // A value times this gives the base unit: 5 km is 5 * 1000 = 5000 m. For min/km the value is
    // inverted first: 5 min/km is (1 / 5) * 16.667 = 3.333 m/s.
    double factor;
    int decimales;
};

// Factor to the base unit of the magnitude and decimals shown. Unit 27 is inverse (base = factor /
// value); temperatures convert by rule; unit 81's factor comes from the screen resolution.
const TDatosUnidad kUnidades[] = {
    {UNI_METROS, "m", 1, 1},
    {UNI_KM, "km", 1000, 3},
    {UNI_MILLAS, "Mi", 1609.370878864, 3},
    {UNI_MILLAS_NAUTICAS, "nm", 1853.32, 3},
    {UNI_PIES, "ft", 0.3048, 0},
    {UNI_BRAZAS, nullptr, 1.8288, 1},
    {UNI_M_S, "m/s", 1, 1},
    {UNI_KM_H, "km/h", 0.2777777777777778, 1},
    {UNI_MPH, "MPH", 0.4470474663511111, 1},
    {UNI_NUDOS, "kt", 0.5148111111111111, 1},
    {UNI_PIES_MIN, "ft/min", 0.00508, 0},
    {UNI_M_MIN, "m/min", 0.016666666666666666, 0},
    {UNI_M_H, "m/h", 0.0002777777777777778, 0},
    {UNI_MIN_KM, "min/km", 16.666666666666668, 1},
    {UNI_CELSIUS, nullptr, 1, 0},
    {UNI_FAHRENHEIT, nullptr, 1, 1},
    {UNI_KELVIN, "K", 1, 1},
    {UNI_GRADOS, nullptr, 0.017453292519943295, 0},
    {UNI_RADIANES, "rad", 1, 1},
    {UNI_M_S2, "m/s\xC2\xB2", 1, 2},
    {UNI_G, "g", 9.8, 3},
    {UNI_KM_H_S, "km/h/s", 0.2777777777777778, 2},
    {UNI_CM_S2, "cm/s\xC2\xB2", 0.01, 1},
    {UNI_VATIOS, "W", 1, 1},
    {UNI_FINEZA, "", 1, 2},
    {UNI_PORCENTAJE, "%", 0.01, 1},
    {UNI_M_PIXEL, "m/pixel", 1, 0},
    {UNI_ESCALA, "", 0, 0},
    {UNI_PIXEL_M, "pixel/m", 1, 1},
    {UNI_SEGUNDOS, "s", 1, 1},
    {UNI_MINUTOS, "min", 60, 1},
    {UNI_HORAS, "h", 3600, 1},
    {UNI_M2, "m\xC2\xB2", 1, 1},
    {UNI_HECTAREAS, "hect", 10000, 3},
    {UNI_KM2, "km\xC2\xB2", 1000000, 3},
    {UNI_ENTERO, "", 1, 0},
    {UNI_ESCALAR, "", 1, 2},
    {UNI_BOOLEANO, "", 1, 1},
    {UNI_JULIOS, "J", 1, 1},
    {UNI_KJ, "KJ", 1000, 1},
    {UNI_CAL, "cal", 4.186, 1},
    {UNI_KCAL, "Kcal", 4186, 1},
    {UNI_MJ, "MJ", 1000000, 1},
    {UNI_KWH, "KWh", 3600000, 1},
    {UNI_KG, "Kg", 1, 1},
    {UNI_MB, "Mb", 1, 1},
    {UNI_PASCAL, "Pa", 1, 0},
    {UNI_HPA, "hP", 100, 0},
    {UNI_PULSO, "p/m", 1, 0},
    {UNI_RPM, "rpm", 1, 0},
    {UNI_ML_KG_MIN, "ml/kg/min", 1, 2},
    {UNI_EURO, nullptr, 1, 2},
    {UNI_MONEDA, "", 1, 2},
};

// Returns nullptr for an id without a row, such as UNI_NULA. The callers turn that into an empty
// name, a factor of 1 or one decimal.
const TDatosUnidad* Busca_Datos(TEnumUnidades u) {
    for (const auto& d : kUnidades)
        if (d.id == u) return &d;
    return nullptr;
}

// One row ties a magnitude to its name, its stored setting and the units it takes in each role. A
// null `nombre` requires `seccion` and `texto` to be filled, because the name is then looked up
// through them.
struct TDatosMagnitud {
    TEnumTipoMagnitudes id;
    const char* nombre;    // nullptr: language text below
    const char* seccion;   // language section of the name
    int texto;             // language text number of the name
    // Settings hold an offset from this id, not the id itself. For speed the base is 20, so
    // setting 7 means unit 27, the inverse one. Renumbering the units would therefore change the
    // meaning of stored settings.
    int base;              // unit id of setting value 0
    TEnumUnidades defecto; // user unit when the setting is -1 (or there is none)
    TEnumUnidades si;      // metric base unit
    TEnumUnidades igc;     // unit of the IGC flight log
    // Six slots at most, and energy fills them all. Slots that a row leaves out are
    // zero-initialised; the list functions skip UNI_NULA, so that id has to stay the zero value.
    TEnumUnidades ofrecidas[6];
};

// Shorthand that keeps the table readable: the magnitude has no unit in that role.
constexpr TEnumUnidades N = UNI_NULA;
// MAG_DISTANCIA and MAG_ANILLO both measure lengths but default to kilometres and metres. Keeping
// them as separate rows gives the user a long and a short length unit, which
// Convierte_a_Longitud_Oportuna chooses between.
const TDatosMagnitud kMagnitudes[] = {
    {MAG_NULA, "nula", nullptr, 0, 0, N, N, N, {}},
    {MAG_DISTANCIA,
     nullptr,
     "Vuelos",
     80,
     10,
     UNI_KM,
     UNI_METROS,
     UNI_KM,
     {UNI_KM, UNI_MILLAS, UNI_MILLAS_NAUTICAS, UNI_METROS, UNI_PIES}},
    {MAG_ALTURA, nullptr, "DezorOZI", 20, 10, UNI_METROS, UNI_METROS, UNI_METROS, {UNI_METROS, UNI_PIES}},
    {MAG_VELOCIDAD,
     nullptr,
     "DezorOZI",
     5,
     20,
     UNI_KM_H,
     UNI_M_S,
     UNI_KM_H,
     {UNI_KM_H, UNI_MPH, UNI_NUDOS, UNI_MIN_KM}},
    {MAG_VARIO, "Vario", nullptr, 0, 20, UNI_M_MIN, UNI_M_S, UNI_M_S, {UNI_M_S, UNI_PIES_MIN, UNI_M_MIN, UNI_M_H}},
    {MAG_TEMPERATURA,
     nullptr,
     "DezorOZI",
     67,
     30,
     UNI_CELSIUS,
     UNI_KELVIN,
     UNI_KELVIN,
     {UNI_CELSIUS, UNI_FAHRENHEIT, UNI_KELVIN}},
    {MAG_ANGULO, "Angulo", nullptr, 0, 0, UNI_GRADOS, UNI_RADIANES, UNI_GRADOS, {UNI_GRADOS, UNI_RADIANES}},
    {MAG_ACELERACION, "Aceleracion", nullptr, 0, 50, UNI_M_S2, UNI_M_S2, UNI_CM_S2, {UNI_M_S2, UNI_G, UNI_KM_H_S}},
    {MAG_ANILLO,
     "Anillo",
     nullptr,
     0,
     10,
     UNI_METROS,
     UNI_METROS,
     UNI_KM,
     {UNI_KM, UNI_MILLAS, UNI_MILLAS_NAUTICAS, UNI_METROS, UNI_PIES}},
    {MAG_POTENCIA, nullptr, "MovingMap", 52, 0, UNI_VATIOS, UNI_VATIOS, UNI_VATIOS, {}},
    {MAG_TIEMPO, "Tiempo", nullptr, 0, 0, N, N, N, {}},
    {MAG_FINEZA, "Fineza", nullptr, 0, 0, UNI_FINEZA, N, N, {}},
    {MAG_PENDIENTE, nullptr, "Vuelos", 202, 0, UNI_PORCENTAJE, UNI_FINEZA, UNI_FINEZA, {}},
    {MAG_ESCALA_MAPA, "Escala Mapa", nullptr, 0, 80, UNI_M_PIXEL, N, N, {UNI_M_PIXEL, UNI_ESCALA, UNI_PIXEL_M}},
    {MAG_COLOR, "Color", nullptr, 0, 0, UNI_COLOR, N, N, {}},
    {MAG_DIFERENCIA_TIEMPO, "Diferencia de Tiempo", nullptr, 0, 0, UNI_SEGUNDOS, UNI_SEGUNDOS, UNI_SEGUNDOS, {}},
    {MAG_FECHA, "Fecha", nullptr, 0, 0, N, N, N, {}},
    {MAG_AREA, "Area", nullptr, 0, 110, UNI_M2, UNI_M2, UNI_M2, {UNI_M2, UNI_HECTAREAS, UNI_KM2}},
    {MAG_COORDENADA, "Coordenada", nullptr, 0, 0, N, N, N, {}},
    {MAG_ICONO, "Icono", nullptr, 0, 0, N, N, N, {}},
    {MAG_CONTADOR, "Cont????", nullptr, 0, 0, UNI_ENTERO, N, N, {}},
    {MAG_ESCALAR, "Escalar", nullptr, 0, 0, UNI_ESCALAR, N, N, {}},
    {MAG_BOOLEANO, "Booleano", nullptr, 0, 0, UNI_BOOLEANO, N, N, {}},
    {MAG_ENERGIA,
     "Energia",
     nullptr,
     0,
     130,
     UNI_KCAL,
     UNI_JULIOS,
     UNI_JULIOS,
     {UNI_JULIOS, UNI_KJ, UNI_CAL, UNI_KCAL, UNI_MJ, UNI_KWH}},
    {MAG_MASA, "Masa", nullptr, 0, 0, UNI_KG, UNI_KG, UNI_KG, {UNI_KG}},
    {MAG_CONTENEDOR, "Contenedor", nullptr, 0, 0, N, N, N, {}},
    {MAG_PATH, "Path", nullptr, 0, 0, N, N, N, {}},
    {MAG_NOMBRE_FICHERO, "Nombre de Fichero", nullptr, 0, 0, N, N, N, {}},
    {MAG_MEMORIA, "Memoria", nullptr, 0, 0, UNI_MB, N, N, {}},
    {MAG_MEMO, "Memo", nullptr, 0, 0, N, N, N, {}},
    {MAG_COORDENADA_ANGULO, "Coordenada de Angulo", nullptr, 0, 0, N, N, N, {}},
    {MAG_COORDENADA_PROYECCION, "Coordenada de Proyeccion", nullptr, 0, 0, N, N, N, {}},
    {MAG_PRESION, "Presion", nullptr, 0, 0, UNI_HPA, UNI_PASCAL, UNI_PASCAL, {UNI_PASCAL, UNI_HPA}},
    {MAG_PORCENTAJE, "Porcentage", nullptr, 0, 0, N, N, N, {}},
    {MAG_TIPO_LETRA, "Tipo de Letra", nullptr, 0, 0, N, N, N, {}},
    {MAG_TIPO_RELLENO, "Tipo de Relleno", nullptr, 0, 0, UNI_ENTERO, N, N, {}},
    {MAG_TIPO_LINEA, "Tipo de Linea", nullptr, 0, 0, UNI_ENTERO, N, N, {}},
    {MAG_TRANSPARENCIA, "Transparencia", nullptr, 0, 0, UNI_ESCALAR, N, N, {}},
    {MAG_TIPO_PROYECCION, "Tipo de Proyeccion", nullptr, 0, 0, N, N, N, {}},
    {MAG_IMAGEN, "Imagen", nullptr, 0, 0, N, N, N, {}},
    {MAG_PULSO, "Pulso", nullptr, 0, 0, UNI_PULSO, UNI_PULSO, UNI_PULSO, {}},
    {MAG_CADENCIA, "Cadencia", nullptr, 0, 0, UNI_RPM, UNI_RPM, UNI_RPM, {}},
    {MAG_ICONO_3D, "Icono 3D", nullptr, 0, 0, N, N, N, {}},
    {MAG_PROFUNDIDAD,
     "Profundidad",
     nullptr,
     0,
     10,
     UNI_METROS,
     UNI_METROS,
     UNI_METROS,
     {UNI_METROS, UNI_PIES, UNI_BRAZAS}},
    {MAG_RITMO, nullptr, "Menu", 574, 0, UNI_MIN_KM, UNI_M_S, UNI_M_S, {}},
    {MAG_OPACIDAD, "Opacidad", nullptr, 0, 0, UNI_ESCALAR, N, N, {}},
    {MAG_VO2, "Error en la magnitud", nullptr, 0, 0, UNI_ML_KG_MIN, N, N, {}},
    {MAG_STRING_ENCRIPT, "String encript", nullptr, 0, 0, N, N, N, {}},
    {MAG_HIPSOMETRICO, "Hipsometrico", nullptr, 0, 0, N, N, N, {}},
    {MAG_VOID, "Void", nullptr, 0, 0, N, N, N, {}},
    {MAG_MONEDA, "Error en la magnitud", nullptr, 0, 0, UNI_EURO, N, N, {}},
};

// Returns nullptr for an id that has no row; callers must test for it before reading units or
// names.
const TDatosMagnitud* Busca_Magnitud(TEnumTipoMagnitudes m) {
    for (const auto& d : kMagnitudes)
        if (d.id == m) return &d;
    return nullptr;
}

// A single lock shared by every TUnidades object. It guards the building of the cached degree and
// euro texts and the copying of them from one object to another.
std::mutex g_textos_unidades;
} // namespace

// Takes effect at the next lookup, since language texts are fetched on each call and not cached.
// Passing null goes back to the built-in texts.
void SetTextosUnidades(TTextoIdioma fn) {
    g_texto_idioma = fn;
}

TUnidades::TUnidades(const TUnidades& o) {
    *this = o;
}

// Written by hand because the atomic flags cannot be copied by a default assignment. The lock
// keeps another thread from building the source's texts halfway through the copy, and each flag
// travels with its texts, so a copy never claims texts it did not receive.
TUnidades& TUnidades::operator=(const TUnidades& o) {
    // Assigning an object to itself leaves before the lock is taken, as there is nothing to copy.
    if (this == &o) return *this;
    std::lock_guard<std::mutex> g(g_textos_unidades);
    celsius_ = o.celsius_;
    fahrenheit_ = o.fahrenheit_;
    euro_ = o.euro_;
    grados_hechos_.store(o.grados_hechos_.load());
    euro_hecho_.store(o.euro_hecho_.load());
    return *this;
}

// Builds the two temperature names once, on first use. The code page is read at that moment, so a
// later change of the setting does not alter names already built.
void TUnidades::InitGrads() const {
    // Fast path without the lock. The acquire load pairs with the release store at the end, so a
    // thread that sees the flag set also sees the finished texts.
    if (grados_hechos_.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> g(g_textos_unidades);
    // Second test, under the lock: another thread may have built the texts while this one waited,
    // and rebuilding them would invalidate pointers already handed out.
    if (grados_hechos_.load(std::memory_order_relaxed)) return;
    // The sign takes two bytes in UTF-8 and the single byte BA in the other code pages.
    const char* signo = AjustesBase().codepage_textos() == kCodepageUTF8 ? "\xC2\xBA" : "\xBA";
    celsius_ = signo;
    celsius_ << "C";
    fahrenheit_ = signo;
    fahrenheit_ << "F";
    // Must stay the last step. Setting the flag earlier would let the unlocked test above return
    // names that are still being written.
    grados_hechos_.store(true, std::memory_order_release);
}

// Same once-only scheme as InitGrads, with its own flag, so the euro text is built just when a
// currency name is asked for.
void TUnidades::InitEur() const {
    if (euro_hecho_.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> g(g_textos_unidades);
    if (euro_hecho_.load(std::memory_order_relaxed)) return;
    static const char16_t kEuro[] = {0x20AC, 0};
    euro_.SetCodepage(AjustesBase().codepage_textos());
    euro_.Lee_Unicode(kEuro);
    euro_hecho_.store(true, std::memory_order_release);
}

// A setting of -1 means that the user has chosen nothing and the table default applies. Otherwise
// the setting is added to the base id without a range check, so it must be an offset that leads to
// a real unit.
TEnumUnidades TUnidades::Unidad_Por_Defecto(TEnumTipoMagnitudes mag) const {
    const TDatosMagnitud* d = Busca_Magnitud(mag);
    if (!d) return UNI_NULA;
    const int v = AjustesGeodesia().Unidad(mag);
    if (v != -1) return static_cast<TEnumUnidades>(d->base + v);
    return d->defecto;
}

// Stores the offset that Unidad_Por_Defecto adds back. The unit has to lie at or above the base id
// of the magnitude, because an offset of -1 reads back as "not chosen". The choice goes to the
// shared settings, which is why a const method can make it and why it shows in other TUnidades
// objects too.
void TUnidades::Cambia_Default_Unit(TEnumTipoMagnitudes mag, TEnumUnidades unidad) const {
    const TDatosMagnitud* d = Busca_Magnitud(mag);
    if (d) AjustesGeodesia().Pon_Unidad(mag, unidad - d->base);
}

// UNI_NULA has two meanings here: the magnitude is unknown, or it has no metric unit, as with
// dates and icons.
TEnumUnidades TUnidades::Unidad_Internacional(TEnumTipoMagnitudes mag) const {
    const TDatosMagnitud* d = Busca_Magnitud(mag);
    return d ? d->si : UNI_NULA;
}

TEnumUnidades TUnidades::Unidad_Standard_IGC(TEnumTipoMagnitudes mag) const {
    const TDatosMagnitud* d = Busca_Magnitud(mag);
    return d ? d->igc : UNI_NULA;
}

// The caller does not own the result. Temperature and euro names point into this object and last
// no longer than it does; language names belong to the installed function. `largo` matters just
// for the map scale, whose short name is empty.
const char* TUnidades::Nombre_Unidad(TEnumUnidades unidad, bool largo) const {
    switch (unidad) {
    case UNI_CELSIUS:
        InitGrads();
        return celsius_.c_str();
    case UNI_FAHRENHEIT:
        InitGrads();
        return fahrenheit_.c_str();
    case UNI_EURO:
        InitEur();
        return euro_.c_str();
    case UNI_BRAZAS:
        return Texto_Idioma("Menu", 1403);
    case UNI_GRADOS:
        return Texto_Idioma("DezorOZI", 97);
    case UNI_ESCALA:
        return largo ? "1:XXX.XXX" : "";
    default:
        break;
    }
    // Reached by units with a fixed name. An unknown id, or a row whose name is null, gives an
    // empty string and never a null pointer.
    const TDatosUnidad* d = Busca_Datos(unidad);
    return d && d->nombre ? d->nombre : "";
}

// With `si` set, temperature gives "K" and speed "m/s", whatever the user has chosen. Otherwise
// the name follows the user's unit.
const char* TUnidades::Nombre_Unidad_Mag(TEnumTipoMagnitudes mag, bool si) const {
    return Nombre_Unidad(si ? Unidad_Internacional(mag) : Unidad_Por_Defecto(mag), false);
}

// A fixed name in the table wins over the language text, so those magnitudes read the same in
// every language.
void TUnidades::Nombre_Mag(TEnumTipoMagnitudes mag, DString& nombre) const {
    const TDatosMagnitud* d = Busca_Magnitud(mag);
    if (!d)
        nombre = "Error en la magnitud";
    else if (d->nombre)
        nombre = d->nombre;
    else
        nombre = Texto_Idioma(d->seccion, d->texto);
}

// Exact, case-sensitive search: "Km" is not "km". A null, empty or unknown name gives UNI_NULA,
// which Lee_String_Unit takes as "no unit written".
TEnumUnidades TUnidades::Busca_Unidad(const char* nombre) const {
    if (!nombre || !*nombre) return UNI_NULA;
    // Needed before the table below, which takes the temperature texts straight from the members
    // and would otherwise hold empty names on first use.
    InitGrads();
    // Comparison order of the names; the names of units 53, 60, 100-102, 150, 164 and 170 are not
    // recognised.
    const struct {
        const char* nombre;
        TEnumUnidades id;
    } kOrden[] = {
        {"m", UNI_METROS},
        {"km", UNI_KM},
        {"Mi", UNI_MILLAS},
        {"nm", UNI_MILLAS_NAUTICAS},
        {"ft", UNI_PIES},
        {Nombre_Unidad(UNI_BRAZAS), UNI_BRAZAS},
        {"m/s", UNI_M_S},
        {"km/h", UNI_KM_H},
        {"MPH", UNI_MPH},
        {"kt", UNI_NUDOS},
        {"ft/min", UNI_PIES_MIN},
        {"m/min", UNI_M_MIN},
        {"min/km", UNI_MIN_KM},
        {"m/h", UNI_M_H},
        {celsius_.c_str(), UNI_CELSIUS},
        {fahrenheit_.c_str(), UNI_FAHRENHEIT},
        {"K", UNI_KELVIN},
        {Nombre_Unidad(UNI_GRADOS), UNI_GRADOS},
        {"rad", UNI_RADIANES},
        {"m/s\xC2\xB2", UNI_M_S2},
        {"g", UNI_G},
        {"km/h/s", UNI_KM_H_S},
        {"%", UNI_PORCENTAJE},
        {"m/pixel", UNI_M_PIXEL},
        {"1:XXX.XXX", UNI_ESCALA},
        {"pixel/m", UNI_PIXEL_M},
        {"m\xC2\xB2", UNI_M2},
        {"hect", UNI_HECTAREAS},
        {"km\xC2\xB2", UNI_KM2},
        {"J", UNI_JULIOS},
        {"KJ", UNI_KJ},
        {"cal", UNI_CAL},
        {"Kcal", UNI_KCAL},
        {"MJ", UNI_MJ},
        {"KWh", UNI_KWH},
        {"Kg", UNI_KG},
        {"Pa", UNI_PASCAL},
        {"hP", UNI_HPA},
        {"p/m", UNI_PULSO},
        {"rpm", UNI_RPM},
    };
    // The first match wins, so a language text equal to an earlier name is never reached. Empty
    // language texts are skipped. Names with a superscript match only when the caller's text is
    // UTF-8, since they are compared byte by byte.
    for (const auto& o : kOrden)
        if (o.nombre && *o.nombre && std::strcmp(o.nombre, nombre) == 0) return o.id;
    return UNI_NULA;
}

// Adds to the list without clearing it. The order is that of the table row, and the overload for
// names walks the same row with the same skip, so with two empty lists position i means the same
// unit in both.
void TUnidades::Rellena_Lista_Combo(VectorS<TEnumUnidades>& lista, TEnumTipoMagnitudes mag) const {
    const TDatosMagnitud* d = Busca_Magnitud(mag);
    if (!d) return;
    for (TEnumUnidades u : d->ofrecidas)
        if (u != UNI_NULA) lista.Inserta(&u, -1);
}

void TUnidades::Rellena_Lista_Combo(VectorS<DString>& lista, TEnumTipoMagnitudes mag) const {
    const TDatosMagnitud* d = Busca_Magnitud(mag);
    if (!d) return;
    for (TEnumUnidades u : d->ofrecidas) {
        if (u == UNI_NULA) continue;
        // The long form is asked for so that the map scale appears as "1:XXX.XXX" instead of a
        // blank entry.
        DString n(Nombre_Unidad(u, true));
        lista.Inserta(&n, -1);
    }
}

// The map scale is answered before the table, whose 0 would cause a division by zero in Convierte.
// Its factor is the pixel size in metres: at 0.25 mm per pixel it is 0.00025, so a scale of 50000
// stands for 12.5 m/pixel. An unknown unit gives 1 and leaves the value as it is.
double TUnidades::Factor_Conversion_Unidad(TEnumUnidades unidad) {
    if (unidad == UNI_ESCALA) return static_cast<double>(AjustesGeodesia().Resolucion_Pant_mmPIX()) * 0.001;
    const TDatosUnidad* d = Busca_Datos(unidad);
    return d ? d->factor : 1.0;
}

// Applied before the factor on the way to the base unit and after it on the way back, so both
// directions share this code. Magnitudes of 1e-5 or less give 0: a standstill reads as 0 min/km
// rather than as infinity.
double TUnidades::Invierte_Valor(double x, TEnumUnidades unidad) {
    if (!Conversion_Unidad_Inversa(unidad)) return x;
    return std::fabs(x) > kMinimoInverso ? 1.0 / x : 0.0;
}

// Goes through Celsius, and a unit other than kelvin or Fahrenheit is taken as Celsius. 212
// Fahrenheit gives (212 - 32) * 5/9 = 100, then 373.15 K.
double TUnidades::Convierte_a_K_Temp(double x, TEnumUnidades unidad) {
    double c = x;
    if (unidad == UNI_KELVIN)
        c = x - kKelvinCero;
    else if (unidad == UNI_FAHRENHEIT)
        c = (x - 32) * 0.5555555555555556;
    return c + kKelvinCero;
}

// Inverse of the function above: 373.15 K gives 100 * 1.8 + 32 = 212 Fahrenheit. Here a unit that
// is neither Celsius nor Fahrenheit leaves the kelvin value unchanged.
double TUnidades::Convierte_a_Usuario_Temp(double k, TEnumUnidades unidad) {
    if (unidad == UNI_CELSIUS) return k - kKelvinCero;
    if (unidad == UNI_FAHRENHEIT) return (k - kKelvinCero) * 1.8 + 32;
    return k;
}

// Both units must belong to the same magnitude, because the value passes through their common base
// unit and this is not checked. Equal units return at once, which also spares inverse units the
// rounding of two divisions.
double TUnidades::Convierte(double x, TEnumTipoMagnitudes mag, TEnumUnidades desde, TEnumUnidades hasta) const {
    if (desde == hasta) return x;
    if (mag != MAG_TEMPERATURA) {
        x = Invierte_Valor(x, desde);
        // Example, 36 km/h to min/km: 36 * 0.27778 = 10 m/s, then 10 / 16.667 = 0.6, and the final
        // inversion gives 1.667 min/km.
        x = x * Factor_Conversion_Unidad(desde) / Factor_Conversion_Unidad(hasta);
        return Invierte_Valor(x, hasta);
    }
    // Temperatures differ by an offset as well as a factor, so they cannot use the product above.
    // Celsius is the middle step, and also the reading of a unit that is neither kelvin nor
    // Fahrenheit.
    double c = x;
    if (desde == UNI_KELVIN)
        c = x - kKelvinCero;
    else if (desde == UNI_FAHRENHEIT)
        c = (x - 32) * 0.5555555555555556;
    if (hasta == UNI_FAHRENHEIT) return c * 1.8 + 32;
    if (hasta == UNI_KELVIN) return c + kKelvinCero;
    return c;
}

// `unidad` is a unit id, or -1 for the user's unit. Temperatures come out in kelvin; other values
// come out in the base unit of their factors, so no division by a second factor is needed.
double TUnidades::Convierte_a_Metrico(double x, TEnumTipoMagnitudes mag, int unidad) const {
    TEnumUnidades u = unidad == -1 ? Unidad_Por_Defecto(mag) : static_cast<TEnumUnidades>(unidad);
    if (mag == MAG_TEMPERATURA) return Convierte(x, mag, u, UNI_KELVIN);
    return Invierte_Valor(x, u) * Factor_Conversion_Unidad(u);
}

// Expects the value in the metric base unit, kelvin for temperatures. Angles are normalised while
// still in radians, before the factor turns them into the user's unit. Division comes before
// inversion, the reverse of Convierte_a_Metrico: 3.333 m/s / 16.667 = 0.2, shown as 5 min/km.
double TUnidades::Convierte_a_Usuario(double x, TEnumTipoMagnitudes mag) const {
    TEnumUnidades u = Unidad_Por_Defecto(mag);
    if (mag == MAG_TEMPERATURA) return Convierte_a_Usuario_Temp(x, u);
    if (mag == MAG_ANGULO) x = NormalizeAngle2Pi(x);
    return Invierte_Valor(x / Factor_Conversion_Unidad(u), u);
}

double TUnidades::Lee_String_Unit(TEnumTipoMagnitudes mag, const char* texto) const {
    if (!texto) return 0.0;
    std::string numero;
    const char* p = texto;
    while ((*p >= '0' && *p <= '9') || *p == '.' || *p == '-')
        numero += *p++;
    std::string nombre;
    // Blanks are dropped wherever they stand, so "min / km" is found as "min/km".
    for (; *p; ++p)
        if (*p != ' ' && *p != '\t') nombre += *p;
    double x = Datof(numero.c_str(), false);
    TEnumUnidades u = Busca_Unidad(nombre.c_str());
    // Without a recognised unit the number is taken to be in the user's unit already and is
    // returned unconverted.
    if (u == UNI_NULA) return x;
    return Convierte(x, mag, u, Unidad_Por_Defecto(mag));
}

namespace {
// The step value of x and its leading part f (1, 1.5, 2, 3, 5, 7.5 or 10).
double Escalon(double x, double& f) {
    // Zero, negative and tiny values have no usable logarithm; they return unchanged with a
    // leading part of 0.
    f = 0.0;
    if (x < 1e-11) return x;
    // For values of 1 or more, z is the power of ten at or below x and m lies from 1 up to 10. For
    // 340, z is 100 and m is 3.4, which gives the step 300.
    double e = std::trunc(std::log10(x));
    double z = std::pow(10.0, e);
    double m = x / z;
    // The limits are the midpoints between neighbouring steps (1.25 lies between 1 and 1.5, 4
    // between 3 and 5), so the nearest step is taken and a tie goes up. 960 has m = 9.6, takes 10
    // and becomes 1000.
    if (m < 1.25)
        f = 1;
    else if (m < 1.75)
        f = 1.5;
    else if (m < 2.5)
        f = 2;
    else if (m < 4)
        f = 3;
    else if (m < 6.25)
        f = 5;
    else if (m < 8.75)
        f = 7.5;
    else
        f = 10;
    return z * f;
}
} // namespace

// For callers that need the step value without its leading part.
double Valor_Escalon(double x) {
    double f;
    return Escalon(x, f);
}

// `valor` enters in metres and leaves in the unit returned in `unidad`, so the same variable must
// not be passed again as metres. With `modo` 1 it is also rounded to a step value, fit for a scale
// bar or ring; otherwise it keeps its value and the text gets 4 figures.
void TUnidades::Convierte_a_Longitud_Oportuna(double& valor, TEnumUnidades& unidad, DString& texto,
                                              bool corta_permitida, int modo, bool con_nombre) const {
    TEnumTipoMagnitudes mag = MAG_DISTANCIA;
    double v = Convierte_a_Usuario(valor, MAG_DISTANCIA);
    // The limit is in the user's distance unit, not in metres. With kilometres, 1500 m is 1.5 and
    // is expressed again in the ring unit, 1500 m by default; 3000 m stays 3 km. The second
    // conversion starts from `valor`, which still holds metres here.
    if (v <= 2.1 && corta_permitida) {
        v = Convierte_a_Usuario(valor, MAG_ANILLO);
        mag = MAG_ANILLO;
    }
    unidad = Unidad_Por_Defecto(mag);
    int cifras = 4;
    if (modo == 1) {
        double principal;
        v = Escalon(v, principal);
        // 1.5 and 7.5 are the steps with two significant figures. The exact comparison works
        // because Escalon assigns these very constants.
        cifras = (principal == 1.5 || principal == 7.5) ? 2 : 0;
    }
    valor = v;
    texto.Print_Float_Cifras(v, cifras);
    if (con_nombre) texto << " " << Nombre_Unidad(unidad);
}

// Metres depend on the magnitude: whole for altitudes, one decimal elsewhere. That test has to
// come before the table, which knows only the unit.
int TUnidades::Decimales_Display(TEnumUnidades unidad, TEnumTipoMagnitudes mag) const {
    if (unidad == UNI_METROS) return mag == MAG_ALTURA ? 0 : 1;
    const TDatosUnidad* d = Busca_Datos(unidad);
    return d ? d->decimales : 1;
}

int TUnidades::Decimales_Display(TEnumTipoMagnitudes mag) const {
    // Their default unit, UNI_ESCALAR, would show two decimals, so these two are settled before
    // the unit is looked up.
    if (mag == MAG_TRANSPARENCIA || mag == MAG_OPACIDAD) return 0;
    return Decimales_Display(Unidad_Por_Defecto(mag), mag);
}

int TUnidades::Cifras_Display(TEnumTipoMagnitudes mag) const {
    return Cifras_Display(Unidad_Por_Defecto(mag));
}

// The cases are magnitude ids, so renumbering the enumeration means revising this list and the one
// in IsMagnitudeString. The two lists share no id, and one found in neither, such as 10, is
// neither numeric nor text.
bool TUnidades::IsMagnitudeNumeric(TEnumTipoMagnitudes mag) {
    switch (mag) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
    case 12:
    case 17:
    case 23:
    case 24:
    case 43:
    case 44:
    case 46:
    case 108:
        return true;
    default:
        return false;
    }
}

bool TUnidades::IsMagnitudeString(TEnumTipoMagnitudes mag) {
    switch (static_cast<int>(mag)) {
    case 0:
    case 28:
    case 29:
    case 32:
    case 49:
    case 101:
        return true;
    default:
        return false;
    }
}

// Shared instance, built on the first call; the language guarantees that simultaneous first calls
// build it once. Name pointers taken from it last until the program's static objects are
// destroyed.
TUnidades& Unidades() {
    static TUnidades unidades;
    return unidades;
}
