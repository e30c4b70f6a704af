// What the map point chooser, the course and distance page and the recent destinations page ask of the
// engine besides the search services (search_services.h) and the element map services
// (app/navpages/element_map_services.h): the point picked on the map, the point along a course, the recent
// destinations and the selected element. A table of calls that tests replace; the default table answers
// through the application's engine interface. UI thread only.
#pragma once

class TElementoGPS;
class TGeoCode;
class TListaGeoCodes;
class TPuntoCoord;
class TSarvikApp;

struct TServiciosElegirLugar {
    // The point picked on the map with its address (the viewer's GetSelectedPos); false when none.
    bool (*posicionElegida)(TSarvikApp& app, TGeoCode& point) = nullptr;
    // The point along a course (radians clockwise from north) at a distance (metres) from a start; unset
    // when it cannot be computed.
    void (*puntoPorRumbo)(TSarvikApp& app, const TPuntoCoord& start, TPuntoCoord& result, double course,
                          double distance) = nullptr;
    // The engine's recent destinations (the engine owns them), or null.
    TListaGeoCodes* (*historicos)(TSarvikApp& app) = nullptr;
    // The selected element of the engine's data, or null.
    TElementoGPS* (*seleccionado)(TSarvikApp& app) = nullptr;
};
// Installs a table (null: the default again). Not owned.
void SetServiciosElegirLugar(const TServiciosElegirLugar* servicios);
const TServiciosElegirLugar& ServiciosElegirLugar();
