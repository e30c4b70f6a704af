// Painting the set of loaded maps (map_set.h) on every repaint of the view: the maps in use bottom-up,
// stopping under the first opaque raster that covers the view, the underlay hints for vector maps, the
// hill-shading pass of the relief layers, slow paintings logged, and the loading progress with the
// reload of maps whose reload time ran out.
//
// The paint request's fields as the set reads them: flag1 fills the background first; flag2 and numero1
// are handed to each map painting; numero2 is the third value handed on in normal painting; numero3,
// when 0 or more, replaces the first underlay hint; numero4 says which parts of a map are drawn; numero5
// receives the result code of the last map painted.
#include <algorithm>
#include <vector>

#include "base/program_log.h"
#include "geodesy/idc_coord.h"
#include "graphics/image_format.h"
#include "graphics/large_bitmaps.h"
#include "maps/map_set.h"
#include "maps/raster_cache.h"
#include "model/dataset/loaded_elements.h"
#include "settings/config.h"

namespace {

// A painting slower than this is logged, at most kMaxLineasLentas times in a run.
constexpr uint32_t kMsPintadoLento = 3000;
constexpr int kMaxLineasLentas = 10;
// The shading pass runs only at views closer than this inverse scale (metres per pixel).
constexpr float kEscalaMaximaSombreado = 500.0f;
// The alpha value and bitmap option of the shading pass (the grey shading picture).
constexpr int32_t kAlfaSombreado = 257;
constexpr int32_t kOpcionSombreado = 2;
// A map painted this recently counts for the progress report.
constexpr uint32_t kMsPintadoReciente = 10000;
// Transparent colours that mean none.
constexpr int32_t kSinTransparente = -1;
constexpr int32_t kNegroOpaco = int32_t(0xFF000000u);

int g_lineas_lentas = 0;

TMapa* Mapa_(TElementoGPS* e) {
    return dynamic_cast<TMapa*>(e);
}

bool Relieve_(const TElementoGPS* e) {
    return e != nullptr && e->Tipo_Obj() == OBJ_RELIEVE;
}

bool Blanco_(TElementoGPS* e) {
    const TMapa* m = Mapa_(e);
    return m != nullptr && m->mapa_blanco != 0;
}

bool Vectorial_(TElementoGPS* e) {
    const TMapa* m = Mapa_(e);
    return m != nullptr && m->vectorial != nullptr;
}

// The map, a raster without a vector map, covers the whole view with opaque pixels.
bool CubreVistaOpaco(TElementoGPS* e, IDCcoord& dc) {
    TMapa* m = Mapa_(e);
    if (m == nullptr || m->vectorial || m->Imagen() == nullptr) return false;
    if (m->opacidad < 255 || m->necesita_transparencia || m->color_transparente != kSinTransparente) return false;
    const TRectIG r = dc.GetClientRect();
    const double esquinas[4][2] = {{double(r.left), double(r.top)},
                                   {double(r.right), double(r.top)},
                                   {double(r.right), double(r.bottom)},
                                   {double(r.left), double(r.bottom)}};
    for (const auto& p : esquinas) {
        TPuntoCoord g;
        if (!dc.ScreenToGeoD(p[0], p[1], g) || !m->Cubre_Punto(g, 0)) return false;
    }
    return true;
}

} // namespace

int TCjtoCharts::LineasPintadoLento() {
    return g_lineas_lentas;
}

void TCjtoCharts::ReiniciaLineasPintadoLento() {
    g_lineas_lentas = 0;
}

uint32_t TCjtoCharts::TickUltimoPintado(const TElementoGPS* mapa) const {
    for (const auto& p : pintados_)
        if (p.first == mapa) return p.second;
    return 0;
}

void TCjtoCharts::MapasAPintar(std::vector<TElementoGPS*>& lista) const {
    for (TElementoGPS* e : en_uso_) {
        if (!e->IsVisible()) continue;
        TMapa* m = Mapa_(e);
        if (m != nullptr && m->NumHijos() > 0) {
            for (int i = 0; i < m->NumHijos(); ++i)
                if (TMapa* h = m->Hijo(i); h && h->IsVisible()) lista.push_back(h);
            continue;
        }
        lista.push_back(e);
    }
}

int TCjtoCharts::NumMapasAPintar() const {
    std::vector<TElementoGPS*> l;
    MapasAPintar(l);
    return int(l.size());
}

bool TCjtoCharts::Pinta_Capas(TElementoGPS& mapa, IDCcoord& dc, TParamsPintaMapas& /*params*/, TPinturaMapa& pintura) {
    if (Relieve_(&mapa)) {
        // The relief shows the elevation filter's picture the painting asks for (the shading pass: 2);
        // the caller's parameters get their own request kind back for the next map.
        const int32_t previa = pintura.sub->opcion_bitmap;
        if (pintura.opcion_bitmap != 0) pintura.sub->opcion_bitmap = pintura.opcion_bitmap;
        mapa.Pinta_Elemento(dc, pintura.sub, nullptr);
        pintura.sub->opcion_bitmap = previa;
        return true;
    }
    TMapa* m = Mapa_(&mapa);
    if (m == nullptr) return false;
    if (m->vectorial) {
        int nivel = -1;
        return m->vectorial->Pinta_Mapa(dc, 0, nivel);
    }
    return m->Pinta_Capas(dc, pintura.sub, TMapa::kCapaRaster);
}

int TCjtoCharts::PintaMapa(IDCcoord& dc, TElementoGPS* mapa, TParamsPintaMapas& params, TParamsSubTDib* sub,
                           int num_mapas) {
    if (mapa == nullptr) return 0;
    TParamsSubTDib propios;
    TPinturaMapa pintura;
    pintura.sub = sub ? sub : &propios;
    if (primer_plano) pintura.sub->multithread = false;
    pintura.capas = params.numero4;
    if (num_mapas > 1) {
        if (const TMapa* m = Mapa_(mapa)) {
            const int32_t c = m->color_transparente;
            pintura.color_transparente = (c == kSinTransparente || c == kNegroOpaco || c == 0) ? -1 : c;
        }
        if (dc.mode == 1 && Relieve_(mapa)) return 0;
    }
    const uint32_t inicio = GetTickCountAdv();
    const bool ok = Pinta_Capas(*mapa, dc, params, pintura);
    const uint32_t fin = GetTickCountAdv();
    params.numero5 = pintura.resultado;
    bool nuevo = true;
    for (auto& p : pintados_)
        if (p.first == mapa) {
            p.second = fin;
            nuevo = false;
        }
    if (nuevo) pintados_.emplace_back(mapa, fin);
    const uint32_t ms = fin - inicio;
    if (ms > kMsPintadoLento && g_lineas_lentas < kMaxLineasLentas) {
        ++g_lineas_lentas;
        DString linea(kLineaLenta);
        linea << int64_t(ms) << " " << mapa->Nombre().nom_fitx_ext() << "\n";
        RegistraComun(linea.c_str(), false);
    }
    return ok ? 1 : 0;
}

void TCjtoCharts::PintaMapas(IDCcoord& dc, TParamsPintaMapas& params, TParamsSubTDib* sub) {
    if (params.flag1) {
        TColorIG fondo;
        Config().MapBackgroundColor(fondo);
        dc.Clear(fondo);
    }
    if (cargados_.empty() || !IsVisible()) return;
    std::vector<TElementoGPS*> lista;
    lista.reserve(20);
    MapasAPintar(lista);
    TConfig& config = Config();
    const bool relieves_cuentan = bool(config.Pintar_Grid_Todo__DEM);
    int v = 0, n = 0, r = 0;
    for (TElementoGPS* e : lista) {
        if (Blanco_(e)) continue;
        if (Vectorial_(e)) {
            ++v;
        } else {
            ++n;
            if (relieves_cuentan && Relieve_(e)) ++r;
        }
    }
    pistas_fondo_[0] = pistas_fondo_[1] = 0;
    if (lista.empty()) return;

    int fondo = int(lista.size()) - 1;
    if (int(config.ForceDrawDEM_3D) == 0 && dc.mode == 2 && n - r > 0)
        while (fondo > 0 && Relieve_(lista[size_t(fondo)]))
            --fondo;
    for (int i = 0; i < fondo; ++i) {
        if (TMapa* m = Mapa_(lista[size_t(i)])) m->factor_pintado[0] = 1.0f;
        if (!Vectorial_(lista[size_t(i)]) && CubreVistaOpaco(lista[size_t(i)], dc)) {
            fondo = i;
            break;
        }
    }

    int pintados = 0;
    const int total = int(lista.size());
    for (int i = fondo; i >= 0; --i) {
        TElementoGPS* e = lista[size_t(i)];
        if (Vectorial_(e) && pintados > 0) {
            TMapa* m = Mapa_(e);
            if (m->vectorial->PintaFondoPropio()) {
                pistas_fondo_[0] = pistas_fondo_[1] = 0;
            } else {
                pistas_fondo_[1] = (pintados - r > 0 ? 0x1 : 0) | (r > 0 ? 0x2 : 0);
                if (v > 0) pistas_fondo_[0] = 2;
                if (params.numero3 >= 0) pistas_fondo_[0] = params.numero3;
            }
        }
        const int ok = PintaMapa(dc, e, params, sub, total);
        if (ok && !Vectorial_(e)) ++pintados;
    }

    if (int(config.Preferred_3Dmode) == 0 && bool(config.DrawMapsShadingRelief) && pintados > 0 && r > 0 &&
        dc.GetInverseScale() < kEscalaMaximaSombreado) {
        for (TElementoGPS* e : lista) {
            if (!Relieve_(e)) continue;
            TParamsSubTDib propios;
            TPinturaMapa pintura;
            pintura.sub = sub ? sub : &propios;
            if (primer_plano) pintura.sub->multithread = false;
            pintura.sub->sustitutas = false;
            pintura.color_transparente = -1;
            pintura.alfa = kAlfaSombreado;
            pintura.opcion_bitmap = kOpcionSombreado;
            pintura.capas = 255;
            TMapa* m = Mapa_(e);
            const int32_t alfa = m ? m->opacidad : 0;
            if (m) m->opacidad = kAlfaSombreado;
            Pinta_Capas(*e, dc, params, pintura);
            if (m) m->opacidad = alfa;
        }
    }
    pistas_fondo_[1] = (pintados - r > 0 ? 1 : 0) | (r > 0 ? 0x2 : 0);
}

bool TCjtoCharts::EstadoCargaTiles(double& porcentaje, DString& texto, double& porcentaje_carga, bool& recarga,
                                   IDCcoord* /*dc*/) {
    std::vector<TElementoGPS*> lista;
    MapasAPintar(lista);
    recarga = false;
    texto = "";
    double suma = 0.0, suma_carga = 0.0;
    int cuenta = 0, cuenta_carga = 0;
    const uint32_t ahora_tick = GetTickCountAdv();
    for (TElementoGPS* e : lista) {
        TMapa* m = Mapa_(e);
        if (m == nullptr) continue;
        if (m->tiempo_recarga > 0.0) {
            recarga = true;
            TTempsUTC ahora;
            ahora.Set_Ahora();
            if (!m->tiempo_contenidos.Es_Vacio() && (ahora - m->tiempo_contenidos).Segundos() > m->tiempo_recarga) {
                DString error;
                if (m->Carga_Datos(error, true, nullptr, "/forceReload")) m->tiempo_contenidos = ahora;
            }
        }
        double pintado = -1.0, cargado = -1.0;
        bool aplica = false;
        const uint32_t tick = TickUltimoPintado(m);
        if (m->Imagen() != nullptr && m->Imagen()->Visor() != nullptr && tick != 0 &&
            ahora_tick - tick <= kMsPintadoReciente) {
            aplica = true;
            pintado = double(m->factor_pintado[0]) * 100.0;
            if (pintado > 0.01 && pintado < 99.0) texto << m->Nombre().nom_fitx_ext() << " ";
            cargado = double(m->factor_pintado[1]) * 100.0;
            if (cargado >= 0.0 && texto.IsEmpty()) texto = m->Nombre().nom_fitx_ext();
        }
        double primero = pintado;
        if (!(aplica && pintado >= 0.5)) {
            if (m->fichero_bitmap.strlen() > 0)
                primero = m->Imagen() == nullptr ? 0.0 : 100.0;
            else if (!aplica)
                primero = -1.0;
        }
        if (primero > -0.5) {
            suma += primero;
            ++cuenta;
        }
        if (cargado > -0.5) {
            suma_carga += cargado;
            ++cuenta_carga;
        }
    }
    porcentaje = cuenta ? suma / cuenta : 0.0;
    porcentaje_carga = cuenta_carga ? suma_carga / cuenta_carga : -1.0;
    return cuenta > 0 && porcentaje <= 99.9999;
}

void TCjtoCharts::ParametrosIniciales() {
    const bool noche = int(Config().Vision_Nocturna) != 0;
    int w = 0, h = 0, bits = 0;
    TDibIGformat::Lee_Cabecera_File(TStringNomFitx("_INITPARAMS_.NV2"), w, h, bits, noche ? "/nightMode" : "");
    VaciaCacheRaster();
}
