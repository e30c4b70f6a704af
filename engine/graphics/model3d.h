// TObjeto3D, a small 3D model (solids, lines, meshes and transform steps) that the 3D map view draws at
// one point through the OpenGL context: the live-position icon and the models named by vector-map
// objects. The family is split along its seams:
//   model3d.h / model3d.cpp                 the model, its textures, the light of model faces, drawing;
//   model3d_elements.h / .cpp               the fixed solids, lines, circles and transform steps;
//   model3d_meshes.h / .cpp                 extrusion and revolution quad meshes;
//   model3d_3di.cpp                         the 3DI text reader (the system's own model format);
//   model3d_vrml.cpp                        the VRML 97 subset reader and the KML stub.
//
// A model is built empty, filled once by Lee and drawn any number of times on the thread that owns the
// OpenGL context; there is no locking. Its owner (the live-position object, the vector-map painter)
// holds it by value or unique_ptr. Faces are shaded on the CPU with LuzModelos3D; OpenGL lighting is
// never enabled.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "graphics/color.h"
#include "graphics/idc_opengl.h"
#include "graphics/light3d.h"
#include "graphics/vector_math.h"

class TDibIGformat;
class TFicheroZVK;
class TObjeto3D;

// Thrown by element and value readers with an English message; the file readers catch it.
class TXErrorObjeto3D {
public:
    explicit TXErrorObjeto3D(const char* texto) : mensaje(texto) {}
    DString mensaje;
};

// The light of model faces, built once at start-up (ambient 0.7, diffuse 0.7, azimuth 0.3 rad,
// elevation 0.2 rad) and only read afterwards.
const TLuz3D& LuzModelos3D();

// One 3DI macro: every whole-word occurrence of nombre in later lines becomes valor.
struct TDefine3Di {
    DString nombre;
    DString valor;
};

// A texture of a model: the image is held from reading until its first draw uploads it, then freed.
// Owned by the model's texture list; elements only point at it.
class TTextura3Di {
public:
    TTextura3Di();
    ~TTextura3Di();
    TTextura3Di(const TTextura3Di&) = delete;
    TTextura3Di& operator=(const TTextura3Di&) = delete;

    // Reads the image at path when load is set (each side 32 to 1024 pixels and a power of two);
    // without load the texture is accepted unread. False with the error text.
    bool Lee(const TStringNomFitx& path, DString& error, bool load);
    // Uploads the held image once (images of 8 bits or fewer go up as 24 bits) and frees it.
    void Carga_En_Contexto(IDCOpenGL& dc);
    // A 24-bit image becomes 32 bits per pixel (for textures with alpha).
    void Convierte_32Bits();
    // Width in pixels of the image or, once uploaded, of the texture; 0 when neither is known.
    int Ancho() const;

    TStringNomFitx nombre;
    std::unique_ptr<TDibIGformat> imagen;
    int32_t parametro = -1; // third TEXTURET value; held, not used by drawing
    uint8_t flagHandle = 1; // fourth TEXTURET value, copied into the handle at upload
    TTexturaGL handle;      // its blended flag is the texture's alpha flag
    bool subida = false;    // uploaded (or tried): later draws do not upload again
};

// The model's textures and the current one of a reading.
class TListaTexturas3Di {
public:
    // Finds (by resolved path) or reads the texture named imagen relative to the folder of base and
    // makes it current. On failure the current texture becomes none and the error text says why.
    bool Anyade(const char* imagen, const TStringNomFitx& base, bool alpha, int parametro, uint8_t flagHandle,
                DString& error, bool load);
    TTextura3Di* Actual() const;
    void Vacia();
    int Cuenta() const { return int(lista.size()); }

    int32_t actual = -1;
    std::vector<std::unique_ptr<TTextura3Di>> lista;
};

// Base of every model element. Owned by its model; the texture belongs to the model's list.
class TElementoObj3D {
public:
    TElementoObj3D(TObjeto3D* owner, int nPuntos);
    virtual ~TElementoObj3D();
    TElementoObj3D(const TElementoObj3D&) = delete;
    TElementoObj3D& operator=(const TElementoObj3D&) = delete;

    // Draws the element; the context is current.
    virtual void Pinta(IDCOpenGL& dc) = 0;
    // Reads the value text of the element's 3DI command. Problems are thrown as TXErrorObjeto3D or, for
    // the meshes, appended to the error text (the element is then dropped). The base reads nothing.
    virtual void Lee(const DString& valor, DString& error);

    TObjeto3D* owner;
    std::vector<vector3D> puntos;
    TColorIG color{255, 255, 255};
    int32_t lineWidth = 1;
    int32_t lineaFuente = -1;
    TTextura3Di* textura = nullptr;
};

class TObjeto3D {
public:
    TObjeto3D();
    ~TObjeto3D();
    TObjeto3D(const TObjeto3D&) = delete;
    TObjeto3D& operator=(const TObjeto3D&) = delete;

    // Reads the file by its extension: "3di", "wrl" or "kml" (any case); any other gives
    // "Format unknown: " and the name. The 3DI and VRML readers empty the model first.
    bool Lee(const TStringNomFitx& fichero, DString& error);
    // The 3DI reader (model3d_3di.cpp).
    bool Lee_3DI(const TStringNomFitx& fichero, DString& error);
    bool Lee_3DI_Fichero(TFicheroZVK& f, DString& error);
    // A "#define " line with exactly one "=" is consumed (true); any other line has the macros replaced.
    // False with error set when the replaced text would pass the line limit.
    bool Procesa_Define(DString& linea, bool& consumida, DString& error);
    // The VRML subset and the KML stub (model3d_vrml.cpp).
    bool Lee_WRL(const TStringNomFitx& fichero, DString& error);
    bool Lee_KML(const TStringNomFitx& fichero, DString& error);

    // Draws the model at posicion: turn a about z, scale b (times the model's), tilt c about x (at most
    // 60 degrees either way, drawn as +60), vertical scale d, side turn e (half its angle, negated,
    // about y). Radians. An exception inside ends the drawing without a report.
    void Draw(const vector3D& posicion, IDCOpenGL& dc, float a, float b, float c, float d, float e);
    // Draws the elements and pops whatever pushes they left open.
    void PintaElementos(IDCOpenGL& dc);

    // Empties elements, textures and defines and resets what a reading sets.
    void Vacia();
    void Anyade(std::unique_ptr<TElementoObj3D> e) { elementos.push_back(std::move(e)); }
    int NumElementos() const { return int(elementos.size()); }
    TElementoObj3D* Elemento(int i) const { return elementos[size_t(i)].get(); }

    std::vector<std::unique_ptr<TElementoObj3D>> elementos;
    vector3D origen{0, 0, 0};
    double escala = 1.0;
    uint8_t xOrientationView = 0;
    uint8_t zOrientationView = 0;
    uint8_t solido = 1;
    uint8_t cargaTexturas = 1;
    double puntoEntrada[2] = {0.0, 0.0};
    vector3D traslacion{0, 0, 0};
    TStringNomFitx nombreFichero;
    int32_t pushDepth = 0;
    std::vector<TDefine3Di> defines;
    TListaTexturas3Di texturas;
    uint8_t texturaAlpha = 0;

private:
    struct TLectorVRML;
    friend struct TLectorVRML;
};
