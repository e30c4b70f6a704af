// Texts of XML documents: the entity and character reference decoder and the HTML-to-plain-text
// cleaner, used by the XML reader, by attribute values and by the rich-text converter.
//
// References: "&#x" hexadecimal, "&#" decimal (the leading digits; none gives 0), or a name of the
// HTML 4 entity set (case-sensitive) plus "apos"; any other name gives "_"; code 0 removes the
// reference. Decoding runs once from the start, so a character a reference produced is never read
// as the start of another reference.
#include <algorithm>
#include <iterator>
#include <cstring>
#include <string>
#include <string_view>

#include "base/codepages.h"
#include "base/dstring.h"
#include "base/xml.h"

namespace {

// One row of the entity table: a zero-terminated name without "&" and ";", and its UTF-16 code. A
// single char16_t is enough because every code in the table lies below 0x10000; a name for a
// higher code point would need a wider field.
struct TEntidad {
    const char* nombre;
    char16_t codigo;
};

// The HTML 4 entity names and "apos", sorted by name (byte order) for the binary search.
constexpr TEntidad kEntidades[] = {
    {"AElig", 198},   {"Aacute", 193},  {"Acirc", 194},    {"Agrave", 192},  {"Alpha", 913},    {"Aring", 197},
    {"Atilde", 195},  {"Auml", 196},    {"Beta", 914},     {"Ccedil", 199},  {"Chi", 935},      {"Dagger", 8225},
    {"Delta", 916},   {"ETH", 208},     {"Eacute", 201},   {"Ecirc", 202},   {"Egrave", 200},   {"Epsilon", 917},
    {"Eta", 919},     {"Euml", 203},    {"Gamma", 915},    {"Iacute", 205},  {"Icirc", 206},    {"Igrave", 204},
    {"Iota", 921},    {"Iuml", 207},    {"Kappa", 922},    {"Lambda", 923},  {"Mu", 924},       {"Ntilde", 209},
    {"Nu", 925},      {"OElig", 338},   {"Oacute", 211},   {"Ocirc", 212},   {"Ograve", 210},   {"Omega", 937},
    {"Omicron", 927}, {"Oslash", 216},  {"Otilde", 213},   {"Ouml", 214},    {"Phi", 934},      {"Pi", 928},
    {"Prime", 8243},  {"Psi", 936},     {"Rho", 929},      {"Scaron", 352},  {"Sigma", 931},    {"THORN", 222},
    {"Tau", 932},     {"Theta", 920},   {"Uacute", 218},   {"Ucirc", 219},   {"Ugrave", 217},   {"Upsilon", 933},
    {"Uuml", 220},    {"Xi", 926},      {"Yacute", 221},   {"Yuml", 376},    {"Zeta", 918},     {"aacute", 225},
    {"acirc", 226},   {"acute", 180},   {"aelig", 230},    {"agrave", 224},  {"alefsym", 8501}, {"alpha", 945},
    {"amp", 38},      {"and", 8743},    {"ang", 8736},     {"apos", 39},     {"aring", 229},    {"asymp", 8776},
    {"atilde", 227},  {"auml", 228},    {"bdquo", 8222},   {"beta", 946},    {"brvbar", 166},   {"bull", 8226},
    {"cap", 8745},    {"ccedil", 231},  {"cedil", 184},    {"cent", 162},    {"chi", 967},      {"circ", 710},
    {"clubs", 9827},  {"cong", 8773},   {"copy", 169},     {"crarr", 8629},  {"cup", 8746},     {"curren", 164},
    {"dArr", 8659},   {"dagger", 8224}, {"darr", 8595},    {"deg", 176},     {"delta", 948},    {"diams", 9830},
    {"divide", 247},  {"eacute", 233},  {"ecirc", 234},    {"egrave", 232},  {"empty", 8709},   {"emsp", 8195},
    {"ensp", 8194},   {"epsilon", 949}, {"equiv", 8801},   {"eta", 951},     {"eth", 240},      {"euml", 235},
    {"euro", 8364},   {"exist", 8707},  {"fnof", 402},     {"forall", 8704}, {"frac12", 189},   {"frac14", 188},
    {"frac34", 190},  {"frasl", 8260},  {"gamma", 947},    {"ge", 8805},     {"gt", 62},        {"hArr", 8660},
    {"harr", 8596},   {"hearts", 9829}, {"hellip", 8230},  {"iacute", 237},  {"icirc", 238},    {"iexcl", 161},
    {"igrave", 236},  {"image", 8465},  {"infin", 8734},   {"int", 8747},    {"iota", 953},     {"iquest", 191},
    {"isin", 8712},   {"iuml", 239},    {"kappa", 954},    {"lArr", 8656},   {"lambda", 955},   {"lang", 9001},
    {"laquo", 171},   {"larr", 8592},   {"lceil", 8968},   {"ldquo", 8220},  {"le", 8804},      {"lfloor", 8970},
    {"lowast", 8727}, {"loz", 9674},    {"lrm", 8206},     {"lsaquo", 8249}, {"lsquo", 8216},   {"lt", 60},
    {"macr", 175},    {"mdash", 8212},  {"micro", 181},    {"middot", 183},  {"minus", 8722},   {"mu", 956},
    {"nabla", 8711},  {"nbsp", 160},    {"ndash", 8211},   {"ne", 8800},     {"ni", 8715},      {"not", 172},
    {"notin", 8713},  {"nsub", 8836},   {"ntilde", 241},   {"nu", 957},      {"oacute", 243},   {"ocirc", 244},
    {"oelig", 339},   {"ograve", 242},  {"oline", 8254},   {"omega", 969},   {"omicron", 959},  {"oplus", 8853},
    {"or", 8744},     {"ordf", 170},    {"ordm", 186},     {"oslash", 248},  {"otilde", 245},   {"otimes", 8855},
    {"ouml", 246},    {"para", 182},    {"part", 8706},    {"permil", 8240}, {"perp", 8869},    {"phi", 966},
    {"pi", 960},      {"piv", 982},     {"plusmn", 177},   {"pound", 163},   {"prime", 8242},   {"prod", 8719},
    {"prop", 8733},   {"psi", 968},     {"quot", 34},      {"rArr", 8658},   {"radic", 8730},   {"rang", 9002},
    {"raquo", 187},   {"rarr", 8594},   {"rceil", 8969},   {"rdquo", 8221},  {"real", 8476},    {"reg", 174},
    {"rfloor", 8971}, {"rho", 961},     {"rlm", 8207},     {"rsaquo", 8250}, {"rsquo", 8217},   {"sbquo", 8218},
    {"scaron", 353},  {"sdot", 8901},   {"sect", 167},     {"shy", 173},     {"sigma", 963},    {"sigmaf", 962},
    {"sim", 8764},    {"spades", 9824}, {"sub", 8834},     {"sube", 8838},   {"sum", 8721},     {"sup", 8835},
    {"sup1", 185},    {"sup2", 178},    {"sup3", 179},     {"supe", 8839},   {"szlig", 223},    {"tau", 964},
    {"there4", 8756}, {"theta", 952},   {"thetasym", 977}, {"thinsp", 8201}, {"thorn", 254},    {"tilde", 732},
    {"times", 215},   {"trade", 8482},  {"uArr", 8657},    {"uacute", 250},  {"uarr", 8593},    {"ucirc", 251},
    {"ugrave", 249},  {"uml", 168},     {"upsih", 978},    {"upsilon", 965}, {"uuml", 252},     {"weierp", 8472},
    {"xi", 958},      {"yacute", 253},  {"yen", 165},      {"yuml", 255},    {"zeta", 950},     {"zwj", 8205},
    {"zwnj", 8204},
};

// Compares neighbours only, which proves the whole order because "<" is transitive. The test is
// strict, so a duplicated name fails as well. Upper case sorts before lower case in byte order, so
// "ETH" must come before "Eacute".
constexpr bool EntidadesOrdenadas() {
    for (size_t i = 1; i < std::size(kEntidades); ++i)
        if (!(std::string_view(kEntidades[i - 1].nombre) < std::string_view(kEntidades[i].nombre))) return false;
    return true;
}
// Evaluated while compiling: a row added in the wrong place stops the build instead of making
// lookups miss names at run time.
static_assert(EntidadesOrdenadas(), "the entity table must stay sorted for the binary search");

// Being below 0x80, this code is written as a plain byte in every code page by AnyadeCaracter.
constexpr uint32_t kSustituto = '_'; // code of an unknown entity name
constexpr uint32_t kCodigoMaximo = 0x10FFFF;

// Binary search that relies on the order checked above, with the same byte-wise comparison. An
// empty name, from "&;", matches no row and gives the substitute.
uint32_t CodigoDeNombre(std::string_view nombre) {
    const TEntidad* fin = std::end(kEntidades);
    const TEntidad* e = std::lower_bound(std::begin(kEntidades), fin, nombre,
                                         [](const TEntidad& a, std::string_view b) { return a.nombre < b; });
    // lower_bound gives the first row not less than the name, which need not be equal: "ampx"
    // lands on "and". Without the equality test it would decode as code 8743. The end test comes
    // first because a name after "zwnj" has no row to read.
    if (e != fin && e->nombre == nombre) return e->codigo;
    return kSustituto;
}

// The code of the reference between "&" and ";". Numbers saturate above the Unicode range.
uint32_t CodigoDeReferencia(std::string_view r) {
    // The empty test guards r[0]. Whatever does not start with "#" is looked up as a name.
    if (r.empty() || r[0] != '#') return CodigoDeNombre(r);
    uint64_t v = 0;
    // Only a lower-case "x" selects hexadecimal. "#X41" takes the decimal branch, finds no digit
    // after "#" and yields 0.
    if (r.size() >= 2 && r[1] == 'x') {
        for (size_t i = 2; i < r.size(); ++i) {
            char c = r[i];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            // Stops at the first character that is not a hexadecimal digit and keeps the value so
            // far: "#x4G" gives 4, while "#x41" gives 4 * 16 + 1 = 65.
            if (d < 0) break;
            // Clamped at 0x110000 on each digit, so a long digit string cannot overflow v. Once
            // there, further digits leave it there, and the result stays recognisable as out of
            // range for AnyadeCaracter.
            v = std::min<uint64_t>(v * 16 + static_cast<uint64_t>(d), kCodigoMaximo + 1);
        }
    } else {
        for (size_t i = 1; i < r.size() && r[i] >= '0' && r[i] <= '9'; ++i)
            v = std::min<uint64_t>(v * 10 + static_cast<uint64_t>(r[i] - '0'), kCodigoMaximo + 1);
    }
    return static_cast<uint32_t>(v);
}

// Appends one character in the program's default code page. Code points outside Unicode and lone
// surrogates become U+FFFD.
void AnyadeCaracter(std::string& out, uint32_t codigo) {
    // Must come before the encoding below: it guarantees that UTF-8 needs at most the 4 bytes of
    // its buffer and that the surrogate arithmetic gets a valid code point.
    if (codigo > kCodigoMaximo || (codigo >= 0xD800 && codigo <= 0xDFFF)) codigo = kUnicodeReplacement;
    // ASCII is appended as the same byte without asking for the code page, which covers the markup
    // characters and the "_" substitute.
    if (codigo < 0x80) {
        out += static_cast<char>(codigo);
        return;
    }
    const int32_t cp = GetProgramDefaultCodepage();
    if (cp == kCodepageUTF8) {
        char b[4];
        out.append(b, static_cast<size_t>(UTF8_Codifica(codigo, b)));
        return;
    }
    // Other code pages are reached through UTF-16: one unit, or a surrogate pair above 0xFFFF. For
    // 0x1F600 the offset is 0xF600, its upper bits give 0xD83D and its low ten bits 0xDE00.
    char16_t w[2];
    int n = 1;
    if (codigo > 0xFFFF) {
        w[0] = static_cast<char16_t>(0xD800 + ((codigo - 0x10000) >> 10));
        w[1] = static_cast<char16_t>(0xDC00 + ((codigo - 0x10000) & 0x3FF));
        n = 2;
    } else {
        w[0] = static_cast<char16_t>(codigo);
    }
    char b[16];
    const TGestorCodepages& g = Gestor_Codepages();
    // The first call, with no buffer, only asks for the size; the conversion runs only if the
    // result fits in b.
    if (g.De_UTF16(cp, w, n, nullptr, 0) <= static_cast<int>(sizeof b)) {
        int k = g.De_UTF16(cp, w, n, b, sizeof b);
        // The count is taken to include a terminator, hence k - 1 bytes are appended. A count of 1
        // or less means no character came out, and the code falls through to "?".
        if (k > 1) {
            out.append(b, static_cast<size_t>(k - 1));
            return;
        }
    }
    out += '?';
}

// Each pass works on the result of the previous one, so it can catch matches that only formed
// there. The number of passes is fixed, so long runs may not be fully reduced.
void Reemplaza(DString& t, const char* de, const char* a, int pasadas = 1) {
    for (int i = 0; i < pasadas; ++i)
        t.Sustituye(de, a);
}

// True when Html_A_Texto would leave the text as it is: no tag, reference, line break, tab, double
// blank, or blank at either end.
bool YaEsTextoPlano(const char* s, int n) {
    // Must stay first: the next line reads s[0] and s[n - 1].
    if (n == 0) return true;
    if (s[0] == ' ' || s[n - 1] == ' ') return false;
    for (int i = 0; i < n; ++i) {
        switch (s[i]) {
        case '<':
        case '&':
        case '\r':
        case '\n':
        case '\t':
            return false;
        case ' ':
            // Reading s[i + 1] stays inside the text, because a blank in the last position was
            // already rejected above.
            if (s[i + 1] == ' ') return false;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

// Replaces references in place. The result is built in a separate buffer because s, amp and i
// point into the text, which is therefore assigned only after the last read. Text without "&" is
// left untouched.
void Decodifica_Entidades_XML(DString& texto) {
    const char* s = texto.c_str();
    const int n = texto.strlen();
    const char* amp = static_cast<const char*>(std::memchr(s, '&', static_cast<size_t>(n)));
    if (!amp) return;
    std::string out;
    out.reserve(static_cast<size_t>(n));
    const char* fin = s + n;
    const char* i = s;
    while (amp) {
        const char* pc = static_cast<const char*>(std::memchr(amp + 1, ';', static_cast<size_t>(fin - amp - 1)));
        // An "&" with no ";" after it ends the decoding; the tail, "&" included, is copied as it
        // stands, so "a & b" is unchanged.
        if (!pc) break;
        out.append(i, static_cast<size_t>(amp - i));
        uint32_t codigo = CodigoDeReferencia(std::string_view(amp + 1, static_cast<size_t>(pc - amp - 1)));
        // Code 0 must not reach the buffer: the result is handed back through c_str(), and a zero
        // byte would cut the text there.
        if (codigo != 0) AnyadeCaracter(out, codigo);
        i = pc + 1;
        amp = static_cast<const char*>(std::memchr(i, '&', static_cast<size_t>(fin - i)));
    }
    out.append(i, static_cast<size_t>(fin - i));
    // Read before the assignment replaces the content, and put back afterwards unless it is 0.
    const int cp = texto.f_codepageC();
    texto = out.c_str();
    if (cp) texto.SetCodepage(cp);
}

// Order matters throughout: breaking tags become line breaks, the remaining tags are dropped,
// references are decoded, and blanks are tidied last. A null text stays null.
void Html_A_Texto(DString& texto) {
    if (texto.is_null()) return;
    if (YaEsTextoPlano(texto.c_str(), texto.strlen())) return;
    // Done before the tags are turned into "\n", so that CRLF pairs of the source count as blanks
    // while breaks that come from tags survive.
    Reemplaza(texto, "\r\n", " ");
    for (const char* salto : {"</h1>", "</h2>", "</h3>", "</h4>", "<br>", "<br/>", "<br />"})
        Reemplaza(texto, salto, "\n");
    Reemplaza(texto, "</p>", "\n\n");
    Reemplaza(texto, "</ p>", "\n\n");

    // Every other tag goes: the first "<" and the first ">" after it; a "<" without a later ">" stays
    // with the rest of the text.
    if (texto.strchr('<') >= 0) {
        // Taken only now, since the replacements above may have changed the buffer.
        const char* s = texto.c_str();
        const int n = texto.strlen();
        std::string out;
        out.reserve(static_cast<size_t>(n));
        int i = 0;
        while (i < n) {
            const char* lt = static_cast<const char*>(std::memchr(s + i, '<', static_cast<size_t>(n - i)));
            const char* gt =
                lt ? static_cast<const char*>(std::memchr(lt, '>', static_cast<size_t>(s + n - lt))) : nullptr;
            // Covers both a missing "<" and one without a ">"; the rest is copied after the loop.
            // For "a<b>c", lt is at 1 and gt at 3, so "a" is copied, i becomes 4 and the tail "c"
            // completes "ac".
            if (!gt) break;
            out.append(s + i, static_cast<size_t>(lt - (s + i)));
            i = static_cast<int>(gt - s) + 1;
        }
        out.append(s + i, static_cast<size_t>(n - i));
        const int cp = texto.f_codepageC();
        texto = out.c_str();
        if (cp) texto.SetCodepage(cp);
    }

    // Comes after the tag removal so that "&lt;b&gt;" ends up as the visible text "<b>" instead of
    // being stripped as a tag. It comes before the blank handling because references such as
    // "&#9;" can produce tabs and breaks.
    Decodifica_Entidades_XML(texto);
    texto.Sustituye('\t', ' ');
    Reemplaza(texto, "  ", " ", 2);
    Reemplaza(texto, "\r ", "");
    // Must precede the merging of breaks: "\n \n" first becomes "\n\n" and only then can shrink to
    // "\n".
    Reemplaza(texto, "\n ", "\n", 2);
    // The two breaks written for a paragraph end are also reduced here, so it finishes like a
    // "<br>".
    Reemplaza(texto, "\n\n", "\n", 3);
    texto.Saca_Espacios_Duplicados();
    // The ends are trimmed last because earlier steps expose blanks and breaks there: "<p>
    // Hola</p>" has become a blank, "Hola" and a line break by now.
    texto.Saca_Espacios_AntesDespues();
    texto.Saca_EspaciosTabs_AntesDespues();
    texto.Saca_Returns_AntesDespues();
}
