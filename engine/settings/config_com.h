// Settings of "gps.ini", sections "Com", "Balizas", "Graficas", "Campos", "Colores": GPS ports, waypoints, graphs, data
// fields and colours. One base of the settings table TConfig (config.h) per section, its members in the order the table
// binds them.
#pragma once

#include "settings/com_ports.h"
#include "settings/composite_settings.h"
#include "settings/drawing_settings.h"
#include "settings/typed_settings.h"

class TConfiguracion;

// Section "Com": GPS ports and receivers: the port records, timeouts, start and stop of the GPS, Bluetooth.
struct TAjustesCom {
    explicit TAjustesCom(TConfiguracion* c);

    // ConfigReadOnly, total_puertos and the records "config0" ... (com_ports.h).
    TConfigPuertos Puertos;
    TboolConfig ActivateMovingMap_at_Start;
    TboolConfig Usa_Altura_Elipsoidal;
    TstringConfig DescripcionPuerto;
    TintConfig Modo_Precision_GPS;
    TintConfig StartGPS_After_Stop;
    TintConfig StopGPS_After_Start;
    TboolConfig Comm_Fast_Garmin;
    TintConfig Comm_Timeout_Chars2;
    TintConfig Comm_Timeout_Garmin;
    TintConfig Comm_NNEA_Timeout;
    TboolConfig Fix_Orvantino_Bug_114;
    TfloatConfig Comm_GPS_time_difference;
    TintConfig Comm_TimeWait_Galileo;
    TboolConfig Comm_Register_All;
    TboolConfig Shutdown_GPS_at_end;
    TintConfig Last_Autodetect_Protocol;
    TboolConfig Separate_Downloaded_Tracks;
    TboolConfig Trim_Downloaded_Tracks;
    TstringConfig Id_bluetooth;
    TstringConfig Id_bluetooth_uuid;
    TintConfig Id_bluetooth_class;
    TintConfig Id_bluetooth_port;
    TstringConfig TrackLog_SyncDevices;
    TboolConfig Ask_Confirm_TrackLog_SyncDevices;
    TboolConfig Ask_Always;
    // The serial devices numbered as COM ports: "n=device path" entries joined by ";" (serial_port_table.h).
    TstringConfig Dispositivos_Puertos;
};

// Section "Balizas": waypoints: font, colours, symbol, list order and proximity circles.
struct TAjustesBalizas {
    explicit TAjustesBalizas(TConfiguracion* c);

    // Key "Fuente".
    TFontConfig Fuente_Balizas;
    TintConfig WptBackgroundMode;
    TintConfig RbkWptBackgroundMode;
    TcolorConfig Color;
    TcolorConfig Color_Fondo;
    TboolConfig Texto_Transp;
    TstringConfig Simbolo;
    TintConfig TextPos;
    TintConfig PresentationMode;
    TboolConfig Use_Active_WPT_File;
    TstringConfig Name_Active_WPT_File;
    TintConfig Mode_Sending_Names;
    // Wpts_Campo_Ordenar, Wpts_Sentido_Ordenar, Wpts_Coords_Ordenar, Wpts_KindPos_Ordenar: the waypoint list.
    TSortConfig Wpts_Ordenar;
    TcolorConfig Circle_Color;
    TintConfig Circle_Thinkness;
    TintConfig Draw_Circle;
    TstringConfig Default_Wpt_Name;
    TfloatConfig Wpt_Icon_Scale;
    TboolConfig Hide_Found_Geocaches;
    TboolConfig Attach_Screenshot_WPT;
    TfloatConfig Wpt_Distance_Atach_ToTrack;
};

// Section "Graficas": charts: font, style, colours and background.
struct TAjustesGraficas {
    explicit TAjustesGraficas(TConfiguracion* c);

    // Key "Fuente".
    TFontConfig Fuente_Graficas;
    TintConfig Estilo;
    TintConfig ParamX_Graficas;
    TintConfig Background;
    TintConfig Background2;
    TintConfig IgnorarDia;
    TboolConfig CamposExtra;
    TboolConfig Leyenda;
    TboolConfig Gradient;
    TboolConfig ActivaBackImage;
    TstringConfig BackImage;
    TintConfig Graficas_Zooming_Axis;
};

// Section "Campos": data fields shown in hints, lists, summaries and the moving-map field pages.
struct TAjustesCampos {
    explicit TAjustesCampos(TConfiguracion* c);

    TintConfig Colorear;
    TstringConfig Fields_List_TrackLegChangeAlarm;
    TintConfig ModoAutomatico;
    TstringConfig Graficas;
    TstringConfig Campos_Hint_Track;
    TstringConfig Campos_Hint_Mapa;
    TstringConfig TrackList_Land;
    TstringConfig TrackList_Air;
    TstringConfig LegList_Air;
    TstringConfig LegList_Land;
    TstringConfig Campos_Lista_Waypoints;
    TstringConfig Fields_Wpts_Rute;
    TstringConfig Campos_Resumen_Track_;   // per profile
    TstringConfig Campos_Resumen_Tramo_;   // per profile
    TstringConfig Campos_Resumen_Waypoint; // per profile
    TstringConfig Fields_List_Track;
    TstringConfig Fields_List_Leg;
    TstringConfig Fields_List_Waypoint;
    TstringConfig Fields_List_MovingMap;
    TstringConfig Fields_List_RemoteElement;
    TstringConfig Fields_List_RemoteGroup;
    TstringConfig Fields_List_RemoteProvider;
    TstringConfig Fields_List_RemoteData;
};

// Section "Colores": colours and pens of routes, maps and navigation lines; the palette of basic colours.
struct TAjustesColores {
    explicit TAjustesColores(TConfiguracion* c);

    TcolorConfig Rutas;
    TcolorConfig Color_Marco_Mapas;
    TcolorConfig Color_Fondo_Mapa_zq;
    TcolorConfig Color_Routing_zq;
    TboolConfig Color_autoLeg_Mode; // per profile
    TcolorConfig Color_autoLegs1;
    TcolorConfig Color_autoLegs2;
    TPenConfig PenLineToWptOut;
    TPenConfig PenLineToWptOutErr;
    TstringConfig Hypsometric_Colors;
    TcolorConfig Color_Track_Suelo;
    TstringConfig Basic__Colors;
};
