// The state of one reading or writing of an XML exchange document (GPX, KML/KMZ, TCX/CRS): the parser
// options with the streaming callbacks, the KML style table and the KMZ archive being read; and the hook
// through which the waypoint files reach those documents, which the track subsystem reads and writes.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "base/vectors.h"
#include "base/xml.h"

class TBalizasBase;
class TVectorElementosGPS;
class TMonitorProc;

// One KML style met while reading: its id (without "#"), the first Icon text of its IconStyle, and the
// colour (aabbggrr) and width of its LineStyle, -1 when the style gives none.
struct TStyleKML {
    DString id;
    DString icono;
    int64_t color = -1;
    int32_t ancho = -1;
};

// Made by the caller for one operation, destroyed after it; one thread.
class TDatosXMLGPS {
public:
    // Limits against hostile files: a file with more is refused with an error, never half read.
    static constexpr int64_t kTamanoMaximo = int64_t(1) << 30; // bytes of one XML text
    static constexpr int32_t kMiembrosKmzMax = 10000;          // members listed in a KMZ

    TDatosXMLGPS() { opciones.codepage = 65001; }

    // Code page, callbacks, their user data and the progress monitor of the reading.
    TParserXML opciones;
    // A GPX, TCX or CRS reading ends with the merging step; the waypoint file dispatch turns it off.
    bool post_proceso = true;
    // The KML styles met so far.
    VectorS<TStyleKML> estilos{10, 10};
    // The KMZ archive being read (placemark icons are looked up inside it); empty otherwise.
    DString archivo_kmz;
    int32_t palabra1 = 0;
    int32_t palabra2 = 0;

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

    // KML network links: the documents being walked, outermost first (a link back to one of them is a
    // cycle, and their number bounds the nesting), and every document read so far (each is read once).
    std::vector<std::string> kml_cadena;
    std::set<std::string> kml_leidos;
};

// The XML exchange documents as the waypoint files reach them. The track subsystem fills it at load time
// (engine/tracks/tracks_hooks.cpp); until then every member is null and the waypoint files say so.
struct TDocumentosXMLGPS {
    // Lee_Fichero_XML_GPS with no container name, extension or options.
    bool (*lee)(TDatosXMLGPS& estado, const TStringNomFitx& fichero, TVectorElementosGPS& elementos, DString& mensaje,
                TMonitorProc* monitor) = nullptr;
    // The GPX document of one waypoint list.
    bool (*guarda_balizas)(TBalizasBase& lista, const TStringNomFitx& fichero, DString& mensaje,
                           TMonitorProc* monitor) = nullptr;
};
void SetDocumentosXMLGPS(const TDocumentosXMLGPS& documentos);
const TDocumentosXMLGPS& DocumentosXMLGPS();
