// Photo folders and the photo set: scanning a folder into photos and subfolders and keeping the lists in
// step with the disk (by Refresh and by the folder's change notices), and the set that gathers the open
// folders and the single photos. Used on the data thread; the map view calls the painting.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "base/folder_iterator.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "model/commands/commands.h"
#include "model/elements/element_block.h"
#include "model/elements/element_clone.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "waypoints/photos.h"

namespace {

// The menu flag that leaves out the file commands.
// Icons of a folder in the data tree: expanded, and not.
constexpr int kIconoAbierta = 63;
constexpr int kIconoCerrada = 9;
constexpr int kIconoConjuntoFotos = 10;

// Resolves a language reference such as "{W27}" in place, inside a local copy, so the literal
// passed in stays untouched and each call follows the language in force at that moment.
DString Texto(const char* referencia) {
    DString t(referencia);
    IdiomaGPS().Sustituye_Id_Idioma(t);
    return t;
}

// A path without one trailing separator.
std::string SinSeparadorFinal(const char* p) {
    std::string s(p ? p : "");
    if (!s.empty() && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    return s;
}

// Paths compare ignoring ASCII case and one trailing separator.
bool MismoPath(const char* a, const char* b) {
    const std::string x = SinSeparadorFinal(a), y = SinSeparadorFinal(b);
    if (x.size() != y.size()) return false;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which the bytes of accented names are where char is signed. Inner separators are compared as
    // they stand, so "a/b" and "a\b" are different paths.
    for (size_t i = 0; i < x.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(x[i])) != std::tolower(static_cast<unsigned char>(y[i])))
            return false;
    return true;
}

// The first element of that path not met yet (noted in halladas), null when none; the list is left as it is.
template <class T> T* Busca_Por_Path(VectorP<T>& lista, const char* path, std::vector<const TElementoGPS*>& halladas) {
    for (int i = 0; i < lista.Count(); ++i) {
        T* e = lista[i];
        if (!e || !MismoPath(e->Nombre().c_str(), path)) continue;
        // Skipping the elements already noted pairs each one with a single path. On a disk that
        // tells case apart, "A.jpg" and "a.jpg" compare equal here; without this test both would
        // get the same object, which would then sit twice in the new list and be destroyed twice.
        if (std::find(halladas.begin(), halladas.end(), e) != halladas.end()) continue;
        halladas.push_back(e);
        return e;
    }
    return nullptr;
}

// Takes the elements met again out of the old list without destroying them.
template <class T> void Quita_Halladas(VectorP<T>& lista, const std::vector<const TElementoGPS*>& halladas) {
    // Runs from the end so that taking an element out does not shift the ones still to be tested.
    for (int i = lista.Count() - 1; i >= 0; --i)
        if (std::find(halladas.begin(), halladas.end(), lista[i]) != halladas.end()) lista.Extrae(i);
}

} // namespace

// ---- TFotos ----

TFotos::TFotos(TElementoGPS* padre) : TElementoGPS(OBJ_CARPETA_FOTOS, padre) {
    // A provisional name in the program's language; Lee replaces it with the folder's path.
    SetNombre(TStringNomFitx(Texto("{W27}").c_str()));
}

TFotos::~TFotos() {
    // The watch ends before the lists go, because a change notice leads to a scan that works on
    // these same lists.
    DejaDeVigilar();
    subcarpetas_.Vacia(true);
    fotos_.Vacia(true);
}

// The folder becomes the owner: the photo is destroyed with the list. Its parent is left as it
// was, so the caller sets it where it matters, as TCjtoFotos::Anyade_Foto does.
void TFotos::Anyade_Foto(TFoto* foto) {
    fotos_.Inserta(foto);
}

// Compares the folder on disk with the lists in memory, by path alone. Elements met again keep
// their object and are not read again; new paths get a new object, which is read; the rest are
// destroyed. With a.jpg and b.jpg in memory and b.jpg and c.jpg on disk, b is kept, c is read, a
// is destroyed and cambiado becomes true. The result tells whether the folder ends up with
// children, not whether each read succeeded.
bool TFotos::Lee_Directorio(TMonitorProc* monitor, DString& error, bool& cambiado) {
    cambiado = false;
    const std::string carpeta = SinSeparadorFinal(Nombre().c_str());
    const bool subcarpetas = bool(Config().Abre_Subdirectorios_Fotos);
    VectorS<DString> paths{10, 10};
    {
        // The paths are gathered before any file is read, which gives the monitor its total and
        // lets the iterator close before subfolders open their own.
        TIteradorFitx it(TStringNomFitx((carpeta + "/*.*").c_str()));
        while (it.Siguiente()) {
            const char* nombre = it.actual.nom_fitx_ext();
            // Without this test, a scan with subfolders enabled would enter "." and read the same
            // folder again without end.
            if (!std::strcmp(nombre, ".") || !std::strcmp(nombre, "..")) continue;
            // A folder named like a picture is taken as a picture (and then fails to read).
            if (it.actual.es_extension("jpg") || (it.is_folder && subcarpetas)) {
                DString p(it.actual.c_str());
                paths.Inserta(&p);
            }
        }
    }
    // The new lists are built aside while the drawing thread may still paint the old ones; they change
    // places under the write block, and what was not met again is destroyed after it.
    VectorP<TFoto> fotos_nuevas{10, 10, true};
    VectorP<TFotos> carpetas_nuevas{10, 10, true};
    std::vector<const TElementoGPS*> halladas;
    if (monitor) monitor->Start(paths.Count());
    for (int i = 0; i < paths.Count(); ++i) {
        // A missing monitor is no stop request: every entry is read.
        if (monitor && !monitor->Incre(1)) continue;
        const DString& path = *paths[i];
        const TStringNomFitx fichero(path.c_str());
        TElementoGPS* elemento = nullptr;
        bool nuevo = false;
        // The filter above let through only "jpg" names and folders, so whatever lacks the
        // extension here is a folder.
        if (fichero.es_extension("jpg")) {
            TFoto* f = Busca_Por_Path(fotos_, path.c_str(), halladas);
            // The comma makes both assignments depend on the if: nuevo stays false for an element
            // that was found.
            if (!f) f = new TFoto(this), nuevo = true;
            fotos_nuevas.Inserta(f);
            elemento = f;
        } else {
            TFotos* c = Busca_Por_Path(subcarpetas_, path.c_str(), halladas);
            if (!c) c = new TFotos(this), nuevo = true;
            carpetas_nuevas.Inserta(c);
            elemento = c;
        }
        if (!nuevo) continue;
        cambiado = true;
        DString e;
        // For a new subfolder this call scans its whole branch through TFotos::Lee. A failed read
        // is reported and the scan goes on, with the element staying in the new list. No write
        // block of this folder is held here, so painting need not wait for the disk.
        if (!elemento->Lee(fichero, e, monitor)) Warning_Orvandal(kAvisoLectura, e.c_str(), 1);
    }
    {
        TThreadBlockElem bloque(this, true, "TFotos::Lee_Directorio");
        // Must come before the swap: the elements met again are in both the old and the new lists,
        // and would otherwise be destroyed below while the folder still shows them.
        Quita_Halladas(fotos_, halladas);
        Quita_Halladas(subcarpetas_, halladas);
        fotos_.Swap(fotos_nuevas);
        subcarpetas_.Swap(carpetas_nuevas);
    }
    // After the swap these lists hold the old elements that were not met again, so anything left
    // in them means that something disappeared from the disk.
    if (fotos_nuevas.Count() > 0 || carpetas_nuevas.Count() > 0) cambiado = true;
    fotos_nuevas.Vacia(true);
    carpetas_nuevas.Vacia(true);
    if (TieneHijos() > 0) {
        error.Vacia();
        return true;
    }
    error = Texto("{W52}");
    return false;
}

bool TFotos::Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) {
    {
        // The name has to be set before the scan, which takes the path from it. Emptying the lists
        // first makes every entry count as new, so all of them are read. The block closes before
        // Lee_Directorio, which takes its own for the exchange.
        TThreadBlockElem bloque(this, true, "TFotos::Lee");
        SetNombre(TStringNomFitx(SinSeparadorFinal(fichero.c_str()).c_str()));
        subcarpetas_.Vacia(true);
        fotos_.Vacia(true);
    }
    bool cambiado = false;
    const bool ok = Lee_Directorio(monitor, error, cambiado);
    // Watching starts whatever the scan returned, so a folder with no pictures yet is watched too.
    if (vigilar) Vigila(Nombre().c_str());
    return ok;
}

// The result is that of the scan, true when the folder has children, and does not say whether
// anything changed; the error text is dropped.
bool TFotos::Refresh() {
    TMonitorProc monitor;
    DString error;
    bool cambiado = false;
    return Lee_Directorio(&monitor, error, cambiado);
}

void TFotos::DirModificat() {
    TMonitorProc monitor;
    DString error;
    bool cambiado = false;
    Lee_Directorio(&monitor, error, cambiado);
    // Posted only when an element appeared or went, so notices about other files in the folder do
    // not announce a data change.
    if (cambiado) Post_DatosModificados(this, static_cast<EFlgaDatosModificados>(0));
    const std::string texto = std::string("TFotos::DirModificat() ") + Nombre().c_str();
    Warning_Orvandal(kAvisoCambio, texto.c_str(), 1);
}

// A hidden folder hides its whole branch, since its subfolders are painted from here. The read
// block keeps Lee_Directorio from exchanging the lists halfway through. Photos get no selection
// data and are therefore drawn without selection marks; those of subfolders come later and lie on
// top.
void TFotos::Pinta_Fotos(IDCcoord& dc) {
    if (!TieneFlag(kFlagVisible)) return;
    TThreadBlockElem bloque(this, false, "TFotos::Pinta");
    for (int i = 0; i < fotos_.Count(); ++i)
        fotos_[i]->Pinta_Elemento(dc, nullptr, nullptr);
    for (int i = 0; i < subcarpetas_.Count(); ++i)
        subcarpetas_[i]->Pinta_Fotos(dc);
}

void TFotos::Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* /*sub*/, TTElementoGPS_Sels* /*sels*/) {
    Pinta_Fotos(dc);
}

// Appends in depth-first order: the folder's own path, its photos, then each subfolder's branch.
void TFotos::Obten_Paths(VectorS<DString>& paths, int opcion) {
    DString p(Nombre().c_str());
    paths.Inserta(&p);
    for (int i = 0; i < fotos_.Count(); ++i) {
        DString f(fotos_[i]->Nombre().c_str());
        paths.Inserta(&f);
    }
    for (int i = 0; i < subcarpetas_.Count(); ++i)
        subcarpetas_[i]->Obten_Paths(paths, opcion);
}

// True for a folder hanging directly from the photo set. Subfolders are created with a TFotos as
// parent, so they get false.
bool TFotos::CanShowCloseX() const {
    return GetPadre() != nullptr && GetPadre()->Tipo_Obj() == OBJ_FOTOS;
}

bool TFotos::Incre_Extremos(TRectCoord& rect) {
    for (int i = 0; i < fotos_.Count(); ++i)
        fotos_[i]->Incre_Extremos(rect);
    for (int i = 0; i < subcarpetas_.Count(); ++i)
        subcarpetas_[i]->Incre_Extremos(rect);
    return true;
}

void TFotos::Vacia() {
    TThreadBlockElem bloque(this, true, "TFotos::Vacia");
    fotos_.Vacia(true);
}

bool TFotos::GravateComo(const TStringNomFitx& /*fichero*/, DString& error, TMonitorProc* /*monitor*/,
                         const char* /*opciones*/) {
    error = "_!!! TFotos::Gravate";
    return false;
}

// Replaces the destination's photos with new ones that belong to it, filled by
// TFoto::Copia_Posicion. Subfolders are not copied. A request for another type, or a destination
// that is not a TFotos, fails before anything is touched.
bool TFotos::Clonate(TParamsClonate& params) const {
    auto* destino = params.tipo == OBJ_CARPETA_FOTOS ? dynamic_cast<TFotos*>(params.destino) : nullptr;
    if (!destino) return false;
    destino->fotos_.Vacia(true);
    for (int i = 0; i < fotos_.Count(); ++i) {
        auto* f = new TFoto(destino);
        TFoto::Copia_Posicion(*f, *fotos_[i]);
        destino->fotos_.Inserta(f);
    }
    return true;
}

// Adds direct children without emptying hijos and returns the size of the whole vector: with 2
// elements already in it and 3 children here, the result is 5. The pointers still belong to the
// folder.
int TFotos::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* /*params*/) {
    for (int i = 0; i < fotos_.Count(); ++i)
        hijos.Inserta(fotos_[i]);
    for (int i = 0; i < subcarpetas_.Count(); ++i)
        hijos.Inserta(subcarpetas_[i]);
    return hijos.Count();
}

TDibIG* TFotos::GetIcon(int& indice, TStringNomFitx& fichero) {
    TElementoGPS::GetIcon(indice, fichero);
    indice = TieneFlag(kFlagExpandido) ? kIconoAbierta : kIconoCerrada;
    return nullptr;
}

// The pointer is compared and not dereferenced. Direct children are tried before going down the
// branches, and the folder itself does not count as a match.
bool TFotos::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (!elemento) return false;
    for (int i = 0; i < fotos_.Count(); ++i)
        if (fotos_[i] == elemento) return true;
    for (int i = 0; i < subcarpetas_.Count(); ++i)
        if (subcarpetas_[i] == elemento) return true;
    for (int i = 0; i < subcarpetas_.Count(); ++i)
        if (subcarpetas_[i]->Busca_Elemento_GPS(elemento)) return true;
    return false;
}

TElementoGPS* TFotos::Busca_Elemento_GPS_nom(const TStringNomFitx& fichero) {
    for (int i = 0; i < fotos_.Count(); ++i)
        if (MismoPath(fotos_[i]->Nombre().c_str(), fichero.c_str())) return fotos_[i];
    return nullptr;
}

bool TFotos::Modificado() const {
    for (int i = 0; i < fotos_.Count(); ++i)
        if (fotos_[i]->Modificado()) return true;
    for (int i = 0; i < subcarpetas_.Count(); ++i)
        if (subcarpetas_[i]->Modificado()) return true;
    return false;
}

bool TFotos::Aceptas_Drag(TElementoGPS* elemento, bool bandera) {
    return elemento && bandera && elemento->Tipo_Obj() == OBJ_TRACK;
}

// Detaches the child without destroying it, searching the subfolders as well; after true, the
// caller answers for the object. Each loop returns right after Extrae, so the shifted indices are
// not used.
bool TFotos::Saca_Hijo(TElementoGPS* hijo) {
    for (int i = fotos_.Count() - 1; i >= 0; --i)
        if (fotos_[i] == hijo) {
            fotos_.Extrae(i);
            return true;
        }
    for (int i = 0; i < subcarpetas_.Count(); ++i) {
        if (subcarpetas_[i] == hijo) {
            subcarpetas_.Extrae(i);
            return true;
        }
        if (subcarpetas_[i]->Saca_Hijo(hijo)) return true;
    }
    return false;
}

bool TFotos::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int /*n*/) {
    if (int(flags) & MENU_REDUCIDO) return false;
    comandas.Anyade_Comanda(COMANDA_MOSTRAR_EN_EXPLORADOR, false, Texto("{E181}").c_str());
    return true;
}

// ---- TCjtoFotos ----

TCjtoFotos::TCjtoFotos(TElementoGPS* padre) : TCjtoFotosBase(padre) {
    SetNombre(TStringNomFitx("Fotos"));
}

TCjtoFotos::~TCjtoFotos() = default;

int TCjtoFotos::NumCarpetasAbiertas() const {
    return NumCarpetas();
}

// Calls the base class's ObtenHijos_Adv by name: the override in this class is itself built on
// Carpeta, and a virtual call would recurse without end. The list is gathered anew each time, so
// an index holds only until a folder is added or removed. Null when i is out of range.
TFotos* TCjtoFotos::Carpeta(int i) const {
    TVectorElementosGPS v;
    TObtenHijosParams params;
    params.tipo = OBJ_CARPETA_FOTOS;
    const_cast<TCjtoFotos*>(this)->TCjtoFotosBase::ObtenHijos_Adv(v, &params);
    return v.Existe(i) ? dynamic_cast<TFotos*>(v[i]) : nullptr;
}

bool TCjtoFotos::Anyade_Foto(TElementoGPS* foto) {
    auto* f = dynamic_cast<TFoto*>(foto);
    if (!f) return false;
    // Single photos live in an internal TFotos created on first need. It stands for no folder on
    // disk, hence vigilar at 0.
    if (!sueltas_) {
        sueltas_ = std::make_unique<TFotos>(this);
        sueltas_->vigilar = 0;
    }
    sueltas_->Anyade_Foto(f);
    // The parent is the set and not the internal folder, because ObtenHijos_Adv presents these
    // photos as direct children of the set.
    f->SetPadre(this);
    return true;
}

void TCjtoFotos::Pinta_Fotos(IDCcoord& dc) {
    if (!TieneFlag(kFlagVisible)) return;
    for (int i = 0; i < NumCarpetasAbiertas(); ++i)
        if (TFotos* c = Carpeta(i)) c->Pinta_Fotos(dc);
    if (sueltas_) sueltas_->Pinta_Fotos(dc);
}

// With exactly one child, that child stands in for the set; with none or several, the set itself
// is returned.
TElementoGPS* TCjtoFotos::GetItemSimple() {
    TVectorElementosGPS hijos;
    ObtenHijos_Adv(hijos, nullptr);
    return hijos.Count() == 1 ? hijos[0] : this;
}

int TCjtoFotos::Cuenta_Hijos() const {
    return NumCarpetas() + (sueltas_ ? sueltas_->TieneHijos() : 0);
}

bool TCjtoFotos::Incre_Extremos(TRectCoord& rect) {
    for (int i = 0; i < NumCarpetasAbiertas(); ++i)
        if (TFotos* c = Carpeta(i)) c->Incre_Extremos(rect);
    if (sueltas_) sueltas_->Incre_Extremos(rect);
    return true;
}

void TCjtoFotos::Vacia() {
    sueltas_.reset();
    // Goes backwards because each removal shortens the list that Carpeta consults. Saca_Hijo only
    // detaches, so the folder is deleted here, and only once the base class has let go of it.
    for (int i = NumCarpetasAbiertas() - 1; i >= 0; --i) {
        TFotos* c = Carpeta(i);
        if (c && TCjtoFotosBase::Saca_Hijo(c)) delete c;
    }
}

// Open folders come first, then the single photos themselves; the internal folder that holds them
// is not listed. As in TFotos, the count includes what hijos already held.
int TCjtoFotos::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    for (int i = 0; i < NumCarpetasAbiertas(); ++i)
        if (TFotos* c = Carpeta(i)) hijos.Inserta(c);
    if (sueltas_) sueltas_->ObtenHijos_Adv(hijos, params);
    return hijos.Count();
}

TDibIG* TCjtoFotos::GetIcon(int& indice, TStringNomFitx& fichero) {
    TElementoGPS::GetIcon(indice, fichero);
    indice = kIconoConjuntoFotos;
    return nullptr;
}

// Unlike TFotos, the set matches itself. It also recognises the internal folder of single photos,
// although that one is not listed among the children.
bool TCjtoFotos::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (!elemento) return false;
    if (elemento == this) return true;
    for (int i = 0; i < NumCarpetasAbiertas(); ++i) {
        TFotos* c = Carpeta(i);
        if (c && (c == elemento || c->Busca_Elemento_GPS(elemento))) return true;
    }
    return sueltas_ && (sueltas_.get() == elemento || sueltas_->Busca_Elemento_GPS(elemento));
}

// The first match wins: for each open folder its own path and then its photos, and the single
// photos last.
TElementoGPS* TCjtoFotos::Busca_Elemento_GPS_nom(const TStringNomFitx& fichero) {
    for (int i = 0; i < NumCarpetasAbiertas(); ++i) {
        TFotos* c = Carpeta(i);
        if (!c) continue;
        if (MismoPath(c->Nombre().c_str(), fichero.c_str())) return c;
        if (TElementoGPS* f = c->Busca_Elemento_GPS_nom(fichero)) return f;
    }
    return sueltas_ ? sueltas_->Busca_Elemento_GPS_nom(fichero) : nullptr;
}

bool TCjtoFotos::Aceptas_Drag(TElementoGPS* elemento, bool /*bandera*/) {
    return elemento && elemento->Tipo_Obj() == OBJ_CARPETA_FOTOS;
}

TElementoGPS* TCjtoFotos::Inserta_Hijo(TElementoGPS* hijo, const TParamsInsertaHijo& params, DString& /*error*/) {
    // A refusal returns null and leaves the error text as it was.
    if (params.bandera || !dynamic_cast<TFotos*>(hijo)) return nullptr;
    return Anyade_Carpeta(hijo) ? hijo : nullptr;
}

bool TCjtoFotos::Saca_Hijo(TElementoGPS* hijo) {
    for (int i = NumCarpetasAbiertas() - 1; i >= 0; --i) {
        TFotos* c = Carpeta(i);
        if (!c) continue;
        // Open folders are held by the base class, so it must detach them; anything deeper is left
        // to the folder that holds it.
        if (c == hijo) return TCjtoFotosBase::Saca_Hijo(c);
        if (c->Saca_Hijo(hijo)) return true;
    }
    return sueltas_ && sueltas_->Saca_Hijo(hijo);
}

bool TCjtoFotos::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS /*flags*/, int /*n*/) {
    comandas.Anyade_Comanda(COMANDA_FOTO_NUEVA, false, Texto("{W21}").c_str());
    comandas.Anyade_Comanda(COMANDA_FOTO_CAMARA, false, Texto("{H293}").c_str());
    comandas.Anyade_Comanda(COMANDA_FOTO_GALERIA, false, Texto("{H759}").c_str());
    TVectorComandas sub;
    sub.Anyade_Comanda(COMANDA_FICHEROS_RECIENTES, false, Texto("{H123}").c_str(), "F");
    comandas.Anyade_Popup(Texto("{B29}").c_str(), sub);
    return true;
}
