// The library route of the plug-in raster source: a raster a format plug-in library opens and reads zone
// by zone, and the HTTP download service the library may call while the raster is open. The download
// goes through the request function the HTTP client registers (base/file_backends.h).
#include <chrono>
#include <cstring>

#include "base/file_backends.h"
#include "base/progress_monitor.h"
#include "graphics/dib.h"
#include "maps/map_plugins.h"
#include "maps/plugin_host.h"

namespace {

// How long a zone read waits on the source's lock before it looks at its monitor again.
constexpr std::chrono::milliseconds kEsperaLock(100);
// The most characters of each text copied into the request's fields (the rest of a field stays zero).
constexpr size_t kTextoDescargaMax = 98;
constexpr size_t kErrorDescargaMax = 90;
// The smallest request the service reads: one without the user agent word.
constexpr size_t kPeticionMin = offsetof(TPeticionDescargaPlugIn, agente);

// The field must hold max + 1 bytes, because the terminator goes after the last copied character:
// 98 characters put the zero at index 98 of a 100-byte field.
void CopiaCampo(char* campo, size_t max, const DString& texto) {
    const size_t n = std::min(max, size_t(texto.strlen()));
    std::memcpy(campo, texto.c_str(), n);
    campo[n] = 0;
}

} // namespace

// The download service record and the user agent it sends; one per open library raster.
struct TVisorPlugInRasters::TDescarga {
    TServicioDescargaPlugIn servicio{};
    DString agente{TVisorPlugInRasters::kAgenteDescarga};

    // Static, so its address fits the plain function pointer of the service record; the object
    // behind the call is recovered from the record's host pointer.
    static int32_t Descarga(TServicioDescargaPlugIn* servicio, TPeticionDescargaPlugIn* peticion);
};

int32_t TVisorPlugInRasters::TDescarga::Descarga(TServicioDescargaPlugIn* servicio, TPeticionDescargaPlugIn* peticion) {
    // The service record must match in size exactly, while a request may stop short of the agente
    // field. Nothing is written to a refused request, not even its error text, since its layout is
    // not established.
    if (servicio == nullptr || servicio->tamanyo != int32_t(sizeof(TServicioDescargaPlugIn)) ||
        servicio->host == nullptr || peticion == nullptr || peticion->tamanyo < int32_t(kPeticionMin) ||
        peticion->url == nullptr)
        return 0;
    auto* yo = static_cast<TDescarga*>(servicio->host);
    // The agent word is read only when the stated size covers the whole record. The text is copied
    // into the service, so it stays in force for later requests, whether or not this download
    // succeeds.
    if (size_t(peticion->tamanyo) >= sizeof(TPeticionDescargaPlugIn) && peticion->agente != nullptr)
        yo->agente.strncpy(peticion->agente, int(strnlen(peticion->agente, 1000)));
    TMonitorProc* monitor = nullptr;
    // A record without the mark leaves the monitor null, and the transfer then runs without
    // progress or stop requests.
    if (peticion->progreso && peticion->progreso->marca == TProgresoPlugIn::kMarca)
        monitor = peticion->progreso->monitor;
    DString error;
    bool ok = false;
    THttpRequestFn pide = TFicheroZVK_http::Requester();
    THttpPeticion http;
    http.url = peticion->url;
    // This points into the service's own string, so it has to be taken after the agent update
    // above.
    http.agente = yo->agente.c_str();
    if (pide == nullptr) {
        error = "Downloads are not available: no HTTP client is loaded";
    } else if (peticion->a_fichero == 0) {
        // A count below 1 is refused here because the subtraction further down is unsigned and
        // would wrap for 0.
        if (peticion->texto == nullptr || peticion->cuenta < 1) {
            error = "The download request has no buffer";
        } else {
            DString respuesta;
            http.response = &respuesta;
            ok = pide(http, &error, monitor);
            if (ok) {
                // The count is the buffer's size: the terminator must stay inside it.
                const size_t n = std::min(size_t(respuesta.strlen()), size_t(peticion->cuenta) - 1);
                // With cuenta 16 and a 40-character answer, n is 15: bytes 0 to 14 take text and
                // byte 15 the zero. The call still answers 1 for an answer cut this way.
                std::memcpy(peticion->texto, respuesta.c_str(), n);
                peticion->texto[n] = 0;
            }
        }
    } else if (peticion->fichero == nullptr) {
        error = "The download request has no file";
    } else {
        DString nombre, tipo;
        http.file = peticion->fichero;
        http.name = &nombre;
        http.type = &tipo;
        ok = pide(http, &error, monitor);
        if (ok) {
            CopiaCampo(peticion->nombre, kTextoDescargaMax, nombre);
            CopiaCampo(peticion->tipo, kTextoDescargaMax, tipo);
        }
    }
    // The reason is written only on failure; after a success the error field keeps what the
    // plug-in had in it.
    if (!ok) CopiaCampo(peticion->error, kErrorDescargaMax, error);
    return ok ? 1 : 0;
}

TVisorPlugInRasters::TVisorPlugInRasters(TListaMapasPlugIn& list) : lista(list) {
    raster_.tamanyo = int32_t(sizeof(TRasterPlugIn));
    raster_.indice = -1;
}

TVisorPlugInRasters::~TVisorPlugInRasters() {
    Cierra();
}

// While a raster is open this is the agent its library last set; otherwise it is the default one.
DString TVisorPlugInRasters::Agente() const {
    return descarga_ ? descarga_->agente : DString(kAgenteDescarga);
}

// The handle is overwritten at once, so a raster opened earlier must be closed before this call.
// On failure the source ends with no service and abierto_ unchanged.
bool TVisorPlugInRasters::AbreLibreria(const TStringNomFitx& name, DString& error, const char* options,
                                       TMonitorProc* monitor) {
    raster_ = TRasterPlugIn{};
    raster_.tamanyo = int32_t(sizeof(TRasterPlugIn));
    raster_.indice = -1;
    params_ = TParamsPlugIn{};
    // A new service for each opening drops any agent set by the previous library. It lives on the
    // heap, so the addresses stored below stay valid until the reset.
    descarga_ = std::make_unique<TDescarga>();
    descarga_->servicio.tamanyo = int32_t(sizeof(TServicioDescargaPlugIn));
    descarga_->servicio.descarga = TDescarga::Descarga;
    descarga_->servicio.yo = &descarga_->servicio;
    descarga_->servicio.host = descarga_.get();
    // Attached before the opening, since the library may already download while it opens the
    // raster.
    raster_.descarga = &descarga_->servicio;
    if (lista.Abre_Raster(name, raster_, params_, error, options, monitor) == 0) {
        // An index of 0 or more means a plug-in had taken the handle, so it is closed while the
        // service it points to still exists.
        if (raster_.indice >= 0) lista.Cierra_Raster(raster_);
        raster_.descarga = nullptr;
        descarga_.reset();
        return false;
    }
    ancho = raster_.ancho;
    alto = raster_.alto;
    abierto_ = true;
    // Kept because the calibration data is later read by file name, not through the handle.
    nombreAbierto = name;
    opcionesAbiertas = options ? options : "";
    return true;
}

void TVisorPlugInRasters::CierraLibreria() {
    // Makes a repeated close harmless: after the first one both conditions are false.
    if (!abierto_ && !descarga_) return;
    // The library closes first, as it may still hold the service; only then is the pointer cleared
    // and the service freed.
    lista.Cierra_Raster(raster_);
    raster_.descarga = nullptr;
    descarga_.reset();
    abierto_ = false;
}

bool TVisorPlugInRasters::LeeZonaLibreria(const TRectIG& source, const TRectIG& destination, TParamsSubTDib& params) {
    if (!params.dib) {
        params.error = "params.dib==NULL !";
        return false;
    }
    int32_t w = destination.Width(), h = destination.Height();
    if (source.Width() < 1 || source.Height() < 1 || w < 1 || h < 1) return false;
    std::unique_lock lock(lock_, std::defer_lock);
    // Waiting in 100 ms slices lets a stop request end the wait; without a monitor the loop goes
    // on until the lock is obtained. A stop returns false and leaves params.error as it was.
    while (!lock.try_lock_for(kEsperaLock))
        if (params.monitor && params.monitor->HayStop()) return false;
    // Starts at -1, the value a zone record uses for a scale the plug-in did not give.
    double escala = -1.0;
    bool movido = false;
    const bool ok =
        lista.AbreZona(raster_, source.left, source.top, source.right, source.bottom, w, h, *params.dib, params.monitor,
                       params.error, escala, params.fichero_tile, movido, int8_t(params.opcion_celda));
    // A failed read leaves guarda_tile and valor_informado untouched.
    if (ok) {
        params.guarda_tile = movido;
        // The scale of the zone the library delivered goes back to the caller.
        params.valor_informado = escala;
    }
    return ok;
}

bool TVisorPlugInRasters::ParametrosCache(bool& multithread, double& calidad, int32_t& ancho_celda, int32_t& alto_celda,
                                          bool& barritas, bool& corta_borde, int32_t& reservado, bool& disco,
                                          bool& errores_dib) {
    // When the plug-in asks for no cache, none of the output arguments is written.
    if (!params_.cache_it) return false;
    multithread = params_.cache_multithread;
    calidad = params_.cache_quality;
    ancho_celda = params_.cache_dx;
    alto_celda = params_.cache_dy;
    barritas = params_.barritas;
    corta_borde = params_.cutsburder;
    reservado = params_.reservado;
    disco = params_.cache_disk;
    errores_dib = params_.show_dib_error;
    return true;
}

// The output is reset first, so a false answer leaves default values rather than those of an
// earlier raster.
bool TVisorPlugInRasters::GetPaginacion(TPaginacionRaster& out) {
    out = TPaginacionRaster{};
    bool multithread = false, barritas = false, borde = false, disco = false, errores = false;
    double calidad = 0;
    int32_t dx = 0, dy = 0, reservado = 0;
    if (!abierto_ || !ParametrosCache(multithread, calidad, dx, dy, barritas, borde, reservado, disco, errores))
        return false;
    out.anchoCelda = dx;
    out.altoCelda = dy;
    out.escala = calidad;
    out.niveles = params_.num_levels;
    return true;
}

bool TVisorPlugInRasters::Lee_Datos_Extra(DString& text, DString& error) {
    if (!abierto_) return false;
    return lista.Lee_Calibracion(nombreAbierto, text, error);
}

int TVisorPlugInRasters::GetNumLevels() {
    return abierto_ ? params_.num_levels : TVisorGrandesBitmaps::GetNumLevels();
}

bool TVisorPlugInRasters::Copyright() const {
    return params_.copyright || params_.copyrightdata.strlen() > 0;
}

// The scales are appended, so entries already in the caller's vector are kept.
bool TVisorPlugInRasters::EscalasCapas(std::vector<double>& escalas) const {
    if (params_.layer_scales.empty()) return false;
    escalas.insert(escalas.end(), params_.layer_scales.begin(), params_.layer_scales.end());
    return true;
}

bool TVisorPlugInRasters::Localizacion(double lon, double lat, DString& texto) {
    if (!abierto_) return false;
    return lista.Coords_a_Geocode(&raster_, lon, lat, texto);
}
