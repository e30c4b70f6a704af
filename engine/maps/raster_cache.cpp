// The raster cell cache: cell use locks, cells and their reads, the cache with its eviction, its one
// global reading thread and the per-cell reading threads, and the program-wide entry points.
#include "maps/raster_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "base/file_search.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "graphics/bitmap_filter.h"
#include "graphics/idc.h"
#include "graphics/symbol_cache.h"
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

TCeldaRaster_BASE::TCeldaRaster_BASE(TVisorOrvandalFormat_Cache* f, TLevelRaster_BASE* n, int32_t c, int32_t r)
    : fuente(f), nivel(n), columna(c), fila(r) {
    ultimo_uso = GetTickCountAdv();
}

TCeldaRaster_BASE::~TCeldaRaster_BASE() = default;

void TCeldaRaster_BASE::Estado_Celda(double& completitud, DString& texto) const {
    completitud = 1.0;
    texto = "";
}

void TCeldaRaster_BASE::Libera() {
    dib.Deletea();
    for (auto& d : derivados)
        d.reset();
    Libera_3D();
    memoria.store(0);
}

void TCeldaRaster_BASE::Calcula_Memoria() {
    int64_t total = dib.Es_Ok(15) ? int64_t(dib.MemoriaUsada()) : 0;
    for (const auto& d : derivados)
        if (d) total += int64_t(d->MemoriaUsada());
    memoria.store(std::max<int64_t>(total, 1));
}

int64_t TCeldaRaster_BASE::Memoria() {
    if (memoria.load() == 0) Calcula_Memoria();
    return memoria.load();
}

void TCeldaRaster_BASE::Borra_Derivados() {
    for (int k = 0; k < 2; ++k) {
        derivados[k].reset();
        estado_derivados[k] = kDerivadoNinguno;
    }
    derivados_caducados = true;
    // The 3D grid is asked again with the pictures.
    caducidad_malla = 1;
    Calcula_Memoria();
}

void TCeldaRaster_BASE::Pon_Derivado(std::unique_ptr<TDibIG> picture, int peticion, int32_t estado) {
    const int k = peticion == kFiltroPeticionColor ? 0 : 1;
    derivados[k] = std::move(picture);
    estado_derivados[k] = estado;
    Calcula_Memoria();
}

bool TCeldaRaster_BASE::Rango_Alturas(int32_t& minimo, int32_t& maximo) {
    if (!Cargada()) return false;
    if (altura_min == -1 && altura_max == -1) {
        if (dib.Bits_Per_Pixel() != 16 || !dib.GetBits()) return false;
        int32_t bajo = 32767, alto = -1000;
        const int w = dib.Width(), h = dib.AHeight();
        for (int y = 0; y < h; ++y) {
            const uint8_t* p = dib.GetBits() + size_t(y) * size_t(dib.LineSizeBytes());
            for (int x = 0; x < w; ++x) {
                const int32_t v = int16_t(uint16_t(p[2 * x] | p[2 * x + 1] << 8));
                if (v <= 0) continue;
                bajo = std::min(bajo, v);
                alto = std::max(alto, v);
            }
        }
        altura_min = bajo;
        altura_max = alto;
    }
    minimo = altura_min;
    maximo = altura_max;
    return true;
}

const TDibIG* TCeldaRaster_BASE::Dib_Para_Pintar(bool forzar, TMonitorProc* /*monitor*/, int peticion,
                                                 const TDibIG* const* vecinos) {
    if (peticion == kPeticionOriginal) return &dib;
    // Pixels read for another cell option than the one now wanted: the pictures are mixed, and a cell
    // read for a definite option is asked for again.
    const char pedida = opcion_pedida.load(), construida = opcion_construida.load();
    if (pedida != construida) {
        opcion_construida.store(kOpcionMezclada);
        if (construida != kOpcionMezclada && construida != ' ') releer.store(true);
    }
    TFiltroDib* filtro = fuente->Filtro();
    if (!filtro) return &dib;
    const int k = peticion == kFiltroPeticionColor ? 0 : 1;
    const bool rehacer =
        derivados_caducados || estado_derivados[k] == kDerivadoRehacer || peticion == kFiltroPeticionSombras || forzar;
    if (!rehacer) {
        if (estado_derivados[k] == kDerivadoNinguno && filtro->SirveOriginal(peticion, int(nivel->indice))) return &dib;
        return derivados[k].get();
    }
    // Nothing to filter: what there is.
    if (!dib.Es_Ok(15)) return derivados[k] ? derivados[k].get() : &dib;
    // A picture marked to be rebuilt is made again in place; otherwise a new one replaces it.
    std::unique_ptr<TDibIG> nuevo;
    TDibIG* destino = nullptr;
    if (estado_derivados[k] == kDerivadoRehacer && derivados[k]) {
        destino = derivados[k].get();
    } else {
        nuevo = std::make_unique<TDibIG>();
        destino = nuevo.get();
    }
    // A filter that clips to an outline takes the map from full-resolution pixels to this cell's pixels.
    TMatrizTransformacion inversa;
    const bool con_inversa = filtro->UsaPoligono(peticion) && nivel->Matriz_Inversa_Celda(*this, inversa);
    const bool con_vecinos = vecinos && filtro->NecesitaVecinos(peticion);
    if (filtro->Aplica(dib, *destino, con_vecinos ? vecinos : nullptr, double(nivel->escala), nullptr, peticion,
                       con_inversa ? &inversa : nullptr)) {
        if (nuevo) derivados[k] = std::move(nuevo);
        estado_derivados[k] = kDerivadoHecho;
        derivados_caducados = false;
    } else {
        derivados[k].reset();
        estado_derivados[k] = kDerivadoNinguno;
    }
    Calcula_Memoria();
    return derivados[k] ? derivados[k].get() : &dib;
}

namespace {

// A drawing context in which a cell paints must be at least this many pixels each way for the error
// picture to be drawn over it.
constexpr int kLadoMinimoImagenErrorCelda = 50;

// The neighbours a filter asked for, held (blocked, pixels locked) for the length of a paint.
struct TVecinosPintadoCelda {
    TBlockerCelda bloqueos[4];
    std::unique_lock<std::mutex> pixeles[4];
    const TDibIG* dibs[4] = {nullptr, nullptr, nullptr, nullptr};
};

// The picture "error.png" of the program's internal symbols at its own size, centred in destino, when
// destino is more than 50 pixels each way.
void Pinta_Imagen_Error_Celda(IDC& dc, const TRectIG& destino) {
    const int w = std::abs(destino.right - destino.left), h = std::abs(destino.bottom - destino.top);
    if (w <= kLadoMinimoImagenErrorCelda || h <= kLadoMinimoImagenErrorCelda) return;
    TDibIG* imagen = CacheBMP::GetInternalDib("error.png");
    if (!imagen || !imagen->Es_Ok(1) || imagen->Width() < 1 || imagen->AHeight() < 1) return;
    const int iw = imagen->Width(), ih = imagen->AHeight();
    const int cx = (destino.left + destino.right) / 2, cy = (destino.top + destino.bottom) / 2;
    const TRectIG d(cx - iw / 2, cy - ih / 2, cx - iw / 2 + iw, cy - ih / 2 + ih);
    TAdvStetchDIBitsData datos;
    datos.flags = TAdvStetchDIBitsData::kAlpha;
    dc.StretchDIBits_Adv(d, TRectIG(0, 0, iw, ih), *imagen, &datos);
}

// Holds the four neighbours of celda that the source's filter asks for (their pixel locks taken, which only the
// painting thread does for more than one cell at once); false when the filter needs none or there is no cache.
// Comes before celda's own pixel lock: the cache's lock comes before any cell's.
bool Toma_Vecinos_Celda(TCeldaRaster_BASE* celda, const TParamsSubTDib& params, TVecinosPintadoCelda& vecinos) {
    TFiltroDib* filtro = celda->fuente->Filtro();
    if (!filtro || params.opcion_bitmap == TCeldaRaster_BASE::kPeticionOriginal ||
        !filtro->NecesitaVecinos(params.opcion_bitmap))
        return false;
    TCacheCeldas_BASE* cache = celda->fuente->CacheCeldas();
    if (!cache) return false;
    bool pendientes = false;
    cache->Vecinas(celda, vecinos.dibs, pendientes, vecinos.bloqueos);
    for (int k = 0; k < 4; ++k)
        if (vecinos.dibs[k] && vecinos.bloqueos[k].Celda())
            vecinos.pixeles[k] =
                std::unique_lock<std::mutex>(static_cast<TCeldaRaster_BASE*>(vecinos.bloqueos[k].Celda())->pixeles);
    return true;
}

// The error bitmap in place of a cell that cannot be shown, when usable in the mode: origen then in its pixels
// and, when the cell's valid size is known, escala taking them back to the cell's (con_escala).
const TDibIG* Sustituta_Error_Celda(int modo, int32_t ancho_valido, int32_t alto_valido, TRectIG& origen,
                                    TMatriz3& escala, bool& con_escala) {
    const TDibIG* error = DibErrorRaster();
    if (!error || !error->Es_Ok(modo)) return nullptr;
    if (ancho_valido > 0 && alto_valido > 0) {
        const double sx = double(error->Width()) / ancho_valido, sy = double(error->AHeight()) / alto_valido;
        origen = TRectIG(int32_t(origen.left * sx), int32_t(origen.top * sy), int32_t(origen.right * sx),
                         int32_t(origen.bottom * sy));
        escala.m[0][0] = 1.0 / sx;
        escala.m[1][1] = 1.0 / sy;
        con_escala = true;
    }
    return error;
}

// A cell's bitmap bm onto the drawing context: blitted at destino with the record's transparency, opacity and
// transform, or drawn as a mesh in 3D; escala_error (or null) takes the error bitmap's pixels to the cell's. A
// cell short of complete is marked with the error picture.
bool Pinta_En_Dc_Celda(TCeldaRaster_BASE& celda, const TRectIG& destino, const TRectIG& origen, TDibIG& bm,
                       TParamsSubTDib& params, const TMatriz3* transformacion, const TMatriz3* escala_error,
                       int divisor, double completitud, const DString& estado) {
    // Zones are measured in picture lines from the top whatever the source's row order, and the context
    // draws a bitmap of either order the right way up: the destination stays as it is.
    TAdvStetchDIBitsData datos;
    if (params.color_transparente) {
        datos.flags |= TAdvStetchDIBitsData::kTransparente;
        datos.key_color = TColorIG(*params.color_transparente);
    }
    if (params.alfa != 255) {
        datos.flags |= TAdvStetchDIBitsData::kAlpha;
        datos.alpha = std::clamp(int(params.alfa), 0, 255);
    }
    TMatriz3 m;
    if (params.dibujo_transformado && params.transformacion) {
        m = *params.transformacion;
        TMatriz3 t;
        if (transformacion) {
            TMatriz3::Multiply(m, t, *transformacion);
            m = t;
        }
        if (escala_error) {
            TMatriz3::Multiply(m, t, *escala_error);
            m = t;
        }
        datos.matrix = &m;
        // A blit without options ignores the matrix: an opaque alpha keeps it.
        datos.flags |= TAdvStetchDIBitsData::kAlpha;
        datos.alpha = std::clamp(int(params.alfa), 0, 255);
    }
    // In 3D the error bitmap's pixels are taken back to the cell's before its transform.
    TMatriz3 t3d;
    const TMatriz3* transformacion3d = transformacion;
    if (escala_error) {
        if (transformacion)
            TMatriz3::Multiply(*transformacion, t3d, *escala_error);
        else
            t3d = *escala_error;
        transformacion3d = &t3d;
    }
    const bool ok = params.modo3d == 2 ? celda.Pinta_3D(params, origen, bm, transformacion3d, divisor)
                                       : params.dc->StretchDIBits_Adv(destino, origen, bm, &datos);
    if (!ok) return false;
    params.pintado = 2;
    if ((completitud < 0.99 || estado.strlen() > 0) && params.dibujo_error && celda.fuente->opciones_pintor[0])
        Pinta_Imagen_Error_Celda(*params.dc, destino);
    return true;
}

// Makes the output bitmap, the size of objetivo's right and bottom, white, at the depth of the source (24 bits
// below 16; our sources carry no colour table) or of the filter's output for bm; false with the error text.
bool Crea_Salida_Celda(TVisorOrvandalFormat_Cache& fuente, const TDibIG& bm, const TRectIG& objetivo,
                       TParamsSubTDib& params) {
    TDibIG& salida = *params.dib;
    TFiltroDib* filtro = fuente.Filtro();
    int profundidad = fuente.GetBitsPerPixel();
    if (profundidad < 16) profundidad = 24;
    int formato = 0;
    if (filtro && params.opcion_bitmap != -1 && params.opcion_bitmap != TCeldaRaster_BASE::kPeticionOriginal) {
        const int b = filtro->BitsSalida(bm);
        if (b >= 1) profundidad = b;
        if (profundidad == 16) formato = kFormato565;
    }
    const int w = objetivo.right, h = fuente.Height() < 0 ? -objetivo.bottom : objetivo.bottom;
    if (!salida.Crea(w, h, profundidad, formato)) {
        DString texto(TCeldaRaster_BASE::kErrorCreandoSalida);
        texto << "dw=" << w << " dh=" << h;
        params.error = texto;
        return false;
    }
    salida.SetAllPixels(TColorIG(255, 255, 255));
    if (profundidad > 15 && bm.Bits_Per_Pixel() >= 24) salida.SetBGR(bm.GetBGR());
    return true;
}

// Copies the part origen of bm into destino of the output bitmap salida (both in picture lines from the top).
bool Copia_En_Salida_Celda(TDibIG& bm, TDibIG& salida, const TRectIG& origen, const TRectIG& destino) {
    // The rows are copied in memory order: a bitmap whose row order differs from the output's is turned
    // over first, or it would land upside down.
    TDibIG vuelta;
    const TDibIG* fuente_filas = &bm;
    if ((bm.Height() > 0) != (salida.Height() > 0) && vuelta.Asigna(bm)) {
        vuelta.FlipY();
        fuente_filas = &vuelta;
    }
    const TDibIG& b = *fuente_filas;
    // Cells at the image's right and bottom edges are narrower than the cell size: the part of the zone
    // beyond them is left unpainted.
    TRectIG s = origen, d = destino;
    const int bw = b.Width(), bh = b.AHeight();
    if (s.right > bw && s.right > s.left) {
        d.right = d.left + int32_t(double(bw - s.left) / (s.right - s.left) * (d.right - d.left));
        s.right = bw;
    }
    if (s.bottom > bh && s.bottom > s.top) {
        d.bottom = d.top + int32_t(double(bh - s.top) / (s.bottom - s.top) * (d.bottom - d.top));
        s.bottom = bh;
    }
    // Zones and cells are measured in picture lines from the top; a bitmap of positive height stores its
    // bottom line first, so its lines are turned into memory rows (the bitmap now has the output's row
    // order).
    if (b.Height() > 0) s = TRectIG(s.left, bh - s.bottom, s.right, bh - s.top);
    if (salida.Height() > 0) {
        const int32_t alto_salida = salida.AHeight();
        d = TRectIG(d.left, alto_salida - d.bottom, d.right, alto_salida - d.top);
    }
    return s.right > s.left && s.bottom > s.top &&
           (d.right <= d.left || d.bottom <= d.top || salida.StretchDIBits(d, s, b));
}

} // namespace

bool TCeldaRaster_BASE::Pinta_Celda(TCeldaRaster_BASE* celda, const TRectIG& destino, const TRectIG& objetivo,
                                    TRectIG origen, TParamsSubTDib& params, double completitud, const DString& estado,
                                    bool& salida_creada, int32_t ancho_valido, int32_t alto_valido,
                                    const TMatriz3* transformacion, int divisor) {
    if (!celda) {
        if (params.error.strlen() == 0) params.error = kErrorSinCelda;
        return false;
    }
    TVisorOrvandalFormat_Cache* fuente = celda->fuente;
    // Cells go onto the drawing context when there is no output bitmap, or in 3D; with both, the context is
    // only the view the level was chosen for and the cells go into the bitmap.
    const bool en_dc = params.dc && (!params.dib || params.modo3d != 0);
    if (!en_dc && !params.dib) {
        if (params.error.strlen() == 0) params.error = kErrorSinCelda;
        return false;
    }
    const int modo = (params.modo3d == 2 || (params.dc && params.dc->UsandoOpenGL())) ? 2 : 1;

    TVecinosPintadoCelda vecinos;
    const bool con_vecinos = Toma_Vecinos_Celda(celda, params, vecinos);
    std::lock_guard<std::mutex> pix(celda->pixeles);
    const TDibIG* pintar =
        celda->Dib_Para_Pintar(false, params.monitor, params.opcion_bitmap, con_vecinos ? vecinos.dibs : nullptr);
    bool util = pintar && pintar->Es_Ok(modo);
    if (!util && modo == 1 && celda->dib.GetBits() && celda->Cargada()) celda->releer.store(true);

    // The error bitmap stands in for a cell that cannot be shown; its pixels map onto the cell's valid
    // area.
    TMatriz3 escala_error;
    bool con_escala_error = false;
    if (!util) {
        if (!fuente->opciones_pintor[0] || !params.sustitutas) {
            params.error = kErrorInservible;
            return false;
        }
        pintar = Sustituta_Error_Celda(modo, ancho_valido, alto_valido, origen, escala_error, con_escala_error);
        util = pintar != nullptr;
    }
    if (origen.right - origen.left < 1 || origen.bottom - origen.top < 1 || !util) return false;
    // The shared error bitmap is only read by the blits.
    TDibIG& bm = const_cast<TDibIG&>(*pintar);

    if (en_dc)
        return Pinta_En_Dc_Celda(*celda, destino, origen, bm, params, transformacion,
                                 con_escala_error ? &escala_error : nullptr, divisor, completitud, estado);

    if (!salida_creada) {
        if (!Crea_Salida_Celda(*fuente, bm, objetivo, params)) return false;
        salida_creada = true;
    }
    const bool ok = Copia_En_Salida_Celda(bm, *params.dib, origen, destino);
    if (ok) params.pintado = 1;
    return ok;
}

TCeldaRaster_GENERAL::TCeldaRaster_GENERAL(TVisorOrvandalFormat_Cache* f, TLevelRaster_BASE* n, int32_t c, int32_t r)
    : TCeldaRaster_BASE(f, n, c, r) {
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

void TCeldaRaster_GENERAL::Estado_Celda(double& completitud, DString& texto) const {
    completitud = CacheCeldasRaster().CompletitudCelda(*this);
    texto = Estado();
}

bool TCeldaRaster_GENERAL::Ocupada() const {
    return CacheCeldasRaster().CeldaOcupada(*this);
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
        const char opcion = opcion_pedida.load();
        params.opcion_celda = uint8_t(opcion);
        if (buscada) params.fichero_tile = &rutaTile;
        const int w = fuente->ancho_celda, h = fuente->alto_celda;
        ok = src->Lee_Zona_Ex(rect, TRectIG(0, 0, w, h), params);
        if (monitor) monitor->texto = "Lee_Zona_Ex 2";
        if (!ok) {
            error = params.error.strlen() ? params.error : DString(TCacheCeldas_GENERAL::kErrorLectura);
        } else {
            leido.SetYDirection(fuente->Height() > 0, leido.Height());
            guardar = params.guarda_tile;
            fuente->valor_reportado.store(params.valor_informado);
            opcion_construida.store(opcion);
        }
    } else if (!ok) {
        error = TCacheCeldas_GENERAL::kErrorLectura;
    }
    {
        std::lock_guard<std::mutex> guard(pixeles);
        if (ok) {
            dib.Swap(leido);
            altura_min = altura_max = -1;
            estado = "";
        } else {
            estado = error;
        }
        Borra_Derivados();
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

// One cell's own reading thread, for a source with a per-cell thread limit. Made waiting by Busca_o_Crea
// (the cell's own-thread pointer set before the cell is in the cache) and owned by the cache's thread list.
// Started once (Arranca): at once while fewer threads than the source's limit run, else by a thread that
// ends, or by a cancel so that it ends. Run reads the cell (nothing when cancelled before it began), lets
// the cell go under the cache lock and from then on never touches it; it then starts waiting threads and
// sets its finished flag as its last step. The cache joins and deletes finished threads when it makes a
// new one, and cancels, starts and joins them all at its end.
class TThreadCacheCelda : public TThreadZVK {
public:
    TThreadCacheCelda(TCacheCeldas_GENERAL* c, TCeldaRaster_GENERAL* cel)
        : TThreadZVK("TThreadCacheCelda"), cache(c), celda(cel) {
        MakeJoinable();
    }
    ~TThreadCacheCelda() override = default;

    void Run() override {
        pendiente.store(false);
        try {
            if (monitor.HayStop())
                cache->SueltaCelda(celda);
            else
                cache->Lee_Raster_Thread(celda, &monitor);
        } catch (...) {
            Warning_Orvandal(1005, "TThreadCacheCelda::Run() undef exception", 0);
        }
        cache->FinHiloCelda();
        terminado.store(true);
    }
    // Starts the waiting thread; false when it was started before. When the system gives no thread the
    // work runs here, on the caller.
    bool Arranca() {
        if (!empezado.exchange(true)) {
            if (!Start()) Run();
            return true;
        }
        return false;
    }

    TCacheCeldas_GENERAL* cache;
    TCeldaRaster_GENERAL* const celda; // not to be touched once Run let it go
    TMonitorProc monitor;
    std::atomic<bool> pendiente{true}; // made and not yet running
    std::atomic<bool> empezado{false}; // Arranca was called
    std::atomic<bool> terminado{false};
};

// ---------------------------------------------------------------------------------------------------
// The cache

TCacheCeldas_GENERAL::TCacheCeldas_GENERAL() = default;

TCacheCeldas_GENERAL::~TCacheCeldas_GENERAL() {
    if (hilo) hilo->Para();
    hilo.reset();
    ParaHilosCelda();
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
    if (c) {
        bloqueo.Block(c);
        c->opcion_pedida.store(char(params.opcion_celda));
    }
    if (params.sin_lectura) return c;
    if (c) {
        TThreadCacheCelda* propio = c->hilo_propio.load();
        if (hilo && hilo->ocioso.load() && c->encolada && !propio) hilo->evento.SetEvent();
        if (params.multithread) {
            // A cell whose own thread was cancelled before it read gets a new thread when painted again.
            TVisorOrvandalFormat_Cache* f = nivel->fuente;
            if (!propio && f->threaded && f->hilos_celda > 0 && !c->Cargada() && c->lecturas.load() == 0 &&
                !c->encolada && !c->flag_thread_ahora) {
                c->encolada = true;
                TThreadCacheCelda* h = NuevoHiloCelda(c);
                guard.Sale();
                ArrancaHilo(h, f->hilos_celda);
            }
            return c;
        }
        if (!c->encolada && !c->flag_thread_ahora && !propio) return c;
        if (propio && propio->pendiente.load()) {
            // The caller wants the pixels now: the waiting thread is cancelled and started so that it
            // ends, and the cell is read below.
            propio->monitor.Cancelar();
            ArrancaHilo(propio, -1);
        }
        if (c->flag_thread_ahora || c->hilo_propio.load()) {
            int pasos = 0;
            while ((c->flag_thread_ahora || c->hilo_propio.load()) && pasos++ < kPasosEspera) {
                TCriticalSectionZVKSale fuera(&lock);
                TMonitorProc::Sleep(params.monitor, 100);
            }
            if (c->flag_thread_ahora || c->hilo_propio.load()) {
                // The cell is still being written by the reading thread: it is handed back as not loaded
                // (the caller must not use its pixels) rather than read at the same time.
                Warning_Orvandal(1072,
                                 "TCacheCeldas_GENERAL::Busca_o_Crea: params.multithread=false; pero la celda esta "
                                 "siendo procesasa en un thread AHORA!: FATAL!!!!",
                                 0);
                bloqueo.Libera();
                return nullptr;
            }
            // Read (well or not) by the thread; a cell its cancelled thread left unread is read now.
            if (c->Cargada() || c->lecturas.load() > 0) return c;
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
    celda->opcion_pedida.store(char(params.opcion_celda));

    if (UsaDiscoCache(fuente)) {
        DString ruta;
        TDibIGformat leido;
        if (DiscoCacheRaster().Busca(fuente->Nombre(), int(nivel->indice), columna, fila, leido, ruta,
                                     fuente->Height())) {
            {
                std::lock_guard<std::mutex> pix(celda->pixeles);
                celda->dib.Swap(leido);
                celda->Borra_Derivados();
            }
            celda->cargada.store(true);
            bloqueo.Block(celda);
            Anade(std::move(nueva), nivel);
            Descarga_Antiguo();
            return celda;
        }
    }

    if (fuente->threaded && params.multithread && fuente->hilos_celda > 0) {
        celda->encolada = true;
        RecogeHilosAcabados();
        TThreadCacheCelda* h = NuevoHiloCelda(celda);
        bloqueo.Block(celda);
        Anade(std::move(nueva), nivel);
        ArrancaHilo(h, fuente->hilos_celda);
        Descarga_Antiguo();
        return celda;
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

void TCacheCeldas_GENERAL::Vecinas(TCeldaRaster_BASE* celda, const TDibIG* vecinos[4], bool& pendientes,
                                   TBlockerCelda bloqueos[4]) {
    pendientes = false;
    for (int k = 0; k < 4; ++k)
        vecinos[k] = nullptr;
    if (!celda) return;
    // Above, below, left, right.
    const int32_t df[4] = {-1, 1, 0, 0}, dc[4] = {0, 0, -1, 1};
    for (int k = 0; k < 4; ++k) {
        TParamsSubTDib frescos;
        TCeldaRaster_GENERAL* v =
            Busca_o_Crea(celda->nivel, celda->fila + df[k], celda->columna + dc[k], frescos, bloqueos[k]);
        if (!v) continue;
        if (v->Cargada())
            vecinos[k] = &v->dib;
        else if (v->Ocupada())
            pendientes = true;
    }
}

double TCacheCeldas_GENERAL::CompletitudCelda(const TCeldaRaster_GENERAL& celda) const {
    TCriticalSectionZVKEntra guard(&lock);
    return celda.Completitud(GetTickCountAdv());
}

bool TCacheCeldas_GENERAL::CeldaOcupada(const TCeldaRaster_GENERAL& celda) const {
    TCriticalSectionZVKEntra guard(&lock);
    return celda.encolada || celda.flag_thread_ahora || celda.hilo_propio.load() != nullptr;
}

void TCacheCeldas_GENERAL::Reencola_Fallidas() {
    TCriticalSectionZVKEntra guard(&lock);
    for (auto it = elementos.rbegin(); it != elementos.rend(); ++it) {
        TCeldaRaster_GENERAL* c = (*it)->celda.get();
        if (c->flag_thread_ahora || c->encolada || c->hilo_propio.load()) continue;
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
                if (e.uso < menor && !e.celda->flag_thread_ahora && !e.celda->hilo_propio.load() &&
                    UsosCelda(*e.celda) == 0) {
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
        // An own thread lets its cell go here; the cell is still blocked by it until it returns.
        celda->hilo_propio.store(nullptr);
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
    const bool propia = celda != nullptr;
    try {
        TBlockerCelda bloqueo;
        {
            TCriticalSectionZVKEntra guard(&lock);
            if (!celda) {
                const uint32_t ahora = GetTickCountAdv();
                int32_t mayor = -1;
                for (auto& e : elementos) {
                    TCeldaRaster_GENERAL* c = e->celda.get();
                    if (!c->encolada || e->uso <= mayor || c->hilo_propio.load()) continue;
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
        bool leida = true;
        try {
            celda->Lee_Raster_2(monitor);
        } catch (...) {
            // The cell is let go all the same, not loaded, so that it is neither read twice nor kept busy.
            Warning_Orvandal(1006, "TCacheCeldas_GENERAL::Lee_Raster_Thread undef exception", 0);
            leida = false;
        }
        TerminaLectura(celda, inicio);
        bloqueo.Libera();
        if (!propia) Descarga_Antiguo();
        return leida;
    } catch (...) {
        Warning_Orvandal(1006, "TCacheCeldas_GENERAL::Lee_Raster_Thread undef exception", 0);
        return false;
    }
}

// ---- Per-cell threads

TThreadCacheCelda* TCacheCeldas_GENERAL::NuevoHiloCelda(TCeldaRaster_GENERAL* celda) {
    TCriticalSectionZVKEntra guard(&lock);
    auto nuevo = std::make_unique<TThreadCacheCelda>(this, celda);
    TThreadCacheCelda* h = nuevo.get();
    celda->hilo_propio.store(h);
    hilos_por_celda.push_back(std::move(nuevo));
    return h;
}

void TCacheCeldas_GENERAL::RecogeHilosAcabados() {
    std::vector<std::unique_ptr<TThreadCacheCelda>> acabados;
    {
        TCriticalSectionZVKEntra guard(&lock);
        for (auto& t : hilos_por_celda)
            if (t->terminado.load()) acabados.push_back(std::move(t));
        std::erase(hilos_por_celda, nullptr);
    }
    // A finished thread has left Run: joined without the cache lock, it ends at once.
    for (auto& t : acabados)
        t->Join();
}

bool TCacheCeldas_GENERAL::ArrancaHilo(TThreadCacheCelda* h, int32_t limite) {
    if (h->empezado.load()) return false;
    if (limite < 0) {
        hilos_en_marcha.fetch_add(1);
    } else {
        const int32_t tope = std::min(limite, kMaxHilosCelda);
        int32_t n = hilos_en_marcha.load();
        do {
            if (n >= tope) return false;
        } while (!hilos_en_marcha.compare_exchange_weak(n, n + 1));
    }
    if (h->Arranca()) return true;
    hilos_en_marcha.fetch_sub(1);
    return false;
}

void TCacheCeldas_GENERAL::SueltaCelda(TCeldaRaster_GENERAL* celda) {
    TCriticalSectionZVKEntra guard(&lock);
    celda->encolada = false;
    celda->hilo_propio.store(nullptr);
}

void TCacheCeldas_GENERAL::FinHiloCelda() {
    hilos_en_marcha.fetch_sub(1);
    Arranca_Pendientes();
}

void TCacheCeldas_GENERAL::Arranca_Pendientes() {
    if (hilos_en_marcha.load() >= kMaxHilosCelda) return;
    // Newest cells first: the screen fills where the user looks. A thread found here cannot go before it is
    // started: its cell keeps it, and the list keeps it until it has finished.
    std::vector<std::pair<TThreadCacheCelda*, int32_t>> esperan;
    {
        TCriticalSectionZVKEntra guard(&lock);
        const uint32_t ahora = GetTickCountAdv();
        int canceladas = 0;
        for (auto it = elementos.rbegin(); it != elementos.rend(); ++it) {
            TCeldaRaster_GENERAL* c = (*it)->celda.get();
            TThreadCacheCelda* h = c->hilo_propio.load();
            if (!h || h->empezado.load()) continue;
            if (ahora - UltimoUsoCelda(*c) > kMsPendienteOlvidada) {
                if (canceladas == kMaxCanceladasPorPasada) continue;
                ++canceladas;
                h->monitor.Cancelar();
                esperan.emplace_back(h, -1);
            } else {
                esperan.emplace_back(h, c->fuente->hilos_celda);
            }
        }
    }
    for (auto& [h, limite] : esperan) {
        if (ArrancaHilo(h, limite)) continue;
        if (hilos_en_marcha.load() >= kMaxHilosCelda) break;
    }
}

void TCacheCeldas_GENERAL::ParaHilosCelda() {
    std::vector<TThreadCacheCelda*> todos;
    {
        TCriticalSectionZVKEntra guard(&lock);
        for (auto& t : hilos_por_celda) {
            t->monitor.Cancelar();
            todos.push_back(t.get());
        }
    }
    for (TThreadCacheCelda* t : todos)
        ArrancaHilo(t, -1);
    std::vector<std::unique_ptr<TThreadCacheCelda>> lista;
    {
        TCriticalSectionZVKEntra guard(&lock);
        lista.swap(hilos_por_celda);
    }
    for (auto& t : lista)
        t->Join();
}

void TCacheCeldas_GENERAL::Cancela(TCeldaRaster_GENERAL* celda) {
    if (TThreadCacheCelda* h = celda->hilo_propio.load()) {
        // A waiting thread is started so that it ends without reading.
        h->monitor.Cancelar();
        ArrancaHilo(h, -1);
        return;
    }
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
                if (!e.celda->flag_thread_ahora && !e.celda->hilo_propio.load() && UsosCelda(*e.celda) == 0) {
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
                if (UsosCelda(*c) == 0 && !c->flag_thread_ahora && !c->hilo_propio.load()) {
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
