// The hook of the XML exchange documents (see xml_gps_state.h).
#include "waypoints/xml_gps_state.h"

namespace {
TDocumentosXMLGPS g_documentos;
} // namespace

void SetDocumentosXMLGPS(const TDocumentosXMLGPS& documentos) {
    g_documentos = documentos;
}

const TDocumentosXMLGPS& DocumentosXMLGPS() {
    return g_documentos;
}
