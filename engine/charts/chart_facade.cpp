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

    const TUnidades& unidades = Unidades();
    auto magnitud = [](TEnumCampo c) { return c == CAMPO_NINGUNO ? TEnumTipoMagnitudes{} : Magnitud_Campo(c); };
    chart_.setCampoEjeX1(CAMPO_DISTANCIA_RECORRIDA);
    chart_.setCampoEjeX2(CAMPO_HORA);
    chart_.setCampoEjeY1(campoY1);
    chart_.setCampoEjeY2(campoY2);
    chart_.setMagnitudEjeX1(magnitud(CAMPO_DISTANCIA_RECORRIDA));
    chart_.setMagnitudEjeX2(MAG_TIEMPO);
    chart_.setMagnitudEjeY1(magnitud(campoY1));
    chart_.setMagnitudEjeY2(magnitud(campoY2));
    chart_.setUnidadEjeX1(unidades.Unidad_Por_Defecto(magnitud(CAMPO_DISTANCIA_RECORRIDA)));
    chart_.setUnidadEjeY1(unidades.Unidad_Por_Defecto(magnitud(campoY1)));
    chart_.setUnidadEjeY2(unidades.Unidad_Por_Defecto(magnitud(campoY2)));
    chart_.setUnidadEjeX2(TEnumUnidades{});
    chart_.setPintarParrilla(true);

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

    float px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    int primero = 0;
    if (incremental) {
        primero = chart_.getNumPoints(0);
        if (primero > 0) chart_.getPunto(0, primero - 1, px1, py1, px2, py2);
    }
    const bool porColor = int(Config().Colorear) != -1;
    const bool horaDelDia = int(Config().IgnorarDia) == 0;
    TColorIG colorActual = colorBase;
    bool incluye = true;

    // A route answers per route point; its chart runs over the detailed positions of its profile.
    const bool ruta = elemento->EsRuta();
    // A track's slopes come from one pass over its points (charted from the start, or most of it anew).
    TPendientesPerfil pasada;
    if (int64_t(n - primero) * 4 >= n) {
        TThreadBlockElem bloque(elemento, false, "TGraficas_2011B::addVuelo pendientes");
        pasada.Prepara(*elemento, campoY1 == CAMPO_PENDIENTE_PUNTO ? campoY1 : campoY2);
    }
    auto pide = [&](TEnumCampo campo, int D, TValCampo& v) {
        if (!ruta)
            return campo == CAMPO_PENDIENTE_PUNTO && pasada.track != nullptr
                       ? ValCampoPerfil(*elemento, campo, D, v, &pasada)
                       : elemento->Retorna_Val_Campo_Punto(campo, D, v, kOpciones);
        if (campo == CAMPO_DISTANCIA_RECORRIDA) {
            v.SetDouble(elemento->Distancia_En_Perfil(D));
            return true;
        }
        int posicion = 0, enGrupo = 0;
        return elemento->Perfil_A_Punto(D, posicion, enGrupo) &&
               elemento->Valor_Campo_Perfil(campo, posicion, enGrupo, v, kOpciones);
    };

    for (int D = primero; D < n - 1; D++) {
        DString etiqueta;
        TDibIG* icono = nullptr;
        int tramo = -1;
        float x1 = px1, y1 = py1, x2 = px2, y2 = py2;
        {
            TThreadBlockElem bloque(elemento, false, "TGraficas_2011B::addVuelo punto i");
            if (track != nullptr) {
                bool porVuelta = false;
                if (track->Num_Tramos() > 0) {
                    tramo = track->Busca_Tramo(D);
                    const TTramoTrack* t = track->Tramo(tramo < 0 ? 0 : tramo);
                    if (t != nullptr &&
                        (t->tipo == TTramoTrack::kVueltaDistancia || t->tipo == TTramoTrack::kVueltaTiempo)) {
                        colorActual = tramo % 2 == 0 ? colorBase : TColorIG(kColorVueltaImpar);
                        porVuelta = true;
                    }
                }
                const TPuntVol* p = track->Punto(D);
                if (p != nullptr && p->tramo) {
                    incluye = p->tramo->visible != 0;
                    if (!porVuelta && p->tramo->color != -1) colorActual = TColorIG(uint32_t(p->tramo->color));
                }
            }
            if (!incluye) continue;

            TValCampo v;
            if (pide(CAMPO_ICONO_PUNTO, D, v) && v.bitmap != nullptr) {
                if (D != 0 && D != n - 2) icono = v.bitmap;
                TValCampo nombre;
                if (pide(CAMPO_COMENTARIO, D, nombre) && !nombre.texto.IsEmpty()) etiqueta << nombre.texto.c_str();
            }

            TValCampo t;
            double d = 0;
            if (!pide(CAMPO_HORA, D, t)) {
                x2 = 0;
            } else if (Numero(t, d)) {
                if (horaDelDia) {
                    TDifTemps hora;
                    if (hora.Lee_Hora(t.texto.c_str()) && std::isfinite(hora.segs)) x2 = float(hora.segs);
                } else {
                    x2 = float(d);
                }
            }
            auto lee = [&](TEnumCampo campo, float& destino) {
                TValCampo val;
                double num = 0;
                if (pide(campo, D, val) && Numero(val, num) && std::isfinite(float(num))) destino = float(num);
            };
            lee(campoY1, y1);
            lee(CAMPO_DISTANCIA_RECORRIDA, x1);
            if (campoY2 == CAMPO_NINGUNO)
                y2 = -1.0f;
            else
                lee(campoY2, y2);
            if (porColor) {
                TValCampo c;
                double num = 0;
                if (pide(CAMPO_COLOR_PUNTO, D, c) && Numero(c, num) && std::fabs(num) < 4294967296.0)
                    colorActual = TColorIG(uint32_t(int64_t(num)));
            }
        }

        if (indices.Count() > 0 && indices.Existe(0) && icono == nullptr) {
            for (int k = 0; k < indices.Count(); k++) {
                if (!indices.Existe(k) || *indices[k] != D) continue;
                if (k < balizas.Count() && balizas.Existe(k)) {
                    TBaliza* b = balizas[k];
                    TValCampo v;
                    if (b->Retorna_Val_Campo_Global2(CAMPO_ICONO_BALIZA, v, kOpciones) && v.bitmap != nullptr) {
                        if (D != 0 && D != n - 2) icono = v.bitmap;
                        TValCampo nombre;
                        if (b->Retorna_Val_Campo_Global2(CAMPO_NOMBRE_BALIZA, nombre, kOpciones) &&
                            !nombre.texto.IsEmpty())
                            etiqueta << nombre.texto.c_str();
                    }
                }
                break;
            }
        }
        if (etiqueta.IsEmpty()) etiqueta << "Point number: " << D;

        chart_.addPoint(x1, x2, y1, y2, etiqueta, icono, colorActual, tramo, curva, D, elemento, false);
        if (icono != nullptr && D != 0 && D != n - 2) chart_.setHayWP(true);
        px1 = x1;
        py1 = y1;
        px2 = x2;
        py2 = y2;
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
