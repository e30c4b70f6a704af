// The splash image as the splash page and the about page show it: loaded into the image box's
// background when the skin gives the box none, and the box fitted to the page by the image's shape. UI
// thread.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"

class TDibIG;
class TPDAUIEngineElement;
class TPDAUIEngineElementPage;
class TSarvikApp;

// The box size for an image of imageWidth x imageHeight on a page of width x height: the page's width when
// the page is narrower in shape than the image, its height when wider, the whole page when the shapes are
// equal; each side then multiplied by scale and truncated. False (nothing changed) for an empty image or
// page.
struct TAjusteImagen {
    int32_t ancho = 0;
    int32_t alto = 0;
};
bool AjustaImagenSplash(float imageWidth, float imageHeight, int width, int height, float scale, TAjusteImagen& out);

// The element of that id in the page's tree, or null.
TPDAUIEngineElement* BuscaElemento(TPDAUIEngineElementPage& page, const char* id);

// Puts the splash image (a file of the program folder, outside the skin: read here and kept in holder,
// which must outlive the box) into the box's normal, hover and disabled backgrounds when the box has no
// image background of its own; the image's size goes to width and height (0 when nothing loaded, also
// for a file that does not read as an image).
void CargaImagenSplash(TSarvikApp& app, TPDAUIEngineElement* box, std::unique_ptr<TDibIG>& holder, float& width,
                       float& height);
// Fits the box (its minimum and maximum sizes) to the page's new size.
void AjustaCajaSplash(TPDAUIEngineElementPage& page, TPDAUIEngineElement* box, float imageWidth, float imageHeight,
                      int width, int height);
// Sets an element's label and shows it, when the element exists.
void PonTexto(TPDAUIEngineElement* element, const DString& text, bool show = true);
