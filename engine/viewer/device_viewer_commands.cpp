// The device viewer's command dispatch (device_viewer.h): every command that reaches the device viewer
// is logged (but 676) and stamped, the device's own commands run here and the rest go to the common
// viewer's executors (viewer_commands.cpp). An exception is logged with the command and passed on.
#include <algorithm>
#include <iterator>

#include "base/program_log.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"

namespace {

// The commands the device viewer handles itself in Ejecuta_Comanda, by number.
// clang-format off
constexpr int32_t kPropiasGeneral[] = {
    COMANDA_VER_TODO, COMANDA_CARPETA_MAPAS, COMANDA_PANTALLA_ENCENDIDA, COMANDA_PULSACION_LARGA,
    COMANDA_GEOCODIFICA_DIRECCION, COMANDA_BUSCA_CALLE, COMANDA_FOTOS_AMIGOS_3, COMANDA_REFRESCAR_BRILLO,
    COMANDA_HW_BATERIA, COMANDA_HW_RETROILUMINACION, COMANDA_APLICAR_TEMA, COMANDA_DEVICE_170, COMANDA_DEVICE_171,
    COMANDA_DEVICE_172, COMANDA_LISTA_FICHEROS_BALIZAS, COMANDA_LISTA_RUTAS, COMANDA_LISTA_TRACKS,
    COMANDA_ACELERACION_PAN, COMANDA_CASA_EN_MAPA, COMANDA_MIS_DESTINOS, COMANDA_BUSCA_PDI_NOMBRE,
    COMANDA_BUSCAR_3D, COMANDA_PANORAMA_FUERA, COMANDA_GIRAR_VISTA, COMANDA_CONECTAR_GPS, COMANDA_BALIZA_EN_MOVIL,
    COMANDA_IR_A_BALIZA, COMANDA_BALIZA_EN_GPS, COMANDA_EDITOR_PAGINAS_DATOS, COMANDA_PAGINA_SATELITES,
    COMANDA_CAMPO_ALARMA, COMANDA_CONMUTA_MOVIL_PROPIO, COMANDA_CENTRAR_MOVIL, COMANDA_CANALES_BROADCAST,
    COMANDA_PUNTO_EN_MAPA, COMANDA_CONMUTA_MOVILES, COMANDA_LISTA_CAPAS_POLILINEA, COMANDA_LISTA_CAPAS_313,
    COMANDA_PROPIEDADES_MAPAS, COMANDA_LISTA_MAPAS, COMANDA_MOSTRAR_MAPAS_CONMUTA, COMANDA_MOSTRAR_MAPAS_SI,
    COMANDA_MOSTRAR_MAPAS_NO, COMANDA_LISTA_CAPAS_350, COMANDA_MAPA_EN_PUNTO, COMANDA_RECARGAR_MAPAS,
    COMANDA_BUSQUEDA_MAPA, COMANDA_RECARGAR_MAPAS_VISTA, COMANDA_ABRIR_FICHERO_402, COMANDA_BALIZA_POR_DIRECCION,
    COMANDA_BALIZA_EN_PUNTO_PULSADO, COMANDA_OPCIONES, COMANDA_CERRAR_TODO, COMANDA_AVISO_PRUEBA,
    COMANDA_ABRIR_FICHERO, COMANDA_CAMPO_AJUSTE, COMANDA_EXT2, COMANDA_MINIMIZAR, COMANDA_REINICIAR,
    COMANDA_DATOS_REMOTOS, COMANDA_ABRIR_RUTAS, COMANDA_RECALCULAR_NAVEGACION, COMANDA_SIMULAR_CONDUCCION,
    COMANDA_NUEVA_RUTA, COMANDA_CONECTAR_GPS_2, COMANDA_AJUSTES_GPS, COMANDA_DEMO_TODOTERRENO,
    COMANDA_CERRAR_PAGINAS, COMANDA_DEMO_CARRETERA, COMANDA_IDIOMA, COMANDA_DEMO_TODOTERRENO_2,
    COMANDA_ESTADO_NORMAL, COMANDA_SELECCION_ZONA, COMANDA_ARRASTRAR_OBJETOS, COMANDA_FOTOS_AMIGOS_1,
    COMANDA_FOTOS_AMIGOS_2, COMANDA_SIN_THREAD_ARRANQUE, COMANDA_MOVIL_SEGUNDO_GPS, COMANDA_PRUEBA_RED_VIARIA,
    COMANDA_IR_A_GEOCACHE, COMANDA_MOSTRAR_CAMPO, COMANDA_CAMPOS_DESTINO, COMANDA_NAVEGAR_OBJETIVO,
    COMANDA_TRACKBACK, COMANDA_VOLVER_AL_INICIO, COMANDA_DEVICE_2509, COMANDA_CAMPO_DISTANCIA,
    COMANDA_CAMPO_DISTANCIA_TOTAL1, COMANDA_CAMPO_DISTANCIA_TOTAL2, COMANDA_ENVIAR_SMS,
    COMANDA_PROPIEDADES_EN_PUNTERO, COMANDA_PARAR_TIEMPO_REAL, COMANDA_LISTA_CLAVES, COMANDA_MOSTRAR_AMIGOS,
    COMANDA_LISTA_AMIGOS, COMANDA_TOKEN_PUSH, COMANDA_DEVICE_3220, COMANDA_NOTIFICACION_AMIGO};
// Accepted without effect (the first three never reach the common viewer either).
constexpr int32_t kSinEfecto[] = {
    COMANDA_DEVICE_170, COMANDA_CENTRAR_MOVIL, COMANDA_REINICIAR, COMANDA_REFRESCAR_BRILLO, COMANDA_HW_BATERIA,
    COMANDA_HW_RETROILUMINACION, COMANDA_DEVICE_171, COMANDA_DEVICE_172, COMANDA_ACELERACION_PAN,
    COMANDA_EDITOR_PAGINAS_DATOS, COMANDA_PAGINA_SATELITES, COMANDA_BUSQUEDA_MAPA, COMANDA_BALIZA_POR_DIRECCION,
    COMANDA_OPCIONES, COMANDA_CAMPO_AJUSTE, COMANDA_EXT2, COMANDA_SIMULAR_CONDUCCION, COMANDA_AJUSTES_GPS,
    COMANDA_DEVICE_2509, COMANDA_ENVIAR_SMS, COMANDA_LISTA_CLAVES, COMANDA_DEVICE_3220};
// The device viewer's element commands.
constexpr int32_t kPropiasElemento[] = {
    COMANDA_PROPIEDADES_MAPA, COMANDA_CAPAS_MAPA, COMANDA_BALIZA_POR_DIRECCION, COMANDA_BALIZA_A_RUTA,
    COMANDA_CERRAR_RELIEVE, COMANDA_PROPIEDADES_RELIEVE, COMANDA_ENVIAR_A_PC, COMANDA_PERFIL_TRACK,
    COMANDA_EDITAR_TRACK, COMANDA_NAVEGAR_RUTA, COMANDA_INSERTAR_PUNTO_RUTA, COMANDA_RUTA_DESDE_PUNTO,
    COMANDA_RUTA_DEL_ELEMENTO, COMANDA_COPIAR_TEXTO, COMANDA_PEDIR_TEXTO_ELEMENTO};
// These numbers must be listed here even when kPropiasElemento lacks them, as with
// COMANDA_PROPIEDADES_RUTA: a number in neither table goes to the common viewer.
// COMANDA_PROPIEDADES_MAPA is in both tables, and the entry here wins.
constexpr int32_t kSinEfectoElemento[] = {
    COMANDA_PROPIEDADES_MAPA, COMANDA_PROPIEDADES_RUTA};
// clang-format on

template <size_t N> bool EstaEn(const int32_t (&lista)[N], int32_t c) {
    // A plain linear search, with the length deduced from the array, so the tables can grow in any
    // order without a count or a sort to keep up.
    return std::find(std::begin(lista), std::end(lista), c) != std::end(lista);
}

// Map window states of 275, 1903, 1904 and the drag state of 1905.
constexpr int kEstadoNormal = 0;
// Both the target and the test of COMANDA_ARRASTRAR_OBJETOS, which leaves this state when it is
// already set.
constexpr int kEstadoArrastre = 21;

} // namespace

// Sorts the command by number through the two tables above. A number outside kPropiasGeneral
// returns whatever the common viewer answers; one inside it returns true however its handler
// fared, so true means the number belongs to the device viewer, not that something was done.
bool TVisor_OrvandalDuvari::Ejecuta_Comanda(TCommandOrvandaladv& r) {
    // Logged before the command runs, so the number is on record even if the handler never
    // returns.
    if (r.comanda != COMANDA_VERIFICAR_ALMACENAMIENTO) {
        DString linea("command:");
        linea << int(r.comanda);
        RegistraComun(linea.c_str(), true);
    }
    MarcaComanda();
    try {
        // This test comes before the switch, so a new case below is reached only if its number is
        // also added to kPropiasGeneral.
        if (!EstaEn(kPropiasGeneral, r.comanda)) return TVisor_Orvandal_Comun::Ejecuta_Comanda(r);
        // Numbers listed in both tables stop here and never reach the switch or the device
        // executor. COMANDA_BALIZA_POR_DIRECCION, for example, does nothing by this route, yet it
        // asks for an address when it arrives through Ejecuta_Comanda_Elemento.
        if (EstaEn(kSinEfecto, r.comanda)) return true;
        switch (r.comanda) {
        case COMANDA_PULSACION_LARGA:
            SetPeticionRedibujado(true);
            Actu_Checks();
            break;
        case COMANDA_APLICAR_TEMA:
            CambiaTemaUI(r.argumento.c_str());
            break;
        case COMANDA_PUNTO_EN_MAPA:
            SetEstado(kEstadoBuscaDireccion);
            break;
        case COMANDA_ESTADO_NORMAL:
            SetEstado(kEstadoNormal);
            break;
        case COMANDA_SELECCION_ZONA:
            SetEstado(18);
            break;
        // A toggle: state 21 goes back to 0, and every other state, the 18 of
        // COMANDA_SELECCION_ZONA included, goes to 21.
        case COMANDA_ARRASTRAR_OBJETOS:
            // Written directly: the base's store, not an override's SetEstado.
            TVisor_Orvandal_Comun::SetEstado(EstadoWinMapa() == kEstadoArrastre ? kEstadoNormal : kEstadoArrastre);
            break;
        case COMANDA_MOSTRAR_MAPAS_CONMUTA:
        case COMANDA_MOSTRAR_MAPAS_SI:
        case COMANDA_MOSTRAR_MAPAS_NO: {
            // The stored text matters only to the toggle: "1" reads as 1, so v is false and "0" is
            // written; "0" makes v true and writes "1". The other two commands set their value
            // whatever was stored.
            DString t;
            Config().GetValorStr("Mapa", "Show_All_Maps", t);
            const bool v =
                r.comanda == COMANDA_MOSTRAR_MAPAS_CONMUTA ? t.atoi() == 0 : r.comanda == COMANDA_MOSTRAR_MAPAS_SI;
            Config().SetValorStr("Mapa", "Show_All_Maps", v ? "1" : "0");
            // Comes after the write, so that anything reading the setting in response finds the
            // new value.
            Notifica(nullptr);
            break;
        }
        case COMANDA_CONECTAR_GPS:
        case COMANDA_CONECTAR_GPS_2:
            // The moving map on or off (the data set has no moving-map handler of its own).
            Set_MovingMap(-1, false);
            Actu_Checks();
            break;
        case COMANDA_SIN_THREAD_ARRANQUE:
            Config().SetValorStr("General", "ExecCommand_at_Start", "-1");
            break;
        case COMANDA_TRACKBACK:
            TrackBack();
            break;
        case COMANDA_NAVEGAR_OBJETIVO:
            Navega_Objetivo(r.argumento.c_str());
            break;
        case COMANDA_TOKEN_PUSH:
            Config().SetValorStr("GPRS", "GPRS_iOS_pushToken", r.argumento.c_str());
            break;
        default:
            // The device executor goes first and returns false for a number it has no case for,
            // unless the element's own executor takes it; only then does the viewer group run.
            // COMANDA_MAPA_EN_PUNTO, for example, has no case in either and ends in the group.
            if (!Ejecuta_Comanda_Dispositivo(r)) Ejecuta_Grupo_Comanda(TGrupoComanda::kVisor, r);
            break;
        }
        return true;
    } catch (...) {
        // Any exception type is caught, so only the number and the argument are logged, not the
        // cause. The prefix EC marks this method, ECO the element one.
        DString linea("UEx: EC-");
        linea << int(r.comanda) << " params: " << r.argumento.c_str() << "\n";
        RegistraComun(linea.c_str(), true);
        // The bare throw passes on the original exception object, so callers can still catch it by
        // its own type.
        throw;
    }
}

// Counterpart of Ejecuta_Comanda for commands about an element, with its own tables and no log
// line on entry. Only the common viewer's answer can make the result false; the device's own
// numbers and those without effect leave it true.
bool TVisor_OrvandalDuvari::Ejecuta_Comanda_Elemento(TCommandOrvandaladv& r) {
    MarcaComanda();
    try {
        bool hecho = true;
        // Both tables are checked so that a number without effect stays away from the common
        // viewer. The second test then drops it again, so it runs nothing, while the remaining own
        // numbers try the device executor and fall back to the viewer group.
        if (!EstaEn(kPropiasElemento, r.comanda) && !EstaEn(kSinEfectoElemento, r.comanda))
            hecho = TVisor_Orvandal_Comun::Ejecuta_Comanda_Elemento(r);
        else if (!EstaEn(kSinEfectoElemento, r.comanda) && !Ejecuta_Comanda_Dispositivo(r))
            Ejecuta_Grupo_Comanda(TGrupoComanda::kVisor, r);
        int tipo = 0, valor = 0;
        bool visible = true, habilitado = true;
        GetCommandState(r, tipo, valor, visible, habilitado);
        return hecho;
    } catch (...) {
        DString linea("UEx: ECO-");
        linea << int(r.comanda) << " params: " << r.argumento.c_str() << "\n";
        RegistraComun(linea.c_str(), true);
        throw;
    }
}
