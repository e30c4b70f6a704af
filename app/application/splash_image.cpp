// The splash image and its fitting (see splash_image.h).
#include "app/application/splash_image.h"

#include <cmath>
#include <cstdlib>

#include "app/application/sarvik_app.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "base/vectors.h"
#include "base/file_name.h"
#include "base/program_log.h"
#include "graphics/dib.h"
#include "graphics/image_format.h"

// Sizes a splash image to a page and gives it to an image box as background. CargaImagenSplash
// loads the file and reports the image's size, and AjustaCajaSplash passes that size back through
// AjustaImagenSplash whenever the page changes size. The bitmap belongs to the caller's holder,
// while the box's backgrounds keep only a raw pointer to it.
bool AjustaImagenSplash(float imageWidth, float imageHeight, int width, int height, float scale, TAjusteImagen& out) {
    if (imageWidth <= 0 || imageHeight <= 0 || width <= 0 || height <= 0) return false;
    const double r = double(imageWidth) / imageHeight;
    const double p = double(width) / height;
    double w = width, h = height;
    // Page 400 x 800 has shape 0.5 and image 200 x 100 has shape 2, so the width stays 400 and the
    // height becomes 400 * 100 / 200 = 200.
    if (p < r) {
        h = double(width) * imageHeight / imageWidth;
    } else if (p > r) {
        w = double(height) * imageWidth / imageHeight;
    }
    out.ancho = int32_t(w * scale);
    out.alto = int32_t(h * scale);
    return true;
}

TPDAUIEngineElement* BuscaElemento(TPDAUIEngineElementPage& page, const char* id) {
    VectorP<TPDAUIEngineElement> todos(20, 20, false);
    page.CollectDescendants(todos, false);
    for (int i = 0; i < todos.Count(); ++i)
        if (todos[i]->id == id) return todos[i];
    return nullptr;
}

void CargaImagenSplash(TSarvikApp& app, TPDAUIEngineElement* box, std::unique_ptr<TDibIG>& holder, float& width,
                       float& height) {
    width = height = 0;
    if (!box || !box->background[kStateNormal].image.IsEmpty()) return;
    const DString file = app.GetSplashImageFile();
    if (file.IsEmpty()) return;
    auto bitmap = std::make_unique<TDibIGformat>();
    DString error;
    if (!bitmap->Lee(TStringNomFitx(file.c_str()), error) || bitmap->Width() <= 0 || bitmap->Height() == 0) {
        DString line("Splash image not shown: ");
        line << file << ": " << error;
        RegistraComun(line.c_str(), true);
        return;
    }
    // The three states share one bitmap; moving the unique_ptr into holder afterwards leaves its
    // address unchanged.
    for (int state : {int(kStateNormal), int(kStateHover), int(kStateDisabled)}) {
        TPDAUIEngineBackground& b = box->background[state];
        b.kind = kBackgroundStretched;
        b.image = file;
        b.bitmap = bitmap.get();
    }
    width = float(bitmap->Width());
    // A negative bitmap height passes the check above, so its sign is dropped before the shape is
    // computed.
    height = std::fabs(float(bitmap->Height()));
    holder = std::move(bitmap);
}

void AjustaCajaSplash(TPDAUIEngineElementPage& page, TPDAUIEngineElement* box, float imageWidth, float imageHeight,
                      int width, int height) {
    // A box with its own image got size 0 from CargaImagenSplash, so the fitting below refuses it
    // and its limits stay as they were.
    if (!box || !page.engine || box->background[kStateNormal].image.IsEmpty() || height <= 0) return;
    TAjusteImagen a;
    if (!AjustaImagenSplash(imageWidth, imageHeight, width, height, page.engine->skin.scale, a)) return;
    box->minimumWidth = box->maximumWidth = a.ancho;
    box->minimumHeight = box->maximumHeight = a.alto;
    // Layout steps recompute the pixel limits from the written values, so both must hold the
    // fitted size.
    box->minimumWidthWritten = box->maximumWidthWritten = a.ancho;
    box->minimumHeightWritten = box->maximumHeightWritten = a.alto;
}

void PonTexto(TPDAUIEngineElement* element, const DString& text, bool show) {
    if (!element) return;
    element->SetAttribute("label", text.c_str());
    if (show) element->visible = 1;
}
