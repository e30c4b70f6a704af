// The data set's conversions: a new route built from the points of another element, and a route turned
// into the points of a track with times. The viewer calls them on the user-interface thread; routes and
// tracks are reached through their exchange points and TConversionTrackRuta (route_conversion.h).
//
// Times of a converted track: the clock starts now (UTC) and advances point by point by the distance
// (great circle) divided by the speed of the leg, or 10 m/s without legs. Points 1.05 m or less from
// the last kept point are dropped, so a route of coincident points does not make a track of zero-length
// steps.
#include "model/interfaces/route_conversion.h"

#include <vector>

#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "geodesy/distances.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/exchange_points.h"

namespace {

constexpr double kVelocidadDefecto = 10.0;  // metres per second without legs
constexpr double kDistanciaMinima = 1.05;   // metres; a closer point adds nothing
constexpr double kVelocidadMinima = 0.0001; // metres per second; slower legs keep the clock still
constexpr const char* kExtensionTrack = "trk";

TConstructorRuta g_constructor = nullptr;

// What a route answers that has no legs, polylines or colour of its own.
struct TSinTramos final : TConversionTrackRuta {
    void VaciaPuntos() override {}
};

// The points of the new track with the running clock.
class TPuntosConReloj {
public:
    explicit TPuntosConReloj(double inicio) : reloj_(inicio) {}
    // Adds the place unless it lies within the minimum distance of the last point; the first is
    // always added.
    void Anyade(const TPuntoCoord& lugar, double velocidad) {
        if (!puntos_.empty()) {
            const double d = puntos_.back().punto.Distancia(lugar, kDistanciaCirculoMaximo);
            if (d <= kDistanciaMinima) return;
            if (velocidad > kVelocidadMinima) reloj_ += d / velocidad;
        }
        TPuntoIntercambio p;
        p.punto = lugar;
        p.tiempo = reloj_;
        puntos_.push_back(p);
    }
    std::vector<TPuntoIntercambio>& Puntos() { return puntos_; }

private:
    double reloj_;
    std::vector<TPuntoIntercambio> puntos_;
};

// Every point gets a time from the start at a constant speed (nothing for speeds up to the minimum).
void AsignaTiemposVelocidad(std::vector<TPuntoIntercambio>& puntos, double inicio, double velocidad) {
    if (velocidad <= kVelocidadMinima) return;
    double t = inicio;
    for (size_t i = 0; i < puntos.size(); ++i) {
        if (i > 0) {
            const double d = puntos[i - 1].punto.Distancia(puntos[i].punto, kDistanciaCirculoMaximo);
            if (d > 0.0) t += d / velocidad;
        }
        puntos[i].tiempo = t;
    }
}

} // namespace

bool Copia_Puntos_A_Ruta(TElementoGPS* ruta, TElementoGPS* elemento, int, int, int, TMonitorProc*) {
    auto* destino = dynamic_cast<TPuntosIntercambio*>(ruta);
    if (destino == nullptr || elemento == nullptr) return false;
    bool alguno = false;
    if (const auto* origen = dynamic_cast<const TPuntosIntercambio*>(elemento)) {
        TPuntoIntercambio p;
        for (int i = 0; origen->PuntoIntercambio(i, p); ++i) {
            p.tiempo = 0.0;
            p.nuevo_segmento = false;
            destino->AnyadePuntoIntercambio(p);
            alguno = true;
        }
        return alguno;
    }
    TVectorElementosGPS hijos(10, 10, false);
    elemento->ObtenHijos_Adv(hijos, nullptr);
    for (int i = 0; i < hijos.Count(); ++i) {
        const TPuntoCoord* c = hijos[i]->CoordPtr(-1);
        if (c == nullptr || !c->Rellenado()) continue;
        TPuntoIntercambio p;
        p.punto = *c;
        hijos[i]->Nom__Elemento(p.nombre);
        destino->AnyadePuntoIntercambio(p);
        alguno = true;
    }
    return alguno;
}

void RegistraConstructorRuta(TConstructorRuta constructor) {
    g_constructor = constructor;
}

TConstructorRuta ConstructorRuta() {
    return g_constructor;
}

TElementoGPS* TDatos_Orvandal::Crea_Ruta_De(TElementoGPS* elemento, int modo, int n, int otra) {
    TElementoGPS* ruta = CreaElementoGPS(OBJ_RUTA, &Rutas());
    if (ruta == nullptr) return nullptr;
    TMonitorProc monitor;
    (g_constructor != nullptr ? g_constructor : Copia_Puntos_A_Ruta)(ruta, elemento, modo, n, otra, &monitor);
    ruta->TeModifique(TeModifiqueParam(0));
    if (Rutas().Anyade(ruta, -1, true) < 0) {
        delete ruta;
        return nullptr;
    }
    return ruta;
}

bool TDatos_Orvandal::Convierte_Ruta_A_Track(TElementoGPS* ruta, TElementoGPS* track) {
    if (ruta == nullptr || track == nullptr || ruta->Tipo_Obj() != OBJ_RUTA || track->Tipo_Obj() != OBJ_TRACK)
        return false;
    const auto* origen = dynamic_cast<const TPuntosIntercambio*>(ruta);
    auto* destino = dynamic_cast<TPuntosIntercambio*>(track);
    auto* destino_conv = dynamic_cast<TConversionTrackRuta*>(track);
    if (origen == nullptr || destino == nullptr || destino_conv == nullptr) return false;
    static const TSinTramos kSinTramos;
    const auto* ruta_conv = dynamic_cast<const TConversionTrackRuta*>(ruta);
    const TConversionTrackRuta& conv = ruta_conv != nullptr ? *ruta_conv : kSinTramos;

    TTemps64_UTC ahora;
    ahora.Set_Ahora();
    const int n = origen->NumPuntosIntercambio();
    const int tramos = conv.NumTramos();

    std::vector<TPuntoCoord> polilinea;
    const bool propia = conv.PolilineaPropia(polilinea);
    bool en_carretera = false;
    std::vector<TPuntoCoord> tramo_carretera;
    for (int i = 0; i < n && !en_carretera; ++i)
        en_carretera = conv.PolilineaCarretera(i, tramo_carretera);

    TPuntosConReloj nuevos(ahora.segs);
    bool con_velocidades = false;
    if (!propia || en_carretera) {
        con_velocidades = tramos > 0;
        const auto velocidad = [&](int tramo) {
            return tramos > 0 && tramo >= 0 && tramo < tramos ? conv.VelocidadTramo(tramo) : kVelocidadDefecto;
        };
        TPuntoIntercambio p;
        for (int i = 0; i < n; ++i) {
            if (!origen->PuntoIntercambio(i, p)) continue;
            nuevos.Anyade(p.punto, velocidad(i - 1));
            tramo_carretera.clear();
            if (conv.PolilineaCarretera(i, tramo_carretera))
                for (const TPuntoCoord& q : tramo_carretera)
                    nuevos.Anyade(q, velocidad(i));
        }
    } else {
        for (const TPuntoCoord& q : polilinea) {
            TPuntoIntercambio p;
            p.punto = q;
            nuevos.Puntos().push_back(p);
        }
    }
    if (!con_velocidades) AsignaTiemposVelocidad(nuevos.Puntos(), ahora.segs, kVelocidadDefecto);

    destino_conv->VaciaPuntos();
    for (const TPuntoIntercambio& p : nuevos.Puntos())
        destino->AnyadePuntoIntercambio(p);
    TColorIG color;
    if (conv.ColorLinea(color)) destino_conv->PonColorLinea(color);
    if (track->Nombre().strlen() == 0 && ruta->Nombre().strlen() > 0) {
        TStringNomFitx nombre = ruta->Nombre();
        nombre.Cambia_Ext(kExtensionTrack);
        track->SetNombre(nombre);
    }
    track->RecalculateTodo();
    return true;
}
