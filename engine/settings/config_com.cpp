// Construction of the settings of sections "Com", "Balizas", "Graficas", "Campos", "Colores": class, section, key,
// owner, default and, where it is one, the per-profile flag of each.
#include "settings/config_com.h"

// One setting a line, as in a table.
// clang-format off
TAjustesCom::TAjustesCom(TConfiguracion* c)
    : Puertos(*c),
      ActivateMovingMap_at_Start(true, "Com", "ActivateMovingMap_at_Start", c, false),
      Usa_Altura_Elipsoidal(true, "Com", "Usa_Altura_Elipsoidal", c, true),
      DescripcionPuerto(true, "Com", "DescripcionPuerto", c, ""),
      Modo_Precision_GPS(true, "Com", "Modo_Precision_GPS", c, 0),
      StartGPS_After_Stop(true, "Com", "StartGPS_After_Stop", c, 300),
      StopGPS_After_Start(true, "Com", "StopGPS_After_Start", c, 30),
      Comm_Fast_Garmin(true, "Com", "Comm_Fast_Garmin", c, true),
      Comm_Timeout_Chars2(true, "Com", "Comm_Timeout_Chars2", c, 100),
      Comm_Timeout_Garmin(true, "Com", "Comm_Timeout_Garmin", c, 500),
      Comm_NNEA_Timeout(true, "Com", "Comm_NNEA_Timeout", c, 2000),
      Fix_Orvantino_Bug_114(true, "Com", "Fix_Orvantino_Bug_114", c, true),
      Comm_GPS_time_difference(true, "Com", "Comm_GPS_time_difference", c, 13.0f),
      Comm_TimeWait_Galileo(true, "Com", "Comm_TimeWait_Galileo", c, 800),
      Comm_Register_All(true, "Com", "Comm_Register_All", c, false),
      Shutdown_GPS_at_end(true, "Com", "Shutdown_GPS_at_end", c, false),
      Last_Autodetect_Protocol(true, "Com", "Last_Autodetect_Protocol", c, 0),
      Separate_Downloaded_Tracks(true, "Com", "Separate_Downloaded_Tracks", c, true),
      Trim_Downloaded_Tracks(true, "Com", "Trim_Downloaded_Tracks", c, true),
      Id_bluetooth(true, "Com", "Id_bluetooth", c, ""),
      Id_bluetooth_uuid(true, "Com", "Id_bluetooth_uuid", c, ""),
      Id_bluetooth_class(true, "Com", "Id_bluetooth_class", c, 0),
      Id_bluetooth_port(true, "Com", "Id_bluetooth_port", c, 0),
      TrackLog_SyncDevices(true, "Com", "TrackLog_SyncDevices", c, ""),
      Ask_Confirm_TrackLog_SyncDevices(true, "Com", "Ask_Confirm_TrackLog_SyncDevices", c, true),
      Ask_Always(true, "Com", "Ask_Always", c, true),
      Dispositivos_Puertos(true, "Com", "Dispositivos_Puertos", c, "") {}

// The member name is what code uses, while the quoted key is what the settings file holds, so the
// two can differ: Fuente_Balizas is stored as "Fuente". Respelling a key, even one such as
// "Circle_Thinkness", would leave values saved under the old spelling unread. Wpts_Ordenar is a
// TSortConfig: it takes the section once, then four keys for field, direction, reference point and
// kind of position, and its last argument, 713, is the default sort field. It takes the owner by
// reference, so c must not be null; TConfig passes itself, its TConfiguracion base being built
// before the sections.
TAjustesBalizas::TAjustesBalizas(TConfiguracion* c)
    : Fuente_Balizas(true, "Balizas", "Fuente", c, "@"),
      WptBackgroundMode(true, "Balizas", "WptBackgroundMode", c, 2),
      RbkWptBackgroundMode(true, "Balizas", "RbkWptBackgroundMode", c, 0),
      Color(true, "Balizas", "Color", c, TColorIG(0x0000FFu)),
      Color_Fondo(true, "Balizas", "Color_Fondo", c, TColorIG(0xFFFFFFu)),
      Texto_Transp(true, "Balizas", "Texto_Transp", c, true),
      Simbolo(true, "Balizas", "Simbolo", c, "Waypoint"),
      TextPos(true, "Balizas", "TextPos", c, 0),
      PresentationMode(true, "Balizas", "PresentationMode", c, -1),
      Use_Active_WPT_File(true, "Balizas", "Use_Active_WPT_File", c, true),
      Name_Active_WPT_File(true, "Balizas", "Name_Active_WPT_File", c, ""),
      Mode_Sending_Names(true, "Balizas", "Mode_Sending_Names", c, 0),
      Wpts_Ordenar("Balizas",
          "Wpts_Campo_Ordenar", "Wpts_Sentido_Ordenar", "Wpts_Coords_Ordenar", "Wpts_KindPos_Ordenar", *c, 713),
      Circle_Color(true, "Balizas", "Circle_Color", c, TColorIG(0xFF0000u)),
      Circle_Thinkness(true, "Balizas", "Circle_Thinkness", c, 1),
      Draw_Circle(true, "Balizas", "Draw_Circle", c, 1),
      Default_Wpt_Name(true, "Balizas", "Default_Wpt_Name", c, "wpt"),
      Wpt_Icon_Scale(true, "Balizas", "Wpt_Icon_Scale", c, 1.0f),
      Hide_Found_Geocaches(true, "Balizas", "Hide_Found_Geocaches", c, true),
      Attach_Screenshot_WPT(true, "Balizas", "Attach_Screenshot_WPT", c, false),
      Wpt_Distance_Atach_ToTrack(true, "Balizas", "Wpt_Distance_Atach_ToTrack", c, 400.0f) {}

// The key "Fuente" also exists in section "Balizas"; the section name keeps the two stored values
// apart. The members still need different names, because both structs are bases of TConfig and a
// name present in two of them would make an access such as Config().Fuente ambiguous. Background
// and Background2 take their defaults as plain decimal numbers, not as TColorIG like the colours
// of the other sections: 16777215 is 0xFFFFFF and 12632256 is 0xC0C0C0. All three bytes are equal
// in each, so these two read the same in either byte order; another colour would not.
TAjustesGraficas::TAjustesGraficas(TConfiguracion* c)
    : Fuente_Graficas(true, "Graficas", "Fuente", c, "@"),
      Estilo(true, "Graficas", "Estilo", c, 0),
      ParamX_Graficas(true, "Graficas", "ParamX_Graficas", c, -1),
      Background(true, "Graficas", "Background", c, 16777215),
      Background2(true, "Graficas", "Background2", c, 12632256),
      IgnorarDia(true, "Graficas", "IgnorarDia", c, 0),
      CamposExtra(true, "Graficas", "CamposExtra", c, false),
      Leyenda(true, "Graficas", "Leyenda", c, false),
      Gradient(true, "Graficas", "Gradient", c, true),
      ActivaBackImage(true, "Graficas", "ActivaBackImage", c, false),
      BackImage(true, "Graficas", "BackImage", c, ""),
      Graficas_Zooming_Axis(true, "Graficas", "Graficas_Zooming_Axis", c, 0) {}

// Field lists are kept as text, codes separated by ",". TVecStringConfig::Parse drops empty words,
// so a final comma as in "6," adds no entry where a list is split that way. Fields_List_MovingMap
// has a second level: groups separated by ";", each a word in braces, ":" and its codes. Splitting
// it at "," alone would give "{I250}:64" first and later "357;{I249}:37" as one word. Its default
// is several literals that the compiler joins with nothing between, so the comma ending a piece
// matters: without it 312 and 337 would become 312337. The final true on the three Campos_Resumen
// settings is the per-profile flag.
TAjustesCampos::TAjustesCampos(TConfiguracion* c)
    : Colorear(true, "Campos", "Colorear", c, -1),
      Fields_List_TrackLegChangeAlarm(true, "Campos", "Fields_List_TrackLegChangeAlarm", c,
          "241,242,243,244,245,246"),
      ModoAutomatico(true, "Campos", "ModoAutomatico", c, 0),
      Graficas(true, "Campos", "Graficas", c, "6,"),
      Campos_Hint_Track(true, "Campos", "Campos_Hint_Track", c, "34,35,6,15,78"),
      Campos_Hint_Mapa(true, "Campos", "Campos_Hint_Mapa", c, "858"),
      TrackList_Land(true, "Campos", "TrackList_Land", c, "149,133,108,109,110,116,126,153"),
      TrackList_Air(true, "Campos", "TrackList_Air", c, "149,133,101,102,108,109,110,"),
      LegList_Air(true, "Campos", "LegList_Air", c, ""),
      LegList_Land(true, "Campos", "LegList_Land", c, ""),
      Campos_Lista_Waypoints(true, "Campos", "Campos_Lista_Waypoints", c, ""),
      Fields_Wpts_Rute(true, "Campos", "Fields_Wpts_Rute", c, ""),
      Campos_Resumen_Track_(true, "Campos", "Campos_Resumen_Track_", c, "153,124", true),
      Campos_Resumen_Tramo_(true, "Campos", "Campos_Resumen_Tramo_", c, "108,124", true),
      Campos_Resumen_Waypoint(true, "Campos", "Campos_Resumen_Waypoint", c, "743,713", true),
      Fields_List_Track(true, "Campos", "Fields_List_Track", c,
          "108,109,112,124,127,153,161,162,182,185,186,223,227,228,232,713,110,111"),
      Fields_List_Leg(true, "Campos", "Fields_List_Leg", c, "108,112,124,153,182,186,223,227,228"),
      Fields_List_Waypoint(true, "Campos", "Fields_List_Waypoint", c, "713,741,702,707,743,725"),
      Fields_List_MovingMap(true, "Campos", "Fields_List_MovingMap", c,
          "{I250}:64,65,241,300,301,311,317,320,335,351,357;{I249}:37,41,57,59,71,91,92,124,186,245,246,312,"
          "337,338,373,383,385,386,387;{H770}:83,85,86,242,302,303,304,305,322,340,341,346,353,354,366,607;"
          "{I248}:17,21,39,62,72,99,228,229,243,244,306,321,323,378,388,389,390,352,522,523,524,525,526;"
          "{H771}:22,47,30"),
      Fields_List_RemoteElement(true, "Campos", "Fields_List_RemoteElement", c, "153,124"),
      Fields_List_RemoteGroup(true, "Campos", "Fields_List_RemoteGroup", c, ""),
      Fields_List_RemoteProvider(true, "Campos", "Fields_List_RemoteProvider", c, ""),
      Fields_List_RemoteData(true, "Campos", "Fields_List_RemoteData", c, "") {}

// Color_autoLeg_Mode ends in two booleans: the first is its default value, the second the
// per-profile flag, which the other settings here leave out. Color_autoLegs1 and Color_autoLegs2
// default to 0xFFFFFFFF, with the top byte set too, so they are not the same number as the
// 0xFFFFFF of Color_Fondo_Mapa_zq. The two pen texts have five parts separated by "," and differ
// only in the last, 0x000000 against 0x0000FF; the order of the parts matters. Their colours carry
// a 0x prefix, whereas the fourteen entries of Basic__Colors are six bare hexadecimal digits each,
// so the two forms are not interchangeable.
TAjustesColores::TAjustesColores(TConfiguracion* c)
    : Rutas(true, "Colores", "Rutas", c, TColorIG(0xFF0000u)),
      Color_Marco_Mapas(true, "Colores", "Color_Marco_Mapas", c, TColorIG(0x505050u)),
      Color_Fondo_Mapa_zq(true, "Colores", "Color_Fondo_Mapa_zq", c, TColorIG(0xFFFFFFu)),
      Color_Routing_zq(true, "Colores", "Color_Routing_zq", c, TColorIG(0xFF00CCu)),
      Color_autoLeg_Mode(true, "Colores", "Color_autoLeg_Mode", c, true, true),
      Color_autoLegs1(true, "Colores", "Color_autoLegs1", c, TColorIG(0xFFFFFFFFu)),
      Color_autoLegs2(true, "Colores", "Color_autoLegs2", c, TColorIG(0xFFFFFFFFu)),
      PenLineToWptOut(true, "Colores", "PenLineToWptOut", c, "0x00FFFF,4,6,doble,0x000000"),
      PenLineToWptOutErr(true, "Colores", "PenLineToWptOutErr", c, "0x00FFFF,4,6,doble,0x0000FF"),
      Hypsometric_Colors(true, "Colores", "Hypsometric_Colors", c, "default.hipcolrs"),
      Color_Track_Suelo(true, "Colores", "Color_Track_Suelo", c, TColorIG(0x777777u)),
      Basic__Colors(true, "Colores", "Basic__Colors", c,
          "000000,FFFFFF,FF0000,00FF00,0000FF,FFFF00,FF00FF,00FFFF,770000,007700,000077,777700,770077,007777") {}
// clang-format on
