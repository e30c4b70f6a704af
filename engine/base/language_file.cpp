// Reading the language file "idioma.def": UTF-16 lines, the languages section, the numbered sections
// and their entries. Called by TIdiomaDef::Lee (language.cpp) when the cache does not match.
//
// The file (UTF-16LE, byte-order mark FF FE), as lines; ';' starts a comment unless written "\;":
//
//   [Idiomas]                         title of the languages section
//   English|en|65001|1|0|<layouts>    per language: name | short name | code page | enabled | right to left
//   ...                               | keyboard layouts (the rest, '|' included)
//   FINIDIOMA
//   [DezorOZI]                        each further section, in the order the sections are registered
//   numero=400                        its number of entries
//   0=                                an entry: optional label line,
//   "Text in language 0"              one quoted text per language ("VOID" or missing: language 0's),
//   "Texto en el idioma 1"            a backslash inside a text is a line break,
//   FINIDIOMA                         the end of the entry (at most 33 texts)
#include <cstring>
#include <string>
#include <vector>

#include "base/dstring_internal.h"
#include "base/language.h"
#include "base/vectors.h"

namespace {

constexpr int32_t kBytesBloque = 32768;    // read-ahead of the file
constexpr int kMaxTextosEntrada = 34;      // texts in an entry that mean its FINIDIOMA is missing
constexpr int kLineasContexto = 7;         // lines of the file quoted after a missing-quotes error
constexpr int kMaxEntradasSeccion = 65535; // entries of a section (the cache counts them in 16 bits)
constexpr char16_t kBomUnidad = 0xFEFF;    // byte-order mark as read
constexpr char16_t kBomInvertida = 0xFFFE; // byte-order mark of the other byte order
constexpr const char* kFinEntrada = "FINIDIOMA";
constexpr int kMaxUnidadesAscii = 512; // lines shorter than this may be copied without the conversion

[[noreturn]] void Lanza(const DString& text) {
    throw DString(text);
}

bool EntreComillas(const DString& s) {
    int n = s.strlen();
    return n >= 2 && s[0] == '"' && s[n - 1] == '"';
}

// Removes one enclosing pair of double quotes, blanks inside kept.
void QuitaComillas(DString& s) {
    if (!EntreComillas(s)) return;
    s.SkipLasts(1);
    s.SkipFirsts(1);
}

bool SoloDigitos(const DString& s) {
    if (s.IsEmpty()) return false;
    for (const char* p = s.c_str(); *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// A line of ASCII units into a UTF-8 text byte for byte, which is what the conversion gives, without its buffers:
// nearly every line of the language file is ASCII. False, the text unchanged, for any other line or code page.
bool CopiaAscii(DString& line, const char16_t* w, int n) {
    if (n <= 0 || n >= kMaxUnidadesAscii || dstring_detail::EffectiveCodepage(line.GetCodepage()) != CP_UTF8_ORVAN)
        return false;
    char bytes[kMaxUnidadesAscii];
    for (int i = 0; i < n; ++i) {
        if (w[i] == 0 || w[i] >= 0x80) return false;
        bytes[i] = static_cast<char>(w[i]);
    }
    bytes[n] = 0;
    line = bytes;
    return true;
}

DString NuevoTexto(int cp) {
    DString s;
    s.SetCodepage(cp);
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TFicheroIdioma

TFicheroIdioma::TFicheroIdioma() : buffer(new char16_t[kMaxUnidadesLinea]), bloque(new uint8_t[kBytesBloque]) {
    separador = 0;
    separadores = "";
}

TFicheroIdioma::~TFicheroIdioma() = default;

bool TFicheroIdioma::Abre(const TStringNomFitx& path, DString& error) {
    utf16 = false;
    fin = false;
    bloque_pos = bloque_fin = 0;
    hay_devuelta = false;
    lineas_leidas = 0;
    if (!TFicheroZVK::Abre(path, kLee | kBinario)) {
        error = "File idioma.def not found!";
        error << path.c_str();
        return false;
    }
    uint8_t bom[2] = {0, 0};
    int32_t n = 0;
    LeeTokenBin(bom, 2, nullptr, 0, &n);
    if (n != 2 || bom[0] != 0xFF || bom[1] != 0xFE) {
        Cierra();
        error = "File idioma.def should be in unicode format";
        return false;
    }
    utf16 = true;
    return true;
}

bool TFicheroIdioma::LeeUnidad(char16_t& u) {
    if (bloque_fin - bloque_pos < 2) {
        if (fin) return false;
        int32_t queda = bloque_fin - bloque_pos; // an odd byte waiting for its pair
        if (queda > 0) bloque[0] = bloque[bloque_pos];
        int32_t n = 0;
        LeeTokenBin(bloque.get() + queda, kBytesBloque - queda, nullptr, 0, &n);
        if (n <= 0) fin = true;
        bloque_pos = 0;
        bloque_fin = queda + (n > 0 ? n : 0);
        if (bloque_fin < 2) {
            fin = true;
            return false;
        }
    }
    u = static_cast<char16_t>(bloque[bloque_pos] | (bloque[bloque_pos + 1] << 8));
    bloque_pos += 2;
    return true;
}

void TFicheroIdioma::Unget(const char* line) {
    devuelta = line;
    hay_devuelta = true;
}

bool TFicheroIdioma::Lee_Linea(DString& line, bool void_empty) {
    if (hay_devuelta) {
        hay_devuelta = false;
        int cp = line.GetCodepage();
        line = devuelta;
        line.SetCodepage(cp);
        ++lineas_leidas;
        return true;
    }
    for (;;) {
        char16_t u = 0;
        bool hay = false;
        while ((hay = LeeUnidad(u))) {
            if (u == kBomUnidad || u == kBomInvertida || u == '\t' || u == '\r' || u == '\n' || u == ' ') continue;
            break;
        }
        if (!hay) {
            line.Vacia();
            return false;
        }
        int n = 0;
        bool tras_barra = false; // the unit before was a backslash
        for (;;) {
            if (u == kBomUnidad || u == kBomInvertida) {
                // skipped wherever it stands
            } else if (u == '\r' || u == '\n' || u == 0) {
                break;
            } else if (u == ';') {
                if (!tras_barra) {
                    while (LeeUnidad(u) && u != '\r' && u != '\n') {
                    }
                    break;
                }
                if (n > 0 && buffer[n - 1] == '\\') buffer[n - 1] = ';';
                tras_barra = false;
            } else {
                if (n < kMaxUnidadesLinea - 1) buffer[n++] = u;
                tras_barra = u == '\\';
            }
            if (!LeeUnidad(u)) break;
        }
        if (n == 0) continue;
        if (!CopiaAscii(line, buffer.get(), n)) line.Lee_Unicode(buffer.get(), n);
        int len = line.strlen();
        if (buffer[n - 1] == '"' && len > 0 && line[len - 1] != '"') line[len - 1] = '"';
        line.Saca_EspaciosTabs_AntesDespues();
        if (line.is_null()) continue;
        if (void_empty && line == "VOID") line.Vacia();
        ++lineas_leidas;
        return true;
    }
}

TFicheroIdioma& TFicheroIdioma::operator>>(DString& line) {
    // No separators: the whole line is one token.
    Lee_Linea(line, true);
    return *this;
}

void TFicheroIdioma::Lee_Texto(DString& text, int language) {
    const int cp = GetProgramDefaultCodepage();
    DString line = NuevoTexto(cp);
    Lee_Linea(line);
    // The first text of the entry stands in for a missing one (an entry without texts has none).
    DString fallback = NuevoTexto(cp);
    if (line != kFinEntrada) fallback = line;
    DString result = NuevoTexto(cp);
    for (int i = 0;;) {
        if (line == kFinEntrada) break;
        if (EntreComillas(line)) {
            QuitaComillas(line);
        } else if (!line.IsEmpty()) {
            DString e("Error en IDIOMA.DEF: Linea ");
            e << lineas_leidas << " '" << line << "' deberia tener comillas. Falta el FINIDIOMA?\r\n\r\n";
            DString next = NuevoTexto(cp);
            for (int k = 0; k < kLineasContexto && Lee_Linea(next, false); ++k) {
                if (k > 0) e << "\r\n";
                e << next;
            }
            Lanza(e);
        }
        if (i == language) result = line;
        if (++i >= kMaxTextosEntrada) Lanza("Error en IDIOMA: No hay FINIDIOMA");
        if (!Lee_Linea(line)) line.Vacia();
    }
    if (result.IsEmpty()) result = fallback;
    QuitaComillas(result);
    text = result;
    text.SetCodepage(cp);
}

// ---------------------------------------------------------------------------------------------------
// Entries and sections

void TIdiomaLinea::Lee(TFicheroIdioma& file, int language) {
    DString line = NuevoTexto(GetProgramDefaultCodepage());
    file.Lee_Linea(line);
    if (EntreComillas(line)) {
        file.Unget(line.c_str());
    } else if (line[0] == '=') {
        // The label is consumed; one that begins with '=' has nothing before its '='.
        Lanza("Error, en IDIOMA, linea '' NO deberia tener un = ");
    }
    file.Lee_Texto(texto, language);
    texto.Sustituye("\\", "\r\n");
}

void TIdiomaSeccion::Lee_Titulo(TFicheroIdioma& file) {
    DString line;
    file.Lee_Linea(line);
    int cierre = line.strchr(']');
    if (line[0] == '[' && cierre >= 0) {
        line = line.SubString(0, cierre + 1);
        line.Saca_Corchetes();
        if (line == nombre) return;
    }
    DString e("Error, en IDIOMA, linea '");
    e << line << "' Deberia ser [" << nombre << "]";
    Lanza(e);
}

void TIdiomaSeccion::Lee(TFicheroIdioma& file, int language, bool first) {
    Lee_Titulo(file);
    DString line;
    file.Lee_Linea(line);
    VectorS<DString> words;
    line.CDString::Separa_En_Palabras_SinEspacios("=", words, 2, 0);
    DString e("Error, en IDIOMA, linea '");
    e << line << "' Deberia ser 'numero='";
    if (words.Count() < 1 || *words[words.Base()] != "numero") Lanza(e);
    if (words.Count() != 2) Lanza("Error en IDIOMA.DEF, numero= VACIO! ");
    const DString& count_text = *words[words.Base() + 1];
    const int n = count_text.atoi();
    if (!SoloDigitos(count_text) || n < 0 || n > kMaxEntradasSeccion) Lanza(e);
    if (lineas.Count() == 0 && n > 0) lineas.Reserve(n, true);
    while (lineas.Count() < n) {
        lineas.AppendNew();
        if (!first) Lanza("Error, primer = false !!!!!!! ");
    }
    for (int i = 0; i < lineas.Count(); ++i)
        lineas[i]->Lee(file, language);
}

void TIdiomaIdiomas::Lee(TFicheroIdioma& file, int language, bool /*first*/) {
    nombre_corto = "eng";
    teclados.Vacia();
    teclados_utf16.reset();
    derecha_a_izquierda = false;
    codepage = codepage_forzada;
    SetProgramDefaultCodepage(codepage_forzada);
    Lee_Titulo(file);
    lineas.Vacia();
    DString line;
    for (int i = 0;; ++i) {
        line.SetCodepage(CP_UTF8_ORVAN);
        if (!file.Lee_Linea(line) || line == kFinEntrada) break;
        QuitaComillas(line);
        // Split by hand: a '|' inside the layouts belongs to them, quotes mean nothing here.
        std::string s = line.c_str();
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t bar; (bar = s.find('|', from)) != std::string::npos; from = bar + 1)
            fields.push_back(s.substr(from, bar - from));
        fields.push_back(s.substr(from));
        if (fields.size() < 2) Lanza("Error en IDIOMA.DEF, seccion inicial de Idiomas, falta |");
        TIdiomaLinea* l = lineas.AppendNew();
        l->Set(fields[0].c_str());
        l->d_str().SetCodepage(CP_UTF8_ORVAN);
        if (fields.size() > 3 && DString(fields[3].c_str()).atoi() == 0) l->d_str().Vacia();
        if (i != language) continue;
        nombre_corto = fields[1].c_str();
        if (fields.size() > 2 && codepage_forzada == 0) {
            codepage = DString(fields[2].c_str()).atoi();
            SetProgramDefaultCodepage(codepage);
        }
        if (fields.size() > 4) derecha_a_izquierda = DString(fields[4].c_str()).atoi() != 0;
        std::string layouts;
        for (size_t f = 5; f < fields.size(); ++f) {
            if (f > 5) layouts += '|';
            layouts += fields[f];
        }
        teclados = layouts.c_str();
        teclados.SetCodepage(CP_UTF8_ORVAN);
    }
}
