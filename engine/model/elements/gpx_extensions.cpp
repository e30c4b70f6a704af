// The GPX extension elements of a data object's attachment container: adding them as a reader meets them,
// finding the node an "EXT/..." field addresses, its value as field text, and editing it.
#include "model/elements/gpx_extensions.h"

#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/program_log.h"
#include "base/rich_text.h"
#include "base/xml.h"
#include "model/elements/attachments.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_properties.h"
#include "model/fields/field_values.h"
#include "platform/dir_listing.h"
#include "settings/config.h"

namespace {

constexpr const char* kPrefijoCampo = "EXT";
constexpr const char* kTodo = "ALL";
constexpr const char* kErrorLectura = "Error reading gpx extension:";
constexpr const char* kErrorDiferido = "Error in reading gpx extension in delay ";
// The element type and subtype whose definitions name an extension's title and icon fields.
constexpr int kTipoBaliza = 2;
// Capacity and growth of a container's extension list: most objects carry one element.
constexpr int kCapacidadExtensiones = 1;
constexpr int kCrecimientoExtensiones = 3;

// The key split at "/".
std::vector<std::string> Palabras(const char* clave) {
    std::vector<std::string> v;
    std::string k(clave);
    size_t a = 0;
    while (true) {
        const size_t b = k.find('/', a);
        // Empty parts are kept: "EXT//a" gives "EXT", "" and "a". Casa refuses an empty word, so
        // such a key finds no node.
        v.push_back(k.substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos) break;
        a = b + 1;
    }
    return v;
}

// The node matching words[d] at this node, then words[d+1] among its children, and so on.
TItemXML* Casa(TItemXML& nodo, const std::vector<std::string>& palabras, size_t d) {
    // The caller must pass a d below the number of words, as the word is read before any check of
    // the size.
    if (nodo.nom.Strcmp(palabras[d].c_str()) != 0 || palabras[d].empty()) return nullptr;
    if (d + 1 == palabras.size()) return &nodo;
    // When a child has the right name but lacks the rest of the path, the search goes on with its
    // next siblings, so a repeated element is found by the first one that holds the whole path.
    for (int i = 0; i < nodo.Numero_Items(); ++i)
        if (nodo.Existe_Item(i))
            if (TItemXML* n = Casa(nodo.Item(i), palabras, d + 1)) return n;
    return nullptr;
}

// The node's and, depth first, its descendants' values as plain text, one a line; one blank line more
// after the children of a node that has several.
void TextoArbol(const TItemXML& nodo, DString& texto) {
    if (!nodo.valor.IsEmpty()) {
        // The conversion works in place, so it is given a copy and the node keeps its stored text.
        DString v = nodo.valor;
        Html_A_Texto(v);
        texto << v << "\r\n";
    }
    for (int i = 0; i < nodo.Numero_Items(); ++i)
        if (nodo.Existe_Item(i)) TextoArbol(nodo.Item(i), texto);
    // Two children with the values "12" and "7" under a node without text give "12", "7" and then
    // an empty line; node names are not written.
    if (nodo.Numero_Items() > 1) texto << "\r\n";
}

bool SoloBlancos(const DString& texto) {
    for (const char* p = texto.c_str(); *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

// The reader leaves every node free to be written as an attribute while it has no children: an
// element kept to be written back must stay an element, so only what was read as an attribute may.
// The line breaks and indentation between child elements that the reader kept as a parent's text are
// dropped, so that every save writes the element the same way.
void ComoElementos(TItemXML& nodo) {
    nodo.atributo = nodo.de_atributo;
    // Only nodes with children lose their blanks; in a leaf, spaces may be the value itself and
    // stay.
    if (nodo.Numero_Items() > 0 && SoloBlancos(nodo.valor)) nodo.valor.Vacia();
    for (int i = 0; i < nodo.Numero_Items(); ++i)
        if (nodo.Existe_Item(i)) ComoElementos(nodo.Item(i));
}

// A deep copy that keeps which nodes were attributes (TItemXML::Copia does not), written back as read.
void CopiaExtension(const TItemXML& origen, TItemXML& destino) {
    destino.nom = origen.nom;
    destino.valor = origen.valor;
    destino.declaracion = origen.declaracion;
    destino.de_atributo = origen.de_atributo;
    destino.atributo = origen.de_atributo;
    if (origen.Numero_Items() > 0 && SoloBlancos(origen.valor)) destino.valor.Vacia();
    for (int i = 0; i < origen.Numero_Items(); ++i) {
        if (!origen.Existe_Item(i)) continue;
        auto* hijo = new TItemXML();
        CopiaExtension(origen.Item(i), *hijo);
        destino.Anyade_Hijo(hijo);
    }
}

} // namespace

// ---- TExtensionGPXcont ----

TExtensionGPXcont::TExtensionGPXcont(const TItemXML& e, int inicio, int fin) : inicio(inicio), fin(fin) {
    // An extension has two forms. With a negative start it owns a deep copy of the element;
    // otherwise it keeps just the name and the byte range in the file, with a null elemento that
    // Carga_Extensiones fills later. Code that uses elemento must allow for null.
    nombre = e.nom;
    if (inicio < 0) {
        elemento = std::make_unique<TItemXML>();
        CopiaExtension(e, *elemento);
    }
}

TExtensionGPXcont::~TExtensionGPXcont() = default;

TExtensionGPXcont* TExtensionGPXcont::Clona() const {
    TItemXML vacio;
    // The start of -1 asks the constructor for the form that owns its copy, so the clone does not
    // depend on the file.
    auto* c = new TExtensionGPXcont(elemento ? *elemento : vacio, -1, -1);
    if (!elemento) {
        c->elemento.reset();
        c->nombre = nombre;
    }
    return c;
}

// ---- TContenedor: extensions ----

int TContenedor::Numero_Extensiones() const {
    return extensiones_ ? extensiones_->Count() : 0;
}

TExtensionGPXcont* TContenedor::Extension(int i) const {
    // There is no check here: the list must exist and i must be below Numero_Extensiones(), which
    // is 0 without a list and so keeps the loops out.
    return (*extensiones_)[i];
}

bool TContenedor::Lee_Extension(TFicheroZVK& fichero, DString& error, DString& icono) {
    // The position must be taken before parsing, since the parser moves the file on; the position
    // after it is the end of the element. A file that is not persistent cannot be read again
    // later, so -1 makes the extension keep its content in memory.
    const int inicio = fichero.IsFilePersistent() ? fichero.PosActual() : -1;
    TItemXML nodo;
    TParserXML parser;
    DString mensaje;
    if (!parser.Lee_Item(fichero, nodo, &mensaje)) {
        error = kErrorLectura;
        error << mensaje;
        return false;
    }
    if (!Anyade_Extension(nodo, inicio, fichero.PosActual(), icono)) return false;
    if (inicio >= 0) {
        // The extension just added is the last of the list. Its file's size and time are noted so
        // that Carga_Extensiones can tell whether the byte range still fits the file.
        TExtensionGPXcont* e = Extension(Numero_Extensiones() - 1);
        int64_t tam = -1, hora = -1;
        if (platform::FileStamp(fichero.NomOriginal().c_str(), tam, hora)) {
            e->tam_fichero = tam;
            e->hora_fichero = hora;
        }
    }
    return true;
}

// Reads the content of the extensions known only by byte range, opening the file only if some
// extension has no element. It stops at the first problem, gives one warning and answers false;
// the extensions read before it stay loaded.
bool TContenedor::Carga_Extensiones() {
    bool espera = false;
    for (int i = 0; i < Numero_Extensiones() && !espera; ++i)
        espera = !Extension(i)->elemento;
    if (!espera) return true;
    DString error;
    // The file is that of the parent's persistent element. Without a parent or such an element the
    // name is empty, which ends as "file not open".
    const TElementoGPS* persistente = GetPadre() ? GetPadre()->GetPersistentElem() : nullptr;
    TStringNomFitx nombre(persistente ? persistente->Nombre().c_str() : "");
    Config().Decodifica_MacrosOrvandal(nombre);
    TFicheroZVK fichero;
    if (nombre.strlen() == 0 || !fichero.Abre(nombre, TFicheroZVK::kLee | TFicheroZVK::kBinario)) {
        error = "file not open";
    } else {
        const int64_t tam = fichero.FileSize();
        for (int i = 0; i < Numero_Extensiones() && error.IsEmpty(); ++i) {
            TExtensionGPXcont* e = Extension(i);
            if (e->elemento || e->inicio <= 0) continue;
            int64_t tam_ahora = -1, hora_ahora = -1;
            // A file changed since it was read may hold other bytes at the same offsets, so its
            // size and time must both match the noted ones. The check is skipped when none were
            // noted.
            if (e->tam_fichero >= 0 && (!platform::FileStamp(nombre.c_str(), tam_ahora, hora_ahora) ||
                                        tam_ahora != e->tam_fichero || hora_ahora != e->hora_fichero)) {
                error << "file changed " << nombre.c_str();
                break;
            }
            // This comes before the length is worked out, so the buffer size below is positive and
            // within the file: a range of 1200 to 1450 reads 250 bytes.
            if (e->fin <= e->inicio || e->fin > tam) {
                error << "range " << e->inicio << "-" << e->fin << " outside " << nombre.c_str();
                break;
            }
            const int32_t n = e->fin - e->inicio;
            std::string bytes(size_t(n), '\0');
            if (!fichero.Posicionate(e->inicio) || !fichero.LeeTokenBin(bytes.data(), n)) {
                error << "cannot read " << nombre.c_str();
                break;
            }
            auto nodo = std::make_unique<TItemXML>();
            TParserXML parser;
            DString mensaje;
            // Bytes that parse well may still be another element, so the name must also equal the
            // one kept at the first reading.
            if (!parser.Lee_String(bytes.c_str(), *nodo, &mensaje) || nodo->nom.Strcmp(e->nombre.c_str()) != 0) {
                error = mensaje.IsEmpty() ? DString("not the element ") << e->nombre : mensaje;
                break;
            }
            ComoElementos(*nodo);
            // The node is handed over only after every check has passed; after a failure elemento
            // stays null and a later call tries again.
            e->elemento = std::move(nodo);
        }
        fichero.Cierra();
    }
    if (error.IsEmpty()) return true;
    DString aviso(kErrorDiferido);
    aviso << error;
    Warning_Orvandal(kWarningExtension, aviso.c_str(), 0);
    return false;
}

bool TContenedor::Anyade_Extension(const TItemXML& elemento, int inicio, int fin, DString& icono) {
    // The list must exist before the title and icon are looked up, because Busca_Nodo_Extension
    // gives null without one.
    if (extensiones_ == nullptr)
        extensiones_ = new VectorP<TExtensionGPXcont>(kCapacidadExtensiones, kCrecimientoExtensiones, true);
    // The title and icon are taken now, while the parsed node is at hand, as only its range will
    // be kept. Passing the node to Valor_Campo_Extension avoids reading the file; the const_cast
    // is there for its signature, and the node is only read. If no field is defined or found, the
    // title and icon keep their values.
    if (inicio > 0) {
        TItemXML& nodo = const_cast<TItemXML&>(elemento);
        const TEnumCampo principal = CamposXML().Campo_Principal(kTipoBaliza, 0, elemento.nom.c_str());
        const TEnumCampo campo_icono = CamposXML().Campo_Icono(kTipoBaliza, 0, elemento.nom.c_str());
        TValCampo v;
        if (principal != CAMPO_NINGUNO && Valor_Campo_Extension(principal, v, &nodo)) titulo = v.texto;
        TValCampo vi;
        if (campo_icono != CAMPO_NINGUNO && Valor_Campo_Extension(campo_icono, vi, &nodo)) icono = vi.texto;
    }
    extensiones_->Inserta(new TExtensionGPXcont(elemento, inicio, fin));
    return true;
}

// Works on the kept names, so it needs no loading; with repeated names the first is returned.
TExtensionGPXcont* TContenedor::Busca_Extension(const char* nombre) const {
    for (int i = 0; i < Numero_Extensiones(); ++i)
        if (Extension(i)->nombre.Strcmp(nombre) == 0) return Extension(i);
    return nullptr;
}

// Each name is followed by a semicolon, as in "a;b;". The text belongs to the container and is
// rebuilt by the next call, so a caller that needs it longer must copy it. Null means there is no
// list.
const char* TContenedor::Lista_Extensiones() {
    if (extensiones_ == nullptr) return nullptr;
    nombres_ext_ = "";
    for (int i = 0; i < Numero_Extensiones(); ++i)
        nombres_ext_ << Extension(i)->nombre << ";";
    return nombres_ext_.c_str();
}

TItemXML* TContenedor::Busca_Nodo_Extension(TEnumCampo campo, TItemXML* elemento, bool& todo) {
    todo = false;
    const char* clave = Nombre_Campo_Registrado(campo);
    if (clave == nullptr || *clave == 0 || extensiones_ == nullptr) return nullptr;
    // A failed load is not fatal: the search below skips the extensions without content and still
    // looks in the others.
    if (elemento == nullptr) Carga_Extensiones();
    std::vector<std::string> palabras = Palabras(clave);
    if (palabras.size() < 2 || palabras[0] != kPrefijoCampo) return nullptr;
    // "EXT/a/b/ALL" addresses node b inside a and asks for its whole subtree. The last word is
    // removed before the search, and the second size check refuses "EXT/ALL", which names no
    // element.
    if (palabras.back() == kTodo) {
        todo = true;
        palabras.pop_back();
        if (palabras.size() < 2) return nullptr;
    }
    // The search starts at word 1, since word 0 is the prefix; the size checks above make sure
    // that word exists.
    if (elemento != nullptr) return Casa(*elemento, palabras, 1);
    for (int i = 0; i < Numero_Extensiones(); ++i) {
        TExtensionGPXcont* e = Extension(i);
        if (!e->elemento) continue;
        if (TItemXML* n = Casa(*e->elemento, palabras, 1)) return n;
    }
    return nullptr;
}

bool TContenedor::Valor_Campo_Extension(TEnumCampo campo, TValCampo& valor, TItemXML* elemento) {
    bool todo = false;
    const TItemXML* nodo = Busca_Nodo_Extension(campo, elemento, todo);
    if (nodo == nullptr) return false;
    // A whole subtree is joined as plain text by TextoArbol; a single node gives only its own
    // value, passed through the rich text converter.
    if (todo) {
        DString texto;
        TextoArbol(*nodo, texto);
        valor.SetString(texto.c_str());
    } else {
        TConversorTextoEnriquecido conversor(nodo->valor, -1, -1);
        valor.SetString(conversor.Texto());
    }
    return true;
}

bool TContenedor::Campo_Extension_Editable(TEnumCampo campo) {
    bool todo = false;
    // The node must already exist, because Modifica_Campo_Extension changes nodes and does not
    // create them. This question may itself read the file, as the search loads pending extensions.
    if (Busca_Nodo_Extension(campo, nullptr, todo) == nullptr) return false;
    return CamposXML().Campo_Editable(campo);
}

bool TContenedor::Modifica_Campo_Extension(TEnumCampo campo, const TValCampo& valor) {
    bool todo = false;
    TItemXML* nodo = Busca_Nodo_Extension(campo, nullptr, todo);
    // A whole-subtree field is refused: its text joins the values of several nodes and cannot be
    // shared out among them again.
    if (nodo == nullptr || todo) return false;
    nodo->valor = valor.texto;
    TeModifique(TeModifiqueParam(0));
    return true;
}
