// The download thread and its registration as the downloader of graphics' images by address.
#include "online/file_download.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cctype>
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
    CancelaTransferencias();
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
    inst->CancelaTransferencias();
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
    job->servidor = Servidor(url);
    bool arranca = false;
    {
        std::lock_guard<std::mutex> l(cerrojo);
        if (parar) return;
        cola.push_front(std::move(job));
        arranca = !iniciado;
        iniciado = true;
        // The download thread may be busy with another server's job: a helper takes this one.
        if (!arranca) AmpliaSiHaceFalta();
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
    // A completion of user running now is waited for, unless it is one of this instance's threads calling.
    if (!EsHiloPropio()) aviso.wait(l, [&] { return usuariosEnLlamada.count(user) == 0; });
}

void TThreadFileDownload::CancelaTransferencias() {
    std::vector<TMonitorProc*> monitores;
    {
        std::lock_guard<std::mutex> l(cerrojo);
        monitores.push_back(&propio.monitor);
        for (const auto& h : ayudantes)
            monitores.push_back(&h->monitor);
    }
    // Outside the lock: a monitor's cancel function closes its transfer's session. The monitors live as long
    // as the instance, and no helper starts once a stop or a cancel came.
    for (TMonitorProc* m : monitores)
        m->Cancelar();
}

void TThreadFileDownload::Cancel() {
    {
        std::lock_guard<std::mutex> l(cerrojo);
        cancelado = true;
        aviso.notify_all();
    }
    CancelaTransferencias();
    std::unique_lock<std::mutex> l(cerrojo);
    if (!iniciado || EsHiloPropio()) return;
    auto listo = [&] { return parar ? acabado : activos == 0; };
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
    return activos > 0;
}

void TThreadFileDownload::GetStringState(DString& text) const {
    std::lock_guard<std::mutex> l(cerrojo);
    if (!iniciado) text << " NoIniciado ";
    if (parar) text << " Acabar ";
    if (acabado) text << " Acabado ";
    if (activos > 0) text << " Descargando ";
}

std::string TThreadFileDownload::Servidor(const char* url) {
    const std::string u = url ? url : "";
    const size_t esquema = u.find("://");
    const size_t inicio = esquema == std::string::npos ? 0 : esquema + 3;
    size_t fin = u.find_first_of("/?#", inicio);
    if (fin == std::string::npos) fin = u.size();
    // A user and password before the host make it no other server.
    const size_t arroba = u.rfind('@', fin);
    const size_t host = arroba != std::string::npos && arroba >= inicio ? arroba + 1 : inicio;
    std::string s = u.substr(0, inicio) + u.substr(host, fin - host);
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TDownloadDataThread* TThreadFileDownload::GetNextItem() {
    // The lock is held.
    for (auto it = cola.rbegin(); it != cola.rend(); ++it)
        if (Libre(**it)) {
            (*it)->empezado = true;
            return it->get();
        }
    return nullptr;
}

bool TThreadFileDownload::Libre(const TDownloadDataThread& job) const {
    // The lock is held. A target being fetched is not fetched again beside it (both would write its
    // ".temp" file).
    return !job.empezado && ocupados.count(job.servidor) == 0 &&
           (job.file.strlen() == 0 || ocupados.count(job.file.c_str()) == 0);
}

bool TThreadFileDownload::HayTrabajo() const {
    // The lock is held.
    if (cancelado) return false;
    for (const auto& j : cola)
        if (Libre(*j)) return true;
    return false;
}

bool TThreadFileDownload::EsHiloPropio() const {
    // The lock is held.
    const std::thread::id yo = std::this_thread::get_id();
    if (yo == propio.id) return true;
    for (const auto& h : ayudantes)
        if (h->id == yo) return true;
    return false;
}

void TThreadFileDownload::AmpliaSiHaceFalta() {
    // The lock is held.
    if (parar || cancelado || 1 + int(ayudantes.size()) >= kHilos) return;
    std::set<std::string> servidores; // waiting jobs' servers that no transfer holds
    for (const auto& j : cola)
        if (Libre(*j)) servidores.insert(j->servidor);
    const int libres = 1 + int(ayudantes.size()) - activos;
    if (int(servidores.size()) <= libres) return;
    auto h = std::make_unique<THilo>();
    THilo* hilo = h.get();
    hilo->hilo = std::thread([this, hilo] {
        SetCurrentThreadPriority(kBelowNormal);
        std::unique_lock<std::mutex> l(cerrojo);
        Trabaja(l, *hilo);
    });
    hilo->id = hilo->hilo.get_id(); // before the helper can take the lock
    ayudantes.push_back(std::move(h));
}

void TThreadFileDownload::Quita(TDownloadDataThread* job) {
    // The lock is held.
    cola.erase(std::remove_if(cola.begin(), cola.end(), [job](const auto& j) { return j.get() == job; }), cola.end());
}

void TThreadFileDownload::Trabaja(std::unique_lock<std::mutex>& l, THilo& hilo) {
    for (;;) {
        aviso.wait(l, [&] { return parar || HayTrabajo(); });
        if (parar) return;
        TDownloadDataThread* job = GetNextItem();
        if (!job) continue;
        ++activos;
        const std::string fichero = job->file.c_str();
        ocupados.insert(job->servidor);
        if (!fichero.empty()) ocupados.insert(fichero);
        AmpliaSiHaceFalta(); // the other jobs waiting, for other servers
        l.unlock();
        Ejecuta(*job, hilo.monitor);
        l.lock();
        ocupados.erase(ocupados.find(job->servidor));
        if (!fichero.empty()) ocupados.erase(ocupados.find(fichero));
        Quita(job);
        --activos;
        aviso.notify_all();
    }
}

void TThreadFileDownload::Run() {
    SetCurrentThreadPriority(kBelowNormal);
    std::unique_lock<std::mutex> l(cerrojo);
    propio.id = std::this_thread::get_id();
    Trabaja(l, propio);
    // A stop: the helpers end as well (none starts after it, so the list stays as it is).
    l.unlock();
    for (const auto& h : ayudantes)
        if (h->hilo.joinable()) h->hilo.join();
    l.lock();
    acabado = true;
    aviso.notify_all();
}

void TThreadFileDownload::Ejecuta(TDownloadDataThread& job, TMonitorProc& monitor) {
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
    // One completion at a time, whichever thread fetched the job: requesters were written for one thread.
    std::lock_guard<std::mutex> una(llamadas);
    {
        std::lock_guard<std::mutex> l(cerrojo);
        if (parar || cancelado) return;
        if (!job.fin) {
            if (!job.continuacion.callback || job.usuarioCancelado) return;
        } else {
            fin = job.fin;
        }
        usuario = job.usuario;
        usuariosEnLlamada.insert(usuario);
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
    usuariosEnLlamada.erase(usuariosEnLlamada.find(usuario));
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
