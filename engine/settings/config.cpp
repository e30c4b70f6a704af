// The settings table: construction of its sections and the settings pinned at construction.
#include "settings/config.h"

TAjustesSeguridad::TAjustesSeguridad(TConfiguracion* c)
    : ClaveAjustes(true, "Seguridad", "ClaveAjustes", c, TConfiguracion::kClaveAjustes),
      ClaveServicio(true, "Seguridad", "ClaveServicio", c, "OrvanDuvari:servicio#R8k3Vn5Hp2") {}

TConfig::TConfig()
    : TConfiguracion("gps.ini", 0), TAjustesGeneral(this, &memoria), TAjustesFiles(this), TAjustesMapa(this),
      TAjustesCom(this), TAjustesBalizas(this), TAjustesGraficas(this), TAjustesCampos(this), TAjustesColores(this),
      TAjustesWindows(this), TAjustesPlay(this), TAjustesVistas(this), TAjustesCoordenadas(this),
      TAjustesTiempoReal(this), TAjustesDirectorios(this), TAjustesFotos(this), TAjustes3D(this), TAjustesTracks(this),
      TAjustesUnits(this), TAjustes_Default(this), TAjustesRutas(this), TAjustesGPRS(this), TAjustesBitmaps(this),
      TAjustesDEM(this), TAjustesMarcas(this), TAjustesInternet(this), TAjustesAutoOpen(this), TAjustesNavigation(this),
      TAjustesSeguridad(this) {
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
