// Settings of "gps.ini", sections "General", "Files", "Mapa": the program, its online accounts, recent files and maps.
// One base of the settings table TConfig (config.h) per section, its members in the order the table binds them.
#pragma once

#include "settings/composite_settings.h"
#include "settings/recent_lists.h"
#include "settings/secret_settings.h"
#include "settings/time_settings.h"
#include "settings/typed_settings.h"

class TConfiguracion;

// Section "General": the program: language, drivers, levels, the online accounts (their secrets enciphered) and
// start-up switches. Path_EXE lives in the memory-only object: it never reaches the file.
struct TAjustesGeneral {
    TAjustesGeneral(TConfiguracion* c, TConfiguracion* memoria);

    TstringConfig Path_EXE;
    TintConfig num_idioma;
    TstringConfig ActivatedLanguages;
    TintConfig voice;
    TintConfig idc__driver;
    TstringConfig opengl_dll;
    TboolConfig SaveRecents;
    TintConfig ExecCommand_at_Start;
    TintConfig Advanced_Level;
    TintConfig UseProfiles;
    TboolConfig IsANTPlus;
    TstringConfig DropBoxUser;
    TCryptStringConfig DropBoxPass;   // pinned at construction
    TCryptStringConfig DropBoxToken2; // enciphered; a text stored in clear is migrated
    TCryptStringConfig DropBoxSecretToken2;
    TstringConfig DropBoxPath;
    TboolConfig DropBoxAutoSync;
    TstringConfig DropBoxAutoSyncFolder;
    TstringConfig MySarvikUser;
    TCryptStringConfig MySarvikPass;
    TCryptStringConfig MySarvikToken; // enciphered; a text stored in clear is migrated
    TCryptStringConfig MySarvikSecretToken;
    TboolConfig MySarvikIsFaceBookLogin;
    TboolConfig MySarvikRemember;
    TboolConfig FacebookConnect;
    TboolConfig View2DOpenGL;
    TboolConfig Use_Internet_At_Start;
    TboolConfig Scan_Trks_Wpts_Rtes;
    TintConfig Modo_Proto;
    TintConfig Modo_Local;
    TintConfig Mode_Verbosity_Logs;
    TintConfig BatteryType;
    TboolConfig HardwareOSupdate;
};

// Section "Files": recently used cities, files and datums.
struct TAjustesFiles {
    explicit TAjustesFiles(TConfiguracion* c);

    TConfigRecent Recent_Cities;
    // Recent, Last_Track and Last_Maps: the recently opened files.
    TConfigRecentFiles RecentFiles;
    TConfigRecent Recent_Datums;
};

// Section "Mapa": raster and vector maps: drawing, loading, memory and scanning for new maps.
struct TAjustesMapa {
    explicit TAjustesMapa(TConfiguracion* c);

    TboolConfig Draw_Map_File_Tiles; // in memory only
    TboolConfig Pintar_RecuadrosMapas;
    TintConfig MapsMaxNumber;
    TboolConfig LoadAllMaps;
    TboolConfig UseTrapezoidMatrix;
    TboolConfig Pintar_mapas_halftone;
    TboolConfig DrawMapsShadingRelief;
    TboolConfig ShowPOIs_on_Map;
    TboolConfig AntiAliasing;
    TstringConfig DefaultCountry;
    TintConfig PrimaryMapMode;
    TstringConfig PrimaryProjection;
    TintConfig MapOrderMode;
    TboolConfig DrawStreetArrows;
    TboolConfig DrawStreetNames;
    TboolConfig AutoLoad_RemoteMaps; // per profile
    TboolConfig ShowSeabedAreas;
    TboolConfig Show_Maps_As_Tree;
    TboolConfig Pintar_en_BitmapBase; // pinned at construction
    TstringConfig Index_Map;
    TintConfig Maximum_MegaRAM_for_Maps;
    TboolConfig Show_All_Maps;
    TintConfigRange Maximum_MegaRAM_Cache_Maps_v25; // clamped to 0..1000
    TintConfig Num_Map_Download;
    TfloatConfig Resolucion_Pant_mmPIX;
    TDifTempsConfig Scan_forMaps_Interval;
    TTempsConfig LastTime_Scan_forMaps;
    TboolConfig Scan_forMaps_NextTime;
};
