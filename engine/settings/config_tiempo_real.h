// Settings of "gps.ini", section "TiempoReal": the live position, track log, navigation and alerts. One base of the
// settings table TConfig (config.h) per section, its members in the order the table binds them.
#pragma once

#include "settings/composite_settings.h"
#include "settings/time_settings.h"
#include "settings/typed_settings.h"

class TConfiguracion;

// Section "TiempoReal": the live position: track log, moving-map display, navigation, alerts, sensors, profiles and
// odometers.
struct TAjustesTiempoReal {
    explicit TAjustesTiempoReal(TConfiguracion* c);

    TintConfig TimeZoneMinutes;
    TintConfig TimeZoneID;
    TboolConfig TimeZoneAutoSummer;
    TboolConfig Show_Current_Track_In_Map; // per profile
    TboolConfig AdjustClockWithGPS_p;
    TintConfig OnRoadMagnet;            // per profile
    TintConfig OnRoadMagnet_RouteDist;  // per profile
    TintConfig OnRoadMagnet_StreetDist; // per profile
    TintConfig OnRoadMagnet_Bearing;    // per profile
    TintConfig OnRoadVirtualRouteDist_p;
    TintConfig Intervalo_Grabacion; // per profile
    TfloatConfig MapRotatingSpeed;
    TboolConfig DrawOnRoadRouteArrows;
    TintConfig Pixels_Linea_Proa;        // per profile
    TintConfig Distancia_Linea_Proa;     // per profile
    TintConfig Tiempo_Linea_Proa;        // per profile
    TfloatConfig Radio_Anillo_Variable2; // per profile
    TfloatConfig Radio_Anillo_Fijo2;     // per profile
    TstringConfig Nom_Track_MovingMap;
    TstringConfig Nom_Bitmap_MovingMap3;     // per profile
    TstringConfig Nom_Bitmap_MovingMapAnim3; // per profile
    TstringConfig Nom_3DIcon_MovingMap;
    TstringConfig Nom_3DIcon_MovingMap_Anim;
    TintConfig GravarTrack_MovingMap;
    TboolConfig GravarTrack_MovingMap_BAK;
    TboolConfig GravarTrack_MovingMap_at_Start2;
    TintConfig TripLog_NewNavigationAction;    // per profile
    TboolConfig NavigateWhenTriplogStart2;     // per profile
    TboolConfig TriplogStartWhenNavigate2;     // per profile
    TboolConfig NavigateStopWhenTriplogStop;   // per profile
    TboolConfig ShowTripReviewWhenTriplogStop; // per profile
    TintConfig TrackUp_MovingMap;              // per profile
    TboolConfig AutomapasON;                   // per profile
    TintConfig AutomapasPreference;            // per profile
    TintConfig Autorelieves_MovingMap;         // per profile
    TintConfig Usar_Anillo_Variable2;          // per profile
    TintConfig CenterMode_MovingMap;
    TintConfig Autozoom_MovingMap;         // per profile
    TfloatConfig Autozoom_Scale_0Kmh_2D;   // per profile
    TfloatConfig Autozoom_Scale_100Kmh_2D; // per profile
    TfloatConfig Autozoom_Scale_0Kmh_3D;
    TfloatConfig Autozoom_Scale_100Kmh_3D;
    TintConfig Flight_Mode_Distance2; // per profile
    TfloatConfig Autozoom_Scale_User; // per profile
    TboolConfig AutoRotate_Acelerometro;
    TfloatConfig Espesor_m_Track_MovingMap;
    TboolConfig Voice_Message_GPS_Connect;
    TintConfig Time_To_Recenter;       // per profile
    TintConfig Dist_To_Recalc_OnRoad2; // per profile
    TintConfig Time_To_Recalc_OnRoad2; // per profile
    TintConfig Track_Reduction;
    TboolConfig WakeUpScreenAtWPT;                            // per profile
    TintConfig PopupWake_Alert;                               // per profile
    TstringConfig Campos_Status_MovingMap_OnOffRoad11;        // per profile
    TstringConfig Campos_Status_MovingMap_OnOffRoadANTPlus11; // per profile
    TstringConfig Campos_Training_Deruroredid;
    TstringConfig Campos_Training_ByTime;
    TstringConfig Campos_Training_ByDistance;
    TstringConfig Campos_Training_ByCalories;
    TstringConfig Campos_Training_Free;
    TintConfig ViewTrackRecordingPoints;
    TVecStringConfig DistToNext_Poi_Types;
    TboolConfig Draw_Lane_Info;
    TboolConfig View_Wind_Arrow;
    TintConfig Modo_Intervalo_Grabacion; // per profile
    TintConfig Modo_Altura_Grabacion;
    TfloatConfig Intervalo_Grabacion_Dist; // per profile
    TboolConfig Proteccion_Aberrantes;
    TfloatConfig Umbral_HDOP_AVG;
    TfloatConfig Umbral_HDOP;
    TfloatConfig Umbral_HDOP_PocosSat;
    TfloatConfig Umbral_VDOP;
    TfloatConfig Umbral_PDOP;
    TboolConfig MostrarPuntoRecibido;
    TboolConfig Avisar_Apend_Track;
    TboolConfig AskMovingMapTrackName;
    TintConfig Numero_Anillos_Variable2; // per profile
    TintConfig Mostrar_Radio_Giro2;      // per profile
    TboolConfig Mostrar_Vectores_Vel_Accel;
    TintConfig Usar_Anillo_Fijo2;         // per profile
    TintConfig Usar_Paralelas_Proa2;      // per profile
    TintConfig Espesor__Track_Movingmap;  // per profile
    TcolorConfig ColorInicial__Movingmap; // per profile
    TfloatConfig Prop_Desplazar_Movingmap;
    TintConfig Tipo_Simulador_Movingmap;
    TfloatConfig Velocidad_Simulador;
    TboolConfig Change_Waypoint_Alarm;
    TboolConfig Waypoint_Alarm;        // per profile
    TstringConfig Nombre_Fitx_Alarma2; // per profile
    TstringConfig Nombre_Fitx_Alarma_Radar;
    TboolConfig PlayVideosAttached; // per profile
    TboolConfig PlayImagesAttached; // per profile
    TboolConfig PlaySoundsAttached; // per profile
    TboolConfig PlayTextsAttached;  // per profile
    TboolConfig AskForPlayAttached;
    TboolConfig OnClickPlayAttached;
    TstringConfig AlarmWithoutAsk;
    TboolConfig AskForChangeWaypoint;
    TboolConfig SaveNearWaypoints;
    TboolConfig InfoCurrentMultiple; // per profile
    TstringConfig Comanda_NMEA_MovingMap;
    TfloatConfig Sea_Level_Pressure_INV;
    TTempsConfig Sea_Level_Pressure_INV_LastTime;
    TboolConfig Prohibir_Hibernar;
    TintConfig Add_Time_ActiveName;
    TintConfig Num_Mensajes_NMEA_Error;
    TstringConfig Track_Default_Simulador;
    TintConfig Usar_Linea_Proa2; // per profile
    TboolConfig Usar_MultiColor_MovingMap;
    TboolConfig Elastic_Line;
    TboolConfig Always_Mobile_List;
    TfloatConfig Cursor_Size;
    TboolConfig Mark_Home_WPT;
    TstringConfig Activated_Alarms;
    TstringConfig Predefined_Alarms;
    TboolConfig Animate_Extrapolating; // per profile
    TintConfig Future_Extrapolating;
    TfloatConfig MinSpeed_Extrapolating;
    TintConfig MinRefresh_Extrapolating;
    TfloatConfig Avanzar_DistNext_ANULADO_PASIEMPRE;
    TfloatConfig Avanzar_Avisos_Maniobras;
    TfloatConfig MinSpeed_Moving2;                 // per profile
    TboolConfig Velocidad_Media_Usar_Tiempo_Track; // per profile
    TfloatConfig Velocidad_Media_Intervalo;
    TfloatConfig CruiseSpeed; // per profile
    TfloatConfig CaladoBarco; // per profile
    TcoordConfig LastGPSPosition;
    TboolConfig Use_GPS_speed;
    TboolConfig Use_GPS_bearing;
    TintConfig ModeBearing; // per profile
    TfloatConfig AutModeBearingSpeed;
    TintConfig ChipGPS;
    TintConfig UseStaticNavigation_p; // per profile
    TboolConfig GPSParamUseGPS;
    TboolConfig GPSParamUseGLONASS;
    TboolConfig GPSParamUseSBAS_NO_VA;
    TboolConfig GPSParamUseQZSS_NO_VA;
    TboolConfig UseCompassIfAvailable;
    TboolConfig UseBarometerIfAvailable;
    TintConfig UseColdStartIfNoPosition;
    TfloatConfig MinDistance_Moving_iPhone;
    TboolConfig DisconectGPSwhenStop;
    TboolConfig ShowRADAR_alert;      // per profile
    TboolConfig PlayRADAR_alert;      // per profile
    TfloatConfig DefaultRADAR_radius; // per profile
    TfloatConfig SpeedAlertRadar;     // per profile
    TintConfig SpeedAlertType;        // per profile
    TboolConfig UseSpeedGadget_p;
    TfloatConfig BlockingSpeed; // per profile
    TintConfig VarioWindow_p;
    TboolConfig ConnectANTSensorsAtStart_p;
    TintConfig CircunferenciaRueda_p;
    TintConfig MINSatellitesPosition;
    TboolConfig Modo_Emergencia;
    TfloatConfig Counter_CO2;
    TintConfig Comsumo_CO2_g_per_km; // per profile
    TintConfig Comsumo_CO2_g_per_km_EssDies;
    TfloatConfig Append_Altura_Maxima;
    TfloatConfig Append_Velocidad_Maxima;
    TDifTempsConfig Append_Cronometro;
    TstringConfig Append_Odometros;
    TintConfigProfile Profile;       // selects the user profile
    TintConfig ProfileId;            // per profile
    TstringConfig ProfileDefinition; // per profile
    TintConfig ProfileActivity;      // per profile
    TstringConfig DefaultProfiles;
    TboolConfig SetDefaultProfiles3;
    TintConfig OffRoadOnRoadMode2;
    TintConfig Vehicle_Type; // per profile
    TboolConfig Show_Waypoints_At_Overview;
    TstringConfig Default_Navigation;
    TboolConfig Sexo_Piloto;            // per profile
    TintConfig Peso_Piloto;             // per profile
    TintConfig Edad_Piloto;             // per profile
    TfloatConfig VO2max_Piloto;         // per profile
    TboolConfig HRM_Manual_MaxRest;     // per profile
    TintConfig HRM_Max_Piloto;          // per profile
    TintConfig HRM_Rest_Piloto;         // per profile
    TintConfig Peso_Equipamiento;       // per profile
    TintConfig Metodo_Energia_Estimada; // per profile
    TboolConfig AutoRouting;            // per profile
    TboolConfig Show_TMC_Events;
    TboolConfig AskReRoutingAtStart;
    TstringConfig IsRoutingNow;
    TboolConfig Use_TMC_for_Routing;
    TintConfig FM_TMC_Frequency;
    TboolConfig AutoSearch_TMC;
    TintConfig Ignore_TMC_Events;
    TintConfig Ignore_Far_TMC_Events;
    TfloatConfig UserMaxSpeed; // per profile
    TcolorConfig Color_Lineas_Aux_MovingMap;
    TboolConfig Color_Lineas_Aux_MovingMap_Invert;
    TintConfig Grosor_Lineas_Aux_MovingMap;
    TfloatConfig Total_Odometer;
    TfloatConfig Total_Odometro_B;
    TfloatConfig Total_Odometer_Profile; // per profile
    TintConfig Journey_Identifier;
    TboolConfig Use_Checksum_NMEA;
    TintConfig Modo_Pintar_Track_MovingMap;
    TfloatConfig Tiempo_Cola_Track_Movingmap;
    TintConfig Select_Pintar_Track_MovingMap;
    TDifTempsConfig Animacion_Retardada;
    TintConfig Tout_Reabrir_Puerto;
};
