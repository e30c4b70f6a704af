// Search results: their texts, the "wptg" line form and the nearest-first ordering (see geocode_results.h).
#include "model/dataset/geocode_results.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_name.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "geodesy/rect_coord.h"
#include "graphics/symbol_cache.h"

namespace {

// The pack of geocode symbols in the program's folder (its folder, its name), and the symbol of each kind.
constexpr const char* kCarpetaSimbolos = "symbols";
constexpr const char* kPackSimbolos = "geocodes.zip";
constexpr const char* kSimboloHistorico = "Historic.png";
constexpr const char* kSimboloCasa = "Home.png";
constexpr const char* kSimboloOtros = "favorites.png";
// The separator of A_StrTot when none is given.
constexpr const char* kSeparadorTot = "  ";

// The words of a text cut at any of the separators, empty words kept; the empty word after a last
// separator is not a word (a "wptg" line ends with its separator). Quotes are ordinary characters.
std::vector<DString> Corta(const char* texto, const char* separadores) {
    // For "a||b" the result is "a", "", "b", so the positions of later fields hold when one in the
    // middle is empty; for "a|b|" it is "a", "b". An empty text gives no words at all, which is
    // what ParseString tests for.
    std::vector<DString> palabras;
    std::string actual;
    bool pendiente = false;
    for (const char* p = texto; *p; ++p) {
        // strchr would also match the zero that ends a text, but the loop condition stops before
        // *p can be zero, so only real separators cut here.
        if (std::strchr(separadores, *p)) {
            palabras.emplace_back(actual.c_str());
            actual.clear();
            pendiente = false;
        } else {
            actual += *p;
            pendiente = true;
        }
    }
    // Only characters after the last separator make a further word. Without this test each line
    // written by Guarda_Str_wptg would read back with one field too many.
    if (pendiente) palabras.emplace_back(actual.c_str());
    return palabras;
}

// A field of a "wptg" line: "|" separates fields, ";" starts a comment for the list reader and a line
// end ends the line, so each becomes a blank.
void AnyadeCampo(DString& linea, const char* campo) {
    // A null field is written as an empty one, separator included, because Lee_Str_wptg finds the
    // fields by their position.
    std::string t = campo ? campo : "";
    for (char& c : t)
        if (c == '|' || c == ';' || c == '\r' || c == '\n') c = ' ';
    linea << t.c_str() << "|";
}

// Looked up on each call instead of being stored in nombre, so home's name follows the language
// texts in use; the English word stands in when the section has no such text.
const char* TextoCasa() {
    const char* t = Texto_Idioma_Seccion("MovingMap", TGeoCode::kTextoCasa);
    return t ? t : "Home";
}

} // namespace

TGeoCode::TGeoCode() {
    coord.lon = 0;
}

// The base starts as a new one and the fields then come through operator=, so the list of what is
// copied stands in one place.
TGeoCode::TGeoCode(const TGeoCode& otro) : TGeoCodeBase() {
    *this = otro;
}

TGeoCode& TGeoCode::operator=(const TGeoCode& o) {
    if (this == &o) return *this;
    SetNombre(o.Nombre());
    coord = o.coord;
    tipo_geocode = o.tipo_geocode;
    pais = o.pais;
    ciudad = o.ciudad;
    ruta_zonas = o.ruta_zonas;
    texto_categoria = o.texto_categoria;
    distrito = o.distrito;
    calle = o.calle;
    cruce = o.cruce;
    codigo_postal = o.codigo_postal;
    prefijo = o.prefijo;
    calle_corta = o.calle_corta;
    sufijo = o.sufijo;
    lugar = o.lugar;
    descripcion = o.descripcion;
    fuente = o.fuente;
    nombre = o.nombre;
    etiqueta = o.etiqueta;
    id_enlace = o.id_enlace;
    num_ciudad = o.num_ciudad;
    kilometro = o.kilometro;
    numero = o.numero;
    numero_minimo = o.numero_minimo;
    numero_maximo = o.numero_maximo;
    metros = o.metros;
    distancia = o.distancia;
    velocidad_maxima = o.velocidad_maxima;
    rumbo = o.rumbo;
    numero_en_via = o.numero_en_via;
    puntos = o.puntos;
    categoria = o.categoria;
    // Both geocodes then point to the same bitmap, which neither owns. The searched flag goes with
    // it, so the copy does not repeat the lookup.
    icono = o.icono;
    icono_buscado = o.icono_buscado;
    bandera = o.bandera;
    return *this;
}

bool TGeoCode::Incre_Extremos(TRectCoord& rect) {
    rect.Incrementa(coord);
    return true;
}

void TGeoCode::Hint_Elemento(THintElementoParams& params) {
    Nom__Elemento(params.texto);
}

void TGeoCode::Nom__Elemento(DString& texto) const {
    texto = tipo_geocode == kGeoCodeCasa ? DString(TextoCasa()) : nombre;
}

void TGeoCode::Vacia() {
    coord.lon = 0;
    // The unset mark is kept in the latitude; A_StrTot asks for it through Rellenado before it
    // falls back to the coordinate text.
    coord.lat = kLatitudNoRellenada;
    tipo_geocode = kGeoCodeResultado;
    for (DString* t : {&pais, &ciudad, &ruta_zonas, &distrito, &calle, &prefijo, &calle_corta, &sufijo, &lugar, &fuente,
                       &nombre, &texto_categoria, &cruce})
        t->Vacia();
    id_enlace = -1;
    num_ciudad = -1;
    kilometro = -1;
    numero = -1;
    // The range uses 0 for "none", unlike the -1 of the house number; A_StrTot shows a range only
    // when its minimum is above 0.
    numero_minimo = 0;
    numero_maximo = 0;
    metros = -1.0f;
    distancia = -1.0;
    tiempo = -1;
    velocidad_maxima = -1.0;
    rumbo = -1.0;
    numero_en_via = -1.0f;
    icono = nullptr;
    // Lets CalculaSimbolo search again, as the kind has just changed back to an ordinary result.
    icono_buscado = false;
    categoria = -1;
    puntos = -1;
    bandera = 0;
    tunel = 0;
    sentido_unico = 0;
    ultimo_valor = 0;
}

TDibIG* TGeoCode::GetIcon(int& indice, TStringNomFitx& /*fichero*/) {
    indice = -1;
    return CalculaSimbolo();
}

TDibIG* TGeoCode::CalculaSimbolo() {
    // A lookup that gave null counts as done too, so a missing symbol is not searched for at every
    // paint. The symbol is tied to the kind at the first call: set tipo_geocode before it.
    if (icono_buscado) return icono;
    icono_buscado = true;
    const char* nombre_simbolo = tipo_geocode == kGeoCodeHistorico ? kSimboloHistorico
                                 : tipo_geocode == kGeoCodeCasa    ? kSimboloCasa
                                                                   : kSimboloOtros;
    TStringNomFitx pack(kPackSimbolos);
    // The pack ships with the program; the data folder (the user's) has none.
    TCarpetasConocidas::Set_Path_ExeD(pack, kCarpetaSimbolos);
    // The symbol is named as an entry inside the pack, the two parts joined by "!/", so home's
    // path ends in "geocodes.zip!/Home.png".
    DString ruta(pack.c_str());
    ruta << "!/" << nombre_simbolo;
    icono = CacheBMP::Carga_DIB_nomfitx(TStringNomFitx(ruta.c_str()), false, false);
    return icono;
}

// A full street wins over its parts, which are joined only when calle is empty: "N", "Main" and
// "St" give "N Main St". The parts are never checked against calle.
void TGeoCode::GetCompleteStreet(DString& texto) const {
    if (!calle.IsEmpty()) {
        texto = calle;
        return;
    }
    texto.Vacia();
    if (!prefijo.IsEmpty()) texto << prefijo << " ";
    texto << calle_corta;
    if (!sufijo.IsEmpty()) texto << " " << sufijo;
}

bool TGeoCode::A_StrPk(DString& texto) const {
    texto.Vacia();
    // With a kilometre above 0, metros is the rest within it, cut to whole metres and padded to
    // three digits: 12 and 45 give "12+045". Otherwise metros stands alone and is shown in
    // kilometres, so 450 gives 0.45.
    if (kilometro > 0) {
        char b[16];
        std::snprintf(b, sizeof b, "%03d", int(metros));
        texto << int(kilometro) << "+" << b;
        return true;
    }
    if (metros > 0.0001f) {
        texto << double(metros) * 0.001;
        return true;
    }
    return false;
}

// Each part brings its own separator after it, so a text without a place ends in one: Spain,
// Madrid, 28001, Gran Via and 5 give "Spain  Madrid (28001)  Gran Via  5  ". With a district the
// city moves into the brackets with the postcode. The range is used only when there is no house
// number.
bool TGeoCode::A_StrTot(DString& texto, bool con_rango, const char* separador) const {
    const char* s = separador ? separador : kSeparadorTot;
    texto.Vacia();
    if (!pais.IsEmpty()) texto << pais << s;
    if (!distrito.IsEmpty()) {
        texto << distrito << s << "(" << ciudad;
        if (!codigo_postal.IsEmpty()) texto << ", " << codigo_postal;
        texto << ")" << s;
    } else if (!ciudad.IsEmpty()) {
        texto << ciudad;
        if (!codigo_postal.IsEmpty()) texto << " (" << codigo_postal << ")";
        texto << s;
    }
    DString via;
    GetCompleteStreet(via);
    if (!via.IsEmpty()) texto << via << s;
    if (numero > 0)
        texto << int(numero) << s;
    else if (con_rango && numero_minimo > 0)
        texto << "[" << int(numero_minimo) << "-" << int(numero_maximo) << "]  ";
    DString pk;
    // A kilometre post means nothing without its road, so it needs a street text. The -1 defaults
    // of both numbers fail the first test; zeros pass it, but A_StrPk then answers false and
    // nothing is added.
    if ((kilometro >= 0 || metros > -0.5f) && !via.IsEmpty() && A_StrPk(pk)) texto << pk;
    if (!lugar.IsEmpty()) {
        if (!texto.IsEmpty()) texto << s;
        texto << lugar;
    }
    // The name and then the coordinate are last resorts, used only when no address part gave any
    // text.
    if (texto.IsEmpty()) Nom__Elemento(texto);
    if (texto.IsEmpty() && coord.Rellenado()) coord.Coord_a_String(texto);
    return !texto.IsEmpty();
}

DString TGeoCode::A_StrCurt() const {
    DString t;
    A_StrTot(t, false, nullptr);
    return t;
}

// "Madrid,Gran Via,5" gives city, street and number. A text with the city alone leaves the street,
// number and kind as they were, since nothing is emptied first. Only an empty text answers false.
bool TGeoCode::ParseString(const DString& texto) {
    const std::vector<DString> w = Corta(texto.c_str(), "|;,\r\n");
    if (w.empty()) return false;
    ciudad = w[0];
    ciudad.Trim();
    if (w.size() > 1) {
        calle = w[1];
        calle.Trim();
        if (w.size() > 2) numero = w[2].atoi();
        tipo_geocode = kGeoCodeTextoCorto;
    }
    return true;
}

void TGeoCode::Guarda_Str_wptg(DString& linea) const {
    DString c;
    // The separator and format number must match those Lee_Str_wptg passes to Lee_String. A "|"
    // could not separate the two values, as AnyadeCampo would blank it.
    coord.Escribe_Con_Separador(c, ' ', 1);
    AnyadeCampo(linea, c.c_str());
    DString n;
    n << int(tipo_geocode);
    AnyadeCampo(linea, n.c_str());
    AnyadeCampo(linea, pais.c_str());
    AnyadeCampo(linea, ciudad.c_str());
    // The full street is left out when its parts are written, because the reader joins them again:
    // "N", "Main", "St" come back as "N Main St". A calle that differs from its joined parts is
    // therefore not preserved.
    AnyadeCampo(linea, calle_corta.IsEmpty() ? calle.c_str() : "");
    AnyadeCampo(linea, prefijo.c_str());
    AnyadeCampo(linea, calle_corta.c_str());
    AnyadeCampo(linea, sufijo.c_str());
    AnyadeCampo(linea, codigo_postal.c_str());
    AnyadeCampo(linea, lugar.c_str());
    AnyadeCampo(linea, descripcion.c_str());
    // The text is shared with the kind above and << appends, so without this the number would
    // follow the kind's digits.
    n.Vacia();
    n << int(numero);
    AnyadeCampo(linea, n.c_str());
    AnyadeCampo(linea, nombre.c_str());
    AnyadeCampo(linea, fuente.c_str());
    AnyadeCampo(linea, etiqueta.c_str());
}

bool TGeoCode::Lee_Str_wptg(const DString& linea) {
    const std::vector<DString> w = Corta(linea.c_str(), "|\r\n");
    // Tested before the first assignment, so a short line changes nothing, and it makes the
    // indices 0 to 12 below valid.
    if (int(w.size()) < kCamposMinimosWptg) return false;
    coord.Lee_String(w[0], " ", 1);
    tipo_geocode = w[1].atoi();
    pais = w[2];
    ciudad = w[3];
    calle = w[4];
    prefijo = w[5];
    calle_corta = w[6];
    sufijo = w[7];
    codigo_postal = w[8];
    lugar = w[9];
    descripcion = w[10];
    numero = w[11].atoi();
    nombre = w[12];
    // The member is passed as the output of its own method. This works because calle is known to
    // be empty here, so the text is built from the three parts and not read from calle.
    if (calle.IsEmpty() && !calle_corta.IsEmpty()) GetCompleteStreet(calle);
    // The two optional fields keep their earlier values when the line is too short to hold them.
    if (w.size() > 13) fuente = w[13];
    if (w.size() > 14) etiqueta = w[14];
    return true;
}

void TGeoCode::Lee_StrParams(const DString& texto) {
    Vacia();
    int32_t n = 0;
    // Commas do not cut here, so a value may hold them. Only the first "=" of a pair separates, so
    // a value may hold that as well; keys are trimmed, values are not. Pairs without "=" and
    // unknown keys are passed over.
    for (const DString& par : Corta(texto.c_str(), ";\r\n")) {
        const int igual = par.strchr('=');
        if (igual < 0) continue;
        DString clave = par.Mid(0, igual);
        DString valor = par.SubString(igual + 1);
        clave.Trim();
        if (clave == "country")
            pais = valor;
        else if (clave == "city")
            ciudad = valor;
        else if (clave == "postcode")
            codigo_postal = valor;
        else if (clave == "street")
            calle = valor;
        else if (clave == "prefix")
            prefijo = valor;
        else if (clave == "street_short")
            calle_corta = valor;
        else if (clave == "suffix")
            sufijo = valor;
        else if (clave == "pk" && !valor.IsEmpty())
            kilometro = int32_t(valor.atof());
        else if (clave == "streetnum")
            n = valor.atoi();
    }
    // Without a "streetnum" the number ends as 0 and not as the -1 set by Vacia; A_StrTot shows
    // neither.
    numero = n;
}

void TGeoCode::Fusiona(const TGeoCode& nuevo) {
    const std::pair<DString*, const DString*> textos[] = {{&pais, &nuevo.pais},
                                                          {&ciudad, &nuevo.ciudad},
                                                          {&ruta_zonas, &nuevo.ruta_zonas},
                                                          {&distrito, &nuevo.distrito},
                                                          {&calle, &nuevo.calle},
                                                          {&codigo_postal, &nuevo.codigo_postal},
                                                          {&prefijo, &nuevo.prefijo},
                                                          {&calle_corta, &nuevo.calle_corta},
                                                          {&sufijo, &nuevo.sufijo},
                                                          {&lugar, &nuevo.lugar},
                                                          {&descripcion, &nuevo.descripcion},
                                                          {&fuente, &nuevo.fuente},
                                                          {&nombre, &nuevo.nombre},
                                                          {&texto_categoria, &nuevo.texto_categoria}};
    for (const auto& [viejo, nuevo_texto] : textos)
        if (!nuevo_texto->IsEmpty()) *viejo = *nuevo_texto;
    // Zero and -1 both count as "not known" and never replace a number already held. The
    // coordinate, kind, label and distances are not merged and stay those of this geocode.
    if (nuevo.id_enlace > 0) id_enlace = nuevo.id_enlace;
    if (nuevo.num_ciudad > 0) num_ciudad = nuevo.num_ciudad;
    if (nuevo.kilometro > 0) kilometro = nuevo.kilometro;
    if (nuevo.numero > 0) numero = nuevo.numero;
}

void Ordena_Y_Corta_GeoCodes(VectorP<TGeoCode>& lista) {
    std::vector<TGeoCode*> v;
    v.reserve(size_t(lista.Count()));
    for (int i = 0; i < lista.Count(); ++i)
        v.push_back(lista[i]);
    // Distances must be filled beforehand: one still at the default -1 sorts ahead of every
    // measured result and takes up a place among those kept.
    std::stable_sort(v.begin(), v.end(),
                     [](const TGeoCode* a, const TGeoCode* b) { return a->distancia < b->distancia; });
    // The list gives up its items without deleting them, takes back the nearest and deletes the rest
    // when it owns them.
    while (lista.Count() > 0)
        lista.Extrae(lista.Count() - 1);
    // Of 60 results the first 50 go back and the last 10 are deleted. When the list does not own
    // its items, those 10 are only dropped from it and stay with their owner.
    for (size_t i = 0; i < v.size(); ++i) {
        if (i < size_t(TGeoCode::kMaxResultados))
            lista.Inserta(v[i]);
        else if (lista.Owns())
            delete v[i];
    }
}

void Ordena_Por_Distancia(VectorS<TGeoCode>& lista) {
    // Whole records are copied out because the list is emptied before it is refilled; pointers to
    // its items would not outlive that. The sort therefore moves full geocodes through operator=,
    // which costs more than the pointer sort above.
    std::vector<TGeoCode> v;
    for (int i = 0; i < lista.Count(); ++i)
        v.push_back(*lista[i]);
    std::stable_sort(v.begin(), v.end(),
                     [](const TGeoCode& a, const TGeoCode& b) { return a.distancia < b.distancia; });
    lista.Vacia();
    for (size_t i = 0; i < v.size() && i < size_t(TGeoCode::kMaxResultados); ++i)
        lista.Inserta(&v[i]);
}
