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

class TStringNomFitx;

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

// Section "Limites": the bounds of what the network and archives may cost, with the defaults the program
// applies without them. Downloads: an answer read into memory (texts, JSON) at most Descarga_Max_Memoria_MB
// megabytes and Descarga_Plazo_Memoria_s seconds; a download into a file at most Descarga_Plazo_Fichero_s
// seconds (0: no deadline; its size is bounded by the free space); any transfer slower than
// Descarga_Velocidad_Minima bytes a second for Descarga_Segundos_Lentos seconds is given up. Archives
// (downloaded zips, KMZ documents): at most Zip_Max_Total_MB megabytes unpacked (0: the free space), and a
// member above Zip_Ratio_Desde_MB megabytes at most Zip_Max_Ratio times its compressed size. A value
// below its least sensible one takes the default.
struct TAjustesLimites {
    explicit TAjustesLimites(TConfiguracion* c);

    TintConfig Descarga_Max_Memoria_MB;
    TintConfig Descarga_Plazo_Memoria_s;
    TintConfig Descarga_Plazo_Fichero_s;
    TintConfig Descarga_Velocidad_Minima;
    TintConfig Descarga_Segundos_Lentos;
    TintConfig Zip_Max_Total_MB;
    TintConfig Zip_Max_Ratio;
    TintConfig Zip_Ratio_Desde_MB;

    // The archive bounds of these settings, applied to the archive readers process-wide.
    void AplicaLimitesZip();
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
                public TAjustesSeguridad,
                public TAjustesLimites {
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
    // ---- Data folders and path macros (config_folders.cpp) ----
    //
    // On this system the program folder holds the installed, read-only files, so the writable trees
    // that sit in the program folder's "SarvikData" on the handheld (Data, Maps, Radars, POI) sit in
    // the application-data folder (the data root) instead. "$(Orvandal)" still names the program
    // folder; a stored "$(Orvandal)/SarvikData/..." name that is not found there is looked up under
    // the data root, so names written on a handheld still open.

    // The folder macros in table order: a stored name begins with at most one of them, and
    // EncodeFolderMacros tries their folders in this order.
    static constexpr int kNumMacrosCarpeta = 13;
    static const char* const kMacrosCarpeta[kNumMacrosCarpeta];
    // The bases of EnsureFolderSetting: the program folder, the application-data folder (either code).
    static constexpr unsigned kBaseCarpetaPrograma = 0;
    static constexpr unsigned kBaseCarpetaDatos = 2;
    static constexpr unsigned kBaseCarpetaDatosAlt = 3;
    // The writable data tree and its sub-folders.
    static constexpr const char* kCarpetaSarvikData = "SarvikData";

    // Resolves and creates the data folders of section "Directorios": each folder setting that holds
    // "." (or nothing) gets its default and the folder is made. The flag has no effect. Failures leave
    // the setting empty or unchanged, with a log line; nothing is ever created outside an absolute
    // folder without ".." parts.
    void Crea_Carpetas(bool flag);
    // Fills one folder setting that holds "." or nothing with base's folder and name ("/" ending) and
    // creates it; a folder that cannot be made leaves the setting empty. A configured folder is never
    // changed. The program folder (base 0) is only looked for, never created: it is the installed tree.
    void EnsureFolderSetting(TstringConfig& ajuste, const char* nombre, unsigned base);
    // Expands the folder macro that begins the name (every occurrence of it); false, the name unchanged,
    // when none begins it, its folder is empty, or the rest names a ".." part or is too long.
    bool Decodifica_MacrosOrvandal(TStringNomFitx& ruta);
    // Puts the macro of the first configured folder (table order) that begins the name, followed by a
    // separator or the end of the name, in place of that folder; false when none matches.
    bool EncodeFolderMacros(TStringNomFitx& ruta);
    // The folder of macro indice (0 to 12) without a final separator; empty for any other index.
    DString MacroFolder(int indice);
    // SpeedCams / POIs when set and existing, else the data tree's "Radars" / "POI"; also into out.
    const char* RadarsFolder(DString& out);
    const char* POIsFolder(DString& out);
    // The documents folder's "SarvikData" (the data root's when the documents folder is unknown).
    const char* MyDocsDataFolder(DString& out);
    // A folder setting's text as a folder of this system: an absolute folder unchanged, a relative one
    // ("." included) inside the data root, never the process's working folder. Empty stays empty.
    static DString ResolveDataRootFolder(const DString& ajuste);
    // Where the live track logs go: Recorded_Tracks4 resolved as above; "." or nothing is the data tree's
    // "Data/Tracklog" (what Crea_Carpetas fills in). Also into out.
    const char* TracksFolder(DString& out);
    // Where the backups of the live track logs go: dir_vuelos_movingmap_backup resolved as above; "." or
    // nothing is the "trash" folder below TracksFolder. Also into out.
    const char* TracksBackupFolder(DString& out);
    // The first data folder (the whole list text with entero or when there is none).
    DString ListEntryText(bool entero);
    // The whole map-folder text with entero, else the first map folder (empty when none).
    DString MapsListEntryText(bool entero);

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
