// The GPS wrappers of a format plug-in: the receiver protocol that runs through a plug-in (gps/) calls
// them on the plug-in the list finds for the protocol's name (TListaMapasPlugIn::BuscaProtocolo).
#include "base/progress_monitor.h"
#include "maps/format_plugins.h"
#include "maps/plugin_host.h"

namespace {

// Forwards each GPS call to the function pointer of the same purpose that the plug-in supplied,
// and turns its answer into a result code and an error text. A missing function ends in Falta,
// which names the entry point and returns 0, so callers see it as an ordinary failure. Other
// answers pass through Responde, which copies the plug-in's text only when the result is 0. The
// two close calls have no error text and just return 0 when the function is missing. No state is
// kept here: the connection and request pointers go through untouched.
int32_t Falta(const char* punto, DString& error) {
    error = punto;
    error << " function not found in the DLL plugin";
    return 0;
}

// The plug-in's answer, with its error text on 0.
int32_t Responde(int32_t r, const TRespuestaPlugIn& fallo, DString& error) {
    if (r == 0) error = fallo.texto;
    return r;
}

} // namespace

// A null name reaches the plug-in as an empty string.
int32_t TFormatMapaPlugIn::GPS_Open(const char* nombre, void* conexion, DString& error) {
    if (!gps_open) return Falta("OrvanPlugIn_GPS_Open", error);
    TRespuestaPlugIn fallo;
    return Responde(gps_open(nombre ? nombre : "", conexion, &fallo), fallo, error);
}

int32_t TFormatMapaPlugIn::GPS_Close(void* conexion) {
    if (!gps_close) return 0;
    return gps_close(conexion);
}

int32_t TFormatMapaPlugIn::GPS_GetVersion(void* conexion, DString& version, DString& error) {
    if (!gps_getversion) return Falta("OrvanPlugIn_GPS_GetVersion", error);
    // Two separate answers are needed, because the version text and the error text go to different
    // places.
    TRespuestaPlugIn texto, fallo;
    const int32_t r = gps_getversion(conexion, &texto, &fallo);
    // On failure the caller's version keeps its earlier value.
    if (r != 0) version = texto.texto;
    return Responde(r, fallo, error);
}

int32_t TFormatMapaPlugIn::GPS_GetTrackList(void* conexion, void* peticion, TMonitorProc* monitor, DString& error) {
    if (!gps_gettracklist) return Falta("OrvanPlugIn_GPS_GetTrackList", error);
    TRespuestaPlugIn fallo;
    // The progress record lives on this stack frame, so the plug-in may use it only until the call
    // returns.
    TProgresoPlugIn progreso = NuevoProgresoPlugIn(monitor);
    return Responde(gps_gettracklist(conexion, peticion, &progreso, &fallo), fallo, error);
}

int32_t TFormatMapaPlugIn::GPS_Download_Data(void* conexion, int32_t que, void* peticion, TMonitorProc* monitor,
                                             DString& error) {
    if (!gps_download_data) return Falta("OrvanPlugIn_GPS_Download_Data", error);
    TRespuestaPlugIn fallo;
    TProgresoPlugIn progreso = NuevoProgresoPlugIn(monitor);
    return Responde(gps_download_data(conexion, que, peticion, &progreso, &fallo), fallo, error);
}

int32_t TFormatMapaPlugIn::GPS_Save_Data_Open(void* conexion, const char* nombre, void* peticion, DString& error) {
    if (!gps_save_data_open) return Falta("OrvanPlugIn_GPS_Save_Data_Open", error);
    TRespuestaPlugIn fallo;
    return Responde(gps_save_data_open(conexion, nombre ? nombre : "", peticion, &fallo), fallo, error);
}

int32_t TFormatMapaPlugIn::GPS_Save_Data_NewPoint(void* conexion, void* peticion, void* cabecera, void* punto,
                                                  DString& error) {
    if (!gps_save_data_newpoint) return Falta("OrvanPlugIn_GPS_Save_Data_NewPoint", error);
    TRespuestaPlugIn fallo;
    return Responde(gps_save_data_newpoint(conexion, peticion, cabecera, punto, &fallo), fallo, error);
}

int32_t TFormatMapaPlugIn::GPS_Save_Data_Close(void* conexion, int32_t flag) {
    if (!gps_save_data_close) return 0;
    return gps_save_data_close(conexion, flag);
}

int32_t TFormatMapaPlugIn::GPS_Delete_Data(void* conexion, int32_t que, void* peticion, DString& error) {
    if (!gps_delete_data) return Falta("OrvanPlugIn_GPS_Delete_Data", error);
    TRespuestaPlugIn fallo;
    return Responde(gps_delete_data(conexion, que, peticion, &fallo), fallo, error);
}

int32_t TFormatMapaPlugIn::GPS_GetRealTimeData(void* conexion, DString& datos, void* registro, DString& error) {
    if (!gps_getrealtimedata) return Falta("OrvanPlugIn_GPS_GetRealTimeData", error);
    TRespuestaPlugIn texto, fallo;
    const int32_t r = gps_getrealtimedata(conexion, &texto, registro, &fallo);
    // Copied whatever the result is, so datos is overwritten on failure too.
    datos = texto.texto;
    return Responde(r, fallo, error);
}
