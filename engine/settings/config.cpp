// The program's settings table: construction of the members bound to "gps.ini".
#include "settings/config.h"

TConfig::TConfig()
    : TConfiguracion("gps.ini", 0), Default_UTM_Zone(true, "Coordenadas", "Default_UTM_Zone", this, 30),
      Datum(true, "Coordenadas", "Datum", this, 0), DatumDisplay(true, "Coordenadas", "DatumDisplay", this, 0),
      Sistema(true, "Coordenadas", "Sistema", this, 1),
      Sistema_Guardar(true, "Coordenadas", "Sistema_Guardar", this, 1),
      Modo_Grados_Min_Seg(true, "Coordenadas", "Modo_Grados_Min_Seg", this, 2),
      Precision_Display(true, "Coordenadas", "Precision_Display", this, 0),
      Resolucion_Pant_mmPIX(true, "Mapa", "Resolucion_Pant_mmPIX", this, 0.48f),
      Unidad_Distancia(true, "Units", "Unidad_Distancia", this, -1, true),
      Unidad_Anillo(true, "Units", "Unidad_Anillo", this, -1, true),
      Unidad_Velocidad(true, "Units", "Unidad_Velocidad", this, -1, true),
      Unidad_Alturas(true, "Units", "Unidad_Alturas", this, -1, true),
      Unidad_Profundidad(true, "Units", "Unidad_Profundidad", this, -1, true),
      Unidad_Vario(true, "Units", "Unidad_Vario", this, -1, true),
      Unidad_Temperatura(true, "Units", "Unidad_Temperatura", this, -1, true),
      Unidad_Aceleracion(true, "Units", "Unidad_Aceleracion", this, -1, true),
      Unidad_Escala_Mapa(true, "Units", "Unidad_Escala_Mapa", this, -1, true),
      Unidad_Area(true, "Units", "Unidad_Area", this, -1, true),
      Unidad_Energia(true, "Units", "Unidad_Energia", this, -1, true),
      // ---- Time zone and temporary files ----
      TimeZoneID(true, "TiempoReal", "TimeZoneID", this, 39),
      TimeZoneMinutes(true, "TiempoReal", "TimeZoneMinutes", this, -1000),
      TimeZoneAutoSummer(true, "TiempoReal", "TimeZoneAutoSummer", this, true),
      num_temp(true, "Directorios", "num_temp", this, 1), Temporal(true, "Directorios", "Temporal", this, "."),
      // ---- Cipher keys ----
      ClaveAjustes(true, "Seguridad", "ClaveAjustes", this, "OrvanDuvari:ajustes#7Qm2Lx9Tz4W"),
      ClaveServicio(true, "Seguridad", "ClaveServicio", this, "OrvanDuvari:servicio#R8k3Vn5Hp2"),
      // ---- Language ----
      num_idioma(true, "General", "num_idioma", this, -1),
      ActivatedLanguages(true, "General", "ActivatedLanguages", this, "111111111111111111111") {
    // Pinned at construction: whatever the file holds, every run starts in the datum at index 0.
    Datum = 0;
}

TConfig::~TConfig() = default;

TConfig& Config() {
    static TConfig config;
    return config;
}
