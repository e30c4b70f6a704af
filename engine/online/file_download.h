// TThreadFileDownload, the download thread: jobs queued from any thread are fetched one at a time, in
// queue order, on a thread of its own, each into a ".temp" file renamed to its target at the end, and
// reported through the job's completion function on that thread. The engine keeps one for the whole
// process (GetInst); it serves the images by address of graphics (TDibIGurl), whose downloader
// online_hooks.cpp registers when the engine library loads.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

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
};

// Made by GetInst (or by its owner, for a download manager of its own); queued and cancelled from any
// thread. Completions run on the download thread, never under the queue lock.
class TThreadFileDownload : public TThreadZVK {
public:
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

private:
    // The job at the back of the queue, marked started; null when none.
    TDownloadDataThread* GetNextItem();
    void Ejecuta(TDownloadDataThread& job);
    void Quita(TDownloadDataThread* job);

    mutable std::mutex cerrojo;
    std::condition_variable aviso;                         // a new job, a stop, a completion ended
    std::deque<std::unique_ptr<TDownloadDataThread>> cola; // new jobs at the front, taken from the back
    bool iniciado = false;
    bool parar = false;
    bool acabado = false;
    bool descargando = false;
    bool cancelado = false;           // the instance does no more transfers
    void* usuarioEnLlamada = nullptr; // whose completion is running now
    std::thread::id hiloId;           // the download thread, once running
    TMonitorProc monitor;
};

// The images by address of graphics as the process's instance downloads them: queued through GetInst,
// cancelled on the instance if there is one (never making it).
TDibIGurl::TDownloader Descargador_Imagenes_Url();
