// The 3D model: reader dispatch, textures, the light of model faces and drawing (see model3d.h).
#include "graphics/model3d.h"

#include <cmath>

#include "graphics/image_format.h"

namespace {

constexpr GLenum kModelView = 0x1700; // GL_MODELVIEW
constexpr double kGradosPorRadian = 180.0 / kPi;
// The side turn is drawn as half its angle, negated: -28.64788975654116 degrees per radian.
constexpr double kGradosGiroLateral = -90.0 / kPi;
constexpr double kInclinacionMaxima = 60.0; // degrees; steeper tilts either way are drawn at +60

// Sides a texture image may have: 2^n from 32 to 1024 pixels.
bool LadoTexturaValido(int n) {
    // A power of two has a single set bit, so n & (n - 1) clears it to 0: 128 & 127 is 0 and
    // passes, while 96 & 95 is 64 and is refused.
    return n >= 32 && n <= 1024 && (n & (n - 1)) == 0;
}

} // namespace

const TLuz3D& LuzModelos3D() {
    // Built on the first call and shared from then on. The direction comes from two angles and has
    // unit length, since the squares of its three components add up to 1.
    static const TLuz3D luz(0.7, 0.7,
                            vector3D(std::cos(0.3) * std::cos(0.2), std::sin(0.3) * std::cos(0.2), std::sin(0.2)));
    return luz;
}

// ---- Textures -------------------------------------------------------------------------------------

TTextura3Di::TTextura3Di() = default;

TTextura3Di::~TTextura3Di() {
    // The model keeps no context: the name is deleted at the context's next frame start.
    if (handle.name != 0) IDCOpenGL::QueueTextureDelete(handle.name);
}

// The name is stored before anything can fail or be skipped, because the texture list recognises
// repeated textures by it. The image stays in a local until it passes the size test, so a refused
// one never reaches imagen.
bool TTextura3Di::Lee(const TStringNomFitx& path, DString& error, bool load) {
    nombre = path;
    if (!load) return true;
    auto img = std::make_unique<TDibIGformat>();
    if (!img->Lee(path, error)) return false;
    // A DIB height can be negative when its rows run from the top down, so its magnitude is
    // tested.
    if (!LadoTexturaValido(img->Width()) || !LadoTexturaValido(std::abs(img->Height()))) {
        error = "Texture images must measure 2^n x 2^m:  example 128x128, 256x1024, etc..";
        return false;
    }
    imagen = std::move(img);
    return true;
}

void TTextura3Di::Convierte_32Bits() {
    if (imagen && imagen->Bits_Per_Pixel() == 24) imagen->ConvertDIB_Bits(32, kFormato565);
}

int TTextura3Di::Ancho() const {
    // The upload frees the image, so from then on the width comes from the handle.
    if (imagen) return imagen->Width();
    return handle.width;
}

void TTextura3Di::Carga_En_Contexto(IDCOpenGL& dc) {
    if (subida || !imagen) return;
    // Set before the attempt, so an upload that fails is not repeated at every draw.
    subida = true;
    if (imagen->Bits_Per_Pixel() <= 8) imagen->ConvertDIB_Bits(24, kFormato565);
    DString error;
    dc.CreateTexture(*imagen, nullptr, handle, imagen->Bits_Per_Pixel(), error);
    imagen.reset();
    handle.flag = flagHandle != 0;
}

bool TListaTexturas3Di::Anyade(const char* imagen, const TStringNomFitx& base, bool alpha, int parametro,
                               uint8_t flagHandle, DString& error, bool load) {
    TStringNomFitx ruta(imagen);
    ruta.Set_Path_del_Fitx(base);
    for (size_t i = 0; i < lista.size(); ++i)
        if (CDString(lista[i]->nombre.nom_total()) == ruta.nom_total()) {
            // A repeated path shares the texture already held, which keeps the alpha, parametro
            // and flagHandle of the call that added it.
            actual = int32_t(i);
            return true;
        }
    auto t = std::make_unique<TTextura3Di>();
    if (!t->Lee(ruta, error, load)) {
        actual = -1;
        return false;
    }
    t->parametro = parametro;
    t->flagHandle = flagHandle;
    t->handle.blended = alpha;
    // Has to happen while the image is still held; after the upload, or when load was false, there
    // is nothing to convert.
    if (alpha) t->Convierte_32Bits();
    lista.push_back(std::move(t));
    actual = int32_t(lista.size()) - 1;
    return true;
}

TTextura3Di* TListaTexturas3Di::Actual() const {
    if (actual < 0 || actual >= int32_t(lista.size())) return nullptr;
    return lista[size_t(actual)].get();
}

void TListaTexturas3Di::Vacia() {
    lista.clear();
    actual = -1;
}

// ---- Elements -------------------------------------------------------------------------------------

TElementoObj3D::TElementoObj3D(TObjeto3D* o, int nPuntos) : owner(o), puntos(size_t(nPuntos), vector3D(0, 0, 0)) {}

TElementoObj3D::~TElementoObj3D() = default;

void TElementoObj3D::Lee(const DString&, DString&) {}

// ---- The model ------------------------------------------------------------------------------------

TObjeto3D::TObjeto3D() {
    // Only saves early reallocations. Past 100 the vector grows, and the elements stay where they
    // are because it holds pointers to them.
    elementos.reserve(100);
}

TObjeto3D::~TObjeto3D() {
    defines.clear();
    // The textures go before the elements here, so an element's destructor must not use its
    // textura pointer.
    texturas.Vacia();
    elementos.clear();
}

void TObjeto3D::Vacia() {
    // Elements hold plain pointers into the texture list, so they are dropped before the textures.
    elementos.clear();
    texturas.Vacia();
    defines.clear();
    escala = 1.0;
    pushDepth = 0;
}

bool TObjeto3D::Lee(const TStringNomFitx& fichero, DString& error) {
    if (fichero.es_extension("3di")) return Lee_3DI(fichero, error);
    if (fichero.es_extension("wrl")) return Lee_WRL(fichero, error);
    if (fichero.es_extension("kml")) return Lee_KML(fichero, error);
    error = "Format unknown: ";
    error << fichero.nom_total();
    return false;
}

// OpenGL applies the last call to a vertex first: subtract origen, tilt, side turn, turn about z,
// scale, then move to p. Scaling after the turns makes d stretch the map's vertical, not the
// model's own axis. With b = 2, escala = 0.5 and d = 3, x and y scale by 1 and z by 3.
void TObjeto3D::Draw(const vector3D& p, IDCOpenGL& dc, float a, float b, float c, float d, float e) {
    const TFuncionesOpenGL* gl = dc.Tabla();
    if (!gl) return;
    // The context's light is replaced only while the model draws. The catch below swallows
    // exceptions, so the line that puts it back runs after a failure too.
    const TLuz3D luzContexto = dc.light;
    dc.light = LuzModelos3D();
    try {
        const float s = float(b * escala);
        gl->glMatrixMode(kModelView);
        gl->glPushMatrix();
        gl->glTranslatef(float(p.x), float(p.y), float(p.z));
        gl->glScalef(s, s, s * d);
        gl->glRotatef(float(a * kGradosPorRadian), 0, 0, 1);
        gl->glRotatef(float(e * kGradosGiroLateral), 0, 1, 0);
        double t = c * kGradosPorRadian;
        if (std::fabs(t) > kInclinacionMaxima) t = kInclinacionMaxima;
        gl->glRotatef(float(t), 1, 0, 0);
        gl->glTranslatef(float(-origen.x), float(-origen.y), float(-origen.z));
        dc.SetDepthTest(true);
        gl->glDisable(GL_BLEND);
        PintaElementos(dc);
        // Matches the push above only because PintaElementos has already closed the pushes its
        // elements left open.
        gl->glPopMatrix();
    } catch (...) {
        // A drawing that fails ends here, silently: the next frame tries again.
    }
    dc.light = luzContexto;
}

// Needs a context whose function table is not null, which Draw has checked. Elements are drawn in
// list order, so a transform step acts on those after it.
void TObjeto3D::PintaElementos(IDCOpenGL& dc) {
    dc.SetTextureMatrixScale(1, 1);
    pushDepth = 0;
    for (auto& el : elementos)
        el->Pinta(dc);
    const TFuncionesOpenGL* gl = dc.Tabla();
    // One pop for each push still counted, which brings the matrix stack back to its depth on
    // entry.
    for (; pushDepth > 0; --pushDepth)
        gl->glPopMatrix();
    // The loop skips a negative count, so this clears that case as well.
    pushDepth = 0;
}
