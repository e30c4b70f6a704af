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
#include "maps/map_plugins.h"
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
    // The target (the whole target rectangle, for 3D cells on a drawing context), and whether params.dib
    // is ready (else the first painted cell makes it).
    TRectIG objetivo{0, 0, 0, 0};
    bool salida_creada = true;
};

bool TLevelRaster_BASE::Lee_Zona_Ex(double x0, double x1, double y0, double y1, const TRectIG& destino,
                                    TParamsSubTDib& params, bool salidaCreada) {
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
    zona.objetivo = destino;
    zona.salida_creada = salidaCreada;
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
    params.valor_informado = fuente->valor_reportado.load();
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
    const TRectIG celda_rect(c * w, r * h, (c + 1) * w, (r + 1) * h);
    const int32_t cx0 = std::max(celda_rect.left, zona.zona.left), cx1 = std::min(celda_rect.right, zona.zona.right);
    const int32_t cy0 = std::max(celda_rect.top, zona.zona.top), cy1 = std::min(celda_rect.bottom, zona.zona.bottom);
    if (cx1 <= cx0 || cy1 <= cy0) return true;
    TRectIG src(cx0 - c * w, cy0 - r * h, cx1 - c * w, cy1 - r * h);
    // 3D cells on a drawing context are placed by their transform over the whole target.
    const TRectIG dst = params.modo3d != 0 && params.dc ? zona.objetivo
                                                        : TRectIG(int32_t(zona.mx(cx0)), int32_t(zona.my(cy0)),
                                                                  int32_t(zona.mx(cx1)), int32_t(zona.my(cy1)));
    int32_t ancho_valido = w, alto_valido = h;
    if (zona.recortar) {
        const int32_t vx0 = std::max(celda_rect.left, zona.valida.left);
        const int32_t vx1 = std::min(celda_rect.right, zona.valida.right);
        const int32_t vy0 = std::max(celda_rect.top, zona.valida.top);
        const int32_t vy1 = std::min(celda_rect.bottom, zona.valida.bottom);
        if (vx1 > vx0 && vy1 > vy0) {
            ancho_valido = vx1 - vx0;
            alto_valido = vy1 - vy0;
        }
    }
    TMatriz3 transformacion;
    const bool con_transformacion = params.transformacion != nullptr;
    if (con_transformacion) transformacion = Matriz_Celda(double(c) * fuente->paso_x, double(r) * fuente->paso_y, 1.0);

    TCacheCeldas_GENERAL& cache = CacheCeldasRaster();
    TBlockerCelda bloqueo;
    TCeldaRaster_GENERAL* celda = cache.Busca_o_Crea(this, r, c, params, bloqueo);
    double completitud = 1.0;
    DString estado;
    int divisor = 0;
    // Read before a stand-in may take the cell's block.
    const bool pide_releer = celda && celda->releer.load();
    TCeldaRaster_BASE* pintada = celda;
    if (!celda || !celda->Cargada()) {
        completitud = 0.02;
        if (celda) {
            celda->Estado_Celda(completitud, estado);
            if (estado.strlen() > 0) params.estado = estado;
        }
        int k = -1;
        TBlockerCelda sustituta;
        TCeldaRaster_GENERAL* s =
            params.sustitutas ? cache.Busca_Sustituta(this, r, c, &params, k, sustituta) : nullptr;
        if (s) {
            src = TRectIG((c % k) * (w / k) + src.left / k, (r % k) * (h / k) + src.top / k,
                          std::min(w, (c % k) * (w / k) + src.right / k),
                          std::min(h, (r % k) * (h / k) + src.bottom / k));
            if (con_transformacion)
                transformacion =
                    Matriz_Celda(double(s->columna) * fuente->paso_x, double(s->fila) * fuente->paso_y, double(k));
            bloqueo.Libera();
            bloqueo.Block(s, false);
            pintada = s;
            divisor = k;
        }
    }
    const bool ok = TCeldaRaster_BASE::Pinta_Celda(pintada, dst, zona.objetivo, src, params, completitud, estado,
                                                   zona.salida_creada, ancho_valido, alto_valido,
                                                   con_transformacion ? &transformacion : nullptr, divisor);
    // The earliest expiry of the painted cells is kept only by drawing contexts that record expiry; ours
    // record none.
    if (ok) zona.suma_completitud += completitud;
    zona.pintadas++;
    // A cell that asked for another read is queued again (not while a 3D view of mode 2 sweeps the
    // level); the cache skips cells in use, so the block goes first.
    if ((pide_releer || (pintada && pintada->releer.load())) && params.modo3d != 2) {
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

bool TLevelRaster_BASE::Matriz_Inversa_Celda(const TCeldaRaster_BASE& celda, TMatriz3& out) const {
    const TMatriz3 m = Matriz_Celda(double(celda.columna) * fuente->paso_x, double(celda.fila) * fuente->paso_y, 1.0);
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
    // The painter options follow the wrapped source: a tiled set shows no error pictures, a plug-in says
    // whether it wants them.
    if (auto* base = dynamic_cast<TVisorOrvandalFormat_BASE*>(fuente.get())) {
        for (int k = 0; k < 3; ++k)
            opciones_pintor[k] = base->opciones_pintor[k];
    } else if (auto* plugin = dynamic_cast<TVisorPlugInRasters*>(fuente.get())) {
        bool multithread = false, barritas = false, borde = false, disco = false, errores = true;
        double calidad = 0.0;
        int32_t dx = 0, dy = 0, reservado = 0;
        if (plugin->ParametrosCache(multithread, calidad, dx, dy, barritas, borde, reservado, disco, errores))
            opciones_pintor[0] = errores;
    }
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
                                          bool salidaCreada) {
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
        nivel->Lee_Zona_Ex(zona.left / e, zona.right / e, zona.top / e, zona.bottom / e, destino, params, salidaCreada);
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
    if (!params.dib && !params.dc) {
        params.error = kErrorZona;
        return false;
    }
    // An output bitmap that is empty or too small for the target is made again by the first painted cell.
    auto lista = [&]() {
        return !params.dib || (params.dib->Es_Ok(15) && params.dib->Width() >= destination.right &&
                               params.dib->AHeight() >= destination.bottom);
    };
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
            LeeNivel(int(nivel), source, destination, params, lista());
        }
    }
    return LeeNivel(n, source, destination, params, lista());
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
    // Rows in the order of the source: a bottom-up cell keeps its first image row last.
    const int fila = dib.Height() < 0 ? cy : dib.AHeight() - 1 - cy;
    if (dib.Bits_Per_Pixel() == 16) {
        const uint8_t* p = dib.GetBits() + size_t(fila) * size_t(dib.LineSizeBytes()) + size_t(cx) * 2;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    }
    return dib.GetPixelIndex(cx, fila);
}

bool TVisorOrvandalFormat_Cache::Rango_Valores(const TRectIG& zona, int32_t& minimo, int32_t& maximo) {
    if (modo_directo || !piramide_lista || niveles.empty() || paso_x < 1 || paso_y < 1) return false;
    size_t n = 0;
    TLevelRaster_BASE* nivel = niveles[0].get();
    int32_t c0 = std::max(0, zona.left / paso_x), c1 = std::min(nivel->columnas - 1, zona.right / paso_x);
    int32_t f0 = std::max(0, zona.top / paso_y), f1 = std::min(nivel->filas - 1, zona.bottom / paso_y);
    if (c1 < c0 || f1 < f0) return false;
    auto celdas = [&]() { return int64_t(c1 - c0 + 1) * (f1 - f0 + 1); };
    while (celdas() > 4 && n + 1 < niveles.size()) {
        c0 /= 2;
        c1 /= 2;
        f0 /= 2;
        f1 /= 2;
        nivel = niveles[++n].get();
    }
    if (celdas() > 10) return false;
    bool alguno = false;
    for (int32_t f = f0; f <= f1; ++f)
        for (int32_t c = c0; c <= c1; ++c) {
            TParamsSubTDib params;
            TBlockerCelda bloqueo;
            TCeldaRaster_GENERAL* celda = CacheCeldasRaster().Busca_o_Crea(nivel, f, c, params, bloqueo);
            if (!celda) continue;
            int32_t bajo = 0, alto_celda = 0;
            bool rango;
            {
                std::lock_guard<std::mutex> pix(celda->pixeles);
                rango = celda->Rango_Alturas(bajo, alto_celda);
            }
            if (!rango) continue;
            minimo = alguno ? std::min(minimo, bajo) : bajo;
            maximo = alguno ? std::max(maximo, alto_celda) : alto_celda;
            alguno = true;
        }
    return alguno;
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
