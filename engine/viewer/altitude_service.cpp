// The viewer's altitude service (TAltServer, model/interfaces/alt_server.h) over the relief layers of
// the data set: point altitudes, points of the view's projection, the ground under a screen point, and
// the altitude images and vertex lists of the 3D terrain. Whether the view has anything to show is
// decided here too.
//
// Method: the point operations, the image and the vertex list ask the first relief layer of the
// combined list (TRelieves) only; the ground under a screen point of the plain view asks the data set,
// which chooses among all layers. Image and vertex coordinates go through the caller's matrix into the
// view's (or the stock) projection and are unprojected to geographic points, where the layer samples its
// elevation model. Data not in memory yet never blocks: the answer comes with a time to ask again.
// Caller's thread (normally the user-interface thread); no lock of its own.
#include <cmath>

#include "graphics/dib.h"
#include "graphics/matrix.h"
#include "model/dataset/data_set.h"
#include "model/dataset/loaded_elements.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/relief_layer.h"
#include "settings/config.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"

namespace {

// The point lookups' no-data value and the elevation models' missing sample.
constexpr float kSinAltura = -9999.0f;
constexpr float kMuestraPerdida = -32767.0f;
// Retry delays and codes of images and vertex lists.
constexpr uint32_t kReintentoImagenMs = 3000;
constexpr uint32_t kReintentoMallaMs = 1000;
constexpr uint32_t kReintentoInmediato = 2;
// One call of FillMeshAltitudes works this long at most.
constexpr uint32_t kPresupuestoMallaMs = 100;
// The sampling mode of every altitude asked here: the plain (bilinear) interpolation of the elevation
// models, for points as for images and vertex lists.
constexpr int kModoInterpolado = 0;
// The relief image's grid is coarsened until one node spans more than this many sample spacings.
constexpr int kNivelMinimo = 5;
// Coordinates of the image grid are given in 1/16 of a step.
constexpr int kSubpasos = 16;

TCapaRelieve* PrimerRelieve(TDatos_Orvandal* datos) {
    if (!datos || datos->Relieves().NumRelieves() < 1) return nullptr;
    auto* capa = dynamic_cast<TCapaRelieve*>(datos->Relieves().Relieve(0));
    return capa && capa->TieneModelo() ? capa : nullptr;
}

// f shifted left by the count; 0 from 32 on.
int Desplaza(int f, int desplazamiento) {
    if (desplazamiento < 0) return f;
    return desplazamiento >= 32 ? 0 : int(uint32_t(f) << desplazamiento);
}

} // namespace

bool TVisor_Orvandal_Comun::SinPosicionVista() const {
    IDC_Orvandal* dc = const_cast<TVisor_Orvandal_Comun*>(this)->ContextoMapa();
    if (!dc || !dc->GetProyeccion()) return true;
    if (!datos_) return true;
    return !datos_->Flota().EsActivo() && datos_->Mapas().SinMapas() && !chart_vacia_.activa;
}

bool TVisor_Orvandal_Comun::HasAltitudeData() {
    return PrimerRelieve(datos_) != nullptr;
}

bool TVisor_Orvandal_Comun::GetAltitude(TPuntoCoord& punto, int& pendiente) {
    TCapaRelieve* capa = PrimerRelieve(datos_);
    if (!capa) return false;
    int niveles = 0;
    const float h = capa->AlturaEn(punto, kSinAltura, kModoInterpolado, &niveles);
    // A read that had to go coarser waits for the finer cells being loaded.
    if (niveles > 0 && niveles > pendiente) pendiente = niveles;
    if (!(h > kSinAltura) || !std::isfinite(h)) return false;
    punto.altitude = h;
    return true;
}

bool TVisor_Orvandal_Comun::FillAltitude(vector3D& punto, int /*ignorado*/, int* pendiente) {
    IDC_Orvandal* dc = ContextoMapa();
    const TProyeccion* proyeccion = dc ? dc->GetProyeccion() : nullptr;
    if (!proyeccion) return false;
    TPuntoCoord p;
    if (!proyeccion->Desproyecta(punto, p)) return false;
    int local = 0;
    if (!GetAltitude(p, pendiente ? *pendiente : local)) return false;
    punto.z = double(p.altitude);
    return true;
}

bool TVisor_Orvandal_Comun::GetAltitudeAtScreenPoint(const TPointIG& pantalla, TPuntoCoord& out) {
    if (SinPosicionVista()) return false;
    IDC_Orvandal* dc = ContextoMapa();
    if (!dc->ScreenToGeo(pantalla, out)) return false;
    if (dc->mode != 2) {
        out.altitude = datos_->Altura_DEM(out, false, kSinAltura, 0.0f);
        return true;
    }
    vector3D p(0.0, 0.0, -1.0);
    if (!dc->ProyectaPunto(out, p)) return false;
    const vector3D ojo = dc->camera, objetivo = dc->target;
    const vector3D eje = objetivo - ojo;
    const double largo = eje.Length();
    if (!(largo >= 1e-9)) return false;
    const vector3D d = eje / largo;
    const double a = vector3D::Dot(eje, d);
    const double b = vector3D::Dot(p - ojo, d);
    // The point must lie on the target's side of the camera.
    if ((a < 0.0) != (b < 0.0)) return false;
    TPuntoCoord suelo;
    if (!datos_->Relieves().CortaTerreno(ojo, p, *dc->GetProyeccion(), suelo)) return false;
    TRectCoord visible;
    if (!RectanguloVisible(visible, 1.0f) || !visible.Contiene(suelo)) return false;
    out = suelo;
    return true;
}

bool TVisor_Orvandal_Comun::GetReliefImage(TDibIG& imagen, const TMatriz3& matriz, int ancho, int alto, int paso,
                                           int desplazamiento, uint32_t& reintento, int& espaciado) {
    TCapaRelieve* capa = PrimerRelieve(datos_);
    IDC_Orvandal* dc = ContextoMapa();
    const TProyeccion* proyeccion = dc ? dc->GetProyeccion() : nullptr;
    const double celda = datos_ ? datos_->Relieves().CeldaMinima() : -1.0;
    if (!capa || !proyeccion || celda < 0.0) return false;
    const int f = int(celda);
    espaciado = 2 * Desplaza(f, desplazamiento);
    if (paso <= 0 || ancho <= 0 || alto <= 0) return false;
    const vector2D p00 = matriz.Transform(vector2D(0, 0));
    const vector2D p10 = matriz.Transform(vector2D(ancho, 0));
    const float largo = float((p10 - p00).Length());
    int columnas = int((int64_t(ancho) * kSubpasos) / paso);
    int filas = int((int64_t(alto) * kSubpasos) / paso);
    if (columnas <= 0 || filas <= 0) return false;
    int nivel = int(largo / float(columnas));
    while (nivel < kNivelMinimo && columnas > 1 && filas > 1) {
        columnas >>= 1;
        filas >>= 1;
        nivel = int(largo / float(columnas));
        if (nivel >= kNivelMinimo) break;
    }
    espaciado = nivel;
    TMatriz3 escala;
    escala.m[0][0] = double(float(ancho) / float(columnas));
    escala.m[1][1] = double(float(alto) / float(filas));
    TMatriz3 rejilla = matriz;
    rejilla *= escala;
    if (!imagen.Crea(columnas + 1, -(filas + 1), 16)) return false;
    reintento = 0;
    const float suelo = float(int(Config().BottomAltitude3D));
    int faltan = 0;
    for (int i = 0; i <= filas; ++i)
        for (int j = 0; j <= columnas; ++j) {
            const vector2D w = rejilla.Transform(vector2D(j, i));
            TPuntoCoord lugar;
            float h = kMuestraPerdida;
            int niveles = 0;
            if (proyeccion->Desproyecta(vector3D(w.x, w.y, 0.0), lugar))
                h = capa->AlturaEn(lugar, kMuestraPerdida, kModoInterpolado, &niveles);
            if (niveles > 0 || !(h > kMuestraPerdida)) ++faltan;
            if (!(h > kMuestraPerdida) || h < suelo) h = suelo;
            imagen.SetPixelIndex(j, i, uint32_t(uint16_t(int16_t(int(h)))));
        }
    if (faltan) reintento = GetTickCountAdv() + kReintentoImagenMs;
    return true;
}

bool TVisor_Orvandal_Comun::FillMeshAltitudes(int cuantos, const uint8_t* vertices, int16_t* alturas,
                                              const TMatriz3& matriz, uint16_t proyeccion, int /*inferior*/,
                                              int /*superior*/, int /*desplazamiento*/, uint32_t& reintento) {
    TCapaRelieve* capa = PrimerRelieve(datos_);
    if (!capa || !vertices || !alturas || cuantos < 0) return false;
    TProyeccionStock stock(proyeccion);
    if (stock.Es_Vacia()) return false;
    reintento = 0;
    const uint32_t inicio = GetTickCountAdv();
    bool faltan = false, agotado = false;
    // A list asked again goes on where the last call stopped: its entries of altitude 0 (the sea) are
    // sampled again on every pass, and starting over each time would never reach the end of a list
    // with more of them than one call can sample.
    const bool continua = vertices == malla_vertices_ && cuantos == malla_cuantos_;
    const int primero = continua ? malla_siguiente_ : 0;
    malla_vertices_ = vertices;
    malla_cuantos_ = cuantos;
    malla_siguiente_ = 0;
    for (int k = primero; k < cuantos; ++k) {
        if (alturas[k] == 0) {
            if (GetTickCountAdv() - inicio >= kPresupuestoMallaMs) {
                agotado = true;
                malla_siguiente_ = k;
                break;
            }
            const uint8_t* v = vertices + size_t(k) * 3;
            const int x = v[0] + 256 * (v[1] & 0x0F);
            const int y = 16 * v[2] + (v[1] >> 4);
            const vector2D w = matriz.Transform(vector2D(x, y));
            TPuntoCoord lugar;
            float h = kMuestraPerdida;
            if (stock.Desproyecta(vector3D(w.x, w.y, 0.0), lugar))
                h = capa->AlturaEn(lugar, kMuestraPerdida, kModoInterpolado);
            if (!(h > kMuestraPerdida)) {
                faltan = true;
                alturas[k] = 0;
            } else {
                alturas[k] = int16_t(int(h));
            }
        }
        if (GetTickCountAdv() - inicio >= kPresupuestoMallaMs && k + 1 < cuantos) {
            agotado = true;
            malla_siguiente_ = k + 1;
            break;
        }
    }
    if (!agotado) malla_vertices_ = nullptr;
    if (faltan)
        reintento = GetTickCountAdv() + kReintentoMallaMs;
    else if (agotado)
        reintento = kReintentoInmediato;
    return true;
}
