// Waypoint files of format plug-ins, as the waypoint files see them: the records that cross to a plug-in
// library and the reader that finds the plug-in of a file. The plug-in list of the raster maps
// (maps/maps_hooks.cpp) registers itself as the reader when the engine library loads; without it no
// file belongs to a plug-in.
//
// The records are plain C layouts shared with the plug-in libraries (which include this header): a
// plug-in only reads their words and calls the host functions they carry.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"

class TElementoGPS;

// One waypoint as plug-ins and geocode lists exchange it: degrees of datum 0, texts borrowed from the
// caller, the circle radius in metres.
struct TRegistroBaliza {
    double lon = 0.0;
    double lat = 0.0;
    double altitud = -9999.0;
    int32_t reservado[2] = {};
    const char* nombre = nullptr;
    const char* descripcion = nullptr;
    const char* simbolo = nullptr;
    int32_t radio = 0;
};

// A text handed back by a plug-in: the plug-in calls asigna(the record, a zero-terminated text), which
// stores a copy in texto; it never writes texto itself.
struct TRespuestaPlugIn {
    void (*asigna)(TRespuestaPlugIn* respuesta, const char* texto);
    DString* destino;
    DString texto;

    TRespuestaPlugIn();
    TRespuestaPlugIn(const TRespuestaPlugIn&) = delete;
    TRespuestaPlugIn& operator=(const TRespuestaPlugIn&) = delete;
};

// A request for items, handed to the plug-in's data readers: the plug-in calls recibe(the request,
// a value the host ignores, its item record) once per item; the answer is 1 when the item was taken.
struct TPeticionDatosPlugIn {
    // The kind of items asked for: waypoints.
    static constexpr int32_t kTipoBalizas = 28;

    int32_t tamanyo = int32_t(sizeof(TPeticionDatosPlugIn));
    TElementoGPS* destino = nullptr; // the element that receives the items
    int32_t (*recibe)(TPeticionDatosPlugIn* peticion, int32_t valor, const TRegistroBaliza* registro) = nullptr;
    int32_t reservado[2] = {};
    int32_t tipo = -1;              // kTipoBalizas for waypoints
    const char* opciones = nullptr; // options text or null
};

// The entry points of a plug-in's waypoint readers, by these names.
extern "C" {
using TLeeWptsPlugIn = int32_t (*)(const char* fichero, TRespuestaPlugIn* wpts, TRespuestaPlugIn* error);
using TLeeDatosPlugIn = int32_t (*)(const char* fichero, TPeticionDatosPlugIn* peticion, TRespuestaPlugIn* error);
}

// Finds the plug-in of a waypoint file and lets it read the file. One process-wide instance.
class TLectorPlugInBalizas {
public:
    virtual ~TLectorPlugInBalizas() = default;
    // Whether a loaded plug-in reads waypoint files of this file's extension.
    virtual bool AceptaFichero(const TStringNomFitx& fichero) = 0;
    // Lets the plug-in of the file read it: items reach the request's callback, or the waypoints come back
    // as the program's waypoint text in wpts (empty otherwise). False with the reason in error.
    virtual bool Lee_Wpts(const TStringNomFitx& fichero, TPeticionDatosPlugIn& peticion, DString& wpts,
                          DString& error) = 0;
};

// The registered reader, or null.
TLectorPlugInBalizas* LectorPlugInBalizas();
void SetLectorPlugInBalizas(TLectorPlugInBalizas* lector);
