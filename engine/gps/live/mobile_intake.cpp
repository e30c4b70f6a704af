// Taking a fix into a mobile (TDatosMovilMovingMap::Anyade): altitude correction, device clock on GPS time,
// jump check, repeated fixes, the trail of recent fixes, the weak-signal filter, stopped state, course, turn
// and the hand-over to the live track. Runs on the real-time thread of the mobile's source or on the UI
// thread, under the mobile's write block.
#include <cmath>
#include <cstdio>
#include <string>

#include "base/program_log.h"
#include "gps/live/mobile.h"
#include "gps/live/real_time_links.h"
#include "model/dataset/data_set.h"
#include "model/dataset/geocode_results.h"
#include "model/elements/element_block.h"
#include "settings/config.h"

namespace {

constexpr double kPiVivoMobileIntake = 3.14159265358979323846;
// Two fixes further apart in time than this (s) replace the oldest recent fix.
constexpr double kTiempoNuevoReciente = 0.05;
// A friend's track is made only while its last record is younger than this, s.
constexpr double kEdadTrackAmigo = 3600.0;
// Altitudes below these are missing: in a record, and after the recent-fix merge.
constexpr float kSinAltitudRegistro = -1000.0f;
// Stricter than the record limit, so it only matches a point that still has no usable altitude:
// -5000 stays as it is here, while -9999 is replaced by the previous fix's altitude.
constexpr float kSinAltitudPunto = -9998.0f;
// Turn radii above this (m) on three fixes in a row mean a straight line.
constexpr float kRadioRecto = 2000.0f;
// Records counted on every such multiple after the first kPrimerosRegistros.
constexpr int kPrimerosRegistros = 31;
// Records are numbered from 0, so 0 to 31 all count, then 32, 64, 96 and so on.
constexpr int kCadaRegistros = 32;

void Log(const std::string& texto) {
    RegistraComun(texto.c_str(), true);
}

// The repeat merge of the recent fixes and the live tracks: the last point takes what the new one adds.
void Fusiona_Repetido(TPuntVol& ultimo, const TPuntVol& nuevo) {
    if (ultimo.rumbo == kRumboDesconocido) ultimo.rumbo = nuevo.rumbo;
    if (ultimo.satelites < 1) ultimo.satelites = nuevo.satelites;
    if (ultimo.punto.altitude < 1.0f && nuevo.punto.altitude >= 1.0f) ultimo.punto.altitude = nuevo.punto.altitude;
}

} // namespace

// Returns true only when the fix gave a new point, or an averaged one, and the navigation step
// succeeded. False is therefore no sign of failure: a repeated fix has by then refreshed speed,
// course and navigation, and only skips the track and the road search.
bool TDatosMovilMovingMap::Anyade(bool forzar, const TDatosGPSActual& entrada, bool anyade_track) {
    TThreadBlockElem bloqueo(this, true, "MMap:Anyade");
    // Stage number, raised along the way and written only by the catch at the end, where it tells
    // how far the fix got before the exception.
    int etapa = 0;
    try {
        tick_ultima_entrada = GetTickCountAdv();
        TDatosGPSActual datos = entrada;
        // Must run before altitud_previa is overwritten on the next line, because it fills a
        // missing altitude from the previous record's value.
        const bool con_altura = Corrige_Altura(datos);
        altitud_previa = datos.posicion.altitude;
        Ajusta_Reloj(datos);
        TPuntVol punto;
        datos.A_PuntVol(punto);
        Copia_Datos_GPS(datos);
        etapa = 1;
        etapa = 2;
        // A refused fix has already updated the clock reference, altitud_previa and the gps copy,
        // but it touches neither the recent fixes nor tiene_posicion, speed or navigation.
        if (!Punto_Aceptable(punto) || !datos.tomable) return false;
        etapa = 3;
        if (fuente == 0 && identificador.IsEmpty()) {
            if (TEmisorPosicionPropia* emisor = EmisorPosicionPropia()) emisor->PosicionPropia(punto);
        }
        etapa = 309;
        bool repetido = false;
        TPuntVol anterior;
        {
            TThreadBlockElem bloqueo_rec(&recientes, true, "MMap:Anyade");
            TPuntVol* ultimo = recientes.PuntoMod(recientes.NumPuntos() - 1);
            if (ultimo != nullptr) {
                // Without a valid time a fix cannot be recognised as a repeat, so it goes on as a
                // separate point.
                repetido = punto.Tiempo_Valido() && std::fabs(punto.tiempo - ultimo->tiempo) < kTiempoRepeticion;
                if (repetido)
                    Fusiona_Repetido(*ultimo, punto);
                else if (ultimo->punto.altitude < 1.0f && punto.punto.altitude >= 0.0f)
                    ultimo->punto.altitude = punto.punto.altitude;
                // Copied after the merge and under the recent fixes' block, so the steps below can
                // use the previous fix once that block is released.
                anterior = *ultimo;
            }
        }
        etapa = 4;
        tiene_posicion = true;
        procesado = false;
        activo = true;
        // Settled before a friend's track may be made below, so making one does not switch this
        // fix over to recording.
        const bool grabando = track_grabacion != nullptr && Grabando();
        const bool backup = !grabando && bool(Config().GravarTrack_MovingMap_BAK) && track_backup != nullptr;
        if (tipo == kAmigo && track_grabacion == nullptr) {
            TTempsUTC ahora;
            ahora.Set_Ahora();
            if (gps.hora.Es_Valido() && ahora.Segs1970() - gps.hora.Segs1970() < kEdadTrackAmigo) Crea_Track_Vivo();
        }
        bool nuevo = true;
        if (repetido) {
            etapa = 401;
            TTrack* t = grabando ? track_grabacion : (backup ? track_backup : nullptr);
            if (t != nullptr) {
                etapa = 5;
                TThreadBlockElem bloqueo_t(t, true, "MMap:Anyade-2");
                // The track holds its own copy of the last point, so the merge done on the recent
                // fixes has to be repeated here.
                if (TPuntVol* u = t->PuntoMod(t->NumPuntos() - 1)) Fusiona_Repetido(*u, punto);
                etapa = 6;
            }
            nuevo = false;
        } else {
            etapa = 402;
            if (anterior.punto.altitude > 0.0f && punto.punto.altitude < kSinAltitudPunto)
                punto.punto.altitude = anterior.punto.altitude;
            const int minuto = int(std::floor(punto.tiempo / 60.0));
            // Saves the own position at most once per change of minute: times 119.9 and 120.0 fall
            // in minutes 1 and 2, so the second one is stored.
            if (minuto != minuto_ultima_posicion && identificador.IsEmpty() && tipo == kPropio) {
                minuto_ultima_posicion = minuto;
                Config().LastGPSPosition.SetPoint(punto.punto);
            }
            etapa = 404;
            if (std::fabs(punto.tiempo - anterior.tiempo) > kTiempoNuevoReciente || forzar) {
                TThreadBlockElem bloqueo_rec(&recientes, true, "MMap:Anyade-3");
                // One point leaves at the front for each one added at the back, which keeps the
                // number of recent fixes constant.
                recientes.Borra_Punto(0, false, false);
                etapa = 405;
                recientes.Anyade_Punt(std::make_unique<TPuntVol>(punto), -1, anyade_track);
            } else {
                // Too close in time to the last fix, for example 0.03 s: the recent list stays as
                // it is and the road search is skipped.
                anyade_track = false;
                nuevo = false;
            }
            etapa = 81;
        }
        etapa = 9;
        bool aceptado = false;
        // The filter also sets velocidad and may change punto and repetido. When it is skipped for
        // lack of altitude, the speed of the previous fix stays and the point is passed on as not
        // accepted.
        if (con_altura) aceptado = Filtro_Senyal_Debil(punto, repetido, datos);
        if (!repetido && !nuevo && aceptado) nuevo = true; // an averaged point stands for the repeats
        // While arranque_ is set the mobile counts as moving whatever its speed; the first fix
        // still marked as repeated after the filter clears it.
        parado = arranque_ ? false : velocidad < kVelocidadParado;
        if (repetido) arranque_ = false;
        const bool graba_contadores = int(Config().GravarTrack_MovingMap) == 1;
        for (TContadorViaje& c : contadores) {
            if (graba_contadores) {
                if (parado) c.movimiento.Stop();
                if (!c.total.EnMarcha()) c.total.Start();
            }
        }
        if (!graba_contadores) Para_Cronometros(false);
        etapa = 10;
        // Needs parado and the recent fixes already brought up to date, since a stopped mobile
        // keeps its old course.
        rumbo = Calcula_Rumbo();
        TTempsUTC ahora;
        ahora.Set_Ahora();
        if (!parado) {
            ultimo_movimiento = ahora;
            Aviso_Velocidad();
        } else if (!ultimo_movimiento.Es_Valido())
            ultimo_movimiento = ahora;
        if (identificador.IsEmpty()) Acumula_Posicion_Parado(punto, velocidad);
        if (datos.presencias[TDatosGPSActual::kPresRumboVerdadero]) rumbo_compas = datos.rumboVerdadero;
        etapa = 11;
        if (graba_contadores && aceptado) {
            velocidad_maxima = std::max(velocidad_maxima, velocidad);
            altitud_maxima = std::max(altitud_maxima, punto.punto.altitude);
            const int n = recientes.NumPuntos() - 1;
            tercer_maximo = std::max(tercer_maximo, float(recientes.Potencia(n)));
        }
        etapa = 12;
        Calcula_Giro(datos);
        etapa = 13;
        int etapa_navegacion = 0;
        // Runs for repeated fixes too, which is why the early return comes after it. It answers
        // false when another navigation step holds the process-wide busy flag.
        const bool navegacion = Calcula_Navegacion(etapa_navegacion, 0);
        etapa = 14;
        if (repetido) return false;
        if (grabando) {
            int etapa_track = 0;
            const bool anyadido = Anyade_Track(punto, false, aceptado, etapa_track);
            etapa = etapa_track;
            if (anyadido && int(Config().Mode_Verbosity_Logs) > 5) {
                char linea[160];
                std::snprintf(linea, sizeof linea,
                              "**VERBOSE** TDatosMovilMovingMap::Anyade HDOP %f VDOP %f PDOP %f SAT %d",
                              double(datos.hdop), double(datos.vdop), double(datos.pdop), int(datos.satelites));
                Log(linea);
            }
        } else if (bool(Config().GravarTrack_MovingMap_BAK) && track_backup != nullptr) {
            int etapa_track = 0;
            Anyade_Track(punto, true, aceptado, etapa_track);
            etapa = etapa_track;
        }
        if (anyade_track) {
            etapa = 200;
            Iman_Carretera();
        }
        return nuevo && navegacion;
    } catch (...) {
        Log("catch(...) => TDatosMovilMovingMap::Anyade =>" + std::to_string(etapa));
        return false;
    }
}

bool TDatosMovilMovingMap::Corrige_Altura(TDatosGPSActual& d) {
    // Here datos is the member holding the data set, not the record; in Anyade a local of the same
    // name hides it. A terrain height of -1000 or less is ignored and the device's altitude stays.
    if (int(Config().Modo_Altura_Grabacion) == 4 && datos != nullptr) {
        const float dem = datos->Altura_DEM(d.posicion, false, -9999.0f, 0.0f);
        if (dem > kSinAltitudRegistro) d.posicion.altitude = dem;
    }
    if (!(d.posicion.altitude >= kSinAltitudRegistro)) { // NaN counts as missing
        if (altitud_previa > kSinAltitudRegistro) {
            // An RMC sentence carries no altitude, so it borrows the last one: after a record at
            // 210 m it also gets 210.
            if (d.ultimaFrase.StartsWith("GPRMC")) d.posicion.altitude = altitud_previa;
        } else {
            return false;
        }
    }
    return true;
}

void TDatosMovilMovingMap::Ajusta_Reloj(const TDatosGPSActual& d) {
    bool toca = false;
    int antes = -1;
    if (d.fechaValida) {
        // fetch_add gives the count before this record, so the first dated record sees 0.
        antes = registros_con_fecha_.fetch_add(1);
        toca = antes <= kPrimerosRegistros || antes % kCadaRegistros == 0;
        // Done before the tests below, so simulated records and other mobiles also set the
        // reference; only the PC clock is limited to the own device.
        if (toca) Fija_Referencia(d.hora);
    }
    if (!d.fixValido || !bool(Config().AdjustClockWithGPS_p) || d.simulado || tipo != kPropio ||
        !d.identificador.IsEmpty() || !d.fechaValida || !toca)
        return;
    TTempsUTC ahora;
    ahora.Set_Ahora();
    const double dif = ahora.Segs1970() - d.hora.Segs1970();
    // The first dated record sets the PC clock whatever the difference; later ones only when it
    // exceeds kDesfaseReloj.
    if (std::fabs(dif) > kDesfaseReloj || antes == 0) {
        char linea[120];
        std::snprintf(linea, sizeof linea, "Adjusting PC Time to GPS time dif=%fs", dif);
        Log(linea);
        d.hora.Set_Hora_PC();
        Log("Adjusting PC Time to GPS time DONE");
    }
}

bool TDatosMovilMovingMap::Punto_Aceptable(const TPuntVol& punto) {
    if (!punto.punto.Rellenado() || !punto.punto.En_Rango()) return false;
    if (!tiene_posicion) return true;
    // A negative distance is no jump. The speed test is left out for replays and when time does
    // not advance, which also keeps the division below from a zero or negative interval.
    auto salta = [&](const TPuntVol& ref) {
        const double d = punto.punto.Distancia(ref.punto, 1);
        if (d < 0.0) return false;
        if (d > kDistanciaSalto) return true;
        if (tipo == kReplay || !ref.Tiempo_Valido() || punto.tiempo <= ref.tiempo) return false;
        return d / (punto.tiempo - ref.tiempo) > kVelocidadSalto;
    };
    TPuntVol ultimo;
    {
        TThreadBlockElem bloqueo(&recientes, false, "MMap:Ultimo");
        if (const TPuntVol* p = recientes.Punto(recientes.NumPuntos() - 1)) ultimo = *p;
    }
    // A far fix is held back once and believed only if the next one confirms it. With A known, B
    // far away is refused; if C lies near B it is accepted as a real move, and if C lies near A it
    // is accepted and B forgotten.
    if (salta(ultimo) && (!sospechoso_pendiente || salta(sospechoso))) {
        sospechoso = punto;
        sospechoso_pendiente = true;
        return false;
    }
    sospechoso_pendiente = false;
    return true;
}

// Returns whether the point may be recorded as good. Poor reception either rejects the point or
// feeds it to the averager, which later hands back one mean point in place of several.
bool TDatosMovilMovingMap::Filtro_Senyal_Debil(TPuntVol& punto, bool& repetido, const TDatosGPSActual& d) {
    int razon = 0;
    const int ultimo = recientes.NumPuntos() - 1;
    if (d.velocidad < 0.1f || !bool(Config().Use_GPS_speed))
        velocidad = recientes.Velocidad_Punto(ultimo);
    else
        velocidad = d.velocidad;
    // A non-finite speed would spoil the stopped test and the maxima in Anyade, so it becomes 0.
    if (!std::isfinite(velocidad)) velocidad = 0.0f;
    if (!promediador.Activo()) recientes.Cache_Aberracion_Calcula_Velocidad(velocidad, ultimo, razon, tipo);
    // The speed is already set at this point, so other mobiles and protocols get it without being
    // filtered.
    if (!bool(Config().Proteccion_Aberrantes) || tipo != kPropio || d.protocolo != "NMEA") return true;

    const float umbral = Config().Umbral_HDOP;
    if (d.hdop > umbral) {
        char linea[200];
        std::snprintf(linea, sizeof linea,
                      "**Weak_Signal_Filter** Filtered point due to a high HDOP %f > Umbral_HDOP %f (mantis18748)",
                      double(d.hdop), double(umbral));
        Log(linea);
        razon = kRazonHDOP;
    } else if (d.hdop > float(Config().Umbral_HDOP_AVG)) {
        promediador.Pon_Nivel(3);
    }
    if (razon != 0) promediador.Pon_Nivel(4);
    const int satelites = punto.satelites;
    // Four satellites ask for averaging at level 3, three for level 4, and two or fewer reject the
    // point. Five or more, or a negative count, leave the decision to HDOP and the aberration
    // check.
    if (satelites >= 0 && satelites <= 4) {
        const float umbral_pocos = Config().Umbral_HDOP_PocosSat;
        if (d.hdop > umbral_pocos && satelites == 3) {
            char linea[200];
            std::snprintf(linea, sizeof linea,
                          "**Weak_Signal_Filter** Filtered point due to a high HDOP %f > Umbral_HDOP_PocosSat %f "
                          "(mantis18748) ",
                          double(d.hdop), double(umbral_pocos));
            Log(linea);
            razon = kRazonHDOP;
        }
        if (satelites == 4)
            promediador.Pon_Nivel(3);
        else if (satelites == 3)
            promediador.Pon_Nivel(4);
        else
            razon = kRazonPocosSatelites;
    }
    if (razon == 0) {
        if (!promediador.Activo()) return true;
        promediador.Anyade(punto);
        // Points are withheld while the average fills up; the caller sees them as not accepted.
        if (!promediador.Completo()) return false;
        punto = static_cast<const TPuntVol&>(promediador);
        // The average may complete on a repeated fix. Clearing the mark lets Anyade carry on past
        // its early return and hand the mean point to the track.
        repetido = false;
        promediador.Reset();
        return true;
    }
    // HDOP rejections have already written their own line above, so they are logged again only at
    // verbosity 6 or more.
    if (razon != kRazonHDOP || int(Config().Mode_Verbosity_Logs) >= 6) {
        DString posicion;
        punto.punto.Coord_a_String(posicion);
        char resto[200];
        std::snprintf(resto, sizeof resto, " ABERRACION %d v: %f a: %f HDOP: %f SAT: %d", razon, double(velocidad),
                      double(aceleracion_longitudinal), double(d.hdop), int(d.satelites));
        Log(std::string(posicion.c_str()) + resto);
    }
    return false;
}

float TDatosMovilMovingMap::Calcula_Rumbo() {
    if (parado) return rumbo;
    const int n = recientes.NumPuntos();
    const TPuntVol* ultimo = recientes.Punto(n - 1);
    const TPuntVol* previo = recientes.Punto(n - 2);
    if (ultimo == nullptr) return rumbo;
    auto entre_puntos = [&]() {
        if (previo == nullptr) return rumbo;
        const float r = previo->punto.Rumbo(ultimo->punto, false);
        return r < 0.0f ? rumbo : r;
    };
    if (bool(Config().Use_GPS_bearing)) {
        // The stored course counts in steps of two degrees: 45 means 90 degrees and gives about
        // 1.571 radians.
        if (ultimo->rumbo != kRumboDesconocido) return float(ultimo->rumbo * 2.0 * kPiVivoMobileIntake / 180.0);
        return entre_puntos();
    }
    return mantiene_rumbo ? rumbo : entre_puntos();
}

void TDatosMovilMovingMap::Calcula_Giro(const TDatosGPSActual& d) {
    if (!quiere_aceleracion && !d.externas) return;
    // The older radius moves first; in the other order both entries would hold the same value.
    radios_previos[1] = radios_previos[0];
    radios_previos[0] = radio_giro;
    if (d.externas) {
        aceleracion_longitudinal = d.aceleracionLongitudinal;
        aceleracion_lateral = d.aceleracionLateral;
        radio_giro = d.radioGiro;
    } else {
        vector3D media;
        recientes.Aceleraciones_Punto(recientes.NumPuntos() - 1, radio_giro, aceleracion_lateral,
                                      aceleracion_longitudinal, false, media);
    }
    const float r[3] = {radio_giro, radios_previos[0], radios_previos[1]};
    // Tested before the signs, because 2500, 2600 and 2700 m share a sign and would otherwise
    // count as a turn.
    if (std::fabs(r[0]) > kRadioRecto && std::fabs(r[1]) > kRadioRecto && std::fabs(r[2]) > kRadioRecto) {
        sentido_giro = 0;
        return;
    }
    sentido_giro = 0;
    // A turn needs three radii of one sign: 150, 180, 160 give -1, while 150, 180, -90 give 0, so
    // one stray value does not start a turn.
    if (r[0] > 0 && r[1] > 0 && r[2] > 0) sentido_giro = -1;
    if (r[0] < 0 && r[1] < 0 && r[2] < 0) sentido_giro = 1;
}

void TDatosMovilMovingMap::Iman_Carretera() {
    TPuntoCoord p;
    Ultima_Posicion(p, int(Config().OnRoadMagnet_RouteDist) > 0 ? 1 : 0, false, false);
    calle_encontrada = false;
    calle_carretera = false;
    const int distancia = Config().OnRoadMagnet_StreetDist;
    if (distancia > 0 && datos != nullptr && p.Rellenado()) {
        // iman owns the result and keeps the old one when the search is switched off, so it may
        // only be used when calle_encontrada is true.
        iman.reset(datos->Coords_a_Geocode(p));
        if (iman != nullptr) {
            const TPuntoCoord* lugar = iman->CoordPtr(-1);
            calle_encontrada = lugar != nullptr && lugar->Rellenado() && p.Distancia(*lugar, 1) <= double(distancia);
        }
    }
    // The street's speed limit, as the vector map gives it (m/s; negative unknown).
    const auto* calle = calle_encontrada ? dynamic_cast<const TGeoCode*>(iman.get()) : nullptr;
    limite_velocidad_calle = calle != nullptr && calle->velocidad_maxima > 0.0 ? float(calle->velocidad_maxima) : -1.0f;
    calle_carretera = calle != nullptr && calle->bandera != 0;
    // Tests bit 2 of the setting: 2 and 3 pass, 1 does not. calle_encontrada guarantees that iman
    // and its coordinate are not null in the next line.
    if (calle_encontrada && (int(Config().OnRoadMagnet) & 2) != 0) {
        posicion_calle = *iman->CoordPtr(-1);
        if (int(Config().OnRoadMagnet_Bearing) != 0) {
            const float grados = iman->Rumbo(-1);
            rumbo_calle = grados >= -0.1f ? float(grados * kPiVivoMobileIntake / 180.0) : -1.0f;
        }
    } else {
        posicion_calle = TPuntoCoord();
    }
}

void TDatosMovilMovingMap::Copia_Datos_GPS(const TDatosGPSActual& d) {
    gps = d;
    // Records without a description or properties leave the earlier ones in place instead of
    // blanking them.
    if (!d.descripcion.IsEmpty()) descripcion = d.descripcion;
    if (!d.propiedades.IsEmpty()) Aplica_Propiedades(d.propiedades.c_str(), false);
}
