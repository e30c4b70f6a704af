// The XML writer: TItemXML trees as indented UTF-8 text with CR LF line ends, into a file (through a
// temporary copy), a text, or an open file of another format that embeds an element.
//
// Form of a node at depth d (two blanks of indentation per level):
//   <name a="v" ...>text            childless children with the attribute flag become attributes
//     <child> ...                   the other children, one level deeper, each on its own lines
//   </name>
// A node whose children are all attributes and whose text is empty is written "<name a="v"/>".
// Texts and attribute values are escaped (" & ' < >) and converted to UTF-8; names are written as
// they are.
#include <cstring>
#include <string>

#include "base/buffered_file.h"
#include "base/file_name.h"
#include "base/xml.h"

namespace {

constexpr char kDeclaracion[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n";
constexpr char kFinLinea[] = "\r\n";
constexpr size_t kVaciado = 64 * 1024; // buffered output written to the file past this size
// A byte 0xFF in a text marked as UTF-8 is written as these three characters: no UTF-8 text holds it,
// and the document must stay well-formed. In a text of an 8-bit code page 0xFF is a character like any
// other (Latin-1 "ÿ" in a map's file name) and goes through the conversion to UTF-8 unchanged.
constexpr char kSustituto0xFF[] = "XX0";

// Collects the output and hands it to the file in large pieces; remembers a failed write. Without a
// file everything stays in the buffer.
class TSalidaXML {
public:
    explicit TSalidaXML(TFicheroZVK* f) : fichero(f) {}
    ~TSalidaXML() { Vacia(); }
    TSalidaXML(const TSalidaXML&) = delete;
    TSalidaXML& operator=(const TSalidaXML&) = delete;

    std::string& Buffer() { return buf; }
    void Sangria(int profundidad) { buf.append(static_cast<size_t>(2 * profundidad), ' '); }
    void Escapado(const DString& texto);
    bool Vacia() {
        if (fichero && !buf.empty()) {
            if (!fichero->GuardaBytes(buf.data(), static_cast<int32_t>(buf.size()))) ok = false;
            buf.clear();
        }
        return ok;
    }
    void Quizas_Vacia() {
        if (fichero && buf.size() >= kVaciado) Vacia();
    }
    bool Ok() const { return ok; }

private:
    TFicheroZVK* fichero;
    std::string buf;
    bool ok = true;
};

void TSalidaXML::Escapado(const DString& texto) {
    std::string e;
    const bool utf8 = texto.GetCodepage() == CP_UTF8_ORVAN;
    const char* s = texto.c_str();
    const int n = texto.strlen();
    e.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        switch (static_cast<unsigned char>(s[i])) {
        case '"':
            e += "&quot;";
            break;
        case '&':
            e += "&amp;";
            break;
        case '\'':
            e += "&apos;";
            break;
        case '<':
            e += "&lt;";
            break;
        case '>':
            e += "&gt;";
            break;
        case 0xFF:
            if (utf8)
                e += kSustituto0xFF;
            else
                e += s[i];
            break;
        default:
            e += s[i];
            break;
        }
    }
    const int cp = texto.GetCodepage();
    if (cp == CP_UTF8_ORVAN) {
        buf += e;
        return;
    }
    DString u(e.c_str());
    u.SetCodepage(cp);
    u.ChangeCodepage(CP_UTF8_ORVAN);
    buf.append(u.c_str(), static_cast<size_t>(u.strlen()));
}

bool EsAtributo(const TItemXML& h) {
    return h.atributo && h.Numero_Items() == 0;
}

void EscribeNodo(TSalidaXML& out, const TItemXML& nodo, int profundidad) {
    std::string& b = out.Buffer();
    out.Sangria(profundidad);
    b += '<';
    b += nodo.nom.c_str();

    const int n = nodo.Numero_Items();
    int atributos = 0;
    bool hay_elementos = false;
    for (int i = 0; i < n; ++i) {
        if (!nodo.Existe_Item(i)) continue;
        const TItemXML& h = nodo.Item(i);
        if (!EsAtributo(h)) {
            hay_elementos = true;
            continue;
        }
        b += ' ';
        b += h.nom.c_str();
        b += "=\"";
        out.Escapado(h.valor);
        b += '"';
        ++atributos;
    }
    if (atributos > 0 && atributos == n && nodo.valor.IsEmpty()) {
        b += "/>";
        b += kFinLinea;
        out.Quizas_Vacia();
        return;
    }
    b += '>';
    if (!nodo.valor.IsEmpty()) out.Escapado(nodo.valor);
    if (hay_elementos) {
        b += kFinLinea;
        for (int i = 0; i < n; ++i) {
            if (!nodo.Existe_Item(i) || EsAtributo(nodo.Item(i))) continue;
            out.Quizas_Vacia();
            EscribeNodo(out, nodo.Item(i), profundidad + 1);
        }
        out.Sangria(profundidad);
    }
    b += "</";
    b += nodo.nom.c_str();
    b += '>';
    b += kFinLinea;
    out.Quizas_Vacia();
}

// The declaration when asked and the tree; false when a write failed.
void EscribeDocumento(TSalidaXML& out, const TItemXML& raiz, bool declaracion) {
    if (declaracion) out.Buffer() += kDeclaracion;
    EscribeNodo(out, raiz, 0);
}

} // namespace

void TParserXML::Escribe_Item(TFicheroZVK& fichero, const TItemXML& nodo, int profundidad) {
    TSalidaXML out(&fichero);
    EscribeNodo(out, nodo, profundidad);
}

bool TParserXML::Escribe_Documento(TFicheroZVK& fichero, const TItemXML& raiz) {
    fichero.separador = 0;
    TSalidaXML out(&fichero);
    EscribeDocumento(out, raiz, escribe_declaracion);
    return true;
}

bool TParserXML::Guarda_Fichero(const TStringNomFitx& fichero, const TItemXML& raiz, DString* error) {
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kEscribe | TFicheroZVK::kTexto | TFicheroZVK::kTemporal, error)) return false;
    f.separador = 0;
    bool escrito;
    {
        TSalidaXML out(&f);
        EscribeDocumento(out, raiz, escribe_declaracion);
        escrito = out.Vacia();
    }
    if (!escrito) {
        // Nothing replaces the old file when writing failed.
        f.CierraEx(false, nullptr);
        TFicheroZVK::ComposeStringError(error, true, fichero.nom_total());
        return false;
    }
    return f.CierraEx(true, error);
}

bool TParserXML::Guarda_String(DString& salida, const TItemXML& raiz) {
    // The text is built in memory as a memory file would hold it: no byte-order mark.
    TSalidaXML out(nullptr);
    EscribeDocumento(out, raiz, escribe_declaracion);
    const std::string& t = out.Buffer();
    if (t.empty())
        salida.Vacia();
    else
        std::memcpy(salida.pchar(static_cast<int>(t.size()), true), t.data(), t.size());
    salida.SetCodepage(CP_UTF8_ORVAN);
    return true;
}
