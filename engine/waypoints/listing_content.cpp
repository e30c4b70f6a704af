// Lets the folder listings (model/folder_managers.h) ask whether a GPX, KML or KMZ file holds tracks, routes
// or waypoints through the exchange-format reader, which also looks inside KMZ archives. Registered when the
// engine library loads.
#include "model/folder_managers.h"
#include "waypoints/gps_exchange.h"

namespace {

bool Contiene(const TStringNomFitx& fichero, int tipo) {
    TDatosXMLGPS estado;
    return Contiene_Tipo_Fichero(estado, fichero, tipo);
}

const bool kRegistrado = [] {
    SetContieneTipoFichero(&Contiene);
    return true;
}();

} // namespace
