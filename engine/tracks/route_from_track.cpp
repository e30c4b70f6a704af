// A route made from a track: "Start", route points where a reduced copy of the track keeps a point or
// where the track carries attachments, and "End"; every leg keeps the stretch of the track between its
// two points as its shape (mode 5: straight legs). Reduced points are matched to the track by time, so an
// untimed (or very short) track is first given times at a constant speed.
#include <algorithm>
#include <memory>

#include "base/time_values.h"
#include "model/elements/attachments.h"
#include "model/elements/polyline.h"
#include "tracks/route.h"
#include "tracks/track_reduction.h"

namespace {

// Mode of straight legs.
constexpr int kModoRecto = 5;
// A track shorter than this (seconds) is given times as an untimed one.
constexpr double kDuracionMinima = 2.0;
// Speed of the times given to an untimed track, metres per second.
constexpr double kVelocidadTiempos = 100.0;
// The attachment kind whose name becomes the route point's symbol.
constexpr int kTipoSimbolo = 3;

// A copy of the track's points: position, time and flags, and what the reduction keeps a point for
// (segment data and a mark with an attachments container, both empty: the route takes the attachments
// from the track itself).
void CopiaPuntos(const TTrack& origen, TTrack& destino) {
    for (int i = 0; i < origen.NumPuntos(); ++i) {
        const TPuntVol* p = origen.Punto(i);
        TPuntVol q;
        q.punto = p->punto;
        q.tiempo = p->tiempo;
        q.flags = p->flags;
        if (p->tramo) q.Crea_Datos_Tramo()->Copia_Estilo(*p->tramo);
        destino.TTrackRutaBase::Anyade_Punto(q, -1);
        if (p->Contenedor_Baliza() != nullptr) destino.PuntoMod(destino.NumPuntos() - 1)->Crea_Baliza(&destino);
    }
}

// Times from now at the constant speed, along the points.
void TiemposPorVelocidad(TTrack& track) {
    TTempsUTC ahora;
    ahora.Set_Ahora();
    double t = ahora.Segs1970();
    const TPuntVol* anterior = nullptr;
    for (int i = 0; i < track.NumPuntos(); ++i) {
        TPuntVol* p = track.PuntoMod(i);
        if (anterior != nullptr) {
            const double d = anterior->punto.Distancia(p->punto, 1);
            if (d > 0.0) t += d / kVelocidadTiempos;
        }
        p->tiempo = t;
        anterior = p;
    }
}

// The title of a point's attachments: their description, else the names of their files.
DString Titulo(const TContenedor& c) {
    DString t = c.Texto();
    return t.strlen() > 0 ? t : c.Lista_Nombres();
}

std::unique_ptr<TPolilineaCoords> NuevaForma(TRuta& ruta) {
    return std::make_unique<TPolilineaCoords>(&ruta);
}

} // namespace

bool Ruta_Desde_Track(const TTrack& track, TRuta& ruta, int modo, double n_pedido) {
    if (track.NumPuntos() == 0) return false;
    // 1. The source: the track, or a copy with times at a constant speed.
    const TTrack* fuente = &track;
    std::unique_ptr<TTrack> con_tiempos;
    if (track.Sin_Tiempos() || double(track.Duracion()) < kDuracionMinima) {
        con_tiempos = std::make_unique<TTrack>(nullptr);
        CopiaPuntos(track, *con_tiempos);
        TiemposPorVelocidad(*con_tiempos);
        fuente = con_tiempos.get();
    }
    // 2. The reduced copy.
    const int n = int(n_pedido);
    std::unique_ptr<TTrack> reducida;
    int m = 0;
    if (n > 0) {
        reducida = std::make_unique<TTrack>(nullptr);
        CopiaPuntos(*fuente, *reducida);
        TReduccionTrack(reducida.get()).Reduce_Puntos(n);
        m = reducida->NumPuntos();
    }
    // 3.-5. The route points and their shapes.
    ruta.VaciaPuntos();
    std::unique_ptr<TPolilineaCoords> forma;
    int j = 1;
    const int total = fuente->NumPuntos();
    for (int i = 0; i < total; ++i) {
        const TPuntVol* punto = fuente->Punto(i);
        const TPuntoCoord p = punto->punto;
        if (i == 0) {
            ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(p, "Start"));
            forma = NuevaForma(ruta);
        }
        forma->puntos.push_back(p);
        // Attachments are the track's own: the copies carry none.
        const TPuntVol* original = track.Punto(i);
        const TContenedor* adjuntos = original != nullptr ? original->Contenedor_Baliza() : nullptr;
        DString etiqueta = adjuntos != nullptr ? Titulo(*adjuntos) : DString();
        if (m > 0 && j < m && Tiempo_Menor_Igual(reducida->Punto(j)->tiempo, punto->tiempo)) {
            if (etiqueta.strlen() == 0) etiqueta << j;
            ++j;
        }
        if (i == total - 1) etiqueta = "End";
        if (etiqueta.strlen() == 0) continue;
        ruta.SetTramoOnRoad(ruta.Count() - 1, std::move(forma), false);
        TBaliza* nuevo = ruta.Nuevo_Punto(p, etiqueta.c_str());
        if (adjuntos != nullptr && adjuntos->Count() > 0) {
            nuevo->CreateContenedor(nuevo);
            nuevo->GetContenedor(0)->Copia(*adjuntos);
            for (int k = 0; k < adjuntos->Count(); ++k) {
                const TFitxCont* f = (*adjuntos)[k];
                if (f != nullptr && f->TipoEfectivo() == kTipoSimbolo) {
                    nuevo->SetSimbolo(f->Nombre().c_str());
                    break;
                }
            }
        }
        ruta.Anyade_Punto_Ruta(nuevo);
        forma = NuevaForma(ruta);
        forma->puntos.push_back(p);
    }
    // The last shape started holds only the last point: dropped with the unique pointer.
    forma.reset();
    if (modo == kModoRecto)
        for (int k = 0; k < ruta.Count(); ++k)
            ruta.At(k)->BorraForma();
    return true;
}

bool Construye_Ruta(TElementoGPS* ruta, TElementoGPS* elemento, int modo, int n, int otra, TMonitorProc* monitor) {
    auto* destino = dynamic_cast<TRuta*>(ruta);
    const auto* track = dynamic_cast<const TTrack*>(elemento);
    if (destino != nullptr && track != nullptr) return Ruta_Desde_Track(*track, *destino, modo, double(n));
    return Copia_Puntos_A_Ruta(ruta, elemento, modo, n, otra, monitor);
}
