// Tracks and routes as far as the data set needs them today: the common base TTrackRutaBase, TTrack
// (type 0) with its point records TPuntVol, TRuta (type 1), and the data set's collections of tracks
// (TCjtoVuelos / TVecVuelos, named "Tracks") and routes (TVecRutas). Still to come from the track
// subsystem: reading and writing the track and route formats, statistics and recalculation, route
// legs and points, drawing and the track-colouring fields.
#pragma once

#include <cstdint>

#include "base/vectors.h"
#include "geodesy/point.h"
#include "model/element.h"
#include "model/element_set.h"
#include "model/file_collection.h"

class TDatos_Orvandal;

// One track point: a place with its time and values.
struct TPuntVol {
    TPuntoCoord punto;
    double tiempo = 0.0; // seconds since 1970, 0 unset
    float altitud = -9999.0f;
    int8_t satelites = -1; // satellites in use; negative unknown
    uint8_t rumbo = 255;   // course in steps of 2 degrees (0-179); 255 unknown
    // Back to unset.
    void Inicializa() { *this = TPuntVol(); }
};

class TTrackRutaBase : public TElementoGPS, public TMiembroFichero {
public:
    TTrackRutaBase(TTipoObjetoGPS tipo, TElementoGPS* padre) : TElementoGPS(tipo, padre) {}
    bool IsFile() const override { return es_fichero_; }
    void SetIsFile(bool fichero) override { es_fichero_ = fichero; }
    virtual int NumPuntos() const { return 0; }
    bool EsRuta() const { return Tipo_Obj() == OBJ_RUTA; }
    // Sets search down through the members they hold; a track or route is found as itself.
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override { return elemento == this; }

private:
    bool es_fichero_ = true;
};

class TTrack : public TTrackRutaBase {
public:
    // The field that tells where the track came from; the data set marks tracks of other programs.
    static constexpr TEnumCampo kCampoOrigen = TEnumCampo(403);

    explicit TTrack(TElementoGPS* padre = nullptr) : TTrackRutaBase(OBJ_TRACK, padre) {}

    // Whether its file is in one of the program's own track formats (TRK, BTRK).
    bool FormatoPropio() const;
    // Inserts a point (appended when the index is negative).
    void Anyade_Punto(const TPuntVol& punto, int indice);
    int NumPuntos() const override { return puntos_.Count(); }

    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;

private:
    VectorS<TPuntVol> puntos_{10, 10};
    double origen_ = 0.0;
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
