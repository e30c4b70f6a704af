// Operations that change a whole track: reverse, times from a speed, copy and clone, delete points, merge
// by time, join and move segments, mark a point, trim a flight, split. The viewer's commands and the live
// position call them on the user-interface thread.
//
// Failure safety: every operation first makes what can fail (copies of points, vectors of times, new
// segment records); only then does it touch the points, with moves and plain assignments that cannot
// fail, under the track's write block. A failed allocation therefore leaves the track as it was. Each
// one that changes times or points ends the flight-log signature (Cancela_Firma), then marks the track
// modified and recalculates it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/program_language.h"
#include "graphics/color.h"
#include "model/elements/element_block.h"
#include "model/elements/element_clone.h"
#include "model/interfaces/shell_services.h"
#include "tracks/tracks.h"
#include "tracks/route.h"

namespace {

// Speeds below this (m/s) give no times.
constexpr double kVelocidadMinima = 0.0001;
// Heading units per half turn (headings are stored in 2-degree units).
constexpr uint8_t kMediaVueltaRumbo = 90;
// Segment starts closer than this to the previous point (metres) are joined by the near-only join.
constexpr double kDistanciaUnionCercana = 25.0;
// A time gap above this (seconds) starts a new track when splitting by gaps.
constexpr double kHuecoDivision = 600.0;
// The smallest piece when splitting by size.
constexpr int kTamanyoMinimoDivision = 250;
// Split kinds.
enum : int { kDivideHuecos = 0, kDividePorTamanyo = 1, kDividePorTramo = 2, kDividePorDia = 3 };
// Flight trimming: the box that tells the flight has begun (metres) and what counts as moving.
constexpr double kLadoVuelo = 150.0;
constexpr double kAlturaVuelo = 30.0;
constexpr float kVelocidadMovimiento = 1.3889f; // 5 km/h
constexpr double kVelocidadVerticalMovimiento = 2.0;
constexpr int kPrimerPuntoDespegue = 3;
// Modes of Cancela_Firma: end the signature (start again when the track signs itself), or drop it.
constexpr int kFirmaTermina = 1;
constexpr int kFirmaBorra = 2;
// {I n} and {DezorOZI n} texts of the question before times change.
constexpr int kTextoCambioTiempos = 223;
constexpr int kTextoTituloPregunta = 1;
// Seconds in a day.
constexpr double kSegundosDia = 86400.0;

void Termina_Edicion(TTrack& t) {
    t.TeModifique(static_cast<TeModifiqueParam>(0));
    t.RecalculateTodo();
}

// The box of the points grown one by one: whether it has passed the limits of a flight's start.
class TCajaVuelo {
public:
    bool Anyade(const TPuntoCoord& p) {
        if (!p.Rellenado()) return false;
        if (vacia_) {
            min_ = max_ = p;
            vacia_ = false;
        } else {
            min_.lon = std::min(min_.lon, p.lon);
            min_.lat = std::min(min_.lat, p.lat);
            max_.lon = std::max(max_.lon, p.lon);
            max_.lat = std::max(max_.lat, p.lat);
        }
        if (p.altitude >= kAltitudMinimaValida) {
            if (!con_altura_) {
                amin_ = amax_ = p.altitude;
                con_altura_ = true;
            }
            amin_ = std::min(amin_, p.altitude);
            amax_ = std::max(amax_, p.altitude);
        }
        TPuntoCoord esquina_x = min_, esquina_y = min_;
        esquina_x.lon = max_.lon;
        esquina_y.lat = max_.lat;
        const double ancho = min_.Distancia(esquina_x, 1), alto = min_.Distancia(esquina_y, 1);
        return std::max(ancho, alto) > kLadoVuelo || double(amax_ - amin_) > kAlturaVuelo;
    }

private:
    TPuntoCoord min_, max_;
    float amin_ = 0.0f, amax_ = 0.0f;
    bool vacia_ = true, con_altura_ = false;
};

} // namespace

void TTrack::Invierte() {
    const int n = NumPuntos();
    if (n < 2) return;
    std::vector<double> diferencias(size_t(n - 1));
    std::vector<uint8_t> enlaces(static_cast<size_t>(n));
    for (int i = 0; i + 1 < n; ++i)
        diferencias[size_t(i)] = puntos_[size_t(i + 1)].tiempo - puntos_[size_t(i)].tiempo;
    // The link from new point k to k + 1 is the old link between the same two points.
    for (int k = 0; k + 1 < n; ++k)
        enlaces[size_t(k)] = puntos_[size_t(n - 2 - k)].Tiene_Flag(kPuntoEnlazado);
    enlaces[size_t(n - 1)] = 1;
    const double inicio = puntos_[0].tiempo;
    bool con_datos = false;
    for (int i = 1; i < n; ++i)
        if (puntos_[size_t(i)].tramo) con_datos = true;
    std::unique_ptr<TDatosTramoTrack> datos_primero;
    if (con_datos && !puntos_[0].tramo) {
        datos_primero = std::make_unique<TDatosTramoTrack>();
        datos_primero->color = int32_t(color.col);
    }
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Invierte");
        if (datos_primero) puntos_[0].tramo = std::move(datos_primero);
        if (con_datos) {
            // A segment's data goes to the segment's last point, which starts it once reversed.
            int destino = n - 1;
            for (int i = n - 1; i >= 0; --i) {
                if (!puntos_[size_t(i)].tramo || i >= destino) continue;
                puntos_[size_t(destino)].tramo = std::move(puntos_[size_t(i)].tramo);
                destino = i - 1;
            }
        }
        // The automatic start and end flags are made again for the new ends.
        for (int i : {0, n - 1})
            if (puntos_[size_t(i)].baliza && puntos_[size_t(i)].baliza->EsBanderaTrack())
                puntos_[size_t(i)].Elimina_Baliza();
        std::reverse(puntos_.begin(), puntos_.end());
        for (int k = 0; k < n; ++k) {
            TPuntVol& p = puntos_[size_t(k)];
            p.Pon_Flag(kPuntoEnlazado, enlaces[size_t(k)] != 0);
            if (k == 0) {
                p.tiempo = inicio;
                continue;
            }
            p.tiempo = puntos_[size_t(k - 1)].tiempo + diferencias[size_t(n - 1 - k)];
            p.distancia = -1.0f;
            if (p.rumbo != kRumboDesconocido)
                p.rumbo = p.rumbo >= kMediaVueltaRumbo ? uint8_t(p.rumbo - kMediaVueltaRumbo)
                                                       : uint8_t(p.rumbo + kMediaVueltaRumbo);
        }
        marcas.clear();
    }
    Cancela_Firma(kFirmaTermina);
    Termina_Edicion(*this);
}

void TTrack::Asigna_Tiempos_Velocidad(const TTempsUTC& inicio, double velocidad) {
    Borra_Firma();
    const int n = NumPuntos();
    if (n == 0 || velocidad < kVelocidadMinima) return;
    std::vector<double> tiempos(static_cast<size_t>(n));
    tiempos[0] = inicio.Segs1970();
    for (int i = 1; i < n; ++i) {
        const double d = puntos_[size_t(i - 1)].punto.Distancia(puntos_[size_t(i)].punto, 1);
        tiempos[size_t(i)] = tiempos[size_t(i - 1)] + (std::isfinite(d) ? d : 0.0) / velocidad;
    }
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Asigna_Tiempos_Velocidad");
        for (int i = 0; i < n; ++i) {
            TPuntVol& p = puntos_[size_t(i)];
            p.tiempo = tiempos[size_t(i)];
            // The times between the ends are derived from them.
            p.Pon_Flag(kPuntoTiempoMedido, i == 0 || i == n - 1);
        }
    }
    recalcular = 1;
    Termina_Edicion(*this);
}

void TTrack::Asigna_Velocidad_Tramo(int primero, int ultimo, float velocidad) {
    if (EsSoloLectura()) return;
    // A timed track asks before its times are replaced.
    if (!Sin_Tiempos() && Duracion().Segundos() > 1.0) {
        const char* titulo = Texto_Idioma_Seccion("DezorOZI", kTextoTituloPregunta);
        const int respuesta = ServiciosFachada().MensajeUsuario(IdiomaGPS().vuelos[kTextoCambioTiempos].c_str(),
                                                                titulo != nullptr ? titulo : "", MENSAJE_SI_NO);
        if (respuesta != RESPUESTA_SI) return;
    }
    if (!Pregunta_Firma_Editable(true)) return;
    if (primero == -1 && ultimo == -1) {
        TTempsUTC inicio;
        Tiempo_Inicio(inicio);
        if (inicio.Es_Vacio()) inicio.Set_Ahora();
        Asigna_Tiempos_Velocidad(inicio, double(velocidad));
        return;
    }
    const int n = NumPuntos();
    if (double(velocidad) < kVelocidadMinima || primero < 0 || primero >= ultimo || ultimo >= n) return;
    std::vector<double> tiempos(size_t(ultimo - primero + 1));
    tiempos[0] = puntos_[size_t(primero)].tiempo;
    double recorrido = 0.0;
    for (int i = primero + 1; i <= ultimo; ++i) {
        const double d = puntos_[size_t(i - 1)].punto.Distancia(puntos_[size_t(i)].punto, 1);
        recorrido += std::isfinite(d) ? d : 0.0;
        tiempos[size_t(i - primero)] = tiempos[0] + recorrido / double(velocidad);
    }
    const double desplazamiento = tiempos.back() - puntos_[size_t(ultimo)].tiempo;
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Asigna_Velocidad_Tramo");
        for (int i = primero + 1; i <= ultimo; ++i)
            puntos_[size_t(i)].tiempo = tiempos[size_t(i - primero)];
        for (int i = ultimo + 1; i < n; ++i)
            puntos_[size_t(i)].tiempo += desplazamiento;
    }
    Cancela_Firma(kFirmaTermina);
    Termina_Edicion(*this);
}

void TTrack::Copia_Puntos(const TTrack& fuente, int primero, int ultimo, bool recalcula) {
    std::vector<TPuntVol> copia;
    {
        // The source may be the recording track, which the GPS thread appends to.
        TThreadBlockElem lectura(const_cast<TTrack*>(&fuente), false, "TTrack::Copia_Puntos");
        const int m = fuente.NumPuntos();
        if (m > 0) {
            const int a = std::max(0, std::min(primero, m - 1));
            const int b = ultimo < 0 || ultimo >= m ? m - 1 : ultimo;
            if (b >= a) {
                copia.reserve(size_t(b - a + 1));
                for (int i = a; i <= b; ++i) {
                    copia.push_back(fuente.puntos_[size_t(i)]);
                    if (copia.back().baliza) copia.back().baliza->SetPadre(this);
                }
            }
        }
    }
    std::unique_ptr<TContenedor> contenedor;
    if (fuente.contenedor_) {
        contenedor = std::make_unique<TContenedor>(this);
        contenedor->Copia(*fuente.contenedor_);
    }
    if (this == &fuente) {
        // Copying a track onto itself keeps its attributes: only the range remains.
        TThreadBlockElem bloqueo(this, true, "TTrack::Copia_Puntos");
        puntos_.swap(copia);
        marcas.clear();
    } else {
        TThreadBlockElem bloqueo(this, true, "TTrack::Copia_Puntos");
        puntos_.swap(copia);
        nombres_puntos_.clear();
        marcas.clear();
        SetNombre(fuente.Nombre());
        mostrado = fuente.mostrado;
        nombre_piloto = fuente.nombre_piloto;
        segundo_piloto = fuente.segundo_piloto;
        icono = fuente.icono;
        icono_3d = fuente.icono_3d;
        nombre_track = fuente.nombre_track;
        color = fuente.color;
        ancho = fuente.ancho;
        ancho_real = fuente.ancho_real;
        tipo_linea = fuente.tipo_linea;
        dif_temps = fuente.dif_temps;
        con_dif_temps = fuente.con_dif_temps;
        despegue = fuente.despegue;
        aterrizaje = fuente.aterrizaje;
        segundo_tripulante = fuente.segundo_tripulante;
        email = fuente.email;
        id_usuario = fuente.id_usuario;
        producto_logger = fuente.producto_logger;
        id_logger = fuente.id_logger;
        extension_logger = fuente.extension_logger;
        sensor_presion = fuente.sensor_presion;
        descripcion = fuente.descripcion;
        enlace = fuente.enlace;
        texto_igc = fuente.texto_igc;
        tipo_planeador = fuente.tipo_planeador;
        id_planeador = fuente.id_planeador;
        id_competicion = fuente.id_competicion;
        clase_competicion = fuente.clase_competicion;
        sin_tiempos = fuente.sin_tiempos;
        for (int i = 0; i < 6; ++i)
            cabeceras_igc[i] = fuente.cabeceras_igc[i];
        inicio_guardado = fuente.inicio_guardado;
        fin_guardado = fuente.fin_guardado;
        subida_total = fuente.subida_total;
        bajada_total = fuente.bajada_total;
        velocidad_movimiento = fuente.velocidad_movimiento;
        velocidad_media = fuente.velocidad_media;
        vuelo = fuente.vuelo;
        for (int i = 0; i < 3; ++i)
            estado_firma[i] = fuente.estado_firma[i];
        registro_g = fuente.registro_g;
        nombre_polar = fuente.nombre_polar;
        categorias = fuente.categorias;
        if (contenedor) contenedor_ = std::move(contenedor);
    }
    Cancela_Firma(kFirmaBorra);
    if (fuente.estado_firma[1] != 0 && fuente.Tiene_Firma()) Inicia_Firma();
    TeModifique(static_cast<TeModifiqueParam>(0));
    recalcular = 1;
    if (recalcula) RecalculateTodo();
}

bool TTrack::Clonate(TParamsClonate& params) const {
    auto* destino = dynamic_cast<TTrack*>(params.destino);
    if (params.tipo != OBJ_TRACK || destino == nullptr) return false;
    destino->Copia_Puntos(*this, 0, -1, true);
    destino->PonFlag(kFlagModificado, TieneFlag(kFlagModificado));
    return true;
}

void TTrack::Borra_Punto(int indice, bool termina, bool compacta) {
    const int n = NumPuntos();
    if (indice < 0 || indice >= n) return;
    Olvida_Asentados(indice);
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Borra_Punto");
        TPuntVol& p = puntos_[size_t(indice)];
        if (p.tramo && indice + 1 < n && !puntos_[size_t(indice + 1)].tramo)
            puntos_[size_t(indice + 1)].tramo = std::move(p.tramo);
        // A break after the point stays a break after the one before it.
        if (indice > 0 && !p.Tiene_Flag(kPuntoEnlazado)) puntos_[size_t(indice - 1)].Pon_Flag(kPuntoEnlazado, false);
        p.Elimina_Baliza();
        puntos_.erase(puntos_.begin() + indice);
        if (size_t(indice) < nombres_puntos_.size()) nombres_puntos_.erase(nombres_puntos_.begin() + indice);
        for (TMarcaTrack& m : marcas)
            if (m.indice > indice) --m.indice;
    }
    if (compacta) {
        try {
            puntos_.shrink_to_fit();
        } catch (const std::bad_alloc&) {
            // The spare capacity simply stays.
        }
    }
    Cancela_Firma(kFirmaTermina);
    if (termina) Termina_Edicion(*this);
}

void TTrack::Borra_Primeros(int cuantos) {
    const int n = NumPuntos();
    cuantos = std::min(cuantos, n);
    if (cuantos <= 0) return;
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Borra_Primeros");
        // The segment data of the last segment start taken away goes to the new first point.
        if (cuantos < n && !puntos_[size_t(cuantos)].tramo)
            for (int i = cuantos - 1; i >= 0; --i)
                if (puntos_[size_t(i)].tramo) {
                    puntos_[size_t(cuantos)].tramo = std::move(puntos_[size_t(i)].tramo);
                    break;
                }
        puntos_.erase(puntos_.begin(), puntos_.begin() + cuantos);
        if (!nombres_puntos_.empty())
            nombres_puntos_.erase(nombres_puntos_.begin(),
                                  nombres_puntos_.begin() + std::min(size_t(cuantos), nombres_puntos_.size()));
        marcas.clear();
    }
    Cancela_Firma(kFirmaTermina);
    Termina_Edicion(*this);
}

void TTrack::Borra_Desde(int indice) {
    indice = std::max(indice, 0);
    if (indice >= NumPuntos()) return;
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Borra_Desde");
        puntos_.erase(puntos_.begin() + indice, puntos_.end());
        if (size_t(indice) < nombres_puntos_.size()) nombres_puntos_.resize(size_t(indice));
        marcas.clear();
    }
    Cancela_Firma(kFirmaTermina);
    Termina_Edicion(*this);
}

void TTrack::Anyade_Puntos_Por_Tiempo(const TTrack& fuente) {
    // Where each point of the source goes, found on this track as it is; the copies are made before the
    // track changes.
    struct TInsercion {
        int antes_de; // the index in this track the copy goes before
        TPuntVol punto;
    };
    const int n = NumPuntos();
    std::vector<TInsercion> nuevos;
    TThreadBlockElem lectura(const_cast<TTrack*>(&fuente), false, "TTrack::Anyade_Puntos_Por_Tiempo");
    for (int i = 0; i < fuente.NumPuntos(); ++i) {
        const TPuntVol& q = fuente.puntos_[size_t(i)];
        int donde = 0;
        if (n > 0 && Tiempo_Igual(q.tiempo, puntos_[0].tiempo)) continue;
        if (n > 0 && !(q.tiempo < puntos_[0].tiempo)) {
            const float x = Indice_Fraccional_Por_Tiempo(q.tiempo, true);
            if (x < 0.0f) {
                // No index by time (a single point, say): a time already there is skipped, any other
                // goes at the end.
                bool igual = false;
                for (const TPuntVol& p : puntos_)
                    if (Tiempo_Igual(p.tiempo, q.tiempo)) igual = true;
                if (igual) continue;
                donde = n;
            } else {
                const int k = int(std::lround(x));
                if (std::fabs(double(x) - double(k)) < 0.00001 && k < n &&
                    Tiempo_Igual(puntos_[size_t(k)].tiempo, q.tiempo))
                    continue;
                // After the point at or before the time, so that the times stay in order.
                donde = std::min(int(std::floor(x)) + 1, n);
            }
        }
        nuevos.push_back(TInsercion{donde, q});
        if (nuevos.back().punto.baliza) nuevos.back().punto.baliza->SetPadre(this);
    }
    if (nuevos.empty()) return;
    std::stable_sort(nuevos.begin(), nuevos.end(),
                     [](const TInsercion& a, const TInsercion& b) { return a.antes_de < b.antes_de; });
    std::vector<TPuntVol> juntos;
    juntos.reserve(size_t(n) + nuevos.size());
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Anyade_Puntos_Por_Tiempo");
        size_t j = 0;
        for (int i = 0; i <= n; ++i) {
            while (j < nuevos.size() && nuevos[j].antes_de == i)
                juntos.push_back(std::move(nuevos[j++].punto));
            if (i < n) juntos.push_back(std::move(puntos_[size_t(i)]));
        }
        puntos_.swap(juntos);
        nombres_puntos_.clear();
        marcas.clear();
    }
    Cancela_Firma(kFirmaTermina);
    Termina_Edicion(*this);
}

bool TTrack::Une_Tramos(bool solo_cerca) {
    bool cambio = false;
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Une_Tramos");
        for (int i = 1; i < NumPuntos(); ++i) {
            TPuntVol& p = puntos_[size_t(i)];
            if (!p.tramo) continue;
            TPuntVol& q = puntos_[size_t(i - 1)];
            if (solo_cerca && !(q.punto.Distancia(p.punto, 1) < kDistanciaUnionCercana)) continue;
            p.Borra_Datos_Tramo();
            p.Pon_Flag(kPuntoEnlazado, true);
            q.Pon_Flag(kPuntoEnlazado, true);
            cambio = true;
        }
        if (!solo_cerca) {
            if (!tramos.empty()) cambio = true;
            tramos.clear();
        }
    }
    if (!cambio) return false;
    TeModifique(static_cast<TeModifiqueParam>(0));
    RecalculateTodo();
    Simplifica_Tramos();
    return true;
}

bool TTrack::Mueve_Inicio_Tramo(int a, int b) {
    const int n = NumPuntos();
    if (a < 0 || a >= n || b < 0 || b >= n - 1 || a == b + 1) return false;
    if (!puntos_[size_t(a)].tramo || puntos_[size_t(b + 1)].tramo) return false;
    std::unique_ptr<TDatosTramoTrack> apartados = std::move(puntos_[size_t(a)].tramo);
    const uint8_t enlace_previo = a > 0 ? puntos_[size_t(a - 1)].flags : 0;
    const uint8_t enlace_b = puntos_[size_t(b)].flags;
    if (a > 0) puntos_[size_t(a - 1)].Pon_Flag(kPuntoEnlazado, true);
    try {
        Divide_Tramo(b);
    } catch (const std::bad_alloc&) {
        // Whether the copy went in is told by the count below.
    }
    const bool dividido = NumPuntos() == n + 1 && puntos_[size_t(b + 1)].tramo;
    if (!dividido) {
        // Nothing was split: the boundary goes back where it was.
        if (a > 0) puntos_[size_t(a - 1)].flags = enlace_previo;
        puntos_[size_t(b)].flags = enlace_b;
        puntos_[size_t(a)].tramo = std::move(apartados);
        return false;
    }
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Mueve_Inicio_Tramo");
        puntos_[size_t(b + 1)].tramo = std::move(apartados);
    }
    recalcular = 1;
    RecalculateTodo();
    return true;
}

TRkBaliza* TTrack::Marca_Punto(int indice) {
    TPuntVol* p = PuntoMod(indice);
    if (p == nullptr) return nullptr;
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Marca_Punto");
        p->Pon_Simbolo_Nombre("1", "", this);
    }
    recalcular = 1;
    Recalculate(true, false, !EsTrackLog(), nullptr);
    TeModifique(static_cast<TeModifiqueParam>(0));
    return Baliza_De_Punto(indice);
}

bool TTrack::Saca_Hijo(TElementoGPS* hijo) {
    if (hijo == nullptr) return false;
    for (const auto& t : tramos)
        if (t && t->Saca_Hijo(hijo)) return true;
    bool encontrado = false;
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Saca_Hijo");
        for (TPuntVol& p : puntos_)
            if (p.Olvida_Baliza(hijo)) encontrado = true;
        if (encontrado) Saca_Hijo_Destr(hijo);
    }
    if (!encontrado && !TTrackRutaBase::Saca_Hijo(hijo)) return false;
    recalcular = 1;
    RecalculateTodo();
    return true;
}

bool TTrack::Recorta_Vuelo(bool consulta) {
    const int n = NumPuntos();
    // A flight: read from a flight log, or marked as one by its glider or its log text.
    const bool vuelo_propio = Nombre().es_extension("IGC") || Nombre().es_extension("IGZ") || !texto_igc.IsEmpty() ||
                              !tipo_planeador.IsEmpty();
    if (!vuelo_propio || n <= 3) return false;
    // Without times nothing tells standing from moving: an untimed flight would lose both its ends.
    if (Sin_Tiempos() || !puntos_[0].Tiempo_Valido()) return false;
    auto en_movimiento = [&](int i) {
        return Velocidad_Punto(i) > kVelocidadMovimiento ||
               std::fabs(Velocidad_Vertical_Punto(i)) > kVelocidadVerticalMovimiento;
    };
    // Take-off.
    int i = kPrimerPuntoDespegue;
    {
        TCajaVuelo caja;
        while (i < n - 1 && !caja.Anyade(puntos_[size_t(i)].punto))
            ++i;
    }
    while (i > 0 && en_movimiento(i))
        --i;
    const int despegue = i;
    if (consulta && despegue > 0) return true;
    if (!consulta && despegue > 0) Borra_Primeros(despegue);
    // Landing.
    const int m = NumPuntos();
    int j = m - 1;
    {
        TCajaVuelo caja;
        while (j > 1 && !caja.Anyade(puntos_[size_t(j)].punto))
            --j;
    }
    while (j < m && en_movimiento(j))
        ++j;
    const int aterrizaje = j;
    if (consulta) return aterrizaje < m - 2;
    if (aterrizaje < m) Borra_Desde(aterrizaje);
    return false;
}

bool TTrack::Empieza_Tras_Hueco(int i) const {
    if (i <= 0 || i >= NumPuntos() - 2) return false;
    // The flag of the point before tells whether the line runs on into this one.
    const TPuntVol& q = puntos_[size_t(i - 1)];
    if (q.Tiene_Flag(kPuntoEnlazado)) return false;
    return std::fabs(puntos_[size_t(i)].tiempo - q.tiempo) > kHuecoDivision;
}

bool TTrack::Tiene_Hueco() const {
    for (int i = 1; i < NumPuntos() - 2; ++i)
        if (Empieza_Tras_Hueco(i)) return true;
    return false;
}

bool TTrack::Divide(int tipo, std::vector<std::unique_ptr<TTrack>>& salida, int tamanyo) {
    const int n = NumPuntos();
    // The pieces as ranges first; the new tracks are made from them.
    struct TPieza {
        int a, b;
        bool propia; // a piece of its own: new colour, segment data removed
    };
    std::vector<TPieza> piezas;
    switch (tipo) {
    case kDivideHuecos: {
        int inicio = 0;
        for (int i = 1; i < n - 2; ++i)
            if (Empieza_Tras_Hueco(i)) {
                piezas.push_back(TPieza{inicio, i - 1, true});
                inicio = i;
            }
        if (n > 0) piezas.push_back(TPieza{inicio, n - 1, true});
        break;
    }
    case kDividePorTamanyo: {
        if (tamanyo < kTamanyoMinimoDivision || n < tamanyo) return false;
        const int paso = tamanyo - 1;
        const int cuantas = (n - 1) / paso + 1;
        for (int k = 0; k < cuantas; ++k) {
            const int a = k * paso;
            if (a > n - 1) break;
            piezas.push_back(TPieza{a, std::min((k + 1) * paso, n - 1), true});
        }
        // An exact fit leaves a last piece of the last point alone: it belongs to the one before.
        if (piezas.size() > 1 && piezas.back().a == piezas.back().b) piezas.pop_back();
        break;
    }
    case kDividePorTramo:
        for (const auto& t : tramos)
            if (t && t->primero >= 0 && t->ultimo >= t->primero) piezas.push_back(TPieza{t->primero, t->ultimo, true});
        break;
    case kDividePorDia: {
        if (n == 0) return true;
        auto dia = [&](int i) { return std::floor(puntos_[size_t(i)].tiempo / kSegundosDia); };
        int inicio = 0;
        bool cortado = false;
        for (int i = 1; i < n; ++i)
            if (dia(i) != dia(inicio)) {
                piezas.push_back(TPieza{inicio, i - 1, true});
                inicio = i;
                cortado = true;
            }
        if (!cortado) return true;
        if (n - 1 > inicio) piezas.push_back(TPieza{inicio, n - 1, false});
        break;
    }
    default:
        return false;
    }
    // Every piece is made before any is handed out: a failure hands out none.
    std::vector<std::unique_ptr<TTrack>> hechas;
    hechas.reserve(piezas.size());
    size_t numero = salida.size();
    for (const TPieza& pieza : piezas) {
        auto t = std::make_unique<TTrack>(nullptr);
        t->Copia_Puntos(*this, pieza.a, pieza.b, true);
        if (pieza.propia) {
            t->Nuevo_Color();
            if (tipo == kDividePorTramo || tipo == kDividePorDia) t->Une_Tramos(false);
        }
        t->SetNombre(Nombre());
        t->Anyade_Sufijo_Nombre(int(++numero));
        hechas.push_back(std::move(t));
    }
    salida.reserve(salida.size() + hechas.size());
    for (auto& t : hechas)
        salida.push_back(std::move(t));
    return true;
}
