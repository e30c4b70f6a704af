// The records that cross between the plug-in list (map_plugins.h) and a format plug-in library for
// rasters, zones, progress, image saving, downloads and GPS receivers, and the entry points that take
// them. Plug-in libraries include this header; the waypoint records (TRespuestaPlugIn, the reply text,
// and TPeticionDatosPlugIn, the data request) come from waypoints/waypoint_plugins.h.
//
// Every record is a plain C layout with native pointers, fields in the order below, whose first word
// holds its true size (sizeof). The host fills the records it hands out and checks the size word of
// every record it gets back; a plug-in reads the words and calls the host functions the records carry.
//
// | record              | made by    | lives                                   |
// |---------------------|------------|-----------------------------------------|
// | TProgresoPlugIn     | host       | one call (raster opening, zone, saving) |
// | TRasterPlugIn       | host       | an open raster source                   |
// | TZonaPlugIn         | host       | one zone read                           |
// | TGuardaRasterPlugIn | host       | one image saving                        |
// | TFilasPlugIn        | host       | one rows call of an image saving        |
// | TServicioDescargaPlugIn | host   | an open raster source                   |
// | TPeticionDescargaPlugIn | plug-in| one download                            |
#pragma once

#include <cstddef>
#include <cstdint>

#include "waypoints/waypoint_plugins.h"

class TMonitorProc;

// Progress of a long call: the plug-in calls progreso(the record, what, value). What: 1 start with value
// as the total, 2 advance by value, 3 value is a zero-terminated step text, 4 answers 1 when a stop
// was asked. With no monitor every call answers 0.
struct TProgresoPlugIn {
    static constexpr uint32_t kMarca = 0xABCD1234u; // tells a progress record from anything else
    static constexpr int32_t kInicia = 1;
    static constexpr int32_t kIncrementa = 2;
    static constexpr int32_t kTexto = 3;
    static constexpr int32_t kHayStop = 4;

    uint32_t marca;
    int32_t tamanyo;
    TMonitorProc* monitor;
    int32_t (*progreso)(TProgresoPlugIn* registro, int32_t que, intptr_t valor);
    TMonitorProc* monitor2;
};

struct TServicioDescargaPlugIn;

// The handle of an open raster, owned by its raster source. The plug-in sets the size, small flag and
// bits per pixel when it opens, and may keep its own value; the host sets the rest.
struct TRasterPlugIn {
    int32_t tamanyo;
    int32_t propio;                    // the plug-in's own value (0 before opening)
    int32_t ancho;                     // set by the plug-in: image width in pixels
    int32_t alto;                      // set by the plug-in: image height in pixels
    int32_t pequenya;                  // set by the plug-in: the image counts as small
    int32_t indice;                    // the owning plug-in's index in the list; -1 when closed
    int32_t bits;                      // set by the plug-in: bits per pixel
    TRespuestaPlugIn* parametros;      // during the opening only: where the parameter text goes
    const int32_t* nivel_localizacion; // during a place query only: points to 10
    TServicioDescargaPlugIn* descarga; // the source's download service, null when none
    void* lista;                       // the plug-in list
    int32_t (*gancho)(TRasterPlugIn* raster, int32_t a, int32_t b); // the host hook; 0 when none
    const char* opciones;                                           // the options text of the opening, may be null
    void* reservado;                                                // null
    TProgresoPlugIn* progreso;                                      // during the opening only
};

// One zone read. The plug-in either fills ancho .. paleta and calls crea(the record), which makes the
// target bitmap and answers its pixels and bytes per row, or writes the name of an image file that
// holds the zone into fichero.
struct TZonaPlugIn {
    static constexpr int32_t kLargoFichero = 512; // bytes of the file name field, terminator included

    int32_t tamanyo;
    void* dib;                          // the target bitmap (host's)
    int32_t (*crea)(TZonaPlugIn* zona); // 1 when the bitmap was made
    int32_t ancho;                      // bitmap to create: width
    int32_t alto;                // height (negative: rows top-down); after a file answer -1 asks for top-down rows
    int32_t bits;                // bits per pixel
    int32_t colores;             // colour count, or RGB order for 16 bits and more
    const uint32_t* paleta;      // palette or null
    uint8_t* pixeles;            // out: pixel bits of the created bitmap, null when creation failed
    float escala;                // scale of the returned zone, -1 when the plug-in leaves it
    int32_t bytes_fila;          // out: bytes per row of the created bitmap
    char fichero[kLargoFichero]; // an image file holding the zone, when answered with a file
    int32_t cero;
    int8_t opcion; // the caller's per-request cell option
};

// An image being written: made by the host from the bitmap; the plug-in may change the bits per pixel to
// write and sets the row order it wants when it creates the file.
struct TGuardaRasterPlugIn {
    int32_t tamanyo;
    int32_t indice; // the writing plug-in's index
    int32_t ancho;
    int32_t alto;
    int32_t bits;    // bits per pixel of the bitmap
    int32_t colores; // palette colour count
    const uint32_t* paleta;
    int32_t propio[2];    // the plug-in's own
    int32_t bits_escribe; // bits per pixel to write (the plug-in may change it)
    int32_t orden_filas;  // set by the plug-in: positive for rows as in a bitmap of positive height
    int32_t propio2[2];   // the plug-in's own
    int32_t cero;
    void* propio3; // the plug-in's own
};

// The rows of an image being written: all rows at once.
struct TFilasPlugIn {
    int32_t tamanyo;
    int32_t ancho;
    int32_t alto;
    int32_t bits;
    int32_t cero[2];
    const uint8_t* pixeles; // every row, as the bitmap stores them
};

// A download a plug-in asks of its raster's download service.
struct TPeticionDescargaPlugIn {
    static constexpr int32_t kLargoTexto = 100; // bytes of each text field

    int32_t tamanyo;
    int32_t a_fichero; // 0: into texto; other: into fichero
    const char* url;
    TProgresoPlugIn* progreso; // its monitor follows the transfer; may be null
    const char* fichero;       // file mode: the local file
    char* texto;               // text mode: receives the response, zero-terminated
    int32_t cuenta;            // text mode: the buffer's size in bytes, terminator included
    char nombre[kLargoTexto];  // file mode, out: the answer's file name
    char tipo[kLargoTexto];    // file mode, out: the answer's content type
    char error[kLargoTexto];   // out on failure: the reason
    const char* agente;        // when not null: the user agent from now on (records reaching this far)
};

// The download service of an open raster source: the plug-in calls descarga(the record, its request),
// which answers nonzero when the download was done.
struct TServicioDescargaPlugIn {
    int32_t tamanyo;
    int32_t (*descarga)(TServicioDescargaPlugIn* servicio, TPeticionDescargaPlugIn* peticion);
    TServicioDescargaPlugIn* yo;
    void* host; // the host's own
};

// The entry points, by their names "OrvanPlugIn_<name>".
extern "C" {
using TAbreRasterPlugIn = int32_t (*)(const char* fichero, TRasterPlugIn* raster, TRespuestaPlugIn* error);
using TAbreZonaPlugIn = int32_t (*)(TRasterPlugIn* raster, int32_t izquierda, int32_t derecha, int32_t arriba,
                                    int32_t abajo, int32_t* ancho, int32_t* alto, TZonaPlugIn* zona,
                                    TRespuestaPlugIn* error, TProgresoPlugIn* progreso);
using TCierraRasterPlugIn = void (*)(TRasterPlugIn* raster);
using TLocalizacionPlugIn = int32_t (*)(TRasterPlugIn* raster, double lon, double lat, int32_t a, int32_t b,
                                        char* texto, int32_t capacidad, TRespuestaPlugIn* error);
using TGuardaCreaPlugIn = int32_t (*)(const char* fichero, TGuardaRasterPlugIn* registro, TRespuestaPlugIn* error);
using TGuardaFilasPlugIn = int32_t (*)(TGuardaRasterPlugIn* registro, TFilasPlugIn* filas, TProgresoPlugIn* progreso,
                                       TRespuestaPlugIn* error);
using TGuardaCierraPlugIn = int32_t (*)(TGuardaRasterPlugIn* registro, int32_t fallo, TProgresoPlugIn* progreso,
                                        TRespuestaPlugIn* error);

// GPS receivers behind a plug-in; the connection and request records are the plug-in's own.
using TGpsOpenPlugIn = int32_t (*)(const char* nombre, void* conexion, TRespuestaPlugIn* error);
using TGpsClosePlugIn = int32_t (*)(void* conexion);
using TGpsVersionPlugIn = int32_t (*)(void* conexion, TRespuestaPlugIn* version, TRespuestaPlugIn* error);
using TGpsTrackListPlugIn = int32_t (*)(void* conexion, void* peticion, TProgresoPlugIn* progreso,
                                        TRespuestaPlugIn* error);
using TGpsDownloadPlugIn = int32_t (*)(void* conexion, int32_t que, void* peticion, TProgresoPlugIn* progreso,
                                       TRespuestaPlugIn* error);
using TGpsSaveOpenPlugIn = int32_t (*)(void* conexion, const char* nombre, void* peticion, TRespuestaPlugIn* error);
using TGpsSavePointPlugIn = int32_t (*)(void* conexion, void* peticion, void* cabecera, void* punto,
                                        TRespuestaPlugIn* error);
using TGpsSaveClosePlugIn = int32_t (*)(void* conexion, int32_t flag);
using TGpsDeletePlugIn = int32_t (*)(void* conexion, int32_t que, void* peticion, TRespuestaPlugIn* error);
using TGpsRealTimePlugIn = int32_t (*)(void* conexion, TRespuestaPlugIn* datos, void* registro,
                                       TRespuestaPlugIn* error);
using TGpsProtocolDataPlugIn = int32_t (*)(const char* protocolo, void* registro);
}

// ---- GPS sources a plug-in declares (file type 10), as the protocol of such a source uses them ----
// Every record below is made by the host, zero-filled with its size word set, except the items a plug-in
// hands to the item callback, whose size word the host checks before reading them.

struct TConexionGPSPlugIn;
// (connection, bytes, length; negative: up to the terminating zero) -> 1 written, 0 failed.
using TEscribeGPSPlugIn = int32_t (*)(TConexionGPSPlugIn* conexion, const char* bytes, int32_t largo);
// (connection, time-out ms, buffer, capacity) -> bytes placed in the buffer, negative on failure.
using TLeeGPSPlugIn = int32_t (*)(TConexionGPSPlugIn* conexion, int32_t timeout_ms, char* buffer, int32_t capacidad);

// The link of one connection: passed to "OrvanPlugIn_GPS_Open" and then as the first argument of every
// later call; the engine's link holds it until the source disconnects.
struct TConexionGPSPlugIn {
    static constexpr int32_t kVelocidad = 9600;

    int32_t tamanyo;
    int32_t cero;
    void* enlace;      // the engine's serial link, context of the two callbacks
    int32_t puerto;    // n for COMn+1; the negative codes of the special links
    int32_t velocidad; // kVelocidad
    int32_t fin_frase; // the sentence end character of the capabilities (signed byte)
    TEscribeGPSPlugIn escribe;
    TLeeGPSPlugIn lee;
};

// What a source can do, filled by "OrvanPlugIn_GPS_GetProtocolData".
struct TCapacidadesGPSPlugIn {
    int32_t tamanyo;
    // Bytes 4 to 15 of the record: [0] continuous stream, [1] identify on connection, [2 ...] further
    // capability flags the capability queries read.
    uint8_t banderas[12];
    const char* velocidades; // baud rates, decimal numbers separated by ","; may be null
    int32_t velocidad_defecto;
    const char* texto_velocidades; // passed on with the baud-rate list
    int8_t fin_frase;              // end character of the read callback; 0 plain reads
};

struct TPeticionDatosGPSPlugIn;
// (request, header, item) -> 1 the item was taken, 0 otherwise.
using TRecibeGPSPlugIn = int32_t (*)(TPeticionDatosGPSPlugIn* peticion, const void* cabecera, const void* item);

// The request of every data call.
struct TPeticionDatosGPSPlugIn {
    static constexpr int32_t kTracks = 1;
    static constexpr int32_t kBalizas = 2;
    static constexpr int32_t kRutas = 3;

    int32_t tamanyo;
    void* contexto;          // the host's, for the item callback
    TRecibeGPSPlugIn recibe; // null when no items are expected
    int32_t cero;
    int32_t tipo; // kTracks, kBalizas or kRutas
    int32_t menos_uno;
    int32_t cero2;
};

// The header that comes with items: a route point's route name, a listed track's identifier and duration.
// The host sends one zero-filled with every waypoint it saves.
struct TCabeceraGPSPlugIn {
    int32_t tamanyo;
    int32_t reservado[4];
    const char* nombre_ruta; // routes: the route's name, null when none
    int32_t reservado2[7];
    int32_t identificador; // track list: the track's identifier
    int32_t duracion;      // track list: the track's duration, s
    int32_t reservado3[2];
};

// One track item (a point, or a chunk of flight-log text), and one entry of the track list.
struct TPuntoTrackGPSPlugIn {
    int32_t tamanyo;
    const char* texto; // when not null the item carries only this text chunk
    double lon;        // degrees, WGS 84
    double lat;
    double altitud;  // metres, used when greater than -999
    double altitud2; // used otherwise
    double tiempo;   // seconds since 1970; the track list's start time
    int32_t reservado[4];
    const char* fecha_hora; // track list: an optional date-time text
};
