// The remote-data tree's root, providers, folders and notifications (remote_elements.h).
#include "model/interfaces/dispatch_numbers.h"
#include "online/remote_elements.h"

#include <cstring>

#include "base/program_language.h"
#include "base/program_log.h"
#include "graphics/symbol_cache.h"
#include "graphics/dib.h"
#include "model/commands/commands.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "online/cloud_storage.h"
#include "online/credentials.h"
#include "online/file_download.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "viewer/viewer.h"

namespace {

// The folder of the cached provider and folder icons below the data root.
constexpr const char* kCarpetaIconos = "providers";

} // namespace

// ---- Common list behaviour ---------------------------------------------------------------------------------

TRemoteListElement::~TRemoteListElement() {
    // QueueDownload hands this object's raw pointer to the download thread, so no job may outlive
    // it.
    CancelaDescargas();
}

// Jobs are matched by the element's address. With no download thread there is nothing to cancel.
void TRemoteListElement::CancelaDescargas() {
    if (TThreadFileDownload* hilo = TThreadFileDownload::GetInst()) hilo->Cancel(this);
}

bool TRemoteListElement::Retorna_Descripcion_Listas(DString& texto, bool /*bandera*/) {
    TCampos campos;
    campos << CamposLista().c_str();
    Obten_String_Campos(texto, campos, true);
    return true;
}

// Returns false, with nothing painted, when no configured field has a value to show.
bool TRemoteListElement::Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) {
    TCampos campos;
    campos << CamposLista().c_str();
    // Goes from the last field to the first because removal shifts the later ones down: taking out
    // index 1 of 3 moves index 2 to 1, and that one has already been checked.
    for (int i = campos.Count() - 1; i >= 0; --i) {
        TValCampo v;
        if (!Retorna_Val_Campo_Global2(campos[i]->campo, v, TParamsRetValCampo()) || v.AsString().IsEmpty())
            campos.Elimina_Posicion(i);
    }
    if (campos.Count() == 0) return false;
    Pinta_Lista_Campos(dc, rect, campos, params);
    return true;
}

// Applies the same test as Pinta_Descripcion_Listas, so the two must change together: one field
// with a non-empty value is enough for the tall row, and an element with none gets the height 1.0.
float TRemoteListElement::GetHeightOnTreeView() {
    TCampos campos;
    campos << CamposLista().c_str();
    for (int i = 0; i < campos.Count(); ++i) {
        TValCampo v;
        if (Retorna_Val_Campo_Global2(campos[i]->campo, v, TParamsRetValCampo()) && !v.AsString().IsEmpty())
            return 2.6f;
    }
    return 1.0f;
}

// False means that no job was queued and DescargaAcabada will not be called for this request. On
// true, temporal holds the name the download was asked to write to.
bool TRemoteListElement::QueueDownload(const char* url, const char* tag, TStringNomFitx& temporal) {
    if (!url || !*url) return false;
    TThreadFileDownload* hilo = TThreadFileDownload::GetInst();
    if (!hilo || !temporal.SetTempFile()) return false;
    // This must come before the extension changes: afterwards temporal may hold another name, and
    // a file left under the first one could no longer be reached through it.
    orvan_platform::RemoveFile(temporal.c_str());
    const TStringNomFitx direccion(url);
    DString ext(direccion.extension());
    // An address's "extension" may run into its query: only a short plain one is kept.
    if (ext.strlen() > 0 && ext.strlen() <= 5 && RutaRelativaSegura(ext.c_str())) temporal.Cambia_Ext(ext.c_str());
    hilo->DownLoadFile(temporal, url, tag, &FinDescarga, this);
    return true;
}

// Static bridge from the download thread's plain callback to the virtual DescargaAcabada. The
// error text is dropped here, so overrides learn only whether the download worked.
void TRemoteListElement::FinDescarga(void* user, TDownloadData& data, const char* /*error*/, bool ok) {
    // The element cancels its jobs before it goes, so it is alive here.
    static_cast<TRemoteListElement*>(user)->DescargaAcabada(data.parametros.c_str(), data.file, ok);
}

// ---- Notifications ----------------------------------------------------------------------------------------

TRemoteNotification::TRemoteNotification(int kind, const char* title, const char* description)
    : TRemoteListElement(nullptr), kind(kind), description(description ? description : "") {
    // A null title or description becomes an empty string, so callers may pass either as null.
    SetNombre(title ? title : "");
    tipo_lista = TDownloadRemoteData::kNotificacion;
}

// Answers for the description field alone. For others it returns false and leaves valor untouched.
bool TRemoteNotification::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor,
                                                    const TParamsRetValCampo& /*params*/) {
    if (int(campo) != CAMPO_MAPA_DESCRIPCION) return false;
    valor.SetString(description.c_str());
    return true;
}

// Skips CamposLista, so the configured field lists have no effect on a notification's text.
bool TRemoteNotification::Retorna_Descripcion_Listas(DString& texto, bool /*bandera*/) {
    texto = description;
    return true;
}

bool TRemoteNotification::Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) {
    TCampos campos;
    campos.Anyade(TEnumCampo(CAMPO_MAPA_DESCRIPCION));
    Pinta_Lista_Campos(dc, rect, campos, params);
    return true;
}

// The icon is given by index only: the file name is cleared and no bitmap is returned.
TDibIG* TRemoteNotification::GetIcon(int& indice, TStringNomFitx& fichero) {
    fichero.Vacia();
    indice = kIcono;
    return nullptr;
}

// ---- Providers and folders ------------------------------------------------------------------------------

bool TRemoteContainer::Busca_Elemento_GPS(const TElementoGPS* e) const {
    // Compares addresses, not ids, and counts the element itself as found. The search then goes
    // depth first through the children, skipping null entries.
    if (e == this) return true;
    for (int i = 0; i < children.Count(); ++i)
        if (children[i] && children[i]->Busca_Elemento_GPS(e)) return true;
    return false;
}

// Builds the cache file's path from the prefix, the letter t, the encoded id and the address's
// extension: id abc with an address ending in .png gives the prefix followed by tabc.png. Returns
// an empty path when there is no data root, which callers must check.
TStringNomFitx TRemoteContainer::IconCachePath(const char* url) const {
    DString carpeta = Config().MacroFolder(2); // the data root
    if (carpeta.IsEmpty()) return TStringNomFitx();
    carpeta << "/" << kCarpetaIconos;
    // The id comes from the server: encoded, it is one plain file name whatever it holds.
    DString nombre(PrefijoIcono());
    nombre << "t" << CodificaParametroUrl(texto1.c_str());
    const TStringNomFitx direccion(url);
    // Takes the same test as QueueDownload: png has 3 characters and is kept, while something like
    // php?id=12 has 9 and is dropped, leaving the name without an extension.
    DString ext(direccion.extension());
    if (ext.strlen() > 0 && ext.strlen() <= 5 && RutaRelativaSegura(ext.c_str())) nombre << "." << ext;
    TStringNomFitx ruta;
    ruta.Set_Path_y_Fitx(carpeta.c_str(), nombre.c_str());
    return ruta;
}

// Needs texto1 (the id) and texto2 (the icon's address) to be set already. It also sets iconCache,
// which DescargaAcabada later uses as its destination.
void TRemoteContainer::LoadIcon() {
    if (texto2.IsEmpty()) return;
    iconCache = IconCachePath(texto2.c_str());
    if (iconCache.strlen() > 0 && orvan_platform::IsRegularFile(iconCache.c_str())) {
        path_icono = iconCache.c_str();
        icono = CacheBMP::Carga_DIB_nomfitx(iconCache, false, false);
    }
    // Queued even when a cached icon was found: the old one shows at once and the new download
    // replaces it. If queuing fails, the cached icon simply stays.
    TStringNomFitx temporal;
    QueueDownload(texto2.c_str(), "", temporal);
}

// Gif files are never put in the cache. After a failed download or replacement the icon already
// loaded is kept.
void TRemoteContainer::DescargaAcabada(const char* /*tag*/, const TStringNomFitx& fichero, bool ok) {
    if (ok && !fichero.es_extension("gif") && iconCache.strlen() > 0) {
        const TStringNomFitx carpeta = iconCache.Obten_Carpeta();
        // The cache folder may not exist yet on a first run, so it is made before the file is put
        // there.
        orvan_platform::MakeFolders(carpeta.c_str());
        if (orvan_platform::ReplaceFile(fichero.c_str(), iconCache.c_str())) {
            path_icono = iconCache.c_str();
            icono = CacheBMP::Carga_DIB_nomfitx(iconCache, false, false);
        }
    }
    orvan_platform::RemoveFile(fichero.c_str());
}

// Swaps the plain list elements filled in by the client for classes that can load their own
// details or children. Notifications and unknown types stay as they are and only get this
// container as parent, which TRemoteGroup::LoadChildren relies on when it climbs the tree.
void TRemoteContainer::ReemplazaHijos() {
    for (int i = 0; i < children.Count(); ++i) {
        auto* item = dynamic_cast<TListElement*>(children[i]);
        if (!item) continue;
        if (dynamic_cast<TRemoteNotification*>(item)) {
            item->SetPadre(this);
            continue;
        }
        TListElement* nuevo = nullptr;
        if (item->tipo_lista == TDownloadRemoteData::kItem) {
            nuevo = new TRemoteElement(this);
        } else if (item->tipo_lista == TDownloadRemoteData::kCarpeta) {
            nuevo = new TRemoteGroup(this);
        } else {
            item->SetPadre(this);
            continue;
        }
        // Only these four values pass to the new element, so a further field that must survive the
        // swap has to be copied here, before the old item is deleted.
        nuevo->SetNombre(item->Nombre());
        nuevo->texto1 = item->texto1;
        nuevo->texto2 = item->texto2;
        nuevo->tipo_lista = item->tipo_lista;
        // The new element takes the same index, so order and count do not change and the loop can
        // go on with i + 1. The variable item must not be used from here on.
        children.DeleteAt(i);
        children.Extrae(i);
        children.Inserta(nuevo, i);
        if (auto* e = dynamic_cast<TRemoteElement*>(nuevo)) {
            e->LoadDetails(true);
        } else if (auto* g = dynamic_cast<TRemoteGroup*>(nuevo)) {
            // The folder gets the client's settings before anything is asked of it, since it later
            // loads its children through its own client.
            g->client.SetFromOther(client);
            g->LoadIcon();
        }
    }
}

// Appends to hijos and returns its whole count, including entries that were there before the call.
int TRemoteContainer::ListaHijos(TVectorElementosGPS& hijos) {
    for (int i = 0; i < children.Count(); ++i)
        hijos.Inserta(children[i]);
    return hijos.Count();
}

// Loads once: after a success, later calls return at once and ignore their options. After a
// failure loaded stays false, so the next call asks again. The empty second argument stands where
// TRemoteGroup passes its folder id.
bool TRemoteProvider::LoadChildren(const char* options, TMonitorProc* monitor) {
    if (loaded) return true;
    bool flag = false;
    DString error;
    loaded = client.GetDataFromProvider(texto1.c_str(), "", children, flag, error, options, monitor);
    if (loaded) ReemplazaHijos();
    return loaded;
}

// False when the children are already loaded, or when the cloud provider has no stored token or
// needs a new login.
bool TRemoteProvider::CanDoObtenHijos_Adv_Delayed() {
    if (loaded) return false;
    TVisor_Orvandal_Comun* visor = client.Visor();
    if (texto1 == TDownloadRemoteData::kIdNube && visor) {
        TConfig& c = Config();
        if (c.DropBoxToken2.d_str().IsEmpty()) return false;
        // The client is created once and kept in the viewer, together with its own deleter, so
        // later calls reuse it.
        if (!visor->cliente_nube)
            visor->cliente_nube = {
                new TDropBoxClient(c.DropBoxToken2.d_str().c_str(), c.DropBoxSecretToken2.d_str().c_str()),
                [](TDropBoxClient* p) { delete p; }};
        visor->cliente_nube->visor = visor;
        TDropBoxFileInfo info;
        DString error;
        // Asks for the root's metadata to try out the token. A failure alone does not stop the
        // load; it must come with NeedsLogin, so an ordinary network error still returns true.
        if (!visor->cliente_nube->GetMetadata("/", info, error) && visor->cliente_nube->NeedsLogin()) return false;
    }
    return true;
}

int TRemoteProvider::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    LoadChildren(nullptr, params ? params->monitor : nullptr);
    const int n = ListaHijos(hijos);
    // A provider with nothing to list is collapsed again, whether it was empty or failed to load.
    if (n == 0) SetBitExpanded(false);
    return n;
}

bool TRemoteProvider::Refresh() {
    // Without this reset LoadChildren would return at once and the emptied list would stay empty.
    loaded = false;
    children.Vacia(true);
    return LoadChildren(nullptr, nullptr);
}

bool TRemoteProvider::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int /*n*/) {
    if (!TieneFlagMenu(flags, MENU_EN_LISTA)) return true;
    comandas.Anyade_Comanda(COMANDA_REFRESCAR_ELEMENTO);
    // Closing the session is offered only in the full menu, for a provider that needs credentials
    // and has a session open. The provider's id goes along as the command's parameter.
    if (needCredentials && !TieneFlagMenu(flags, MENU_REDUCIDO) &&
        Credentials(texto1.c_str(), client.Visor()).IsLogIn())
        comandas.Anyade_Comanda(COMANDA_CERRAR_SESION, false, nullptr, texto1.c_str());
    return true;
}

// Read from the settings at each call, so a changed field list applies the next time the row is
// measured or painted.
DString TRemoteProvider::CamposLista() const {
    return Config().Fields_List_RemoteProvider.d_str();
}

bool TRemoteGroup::LoadChildren(TMonitorProc* monitor) {
    if (loaded) return true;
    TRemoteProvider* proveedor = nullptr;
    // The request needs the provider's id as well as the folder's, so this climbs to the nearest
    // provider. For a provider holding folder A, which holds folder B, B passes over A and sends
    // the provider's id with its own. With no provider above, the load fails.
    for (TElementoGPS* p = GetPadre(); p && !proveedor; p = p->GetPadre())
        proveedor = dynamic_cast<TRemoteProvider*>(p);
    if (!proveedor) return false;
    bool flag = false;
    DString error;
    loaded =
        client.GetDataFromProvider(proveedor->texto1.c_str(), texto1.c_str(), children, flag, error, nullptr, monitor);
    if (loaded) ReemplazaHijos();
    return loaded;
}

int TRemoteGroup::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    LoadChildren(params ? params->monitor : nullptr);
    // Unlike a provider, a folder that failed to load adds nothing to hijos.
    if (!loaded) return 0;
    return ListaHijos(hijos);
}

bool TRemoteGroup::Refresh() {
    loaded = false;
    children.Vacia(true);
    return LoadChildren(nullptr);
}

bool TRemoteGroup::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int /*n*/) {
    if (TieneFlagMenu(flags, MENU_EN_LISTA)) comandas.Anyade_Comanda(COMANDA_REFRESCAR_ELEMENTO);
    return true;
}

DString TRemoteGroup::CamposLista() const {
    return Config().Fields_List_RemoteGroup.d_str();
}

// ---- The root ---------------------------------------------------------------------------------------------

TRemoteData::TRemoteData(TVisor_Orvandal_Comun* visor) : TRemoteListElement(nullptr) {
    client.SetVisor(visor);
    SetBitExpanded(true);
}

TRemoteData::~TRemoteData() {
    // Cancels while this class's own members still exist; the base destructor's call comes only
    // after they are destroyed.
    CancelaDescargas();
}

// The threaded form only starts the client's request and returns, leaving loaded as it was. The
// other form fills children before it returns.
void TRemoteData::DownloadData(bool threaded, TMonitorProc* monitor) {
    if (threaded) {
        client.DownloadDataProvidersTreaded();
        return;
    }
    if (loaded) return;
    DString error;
    if (!client.GetDataProviders(children, error, this, monitor)) {
        DString aviso("TRemoteData::DownloadData: ");
        aviso << error;
        Warning_Orvandal(TDownloadRemoteData::kWarnProveedores, aviso.c_str(), 1);
    }
    // Set even after a failure, so the warning is given once and the request is not repeated each
    // time the tree asks for children.
    loaded = true;
    for (int i = 0; i < children.Count(); ++i) {
        if (auto* p = dynamic_cast<TRemoteProvider*>(children[i])) {
            p->client.SetFromOther(client);
            p->LoadIcon();
        }
    }
}

int TRemoteData::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    DownloadData(false, params ? params->monitor : nullptr);
    for (int i = 0; i < children.Count(); ++i)
        hijos.Inserta(children[i]);
    return hijos.Count();
}

// Looks only among the providers already in children and does not download the list itself, so it
// returns false before that list has been loaded.
bool TRemoteData::ExecuteProviderCommand(const char* text) {
    const DString texto(text ? text : "");
    const DString id = texto.GetParam("/providerId=", "!@");
    for (int i = 0; i < children.Count(); ++i) {
        auto* p = dynamic_cast<TRemoteProvider*>(children[i]);
        if (!p || !(p->texto1 == id.c_str())) continue;
        // The whole text goes on as the load options. If this provider is already loaded, nothing
        // is requested and the result is true.
        p->LoadChildren(texto.c_str(), nullptr);
        return p->loaded;
    }
    return false;
}

void TRemoteData::Nom__Elemento(DString& texto) const {
    texto = IdiomaGPS().menu[709].c_str();
}

TDibIG* TRemoteData::GetIcon(int& indice, TStringNomFitx& fichero) {
    fichero.Vacia();
    indice = kIcono;
    return nullptr;
}

// The root is not a TRemoteContainer, so it has its own search over its own children, with the
// same rules.
bool TRemoteData::Busca_Elemento_GPS(const TElementoGPS* e) const {
    if (e == this) return true;
    for (int i = 0; i < children.Count(); ++i)
        if (children[i] && children[i]->Busca_Elemento_GPS(e)) return true;
    return false;
}

DString TRemoteData::CamposLista() const {
    return Config().Fields_List_RemoteData.d_str();
}
