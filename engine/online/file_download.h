// TThreadFileDownload, the download thread: jobs queued from any thread are fetched in queue order, each
// into a ".temp" file renamed to its target at the end, and reported through the job's completion function
// on the thread that fetched it. Jobs for one server run one at a time in the order they were queued; jobs
// for other servers run beside them on helper threads that the instance starts when such jobs wait
// (kHilos threads in all), so that a slow or stalled server holds up only its own jobs. The engine keeps
// one for the whole process (GetInst); it serves the images by address of graphics (TDibIGurl), whose
// downloader online_hooks.cpp registers when the engine library loads.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/progress_monitor.h"
#include "base/threads.h"
#include "graphics/image_url.h"

// One queued job: the exchange's record, then who asked for it and how it is reported.
struct TDownloadDataThread : TDownloadData {
    TDibIGurl::TFuncEndDownload fin = nullptr;
    TFuncEvent continuacion; // fired with the success flag when there is no completion function
    void* usuario = nullptr;
    DString opciones; // words separated by ","; "ignoreIfFileExists" skips a target that exists
    bool empezado = false;
    bool usuarioCancelado = false; // Cancel(usuario) came: nothing is reported
    std::string servidor;          // the address's scheme and host with its port, in lower case
};

// Made by GetInst (or by its owner, for a download manager of its own); queued and cancelled from any
// thread. Completions run on the thread that fetched the job (the download thread or a helper), one at a
// time as when one thread fetched everything, never under the queue lock.
class TThreadFileDownload : public TThreadZVK {
public:
    // Transfers at once: the download thread's own and its helpers'.
    static constexpr int kHilos = 4;
    static constexpr int kWarnNoPara = 61001;
    // Cancel waits for the thread kEsperasCancel rounds of kEsperaCancelMs.
    static constexpr int kEsperasCancel = 100;
    static constexpr int kEsperaCancelMs = 100;
    // Tests: shortens the wait of Cancel (rounds of ms; 0, 0: the defaults again).
    static void SetEsperaCancel(int rounds, int ms);
    static constexpr const char* kErrRenombrar = "Error renaming downloaded file";
    // An answer beginning with this fails with the rest of it as the error text.
    static constexpr const char* kPrefijoError = "ERROR=";

    TThreadFileDownload();
    ~TThreadFileDownload() override;

    // The process's instance, made and started on first use; null once DeleteGlobals has stopped it, joined
    // its thread (gone wholly when DeleteGlobals returns) and deleted it. A forked child does not use the
    // parent's (whose thread stayed behind): it makes its own.
    static TThreadFileDownload* GetInst();
    static void Init();
    static void DeleteGlobals();

    // Queues the download of url into file (an empty name: the answer is kept as text in the record's
    // respuesta); userText goes to the record's parametros. fin(user, record, error, ok) reports it on
    // the thread; without fin a copy of continuation is fired there with the success flag as its code and
    // its flag, the answer text as text1 and the error text as text2 (a copy that deletes itself, so it
    // may run later on another thread).
    void DownLoadFile(const TStringNomFitx& file, const char* url, const char* userText,
                      TDibIGurl::TFuncEndDownload fin, void* user, const char* options = nullptr,
                      const TFuncEvent* continuation = nullptr);
    // Drops the queued jobs of user and silences its running one; returns once no completion for user
    // is running, so user may go away afterwards.
    void Cancel(void* user);
    // Stops the instance's work: the running transfer is cancelled and no other starts.
    void Cancel();
    bool Descargando() const;
    // " NoIniciado ", " Acabar ", " Acabado ", " Descargando " as they apply.
    void GetStringState(DString& text) const;

    void Run() override;
    void RequestStop() override;

    // The part of an address that names its server: scheme and host with its port, in lower case.
    static std::string Servidor(const char* url);

private:
    // One thread's transfers: its monitor, which Cancel cancels.
    struct THilo {
        std::thread hilo; // not joinable for the download thread itself
        std::thread::id id;
        TMonitorProc monitor;
    };

    // The job nearest the back of the queue that has not started and whose server and target have no
    // transfer running, marked started; null when none. The lock is held.
    TDownloadDataThread* GetNextItem();
    bool Libre(const TDownloadDataThread& job) const;
    bool HayTrabajo() const;
    // Takes and runs jobs until a stop; the lock is held on entry and on return.
    void Trabaja(std::unique_lock<std::mutex>& l, THilo& hilo);
    // Starts one more helper when jobs wait that no thread can take and fewer than kHilos run. The lock is held.
    void AmpliaSiHaceFalta();
    bool EsHiloPropio() const; // the lock is held
    void CancelaTransferencias();
    void Ejecuta(TDownloadDataThread& job, TMonitorProc& monitor);
    void Quita(TDownloadDataThread* job);

    std::mutex llamadas; // held while a completion runs; taken before cerrojo
    mutable std::mutex cerrojo;
    std::condition_variable aviso;                         // a new job, a stop, a transfer or completion ended
    std::deque<std::unique_ptr<TDownloadDataThread>> cola; // new jobs at the front, taken from the back
    bool iniciado = false;
    bool parar = false;
    bool acabado = false;
    int activos = 0;                        // jobs being run
    bool cancelado = false;                 // the instance does no more transfers
    std::multiset<void*> usuariosEnLlamada; // whose completions are running now
    std::multiset<std::string> ocupados;    // the servers and targets of the transfers running
    THilo propio;                           // the download thread's own
    std::vector<std::unique_ptr<THilo>> ayudantes;
};

// The images by address of graphics as the process's instance downloads them: queued through GetInst,
// cancelled on the instance if there is one (never making it).
TDibIGurl::TDownloader Descargador_Imagenes_Url();
