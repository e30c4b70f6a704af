// The command files of TVectorComandas (commands.h): the one reader and writer of ".qxml" command files
// and the lookup of the user's, the skin's and the program folder's default file.
//
// Layout (XML; an optional declaration, whose encoding the reader honours, then one top element):
//   <Menu version="300">              top element (any name when read; "Menu" written); "version" the
//                                     program version that wrote it (written unless the list is plain)
//     <Item name= command= param= icon= view= shortcut= .../>
//                                     one item, in list order; every attribute may also be a child
//                                     element of that name holding the value as text
//       <Submenu> <Item .../> ... </Submenu>
//                                     the item's submenu, to any depth; written as the attribute
//                                     Submenu="" when it holds no items
//   Other children of the top element are ignored (the key table shares its file with the UI engine's
//   key definitions).
// Item attributes: "name", "param", "icon", "view" texts (written when not empty, as a child element when
// the attribute would not read back the same: line ends, tabs, edge or double blanks); "command" a decimal
// number (always written; leading number of the text, 0 when none); "shortcut" a key code (written when
// not 0). Read only, never written: "inverse", "toolgroup", "toolbutton", and the filters "proto"
// (prototype-only item), "adv" (user level) and "platform" (platform mask of the settings model).
// Written form: no declaration, two blanks of indentation a level, CR LF line ends, attributes in the
// order above. The item of the prototype "Debug" submenu (3015) is never written.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/buffered_file.h"
#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/program_log.h"
#include "base/xml.h"
#include "model/commands/commands.h"
#include "model/commands/definition_conditions.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"

namespace {

constexpr const char* kExtension = "qxml";
constexpr const char* kExtensionAntigua = "ovp";        // older saved format: only its backup is looked at
constexpr const char* kExtensionDefaultAntigua = "ovd"; // older default format: refused by Lee
constexpr const char* kSufijoDefault = "_D";
constexpr const char* kSufijoBackup = ".bak";
constexpr const char* kVariantes[] = {"_ONROAD", "_OFFROAD"};
constexpr const char* kCarpetaSymbols = "symbols";
constexpr const char* kCarpetaSkins = "skins";
constexpr const char* kRaiz = "Menu";
constexpr const char* kItem = "Item";
constexpr const char* kSubmenu = "Submenu";
constexpr const char* kVersion = "version";
// The warning of a command list that did not read.
constexpr int kWarningLectura = 59001;
constexpr int kTipoWarning = 1;
constexpr const char* kErrorSinRaiz = "The command file holds no XML element: ";
// The lists that get the prototype "Debug" submenu: the main menu (inside its third item) and the tool bar.
constexpr const char* kMenuPrincipal[] = {"SvMenuMAIN", "SvMenuMAIN_"};
constexpr const char* kToolBar[] = {"SvMenuTOOLBAR", "SvMenuTOOLBAR_"};
constexpr int kPosicionDebugMenu = 2;

// A decimal number as the files give it: the leading number of the text (blanks and a sign allowed), 0
// when none, held to the 32-bit range.
int32_t Entero(const CDString& texto) {
    const char* s = texto.c_str();
    errno = 0;
    char* fin = nullptr;
    const long long v = std::strtoll(s, &fin, 10);
    if (fin == s) return 0;
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

bool Existe(const TStringNomFitx& f) {
    return TFitxUtils::Existe_Fichero(f);
}

bool NombreEsUno(const TStringNomFitx& f, const char* const (&nombres)[2]) {
    const DString base = f.nom_fitx_sinext();
    for (const char* n : nombres)
        if (std::strcmp(base.c_str(), n) == 0) return true;
    return false;
}

// Removes every occurrence of the piece from the text.
void Quita(DString& texto, const char* pieza) {
    std::string s = texto.c_str();
    const size_t n = std::strlen(pieza);
    for (size_t p = s.find(pieza); p != std::string::npos; p = s.find(pieza))
        s.erase(p, n);
    texto = s.c_str();
}

TVersionProgramaComandas g_version = nullptr;

// An attribute's value is read back tidied as HTML text (tabs and line ends become blanks, blanks are
// doubled nowhere and trimmed at both ends); an element's text comes back as it was written.
bool SobreviveComoAtributo(const DString& texto) {
    const char* s = texto.c_str();
    const int n = texto.strlen();
    if (n > 0 && (s[0] == ' ' || s[n - 1] == ' ')) return false;
    for (int i = 0; i < n; ++i)
        if (s[i] == '\t' || s[i] == '\r' || s[i] == '\n' || (s[i] == ' ' && s[i + 1] == ' ')) return false;
    return true;
}

// A text of an item, when not empty: an attribute, or the child element of that name when the
// attribute would not read back the same (a parameter of a line end, blanks at its edges).
void AnyadeTexto(TItemXML& nodo, const char* nombre, const DString& texto) {
    nodo.Anyade_Item(nombre, texto.c_str(), SobreviveComoAtributo(texto));
}

} // namespace

void SetVersionProgramaComandas(TVersionProgramaComandas funcion) {
    g_version = funcion;
}

int VersionProgramaComandas() {
    return g_version ? g_version() : 0;
}

// ---- Items -------------------------------------------------------------------------------------------

bool TItemComanda::Lee_XML(const TItemXML& nodo, DString& error, bool& proto, int& nivel) {
    name = nodo.Atributo("name");
    command = Entero(nodo.Atributo("command"));
    param = nodo.Atributo("param");
    icon = nodo.Atributo("icon");
    view = nodo.Atributo("view");
    shortcut = Entero(nodo.Atributo("shortcut"));
    inverse = Entero(nodo.Atributo("inverse")) != 0;
    toolgroup = Entero(nodo.Atributo("toolgroup"));
    toolbutton = Entero(nodo.Atributo("toolbutton"));
    proto = Entero(nodo.Atributo("proto")) != 0;
    nivel = Entero(nodo.Atributo("adv"));
    for (int i = 0; i < nodo.Numero_Items(); ++i) {
        if (!nodo.Existe_Item(i)) continue;
        const TItemXML& h = nodo.Item(i);
        if (std::strcmp(h.nom.c_str(), kSubmenu) != 0) continue;
        if (!submenu) submenu = std::make_unique<TVectorComandas>();
        submenu->Lee_Vector_XML(h, error);
    }
    return true;
}

bool TItemComanda::Guarda_XML(TItemXML& nodo) const {
    AnyadeTexto(nodo, "name", name);
    nodo.Anyade_Item_Int("command", command);
    AnyadeTexto(nodo, "param", param);
    AnyadeTexto(nodo, "icon", icon);
    AnyadeTexto(nodo, "view", view);
    if (shortcut != 0) nodo.Anyade_Item_Int("shortcut", shortcut);
    // A submenu without items has no children and is written as the attribute Submenu="".
    if (submenu) submenu->Guarda_Vector_XML(*nodo.Nuevo_Item(kSubmenu));
    return true;
}

// ---- Lists and files ---------------------------------------------------------------------------------

bool TVectorComandas::Lee_Vector_XML(const TItemXML& nodo, DString& error) {
    Vacia();
    const bool proto_activo = Modo_Prototipo();
    const int nivel_usuario = Config().Advanced_Level;
    for (int i = 0; i < nodo.Numero_Items(); ++i) {
        if (!nodo.Existe_Item(i)) continue;
        const TItemXML& h = nodo.Item(i);
        if (h.de_atributo || std::strcmp(h.nom.c_str(), kItem) != 0) continue;
        auto item = std::make_unique<TItemComanda>();
        bool proto = false;
        int nivel = 0;
        item->Lee_XML(h, error, proto, nivel);
        if (proto && !proto_activo) continue;
        if (!Verifica_Condiciones_XML(h, nullptr)) continue;
        if (nivel_usuario >= 0 ? (nivel < 0 || nivel > nivel_usuario) : nivel != nivel_usuario) continue;
        items_.push_back(std::move(item));
    }
    return true;
}

void TVectorComandas::Guarda_Vector_XML(TItemXML& nodo) const {
    for (const auto& item : items_)
        if (item->command != COMANDA_DEBUG) item->Guarda_XML(*nodo.Nuevo_Item(kItem));
}

bool TVectorComandas::Lee_Vector_XML(TFicheroZVK& fichero, DString& error) {
    TParserXML parser;
    TItemXML raiz;
    if (!parser.Lee_Items(fichero, raiz, &error)) return false;
    if (raiz.nom.IsEmpty()) {
        error = kErrorSinRaiz;
        return false;
    }
    version = Entero(raiz.Atributo(kVersion));
    return Lee_Vector_XML(raiz, error);
}

namespace {

// The list's tree: the "Menu" element, stamped with the version when asked.
void ArbolLista(const TVectorComandas& lista, TItemXML& raiz, bool con_version) {
    raiz.nom = kRaiz;
    raiz.atributo = false;
    if (con_version) raiz.Anyade_Item_Int(kVersion, lista.version);
    lista.Guarda_Vector_XML(raiz);
}

} // namespace

bool TVectorComandas::Guarda_Vector_XML(TFicheroZVK& fichero, int profundidad) {
    if (kind != kPlano) version = VersionProgramaComandas();
    TItemXML raiz;
    ArbolLista(*this, raiz, kind != kPlano);
    TParserXML parser;
    parser.escribe_declaracion = false;
    parser.Escribe_Item(fichero, raiz, profundidad);
    return true;
}

bool TVectorComandas::Lee(const TStringNomFitx& fichero, DString& error) {
    error.Vacia();
    if (!fichero.es_extension(kExtension)) return false;
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kTexto, &error)) return false;
    // Read into a copy so that a file that does not parse leaves the list as it was.
    TVectorComandas leida(nombre.c_str(), kind);
    if (!leida.Lee_Vector_XML(f, error)) {
        if (std::strcmp(error.c_str(), kErrorSinRaiz) == 0) error << fichero.nom_total();
        return false;
    }
    items_.swap(leida.items_);
    version = leida.version;
    return true;
}

bool TVectorComandas::Guarda(const TStringNomFitx& fichero) {
    if (!fichero.es_extension(kExtension)) return false;
    if (kind != kPlano) version = VersionProgramaComandas();
    TItemXML raiz;
    ArbolLista(*this, raiz, kind != kPlano);
    TParserXML parser;
    parser.escribe_declaracion = false;
    DString texto;
    parser.Guarda_String(texto, raiz);
    // Written beside the file and renamed over it only when whole: a failed save keeps the old file.
    TFicheroZVK f;
    DString error;
    if (!f.Abre(fichero, TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal, &error)) {
        RegistraComun(error.c_str(), true);
        return false;
    }
    if (!f.GuardaBytes(texto.c_str(), texto.strlen())) {
        f.CierraEx(false, nullptr);
        TFicheroZVK::ComposeStringError(&error, true, fichero.nom_total());
        RegistraComun(error.c_str(), true);
        return false;
    }
    if (!f.CierraEx(true, &error)) {
        RegistraComun(error.c_str(), true);
        return false;
    }
    return true;
}

void TVectorComandas::SetNomDefault(TStringNomFitx& fichero) {
    DString base = fichero.nom_fitx_sinext();
    base << kSufijoDefault << "." << kExtension;
    fichero = base.c_str();
    TCarpetasConocidas::Set_Path_Exe(fichero);
}

void TVectorComandas::SetPath_Personalized(TStringNomFitx& fichero, bool /*flag*/) {
    TCarpetasConocidas::Set_Path_AppData(fichero);
}

bool TVectorComandas::GuardaXML() {
    SetPath_Personalized(nombre, false);
    nombre.Cambia_Ext(kExtension);
    return Guarda(nombre);
}

bool TVectorComandas::Lee() {
    DString error;
    if (Lee(error)) return true;
    if (!error.IsEmpty()) Warning_Orvandal(kWarningLectura, error.c_str(), kTipoWarning);
    return false;
}

bool TVectorComandas::Lee(DString& error) {
    error.Vacia();
    // The list keeps what it held until a file reads: a lookup where every file fails loses nothing.
    if (nombre.npath().IsEmpty()) SetPath_Personalized(nombre, false);
    const TStringNomFitx original = nombre;
    bool leido = false;

    // The current skin's file.
    const DString skin = Config().UISkin_Name2.d_str();
    if (!skin.IsEmpty()) {
        TStringNomFitx f(nombre.nom_fitx_ext());
        DString sub;
        sub << kCarpetaSymbols << "/" << kCarpetaSkins << "/" << skin.c_str();
        TCarpetasConocidas::Set_Path_ExeD(f, sub.c_str());
        DString e;
        if (Existe(f) && Lee(f, e))
            leido = true;
        else if (!e.IsEmpty())
            error = e;
    }

    // The user's file; a driving-mode variant falls back to the common one.
    if (!leido) {
        TStringNomFitx f = original;
        f.Cambia_Ext(kExtension);
        if (!Existe(f)) {
            DString n = f.nom_total();
            for (const char* v : kVariantes)
                Quita(n, v);
            f = n.c_str();
        }
        DString e;
        if (Existe(f) && Lee(f, e)) {
            leido = true;
            nombre = f;
            if (version != VersionProgramaComandas()) Merge_With_New_Default();
        } else if (!e.IsEmpty()) {
            error = e;
        }
    }

    // The program folder's default.
    if (!leido) {
        TStringNomFitx f = original;
        SetNomDefault(f);
        if (!Lee(f, error)) return false;
    }
    error.Vacia();
    if (Modo_Prototipo()) Anyade_Menu_Debug();
    return true;
}

void TVectorComandas::Anyade_Menu_Debug() {
    const bool principal = NombreEsUno(nombre, kMenuPrincipal);
    const bool toolbar = NombreEsUno(nombre, kToolBar);
    if (!principal && !toolbar) return;
    auto debug = std::make_unique<TVectorComandas>();
    for (int32_t c : {2616, 2637, 553, 2302, 2301, 2630})
        debug->Anyade_Comanda(c);
    debug->Anyade_Comanda(566, false, "Pages-OpenGL", "Windows|UIPagesOpenGL");
    debug->Anyade_Comanda(566, false, "Map2D-OpenGL", "General|View2DOpenGL");
    debug->Anyade_Comanda(566, false, "Trapezoidal", "Mapa|UseTrapezoidMatrix");
    debug->Anyade_Comanda(503);
    debug->Anyade_Comanda(509);
    if (toolbar) {
        Anyade_Popup("Debug", debug.release(), COMANDA_DEBUG);
        return;
    }
    if (Count() > kPosicionDebugMenu && (*this)[kPosicionDebugMenu].submenu)
        (*this)[kPosicionDebugMenu].submenu->Anyade_Popup("Debug", debug.release(), COMANDA_DEBUG);
}

void TVectorComandas::Merge_With_New_Default() {
    if (TieneSubItems()) return;
    TVectorComandas defecto(nombre.c_str(), kind);
    TStringNomFitx f = nombre;
    SetNomDefault(f);
    DString error;
    if (!defecto.Lee(f, error) || defecto.TieneSubItems() || defecto.version == 0) return;
    const int programa = VersionProgramaComandas();
    if (defecto.version > programa || version >= defecto.version) return;
    // A missing default item goes before the last matched one, so a run of missing items lands in reverse.
    int posicion = 0;
    for (int i = 0; i < defecto.Count(); ++i) {
        const int en_usuario = Busca(defecto[i]);
        if (en_usuario >= 0) {
            posicion = en_usuario;
            continue;
        }
        auto copia = std::make_unique<TItemComanda>();
        *copia = defecto[i];
        Inserta(std::move(copia), posicion);
    }
    GuardaXML();
}

void TVectorComandas::LoadDefault(DString& error) {
    TStringNomFitx f = nombre;
    SetNomDefault(f);
    if (!Lee(f, error)) {
        TStringNomFitx antiguo = nombre;
        antiguo.Cambia_Ext(kExtensionDefaultAntigua);
        DString e;
        if (!Lee(antiguo, e)) return;
    }
    TStringNomFitx ovp = nombre;
    ovp.Cambia_Ext(kExtensionAntigua);
    TStringNomFitx qxml = nombre;
    qxml.Cambia_Ext(kExtension);
    TStringNomFitx backup;
    if (Existe(ovp))
        backup = ovp;
    else if (Existe(qxml))
        backup = qxml;
    else
        return;
    DString con_bak = backup.nom_total();
    con_bak << kSufijoBackup;
    backup = con_bak.c_str();
    if (Existe(backup)) TFitxUtils::Delete_File(backup);
    if (Existe(nombre)) TFitxUtils::Move_File(nombre, backup);
}
