// Tracks and routes as far as the data set needs them today: the common base TTrackRutaBase, TTrack
// (type 0) with its point records TPuntVol, TRuta (type 1), and the data set's collections of tracks
// (TCjtoVuelos / TVecVuelos, named "Tracks") and routes (TVecRutas). Tracks open by extension (LeeEx):
// GPX, KML, KMZ, TCX and CRS through the exchange formats the waypoint subsystem registers, IGC through
// igc_reader.h; they save as GPX. Still to come from the track subsystem: the program's own TRK and BTRK
// formats, PLT and IGZ, statistics and recalculation, IGC header data and fix extensions, route legs,
// drawing, the track-colouring fields and the category filters of the track listing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/vectors.h"
#include "geodesy/point.h"
#include "model/attachments.h"
#include "model/element.h"
#include "model/element_set.h"
#include "model/exchange_points.h"
#include "model/file_collection.h"
#include "model/route_conversion.h"
#include "tracks/track_point.h"
#include "tracks/track_summary.h"

class TDatos_Orvandal;

// The common base of tracks and routes: a list of timed points, read and written through the exchange
// formats. Owned by its collection or element set; user-interface thread, or one job thread for a
// temporary track.
class TTrackRutaBase : public TElementoGPS,
                       public TMiembroFichero,
                       public TPuntosIntercambio,
                       public TExtensionesGPX,
                       public TConversionTrackRuta {
public:
    TTrackRutaBase(TTipoObjetoGPS tipo, TElementoGPS* padre) : TElementoGPS(tipo, padre) {}
    bool IsFile() const override { return es_fichero_; }
    void SetIsFile(bool fichero) override { es_fichero_ = fichero; }
    // A track or route file of its own may be deleted (and so renamed) on disk.
    bool PermisoBorrarArchivo() override { return es_fichero_; }
    virtual int NumPuntos() const { return int(puntos_.size()); }
    bool EsRuta() const { return Tipo_Obj() == OBJ_RUTA; }
    // The point at an index; null outside the list.
    const TPuntVol* Punto(int indice) const {
        return indice >= 0 && indice < NumPuntos() ? &puntos_[size_t(indice)] : nullptr;
    }
    // Inserts a point (appended when the index is negative).
    void Anyade_Punto(const TPuntVol& punto, int indice);
    // Exchanges the points (and their names) with another track or route.
    void IntercambiaPuntos(TTrackRutaBase& otro) {
        puntos_.swap(otro.puntos_);
        nombres_puntos_.swap(otro.nombres_puntos_);
    }
    void Vacia() override;
    // The points only: name, file and flags stay.
    void VaciaPuntos() override {
        puntos_.clear();
        nombres_puntos_.clear();
    }
    bool Incre_Extremos(TRectCoord& rect) override;

    int NumPuntosIntercambio() const override { return NumPuntos(); }
    bool PuntoIntercambio(int indice, TPuntoIntercambio& punto) const override;
    void AnyadePuntoIntercambio(const TPuntoIntercambio& punto) override;
    bool PonAltitudIntercambio(int indice, float altitud) override {
        if (indice < 0 || indice >= NumPuntos()) return false;
        puntos_[size_t(indice)].punto.altitude = altitud;
        return true;
    }

    // Writes the element as GPX (the only format tracks and routes write so far; KML is the exchange
    // writer's answer for a KML name). False with the error text; the file is untouched then.
    bool GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                     const char* opciones) override;
    // Sets search down through the members they hold; a track or route is found as itself.
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override { return elemento == this; }

protected:
    std::vector<TPuntVol> puntos_;
    std::vector<DString> nombres_puntos_; // route point names, by index; empty for tracks

private:
    bool es_fichero_ = true;
};

class TTrack : public TTrackRutaBase {
public:
    // The field that tells where the track came from; the data set marks tracks of other programs.
    static constexpr TEnumCampo kCampoOrigen = TEnumCampo(403);

    explicit TTrack(TElementoGPS* padre = nullptr) : TTrackRutaBase(OBJ_TRACK, padre) {}

    // The text of the failure for an extension no track reader knows; the path follows it.
    static constexpr const char* kErrorFormato = "Unknown file format opening track: ";

    // Whether its file is in one of the program's own track formats (TRK, BTRK).
    bool FormatoPropio() const;

    // Opens a track by the file's extension: GPX, KML, KMZ, TCX and CRS (the first track of the file,
    // or the first route taken as a track when it holds none), IGC (B records). TRK, BTRK, PLT and IGZ
    // are known but not read yet; any other extension fails with kErrorFormato and the path. On success
    // the points, name (the file's when the file gives none) and extensions are replaced and the
    // track is unmodified; on failure the track is left as it was.
    bool LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool probe,
               const char* opciones) override;
    bool Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) override {
        return LeeEx(fichero, error, monitor, false, "");
    }
    // The track listing test: false for a track in the recorded-tracks folder while those are hidden
    // ("Directorios"/"Hide_Recorded_Tracks") and for one in the moving-map backup folder.
    bool Visible_Modificable() override;
    // The summary of the points.
    void Resumen(TResumenTrack& resumen) const;
    // The time of the last timed point, 0 when none.
    double TiempoUltimo() const;

    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    // The track's own attachment container (the IGC reader fills it), made on demand.
    TContenedor* GetContenedor(int /*n*/) override { return contenedor_.get(); }
    bool CreateContenedor(TElementoGPS* /*elemento*/) override;
    void DeleteContenedor() override { contenedor_.reset(); }

    // Marks the track as a track log of the live position (never listed for saving).
    void MarcaTrackLog() override { track_log_ = true; }
    bool EsTrackLog() const override { return track_log_; }

private:
    double origen_ = 0.0;
    bool track_log_ = false;
    std::unique_ptr<TContenedor> contenedor_;
};

class TRuta : public TTrackRutaBase {
public:
    explicit TRuta(TElementoGPS* padre = nullptr) : TTrackRutaBase(OBJ_RUTA, padre) {}
};

// The track collection: takes tracks only.
class TCjtoVuelos : public TListaFicheros {
public:
    TCjtoVuelos(TElementoGPS* padre, TDatos_Orvandal* datos);
    bool Acepta(const TElementoGPS* elemento) const override;

    TDatos_Orvandal* datos; // not owned
};

// The data set's track collection.
class TVecVuelos : public TCjtoVuelos {
public:
    TVecVuelos(TElementoGPS* padre, TDatos_Orvandal* datos) : TCjtoVuelos(padre, datos) {}
};

// The data set's route collection: takes routes only.
class TVecRutas : public TListaFicheros {
public:
    explicit TVecRutas(TElementoGPS* padre) : TListaFicheros(OBJ_FICHEROS_RUTAS, OBJ_RUTA, padre) {}
    bool Acepta(const TElementoGPS* elemento) const override;
};
