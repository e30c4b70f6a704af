// The 3D cell (raster_cache.h, "3D cell" block): the elevation grid the altitude service makes for a
// cell, its shading, and the cell drawn as a mesh over that grid through the OpenGL renderer; and the
// altitude record of a 3D draw (raster_cell_3d.h).
//
// Mesh: G x R grid samples; vertex (j, i) lies at cell pixel (j x W / (G - 1), i x H / (R - 1)) with the
// sample as its height, so the mesh covers the whole cell whatever W and G are; the texture coordinates
// are the same cell pixels (the renderer scales them to the texture). Rows of quads (or columns, for
// views looking east or west) are triangle strips over one shared vertex array, drawn far side first.
#include "maps/raster_cell_3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/time_values.h"
#include "geodesy/idc_coord.h"
#include "graphics/dib.h"
#include "graphics/gl_camera.h"
#include "graphics/idc.h"
#include "graphics/idc_opengl.h"
#include "maps/hill_shading.h"
#include "maps/raster_cache.h"
#include "settings/config.h"

namespace {

// Vertex colours of the mesh and its grid lines (0x00BBGGRR words).
constexpr uint32_t kColorMallaProvisional3D = 0xFF9F9Fu;
constexpr uint32_t kColorLineaMalla3D = 0x808080u;
constexpr uint32_t kColorFilaBorde3D = 0xFFC0A0u;    // light blue
constexpr uint32_t kColorColumnaBorde3D = 0xA0A0FFu; // light red

// "3DRenderMode": which parts of the mesh are drawn.
bool ConTextura3D(int modo) {
    return modo == 0 || modo == 5;
}
bool ConSuperficie3D(int modo) {
    return modo != 3;
}
bool ConLineas3D(int modo) {
    return modo >= 3 && modo <= 5;
}

// Whether the view wants shaded 3D cells of this source: the "Shading" setting and the source's third
// display option.
bool SombraPedida3D(const TVisorOrvandalFormat_Cache* fuente) {
    return int(Config().Shading) != 0 && fuente && fuente->opciones_pintor[2];
}

// A value of a picture read by picture line (a bottom-up bitmap keeps its first line last).
uint32_t ValorFila3D(const TDibIG& dib, int x, int y) {
    const int fila = dib.Height() > 0 ? dib.AHeight() - 1 - y : y;
    return dib.GetPixelIndex(x, fila);
}

// The current colour of the renderer, opaque (a colour word's alpha byte is not an opacity here).
void ColorGL3D(const TFuncionesOpenGL& api, TColorIG c) {
    api.glColor4f(float(c.Red()) / 255.0f, float(c.Green()) / 255.0f, float(c.Blue()) / 255.0f, 1.0f);
}

// A 3 x 3 transform of the plane as a 4 x 4 one that keeps z.
TMatriz4 Plano4D(const TMatriz3& m) {
    TMatriz4 r;
    r.Set2D(m);
    return r;
}

// The mesh of a 3D draw: columnas x filas vertices over the gw x gh samples of the grid (more when a stand-in
// cell shows a part of itself), of which c0..c1 x r0..r1 (nc x nf) are drawn.
struct TRangoMalla3D {
    int gw = 2, gh = 2;
    int columnas = 2, filas = 2;
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    int nc = 0, nf = 0;
    // The vertex (j, i) in the shared array.
    uint16_t Indice(int j, int i) const { return uint16_t((i - r0) * nc + (j - c0)); }
};

// The vertices the source rectangle origen of an ancho x alto cell covers, with two more each way around a
// cell drawn whole; false when that leaves no quad.
bool Cubre_Origen3D(const TRectIG& origen, int ancho, int alto, int divisor, TRangoMalla3D& r) {
    const float fc = float(r.columnas - 1), ff = float(r.filas - 1);
    int c0 = int(float(origen.left) * fc / float(ancho));
    int c1 = std::min(r.columnas - 1, int(float(origen.right) * fc / float(ancho) + 1.01f));
    int r0 = int(float(origen.top) * ff / float(alto));
    int r1 = std::min(r.filas - 1, int(float(origen.bottom) * ff / float(alto) + 1.01f));
    if (divisor <= 0) {
        c0 -= 2;
        r0 -= 2;
        c1 += 2;
        r1 += 2;
    }
    r.c0 = std::clamp(c0, 0, r.columnas - 1);
    r.r0 = std::clamp(r0, 0, r.filas - 1);
    r.c1 = std::clamp(c1, 0, r.columnas - 1);
    r.r1 = std::clamp(r1, 0, r.filas - 1);
    if (r.c1 <= r.c0 || r.r1 <= r.r0) return false;
    r.nc = r.c1 - r.c0 + 1;
    r.nf = r.r1 - r.r0 + 1;
    return true;
}

// The shared vertex array of a mesh: (x, y, height) and the texture point, in cell pixels, and the colours
// of a mesh shaded or drawn without texture (rgba empty otherwise).
struct TVertices3D {
    std::vector<int16_t> xyz, tex;
    std::vector<uint8_t> rgba;
};

// Fills v over r for an ancho x alto cell: heights from the grid malla (plano where there is none), colours
// white under a texture or the surface colour, darkened by the shading picture sombreado when given.
void Llena_Vertices3D(const TRangoMalla3D& r, int ancho, int alto, const TDibIG* malla, int plano,
                      const TDibIG* sombreado, bool textura, TColorIG color_superficie, TVertices3D& v) {
    auto muestra = [&](int j, int i) -> int16_t {
        if (!malla) return int16_t(plano);
        return int16_t(ValorFila3D(*malla, std::min(j, r.gw - 1), std::min(i, r.gh - 1)));
    };
    // Shading: the grey value of the sample, from the picture of the grid (same size).
    auto sombra_en = [&](int j, int i) -> uint32_t {
        return ValorFila3D(*sombreado, std::min(j, r.gw - 1), std::min(i, r.gh - 1)) & 0xFFu;
    };
    const size_t vertices = size_t(r.nc) * size_t(r.nf);
    v.xyz.assign(vertices * 3, 0);
    v.tex.assign(vertices * 2, 0);
    const bool por_vertice = !textura || sombreado;
    v.rgba.assign(por_vertice ? vertices * 4 : 0, 0);
    for (int i = r.r0; i <= r.r1; ++i)
        for (int j = r.c0; j <= r.c1; ++j) {
            const size_t k = size_t(i - r.r0) * size_t(r.nc) + size_t(j - r.c0);
            const int x = int(int64_t(j) * ancho / (r.columnas - 1)), y = int(int64_t(i) * alto / (r.filas - 1));
            v.xyz[k * 3] = int16_t(x);
            v.xyz[k * 3 + 1] = int16_t(y);
            v.xyz[k * 3 + 2] = muestra(j, i);
            v.tex[k * 2] = int16_t(x);
            v.tex[k * 2 + 1] = int16_t(y);
            if (!por_vertice) continue;
            TColorIG c = textura ? TColorIG(0xFFFFFFu) : color_superficie;
            if (sombreado) {
                const uint32_t g = sombra_en(j, i);
                c = textura ? TColorIG(g * 0x010101u)
                            : TColorIG(uint8_t(c.Red() * int(g) / 256), uint8_t(c.Green() * int(g) / 256),
                                       uint8_t(c.Blue() * int(g) / 256));
            }
            v.rgba[k * 4] = uint8_t(c.Red());
            v.rgba[k * 4 + 1] = uint8_t(c.Green());
            v.rgba[k * 4 + 2] = uint8_t(c.Blue());
            v.rgba[k * 4 + 3] = 255;
        }
}

// The surface as triangle strips over the arrays set, far side first for the view's direction dir (0 to 3,
// 1 and 3 along columns of quads).
void Dibuja_Superficie3D(const TFuncionesOpenGL& api, const TRangoMalla3D& r, int dir, std::vector<uint16_t>& indices) {
    if (dir == 1 || dir == 3) {
        for (int n = 0; n < r.nc - 1; ++n) {
            const int j = dir == 3 ? r.c1 - 1 - n : r.c0 + n;
            indices.clear();
            for (int i = r.r0; i <= r.r1; ++i) {
                indices.push_back(r.Indice(j, i));
                indices.push_back(r.Indice(j + 1, i));
            }
            api.glDrawElements(GL_TRIANGLE_STRIP, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
        }
    } else {
        for (int n = 0; n < r.nf - 1; ++n) {
            const int i = dir == 2 ? r.r1 - 1 - n : r.r0 + n;
            indices.clear();
            for (int j = r.c0; j <= r.c1; ++j) {
                indices.push_back(r.Indice(j, i));
                indices.push_back(r.Indice(j, i + 1));
            }
            api.glDrawElements(GL_TRIANGLE_STRIP, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
        }
    }
}

// The grid lines over the arrays set: rows, then columns, those on the mesh's border in their own colours.
void Dibuja_Lineas3D(const TFuncionesOpenGL& api, const TRangoMalla3D& r, std::vector<uint16_t>& indices) {
    for (int i = r.r0; i <= r.r1; ++i) {
        indices.clear();
        for (int j = r.c0; j <= r.c1; ++j)
            indices.push_back(r.Indice(j, i));
        ColorGL3D(api, TColorIG(i == 0 || i == r.filas - 1 ? kColorFilaBorde3D : kColorLineaMalla3D));
        api.glDrawElements(GL_LINE_STRIP, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    }
    for (int j = r.c0; j <= r.c1; ++j) {
        indices.clear();
        for (int i = r.r0; i <= r.r1; ++i)
            indices.push_back(r.Indice(j, i));
        ColorGL3D(api, TColorIG(j == 0 || j == r.columnas - 1 ? kColorColumnaBorde3D : kColorLineaMalla3D));
        api.glDrawElements(GL_LINE_STRIP, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The altitude record of a 3D draw

TAltServerRaster3D::TAltServerRaster3D(TAltServer* s) : servicio(s) {
    presupuesto.Reset();
}

bool TAltServerRaster3D::GetAltitude(TPuntoCoord& punto, int& pendiente) {
    return servicio && servicio->GetAltitude(punto, pendiente);
}

bool TAltServerRaster3D::HasAltitudeData() {
    return servicio && servicio->HasAltitudeData();
}

bool TAltServerRaster3D::FillAltitude(vector3D& punto, int ignorado, int* pendiente) {
    return servicio && servicio->FillAltitude(punto, ignorado, pendiente);
}

bool TAltServerRaster3D::GetAltitudeAtScreenPoint(const TPointIG& pantalla, TPuntoCoord& out) {
    return servicio && servicio->GetAltitudeAtScreenPoint(pantalla, out);
}

bool TAltServerRaster3D::GetReliefImage(TDibIG& imagen, const TMatriz3& matriz, int ancho, int alto, int paso,
                                        int desplazamiento, uint32_t& reintento, int& espaciado) {
    if (!servicio) return false;
    ++contador;
    return servicio->GetReliefImage(imagen, matriz, ancho, alto, paso, desplazamiento, reintento, espaciado);
}

bool TAltServerRaster3D::FillMeshAltitudes(int cuantos, const uint8_t* vertices, int16_t* alturas,
                                           const TMatriz3& matriz, uint16_t proyeccion, int inferior, int superior,
                                           int desplazamiento, uint32_t& reintento) {
    return servicio && servicio->FillMeshAltitudes(cuantos, vertices, alturas, matriz, proyeccion, inferior, superior,
                                                   desplazamiento, reintento);
}

void TAltServerRaster3D::PonCapa(int32_t nueva) {
    if (nueva == capa) return;
    capa = nueva;
    contador = 0;
}

// ---------------------------------------------------------------------------------------------------
// The cell's elevation grid

bool TCeldaRaster_BASE::Malla_Caducada(uint32_t ahora) const {
    if (caducidad_malla == 0) return false;
    if (caducidad_malla == 1) return true;
    return int32_t(ahora - caducidad_malla) >= 0;
}

void TCeldaRaster_BASE::Libera_3D() {
    malla3d.reset();
    sombreado.reset();
    caducidad_malla = 1;
    tam_malla[0] = -1;
    tam_malla[1] = 0;
}

bool TCeldaRaster_BASE::Crea_Sombreado(int resolucion) {
    sombreado.reset();
    if (!malla3d || !malla3d->Es_Ok(15)) return false;
    TFiltroDibDemSombras filtro;
    filtro.little_endian = true;
    filtro.resolucion = resolucion;
    auto nuevo = std::make_unique<TDibIG>();
    if (!filtro.Aplica(*malla3d, *nuevo, nullptr, 1.0, nullptr, 1, nullptr) || !nuevo->Es_Ok(15)) return false;
    sombreado = std::move(nuevo);
    return true;
}

bool TCeldaRaster_BASE::Prepara_Malla_3D(TParamsSubTDib& params, const TMatriz3& transformacion, const TDibIG& bitmap) {
    const int w = bitmap.Width(), h = bitmap.AHeight();
    const bool sombra = SombraPedida3D(fuente);
    if (malla3d && w == tam_malla[0] && h == tam_malla[1]) {
        if (sombra && !sombreado) caducidad_malla = 1;
        if (!Malla_Caducada(GetTickCountAdv())) return true;
    }
    tam_malla[0] = w;
    tam_malla[1] = h;
    if (w < 1 || h < 1 || !params.AltServer) return false;
    auto* registro = dynamic_cast<TAltServerRaster3D*>(params.AltServer);
    if (registro && !registro->presupuesto.Start()) return false;
    malla3d.reset();
    auto nuevo = std::make_unique<TDibIG>();
    uint32_t reintento = 0;
    int resolucion = 0;
    const bool ok = params.AltServer->GetReliefImage(*nuevo, transformacion, w, h, fuente ? fuente->ancho_celda : w,
                                                     nivel ? int(nivel->indice) : 0, reintento, resolucion);
    // A grid that is not one of 16-bit samples would be read past its rows.
    const bool valida = ok && nuevo->Es_Ok(15) && nuevo->Bits_Per_Pixel() == 16 && nuevo->Width() >= 1;
    if (valida) {
        malla3d = std::move(nuevo);
        caducidad_malla = reintento;
        if (sombra) Crea_Sombreado(resolucion);
    }
    if (registro) registro->presupuesto.Stop();
    return valida;
}

// ---------------------------------------------------------------------------------------------------
// The cell as a mesh

bool TCeldaRaster_BASE::Pinta_3D(TParamsSubTDib& params, const TRectIG& origen, TDibIG& bitmap,
                                 const TMatriz3* transformacion, int divisor) {
    IDCOpenGL* gl = params.dc ? dynamic_cast<IDCOpenGL*>(params.dc->Get3D()) : nullptr;
    if (!gl || !gl->Listo()) return false;
    const TFuncionesOpenGL& api = *gl->Tabla();
    const int ancho = bitmap.Width(), alto = bitmap.AHeight();
    if (ancho < 1 || alto < 1) return false;

    const int modo = int(Config()._3DRenderMode);
    bool textura = ConTextura3D(modo);
    const bool superficie = ConSuperficie3D(modo);
    const bool lineas = ConLineas3D(modo);
    const TColorIG color_superficie = Config().Surface_3D_Color.AsTColorIG();

    // Cell pixels to the view's projection units (what the grid is asked for and the mesh is drawn in).
    TMatriz3 celda = transformacion ? *transformacion : TMatriz3();
    if (params.transformacion_proyeccion) {
        TMatriz3 p = *params.transformacion_proyeccion;
        p *= celda;
        celda = p;
    }
    Prepara_Malla_3D(params, celda, bitmap);

    // The grid, or a flat 2 x 2 one at the fixed elevation.
    const TDibIG* malla = malla3d && malla3d->Es_Ok(15) && malla3d->Bits_Per_Pixel() == 16 ? malla3d.get() : nullptr;
    TRangoMalla3D r;
    r.gw = malla ? malla->Width() : 2;
    r.gh = malla ? malla->AHeight() : 2;
    const int plano = altura_fija < 0 ? 0 : altura_fija;
    r.columnas = r.gw;
    r.filas = r.gh;
    if (divisor > 0) {
        // A stand-in cell shows 1 / divisor of itself: enough samples for that part to have two.
        r.columnas = std::max(r.columnas, divisor + 1);
        r.filas = std::max(r.filas, divisor + 1);
    }
    if (r.columnas > kMaxMuestras3D || r.filas > kMaxMuestras3D || r.columnas < 2 || r.filas < 2) return false;
    if (!Cubre_Origen3D(origen, ancho, alto, divisor, r)) return false;
    const bool sombra =
        SombraPedida3D(fuente) && sombreado && malla && sombreado->Width() == r.gw && sombreado->AHeight() == r.gh;

    // The camera of a 3D map view (the same one its lines are drawn with); another context keeps its own.
    IDCcoord* vista = dynamic_cast<IDCcoord*>(params.dc);
    std::unique_ptr<TCamaraGL> camara;
    if (vista && vista->mode == 2)
        camara = std::make_unique<TCamaraGL>(gl, vista->viewMatrix, vista->projMatrix, vista->GetDrawRect());

    gl->PushMultModelView(Plano4D(celda));
    api.glColor4f(1, 1, 1, 1);
    if (textura && superficie) {
        const bool mezcla = fuente && fuente->opciones_pintor[1] && &bitmap != DibErrorRaster();
        textura = gl->BindTexture(bitmap, false, mezcla);
        if (textura) gl->SetTextureScale(ancho, alto);
    } else {
        textura = false;
    }

    TVertices3D v;
    Llena_Vertices3D(r, ancho, alto, malla, plano, sombra ? sombreado.get() : nullptr, textura, color_superficie, v);
    if (textura && !sombra) {
        ColorGL3D(api, caducidad_malla == 0 || !malla ? TColorIG(0xFFFFFFu) : TColorIG(kColorMallaProvisional3D));
    }

    api.glEnable(GL_DEPTH_TEST);
    api.glDepthFunc(GL_ALWAYS);
    std::vector<uint16_t> indices;
    if (superficie) {
        gl->SetArrays(v.xyz.data(), GL_SHORT, v.rgba.empty() ? nullptr : v.rgba.data(),
                      textura ? v.tex.data() : nullptr, GL_SHORT);
        Dibuja_Superficie3D(api, r, params.direccion_vista, indices);
    }
    if (textura) gl->DisableTextureAndBlend();
    if (lineas) {
        gl->SetArrays(v.xyz.data(), GL_SHORT, nullptr, nullptr, 0);
        Dibuja_Lineas3D(api, r, indices);
    }
    api.glDisableClientState(GL_COLOR_ARRAY);
    api.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    api.glDisableClientState(GL_VERTEX_ARRAY);
    api.glColor4f(1, 1, 1, 1);
    api.glDepthFunc(GL_LEQUAL);
    gl->PopModelView();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The 3D record of a map draw

bool Registro3D_Mapa(IDCcoord& dc, const TMatriz3& pixel_proyeccion, double pixeles_por_metro,
                     TAltServerRaster3D* registro, TParamsSubTDib& params) {
    if (dc.mode != 2 || !dc.UsandoIDC3D() || !dynamic_cast<IDCOpenGL*>(dc.Get3D())) return false;
    TMatriz3 inversa;
    if (!pixel_proyeccion.Inverse(inversa)) return false;
    inversa.projective = pixel_proyeccion.projective;
    double zoom = pixeles_por_metro / double(dc.GetScale());
    if (!std::isfinite(zoom)) zoom = 1.0;
    params.modo3d = 2;
    params.factor_zoom = float(std::max(zoom, 1e-8));
    params.huella3d[0] = inversa.Transform(vector2D(dc.camera.x, dc.camera.y));
    for (int k = 0; k < 4; ++k)
        params.huella3d[k + 1] = inversa.Transform(dc.groundQuad[k]);
    // The view's rotation turns north on the screen against the heading of the camera.
    const double rumbo = std::atan2(dc.target.x - dc.camera.x, dc.target.y - dc.camera.y);
    double grados = std::fmod(-rumbo * 180.0 / std::numbers::pi, 360.0);
    if (grados < 0.0) grados += 360.0;
    params.direccion_vista = int((grados + 45.0) / 90.0) % 4;
    params.matriz_vista3d = &dc.A.m[0][0];
    params.transformacion_proyeccion = &pixel_proyeccion;
    params.AltServer = registro && registro->servicio ? registro : nullptr;
    return true;
}
