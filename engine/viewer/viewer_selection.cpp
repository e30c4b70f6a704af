// The viewer's selection and focus (the selection part, TSeleccionVisor in viewer_selection.h): the selected
// element with its point, the pointed element under the finger with its sub-index pair, the focus point, the
// deletion of the current point and the check that no stale element is kept; and the viewer's own answers
// that read the element it follows and the data (the proximity centre, the bearing, the data-modified notice).
// User-interface thread only.
#include <cmath>

#include "base/program_log.h"
#include "model/dataset/data_set.h"
#include "model/dataset/data_set_neighbours.h"
#include "viewer/device_viewer.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"
#include "viewer/viewer_selection.h"

namespace {

// A selection's reaction may select again: that inner call is ignored.
bool g_seleccionando = false;

// The sub-index pair packed in 64 bits: the low word first, the high word second.
int64_t Empaqueta(int bajo, int alto) {
    return int64_t((uint64_t(uint32_t(alto)) << 32) | uint64_t(uint32_t(bajo)));
}

constexpr int64_t kMantienePar = -2;
constexpr const char* kTextoSeleccionadoMalo = "Objeto_Seleccionado : bad pointer ";
constexpr const char* kTextoSenyaladoMalo = "Objeto_Senyalado: bad pointer";
constexpr int kTipoWarning = 1;

} // namespace

void TSeleccionVisor::SetObjetoSeleccionado(TElementoGPS* elemento, int subindice, bool notifica) {
    if (g_seleccionando) return;
    struct TGuarda {
        TGuarda() { g_seleccionando = true; }
        ~TGuarda() { g_seleccionando = false; }
    } guarda;
    if (elemento == seleccionado_ && int64_t(subindice) == sub_seleccionado_) return;
    seleccionado_ = elemento;
    seleccionado_muerto_ = false;
    // An element without a parent is not made the viewer's child: it may outlive the viewer and would
    // then report its end to a viewer that is gone. Elements of the data reach the viewer through their
    // parents, which is how a dying selection is forgotten.
    if (elemento) tipo_seleccionado_ = elemento->Tipo_Obj();
    senyalado_ = nullptr;
    senyalado_muerto_ = false;
    sub_seleccionado_ = subindice;
    if (notifica) {
        visor_.Notifica_Objeto_Seleccionado();
        visor_.Repinta_Visor();
    }
}

void TSeleccionVisor::SetObjetoSenyalado(TElementoGPS* elemento, int sub1, int sub2) {
    senyalado_ = elemento;
    senyalado_sub_[0] = sub1;
    senyalado_sub_[1] = sub2;
    if (elemento) tipo_senyalado_ = elemento->Tipo_Obj();
    senyalado_muerto_ = false;
    visor_.Notifica_Objeto_Senyalado(elemento);
}

void TSeleccionVisor::SetObjetoSenyalado(TElementoGPS* elemento, int64_t subindice) {
    const int64_t par = subindice == kMantienePar ? Empaqueta(senyalado_sub_[0], senyalado_sub_[1]) : subindice;
    const int bajo = int(int32_t(uint32_t(uint64_t(par))));
    const int alto = int(int32_t(uint32_t(uint64_t(par) >> 32)));
    if (elemento == senyalado_ && bajo == senyalado_sub_[0] && alto == senyalado_sub_[1]) return;
    SetObjetoSenyalado(elemento, bajo, alto);
    visor_.Repinta_Visor();
}

bool TSeleccionVisor::SetFocus_Objeto_Coords(const TPointIG& punto, bool toque) {
    int64_t sub = -1;
    TElementoGPS* e = visor_.Busca_Elemento_Punto(punto, sub, toque);
    if (!e) sub = -1;
    const int bajo = int(int32_t(uint32_t(uint64_t(sub))));
    const int alto = int(int32_t(uint32_t(uint64_t(sub) >> 32)));
    SetObjetoSenyalado(e, bajo, alto);
    if (e == seleccionado_ && sub == sub_seleccionado_) return false;
    TElementoGPS* antes = seleccionado_;
    const int64_t sub_antes = sub_seleccionado_;
    if (visor_.EstadoWinMapa() != TVisor_Orvandal_Comun::kEstadoEdicionPuntos) {
        SetObjetoSeleccionado(e, -1, true);
        sub_seleccionado_ = sub;
    }
    if (seleccionado_ != antes || sub_seleccionado_ != sub_antes) visor_.Repinta_Visor();
    punto_foco_ = punto;
    return true;
}

bool TSeleccionVisor::BorraPuntoActual() {
    TElementoGPS* e = seleccionado_;
    if (!e) return false;
    if (sub_seleccionado_ < INT32_MIN || sub_seleccionado_ > INT32_MAX) return false;
    const bool hecho = e->Elimina_SubObjeto(int(sub_seleccionado_));
    // The element may have dropped out of the data with its last point.
    if (hecho && seleccionado_ == e) sub_seleccionado_ = sub_seleccionado_ - 1 < -1 ? -1 : sub_seleccionado_ - 1;
    visor_.Datos_Modificados(seleccionado_, 0);
    visor_.Repinta_Visor();
    return hecho;
}

bool TSeleccionVisor::CoordenadaFoco(TPuntoCoord& punto, TElementoGPS*& elemento, int64_t& subindice, bool forzar) {
    elemento = nullptr;
    subindice = -1;
    if (!visor_.GetAltitudeAtScreenPoint(punto_foco_, punto)) return false;
    TElementoGPS* e = seleccionado_;
    if (!e) return true;
    if (e->Tipo_Obj() == OBJ_BALIZA) {
        if (const TPuntoCoord* p = e->CoordPtr(-1)) {
            punto = *p;
            elemento = e;
        }
        return true;
    }
    if (e->Tipo_Obj() != OBJ_TRACK || sub_seleccionado_ < 0) return true;
    const TPuntoCoord* p = e->CoordPtr(sub_seleccionado_);
    IDC_Orvandal* dc = visor_.ContextoMapa();
    if (!p || !dc) return true;
    double x, y;
    if (!dc->GeoToScreenReal(*p, x, y)) return true;
    const double d = std::hypot(x - punto_foco_.x, y - punto_foco_.y);
    if (forzar || d < TVisor_Orvandal_Comun::kDistanciaFocoPunto) {
        punto = *p;
        elemento = e;
        subindice = sub_seleccionado_;
    }
    return true;
}

bool TSeleccionVisor::Objeto_Senyalado() {
    // A referred element that died was forgotten then (Destroying), so no freed address is ever looked
    // at; its loss is reported here, once. The pointed twin of a lost selection goes without a warning.
    bool vivo = true;
    if (seleccionado_muerto_) {
        seleccionado_muerto_ = false;
        if (!senyalado_) senyalado_muerto_ = false;
        vivo = false;
        Warning_Orvandal(TVisor_Orvandal_Comun::kWarningPunteroMalo, kTextoSeleccionadoMalo, kTipoWarning);
    }
    if (!senyalado_) {
        if (senyalado_muerto_) {
            senyalado_muerto_ = false;
            Warning_Orvandal(TVisor_Orvandal_Comun::kWarningPunteroMalo, kTextoSenyaladoMalo, kTipoWarning);
        }
        return false;
    }
    return senyalado_ == seleccionado_ ? vivo : true;
}

void TSeleccionVisor::Olvida(const TElementoGPS* elemento) {
    // The selection and the pointed element are checked after the next data change, which warns once.
    if (seleccionado_ == elemento) {
        seleccionado_muerto_ = true;
        seleccionado_ = nullptr;
    }
    if (senyalado_ == elemento) {
        senyalado_muerto_ = true;
        senyalado_ = nullptr;
    }
    if (capturado_ == elemento) capturado_ = nullptr;
}

void TSeleccionVisor::Limpia() {
    seleccionado_ = nullptr;
    senyalado_ = nullptr;
    sub_seleccionado_ = -1;
    seleccionado_muerto_ = senyalado_muerto_ = false;
    senyalado_sub_[0] = senyalado_sub_[1] = -1;
    capturado_ = nullptr;
}

// ---- The viewer's answers from the followed element and the data ------------------------------------------

void TVisor_Orvandal_Comun::Datos_Modificados(TElementoGPS* elemento, int flags) {
    Objeto_Senyalado();
    Post_DatosModificados(elemento, static_cast<EFlgaDatosModificados>(flags));
}

bool TVisor_Orvandal_Comun::GetCoordProximityCenter(TPuntoCoord& centro) {
    if (ElementoFoco()) {
        if (const TPuntoCoord* p = ElementoFoco()->CoordPtr(-1)) {
            centro = *p;
            return true;
        }
    }
    centro = TPuntoCoord();
    if (datos_)
        if (TElementoGPS* movil = datos_->Flota().MovilActual()) {
            TPuntoCoord p;
            float rumbo = 0.0f;
            int fuente = 0;
            if (datos_->Flota().FixMovil(movil, p, rumbo, fuente)) centro = p;
        }
    return true;
}

bool TVisor_Orvandal_Comun::GetCurrentBearing(float& rumbo) {
    if (!datos_) return false;
    TElementoGPS* movil = datos_->Flota().MovilActual();
    if (!movil) return false;
    TPuntoCoord p;
    int fuente = 0;
    return datos_->Flota().FixMovil(movil, p, rumbo, fuente);
}

// ---- The device viewer's notices ----------------------------------------------------------------------

void TVisor_OrvandalDuvari::Notifica_Objeto_Seleccionado() {
    auto& cb = CallbacksDevice().objeto_selecc;
    if (cb) cb.funcion(cb.app);
}

void TVisor_OrvandalDuvari::Actu_Checks() {
    auto& cb = CallbacksDevice().actu_checks;
    if (cb) cb.funcion(cb.app);
}
