// The XML reader: a hand-written, lenient tokenizer over a buffered file or a text in memory, building
// TItemXML trees or, with the streaming callbacks set, handing claimed elements to the caller.
//
// What this reader accepts (deliberately lenient, as the files met in the field are):
//   "<!--" ... "-->"   comments are skipped whole: one ends at its first "-->", whatever ">",
//                      quotes or "--" stand before it; text runs on both sides join as one run
//   "<!" ... ">"       DOCTYPE and the like are skipped by counting "<!" and ">" in tag tokens
//   "<![CDATA[" "]]>"  the text between, entity-decoded like any text
//   text runs          between child elements each run replaces the previous one: an element keeps
//                      its last run (whitespace before the end tag included); ">" and "/" in a run
//                      are ordinary characters, as XML has them ("5 > 3", "/usr/bin")
//   attributes         name=value with the value in double or single quotes; blanks around "=" are
//                      accepted; they become child nodes flagged as attributes
//   end tags           the name compared ignoring case
// Texts are converted from the document's code page (its declared encoding) to the program default,
// then entity-decoded. Nesting deeper than TParserXML::kProfundidadMax and single tokens longer than
// TParserXML::kTokenMax bytes are refused with a format error.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/buffered_file.h"
#include "base/codepages.h"
#include "base/file_name.h"
#include "base/progress_monitor.h"
#include "base/string_format.h"
#include "base/tree_arena.h"
#include "base/xml.h"

namespace {

constexpr int kFin = -1;                // no more characters
constexpr int kCaracterFin = 255;       // the character reported in the end-of-file message at the end
constexpr int32_t kBloque = 64 * 1024;  // bytes read at once
constexpr int32_t kHistoria = 16;       // bytes kept before the read position to push characters back
constexpr int32_t kPrimeraLectura = 64; // first read-ahead on a caller's file; doubles up to kBloque
constexpr int64_t kPasoMonitor = 4096;  // bytes between two progress reports and cancel checks
constexpr size_t kNodosLibres = 64;     // nodes kept for reuse while streaming
// Documents from this size on are read into a tree arena (base/tree_arena.h); smaller trees keep to
// the heap, so that a small tree kept for long holds no arena chunk.
constexpr int64_t kArbolGrande = 1 << 20;

std::atomic<const char*> g_texto_cancelado{"Operacion Cancelada"};
std::atomic<const char*> g_texto_fin{"File end found before reading finished. %s file corrupt."};
std::atomic<const char*> g_texto_formato{"xml file is not correctly formatted (Err%i). %s"};

// Fills a message format without printf: "%i" or "%d" takes the number, "%s" the text, "%%" is a
// percent sign; any other "%" stays as it is. Translated formats are thereby never a hazard.
void Formatea(DString& out, const char* formato, int numero, const char* texto) {
    std::string r;
    for (const char* p = formato ? formato : ""; *p; ++p) {
        if (p[0] == '%' && (p[1] == 'i' || p[1] == 'd')) {
            r += std::to_string(numero);
            ++p;
        } else if (p[0] == '%' && p[1] == 's') {
            r += texto;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            r += '%';
            ++p;
        } else {
            r += *p;
        }
    }
    out = r.c_str();
}

inline bool EsBlanco(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Characters that end the plain stretch of a run; the character-by-character path decides on them.
struct TParadas {
    bool p[256] = {};
    constexpr TParadas(const char* s) {
        p[0] = true;
        for (; *s; ++s)
            p[static_cast<unsigned char>(*s)] = true;
    }
};
constexpr TParadas kParaTexto("<?");
constexpr TParadas kParaEtiqueta("<>?\"' \t\r\n/");
constexpr TParadas kParaComillas("\"");
constexpr TParadas kParaApostrofe("'");
constexpr TParadas kParaCData(">");
constexpr TParadas kParaComentario("->");

// Comentario: a whole comment, skipped; its token has no text.
enum class TTipoToken : uint8_t { Texto, Abre, AbreDecl, AbreExcl, Cierra, Barra, CierraDecl, Comentario };

struct TToken {
    TTipoToken tipo = TTipoToken::Texto;
    std::string texto;
};

bool SoloBlancos(const std::string& s) {
    for (char c : s)
        if (!EsBlanco(static_cast<unsigned char>(c))) return false;
    return true;
}

// A name read into a node: while a tree is built, into a block of the reading's arena.
void PonNombre(DString& destino, const std::string& nombre) {
    TreeArena* arena = TreeArena::Current();
    if (arena && destino.clentot() == 0 && !nombre.empty() &&
        arena->AsignaTexto(destino, nombre.data(), static_cast<int32_t>(nombre.size())))
        return;
    // As an assignment of the text, with the length already known.
    if (nombre.empty()) {
        destino.Vacia();
        return;
    }
    std::memcpy(destino.pchar(static_cast<int32_t>(nombre.size()), true), nombre.data(), nombre.size());
}

// The program default code page as a number to compare with.
bool HayQueConvertir(int32_t cp) {
    if (cp <= 0 || cp == CP_PROGRAM_DEFAULT) return false;
    return cp != GetProgramDefaultCodepage();
}

} // namespace

// The characters of one reading: a text in memory, the reader's own file read in blocks, or a
// caller's file read ahead through fgetc and given back (Unget) when the reading ends, so that the
// caller's file stands just after what was read. Also holds the reading's scratch tokens, the
// error text and the attached monitor. Lives on the stack of one reading.
class TFuenteXML {
public:
    // Over n bytes in memory (not copied), followed by a zero byte.
    TFuenteXML(const char* datos, int32_t n, DString* err) : error(err) {
        lo = cur = datos;
        fin = datos + n;
        pos_fin = n;
        agotado = true;
    }
    // Over a file; propio: the file is the reader's and may be read in blocks with no give-back.
    TFuenteXML(TFicheroZVK& f, bool es_propio, DString* err) : error(err), fichero(&f), propio(es_propio) {
        nombre = f.NomOriginal().nom_total();
        // One byte more for the zero that stands after the characters read (see Tramo).
        buffer.resize(static_cast<size_t>(kHistoria + kBloque + 1));
        lo = cur = fin = buffer.data();
        buffer[0] = 0;
        pos_fin = f.PosActual64();
    }
    ~TFuenteXML() {
        for (TItemXML* n : libres)
            delete n;
        if (!fichero || propio) return;
        for (const char* p = fin; p > cur;)
            fichero->Unget(*--p);
        for (char c : pend)
            fichero->Unget(c);
    }
    TFuenteXML(const TFuenteXML&) = delete;
    TFuenteXML& operator=(const TFuenteXML&) = delete;

    // One raw character (0-255) or kFin.
    int Lee() {
        if (!pend.empty()) {
            auto c = static_cast<unsigned char>(pend.back());
            pend.pop_back();
            return c;
        }
        if (cur == fin && !Recarga()) return kFin;
        return static_cast<unsigned char>(*cur++);
    }
    // One character in tag mode: a run of blanks comes as one space.
    int LeeCaracterEtiqueta() {
        int c = Lee();
        if (!EsBlanco(c)) return c;
        do
            c = Lee();
        while (EsBlanco(c));
        if (c != kFin) Devuelve(static_cast<char>(c));
        return ' ';
    }
    void Devuelve(char c) {
        if (pend.empty() && cur > lo && cur[-1] == c) [[likely]]
            --cur;
        else
            pend.push_back(c);
    }
    // The next character without taking it, when it stands in the buffer; kFin otherwise (nothing
    // known: pushed-back characters wait, or the buffer is used up).
    int Mira() const { return pend.empty() && cur < fin ? static_cast<unsigned char>(*cur) : kFin; }
    // The plain stretch at the read position up to the first stop character (nothing while pushed-back
    // characters wait), appended to t.
    void Tramo(const TParadas& paradas, std::string& t) {
        if (!pend.empty()) return;
        for (;;) {
            const char* p = Parada(paradas, cur);
            t.append(cur, static_cast<size_t>(p - cur));
            cur = p;
            if (p < fin || t.size() > static_cast<size_t>(TParserXML::kTokenMax) || !Recarga()) return;
        }
    }
    // Skips the plain stretch at the read position up to the first stop character (nothing while
    // pushed-back characters wait); true when it skipped any.
    bool Salta(const TParadas& paradas) {
        if (!pend.empty()) return false;
        bool salto = false;
        for (;;) {
            const char* p = Parada(paradas, cur);
            salto |= p != cur;
            cur = p;
            if (p < fin || !Recarga()) return salto;
        }
    }
    // A node for a child element: one that streaming handed back, or a new one.
    std::unique_ptr<TItemXML> NuevoNodo(const std::string& nombre) {
        if (libres.empty()) {
            auto n = std::make_unique<TItemXML>();
            PonNombre(n->nom, nombre);
            return n;
        }
        std::unique_ptr<TItemXML> n(libres.back());
        libres.pop_back();
        PonNombre(n->nom, nombre);
        return n;
    }
    // Keeps a node that streaming is done with, and its text buffers, for the next child element.
    void Recicla(std::unique_ptr<TItemXML> n) {
        if (libres.size() >= kNodosLibres) return;
        delete n->items;
        n->items = nullptr;
        n->valor.Vacia();
        n->atributo = true;
        n->declaracion = false;
        n->de_atributo = false;
        n->user_data = 0;
        libres.push_back(n.release());
    }
    // Bytes still to read: those of the text, or of the file from the read position.
    int64_t Restante() const {
        if (!fichero) return fin - cur;
        return fichero->FileSize64() - fichero->PosActual64() + (fin - cur);
    }
    // Position in the file (or text) of the next character.
    int64_t Posicion() const { return pos_fin - (fin - cur) - static_cast<int64_t>(pend.size()); }

    DString* error = nullptr;
    DString nombre;
    TMonitorProc* monitor = nullptr;
    int64_t proximo_aviso = 0;
    TToken tok;
    TToken tok2;
    std::deque<std::string> corridas; // the pending last text run of each open element, by depth
    TItemXML atributo_temporal;       // handed to the streaming callback for each attribute

private:
    bool Recarga();
    int32_t LeeBloque(char* destino, int32_t maximo);
    // The first stop character at or after p, or fin. The zero byte at fin is a stop of every table,
    // so the scan needs no bound of its own; a zero inside the characters stops it early, and the
    // caller's character-by-character path reports it.
    static const char* Parada(const TParadas& paradas, const char* p) {
        for (;;) {
            if (paradas.p[static_cast<unsigned char>(p[0])]) return p;
            if (paradas.p[static_cast<unsigned char>(p[1])]) return p + 1;
            if (paradas.p[static_cast<unsigned char>(p[2])]) return p + 2;
            if (paradas.p[static_cast<unsigned char>(p[3])]) return p + 3;
            p += 4;
        }
    }

    TFicheroZVK* fichero = nullptr;
    bool propio = false;
    bool agotado = false;
    int32_t lectura = kPrimeraLectura;
    std::vector<char> buffer;
    const char* lo = nullptr;      // oldest character still in the buffer
    const char* cur = nullptr;     // next character
    const char* fin = nullptr;     // end of the characters read
    int64_t pos_fin = 0;           // file position of fin
    std::string pend;              // pushed-back characters that are not in the buffer; the next at the end
    std::vector<TItemXML*> libres; // nodes to reuse, owned
};

bool TFuenteXML::Recarga() {
    if (agotado || !fichero) return false;
    // Keep a few characters before the position so that a character just read can be pushed back.
    const int32_t guarda = static_cast<int32_t>(std::min<ptrdiff_t>(kHistoria, cur - lo));
    char* base = buffer.data();
    std::memmove(base, cur - guarda, static_cast<size_t>(guarda));
    lo = base;
    cur = base + guarda;
    int32_t n = LeeBloque(base + guarda, kBloque);
    if (n <= 0) {
        agotado = true;
        fin = cur;
        base[guarda] = 0;
        return false;
    }
    fin = cur + n;
    base[guarda + n] = 0;
    pos_fin += n;
    return true;
}

int32_t TFuenteXML::LeeBloque(char* destino, int32_t maximo) {
    if (propio) {
        const int64_t queda = fichero->FileSize64() - fichero->PosActual64();
        if (queda > 0) {
            const auto k = static_cast<int32_t>(std::min<int64_t>(queda, maximo));
            int32_t leidos = 0;
            if (fichero->LeeTokenBin(destino, k, nullptr, 0, &leidos) && leidos == 0) leidos = k;
            if (leidos > 0) return leidos;
        }
    } else {
        // A caller's file: read ahead little at first, as a caller may read one small element.
        maximo = std::min(maximo, lectura);
        lectura = std::min(lectura * 2, kBloque);
    }
    int32_t i = 0;
    for (; i < maximo; ++i) {
        char c = fichero->fgetc();
        if (c == 0 && fichero->eof()) break;
        destino[i] = c;
    }
    return i;
}

namespace {

bool FallaFormato(TFuenteXML& f, int numero) {
    if (f.error) Formatea(*f.error, g_texto_formato.load(), numero, f.nombre.c_str());
    return false;
}

bool FallaFin(TFuenteXML& f, int c) {
    if (f.error) {
        Formatea(*f.error, g_texto_fin.load(), 0, f.nombre.c_str());
        *f.error << " c=" << (c == kFin ? kCaracterFin : c);
    }
    return false;
}

// A document too large for the memory left: a clear failure instead of an exception.
bool FallaMemoria(TFuenteXML& f) {
    if (f.error) {
        *f.error = "Not enough memory to read the xml file ";
        *f.error << f.nombre;
    }
    return false;
}

bool FallaCancelado(TFuenteXML& f) {
    if (f.error) *f.error = g_texto_cancelado.load();
    return false;
}

// The rest of a run whose first character c0 is in t. Ends before "<", "?>", before ">", a blank or
// "/" in tag mode, or after the closing quote of a quoted stretch in tag mode.
bool LeeTramo(TFuenteXML& f, bool etiqueta, std::string& t) {
    char comilla = 0;
    if (etiqueta && t[0] == '"') comilla = '"';
    for (;;) {
        const TParadas& paradas = comilla == '"'    ? kParaComillas
                                  : comilla == '\'' ? kParaApostrofe
                                  : etiqueta        ? kParaEtiqueta
                                                    : kParaTexto;
        f.Tramo(paradas, t);
        if (t.size() > static_cast<size_t>(TParserXML::kTokenMax))
            return FallaFormato(f, TParserXML::kErrDemasiadoLargo);
        if (!comilla) {
            // The usual ends of a run, left in place without reading and pushing them back: "<", and in
            // tag mode ">", "/" or a blank.
            const int m = f.Mira();
            if (m == '<' || (etiqueta && (m == '>' || m == '/' || EsBlanco(m)))) return true;
        }
        const int c = comilla || !etiqueta ? f.Lee() : f.LeeCaracterEtiqueta();
        if (c == kFin || c == 0) return FallaFin(f, c);
        const char ch = static_cast<char>(c);
        if (comilla) {
            t += ch;
            if (ch == comilla) return true;
            continue;
        }
        if (etiqueta && ch == '"') {
            comilla = '"';
            t += ch;
            continue;
        }
        // A value in single quotes directly after "=" is quoted like one in double quotes, so that
        // its blanks stay in it.
        if (etiqueta && ch == '\'' && !t.empty() && t.back() == '=') {
            comilla = '\'';
            t += ch;
            continue;
        }
        if (ch == '<' || (etiqueta && ch == '>')) {
            f.Devuelve(ch);
            return true;
        }
        if (ch == '?') {
            const int d = f.Lee();
            if (d == '>') {
                f.Devuelve('>');
                f.Devuelve('?');
                return true;
            }
            // A question mark ending a text (as in "Where?</name>") stays in it.
            t += '?';
            if (d == '<') {
                f.Devuelve('<');
                return true;
            }
            if (d != kFin) f.Devuelve(static_cast<char>(d));
            continue;
        }
        if (etiqueta && (ch == ' ' || ch == '/')) {
            f.Devuelve(ch);
            return true;
        }
        t += ch;
    }
}

// Raw characters up to and including the first "]]>", after the "[" in t.
bool LeeHastaFinCData(TFuenteXML& f, std::string& t) {
    for (;;) {
        f.Tramo(kParaCData, t);
        if (t.size() > static_cast<size_t>(TParserXML::kTokenMax))
            return FallaFormato(f, TParserXML::kErrDemasiadoLargo);
        const int c = f.Lee();
        if (c == kFin || c == 0) return FallaFin(f, c);
        t += static_cast<char>(c);
        if (c == '>' && t.size() >= 3 && t.compare(t.size() - 3, 3, "]]>") == 0) return true;
    }
}

// Skips a comment after its "<!--": raw characters up to and including the first "-->". The end of
// the text, or a NUL, before it is the end-of-file error.
bool SaltaComentario(TFuenteXML& f) {
    int guiones = 0; // "-" just read in a row
    for (;;) {
        if (f.Salta(kParaComentario)) guiones = 0;
        const int c = f.Lee();
        if (c == kFin || c == 0) return FallaFin(f, c);
        if (c == '-')
            ++guiones;
        else if (c == '>' && guiones >= 2)
            return true;
        else
            guiones = 0;
    }
}

// A markup token: its kind and its text, written character by character.
void Marca(TToken& tok, TTipoToken tipo, const char* texto) {
    tok.tipo = tipo;
    tok.texto.clear();
    for (const char* p = texto; *p; ++p)
        tok.texto.push_back(*p);
}

// One token in text mode or tag mode.
bool Lee_Token(TFuenteXML& f, bool etiqueta, TToken& tok) {
    tok.texto.clear();
    tok.tipo = TTipoToken::Texto;
    if (f.monitor) {
        const int64_t pos = f.Posicion();
        if (pos >= f.proximo_aviso) {
            f.proximo_aviso = pos + kPasoMonitor;
            f.monitor->SetNpasos(pos);
            if (f.monitor->HayStop()) return FallaCancelado(f);
        }
    }
    int c = etiqueta ? f.LeeCaracterEtiqueta() : f.Lee();
    while (etiqueta && c == ' ')
        c = f.LeeCaracterEtiqueta();
    if (c == kFin || c == 0) return FallaFin(f, c);
    switch (c) {
    case '<': {
        const int n = f.LeeCaracterEtiqueta();
        if (n == '!') {
            const int p = f.LeeCaracterEtiqueta();
            if (p == '[') {
                tok.texto.clear();
                tok.texto.push_back('[');
                if (!LeeHastaFinCData(f, tok.texto)) return false;
                static constexpr char kCData[] = "[CDATA[";
                constexpr size_t kLargoCData = sizeof kCData - 1;
                if (tok.texto.compare(0, kLargoCData, kCData) == 0)
                    tok.texto = tok.texto.substr(kLargoCData, tok.texto.size() - kLargoCData - 3);
                return true;
            }
            if (p == '-') {
                const int q = f.Lee();
                if (q == '-') {
                    Marca(tok, TTipoToken::Comentario, "");
                    return SaltaComentario(f);
                }
                if (q != kFin) f.Devuelve(static_cast<char>(q));
            }
            if (p != kFin) f.Devuelve(static_cast<char>(p));
            Marca(tok, TTipoToken::AbreExcl, "<!");
            return true;
        }
        if (n == '?') {
            Marca(tok, TTipoToken::AbreDecl, "<?");
            return true;
        }
        if (n != kFin) f.Devuelve(static_cast<char>(n));
        Marca(tok, TTipoToken::Abre, "<");
        return true;
    }
    case '>':
        // Outside tags a ">" is character data and begins a run.
        if (!etiqueta) break;
        Marca(tok, TTipoToken::Cierra, ">");
        return true;
    case '/':
        // Outside tags a "/" is character data too ("/usr/bin").
        if (!etiqueta) break;
        Marca(tok, TTipoToken::Barra, "/");
        return true;
    case '?': {
        const int d = f.Lee();
        if (d == '>') {
            Marca(tok, TTipoToken::CierraDecl, "?>");
            return true;
        }
        if (d != kFin) f.Devuelve(static_cast<char>(d));
        break;
    }
    default:
        break;
    }
    tok.texto += static_cast<char>(c);
    return LeeTramo(f, etiqueta, tok.texto);
}

// "/", ">" or a lone double quote cannot name an element.
bool NombreValido(const TToken& t) {
    return t.tipo != TTipoToken::Barra && t.tipo != TTipoToken::Cierra && t.texto != "\"";
}

// s without the blanks and tabs at both ends.
std::string_view Recortado(std::string_view s) {
    size_t a = 0;
    size_t z = s.size();
    while (a < z && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (z > a && (s[z - 1] == ' ' || s[z - 1] == '\t'))
        --z;
    return s.substr(a, z - a);
}

// Splits "name=value" with the value in double or single quotes; 0 or the error number.
int SeparaAtributo(const std::string& a, std::string& nombre, std::string& valor) {
    const size_t igual = a.find('=');
    if (igual == std::string::npos) return TParserXML::kErrAtributoSinIgual;
    const std::string_view v = Recortado(std::string_view(a).substr(igual + 1));
    const size_t n = v.size();
    if (n < 2 || !((v[0] == '"' && v[n - 1] == '"') || (v[0] == '\'' && v[n - 1] == '\'')))
        return TParserXML::kErrAtributoSinComillas;
    valor.assign(v.data() + 1, n - 2);
    nombre.assign(Recortado(std::string_view(a).substr(0, igual)));
    return 0;
}

} // namespace

void Pon_Textos_Error_XML(const char* cancelado, const char* fin_fichero, const char* formato) {
    if (cancelado) g_texto_cancelado = cancelado;
    if (fin_fichero) g_texto_fin = fin_fichero;
    if (formato) g_texto_formato = formato;
}

void TParserXML::PonTexto(DString& destino, const char* texto, int32_t n, bool decodifica) {
    if (n <= 0) {
        destino.Vacia();
        return;
    }
    // While a tree is built, a node's first text goes into a block of the reading's arena.
    TreeArena* arena = TreeArena::Current();
    if (!arena || destino.clentot() != 0 || !arena->AsignaTexto(destino, texto, n))
        std::memcpy(destino.pchar(n, true), texto, static_cast<size_t>(n));
    destino.SetCodepage(CP_PROGRAM_DEFAULT);
    // Converted before decoding, so that the characters the references give are not converted twice.
    if (HayQueConvertir(codepage)) {
        destino.SetCodepage(codepage);
        destino.ChangeCodepage(GetProgramDefaultCodepage());
    }
    if (decodifica && std::memchr(texto, '&', static_cast<size_t>(n))) Decodifica_Entidades_XML(destino);
}

void TParserXML::Lee_Encoding(const TItemXML& decl) {
    for (int i = 0; i < decl.Numero_Items(); ++i) {
        if (!decl.Existe_Item(i)) continue;
        const TItemXML& h = decl.Item(i);
        if (h.nom == "encoding") {
            codepage = TGestorCodepages::Codepage_De_Nombre(h.valor.c_str());
            return;
        }
    }
}

bool TParserXML::Salta_Declaracion(TFuenteXML& f) {
    int nivel = 1;
    for (;;) {
        if (!Lee_Token(f, true, f.tok2)) return false;
        switch (f.tok2.tipo) {
        case TTipoToken::AbreExcl:
            ++nivel;
            break;
        case TTipoToken::Cierra:
        case TTipoToken::CierraDecl:
            if (--nivel == 0) return true;
            break;
        default:
            break;
        }
    }
}

bool TParserXML::LeeAtributo(TFuenteXML& f, TItemXML& nodo) {
    std::string& a = f.tok.texto;
    std::string nombre;
    std::string valor;
    int err = SeparaAtributo(a, nombre, valor);
    if (err) {
        // The "=" or the value may stand in the next tokens ("name = value", "name= value").
        if (!Lee_Token(f, true, f.tok2)) return false;
        a += f.tok2.texto;
        if (f.tok2.tipo == TTipoToken::Texto && f.tok2.texto == "=") {
            if (!Lee_Token(f, true, f.tok2)) return false;
            a += f.tok2.texto;
        }
        err = SeparaAtributo(a, nombre, valor);
        if (err) return FallaFormato(f, err);
    }
    const bool al_callback = inicio_elemento && nodo.user_data;
    std::unique_ptr<TItemXML> nuevo;
    TItemXML* at = &f.atributo_temporal;
    if (!al_callback) {
        nuevo = std::make_unique<TItemXML>();
        at = nuevo.get();
    }
    PonNombre(at->nom, nombre);
    // Html_A_Texto decodes the references itself, after removing tags: "&lt;b&gt;" stays text.
    PonTexto(at->valor, valor.data(), static_cast<int32_t>(valor.size()), false);
    Html_A_Texto(at->valor);
    at->de_atributo = true;
    if (al_callback) {
        bool mantener = true;
        if (elemento_completo) elemento_completo(contexto, nodo.user_data, at, &mantener, -1, -1);
        // The temporary node is the reader's whatever the callback answered: reset it for the next.
        delete at->items;
        at->items = nullptr;
        at->atributo = true;
        at->declaracion = false;
        at->user_data = 0;
    } else {
        nodo.Anyade_Hijo(nuevo.release());
    }
    return true;
}

bool TParserXML::LeeCabecera(TFuenteXML& f, TItemXML& nodo, int32_t user_padre, bool& vacio, bool declaracion) {
    vacio = false;
    nodo.declaracion = declaracion;
    if (inicio_elemento) nodo.user_data = inicio_elemento(contexto, user_padre, &nodo);
    for (;;) {
        if (!Lee_Token(f, true, f.tok)) return false;
        switch (f.tok.tipo) {
        case TTipoToken::Barra:
            if (!Lee_Token(f, true, f.tok)) return false;
            if (f.tok.tipo != TTipoToken::Cierra) return FallaFormato(f, kErrBarra);
            vacio = true;
            return true;
        case TTipoToken::Cierra:
        case TTipoToken::CierraDecl:
            return true;
        default:
            if (!LeeAtributo(f, nodo)) return false;
            break;
        }
    }
}

bool TParserXML::Lee_Etiqueta(TFuenteXML& f, TItemXML& nodo, int32_t user_padre, bool& vacio) {
    vacio = false;
    for (;;) {
        TToken& t = f.tok;
        if (!Lee_Token(f, false, t)) return false;
        if (t.tipo == TTipoToken::Texto && SoloBlancos(t.texto) && !Lee_Token(f, false, t)) return false;
        if (t.tipo == TTipoToken::Comentario) continue;
        if (t.tipo == TTipoToken::AbreExcl) {
            if (!Salta_Declaracion(f)) return false;
            continue;
        }
        if (t.tipo != TTipoToken::Abre && t.tipo != TTipoToken::AbreDecl) {
            nodo.nom.Vacia();
            PonTexto(nodo.valor, t.texto.data(), static_cast<int32_t>(t.texto.size()));
            return true;
        }
        const bool declaracion = t.tipo == TTipoToken::AbreDecl;
        if (!Lee_Token(f, true, t)) return false;
        if (!NombreValido(t)) return FallaFormato(f, kErrNombre);
        PonNombre(nodo.nom, t.texto);
        return LeeCabecera(f, nodo, user_padre, vacio, declaracion);
    }
}

bool TParserXML::LeeItem(TFuenteXML& f, TItemXML& nodo, int32_t user_padre, int profundidad) {
    bool vacio = false;
    if (!Lee_Etiqueta(f, nodo, user_padre, vacio)) return false;
    if (vacio || nodo.declaracion) return true;
    return LeeContenido(f, nodo, profundidad);
}

bool TParserXML::LeeContenido(TFuenteXML& f, TItemXML& nodo, int profundidad) {
    if (profundidad >= kProfundidadMax) return FallaFormato(f, kErrProfundidad);
    while (f.corridas.size() <= static_cast<size_t>(profundidad))
        f.corridas.emplace_back();
    std::string& corrida = f.corridas[static_cast<size_t>(profundidad)];
    bool hay_corrida = false;
    // What was read last: 0 markup, 1 a text run, 2 a text run then comments (the next run joins it).
    int ultimo = 0;
    auto fija_texto = [&]() {
        if (!hay_corrida) return;
        PonTexto(nodo.valor, corrida.data(), static_cast<int32_t>(corrida.size()));
        hay_corrida = false;
    };

    for (;;) {
        const int64_t inicio = f.Posicion();
        TToken& t = f.tok;
        if (!Lee_Token(f, false, t)) return false;
        if (t.tipo == TTipoToken::Comentario) {
            if (ultimo) ultimo = 2;
            continue;
        }
        if (t.tipo == TTipoToken::AbreExcl) {
            if (!Salta_Declaracion(f)) return false;
            ultimo = 0;
            continue;
        }
        if (t.tipo != TTipoToken::Abre) {
            // Each run replaces the one before: only the last is made into the text. A run split
            // by a comment is one run.
            if (ultimo == 2)
                corrida += t.texto;
            else
                corrida.swap(t.texto);
            hay_corrida = true;
            ultimo = 1;
            continue;
        }
        ultimo = 0;
        if (!Lee_Token(f, true, t)) return false;
        if (t.tipo == TTipoToken::Barra) {
            if (!Lee_Token(f, true, t)) return false;
            if (std::strcmp(t.texto.c_str(), nodo.nom.c_str()) != 0 && Dstrcmpi(t.texto.c_str(), nodo.nom.c_str()) != 0)
                return FallaFormato(f, kErrCierre);
            if (!Lee_Token(f, true, t)) return false;
            if (t.tipo != TTipoToken::Cierra) return FallaFormato(f, kErrCierreSinMayor);
            fija_texto();
            return true;
        }

        // A child element, its name read.
        if (mantiene_texto_mixto) {
            fija_texto();
            if (!nodo.valor.IsEmpty()) {
                auto* mixto = new TItemXML();
                mixto->valor.Swap(nodo.valor);
                nodo.Anyade_Hijo(mixto);
            }
        }
        if (!NombreValido(t)) return FallaFormato(f, kErrNombre);
        std::unique_ptr<TItemXML> hijo = f.NuevoNodo(t.texto);
        bool vacio = false;
        if (!LeeCabecera(f, *hijo, nodo.user_data, vacio, false)) return false;
        if (!vacio && !LeeContenido(f, *hijo, profundidad + 1)) return false;
        const int64_t final = f.Posicion();

        if (inicio_elemento && nodo.user_data) {
            bool mantener = true;
            if (elemento_completo)
                elemento_completo(contexto, nodo.user_data, hijo.get(), &mantener, static_cast<int32_t>(inicio),
                                  static_cast<int32_t>(final));
            if (mantener)
                f.Recicla(std::move(hijo));
            else
                hijo.release(); // the callback took it
        } else if (hijo->user_data) {
            if (libera_elemento) libera_elemento(contexto, hijo->user_data);
            f.Recicla(std::move(hijo));
        } else {
            if (hijo->items) hijo->items->Ajusta();
            nodo.Anyade_Hijo(hijo.release());
        }
    }
}

bool TParserXML::LeeDocumento(TFuenteXML& f, TItemXML& raiz, TMonitorProc* mon) {
    f.monitor = mon ? mon : monitor;
    // A large tree is kept whole: its nodes and texts are packed in an arena. A streaming reading
    // hands its nodes over one by one and reuses them, so it keeps to the heap.
    TreeArena arena;
    TreeArena::Scope en_arena(!inicio_elemento && f.Restante() >= kArbolGrande ? &arena : nullptr);
    try {
        bool primero = true;
        do {
            raiz.Vacia();
            if (!LeeItem(f, raiz, 0, 0)) return false;
            if (raiz.items) raiz.items->Ajusta();
            if (primero && raiz.nom == "xml") Lee_Encoding(raiz);
            primero = false;
        } while (raiz.declaracion);
        return true;
    } catch (const std::bad_alloc&) {
        return FallaMemoria(f);
    }
}

bool TParserXML::Lee_Fichero(const TStringNomFitx& fichero, TItemXML& raiz, DString* error, TMonitorProc* mon) {
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kTexto | TFicheroZVK::kSistema, error)) return false;
    f.Lee_BOM();
    if (mon) mon->Start(f.FileSize64());
    TFuenteXML fuente(f, true, error);
    return LeeDocumento(fuente, raiz, mon);
}

bool TParserXML::Lee_String(const char* texto, TItemXML& raiz, DString* error, TMonitorProc* mon) {
    const auto n = static_cast<int32_t>(texto ? std::strlen(texto) : 0);
    if (mon) mon->Start(n);
    TFuenteXML fuente(texto ? texto : "", n, error);
    return LeeDocumento(fuente, raiz, mon);
}

bool TParserXML::Lee_Items(TFicheroZVK& fichero, TItemXML& raiz, DString* error, TMonitorProc* mon) {
    if (mon) mon->Start(fichero.FileSize64());
    TFuenteXML fuente(fichero, false, error);
    return LeeDocumento(fuente, raiz, mon);
}

bool TParserXML::Lee_Item(TFicheroZVK& fichero, TItemXML& nodo, DString* error, int32_t user_padre) {
    TFuenteXML fuente(fichero, false, error);
    fuente.monitor = monitor;
    try {
        if (!LeeItem(fuente, nodo, user_padre, 0)) return false;
        if (nodo.items) nodo.items->Ajusta();
        return true;
    } catch (const std::bad_alloc&) {
        return FallaMemoria(fuente);
    }
}
