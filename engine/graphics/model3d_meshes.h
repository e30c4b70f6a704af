// Quad meshes of 3D models (model3d.h): extrusions sweep a profile along a route whose points carry
// scale values, surfaces of revolution turn a profile about an axis in 17 rings of pi/8. The mesh and
// its smoothed vertex normals are built once when the element is read; drawing shades one colour per
// vertex and issues one 4-point fan per quad.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/model3d.h"

// A polyline inside an extrusion or revolution (never a model element of its own); its points are the
// base's points.
class TElementoPolilinea : public TElementoObj3D {
public:
    explicit TElementoPolilinea(TObjeto3D* o) : TElementoObj3D(o, 0) {}
    void Pinta(IDCOpenGL&) override {}
    int Cuenta() const { return int(puntos.size()); }
    // Segment i length = |p(i+1) - p(i)|, the last entry 0; total their sum.
    void Calcula_Longitudes();
    // Inserts n points (and values) evenly into the segment from point k - 1 to point k; nothing when
    // n < 1, k < 1, k not below the count or the values are not one per point.
    void Inserta_Puntos(int k, int n, std::vector<double>& valores);

    double longitudTotal = 0.0;
    std::vector<double> longitudes;
};

// Inserts points where neighbouring values differ strongly (up to five per segment, fewer on short
// segments).
void Refina_Polilinea(TElementoPolilinea& p, std::vector<double>& valores);

// Four vertex indices of a mesh, in drawing order.
struct TQuadExtr {
    int32_t v[4];
};

class TElementoQuads : public TElementoObj3D {
public:
    // Meshes above this many vertices are refused with their error text.
    static constexpr int kMaxVertices = 1 << 20;

    explicit TElementoQuads(TObjeto3D* o) : TElementoObj3D(o, 0) {}
    void Pinta(IDCOpenGL& dc) override;
    // Builds the mesh from rings of equal size; false with the error text when it is too large.
    bool Construye_Malla(const std::vector<std::vector<vector3D>>& anillos, TElementoPolilinea& perfil,
                         TElementoPolilinea& ruta, DString& error);

    std::vector<TQuadExtr> quads;
    std::vector<vector3D> normales;
    std::vector<double> texCoords; // pairs, only with a texture
    uint8_t flipNormals = 0;
};

class TElementoXtrusion : public TElementoQuads {
public:
    explicit TElementoXtrusion(TObjeto3D* o) : TElementoQuads(o), perfil(o), ruta(o) {}
    void Pinta(IDCOpenGL& dc) override;
    void Lee(const DString& valor, DString& error) override;

    std::vector<double> valores;
    TElementoPolilinea perfil;
    TElementoPolilinea ruta;
    vector3D offset{0, 0, 0};
};

class TElementoRevolution : public TElementoQuads {
public:
    static constexpr int kAnillos = 17;
    explicit TElementoRevolution(TObjeto3D* o) : TElementoQuads(o), perfil(o) {}
    void Lee(const DString& valor, DString& error) override;

    TElementoPolilinea perfil;
    vector3D eje0{0, 0, 0}, eje1{0, 0, 1};
};
