// The layer element (see polyline_layer.h): defaults, styles, scale tests, names, icon, fields and the
// data-tree operations. Its file forms are layer_files.cpp.
#include "layers/polyline_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/program_language.h"
#include "graphics/idc.h"
#include "graphics/symbol_cache.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "model/forms/symbol_lists.h"
#include "settings/config.h"
#include "layers/layer_set.h"

namespace {

// Language texts: section "DezorOZI" 143 (a scale limit too small to show), "Balizas" 26 (no icon).
constexpr int kTextoSinLimite = 143;
constexpr int kTextoSinIcono = 26;
// Icon numbers of the data tree: the current layer and any other.
constexpr int kIconoCapaActual = 12;
constexpr int kIconoCapa = 6;
// The style sample: its length in pixels and the widest pen it is drawn with.
constexpr int kLargoMuestra = 100;
constexpr int kAnchoMaximoMuestra = 8;
// Widths on the ground below this are not set.
constexpr float kAnchoMetrosMinimo = 0.1f;

// The position in this table is the number held in clase_ruta, so 4 reads as "Ferry". Reordering
// the entries would change the meaning of values already set, and a new class needs kNumClasesRuta
// raised with it.
const char* const kClasesRuta[TCapaPolilineas::kNumClasesRuta] = {
    "Not used in routing", "Road / Street", "Highways", "Roundabouts", "Ferry", "Walking", "Toll", "Backroad",
};

// Layer ids that name a layer without a name, and the text of section "Layers" each one takes.
struct TTipoGlobal {
    int32_t id;
    int texto;
};
// The second number indexes IdiomaGPS().capas, so id 101 takes text 1 and id 10031 takes text 22.
// The ids are not sorted, which is why Nombre_Tipo_Global searches from the front instead of
// halving the table.
constexpr TTipoGlobal kTiposGlobales[] = {
    {1000, 0},   {101, 1},    {3000, 2},   {3001, 3},   {3002, 4},   {3010, 5},   {3020, 6},   {3030, 7},   {3090, 8},
    {3040, 9},   {3050, 10},  {3060, 11},  {3070, 12},  {4000, 13},  {5000, 14},  {6000, 15},  {7000, 16},  {8001, 17},
    {9000, 18},  {10000, 19}, {10010, 20}, {10020, 21}, {10031, 22}, {10032, 23}, {10033, 24}, {10034, 25}, {10040, 26},
    {10050, 27}, {10060, 28}, {11000, 29}, {12000, 30}, {13000, 31}, {15000, 32}, {16000, 33},
};

// Every member of a style unset, as a layer starts before its defaults.
TEstiloPolilinea EstiloSinValores() {
    TEstiloPolilinea e;
    // Inicializa runs after this in the constructor and replaces the widths, the line pattern and
    // the icon. The colours, the fill style and the opacity keep the unset values given here.
    e.color_linea = TColorIG(0xFFFFFFFFu);
    e.color_relleno = TColorIG(0xFFFFFFFFu);
    e.estilo_relleno = -1;
    e.estilo_linea = -1;
    e.alfa = -1;
    e.ancho_pixels = -1;
    e.ancho_metros = -1.0f;
    e.icono = nullptr;
    return e;
}

// The integer part of a value, held within int32_t (huge inverses of tiny scales would overflow).
int32_t ParteEntera(double v) {
    // NaN is the one value that differs from itself. It has to be caught first because it would
    // pass both range tests below and reach a cast whose result is undefined.
    if (!(v == v)) return 0;
    if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    // The cast drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2.
    return int32_t(v);
}

// 2 to the power of the shift: 1 for 0 (and below), 0 for 32 and more.
double FactorDesplazamiento(int desplazamiento) {
    if (desplazamiento <= 0) return 1.0;
    if (desplazamiento >= 32) return 0.0;
    // The shift is done in 64 bits so that 31 still gives a positive 2147483648. A shift of 3
    // gives 8.0.
    return double(uint64_t(1) << desplazamiento);
}

void TrimEspaciosTabsPolilinea(std::string& s) {
    // Trims spaces and tabs at both ends and leaves those inside, so "\t Main road " becomes "Main
    // road". Line ends are not trimmed. A text of blanks alone has no first character to keep and
    // is cleared.
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) {
        s.clear();
        return;
    }
    const size_t b = s.find_last_not_of(" \t");
    s = s.substr(a, b - a + 1);
}

std::string Mayusculas(std::string s) {
    // Works on the copy passed by value and changes ASCII letters alone, so the bytes of accented
    // letters stay as they are and compare exactly.
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

uint32_t ColorDeNumero(double v) {
    // The step through int64_t matters for negative numbers: -1.0 becomes 0xFFFFFFFF, whereas
    // casting a negative double straight to an unsigned type is undefined.
    return uint32_t(int64_t(v));
}

} // namespace

// ---- Language selector ----

void TSelectorIdioma::Asigna_Lista(const char* texto) {
    // Finds the place of the current language in a comma-separated list and keeps it in indice for
    // Elige_Texto. With "ES,EN" and the short name "en", indice becomes 1. A null text counts as
    // an empty list, and a language that is not listed leaves indice at 0, the first piece.
    lista = texto ? texto : "";
    indice = 0;
    const char* corto = IdiomaGPS().NomCurtIdioma2(-1);
    const std::string actual = Mayusculas(corto ? corto : "");
    const std::string todo(lista.c_str());
    int posicion = 0;
    size_t inicio = 0;
    // The test is <= so that the last piece, which has no comma after it, is handled like the
    // others. At the end fin is the size of the text, inicio becomes one more and the loop stops.
    while (inicio <= todo.size()) {
        size_t fin = todo.find(',', inicio);
        if (fin == std::string::npos) fin = todo.size();
        // Empty pieces do not advance the position: in "ES,,EN" the second language is number 1.
        // Elige_Texto drops empty pieces in the same way. Pieces are not trimmed, so " EN" would
        // not match "EN".
        if (fin > inicio) {
            if (Mayusculas(todo.substr(inicio, fin - inicio)) == actual) indice = posicion;
            ++posicion;
        }
        inicio = fin + 1;
    }
}

void TSelectorIdioma::Elige_Texto(DString& texto) const {
    const std::string s(texto.c_str());
    // The search starts at the second character, so a text whose single bar comes first, such as
    // "|Road", is left untouched, as is one without a bar. Neither is trimmed.
    if (s.find('|', 1) == std::string::npos) return;
    std::vector<std::string> piezas;
    size_t inicio = 0;
    while (inicio <= s.size()) {
        size_t fin = s.find('|', inicio);
        if (fin == std::string::npos) fin = s.size();
        if (fin > inicio) piezas.push_back(s.substr(inicio, fin - inicio));
        inicio = fin + 1;
    }
    // A text made of bars alone, such as "||", gets past the first test but yields no piece, and
    // it stays as it was.
    if (piezas.empty()) return;
    // With indice 1, "Calle | Street" gives "Street" once trimmed. A text with fewer pieces than
    // the list has languages falls back to its first piece.
    std::string elegida = (indice >= 0 && size_t(indice) < piezas.size()) ? piezas[size_t(indice)] : piezas[0];
    TrimEspaciosTabsPolilinea(elegida);
    texto = elegida.c_str();
}

// ---- Construction ----

TCapaPolilineas::TCapaPolilineas() : TCapaPolilineas(nullptr, 0) {}

TCapaPolilineas::TCapaPolilineas(TElementoGPS* padre, uint8_t reducida_)
    : TElementoGPS(OBJ_CAPA_POLILINEAS, padre), reducida(reducida_) {
    // Both styles are cleared before Inicializa, which sets just part of their members. The other
    // order would wipe the defaults.
    estilo_dia = EstiloSinValores();
    estilo_noche = EstiloSinValores();
    Inicializa();
}

TCapaPolilineas::~TCapaPolilineas() = default;

TCapaPolilineas::TCapaPolilineas(TCapaPolilineas&& o) noexcept : TElementoGPS(o) {
    *this = std::move(o);
}

// The base part is copied, and the members are transferred one by one by hand, so a new member of
// the layer has to be added to this list or it is lost when layers are moved. The sublayer set is
// the one member that changes owner; the set this layer held before is destroyed at that point.
TCapaPolilineas& TCapaPolilineas::operator=(TCapaPolilineas&& o) noexcept {
    if (this == &o) return *this;
    TElementoGPS::operator=(o);
    id = o.id;
    nombre_bruto = o.nombre_bruto;
    actual = o.actual;
    estilo_dia = o.estilo_dia;
    estilo_noche = o.estilo_noche;
    valor_1121 = o.valor_1121;
    valor_1124 = o.valor_1124;
    valor_1123 = o.valor_1123;
    escala_minima = o.escala_minima;
    escala_maxima = o.escala_maxima;
    inversa_minima = o.inversa_minima;
    inversa_maxima = o.inversa_maxima;
    zoom_minima = o.zoom_minima;
    zoom_maxima = o.zoom_maxima;
    desplazamiento_zoom = o.desplazamiento_zoom;
    tiene_limites = o.tiene_limites;
    tiene_minima = o.tiene_minima;
    tiene_maxima = o.tiene_maxima;
    nombre_icono = o.nombre_icono;
    velocidad_ruta = o.velocidad_ruta;
    clase_ruta = o.clase_ruta;
    reducida = o.reducida;
    mostrar_nombres = o.mostrar_nombres;
    tipo_global = o.tipo_global;
    num_elementos = o.num_elementos;
    subcapas = std::move(o.subcapas);
    subcapas_como_hijos = o.subcapas_como_hijos;
    palabra_extra2 = o.palabra_extra2;
    palabra_extra1 = o.palabra_extra1;
    opciones_relleno = o.opciones_relleno;
    altitud = o.altitud;
    habilitada = o.habilitada;
    valor_1128 = o.valor_1128;
    Reapunta_Subcapas();
    return *this;
}

void TCapaPolilineas::Reapunta_Subcapas() {
    // The set moves without changing its address, but its parent pointer still names the layer it
    // came from. Capa_Padre climbs through that pointer, so without this step the sublayers would
    // test visibility and inherit widths from the wrong layer.
    if (subcapas) subcapas->SetPadre(this);
}

void TCapaPolilineas::Inicializa() {
    id = kIdPorDefecto;
    // Day and night start with the same one-pixel line. A width on the ground of 0 lies below
    // kAnchoMetrosMinimo, so Ancho_Metros takes it as not set and may look to the parent layers.
    for (TEstiloPolilinea* e : {&estilo_dia, &estilo_noche}) {
        e->ancho_pixels = 1;
        e->ancho_metros = 0.0f;
        e->estilo_linea = 0;
        e->icono = nullptr;
    }
    PonFlag(kFlagVisible, true);
    escala_minima = escala_maxima = 0.0f;
    inversa_minima = inversa_maxima = 0.0f;
    zoom_minima = zoom_maxima = 0;
    // With these flags at 0 the visibility tests skip the scale limits altogether, so the zero
    // limits above do not hide the layer.
    tiene_limites = tiene_minima = tiene_maxima = 0;
    actual = 0;
    mostrar_nombres = 1;
    tipo_global = -1;
    subcapas_como_hijos = 1;
    palabra_extra1 = palabra_extra2 = -1;
    opciones_relleno = 0;
    altitud = 0.0f;
    habilitada = 1;
    valor_1128 = 11;
}

// ---- Styles and scales ----

const TEstiloPolilinea* TCapaPolilineas::Estilo_Actual() const {
    return Config().Vision_Nocturna != 0 ? &estilo_noche : &estilo_dia;
}

// Follows the night vision setting at the moment of the call. An edit made through this reference
// changes the style in use and leaves the other one alone.
TEstiloPolilinea& TCapaPolilineas::Estilo_Actual() {
    return Config().Vision_Nocturna != 0 ? estilo_noche : estilo_dia;
}

// Derives the flags, inverses and zoom limits from escala_minima and escala_maxima. It has to run
// after either scale changes, because the visibility tests read the derived values and would go on
// using the old ones.
void TCapaPolilineas::Prepara_Escalas() {
    inversa_minima = inversa_maxima = 0.0f;
    zoom_minima = zoom_maxima = 0;
    // A scale at or below kEscalaNula means no limit on that side. This also keeps the divisions
    // below away from zero.
    tiene_minima = escala_minima > kEscalaNula ? 1 : 0;
    tiene_maxima = escala_maxima > kEscalaNula ? 1 : 0;
    tiene_limites = (tiene_minima || tiene_maxima) ? 1 : 0;
    if (tiene_minima) {
        inversa_minima = 1.0f / escala_minima;
        zoom_minima = ParteEntera(double(inversa_minima) * 65536.0);
    }
    if (tiene_maxima) {
        inversa_maxima = 1.0f / escala_maxima;
        // The limit is the inverse scaled by 65536, 2 to the 16th: a largest scale of 0.5 has the
        // inverse 2.0 and the zoom limit 131072. ParteEntera caps the result when the scale is
        // tiny.
        zoom_maxima = ParteEntera(double(inversa_maxima) * 65536.0);
    }
    // Records the shift these zoom limits stand for, so that Visible_Zoom can tell whether they
    // fit its caller. The constant has to agree with the factor 65536 used above.
    desplazamiento_zoom = kDesplazamientoZoom;
}

// Answers for this layer and the layers above it: one that is hidden, disabled or out of its
// limits hides everything below it. The test passed in returns true when the scale lies outside
// the limits, and it is not called for a layer without limits.
template <class Prueba> bool TCapaPolilineas::Visible_En_Cadena(Prueba prueba) const {
    // The chain is finite: every step climbs one layer toward the root of the tree.
    for (const TCapaPolilineas* c = this; c != nullptr; c = c->Capa_Padre()) {
        if (!c->TieneFlag(kFlagVisible) || c->habilitada == 0) return false;
        if (c->tiene_limites && prueba(*c)) return false;
    }
    return true;
}

bool TCapaPolilineas::Visible_Escala(float escala, int desplazamiento) const {
    const double f = FactorDesplazamiento(desplazamiento);
    return Visible_En_Cadena([&](const TCapaPolilineas& c) {
        // The limits themselves count as visible. With a largest scale of 0.5 and a shift of 1 the
        // factor is 2, so a scale of 1.0 is still shown and 1.1 is hidden.
        return (c.tiene_maxima && escala > f * c.escala_maxima) || (c.tiene_minima && escala < f * c.escala_minima);
    });
}

bool TCapaPolilineas::Visible_Escala_Inversa(float inversa, int desplazamiento) const {
    const double f = FactorDesplazamiento(desplazamiento);
    return Visible_En_Cadena([&](const TCapaPolilineas& c) {
        // The comparisons turn round because a larger scale has a smaller inverse. A largest scale
        // of 0.5 gives the inverse 2.0; with a shift of 1, values below 4.0 are hidden.
        return (c.tiene_maxima && inversa < f * c.inversa_maxima) || (c.tiene_minima && inversa > f * c.inversa_minima);
    });
}

// Does the same test as the other two on whole numbers. It is not const and does not use
// Visible_En_Cadena because it rewrites the limits stored in the layers it climbs through.
bool TCapaPolilineas::Visible_Zoom(int zoom, int desplazamiento) {
    const double f = FactorDesplazamiento(desplazamiento);
    // Each layer of the chain keeps its zoom limits for the last shift it was asked with.
    for (TCapaPolilineas* c = this; c != nullptr; c = c->Capa_Padre()) {
        if (!c->TieneFlag(kFlagVisible) || c->habilitada == 0) return false;
        if (!c->tiene_limites) continue;
        if (desplazamiento != c->desplazamiento_zoom) {
            // The shift is stored together with the limits made for it, so repeated calls with the
            // same shift skip the work. With an inverse of 2.0 for the largest scale and a shift
            // of 4, zoom_maxima becomes 32: zoom 31 is hidden and 32 is shown.
            c->desplazamiento_zoom = desplazamiento;
            if (c->tiene_minima) c->zoom_minima = ParteEntera(f * c->inversa_minima);
            if (c->tiene_maxima) c->zoom_maxima = ParteEntera(f * c->inversa_maxima);
        }
        if ((c->tiene_maxima && zoom < c->zoom_maxima) || (c->tiene_minima && zoom > c->zoom_minima)) return false;
    }
    return true;
}

// ---- Names, icon and tree ----

const char* TCapaPolilineas::Nombre_Tipo_Global(int32_t id_capa) {
    for (const TTipoGlobal& t : kTiposGlobales)
        if (t.id == id_capa) return IdiomaGPS().capas[t.texto].c_str();
    // Null tells the callers that the id has no text of its own; they turn it into an empty
    // string.
    return nullptr;
}

const char* TCapaPolilineas::Nombre_Clase_Ruta(int clase) {
    return clase >= 0 && clase < kNumClasesRuta ? kClasesRuta[clase] : nullptr;
}

DString TCapaPolilineas::Nombre_Visible() const {
    return DString(Texto_Visible());
}

// Picks the text to show: a layer without a name takes the text of its id, and a named one has its
// language ids replaced. When the fast replacement returns null, the name is used as it stands.
const char* TCapaPolilineas::Texto_Visible() const {
    const DString& nombre = Nombre();
    if (nombre.IsEmpty()) {
        const char* g = Nombre_Tipo_Global(id);
        return g ? g : "";
    }
    if (const char* rapido = IdiomaGPS().Sustituye_Id_Idioma_Fast(nombre)) return rapido;
    return nombre.c_str();
}

// Makes the same choice as Texto_Visible but writes into the caller's string, where the language
// ids are replaced in place.
void TCapaPolilineas::Nom__Elemento(DString& texto) const {
    if (Nombre().strlen() == 0) {
        const char* g = Nombre_Tipo_Global(id);
        texto = g ? g : "";
        return;
    }
    texto = Nombre().c_str();
    IdiomaGPS().Sustituye_Id_Idioma(texto);
}

const char* TCapaPolilineas::StrForComparations() const {
    // Comparing by the shown text lets the order follow what the user reads in the current
    // language, including layers named by their id alone.
    return Texto_Visible();
}

float TCapaPolilineas::Ancho_Metros(bool heredar) const {
    // Without heredar the loop ends after this layer. With it the nearest layer that has a width
    // wins: for 0.0 here and 12.5 in the parent the result is 12.5, against -1 without
    // inheritance.
    for (const TCapaPolilineas* c = this; c != nullptr; c = heredar ? c->Capa_Padre() : nullptr) {
        const float a = c->Estilo_Actual()->ancho_metros;
        if (a >= kAnchoMetrosMinimo) return a;
    }
    return -1.0f;
}

DString TCapaPolilineas::Carpeta_Imagenes() const {
    // The picture folder belongs to the outermost set, and just when that set is a
    // TCapasPolilineasMain. In other cases, including a layer outside a set, the folder is empty
    // and Carga_Icono turns to the general symbols.
    if (const auto* main = dynamic_cast<const TCapasPolilineasMain*>(Conjunto_Raiz())) return main->carpeta_imagenes;
    return DString();
}

void TCapaPolilineas::Carga_Icono() {
    std::string nombre(nombre_icono.c_str());
    TrimEspaciosTabsPolilinea(nombre);
    // A blank name leaves the icons of both styles as they are instead of clearing them.
    if (nombre.empty()) return;
    TDibIG* icono = nullptr;
    const DString carpeta = Carpeta_Imagenes();
    if (!carpeta.IsEmpty()) {
        TStringNomFitx fichero;
        fichero.Set_Path_y_Fitx(carpeta.c_str(), nombre.c_str());
        fichero.Cambia_Ext("png");
        icono = CacheBMP::Carga_DIB_nomfitx(fichero, true, false);
        if (icono == nullptr) {
            // The symbol cache keeps a pack's pictures under the pack's name with the extension "zip".
            TStringNomFitx pack(carpeta.c_str());
            pack.Cambia_Ext("zip");
            fichero.Set_Path_y_Fitx(pack.c_str(), nombre.c_str());
            fichero.Cambia_Ext("png");
            icono = CacheBMP::Carga_DIB_nomfitx(fichero, true, false);
        }
    } else {
        icono = CacheBMP::GetSymbol(nombre.c_str(), false);
    }
    // Both styles share one picture, so neither may free it on its own. When nothing was found
    // this stores null, and GetIcon falls back to a numbered icon.
    estilo_dia.icono = icono;
    estilo_noche.icono = icono;
}

TCapasPolilineas* TCapaPolilineas::Conjunto_Raiz() const {
    TCapasPolilineas* raiz = nullptr;
    // Climbs while the parent is a layer or a layer set; the outermost set seen is the root.
    for (TElementoGPS* e = GetPadre(); e != nullptr; e = e->GetPadre()) {
        if (e->Tipo_Obj() == OBJ_CAPAS) {
            // The climb goes on after a set is found, and each set further out replaces the one
            // before it.
            raiz = dynamic_cast<TCapasPolilineas*>(e);
        } else if (e->Tipo_Obj() != OBJ_CAPA_POLILINEAS) {
            break;
        }
    }
    return raiz;
}

// Layers do not hang from each other directly: the parent of a sublayer is a set, and the parent
// of that set is the layer above. A top-level layer gets null here, which is what ends the climbs
// in the visibility, width and id searches.
TCapaPolilineas* TCapaPolilineas::Capa_Padre() const {
    TElementoGPS* conjunto = GetPadre();
    if (conjunto == nullptr || conjunto->Tipo_Obj() != OBJ_CAPAS) return nullptr;
    TElementoGPS* p = conjunto->GetPadre();
    if (p == nullptr || p->Tipo_Obj() != OBJ_CAPA_POLILINEAS) return nullptr;
    return dynamic_cast<TCapaPolilineas*>(p);
}

// The layer itself counts as part of the chain, so its own id is found too.
bool TCapaPolilineas::Tiene_Id_En_Cadena(int32_t id_buscado) const {
    for (const TCapaPolilineas* c = this; c != nullptr; c = c->Capa_Padre())
        if (c->id == id_buscado) return true;
    return false;
}

int TCapaPolilineas::Total_Elementos() const {
    // The sum is kept in 64 bits because several sublayers together can pass the range of int. Two
    // sublayers of 2000000000 elements add up to 4000000000, which ParteEntera returns as
    // 2147483647.
    int64_t total = num_elementos;
    if (subcapas)
        for (int i = 0; i < subcapas->capas.Count(); ++i)
            total += subcapas->capas[i]->Total_Elementos();
    return ParteEntera(double(total));
}

TCapasPolilineas* TCapaPolilineas::Crea_Subcapas() {
    // A set that already exists is returned unchanged, so repeated calls are harmless. The layer
    // keeps ownership; the pointer given out is no longer valid after Borra_Subcapas.
    if (!subcapas) subcapas = std::make_unique<TCapasPolilineas>(this, 0);
    return subcapas.get();
}

void TCapaPolilineas::Borra_Subcapas() {
    subcapas.reset();
}

bool TCapaPolilineas::Capa_Vacia() {
    // A layer somewhere under an OBJ_FICHEROS_BALIZAS element is reported as not empty whatever it
    // holds.
    if (GetPadreTipo(OBJ_FICHEROS_BALIZAS) != nullptr) return false;
    if (subcapas) {
        // When there is a set, the sublayers decide and num_elementos is not consulted. One
        // sublayer with content at some depth is enough to answer false.
        for (int i = 0; i < subcapas->capas.Count(); ++i)
            if (!subcapas->capas[i]->Capa_Vacia()) return false;
        return true;
    }
    return num_elementos == 0;
}

// ---- Element operations ----

bool TCapaPolilineas::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
    switch (int(campo)) {
    case CAMPO_CAPA_ESTILO_RELLENO:
        // These numbers and texts must stay equal to those that Retorna_Val_Campo_Global2 gives
        // for the fill style.
        lista.Inserta(new TValCampo(0.0, "bsSolid", nullptr));
        lista.Inserta(new TValCampo(1.0, "bsClear", nullptr));
        return true;
    case CAMPO_CAPA_ESTILO_LINEA:
        TListasSimbolos::FillLineStyleList(lista, false);
        return true;
    case CAMPO_CAPA_CLASE_RUTA:
        for (int i = 0; i < kNumClasesRuta; ++i)
            lista.Inserta(new TValCampo(double(i), kClasesRuta[i], nullptr));
        return true;
    default:
        return TElementoGPS::Get_Lista_Campo(dc, campo, lista);
    }
}

void TCapaPolilineas::Obten_Campos_Props(TCampos& campos) {
    auto anyade = [&](std::initializer_list<int> ids) {
        for (int c : ids)
            campos.Anyade(TEnumCampo(c));
    };
    anyade({CAMPO_CAPA_NOMBRE, CAMPO_CAPA_ID, CAMPO_CAPA_VISIBLE});
    // The properties are added in the order in which they are listed. A reduced layer ends up with
    // five: name, id, visibility and the two scale limits.
    if (!reducida) anyade({CAMPO_CAPA_TIPO_GLOBAL, CAMPO_CAPA_COLOR_LINEA, CAMPO_CAPA_COLOR_RELLENO});
    anyade({CAMPO_CAPA_ESCALA_MAXIMA, CAMPO_CAPA_ESCALA_MINIMA});
    if (reducida) return;
    anyade({CAMPO_CAPA_ANCHO_PIXELS, CAMPO_CAPA_ANCHO_METROS, CAMPO_CAPA_ESTILO_RELLENO, CAMPO_CAPA_ICONO,
            CAMPO_CAPA_NO_EDITABLE, CAMPO_CAPA_MOSTRAR_NOMBRES, CAMPO_CAPA_ALTITUD});
    // Offered just when there is a set, since the switch changes nothing for a layer without
    // sublayers.
    if (subcapas) anyade({CAMPO_CAPA_OCULTAR_SUBCAPAS});
    anyade({CAMPO_CAPA_OPCIONES_RELLENO, CAMPO_CAPA_DISTANCIA, CAMPO_CAPA_VACIO, CAMPO_CAPA_CUENTA, CAMPO_CAPA_ANGULO,
            CAMPO_CAPA_CUENTA2});
}

int TCapaPolilineas::Campo_Global_Editable(TEnumCampo campo) const {
    return int(campo) == CAMPO_CAPA_NO_EDITABLE ? 0 : 1;
}

bool TCapaPolilineas::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    // The caller may pass a value used before, so the text and number are cleared first. After
    // that, cases that break get their text from Prepara_String_Campo at the end, while cases that
    // return have dealt with the text themselves.
    valor.texto.Vacia();
    valor.valor = 0.0;
    try {
        const TEstiloPolilinea& e = Estilo_Actual();
        // A scale limit below what a number can show reads as a text.
        auto escala = [&](float v) {
            // The number is stored as well as the text, so a caller can still read the real limit.
            // A limit of 0, the default, takes this path.
            if (v < kEscalaMostrada) {
                valor.SetDouble(v);
                valor.texto = IdiomaGPS().gps[kTextoSinLimite].c_str();
                return true;
            }
            valor.SetDouble(v);
            return false;
        };
        switch (int(campo)) {
        case CAMPO_CAPA_ID:
            valor.SetInteger(id);
            valor.texto << int(id);
            return false;
        case CAMPO_CAPA_NOMBRE: {
            DString n;
            Nom__Elemento(n);
            valor.SetString(n.c_str());
            return false;
        }
        case CAMPO_CAPA_COLOR_LINEA:
            valor.SetDouble(double(e.color_linea.col));
            break;
        case CAMPO_CAPA_COLOR_RELLENO:
            valor.SetDouble(double(e.color_relleno.col));
            break;
        case CAMPO_CAPA_VISIBLE:
            valor.SetDouble(TieneFlag(kFlagVisible) ? 1.0 : 0.0);
            break;
        case CAMPO_CAPA_ESCALA_MAXIMA:
            if (escala(escala_maxima)) return true;
            break;
        case CAMPO_CAPA_ESCALA_MINIMA:
            if (escala(escala_minima)) return true;
            break;
        case CAMPO_CAPA_ANCHO_PIXELS:
            valor.SetInteger(e.ancho_pixels);
            break;
        case CAMPO_CAPA_ANCHO_METROS:
            valor.SetDouble(e.ancho_metros);
            break;
        case CAMPO_CAPA_OPACIDAD:
            valor.SetInteger(e.alfa);
            break;
        case CAMPO_CAPA_ESTILO_RELLENO:
            valor.SetInteger(e.estilo_relleno);
            // Other numbers, such as the unset -1, have no name here and go on to the general
            // number text.
            if (e.estilo_relleno == 0 || e.estilo_relleno == 1) {
                valor.texto = e.estilo_relleno == 0 ? "bsSolid" : "bsClear";
                return true;
            }
            break;
        case CAMPO_CAPA_ESTILO_LINEA:
            valor.SetInteger(e.estilo_linea);
            // A line style without a text of its own is shown by the layer's icon instead. The
            // nested call goes no deeper, because the icon case does not ask for another field.
            if (!GetValorStringCampo(campo, valor)) {
                TValCampo icono;
                Retorna_Val_Campo_Global2(CAMPO_CAPA_ICONO, icono, params);
                valor.texto = icono.texto;
                valor.bitmap = icono.bitmap;
            }
            return true;
        case CAMPO_CAPA_CLASE_RUTA:
            valor.SetInteger(clase_ruta);
            // Modifica_Campo_Global2 stores the class without checking its range, so a number past
            // the table is kept from indexing it and is shown as a plain number.
            if (clase_ruta < kNumClasesRuta) {
                valor.texto = kClasesRuta[clase_ruta];
                return true;
            }
            break;
        case CAMPO_CAPA_VELOCIDAD_RUTA:
            valor.SetDouble(velocidad_ruta);
            break;
        case CAMPO_CAPA_TIPO_GLOBAL:
            valor.SetInteger(tipo_global);
            valor.texto << int(tipo_global);
            return true;
        case CAMPO_CAPA_MOSTRAR_NOMBRES:
            valor.SetInteger(mostrar_nombres);
            break;
        case CAMPO_CAPA_OCULTAR_SUBCAPAS:
            valor.SetInteger(subcapas_como_hijos ? 1 : 0);
            break;
        case CAMPO_CAPA_OPCIONES_RELLENO:
            valor.SetInteger(opciones_relleno);
            break;
        case CAMPO_CAPA_DISTANCIA:
            valor.SetInteger(valor_1121);
            break;
        case CAMPO_CAPA_VACIO:
            return false;
        case CAMPO_CAPA_CUENTA:
            valor.SetInteger(valor_1123);
            break;
        case CAMPO_CAPA_ANGULO:
            valor.SetInteger(valor_1124);
            break;
        case CAMPO_CAPA_ALTITUD:
            valor.SetDouble(altitud);
            break;
        case CAMPO_CAPA_NOMBRE_BRUTO:
            valor.SetString(nombre_bruto.c_str());
            return false;
        case CAMPO_CAPA_CUENTA2:
            valor.SetInteger(valor_1128);
            break;
        case CAMPO_CAPA_ICONO:
            if (e.icono != nullptr) {
                valor.bitmap = e.icono;
                valor.SetString(TStringNomFitx(nombre_icono.c_str()).nom_fitx_sinext().c_str());
            } else {
                valor.SetString(IdiomaGPS().balizas[kTextoSinIcono].c_str());
            }
            return true;
        case CAMPO_MEMORIA:
            valor.SetInteger(int32_t(MemoriaUsada()));
            valor.texto << int(valor.valor);
            return false;
        default:
            valor.texto = "Internal Error";
            return false;
        }
        Prepara_String_Campo(campo, valor, params);
        return false;
    } catch (...) {
        valor.texto = "Undef. error in TCapaPolilineas::Retorna_Val_Campo_Global2";
        return true;
    }
}

bool TCapaPolilineas::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& /*error*/) {
    TEstiloPolilinea& e = Estilo_Actual();
    const double v = valor.valor;
    switch (int(campo)) {
    case CAMPO_CAPA_NOMBRE:
        SetNombre(TStringNomFitx(valor.texto.c_str()));
        // The raw name belonged to the old name and would no longer agree with the new one.
        nombre_bruto.Vacia();
        break;
    case CAMPO_CAPA_COLOR_LINEA:
        e.color_linea = TColorIG(ColorDeNumero(v));
        break;
    case CAMPO_CAPA_COLOR_RELLENO:
        e.color_relleno = TColorIG(ColorDeNumero(v));
        // Brocha does not notice a new colour once its brush is prepared, so the brush is remade
        // here. The line fields need no such call because Pluma compares its pen with the style on
        // every use.
        Rehace_Brocha();
        break;
    case CAMPO_CAPA_VISIBLE:
        // The lowest bit alone decides: 1 and 3 show the layer, 0 and 2 hide it.
        PonFlag(kFlagVisible, (int64_t(v) & 1) != 0);
        break;
    case CAMPO_CAPA_ESCALA_MAXIMA:
        escala_maxima = float(v);
        Prepara_Escalas();
        break;
    case CAMPO_CAPA_ESCALA_MINIMA:
        escala_minima = float(v);
        Prepara_Escalas();
        break;
    case CAMPO_CAPA_ANCHO_PIXELS:
        e.ancho_pixels = int32_t(v);
        break;
    case CAMPO_CAPA_ANCHO_METROS:
        e.ancho_metros = float(v);
        break;
    case CAMPO_CAPA_OPACIDAD:
        e.alfa = int16_t(v);
        break;
    case CAMPO_CAPA_ESTILO_RELLENO:
        e.estilo_relleno = int8_t(v);
        Rehace_Brocha();
        break;
    case CAMPO_CAPA_ESTILO_LINEA:
        e.estilo_linea = int16_t(v);
        break;
    case CAMPO_CAPA_CLASE_RUTA:
        clase_ruta = uint8_t(v);
        break;
    case CAMPO_CAPA_VELOCIDAD_RUTA:
        velocidad_ruta = float(v);
        break;
    case CAMPO_CAPA_TIPO_GLOBAL:
        // This field is read from the text, not the number, matching the text written when the
        // field is read. A text that does not start with a number gives 0.
        tipo_global = int32_t(std::strtol(valor.texto.c_str(), nullptr, 10));
        break;
    case CAMPO_CAPA_MOSTRAR_NOMBRES:
        mostrar_nombres = int8_t(v);
        break;
    case CAMPO_CAPA_OCULTAR_SUBCAPAS:
        subcapas_como_hijos = v != 0.0 ? 1 : 0;
        break;
    case CAMPO_CAPA_OPCIONES_RELLENO:
        opciones_relleno = int32_t(v);
        break;
    case CAMPO_CAPA_DISTANCIA:
        valor_1121 = int16_t(v);
        break;
    case CAMPO_CAPA_VACIO:
        break;
    case CAMPO_CAPA_CUENTA:
        valor_1123 = uint8_t(v);
        break;
    case CAMPO_CAPA_ANGULO:
        valor_1124 = int16_t(v);
        break;
    case CAMPO_CAPA_ALTITUD:
        altitud = float(v);
        break;
    case CAMPO_CAPA_NOMBRE_BRUTO:
        nombre_bruto = valor.texto;
        break;
    case CAMPO_CAPA_ICONO:
        // The text for "no icon" doubles as the command to remove it, so it must be the same
        // language text that Retorna_Val_Campo_Global2 shows.
        if (valor.texto != IdiomaGPS().balizas[kTextoSinIcono].c_str()) {
            const TStringNomFitx fichero(valor.texto.c_str());
            e.icono = CacheBMP::Carga_DIB_nomfitx(fichero);
            nombre_icono = fichero.nom_fitx_sinext();
        } else {
            e.icono = nullptr;
            nombre_icono.Vacia();
        }
        break;
    default:
        // Fields without a case, such as the id and CAMPO_CAPA_CUENTA2, are refused before
        // TeModifique, so a refused edit does not mark anything as changed.
        return false;
    }
    TeModifique(static_cast<TeModifiqueParam>(0));
    return true;
}

bool TCapaPolilineas::Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& /*params*/) {
    const int medio = (rect.top + rect.bottom) / 2;
    const TPointIG puntos[2] = {TPointIG(rect.left, medio), TPointIG(rect.left + kLargoMuestra, medio)};
    // The sample uses the day style even with night vision on. A pen of 20 pixels is drawn with 8
    // so that it stays within its row.
    const int ancho = std::min(estilo_dia.ancho_pixels, int32_t(kAnchoMaximoMuestra));
    dc.SetPen(estilo_dia.color_linea, ancho, estilo_dia.estilo_linea);
    dc.SetBrush(estilo_dia.color_relleno);
    dc.Polyline(puntos, 2, nullptr, ancho, false);
    return true;
}

void TCapaPolilineas::Rehace_Brocha() {
    // A brush not yet prepared needs nothing here: Brocha reads the style when it is first asked
    // for.
    if (!brocha_cache.prepared) return;
    const TEstiloPolilinea& e = Estilo_Actual();
    brocha_cache.Set(e.color_relleno, e.estilo_relleno);
    brocha_cache.Prepare();
}

TBrushIG& TCapaPolilineas::Brocha() {
    const TEstiloPolilinea& e = Estilo_Actual();
    // The style is read just while the brush is unprepared. Code that changes the fill colour or
    // fill style must therefore call Rehace_Brocha.
    if (!brocha_cache.prepared) brocha_cache.Set(e.color_relleno, e.estilo_relleno);
    brocha_cache.Prepare();
    return brocha_cache;
}

TPenIG& TCapaPolilineas::Pluma() {
    const TEstiloPolilinea& e = Estilo_Actual();
    // A pen of another style (an edit of colour, width or pattern, or the other style of night vision)
    // is made again rather than drawn stale.
    if (!pluma_cache.prepared || pluma_cache.color.col != e.color_linea.col || pluma_cache.width != e.ancho_pixels ||
        pluma_cache.style != e.estilo_linea)
        pluma_cache.Set(e.color_linea, e.ancho_pixels, e.estilo_linea);
    pluma_cache.Prepare();
    return pluma_cache;
}

int TCapaPolilineas::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    // With subcapas_como_hijos off the sublayers still exist and still count in Total_Elementos;
    // they are just not offered as children of the tree. TieneHijos applies the same condition, so
    // both must change together.
    if (!subcapas || !subcapas_como_hijos) return 0;
    subcapas->ObtenHijos_Adv(hijos, params);
    TElementoGPS::Ordena_Por_Visible_Nombre(hijos, 0, -1);
    // Counts the whole vector, so elements the caller had already placed in it are included.
    return hijos.Count();
}

int TCapaPolilineas::TieneHijos() const {
    return (subcapas && subcapas_como_hijos) ? subcapas->capas.Count() : 0;
}

TDibIG* TCapaPolilineas::GetIcon(int& indice, TStringNomFitx& fichero) {
    const TEstiloPolilinea& e = Estilo_Actual();
    if (e.icono != nullptr) {
        // An index of -1 goes with a returned picture. Otherwise the result is null and the index
        // chooses a stock icon: 12 for the current layer, 6 for the others.
        indice = -1;
        fichero = nombre_icono.c_str();
        return e.icono;
    }
    indice = actual ? kIconoCapaActual : kIconoCapa;
    fichero = "";
    return nullptr;
}

void TCapaPolilineas::TeModifique(TeModifiqueParam param) {
    // The set that holds the layer may store it itself (a layer file); else the file above is changed.
    if (TElementoGPS* p = GetPadre(); p != nullptr && p->SaveElement(this)) return;
    TElementoGPS::TeModifique(param);
}

void TCapaPolilineas::Visible_Modificado() {
    // Visibility counts as a change to be saved, like the field edits, and takes the same path
    // through TeModifique.
    TeModifique(static_cast<TeModifiqueParam>(0));
}

bool TCapaPolilineas::SetMenuPopup(TVectorComandas& /*comandas*/, EFlagsContextMenuElemGPS /*flags*/, int /*n*/) {
    return true;
}

unsigned TCapaPolilineas::MemoriaUsada() {
    // Adds the two strings with their end marks, so "abc" and an empty raw name count 4 + 1 = 5
    // bytes, and then the sublayers. The layer object itself and the shared icon are not included.
    unsigned total = unsigned(nombre_icono.strlen() + 1) + unsigned(nombre_bruto.strlen() + 1);
    if (subcapas) total += subcapas->MemoriaUsada();
    return total;
}
