// The sound thread (sound_queue.h): requests, the playing loop, the volume of each kind of sound and the
// GPS state sounds.
#include "model/fields/sound_queue.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <string>

#include "base/buffered_file.h"
#include "base/dustring.h"
#include "base/file_utils.h"
#include "base/program_log.h"
#include "platform/known_folders_platform.h"
#include "platform/system_services.h"
#include "settings/config.h"

namespace {

constexpr int kMaxVolumen = 100;
constexpr uint32_t kMaxCanal = 65535;        // the largest channel value of the system's volume word
constexpr uint32_t kAmbosCanales = 0x10001u; // the channel value in both halves of the volume word
void* const kSalidaOnda = nullptr;           // wave output 0
// Languages of "num_idioma" whose GPS state sounds are the Spanish ones.
constexpr int kIdiomaEspanyol = 1, kIdiomaCatalan = 8;
// A pack member larger than this is not taken out as a sound.
constexpr int64_t kMaxSonidoExtraido = 64LL * 1024 * 1024;

// A null text gives an empty string, and the result is a copy, so it outlives the temporary
// DUString.
std::u16string Utf16(const char* texto) {
    DUString w(texto ? texto : "", -1, 0);
    return std::u16string(w.c_str());
}

void Log(const std::string& texto) {
    RegistraComun(texto.c_str(), true);
}

std::string NombreYExtension(const TStringNomFitx& f) {
    return f.nom_fitx_ext();
}

} // namespace

TThreadPitidos::TThreadPitidos() : TThreadZVK(kNombreHilo) {}

TThreadPitidos::~TThreadPitidos() {
    Termina();
}

// The kind's percentage scales the general volume in whole numbers, dropping the fraction: general
// 75 with clicks at 50 gives 3750 / 100 = 37. An unknown kind gets the general volume unscaled.
int TThreadPitidos::VolumenTipo(int tipo) {
    TConfig& c = Config();
    const int general = c.Volumen;
    // clang-format off
    switch (tipo) {
    case kWavClick: return general * int(c.Volumen_Clicks) / 100;
    case kWavVoz: return general * int(c.Volumen_Voces) / 100;
    case kWavAlarma:
    case kWavAlarmaVuelta: return general * int(c.Volumen_Alarmas) / 100;
    case kWavSinVolumen: return -1;
    default: return general;
    }
    // clang-format on
}

void TThreadPitidos::SetVolumenSistema(int p) {
    // Multiplying before dividing keeps the precision and still fits 32 bits, since p is at most
    // 100. For p = 50 the channel is 3276750 / 100 = 32767 (0x7FFF), and the word sent is
    // 0x7FFF7FFF.
    const uint32_t canal = uint32_t(std::clamp(p, 0, kMaxVolumen)) * kMaxCanal / kMaxVolumen;
    orvan_platform::WaveOutSetVolume(kSalidaOnda, canal * kAmbosCanales);
}

void TThreadPitidos::Arranca() {
    bool esperado = false;
    // The exchange succeeds for one caller only, so requests arriving together on several threads
    // cannot start the thread twice.
    if (arrancado_.compare_exchange_strong(esperado, true)) Start();
}

// Queue and flag change together under the lock, before the event is signalled, so the woken
// thread finds the new request. Once the end was asked, the request is stored and counted but no
// thread is started or woken for it.
void TThreadPitidos::Reemplaza(std::vector<TWavConTipo> cola, bool repite) {
    {
        TCriticalSectionZVKEntra g(&cerrojo_);
        cola_ = std::move(cola);
        repite_ = repite;
    }
    ++peticiones_;
    if (salir_) return;
    Arranca();
    evento_.SetEvent();
}

bool TThreadPitidos::Ejecuta_WAV(const TStringNomFitx& fichero, bool repite, int tipo, int extra) {
    if (std::string(fichero.c_str()).find(kSonidoBoton) == std::string::npos)
        Log("*** Ejecuta_WAV " + NombreYExtension(fichero));
    // Extraction from a pack happens here, on the caller's thread, so the sound thread only
    // receives names that are ready to play.
    TWavConTipo w{Reproducible(fichero), tipo, extra};
    if (bool(Config().Volumen_Mute)) return true;
    Reemplaza({w}, repite);
    return true;
}

bool TThreadPitidos::Ejecuta_WAVs(const std::vector<TStringNomFitx>& ficheros, bool repite, int tipo, int extra) {
    Log("*** Ejecuta_WAVs (salen al reves):");
    for (const TStringNomFitx& f : ficheros)
        Log("  >>>>>>> " + NombreYExtension(f));
    // An empty list leaves the present queue and its repetition alone. The answer is true in every
    // case, also when muted.
    if (!bool(Config().Volumen_Mute) && !ficheros.empty()) {
        std::vector<TWavConTipo> cola;
        for (const TStringNomFitx& f : ficheros)
            cola.push_back(TWavConTipo{Reproducible(f), tipo, extra});
        Reemplaza(std::move(cola), repite);
    }
    Log("*** Ejecuta_WAVs (salen al reves) }}}}");
    return true;
}

TStringNomFitx TThreadPitidos::FicheroEstadoGPS(int tipo) {
    // Kinds outside 1 to 5 give an empty name, which SonidoEstadoGPS takes as nothing to play.
    // Kind 2 with language 8 reads entry 1 and ends in "/symbols/sounds/conngps_es.wav".
    if (tipo < 1 || tipo > 5) return TStringNomFitx();
    const int idioma = Config().num_idioma;
    std::string ruta = Config().MacroFolder(1).c_str();
    ruta += "/symbols/sounds/";
    ruta += kSonidosEstado[tipo - 1];
    ruta += idioma == kIdiomaEspanyol || idioma == kIdiomaCatalan ? "_es" : "_en";
    ruta += ".wav";
    return TStringNomFitx(ruta.c_str());
}

void TThreadPitidos::SonidoEstadoGPS(int tipo) {
    const TStringNomFitx f = FicheroEstadoGPS(tipo);
    if (f.strlen() == 0 || !TFitxUtils::Existe_Fichero(f)) return;
    Ejecuta_WAV(f, false, kWavNormal, 3);
}

void TThreadPitidos::PlayVarioStart(double subida, int a, int b) {
    const double anterior = vario_subida_;
    vario_subida_ = subida;
    vario_a_ = a;
    vario_b_ = b;
    Arranca();
    // The thread is signalled only when the previous climb value was below 1.0; further calls at
    // or above it just store the new values.
    if (anterior < 1.0) evento_.SetEvent();
}

void TThreadPitidos::PlayVarioStop() {
    vario_subida_ = 0.0;
    vario_a_ = vario_b_ = 0;
    // This ends the repetition of any request, whatever its kind, because Run tests the flag
    // before each pause.
    repite_ = false;
}

std::vector<TWavConTipo> TThreadPitidos::Cola() const {
    TCriticalSectionZVKEntra g(&cerrojo_);
    return cola_;
}

// Each step that fails answers the original name, so the caller still queues something and gets no
// error. The lock is held only for the list of copies, never while reading or writing files.
TStringNomFitx TThreadPitidos::Reproducible(const TStringNomFitx& fichero) {
    if (fichero.strlen() == 0 || TFitxUtils::Existe_Fichero(fichero)) return fichero;
    // Not a plain file: a member of a pack or archive, which the system's player cannot open.
    TFicheroZVK origen;
    if (!origen.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kBinario)) return fichero;
    const int64_t tam = origen.FileSize64();
    // The limit also keeps the size within the int32_t that the read and write calls take.
    if (tam <= 0 || tam > kMaxSonidoExtraido) return fichero;
    const std::string temporal = orvan_platform::PrivateTempFolder();
    if (temporal.empty()) return fichero;
    std::string datos(size_t(tam), '\0');
    if (!origen.LeeBytes(datos.data(), int32_t(tam))) return fichero;
    std::string destino;
    {
        TCriticalSectionZVKEntra g(&cerrojo_);
        // The number of copies made so far goes into the name: after two of them, a.wav becomes
        // sound2_a.wav.
        destino = temporal + "/sound" + std::to_string(extraidos_.size()) + "_" + NombreYExtension(fichero);
    }
    TFicheroZVK salida;
    if (!salida.Abre(TStringNomFitx(destino.c_str()), TFicheroZVK::kEscribe | TFicheroZVK::kBinario) ||
        !salida.GuardaBytes(datos.data(), int32_t(tam)) || !salida.Cierra())
        return fichero;
    TCriticalSectionZVKEntra g(&cerrojo_);
    // Termina deletes the files listed here.
    extraidos_.push_back(destino);
    return TStringNomFitx(destino.c_str());
}

bool TThreadPitidos::Reproduce(const std::vector<TWavConTipo>& lista) {
    for (const TWavConTipo& w : lista) {
        if (salir_) return false;
        // Kind 9 has to be excluded before the call: its volume of -1 would be clamped to 0 and
        // silence the system. With the hardware volume setting on, no kind touches the system
        // volume.
        if (!bool(Config().Volumen_Hardware) && w.tipo != kWavSinVolumen) SetVolumenSistema(VolumenTipo(w.tipo));
        ++reproducidos_;
        // The call returns when the sound has ended, so a quit is noticed only between sounds.
        orvan_platform::PlaySoundFile(Utf16(w.fichero.c_str()), kSndFilename | kSndSync);
    }
    return !salir_;
}

// The thread sleeps on the event, copies the queue, plays it and, for a repeated request, plays
// the same copy again after each pause. Holding no lock while playing lets callers replace the
// queue at any moment.
void TThreadPitidos::Run() {
    SetPriority(kAboveNormal);
    while (!salir_) {
        evento_.WaitForSingleObject(uint32_t(-1));
        if (salir_) break;
        try {
            std::vector<TWavConTipo> lista = Cola();
            bool sigue = Reproduce(lista);
            while (sigue && repite_ && !salir_) {
                // A new request or the end wakes the pause; the new request is then played from the top.
                if (evento_.WaitForSingleObject(kPausaRepeticionMs) == TEventZVK::kSignalled) {
                    // The pause consumed the signal, so it is set again; otherwise the outer wait
                    // would sleep with the new request still unplayed.
                    if (!salir_) evento_.SetEvent();
                    break;
                }
                sigue = Reproduce(lista);
            }
        } catch (const std::exception& e) {
            // One bad sound must not silence every later request.
            Log(std::string("TThreadPitidos: ") + e.what());
        } catch (...) {
            Log("TThreadPitidos: undefined error playing a sound");
        }
    }
    // Termina reads this flag to know that the loop is over and the extracted files are no longer
    // in use.
    terminado_ = true;
}

void TThreadPitidos::RequestStop() {
    // The flag goes first: a thread woken before it was set would find no reason to leave and
    // would wait again.
    salir_ = true;
    evento_.SetEvent();
}

void TThreadPitidos::Termina() {
    salir_ = true;
    evento_.SetEvent();
    // The wait lasts at most about 100 x 100 ms = 10 s, and is skipped when the thread was never
    // started.
    if (arrancado_ && GetState() != kCreated)
        for (int i = 0; i < kEsperasFin && !terminado_ && GetState() != kFinished; ++i)
            WaitEnd(int(kMsEsperaFin));
    // A thread that did not end may still be playing an extracted sound: those stay until it ends.
    if (arrancado_ && !terminado_) return;
    std::vector<std::string> extraidos;
    {
        TCriticalSectionZVKEntra g(&cerrojo_);
        cola_.clear();
        // The list is taken over under the lock and the files are deleted outside it; a second
        // call finds the list empty.
        extraidos.swap(extraidos_);
    }
    for (const std::string& f : extraidos)
        TFitxUtils::Delete_File(TStringNomFitx(f.c_str()));
}

namespace {
std::atomic<TThreadPitidos*> pitidos_motor{nullptr};
std::mutex cerrojo_pitidos_motor;
} // namespace

TThreadPitidos& Pitidos() {
    TThreadPitidos* p = pitidos_motor;
    if (p != nullptr) return *p;
    std::lock_guard<std::mutex> g(cerrojo_pitidos_motor);
    // Tested again under the mutex, because another thread may have made the instance since the
    // first, unlocked look.
    if (pitidos_motor == nullptr) pitidos_motor = new TThreadPitidos();
    return *pitidos_motor;
}

void TerminaPitidos() {
    TThreadPitidos* p = nullptr;
    {
        std::lock_guard<std::mutex> g(cerrojo_pitidos_motor);
        // The exchange hands the pointer to one caller only, and the long wait in Termina then
        // runs without the mutex, so Pitidos() is not blocked by it.
        p = pitidos_motor.exchange(nullptr);
    }
    if (p == nullptr) return;
    p->Termina();
    // Still running after the wait: TThreadZVK's delete leaves the object to its thread.
    delete p;
}
