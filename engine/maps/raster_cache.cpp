// The raster cell cache: cell use locks, cells and their reads, the cache with its eviction, its one
// background reading thread, and the program-wide entry points.
#include "maps/raster_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/file_search.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "graphics/bitmap_filter.h"
#include "maps/raster_disk_cache.h"
#include "settings/config.h"

namespace {

// The one lock under which every cell's use count and last-use tick change (always innermost).
TCriticalSectionZVK& LockUsoCeldas() {
    static TCriticalSectionZVK lock;
    return lock;
}

std::atomic<uint64_t (*)()> g_memoria_libre{nullptr};

uint64_t MemoriaLibre() {
    uint64_t (*f)() = g_memoria_libre.load();
    return f ? f() : GetFreePhysicalMemory();
}

// Reads slower than this are logged.
constexpr uint32_t kMsLecturaLenta = 10000;
// Margin added to the last read time to give the next one its expected time.
constexpr int32_t kMsMargenLectura = 500;
// Low-memory log lines written in a run at most.
constexpr int kMaxAvisosMemoria = 16;
// Steps of 100 ms a synchronous request waits for a read in progress, and a level drop for its reads.
constexpr int kPasosEspera = 1000;

bool UsaDiscoCache(const TVisorOrvandalFormat_Cache* fuente) {
    return fuente && fuente->disco_cache && Config().use_cache_webmaps;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Cell use

void TBlockerCelda::Block(TBlockedCell* c, bool toca) {
    if (celda) Warning_Orvandal(1211, "TBlockerCelda::Block => celda != NULL", 0);
    if (!c) return;
    TCriticalSectionZVKEntra guard(&LockUsoCeldas());
    celda = c;
    if (toca) c->ultimo_uso = GetTickCountAdv();
    c->blocked_use++;
}

void TBlockerCelda::Libera() {
    if (!celda) return;
    {
        TCriticalSectionZVKEntra guard(&LockUsoCeldas());
        if (celda->blocked_use < 1) {
            guard.Sale();
            Warning_Orvandal(1210, "~TBlockerCelda() => celda->blocked_use<0", 0);
        } else {
            celda->blocked_use--;
        }
    }
    celda = nullptr;
}

int32_t UsosCelda(const TBlockedCell& celda) {
    TCriticalSectionZVKEntra guard(&LockUsoCeldas());
    return celda.blocked_use;
}

uint32_t UltimoUsoCelda(const TBlockedCell& celda) {
    TCriticalSectionZVKEntra guard(&LockUsoCeldas());
    return celda.ultimo_uso;
}

// ---------------------------------------------------------------------------------------------------
// Cells

TCeldaRaster_GENERAL::TCeldaRaster_GENERAL(TVisorOrvandalFormat_Cache* f, TLevelRaster_BASE* n, int32_t c, int32_t r)
    : fuente(f), nivel(n), columna(c), fila(r) {
    const double sx = double(f->paso_x) * n->escala, sy = double(f->paso_y) * n->escala;
    rect = TRectIG(int32_t(c * sx), int32_t(r * sy), int32_t((c + 1) * sx), int32_t((r + 1) * sy));
}

TCeldaRaster_GENERAL::~TCeldaRaster_GENERAL() {
    const int32_t usos = UsosCelda(*this);
    if (usos > 0 || flag_thread_ahora) {
        DString texto("Error in ~TCeldaRaster_GENERAL");
        texto << "blocked_use=" << usos << " flag_thread_ahora=" << int(flag_thread_ahora);
        Warning_Orvandal(1002, texto.c_str(), 0);
    }
    Libera_3D();
    // An evicted cell's pixels serve the next cell of its shape.
    ReservaBitmapsCelda().Guarda(dib);
}

DString TCeldaRaster_GENERAL::Estado() const {
    std::lock_guard<std::mutex> guard(pixeles);
    return estado;
}

const TDibIG* TCeldaRaster_GENERAL::Dib_Para_Pintar(int peticion, TMonitorProc* /*monitor*/,
                                                    const TDibIG* const* vecinos) {
    TFiltroDib* filtro = fuente->Filtro();
    if (peticion == kPeticionOriginal || !filtro || !Cargada()) return &dib;
    const int k = peticion == kFiltroPeticionColor ? 0 : 1;
    if (estado_derivados[k] == 0 && derivados[k] && peticion != kFiltroPeticionSombras) return derivados[k].get();
    if (!dib.Es_Ok(15)) return &dib;
    auto nuevo = std::make_unique<TDibIG>();
    // A filter that clips to an outline takes the map from full-resolution pixels to this cell's pixels.
    TMatrizTransformacion inversa;
    const bool con_inversa = filtro->UsaPoligono(peticion) && nivel->Matriz_Inversa_Celda(*this, inversa);
    if (filtro->Aplica(dib, *nuevo, vecinos, double(nivel->escala), nullptr, peticion,
                       con_inversa ? &inversa : nullptr)) {
        derivados[k] = std::move(nuevo);
        estado_derivados[k] = 0;
    } else {
        derivados[k].reset();
        estado_derivados[k] = 2;
    }
    int64_t total = dib.Es_Ok(15) ? int64_t(dib.MemoriaUsada()) : 0;
    for (const auto& d : derivados)
        if (d) total += int64_t(d->MemoriaUsada());
    memoria.store(total);
    return derivados[k] ? derivados[k].get() : &dib;
}

void TCeldaRaster_GENERAL::Borra_Derivados() {
    for (int k = 0; k < 2; ++k) {
        derivados[k].reset();
        estado_derivados[k] = 2;
    }
    // The 3D grid is asked again with the pictures.
    caducidad_malla = 1;
    memoria.store(dib.Es_Ok(15) ? int64_t(dib.MemoriaUsada()) : 0);
}

double TCeldaRaster_GENERAL::Completitud(uint32_t ahora) const {
    if (encolada) return 0.02;
    if (flag_thread_ahora) {
        if (tiempo_esperado <= 0) return 0.6;
        return std::clamp(double(ahora - inicio_lectura) / tiempo_esperado, 0.02, 0.97);
    }
    return 1.0;
}

bool TCeldaRaster_GENERAL::Lee_Raster_2(TMonitorProc* monitor) {
    const uint32_t inicio = GetTickCountAdv();
    lecturas++;
    TVisorGrandesBitmaps* src = fuente->Fuente();
    const int nivelNum = int(nivel->indice);
    DString rutaTile;
    bool buscada = false;
    TDibIGformat leido;
    bool ok = false;
    DString error;
    bool guardar = false;
    if (UsaDiscoCache(fuente)) {
        buscada = true;
        ok = DiscoCacheRaster().Busca(fuente->Nombre(), nivelNum, columna, fila, leido, rutaTile, fuente->Height());
    }
    if (!ok && src) {
        TParamsSubTDib params(&leido, monitor);
        params.multithread = false;
        params.opcion_celda = 32;
        if (buscada) params.fichero_tile = &rutaTile;
        const int w = fuente->ancho_celda, h = fuente->alto_celda;
        ok = src->Lee_Zona_Ex(rect, TRectIG(0, 0, w, h), params);
        if (monitor) monitor->texto = "Lee_Zona_Ex 2";
        if (!ok) {
            error = params.error.strlen() ? params.error : DString(TCacheCeldas_GENERAL::kErrorLectura);
        } else {
            leido.SetYDirection(fuente->Height() > 0, leido.Height());
            guardar = params.guarda_tile;
        }
    } else if (!ok) {
        error = TCacheCeldas_GENERAL::kErrorLectura;
    }
    {
        std::lock_guard<std::mutex> guard(pixeles);
        if (ok) {
            dib.Swap(leido);
            Borra_Derivados();
            estado = "";
        } else {
            estado = error;
        }
        memoria.store(dib.Es_Ok(15) ? int64_t(dib.MemoriaUsada()) : 0);
    }
    // A cell read again leaves its former pixels here.
    ReservaBitmapsCelda().Guarda(leido);
    cargada.store(ok, std::memory_order_release);
    if (ok && guardar) DiscoCacheRaster().Anade(rutaTile, monitor);
    const uint32_t dt = GetTickCountAdv() - inicio;
    if (dt > kMsLecturaLenta) {
        DString linea("::Lee_Raster_2  End dt=");
        linea << int(dt);
        RegistraComun(linea.c_str(), true);
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------------
// The reading thread

// Reads queued cells while there are any, then sleeps on its event. Owned by the cache, which stops it
// (cancel, stop flag, event) and joins it before it goes.
class TThreadCacheGlobal : public TThreadZVK {
public:
    explicit TThreadCacheGlobal(TCacheCeldas_GENERAL* c) : TThreadZVK("TThreadCacheGlobal"), cache(c) {
        MakeJoinable();
    }
    ~TThreadCacheGlobal() override = default;

    void Run() override {
        try {
            while (!parar.load()) {
                ocioso.store(true);
                evento.WaitForSingleObject(uint32_t(-1));
                ocioso.store(false);
                while (!parar.load()) {
                    if (!cache->Lee_Raster_Thread(nullptr, &monitor)) break;
                    monitor.Reset();
                }
            }
        } catch (...) {
            Warning_Orvandal(1004, "TThreadCacheGlobal::Run() undef exception", 0);
        }
        ocioso.store(true);
        terminado.store(true);
    }
    void RequestStop() override {
        parar.store(true);
        evento.SetEvent();
    }
    void Para() {
        monitor.Cancelar();
        RequestStop();
        Join();
    }

    TCacheCeldas_GENERAL* cache;
    TMonitorProc monitor;
    TEventZVK evento;
    std::atomic<bool> ocioso{false};
    std::atomic<bool> parar{false};
    std::atomic<bool> terminado{false};
};

// ---------------------------------------------------------------------------------------------------
// The cache

TCacheCeldas_GENERAL::TCacheCeldas_GENERAL() = default;

TCacheCeldas_GENERAL::~TCacheCeldas_GENERAL() {
    if (hilo) hilo->Para();
    hilo.reset();
    TCriticalSectionZVKEntra guard(&lock);
    elementos.clear();
}

void TCacheCeldas_GENERAL::SetCallback(void (*funcion)(int32_t), int32_t argumento) {
    std::lock_guard<std::mutex> guard(callback_lock);
    callback = funcion;
    callback_arg = argumento;
}

TCeldaRaster_GENERAL* TCacheCeldas_GENERAL::BuscaSinBloqueo(TLevelRaster_BASE* nivel, int32_t fila, int32_t columna,
                                                            bool toca) {
    for (auto& e : elementos) {
        if (e->serial == nivel->serial && e->nivel == nivel && e->fila == fila && e->columna == columna) {
            if (toca) {
                if (e->uso != secuencia) e->uso = secuencia++;
                e->tick = GetTickCountAdv();
            }
            return e->celda.get();
        }
    }
    return nullptr;
}

TCeldaRaster_GENERAL* TCacheCeldas_GENERAL::Busca(TLevelRaster_BASE* nivel, int32_t fila, int32_t columna,
                                                  TBlockerCelda& bloqueo, bool toca) {
    TCriticalSectionZVKEntra guard(&lock);
    TCeldaRaster_GENERAL* c = BuscaSinBloqueo(nivel, fila, columna, toca);
    if (c) bloqueo.Block(c, toca);
    return c;
}

void TCacheCeldas_GENERAL::Anade(std::unique_ptr<TCeldaRaster_GENERAL> celda, TLevelRaster_BASE* nivel) {
    auto e = std::make_unique<TElemCeldaCache_GENERAL>();
    e->nivel = nivel;
    e->serial = nivel->serial;
    e->fila = celda->fila;
    e->columna = celda->columna;
    e->celda = std::move(celda);
    TCriticalSectionZVKEntra guard(&lock);
    e->uso = secuencia++;
    e->tick = GetTickCountAdv();
    elementos.push_back(std::move(e));
}

TCeldaRaster_GENERAL* TCacheCeldas_GENERAL::Busca_o_Crea(TLevelRaster_BASE* nivel, int32_t fila, int32_t columna,
                                                         TParamsSubTDib& params, TBlockerCelda& bloqueo) {
    TCriticalSectionZVKEntra guard(&lock);
    TCeldaRaster_GENERAL* c = BuscaSinBloqueo(nivel, fila, columna, true);
    if (c) bloqueo.Block(c);
    if (params.sin_lectura) return c;
    if (c) {
        if (hilo && hilo->ocioso.load() && c->encolada) hilo->evento.SetEvent();
        if ((!c->encolada && !c->flag_thread_ahora) || params.multithread) return c;
        if (c->flag_thread_ahora) {
            int pasos = 0;
            while (c->flag_thread_ahora && pasos++ < kPasosEspera) {
                TCriticalSectionZVKSale fuera(&lock);
                TMonitorProc::Sleep(params.monitor, 100);
            }
            if (c->flag_thread_ahora) {
                // The cell is still being written by the reading thread: it is handed back as not loaded
                // (the caller must not use its pixels) rather than read at the same time.
                Warning_Orvandal(1072,
                                 "TCacheCeldas_GENERAL::Busca_o_Crea: params.multithread=false; pero la celda esta "
                                 "siendo procesasa en un thread AHORA!: FATAL!!!!",
                                 0);
                bloqueo.Libera();
                return nullptr;
            }
            return c;
        }
        c->encolada = false;
        c->flag_thread_ahora = true;
        guard.Sale();
        c->Lee_Raster_2(params.monitor);
        guard.Entra();
        c->flag_thread_ahora = false;
        return c;
    }
    if (fila < 0 || columna < 0 || fila >= nivel->filas || columna >= nivel->columnas) return nullptr;
    guard.Sale();

    TVisorOrvandalFormat_Cache* fuente = nivel->fuente;
    auto nueva = std::make_unique<TCeldaRaster_GENERAL>(fuente, nivel, columna, fila);
    TCeldaRaster_GENERAL* celda = nueva.get();

    if (UsaDiscoCache(fuente)) {
        DString ruta;
        TDibIGformat leido;
        if (DiscoCacheRaster().Busca(fuente->Nombre(), int(nivel->indice), columna, fila, leido, ruta,
                                     fuente->Height())) {
            celda->dib.Swap(leido);
            celda->memoria.store(int64_t(celda->dib.MemoriaUsada()));
            celda->cargada.store(true);
            bloqueo.Block(celda);
            Anade(std::move(nueva), nivel);
            Descarga_Antiguo();
            return celda;
        }
    }

    if (fuente->threaded && params.multithread) {
        celda->encolada = true;
        bloqueo.Block(celda);
        guard.Entra();
        if (!hilo) {
            hilo = std::make_unique<TThreadCacheGlobal>(this);
            hilo->Start();
        }
        guard.Sale();
        Anade(std::move(nueva), nivel);
        guard.Entra();
        if (hilo) hilo->evento.SetEvent();
        return celda;
    }

    if (!celda->Lee_Raster_2(params.monitor)) {
        if (params.error.strlen() == 0) params.error = celda->Estado();
        return nullptr;
    }
    bloqueo.Block(celda);
    Anade(std::move(nueva), nivel);
    Descarga_Antiguo();
    return celda;
}

void TCacheCeldas_GENERAL::Refresca_Fuente(const TVisorOrvandalFormat_BASE* fuente) {
    TCriticalSectionZVKEntra guard(&lock);
    for (auto& e : elementos) {
        if (static_cast<const TVisorOrvandalFormat_BASE*>(e->celda->fuente) != fuente) continue;
        std::lock_guard<std::mutex> pix(e->celda->pixeles);
        e->celda->dib.Deletea_Textura();
        e->celda->Borra_Derivados();
    }
}

void TCacheCeldas_GENERAL::Reencola_Fallidas() {
    TCriticalSectionZVKEntra guard(&lock);
    for (auto it = elementos.rbegin(); it != elementos.rend(); ++it) {
        TCeldaRaster_GENERAL* c = (*it)->celda.get();
        if (c->flag_thread_ahora || c->encolada) continue;
        const DString estado = c->Estado();
        const bool fallida = !c->Cargada() && estado.strlen() > 0 && estado.Strcmp("Overzoom") != 0;
        if ((c->releer.load() || fallida) && UsosCelda(*c) == 0) {
            c->encolada = true;
            c->releer.store(false);
        }
    }
}

TLevelRaster_BASE* TCacheCeldas_GENERAL::BuscaNivel(const char* fichero, int numero) {
    if (!fichero) return nullptr;
    TCriticalSectionZVKEntra guard(&lock);
    for (auto& e : elementos) {
        const TVisorOrvandalFormat_Cache* fuente = e->celda->fuente;
        if (!fuente || std::strcmp(fuente->Nombre().nom_fitx_ext(), fichero) != 0) continue;
        TLevelRaster_BASE* n = e->nivel;
        while (n && n->indice > float(numero))
            n = n->mas_fina;
        while (n && n->indice < float(numero))
            n = n->mas_basta;
        return n;
    }
    return nullptr;
}

TCeldaRaster_GENERAL* TCacheCeldas_GENERAL::BuscaCelda(TLevelRaster_BASE* nivel, int& intentos, int32_t fila,
                                                       int32_t columna, TBlockerCelda& bloqueo, bool toca) {
    TCriticalSectionZVKEntra guard(&lock);
    for (TLevelRaster_BASE* n = nivel; n && intentos < 5; n = n->mas_basta, fila /= 2, columna /= 2) {
        if (TCeldaRaster_GENERAL* c = BuscaSinBloqueo(n, fila, columna, toca)) {
            if (!c->Cargada()) return nullptr;
            bloqueo.Block(c, toca);
            return c;
        }
        ++intentos;
    }
    return nullptr;
}

float TCacheCeldas_GENERAL::UsadoMb() {
    TCriticalSectionZVKEntra guard(&lock);
    int64_t total = 0;
    for (auto& e : elementos)
        total += e->celda->memoria.load();
    return float(double(total) / 1048576.0);
}

float TCacheCeldas_GENERAL::PresupuestoMb() const {
    float presupuesto = 0.9f * float(Config().Maximum_MegaRAM_Cache_Maps_v25.GetValor());
    const int32_t* estado = estado_visor.load();
    if (estado && std::atomic_ref<const int32_t>(*estado).load(std::memory_order_relaxed) != 2 && presupuesto > 5)
        presupuesto /= 2;
    return presupuesto;
}

void TCacheCeldas_GENERAL::Descarga_Antiguo() {
    {
        TCriticalSectionZVKEntra guard(&lock);
        if (elementos.size() < 2) return;
    }
    float usado = UsadoMb();
    const float presupuesto = PresupuestoMb();
    uint64_t libre = MemoriaLibre();
    const uint64_t libreAntes = libre;
    if ((usado > presupuesto && presupuesto > 0) || libre < kMemoriaBaja) {
        TCriticalSectionZVKEntra guard(&lock);
        int quitadas = 0;
        float limite = presupuesto;
        bool encontrada = true;
        while ((usado > limite || libre < kMemoriaObjetivo) && encontrada) {
            encontrada = false;
            size_t victima = 0;
            int32_t menor = 0x0FFFFFFF;
            for (size_t i = 0; i < elementos.size(); i++) {
                TElemCeldaCache_GENERAL& e = *elementos[i];
                if (e.uso < menor && !e.celda->flag_thread_ahora && UsosCelda(*e.celda) == 0) {
                    menor = e.uso;
                    victima = i;
                    encontrada = true;
                }
            }
            if (!encontrada) break;
            TCeldaRaster_GENERAL* c = elementos[victima]->celda.get();
            if (GetTickCountAdv() - UltimoUsoCelda(*c) < kMsPintadaReciente && !over_cached.exchange(true)) {
                RegistraComun(kOverCached, true);
                Warning_Orvandal(1080, kOverCached, 0);
            }
            elementos.erase(elementos.begin() + std::ptrdiff_t(victima));
            quitadas++;
            int64_t total = 0;
            for (auto& e : elementos)
                total += e->celda->memoria.load();
            usado = float(double(total) / 1048576.0);
            libre = MemoriaLibre();
            limite = 1.2f * presupuesto;
        }
        if (libreAntes < kMemoriaBaja && avisos_memoria < kMaxAvisosMemoria) {
            avisos_memoria++;
            DString linea;
            linea.Dsprintf(
                "TCacheCeldas_GENERAL::Descarga_Antiguo Descargamos celdas antiguas, Memory Low [%d bytes -> "
                "%d bytes]",
                int(std::min<uint64_t>(libreAntes, INT32_MAX)), int(std::min<uint64_t>(libre, INT32_MAX)));
            RegistraComun(linea.c_str(), true);
        }
        if (quitadas == 0) {
            Warning_Orvandal(1009, kNoDescarga, 0);
            RegistraComun(kNoDescarga, true);
        }
    }
    // Short of memory, the evicted cells' pixels are not kept either.
    if (libreAntes < kMemoriaBaja) ReservaBitmapsCelda().Vacia();
    const uint32_t ahora = GetTickCountAdv();
    bool reencolar = false;
    {
        TCriticalSectionZVKEntra guard(&lock);
        if (ahora - ultimo_reencolado > kMsReencola) {
            ultimo_reencolado = ahora;
            reencolar = true;
        }
    }
    if (reencolar) Reencola_Fallidas();
}

void TCacheCeldas_GENERAL::TerminaLectura(TCeldaRaster_GENERAL* celda, uint32_t inicio) {
    const int32_t dt = int32_t(GetTickCountAdv() - inicio);
    {
        TCriticalSectionZVKEntra guard(&lock);
        tiempo_esperado = dt + kMsMargenLectura;
        celda->flag_thread_ahora = false;
    }
    ultima_lectura.store(dt);
    leyendo.store(0);
    void (*f)(int32_t) = nullptr;
    int32_t arg = 0;
    {
        std::lock_guard<std::mutex> guard(callback_lock);
        f = callback;
        arg = callback_arg;
    }
    if (f) f(arg);
}

bool TCacheCeldas_GENERAL::Lee_Raster_Thread(TCeldaRaster_GENERAL* celda, TMonitorProc* monitor) {
    try {
        TBlockerCelda bloqueo;
        {
            TCriticalSectionZVKEntra guard(&lock);
            if (!celda) {
                const uint32_t ahora = GetTickCountAdv();
                int32_t mayor = -1;
                for (auto& e : elementos) {
                    TCeldaRaster_GENERAL* c = e->celda.get();
                    if (!c->encolada || e->uso <= mayor) continue;
                    if (ahora - UltimoUsoCelda(*c) >= kMsPintadaReciente) continue;
                    mayor = e->uso;
                    celda = c;
                }
                if (!celda) return false;
            }
            const uint32_t ahora = GetTickCountAdv();
            celda->inicio_lectura = ahora;
            celda->encolada = false;
            celda->flag_thread_ahora = true;
            celda->tiempo_esperado = tiempo_esperado;
            leyendo.store(1);
            inicio_lectura.store(ahora);
            bloqueo.Block(celda, false);
        }
        lecturas++;
        const uint32_t inicio = GetTickCountAdv();
        celda->Lee_Raster_2(monitor);
        TerminaLectura(celda, inicio);
        bloqueo.Libera();
        Descarga_Antiguo();
        return true;
    } catch (...) {
        Warning_Orvandal(1006, "TCacheCeldas_GENERAL::Lee_Raster_Thread undef exception", 0);
        return false;
    }
}

void TCacheCeldas_GENERAL::Cancela(TCeldaRaster_GENERAL* celda) {
    if (hilo && celda->flag_thread_ahora) hilo->monitor.Cancelar();
}

void TCacheCeldas_GENERAL::Cancela_Capa(TLevelRaster_BASE* nivel) {
    TCriticalSectionZVKEntra guard(&lock);
    for (auto& e : elementos)
        if (e->nivel == nivel) {
            e->celda->encolada = false;
            Cancela(e->celda.get());
        }
}

void TCacheCeldas_GENERAL::VaciaCapa(TLevelRaster_BASE* nivel, TMonitorProc* monitor) {
    Cancela_Capa(nivel);
    int ocupadas = 0;
    DString fichero;
    for (int paso = 0; paso < kPasosEspera; paso++) {
        ocupadas = 0;
        {
            TCriticalSectionZVKEntra guard(&lock);
            if (elementos.empty()) return;
            for (size_t i = elementos.size(); i-- > 0;) {
                TElemCeldaCache_GENERAL& e = *elementos[i];
                if (e.nivel != nivel) continue;
                if (!e.celda->flag_thread_ahora && UsosCelda(*e.celda) == 0) {
                    elementos.erase(elementos.begin() + std::ptrdiff_t(i));
                } else {
                    Cancela(e.celda.get());
                    fichero = nivel->fuente->Nombre().nom_fitx_ext();
                    ocupadas++;
                }
            }
        }
        if (ocupadas == 0) return;
        TMonitorProc::Sleep(monitor, 100);
        if (TMonitorProc::HayStop(monitor)) break;
    }
    DString texto("TCacheCeldas_GENERAL::VaciaCapa: time-out: algun thread no acaba ");
    texto << "nth=" << ocupadas << " umapa=" << fichero;
    Warning_Orvandal(1008, texto.c_str(), 0);
}

int64_t TCacheCeldas_GENERAL::Memoria() {
    TCriticalSectionZVKEntra guard(&lock);
    int64_t total = 0;
    for (auto& e : elementos)
        total += e->celda->memoria.load();
    return total;
}

bool TCacheCeldas_GENERAL::Ocupada() const {
    TCriticalSectionZVKEntra guard(&lock);
    return hilo && !hilo->ocioso.load();
}

DString TCacheCeldas_GENERAL::Texto() {
    if (leyendo.load() == 0) return DString("None...");
    DString texto("Downloading.... ");
    const uint32_t dt = GetTickCountAdv() - inicio_lectura.load();
    if (dt > 2999)
        texto << int(dt / 1000) << "s";
    else
        texto << int(dt) << "ms";
    TCriticalSectionZVKEntra guard(&lock);
    if (hilo) {
        const DString proceso = hilo->monitor.Texto_Proceso(false);
        if (proceso.strlen() > 0) texto << "\r\n" << proceso;
    }
    return texto;
}

void TCacheCeldas_GENERAL::Vacia(bool todo) {
    // Cells in use or being read are never deleted under their holders: dropping every cell cancels the
    // read in progress and waits (bounded) for those cells to be given back.
    for (int paso = 0; paso < kPasosEspera; paso++) {
        int ocupadas = 0;
        {
            TCriticalSectionZVKEntra guard(&lock);
            for (size_t i = elementos.size(); i-- > 0;) {
                TCeldaRaster_GENERAL* c = elementos[i]->celda.get();
                if (UsosCelda(*c) == 0 && !c->flag_thread_ahora) {
                    elementos.erase(elementos.begin() + std::ptrdiff_t(i));
                } else if (todo) {
                    c->encolada = false;
                    Cancela(c);
                    ocupadas++;
                }
            }
        }
        if (ocupadas == 0) return;
        TMonitorProc::Sleep(nullptr, 100);
    }
}

void TCacheCeldas_GENERAL::LiberaTexturas() {
    TCriticalSectionZVKEntra guard(&lock);
    for (auto it = elementos.rbegin(); it != elementos.rend(); ++it) {
        std::lock_guard<std::mutex> pix((*it)->celda->pixeles);
        (*it)->celda->dib.Deletea_Textura();
        // A cell of a filtered source is drawn in 3D through its picture's texture.
        for (auto& d : (*it)->celda->derivados)
            if (d) d->Deletea_Textura();
    }
}

int32_t TCacheCeldas_GENERAL::NumElementos() {
    TCriticalSectionZVKEntra guard(&lock);
    return int32_t(elementos.size());
}

// ---------------------------------------------------------------------------------------------------
// The reserve of cell bitmaps

struct TReservaBitmapsCelda::TEntrada {
    std::unique_ptr<TDibIG> dib;
    int w = 0, h = 0, bits = 0, colores = 0;
    bool bgr = false;
    int64_t bytes = 0;
};

TReservaBitmapsCelda::TReservaBitmapsCelda() = default;
TReservaBitmapsCelda::~TReservaBitmapsCelda() = default;

bool TReservaBitmapsCelda::Guarda(TDibIG& dib) {
    const int w = dib.Width(), h = dib.Height(), bits = dib.Bits_Per_Pixel();
    const uint8_t* propios = dib.GetBitsMem16();
    if (!propios || propios != dib.GetBits() || dib.Get_BITMAPINFOHEADER() || w < 1 || h == 0 || dib.textureName != 0 ||
        dib.GetAlphaBuffer() || dib.GetExif() || dib.premultiplied || dib.mask ||
        dib.LineSizeBytes() != TDibIG::ScanBytes(w, bits))
        return false;
    const int64_t n = int64_t(dib.BitsSize());
    if (n <= 0 || n > kMaxBytes) return false;
    auto e = std::make_unique<TEntrada>();
    e->dib = std::make_unique<TDibIG>();
    e->w = w;
    e->h = h;
    e->bits = bits;
    e->bgr = dib.GetBGR();
    e->colores = bits <= 8 ? dib.GetNumColorsPallete() : 0;
    e->bytes = n;
    e->dib->Swap(dib);
    TStringNomFitx nombre; // the picture's name is not kept with its pixels
    std::swap(nombre, e->dib->nombre);
    std::vector<std::unique_ptr<TEntrada>> fuera; // freed once the lock is left
    bool guardado = false;
    {
        TCriticalSectionZVKEntra guard(&LockUsoCeldas());
        int iguales = 0;
        for (const auto& x : entradas)
            if (x->w == w && x->h == h && x->bits == bits && x->bgr == e->bgr && x->colores == e->colores) ++iguales;
        if (iguales < kMaxPorForma) {
            while (!entradas.empty() && (int(entradas.size()) >= kMaxBitmaps || bytes + n > kMaxBytes)) {
                bytes -= entradas.front()->bytes;
                fuera.push_back(std::move(entradas.front()));
                entradas.erase(entradas.begin());
            }
            bytes += n;
            entradas.push_back(std::move(e));
            guardado = true;
        }
    }
    if (!guardado) {
        dib.Swap(*e->dib);
        dib.nombre = nombre;
    }
    return guardado;
}

bool TReservaBitmapsCelda::Toma(int w, int h, int bits, int orden, const uint32_t* palette, TDibIG& target,
                                bool limpia) {
    // The channel order and palette size TDibIG::Crea gives a new bitmap.
    const bool bgr = bits < 16 || orden == TDibIG::kOrdenBGR;
    int colores = 0;
    if (bits <= 8) {
        colores = orden >= 1 ? orden : 1 << bits;
        if (colores > 256 * 256) colores = 1 << bits;
    }
    std::unique_ptr<TEntrada> e;
    {
        TCriticalSectionZVKEntra guard(&LockUsoCeldas());
        for (size_t i = entradas.size(); i-- > 0;) {
            const TEntrada& x = *entradas[i];
            if (x.w == w && x.h == h && x.bits == bits && x.bgr == bgr && x.colores == colores) {
                e = std::move(entradas[i]);
                entradas.erase(entradas.begin() + std::ptrdiff_t(i));
                bytes -= e->bytes;
                break;
            }
        }
    }
    if (!e) return false;
    if (bits <= 8) {
        if (uint32_t* p = e->dib->GetPallete(); p && palette)
            std::memcpy(p, palette, size_t(colores) * 4);
        else if (p)
            e->dib->Crea_Paleta_Grises();
    }
    if (limpia) std::memset(e->dib->GetBits(), 0, size_t(e->bytes));
    target.Swap(*e->dib);
    return true;
}

void TReservaBitmapsCelda::Vacia() {
    std::vector<std::unique_ptr<TEntrada>> fuera;
    {
        TCriticalSectionZVKEntra guard(&LockUsoCeldas());
        fuera.swap(entradas);
        bytes = 0;
    }
}

int TReservaBitmapsCelda::Bitmaps() const {
    TCriticalSectionZVKEntra guard(&LockUsoCeldas());
    return int(entradas.size());
}

int64_t TReservaBitmapsCelda::Bytes() const {
    TCriticalSectionZVKEntra guard(&LockUsoCeldas());
    return bytes;
}

TReservaBitmapsCelda& ReservaBitmapsCelda() {
    // Never deleted: cells still cached when the program ends give their pixels to it from the cache's own
    // destruction, whatever the order of the statics' destructors.
    static TReservaBitmapsCelda* reserva = new TReservaBitmapsCelda;
    return *reserva;
}

// ---------------------------------------------------------------------------------------------------
// Program-wide entry points

namespace {

std::mutex g_cache_lock;
std::unique_ptr<TCacheCeldas_GENERAL> g_cache;

} // namespace

TCacheCeldas_GENERAL& CacheCeldasRaster() {
    std::lock_guard<std::mutex> guard(g_cache_lock);
    if (!g_cache) g_cache = std::make_unique<TCacheCeldas_GENERAL>();
    return *g_cache;
}

TLevelRaster_BASE* BuscaNivelCacheRaster(const char* fichero, int nivel) {
    return CacheCeldasRaster().BuscaNivel(fichero, nivel);
}

TCeldaRaster_GENERAL* BuscaCeldaCacheRaster(TLevelRaster_BASE* nivel, int& intentos, int32_t fila, int32_t columna,
                                            TBlockerCelda& bloqueo, bool toca) {
    return CacheCeldasRaster().BuscaCelda(nivel, intentos, fila, columna, bloqueo, toca);
}

int64_t MemoriaCacheRaster() {
    return CacheCeldasRaster().Memoria();
}

int32_t TiempoCacheRaster() {
    return CacheCeldasRaster().TiempoUltimaLectura();
}

DString TextoCacheRaster() {
    return CacheCeldasRaster().Texto();
}

bool CacheRasterOcupada() {
    return CacheCeldasRaster().Ocupada();
}

void SetEstadoVisorCacheRaster(const int32_t* estado) {
    CacheCeldasRaster().SetEstadoVisor(estado);
}

void SetCallbackCacheRaster(void (*funcion)(int32_t), int32_t argumento) {
    CacheCeldasRaster().SetCallback(funcion, argumento);
}

void VaciaCacheRaster() {
    CacheCeldasRaster().Vacia(false);
}

void VaciaCacheRasterTodo() {
    CacheCeldasRaster().Vacia(true);
    ReservaBitmapsCelda().Vacia();
}

void LiberaTexturasCacheRaster() {
    CacheCeldasRaster().LiberaTexturas();
}

void BorraDiscoCacheRaster() {
    DiscoCacheRaster().Borra();
}

void CierraCacheRaster() {
    std::unique_ptr<TCacheCeldas_GENERAL> cache;
    {
        std::lock_guard<std::mutex> guard(g_cache_lock);
        cache = std::move(g_cache);
    }
    cache.reset();
    ReservaBitmapsCelda().Vacia();
    DiscoCacheRaster().MarcaEscaneo();
    BorraDibErrorRaster();
}

void SetMemoriaLibreCacheRaster(uint64_t (*funcion)()) {
    g_memoria_libre.store(funcion);
}
