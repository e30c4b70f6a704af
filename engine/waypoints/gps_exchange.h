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

class TMonitorProc;

// The reader state of one exchange file: made fresh for each file, destroyed after it.
class TDatosXMLGPS {
public:
    // Limits against hostile files: a file with more is refused with an error, never half read.
    static constexpr int64_t kTamanoMaximo = int64_t(1) << 30; // bytes of one XML text
    static constexpr int32_t kMiembrosKmzMax = 10000;          // members listed in a KMZ

    // Filled by the reader: how many of each it made.
    int32_t balizas = 0;
    int32_t rutas = 0;
    int32_t tracks = 0;
    int32_t puntos = 0; // track and route points
    // What the file was read as: "gpx", "kml", "tcx" (also for CRS), empty before reading.
    DString formato;
    // Size and last write of the file read (-1 for text in memory): kept with the extension elements
    // that wait in the file, so that a changed file is never read for them.
    int64_t tam_fichero = -1;
    int64_t hora_fichero = -1;
};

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
