// The fixed elements of a 3D model (model3d.h): triangles, quads, VRML polygons, cones and cylinders,
// ellipsoids and spheres, boxes and cubes, lines, circles and discs, and the transform steps that push
// and pop the model-view matrix. Their geometry is made when they are read; drawing only shades and
// issues the context's calls. Value syntax: model3d_3di.cpp.
#pragma once

#include <memory>
#include <vector>

#include "graphics/model3d.h"

// Value readers shared by the element readers; each throws TXErrorObjeto3D on bad text.
namespace model3d {
// [x,y,z]: "Error reading coord".
vector3D LeeCoord(const DString& texto);
// (r,g,b), each modulo 256: "Error reading color".
TColorIG LeeColor(const DString& texto);
// Splits at the separator into at most max fields (quotes protect, empty fields count, nothing after a
// separator at the very end; text beyond the last field stays in it).
std::vector<DString> Campos(const DString& texto, char separador, int max);
} // namespace model3d

class TElementoTriang3D : public TElementoObj3D {
public:
    explicit TElementoTriang3D(TObjeto3D* o) : TElementoObj3D(o, 4) {}
    void Pinta(IDCOpenGL& dc) override;
    void Lee(const DString& valor, DString& error) override;
    vector3D normal{0, 0, 1};
};

class TElementoQuad3D : public TElementoObj3D {
public:
    explicit TElementoQuad3D(TObjeto3D* o) : TElementoObj3D(o, 5) {}
    void Pinta(IDCOpenGL& dc) override;
    void Lee(const DString& valor, DString& error) override;
    vector3D normal{0, 0, 1};
};

// A VRML Shape: all its coordinates as one polygon; the VRML reader fills it.
class TElementoPolygon3D : public TElementoObj3D {
public:
    explicit TElementoPolygon3D(TObjeto3D* o) : TElementoObj3D(o, 0) {}
    void Pinta(IDCOpenGL& dc) override;
    vector3D normal{0, 0, 1};
    std::vector<double> texCoords; // pairs
};

class TElementoCono3D : public TElementoObj3D {
public:
    explicit TElementoCono3D(TObjeto3D* o) : TElementoObj3D(o, 2) {}
    void Pinta(IDCOpenGL& dc) override;
    void Lee(const DString& valor, DString& error) override;
    double radio0 = 0.0, radio1 = 0.0;
};

class TElementoCylinder3D : public TElementoCono3D {
public:
    explicit TElementoCylinder3D(TObjeto3D* o) : TElementoCono3D(o) {}
    void Lee(const DString& valor, DString& error) override;
};

// Not drawn by this context (its ellipsoid operation is empty).
class TElementoElipsoide3D : public TElementoObj3D {
public:
    explicit TElementoElipsoide3D(TObjeto3D* o) : TElementoObj3D(o, 1) {}
    void Pinta(IDCOpenGL& dc) override;
    void Lee(const DString& valor, DString& error) override;
    double radios[3] = {0, 0, 0};
    vector3D eje1{1, 0, 0}, eje2{0, 1, 0};
};

class TElementoEsfera3D : public TElementoElipsoide3D {
public:
    explicit TElementoEsfera3D(TObjeto3D* o) : TElementoElipsoide3D(o) {}
    void Lee(const DString& valor, DString& error) override;
};

// A box: corners 0-3 on the low z face, 4-7 above them; six faces with their normals.
class TElementoPrisma3D : public TElementoObj3D {
public:
    explicit TElementoPrisma3D(TObjeto3D* o) : TElementoObj3D(o, 8) {}
    void Pinta(IDCOpenGL& dc) override;
    void Lee(const DString& valor, DString& error) override;
    void Construye_Caja(const vector3D& c, double sx, double sy, double sz);
    // The corners of face i, in drawing order, and its outward normal.
    static const int kCaras[6][4];
    vector3D normales[6];
};

class TElementoCubo3D : public TElementoPrisma3D {
public:
    explicit TElementoCubo3D(TObjeto3D* o) : TElementoPrisma3D(o) {}
    void Lee(const DString& valor, DString& error) override;
};

class TElementoLinea : public TElementoObj3D {
public:
    explicit TElementoLinea(TObjeto3D* o) : TElementoObj3D(o, 2) {}
    void Pinta(IDCOpenGL& dc) override;
    void Lee(const DString& valor, DString& error) override;
};

// A circle line of 16 segments; the disc fills it.
class TElementoCircle : public TElementoObj3D {
public:
    static constexpr int kSegmentos = 16;
    explicit TElementoCircle(TObjeto3D* o) : TElementoObj3D(o, kSegmentos + 1) {}
    void Pinta(IDCOpenGL& dc) override;
    void Lee(const DString& valor, DString& error) override;
    int32_t segmentos = kSegmentos;
    vector3D centro{0, 0, 0};
    vector3D normal{0, 0, 1};
    double radio = 0.0;
    uint8_t relleno = 0;
    std::vector<double> texCoords; // pairs, only with a texture
};

class TElementoDisco : public TElementoCircle {
public:
    explicit TElementoDisco(TObjeto3D* o) : TElementoCircle(o) { relleno = 1; }
};

// A transform step: pushes the model-view matrix and multiplies it by the element's matrix.
class TElementoPush : public TElementoObj3D {
public:
    explicit TElementoPush(TObjeto3D* o) : TElementoObj3D(o, 0) {}
    void Pinta(IDCOpenGL& dc) override;
    float matriz[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // column order
    void PonMatriz(const TMatriz4& m) { m.GetFloatsColumnMajor(matriz); }
};

class TElementoPushScale : public TElementoPush {
public:
    explicit TElementoPushScale(TObjeto3D* o) : TElementoPush(o) {}
    void Lee(const DString& valor, DString& error) override;
};

class TElementoPushTrans : public TElementoPush {
public:
    explicit TElementoPushTrans(TObjeto3D* o) : TElementoPush(o) {}
    void Lee(const DString& valor, DString& error) override;
};

class TElementoPushTurn : public TElementoPush {
public:
    explicit TElementoPushTurn(TObjeto3D* o) : TElementoPush(o) {}
    void Lee(const DString& valor, DString& error) override;
};

// Pops one push when one is open at drawing time; nothing otherwise.
class TElementoPop : public TElementoObj3D {
public:
    explicit TElementoPop(TObjeto3D* o) : TElementoObj3D(o, 0) {}
    void Pinta(IDCOpenGL& dc) override;
    void Lee(const DString& valor, DString& error) override;
};
