// The program's table of settings: the settings file "gps.ini" with every setting as a typed member.
// One instance for the whole engine, reached through Config(); readable from any thread.
#pragma once

#include "settings/settings_file.h"
#include "settings/typed_settings.h"

class TConfig : public TConfiguracion {
public:
    TConfig();
    ~TConfig() override;

    // Section "Coordenadas".
    TintConfig Default_UTM_Zone;
    TintConfig Datum;
    TintConfig DatumDisplay;
    TintConfig Sistema;
    TintConfig Sistema_Guardar;
    TintConfig Modo_Grados_Min_Seg;
    TintConfig Precision_Display;

    // Section "Mapa".
    TfloatConfig Resolucion_Pant_mmPIX;

    // Section "Units": unit ids as offsets from each magnitude's base; -1 = built-in default.
    TintConfig Unidad_Distancia;
    TintConfig Unidad_Anillo;
    TintConfig Unidad_Velocidad;
    TintConfig Unidad_Alturas;
    TintConfig Unidad_Profundidad;
    TintConfig Unidad_Vario;
    TintConfig Unidad_Temperatura;
    TintConfig Unidad_Aceleracion;
    TintConfig Unidad_Escala_Mapa;
    TintConfig Unidad_Area;
    TintConfig Unidad_Energia;

    // ---- Time zone and temporary files (time_zones.h, temporary files) ----
    // Section "TiempoReal": the record number in timezones.dat, the offset of local time from UTC in minutes
    // it gave, and whether summer time is applied.
    TintConfig TimeZoneID;
    TintConfig TimeZoneMinutes;
    TboolConfig TimeZoneAutoSummer;
    // Section "Directorios": the next number of the numbered temporary files, and their folder.
    TintConfig num_temp;
    TstringConfig Temporal;
    // ---- end of time zone and temporary files ----

    // ---- Cipher keys (ciphers.h) ----
    // Section "Seguridad": the key texts (31 characters) of enciphered text settings ("TwoFish") and of the
    // parameters, answers and usage reports exchanged with the program's web services.
    TstringConfig ClaveAjustes;
    TstringConfig ClaveServicio;
    // ---- end of cipher keys ----

    // ---- Language (program_language.h) ----
    // Section "General": the language number (its position in the language file; -1 = none chosen) and
    // the languages offered, one character per language ('1' = offered).
    TintConfig num_idioma;
    TstringConfig ActivatedLanguages;
    // ---- end of language ----

    // Code page of the program's texts (65001 = UTF-8).
    int codepage_textos = 65001;
};

// The engine's settings table, created on first use.
TConfig& Config();
