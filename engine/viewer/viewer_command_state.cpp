// The common viewer's command state (GetCommandState, viewer.h): the check mark, visibility and enabled
// state of a command item, from its target's own answer or the rules below, read fresh on every call
// from the settings, the view and the data. Runs once per shown item: the rules read settings by section
// and key into one reused text and allocate nothing for commands whose rule has no argument.
#include <cmath>
#include <cstring>

#include "model/dataset/commands.h"
#include "model/dataset/data_set.h"
#include "model/forms/options_model.h"
#include "settings/config.h"
#include "viewer/viewer.h"

namespace {

// Element flag of a locked target.
constexpr uint32_t kFlagBloqueado = 0x10;

// A setting of the settings file as a number (0 when none is bound), through a text kept between calls.
int Numero(const char* seccion, const char* clave) {
    thread_local DString t;
    return Config().GetValorStr(seccion, clave, t) ? t.atoi() : 0;
}

bool Es(const char* seccion, const char* clave, int valor) {
    return Numero(seccion, clave) == valor;
}

// A setting's check: kind 1 and its value.
void Marca(int& tipo, int& valor, bool si) {
    tipo = 1;
    valor = si ? 1 : 0;
}

// A command's own setting check.
struct TMarcaAjuste {
    int32_t comanda;
    const char* seccion;
    const char* clave;
    int igual; // the value that sets the check; -1: any value other than 0
};
constexpr TMarcaAjuste kMarcas[] = {
    {107, "Windows", "Ver_Hints_Mapa", -1},
    {117, "Mapa", "Pintar_mapas_halftone", -1},
    {308, "Mapa", "DrawMapsShadingRelief", -1},
    {329, "Mapa", "Pintar_RecuadrosMapas", -1},
    {396, "Mapa", "Draw_Map_File_Tiles", -1},
    {652, "DEM", "Pintar_Grid_Todo__DEM", -1},
    {128, "Windows", "WindowsMaximizeMode", 3},
    {206, "TiempoReal", "AutomapasPreference", 1},
    {231, "TiempoReal", "AutomapasPreference", 2},
    {216, "TiempoReal", "CenterMode_MovingMap", 3},
    {217, "TiempoReal", "CenterMode_MovingMap", 2},
    {218, "TiempoReal", "CenterMode_MovingMap", 1},
    {219, "TiempoReal", "CenterMode_MovingMap", 0},
    {220, "TiempoReal", "Mostrar_Radio_Giro2", -1},
    {221, "TiempoReal", "TrackUp_MovingMap", -1},
    {222, "TiempoReal", "Usar_Linea_Proa2", -1},
    {270, "TiempoReal", "Autozoom_MovingMap", -1},
    {260, "GPRS", "GPRS_Sending_Enabled", -1},
    {710, "Tracks", "Ignore_Error_Points2", -1},
    {2101, "Graficas", "ParamX_Graficas", 1},
    {2102, "Graficas", "ParamX_Graficas", 0},
    {3500, "Graficas", "Graficas_Zooming_Axis", 0},
    {3501, "Graficas", "Graficas_Zooming_Axis", 1},
    {3502, "Graficas", "Graficas_Zooming_Axis", 2},
    {2420, "Vistas", "Volumen_Mute", 1},
    {2501, "Rutas", "Algorithm_Shortest_Route", 0},
    {2502, "Rutas", "Algorithm_Shortest_Route", 1},
    {2536, "Rutas", "Algorithm_Shortest_Route", 1},
    {2506, "TiempoReal", "Vehicle_Type", 0},
    {2507, "TiempoReal", "Vehicle_Type", 3},
    {2510, "TiempoReal", "Vehicle_Type", 1},
    {2511, "TiempoReal", "Vehicle_Type", 2},
    {2538, "TiempoReal", "Use_TMC_for_Routing", -1},
    {2539, "TiempoReal", "Show_TMC_Events", -1},
    {2540, "TiempoReal", "AutoSearch_TMC", -1},
    {2542, "TiempoReal", "AutoRouting", -1},
};

// Commands that are never shown.
constexpr int32_t kOcultos[] = {152, 855, 1906, 1907, 1908, 2354, 2423, 2628, 2636, 3304, 2459, 2483, 2484, 2609};

// The GPS transfer commands shown only for main protocols that can do them.
constexpr int32_t kTransferencias[] = {1001, 1002, 1003, 1005, 1006, 1010, 1011,
                                       1012, 1014, 1015, 1016, 1017, 1018, 1020};

template <size_t N> bool EstaEn(const int32_t (&lista)[N], int32_t c) {
    for (int32_t x : lista)
        if (x == c) return true;
    return false;
}

} // namespace

bool TVisor_Orvandal_Comun::Protocolo_Principal_Puede(int32_t /*comanda*/, bool& hay_protocolo) const {
    hay_protocolo = false;
    return true;
}

bool TVisor_Orvandal_Comun::GetCommandState(const TCommandOrvandaladv& r, int& tipo, int& valor, bool& visible,
                                            bool& habilitado) {
    visible = true;
    habilitado = true;
    tipo = 0;
    valor = 0;
    const bool lista = VistaPreparada();
    TElementoGPS* objetivo = r.elemento ? r.elemento : seleccionado_;
    const bool libre = !objetivo || (objetivo->Flags() & kFlagBloqueado) == 0;
    if (objetivo) {
        item_estado_.command = r.comanda;
        item_estado_.param = r.argumento;
        if (objetivo->Obten_Estado_Boton(item_estado_, tipo, valor, visible, habilitado)) return true;
    }
    const int32_t c = r.comanda;
    for (const TMarcaAjuste& m : kMarcas) {
        if (m.comanda != c) continue;
        const int v = Numero(m.seccion, m.clave);
        Marca(tipo, valor, m.igual < 0 ? v != 0 : v == m.igual);
        if (c == 710) habilitado = Ejecuta_Consulta_Estado(TConsultaEstado::kHayTracks);
        return true;
    }
    if (EstaEn(kOcultos, c)) {
        visible = false;
        return true;
    }
    if (EstaEn(kTransferencias, c)) {
        bool hay = false;
        const bool puede = Protocolo_Principal_Puede(c, hay);
        if (hay) visible = puede;
        return true;
    }
    if (c >= 510 && c <= 519) {
        visible = Config().RecentFiles.Recent.ItemVisible(c - 510);
        return true;
    }
    switch (c) {
    case 101:
        habilitado = lista && PuedeAcercar();
        break;
    case 102:
        habilitado = lista && PuedeAlejar();
        break;
    case 104:
    case 105:
    case 142:
        Marca(tipo, valor, ModoPuntero() == (c == 104 ? 1 : c == 105 ? 2 : 5));
        habilitado = lista;
        break;
    case 192:
        Marca(tipo, valor, ModoPuntero() != 2);
        habilitado = lista;
        break;
    case 106: {
        habilitado = lista;
        tipo = 2;
        const int n = r.argumento.atoi();
        static const char* const kClaves[] = {"Centrar_Tracks", "Centrar_Waypoints", "Centrar_Mapas",
                                              "Centrar_Relieves"};
        if (n > 0) {
            tipo = 1;
            if (n <= 4) valor = Numero("Vistas", kClaves[n - 1]) != 0 ? 1 : 0;
        }
        break;
    }
    case 343:
        Marca(tipo, valor, Numero("Mapa", "Show_All_Maps") == 0);
        break;
    case 339:
        visible = Numero("Mapa", "Pintar_RecuadrosMapas") != 0;
        break;
    case 3061:
        visible = Numero("General", "IsANTPlus") != 0;
        break;
    case 111:
    case 116:
    case 550:
    case 119:
    case 120:
    case 121:
    case 122:
    case 124:
    case 140:
    case 323:
    case 327:
    case 330:
    case 331:
    case 809:
        habilitado = lista;
        break;
    case 112:
    case 269:
        Marca(tipo, valor, ModoVista() != 0);
        habilitado = estado_win_mapa_ != 25;
        break;
    case 129:
        Marca(tipo, valor, Numero("Windows", "Vision_Nocturna") != 0);
        visible = Numero("Windows", "Vision_Nocturna__Auto") == 0;
        break;
    case 130:
        Marca(tipo, valor, CursorMapaVisible());
        habilitado = lista;
        break;
    case 143:
        Marca(tipo, valor, redibujado_);
        break;
    case 316:
        visible = habilitado = false;
        break;
    case 190:
    case 191:
        visible = habilitado = ModoVista() != 0;
        break;
    case 504:
    case 505:
        habilitado = lista && ModoVista() == 0;
        break;
    case 1336:
    case 1337:
        tipo = 1;
        habilitado = ModoVista() != 0;
        break;
    case 1306:
        Marca(tipo, valor, Numero("3D", "Shading") != 0);
        habilitado = ModoVista() == 2;
        break;
    case 1315: {
        visible = ModoVista() == 2;
        tipo = 2;
        if (!r.argumento.IsEmpty()) {
            DString z;
            Config().GetValorStr("3D", "Z_Proportion", z);
            Marca(tipo, valor,
                  int(std::trunc(std::atof(r.argumento.c_str()) * 10)) == int(std::trunc(std::atof(z.c_str()) * 10)));
        }
        break;
    }
    case 1009:
        visible = Modo_Prototipo();
        break;
    case 1904:
        Marca(tipo, valor, estado_win_mapa_ == 18);
        habilitado = lista;
        break;
    case 202:
        Marca(tipo, valor, Es("TiempoReal", "GravarTrack_MovingMap", 1));
        habilitado = Ejecuta_Consulta_Estado(TConsultaEstado::kFlotaActiva);
        break;
    case 290:
        valor = Es("TiempoReal", "GravarTrack_MovingMap", 1) ? 1 : 0;
        habilitado = Ejecuta_Consulta_Estado(TConsultaEstado::kFlotaActiva) && !valor;
        break;
    case 292:
        valor = Es("TiempoReal", "GravarTrack_MovingMap", -1) ? 1 : 0;
        break;
    case 615:
        if (std::strcmp(r.argumento.c_str(), "mainmenu") == 0) visible = !Es("TiempoReal", "GravarTrack_MovingMap", 0);
        break;
    case 3001:
        if (std::strcmp(r.argumento.c_str(), "mainmenu") == 0) visible = Es("TiempoReal", "GravarTrack_MovingMap", 0);
        break;
    case 211:
    case 212:
    case 213:
    case 226: {
        static const char* const kClaves[] = {"Usar_Anillo_Variable2", "Usar_Anillo_Fijo2",
                                              "Mostrar_Vectores_Vel_Accel", "Elastic_Line"};
        const int i = c == 211 ? 0 : c == 212 ? 1 : c == 213 ? 2 : 3;
        Marca(tipo, valor, Numero("TiempoReal", kClaves[i]) != 0);
        habilitado = Ejecuta_Consulta_Estado(TConsultaEstado::kFlotaActiva);
        break;
    }
    case 223:
        Marca(tipo, valor, true);
        break;
    case 233:
        Marca(tipo, valor, Config().log_nmea.load());
        break;
    case 263:
    case 2529:
        habilitado = Ejecuta_Consulta_Estado(TConsultaEstado::kFlotaActiva);
        break;
    case 2503:
    case 2504:
    case 2505: {
        const int bit = c == 2503 ? 0x1 : c == 2504 ? 0x2 : 0x10;
        Marca(tipo, valor, (Numero("Rutas", "Params_Shortest_Route") & bit) != 0);
        if (c == 2503) visible = Numero("TiempoReal", "Modo_Emergencia") == 0;
        break;
    }
    case 2530:
    case 2531:
    case 2532:
    case 2533:
    case 2534:
    case 2535: {
        const int vehiculo = (c == 2530 || c == 2533) ? 1 : (c == 2531 || c == 2534) ? 2 : 0;
        const int modo = c <= 2532 ? 1 : 0;
        Marca(tipo, valor, Es("TiempoReal", "Vehicle_Type", vehiculo) && Es("TiempoReal", "OffRoadOnRoadMode2", modo));
        break;
    }
    case 2541:
        Marca(tipo, valor, Numero("TiempoReal", "AutoSearch_TMC") == 0);
        break;
    case 3203:
        Marca(tipo, valor, false);
        break;
    case 566: {
        tipo = 1;
        DString a(r.argumento);
        VectorS<DString> partes;
        a.Separa_En_Palabras("|", partes, -1, true);
        DString texto;
        if (partes.Count() < 2 || !Config().GetValorStr(partes[0]->c_str(), partes[1]->c_str(), texto)) break;
        valor = partes.Count() > 2 ? (std::strcmp(texto.c_str(), partes[2]->c_str()) == 0 ? 1 : 0) : texto.atoi();
        break;
    }
    case 711:
        habilitado = Ejecuta_Consulta_Estado(TConsultaEstado::kHayTracks);
        tipo = 1;
        valor = !r.argumento.IsEmpty() ? (r.argumento.atoi() == Numero("Campos", "Colorear") ? 1 : 0)
                                       : (Numero("Campos", "Colorear") != -1 ? 1 : 0);
        break;
    case 732:
        Marca(tipo, valor, r.argumento.atoi() == Numero("Tracks", "TrackLegMode2"));
        break;
    case 768:
    case 769:
    case 788:
    case 789:
    case 790:
    case 791:
    case 792:
    case 793:
    case 797:
        habilitado = Numero("Tracks", "TrackLegMode2") == 0;
        break;
    case 709:
        habilitado = Ejecuta_Consulta_Estado(TConsultaEstado::kHayTracks);
        break;
    case 359:
    case 365:
    case 389:
        habilitado = Ejecuta_Consulta_Estado(TConsultaEstado::kMapaReal) && libre;
        break;
    case 658:
    case 659:
    case 661:
        habilitado = libre;
        break;
    default:
        // The rules that read the fleet, the maps, the waypoint files and the replay belong to their parts.
        Ejecuta_Estado_Grupo(r, tipo, valor, visible, habilitado);
        break;
    }
    return true;
}

bool TVisor_Orvandal_Comun::Ejecuta_Consulta_Estado(TConsultaEstado /*consulta*/) const {
    return false;
}

void TVisor_Orvandal_Comun::Ejecuta_Estado_Grupo(const TCommandOrvandaladv& /*comanda*/, int& /*tipo*/, int& /*valor*/,
                                                 bool& /*visible*/, bool& /*habilitado*/) {}
