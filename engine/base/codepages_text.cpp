// Code page service, text side: the built-in letter maps, and case mapping, accent folding and
// expansion of whole texts (single-byte texts per byte, UTF-8 texts per code point).
#include <cstring>
#include <string>

#include "base/codepages.h"
#include "base/codepages_internal.h"
#include "base/codepages_unicode.h"
#include "base/dstring.h"

namespace {

// Changes letter case, folds accents and appends letter variants in whole texts. The std::string
// operations first resolve the code page through Codepage_Efectivo and then split by encoding:
// UTF-8 goes through Unicode lookups or re-encoded variants, UTF-16 is left alone, and single-byte
// texts go through 256-entry maps or, for expansion, kVariantes. Those maps come from the
// manager's table for the code page when it has one, else from built-in maps made per family on
// first use and constant afterwards.
struct TParBytes {
    uint8_t desde;
    uint8_t hacia;
};

// Western accent folding, Windows-1252 positions.
constexpr TParBytes kSimplificaOccidental[] = {
    {0xC0, 'A'}, {0xC1, 'A'}, {0xC2, 'A'}, {0xC3, 'A'}, {0xC4, 'A'}, {0xC5, 'A'}, {0xE0, 'a'}, {0xE1, 'a'}, {0xE2, 'a'},
    {0xE3, 'a'}, {0xE4, 'a'}, {0xE5, 'a'}, {0xC7, 'C'}, {0xE7, 'c'}, {0xC8, 'E'}, {0xC9, 'E'}, {0xCA, 'E'}, {0xCB, 'E'},
    {0xE8, 'e'}, {0xE9, 'e'}, {0xEA, 'e'}, {0xEB, 'e'}, {0xCC, 'I'}, {0xCD, 'I'}, {0xCE, 'I'}, {0xCF, 'I'}, {0xEC, 'i'},
    {0xED, 'i'}, {0xEE, 'i'}, {0xEF, 'i'}, {0xD1, 'N'}, {0xF1, 'n'}, {0xD2, 'O'}, {0xD3, 'O'}, {0xD4, 'O'}, {0xD5, 'O'},
    {0xD6, 'O'}, {0xD8, 'O'}, {0xF2, 'o'}, {0xF3, 'o'}, {0xF4, 'o'}, {0xF5, 'o'}, {0xF6, 'o'}, {0xF8, 'o'}, {0xD9, 'U'},
    {0xDA, 'U'}, {0xDB, 'U'}, {0xDC, 'U'}, {0xF9, 'u'}, {0xFA, 'u'}, {0xFB, 'u'}, {0xFC, 'u'}, {0xDD, 'Y'}, {0xFD, 'y'},
    {0xFF, 'y'}, {0x9F, 'Y'}, {0x8A, 'S'}, {0x9A, 's'}, {0x8E, 'Z'}, {0x9E, 'z'}, {0xC6, 'A'}, {0xE6, 'a'}, {0x8C, 'O'},
    {0x9C, 'o'}, {0xD0, 'D'}, {0xF0, 'd'}, {0xDE, 'Y'}, {0xFE, 'y'}, {0xDF, 's'},
};

// Windows-1254 letters at the positions where 1252 has Ð, Ý, Þ, ð, ý, þ.
constexpr TParBytes kSimplificaTurco[] = {{0xD0, 'G'}, {0xDD, 'I'}, {0xDE, 'S'}, {0xF0, 'g'}, {0xFD, 'i'}, {0xFE, 's'}};

// Windows-1252 case pairs beyond ASCII (lower -> upper); 1254 has its pairs at the same positions.
constexpr TParBytes kMayusculasOccidental[] = {{0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
constexpr uint8_t kDivision = 0xF7;       // ÷, between the small letters à-þ
constexpr uint8_t kMultiplicacion = 0xD7; // ×, between the capitals À-Þ

// Windows-1255: the points and the final letters.
constexpr uint8_t kPrimerPuntoHebreo = 0xC0, kUltimoPuntoHebreo = 0xD8, kNoPuntoHebreo = 0xCA;
constexpr uint8_t kFinalesHebreas[] = {0xEA, 0xED, 0xEF, 0xF3, 0xF5};

// Expansion variants: each letter and the letters appended for it (1252 positions; code points).
struct TVariante {
    char letra;
    uint8_t byte;
    char16_t unidad;
};
constexpr TVariante kVariantes[] = {
    {'A', 0xC6, 0x00C6}, {'C', 0xC7, 0x00C7}, {'D', 0xD0, 0x00D0}, {'N', 0xD1, 0x00D1},
    {'O', 0x8C, 0x0152}, {'O', 0xD8, 0x00D8}, {'S', 0xDF, 0x1E9E}, {'s', 0xDF, 0x00DF},
    {'Y', 0xDE, 0x00DE}, {'a', 0xE6, 0x00E6}, {'c', 0xE7, 0x00E7}, {'d', 0xF0, 0x00F0},
    {'n', 0xF1, 0x00F1}, {'o', 0x9C, 0x0153}, {'o', 0xF8, 0x00F8}, {'y', 0xFE, 0x00FE},
};

// The values index the array in Mapas_Internos, so a new family needs its place before
// kNumFamilias and a Construye call at the same position there.
enum TFamilia { kOccidental, kTurca, kHebrea, kArabe, kSoloAscii, kNumFamilias };

bool Es_Separador_Simplificable(uint32_t c) {
    return c == '\'' || c == '-' || c == '_';
}

// Starts from identity, so a byte that no later step touches maps to itself. Construye relies on
// this to initialise all four maps.
void Llena_Comunes(TMapasCodepage& m) {
    for (int c = 0; c < 256; c++) {
        m.simplifica[c] = m.simplifica_estricto[c] = m.mayusculas_ext[c] = m.minusculas_ext[c] =
            static_cast<uint8_t>(c);
        if (c >= 'a' && c <= 'z') m.mayusculas_ext[c] = static_cast<uint8_t>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') m.minusculas_ext[c] = static_cast<uint8_t>(c - 'A' + 'a');
        if (Es_Separador_Simplificable(static_cast<uint32_t>(c))) m.simplifica[c] = ' ';
    }
}

// Strict folding keeps only ASCII: every byte above 127 that the family did not map becomes "?".
void Cierra_Estricto(TMapasCodepage& m) {
    // A value still at 128 or above was not folded by the family: in the Western one 0xC9 already
    // holds E and stays, while 0xD7 still holds 0xD7 and becomes a question mark.
    for (int c = 128; c < 256; c++)
        if (m.simplifica_estricto[c] >= 128) m.simplifica_estricto[c] = '?';
}

void Pon_Simplifica(TMapasCodepage& m, const TParBytes* pares, size_t n) {
    for (size_t i = 0; i < n; i++)
        m.simplifica[pares[i].desde] = m.simplifica_estricto[pares[i].desde] = pares[i].hacia;
}

TMapasCodepage Construye(TFamilia familia) {
    TMapasCodepage m;
    Llena_Comunes(m);
    switch (familia) {
    case kOccidental:
    case kTurca:
        Pon_Simplifica(m, kSimplificaOccidental, std::size(kSimplificaOccidental));
        // Must come after the Western pairs, because it replaces six of them: 0xD0 first folds to
        // D and here becomes G.
        if (familia == kTurca) Pon_Simplifica(m, kSimplificaTurco, std::size(kSimplificaTurco));
        // Small letters sit 0x20 above their capitals, so 0xF1 and 0xD1 map to each other. The
        // range starts after 0xDF, which keeps itself in both case maps.
        for (int c = 0xE0; c <= 0xFE; c++) {
            // Without this skip the division sign 0xF7 would turn into the multiplication sign
            // 0xD7 in upper-cased text.
            if (c == kDivision) continue;
            m.mayusculas_ext[c] = static_cast<uint8_t>(c - 0x20);
            if (c - 0x20 != kMultiplicacion) m.minusculas_ext[c - 0x20] = static_cast<uint8_t>(c);
        }
        for (const TParBytes& p : kMayusculasOccidental) {
            m.mayusculas_ext[p.desde] = p.hacia;
            m.minusculas_ext[p.hacia] = p.desde;
        }
        break;
    case kHebrea:
        // 0xCA lies inside the range but is left out: it keeps itself in the loose map and ends as
        // a question mark in the strict one.
        for (int c = kPrimerPuntoHebreo; c <= kUltimoPuntoHebreo; c++)
            if (c != kNoPuntoHebreo) m.simplifica[c] = m.simplifica_estricto[c] = ' ';
        for (uint8_t c : kFinalesHebreas) {
            m.simplifica[c] = ' ';
            m.simplifica_estricto[c] = '?';
        }
        break;
    case kArabe:
    case kSoloAscii:
    case kNumFamilias:
        break;
    }
    Cierra_Estricto(m);
    return m;
}

// Expects a resolved code page: a negative value or 2 would fall through to the Western family
// instead of the program default.
TFamilia Familia_De(int32_t codepage) {
    switch (codepage) {
    case kCodepageTurkish:
        return kTurca;
    case kCodepageHebrew:
        return kHebrea;
    case kCodepageArabic:
        return kArabe;
    case kCodepageUTF8:
        return kSoloAscii;
    default:
        return Es_Codepage_Multibyte(codepage) ? kSoloAscii : kOccidental;
    }
}

// The maps a text operation uses: the table's when the code page has one, else the built-in ones.
struct TMapasEnUso {
    const uint8_t* simplifica;
    const uint8_t* simplifica_estricto;
    const uint8_t* mayusculas;
    const uint8_t* minusculas;
};

// Returns borrowed pointers into the table or the static maps. The four come from one source,
// never a mix.
TMapasEnUso Mapas_En_Uso(const TGestorCodepages& g, int32_t codepage) {
    const TCodePageOrvan* t = g.Tabla(g.Busca_Codepage(codepage));
    if (t) return {t->simplifica, t->simplifica_estricto, t->mayusculas, t->minusculas};
    const TMapasCodepage& m = Mapas_Internos(codepage);
    return {m.simplifica, m.simplifica_estricto, m.mayusculas_ext, m.minusculas_ext};
}

// Marks an invalid UTF-8 byte for the mapping functions below.
constexpr uint32_t kByteInvalido = 0xFFFFFFFF;

// Maps every code point of a UTF-8 text from byte `desde` on; a mapped code point is re-encoded,
// an invalid byte is kept unless the map gives something for kByteInvalido. True when it changed.
template <class F> bool Mapea_UTF8(std::string& s, size_t desde, F mapa) {
    // The result is built apart because a mapped code point may take a different number of bytes:
    // in UTF-8 é takes two and e only one.
    std::string r;
    r.reserve(s.size());
    r.append(s, 0, std::min(desde, s.size()));
    bool cambio = false;
    for (size_t i = r.size(); i < s.size();) {
        uint32_t cp;
        int usado = UTF8_Decodifica(s.data() + i, static_cast<int>(s.size() - i), cp);
        // A valid one-byte sequence is below 0x80, so a single used byte at or above it marks
        // broken input. cp is then ignored in favour of kByteInvalido.
        bool invalido = usado == 1 && static_cast<uint8_t>(s[i]) >= 0x80;
        uint32_t nuevo = mapa(invalido ? kByteInvalido : cp);
        if (nuevo == (invalido ? kByteInvalido : cp)) {
            // Copies the source bytes rather than encoding cp again, which also carries an invalid
            // byte through intact.
            r.append(s, i, static_cast<size_t>(usado));
        } else {
            char tmp[4];
            r.append(tmp, static_cast<size_t>(UTF8_Codifica(nuevo, tmp)));
            cambio = true;
        }
        i += static_cast<size_t>(usado);
    }
    if (cambio) s.swap(r);
    return cambio;
}

size_t Longitud_Primer_Caracter(const std::string& s, int32_t codepage) {
    if (s.empty()) return 0;
    if (codepage != kCodepageUTF8) return 1;
    uint32_t cp;
    return static_cast<size_t>(UTF8_Decodifica(s.data(), static_cast<int>(s.size()), cp));
}

void Pasa_A_DString(DString& d, const std::string& s) {
    d = s.c_str();
}

} // namespace

const TMapasCodepage& Mapas_Internos(int32_t codepage) {
    // Built on the first call and then shared; C++ makes the initialisation of a local static
    // happen once even when threads arrive together. The order of the calls must follow TFamilia.
    static const TMapasCodepage kMapas[kNumFamilias] = {Construye(kOccidental), Construye(kTurca), Construye(kHebrea),
                                                        Construye(kArabe), Construye(kSoloAscii)};
    return kMapas[Familia_De(codepage)];
}

int32_t Codepage_Efectivo(int32_t codepage) {
    // 0 is not replaced: it passes through and falls to the Western maps when it has no table.
    return (codepage < 0 || codepage == 2) ? static_cast<int32_t>(GetProgramDefaultCodepage()) : codepage;
}

bool Es_Codepage_Multibyte(int32_t codepage) {
    switch (codepage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1200:
    case 1201:
    case 1361:
    case 20932:
    case 50220:
    case 50221:
    case 50222:
    case 51932:
    case 51936:
    case 51949:
    case 54936:
    case 65000:
    case 65001:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------

void TGestorCodepages::Mayusculas(std::string& s, int32_t codepage, bool todas) const {
    codepage = Codepage_Efectivo(codepage);
    if (codepage == kCodepageUTF8) {
        // With todas false only a-z change, so año becomes AñO. An invalid byte gives back the
        // marker, which makes Mapea_UTF8 keep it.
        Mapea_UTF8(s, 0, [todas](uint32_t c) -> uint32_t {
            if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
            return (todas && c != kByteInvalido) ? Unicode_Mayuscula(c) : c;
        });
        return;
    }
    // UTF-16 text stays untouched, as mapping single bytes would alter halves of its code units.
    if (codepage == kCodepageUTF16) return;
    const uint8_t* m = Mapas_En_Uso(*this, codepage).mayusculas;
    for (char& ch : s) {
        auto c = static_cast<uint8_t>(ch);
        ch = static_cast<char>((c < 0x80 || todas) ? m[c] : c);
    }
}

void TGestorCodepages::Minusculas(std::string& s, int32_t codepage, bool entera) const {
    codepage = Codepage_Efectivo(codepage);
    // With entera false the first character stays: HOLA becomes Hola. Its length depends on the
    // encoding, so the code page must be resolved before this line.
    size_t desde = entera ? 0 : Longitud_Primer_Caracter(s, codepage);
    if (codepage == kCodepageUTF8) {
        Mapea_UTF8(s, desde, [](uint32_t c) -> uint32_t {
            if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
            return c != kByteInvalido ? Unicode_Minuscula(c) : c;
        });
        return;
    }
    if (codepage == kCodepageUTF16) return;
    const uint8_t* m = Mapas_En_Uso(*this, codepage).minusculas;
    for (size_t i = desde; i < s.size(); i++)
        s[i] = static_cast<char>(m[static_cast<uint8_t>(s[i])]);
}

// With the built-in 1252 maps caña-1 becomes cana 1 when loose and cana-1 when strict, because
// only loose folding blanks the separators. The result tells whether the text changed.
bool TGestorCodepages::SimplificaAcentos(std::string& s, int32_t codepage, bool estricto) const {
    codepage = Codepage_Efectivo(codepage);
    if (codepage == kCodepageUTF8) {
        return Mapea_UTF8(s, 0, [estricto](uint32_t c) -> uint32_t {
            if (c < 0x80) return (!estricto && Es_Separador_Simplificable(c)) ? ' ' : c;
            uint32_t base = c != kByteInvalido ? Unicode_Base(c) : 0;
            // A base outside ASCII counts as none here, so strict output holds only ASCII, with
            // one question mark for each unmapped code point or invalid byte.
            if (estricto) return (base && base < 0x80) ? base : '?';
            // For an invalid byte c is the marker, so the byte is kept.
            return base ? base : c;
        });
    }
    if (codepage == kCodepageUTF16) return false;
    TMapasEnUso m = Mapas_En_Uso(*this, codepage);
    const uint8_t* mapa = estricto ? m.simplifica_estricto : m.simplifica;
    bool cambio = false;
    for (char& ch : s) {
        auto nuevo = static_cast<char>(mapa[static_cast<uint8_t>(ch)]);
        cambio |= nuevo != ch;
        ch = nuevo;
    }
    return cambio;
}

// Appends the variants after the whole text instead of inserting them: in 1252 without a table,
// Oso gets 0x8C 0xD8 for O, 0xDF for s and 0x9C 0xF8 for o. A repeated letter adds its variants
// again. The result says whether the text is non-empty, so b returns true unchanged.
bool TGestorCodepages::Expande(std::string& s, int32_t codepage) const {
    codepage = Codepage_Efectivo(codepage);
    // Collected apart so that the loops do not read the letters they add.
    std::string extra;
    if (codepage == kCodepageUTF8) {
        // Going byte by byte works in UTF-8 because kVariantes looks for ASCII letters only, and
        // the bytes of longer sequences are all 0x80 or above.
        for (char ch : s) {
            for (const TVariante& v : kVariantes) {
                if (v.letra == ch) {
                    char tmp[4];
                    extra.append(tmp, static_cast<size_t>(UTF8_Codifica(v.unidad, tmp)));
                }
            }
        }
    } else if (codepage != kCodepageTurkish && codepage != kCodepageHebrew && codepage != kCodepageArabic &&
               !Es_Codepage_Multibyte(codepage)) {
        // With a table the variant's byte comes from the table (a letter the code page lacks is
        // skipped); without one the Western positions hold.
        const TCodePageOrvan* t = Tabla(Busca_Codepage(codepage));
        for (char ch : s) {
            for (const TVariante& v : kVariantes) {
                if (v.letra != ch) continue;
                if (!t) {
                    extra += static_cast<char>(v.byte);
                } else {
                    uint8_t b = Tecla_Desde_UTF16(v.unidad, codepage);
                    if (b != '?') extra += static_cast<char>(b);
                }
            }
        }
    }
    s += extra;
    return !s.empty();
}

// ---------------------------------------------------------------------------------------------
// DString forms: the text goes through a std::string and comes back only when it changed.

void TGestorCodepages::Mayusculas(DString& s, int32_t codepage, bool todas) const {
    std::string t(s.c_str(), static_cast<size_t>(s.strlen()));
    std::string antes = t;
    Mayusculas(t, codepage, todas);
    if (t != antes) Pasa_A_DString(s, t);
}

void TGestorCodepages::Minusculas(DString& s, int32_t codepage, bool entera) const {
    std::string t(s.c_str(), static_cast<size_t>(s.strlen()));
    std::string antes = t;
    Minusculas(t, codepage, entera);
    if (t != antes) Pasa_A_DString(s, t);
}

bool TGestorCodepages::SimplificaAcentos(DString& s, int32_t codepage, bool estricto) const {
    std::string t(s.c_str(), static_cast<size_t>(s.strlen()));
    bool cambio = SimplificaAcentos(t, codepage, estricto);
    if (cambio) Pasa_A_DString(s, t);
    return cambio;
}

bool TGestorCodepages::Expande(DString& s, int32_t codepage) const {
    std::string t(s.c_str(), static_cast<size_t>(s.strlen()));
    size_t antes = t.size();
    bool lleno = Expande(t, codepage);
    // Expande only appends, so an equal size proves that nothing changed.
    if (t.size() != antes) Pasa_A_DString(s, t);
    return lleno;
}
