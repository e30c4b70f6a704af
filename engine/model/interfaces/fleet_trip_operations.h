// What the viewer's trip-counter, live-track, training and profile commands ask of the fleet of mobiles. The fleet
// control of the live position (engine/gps/live, TControlFlota) implements it beside its data-set base
// (TControlFlotaBase); the viewer reaches it through the data set's fleet with a cross cast, which finds
// nothing while no live position subsystem registered its fleet. All use is on the user-interface thread.
#pragma once

class TElementoGPS;
class TPuntoCoord;

class TOperacionesViajeFlota {
public:
    virtual ~TOperacionesViajeFlota() = default;

    // ---- Trip counters of the current mobile (nothing without one; no fallback to the own mobile) ----
    // Counter n (0..16) reset with a distance step and a time step in ms (0, 0: to nothing).
    virtual void ReiniciaAcumulador(int contador, double paso_distancia, double paso_ms) = 0;
    // Reads and writes the value and count-down flag of counter n; false without a mobile or counter.
    virtual bool EntradaMovilActual(int contador, float& valor, bool& cuenta_atras) const = 0;
    virtual bool SetEntradaMovilActual(int contador, float valor, bool cuenta_atras) = 0;
    // The recorded maxima: altitude, speed and the third one, each back to 0.
    virtual void BorraAlturaMaxima() = 0;
    virtual void BorraVelocidadMaxima() = 0;
    virtual void BorraTercerMaximo() = 0;
    // The fleet's recording stopwatch starts again from 0.
    virtual void ReiniciaCronometro() = 0;

    // ---- The current mobile's live track ----
    // A new segment starts at the next recorded point: with a colour of its own, or with the colour of the
    // segment it follows. False without a mobile whose live track holds points.
    virtual bool Cambia_Ploteo() = 0;
    virtual bool Cambia_Ploteo_Mismo_Color() = 0;
    // Removes the last segment of the live track (a new one is begun first when it is the current one).
    virtual void BorraUltimoSegmento() = 0;
    // The live track is split at its last point: it is saved and stays in the data set, and the recording
    // goes on in a new track of the data set that starts with a copy of that point (the segment counters
    // 13, 14 and 15 reset). The new track; null without a mobile whose live track holds points, or when no
    // free track file name could be had.
    virtual TElementoGPS* CortaTrackVivo() = 0;
    // The current segment of the live track is closed (a new one starts at the next recorded point); the
    // closed segment (lap element), null without a mobile whose live track holds points.
    virtual TElementoGPS* CierraUltimoTramo() = 0;
    // An element left the data set: no mobile records into it, navigates towards it or replays it.
    virtual void ElementoEliminado(const TElementoGPS* elemento) = 0;

    // ---- Training of the own mobile (nothing without one) ----
    virtual void IniciaEntrenamiento() = 0;
    virtual void EntrenamientoTiempo(float segundos) = 0;
    virtual void EntrenamientoDistancia(int metros) = 0;
    virtual void EntrenamientoRitmo(int valor) = 0;
    virtual void ParaEntrenamiento() = 0;
    virtual bool HayEntrenamiento() const = 0;

    // ---- A change of the active user profile (the viewer's profile selection) ----
    // The own mobile (the first without identifier: the receiver's) with its last position (left unset when it
    // has none); null without one.
    virtual TElementoGPS* MovilPropioPerfil(TPuntoCoord& posicion) const = 0;
    // Before the change: the own mobile's counters that the settings keep (the two odometers, the CO2 counter
    // and the profile odometer) are stored into the profile being left.
    virtual void GuardaContadoresPerfil() = 0;
    // After it: the predefined field alarms are made again from the new profile's settings, and the own
    // mobile's profile odometer goes on from the new profile's value.
    virtual void AplicaPerfilNuevo() = 0;

protected:
    TOperacionesViajeFlota() = default;
    TOperacionesViajeFlota(const TOperacionesViajeFlota&) = default;
    TOperacionesViajeFlota& operator=(const TOperacionesViajeFlota&) = default;
};
