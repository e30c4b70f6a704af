// The common viewer's held buttons (TRepeticionVisor, repeating_commands.h) and small map-view operations
// (viewer.h): the repetition of a command while its button is held, the test whether an element sits at the
// view centre and the request for a list page. User-interface thread.
#include <cmath>

#include "base/time_values.h"
#include "geodesy/rect_coord.h"
#include "viewer/map_view_context.h"
#include "viewer/repeating_commands.h"
#include "viewer/viewer.h"

namespace {

// A camera target is plausible within these many degrees of longitude and latitude.
constexpr double kLongitudPlausible = 200.0;
constexpr double kLatitudPlausible = 92.0;
// Squared screen distances (px²) up to this count as centred.
constexpr int64_t kDistanciaCentrada2 = 2;
// Repetitions closer than this (ms) do not run the command.
constexpr uint32_t kRepeticionMinimaMs = 1;
// The list page kinds a caller's -1 stands for: mode 2 and the rest.
constexpr int kTipoListaModo2 = 136, kTipoListaOtro = 131;
constexpr int kModoListaVueltas = 2;

} // namespace

void TRepeticionVisor::StartComandaRepetitiva(int comanda, int32_t dato) {
    const uint32_t ahora = GetTickCountAdv();
    if (comanda == -1) {
        if (repetida_.comanda != -1 && ahora - tick_pulsacion_ < kPulsacionCortaMs) {
            TCommandOrvandaladv una = repetida_;
            una.valor_numero = -1.0f;
            visor_.Ejecuta_Comanda_Elemento(una);
        }
        repetida_.comanda = -1;
        return;
    }
    repetida_ = TCommandOrvandaladv(comanda, nullptr, nullptr);
    repetida_.reservado = dato;
    repetida_.valor_numero = 0.0f;
    tick_pulsacion_ = ahora;
    tick_repeticion_ = ahora;
    visor_.EnciendeCPU100();
    visor_.Para_Animacion();
}

void TRepeticionVisor::Repite_Comanda() {
    if (repetida_.comanda == -1) return;
    const uint32_t ahora = GetTickCountAdv();
    const uint32_t transcurrido = ahora - tick_repeticion_;
    tick_repeticion_ = ahora;
    TCommandOrvandaladv paso = repetida_;
    paso.valor_numero = float(transcurrido);
    if (paso.reservado != 0) {
        visor_.continuacion_repetida.value2 = paso.comanda;
        visor_.continuacion_repetida.value3 = intptr_t(transcurrido);
        visor_.continuacion_repetida.Dispara(paso.reservado);
    } else if (transcurrido > kRepeticionMinimaMs) {
        visor_.Ejecuta_Comanda_Elemento(paso);
    }
}

bool TVisor_Orvandal_Comun::isObjectCentered(TElementoGPS* elemento) {
    IDC_Orvandal* dc = ContextoMapa();
    if (elemento == nullptr || dc == nullptr) return false;
    TRectCoord extension;
    TPuntoCoord centro;
    if (!elemento->Incre_Extremos(extension) || !extension.Rellenado() || !extension.Centro(centro)) return false;
    const TPuntoCoord objetivo = dc->GetTargetGeo();
    if (!objetivo.Rellenado() || !(std::fabs(objetivo.Longitud()) <= kLongitudPlausible) ||
        !(std::fabs(objetivo.Latitud()) <= kLatitudPlausible))
        return false;
    TPointIG a, b;
    if (!dc->GeoToScreen(centro, a) || !dc->GeoToScreen(objetivo, b)) return false;
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy > kDistanciaCentrada2;
}

bool TVisor_Orvandal_Comun::Muestra_Lista(TElementoGPS* elemento, const char* titulo, int modo, int tipo,
                                          TFuncEvent* continuacion) {
    auto& cb = Callbacks().listas;
    if (!cb) return false;
    if (tipo == -1) tipo = modo == kModoListaVueltas ? kTipoListaModo2 : kTipoListaOtro;
    cb.funcion(cb.app, elemento, tipo, nullptr, MENU_EN_LISTA, titulo, continuacion);
    return true;
}
