// The download thread and its registration as the downloader of graphics' images by address.
#include "online/file_download.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>

#include "base/file_utils.h"
#include "base/program_log.h"
#include "online/http_client.h"

namespace {

std::mutex g_instLock;
TThreadFileDownload* g_inst = nullptr;
bool g_instDeleted = false;
// The parent's instance in a forked child: its thread did not come along and its locks may be held for
// ever, so it is neither used nor deleted there (kept here so that it stays reachable).
TThreadFileDownload* g_instHeredada = nullptr;

void AntesDeFork() {
    g_instLock.lock();
}

void TrasForkPadre() {
    g_instLock.unlock();
}

// A forked child makes an instance of its own on first use, and its DeleteGlobals waits for no thread
// that lives only in the parent.
void TrasForkHijo() {
    if (g_inst) g_instHeredada = g_inst;
    g_inst = nullptr;
    g_instLock.unlock();
}

std::atomic<int> g_esperas{TThreadFileDownload::kEsperasCancel};
std::atomic<int> g_esperaMs{TThreadFileDownload::kEsperaCancelMs};

bool TieneOpcion(const DString& opciones, const char* palabra) {
    std::string s = opciones.c_str();
    size_t start = 0;
    for (;;) {
        size_t coma = s.find(',', start);
        std::string w = s.substr(start, coma == std::string::npos ? std::string::npos : coma - start);
        w.erase(0, w.find_first_not_of(' '));
        w.erase(w.find_last_not_of(' ') + 1);
        if (w == palabra) return true;
        if (coma == std::string::npos) return false;
        start = coma + 1;
    }
}

} // namespace

// The thread is joined, not only waited for: the HTTP and TLS libraries free what they kept for it while
// it exits, and the process must not end (nor its owner go on) under that clean-up.
TThreadFileDownload::TThreadFileDownload() : TThreadZVK("TThreadFileDownload") {
    MakeJoinable();
}

TThreadFileDownload::~TThreadFileDownload() {
    RequestStop();
    monitor.Cancelar();
    Join();
    std::lock_guard<std::mutex> l(g_instLock);
    if (g_inst == this) {
        g_inst = nullptr;
        g_instDeleted = true;
    }
}

void TThreadFileDownload::SetEsperaCancel(int rounds, int ms) {
    g_esperas = rounds > 0 ? rounds : kEsperasCancel;
    g_esperaMs = ms > 0 ? ms : kEsperaCancelMs;
}

TThreadFileDownload* TThreadFileDownload::GetInst() {
    static const bool vigilaForks = pthread_atfork(AntesDeFork, TrasForkPadre, TrasForkHijo) == 0;
    (void)vigilaForks;
    std::lock_guard<std::mutex> l(g_instLock);
    if (!g_inst && !g_instDeleted) {
        g_inst = new TThreadFileDownload();
        std::lock_guard<std::mutex> q(g_inst->cerrojo);
        g_inst->iniciado = g_inst->Start();
    }
    return g_inst;
}

void TThreadFileDownload::Init() {
    GetInst();
}

void TThreadFileDownload::DeleteGlobals() {
    TThreadFileDownload* inst = nullptr;
    {
        std::lock_guard<std::mutex> l(g_instLock);
        inst = g_inst;
        g_instDeleted = true;
    }
    if (!inst) return;
    inst->RequestStop();
    inst->monitor.Cancelar();
    inst->Join();
    delete inst;
}

void TThreadFileDownload::RequestStop() {
    std::lock_guard<std::mutex> l(cerrojo);
    parar = true;
    aviso.notify_all();
}

void TThreadFileDownload::DownLoadFile(const TStringNomFitx& file, const char* url, const char* userText,
                                       TDibIGurl::TFuncEndDownload fin, void* user, const char* options,
                                       const TFuncEvent* continuation) {
    auto job = std::make_unique<TDownloadDataThread>();
    job->url = url ? url : "";
    job->file = file;
    job->parametros = userText ? userText : "";
    job->fin = fin;
    if (continuation) job->continuacion.Copia(continuation);
    job->usuario = user;
    job->opciones = options ? options : "";
    bool arranca = false;
    {
        std::lock_guard<std::mutex> l(cerrojo);
        if (parar) return;
        cola.push_front(std::move(job));
        arranca = !iniciado;
        iniciado = true;
        aviso.notify_all();
    }
    if (arranca && !Start()) {
        std::lock_guard<std::mutex> l(cerrojo);
        iniciado = false;
    }
}

void TThreadFileDownload::Cancel(void* user) {
    std::unique_lock<std::mutex> l(cerrojo);
    for (auto it = cola.begin(); it != cola.end();) {
        if ((*it)->usuario != user) {
            ++it;
            continue;
        }
        (*it)->fin = nullptr;
        (*it)->usuarioCancelado = true;
        it = (*it)->empezado ? std::next(it) : cola.erase(it);
    }
    // A completion of user running now is waited for, unless it is the one calling.
    if (std::this_thread::get_id() != hiloId) aviso.wait(l, [&] { return usuarioEnLlamada != user; });
}

void TThreadFileDownload::Cancel() {
    {
        std::lock_guard<std::mutex> l(cerrojo);
        cancelado = true;
        aviso.notify_all();
    }
    monitor.Cancelar();
    std::unique_lock<std::mutex> l(cerrojo);
    if (!iniciado || std::this_thread::get_id() == hiloId) return;
    auto listo = [&] { return parar ? acabado : !descargando; };
    const int rondas = g_esperas.load();
    const auto espera = std::chrono::milliseconds(g_esperaMs.load());
    for (int i = 0; i < rondas && !listo(); i++)
        aviso.wait_for(l, espera, listo);
    if (!listo()) {
        DString text("TThreadFileDownload::Cancel() thread freezed acabar ");
        text << (parar ? "1" : "0");
        l.unlock();
        Warning_Orvandal(kWarnNoPara, text.c_str(), 1);
    }
}

bool TThreadFileDownload::Descargando() const {
    std::lock_guard<std::mutex> l(cerrojo);
    return descargando;
}

void TThreadFileDownload::GetStringState(DString& text) const {
    std::lock_guard<std::mutex> l(cerrojo);
    if (!iniciado) text << " NoIniciado ";
    if (parar) text << " Acabar ";
    if (acabado) text << " Acabado ";
    if (descargando) text << " Descargando ";
}

TDownloadDataThread* TThreadFileDownload::GetNextItem() {
    // The lock is held.
    for (auto it = cola.rbegin(); it != cola.rend(); ++it)
        if (!(*it)->empezado) {
            (*it)->empezado = true;
            return it->get();
        }
    return nullptr;
}

void TThreadFileDownload::Quita(TDownloadDataThread* job) {
    // The lock is held.
    cola.erase(std::remove_if(cola.begin(), cola.end(), [job](const auto& j) { return j.get() == job; }), cola.end());
}

void TThreadFileDownload::Run() {
    SetCurrentThreadPriority(kBelowNormal);
    std::unique_lock<std::mutex> l(cerrojo);
    hiloId = std::this_thread::get_id();
    for (;;) {
        aviso.wait(l, [&] { return parar || (!cancelado && !cola.empty()); });
        if (parar) break;
        descargando = true;
        while (!parar && !cancelado) {
            TDownloadDataThread* job = GetNextItem();
            if (!job) break;
            l.unlock();
            Ejecuta(*job);
            l.lock();
            Quita(job);
        }
        descargando = false;
        aviso.notify_all();
    }
    acabado = true;
    descargando = false;
    aviso.notify_all();
}

void TThreadFileDownload::Ejecuta(TDownloadDataThread& job) {
    const TStringNomFitx final = job.file;
    const bool conFichero = final.strlen() > 0;
    const TStringNomFitx temporal((DString(final.c_str()) << ".temp").c_str()); // not << on the name: a folder
    if (conFichero) {
        if (TieneOpcion(job.opciones, "ignoreIfFileExists") && TFitxUtils::Existe_Fichero(final)) return;
        job.file = temporal;
    }
    DString error;
    bool ok = FuncHttpDownloadData(static_cast<TDownloadData*>(&job), error, &monitor);
    if (ok && std::strncmp(job.respuesta.c_str(), kPrefijoError, std::strlen(kPrefijoError)) == 0) {
        ok = false;
        error = job.respuesta.c_str() + std::strlen(kPrefijoError);
    }
    if (conFichero) {
        if (ok) {
            if (TFitxUtils::Existe_Fichero(final) && !TFitxUtils::Delete_File(final)) {
                TFitxUtils::Delete_File(temporal);
                ok = false;
            } else if (!TFitxUtils::Move_File(temporal, final)) {
                ok = false;
            }
            if (!ok) error = kErrRenombrar;
        } else if (TFitxUtils::Existe_Fichero(temporal)) {
            TFitxUtils::Delete_File(temporal);
        }
        job.file = final;
    }
    TDibIGurl::TFuncEndDownload fin = nullptr;
    void* usuario = nullptr;
    {
        std::lock_guard<std::mutex> l(cerrojo);
        if (parar || cancelado) return;
        if (!job.fin) {
            if (!job.continuacion.callback || job.usuarioCancelado) return;
        } else {
            fin = job.fin;
        }
        usuario = job.usuario;
        usuarioEnLlamada = usuario;
    }
    if (fin) {
        fin(usuario, job, error.c_str(), ok);
    } else {
        // The job goes away after this: the event carries copies of what it needs.
        auto* evento = new TFuncEvent(job.continuacion);
        evento->autoDelete = true;
        evento->flag = ok ? 1 : 0;
        evento->text1 = job.respuesta;
        evento->text2 = error;
        evento->Dispara(ok ? 1 : 0);
    }
    std::lock_guard<std::mutex> l(cerrojo);
    usuarioEnLlamada = nullptr;
    aviso.notify_all();
}

TDibIGurl::TDownloader Descargador_Imagenes_Url() {
    TDibIGurl::TDownloader d;
    d.queue = [](const TStringNomFitx& file, const char* url, TDibIGurl::TFuncEndDownload end, void* user) {
        if (TThreadFileDownload* t = TThreadFileDownload::GetInst()) t->DownLoadFile(file, url, "", end, user);
    };
    d.cancel = [](void* user) {
        TThreadFileDownload* t = nullptr;
        {
            std::lock_guard<std::mutex> l(g_instLock);
            t = g_inst;
        }
        if (t) t->Cancel(user); // waits for a completion of user: not under the instance lock
    };
    return d;
}
