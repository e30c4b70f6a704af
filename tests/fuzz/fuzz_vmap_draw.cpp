// Draws and queries one vector map cell read as fuzz_vmap_cell reads it (the first byte chooses coding,
// cell version and coordinate code; the rest is the cell). A cell that decodes is drawn in both passes,
// flat, in perspective and in the OpenGL path (a recording driver), on a small software canvas with tunnel mouths and
// street names, then asked for the object near its centre (with and without heading, roads only or not), the point
// objects and POIs near it, the direction of every object and its wall colours: none of it may read or write outside
// the cell's tables.
#include <vector>

#include "base/memory_file.h"
#include "engine/graphics/opengl_test_support.h"
#include "fuzz_support.h"
#include "geodesy/idc_coord.h"
#include "graphics/rasterizer16.h"
#include "vectormaps/vector_cell.h"
#include "vectormaps/vector_drawing.h"
#include "layers/layer_set.h"
#include "layers/polyline_layer.h"

namespace {

// A map context with a driver for the OpenGL path attached (owned by the context).
struct IDCcoordGL : IDCcoord {
    void Pon3D(IDCbase3D* driver) { idc3d = driver; }
};

constexpr int kAncho = 96, kAlto = 64;

// Layers of the first types: lines of every pen kind, areas with every fill option, a point layer.
TCapasPolilineasMain& Capas() {
    static TCapasPolilineasMain* capas = [] {
        auto* c = new TCapasPolilineasMain(nullptr);
        const TColorIG linea(10, 20, 30), relleno(200, 100, 50);
        for (int32_t id = 0; id < 12; ++id) {
            const std::string nombre = "layer " + std::to_string(id);
            c->Anyade_Capa(nombre.c_str(), true, -1.0f, &linea, &relleno, 1.0f, id);
            TCapaPolilineas* capa = c->Busca_Capa(id);
            for (TEstiloPolilinea* e : {&capa->estilo_dia, &capa->estilo_noche}) {
                e->estilo_linea = int16_t(id % 9);
                e->ancho_pixels = 1 + 3 * (id % 4);
                e->ancho_metros = float(id);
                e->alfa = int16_t(id % 3 == 0 ? 128 : -1);
            }
            capa->opciones_relleno = id % 8;
        }
        return c;
    }();
    return *capas;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const int coding = data[0] & 3;
    const int version = 9 + ((data[0] >> 2) & 7);
    static const int kCodigos[] = {12, 10, 11, -12};
    const int codigo = kCodigos[(data[0] >> 5) & 3];
    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, data + 1, int32_t(size - 1));
    TDibVect d;
    try {
        if (!d.LeeCelda(f, coding, version, codigo, &Capas())) return 0;
    } catch (const char*) {
        return 0;
    }

    std::vector<uint16_t> pixeles(size_t(kAncho) * kAlto, 0xFFFF);
    TRasterizerZVK16s r;
    r.Init16(kAncho, kAlto, 565, pixeles.data());
    const double lado = d.max_x > d.min_x ? d.max_x - d.min_x : 1.0;
    for (int modo = 0; modo < 3; ++modo) {
        IDCcoordGL dc;
        gl_test::G().Limpia();
        if (modo == 2) dc.Pon3D(new IDCOpenGL(&gl_test::TablaGrabadora()));
        dc.width = float(kAncho);
        dc.height = float(kAlto);
        dc.BeginPaintRasterizer(&r);
        const double s = kAncho / lado;
        TMatriz3 m;
        m.m[0][0] = s, m.m[0][2] = -s * d.min_x;
        m.m[1][1] = -s, m.m[1][2] = kAlto + s * d.min_y;
        dc.SetScale(float(s));
        if (!dc.PushTransform(m, false, false, 1.0f)) return 0;
        dc.mode = modo; // the perspective flag of the drawing; points still go through W
        TStackBocaTunel bocas;
        int caras = 0;
        for (int pasada = 0; pasada < 2; ++pasada) {
            TParamsPintaCelda p;
            p.cliente = TRectIG(0, 0, kAncho, kAlto);
            p.vista_x0 = d.min_x, p.vista_y0 = d.min_y, p.vista_x1 = d.max_x, p.vista_y1 = d.max_y;
            p.pasada = pasada;
            p.escala = float(s);
            p.codepage = 65001;
            p.contorno = uint8_t(data[0] >> 7);
            p.bocas = pasada == 1 ? &bocas : nullptr;
            p.caras = &caras;
            d.Pinta(dc, p);
        }
        bocas.Pinta(dc);
    }

    const double cx = (d.min_x + d.max_x) / 2, cy = (d.min_y + d.max_y) / 2;
    for (double rumbo : {0.0, 1.0, 4.0})
        for (bool carreteras : {false, true}) {
            const TDibVect::TResultadoBusqueda b = d.BuscaObjetoCerca(cx, cy, lado / 4, 1.0f, carreteras, rumbo, true);
            FUZZ_CHECK(b.objeto >= -1 && b.objeto < d.NumObjetos(), "a search answered an object outside the cell");
        }
    int32_t indice = -1;
    float pos = 0;
    for (int k = 0; k < 64 && d.BuscaPuntoCerca(cx, cy, indice, pos); ++k)
        FUZZ_CHECK(indice >= 0 && indice < d.NumObjetos(), "the point search answered an object outside the cell");
    indice = -1;
    for (int k = 0; k < 64 && d.BuscaPOICerca(cx, cy, indice, pos, lado, "", -1); ++k)
        FUZZ_CHECK(indice >= 0 && indice < d.NumObjetos(), "the POI search answered an object outside the cell");
    indice = -1;
    (void)d.BuscaPOICerca(cx, cy, indice, pos, lado, "A", 3);
    for (int32_t i = 0; i < d.NumObjetos(); ++i) {
        (void)d.DireccionEn(i, 0.5f);
        (void)d.DireccionEn(i, 1e6f);
        (void)d.DiferenciaRumbo(90, i, 0.0f);
    }
    d.ColoresParedes();
    return 0;
}
