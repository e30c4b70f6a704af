// The street-name strip: joining pieces, trimming and centring the path, and writing turned letters.
#include "vectormaps/vector_labels.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/dstring.h"
#include "base/dustring.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/matrix.h"
#include "graphics/rasterizer16.h"
#include "graphics/symbol_cache.h"
#include "platform/font_faces.h"

namespace {

constexpr const char* kCaraEtiquetas = "Arial";
constexpr char16_t kFlechaDerecha = u'>';
constexpr char16_t kFlechaIzquierda = u'<';

int32_t RaizEntera(int64_t v) {
    return v <= 0 ? 0 : int32_t(std::sqrt(double(v)));
}

// The label font of one height, opened once and kept for the run (the faces are shared by threads).
orvan_platform::Font* FuenteEtiquetas(int altura) {
    static std::mutex cerrojo;
    static orvan_platform::Font* fuente = nullptr;
    static int altura_fuente = 0;
    std::lock_guard<std::mutex> g(cerrojo);
    if (fuente && altura_fuente == altura) return fuente;
    if (fuente) orvan_platform::DeleteFont(fuente);
    orvan_platform::FontRequest r;
    r.face = kCaraEtiquetas;
    r.height = altura;
    fuente = orvan_platform::CreateFont(r);
    altura_fuente = altura;
    return fuente;
}

// A glyph's coverage copied out of the font lock.
struct Glifo {
    int32_t x = 0, y = 0, ancho = 0, filas = 0;
    std::vector<uint8_t> cobertura;
};

// floor for values well inside the int range, without the library call.
int Suelo(double v) {
    const int i = int(v);
    return v < double(i) ? i - 1 : i;
}

int AnchoFlecha(int altura) {
    TDibIG* flecha = CacheBMP::GetStreetArrowDib(false);
    if (!flecha || flecha->Height() <= 0) return altura;
    return std::max(1, int(flecha->Width()) * altura / int(flecha->Height()));
}

} // namespace

void TTiraNombre::Reinicia() {
    camino.clear();
    texto = nullptr;
    nombre_ultimo = nullptr;
    ultimo_escrito = nullptr;
    direccion = kSinDireccion;
}

void TTiraNombre::Anyade(IDC& dc, const TPointIG* puntos, int n, const char* nombre, int ancho, const TRectIG& cliente,
                         int dir, int32_t codepage) {
    if (n < 2 || (!nombre && dir == 0)) return;
    if (!camino.empty()) {
        const bool sigue =
            puntos[0] == camino.back() && (nombre == texto || nombre == nombre_ultimo) && dir == direccion;
        if (!sigue) {
            if (texto == ultimo_escrito) texto = nullptr;
            const char* nombre_tira = texto;
            const bool escrito = Pinta(dc, cliente, codepage);
            camino.clear();
            direccion = kSinDireccion;
            if (escrito && nombre_tira) {
                ultimo_escrito = nombre_tira;
            } else if (!escrito) {
                texto = nullptr;
                nombre_ultimo = nullptr;
            }
        }
    }
    bool sin_texto = false;
    if (camino.empty() && nombre && (nombre == texto || nombre == nombre_ultimo)) {
        if (dir == 0) return;
        sin_texto = nombre == nombre_ultimo;
    }
    const int nuevos = camino.empty() ? n : n - 1;
    if (int(camino.size()) + nuevos > kMaxPuntos) return;
    if (camino.empty()) ancho_pluma = ancho;
    camino.insert(camino.end(), puntos + (n - nuevos), puntos + n);
    texto = sin_texto ? nullptr : nombre;
    nombre_ultimo = nombre;
    if (direccion == kSinDireccion) direccion = dir;
}

bool TTiraNombre::Pinta(IDC& dc, const TRectIG& cliente, int32_t codepage) {
    const int n = int(camino.size());
    if (n < 2 || n > kMaxPuntosEscritos) return false;
    std::vector<TPointIG> p = camino;
    int dir = direccion;
    if (p.front().x > p.back().x) {
        std::reverse(p.begin(), p.end());
        if (dir == 1 || dir == -1) dir = -dir;
    }

    DString t;
    if (texto && texto != ultimo_escrito)
        for (const char* c = texto; *c && *c != '|'; ++c)
            t << *c;
    const bool con_nombre = !t.IsEmpty();
    if (dir == 1 || dir == -1) {
        if (!t.IsEmpty()) t << "  ";
        t << (dir > 0 ? ">" : "<");
    }
    if (t.IsEmpty()) return false;
    DUString w(t.c_str(), int(t.strlen()), codepage);
    w.HebrewizeTextWhenLeftToRight();
    std::u16string letras(w.c_str() ? w.c_str() : u"");

    const int altura = std::max(1, int(dc.screen_scale * float(kAlturaFuente)));
    orvan_platform::Font* fuente = FuenteEtiquetas(altura);
    std::vector<int32_t> avances(letras.size(), 0);
    const int ancho_flecha = AnchoFlecha(altura);
    int ancho_texto = 0;
    if (fuente && !letras.empty())
        orvan_platform::TextAdvances(fuente, letras.data(), int32_t(letras.size()), avances.data());
    for (size_t k = 0; k < letras.size(); ++k) {
        if (letras[k] == kFlechaDerecha || letras[k] == kFlechaIzquierda) avances[k] = ancho_flecha;
        ancho_texto += avances[k];
    }

    std::vector<int32_t> largo(size_t(p.size() - 1));
    int64_t L = 0;
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        const int64_t dx = p[k + 1].x - p[k].x, dy = p[k + 1].y - p[k].y;
        largo[k] = RaizEntera(dx * dx + dy * dy);
        L += largo[k];
    }
    const int64_t N = int64_t(ancho_texto) + ancho_pluma;
    size_t a = 0, b = largo.size(); // the segments [a, b) in use
    int64_t quitado_inicio = 0;
    while (!cliente.Contains(p[a]) && b - a > 1 && L - largo[a] >= N) {
        L -= largo[a];
        quitado_inicio += largo[a];
        ++a;
    }
    while (!cliente.Contains(p[b]) && b - a > 1 && L - largo[b - 1] >= N) {
        L -= largo[b - 1];
        --b;
    }
    if (L < N) return false;
    if (L > 2 * N) {
        bool desde_inicio = true;
        for (bool cambio = true; cambio;) {
            cambio = false;
            for (int intento = 0; intento < 2; ++intento, desde_inicio = !desde_inicio) {
                const int64_t l = desde_inicio ? largo[a] : largo[b - 1];
                if (b - a > 1 && L - l > 2 * N) {
                    L -= l;
                    if (desde_inicio) {
                        quitado_inicio += l;
                        ++a;
                    } else {
                        --b;
                    }
                    desde_inicio = !desde_inicio;
                    cambio = true;
                    break;
                }
            }
        }
    }
    double desplazamiento =
        std::clamp<double>(double(ancho_pluma) / 2.0 - double(quitado_inicio), 0.0, double(kDesplazamientoMaximo));

    const orvan_platform::FontMetrics m =
        fuente ? orvan_platform::GetFontMetrics(fuente) : orvan_platform::FontMetrics{};
    const int base = fuente ? m.ascent - m.height / 2 : altura / 2;
    // Each letter's place along the path first (its start, and the direction of its segment), then its box
    // on the screen: a name is written only where it covers no label placed before it (the names of places
    // and POIs, the waypoints' icons), the rule of the map's other names. An arrow alone always goes.
    struct Letra {
        char16_t ch;
        double x, y, c, s;
    };
    std::vector<Letra> colocadas;
    size_t s = a;
    for (size_t k = 0; k < letras.size() && s < b; ++k) {
        while (s < b && largo[s] < kSegmentoMinimo) {
            ++s;
            desplazamiento = 0;
        }
        if (s >= b) break;
        const TPointIG& p0 = p[s];
        const TPointIG& p1 = p[s + 1];
        const double d = double(largo[s]);
        const double c = (p1.x - p0.x) / d, sn = (p1.y - p0.y) / d;
        const double x = p0.x + c * desplazamiento, y = p0.y + sn * desplazamiento;
        colocadas.push_back({letras[k], x, y, c, sn});
        desplazamiento += avances[k];
        // Beyond the segment's box grown by a pixel: go on along the next segment.
        const double nx = p0.x + c * desplazamiento, ny = p0.y + sn * desplazamiento;
        const bool fuera = nx < std::min(p0.x, p1.x) - 1 || nx > std::max(p0.x, p1.x) + 1 ||
                           ny < std::min(p0.y, p1.y) - 1 || ny > std::max(p0.y, p1.y) + 1;
        if (fuera) {
            desplazamiento = desplazamiento - d + 1;
            ++s;
        }
    }
    if (con_nombre) {
        std::vector<TRectIG> cajas;
        cajas.reserve(colocadas.size());
        for (size_t k = 0; k < colocadas.size(); ++k) {
            const Letra& l = colocadas[k];
            // The letter's cell: its advance along the path, the font's height across it, centred on it.
            const double u[2] = {0.0, double(std::max(1, avances[k]))};
            const double v[2] = {-altura / 2.0, altura / 2.0};
            double xmin = 1e18, xmax = -1e18, ymin = 1e18, ymax = -1e18;
            for (double uu : u)
                for (double vv : v) {
                    const double X = l.x + uu * l.c - vv * l.s, Y = l.y + uu * l.s + vv * l.c;
                    xmin = std::min(xmin, X), xmax = std::max(xmax, X);
                    ymin = std::min(ymin, Y), ymax = std::max(ymax, Y);
                }
            cajas.emplace_back(Suelo(xmin), Suelo(ymin), Suelo(xmax) + 1, Suelo(ymax) + 1);
        }
        if (!dc.ReservaEtiquetas(cajas.data(), int(cajas.size()))) return false;
    }
    for (const Letra& l : colocadas)
        PintaCaracter(dc, l.ch, l.x, l.y, l.c, l.s, altura, base);
    escritos.push_back(letras);
    return true;
}

int TTiraNombre::PintaCaracter(IDC& dc, char16_t ch, double x0, double y0, double c, double s, int altura, int base) {
    if (ch == kFlechaDerecha || ch == kFlechaIzquierda) {
        TDibIG* flecha = CacheBMP::GetStreetArrowDib(ch == kFlechaIzquierda);
        const int ancho = AnchoFlecha(altura);
        if (!flecha || flecha->Width() <= 0 || flecha->Height() <= 0) return ancho;
        const TRectIG origen(0, 0, int32_t(flecha->Width()), int32_t(flecha->Height()));
        const double mitad = double(ancho) / 2.0;
        const TPointIG centro(int32_t(x0 + c * mitad), int32_t(y0 + s * mitad));
        TRectIG destino;
        TMatriz3RodAvd2 m(centro, origen, float(std::atan2(s, c)), float(altura) / float(flecha->Height()), destino);
        TAdvStetchDIBitsData datos;
        datos.flags = TAdvStetchDIBitsData::kTransparente;
        datos.matrix = &m;
        dc.StretchDIBits_Adv(destino, origen, *flecha, &datos);
        return ancho;
    }
    orvan_platform::Font* fuente = FuenteEtiquetas(altura);
    if (!fuente) return 0;
    // The coverage buffer is the thread's own, kept from letter to letter.
    thread_local Glifo g;
    bool copiado = false;
    const int32_t avance =
        orvan_platform::RenderText(fuente, &ch, 1, 0, 0, [&](const orvan_platform::GlyphCoverage& v) {
            if (v.width <= 0 || v.rows <= 0 || !v.coverage || copiado) return;
            copiado = true;
            g.x = v.x;
            g.y = v.y;
            g.ancho = v.width;
            g.filas = v.rows;
            g.cobertura.resize(size_t(v.width) * size_t(v.rows));
            for (int r = 0; r < v.rows; ++r)
                std::copy_n(v.coverage + size_t(r) * size_t(v.pitch), v.width,
                            g.cobertura.begin() + ptrdiff_t(r) * v.width);
        });
    if (!copiado) return avance;
    // The glyph's box in the turned frame (u along the segment, v across it, the baseline at v = base).
    const double u[2] = {double(g.x), double(g.x + g.ancho)};
    const double v[2] = {double(base + g.y), double(base + g.y + g.filas)};
    double xmin = 1e18, xmax = -1e18, ymin = 1e18, ymax = -1e18;
    for (double uu : u)
        for (double vv : v) {
            const double X = x0 + uu * c - vv * s, Y = y0 + uu * s + vv * c;
            xmin = std::min(xmin, X), xmax = std::max(xmax, X), ymin = std::min(ymin, Y), ymax = std::max(ymax, Y);
        }
    const TColorIG negro(0, 0, 0);
    const int x_primera = int(std::floor(xmin)), x_ultima = int(std::ceil(xmax));
    // Along a row u = dx c + dy s and v = -dx s + dy c; the products dx c and -dx s depend on the column
    // only, so they are formed once per column (the same products, so the same sums and the same pixels).
    // The columns tried run a column beyond the box each side.
    const int x_base = x_primera - 1;
    const size_t columnas = size_t(x_ultima - x_primera + 3);
    thread_local std::vector<double> por_columna;
    thread_local std::vector<int> celdas_fila;
    thread_local std::vector<uint8_t> alfas_fila;
    if (por_columna.size() < 2 * columnas) por_columna.resize(2 * columnas);
    if (celdas_fila.size() < columnas) celdas_fila.resize(columnas);
    if (alfas_fila.size() < columnas) alfas_fila.resize(columnas);
    uint8_t* const alfas = alfas_fila.data();
    // Letters are blended straight into the software context's rasterizer, a row at a time; other
    // contexts take them pixel by pixel.
    TRasterizerZVK16* const raster = dc.UsandoIDC3D() ? nullptr : dc.GetRasterizer();
    const uint16_t negro565 = negro.Col16bits_565();
    double* const cu = por_columna.data();
    double* const cv = cu + columnas;
    int* const celdas = celdas_fila.data();
    for (size_t k = 0; k < columnas; ++k) {
        const double dx = int(k) + x_base + 0.5 - x0;
        cu[k] = dx * c;
        cv[k] = -dx * s;
    }
    const int v_base = base + g.y, u_base = g.x, ancho = g.ancho;
    // Slopes of u and v along a row; a nearly flat one gives no bound.
    const double inversa_c = std::abs(c) < 1e-9 ? 0.0 : 1.0 / c, inversa_s = std::abs(s) < 1e-9 ? 0.0 : -1.0 / s;
    const uint8_t* const cobertura = g.cobertura.data();
    for (int Y = int(std::floor(ymin)); Y <= int(std::ceil(ymax)); ++Y) {
        const double dy = Y + 0.5 - y0, dys = dy * s, dyc = dy * c;
        // The columns where u and v both fall inside the glyph, a column more each side.
        int xa = x_primera, xb = x_ultima;
        // The bounds come from the reciprocal of the slope, so they may be off by a rounding: a second column
        // each side keeps the run inside them.
        auto limita = [&](double inversa, double en_x0, double desde, double hasta) {
            if (inversa == 0.0) return;
            double a = x0 - 0.5 + (desde - en_x0) * inversa, b = x0 - 0.5 + (hasta - en_x0) * inversa;
            if (a > b) std::swap(a, b);
            xa = std::max(xa, int(std::clamp(std::floor(a), double(x_primera), double(x_ultima))) - 2);
            xb = std::min(xb, int(std::clamp(std::ceil(b), double(x_primera), double(x_ultima))) + 2);
        };
        limita(inversa_c, dys, g.x, g.x + g.ancho);
        limita(inversa_s, dyc, base + g.y, base + g.y + g.filas);
        // u and v are monotonic along the row (sums and products rounded in one direction), so the columns
        // whose pixel lies inside the glyph are one run: its ends are found by the pixel test, and the
        // columns between them need no test.
        auto dentro = [&](int X) {
            const int gx = Suelo(cu[X - x_base] + dys) - g.x;
            const int gy = Suelo(cv[X - x_base] + dyc) - v_base;
            return gx >= 0 && gy >= 0 && gx < g.ancho && gy < g.filas;
        };
        while (xa <= xb && !dentro(xa))
            ++xa;
        while (xb > xa && !dentro(xb))
            --xb;
        // The glyph cells of the run first (a loop without branches), then the pixels they cover.
        const double* const pu = cu + (xa - x_base);
        const double* const pv = cv + (xa - x_base);
        const int n = xb - xa + 1;
        for (int k = 0; k < n; ++k)
            celdas[k] = (Suelo(pv[k] + dyc) - v_base) * ancho + Suelo(pu[k] + dys) - u_base;
        if (raster) {
            // The software context blends the run as one row.
            for (int k = 0; k < n; ++k)
                alfas[k] = cobertura[celdas[k]];
            raster->FilaAlpha(xa, Y, negro565, alfas, n);
            continue;
        }
        for (int k = 0; k < n; ++k) {
            const int a = cobertura[celdas[k]];
            if (a > 0) dc.SetPixel(xa + k, Y, negro, a);
        }
    }
    return avance;
}
