// TInformeEstadoVisor: the viewer's status report, the part of TVisor_Orvandal_Comun that writes the zip for
// support: the program log and its previous file, copies of the settings and profile files without their
// secrets, the saved workspace and a listing of the program, map and data folders.
//
// Files: status_report.cpp.
//
// Owned by its viewer (one each); it keeps no state of its own (the clock of the report's name is one for the
// process, for tests). The viewer keeps the callers' names as forwarding methods (the command table, the
// tests). What the report asks of the viewer (the profile files, the data set's message box) it asks through
// the viewer. User-interface thread.
#pragma once

#include <ctime>

#include "base/dstring.h"
#include "base/file_name.h"

class TVisor_Orvandal_Comun;

class TInformeEstadoVisor {
public:
    explicit TInformeEstadoVisor(TVisor_Orvandal_Comun& visor) : visor_(visor) {}
    TInformeEstadoVisor(const TInformeEstadoVisor&) = delete;
    TInformeEstadoVisor& operator=(const TInformeEstadoVisor&) = delete;

    // Command 681: the zip "Sarvik_<date>_<hour><minute>_report.zip" beside the first data folder holding the
    // program log, a copy of the settings file with the enciphered secrets and cipher keys blanked, the
    // profile files, the previous log, the saved workspace and a listing of the program, map and data
    // folders. The user is told where it went. The zip's name, or empty on failure.
    TStringNomFitx Crea_Informe_Estado();
    // The report's name for a local time ("Sarvik_YYYYMMDD_HHM_report": the minutes without a leading zero).
    static DString Nombre_Informe_Estado(const std::tm& hora);
    // The clock of the report's name (null: the local time now); for tests.
    using TFuncRelojInforme = std::tm (*)();
    static void SetRelojInforme(TFuncRelojInforme reloj);
    // Copies a settings file leaving out the values of the keys that hold secrets; false when it cannot be
    // read or written.
    static bool Copia_Ajustes_Sin_Secretos(const TStringNomFitx& origen, const TStringNomFitx& destino);

private:
    TVisor_Orvandal_Comun& visor_;
};
