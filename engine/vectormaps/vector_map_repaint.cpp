// The vector map repaint: the level that suits the view's scale, the cells of that level the view sees
// (refused when too many), each cell drawn in two passes through the cell cache, then the tunnel mouths.
// The map object calls it through TMapaVectorialBase::Pinta_Mapa on the user-interface thread.
//
// The statistics of the diagnostic mode and the refusal texts go to the map's repaint text
// (texto_pintado), which the info views show; slow repaints are logged at most ten times a run.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "base/program_log.h"
#include "base/time_values.h"
#include "geodesy/datums.h"
#include "geodesy/idc_coord.h"
#include "settings/config.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_drawing.h"
#include "vectormaps/vector_map_fast.h"

namespace {

constexpr int kMaxCeldasPlano = 9;   // cells a flat view may need of one level
constexpr int kMaxCeldasModo1 = 6;   // in the perspective view
constexpr int kMaxCeldasModo2 = 4;   // in the 3D view
constexpr int kFactorRango3D = 64;   // a 3D view's range may hold this many times the limit
constexpr float kEscalaNula = 1e-5f; // levels of a smaller scale paint at any view scale
constexpr uint32_t kPintadoLentoMs = 2000;
constexpr int kMaxLineasPintadoLento = 10;
constexpr double kEscala3D = 10.0; // ground distance per pixel the 3D views draw cells at
constexpr const char* kDemasiadasCeldas = "ncells>maxcells\r\n ";

uint32_t (*g_reloj_pintado)() = nullptr;
std::atomic<int> g_lineas_lentas_repintado{0};

uint32_t AhoraVectorMapRepaint() {
    return g_reloj_pintado ? g_reloj_pintado() : GetTickCountAdv();
}

// The area the view shows in its projection's units (x0, y0, x1, y1 of the four corners' box).
bool AreaVisible(IDCcoord& dc, vector2D esquinas[4]) {
    if (dc.mode == 0) {
        const TRectIG r = dc.GetClientRect();
        const vector2D pantalla[4] = {{double(r.left), double(r.top)},
                                      {double(r.right), double(r.top)},
                                      {double(r.right), double(r.bottom)},
                                      {double(r.left), double(r.bottom)}};
        for (int k = 0; k < 4; ++k)
            if (!dc.cvar_inv(pantalla[k], esquinas[k])) return false;
        return true;
    }
    for (int k = 0; k < 4; ++k)
        esquinas[k] = dc.groundQuad[k];
    return true;
}

} // namespace

bool TMapaVectorialFast::modo_diagnostico = false;

void TMapaVectorialFast::SetRelojPintado(uint32_t (*reloj)()) {
    g_reloj_pintado = reloj;
}

int TMapaVectorialFast::LineasPintadoLento() {
    return g_lineas_lentas_repintado.load();
}

bool TMapaVectorialFast::Pinta_Mapa(IDCcoord& dc, int pasada, int& nivel) {
    if (niveles.empty()) return false;
    // The view's ground distance per pixel at its centre row.
    const TRectIG r = dc.GetClientRect();
    const float pixels_metro = dc.GetRowScale((r.top + r.bottom) / 2);
    double S = pixels_metro > 0 ? 1.0 / double(pixels_metro) : 0.0;
    S *= double(dc.factor_zoom);
    if (dc.mode != 0) S *= 2.0;
    const int inicio = nivel > 0 ? nivel : 0;
    texto_pintado = "";
    for (int k = inicio; k < int(niveles.size()); ++k) {
        TLevelVectorialFast& n = *niveles[size_t(k)];
        if (!n.Lee_Cabecera()) continue;
        const bool ultimo = k == int(niveles.size()) - 1;
        if (!(n.escala < kEscalaNula || double(n.escala) > S || ultimo || nivel > 0)) continue;
        if (n.Pinta_Nivel(dc, pasada)) {
            if (nivel < 0) nivel = ~k;
            return true;
        }
    }
    return false;
}

bool TLevelVectorialFast::Pinta_Nivel(IDCcoord& dc, int /*pasada*/) {
    const uint32_t t0 = AhoraVectorMapRepaint();
    if (!Lee_Cabecera()) return false;
    DString& texto = mapa.texto_pintado;
    const TRectIG cliente = dc.GetClientRect();
    TProyeccion* vista = dc.GetProyeccion();
    if (!vista) return false;
    vector2D esquinas[4];
    if (!AreaVisible(dc, esquinas)) return false;

    // View units to map units: the identity when the view shows the map's own projection and datum.
    const int datum_vista = Indice_Datum_Configurado();
    const bool misma = mapa.datum == datum_vista && vista->Igual(mapa.proyeccion);
    double vista_mapa[4] = {1e300, 1e300, -1e300, -1e300};
    TMatriz3 a_mapa;
    if (!misma) {
        const TRectIGd area(vector2D(std::min({esquinas[0].x, esquinas[1].x, esquinas[2].x, esquinas[3].x}),
                                     std::min({esquinas[0].y, esquinas[1].y, esquinas[2].y, esquinas[3].y})),
                            vector2D(std::max({esquinas[0].x, esquinas[1].x, esquinas[2].x, esquinas[3].x}),
                                     std::max({esquinas[0].y, esquinas[1].y, esquinas[2].y, esquinas[3].y})));
        if (!TProyeccion::Convierte_Entre(area, *vista, datum_vista, mapa.proyeccion, mapa.datum, a_mapa, false)) {
            texto << "Error Crea_Matriz_Transf_Proys ";
            return false;
        }
    }
    auto a_unidades_mapa = [&](const vector2D& v) {
        if (misma) return v;
        return vector2D(a_mapa.m[0][0] * v.x + a_mapa.m[0][1] * v.y + a_mapa.m[0][2],
                        a_mapa.m[1][0] * v.x + a_mapa.m[1][1] * v.y + a_mapa.m[1][2]);
    };
    for (auto& e : esquinas) {
        e = a_unidades_mapa(e);
        vista_mapa[0] = std::min(vista_mapa[0], e.x), vista_mapa[1] = std::min(vista_mapa[1], e.y);
        vista_mapa[2] = std::max(vista_mapa[2], e.x), vista_mapa[3] = std::max(vista_mapa[3], e.y);
    }

    // Columns and rows of the visible box.
    if (derecha == izquierda || abajo == arriba) return false;
    auto columna_de = [&](double x) { return (x - izquierda) * columnas / (derecha - izquierda); };
    auto fila_de = [&](double y) { return (y - arriba) * filas / (abajo - arriba); };
    double c0 = 1e300, c1 = -1e300, f0 = 1e300, f1 = -1e300;
    for (const auto& e : esquinas) {
        c0 = std::min(c0, columna_de(e.x)), c1 = std::max(c1, columna_de(e.x));
        f0 = std::min(f0, fila_de(e.y)), f1 = std::max(f1, fila_de(e.y));
    }
    auto acota = [](double v, int hasta) { return int(std::clamp(v, 0.0, double(hasta))); };
    const int col0 = acota(c0, columnas - 1), col1 = acota(c1, columnas - 1);
    const int fil0 = acota(f0, filas - 1), fil1 = acota(f1, filas - 1);

    const int pasadas = dc.una_pasada == TParamsPintaCelda::kSoloAreas ? 1 : 2;
    const int K = dc.mode == 0 ? kMaxCeldasPlano : (dc.mode == 1 ? kMaxCeldasModo1 : kMaxCeldasModo2);
    const int N = (col1 - col0 + 1) * (fil1 - fil0 + 1);
    if (dc.mode == 0 && N > K) {
        texto << kDemasiadasCeldas;
        return false;
    }
    std::vector<std::pair<int, int>> elegidas; // row, column
    elegidas.reserve(size_t(std::max(N, 1)));
    if (dc.mode != 0) {
        if (N > kFactorRango3D * K) {
            texto << kDemasiadasCeldas;
            return false;
        }
        // The eye and the visible ground's corners in cells; the level keeps the cells between the view's
        // side edges, nearest first, up to 2 K, of which K are painted.
        vector2D huella[5];
        const vector2D ojo = a_unidades_mapa(vector2D(dc.camera.x, dc.camera.y));
        huella[0] = vector2D(columna_de(ojo.x), fila_de(ojo.y));
        for (int k = 0; k < 4; ++k)
            huella[k + 1] = vector2D(columna_de(esquinas[k].x), fila_de(esquinas[k].y));
        // The sides are told apart by the grid's handedness: rows growing southwards turn the ground
        // like the raster levels' pixel rows (sign 1), rows growing northwards the other way (-1).
        const int signo = (abajo - arriba) * (derecha - izquierda) < 0 ? 1 : -1;
        std::vector<TCeldaPorPintar> celdas;
        const int n = Celdas_Visibles_3D(col0, col1, fil0, fil1, celdas, huella, signo, 2 * K);
        for (int k = 0; k < n && k < K; ++k)
            elegidas.push_back({celdas[size_t(k)].fila, celdas[size_t(k)].columna});
    }
    if (TMapaVectorialFast::modo_diagnostico) {
        texto = "";
        texto << "MPVF level =" << int(numero) << "\r\n"
              << "MPVF ncells=" << N << "\r\n"
              << "MPVF ncpp  =" << int(elegidas.size()) << "\r\n"
              << "MPVF reads =" << CacheCeldasMPVF::Lecturas() << "\r\n";
        dc.ReiniciaContadores();
    }
    const uint32_t t1 = AhoraVectorMapRepaint();
    if (!mapa.bocas) mapa.bocas = std::make_unique<TStackBocaTunel>();
    mapa.bocas->Reinicia();
    mapa.caras_edificios = 0;

    const double vista_celdas[4] = {vista_mapa[0], vista_mapa[1], vista_mapa[2], vista_mapa[3]};
    int pintadas = 0;
    int ultima_pasada = 0;
    for (int p = 0; p < pasadas; ++p) {
        ultima_pasada = p;
        if (dc.mode != 0) {
            for (const auto& e : elegidas)
                if (Pinta_Celda(e.first, e.second, dc, cliente, vista_celdas, p)) ++pintadas;
        } else {
            for (int f = fil0; f <= fil1; ++f)
                for (int c = col0; c <= col1; ++c)
                    if (Pinta_Celda(f, c, dc, cliente, vista_celdas, p)) ++pintadas;
        }
    }
    mapa.bocas->Pinta(dc);
    if (pintadas == 0) texto << "ncells_ok==0 ";
    const uint32_t t2 = AhoraVectorMapRepaint();
    if (TMapaVectorialFast::modo_diagnostico) {
        texto << "temps=" << int(t2 - t1) << "," << int(t1 - t0) << "\r\n"
              << "pasos=0," << ultima_pasada << "\r\n"
              << "ncells_ok=" << pintadas << "\r\n"
              << "polilineas=" << int(dc.polilineas) << "\r\n"
              << "puntslinea=" << int(dc.puntslinea) << "\r\n"
              << "poligonos=" << int(dc.poligonos) << "\r\n"
              << "puntsgonos=" << int(dc.puntsgonos) << "\r\n";
        if (t2 - t0 > kPintadoLentoMs && g_lineas_lentas_repintado.load() < kMaxLineasPintadoLento) {
            ++g_lineas_lentas_repintado;
            DString linea("SlowRepaintMPVF: ");
            linea << texto << "\n";
            RegistraComun(linea.c_str(), true);
        }
    }
    // Outside the cache-only state every level that got this far counts as painted; in it, a level without
    // cached cells lets the map try the next one.
    return pintadas > 0 || !dc.solo_cache;
}

bool TLevelVectorialFast::Pinta_Celda(int32_t fila, int32_t columna, IDCcoord& dc, const TRectIG& cliente,
                                      const double vista[4], int pasada) {
    TBlockerCelda holder;
    TCeldaMPVF* celda = dc.SoloCeldasCache(fila, columna) ? CacheCeldasMPVF::Busca(*this, fila, columna, holder)
                                                          : CacheCeldasMPVF::Busca_o_Lee(*this, fila, columna, holder);
    if (!celda) return false;
    TDibVect& d = celda->dib;
    if (d.NumObjetos() == 0 || d.NumPuntos() == 0) return true;

    TParamsPintaCelda p;
    p.cliente = cliente;
    p.vista_x0 = vista[0], p.vista_y0 = vista[1], p.vista_x1 = vista[2], p.vista_y1 = vista[3];
    p.pasada = pasada;
    p.una_pasada = dc.una_pasada;
    p.codepage = mapa.codepage;
    p.nivel = numero;
    p.codigo_proyeccion = mapa.proyeccion.GetCodigo();
    p.estilo = Config().Vision_Nocturna;
    p.moviendo = dc.IsPanning() || dc.ModoRapido();
    if (pasada == 1) p.bocas = mapa.bocas.get();
    p.caras = &mapa.caras_edificios;

    // The map-to-view transform of the cell, when the view shows another projection or datum.
    TProyeccion* vista_proy = dc.GetProyeccion();
    const int datum_vista = Indice_Datum_Configurado();
    const bool misma = vista_proy && mapa.datum == datum_vista && vista_proy->Igual(mapa.proyeccion);
    bool empujada = false;
    if (!misma && vista_proy) {
        const uint16_t codigo = dc.GetProyeccionId();
        if (!celda->transformacion_valida || celda->proyeccion_vista != codigo || celda->datum_vista != datum_vista) {
            const TRectIGd area(vector2D(d.min_x, d.min_y), vector2D(d.max_x, d.max_y));
            if (!TProyeccion::Convierte_Entre(area, mapa.proyeccion, mapa.datum, *vista_proy, datum_vista,
                                              celda->transformacion, false))
                return false;
            celda->proyeccion_vista = codigo;
            celda->datum_vista = datum_vista;
            celda->transformacion_valida = true;
        }
        empujada = dc.PushTransform(celda->transformacion, false, true, 1.0f);
        if (!empujada) return false;
        p.a_vista = &celda->transformacion;
    }

    // Ground distance per pixel at the cell: the 3D views use a fixed one; the flat view the scale at the
    // mean row of the cell's corners.
    double c = kEscala3D;
    if (dc.mode == 0) {
        double suma = 0;
        int n = 0;
        const double xs[2] = {d.min_x, d.max_x}, ys[2] = {d.min_y, d.max_y};
        for (double x : xs)
            for (double y : ys) {
                TPointIG q;
                if (dc.cvar(vector2D(x, y), q)) suma += q.y, ++n;
            }
        const int fila_media = n >= 2 ? int(suma / n) : 0;
        const float s = dc.GetRowScale(fila_media);
        c = s > 0 ? 1.0 / double(s) : 0.0;
    }
    bool ok = false;
    if (c > 1e-7) {
        p.escala = float(1.0 / c);
        ok = d.Pinta(dc, p);
    }
    if (empujada) dc.PopTransform();
    return ok || true;
}
