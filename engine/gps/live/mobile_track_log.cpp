// The live track of a mobile: which accepted fixes become recorded points, the provisional tip that always
// follows the newest fix, segment links over gaps, the save every ten seconds with the in-memory
// thinning, recording switched on and off, segments, and the file names of new recordings. Runs inside the
// intake (real-time thread or UI thread); each change takes the track's write block.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/program_log.h"
#include "gps/live/mobile.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_block.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace {

constexpr double kGradosPorRadian = 57.0; // the course test's own rounding
constexpr double kCambioRumbo = 7.5;      // degrees, mode 2
// Modes of TiempoReal/Modo_Intervalo_Grabacion.
constexpr int kPorTiempo = 0, kPorDistancia = 1, kPorRumbo = 2;
// The gap limit of mode 0 follows the interval when it is long.
constexpr int kFactorHueco = 30;
constexpr int kHuecoMinimoPropio = 899;
// The newest points that stay at full density after a save, beyond the configured count.
constexpr int kPuntosExtraCompletos = 4;
// Track name of the own mobile while it navigates a route.
constexpr const char* kTextoAutoRuta = "AUTOROUTE";

void LogMobileTrackLog(const std::string& texto) {
    RegistraComun(texto.c_str(), true);
}

// The tip is a linked point that carries nothing else. Once a point has a baliza or extra data it
// no longer counts as a tip, so Anyade_Track will not delete it when the next fix arrives.
bool Es_Punta(const TPuntVol& p) {
    return p.Tiene_Flag(kPuntoEnlazado) && p.baliza == nullptr && !p.Datos_Extra();
}

} // namespace

// Returns true only when the fix became a recorded point. Example by time with an interval of 5: a
// fix at 100 starts the track and 101 is recorded at once, followed by a copy of it as tip. A fix
// at 103 only moves the tip. At 106 the tip goes, 106 is recorded and a new tip follows. etapa
// tells the caller how far the call got, with 100 added for the backup.
bool TDatosMovilMovingMap::Anyade_Track(const TPuntVol& punto, bool backup, bool aceptado, int& etapa) {
    TTrack* t = backup ? track_backup : track_grabacion;
    const int base = backup ? 100 : 0;
    etapa = 15 + base;
    if (t == nullptr) return false;
    if (t->NumPuntos() == 0) {
        // A fix the filters refused (or without altitude) never starts a track.
        if (!aceptado) return false;
        TThreadBlockElem bloqueo(t, true,
                                 backup ? "MMap:Anyade-5 track_recording_backup" : "MMap:Anyade-5 track_recording");
        t->Anyade_Punt(std::make_unique<TPuntVol>(punto), -1, true);
        t->sin_tiempos = 0;
        // A track's first point begins its first segment anyway.
        if (!backup) tramo_pendiente = false;
        // The first point reports false although it was added, and it is neither counted as a step
        // nor saved.
        return false;
    }
    etapa = 16 + base;
    const int n = t->NumPuntos();
    const TPuntVol ultimo = *t->Punto(n - 1);
    // With a tip at the end, n - 2 is the last recorded point, and the intervals are measured from
    // there rather than from the tip. With a single point the index is -1 and the result null,
    // which the next test handles.
    const TPuntVol* previo = t->Punto(n - 2);
    const bool punta = Es_Punta(ultimo);
    const int modo = Config().Modo_Intervalo_Grabacion;
    bool criterio = false;
    if (previo == nullptr) {
        criterio = modo >= kPorTiempo && modo <= kPorRumbo;
    } else if (modo == kPorTiempo) {
        // The absolute difference also lets a fix through when time jumps back: with a previous
        // point at 100 and an interval of 5, fixes at 105 and at 60 both qualify, 104 does not.
        criterio = std::fabs(punto.tiempo - previo->tiempo) >= double(int(Config().Intervalo_Grabacion));
    } else if (modo == kPorDistancia) {
        criterio = punto.punto.Distancia(previo->punto, 1) >= double(float(Config().Intervalo_Grabacion_Dist));
    } else if (modo == kPorRumbo) {
        const float r = t->Rumbo_Punto(n - 2);
        // Because of the factor 57, the threshold is 7.5 / 57 = 0.1316 radians, about 7.54 true
        // degrees.
        criterio = std::fabs(double(r) - double(rumbo)) * kGradosPorRadian > kCambioRumbo;
    }
    double hueco = kHuecoEnlace;
    if (modo == kPorTiempo) {
        // An interval of 10 gives 300, below 899, so the standard gap stays. An interval of 30
        // gives 900, which then becomes the limit, so that long intervals are not taken for gaps.
        const int propio = kFactorHueco * int(Config().Intervalo_Grabacion);
        if (propio >= kHuecoMinimoPropio && propio != int(kHuecoEnlace)) hueco = propio;
    }
    etapa = 17 + base;
    if (criterio && aceptado) {
        int indice;
        {
            TThreadBlockElem bloqueo(t, true, "MMap:Anyade-8");
            // The old tip must go before the new point is added, or it would remain in the track
            // as if it had been recorded. With only two points nothing is deleted.
            if (!backup && punta && n > 2) t->Borra_Punto(n - 1, false, false);
            indice = t->Anyade_Punto_Temps(punto, hueco);
            t->sin_tiempos = 0;
            // Done under the same write block as the new point. The index must be above 0 because
            // the split is made at the point before it.
            if (!backup && tramo_pendiente && indice > 0) Inicia_Tramo_Pendiente(*t, indice);
        }
        etapa = 18 + base;
        // Runs before the tip is put back, while the newest point is still the recorded one.
        if (!backup) Cuenta_Ultimo_Paso();
        etapa = 19 + base;
        // A save is due if none was made yet, or if either the clock or the time of the fixes has
        // moved on far enough. The second test matters when fixes arrive faster than real time.
        const bool hace_rato = !ultimo_guardado.Es_Valido() || [&] {
            TTempsUTC ahora;
            ahora.Set_Ahora();
            return ahora.Segs1970() - ultimo_guardado.Segs1970() > kSegundosEntreGuardados ||
                   punto.tiempo - tiempo_guardado > kSegundosEntreGuardados;
        }();
        // The track of a kAmigo mobile is not saved here. For the main track the save comes before
        // the new tip is added, so this fix's provisional copy is not part of it. Saving may thin
        // the track, so indice, n and previo must not be used afterwards.
        if (tipo != kAmigo && indice >= 0 && hace_rato) {
            Guarda_Track(*t, backup);
            tiempo_guardado = punto.tiempo;
        }
        etapa = 20 + base;
        // The same fix goes in a second time as the tip. The next fix replaces this copy, and the
        // recorded point before it stays.
        if (!backup) {
            TThreadBlockElem bloqueo(t, true, "MMap:Anyade-9");
            t->Anyade_Punt(std::make_unique<TPuntVol>(punto), -1, true);
        }
        etapa = 21 + base;
        return true;
    }
    etapa = 22 + base;
    // The fix is not recorded, but the tip moves to it. Refused fixes and those no newer than the
    // last point leave the track unchanged. If the last point is not a tip, it is kept and the new
    // one goes after it.
    if (punto.tiempo > ultimo.tiempo && aceptado) {
        TThreadBlockElem bloqueo(t, true, "MMap:Anyade-7");
        if (punta) t->Borra_Punto(n - 1, false, false);
        t->Anyade_Punt(std::make_unique<TPuntVol>(punto), -1, true);
    }
    return false;
}

// Saves and thins under one write block, so that the counts and lengths logged before and after
// belong to the same save. Call it without holding a block of your own, as the callers here do.
void TDatosMovilMovingMap::Guarda_Track(TTrack& t, bool backup) {
    TThreadBlockElem bloqueo(&t, true,
                             backup ? "MMap:Anyade-6 track_recording_backup" : "MMap:Anyade-6 track_recording");
    const char* sufijo = backup ? " (backup)" : "";
    const int antes = t.NumPuntos();
    const float largo_antes = t.Longitud_Total();
    LogMobileTrackLog(std::string("Starts recording MovingMap track") + sufijo + " n=" + std::to_string(antes) + " " +
                      t.Nombre().c_str());
    const auto inicio = std::chrono::steady_clock::now();
    DString error;
    bool escrito = false;
    try {
        escrito = t.GravateAppendReduciendo(error, int(Config().ViewTrackRecordingPoints) + kPuntosExtraCompletos);
    } catch (...) {
        error = (std::string("Catch... track->Gravate ") + t.Nombre().c_str()).c_str();
    }
    // Set after a failed write too, so a failing disk is tried again at the next interval and not
    // at every fix.
    ultimo_guardado.Set_Ahora();
    const int despues = t.NumPuntos();
    if (despues < antes) {
        char linea[160];
        std::snprintf(linea, sizeof linea, "**** TRACK REDUCTION **** %d -> %d (dist %f -> %f)", antes, despues,
                      double(largo_antes), double(t.Longitud_Total()));
        LogMobileTrackLog(linea);
    }
    const long ms =
        long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count());
    std::string fin = std::string("Ends recording MovingMap track") + sufijo;
    if (g_maxima > 0.0f) {
        char g[48];
        std::snprintf(g, sizeof g, " Gmax (%f m/s2)", double(g_maxima));
        fin += g;
    }
    fin += " t=" + std::to_string(ms) + "ms,n=" + std::to_string(despues);
    if (!escrito && !error.IsEmpty()) fin += std::string(" error= ") + error.c_str();
    fin += "\r\n";
    LogMobileTrackLog(fin);
}

// A modo of -100 stands for the configured mode. 1 switches recording on, anything else switches
// it off.
void TDatosMovilMovingMap::Cambia_Modo_Grabacion(int modo) {
    if (modo == -100) modo = Config().GravarTrack_MovingMap;
    if (track_grabacion != nullptr) {
        TThreadBlockElem bloqueo(track_grabacion, true, "MMap:Cambia_Modo");
        const int n = track_grabacion->NumPuntos();
        if (modo == 1) {
            const TPuntVol u = Ultimo_Punto();
            if (u.punto.Rellenado()) track_grabacion->Anyade_Punt(std::make_unique<TPuntVol>(u), -1, false);
        } else if (n > 0) {
            // Without the linked flag Es_Punta no longer holds, so the last tip becomes a
            // permanent point and later fixes cannot replace it.
            track_grabacion->PuntoMod(n - 1)->Pon_Flag(kPuntoEnlazado, false);
            Cuenta_Ultimo_Paso();
        }
    }
    if (track_backup != nullptr && modo == 1) {
        TThreadBlockElem bloqueo(track_backup, true, "MMap:Cambia_Modo");
        // PuntoMod is given -1 for an empty backup, hence the test for null.
        if (TPuntVol* u = track_backup->PuntoMod(track_backup->NumPuntos() - 1)) u->Pon_Flag(kPuntoEnlazado, false);
    }
}

// The counters restart at once, while the split waits for the next recorded point. As the request
// is only a flag, several calls before that point still give a single split. False means there is
// no track or it is empty.
bool TDatosMovilMovingMap::Cambia_Ploteo() {
    if (track_grabacion == nullptr) return false;
    TThreadBlockElem bloqueo(track_grabacion, true, "MMap:Cambia_Ploteo");
    const int n = track_grabacion->NumPuntos();
    if (n == 0) return false;
    for (int k : {TContadorViaje::kTramoDistancia, TContadorViaje::kTramoSubida, TContadorViaje::kTramoBajada})
        Reinicia_Contador(contadores[k], 0.0, 0.0);
    Cuenta_Ultimo_Paso();
    // The track's last point is the provisional tip or has no next point yet, so it cannot be split now:
    // the split is made at the last recorded point when the next one is recorded.
    tramo_pendiente = true;
    return true;
}

// The caller holds the write block and passes an index above 0. Both request flags are cleared
// first, so one request makes one segment.
void TDatosMovilMovingMap::Inicia_Tramo_Pendiente(TTrack& t, int indice) {
    tramo_pendiente = false;
    const bool mismo_color = tramo_mismo_color;
    tramo_mismo_color = false;
    // The colour of the segment that ends: its first point's segment data, else the track's.
    int32_t color_anterior = int32_t(t.color.col);
    if (const TPuntVol* inicio = t.Punto(t.Inicio_Tramo(indice - 1)))
        if (inicio->tramo) color_anterior = inicio->tramo->color;
    // Split at the point before: a copy of it starts the new segment, linked to the new point.
    const int antes = t.NumPuntos();
    t.Divide_Tramo(indice - 1);
    // A higher count shows that the split took place. With 8 points and the new one at 7, the
    // split at 6 gives 9 points: the copy sits at 7 and the new point moves to 8.
    if (t.NumPuntos() > antes) {
        if (mismo_color)
            if (TPuntVol* copia = t.PuntoMod(indice)) copia->Crea_Datos_Tramo()->color = color_anterior;
        return;
    }
    // A gap already breaks the line there: the new point itself starts the segment.
    TPuntVol* p = t.PuntoMod(indice);
    if (p == nullptr) return;
    // Segment data already on the point is kept, with its colour.
    if (!p->tramo)
        p->Crea_Datos_Tramo()->color =
            mismo_color ? color_anterior : int32_t(TColoresIG::Siguiente_Color_Predeterminado_NoW().col);
    t.TeModifique(TeModifiqueParam(0));
    t.recalcular = 1;
}

void TDatosMovilMovingMap::Borra_Tramo_Track(int indice) {
    if (track_grabacion == nullptr || indice < 0 || indice >= track_grabacion->NumPuntos()) return;
    const int tramo = track_grabacion->Busca_Tramo(indice);
    // If the segment being recorded is the one deleted, a new one is requested first. This has to
    // precede the deletion: on a track left empty, Cambia_Ploteo would return without doing
    // anything.
    if (tramo >= 0 && tramo == track_grabacion->Num_Tramos() - 1) Cambia_Ploteo();
    TThreadBlockElem bloqueo(track_grabacion, true, "MMap:Borra_Tramo");
    track_grabacion->Borra_Tramo(indice);
}

void TDatosMovilMovingMap::Borra_Ultimo_Tramo() {
    // An empty track gives index -1, which Borra_Tramo_Track rejects.
    if (track_grabacion != nullptr) Borra_Tramo_Track(track_grabacion->NumPuntos() - 1);
}

void TDatosMovilMovingMap::Nuevo_Color_Tramo() {
    if (track_grabacion == nullptr || track_grabacion->NumPuntos() == 0) return;
    TThreadBlockElem bloqueo(track_grabacion, true, "MMap:Color_Tramo");
    const int inicio = track_grabacion->Inicio_Tramo(track_grabacion->NumPuntos() - 1);
    TPuntVol* p = track_grabacion->PuntoMod(inicio < 0 ? 0 : inicio);
    const TColorIG color = TColoresIG::Siguiente_Color_Predeterminado();
    p->Crea_Datos_Tramo()->color = int32_t(color.col);
    // For the first segment the track's own colour follows, since Inicia_Tramo_Pendiente falls
    // back on it when a segment's first point has no data.
    if (inicio <= 0) track_grabacion->color = color;
    track_grabacion->TeModifique(TeModifiqueParam(0));
}

void TDatosMovilMovingMap::Nuevo_Estilo_Tramo() {
    if (track_grabacion == nullptr || track_grabacion->NumPuntos() == 0) return;
    TThreadBlockElem bloqueo(track_grabacion, true, "MMap:Estilo_Tramo");
    const int inicio = track_grabacion->Inicio_Tramo(track_grabacion->NumPuntos() - 1);
    TDatosTramoTrack* d = track_grabacion->PuntoMod(inicio < 0 ? 0 : inicio)->Crea_Datos_Tramo();
    // Steps through styles 1 to 10: 9 becomes 10, and 10 or a negative value goes back to 1.
    d->tipo_linea = d->tipo_linea < 0 || d->tipo_linea > 9 ? 1 : int16_t(d->tipo_linea + 1);
    track_grabacion->TeModifique(TeModifiqueParam(0));
}

void TDatosMovilMovingMap::Marca_Ultimo_Punto() {
    if (track_grabacion == nullptr || track_grabacion->NumPuntos() == 0) return;
    TThreadBlockElem bloqueo(track_grabacion, true, "MMap:Marca");
    // The newest point may still be the provisional tip; see Es_Punta for what keeps a point from
    // being replaced.
    track_grabacion->PuntoMod(track_grabacion->NumPuntos() - 1)->Pon_Simbolo_Nombre("", "1", track_grabacion);
}

// Ends the current track and goes on in a new file. On null the mobile keeps recording in the old
// track, which may already have been saved.
TTrack* TDatosMovilMovingMap::Corta_Track() {
    TTrack* viejo = track_grabacion;
    if (viejo == nullptr || datos == nullptr || tipo == kAmigo) return nullptr;
    TPuntVol ultimo;
    {
        TThreadBlockElem bloqueo(viejo, false, "MMap:Corta_Track");
        const TPuntVol* p = viejo->Punto(viejo->NumPuntos() - 1);
        if (p == nullptr) return nullptr;
        // A copy is taken because the save that follows may thin the old track, after which the
        // pointer may no longer hold.
        ultimo = *p;
    }
    // What was recorded is on disk before the name of the new track is chosen, so that the free name
    // found is not the old track's own.
    Guarda_Track(*viejo, false);
    std::string carpeta = viejo->Nombre().npath().c_str();
    DString carpeta_grabados;
    if (carpeta.empty()) carpeta = Config().TracksFolder(carpeta_grabados);
    TTempsUTC ahora;
    ahora.Set_Ahora();
    TStringNomFitx fichero;
    TTrack::Nombre_Track_Automatico(fichero, carpeta.c_str(), TTempsLocal(gps.hora.Es_Valido() ? gps.hora : ahora), "");
    bool anyadido = false;
    TTrack* nuevo = dynamic_cast<TTrack*>(datos->GetTrackLog(fichero, anyadido));
    // If the data set did not add a new track, the one it returned is not used, so recording never
    // continues inside a track that was already there.
    if (nuevo == nullptr || !anyadido || nuevo == viejo) return nullptr;
    if (viejo->propietario_log == this) viejo->propietario_log = nullptr;
    for (int k : {TContadorViaje::kTramoDistancia, TContadorViaje::kTramoSubida, TContadorViaje::kTramoBajada})
        Reinicia_Contador(contadores[k], 0.0, 0.0);
    Asigna_Track(nuevo);
    {
        TThreadBlockElem bloqueo(nuevo, true, "MMap:Corta_Track-2");
        // The new track starts at the old one's last point, so the two join without a gap. That
        // point's segment data is dropped so that the old segment's settings are not carried over.
        ultimo.tramo.reset();
        nuevo->Anyade_Punto(ultimo, -1);
    }
    // With no valid last save, the next recorded point is saved at once and the new file does not
    // wait for the interval.
    ultimo_guardado.Vacia();
    return nuevo;
}

// True means a dated identifier name or a new automatic name; false means recording goes on with
// the maxima kept in the configuration.
bool TDatosMovilMovingMap::Nombre_Fichero_Track(TStringNomFitx& nombre, DString& texto) {
    DString carpeta_grabados;
    std::string carpeta = Config().TracksFolder(carpeta_grabados);
    orvan_platform::MakeFolders(carpeta.c_str());
    TTempsLocal fecha(gps.hora.Es_Valido() ? gps.hora : [] {
        TTempsUTC ahora;
        ahora.Set_Ahora();
        return ahora;
    }());
    // An identified mobile gets one file name per day. For identifier Van7 on 5 March 2024 it is
    // "TrackMovingMap- Van7-2024-03-05.trk", or "Van7-2024-03-05.trk" with naming mode 4.
    // Counters, maxima and texto are left alone on this path.
    if (!identificador.IsEmpty()) {
        std::string s;
        if (int(Config().Default_Naming_Track) == 4)
            s = identificador.c_str();
        else
            s = std::string(tipo == kAmigo ? "TrkAmigo-" : "TrackMovingMap-") + " " + identificador.c_str();
        char dia[24];
        std::snprintf(dia, sizeof dia, "-%04d-%02d-%02d.trk", fecha.anyo, fecha.mes, fecha.dia);
        s += dia;
        nombre.Set_Path_y_Fitx(carpeta.c_str(), s.c_str());
        return true;
    }
    texto = "";
    if (objetivo != nullptr) {
        if (objetivo->EsRuta())
            texto = kTextoAutoRuta;
        else
            texto = objetivo->Nombre().nom_fitx_sinext();
    }
    // A new automatic name starts the counters and maxima from zero. Otherwise the counters stay
    // and the two maxima are restored below.
    if (TTrack::Nombre_Track_Automatico(nombre, carpeta.c_str(), fecha, texto.c_str())) {
        Inicializa_Contadores(false);
        velocidad_maxima = altitud_maxima = tercer_maximo = 0.0f;
        return true;
    }
    altitud_maxima = Config().Append_Altura_Maxima;
    velocidad_maxima = Config().Append_Velocidad_Maxima;
    return false;
}
