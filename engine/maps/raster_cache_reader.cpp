// The cached reader: the pyramid of levels over a wrapped source, the level chosen for a zone, and the
// walk that paints a zone of a level cell by cell from the cell cache.
//
// Pyramid: level 0 is the whole image; level i halves level i - 1 (integer division) and reads through the
// wrapped source at scale 2^i. Levels stop at floor(log2(largest side)) - 6 (or the source's own count)
// and after the first level of one column. Level choice: B = log2(zone / target) - bias - the read's own
// bias; the level is floor(B - 0.01 + 1), at least 0, so with a bias of 0.75 the next coarser level is
// taken from a ratio of about 1.69 on.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "graphics/bitmap_filter.h"
#include "graphics/idc.h"
#include "graphics/image_options.h"
#include "maps/raster_cache.h"
#include "maps/raster_cell_3d.h"
#include "settings/config.h"

namespace {

std::atomic<int32_t> g_serial_niveles{1};

// Cells a 2D zone read paints at most.
constexpr int64_t kMaxCeldasZona = 1024;
// Cells a 3D zone read paints when the settings name no limit.
constexpr int kMaxCeldas3DLevelRaster = 4;
// More levels than any source has: the level a ratio asks for is held below it.
constexpr int kMaxNivelesRatio = 64;
// Language text (section "DezorOZI") of a zone read the user stopped.
constexpr int kTextoCanceladoZona = 81;

struct MapaLineal {
    double escala = 0.0;
    double desplazamiento = 0.0;
    double operator()(double v) const { return v * escala + desplazamiento; }
};

MapaLineal HazMapa(double a0, double a1, double b0, double b1) {
    MapaLineal m;
    const double span = a1 - a0;
    if (std::fabs(span) < 1e-12) return m;
    m.escala = (b1 - b0) / span;
    m.desplazamiento = b0 - a0 * m.escala;
    return m;
}

// The first and last cell of an edge pair along one axis.
void RangoCeldas(double v0, double v1, int32_t paso, int32_t cuenta, int32_t& primera, int32_t& ultima) {
    const float q0 = float(v0) / float(paso), q1 = float(v1) / float(paso);
    primera = std::max(0, int32_t(q0));
    ultima = int32_t(q1 + 0.0999999f);
    if (ultima > primera && std::fabs(double(ultima) - double(q1)) < 1e-8) ultima--;
    ultima = std::min(ultima, cuenta - 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Levels

TLevelRaster_BASE::TLevelRaster_BASE(TVisorOrvandalFormat_Cache* f) : serial(g_serial_niveles++), fuente(f) {}

TLevelRaster_BASE::~TLevelRaster_BASE() {
    Vacia(nullptr);
}

void TLevelRaster_BASE::Vacia(TMonitorProc* monitor) {
    ancho = alto = -1;
    columnas = filas = 0;
    indice = escala = 0.0f;
    try {
        CacheCeldasRaster().VaciaCapa(this, monitor);
    } catch (...) {
        Warning_Orvandal(1212, "TLevelRaster_BASE::Vacia() undef error in mapa->CacheCeldas->VaciaCapa ", 0);
    }
}

struct TLevelRaster_BASE::TZonaPintado {
    int32_t columna = 0;
    int32_t fila = 0;
    int32_t ancho_celda = 0;
    int32_t alto_celda = 0;
    // The zone in level pixels and its maps to target pixels.
    TRectIG zona{0, 0, 0, 0};
    MapaLineal mx;
    MapaLineal my;
    // Cells are clipped to the valid area when recortar.
    bool recortar = false;
    TRectIG valida{0, 0, 0, 0};
    double suma_completitud = 0.0;
    int32_t pintadas = 0;
    TMonitorProc* monitor = nullptr;
    // The target was made for this read and takes the channel order of the cells.
    bool orden_de_celda = false;
};

bool TLevelRaster_BASE::Lee_Zona_Ex(double x0, double x1, double y0, double y1, const TRectIG& destino,
                                    TParamsSubTDib& params, bool ordenDeCelda) {
    const int32_t w = fuente->paso_x, h = fuente->paso_y;
    int32_t c0, c1, r0, r1;
    RangoCeldas(x0, x1, w, columnas, c0, c1);
    RangoCeldas(std::min(y0, y1), std::max(y0, y1), h, filas, r0, r1);
    const int64_t n = int64_t(std::max(0, c1 - c0 + 1)) * std::max(0, r1 - r0 + 1);
    const bool en_3d = params.modo3d != 0;
    if (n >= kMaxCeldasZona + 1 && !en_3d) {
        params.estado = "TLevelRaster_BASE::Lee_Zona_Ex err1";
        return false;
    }
    TZonaPintado zona;
    zona.ancho_celda = w;
    zona.alto_celda = h;
    zona.mx = HazMapa(x0, x1, destino.left, destino.right);
    zona.my = HazMapa(y0, y1, destino.top, destino.bottom);
    zona.zona = TRectIG(int32_t(x0), int32_t(std::min(y0, y1)), int32_t(x1), int32_t(std::max(y0, y1)));
    zona.recortar = fuente->ClipToImage();
    zona.valida = TRectIG(0, 0, ancho, std::abs(alto));
    zona.orden_de_celda = ordenDeCelda;
    TMonitorProc local;
    zona.monitor = params.monitor ? params.monitor : &local;
    if (n > 0) zona.monitor->Start(n);

    if (!en_3d) {
        for (int32_t r = r0; r <= r1; r++) {
            for (int32_t c = c0; c <= c1; c++) {
                zona.columna = c;
                zona.fila = r;
                Pinta_Celda_Zona(zona, params);
                if (zona.monitor->HayStop()) break;
            }
            if (zona.monitor->HayStop()) break;
        }
    } else {
        // A 3D view sees far more of the level than it can show sharply: only the cells nearest the eye
        // are painted, the farthest first so that nearer ones cover them.
        const int32_t maximo = int32_t(Config().MaxTilesDrawing3D);
        const int limite = maximo > 0 ? maximo : kMaxCeldas3DLevelRaster;
        std::vector<TCeldaPorPintar> celdas;
        const int m = Celdas_Visibles_3D(c0, c1, r0, r1, celdas, params.huella3d, 1, limite);
        for (int k = m - 1; k >= 0; --k) {
            zona.columna = celdas[size_t(k)].columna;
            zona.fila = celdas[size_t(k)].fila;
            Pinta_Celda_Zona(zona, params);
            if (zona.monitor->HayStop()) break;
        }
    }
    params.completitud = zona.pintadas ? std::max(0.05, zona.suma_completitud / zona.pintadas) : 1.0;
    if (params.pintado == 0) {
        if (en_3d) {
            params.pintado = 2;
            return true;
        }
        if (params.error.strlen() == 0) params.error = "TLevelRaster_BASE::Lee_Zona_Ex err2";
        return false;
    }
    return true;
}

bool TLevelRaster_BASE::Pinta_Celda_Zona(TZonaPintado& zona, TParamsSubTDib& params) {
    const int32_t c = zona.columna, r = zona.fila, w = zona.ancho_celda, h = zona.alto_celda;
    const int32_t cx0 = std::max(c * w, zona.zona.left), cx1 = std::min((c + 1) * w, zona.zona.right);
    const int32_t cy0 = std::max(r * h, zona.zona.top), cy1 = std::min((r + 1) * h, zona.zona.bottom);
    if (cx1 <= cx0 || cy1 <= cy0) return true;
    TRectIG src(cx0 - c * w, cy0 - r * h, cx1 - c * w, cy1 - r * h);
    const TRectIG dst(int32_t(zona.mx(cx0)), int32_t(zona.my(cy0)), int32_t(zona.mx(cx1)), int32_t(zona.my(cy1)));

    TCacheCeldas_GENERAL& cache = CacheCeldasRaster();
    TBlockerCelda bloqueo;
    TCeldaRaster_GENERAL* celda = cache.Busca_o_Crea(this, r, c, params, bloqueo);
    double completitud = 1.0;
    // Read before a stand-in may take the cell's block.
    const bool pide_releer = celda && celda->releer.load();
    if (!celda || !celda->Cargada()) {
        completitud = 0.02;
        if (celda) {
            const DString estado = celda->Estado();
            if (estado.strlen() > 0) params.estado = estado;
        }
        int divisor = -1;
        TBlockerCelda sustituta;
        TCeldaRaster_GENERAL* s =
            params.sustitutas ? cache.Busca_Sustituta(this, r, c, &params, divisor, sustituta) : nullptr;
        if (s) {
            const int k = divisor;
            src = TRectIG((c % k) * (w / k) + src.left / k, (r % k) * (h / k) + src.top / k,
                          std::min(w, (c % k) * (w / k) + src.right / k),
                          std::min(h, (r % k) * (h / k) + src.bottom / k));
            bloqueo.Libera();
            bloqueo.Block(s, false);
            celda = s;
        } else {
            celda = nullptr;
        }
    }
    bool ok = false;
    if (celda && params.dib) {
        // Filters that draw across tile edges get the four neighbouring cells that are cached (never read
        // for this): above, below, left, right. Only the painting thread holds more than one cell's pixel
        // lock at once.
        TFiltroDib* filtro = fuente->Filtro();
        TBlockerCelda bloqueos[4];
        std::unique_lock<std::mutex> pixeles_vecinos[4];
        const TDibIG* vecinos[4] = {nullptr, nullptr, nullptr, nullptr};
        bool con_vecinos = false;
        if (filtro && params.opcion_bitmap != TCeldaRaster_GENERAL::kPeticionOriginal &&
            filtro->NecesitaVecinos(params.opcion_bitmap) && celda->nivel == this) {
            con_vecinos = true;
            const int32_t dr[4] = {-1, 1, 0, 0}, dc[4] = {0, 0, -1, 1};
            for (int k = 0; k < 4; ++k) {
                TCeldaRaster_GENERAL* v =
                    cache.Busca(this, celda->fila + dr[k], celda->columna + dc[k], bloqueos[k], false);
                if (!v || !v->Cargada()) continue;
                pixeles_vecinos[k] = std::unique_lock<std::mutex>(v->pixeles);
                vecinos[k] = &v->dib;
            }
        }
        std::lock_guard<std::mutex> pix(celda->pixeles);
        const TDibIG* pintar =
            celda->Dib_Para_Pintar(params.opcion_bitmap, params.monitor, con_vecinos ? vecinos : nullptr);
        // The rows are copied in memory order: a cell whose row order differs from the target's (a target
        // the caller made) is turned over first, or it would land upside down.
        TDibIG vuelta;
        if ((pintar->Height() > 0) != (params.dib->Height() > 0) && vuelta.Asigna(*pintar)) {
            vuelta.FlipY();
            pintar = &vuelta;
        }
        const TDibIG& bm = *pintar;
        // Cells at the image's right and bottom edges are narrower than the cell size: the part of the zone
        // beyond them is left unpainted.
        TRectIG s = src, d = dst;
        const int bw = bm.Width(), bh = bm.AHeight();
        if (s.right > bw && s.right > s.left) {
            d.right = d.left + int32_t(double(bw - s.left) / (s.right - s.left) * (d.right - d.left));
            s.right = bw;
        }
        if (s.bottom > bh && s.bottom > s.top) {
            d.bottom = d.top + int32_t(double(bh - s.top) / (s.bottom - s.top) * (d.bottom - d.top));
            s.bottom = bh;
        }
        // Zones and cells are measured in picture lines from the top; a bitmap of positive height stores its
        // bottom line first, so its lines are turned into memory rows (the cell now has the target's row
        // order).
        if (bm.Height() > 0) s = TRectIG(s.left, bh - s.bottom, s.right, bh - s.top);
        if (params.dib->Height() > 0) {
            const int32_t alto_destino = params.dib->AHeight();
            d = TRectIG(d.left, alto_destino - d.bottom, d.right, alto_destino - d.top);
        }
        // A target this read made takes the channel order of the first cell painted into it.
        if (zona.orden_de_celda && params.pintado == 0 && bm.Bits_Per_Pixel() >= 24)
            params.dib->SetBGR(bm.GetBGR());
        ok = s.right > s.left && s.bottom > s.top &&
             (d.right <= d.left || d.bottom <= d.top || params.dib->StretchDIBits(d, s, bm));
        if (ok) params.pintado = 1;
    } else if (params.error.strlen() == 0) {
        params.error = "TCeldaRaster_BASE::Pinta_Celda err1";
    }
    if (ok) zona.suma_completitud += completitud;
    zona.pintadas++;
    // A cell that asked for another read is queued again (not while a 3D view of mode 2 sweeps the
    // level); the cache skips cells in use, so the block goes first.
    if ((pide_releer || (celda && celda->releer.load())) && params.modo3d != 2) {
        bloqueo.Libera();
        cache.Reencola_Fallidas();
    }
    if (!ok) return false;
    zona.monitor->Incre(1);
    if (zona.monitor->HayStop()) {
        const char* cancelado = Texto_Idioma_Seccion("DezorOZI", kTextoCanceladoZona);
        params.error = cancelado ? cancelado : "Operation cancelled";
        return false;
    }
    return true;
}

TMatriz3 TLevelRaster_BASE::Matriz_Celda(double x, double y, double factor) const {
    TMatriz3 m = TMatriz3::Translation(vector2D(x, y));
    TMatriz3 r;
    TMatriz3::Multiply(TMatriz3(double(escala) * factor), r, m);
    return r;
}

bool TLevelRaster_BASE::Matriz_Inversa_Celda(const TCeldaRaster_GENERAL& celda, TMatriz3& out) const {
    const TMatriz3 m =
        Matriz_Celda(double(celda.columna) * fuente->paso_x, double(celda.fila) * fuente->paso_y, 1.0);
    return m.Inverse(out);
}

// ---------------------------------------------------------------------------------------------------
// The cached reader

TVisorOrvandalFormat_Cache::TVisorOrvandalFormat_Cache(std::unique_ptr<TVisorGrandesBitmaps> f, int32_t anchoCelda,
                                                       int32_t altoCelda, bool th, float sesgo_, bool discoCache,
                                                       bool recorte_, int32_t hilosCelda, int32_t solape)
    : threaded(th), sesgo(sesgo_), disco_cache(discoCache), recorte(recorte_), hilos_celda(hilosCelda),
      fuente(std::move(f)) {
    ancho_celda = anchoCelda;
    alto_celda = altoCelda;
    this->solape = solape;
    SetPasos(anchoCelda - solape, altoCelda - solape);
}

TVisorOrvandalFormat_Cache::~TVisorOrvandalFormat_Cache() {
    Cierra();
}

void TVisorOrvandalFormat_Cache::Cierra() {
    for (auto& n : niveles)
        CacheCeldasRaster().Cancela_Capa(n.get());
    niveles.clear();
    num_niveles = 0;
    piramide_lista = false;
    fuente.reset();
}

bool TVisorOrvandalFormat_Cache::Abre(const TStringNomFitx& name, DString& error, int flag, const char* options,
                                      TMonitorProc* monitor) {
    piramide_lista = false;
    nombre = name;
    const bool forzar = TieneOpcionImagen(options, "/forcetiles");
    if (!fuente) {
        error = "TVisorOrvandalFormat_Cache: no source";
        return false;
    }
    if (!fuente->Abre(name, error, flag, options, monitor)) return false;
    ancho = fuente->Width();
    alto = fuente->Height();
    bits = fuente->Bits_Per_Pixel();
    modo_directo = false;
    if (ancho < 1 || alto == 0 || alto == INT32_MIN) {
        error = kErrorTamano;
        return false;
    }
    if (fuente->CabeEnMemoria() && !forzar) {
        modo_directo = true;
        return true;
    }
    niveles.clear();
    const int lado = std::max(ancho, std::abs(alto));
    int n = lado > 0 ? int(std::log(double(lado)) / std::log(2.0)) - kNivelesOmitidos : 0;
    if (fuente->GetNumLevels() > 0) n = fuente->GetNumLevels();
    if (paso_x < 1 || paso_y < 1) {
        error = kErrorPaso;
        return false;
    }
    if (n < 0) n = 1;
    auto nivel0 = std::make_unique<TLevelRaster_BASE>(this);
    nivel0->ancho = ancho;
    nivel0->alto = alto;
    nivel0->columnas = (ancho - 1) / paso_x + 1;
    nivel0->filas = (std::abs(alto) - 1) / paso_y + 1;
    nivel0->indice = 0.0f;
    nivel0->escala = 1.0f;
    niveles.push_back(std::move(nivel0));
    for (int i = 1; i < n; i++) {
        TLevelRaster_BASE* previo = niveles.back().get();
        if (previo->columnas <= 1) break;
        auto nivel = std::make_unique<TLevelRaster_BASE>(this);
        nivel->ancho = previo->ancho / 2;
        nivel->alto = previo->alto / 2;
        nivel->columnas = (nivel->ancho - 1) / paso_x + 1;
        nivel->filas = (std::abs(nivel->alto) - 1) / paso_y + 1;
        nivel->indice = float(i);
        nivel->escala = float(std::pow(2.0, i));
        nivel->mas_fina = previo;
        previo->mas_basta = nivel.get();
        niveles.push_back(std::move(nivel));
    }
    num_niveles = int32_t(niveles.size());
    piramide_lista = true;
    return true;
}

int TVisorOrvandalFormat_Cache::EligeNivel(const TRectIG& zonaIn, const TRectIG& destino, TParamsSubTDib& params,
                                           DString& error) {
    TRectIG zona = zonaIn;
    if (zona.bottom == std::abs(alto)) zona.bottom = std::abs(alto) - 1;
    if (destino.right - destino.left < 1 || zona.right - zona.left < 1) {
        error = kErrorZona;
        return -1;
    }
    const float rx = float(zona.right - zona.left) / float(destino.right - destino.left);
    double alturaDestino = destino.bottom - destino.top;
    if (alturaDestino == 0) alturaDestino = 0.1;
    const double ry = double(zona.bottom - zona.top + 1) / alturaDestino;
    const float ratio = Ajusta_Ratio(float(std::min(double(rx), ry)), params);
    const float b = std::log2(ratio) - sesgo - params.sesgo_nivel;
    // A ratio of 0 or one out of range (a 3D zoom of 0, say) must not reach the integer conversion.
    const double x = double(b) - 0.01 + 1.0;
    int nivel = x >= 1.0 ? int(std::min(x, double(kMaxNivelesRatio))) : 0;
    if (params.nivel) {
        if (*params.nivel < 0)
            *params.nivel = ~nivel;
        else
            nivel = *params.nivel;
    }
    if (nivel >= num_niveles) nivel = num_niveles - 1;
    return nivel;
}

bool TVisorOrvandalFormat_Cache::LeeNivel(int n, const TRectIG& zona, const TRectIG& destino, TParamsSubTDib& params,
                                          bool ordenDeCelda) {
    TLevelRaster_BASE* nivel = niveles[size_t(n)].get();
    const double e = nivel->escala;
    // The level chooses its 3D cells in its own cell units; the caller's footprint is in full-resolution
    // pixels and is given back as it came.
    vector2D huella[5];
    const bool en_3d = params.modo3d != 0 && paso_x > 0 && paso_y > 0;
    if (en_3d) {
        for (int k = 0; k < 5; ++k) {
            huella[k] = params.huella3d[k];
            params.huella3d[k] = vector2D(huella[k].x / (paso_x * e), huella[k].y / (paso_y * e));
        }
    }
    const bool ok =
        nivel->Lee_Zona_Ex(zona.left / e, zona.right / e, zona.top / e, zona.bottom / e, destino, params, ordenDeCelda);
    if (en_3d)
        for (int k = 0; k < 5; ++k)
            params.huella3d[k] = huella[k];
    return ok;
}

bool TVisorOrvandalFormat_Cache::Lee_Zona_Ex(const TRectIG& source, const TRectIG& destination,
                                             TParamsSubTDib& params) {
    if (modo_directo) return fuente && fuente->Lee_Zona_Ex(source, destination, params);
    if (!piramide_lista || niveles.empty()) {
        params.error = kErrorZona;
        return false;
    }
    const int n = EligeNivel(source, destination, params, params.error);
    if (n < 0) return false;
    if (!params.dib) {
        params.error = kErrorZona;
        return false;
    }
    // The target bitmap is made here when the caller gave an empty one or one too small for the target.
    bool creado = false;
    if (!params.dib->Es_Ok(15) || params.dib->Width() < destination.right ||
        params.dib->AHeight() < destination.bottom) {
        creado = true;
        int profundidad = bits > 8 ? bits : 24;
        // Filtered cells paint their pictures: the target takes the filter's depth.
        if (filtro && params.opcion_bitmap != TCeldaRaster_GENERAL::kPeticionOriginal && params.opcion_bitmap != -1) {
            TDibIG muestra;
            if (muestra.Crea(1, 1, bits)) {
                const int salida = filtro->BitsSalida(muestra);
                if (salida >= 1) profundidad = salida;
            }
        }
        const int h = destination.bottom;
        if (!params.dib->Crea(destination.right, alto < 0 ? -h : h, profundidad)) {
            params.error = kErrorZona;
            return false;
        }
        params.dib->SetAllPixels(TColorIG(255, 255, 255));
    }
    // A 3D view first draws the zone at coarser levels ("MultiResolution3DLevels" layers, each
    // "MultiResolution3DProp" levels apart, the coarsest first): they cover the ground around and far
    // away that the few nearest cells of the chosen level leave bare.
    const int capas = int(Config().MultiResolution3DLevels);
    if (params.modo3d != 0 && params.dc && n < num_niveles - 1 && capas > 0 && !params.ocupado_dc) {
        params.dc->Flush();
        const int separacion = int(Config().MultiResolution3DProp);
        auto* registro = dynamic_cast<TAltServerRaster3D*>(params.AltServer);
        for (int i = 0; i < capas; ++i) {
            const int64_t nivel = int64_t(n) + int64_t(separacion) * (capas - i);
            if (nivel < 0 || nivel >= num_niveles - 1) continue;
            if (registro)
                registro->PonCapa(capas - i - 1);
            else if (!params.AltServer)
                RegistraComun("TVisorOrvandalFormat_Cache::Lee_Zona_Ex revisar, params.AltServer == NULL", true);
            LeeNivel(int(nivel), source, destination, params, creado);
        }
    }
    return LeeNivel(n, source, destination, params, creado);
}

void TVisorOrvandalFormat_Cache::Aplica_Filtro(TFiltroDib* filter) {
    SetFiltro(filter);
    CacheCeldasRaster().Refresca_Fuente(this);
}

void TVisorOrvandalFormat_Cache::ResetFiltro() {
    // The filter stays: its settings (colours, shading) changed, so the cells' pictures are made again.
    Refresca_Celdas();
}

TCacheCeldas_BASE* TVisorOrvandalFormat_Cache::CacheCeldas() const {
    return &CacheCeldasRaster();
}

TPointIG TVisorOrvandalFormat_Cache::GetCellSize(bool fichero) {
    if (auto* base = dynamic_cast<TVisorOrvandalFormat_BASE*>(fuente.get())) {
        const TPointIG t = base->GetCellSize(fichero);
        if (t.x > 0 || fichero) return t;
    } else if (fichero) {
        return TPointIG(0, 0);
    }
    return TPointIG(ancho_celda, alto_celda);
}

TPointIG TVisorOrvandalFormat_Cache::GetCellGrid(bool primero) {
    if (auto* base = dynamic_cast<TVisorOrvandalFormat_BASE*>(fuente.get())) {
        const TPointIG t = base->GetCellGrid(primero);
        if (t.x > 0 || primero) return t;
    } else if (primero) {
        return TPointIG(0, 0);
    }
    if (niveles.empty()) return TPointIG(0, 0);
    return TPointIG(niveles.front()->columnas, niveles.front()->filas);
}

uint32_t TVisorOrvandalFormat_Cache::GetPixelIndex(int x, int y) {
    const uint32_t sin_valor = uint32_t(kSinValorPixel);
    if (modo_directo) return fuente ? fuente->GetPixelIndex(x, y) : sin_valor;
    if (!piramide_lista || niveles.empty() || x < 0 || y < 0 || x >= ancho || y >= std::abs(alto)) return sin_valor;
    TLevelRaster_BASE* nivel = niveles.front().get();
    TParamsSubTDib params;
    params.multithread = false;
    TBlockerCelda bloqueo;
    TCeldaRaster_GENERAL* celda = CacheCeldasRaster().Busca_o_Crea(nivel, y / paso_y, x / paso_x, params, bloqueo);
    if (!celda || !celda->Cargada()) return sin_valor;
    std::lock_guard<std::mutex> pix(celda->pixeles);
    const TDibIG& dib = celda->dib;
    const int cx = x - (x / paso_x) * paso_x, cy = y - (y / paso_y) * paso_y;
    if (!dib.GetBits() || cx >= dib.Width() || cy >= dib.AHeight()) return sin_valor;
    if (dib.Bits_Per_Pixel() == 16) {
        // Rows in the order of the source: a bottom-up cell keeps its first image row last.
        const int fila = dib.Height() < 0 ? cy : dib.AHeight() - 1 - cy;
        const uint8_t* p = dib.GetBits() + size_t(fila) * size_t(dib.LineSizeBytes()) + size_t(cx) * 2;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    }
    return dib.GetPixelIndex(cx, cy);
}

bool TVisorOrvandalFormat_Cache::Lee_Datos_Extra(DString& text, DString& error) {
    return fuente && fuente->Lee_Datos_Extra(text, error);
}

bool TVisorOrvandalFormat_Cache::GetPaginacion(TPaginacionRaster& out) {
    out = TPaginacionRaster();
    out.anchoCelda = ancho_celda;
    out.altoCelda = alto_celda;
    out.escala = sesgo;
    out.niveles = num_niveles;
    return true;
}

int TVisorOrvandalFormat_Cache::MemoriaUsada() {
    return TVisorGrandesBitmaps::MemoriaUsada() + (fuente ? fuente->MemoriaUsada() : 0);
}

bool TVisorOrvandalFormat_Cache::ClipToImage() const {
    return nombre.es_extension("ecw") || recorte;
}
