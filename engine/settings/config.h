// The program's table of settings: the settings file "gps.ini" with every setting of the engine and of
// the application as a typed member, grouped by section (config_general.h ... config_gprs.h), the
// serial-port records and the composite settings. One instance for the whole engine, reached through
// Config(); readable and assignable from any thread.
#pragma once

#include <atomic>

#include "base/dstring.h"
#include "graphics/color.h"
#include "settings/com_ports.h"
#include "settings/config_com.h"
#include "settings/config_directorios.h"
#include "settings/config_general.h"
#include "settings/config_gprs.h"
#include "settings/config_tiempo_real.h"
#include "settings/config_windows.h"
#include "settings/secret_settings.h"
#include "settings/settings_file.h"

// The memory-only settings object of the table, made before the sections so that General/Path_EXE can
// be bound to it: that value lives in memory and never reaches the file.
struct TConfigMemoria {
    TConfigMemoria() : memoria("", 1) {}
    TConfiguracion memoria;
};

// Section "Seguridad": the keys of the program's ciphers, kept as settings so that they are not fixed in
// the code. ClaveAjustes is the key of the enciphered settings (assigning a new one re-enciphers them);
// ClaveServicio that of the parameters, answers and usage reports exchanged with the web services.
struct TAjustesSeguridad {
    explicit TAjustesSeguridad(TConfiguracion* c);

    TClaveConfig ClaveAjustes;
    TstringConfig ClaveServicio;
};

// The settings table. The sections are its bases, in the order in which their settings are bound, so a
// setting is reached by its key: Config().Datum, Config().Unidad_Distancia. Lifecycle: constructed at
// library load (nothing read; four settings pinned), Init at start-up (file open, profile loaded,
// start-up rules applied), then settings are read lazily and written when assigned; the engine's close
// flushes it. Thread rules are those of the typed settings; the plain members below are set during
// start-up and only read afterwards, except the atomic ones.
class TConfig : public TConfiguracion,
                public TConfigMemoria,
                public TAjustesGeneral,
                public TAjustesFiles,
                public TAjustesMapa,
                public TAjustesCom,
                public TAjustesBalizas,
                public TAjustesGraficas,
                public TAjustesCampos,
                public TAjustesColores,
                public TAjustesWindows,
                public TAjustesPlay,
                public TAjustesVistas,
                public TAjustesCoordenadas,
                public TAjustesTiempoReal,
                public TAjustesDirectorios,
                public TAjustesFotos,
                public TAjustes3D,
                public TAjustesTracks,
                public TAjustesUnits,
                public TAjustes_Default,
                public TAjustesRutas,
                public TAjustesGPRS,
                public TAjustesBitmaps,
                public TAjustesDEM,
                public TAjustesMarcas,
                public TAjustesInternet,
                public TAjustesAutoOpen,
                public TAjustesNavigation,
                public TAjustesSeguridad {
public:
    // Warning at start when the window mode cannot work on this device.
    static constexpr int kWarningMaximizar = 63001;
    // Warning the first time in a run that the local test host is used.
    static constexpr int kWarningModoLocal = 15101;
    // The values of Modo_Local and Modo_Proto that together switch to the local test host.
    static constexpr int kCodigoModoLocal = 1;
    static constexpr int kCodigoModoProto = 2;

    TConfig();
    ~TConfig() override;

    // Opens "gps.ini" (created when missing), loads the user profile and applies the start-up rules;
    // a second call does nothing.
    void Init() override;
    // Factory settings: every setting to its default, the file remade from the defaults file, then the
    // data folders resolved again.
    void ResetToDefaults(const DString& fichero_defectos);
    // Resolves and creates the data folders of section "Directorios" (config_folders.cpp). The flag has
    // no effect.
    void Crea_Carpetas(bool flag);

    // ---- Serial ports (com_ports.h) ----
    void LoadComPorts();
    // The record at position n, made with the defaults when the position is empty. Never null.
    TConfigPuerto* GetComPort(int n);
    // Puts the record (the list owns it from then on) at position n and saves every record.
    void SetComPort(TConfigPuerto* registro, int n);
    void SaveComPorts();
    int ComPortCount();

    // ---- Composite settings ----
    // Empties the recent cities and the recent files.
    void ClearRecents();
    // Color_Fondo_Mapa_zq, or black at night (Vision_Nocturna); also stored in color.
    TColorIG MapBackgroundColor(TColorIG& color);
    bool EsModoLocal();
    // Hosts of the device-services and web servers, or the local test host in local mode.
    const char* ServidorHal();
    const char* ServidorWeb();

    // ---- Plain members, not stored ----
    // Code page of the program's texts (65001 = UTF-8).
    int codepage_textos = 65001;
    // Folders of the play icons and the 3D symbols inside the program's "symbols" folder (set with the
    // data folders).
    DString carpeta_iconos_play;
    DString carpeta_simbolos_3d;
    // Folder of the sound files that alarms look in when a sound is not found under its own name.
    DString carpeta_sonidos;
    // While set, the GPS input writes every block it receives to the GPS log; cleared by Init.
    std::atomic<bool> log_nmea{false};
    // Host of the live position-tracking broadcast service; the tracking protocol takes the second.
    DString host_broadcast;
    DString host_broadcast_servidor;
    // Pick distance of hit tests in screen pixels (set by the data set from the window scale).
    std::atomic<float> tolerancia_seleccion{15.0f};
    std::atomic<bool> inicializado{false};

private:
    std::atomic<bool> avisado_modo_local_{false};
};

// The engine's settings table, created on first use.
TConfig& Config();
