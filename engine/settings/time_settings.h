// Date-time and time-span settings: texts in the settings file that the program reads as a TTemps or a
// TDifTemps. A text beginning with "@" stands for the value the program gives and is never parsed.
#pragma once

#include "base/time_values.h"
#include "settings/typed_settings.h"

// A date-time stored as "dd-MMM-yyyy hh:mm:ss" (01-JAN-2000 00:00:00; the month's capitals JAN-DEC).
// Reading a two-digit year with a valid day and month gives 20yy below 51, else 19yy; unparsable parts
// stay as they were. Its default text is "@": resetting writes "@" and keeps the date-time in memory.
class TTempsConfig : public TstringConfig {
public:
    TTempsConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                 const TTemps& defecto);

    TTemps As_TTemps();
    operator TTemps() { return As_TTemps(); }
    using TstringConfig::operator=;
    TTempsConfig& operator=(const TTemps& t);
    void SetValorStr(const char* texto, bool escribe) override;

    // The file form of a date-time, and its reading into t (false when it is "@" or has no date).
    static DString Texto(const TTemps& t);
    static bool Lee(const char* texto, TTemps& t);

private:
    TTemps temps_;
};

// A time span stored as "hh:mm:ss" ("-" first when negative; hours may pass 24). A text without ":"
// leaves the span unchanged. Its default text is "@".
class TDifTempsConfig : public TstringConfig {
public:
    TDifTempsConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                    const TDifTemps& defecto);
    // A span in memory only.
    explicit TDifTempsConfig(const TDifTemps& valor);

    operator TDifTemps();
    using TstringConfig::operator=;
    TDifTempsConfig& operator=(const TDifTemps& d);
    void SetValorStr(const char* texto, bool escribe) override;

    static DString Texto(const TDifTemps& d);

private:
    TDifTemps dif_;
};
