// KML and KMZ documents: the writer of waypoint lists, tracks and routes as one KML document, and the walk
// that reads a KML node tree into waypoint lists and tracks. Entered through the XML document loading and
// saving (Lee_Fichero_XML_GPS, Guarda_Fichero_XML_GPS).
#pragma once

#include "base/dstring.h"
#include "base/file_name.h"
#include "waypoints/xml_gps_state.h"

class TElementoGPSvec;
class TItemXML;
class TMonitorProc;

// Writes the waypoint lists, tracks and routes of the list as one KML document at the path.
bool Guarda_KML(TDatosXMLGPS& estado, const TStringNomFitx& fichero, const TElementoGPSvec& elementos, DString& mensaje,
                TMonitorProc* monitor);
// Reads a container (the kml root, a Document or a Folder) into the result list; nombre names the waypoint
// list the container makes.
bool Lee_Contenedor_KML(TDatosXMLGPS& estado, const TItemXML& contenedor, TElementoGPSvec& elementos,
                        const char* nombre, DString& mensaje, TMonitorProc* monitor);
