// Settings of "gps.ini", sections "Directorios", "Fotos", "3D", "Tracks", "Units", "_Default", "Rutas": folders,
// photos, 3D view, tracks, units, flight defaults and routes. One base of the settings table TConfig (config.h) per
// section, its members in the order the table binds them.
#pragma once

#include "settings/composite_settings.h"
#include "settings/home_folders.h"
#include "settings/typed_settings.h"

class TConfiguracion;

// Section "Directorios": data folders (resolved and created at start-up), symbol packs and the web-map cache.
// The folders that lie in the home by default are stored relative to it (TCarpetaCasaConfig).
struct TAjustesDirectorios {
    explicit TAjustesDirectorios(TConfiguracion* c);

    TCarpetaCasaConfig Recorded_Tracks4;
    TboolConfig Hide_Recorded_Tracks;
    TboolConfig Show_Current_Track_In_Track_List; // per profile
    TCarpetaCasaConfig dir_vuelos_movingmap_backup;
    // Maps2: folders separated by ";".
    TFolderListConfig Maps2;
    // Data: folders separated by ";".
    TFolderListConfig Data;
    // Fotos: folders separated by ";".
    TFolderListConfig Fotos;
    TCarpetaCasaConfig Temporal;
    TstringConfig dir_icons_movingmap_3; // in memory only
    TstringConfig IconosBalizas_Tot_2;   // in memory only
    TstringConfig IconosBalizas_Combo_2; // in memory only
    TstringConfig CouseTrackIcons_3;     // in memory only
    TintConfig num_temp;
    TintConfig selec_dir_multifolder;
    TboolConfig never_show_other_folders;
    TstringConfig POIs;
    TCarpetaCasaConfig SpeedCams;
    TstringConfig Dir_Mapas_Marcos;
    TstringConfig VersionUpdate;
    TCarpetaCasaConfig dir_fonts_extended2;
    TstringConfig Carpetas_Visibles;
    TCarpetaCasaConfig CacheWebMaps;
    TintConfig MaxCacheWebMaps;
    TboolConfig use_cache_webmaps;
};

// Section "Fotos": photos on the map and their slide show.
struct TAjustesFotos {
    explicit TAjustesFotos(TConfiguracion* c);

    TboolConfig Pinta_thumbnail;
    TboolConfig Pinta_Nom_Fotos;
    TboolConfig Abre_Subdirectorios_Fotos;
    TintConfig Thumbnail;
    TboolConfig Visualizar_Fotos_tiempo;
    TintConfig Segundos_Visualizar_Foto;
    TboolConfig Pausar_Animacion_Fotos;
};

// Section "3D": the 3D view.
struct TAjustes3D {
    explicit TAjustes3D(TConfiguracion* c);

    TfloatConfig Z_Proportion;
    // Key "3DRenderMode".
    TintConfig _3DRenderMode;
    TintConfig Shading;                 // per profile
    TfloatConfig Fov_Perspective_Angle; // per profile
    TintConfig Use_3D_Fog;              // per profile
    TboolConfig Usar_Texturas_24;
    TintConfig RasterizationMode;
    TboolConfig DrawBuildingTexture;
    TintConfig MaxBuildingsToDraw;
    TintConfig MaxBuildingFacesToDraw;
    TintConfig MaxTilesDrawing3D;
    TfloatConfig RasterQuality3D;
    TintConfig ForceDrawDEM_3D;
    TintConfig BottomAltitude3D;
    TboolConfig MultithreadTextureLoads;
    TintConfig MultiResolution3DLevels;
    TintConfig MultiResolution3DProp;
    TintConfig Mode3Dbutton3;
    TstringConfig Dibujo_Fondo_3D;
    TintConfig Tipo_Fondo_3D;
    TcolorConfig Color_Degradado_Arriba4;
    TcolorConfig Color_Degradado_Abajo4;
    TcolorConfig Surface_3D_Color;
    TboolConfig Buildings_Usar_Suelo_para_Techo;
};

// Section "Tracks": tracks: legs, recording, categories and the navigated track.
struct TAjustesTracks {
    explicit TAjustesTracks(TConfiguracion* c);

    TboolConfig DrawTrackArrows;
    TintConfig TrackLegMode2;                         // per profile
    TfloatConfig TrackLegDistanceInterval;            // per profile
    TintConfig TrackLegTimeInterval;                  // per profile
    TboolConfig TrackLegChangeAlarm;                  // per profile
    TstringConfig TrackLegChangeAlarmFitx;            // per profile
    TstringConfig Campos_Resumen_TrackLegChangeAlarm; // per profile
    TboolConfig ReengancharConElAnterior;
    TintConfig Altitude_Mode_Baro_GPS_2;
    TintConfig DefaultTrackFormat;
    TintConfig Default_Naming_Track;
    TstringConfig Default_IGC_Name;
    TfloatConfig AppendPreviousTrackTime;
    TboolConfig Ignore_Error_Points2;
    TboolConfig Draw_LandAltitude_Graph;
    TfloatConfig Minimum_Altitude_Thermal;
    TfloatConfig Minumum_Altitude_Acumulation; // per profile
    TintConfig Modo_Pintar_Puntos_Track;
    TintConfig MaximumAdvanceDistanceToChangeWPT2;
    TfloatConfig Slope_Distance_To_Use;
    TfloatConfig DistanceForSlopeNextDist;
    TintConfig Filtro_Categoria_Idioma3;
    TintConfig Filtro_Categoria_Actividad;
    TintConfig Filtro_Categoria_Dificultad;
    TintConfig Filtro_Categoria_Rating;
    TintConfig Filtro_Categoria_Ciclability;
    TintConfig Filtro_Categoria_Circular;
    TintConfig Filtro_Categoria_Terreno;
    TboolConfig Navigated_Track_Highlight;
    TboolConfig Navigated_Track_2Colors;
    TboolConfig Navigated_Track_Dashed;
    TintConfig Navigated_Track_Thickness;
    TcolorConfig Navigated_Track_Int_Color;
    TintConfig Navigated_Track_Ext_Alpha;
    TcolorConfig Navigated_Track_Ext_Color;
    TboolConfig Recenter_Screen_Adding_WPT;
    TstringConfig Default_Polar;
    // What signs the IGC and TRK files this program writes: the salt fed to the digest after the file's
    // bytes, and the nine-character tags of the signature line (the current one and the one older files
    // carry). Files signed with other values read as modified.
    TstringConfig IGC_Signature_Salt;
    TstringConfig IGC_Signature_Tag;
    TstringConfig IGC_Signature_Old_Tag;
};

// Section "Units": units of each magnitude, as offsets from the magnitude's base unit (-1: the built-in default).
struct TAjustesUnits {
    explicit TAjustesUnits(TConfiguracion* c);

    TintConfig Unidad_Distancia;   // per profile
    TintConfig Unidad_Anillo;      // per profile
    TintConfig Unidad_Velocidad;   // per profile
    TintConfig Unidad_Alturas;     // per profile
    TintConfig Unidad_Profundidad; // per profile
    TintConfig Unidad_Vario;       // per profile
    TintConfig Unidad_Temperatura; // per profile
    TintConfig Unidad_Aceleracion; // per profile
    TintConfig Unidad_Escala_Mapa; // per profile
    TintConfig Unidad_Area;        // per profile
    TintConfig Unidad_Energia;     // per profile
};

// Section "_Default": defaults of flight logs.
struct TAjustes_Default {
    explicit TAjustes_Default(TConfiguracion* c);

    TstringConfig Defecto_Nombre_Despegue;
    TstringConfig Defecto_Nombre_Piloto;
    TstringConfig Defecto_Glider_Type;
    TstringConfig Default_glider_id;
    TstringConfig Default_competition_id;
    TstringConfig Default_competition_class;
};

// Section "Rutas": routes and route calculation.
struct TAjustesRutas {
    explicit TAjustesRutas(TConfiguracion* c);

    TintConfig Algoritmo_Rutas;
    TfloatConfig MaxDistanceTangentArrow;    // per profile
    TfloatConfig End_Navigation_Dist;        // per profile
    TfloatConfig Radio_Default_Balizas_Ruta; // per profile
    TstringConfig Simbolo_WP_Ruta;
    TintConfig Algorithm_Shortest_Route; // per profile
    TintConfig Params_Shortest_Route;    // per profile
    TintConfig Show_Route_Overview;      // per profile
    TstringConfig Simulator_Starts;
    TstringConfig Simulator_Ends;
};
