// The XML exchange formats of the waypoint subsystem: GPX 1.0/1.1 read and write, KML and KMZ read, TCX
// and CRS read. Readers turn a file into waypoint lists (TBalizas), routes and tracks made through the
// element factory and filled through TPuntosIntercambio (model/exchange_points.h); the writer does the
// reverse. gps_exchange.cpp registers these functions as the data set's exchange formats
// (SetFormatosIntercambio). Called on the user-interface thread, or on one job thread for a file of its
// own.
//
// A waypoint's GPX extension elements (those under <extensions>, and the prefixed elements that GPX 1.0
// files put straight into the wpt) go into its attachment container: from a file, as byte ranges parsed
// again on first need; the writer loads them and writes them back under <extensions>. Routes and tracks
// keep their <extensions> element whole.
//
// Still to come with their own work: the meaning of route and track extensions (colours, categories),
// KML/KMZ writing, KML styles and folders,
// TCX laps and sensor values, waypoint symbols and the Garmin symbol table.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"
#include "model/element.h"
#include "waypoints/xml_gps_state.h"

class TMonitorProc;

// The kinds a file may be asked for by Contiene_Tipo_Fichero.
constexpr int kTipoFicheroTrack = 0;
constexpr int kTipoFicheroRuta = 1;
constexpr int kTipoFicheroBalizas = 3;

// Reads a GPX, KML, KMZ, TCX or CRS file into the owning vector (appended: waypoint lists, then routes,
// then tracks, in file order within each), choosing the reader from the content (the root element),
// or for a KMZ from its first ".kml" member. fuente names the data in errors; nombre, when not empty,
// is given to a single element read that has no name. False with an error text when nothing usable was
// read or the file is damaged (the vector is then left as it was). argumento is reserved (0).
bool Lee_Fichero_XML_GPS(TDatosXMLGPS& estado, const TStringNomFitx& fichero, const char* fuente, const char* nombre,
                         TElementoGPSvec& elementos, DString& error, int32_t argumento = 0);
// The same over XML text in memory (the fuzz targets and KMZ members come here).
bool Lee_Texto_XML_GPS(TDatosXMLGPS& estado, const char* texto, const char* fuente, TElementoGPSvec& elementos,
                       DString& error);
// Writes the elements (waypoint lists, routes, tracks, element sets: their members) as one GPX file,
// through a temporary file renamed over the old one. A ".kml" or ".kmz" name fails with an error text
// (not written yet); so does a vector with nothing to write.
bool Guarda_Fichero_XML_GPS(const TStringNomFitx& fichero, const TElementoGPSvec& elementos, DString& error,
                            TMonitorProc* monitor = nullptr);
// For a ".gpx" file: appends the object types found, 0 for "<trk", 3 for "<wpt", 1 for "<rte" (in that
// order); true when one was found. False for other files.
bool Tipos_Fichero_XML_GPS(const TStringNomFitx& fichero, VectorS<int>& tipos);
// Whether a GPX file holds "<trk" (kind 0), "<rte" (kind 1) or "<wpt" (kind 3), or a KML or KMZ file holds
// "<LineString>" (kind 0) or "<Point>" (kind 3); false for other files and kinds.
bool Contiene_Tipo_Fichero(TDatosXMLGPS& estado, const TStringNomFitx& fichero, int tipo);
