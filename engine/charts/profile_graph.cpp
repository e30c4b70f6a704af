// Set-up, ranges, layout and mapping of the profile-graph painter; the axes and the curves are in
// profile_graph_axes.cpp and profile_graph_curves.cpp.
#include "charts/profile_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geodesy/units.h"
#include "graphics/idc.h"
#include "model/elements/element.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// Smallest total band height and scale the layout divides by.
constexpr double kBandaMinima = 1e-5;
// Also the value taken when a computed scale is unusable, since the left margin and the stacked
// bands are divided by the scales afterwards.
constexpr float kEscalaMinima = 0.001f;
// A strip lower than this and wider than kAnchoPlano is drawn flat: no axes, no labels.
constexpr int kAltoPlano = 45, kAnchoPlano = 200;
// Smallest room in pixels of either axis.
constexpr int kRoomMinimo = 10;

// The global list of graph elements; nothing fills it, so a painter without an element shows nothing.
TVectorElementosGPS& ListaGlobal() {
    // Built at first use and shared: each painter keeps a pointer to this one list.
    static TVectorElementosGPS lista;
    return lista;
}

// Values of a field at a profile index, as the chart facade asks them: a route answers per route point.
const TParamsRetValCampo kOpcionesProfileGraph(false, false, 0, 1, 0);

} // namespace

// Computes the slopes of a whole track in one pass, for ValCampoPerfil to read point by point. For
// another field or a route, track stays null and the values are asked one at a time. The slopes
// belong to the track as it was at this call, so call it again after the track changes.
void TPendientesPerfil::Prepara(TTrackRutaBase& e, int32_t campo) {
    track = nullptr;
    pendientes.clear();
    if (campo != CAMPO_PENDIENTE_PUNTO || e.EsRuta()) return;
    track = dynamic_cast<TTrack*>(&e);
    if (track != nullptr) track->Pendientes_Puntos(pendientes);
}

// Gets the value by one of four ways: distance straight from the profile, slope from the prepared
// pass, other track fields from the point, and route fields through the route point behind the
// profile index. False means that the point has no such value.
bool ValCampoPerfil(TTrackRutaBase& e, int32_t campo, int i, TValCampo& v, const TPendientesPerfil* pasada) {
    if (campo == CAMPO_DISTANCIA_RECORRIDA) {
        v.SetDouble(e.Distancia_En_Perfil(i));
        return true;
    }
    // The pass serves only the track it was prepared for; with several elements, another one must
    // not read these slopes.
    if (pasada != nullptr && pasada->track != nullptr && pasada->track == &e && campo == CAMPO_PENDIENTE_PUNTO)
        return pasada->track->Val_Campo_Punto(TEnumCampo(campo), i, v, kOpcionesProfileGraph, &pasada->pendientes);
    if (!e.EsRuta()) return e.Retorna_Val_Campo_Punto(TEnumCampo(campo), i, v, kOpcionesProfileGraph);
    // A route's profile can hold several points per route point, so the index is first split into
    // the route point and the place within its group.
    int posicion = 0, enGrupo = 0;
    return e.Perfil_A_Punto(i, posicion, enGrupo) &&
           e.Valor_Campo_Perfil(TEnumCampo(campo), posicion, enGrupo, v, kOpcionesProfileGraph);
}

// Use valor only when this returns true: it is untouched when the field gives no answer and may
// hold a NaN when the last test fails.
bool ValorCampoPerfil(TTrackRutaBase& e, int32_t campo, int i, double& valor, const TPendientesPerfil* pasada) {
    TValCampo v;
    // Track points answer their numbers without marking the kind: the answer itself is the test.
    if (!ValCampoPerfil(e, campo, i, v, pasada)) return false;
    valor = v.AsDouble();
    return std::isfinite(valor);
}

// ---- Data source and X axis ------------------------------------------------------------------------

int TDatosGrafica::Num() const {
    // A single element takes precedence over the list, here and in Elemento, so the two agree on
    // the indices.
    if (elemento != nullptr) return 1;
    return lista != nullptr ? lista->Count() : 0;
}

// Null for an index out of range and for a list entry that is not a TTrackRutaBase, so callers
// must test each element even below Num.
TTrackRutaBase* TDatosGrafica::Elemento(int i) const {
    if (elemento != nullptr) return i == 0 ? elemento : nullptr;
    if (lista == nullptr || !lista->Existe(i)) return nullptr;
    return dynamic_cast<TTrackRutaBase*>((*lista)[i]);
}

// Gives the place of a profile point on the axis, before the left margin. Mode and field are read
// through pointers to the painter's own, so a change there takes effect at once; without a mode
// the axis is distance. False leaves the point without a place.
bool TVisualizacionX::Valor(TTrackRutaBase& e, int i, double& x) const {
    switch (modo != nullptr ? *modo : kDistancia) {
    case kCampo:
        return ValorCampoPerfil(e, campo != nullptr ? *campo : CAMPO_HORA, i, x);
    case kTiempo: {
        // No element gave a start time, so all points fall on x 0.
        if (inicio.Es_Vacio()) {
            x = 0.0;
            return true;
        }
        TTempsUTC t;
        e.Tiempo_Punto(t, i);
        if (t.Es_Vacio()) return false;
        x = t.Segs1970() - inicio.Segs1970();
        return std::isfinite(x);
    }
    default:
        // Counted from the start of the zoom window: with a window starting at 7500, the point at
        // 8500 gets x 1000.
        x = double(e.Distancia_En_Perfil(i)) - desplazamiento;
        return std::isfinite(x);
    }
}

// ---- Series ----------------------------------------------------------------------------------------

TVisualizacionY::TVisualizacionY(int32_t campo_, TColorIG color_, TDatosGrafica* datos_, TVisualizacionX* ejeX_)
    : campo(campo_), color(color_), datos(datos_), ejeX(ejeX_) {
    // campo here is the member, already set by the initialiser list, and the two outputs are
    // members as well.
    Defaults(campo, escala, paso);
}

// escala turns a value into world height, so that fields of different size give bands of
// comparable height: a speed range of 30 at scale 20 is 600 high, like an altitude range of 600 at
// scale 1. paso is the step to which Redondea rounds the limits.
void TVisualizacionY::Defaults(int32_t campo, float& escala, float& paso) {
    switch (campo) {
    case CAMPO_VELOCIDAD_SUELO:
    case CAMPO_VELOCIDAD_AIRE:
    case CAMPO_VELOCIDAD_VIENTO:
        escala = 20.0f, paso = 1.0f;
        break; // speeds
    case CAMPO_DIRECCION_VIENTO:
        escala = 15.0f, paso = 15.0f;
        break; // an angle
    case CAMPO_VARIO:
    case CAMPO_PLANEO_PUNTO:
    case CAMPO_PENDIENTE_PUNTO:
        escala = 40.0f, paso = 1.0f;
        break; // vertical speeds, m/s
    case CAMPO_TEMPERATURA:
        escala = 70.0f, paso = 10.0f;
        break; // a temperature
    default:
        escala = 1.0f, paso = 100.0f;
        break;
    }
}

// With a step of 100, values 230..1180 become 200..1200, and a maximum of exactly 1200 becomes
// 1300. A minimum of -50 goes to -150 and truncates to -100. Equal extremes still leave a range: 0
// and 0 give 0..100, so the divisions by rango have something to divide by.
void TVisualizacionY::Redondea(double mn, double mx) {
    const double p = paso > 0.0f ? paso : 1.0;
    // Always one step above, also when already a multiple; a negative minimum one step further down
    // before truncation toward zero.
    maximo = float((int64_t(mx / p) + 1) * p);
    if (mn < 0) mn -= p;
    minimo = float(int64_t(mn / p) * p);
    rango = maximo - minimo;
}

// Joins the extremes of all the elements shown. When none has usable values it returns false but
// still sets the range of 0 and 0, so the layout can go on.
bool TVisualizacionY::Calcula_Rango() {
    double mn = 0, mx = 0;
    bool alguno = false;
    for (int k = 0; datos != nullptr && k < datos->Num(); ++k) {
        TTrackRutaBase* e = datos->Elemento(k);
        if (e == nullptr || e->Num_Puntos_Perfil() <= 0) continue;
        double a = 0, b = 0;
        if (!e->Retorna_Extremos_Campo(TEnumCampo(campo), a, b, false, -1, -1)) continue;
        // Extremes beyond 1e9 are left out along with NaN and infinities; one of them would
        // flatten the rest of the curve.
        if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > 1e9 || std::fabs(b) > 1e9) continue;
        // The first usable element sets both limits, so the initial zeros do not widen the range.
        if (!alguno || a < mn) mn = a;
        if (!alguno || b > mx) mx = b;
        alguno = true;
    }
    if (!alguno) mn = mx = 0;
    Redondea(mn, mx);
    return alguno;
}

// base is the bottom of the band and world y grows downwards, so minimo falls on base and larger
// values above it. With base 1000, minimo 200, escala 1, escalaY 0.04 and origenY 8, the value 700
// is at world 500 and pixel row 28.
float TVisualizacionY::Pixel_Y(float valor, const IDCgraficas& dc) const {
    return float(double(dc.escalaY) * (double(base) - (double(valor) - minimo) * escala) + dc.origenY);
}

// Measures the limit with the larger absolute value, without its sign, and adds a fixed gap and a
// tenth. A text 30 wide and 12 high at screen scale 1 needs 41 pixels, or 55 when not compact.
float TVisualizacionY::Ancho_Etiquetas(IDC& dc, bool compacto) const {
    const float v = std::fabs(minimo) > std::fabs(maximo) ? minimo : maximo;
    DString t;
    t.Dsprintf("%d", std::abs(int(v)));
    const TSizeIG s = dc.GetTextExtent(t.c_str(), -1, 0);
    int ancho = int(8.0f * dc.screen_scale + 1.1f * float(s.cx));
    if (!compacto) ancho += int(1.2f * float(s.cy));
    return float(ancho);
}

// ---- Painter ---------------------------------------------------------------------------------------

TGraficaPerfil::TGraficaPerfil(TTrackRutaBase* elemento, const TTemps64_UTC* ventana, bool compacto_)
    : compacto(compacto_), ventanaComparacion(ventana) {
    // The axis and the series keep the addresses of this painter's own members, so they hold only
    // while the painter stays where it was built. They must be linked before Prepara_Series, which
    // hands them on to the series.
    datos.elemento = elemento;
    datos.lista = &ListaGlobal();
    ejeX.modo = &modoX;
    ejeX.campo = &campoX;
    ejeX.datos = &datos;
    Prepara_Series(elemento != nullptr && elemento->EsRuta(), compacto, nullptr, nullptr);
}

// Replaces the axis mode and all the series. A given field becomes the X axis; otherwise routes
// run over distance and tracks over the configured axis. The series come from the given list
// first, then from the compact choice of altitude alone, then from the settings. Only the compact
// choice marks them as overlaid.
void TGraficaPerfil::Prepara_Series(bool ruta, bool compacto_, const TCampos* campos, const int32_t* campo) {
    superpuestas = false;
    margenIzqMundo = 0.0f;
    if (campo != nullptr) {
        modoX = TVisualizacionX::kCampo;
        campoX = *campo;
    } else {
        campoX = CAMPO_HORA;
        modoX = ruta ? TVisualizacionX::kDistancia : int32_t(Config().ParamX_Graficas);
        // The setting's default (-1) names no axis: such graphs run over distance.
        if (modoX < TVisualizacionX::kTiempo || modoX > TVisualizacionX::kCampo) modoX = TVisualizacionX::kDistancia;
    }
    series.Vacia();
    auto anyade = [&](int32_t c) {
        series.Inserta(new TVisualizacionY(c, TColoresIG::Siguiente_Color_Predeterminado(), &datos, &ejeX));
    };
    if (campos != nullptr) {
        for (int i = 0; i < campos->Count(); ++i)
            if (campos->Existe(i)) anyade((*campos)[i]->campo);
    } else if (compacto_) {
        superpuestas = true;
        anyade(CAMPO_ALTITUD);
    } else {
        TCampos lista;
        lista << Config().Graficas.d_str().c_str();
        for (int i = 0; i < lista.Count(); ++i)
            if (lista.Existe(i)) anyade(lista[i]->campo);
    }
}

float TGraficaPerfil::EscalaPantalla() const {
    return dc.screen_scale > 0.0f ? dc.screen_scale : 1.0f;
}

// An empty list counts too. Pinta uses this to decide whether the series of field 12 may be drawn.
bool TGraficaPerfil::Un_Elemento() const {
    return datos.elemento != nullptr || datos.lista == nullptr || datos.lista->Count() < 2;
}

// The height of all bands in world units, before escalaY. Bands of 600 and 400 need 1000 when
// stacked, but 600 when overlaid, where they share the space.
float TGraficaPerfil::Banda_Total() const {
    if (superpuestas) {
        float h = 0;
        for (int i = 0; i < series.Count(); ++i)
            h = std::max(h, float(int(series[i]->escala * series[i]->rango)));
        return h;
    }
    float h = 0;
    for (int i = 0; i < series.Count(); ++i)
        h += series[i]->escala * series[i]->rango;
    return h;
}

// Sets the length and start of the X axis for the current mode. False makes Pinta stop before any
// curve; a range of 0 is accepted, as the scale allows for it.
bool TGraficaPerfil::Calcula_RangoX() {
    if (datos.Num() == 0) return false;
    switch (modoX) {
    case TVisualizacionX::kCampo: {
        TTrackRutaBase* e = datos.Elemento(0);
        double a = 0, b = 0;
        if (e == nullptr || !e->Retorna_Extremos_Campo(TEnumCampo(campoX), a, b, false, -1, -1) || !std::isfinite(a) ||
            !std::isfinite(b))
            return false;
        ejeX.rango = float(b - a);
        ejeX.desplazamiento = 0.0f;
        return true;
    }
    case TVisualizacionX::kTiempo: {
        // Emptied first because the limits stay in the painter between paintings, and the loop
        // below only ever widens them.
        ejeX.inicio.Vacia();
        ejeX.fin.Vacia();
        for (int k = 0; k < datos.Num(); ++k) {
            TTrackRutaBase* e = datos.Elemento(k);
            // Routes and tracks without times have no place on a time axis.
            if (e == nullptr || e->EsRuta() || e->Sin_Tiempos() || e->Num_Puntos_Perfil() <= 0) continue;
            TTempsUTC a, b;
            e->Tiempo_Punto(a, 0);
            e->Tiempo_Punto(b, e->Num_Puntos_Perfil() - 1);
            if (a.Es_Vacio() || b.Es_Vacio()) continue;
            // An empty limit takes the first time found, so the axis ends up running from the
            // earliest start to the latest end.
            if (ejeX.inicio.Es_Vacio() || a < ejeX.inicio) ejeX.inicio = a;
            if (ejeX.fin.Es_Vacio() || b > ejeX.fin) ejeX.fin = b;
        }
        ejeX.desplazamiento = 0.0f;
        ejeX.rango = ejeX.inicio.Es_Vacio() ? 0.0f : float(ejeX.fin.Segs1970() - ejeX.inicio.Segs1970());
        return true;
    }
    case TVisualizacionX::kDistancia: {
        TTrackRutaBase* e = datos.Elemento(0);
        if (e == nullptr) return false;
        // The first element alone sets the length, also when a list is shown.
        const float total = e->Longitud_Total();
        ejeX.rango = std::isfinite(total) && total > 0.0f ? total : 0.0f;
        ejeX.desplazamiento = 0.0f;
        // The window comes as times and is turned into the distances of the nearest indices: 7500
        // and 10000 give an offset of 7500 and a range of 2500. Without points there is nothing to
        // look up, and std::clamp needs a lower bound not above the upper one.
        if (ventanaX != nullptr && ventanaX[0].Rellenado() && e->Num_Puntos_Perfil() > 0) {
            const int n = e->Num_Puntos_Perfil();
            const int i0 = std::clamp(e->Indice_Por_Tiempo(ventanaX[0].segs, false), 0, n - 1);
            const int i1 = std::clamp(e->Indice_Por_Tiempo(ventanaX[1].segs, false), 0, n - 1);
            const float d0 = e->Distancia_En_Perfil(i0), d1 = e->Distancia_En_Perfil(i1);
            if (std::isfinite(d0) && std::isfinite(d1)) {
                ejeX.desplazamiento = d0;
                ejeX.rango = d1 - d0;
            }
        }
        return true;
    }
    default:
        return false; // no axis and no curve for a mode nobody defines
    }
}

// The order matters: the font gives the line height, the ranges give the label widths and bands,
// and these with the X range give the scales; only then can margins be put in world units and
// curves drawn. Returns false without series or an X range. The mapping it leaves in dc serves
// Pixel_X and Pixel_Y afterwards.
bool TGraficaPerfil::Pinta(TPointIG& esquina, bool usarColores, TColorIG colorTexto, TColorIG colorEjes,
                           TColorIG colorRejilla, TColorIG colorRelleno, TColorIG colorFondo, TColorIG colorLinea) {
    if (series.Count() == 0) return false;
    Colores c{usarColores, colorTexto, colorEjes, colorRejilla, colorRelleno, colorFondo, colorLinea};
    // The fill and line colours stay as passed; c.usar tells the drawing steps that the caller's
    // colours are not wanted.
    if (!usarColores) {
        c.texto = TColorIG(0x5C3206u);
        c.ejes = c.rejilla = TColorIG(0u);
        c.fondo = TColoresIG::F_White();
    }
    const float ss = EscalaPantalla();

    // 1. Font and style.
    if (!compacto) {
        LOGFONTW lf = Config().Fuente_Graficas.f();
        lf.lfHeight = int32_t(float(lf.lfHeight) * ss);
        dc.SetFont(lf);
        // The setting replaces estilo itself, so later paintings keep the style read here unless
        // someone sets kEstiloAjustes again.
        if (estilo == kEstiloAjustes) estilo = int32_t(Config().Estilo);
    } else if (estilo == kEstiloAjustes) {
        estilo = 0;
    }
    // Created at the first painting in this style and kept, so its size follows the screen scale
    // of that moment.
    if (estilo == kEstiloLogo && !fuente.Creada()) fuente.Create("Arial", 14, ss, true, 1.0f, false);

    // 2.
    dc.escalaX = dc.escalaY = 1.0f;
    // At least 1, so the margins and rows derived from it do not collapse when the text cannot be
    // measured.
    dc.altoLinea = std::max(1, int(dc.GetTextExtent("W", -1, 0).cy));

    // 3. Ranges; overlaid series of one magnitude share one.
    Calcula_Rangos_Series();

    // 4. Style 4: the title and the rule rows.
    float extraTop = 0.0f;
    if (estilo == kEstiloLogo) {
        TTrackRutaBase* e = datos.Elemento(0);
        if (e != nullptr) {
            DString titulo;
            e->Nom__Elemento(titulo);
            dc.SetFont("Arial", 20, 0, 0, 0, 700);
            dc.SetTextColor(c.usar ? c.texto : TColorIG(0x5C3206u));
            dc.SetBkMode(1);
            dc.SetTextAlign(6);
            dc.TextOutA(dc.ancho / 2, 5, titulo.c_str());
            // The alignment goes back to 0 so that later texts are not placed like the title.
            dc.SetTextAlign(0);
        }
        dc.SetFont(fuente);
        dc.filaNombres = 25;
        dc.filaRegla = 47;
        // Starts the graph below the title and the rule at row 47.
        extraTop = 50.0f;
    }

    // 5.
    t_ = float(dc.altoLinea / 2 + 2) + extraTop;
    b_ = float(double(dc.altoLinea) * 1.1 + 2.0);
    if (!compacto) b_ *= 2.0f;
    // A panel 40 high and 300 wide is flat; one 40 high and 150 wide is not.
    plano_ = dc.alto < kAltoPlano && dc.ancho > kAnchoPlano;

    // 6. Bands.
    Calcula_Bandas();

    // 7.
    if (!Calcula_RangoX()) return false;
    // A missing or negative range counts as 0 here, which the scale below can take.
    const double R = std::isfinite(ejeX.rango) && ejeX.rango > 0.0f ? ejeX.rango : 0.0;

    // 8. Scales.
    const int nFilas = superpuestas ? 1 : series.Count();
    if (!ajustar) {
        dc.escalaX = dc.escalaY = dc.escalaFija;
    } else {
        const int W = dc.ancho, Ha = dc.alto;
        // Each row of bands gives up its own label strip. In 200 pixels with 9 above and 17.4
        // below, one row leaves 174 and two stacked rows leave 157.
        double room = double(Ha) - (double(t_) + double(int(b_)) * nFilas);
        // A flat strip has no labels to leave room for, so the curve gets at least about two
        // thirds of it: 27 of 40 pixels.
        if (plano_) room = std::max(room, double(Ha - Ha / 3));
        room = std::max(room, double(kRoomMinimo));
        const double total = Banda_Total();
        // A band total of 1000 in 174 pixels gives 0.174; a total near zero takes the minimum
        // instead of a division.
        dc.escalaY = std::fabs(total) < kBandaMinima ? kEscalaMinima : float(room / total);
        double roomX = std::max(double(W) - margenIzq - margenDer, double(kRoomMinimo));
        if (plano_) roomX *= 1.1;
        // The added 1 keeps the division valid when the range is 0.
        dc.escalaX = float(roomX / (R + 1.0));
        // Written as negated comparisons so that NaN is replaced too.
        if (!(dc.escalaY >= kEscalaMinima)) dc.escalaY = kEscalaMinima;
        if (!(dc.escalaX > 0.0f)) dc.escalaX = kEscalaMinima;
    }
    // The margin was measured in pixels, but the context has no horizontal offset, so it is added
    // to x in world units: 44 pixels at scale 0.1 are 440. It must follow the final escalaX.
    margenIzqMundo = margenIzq / dc.escalaX;
    if (plano_) margenIzqMundo *= 0.2f;
    dc.origenY = t_;

    // 9. Stacked bands leave room for their own X labels.
    if (!superpuestas)
        for (int i = 0; i < series.Count(); ++i)
            series[i]->base += float(int(float(i) / dc.escalaY * b_));

    // 10-12.
    if (!plano_ && estilo == kEstiloLogo) Pasada_Ejes(true, c);
    // The series of field 12 needs the setting and at most one element; the comparison window
    // below obeys the same rule.
    const bool terreno = Un_Elemento() && bool(Config().Draw_LandAltitude_Graph);
    for (int i = 0; i < series.Count(); ++i) {
        if (series[i]->campo == 12 && !terreno) continue;
        Curvas(*series[i], estilo, c);
    }
    // After the curves, so that the axes are not covered by them; a flat strip has none.
    if (!plano_) Pasada_Ejes(false, c);

    // 13. The comparison window again in its own style.
    if (ventanaComparacion != nullptr && ventanaComparacion[0].Rellenado())
        for (int i = 0; i < series.Count(); ++i) {
            if (series[i]->campo == 12 && !terreno) continue;
            // Drawn with the scales and bands of the main curves, so both fall on the same axes.
            Curvas(*series[i], kEstiloVentana, c);
        }

    // 14.
    dc.cvar(vector2D(R + margenIzq, double(b_) + Banda_Total()), esquina);
    return true;
}

// Each series' range of values; overlaid series of one magnitude share the widest one.
void TGraficaPerfil::Calcula_Rangos_Series() {
    for (int i = 0; i < series.Count(); ++i)
        series[i]->Calcula_Rango();
    compartidas_ = false;
    // Only series of the same magnitude can share limits. Ranges 200..1200 and 500..1900 both
    // become 200..1900, so equal values fall on the same row.
    if (superpuestas && series.Count() >= 2) {
        bool iguales = true;
        const auto m0 = Magnitud_Campo(TEnumCampo(series[0]->campo));
        for (int i = 1; i < series.Count(); ++i)
            iguales &= Magnitud_Campo(TEnumCampo(series[i]->campo)) == m0;
        if (iguales) {
            compartidas_ = true;
            float mn = series[0]->minimo, mx = series[0]->maximo;
            for (int i = 1; i < series.Count(); ++i) {
                mn = std::min(mn, series[i]->minimo);
                mx = std::max(mx, series[i]->maximo);
            }
            for (int i = 0; i < series.Count(); ++i) {
                series[i]->minimo = mn;
                series[i]->maximo = mx;
                series[i]->rango = mx - mn;
            }
        }
    }
}

// The bands of the series: stacked ones one above the other (scaled to a like height when adjusting), overlaid ones
// over the whole height; with the width of the labels at their left.
void TGraficaPerfil::Calcula_Bandas() {
    // In pixels, and rebuilt at each painting. Stacked bands share one column as wide as the
    // widest labels; overlaid series with their own limits each add a column, so widths of 40 and
    // 35 end at 44 and 79.
    margenIzq = 4.0f;
    if (!superpuestas) {
        for (int i = 0; i < series.Count(); ++i)
            margenIzq = std::max(margenIzq, series[i]->Ancho_Etiquetas(dc, compacto));
        if (ajustar && series.Count() > 0) {
            // Gives all stacked bands the mean height without changing their total: 600 and 1000
            // both become 800. The new factor replaces escala in the series, so the default one is
            // gone after the first fitted painting.
            float media = 0;
            for (int i = 0; i < series.Count(); ++i)
                media += series[i]->escala * series[i]->rango;
            media /= float(series.Count());
            for (int i = 0; i < series.Count(); ++i)
                if (series[i]->rango > 0.0f && media > 0.0f) series[i]->escala = media / series[i]->rango;
        }
        // Each base is the bottom of its band, counted from the top: two bands of 800 get 800 and
        // 1600. The room for X labels is added later, once escalaY is known.
        float suma = 0;
        for (int i = 0; i < series.Count(); ++i) {
            suma += series[i]->escala * series[i]->rango;
            series[i]->base = suma;
            series[i]->anchoEtiquetas = margenIzq;
        }
    } else {
        // Overlaid series share one bottom line, that of the tallest band, so a shorter one leaves
        // its space free at the top.
        const float h = Banda_Total();
        for (int i = 0; i < series.Count(); ++i) {
            series[i]->base = h;
            if (!compartidas_ || i == 0) margenIzq += series[i]->Ancho_Etiquetas(dc, compacto);
            series[i]->anchoEtiquetas = margenIzq;
        }
        if (compartidas_)
            for (int i = 0; i < series.Count(); ++i)
                series[i]->anchoEtiquetas = margenIzq;
    }
}

// Turns an axis value into a column with the margin, offset and scale of the last Pinta, so it has
// meaning only after one. With a margin of 440, an offset of 7500 and scale 0.1, the value 8500
// falls on column 144.
float TGraficaPerfil::Pixel_X(float valor) {
    vector2D p;
    dc.cvar(vector2D(double(margenIzqMundo) + valor - ejeX.desplazamiento, 0.0), p);
    return float(p.x);
}

// Uses the mapping of the first series, so the value must be in that series' field; also valid
// only after a Pinta. Without series the answer is row 0.
float TGraficaPerfil::Pixel_Y(float valor) {
    if (series.Count() == 0) return 0.0f;
    return series[0]->Pixel_Y(valor, dc);
}
