// The failing defaults of the raster maps' services and their registration.
#include "graphics/raster_map_services.h"

#include <atomic>

namespace {

// Gives callers a usable services object at all times: the registered one, or this plain base
// instance whose methods all report failure. An implementation that overrides only some methods
// inherits the same failing answers for the rest.
TServiciosMapasRaster g_defaults;
std::atomic<TServiciosMapasRaster*> g_registrados{nullptr};

} // namespace

TServiciosMapasRaster& ServiciosMapasRaster() {
    // Loaded once, so the null test and the dereference see the same pointer even if the
    // registration changes meanwhile.
    TServiciosMapasRaster* s = g_registrados.load();
    return s ? *s : g_defaults;
}

void SetServiciosMapasRaster(TServiciosMapasRaster* services) {
    // Only the pointer changes; references handed out earlier still lead to the previous object.
    g_registrados.store(services);
}

bool TServiciosMapasRaster::AceptaFicheroRaster(const TStringNomFitx&) {
    return false;
}

bool TServiciosMapasRaster::GuardaRaster(const TDibIG&, const TStringNomFitx&, DString& error, TMonitorProc*) {
    error = kSinPlugIns;
    return false;
}

// False here means that there was nothing to wait for, not an error.
bool TServiciosMapasRaster::WaintUntillAllLoaded(TMonitorProc*) {
    return false;
}

std::unique_ptr<TVisorGrandesBitmaps> TServiciosMapasRaster::NuevoVisorPlugIn(DString& error) {
    error = kSinPlugIns;
    return nullptr;
}

bool TServiciosMapasRaster::LeeImagenMemoria(const char*, const uint8_t*, size_t, TDibIG&, DString& error) {
    error = kSinPlugIns;
    return false;
}

std::unique_ptr<TVisorGrandesBitmaps> TServiciosMapasRaster::NuevoVisorOrvandalFormat(DString& error) {
    error = kSinMapasRaster;
    return nullptr;
}

std::unique_ptr<TVisorGrandesBitmaps> TServiciosMapasRaster::NuevoRasterTiles(DString& error) {
    error = kSinTiles;
    return nullptr;
}

bool TServiciosMapasRaster::AbreRasterTilesXML(TVisorGrandesBitmaps&, const TItemXML&, const TStringNomFitx&,
                                               DString& error) {
    error = kSinTiles;
    return false;
}

// The source parameter is left untouched, so the caller still owns it after the null result.
std::unique_ptr<TVisorGrandesBitmaps> TServiciosMapasRaster::NuevaCacheCeldas(std::unique_ptr<TVisorGrandesBitmaps>&,
                                                                              const TParamsCacheCeldas&,
                                                                              DString& error) {
    error = kSinCache;
    return nullptr;
}

int TServiciosMapasRaster::DecodificaDEM9(const uint8_t*, int32_t, TDibIG&) {
    return 0;
}
