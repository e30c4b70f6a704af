// TThreadPitidos: the sound thread that plays every sound of the engine (clicks, voices, alarms, GPS state
// messages) one after the other, with the volume of each kind of sound. Callers on any thread reach the one
// instance through Pitidos(); the engine interface ends it at shutdown (TerminaPitidos).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "base/file_name.h"
#include "base/threads.h"

// The kind of a sound, which chooses its volume setting.
enum TEnumTipoWav : int {
    kWavNormal = 0,
    kWavClick = 1,        // "Volumen_Clicks"
    kWavVoz = 2,          // "Volumen_Voces"
    kWavAlarma = 3,       // "Volumen_Alarmas"
    kWavAlarmaVuelta = 4, // "Volumen_Alarmas"
    kWavSinVolumen = 9,   // the system volume is left as it is
};

// One queued sound; the extra value is carried along, never used for playing.
struct TWavConTipo {
    TStringNomFitx fichero;
    int tipo = kWavNormal;
    int extra = 0;
};

// A request replaces whatever still waits (the sound playing is not cut); a repeated request plays again
// every 2 s until it is replaced or stopped. The queue and the repeat flag change under the lock; the thread
// plays a copy taken under it. Any thread may request; the thread starts with the first request.
class TThreadPitidos : public TThreadZVK {
public:
    static constexpr const char* kNombreHilo = "TThreadPitidos";
    // Kinds the field alarms use.
    static constexpr int kTipoAlarma = kWavAlarma;
    static constexpr int kTipoAlarmaVuelta = kWavAlarmaVuelta;
    static constexpr uint32_t kPausaRepeticionMs = 2000;
    // The end waits this many times this long for the thread.
    static constexpr int kEsperasFin = 100;
    static constexpr uint32_t kMsEsperaFin = 100;
    // The click that is not logged.
    static constexpr const char* kSonidoBoton = "soundButton.wav";
    // PlaySound flags of a file played to its end.
    static constexpr uint32_t kSndSync = 0x0000;
    static constexpr uint32_t kSndFilename = 0x00020000;
    // The names of the GPS state sounds, kinds 1 to 5.
    static constexpr const char* kSonidosEstado[5] = {"posokgps", "conngps", "discgps", "noposgps", "errorgps"};

    TThreadPitidos();
    // Ends the thread as TerminaPitidos does when that was not done.
    ~TThreadPitidos() override;

    // Plays the file (taken out of a pack first when it lives in one); nothing more while mute is on.
    bool Ejecuta_WAV(const TStringNomFitx& fichero, bool repite, int tipo, int extra);
    // Plays the files in list order.
    bool Ejecuta_WAVs(const std::vector<TStringNomFitx>& ficheros, bool repite, int tipo, int extra);
    // The GPS state sound of kind 1..5 in the language of "num_idioma" ("_es" for 1 and 8, else "_en"), from
    // the program folder's symbols/sounds; nothing when the file is missing.
    void SonidoEstadoGPS(int tipo);
    // The file SonidoEstadoGPS looks for.
    static TStringNomFitx FicheroEstadoGPS(int tipo);
    void PlayVarioStart(double subida, int a, int b);
    void PlayVarioStop();

    // The volume (0..100) a kind is played at; -1 for kind 9 (left as it is).
    static int VolumenTipo(int tipo);
    // The system's wave volume: p clamped to 0..100, both channels of wave output 0.
    static void SetVolumenSistema(int p);

    // The queued sounds (a copy) and the repeat flag.
    std::vector<TWavConTipo> Cola() const;
    bool Repite() const { return repite_; }
    // Requests taken and sounds started since construction.
    int Peticiones() const { return peticiones_; }
    int Reproducidos() const { return reproducidos_; }

    // The end: quit, wake-up, a bounded wait. A thread that does not end keeps what it uses (the object is
    // then left to it). Extracted pack sounds are deleted.
    void Termina();

    void Run() override;
    void RequestStop() override;

private:
    void Arranca();
    void Reemplaza(std::vector<TWavConTipo> cola, bool repite);
    // The file itself when it is a plain file; a pack member is copied into the private temporary folder.
    TStringNomFitx Reproducible(const TStringNomFitx& fichero);
    // Plays the list; false when a quit was asked.
    bool Reproduce(const std::vector<TWavConTipo>& lista);

    mutable TCriticalSectionZVK cerrojo_;
    std::vector<TWavConTipo> cola_;
    std::atomic<bool> repite_{false};
    std::atomic<bool> arrancado_{false};
    std::atomic<bool> salir_{false};
    std::atomic<bool> terminado_{false};
    std::atomic<int> peticiones_{0};
    std::atomic<int> reproducidos_{0};
    TEventZVK evento_;
    std::vector<std::string> extraidos_; // pack sounds copied out, deleted at the end
    double vario_subida_ = 0.0;
    int vario_a_ = 0, vario_b_ = 0;
};

// The engine's one sound thread, made on first use.
TThreadPitidos& Pitidos();
// Ends and frees it (engine shutdown); a thread that does not end in time frees itself when it does.
void TerminaPitidos();
