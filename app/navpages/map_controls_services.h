// TServiciosControlesMapa: what the map screen's controls (the information bars, the lane row, the speed
// limit, the friends icon and chat view, the profile chart) and the small map pages ask of the engine, one
// virtual each: field values with their objects, the lane icons, the file being navigated, the geocode of
// the current position, the replayed track, opening an object's attachments. The default answers with the
// application's engine interface; tests install their own with SetServiciosControlesMapa. UI thread only.
#pragma once

#include "base/dstring.h"

class TDibIG;
class TElementoGPS;
class TFrMessage;
class TGeoCode;
class TSarvikApp;
class TValCampo;

class TServiciosControlesMapa {
public:
    virtual ~TServiciosControlesMapa() = default;

    // A global field (the viewer's, else the data set's); first: the first format flag. False when the engine
    // gives none (the record keeps its defaults). An element reference comes in the record's objeto.
    virtual bool Campo(TSarvikApp& app, int field, TValCampo& value, bool first);
    // The lane icon of a lane code character (the road guidance's icon set); null when it has none.
    virtual TDibIG* IconoCarril(TSarvikApp& app, char letra);
    // The name of the file being navigated; false when none is (the engine does not report one yet).
    virtual bool NombreFicheroActual(TSarvikApp& app, DString& name);
    // The geocode of the current position (kind 0); false when there is none. The engine has no reverse
    // geocoder of the current position yet: the default answers false, which keeps the page's texts.
    virtual bool GeocodeActual(TSarvikApp& app, int kind, TGeoCode& geocode);
    // The replayed track or route (null: none), whether its replay runs and its current time (local,
    // seconds since 1970; -1 when not known).
    virtual TElementoGPS* PistaAnimacion(TSarvikApp& app, bool& animando, double& tiempo);
    // Selects the object in the viewer and runs command 150 with "-2" on it (its attachments).
    virtual void AbreAdjuntos(TSarvikApp& app, TElementoGPS* objeto);
    // Downloads and opens the attachment of a chat message; false when nothing could be done.
    virtual bool DescargaAdjuntoMensaje(TSarvikApp& app, TFrMessage* mensaje);
    // Whether context menus may be shown ("Windows"/"UIElementCanShowContextMenu").
    virtual bool PuedeMenuContexto(TSarvikApp& app);
    // Puts the viewer's map window into a state (TEnumEstadoWinMapa).
    virtual void EstadoMapa(TSarvikApp& app, int estado);
};

// The services in use: the installed ones, else the default.
TServiciosControlesMapa& ServiciosControlesMapa();
// Installs services (null: the default again). Not owned.
void SetServiciosControlesMapa(TServiciosControlesMapa* servicios);

// Whether an object's field 742 (its attachments) is set.
bool TieneAdjuntos(TElementoGPS* objeto);
