// The remote data as a tree of list elements that the data-tree page expands on demand: the root
// (TRemoteData, kept by the data set), the providers, their folders, the data items with their details and
// the service's notifications. Each provider and folder embeds a client (remote_data.h) that holds its last
// data answer, so an item's details are read from the answer that listed it.
//
// Files: remote_elements.cpp (root, providers, folders, notifications), remote_items.cpp (data items).
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"
#include "geodesy/point.h"
#include "model/interfaces/element_types.h"
#include "model/elements/list_element.h"
#include "model/interfaces/dispatch_numbers.h"
#include "online/remote_data.h"

class TDibIG;

// The object type code of every remote-data element.
constexpr TTipoObjetoGPS kObjDatosRemotos = TTipoObjetoGPS(72);

// Picture and icon downloads: queued on the download thread with the element as user pointer; an element
// cancels them when it is destroyed, so that no completion reaches it afterwards. The class that is destroyed
// first (the most derived) cancels them before any of its parts go: a completion running meanwhile calls the
// element's DescargaAcabada, which must not find the object half destroyed.
class TRemoteListElement : public TListElement {
public:
    explicit TRemoteListElement(TElementoGPS* padre) : TListElement(kObjDatosRemotos, padre) {}
    ~TRemoteListElement() override;

    // The list row's field list (setting of section "Campos") for descriptions, painting and height.
    virtual DString CamposLista() const { return DString(); }
    bool Retorna_Descripcion_Listas(DString& texto, bool bandera) override;
    bool Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) override;
    float GetHeightOnTreeView() override;

protected:
    // Queues url into a new temporary file with the address's extension; the completion gets tag as its
    // record's parametros. False when nothing was queued.
    bool QueueDownload(const char* url, const char* tag, TStringNomFitx& temporal);
    // Runs on the download thread.
    virtual void DescargaAcabada(const char* /*tag*/, const TStringNomFitx& /*fichero*/, bool /*ok*/) {}
    // Drops this element's queued downloads and waits for a completion of its that is running.
    void CancelaDescargas();

private:
    static void FinDescarga(void* user, TDownloadData& data, const char* error, bool ok);
};

// One notification of the service: 0 error, 1 warning, 2 information. Immutable.
class TRemoteNotification : public TRemoteListElement {
public:
    static constexpr int kIcono = 19;
    TRemoteNotification(int kind, const char* title, const char* description);

    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool Retorna_Descripcion_Listas(DString& texto, bool bandera) override;
    bool Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) override;
    float GetHeightOnTreeView() override { return 2.6f; }
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    bool Busca_Elemento_GPS(const TElementoGPS* e) const override { return e == this; }

    int kind = 2;
    DString description;
};

// A provider or folder: fetches its children once, on expansion; Refresh fetches them again.
class TRemoteContainer : public TRemoteListElement {
public:
    explicit TRemoteContainer(TElementoGPS* padre) : TRemoteListElement(padre) {}
    int TieneHijos() const override { return 1; }
    bool Busca_Elemento_GPS(const TElementoGPS* e) const override;
    // Starts the icon download; a cached icon of an earlier run shows at once.
    void LoadIcon();
    // The icon file kept between runs: "providers/<prefix>t<id>.<ext>" below the data root.
    TStringNomFitx IconCachePath(const char* url) const;

    TDownloadRemoteData client;
    TVectorElementosGPS children{5, 5, true};
    bool loaded = false;
    TStringNomFitx iconCache;

protected:
    virtual const char* PrefijoIcono() const = 0;
    void DescargaAcabada(const char* tag, const TStringNomFitx& fichero, bool ok) override;
    // Replaces the plain list items of the children by remote elements, in place.
    void ReemplazaHijos();
    int ListaHijos(TVectorElementosGPS& hijos);
};

class TRemoteProvider : public TRemoteContainer {
public:
    explicit TRemoteProvider(TElementoGPS* padre) : TRemoteContainer(padre) {}
    ~TRemoteProvider() override { CancelaDescargas(); }

    bool LoadChildren(const char* options, TMonitorProc* monitor);
    void VaciaHijos() { children.Vacia(true); }
    bool CanDoObtenHijos_Adv_Delayed() override;
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    bool Refresh() override;
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    DString CamposLista() const override;

    bool needCredentials = false;
    bool hidden = false;
    bool downloadAtStart = false;

protected:
    const char* PrefijoIcono() const override { return "rpfi"; }
};

class TRemoteGroup : public TRemoteContainer {
public:
    explicit TRemoteGroup(TElementoGPS* padre) : TRemoteContainer(padre) {}
    ~TRemoteGroup() override { CancelaDescargas(); }

    bool LoadChildren(TMonitorProc* monitor);
    bool CanDoObtenHijos_Adv_Delayed() override { return !loaded; }
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    bool Refresh() override;
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    DString CamposLista() const override;

protected:
    const char* PrefijoIcono() const override { return "rgfi"; }
};

// One data item: its details (from the answer that listed it) and the element opened from its file.
class TRemoteElement : public TRemoteListElement {
public:
    // The details asked for while a list is being built (byte 2 of the request): no network request.
    static constexpr int kByteListando = 2;

    explicit TRemoteElement(TElementoGPS* padre);
    ~TRemoteElement() override;

    bool LoadDetails(bool listing);
    TRemoteProvider* GetProvider();
    TDownloadRemoteData* GetDownloader();
    // The standard icon of the item's file kind.
    int IconoTipo();

    const TPuntoCoord* CoordPtr(int64_t indice) override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    void Obten_Campos_Props(TCampos& campos) override;
    int TieneHijos() const override { return 0; }
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    void DesvinculaLink(TElementoGPS* otro, bool mismo) override;
    bool IsFile() const override { return true; }
    bool IsLoadChecked() const override { return linked != nullptr; }
    bool IsVisible() override { return linked != nullptr; }
    bool Load() override;
    bool UnLoad() override;
    bool Busca_Elemento_GPS(const TElementoGPS* e) const override { return e == this; }
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    DString CamposLista() const override;

    TElementoGPS* linked = nullptr;
    bool detailsLoaded = false;
    DString name, description, fileName;
    int64_t size = -1;
    TPuntoCoord position;
    DString author, authorPicture, rating, distance, distanceAlt, meanSpeed, pace, meanHR, energy, cumClimb, duration,
        activity, difficulty, terrain, graph, image, externalUrl;
    int32_t circular = -1;
    TDibIG* authorBitmap = nullptr; // the bitmap cache's
    TDibIG* graphBitmap = nullptr;
    TDibIG* imageBitmap = nullptr;

protected:
    void DescargaAcabada(const char* tag, const TStringNomFitx& fichero, bool ok) override;

private:
    DString* Texto(int campo);
    TDibIG** Imagen(int campo);
};

// The root: the providers below it and the client that owns the shared provider list.
class TRemoteData : public TRemoteListElement {
public:
    static constexpr int kIcono = 60;

    explicit TRemoteData(TVisor_Orvandal_Comun* visor);
    ~TRemoteData() override;

    // threaded: asks for the provider list on the download thread and returns; otherwise fills the
    // providers once (a failure too leaves the root loaded).
    void DownloadData(bool threaded, TMonitorProc* monitor);
    // Loads the provider named by "/providerId=" ... "!@" of the text with the whole text as options; its
    // loaded flag afterwards; false when no provider has that id.
    bool ExecuteProviderCommand(const char* text);
    // Replaces the downloaded speed-camera data; true on success.
    bool UpdateRadars(DString& error);

    void Nom__Elemento(DString& texto) const override;
    bool CanDoObtenHijos_Adv_Delayed() override { return !loaded; }
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return 1; }
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    bool Busca_Elemento_GPS(const TElementoGPS* e) const override;
    DString CamposLista() const override;

    TVectorElementosGPS children{5, 5, true};
    TDownloadRemoteData client;
    bool loaded = false;
};
