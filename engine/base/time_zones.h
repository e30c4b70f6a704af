// The program's time zones: the table "timezones.dat" beside the program, the choice of zone kept in the
// setting "TimeZoneID", and the process-wide UTC-to-local difference computed from it (time_values.h). The
// engine's start-up and the settings pages call these on the user interface thread; the difference they leave
// is read from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/vectors.h"
#include "platform/system_clock.h"

// One record of "timezones.dat", decoded.
struct TRegistroZonaHoraria {
    // Bytes of one record in the file.
    static constexpr int kTamano = 1580;

    std::u16string nombre;               // display name
    int32_t minutos = 0;                 // local time minus UTC, minutes
    orvan_platform::SystemTime estandar; // start of standard time (on the summer clock)
    orvan_platform::SystemTime verano;   // start of summer time (on the standard clock)
    int32_t minutos_verano = 0;          // minutes added while summer time is in effect

    // Decodes the kTamano bytes of a record.
    void Decodifica(const uint8_t* bytes);
};

// A numbered record, as the zone list of the settings page holds them.
struct TItemZonaHoraria {
    int32_t numero = 0;
    TRegistroZonaHoraria registro;
};

// The file name of the table, in the program's data folder.
constexpr const char* kFicheroZonasHorarias = "timezones.dat";

// Reads the record of the zone the setting "TimeZoneID" names. On failure logs "ERROR: Problemas al abrir el
// archivo timezones.dat" (stamped) and answers false.
bool Lee_Zona_Horaria(TRegistroZonaHoraria& registro);
// Every record in order; the same log line when the file cannot be opened. False then (the list is empty).
bool Lee_Zonas_Horarias(VectorP<TItemZonaHoraria>& lista);
// Recomputes the process-wide difference from the configured zone, the summer-time rule of its record, the
// setting "TimeZoneAutoSummer" and the system clock; stores the minutes in "TimeZoneMinutes". Without the
// table the difference becomes the system zone's own offset and the answer is false.
bool Recalcula_Zona_Horaria();
// Stores the zone number in "TimeZoneID", then recomputes.
bool Set_Zona_Horaria(int numero);
// Keeps the system zone's summer-time switch (its daylight bias) in step with "TimeZoneAutoSummer".
void Sincroniza_Horario_Verano();
