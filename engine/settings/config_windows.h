// Settings of "gps.ini", sections "Windows", "Play", "Vistas", "Coordenadas": windows and pages, replay, views and
// coordinates. One base of the settings table TConfig (config.h) per section, its members in the order the table binds
// them.
#pragma once

#include "settings/typed_settings.h"

class TConfiguracion;

// Section "Windows": windows, pages, hints, skins, screen and battery.
struct TAjustesWindows {
    explicit TAjustesWindows(TConfiguracion* c);

    TboolConfig Ver_Hints_Mapa;
    TboolConfig Mostrar_Aviso_Comm;
    TboolConfig Mostrar_Aviso_Cerrar;
    TboolConfig Show_Warning;
    TboolConfig Beep_on_Clicks;
    TintConfig KeepGPSRunningHomeButton;
    TboolConfig AutoRotate_Screen;
    TintConfig Hint_Mode_Enabled;         // per profile
    TintConfig Hint_Mode_Standard;        // per profile
    TintConfig Hint_Mode_Coordinates;     // per profile
    TintConfig Hint_Mode_Bearing;         // per profile
    TintConfig Hint_Mode_Distance;        // per profile
    TintConfig Hint_Mode_Altitude;        // per profile
    TboolConfig UIPageMapShowDatabar;     // per profile
    TboolConfig UIPageMapShowInfoCurrent; // per profile
    TboolConfig UIPageMapShowInfoNext;    // per profile
    TboolConfig UIPageMapShowNextEvent;   // per profile
    TboolConfig UIPageMapShowScalebar;    // per profile
    TboolConfig UIPageMapShowZoomButtons; // per profile
    TboolConfig UIPageMapShowBottombar;   // per profile
    TboolConfig UIPageMapShowStatusbar;   // per profile
    TintConfig WindowsMaximizeMode;
    TfloatConfig WindowsScale3;
    TfloatConfig UIWindowsScale;
    TintConfig WindowsForcedWidth;
    TintConfig WindowsForcedHeight;
    TintConfig WindowsForcedPosX;
    TintConfig WindowsForcedPosY;
    TintConfig UIWindowsWidth;
    TintConfig UIWindowsHeight;
    TintConfig WindowsForcedVirtualKeyboard;
    TintConfig WindowsScreenRotation; // per profile
    TintConfig WindowsMenus;          // per profile
    TboolConfig Cargar_Ultimos_Objetos;
    TboolConfig Cargar_Mapa_Unico;
    TintConfig Last_Open_Format;
    TintConfig Vision_Nocturna;
    TintConfig Vision_Nocturna__Auto;
    TboolConfig Extra_Toolbar;
    TintConfig OrvanDuvari_Page;
    TboolConfig WinPolivalenteVisible;
    TstringConfig UISkin_Name2;
    TintConfig UIKeyboardlayout;
    TboolConfig UIKeyboardCopyPasteButtons;
    TstringConfig UIDatabarGraphView; // per profile
    TboolConfig UIPageMenuHideExitButton;
    TboolConfig UIPageMapHideMenuButton;
    TboolConfig UIPageMapHideToolbar;
    TboolConfig UIPageMapDisableShowPageStatus;
    TboolConfig UIPageMapNextManuobreAndInfoNextAlwaysVisible;
    TboolConfig UIPageMapHideAttachmentButtons;
    TintConfig UIPageMapNextManuobreAction;
    TboolConfig UIPageMapFullScreen;
    TboolConfig UIPageMapCanShowContextMenu;
    TboolConfig UIElementCanShowContextMenu;
    TboolConfig UIPageStatusHideTrackLogButtons;
    TstringConfig UIPageArbolDeDatosFilter;
    TboolConfig UIPageArbolDeDatosTracksShowFilterByCategory;
    TboolConfig UIPageMapReplaceInfoCurrentCompassByCurrentFileName;
    TintConfig UIPageMapDataBarBehaviour;
    TboolConfig UIPagesOpenGL;
    TboolConfig UIPageToolbarInferior;
    TstringConfig UITheme; // per profile
    TintConfig UIBrightness;
    TintConfig UIInfoNextMaxLines;
    TboolConfig UIPageSatellitesUseSN;
    TboolConfig UIPageMapBigSpeedIcon;
    TstringConfig UIWindowBounds;
    TintConfig UIPagePolivalentDataIndex;
    TboolConfig UIDebugMouseDown;
    TintConfig UIMouseUpTolerance;
    TboolConfig UIMouseDblClickZoom;
    TstringConfig UIPageInitialSteps6;
    TintConfig UIDelayMsBeforeShowContextMenu;
    TboolConfig UITransitionsEnabled;
    TintConfig UITicksDoubleClick;
    TboolConfig UIShowPagePreview; // per profile
    TboolConfig UIShowMySarvikLogin;
    TintConfig ScreenSaveBatsTimer; // per profile
    TboolConfig LightOnIfPlugged;
    TboolConfig KeepLightOn;           // per profile
    TintConfig BacklightSaveBatsTimer; // per profile
    TboolConfig BatteryManagementON;
    TintConfig BatteryMaxTemperature;
    TintConfig BatteryPackType;
};

// Section "Play": track replay.
struct TAjustesPlay {
    explicit TAjustesPlay(TConfiguracion* c);

    TfloatConfig Velocidad;
    TintConfig Virtual_Partner_Mode;
    TintConfig AnimationTimerMilisegs;
    TintConfig Modo_Animacion;
};

// Section "Vistas": map views, zoom, panning, volumes, brightness and Bluetooth audio.
struct TAjustesVistas {
    explicit TAjustesVistas(TConfiguracion* c);

    TboolConfig PlayElemContenedor;
    TintConfig Preferred_3Dmode; // per profile
    TintConfig Map_Scale_Roler;  // per profile
    TboolConfig Ver_Vista_Lupa;
    TboolConfig View_Tree;
    TboolConfig Tree_Open_Branched;
    TintConfig Animations_Tree;
    TboolConfig Ver_Mapa_Miniatura;
    TintConfig Pos_X_Mapa_Miniatura;
    TintConfig Pos_Y_Mapa_Miniatura;
    TboolConfig Dock_Miniature;
    TintConfig Pos_Y_Lupa;
    TintConfig Pos_X_Lupa;
    TboolConfig View_Old_Buttons;
    TboolConfig Centrar_Mapas;
    TboolConfig Centrar_Relieves;
    TboolConfig Centrar_Tracks;
    TboolConfig Centrar_Waypoints;
    TboolConfig View_Scrolls;
    TboolConfig Use_Cursor_Arrows;
    TboolConfig Continuous_Zoom;
    TfloatConfig Max_Zoom_Out;
    TfloatConfig Max_Zoom_In;
    TboolConfig Use_Inertial_Panning_p2;
    TfloatConfig Wheel_Scale;
    TintConfig Friction_Inertial_Panning;
    TboolConfig Smooth_Camera_Pannings;
    TintConfig Volumen;         // per profile
    TintConfig Volumen_Voces;   // per profile
    TintConfig Volumen_Alarmas; // per profile
    TintConfig Volumen_Clicks;  // per profile
    TboolConfig Volumen_Mute;   // per profile
    TboolConfig Volumen_Hardware;
    TintConfig BCVelmar_Audio_Sleep;
    TintConfig Brightness;
    TintConfig BrightnessNight;
    TboolConfig BrightnessAuto;
    TboolConfig BluetoothEnabled;
    TintConfig BluetoothService;
    TintConfig Bluetooth_Device_A2DP;
    TintConfig Bluetooth_Device_SPP;
};

// Section "Coordenadas": datum, coordinate system and formats.
struct TAjustesCoordenadas {
    explicit TAjustesCoordenadas(TConfiguracion* c);

    TintConfig Default_UTM_Zone;
    TintConfig Datum; // pinned at construction
    TintConfig DatumDisplay;
    TintConfig Sistema;
    TintConfig Sistema_Guardar;
    TintConfig Modo_Grados_Min_Seg;
    TintConfig Precision_Display;
    TstringConfig Default_Projection;
};
