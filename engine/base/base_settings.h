// TAjustesBase: the few settings of "gps.ini" that the foundation reads and writes (time zone,
// numbered temporary files, language) and the code page of the program's texts. Base sits below the
// settings table, so it reads them through this hook: the settings table (settings/settings_hooks.cpp)
// registers itself when the engine library loads; until then the built-in defaults answer.
#pragma once

#include "base/dstring.h"

// Reads and writes go to the registered settings; an implementation must be safe on any thread and
// live as long as the engine library. The registered object is not owned by the hook.
class TAjustesBase {
public:
    virtual ~TAjustesBase() = default;

    // Section "TiempoReal": the time-zone record number, the offset in minutes it gave, and whether
    // summer time is applied.
    virtual int TimeZoneID() = 0;
    virtual void Pon_TimeZoneID(int numero) = 0;
    virtual void Pon_TimeZoneMinutes(int minutos) = 0;
    virtual bool TimeZoneAutoSummer() = 0;

    // Section "Directorios": the next number of the numbered temporary files, and their folder.
    virtual int num_temp() = 0;
    virtual void Pon_num_temp(int numero) = 0;
    virtual DString Temporal() = 0;

    // Section "General": the language number (-1 none chosen) and the mask of offered languages.
    virtual int num_idioma() = 0;
    virtual DString ActivatedLanguages() = 0;

    // Code page of the program's texts (65001 = UTF-8).
    virtual int codepage_textos() = 0;
};

// The registered settings, or the built-in defaults (held in memory) when none are registered.
TAjustesBase& AjustesBase();
// Registers the settings the foundation reads; null returns to the built-in defaults.
void SetAjustesBase(TAjustesBase* ajustes);
