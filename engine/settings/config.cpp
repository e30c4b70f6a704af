// The settings table: construction of its sections and the settings pinned at construction.
#include "settings/config.h"

#include <cstdint>

#include "base/zip_utils.h"

TAjustesSeguridad::TAjustesSeguridad(TConfiguracion* c)
    : ClaveAjustes(true, "Seguridad", "ClaveAjustes", c, TConfiguracion::kClaveAjustes),
      ClaveServicio(true, "Seguridad", "ClaveServicio", c, "OrvanDuvari:servicio#R8k3Vn5Hp2") {}

TAjustesLimites::TAjustesLimites(TConfiguracion* c)
    : Descarga_Max_Memoria_MB(true, "Limites", "Descarga_Max_Memoria_MB", c, 16),
      Descarga_Plazo_Memoria_s(true, "Limites", "Descarga_Plazo_Memoria_s", c, 300),
      Descarga_Plazo_Fichero_s(true, "Limites", "Descarga_Plazo_Fichero_s", c, 0),
      Descarga_Velocidad_Minima(true, "Limites", "Descarga_Velocidad_Minima", c, 100),
      Descarga_Segundos_Lentos(true, "Limites", "Descarga_Segundos_Lentos", c, 60),
      Zip_Max_Total_MB(true, "Limites", "Zip_Max_Total_MB", c, 0),
      Zip_Max_Ratio(true, "Limites", "Zip_Max_Ratio", c, 200),
      Zip_Ratio_Desde_MB(true, "Limites", "Zip_Ratio_Desde_MB", c, 1) {}

void TAjustesLimites::AplicaLimitesZip() {
    constexpr int64_t kMega = int64_t(1) << 20;
    TLimitesDesenzipa limites;
    const int total = Zip_Max_Total_MB, razon = Zip_Max_Ratio, desde = Zip_Ratio_Desde_MB;
    if (total > 0) limites.max_total = total * kMega;
    if (razon > 0) limites.max_ratio = razon;
    if (desde > 0) limites.ratio_desde = desde * kMega;
    SetLimitesDesenzipa(limites);
}

TConfig::TConfig()
    : TConfiguracion("gps.ini", 0), TAjustesGeneral(this, &memoria), TAjustesFiles(this), TAjustesMapa(this),
      TAjustesCom(this), TAjustesBalizas(this), TAjustesGraficas(this), TAjustesCampos(this), TAjustesColores(this),
      TAjustesWindows(this), TAjustesPlay(this), TAjustesVistas(this), TAjustesCoordenadas(this),
      TAjustesTiempoReal(this), TAjustesDirectorios(this), TAjustesFotos(this), TAjustes3D(this), TAjustesTracks(this),
      TAjustesUnits(this), TAjustes_Default(this), TAjustesRutas(this), TAjustesGPRS(this), TAjustesBitmaps(this),
      TAjustesDEM(this), TAjustesMarcas(this), TAjustesInternet(this), TAjustesAutoOpen(this), TAjustesNavigation(this),
      TAjustesSeguridad(this), TAjustesLimites(this) {
    // Pinned at construction: each is read now, before any file is open, so that in every run these
    // start from the values given here whatever the file holds (until a factory reset).
    Pintar_en_BitmapBase = true;
    GPRS_Sending_Enabled = false;
    Datum = 0;
    DropBoxPass = "";
    Maximum_MegaRAM_Cache_Maps_v25.SetLimites(0, 1000);
}

// The sections go in the reverse order of their construction; pending changes were flushed by the
// engine's close (the ini manager saves what is left when it goes).
TConfig::~TConfig() = default;

TConfig& Config() {
    static TConfig config;
    return config;
}
