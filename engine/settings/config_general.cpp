// Construction of the settings of sections "General", "Files", "Mapa": class, section, key, owner, default
// and, where it is one, the per-profile flag of each.
#include "settings/config_general.h"

// One setting a line, as in a table.
// clang-format off
TAjustesGeneral::TAjustesGeneral(TConfiguracion* c, TConfiguracion* memoria)
    : Path_EXE(true, "General", "Path_EXE", memoria, ""),
      num_idioma(true, "General", "num_idioma", c, -1),
      ActivatedLanguages(true, "General", "ActivatedLanguages", c, "111111111111111111111"),
      voice(true, "General", "voice", c, 1),
      idc__driver(true, "General", "idc__driver", c, 3),
      opengl_dll(true, "General", "opengl_dll", c, ""),
      SaveRecents(true, "General", "SaveRecents", c, true),
      ExecCommand_at_Start(true, "General", "ExecCommand_at_Start", c, -1),
      Advanced_Level(true, "General", "Advanced_Level", c, 1),
      UseProfiles(true, "General", "UseProfiles", c, 1),
      IsANTPlus(true, "General", "IsANTPlus", c, false),
      DropBoxUser(true, "General", "DropBoxUser", c, ""),
      DropBoxPass(true, "General", "DropBoxPass", c, ""),
      DropBoxToken2(true, "General", "DropBoxToken2", c, "", true),
      DropBoxSecretToken2(true, "General", "DropBoxSecretToken2", c, ""),
      DropBoxPath(true, "General", "DropBoxPath", c, ""),
      DropBoxAutoSync(true, "General", "DropBoxAutoSync", c, false),
      DropBoxAutoSyncFolder(true, "General", "DropBoxAutoSyncFolder", c, ""),
      MySarvikUser(true, "General", "MySarvikUser", c, ""),
      MySarvikPass(true, "General", "MySarvikPass", c, ""),
      MySarvikToken(true, "General", "MySarvikToken", c, "", true),
      MySarvikSecretToken(true, "General", "MySarvikSecretToken", c, ""),
      MySarvikIsFaceBookLogin(true, "General", "MySarvikIsFaceBookLogin", c, false),
      MySarvikRemember(true, "General", "MySarvikRemember", c, false),
      FacebookConnect(true, "General", "FacebookConnect", c, false),
      View2DOpenGL(true, "General", "View2DOpenGL", c, false),
      Use_Internet_At_Start(true, "General", "Use_Internet_At_Start", c, true),
      Scan_Trks_Wpts_Rtes(true, "General", "Scan_Trks_Wpts_Rtes", c, true),
      Modo_Proto(true, "General", "Modo_Proto", c, 0),
      Modo_Local(true, "General", "Modo_Local", c, 0),
      Mode_Verbosity_Logs(true, "General", "Mode_Verbosity_Logs", c, 5),
      BatteryType(true, "General", "BatteryType", c, 0),
      HardwareOSupdate(true, "General", "HardwareOSupdate", c, false) {}

// The three lists take their owner by reference, so c must point to an object: it is dereferenced
// here. Unlike the plain settings, they are given a key but no section name. Cities and datums
// share the type TConfigRecent and differ only in key, default and the letter 'C' or 'D', so a
// swapped letter or key would still compile. RecentFiles is a composite that spans several
// entries, hence its own type and no default here. TConfig::ClearRecents empties Recent_Cities and
// RecentFiles.Recent but does not touch Recent_Datums, whose default is "WGS 84".
TAjustesFiles::TAjustesFiles(TConfiguracion* c)
    : Recent_Cities(true, "Recent_Cities", *c, "", 'C'),
      RecentFiles(true, "Recent", *c),
      Recent_Datums(true, "Recent_Datums", *c, "WGS 84", 'D') {}

// The leading false on Draw_Map_File_Tiles keeps it in memory only; the other rows pass true. In
// AutoLoad_RemoteMaps the first true after c is the default and the second makes it per profile,
// so dropping the last one would still compile and make the setting common to the profiles.
// Maximum_MegaRAM_Cache_Maps_v25 gets only its default, 6, here, well within the 0..1000 its type
// clamps to. Scan_forMaps_NextTime is a yes/no switch, not a time: the times are
// LastTime_Scan_forMaps, which starts at midnight on 1 January 2000, and Scan_forMaps_Interval,
// which starts at zero. Members are constructed in header order, whatever the order here.
TAjustesMapa::TAjustesMapa(TConfiguracion* c)
    : Draw_Map_File_Tiles(false, "Mapa", "Draw_Map_File_Tiles", c, false),
      Pintar_RecuadrosMapas(true, "Mapa", "Pintar_RecuadrosMapas", c, true),
      MapsMaxNumber(true, "Mapa", "MapsMaxNumber", c, 3),
      LoadAllMaps(true, "Mapa", "LoadAllMaps", c, false),
      UseTrapezoidMatrix(true, "Mapa", "UseTrapezoidMatrix", c, true),
      Pintar_mapas_halftone(true, "Mapa", "Pintar_mapas_halftone", c, true),
      DrawMapsShadingRelief(true, "Mapa", "DrawMapsShadingRelief", c, true),
      ShowPOIs_on_Map(true, "Mapa", "ShowPOIs_on_Map", c, true),
      AntiAliasing(true, "Mapa", "AntiAliasing", c, true),
      DefaultCountry(true, "Mapa", "DefaultCountry", c, ""),
      PrimaryMapMode(true, "Mapa", "PrimaryMapMode", c, 1),
      PrimaryProjection(true, "Mapa", "PrimaryProjection", c, ""),
      MapOrderMode(true, "Mapa", "MapOrderMode", c, 1),
      DrawStreetArrows(true, "Mapa", "DrawStreetArrows", c, true),
      DrawStreetNames(true, "Mapa", "DrawStreetNames", c, true),
      AutoLoad_RemoteMaps(true, "Mapa", "AutoLoad_RemoteMaps", c, true, true),
      ShowSeabedAreas(true, "Mapa", "ShowSeabedAreas", c, false),
      Show_Maps_As_Tree(true, "Mapa", "Show_Maps_As_Tree", c, false),
      Pintar_en_BitmapBase(true, "Mapa", "Pintar_en_BitmapBase", c, true),
      Index_Map(true, "Mapa", "Index_Map", c, ""),
      Maximum_MegaRAM_for_Maps(true, "Mapa", "Maximum_MegaRAM_for_Maps", c, 0),
      Show_All_Maps(true, "Mapa", "Show_All_Maps", c, true),
      Maximum_MegaRAM_Cache_Maps_v25(true, "Mapa", "Maximum_MegaRAM_Cache_Maps_v25", c, 6),
      Num_Map_Download(true, "Mapa", "Num_Map_Download", c, 1),
      Resolucion_Pant_mmPIX(true, "Mapa", "Resolucion_Pant_mmPIX", c, 0.48f),
      Scan_forMaps_Interval(true, "Mapa", "Scan_forMaps_Interval", c, TDifTemps(0)),
      LastTime_Scan_forMaps(true, "Mapa", "LastTime_Scan_forMaps", c, TTemps(2000, 1, 1, 0, 0, 0)),
      Scan_forMaps_NextTime(true, "Mapa", "Scan_forMaps_NextTime", c, false) {}
// clang-format on
