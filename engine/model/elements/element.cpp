// The element base: header, default answers of the virtual operations, the upward requests that climb
// the tree, modification marks, full paths, siblings, icons, the signature question and sorting by name.
#include "model/elements/element.h"

#include <cstring>
#include <memory>
#include <string>

#include "base/file_utils.h"
#include "base/program_language.h"
#include "base/string_format.h"
#include "geodesy/rect_coord.h"
#include "graphics/dib.h"
#include "model/commands/commands.h"
#include "model/interfaces/shell_services.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"

namespace {

// Capacity and growth of the scratch list of siblings.
constexpr int kCapacidadHermanos = 100;
// The signature question's text after the element's name, and the signature kind that "not all" lets
// through without asking.
constexpr int kTextoFirma = 124;
// The file submenu: the first two commands act on the file that stores the element, 598 deletes it (its
// argument "/file:" names the file); {H614} and {H615} are their texts, the file name fills "%s".
constexpr int kTextoRenombrarFichero = 614;
constexpr int kTextoBorrarFichero = 615;
constexpr const char* kArgumentoFichero = "/file:";
// Renames the element's file (the viewer's command beside 598).

// Fills the first "%s" of a language text with a name; the name never acts as a format.
std::string ConNombreFichero(const char* formato, const std::string& nombre) {
    std::string t(formato ? formato : "");
    const size_t at = t.find("%s");
    if (at != std::string::npos) t.replace(at, 2, nombre);
    return t;
}
constexpr int kFirmaParcial = 1;
// Cancela_Firma's argument when all the signature goes, and when only part of it.
constexpr int kCancelaFirmaTodo = 1;
constexpr int kCancelaFirmaParte = 2;
// Separator of the parts of a full path.
constexpr char kSeparadorRuta = '#';

// An index outside the vector gives null instead of reading past its end.
TElementoGPS* Hijo(const TVectorElementosGPS& v, int i) {
    return v.Existe(i) ? v[i] : nullptr;
}

// Gives a total order even with null entries: two holes compare equal (0), and a hole against an
// element sorts after it. Names are compared through StrForComparations, so a class can sort by
// something other than its displayed name.
int ComparaNombres(TElementoGPS* a, TElementoGPS* b) {
    if (!a || !b) return a ? -1 : (b ? 1 : 0); // holes go last
    return Dstrcmpi(a->StrForComparations(), b->StrForComparations());
}

// Visible elements come before hidden ones, and the name decides only within each group. When
// either side is a hole the flags are not read and ComparaNombres puts the hole last.
int ComparaVisibleNombre(TElementoGPS* a, TElementoGPS* b) {
    if (a && b) {
        const bool va = a->TieneFlag(TElementoGPS::kFlagVisible);
        const bool vb = b->TieneFlag(TElementoGPS::kFlagVisible);
        if (va != vb) return va ? -1 : 1;
    }
    return ComparaNombres(a, b);
}

// A negative bound means the corresponding end of the vector. On an empty vector ultimo becomes -1
// and the range test returns. A last index beyond the vector cancels the whole sort instead of
// being clipped, as does a range of one element.
template <class F> void Ordena(TVectorElementosGPS& v, int primero, int ultimo, F compara) {
    if (primero < 0) primero = 0;
    if (ultimo < 0) ultimo = v.Count() - 1;
    if (primero >= ultimo || ultimo >= v.Count()) return;
    v.QuickSort(primero, ultimo, [&](TElementoGPS* a, TElementoGPS* b, void*) { return compara(a, b); });
}

} // namespace

// ---- Header and lifecycle -----------------------------------------------------------------------

void TElementoGPS::TParamsGetIcon::RectEnPunto(TRectIG& out, const TPointIG& punto, float escala) const {
    // Each half is an integer, so the result is symmetric about the point and an odd size loses a
    // pixel. A rotated width of 33 gives 16; at scale 1.5 that is 24, so the rectangle runs from
    // punto.x - 24 to punto.x + 24.
    const int medio_ancho = (rect_rotado.right - rect_rotado.left) / 2;
    const int medio_alto = (rect_rotado.bottom - rect_rotado.top) / 2;
    const int dx = static_cast<int>(static_cast<float>(medio_ancho) * escala);
    const int dy = static_cast<int>(static_cast<float>(medio_alto) * escala);
    out = TRectIG(punto.x - dx, punto.y - dy, punto.x + dx, punto.y + dy);
}

// An element starts visible. Passing a parent only stores the pointer; it does not insert the
// element among the parent's children.
TElementoGPS::TElementoGPS(TTipoObjetoGPS tipo, TElementoGPS* padre)
    : flags_(kFlagVisible), tipo_(static_cast<uint8_t>(tipo)), padre_(padre) {}

TElementoGPS::TElementoGPS(const TElementoGPS& otro) {
    *this = otro;
}

// Copies the header only. The parent pointer is copied too, so the copy climbs to the same parent
// although that parent has not been told of it.
TElementoGPS& TElementoGPS::operator=(const TElementoGPS& otro) {
    if (this == &otro) return *this;
    nom_ = otro.nom_;
    flags_ = otro.flags_;
    tipo_ = otro.tipo_;
    // Of the block bits only kBloqueSaveProhibido comes from the other element; the rest describe
    // this object and keep their value.
    bloque_ = static_cast<uint8_t>((bloque_ & ~kBloqueSaveProhibido) | (otro.bloque_ & kBloqueSaveProhibido));
    libre_ = otro.libre_;
    padre_ = otro.padre_;
    return *this;
}

// The notice starts at the parent, because by now the overrides of the derived class can no longer
// run on this object. After PreDelete the parent is null and nothing is sent.
TElementoGPS::~TElementoGPS() {
    if (TElementoGPS* p = Padre()) p->Destroying(this);
}

// An element stored as its own parent counts as having none. The upward requests below rely on
// this to end at the root instead of recursing forever.
TElementoGPS* TElementoGPS::Padre() const {
    return padre_ != this ? padre_ : nullptr;
}

// ---- Virtual operations -------------------------------------------------------------------------

void TElementoGPS::PreDelete() {
    // Sent while the object is still whole, so an override of Destroying in its own class takes
    // part. The parent is cleared afterwards so that the destructor does not announce the same
    // element a second time.
    Destroying(this);
    padre_ = nullptr;
}

// Pattern of the upward requests: the base class has no answer and passes the question on, so the
// nearest ancestor that overrides the method decides. Reaching the root without one gives false.
bool TElementoGPS::GarbageDelete(TElementoGPS* elemento) {
    TElementoGPS* p = Padre();
    return p ? p->GarbageDelete(elemento) : false;
}

// The nearest element, starting with this one, that is a file in its own right. An attachment
// answers true to IsFile, so it yields itself and not the file of its owner. Null when no ancestor
// is a file.
const TElementoGPS* TElementoGPS::GetPersistentElem() const {
    if (IsFile()) return this;
    const TElementoGPS* p = Padre();
    return p ? p->GetPersistentElem() : nullptr;
}

void TElementoGPS::Pinta_Elemento(IDCcoord&, TParamsSubTDib*, TTElementoGPS_Sels*) {}

bool TElementoGPS::Incre_Extremos(TRectCoord& rect) {
    // The base CoordPtr returns null, so an element without a position leaves the rectangle
    // untouched. A class with a single position only needs to override CoordPtr to be counted
    // here.
    const TPuntoCoord* p = CoordPtr(-1);
    if (!p) return false;
    rect.Incrementa(*p);
    return true;
}

void TElementoGPS::Pinta_Drag(IDCcoord&, const TPointIG&, int, int) {}

bool TElementoGPS::Click_Edit(const TPuntoCoord&, int64_t, TElementoGPS*, DString& texto, uint16_t) {
    texto.Vacia();
    return false;
}

bool TElementoGPS::Localiza_SubObjeto(const TPointIG&, IDCcoord&, int&) {
    return false;
}

bool TElementoGPS::GetProyeccion(TProyeccion&) {
    return false;
}

const TPuntoCoord* TElementoGPS::CoordPtr(int64_t) {
    return nullptr;
}

void TElementoGPS::Hint_Elemento(THintElementoParams& params) {
    params.texto.Vacia();
}

bool TElementoGPS::Desplaza_a(const TPuntoCoord&, int64_t, EFlagsDesplazaObj) {
    return false;
}

bool TElementoGPS::Desplaza_Todo(const vector2D&, float, float, const TDifTemps&) {
    return false;
}

bool TElementoGPS::GetCoordsView(int, TPuntoCoord&, float&, bool&, float&, EPreferedPosView&, int, float&) {
    return false;
}

void TElementoGPS::SetViewedPos(const TPuntoCoord&) {}

bool TElementoGPS::GetCoordProximityCenter(TPuntoCoord& centro) {
    TElementoGPS* p = Padre();
    return p ? p->GetCoordProximityCenter(centro) : false;
}

void TElementoGPS::ApoyaSuelo(TAltServer*, int*) {}

bool TElementoGPS::Asocia_Icono(TDibIGyMask*, int64_t, const TPuntoCoord&) {
    return false;
}

void TElementoGPS::Nom__Elemento(DString& texto) const {
    // A web address is kept whole only for elements that are not files; everything else shows just
    // the file name with its extension.
    if (IsFile() || !nom_.Es_URL_http())
        texto = nom_.nom_fitx_ext();
    else
        texto = nom_.c_str();
}

// The base part of emptying: the element becomes new and unmodified, so there is nothing pending
// to save.
void TElementoGPS::Vacia() {
    PonFlag(kFlagModificado, false);
    PonFlag(kFlagNuevo, true);
}

bool TElementoGPS::GravateI(DString& error, TMonitorProc* monitor) {
    // Saving in place is saving under the current name, so a class that overrides GravateComo gets
    // this method too.
    return GravateComo(nom_, error, monitor, "");
}

bool TElementoGPS::GravateComo(const TStringNomFitx&, DString& error, TMonitorProc*, const char*) {
    error = "Save: Command not implemented";
    return false;
}

bool TElementoGPS::Lee(const TStringNomFitx&, DString& error, TMonitorProc*) {
    error = "Load: Command not implemented";
    return false;
}

bool TElementoGPS::LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool, const char*) {
    // The two extra arguments are dropped here; a class that needs them must override LeeEx
    // itself.
    return Lee(fichero, error, monitor);
}

// Builds the file's path followed by the names from the file down to this element. For an element
// W inside T in the file C:\a.gpx the result is C:\a.gpx#T#W. Empty when no file holds the
// element; a file answers its own path.
TStringNomFitx TElementoGPS::GetFullPath() const {
    const TElementoGPS* fichero = GetPersistentElem();
    if (!fichero) return TStringNomFitx();
    if (fichero == this) return nom_;
    DString ruta;
    const TElementoGPS* e = this;
    while (e && e != fichero) {
        DString parte;
        e->Nom__Elemento(parte);
        // The walk goes upwards, so each new name is put in front of what was gathered: first "W",
        // then "T#W".
        if (!ruta.IsEmpty()) parte << kSeparadorRuta << ruta;
        ruta = parte;
        // The virtual parent may differ from the header's; an element that names itself ends the walk.
        const TElementoGPS* p = const_cast<TElementoGPS*>(e)->GetPadre();
        if (p == e) return TStringNomFitx();
        e = p;
    }
    DString total(fichero->nom_.c_str());
    total << kSeparadorRuta << ruta;
    return TStringNomFitx(total.c_str());
}

bool TElementoGPS::Retorna_Val_Campo_Punto(TEnumCampo, int64_t, TValCampo&, const TParamsRetValCampo&) {
    return false;
}

bool TElementoGPS::AnyadeSubCampos(TCampos&, TEnumCampo) {
    return false;
}

bool TElementoGPS::Retorna_Descripcion_Listas(DString&, bool) {
    return false;
}

bool TElementoGPS::Pinta_Descripcion_Listas(IDC&, const TRectIG&, const TParamsPintaDescr&) {
    return false;
}

bool TElementoGPS::Pinta_TreeItem(IDC&, TDatosPintaElem&) {
    return false;
}

bool TElementoGPS::PintaDetalle(IDC&, TDatosPintaElem&) {
    return false;
}

bool TElementoGPS::PropiedadDeleteable(TEnumCampo) {
    return false;
}

bool TElementoGPS::Clonate(TParamsClonate&) const {
    return false;
}

bool TElementoGPS::GetIconEx(TParamsGetIcon& params) {
    // Reset before asking, so an element without an icon leaves -1. On false the bitmap and both
    // rectangles in params keep the caller's values.
    params.indice = -1;
    TStringNomFitx fichero;
    TDibIG* dib = GetIcon(params.indice, fichero);
    if (!dib) return false;
    params.dib = dib;
    params.rect = dib->Rect();
    params.rect_rotado = dib->RectRot();
    return true;
}

TDibIG* TElementoGPS::GetIcon(int& indice, TStringNomFitx& fichero) {
    indice = -1;
    fichero.Vacia();
    return nullptr;
}

bool TElementoGPS::Modifica_Campo_Global2(TEnumCampo, const TValCampo&, DString&) {
    return false;
}

bool TElementoGPS::Color_Campo_en_Lista(TEnumCampo, TColorIG&, TColorIG&) {
    return false;
}

// Passes on the element that is going, not this one, so any ancestor that keeps a pointer to it
// can override this and drop it.
void TElementoGPS::Destroying(TElementoGPS* elemento) {
    if (TElementoGPS* p = Padre()) p->Destroying(elemento);
}

void TElementoGPS::Modifica_Visible(bool visible) {
    // The flag changes first, so Visible_Modificado already sees the new state.
    PonFlag(kFlagVisible, visible);
    Visible_Modificado();
}

// For the base class loading and unloading only switch visibility; no file is read or released.
bool TElementoGPS::Load() {
    Modifica_Visible(true);
    return true;
}

bool TElementoGPS::UnLoad() {
    Modifica_Visible(false);
    return true;
}

bool TElementoGPS::SaveElement(TElementoGPS* elemento) {
    TElementoGPS* p = Padre();
    return p ? p->SaveElement(elemento) : false;
}

bool TElementoGPS::DeleteElement(TElementoGPS* elemento, int modo) {
    TElementoGPS* p = Padre();
    return p ? p->DeleteElement(elemento, modo) : false;
}

TElementoGPS* TElementoGPS::LoadElement(const TStringNomFitx&, TElementoGPS*, const char*, TElementoGPS*) {
    return nullptr;
}

// Marks this element and then its ancestors, so the file that holds it learns that it needs
// saving. Each level checks only its own read-only flag: a read-only element stays unmarked and
// also stops the climb, so nothing above it is marked through it.
void TElementoGPS::TeModifique(TeModifiqueParam param) {
    if (TieneFlag(kFlagSoloLectura)) return;
    PonFlag(kFlagModificado, true);
    if (TElementoGPS* p = Padre()) p->TeModifique(param);
}

// Clears the marks of this element alone. Unlike TeModifique it does not climb, so parents and
// children keep theirs.
void TElementoGPS::TeGuarde() {
    PonFlag(kFlagNuevo, false);
    PonFlag(kFlagModificado, false);
}

TElementoGPS* TElementoGPS::Inserta_Hijo(TElementoGPS*, const TParamsInsertaHijo&, DString&) {
    return nullptr;
}

bool TElementoGPS::GetCurrentBearing(float& rumbo) {
    TElementoGPS* p = Padre();
    return p ? p->GetCurrentBearing(rumbo) : false;
}

void TElementoGPS::Post_DatosModificados(TElementoGPS* elemento, EFlgaDatosModificados tipo) {
    if (TElementoGPS* p = Padre()) p->Post_DatosModificados(elemento, tipo);
}

bool TElementoGPS::SetMenuPopup(TVectorComandas&, EFlagsContextMenuElemGPS, int) {
    return false;
}

bool TElementoGPS::SetMenuRaro(TVectorComandas& comandas, const char* menu, const char* opciones, bool flag) const {
    TVectorComandas lista(menu ? menu : "");
    // The GPX submenu is added only for an element inside a file; one that is itself a file does
    // not get it through this route.
    if (opciones != nullptr && std::strstr(opciones, "+gpx") != nullptr && !IsFile())
        Anyade_Submenu_SubItem_Conjunto(lista);
    // An empty list is not added, so the caller's menu gets no empty entry.
    if (lista.Vacio()) return false;
    comandas.Anyade(lista, flag);
    return true;
}

// The command lists' copy that unfolds an element's own entries (commands.h) lives with the elements:
// the command lists lie below them.
namespace {
// The placeholders an element replaces with its own entries.
constexpr const char* kMarcaMenu = "+menu+";
// Neither marker contains the other, since "+submenu+" has a "b" where "+menu+" needs its first
// plus sign. The order of the two searches matters only for a text holding both, which counts as a
// submenu.
constexpr const char* kMarcaSubmenu = "+submenu+";
} // namespace

// Appends deep copies of the entries; the source list keeps its own. With an element given, each
// placeholder entry is replaced by what that element's SetMenuRaro adds, which may be nothing.
// Without one, placeholders are copied like other entries.
void TVectorComandas::Anyade(const TVectorComandas& lista, TElementoGPS* elemento) {
    // Appending to the list being walked could reallocate its storage and invalidate the loop, so
    // a list added to itself is copied first.
    if (&lista == this) {
        const TVectorComandas copia(lista);
        Anyade(copia, elemento);
        return;
    }
    for (const auto& o : lista.items_) {
        if (elemento) {
            const bool sub = std::strstr(o->param.c_str(), kMarcaSubmenu) != nullptr;
            if (sub || std::strstr(o->param.c_str(), kMarcaMenu) != nullptr) {
                // The placeholder's name becomes the menu text and its parameter the options, so
                // "+gpx" beside the marker reaches SetMenuRaro.
                elemento->SetMenuRaro(*this, o->name.c_str(), o->param.c_str(), sub);
                continue;
            }
        }
        auto item = std::make_unique<TItemComanda>(o->command);
        item->shortcut = o->shortcut;
        item->name = o->name;
        item->param = o->param;
        item->marcado = o->marcado;
        item->icon = o->icon;
        if (o->submenu) {
            item->submenu = std::make_unique<TVectorComandas>();
            // Nested menus are copied with no element, so placeholders are unfolded at the top
            // level only.
            item->submenu->Anyade(*o->submenu, nullptr);
        }
        items_.push_back(std::move(item));
    }
}

// Returns true only for the commands it knows; for others the output values stay as the caller set
// them.
bool TElementoGPS::Obten_Estado_Boton(const TItemComanda& comando, int& tipo, int& /*valor*/, bool& /*visible*/,
                                      bool& habilitado) {
    switch (comando.command) {
    case COMANDA_BORRAR_FICHERO:
        tipo = 0;
        // A parameter already names the file to delete, so the command is enabled whatever this
        // element is. Without one, the element must itself be a file whose saving is not
        // forbidden.
        habilitado = !comando.param.IsEmpty() || (IsFile() && !SaveProhibido());
        return true;
    case COMANDA_RENOMBRAR:
        tipo = 0;
        habilitado = !SaveProhibido();
        return true;
    default:
        return false;
    }
}

bool TElementoGPS::Get_DataField_List(TEnumCampo, TstringConfig**, TstringConfig**) {
    return false;
}

TStringNomFitx TElementoGPS::GetPathIcons() {
    TElementoGPS* p = Padre();
    return p ? p->GetPathIcons() : TStringNomFitx();
}

// Appends the position among the siblings, counted from 1: the third of seven gives "3/7". False,
// with nothing written, for a root, an only child, or an element its parent does not list.
bool TElementoGPS::Siguientes_Info(DString& texto, bool& anterior, bool& siguiente) {
    TElementoGPS* p = Padre();
    if (!p) return false;
    TVectorElementosGPS hermanos(kCapacidadHermanos, kCapacidadHermanos, false);
    p->ObtenHijos_Adv(hermanos, nullptr);
    const int n = hermanos.Count();
    const int pos = hermanos.Busca(this);
    if (n < 2 || pos < 0) return false;
    texto << pos + 1 << "/" << n;
    // Both directions are available even at the ends, because Siguiente_Elem wraps around.
    anterior = siguiente = true;
    return true;
}

bool TElementoGPS::IsActiveElem(const TElementoGPS* elemento) const {
    const TElementoGPS* p = Padre();
    return p ? p->IsActiveElem(elemento) : false;
}

bool TElementoGPS::IsRadar() {
    TElementoGPS* p = Padre();
    return p ? p->IsRadar() : false;
}

bool TElementoGPS::IsReorderNeeded() const {
    const TElementoGPS* p = Padre();
    return p ? p->IsReorderNeeded() : false;
}

bool TElementoGPS::GetTitulo(DString& titulo) {
    TElementoGPS* p = Padre();
    return p ? p->GetTitulo(titulo) : false;
}

// ---- The tree -----------------------------------------------------------------------------------

TElementoGPS* TElementoGPS::GetPadreTipo(TTipoObjetoGPS tipo) {
    // The search starts with the element itself. It climbs by the virtual GetPadre, which unlike
    // Padre may return the element itself, so that case has to end the loop here.
    for (TElementoGPS* e = this; e;) {
        if (e->Tipo_Obj() == tipo) return e;
        TElementoGPS* p = e->GetPadre();
        if (p == e) break;
        e = p;
    }
    return nullptr;
}

TElementoGPS* TElementoGPS::GetMain() {
    TElementoGPS* e = this;
    while (TElementoGPS* p = e->Padre())
        e = p;
    return e;
}

// Read-only is inherited: one marked ancestor is enough. The element's own flag alone does not
// answer the question.
bool TElementoGPS::EsSoloLectura() const {
    for (const TElementoGPS* e = this; e; e = e->Padre())
        if (e->TieneFlag(kFlagSoloLectura)) return true;
    return false;
}

bool TElementoGPS::ChangeParent(TElementoGPS* nuevo) {
    TElementoGPS* p = GetPadre();
    if (!p) return false;
    // The old parent must release the element before the new one receives it, so the two never
    // hold it at once. If it refuses, nothing has changed. A null new parent leaves the element
    // detached.
    if (!p->Saca_Hijo(this)) return false;
    if (nuevo) {
        DString error;
        nuevo->Inserta_Hijo(this, TParamsInsertaHijo(), error);
    }
    return true;
}

bool TElementoGPS::SavedOk() {
    // Unmodified is not enough: the file must also still exist on disk.
    return IsFile() && !Modificado() && TFitxUtils::Verifica_Existencia_Archivo(nom_);
}

// Steps to the neighbour in the parent's own listing order, in a ring; only -1 and 1 are accepted.
// Among five siblings, stepping forward from index 4 gives 5, which becomes 0, and stepping back
// from 0 gives -1, which becomes 4. An only child gets itself.
TElementoGPS* TElementoGPS::Siguiente_Elem(int paso) {
    if (paso != -1 && paso != 1) return nullptr;
    TElementoGPS* p = Padre();
    if (!p) return nullptr;
    TVectorElementosGPS hermanos(kCapacidadHermanos, kCapacidadHermanos, false);
    p->ObtenHijos_Adv(hermanos, nullptr);
    const int n = hermanos.Count();
    if (n <= 0) return nullptr;
    const int pos = hermanos.Busca(this) + paso;
    if (pos >= 0 && pos < n) return Hijo(hermanos, pos);
    if (pos == -1) return Hijo(hermanos, n - 1);
    if (pos == n) return Hijo(hermanos, 0);
    return nullptr;
}

bool TElementoGPS::Pregunta_Firma_Editable(bool todo) {
    if (EsSoloLectura()) return false;
    const int tipo = Tipo_Firma();
    if (tipo == 0 || (!todo && tipo == kFirmaParcial)) return true;
    DString texto(nom_.nom_fitx_ext());
    texto << ": " << IdiomaGPS().vuelos[kTextoFirma];
    const int respuesta =
        ServiciosFachada().MensajeUsuario(texto.c_str(), IdiomaGPS().gps[kTextoTituloMensajes].c_str(), MENSAJE_SI_NO);
    // Any answer other than yes leaves the signature in place and refuses the edit.
    if (respuesta != RESPUESTA_SI) return false;
    Cancela_Firma(todo ? kCancelaFirmaTodo : kCancelaFirmaParte);
    return true;
}

void TElementoGPS::AddSentToFriends(TVectorComandas& primera, TVectorComandas& segunda) {
    // Sharing is offered only when a sending e-mail is configured; otherwise both lists stay as
    // they were.
    if (Config().GPRS_Sending_Email.d_str().IsEmpty()) return;
    primera << COMANDA_AMIGOS_ELEMENTO;
    segunda << COMANDA_COMPARTIR_CON_AMIGOS;
}

void TElementoGPS::Anyade_Submenu_SubItem_Conjunto(TVectorComandas& comandas) const {
    const TElementoGPS* fichero = GetPersistentElem();
    // An element that no file holds gets no submenu, which SetMenuRaro then sees as an empty list.
    if (fichero == nullptr) return;
    const std::string nombre = fichero->Nombre().nom_fitx_ext();
    TVectorComandas sub(nombre.c_str());
    sub << COMANDA_CERRAR_ELEMENTO;
    sub.Anyade_Comanda(COMANDA_BORRAR_ELEMENTO, false,
                       ConNombreFichero(IdiomaGPS().menu[kTextoRenombrarFichero].c_str(), nombre).c_str());
    // The argument quotes the path: a path that holds a quote itself would end early and name another
    // file, so such a file is not offered for deleting.
    const std::string ruta = fichero->Nombre().c_str();
    if (ruta.find('"') == std::string::npos) {
        // The quotes keep a path with spaces in one piece, as in /file:"C:\my data\a.gpx".
        const std::string argumento = std::string(kArgumentoFichero) + "\"" + ruta + "\"";
        sub.Anyade_Comanda(COMANDA_BORRAR_FICHERO, false,
                           ConNombreFichero(IdiomaGPS().menu[kTextoBorrarFichero].c_str(), nombre).c_str(),
                           argumento.c_str());
    }
    comandas.Anyade_Popup(nombre.c_str(), sub);
}

// Sorts from primero to ultimo, both included; negative values stand for the ends, so (v, -1, -1)
// sorts the whole vector.
void TElementoGPS::Ordena_Por_Nombre(TVectorElementosGPS& v, int primero, int ultimo) {
    Ordena(v, primero, ultimo, ComparaNombres);
}

void TElementoGPS::Ordena_Por_Visible_Nombre(TVectorElementosGPS& v, int primero, int ultimo) {
    Ordena(v, primero, ultimo, ComparaVisibleNombre);
}
