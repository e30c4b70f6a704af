// KML and KMZ documents (see kml_documents.h).
#include "tracks/kml_documents.h"

#include "base/xml.h"
#include "model/element.h"

bool Guarda_KML(TDatosXMLGPS& /*estado*/, const TStringNomFitx& fichero, const TElementoGPSvec& /*elementos*/,
                DString& mensaje, TMonitorProc* /*monitor*/) {
    mensaje = "Writing KML files is not available: ";
    mensaje << fichero.c_str();
    return false;
}

bool Lee_Contenedor_KML(TDatosXMLGPS& /*estado*/, const TItemXML& /*contenedor*/, TElementoGPSvec& /*elementos*/,
                        const char* /*nombre*/, DString& mensaje, TMonitorProc* /*monitor*/) {
    mensaje = "Reading KML documents is not available";
    return false;
}
