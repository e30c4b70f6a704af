// The track record beyond its points: construction with its default categories and style, inserting
// points with the extent and altitude extremes, the times and distances the common interface answers,
// the field extremes and the element behaviour of file names and drops.
#include <algorithm>
#include <cmath>

#include "geodesy/projection.h"
#include "geodesy/units.h"
#include "model/field_values.h"
#include "tracks/tracks.h"

namespace {

constexpr TEnumCampo kCampoAltitud = TEnumCampo(6);
// Latitude words at or above this are no position (the unset marker and its neighbours).
constexpr int32_t kLatitudSinPosicion = 0x7FFFFFF0;
// Initial values of the seven categories (the activity's comes from the settings).
constexpr int kCategoriasIniciales[][2] = {
    {kCategoriaIdioma, -1},      {kCategoriaDificultad, 2}, {kCategoriaActividad, -1}, {kCategoriaRating, 3},
    {kCategoriaCiclabilidad, 0}, {kCategoriaCircular, 2},   {kCategoriaTerreno, 0}};

} // namespace

TTrack::TTrack(TElementoGPS* padre) : TTrackRutaBase(OBJ_TRACK, padre) {
    PonFlag(kFlagNuevo, false);
    PonFlag(kFlagExpandido, false);
    for (const auto& c : kCategoriasIniciales) {
        TCategoriaTrack cat;
        cat.Asigna(c[0], c[0] == kCategoriaActividad ? TCategoriaTrack::Valor_Defecto(c[0]) : c[1], false);
        categorias.push_back(cat);
    }
}

int TTrack::Anyade_Punto(const TPuntVol& punto, int indice, bool actualiza) {
    if (indice < 0 || indice > NumPuntos()) indice = NumPuntos();
    puntos_.insert(puntos_.begin() + indice, punto);
    TPuntVol& p = puntos_[size_t(indice)];
    if (proyeccion_stock != 0) {
        TProyeccionStock proy(proyeccion_stock);
        double xy[2];
        if (proy.Proyecta_Punto(p.punto, xy)) {
            p.x = float(xy[0]);
            p.y = float(xy[1]);
        }
    }
    con_posicion_valida = 1;
    if (actualiza) {
        if (p.punto.Rellenado()) extension.Incrementa(p.punto);
        const float a = p.punto.altitude;
        if (NumPuntos() < 2) {
            altitud_maxima = a;
            if (a > kAltitudMinimaValida) altitud_minima = a;
        } else {
            altitud_maxima = std::max(altitud_maxima, a);
            if (a > kAltitudMinimaValida) altitud_minima = std::min(altitud_minima, a);
        }
        TeModifique(static_cast<TeModifiqueParam>(0));
    }
    return indice;
}

void TTrack::Tiempo_Inicio(TTempsUTC& t) const {
    t.Vacia();
    const TPuntVol* p = Punto(0);
    if (p != nullptr && p->Tiempo_Valido())
        t.SetSegs1970(p->tiempo);
    else if (!inicio_guardado.Es_Vacio())
        t = inicio_guardado;
}

void TTrack::Tiempo_Fin(TTempsUTC& t) const {
    t.Vacia();
    const TPuntVol* p = Punto(Ultimo_Activo());
    if (p != nullptr && p->Tiempo_Valido()) t.SetSegs1970(p->tiempo);
}

void TTrack::Tiempo_Punto(TTempsUTC& t, int indice) const {
    t.Vacia();
    if (NumPuntos() == 0) return;
    const TPuntVol* p = Punto(std::clamp(indice, 0, NumPuntos() - 1));
    if (p->Tiempo_Valido()) t.SetSegs1970(p->tiempo);
}

float TTrack::Distancia_En_Perfil(int indice) const {
    if (indice < 0 || NumPuntos() < 2) return 0.0f;
    return Punto(std::min(indice, NumPuntos() - 1))->distancia;
}

DString TTrack::Nombre_Punto(int indice) const {
    const TPuntVol* p = Punto(indice);
    if (p == nullptr) return DString();
    // The mark's attached files speak for the point over its segment's name.
    if (const TContenedor* c = p->Contenedor_Baliza()) return c->Texto();
    return p->tramo ? p->tramo->nombre : DString();
}

bool TTrack::Retorna_Extremos_Campo(TEnumCampo campo, double& minimo, double& maximo, bool bruto, int primero,
                                    int ultimo) {
    if (campo == kCampoAltitud && primero < 0 && ultimo < 0) {
        minimo = altitud_minima;
        maximo = altitud_maxima;
        if (!bruto) {
            TUnidades u;
            minimo = u.Convierte_a_Usuario(minimo, TEnumTipoMagnitudes(2));
            maximo = u.Convierte_a_Usuario(maximo, TEnumTipoMagnitudes(2));
        }
        return true;
    }
    const int n = NumPuntos();
    if (primero < 0) primero = 0;
    if (ultimo < 0 || ultimo >= n) ultimo = n - 1;
    bool alguno = false;
    TParamsRetValCampo params(bruto, false, 0, 0, 0);
    for (int i = primero; i <= ultimo; ++i) {
        TValCampo v;
        if (!Retorna_Val_Campo_Punto(campo, i, v, params)) continue;
        const double x = v.AsDouble();
        if (!std::isfinite(x)) continue;
        if (!alguno || x < minimo) minimo = x;
        if (!alguno || x > maximo) maximo = x;
        alguno = true;
    }
    return alguno;
}

TStringNomFitx TTrack::Get_Nom_Guardar_Como() const {
    TStringNomFitx f = Nombre();
    if (f.es_extension("PLT") || f.es_extension("CMP")) f.Cambia_Ext("TRK");
    return f;
}

bool TTrack::Aceptas_Drag(TElementoGPS* elemento, bool copia) {
    if (TieneFlag(kFlagSoloLectura) || elemento == nullptr) return false;
    const int tipo = int(elemento->Tipo_Obj());
    if (tipo == OBJ_FICHERO_ADJUNTO) return true;
    if (!copia) return false;
    return tipo == 0 || tipo == 2 || tipo == 3 || tipo == 17 || tipo == 36 || tipo == 51;
}

const TPuntoCoord* TTrack::CoordPtr(int64_t indice) {
    if (indice == -1) {
        for (const TPuntVol& p : puntos_)
            if (p.punto.lat < kLatitudSinPosicion) return &p.punto;
        return nullptr;
    }
    const TPuntVol* p = indice >= 0 && indice < NumPuntos() ? Punto(int(indice)) : nullptr;
    return p != nullptr ? &p->punto : nullptr;
}
