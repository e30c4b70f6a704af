// KML and KMZ documents: the writer of waypoint lists, tracks and routes as one KML document, and the walk
// that reads a KML node tree into waypoint lists and tracks. Entered through the XML document loading and
// saving (Lee_Fichero_XML_GPS, Guarda_Fichero_XML_GPS); network links read their documents here.
#pragma once

#include <cstdint>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "waypoints/xml_gps_state.h"

class TVectorElementosGPS;
class TItemXML;
class TMonitorProc;
class TTrack;

// Writes the waypoint lists, tracks and routes of the list as one KML document at the path (through a
// temporary copy). False with the writer's message, or when the monitor was stopped (nothing written).
bool Guarda_KML(TDatosXMLGPS& estado, const TStringNomFitx& fichero, const TVectorElementosGPS& elementos,
                DString& mensaje, TMonitorProc* monitor);
// Reads a container (the kml root, a Document or a Folder) into the result list; nombre names the waypoint
// list the container makes. On failure the elements it appended are taken out again and deleted.
bool Lee_Contenedor_KML(TDatosXMLGPS& estado, const TItemXML& contenedor, TVectorElementosGPS& elementos,
                        const char* nombre, DString& mensaje, TMonitorProc* monitor);
// Reads one KML document (a file, an "archive!/member" path or an "http://" address) into a node tree and
// walks it. The document is registered in the state for the network-link guard: a document already being
// walked (a cycle) or links nested deeper than kEnlacesKmlMax fail with a message; a linked document that
// this reading has read already is not read again (true, nothing added). Relative links resolve against
// it. On failure the elements it appended are taken out again and deleted.
bool Lee_Documento_KML(TDatosXMLGPS& estado, const TStringNomFitx& fichero, const char* nombre,
                       TVectorElementosGPS& elementos, DString& mensaje, TMonitorProc* monitor);

// Documents that a network link may open inside one another, the first document included.
constexpr int kEnlacesKmlMax = 8;

// One tuple of a coordinates text, in degrees of datum 0.
struct TPuntoKML {
    double lon = 0.0;
    double lat = 0.0;
    float altitud = 0.0f;
    bool con_altitud = false; // the tuple had a third part
};
// Splits a coordinates text into its tuples, appended to puntos. A tuple of fewer than two parts ends the
// reading: false with "Error in <coordinates> tag" (the tuples before it stay in puntos).
bool Lee_Coordenadas_KML(const char* texto, std::vector<TPuntoKML>& puntos, DString& mensaje);
// Reads a Style element into the record (empty id and icon, colour and width -1 for what it does not give).
void Lee_Estilo_KML(const TItemXML& nodo, TStyleKML& estilo);
// The first style of the table whose id is the reference without its "#"; null for any other reference.
const TStyleKML* Busca_Estilo_KML(const TDatosXMLGPS& estado, const char* referencia);
