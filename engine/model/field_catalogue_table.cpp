// The fixed field catalogue's data: which identifiers are in use, their magnitudes, the fields with a
// fixed (untranslated) name or with none, the icon cells and the IGC codes. Written as the lists of
// numbers and ranges ("63-65") that field_catalogue.cpp reads once into its lookup table.
#include "model/field_catalogue_internal.h"

namespace campos_internos {

// Every fixed identifier in use.
const char* const kCamposEnUso =
    "0-39,41-52,56-119,121-133,135-149,151-186,188-221,223-252,300-335,337-357,360-364,366-374,376-378,"
    "380-399,401-407,520,522-531,548-557,560,561,601-612,701-711,713-736,738-743,801-819,821-838,841-846,"
    "848-850,852-871,901-908,1001-1010,1101-1112,1114-1126,1128,1201-1222,1301-1305,1307,1401,1502,1503,"
    "1601-1604,1701-1708,1802-1807,1901,1902,2001,2101,2103,2201-2207,2209,2212,2213,2319,2401-2403,"
    "2501-2509,2514-2517,2601-2611,2700-2702,2706-2709,2711,2713,2718,2719,2801,2802,2851-2861,2870,2871,"
    "2901,3001-3004,3101-3111,3201-3214,3217-3236,3301,3302,3501,3502";

// Fields that have no name text at all (their name is the error name).
const char* const kCamposSinNombre =
    "11,28,50-52,135,136,146,148,151,218,239,247,355,356,364,374,380,394,726,728,729,742,837,841,846,863,"
    "1121-1124,1126,1128,1701-1708,1805,1901,1902,2001,2201-2206,2212,2319,2601-2611,2709,2801,2802,2870,"
    "2871,3502";

// Tabla() expands these lists once, giving every field named in a row that row's magnitude. The
// range "63-65" in the first row gives 63, 64 and 65 magnitude 1. A field in no row keeps 0, and
// one listed twice would take the later row. Magnitudes are stored in 8 unsigned bits. Field
// numbers index the lookup table directly, so they must not exceed kUltimoCampoFijo. A list split
// over two literals needs the comma at the break: without it, "1125" and "1703" would join into
// 11251703, far outside the table.
const TMagnitudCampos kMagnitudes[] = {
    {1, "14,18,63-65,107,112,143,145,148,153,241,301,309,324,335,357,527,528,1008,1202,1208,1302,1704"},
    {2, "6,12,23,36,37,41,43,44,57,71,91,92,119,121-125,137,138,186,245,246,312,337,338,707,726,1002,1010,1125,"
        "1703,2514,2603"},
    {3, "3,4,8,21,32,33,68,72,75,76,88,99,126,127,165,206,219,220,227,229,243,306,321,323,333,347,352,378,728,"
        "1007,1009,1116,2601,2604,2607"},
    {4, "10,62,104,105,200,215,216,1003,1004"},
    {5, "74,360-362,2602"},
    {6, "9,16,20,22,47,69,205,207,212,307,313,334,714,715,727,741,743,836,845,1124,1303,1701,1702,2605,2608,2609"},
    {7, "17,39,50-52,522-526"},
    {8, "25,26,30,152,166,172,204,300,317,320,351,367-371,713,1108,1121,1206,1301,1401,1602,1706,1707"},
    {9, "27,61,176,177,213,327,328"},
    {10, "2,35,86,94,110,111,242,304,305,340,341,366,529,549,608,609,731"},
    {11, "31,58,208,209,315,316,1307"},
    {12, "59,60,158,159,214,382-384"},
    {13, "706,805,809,833,834,1106,1112"},
    {14, "11,169,238,708,709,827,906,1103,1104,1204"},
    {15, "83-85,117,302,303,322,346,353,354,601,607,828,1005,1006,1209-1211,3109,3217-3219,3229"},
    {16, "1,34,109,730"},
    {17, "164,1203"},
    {18, "0,24,225,226,705,2402"},
    {19, "149,211,331,703,903,2403"},
    {20, "13,15,79,90,116,160,234,237,330,397,401-406,711,738,817,821,822,830,841,1001,1107,1114,1115,1120,1123,"
         "1128,1205,1207,1212,1213,1304,1603,1604,1803,1901,1902,2001,2101,2501,2504-2507,2516,2711,2801,2802,"
         "3211,3232,3234"},
    {21, "179,350,392,393,3103,3105,3201,3208"},
    {22, "5,38,251,548,554-556,560,718-721,723,724,806,818,819,835,908,1105,1118,1119,1804,2708,3102,3104,3106,"
         "3108,3110,3111,3214,3220-3225,3230,3231"},
    {23, "174,231-233,325,326,530"},
    {24, "178,342,344"},
    {25, "742"},
    {26, "2901,3209,3236"},
    {27, "188-197,221,224,717,732-736,859,868-871,1806,2719"},
    {29, "100,140,801,810,842,1201,1805,1807,2701,2707,2851-2861,3107"},
    {31, "2713"},
    {32, "97,113,702,2702"},
    {33, "2508,2509"},
    {34, "2502,2503"},
    {35, "93"},
    {36, "363,381,396"},
    {37, "716"},
    {38, "1110"},
    {39, "175,1111"},
    {40, "1109"},
    {41, "812,843"},
    {42, "314,319,332,372,398,399,3302"},
    {43, "182,183,376"},
    {44, "180,181,377"},
    {45, "170"},
    {46, "385-387"},
    {48, "239,3205"},
    {49, "722,2718,3210"},
    {51, "223,228,244,388-390"},
    {52, "855"},
    {55, "236"},
    {107, "407"},
};
// Taken from the array's size, so an added or removed row reaches the loop in Tabla() with no
// number to update. The array has no closing row, which makes this count the only thing that ends
// the loop. It is a compile-time constant and so has its value before any run-time initialiser
// could ask for a field. A magnitude only takes effect for a field also listed in kCamposEnUso,
// because Info() answers null for the others and Magnitud_Campo then asks the registry.
const int kNumMagnitudes = int(sizeof(kMagnitudes) / sizeof(kMagnitudes[0]));

// Cells of the field-icon strip.
const TMagnitudCampos kIconos[] = {
    {1, "0,19,24"},   {2, "1,34,109,239,725"}, {3, "2,35"},   {4, "6,43,44,707"}, {5, "3,21"},
    {6, "10"},        {7, "4"},                {8, "12"},     {10, "741"},        {11, "8"},
    {12, "9"},        {13, "74,360-362"},      {14, "16,22,334"}, {15, "18"},     {16, "15"},
    {17, "13"},       {18, "14,112"},          {19, "23"},    {20, "17,28"},      {21, "20"},
    {22, "25,26"},    {23, "27"},              {24, "36"},    {25, "42"},         {26, "376"},
    {27, "713"},      {28, "153"},             {29, "127,223"}, {30, "227,228"},  {31, "108"},
    {32, "161"},      {33, "124"},             {34, "186"},   {35, "702"},        {36, "232"},
    {37, "182"},      {38, "162"},             {41, "110"},   {42, "111"},
};
// The cell is the number written in the row, not the row's position: 9, 39 and 40 are skipped, so
// the ninth row gives field 741 cell 10. Cells are kept in 8 signed bits, which limits them to
// 127. Fields in no row keep 0, the same answer IDicon_Campo gives for an identifier not in use.
// Field 39 is set to -1 after this loop has run, so a row naming it here would have no effect.
const int kNumIconos = int(sizeof(kIconos) / sizeof(kIconos[0]));

// Names that are not translated; the leading blanks are part of the names.
const TNombreFijo kNombresFijos[] = {
    {0, "Mouse Coordinates"},
    {29, "CAMPOGPS_contenedor"},
    {38, "Valid XY point"},
    {42, "Vision 3D MovingMap"},
    {48, "Barra de Navegacion"},
    {70, "Sentido giro th"},
    {73, "T.Proceso"},
    {77, "GPS Battery"},
    {81, "Send Status"},
    {82, "Stress"},
    {95, "Via actual"},
    {96, "PK  actual"},
    {132, "Numero de vuelo en el aparato:"},
    {144, "Email"},
    {145, "Distancia media entre puntos"},
    {147, "Date of last point"},
    {163, "CAMPOVOL_tiempo_subiendo"},
    {179, "CAMPOVOL_K_Aire"},
    {192, "GPS"},
    {196, "IGC"},
    {198, "latitud"},
    {199, "longitud"},
    {224, "CATS"},
    {231, "CAMPOVOL_energia_subidas"},
    {233, "CAMPOVOL_energia_estimada_subidas"},
    {238, "CAMPOVOL_bk_color"},
    {248, "lap_nombre_PRIV"},
    {249, "lap_odometro_PRIV"},
    {250, "lap_cronometro_PRIV"},
    {251, "CAMPOTRAMO_enabled"},
    {309, "Dist Made"},
    {310, "Posicion Ruta DEBUG"},
    {319, "Radar Icon"},
    {330, "GPS stat"},
    {333, "Max. Permited Speed"},
    {347, "Speed Delta Max"},
    {348, "CAMPOGPS_vision_nocturna"},
    {350, "HDOP"},
    {360, "TMainboard"},
    {361, "TBarom"},
    {362, "TBateria"},
    {392, "VDOP"},
    {393, "PDOP"},
    {527, "dist_dest_PRIV"},
    {528, "odometro_parcial_PRIV"},
    {529, "tiempo_odometro_parcial_PRIV"},
    {530, "odometro_energia_parcial_PRIV"},
    {531, "VC_dist_dest_PRIV"},
    {548, "Parado"},
    {549, "Hora NMEA"},
    {557, "ANT+"},
    {560, "Bluetooth"},
    {601, "Time without paquets (global)"},
    {602, "Selected Moving"},
    {603, "Not Treated Messages"},
    {604, "Last Messages"},
    {605, "Id"},
    {606, "APRS Message"},
    {610, "Usuarios Con:"},
    {611, "Canal"},
    {612, "Flota"},
    {714, "LON"},
    {715, "LAT"},
    {736, "Proto"},
    {803, "_!!!!"},
    {804, "_!!!!"},
    {808, "CAMPOMAP_codepage"},
    {809, "Actual Zoom"},
    {818, "VECT Transparente"},
    {823, "Memory used for RMAP and QDEM"},
    {824, "Map's cache Memory"},
    {825, "CAMPOMAP_Orientacion_Y"},
    {826, "Map Folder"},
    {829, "Max Memory for ECW driver"},
    {831, "MapList Memory"},
    {838, "MPVF Map's cache Memory"},
    {843, "Display Projection"},
    {844, "CAMPOMAP_copyright_info"},
    {845, "CAMPOMAP_orientacion"},
    {848, "CAMPOMAP_tilesize"},
    {850, "Network Memory"},
    {852, "CAMPOMAP_extension_coords"},
    {853, "TimeLastCell"},
    {854, "CAMPOMAP_version"},
    {856, "CAMPOMAP_level"},
    {861, "tiles"},
    {862, "manager tiles"},
    {864, "CAMPOMAP_number_of_tiles"},
    {865, "CAMPOMAP_tilesize_big"},
    {866, "CAMPOMAP_number_of_tiles_big"},
    {867, "Cache Maps Status"},
    {901, "ID APRS"},
    {902, "excluido"},
    {905, "Matricula"},
    {907, "Email"},
    {908, "Track Visible"},
    {1117, "CAMPOCAPA_tipo_global"},
    {1119, "CAMPOCAPA_ocultarsubcapas"},
    {1120, "CAMPOCAPA_opciones_relleno_poligono"},
    {1207, "CAMPORUTA_fai_record"},
    {1208, "CAMPORUTA_fai_distance"},
    {1209, "timecalc_total"},
    {1210, " timecalc_red1"},
    {1211, " timecalc_red0"},
    {1212, "calc_retrys_tot"},
    {1213, "calc_retrys_parc"},
    {1214, "  timecalc_red0 search"},
    {1215, "  timecalc_red0 ints"},
    {1216, "  timecalc_red0_back"},
    {1217, "  timecalc_red0 wpts"},
    {1218, "  timecalc_red0 polys"},
    {1219, "reloads"},
    {1220, "max branc"},
    {1221, "v. nodes"},
    {1304, "WPT number"},
    {1502, "Scale %"},
    {1503, "Scale m/pix"},
    {2103, "CAMPOMAPAS_porcentaje_descarga"},
    {2207, "Alloc Memory"},
    {2209, "Icon Memory:"},
    {2213, "UI Memory"},
    {2508, "LAT"},
    {2509, "LON"},
    {2719, "Debug"},
    {3003, "Login"},
    {3004, "Password"},
    {3103, ""},
    {3105, ""},
    {3202, "Name"},
    {3205, "MyPos TimeEnd"},
    {3210, "Facebook"},
    {3211, "Number of shared files"},
    {3212, "Currency"},
    {3213, "Saldo"},
    {3214, "Is Favorite"},
    {3217, "SinPaq_Pos"},
    {3218, "SinPaq_Conn"},
    {3219, "Retraso"},
    {3220, " Cuando se conecta"},
    {3221, " Cuando inicia movimiento"},
    {3222, " Cuando hay mensajed por leer"},
    {3223, " Cuando pasa cerca de mi"},
    {3224, " Cuando cambia su estado"},
    {3227, "Friends STATUS"},
    {3228, "Friends HOST ip"},
    {3230, "Friends Config.Ok"},
    {3232, "Total num of msg"},
    {3233, "Token Push"},
    {3234, "Icon Size"},
    {3235, "intTel"},
    {3236, "Facebook"},
};
// Tabla() stores each row's position in its field's entry: the row of field 29 is second, so that
// field gets nombre_fijo 1, and Nombre_Campo reads the name back through that index. Rows may be
// reordered freely, since the positions are worked out at run time, but their number must fit a
// signed 16-bit index. Fixed names pass through the same last steps as translated ones: every "&"
// is removed and a "|" separates lengths, so neither character can be shown as part of a name.
const int kNumNombresFijos = int(sizeof(kNombresFijos) / sizeof(kNombresFijos[0]));

// Fields with a hint text of their own.
const char* const kCamposConHint = "107,112,124,127,153,180-183,186,197,219,220,223,227,228,741,806,810,812,816,817";
// Fields with an abbreviation text of their own.
const char* const kCamposConAbreviacion = "74,101,102,133,149";

// IGC extension codes: reading accepts every code listed, writing uses the first code of a field.
const TCodigoIGC kCodigosIGCLectura[] = {
    {"VAR", 10}, {"IAS", 4},  {"TAS", 4},  {"HDM", 16}, {"HDT", 16}, {"GSP", 3},   {"SIV", 13},
    {"SIU", 13}, {"WDI", 9},  {"WVE", 8},  {"TMP", 74}, {"ACX", 50}, {"ACY", 51},  {"ACZ", 52},
    {"PUL", 376}, {"DST", 14}, {"RPM", 377},
};
// Codigo_IGC_Campo compares the codes in order, exact in case, and returns the field of the first
// match, or CAMPO_NINGUNO when this count is reached. Several codes may share a field: IAS and TAS
// both read as 4, HDM and HDT as 16, SIV and SIU as 13. A code repeated further down with another
// field would never be reached.
const int kNumCodigosIGCLectura = int(sizeof(kCodigosIGCLectura) / sizeof(kCodigosIGCLectura[0]));
// Campo_Codigo_IGC searches this table by field, and each field has one row here. Codes that share
// a field when read therefore come out as one: TAS is read as field 4 and written as IAS. Every
// code here also stands in the reading table with the same field, which keeps written codes
// readable; a new row needs its counterpart there. A field without a row is written as "XXX".
const TCodigoIGC kCodigosIGCEscritura[] = {
    {"GSP", 3},  {"IAS", 4},  {"WVE", 8},  {"WDI", 9},  {"VAR", 10},  {"SIU", 13},  {"DST", 14},
    {"HDT", 16}, {"ACX", 50}, {"ACY", 51}, {"ACZ", 52}, {"TMP", 74}, {"PUL", 376}, {"RPM", 377},
};
// Kept apart from the reading count because the tables differ in length: 14 rows here against 17
// there, the difference being TAS, HDM and SIV. Using the reading count in Campo_Codigo_IGC would
// run three rows past the end of this table for any field without a code.
const int kNumCodigosIGCEscritura = int(sizeof(kCodigosIGCEscritura) / sizeof(kCodigosIGCEscritura[0]));

} // namespace campos_internos
