// The SVG plug-in over librsvg, rendered with cairo at the size the options ask ("/x=" width, "/y="
// height; without them the document's own size). Every "#FF00FF" of the text becomes the colour of
// "/color=" first, so that one symbol takes the colour it is painted in. The result is a 32-bit
// bitmap, blue first, alpha last, not premultiplied.
//
// The document is given to librsvg as bytes without a base address, so it cannot reach any other file
// (images, style sheets, included documents): such references draw nothing. librsvg's own limits on
// the XML stay on.
#include <cstdlib>
#include <cstring>
#include <string>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "base/dstring.h"
#include "graphics/dib.h"
#include "graphics/image_options.h"
#include "maps/image_plugins.h"

namespace {

constexpr char kColorPlantilla[] = "#FF00FF"; // the colour a vector symbol is drawn in
constexpr int kLongColor = 7;
constexpr int kLadoMaxPluginSvg = 8192;  // largest side rendered
constexpr double kLadoPorDefecto = 32.0; // a document that states no size of its own

// The side an option gives, or -1 (also for a number beyond the largest side).
int Lado(const char* options, const char* key) {
    DString v;
    if (!ValorOpcionImagen(options, key, v, "; \r/")) return -1;
    const long n = std::strtol(v.c_str(), nullptr, 10);
    return n > 0 && n <= kLadoMaxPluginSvg ? int(n) : -1;
}

// Parses the document after the colour replacement; null with the reason in error.
RsvgHandle* Abre(const uint8_t* data, size_t length, const char* options, DString& error) {
    std::string text(reinterpret_cast<const char*>(data), length);
    const DString color = ColorOpcionImagen(options);
    for (size_t at = text.find(kColorPlantilla); at != std::string::npos; at = text.find(kColorPlantilla, at))
        text.replace(at, kLongColor, color.c_str(), kLongColor);
    GError* gerror = nullptr;
    RsvgHandle* h =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), gsize(text.size()), &gerror);
    if (!h) {
        error = "SVG error: ";
        error << (gerror && gerror->message ? gerror->message : "unreadable document");
        if (gerror) g_error_free(gerror);
        return nullptr;
    }
    return h;
}

// The rendering size: the options', else the document's own.
void Tamanyo(RsvgHandle* h, const char* options, int& w, int& hgt) {
    w = Lado(options, "/x=");
    hgt = Lado(options, "/y=");
    if (w > 0 && hgt > 0) return;
    gdouble dw = 0, dh = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &dw, &dh) || !(dw >= 1) || !(dh >= 1)) dw = dh = kLadoPorDefecto;
    // A document may state any size: one beyond the largest side is refused by the caller.
    w = dw <= kLadoMaxPluginSvg ? int(dw + 0.5) : kLadoMaxPluginSvg + 1;
    hgt = dh <= kLadoMaxPluginSvg ? int(dh + 0.5) : kLadoMaxPluginSvg + 1;
}

class TPlugInSvg : public TPlugInImagen {
public:
    const char* Nombre() const override { return "SVG"; }

    bool AceptaExtension(const char* ext) const override {
        return TStringNomFitx(DString("x.") << ext).es_extension("svg");
    }

    bool LeeCabecera(const uint8_t* data, size_t length, const char* options, TInfoImagen& info,
                     DString& error) override {
        RsvgHandle* h = Abre(data, length, options, error);
        if (!h) return false;
        int w = 0, hgt = 0;
        Tamanyo(h, options, w, hgt);
        g_object_unref(h);
        if (w < 1 || hgt < 1 || w > kLadoMaxPluginSvg || hgt > kLadoMaxPluginSvg) {
            error = "SVG image size out of range";
            return false;
        }
        info.ancho = w;
        info.alto = -hgt;
        info.bits = 32;
        return true;
    }

    bool Lee(const uint8_t* data, size_t length, const char* options, TDibIG& target, DString& error,
             TMonitorProc*) override {
        RsvgHandle* h = Abre(data, length, options, error);
        if (!h) return false;
        int w = 0, hgt = 0;
        Tamanyo(h, options, w, hgt);
        bool ok = w >= 1 && hgt >= 1 && w <= kLadoMaxPluginSvg && hgt <= kLadoMaxPluginSvg;
        if (!ok) error = "SVG image size out of range";
        cairo_surface_t* surface = ok ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, hgt) : nullptr;
        if (ok && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            error = "Not enough memory to render the SVG image";
            ok = false;
        }
        if (ok) {
            cairo_t* cr = cairo_create(surface);
            RsvgRectangle viewport = {0, 0, double(w), double(hgt)};
            GError* gerror = nullptr;
            ok = rsvg_handle_render_document(h, cr, &viewport, &gerror);
            if (!ok) {
                error = "SVG error: ";
                error << (gerror && gerror->message ? gerror->message : "cannot render");
            }
            if (gerror) g_error_free(gerror);
            cairo_destroy(cr);
        }
        if (ok) ok = Copia(surface, w, hgt, target, error);
        if (surface) cairo_surface_destroy(surface);
        g_object_unref(h);
        if (!ok) target.Deletea();
        return ok;
    }

private:
    // cairo's ARGB32 is blue, green, red, alpha in memory, premultiplied: undone with rounding.
    static bool Copia(cairo_surface_t* surface, int w, int h, TDibIG& target, DString& error) {
        cairo_surface_flush(surface);
        if (!target.Crea(w, -h, 32, TDibIG::kOrdenBGR)) {
            error = "Not enough memory to render the SVG image";
            return false;
        }
        const uint8_t* src = cairo_image_surface_get_data(surface);
        const int srcStride = cairo_image_surface_get_stride(surface);
        const int dstStride = TDibIG::ScanBytes(w, 32);
        uint8_t* dst = target.GetBits();
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = src + size_t(y) * size_t(srcStride);
            uint8_t* d = dst + size_t(y) * size_t(dstStride);
            for (int x = 0; x < w; ++x, s += 4, d += 4) {
                const unsigned a = s[3];
                if (a == 0) {
                    d[0] = d[1] = d[2] = d[3] = 0;
                } else {
                    for (int k = 0; k < 3; ++k)
                        d[k] = uint8_t((s[k] * 255u + a / 2) / a);
                    d[3] = uint8_t(a);
                }
            }
        }
        return true;
    }
};

} // namespace

std::unique_ptr<TPlugInImagen> NuevoPlugInSvg() {
    return std::make_unique<TPlugInSvg>();
}
