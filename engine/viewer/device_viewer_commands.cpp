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
constexpr int32_t kPropiasGeneral[] = {
    106,  140,  141,  143,  148,  149,  156,  164,  167,  168,  169,  170,  171,  172,  177,  178,  179,
    181,  185,  186,  189,  190,  191,  192,  201,  207,  227,  229,  230,  232,  234,  242,  247,  258,
    275,  295,  312,  313,  340,  342,  343,  344,  345,  350,  351,  364,  365,  395,  402,  408,  450,
    501,  503,  553,  554,  561,  563,  564,  677,  682,  803,  805,  808,  809,  1011, 1013, 1511, 1512,
    1513, 1514, 1515, 1903, 1904, 1905, 2354, 2356, 2425, 2444, 2461, 2469, 2472, 2473, 2480, 2485, 2487,
    2509, 2516, 2517, 2518, 2520, 2521, 2613, 2630, 3203, 3204, 3219, 3220, 3221};
// Accepted without effect (the first three never reach the common viewer either).
constexpr int32_t kSinEfecto[] = {170, 247, 677, 164, 167, 168, 171,  172,  181,  230,  232,
                                  365, 408, 501, 561, 563, 808, 1013, 2509, 2520, 2630, 3220};
// The device viewer's element commands.
constexpr int32_t kPropiasElemento[] = {354, 390, 408, 456, 650, 653, 757, 760, 762, 853, 856, 868, 870, 1906, 2214};
constexpr int32_t kSinEfectoElemento[] = {354, 851};

template <size_t N> bool EstaEn(const int32_t (&lista)[N], int32_t c) {
    return std::find(std::begin(lista), std::end(lista), c) != std::end(lista);
}

// Map window states of 275, 1903, 1904 and the drag state of 1905.
constexpr int kEstadoNormal = 0;
constexpr int kEstadoArrastre = 21;

} // namespace

bool TVisor_OrvandalDuvari::Ejecuta_Comanda(TCommandOrvandaladv& r) {
    if (r.comanda != COMANDA_VERIFICAR_ALMACENAMIENTO) {
        DString linea("command:");
        linea << int(r.comanda);
        RegistraComun(linea.c_str(), true);
    }
    MarcaComanda();
    try {
        if (!EstaEn(kPropiasGeneral, r.comanda)) return TVisor_Orvandal_Comun::Ejecuta_Comanda(r);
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
            SetEstado(19);
            break;
        case COMANDA_ESTADO_NORMAL:
            SetEstado(kEstadoNormal);
            break;
        case COMANDA_SELECCION_ZONA:
            SetEstado(18);
            break;
        case COMANDA_ARRASTRAR_OBJETOS:
            // Written directly: the base's store, not an override's SetEstado.
            TVisor_Orvandal_Comun::SetEstado(EstadoWinMapa() == kEstadoArrastre ? kEstadoNormal : kEstadoArrastre);
            break;
        case COMANDA_MOSTRAR_MAPAS_CONMUTA:
        case COMANDA_MOSTRAR_MAPAS_SI:
        case COMANDA_MOSTRAR_MAPAS_NO: {
            DString t;
            Config().GetValorStr("Mapa", "Show_All_Maps", t);
            const bool v =
                r.comanda == COMANDA_MOSTRAR_MAPAS_CONMUTA ? t.atoi() == 0 : r.comanda == COMANDA_MOSTRAR_MAPAS_SI;
            Config().SetValorStr("Mapa", "Show_All_Maps", v ? "1" : "0");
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
            Ejecuta_Grupo_Comanda(TGrupoComanda::kVisor, r);
            break;
        }
        return true;
    } catch (...) {
        DString linea("UEx: EC-");
        linea << int(r.comanda) << " params: " << r.argumento.c_str() << "\n";
        RegistraComun(linea.c_str(), true);
        throw;
    }
}

bool TVisor_OrvandalDuvari::Ejecuta_Comanda_Elemento(TCommandOrvandaladv& r) {
    MarcaComanda();
    try {
        bool hecho = true;
        if (!EstaEn(kPropiasElemento, r.comanda) && !EstaEn(kSinEfectoElemento, r.comanda))
            hecho = TVisor_Orvandal_Comun::Ejecuta_Comanda_Elemento(r);
        else if (!EstaEn(kSinEfectoElemento, r.comanda))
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
