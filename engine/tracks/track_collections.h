// The data set's route and track collections: TVecRutas (route files, with the navigation and itinerary
// routes), TCjtoVuelos (a set of tracks) and TVecVuelos (the data set's tracks: statistics, sorting and
// the tracks received from a GPS receiver). Each carries the listing of its folder's files that are not
// loaded. tracks.h includes this file; the data set builds the collections and the viewer calls them.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "model/dataset/file_collection.h"
#include "model/dataset/folder_managers.h"

class TDatos_Orvandal;
class TMonitorProc;
class TRuta;
class TTrack;
class TVecRutas;

// The listing of the route files of the first data folder that are not loaded. Owned by its collection.
class TManagerFilesRtes : public TManagerFilesMain {
public:
    explicit TManagerFilesRtes(TVecRutas* coleccion);
    // Nothing with flag 0x08; else the "open route file" command.
    bool Menu_Nodo(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, TManagerFiles& nodo) override;
};

// The data set's route collection (type 28, "Rutas"): takes routes only; knows the navigation and
// itinerary routes by their file names and the route that carries a calculated road route. Owned by the
// data set; used on the thread that owns it.
class TVecRutas : public TListaFicheros {
public:
    static constexpr const char* kNombre = "Rutas";
    static constexpr const char* kRutaNavegacion = "NavigationRoute.rte";
    static constexpr const char* kRutaItinerario = "ItineraryRoute.rte";

    explicit TVecRutas(TElementoGPS* padre);
    ~TVecRutas() override;

    bool Acepta(const TElementoGPS* elemento) const override;
    TRuta* Ruta(int i) const;
    // The first route that carries a calculated road route; none.
    TRuta* Ruta_Calculada() const;
    // The first route whose name is exactly kRutaItinerario; none.
    TRuta* Busca_Ruta_Itinerario() const;
    // That route, made empty, named and added (owned) when there is none.
    TRuta* Obten_Ruta_Itinerario();
    TManagerFilesRtes& Manager() { return *manager_; }

    // Field 2706 fills the value with the memory used, yet answers false like every other field.
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    // The routes without a calculated road route, then (unless told not to) the folder's route files.
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return 1; }
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    // A waypoint while the collection holds at most one route; a track only with the drop flag.
    bool Aceptas_Drag(TElementoGPS* elemento, bool bandera) override;
    int Dragable(int, int) const override { return 4; }
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    unsigned MemoriaUsada() override;

    // Day and night symbols: every point of every route that carries a calculated road route has its
    // symbol (sub-text 2) and overlay (sub-text 3) passed through sustituye (the routing's pack swap);
    // where the symbol changes, both are set and the point's icon is dropped so that it loads again.
    // Answers the points changed.
    int Actualiza_Simbolos_Dia_Noche(const std::function<void(TStringNomFitx&)>& sustituye);

private:
    std::unique_ptr<TManagerFilesRtes> manager_;
};

// A set of tracks (type 26). Owned by its maker; used on the thread that owns the data set.
class TCjtoVuelos : public TListaFicheros {
public:
    TCjtoVuelos(TElementoGPS* padre, TDatos_Orvandal* datos);
    bool Acepta(const TElementoGPS* elemento) const override;
    TTrack* Track(int i) const;

    TDatos_Orvandal* datos; // not owned
};

// The data set's track collection ("Tracks"). Owned by the data set; used on the thread that owns it.
class TVecVuelos : public TCjtoVuelos {
public:
    TVecVuelos(TElementoGPS* padre, TDatos_Orvandal* datos);
    ~TVecVuelos() override;

    // Takes over the tracks of a receiver download (recibido false: the download failed, all are dropped):
    // empty tracks are dropped, tracks are cut at time gaps (TTrack::Divide, "Separate_Downloaded_Tracks"),
    // named with flight numbers per date, flights trimmed of their stationary start and end
    // (TTrack::Recorta_Vuelo, "Trim_Downloaded_Tracks"), recalculated and added. The list is left empty; informe takes
    // what the user should be told ({I224} for tracks without times), empty when nothing.
    void Anyade_Tracks_Recibidos(bool recibido, std::vector<std::unique_ptr<TTrack>>& tracks, DString& informe,
                                 TMonitorProc* progreso);
    // The timed track that starts first; none.
    TTrack* Primer_Track() const;
    // Removes (and deletes when owned) every track log of the live position.
    void Elimina_Tracks_Vivos();
    TManagerFilesMain& Manager() { return *manager_; }
    int Campo_Orden() const { return campo_orden_; }

    // Fields 1901 (tracks), 1902 (points), 124 (climb), 186 (descent), 153 (3D length), 2706 (memory).
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool CanDoObtenHijos_Adv_Delayed() override { return manager_->CanDoObtenHijos_Adv_Delayed(); }
    // The file tracks (not the live ones when byte 5 asks), the folder's track files (unless told not to),
    // sorted by the sort field when one is set.
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    void Obten_Campos_Props(TCampos& campos) override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    // Routes and tracks; polyline layers, type 41 and track segments only with the drop flag.
    bool Aceptas_Drag(TElementoGPS* elemento, bool bandera) override;
    // Tracks only.
    bool Saca_Hijo(TElementoGPS* hijo) override;
    int Dragable(int, int) const override { return 4; }
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    void SortBy(TEnumCampo campo, int sentido, const TPuntoCoord* punto) override;
    bool IsReorderNeeded() const override { return campo_orden_ != -1; }

    bool flag_byte = false; // kept for the peers that set it; nothing here reads it

private:
    std::unique_ptr<TManagerFilesMain> manager_;
    int campo_orden_ = -1; // -1 unsorted
    int sentido_orden_ = 0;
};
