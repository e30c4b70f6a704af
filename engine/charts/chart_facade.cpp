// The chart facade (chart_facade.h): forwards to the chart and fills it from a track or route.
//
// One chart point per point of the element but the last: x1 the distance (field 14), x2 the time
// (field 35, the time of day unless "IgnorarDia" says otherwise), y1 and y2 the fields of the setting
// "Graficas" of "Campos". A value that is not valid, or not a finite number, repeats the previous
// point's, so a curve has no gaps and no extent is poisoned. Automatic laps alternate the base colour
// and light blue; a segment whose visible flag is off drops its points until the next segment data.
#include "charts/chart_facade.h"

#include <cmath>
#include <memory>

#include "base/busy_indicator.h"
#include "base/time_values.h"
#include "charts/profile_graph.h"
#include "geodesy/units.h"
#include "graphics/color.h"
#include "graphics/idc.h"
#include "graphics/image_format.h"
#include "graphics/imagen.h"
#include "graphics/symbol_cache.h"
#include "model/elements/element_block.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "tracks/track_point.h"
#include "tracks/track_segments.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"

namespace {

// Background of the chart image.
constexpr uint32_t kBlancoChartFacade = 0xFFFFFFu;

// The request options of every field read here: only byte 3 is set.
const TParamsRetValCampo kOpciones(false, false, 0, 1, 0);

// The number of a field value, when the value holds a usable one.
bool Numero(const TValCampo& v, double& out) {
    if (v.valido == 0 || !std::isfinite(v.valor)) return false;
    out = v.valor;
    return true;
}

// The chart's axes: distance and time along, the two fields of the setting up, each in its default unit.
void PonEjesGrafica(TOrvanCharts& chart, TEnumCampo campoY1, TEnumCampo campoY2) {
    const TUnidades& unidades = Unidades();
    auto magnitud = [](TEnumCampo c) { return c == CAMPO_NINGUNO ? TEnumTipoMagnitudes{} : Magnitud_Campo(c); };
    chart.setCampoEjeX1(CAMPO_DISTANCIA_RECORRIDA);
    chart.setCampoEjeX2(CAMPO_HORA);
    chart.setCampoEjeY1(campoY1);
    chart.setCampoEjeY2(campoY2);
    chart.setMagnitudEjeX1(magnitud(CAMPO_DISTANCIA_RECORRIDA));
    chart.setMagnitudEjeX2(MAG_TIEMPO);
    chart.setMagnitudEjeY1(magnitud(campoY1));
    chart.setMagnitudEjeY2(magnitud(campoY2));
    chart.setUnidadEjeX1(unidades.Unidad_Por_Defecto(magnitud(CAMPO_DISTANCIA_RECORRIDA)));
    chart.setUnidadEjeY1(unidades.Unidad_Por_Defecto(magnitud(campoY1)));
    chart.setUnidadEjeY2(unidades.Unidad_Por_Defecto(magnitud(campoY2)));
    chart.setUnidadEjeX2(TEnumUnidades{});
    chart.setPintarParrilla(true);
}

// One chart point as read: its place on the axes (the previous point's where a value is missing), its label,
// its icon and the track segment it lies in.
struct TPuntoChartFacade {
    TPuntoChartFacade(float px1, float py1, float px2, float py2) : x1(px1), y1(py1), x2(px2), y2(py2) {}
    float x1, y1, x2, y2;
    DString etiqueta;
    TDibIG* icono = nullptr;
    int tramo = -1;
};

// Reads an element's chart points in order, each under the element's lock; the colour and the visibility of a
// segment carry from one point to the next.
class TLectorChartFacade {
public:
    TLectorChartFacade(TTrackRutaBase& elemento, TTrack* track, TEnumCampo campoY1, TEnumCampo campoY2,
                       TColorIG colorBase, int n)
        : elemento_(elemento), track_(track), campoY1_(campoY1), campoY2_(campoY2), colorBase_(colorBase), n_(n),
          colorActual_(colorBase) {}

    // The colour of the last point read.
    TColorIG Color() const { return colorActual_; }

    // A track's slopes from one pass over its points (when most of it is charted anew).
    void Prepara_Pendientes() {
        TThreadBlockElem bloque(&elemento_, false, "TGraficas_2011B::addVuelo pendientes");
        pasada_.Prepara(elemento_, campoY1_ == CAMPO_PENDIENTE_PUNTO ? campoY1_ : campoY2_);
    }

    // Point D into p (which holds the previous point's values); false when its segment is hidden.
    bool Lee(int D, TPuntoChartFacade& p) {
        TThreadBlockElem bloque(&elemento_, false, "TGraficas_2011B::addVuelo punto i");
        if (track_ != nullptr) Sigue_Tramo(D, p.tramo);
        if (!incluye_) return false;

        TValCampo v;
        if (Pide(CAMPO_ICONO_PUNTO, D, v) && v.bitmap != nullptr) {
            if (D != 0 && D != n_ - 2) p.icono = v.bitmap;
            TValCampo nombre;
            if (Pide(CAMPO_COMENTARIO, D, nombre) && !nombre.texto.IsEmpty()) p.etiqueta << nombre.texto.c_str();
        }

        TValCampo t;
        double d = 0;
        if (!Pide(CAMPO_HORA, D, t)) {
            p.x2 = 0;
        } else if (Numero(t, d)) {
            if (horaDelDia_) {
                TDifTemps hora;
                if (hora.Lee_Hora(t.texto.c_str()) && std::isfinite(hora.segs)) p.x2 = float(hora.segs);
            } else {
                p.x2 = float(d);
            }
        }
        Lee_Valor(campoY1_, D, p.y1);
        Lee_Valor(CAMPO_DISTANCIA_RECORRIDA, D, p.x1);
        if (campoY2_ == CAMPO_NINGUNO)
            p.y2 = -1.0f;
        else
            Lee_Valor(campoY2_, D, p.y2);
        if (porColor_) {
            TValCampo c;
            double num = 0;
            if (Pide(CAMPO_COLOR_PUNTO, D, c) && Numero(c, num) && std::fabs(num) < 4294967296.0)
                colorActual_ = TColorIG(uint32_t(int64_t(num)));
        }
        return true;
    }

private:
    // The segment of a track's point D: automatic laps alternate the colours, a segment's own colour and
    // visibility hold from its first point on.
    void Sigue_Tramo(int D, int& tramo) {
        bool porVuelta = false;
        if (track_->Num_Tramos() > 0) {
            tramo = track_->Busca_Tramo(D);
            const TTramoTrack* t = track_->Tramo(tramo < 0 ? 0 : tramo);
            if (t != nullptr && (t->tipo == TTramoTrack::kVueltaDistancia || t->tipo == TTramoTrack::kVueltaTiempo)) {
                colorActual_ = tramo % 2 == 0 ? colorBase_ : TColorIG(TGraficas_2011B::kColorVueltaImpar);
                porVuelta = true;
            }
        }
        const TPuntVol* p = track_->Punto(D);
        if (p != nullptr && p->tramo) {
            incluye_ = p->tramo->visible != 0;
            if (!porVuelta && p->tramo->color != -1) colorActual_ = TColorIG(uint32_t(p->tramo->color));
        }
    }

    // A route answers per route point; its chart runs over the detailed positions of its profile.
    bool Pide(TEnumCampo campo, int D, TValCampo& v) {
        if (!ruta_)
            return campo == CAMPO_PENDIENTE_PUNTO && pasada_.track != nullptr
                       ? ValCampoPerfil(elemento_, campo, D, v, &pasada_)
                       : elemento_.Retorna_Val_Campo_Punto(campo, D, v, kOpciones);
        if (campo == CAMPO_DISTANCIA_RECORRIDA) {
            v.SetDouble(elemento_.Distancia_En_Perfil(D));
            return true;
        }
        int posicion = 0, enGrupo = 0;
        return elemento_.Perfil_A_Punto(D, posicion, enGrupo) &&
               elemento_.Valor_Campo_Perfil(campo, posicion, enGrupo, v, kOpciones);
    }

    // A field's number into destino, when it has a finite one.
    void Lee_Valor(TEnumCampo campo, int D, float& destino) {
        TValCampo val;
        double num = 0;
        if (Pide(campo, D, val) && Numero(val, num) && std::isfinite(float(num))) destino = float(num);
    }

    TTrackRutaBase& elemento_;
    TTrack* track_;
    const TEnumCampo campoY1_, campoY2_;
    const TColorIG colorBase_;
    const int n_;
    const bool ruta_ = elemento_.EsRuta();
    const bool porColor_ = int(Config().Colorear) != -1;
    const bool horaDelDia_ = int(Config().IgnorarDia) == 0;
    TPendientesPerfil pasada_;
    bool incluye_ = true;
    TColorIG colorActual_;
};

// A point without an icon of its own takes those of the waypoint given for it, with its name.
void BalizaChartFacade(const VectorP<TBaliza>& balizas, const VectorS<int>& indices, int D, int n,
                       TPuntoChartFacade& p) {
    if (indices.Count() == 0 || !indices.Existe(0) || p.icono != nullptr) return;
    for (int k = 0; k < indices.Count(); k++) {
        if (!indices.Existe(k) || *indices[k] != D) continue;
        if (k < balizas.Count() && balizas.Existe(k)) {
            TBaliza* b = balizas[k];
            TValCampo v;
            if (b->Retorna_Val_Campo_Global2(CAMPO_ICONO_BALIZA, v, kOpciones) && v.bitmap != nullptr) {
                if (D != 0 && D != n - 2) p.icono = v.bitmap;
                TValCampo nombre;
                if (b->Retorna_Val_Campo_Global2(CAMPO_NOMBRE_BALIZA, nombre, kOpciones) && !nombre.texto.IsEmpty())
                    p.etiqueta << nombre.texto.c_str();
            }
        }
        break;
    }
}

} // namespace

void TGraficas_2011B::setMove(int dx, int dy) {
    chart_.setMove(dx, dy);
    chart_.setResaltaWP(true);
}

void TGraficas_2011B::pintaMosca(TElementoGPS* elemento, int indice) {
    chart_.pintaMosca(elemento, indice);
    chart_.setResaltaWP(true);
}

void TGraficas_2011B::mouseLeave() {
    chart_.pintaMosca(nullptr, -1);
    chart_.setPintaBolita(false);
    TPuntoGraf nada(-1.0f, -1.0f, -1.0f, -1.0f, "", -1, nullptr, nullptr, -1, TColorIG(TOrvanCharts::kColorNinguno),
                    false);
    chart_.activaHint(nada, false);
    chart_.setResaltaWP(false);
    chart_.mouseLeave();
}

GraficasState TGraficas_2011B::getState() const {
    GraficasState e;
    chart_.getState(e);
    return e;
}

void TGraficas_2011B::setActualTrack(TTrackRutaBase* elemento) {
    chart_.Vacia(-1);
    chart_.clean();
    if (elemento == nullptr) return;
    VectorP<TBaliza> balizas(2, 2, false);
    VectorS<int> indices(2, 2);
    addVuelo(elemento, balizas, indices, false);
}

void TGraficas_2011B::updateTrackData(TTrackRutaBase* elemento) {
    if (elemento == nullptr) return;
    VectorP<TBaliza> balizas(2, 2, false);
    VectorS<int> indices(2, 2);
    addVuelo(elemento, balizas, indices, true);
}

int TGraficas_2011B::addVuelo(TTrackRutaBase* elemento, const VectorP<TBaliza>& balizas, const VectorS<int>& indices,
                              bool incremental) {
    if (elemento == nullptr) return -1;
    std::unique_ptr<TRelojTierra> reloj;
    if (!incremental) reloj = std::make_unique<TRelojTierra>();

    TCampos campos;
    campos << Config().Graficas.d_str().c_str();
    if (campos.Count() == 0) return -1;
    const TEnumCampo campoY1 = campos[0]->campo;
    const TEnumCampo campoY2 = campos.Count() > 1 ? campos[1]->campo : CAMPO_NINGUNO;
    PonEjesGrafica(chart_, campoY1, campoY2);

    TTrack* track = dynamic_cast<TTrack*>(elemento);
    TColorIG colorBase(kColorBase);
    TPenIG pen;
    pen.color = TColorIG(0u);
    if (track != nullptr) {
        colorBase = track->color;
        TDibIG* patron = track->nombre_patron.IsEmpty() ? nullptr : CacheBMP::FindByName(track->nombre_patron.c_str());
        pen.Set(colorBase, track->ancho > kAnchoPenMaximo ? kAnchoPenMaximo : track->ancho, track->tipo_linea, patron);
    }
    TColorIG colorSegundo = TColoresIG::Siguiente_Color_Predeterminado_NoW();
    if (colorSegundo == colorBase) colorSegundo = TColoresIG::Siguiente_Color_Predeterminado_NoW();

    int curva = 0;
    int n = 0;
    {
        TThreadBlockElem bloque(elemento, false, "TGraficas_2011B::addVuelo");
        if (!incremental) {
            curva = chart_.addGrafica(colorBase, colorSegundo, "primera grafica", 0, elemento);
            chart_.asignaPen(pen, curva);
        }
        n = elemento->Num_Puntos_Perfil();
    }

    // A point whose value is missing or not usable repeats the previous one's.
    float px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    int primero = 0;
    if (incremental) {
        primero = chart_.getNumPoints(0);
        if (primero > 0) chart_.getPunto(0, primero - 1, px1, py1, px2, py2);
    }
    TLectorChartFacade lector(*elemento, track, campoY1, campoY2, colorBase, n);
    if (int64_t(n - primero) * 4 >= n) lector.Prepara_Pendientes();
    for (int D = primero; D < n - 1; D++) {
        TPuntoChartFacade p(px1, py1, px2, py2);
        if (!lector.Lee(D, p)) continue;
        BalizaChartFacade(balizas, indices, D, n, p);
        if (p.etiqueta.IsEmpty()) p.etiqueta << "Point number: " << D;

        chart_.addPoint(p.x1, p.x2, p.y1, p.y2, p.etiqueta, p.icono, lector.Color(), p.tramo, curva, D, elemento,
                        false);
        if (p.icono != nullptr && D != 0 && D != n - 2) chart_.setHayWP(true);
        px1 = p.x1;
        py1 = p.y1;
        px2 = p.x2;
        py2 = p.y2;
    }

    chart_.ReCalculateData();
    chart_.setSelectedGraph(curva);
    return curva;
}

bool TGraficas_2011B::Guarda_Grafico(TElementoGPS& elemento, int ancho, int alto, const TStringNomFitx& fichero,
                                     DString& error) {
    auto* track = dynamic_cast<TTrackRutaBase*>(&elemento);
    if (track == nullptr) {
        error = "Only tracks and routes have charts";
        return false;
    }
    TDibIGrasterizable lienzo;
    if (ancho <= 0 || alto <= 0 || !lienzo.Crea(ancho, alto)) {
        error = "Wrong chart size";
        return false;
    }
    auto grafico = std::make_unique<TGraficas_2011B>();
    grafico->setActualTrack(track);
    const TRectIG area(0, 0, ancho, alto);
    {
        IDC dc;
        dc.BeginPaint(lienzo);
        dc.SetPen(TColorIG(kBlancoChartFacade), 1);
        dc.SetBrush(TColorIG(kBlancoChartFacade));
        dc.Rectangle(area);
        grafico->Pinta(dc, area);
        dc.EndPaint();
    }
    TDibIGformat imagen;
    if (!lienzo.Copia_Trozo(imagen, area)) {
        error = "Not enough memory for the chart";
        return false;
    }
    return imagen.Guarda(fichero, error);
}
