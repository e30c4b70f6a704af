// Track category values: the table of ranges, defaults, keys and display texts, the value lists, the
// activity order and the category filters (settings of section "Tracks").
#include "tracks/track_categories.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/program_language.h"
#include "base/word_list.h"
#include "model/fields/field_catalogue.h"
#include "settings/config.h"

namespace {

// The field magnitude of a set of codes.
constexpr int kMagnitudConjunto = 107;
// Text shown for a code outside its range (section "Layers").
constexpr int kTextoSinValor = 18;
// Codes 1..26 of the activity.
constexpr int kActividades = 26;
// Codes of a set value.
constexpr int kBitsConjunto = 32;
// Filter value that lets every value pass; the language filter value meaning "the current language".
constexpr int kFiltroTodos = -1;
// Only the language filter knows this value; Pasa_Filtro replaces it with the configured language
// before comparing.
constexpr int kFiltroIdiomaActual = -2;

// Both ends of the range are included. Read the rows through Valor_Maximo and Valor_Defecto, which
// replace the language maximum and the activity default with values known only at run time.
struct TFilaCategoria {
    int campo;
    const char* clave;
    int minimo;
    int maximo;
    int defecto;
};

// The default of the activity comes from the settings; the row holds a placeholder.
constexpr TFilaCategoria kCategorias[] = {
    {kCategoriaIdioma, "language", 0, -1, -1},    // highest: the number of languages - 1
    {kCategoriaDificultad, "dificulty", 1, 5, 2}, //
    {kCategoriaActividad, "activity", 1, kActividades, 0},
    {kCategoriaRating, "rating", 1, 5, 3},
    {kCategoriaCiclabilidad, "cyclability", 1, 2, 0},
    {kCategoriaCircular, "circular", 1, 2, 2},
    {kCategoriaTerreno, "terrain", 1, 14, 0},
};

// Null means the field is not a track category. The callers then fall back to the range 0 to -1,
// which is empty, so loops over it do nothing.
const TFilaCategoria* Fila(int campo) {
    for (const auto& f : kCategorias)
        if (f.campo == campo) return &f;
    return nullptr;
}

const char* Texto(const TIdiomaSeccion& s, int n) {
    const char* t = s.Texto(n);
    return t != nullptr ? t : "";
}

// The list position -> activity code; position 0 unused.
constexpr int kOrdenActividad[kActividades + 1] = {0,  1,  2,  3,  25, 4,  5,  24, 6,  26, 7,  8,  9, 10,
                                                   11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};

// Display text of one code of a field (the field's own text table).
void Texto_Codigo(int campo, int codigo, DString& texto) {
    TIdiomaDefGPS& idioma = IdiomaGPS();
    const char* sin_valor = Texto(idioma.capas, kTextoSinValor);
    // This check keeps the text numbers computed below inside each field's own run of texts; codes
    // outside it, such as a default of 0 for the terrain, show the "no value" text.
    if (codigo < TCategoriaTrack::Valor_Minimo(campo) || codigo > TCategoriaTrack::Valor_Maximo(campo)) {
        texto = sin_valor;
        return;
    }
    switch (campo) {
    case kCategoriaIdioma: {
        const char* n = idioma.Nombre_Idioma(codigo);
        std::string s(n != nullptr ? n : "");
        // Only the part before the bar is shown, without the ampersands: "&English|x" would become
        // "English".
        const size_t barra = s.find('|');
        if (barra != std::string::npos) s.resize(barra);
        std::string limpio;
        for (char c : s)
            if (c != '&') limpio += c;
        texto = limpio.c_str();
        return;
    }
    case kCategoriaDificultad:
        // The texts are consecutive: code 1 reads 510 and code 5 reads 514.
        texto = Texto(idioma.menu, 510 + codigo - 1);
        return;
    case kCategoriaActividad:
        // Codes 1 to 21 use texts 489 to 509. The run cannot continue, since 510 starts the
        // difficulty texts, so each later code has a number of its own, and a new activity needs
        // its own branch here.
        if (codigo <= 21)
            texto = Texto(idioma.menu, 489 + codigo - 1);
        else if (codigo == 22)
            texto = Texto(idioma.movingmap, 122);
        else if (codigo == 23)
            texto = Texto(idioma.menu, 749);
        else if (codigo == 24)
            texto = Texto(idioma.menu, 875);
        else if (codigo == 25)
            texto = Texto(idioma.menu, 920);
        else
            texto = Texto(idioma.menu, 275);
        return;
    case kCategoriaRating:
        texto = Texto(idioma.menu, 620 + codigo - 1);
        return;
    case kCategoriaCiclabilidad:
    case kCategoriaCircular:
        // Yes and no of the dialog texts.
        texto = Texto(idioma.windows, codigo == 1 ? 8 : 7);
        return;
    case kCategoriaTerreno:
        // Codes 1 to 14 read texts 711 to 724.
        texto = Texto(idioma.menu, 711 + codigo - 1);
        return;
    default:
        return;
    }
}

bool Es_Conjunto(int campo) {
    return int(Magnitud_Campo(TEnumCampo(campo))) == kMagnitudConjunto;
}

} // namespace

// With plano the value is kept as a single code even when the field holds sets; this decides how
// A_String and De_String treat valor.
void TCategoriaTrack::Asigna(int c, int v, bool plano) {
    campo = c;
    valor = v;
    conjunto = !plano && Es_Conjunto(c);
}

void TCategoriaTrack::Copia(const TCategoriaTrack& o) {
    campo = o.campo;
    valor = o.valor;
    // Worked out from the field again, not taken from o, so a plano choice made in Asigna is not
    // carried over.
    conjunto = Es_Conjunto(o.campo);
}

int TCategoriaTrack::Valor_Minimo(int c) {
    const TFilaCategoria* f = Fila(c);
    return f != nullptr ? f->minimo : 0;
}

int TCategoriaTrack::Valor_Maximo(int c) {
    const TFilaCategoria* f = Fila(c);
    if (f == nullptr) return -1;
    // The table cannot hold this limit, because the number of languages is known only once they
    // are loaded. Codes start at 0, hence the -1.
    if (c == kCategoriaIdioma) return IdiomaGPS().Numero_Idiomas() - 1;
    return f->maximo;
}

int TCategoriaTrack::Valor_Defecto(int c) {
    const TFilaCategoria* f = Fila(c);
    if (f == nullptr) return -1;
    if (c == kCategoriaActividad) return Config().ProfileActivity;
    return f->defecto;
}

const char* TCategoriaTrack::Nombre_Atributo(int c) {
    const TFilaCategoria* f = Fila(c);
    return f != nullptr ? f->clave : "";
}

void TCategoriaTrack::A_String(DString& texto, bool como_numeros) const {
    // For a field that is not a category the caller's text is left as it was.
    if (Fila(campo) == nullptr) return;
    // como_numeros has an effect only on sets; a single code is always turned into its display
    // text.
    if (!conjunto) {
        if (campo == kCategoriaIdioma && valor < 0) {
            texto = Texto(IdiomaGPS().capas, kTextoSinValor);
            return;
        }
        Texto_Codigo(campo, valor, texto);
        return;
    }
    DString r;
    bool primero = true;
    // Bit n stands for code n, so 10 (bits 1 and 3) becomes "1,3" or the two display texts. The
    // limit of 31 keeps the shift within the 32-bit word, and bits outside the field's range are
    // not shown.
    const int hasta = std::min(Valor_Maximo(campo), kBitsConjunto - 1);
    for (int n = std::max(Valor_Minimo(campo), 0); n <= hasta; ++n) {
        if ((uint32_t(valor) & (1u << n)) == 0) continue;
        if (!primero) r << ",";
        primero = false;
        if (como_numeros) {
            r << n;
        } else {
            DString t;
            Texto_Codigo(campo, n, t);
            r << t;
        }
    }
    // As numbers an empty set stays an empty text, which De_String reads back as no bits.
    if (!como_numeros && r.strlen() == 0) r = Texto(IdiomaGPS().capas, kTextoSinValor);
    texto = r;
}

void TCategoriaTrack::De_String(const char* texto) {
    if (texto == nullptr) texto = "";
    if (!conjunto) {
        // Text without a leading number gives 0.
        valor = int32_t(std::strtol(texto, nullptr, 10));
        return;
    }
    uint32_t bits = 0;
    DString copia(texto);
    TPalabrasStr piezas(copia, ",");
    for (int i = 0; i < piezas.Numero(); ++i) {
        char* fin = nullptr;
        const long n = std::strtol(piezas[i].c_str(), &fin, 10);
        // A piece without digits must be skipped here: strtol returns 0 for it, which would
        // otherwise set bit 0.
        if (fin == piezas[i].c_str()) continue;
        // The range is tested before the shift, because shifting by a negative count or by 32 and
        // more is undefined. "1,3" sets 2 and 8, giving 10; repeated codes change nothing.
        if (n >= 0 && n < kBitsConjunto) bits |= 1u << n;
    }
    valor = int32_t(bits);
}

void TCategoriaTrack::Lista_Valores(int c, VectorP<TValCampo>& lista) {
    for (int p = Valor_Minimo(c); p <= Valor_Maximo(c); ++p) {
        // p is a place in the list, not a code: for activities place 4 shows code 25 and place 5
        // code 4. The value stored in the entry is the code, so the display order can change
        // without touching saved values.
        const int codigo = Orden_Actividad(c, p);
        DString t;
        Texto_Codigo(c, codigo, t);
        // Codes whose text is missing in the language are left out of the list.
        if (t.strlen() == 0) continue;
        auto v = std::make_unique<TValCampo>(double(codigo), t.c_str(), nullptr);
        lista.Inserta(v.release());
    }
}

int TCategoriaTrack::Orden_Actividad(int c, int posicion) {
    // kOrdenActividad holds each code from 1 to 26 exactly once, so no activity is lost or
    // repeated. A new activity needs kActividades raised and its code placed in that table.
    if (c == kCategoriaActividad && posicion >= 1 && posicion <= kActividades) return kOrdenActividad[posicion];
    return posicion;
}

bool TCategoriaTrack::Pasa_Filtro() const {
    int filtro = kFiltroTodos;
    TConfig& config = Config();
    switch (campo) {
    case kCategoriaIdioma:
        filtro = config.Filtro_Categoria_Idioma3;
        // Has to be resolved before the final comparison, where -2 would match no language code.
        if (filtro == kFiltroIdiomaActual) filtro = config.num_idioma;
        break;
    case kCategoriaDificultad:
        filtro = config.Filtro_Categoria_Dificultad;
        break;
    case kCategoriaActividad:
        filtro = config.Filtro_Categoria_Actividad;
        break;
    case kCategoriaRating:
        filtro = config.Filtro_Categoria_Rating;
        break;
    default:
        // The other categories have no filter setting, so they let everything pass.
        return true;
    }
    // An unset value (-1) passes whatever the filter, so tracks without the category are not
    // hidden. With filter 3, values 3 and -1 pass and 2 does not.
    return filtro == kFiltroTodos || valor == -1 || filtro == valor;
}

bool Actividad_Aerea(int a) {
    return a == 16 || a == 17;
}

int Velocidad_Actividad(int a) {
    switch (a) {
    case 1:
    case 2:
    case 3:
        return 20;
    case 5:
    case 24:
        return 10;
    case 10:
    case 11:
    case 12:
    case 18:
    case 19:
    case 20:
    case 22:
        return 160;
    case 16:
    case 17:
        return 40;
    default:
        // Valid codes not listed above, such as 4, get 5; anything outside 1 to 26, such as 0 for
        // no activity, gets 160. A new activity code therefore gets 5 unless it is given a case.
        return a >= 1 && a <= kActividades ? 5 : 160;
    }
}
