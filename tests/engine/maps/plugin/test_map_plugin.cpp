// A format plug-in library for the map opening tests: it declares "ecw" files as rasters opened through a
// companion file and "tca" files as calibrations, whose sectioned IMP text it hands back; a path holding
// "unreadable" fails with the plug-in's own message.
#include <cstdint>
#include <cstring>

#include "waypoints/waypoint_plugins.h"

extern "C" {

__attribute__((visibility("default"))) int32_t OrvanPlugIn_Version() {
    return 5;
}

__attribute__((visibility("default"))) int32_t OrvanPlugIn_Init(int32_t* bloque) {
    return bloque != nullptr ? 1 : 0;
}

__attribute__((visibility("default"))) void OrvanPlugIn_Close() {}

__attribute__((visibility("default"))) const char* OrvanPlugIn_GetTipoArchivos() {
    return "6|Test raster|ecw|2|Test calibration|tca";
}

__attribute__((visibility("default"))) int32_t
OrvanPlugIn_Lee_Calibracion(const char* fichero, TRespuestaPlugIn* calibracion, TRespuestaPlugIn* error) {
    if (fichero == nullptr || std::strstr(fichero, "unreadable") != nullptr) {
        error->asigna(error, "Test plug-in: no calibration");
        return 0;
    }
    calibracion->asigna(calibracion,
                        "Orvandal MAP File\r\n<Header>\r\nProjection=1,Lat/Long,\r\nCoordinates=1\r\nDatum=WGS 84\r\n"
                        "</Header>\r\n<Map>\r\nBitmap=x.png\r\nBitmapWidth=100\r\nBitmapHeight=100\r\n</Map>\r\n"
                        "<Calibration>\r\nP0=0,0,A,7,44\r\nP1=100,100,A,8,43\r\n</Calibration>\r\n");
    return 1;
}

} // extern "C"
