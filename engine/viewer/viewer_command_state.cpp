// The common viewer's command state (TEstadoComandasVisor, viewer_command_state.h): the check mark,
// visibility and enabled state of a command item, from its target's own answer or the rules below, read
// fresh on every call from the settings, the view and the data. Runs once per shown item: the rules read
// settings by section and key into one reused text and allocate nothing for commands whose rule has no
// argument.
#include <cmath>
#include <cstring>

#include "model/commands/commands.h"
#include "model/dataset/data_set.h"
#include "model/forms/options_model.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"
#include "viewer/navigation_targets.h"
#include "viewer/viewer.h"
#include "viewer/viewer_command_state.h"

namespace {

// Element flag of a locked target.
constexpr uint32_t kFlagBloqueado = 0x10;

// A setting of the settings file as a number (0 when none is bound), through a text kept between calls.
int Numero(const char* seccion, const char* clave) {
    // Each thread keeps its own text, so two threads asking at once never write into the same
    // buffer.
    thread_local DString t;
    // An unbound setting cannot be told from one stored as 0. A rule that compares with 0
    // therefore holds when the setting is missing: commands 219, 2102, 3500, 2501 and 2506 then
    // show their check.
    return Config().GetValorStr(seccion, clave, t) ? t.atoi() : 0;
}

bool Es(const char* seccion, const char* clave, int valor) {
    return Numero(seccion, clave) == valor;
}

// A setting's check: kind 1 and its value.
void Marca(int& tipo, int& valor, bool si) {
    // Only kind and value are written. Visibility and enabled state stay as they were, so a rule
    // may set those before or after this call.
    tipo = 1;
    valor = si ? 1 : 0;
}

// A command's own setting check.
struct TMarcaAjuste {
    // The lookup stops at the first entry with this number, so a second entry for the same command
    // would have no effect.
    int32_t comanda;
    const char* seccion;
    const char* clave;
    int igual; // the value that sets the check; -1: any value other than 0
};
// This table is searched before the hidden list, the transfer list and the switch, so a command
// entered here never reaches a case of its own. Entries that share a key with different values act
// as a group with at most one check. Because a negative igual means "not 0", a setting value of -1
// cannot be matched here and needs a case in the switch, as the track recording's pause has.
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

// The length comes from the array itself, so numbers can be added to a list without keeping a
// count in step.
template <size_t N> bool EstaEnViewerCommandState(const int32_t (&lista)[N], int32_t c) {
    for (int32_t x : lista)
        if (x == c) return true;
    return false;
}

} // namespace

// With hay_protocolo false the caller ignores the returned true, so the transfer commands stay
// visible here.
bool TVisor_Orvandal_Comun::Protocolo_Principal_Puede(int32_t /*comanda*/, bool& hay_protocolo) const {
    hay_protocolo = false;
    return true;
}

// The answer lies in the four references. Each path returns true, so the result does not tell
// whether a rule was found. The first source that knows the command wins: the target, the settings
// table, the hidden list, the transfer list, the recent files, the switch, and last the group
// hook.
bool TEstadoComandasVisor::GetCommandState(const TCommandOrvandaladv& r, int& tipo, int& valor, bool& visible,
                                           bool& habilitado) {
    // These defaults (shown, enabled, no check) let each rule below set only what differs. They
    // must come first, since the caller's variables may hold the state of the previous item.
    visible = true;
    habilitado = true;
    tipo = 0;
    valor = 0;
    const bool lista = visor_.VistaPreparada();
    // The command's own element goes before the selection; with neither, the target is null and
    // the target's answer is skipped.
    TElementoGPS* objetivo = r.elemento ? r.elemento : visor_.ObjetoSeleccionado();
    // Having no target counts as unlocked, so the map index and relief commands are not disabled
    // just because nothing is selected.
    const bool libre = !objetivo || (objetivo->Flags() & kFlagBloqueado) == 0;
    if (objetivo) {
        // The item is a member reused by successive calls, so both fields are overwritten each
        // time; one left out would still describe the previous command.
        item_estado_.command = r.comanda;
        item_estado_.param = r.argumento;
        // A target that returns true has the last word, even over the hidden list. After a false
        // answer the four results are not reset, so whatever the target wrote is the starting
        // point for the rules below.
        if (objetivo->Obten_Estado_Boton(item_estado_, tipo, valor, visible, habilitado)) return true;
    }
    const int32_t c = r.comanda;
    for (const TMarcaAjuste& m : kMarcas) {
        if (m.comanda != c) continue;
        const int v = Numero(m.seccion, m.clave);
        // For example, 216 is checked only when CenterMode_MovingMap is 3, while 107 has -1 and is
        // checked for 1, 2 or any other value but 0.
        Marca(tipo, valor, m.igual < 0 ? v != 0 : v == m.igual);
        // The return below skips the switch, so this extra condition of 710 has to be applied
        // here.
        if (c == 710) habilitado = visor_.Ejecuta_Consulta_Estado(TVisor_Orvandal_Comun::TConsultaEstado::kHayTracks);
        return true;
    }
    if (EstaEnViewerCommandState(kOcultos, c)) {
        // Only visibility changes; the enabled state stays true, so it must not be read as a sign
        // that the command is offered.
        visible = false;
        return true;
    }
    if (EstaEnViewerCommandState(kTransferencias, c)) {
        bool hay = false;
        const bool puede = visor_.Protocolo_Principal_Puede(c, hay);
        // The protocol's answer counts only when there is one; otherwise the command stays
        // visible.
        if (hay) visible = puede;
        return true;
    }
    if (c >= 510 && c <= 519) {
        // The ten numbers map to positions 0 to 9 of the recent list: 513 asks for position 3.
        visible = Config().RecentFiles.Recent.ItemVisible(c - 510);
        return true;
    }
    switch (c) {
    case COMANDA_ACERCAR:
        // The readiness test comes first, so the zoom limit is not asked while the view is not
        // ready.
        habilitado = lista && visor_.PuedeAcercar();
        break;
    case COMANDA_ALEJAR:
        habilitado = lista && visor_.PuedeAlejar();
        break;
    case COMANDA_HERRAMIENTA_ZOOM:
    case COMANDA_HERRAMIENTA_PAN:
    case COMANDA_HERRAMIENTA_GIRO:
        // The pointer mode holds one number, so at most one of the three is checked: mode 2 checks
        // only the pan tool.
        Marca(tipo, valor,
              visor_.ModoPuntero() == (c == COMANDA_HERRAMIENTA_ZOOM  ? 1
                                       : c == COMANDA_HERRAMIENTA_PAN ? 2
                                                                      : 5));
        habilitado = lista;
        break;
    case COMANDA_GIRAR_VISTA:
        // Checked in every pointer mode but the pan tool's, so it can be checked together with the
        // zoom or turn tool.
        Marca(tipo, valor, visor_.ModoPuntero() != 2);
        habilitado = lista;
        break;
    case COMANDA_VER_TODO: {
        habilitado = lista;
        tipo = 2;
        const int n = r.argumento.atoi();
        static const char* const kClaves[] = {"Centrar_Tracks", "Centrar_Waypoints", "Centrar_Mapas",
                                              "Centrar_Relieves"};
        // A positive argument picks one of the four settings: "3" reads Centrar_Mapas, at index 2.
        // Above 4 the kind is still 1 but the value stays 0, which keeps the index inside the
        // array. Without a positive number the kind stays 2.
        if (n > 0) {
            tipo = 1;
            if (n <= 4) valor = Numero("Vistas", kClaves[n - 1]) != 0 ? 1 : 0;
        }
        break;
    }
    case COMANDA_MOSTRAR_MAPAS_CONMUTA:
        // The check is the reverse of the setting: it shows when Show_All_Maps is 0 or missing.
        Marca(tipo, valor, Numero("Mapa", "Show_All_Maps") == 0);
        break;
    case COMANDA_RECUADROS_MAPAS_VISIBLE:
        visible = Numero("Mapa", "Pintar_RecuadrosMapas") != 0;
        break;
    case COMANDA_ANT_PLUS:
        visible = Numero("General", "IsANTPlus") != 0;
        break;
    case COMANDA_MAPA_GENERAL:
    case COMANDA_GIRAR_MAPA:
    case COMANDA_CAPTURA_PANTALLA:
    case COMANDA_ZOOM_200:
    case COMANDA_ZOOM_100:
    case COMANDA_ZOOM_50:
    case COMANDA_ZOOM_25:
    case COMANDA_ZOOM_75:
    case COMANDA_CARPETA_MAPAS:
    case COMANDA_ABRIR_MAPA_INDICE:
    case COMANDA_BUSCAR_MAPAS:
    case COMANDA_MAPA_AUTOMATICO:
    case COMANDA_TODOS_MAPAS_AQUI:
    case COMANDA_NUEVA_RUTA:
        habilitado = lista;
        break;
    case COMANDA_VISTA_3D_2:
    case COMANDA_VISTA_3D:
        Marca(tipo, valor, visor_.ModoVista() != 0);
        habilitado = visor_.EstadoWinMapa() != 25;
        break;
    case COMANDA_MODO_NOCTURNO:
        Marca(tipo, valor, Numero("Windows", "Vision_Nocturna") != 0);
        // While the automatic setting is on, the manual switch is hidden, though its check is
        // still worked out.
        visible = Numero("Windows", "Vision_Nocturna__Auto") == 0;
        break;
    case COMANDA_CURSOR_TECLAS:
        Marca(tipo, valor, visor_.CursorMapaVisible());
        habilitado = lista;
        break;
    case COMANDA_PULSACION_LARGA:
        Marca(tipo, valor, visor_.PeticionRedibujado());
        break;
    case COMANDA_CUADRICULA_MAPA:
        visible = habilitado = false;
        break;
    case COMANDA_BUSCAR_3D:
    case COMANDA_PANORAMA_FUERA:
        visible = habilitado = visor_.ModoVista() != 0;
        break;
    case COMANDA_ESPACIO_TRABAJO_504:
    case COMANDA_GUARDAR_ESPACIO_TRABAJO:
        habilitado = lista && visor_.ModoVista() == 0;
        break;
    case COMANDA_INCLINA_MENOS:
    case COMANDA_INCLINA_MAS:
        // Kind 1 with the value left at 0: these two never show a check from this rule.
        tipo = 1;
        habilitado = visor_.ModoVista() != 0;
        break;
    case COMANDA_SOMBREADO:
        Marca(tipo, valor, Numero("3D", "Shading") != 0);
        // This needs view mode 2 exactly, while the tilt commands above accept any mode other than
        // 0.
        habilitado = visor_.ModoVista() == 2;
        break;
    case COMANDA_PROPORCION_Z: {
        visible = visor_.ModoVista() == 2;
        tipo = 2;
        if (!r.argumento.IsEmpty()) {
            DString z;
            Config().GetValorStr("3D", "Z_Proportion", z);
            // Both numbers are cut to one decimal before comparing, so small differences in the
            // stored text do not lose the check: 1.55 and 1.5 both give 15 and match, 1.6 gives 16
            // and does not.
            Marca(tipo, valor,
                  int(std::trunc(std::atof(r.argumento.c_str()) * 10)) == int(std::trunc(std::atof(z.c_str()) * 10)));
        }
        break;
    }
    case COMANDA_ENVIAR_FECHA_GPS:
        visible = Modo_Prototipo();
        break;
    case COMANDA_SELECCION_ZONA:
        Marca(tipo, valor, visor_.EstadoWinMapa() == 18);
        habilitado = lista;
        break;
    case COMANDA_REGISTRO_TRACK:
        // GravarTrack_MovingMap has three values in these rules: 1 while recording, -1 while
        // paused and 0 when stopped.
        Marca(tipo, valor, Es("TiempoReal", "GravarTrack_MovingMap", 1));
        habilitado = visor_.Ejecuta_Consulta_Estado(TVisor_Orvandal_Comun::TConsultaEstado::kFlotaActiva);
        break;
    case COMANDA_TRACKLOG_GRABAR:
        valor = Es("TiempoReal", "GravarTrack_MovingMap", 1) ? 1 : 0;
        // Recording can be started from the paused or stopped state, but not while it already
        // runs. The kind stays 0 here and in the next two cases; only the value tells the state.
        habilitado = visor_.Ejecuta_Consulta_Estado(TVisor_Orvandal_Comun::TConsultaEstado::kFlotaActiva) && !valor;
        break;
    case COMANDA_TRACKLOG_PAUSAR:
        valor = Es("TiempoReal", "GravarTrack_MovingMap", -1) ? 1 : 0;
        break;
    case COMANDA_TRACKLOG_PARAR: {
        const bool navegando = visor_.MovilActualNavega();
        const bool parado = Es("TiempoReal", "GravarTrack_MovingMap", 0);
        valor = parado && !navegando ? 1 : 0;
        // Stop also serves a navigation. With recording at 0 and the mobile navigating, the value
        // is 0 and the command is enabled; once the navigation ends, the value is 1 and it is
        // disabled.
        habilitado = visor_.Ejecuta_Consulta_Estado(TVisor_Orvandal_Comun::TConsultaEstado::kFlotaActiva) &&
                     (navegando || !parado);
        break;
    }
    case COMANDA_PARAR_REPRODUCCION: {
        // The replay's stop: offered while a replay runs; it ends a navigation too.
        const TDatos_Orvandal* datos = visor_.Datos();
        visible = datos != nullptr && datos->replay.elemento != nullptr;
        // The replay decides only whether the command is shown; loaded tracks or a running
        // navigation decide whether it is enabled.
        habilitado = visor_.Ejecuta_Consulta_Estado(TVisor_Orvandal_Comun::TConsultaEstado::kHayTracks) ||
                     visor_.MovilActualNavega();
        break;
    }
    case COMANDA_PUNTO_SIGUIENTE:
    case COMANDA_PUNTO_ANTERIOR: {
        TNavegacionMoviles* nav = NavegacionMoviles();
        TElementoGPS* movil = visor_.Datos() != nullptr ? visor_.Datos()->Flota().MovilActual() : nullptr;
        // The null tests must stay ahead of the calls that use nav and movil. The direction is 1
        // for the next point and -1 for the previous one, so at an end of the route one command
        // can go while the other stays.
        visible = habilitado = nav != nullptr && movil != nullptr && nav->Navegando(movil) &&
                               nav->PuedeSaltar(movil, c == COMANDA_PUNTO_SIGUIENTE ? 1 : -1);
        break;
    }
    case COMANDA_PAGINA_CONTROL:
        // In the main menu this entry and COMANDA_MENU_NAVEGAR take turns: this one shows while
        // recording runs or is paused, the other when it is stopped. With any other argument both
        // stay visible.
        if (std::strcmp(r.argumento.c_str(), "mainmenu") == 0) visible = !Es("TiempoReal", "GravarTrack_MovingMap", 0);
        break;
    case COMANDA_MENU_NAVEGAR:
        if (std::strcmp(r.argumento.c_str(), "mainmenu") == 0) visible = Es("TiempoReal", "GravarTrack_MovingMap", 0);
        break;
    case COMANDA_ANILLO_VARIABLE:
    case COMANDA_ANILLO_FIJO:
    case COMANDA_VECTORES_VELOCIDAD:
    case COMANDA_LINEA_ELASTICA: {
        static const char* const kClaves[] = {"Usar_Anillo_Variable2", "Usar_Anillo_Fijo2",
                                              "Mostrar_Vectores_Vel_Accel", "Elastic_Line"};
        // The index must follow the order of kClaves; a command added to one needs its place in
        // the other.
        const int i = c == COMANDA_ANILLO_VARIABLE      ? 0
                      : c == COMANDA_ANILLO_FIJO        ? 1
                      : c == COMANDA_VECTORES_VELOCIDAD ? 2
                                                        : 3;
        Marca(tipo, valor, Numero("TiempoReal", kClaves[i]) != 0);
        habilitado = visor_.Ejecuta_Consulta_Estado(TVisor_Orvandal_Comun::TConsultaEstado::kFlotaActiva);
        break;
    }
    case COMANDA_NAVEGACION:
        Marca(tipo, valor, true);
        break;
    case COMANDA_LOG_NMEA:
        Marca(tipo, valor, Config().log_nmea.load());
        break;
    case COMANDA_DONDE_ESTOY:
    case COMANDA_PARAR_REGISTRO_TRACK:
        habilitado = visor_.Ejecuta_Consulta_Estado(TVisor_Orvandal_Comun::TConsultaEstado::kFlotaActiva);
        break;
    case COMANDA_EVITAR_AUTOPISTAS:
    case COMANDA_EVITAR_PEAJES:
    case COMANDA_RUTA_CARRETERA: {
        // The setting is a set of bits, so several checks can show together: 18 is 0x12, which
        // checks the toll and road commands but not the motorway one.
        const int bit = c == COMANDA_EVITAR_AUTOPISTAS ? 0x1 : c == COMANDA_EVITAR_PEAJES ? 0x2 : 0x10;
        Marca(tipo, valor, (Numero("Rutas", "Params_Shortest_Route") & bit) != 0);
        if (c == COMANDA_EVITAR_AUTOPISTAS) visible = Numero("TiempoReal", "Modo_Emergencia") == 0;
        break;
    }
    case COMANDA_VEHICULO_1_MODO_1:
    case COMANDA_VEHICULO_2_MODO_1:
    case COMANDA_VEHICULO_0_MODO_1:
    case COMANDA_VEHICULO_1_MODO_0:
    case COMANDA_VEHICULO_2_MODO_0:
    case COMANDA_VEHICULO_0_MODO_0: {
        const int vehiculo = (c == COMANDA_VEHICULO_1_MODO_1 || c == COMANDA_VEHICULO_1_MODO_0)   ? 1
                             : (c == COMANDA_VEHICULO_2_MODO_1 || c == COMANDA_VEHICULO_2_MODO_0) ? 2
                                                                                                  : 0;
        // This relies on the command numbers: those of mode 1 must not exceed
        // COMANDA_VEHICULO_0_MODO_1 and those of mode 0 must lie above it. Renumbering them would
        // swap the modes without an error.
        const int modo = c <= COMANDA_VEHICULO_0_MODO_1 ? 1 : 0;
        Marca(tipo, valor, Es("TiempoReal", "Vehicle_Type", vehiculo) && Es("TiempoReal", "OffRoadOnRoadMode2", modo));
        break;
    }
    case COMANDA_BUSCAR_TRAFICO_AHORA:
        // The opposite of command 2540, which is checked when the same setting is not 0.
        Marca(tipo, valor, Numero("TiempoReal", "AutoSearch_TMC") == 0);
        break;
    case COMANDA_MOSTRAR_AMIGOS:
        Marca(tipo, valor, false);
        break;
    case COMANDA_CONMUTA_AJUSTE: {
        tipo = 1;
        // The argument reads "section|key" or "section|key|value". It is split in a copy, so the
        // command keeps its text.
        DString a(r.argumento);
        VectorS<DString> partes;
        a.Separa_En_Palabras("|", partes, -1, true);
        DString texto;
        // With fewer than two parts or an unbound setting, the item stays kind 1 with value 0.
        if (partes.Count() < 2 || !Config().GetValorStr(partes[0]->c_str(), partes[1]->c_str(), texto)) break;
        // With three parts the texts must be identical: "TiempoReal|Vehicle_Type|3" is checked for
        // "3" but not for "03". With two parts the value is the setting's number itself, so it may
        // be other than 0 or 1.
        valor = partes.Count() > 2 ? (std::strcmp(texto.c_str(), partes[2]->c_str()) == 0 ? 1 : 0) : texto.atoi();
        break;
    }
    case COMANDA_COLOREAR_TRACK:
        habilitado = visor_.Ejecuta_Consulta_Estado(TVisor_Orvandal_Comun::TConsultaEstado::kHayTracks);
        tipo = 1;
        // With an argument, the check marks that one field; without, it tells whether any
        // colouring is on, -1 meaning none. If Colorear is 4, "4" and the empty argument are
        // checked and "5" is not.
        valor = !r.argumento.IsEmpty() ? (r.argumento.atoi() == Numero("Campos", "Colorear") ? 1 : 0)
                                       : (Numero("Campos", "Colorear") != -1 ? 1 : 0);
        break;
    case COMANDA_MODO_TRAMOS:
        Marca(tipo, valor, r.argumento.atoi() == Numero("Tracks", "TrackLegMode2"));
        break;
    case COMANDA_PARTIR_TRACK:
    case COMANDA_BORRAR_TRAMO:
    case COMANDA_GUARDAR_TRAMO:
    case COMANDA_ESTADISTICAS_VUELTA:
    case COMANDA_TRAMOS_790:
    case COMANDA_TRAMOS_791:
    case COMANDA_TRAMOS_792:
    case COMANDA_TRAMOS_793:
    case COMANDA_TRAMOS_797:
        // These commands are available only in leg mode 0, which is also what a missing setting
        // gives.
        habilitado = Numero("Tracks", "TrackLegMode2") == 0;
        break;
    case COMANDA_RECALCULAR_NAVEGACION:
        // The end of the point editing: offered only while a route's points are being edited.
        visible = visor_.Navegando_Ruta_Vista();
        break;
    case COMANDA_GUARDAR_FICHEROS:
    case COMANDA_CERRAR_TODO:
        habilitado = !visor_.DatosVacios(0);
        break;
    case COMANDA_CERRAR_TODOS_TRACKS:
        habilitado = visor_.Ejecuta_Consulta_Estado(TVisor_Orvandal_Comun::TConsultaEstado::kHayTracks);
        break;
    case COMANDA_ORDENAR_LISTA:
        tipo = 1;
        // Without a target or a field name there is no order to ask about, and the check stays
        // off.
        if (objetivo != nullptr && !r.argumento.IsEmpty())
            valor = visor_.OrdenadoPor(objetivo, r.argumento.c_str()) ? 1 : 0;
        break;
    case COMANDA_INDICE_MAPAS:
    case COMANDA_BUSQUEDA_MAPA:
    case COMANDA_MAPA_REAL_389:
        // Both conditions are needed: maps loaded in the data set and a target that is not locked.
        // The relief commands below ask only for the second.
        habilitado = visor_.Ejecuta_Consulta_Estado(TVisor_Orvandal_Comun::TConsultaEstado::kMapaReal) && libre;
        break;
    case COMANDA_CAPAS_RELIEVE:
    case COMANDA_PERFIL_RELIEVE:
    case COMANDA_AJUSTES_RELIEVE:
        habilitado = libre;
        break;
    default:
        // The rules that read the fleet, the maps, the waypoint files and the replay belong to their parts.
        visor_.Ejecuta_Estado_Grupo(r, tipo, valor, visible, habilitado);
        break;
    }
    return true;
}

// Without a data set each question is answered false, so the commands that depend on it alone are
// disabled rather than reading through a null pointer.
bool TVisor_Orvandal_Comun::Ejecuta_Consulta_Estado(TConsultaEstado consulta) const {
    const TDatos_Orvandal* datos = Datos();
    if (datos == nullptr) return false;
    switch (consulta) {
    case TConsultaEstado::kFlotaActiva:
        return datos->Flota().EsActivo();
    case TConsultaEstado::kHayTracks:
        return datos->Tracks().Count() > 0;
    case TConsultaEstado::kMapaReal:
        return !datos->Mapas().SinMapas();
    }
    // Reached only by a value without a case above; a question added to TConsultaEstado answers
    // false until it gets one.
    return false;
}

// This body changes nothing, so a command that reaches it keeps the state it had: by default
// shown, enabled and without a check.
void TVisor_Orvandal_Comun::Ejecuta_Estado_Grupo(const TCommandOrvandaladv& /*comanda*/, int& /*tipo*/, int& /*valor*/,
                                                 bool& /*visible*/, bool& /*habilitado*/) {}
