// The common viewer's command executors (viewer.h): the general table (Ejecuta_Comanda) and the element
// table (Ejecuta_Comanda_Elemento), with the commands whose whole effect lies here: setting toggles, the
// NMEA log switch, volume steps, the setting command 566, the fit and pan entries and the element's own
// load, refresh and clipboard operations. Every other row hands its record to the handler group that owns
// it (Ejecuta_Grupo_Comanda).
#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/string_format.h"
#include "base/vectors.h"
#include "graphics/idc.h"
#include "model/dataset/data_set.h"
#include "model/dataset/shell_services.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"
#include "viewer/viewer.h"
#include "viewer/viewer_services.h"

namespace {

using G = TVisor_Orvandal_Comun::TGrupoComanda;

struct TFilaComanda {
    int32_t comanda;
    G grupo;
};

// The rows of the general table, by command number; kPropio rows complete here.
constexpr G kPropio = G(-1);
// clang-format off
constexpr TFilaComanda kGeneral[] = {
    {101, G::kVista},
    {102, G::kVista},
    {104, G::kVista},
    {105, G::kVista},
    {106, G::kAjuste},
    {107, kPropio},
    {112, G::kNavegacion},
    {116, G::kAjuste},
    {117, kPropio},
    {119, G::kVista},
    {120, G::kVista},
    {121, G::kVista},
    {122, G::kVista},
    {124, G::kVista},
    {127, kPropio},
    {129, G::kVista},
    {130, G::kAjuste},
    {132, G::kAjuste},
    {133, G::kAjuste},
    {134, G::kAjuste},
    {135, G::kAjuste},
    {142, G::kVista},
    {145, G::kVista},
    {146, G::kVista},
    {154, G::kSeguimiento},
    {155, G::kOnline},
    {158, G::kAjuste},
    {159, G::kAjuste},
    {160, G::kAjuste},
    {161, G::kAjuste},
    {166, G::kVista},
    {174, G::kOnline},
    {176, kPropio},
    {200, G::kOnline},
    {202, G::kNavegacion},
    {203, G::kOnline},
    {204, G::kMovil},
    {205, G::kEdicion},
    {206, kPropio},
    {208, G::kOnline},
    {209, G::kMovil},
    {210, G::kMovil},
    {213, kPropio},
    {214, G::kOnline},
    {215, G::kDatos},
    {216, kPropio},
    {217, kPropio},
    {221, G::kVista},
    {224, G::kNavegacion},
    {225, G::kNavegacion},
    {226, kPropio},
    {228, G::kOnline},
    {231, kPropio},
    {233, kPropio},
    {235, G::kNavegacion},
    {238, G::kMovil},
    {239, G::kMovil},
    {245, G::kMovil},
    {246, G::kMovil},
    {249, G::kOnline},
    {251, G::kMovil},
    {260, kPropio},
    {263, G::kNavegacion},
    {267, G::kNavegacion},
    {269, G::kNavegacion},
    {270, G::kVista},
    {271, G::kNavegacion},
    {277, G::kNavegacion},
    {289, G::kNavegacion},
    {290, G::kNavegacion},
    {291, G::kNavegacion},
    {292, G::kNavegacion},
    {293, G::kNavegacion},
    {301, G::kFicheros},
    {302, G::kFicheros},
    {304, G::kAjuste},
    {308, G::kVista},
    {323, G::kFicheros},
    {329, kPropio},
    {330, G::kFicheros},
    {331, G::kFicheros},
    {333, G::kMapas},
    {335, G::kVista},
    {338, G::kVisor},
    {348, G::kMapas},
    {397, G::kMapas},
    {403, G::kCierre},
    {406, G::kFicheros},
    {407, G::kOnline},
    {412, G::kEdicion},
    {413, G::kEdicion},
    {414, G::kFicheros},
    {502, G::kFicheros},
    {503, G::kVisor},
    {510, G::kFicheros},
    {511, G::kFicheros},
    {512, G::kFicheros},
    {513, G::kFicheros},
    {514, G::kFicheros},
    {515, G::kFicheros},
    {516, G::kFicheros},
    {517, G::kFicheros},
    {518, G::kFicheros},
    {519, G::kFicheros},
    {566, G::kAjustes},
    {595, G::kVisor},
    {601, G::kFicheros},
    {605, kPropio},
    {652, kPropio},
    {681, G::kVisor},
    {684, G::kOnline},
    {685, G::kPerfiles},
    {686, G::kPerfiles},
    {687, G::kPerfiles},
    {688, G::kPerfiles},
    {701, G::kFicheros},
    {706, G::kNavegacion},
    {707, G::kMovil},
    {708, G::kNavegacion},
    {709, G::kFicheros},
    {711, G::kAjustes},
    {714, G::kNavegacion},
    {715, G::kNavegacion},
    {716, kPropio},
    {717, kPropio},
    {732, G::kAjustes},
    {772, G::kAjustes},
    {801, G::kFicheros},
    {806, G::kFicheros},
    {901, G::kFicheros},
    {902, G::kFicheros},
    {903, G::kSeleccion},
    {904, G::kFicheros},
    {1001, G::kEdicion},
    {1002, G::kEdicion},
    {1003, G::kEdicion},
    {1005, G::kDatos},
    {1006, G::kDatos},
    {1010, G::kOnline},
    {1011, G::kMovil},
    {1012, G::kOnline},
    {1014, G::kDatos},
    {1025, G::kOnline},
    {1305, kPropio},
    {1306, G::kVista},
    {1310, G::kVista},
    {1315, G::kVista},
    {1324, G::kVista},
    {1325, G::kVista},
    {1326, G::kVista},
    {1327, G::kVista},
    {1336, G::kVista},
    {1337, G::kVista},
    {1344, G::kVista},
    {1345, G::kVista},
    {1357, G::kVista},
    {1358, G::kVista},
    {1516, G::kOnline},
    {1517, G::kOnline},
    {1609, G::kSeleccion},
    {2420, G::kSonido},
    {2426, G::kMovil},
    {2430, G::kSonido},
    {2431, G::kSonido},
    {2432, G::kSonido},
    {2433, G::kSonido},
    {2434, kPropio},
    {2435, kPropio},
    {2436, G::kSonido},
    {2442, G::kEntrenamiento},
    {2449, G::kEntrenamiento},
    {2451, G::kPerfiles},
    {2456, G::kMovil},
    {2462, G::kNavegacion},
    {2466, G::kMovil},
    {2467, G::kMovil},
    {2471, G::kMovil},
    {2474, G::kMovil},
    {2475, G::kMovil},
    {2481, G::kMovil},
    {2482, kPropio},
    {2488, G::kEntrenamiento},
    {2489, G::kEntrenamiento},
    {2490, G::kEntrenamiento},
    {2491, G::kEntrenamiento},
    {2492, G::kEntrenamiento},
    {2501, G::kNavegacion},
    {2502, G::kNavegacion},
    {2503, G::kNavegacion},
    {2504, G::kNavegacion},
    {2505, G::kNavegacion},
    {2506, G::kNavegacion},
    {2507, G::kNavegacion},
    {2510, G::kNavegacion},
    {2511, G::kNavegacion},
    {2512, G::kSeguimiento},
    {2513, G::kEntrenamiento},
    {2514, G::kMovil},
    {2515, G::kMovil},
    {2525, G::kMovil},
    {2526, G::kMovil},
    {2527, G::kEdicion},
    {2529, G::kEntrenamiento},
    {2530, G::kNavegacion},
    {2531, G::kNavegacion},
    {2532, G::kNavegacion},
    {2533, G::kNavegacion},
    {2534, G::kNavegacion},
    {2535, G::kNavegacion},
    {2536, G::kNavegacion},
    {2537, G::kMovil},
    {2538, G::kNavegacion},
    {2539, kPropio},
    {2542, G::kNavegacion},
    {2543, kPropio},
    {2544, kPropio},
    {2545, G::kMovil},
    {2546, G::kMovil},
    {2547, G::kMovil},
    {2548, G::kMovil},
    {2549, G::kMovil},
    {2550, G::kEntrenamiento},
    {2551, G::kAjuste},
    {2552, G::kAjuste},
    {2553, G::kAjuste},
    {2554, G::kAjuste},
    {2603, kPropio},
    {2614, G::kFicheros},
    {2619, G::kOnline},
    {2637, kPropio},
    {2639, G::kOnline},
    {3019, kPropio},
    {3027, kPropio},
    {3060, kPropio},
    {3066, kPropio},
    {3067, G::kOnline},
    {3201, G::kOnline},
    {3202, G::kOnline},
    {3206, G::kOnline},
    {3209, G::kOnline},
    {3212, G::kOnline},
    {3214, G::kOnline},
    {3215, G::kOnline},
    {3235, G::kOnline},
    {3301, G::kOnline},
    {3302, G::kOnline},
    {3303, G::kOnline},
    {3304, G::kOnline},
    {3305, G::kOnline},
    {50000, G::kOnline},
    {50003, G::kOnline},
    {50004, G::kOnline},
};
constexpr TFilaComanda kElemento[] = {
    {123, G::kAjuste},
    {150, G::kEdicion},
    {151, G::kSeleccion},
    {153, G::kOnline},
    {154, G::kSeguimiento},
    {157, G::kAjuste},
    {280, G::kSeguimiento},
    {281, G::kCierre},
    {282, G::kSeleccion},
    {285, kPropio},
    {286, G::kNavegacion},
    {288, G::kNavegacion},
    {353, G::kCierre},
    {354, G::kSeleccion},
    {355, G::kFicheros},
    {357, G::kFicheros},
    {358, G::kFicheros},
    {361, G::kFicheros},
    {368, G::kOnline},
    {374, G::kFicheros},
    {375, kPropio},
    {396, G::kFicheros},
    {403, G::kCierre},
    {406, G::kFicheros},
    {407, G::kOnline},
    {409, G::kEdicion},
    {418, G::kSeleccion},
    {451, G::kSeleccion},
    {452, G::kFicheros},
    {453, G::kNavegacion},
    {454, G::kOnline},
    {461, G::kAjuste},
    {580, G::kOnline},
    {581, G::kFicheros},
    {582, G::kFicheros},
    {583, G::kFicheros},
    {597, kPropio},
    {598, G::kFicheros},
    {599, G::kFicheros},
    {650, G::kCierre},
    {653, G::kSeleccion},
    {654, kPropio},
    {683, kPropio},
    {684, G::kOnline},
    {750, G::kCierre},
    {751, G::kSeleccion},
    {752, G::kFicheros},
    {753, G::kOnline},
    {754, G::kEdicion},
    {756, G::kOnline},
    {758, G::kNavegacion},
    {761, G::kNavegacion},
    {767, G::kOnline},
    {768, G::kEdicion},
    {769, G::kEdicion},
    {780, G::kMovil},
    {781, G::kOnline},
    {782, G::kOnline},
    {786, G::kFicheros},
    {787, G::kOnline},
    {788, G::kOnline},
    {795, G::kEdicion},
    {796, G::kEdicion},
    {850, G::kAjuste},
    {851, G::kSeleccion},
    {852, G::kCierre},
    {853, G::kNavegacion},
    {854, G::kMovil},
    {855, G::kOnline},
    {860, G::kFicheros},
    {861, G::kEdicion},
    {866, G::kFicheros},
    {868, G::kVisor},
    {1251, G::kSeleccion},
    {1609, G::kSeleccion},
    {2000, G::kOnline},
    {2001, kPropio},
    {2002, G::kOnline},
    {2003, G::kOnline},
    {2202, G::kEdicion},
    {2206, G::kEdicion},
    {2207, G::kEdicion},
    {2208, G::kEdicion},
    {2209, G::kEdicion},
    {2215, G::kEdicion},
    {2350, G::kOnline},
    {2601, G::kEdicion},
    {2602, G::kEdicion},
    {2604, G::kCierre},
    {2609, G::kOnline},
    {2617, G::kFicheros},
    {2619, G::kOnline},
    {2621, G::kEdicion},
    {2622, kPropio},
    {2624, G::kEdicion},
    {2626, G::kOnline},
    {2628, kPropio},
    {2631, G::kOnline},
    {2634, G::kOnline},
    {2635, G::kOnline},
    {2636, kPropio},
    {2639, G::kOnline},
    {2813, kPropio},
    {2816, G::kOnline},
    {3019, kPropio},
    {3067, G::kOnline},
    {3205, G::kOnline},
    {3207, G::kOnline},
    {3208, G::kOnline},
    {3210, G::kOnline},
    {3211, G::kOnline},
    {3216, G::kOnline},
    {3217, G::kOnline},
    {3218, G::kOnline},
    {3222, kPropio},
    {3223, G::kNavegacion},
    {3224, G::kOnline},
    {3225, G::kOnline},
    {3226, G::kOnline},
    {3227, G::kOnline},
    {3228, G::kOnline},
    {3229, G::kOnline},
    {3230, G::kOnline},
    {3231, G::kOnline},
    {3232, kPropio},
    {3233, kPropio},
    {3234, G::kOnline},
};
// clang-format on

const TFilaComanda* Fila(const TFilaComanda* ini, const TFilaComanda* fin, int32_t comanda) {
    const auto* f = std::lower_bound(ini, fin, comanda, [](const TFilaComanda& a, int32_t c) { return a.comanda < c; });
    return f != fin && f->comanda == comanda ? f : nullptr;
}

// A setting of the settings file by section and key, as a number; 0 when the file binds none.
int LeeAjuste(const char* seccion, const char* clave) {
    DString t;
    return Config().GetValorStr(seccion, clave, t) ? t.atoi() : 0;
}

void EscribeAjuste(const char* seccion, const char* clave, int valor) {
    DString t;
    t << valor;
    Config().SetValorStr(seccion, clave, t.c_str());
}

void ConmutaAjuste(const char* seccion, const char* clave) {
    EscribeAjuste(seccion, clave, LeeAjuste(seccion, clave) != 0 ? 0 : 1);
}

// The setting toggles that complete in the dispatcher: section, key, and what follows.
struct TConmutador {
    int32_t comanda;
    const char* seccion;
    const char* clave;
    bool repinta;
    bool checks;
};
constexpr TConmutador kConmutadores[] = {
    {107, "Windows", "Ver_Hints_Mapa", false, true},
    {117, "Mapa", "Pintar_mapas_halftone", true, true},
    {213, "TiempoReal", "Mostrar_Vectores_Vel_Accel", true, true},
    {226, "TiempoReal", "Elastic_Line", false, true},
    {260, "GPRS", "GPRS_Sending_Enabled", false, false},
    {329, "Mapa", "Pintar_RecuadrosMapas", true, false},
    {652, "DEM", "Pintar_Grid_Todo__DEM", true, false},
    {2539, "TiempoReal", "Show_TMC_Events", true, false},
};

// Volume steps of 2434 and 2435, held to 0..100.
constexpr int kPasoVolumen = 10;
constexpr int kVolumenMax = 100;
// Pending input kind and prompt of the debug command; language text {E1} is the title.
constexpr const char* kTextoDebug = "Debug Command";
constexpr int kTextoTitulo = 1;
// Argument of the animated fit of 123 and 157, compared exactly.
constexpr const char* kArgumentoAnimacion = "forceAnimation";
// Key codes the pan and cursor commands hand to the key move.
constexpr int kArriba = 38, kAbajo = 40, kIzquierda = 37, kDerecha = 39;

} // namespace

bool TVisor_Orvandal_Comun::Ejecuta_Comanda(int comanda, TElementoGPS* elemento, const char* argumento) {
    TCommandOrvandaladv r(comanda, argumento, elemento);
    return Ejecuta_Comanda_Elemento(r);
}

bool TVisor_Orvandal_Comun::Ejecuta_Grupo_Comanda(TGrupoComanda grupo, TCommandOrvandaladv& comanda) {
    if (grupo == TGrupoComanda::kVista && Ejecuta_Comanda_Vista(comanda)) return true;
    if (grupo == TGrupoComanda::kAjuste && Ejecuta_Comanda_Ajuste(comanda)) return true;
    if ((grupo == TGrupoComanda::kCierre || grupo == TGrupoComanda::kFicheros) && Ejecuta_Comanda_Cierre(comanda))
        return true;
    if (grupo == TGrupoComanda::kPerfiles && Ejecuta_Comanda_Perfiles(comanda)) return true;
    if (grupo == TGrupoComanda::kFicheros && Ejecuta_Comanda_Ficheros(comanda)) return true;
    if ((grupo == TGrupoComanda::kFicheros || grupo == TGrupoComanda::kVisor) && Ejecuta_Comanda_Abrir(comanda))
        return true;
    if ((grupo == TGrupoComanda::kFicheros || grupo == TGrupoComanda::kVisor) && Ejecuta_Comanda_Automapas(comanda))
        return true;
    if (grupo == TGrupoComanda::kVisor && comanda.comanda == COMANDA_RUTA_DESDE_PUNTO)
        return Pide_Nueva_Ruta_Desde_Punto(comanda.elemento, false);
    if (grupo == TGrupoComanda::kVisor && comanda.comanda == COMANDA_INFORME_ESTADO) {
        Crea_Informe_Estado();
        return true;
    }
    if (grupo == TGrupoComanda::kOnline && servicio_amigos_ && servicio_amigos_->Ejecuta_Comanda_Amigos(comanda))
        return true;
    // The waypoint mark answers its handler's own result: whether it made a waypoint.
    if (grupo == TGrupoComanda::kEdicion && comanda.comanda == COMANDA_MARCAR_BALIZA)
        return Ejecuta_Comanda_Edicion(comanda);
    if (grupo == TGrupoComanda::kEdicion && Ejecuta_Comanda_Edicion(comanda)) return true;
    if (grupo == TGrupoComanda::kNavegacion && Ejecuta_Comanda_Navegacion(comanda)) return true;
    if (grupo == TGrupoComanda::kEntrenamiento && Ejecuta_Comanda_Navegacion(comanda)) return true;
    if ((grupo == TGrupoComanda::kOnline || grupo == TGrupoComanda::kVisor) && Ejecuta_Comanda_Online(comanda))
        return true;
    if (grupo == TGrupoComanda::kOnline && Ejecuta_Comanda_Operaciones(comanda)) return true;
    DString linea("command ");
    linea << int(comanda.comanda) << ": not available yet (group " << int(grupo) << ")";
    RegistraComun(linea.c_str(), true);
    return false;
}

bool TVisor_Orvandal_Comun::Abre_URL(const char* direccion) {
    DString linea("Abre_URL: no shell opens ");
    linea << (direccion ? direccion : "");
    RegistraComun(linea.c_str(), true);
    return false;
}

bool TVisor_Orvandal_Comun::Ejecuta_Comanda(TCommandOrvandaladv& r) {
    const TFilaComanda* fila = Fila(std::begin(kGeneral), std::end(kGeneral), r.comanda);
    if (!fila) return false;
    const char* arg = r.argumento.c_str();
    for (const TConmutador& c : kConmutadores) {
        if (c.comanda != r.comanda) continue;
        ConmutaAjuste(c.seccion, c.clave);
        if (c.repinta) Repinta_Visor();
        if (c.checks) Actu_Checks();
        if (r.comanda == COMANDA_RECUADROS_MAPAS) Notifica(nullptr);
        return true;
    }
    switch (r.comanda) {
    case COMANDA_MAPAS_AUTOMATICOS:
    case COMANDA_MAPAS_AUTOMATICOS_2: {
        const int preferencia = r.comanda == COMANDA_MAPAS_AUTOMATICOS ? 1 : 2;
        if (LeeAjuste("TiempoReal", "AutomapasPreference") != preferencia)
            EscribeAjuste("TiempoReal", "AutomapasPreference", preferencia);
        ConmutaAjuste("TiempoReal", "AutomapasON");
        Actu_Checks();
        return true;
    }
    case COMANDA_CENTRAR_SIEMPRE:
    case COMANDA_CENTRAR_ADELANTADO: {
        const int modo = r.comanda == COMANDA_CENTRAR_SIEMPRE ? 3 : 2;
        EscribeAjuste("TiempoReal", "CenterMode_MovingMap",
                      LeeAjuste("TiempoReal", "CenterMode_MovingMap") == modo ? 0 : modo);
        Actu_Checks();
        return true;
    }
    case COMANDA_MODO_EMERGENCIA:
        if (r.argumento.IsEmpty())
            ConmutaAjuste("TiempoReal", "Modo_Emergencia");
        else
            EscribeAjuste("TiempoReal", "Modo_Emergencia", r.argumento.atoi());
        Repinta_Visor();
        return true;
    case COMANDA_BENCHMARK_PINTADO:
        benchmark_pintado_ = !benchmark_pintado_;
        return true;
    case COMANDA_LOG_NMEA: {
        const bool on = !Config().log_nmea.load();
        Config().log_nmea.store(on);
        RegistraComun(on ? "Log NMEA on" : "Log NMEA off", true);
        return true;
    }
    case COMANDA_VISTA_ESTEREO:
        IDC::stereo_on = !IDC::stereo_on;
        return true;
    case COMANDA_VOLUMEN_MAS:
    case COMANDA_VOLUMEN_MENOS: {
        const int v =
            LeeAjuste("Vistas", "Volumen") + (r.comanda == COMANDA_VOLUMEN_MAS ? kPasoVolumen : -kPasoVolumen);
        EscribeAjuste("Vistas", "Volumen", std::clamp(v, 0, kVolumenMax));
        TCommandOrvandaladv prueba(COMANDA_PRUEBA_CLICK, nullptr, nullptr);
        Ejecuta_Grupo_Comanda(G::kSonido, prueba);
        Notifica(nullptr);
        return true;
    }
    case COMANDA_DEBUG_TEXTO:
        PideTexto(kPeticionDebug, nullptr, IdiomaGPS().gps[kTextoTitulo].c_str(), kTextoDebug, "");
        return true;
    case COMANDA_ABRIR_DIRECCION:
        Abre_URL(arg);
        return true;
    case COMANDA_BORRAR_RECIENTES:
        Config().Recent_Cities.Clear();
        Config().RecentFiles.Recent.Clear();
        return true;
    case COMANDA_CONMUTA_AJUSTE:
        Conmuta_Ajuste_Comanda(arg);
        Repinta_Visor();
        Actu_Checks();
        Ejecuta_Grupo_Comanda(G::kVisor, r); // the data rectangle refresh
        return true;
    case COMANDA_FOTO_GENERAL:
        PideFoto(kFotoFichero, nullptr);
        return true;
    case COMANDA_CURSOR_ARRIBA:
    case COMANDA_CURSOR_ABAJO:
    case COMANDA_CURSOR_IZQUIERDA:
    case COMANDA_CURSOR_DERECHA:
    case COMANDA_CURSOR_ARRIBA_IZQUIERDA:
    case COMANDA_CURSOR_ABAJO_IZQUIERDA:
    case COMANDA_CURSOR_ARRIBA_DERECHA:
    case COMANDA_CURSOR_ABAJO_DERECHA:
        return Ejecuta_Grupo_Comanda(G::kAjuste, r), true;
    default:
        break;
    }
    if (fila->grupo == kPropio) return true; // accepted without effect
    const bool hecho = Ejecuta_Grupo_Comanda(fila->grupo, r);
    return r.comanda == COMANDA_MARCAR_BALIZA || r.comanda == COMANDA_CERRAR_ULTIMO_TRAMO ||
                   r.comanda == COMANDA_CERRAR_AQUI_ULTIMO_TRAMO
               ? hecho
               : true;
}

void TVisor_Orvandal_Comun::Conmuta_Ajuste_Comanda(const char* argumento) {
    DString a(argumento ? argumento : "");
    VectorS<DString> partes;
    a.Separa_En_Palabras("|", partes, -1, true);
    if (partes.Count() < 2) return;
    const char* seccion = partes[0]->c_str();
    const char* clave = partes[1]->c_str();
    DString actual;
    if (!Config().GetValorStr(seccion, clave, actual)) return;
    if (partes.Count() == 2) {
        EscribeAjuste(seccion, clave, actual.atoi() != 0 ? 0 : 1);
    } else if (partes.Count() == 3) {
        Config().SetValorStr(seccion, clave, partes[2]->c_str());
    } else {
        const bool es_primero = std::strcmp(actual.c_str(), partes[2]->c_str()) == 0;
        Config().SetValorStr(seccion, clave, es_primero ? partes[3]->c_str() : partes[2]->c_str());
    }
}

bool TVisor_Orvandal_Comun::Ejecuta_Comanda_Elemento(TCommandOrvandaladv& r) {
    TElementoGPS* e = r.elemento;
    if (!e) return Ejecuta_Comanda(r);
    const TFilaComanda* fila = Fila(std::begin(kElemento), std::end(kElemento), r.comanda);
    if (!fila) return Ejecuta_Comanda(r);
    error_comanda_.Vacia();
    switch (r.comanda) {
    case COMANDA_MOSTRAR_ELEMENTO:
    case COMANDA_CENTRAR:
        Zoom_To_Elemento_Ex(e, -1.0, 100.0, std::strcmp(r.argumento.c_str(), kArgumentoAnimacion) == 0);
        break;
    case COMANDA_TESELAS_MAPA:
        Dibuja_Tiles_Mapa(e, -1);
        Ejecuta_Grupo_Comanda(G::kFicheros, r); // the map becomes the active one
        break;
    case COMANDA_CARGAR_ELEMENTO:
        e->Load();
        Ejecuta_Grupo_Comanda(G::kVisor, r);
        break;
    case COMANDA_REFRESCAR_ELEMENTO:
        if (e->Refresh()) Notifica(e);
        break;
    case COMANDA_COPIAR_RUTA_FICHERO: {
        const TElementoGPS* p = e->GetPersistentElem();
        if (!p) break;
        DString texto;
        const_cast<TElementoGPS*>(p)->Nom__Elemento(texto);
        Clipboard_SetTextBuf(texto);
        break;
    }
    case COMANDA_ENVIAR_MENSAJE: {
        const bool ok = Envia_Mensaje(e, r.argumento.c_str(), error_comanda_);
        if (!ok && !error_comanda_.IsEmpty() && Datos())
            Datos()->MessageBox(error_comanda_.c_str(), IdiomaGPS().gps[kTextoTitulo].c_str(), MENSAJE_ERROR);
        break;
    }
    case COMANDA_CITA:
        Click_Command_Friends_Send_Cita(e, kMensajeCita);
        break;
    case COMANDA_NUEVO_GASTO:
        Click_Command_Friends_Send_Cita(e, kMensajeGasto);
        break;
    case COMANDA_MODIFICAR_GASTO:
        Click_Command_Friends_ModifyGasto(e);
        break;
    case COMANDA_LISTA_GASTOS:
        Click_Command_Friends_Gastos(e);
        break;
    case COMANDA_FOTO_GASTO:
        // The command comes from the photo field of the expense form: the picked file goes back to it.
        PideFoto(kFotoFichero, e);
        break;
    default:
        if (fila->grupo != kPropio) Ejecuta_Grupo_Comanda(fila->grupo, r);
        break;
    }
    return true;
}

void TVisor_Orvandal_Comun::Zoom_To_Elemento_Ex(TElementoGPS* elemento, double escala, double margen, bool animado) {
    // The fit itself (element_fitting.cpp); the view keeps its heading.
    Zoom_To_Elemento_Ex(elemento, float(escala), float(margen), animado, false);
}

bool TVisor_Orvandal_Comun::Envia_Mensaje(TElementoGPS* elemento, const char* texto, DString& error) {
    if (!servicio_amigos_) {
        error = "No friends service";
        return false;
    }
    return servicio_amigos_->EnviaMensaje(elemento, texto, 0, nullptr, nullptr, nullptr, error) != nullptr;
}
