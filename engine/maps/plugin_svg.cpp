// The SVG plug-in over librsvg, rendered with cairo at the size the options ask ("/x=" width, "/y="
// height; without them the document's own size). Every "#FF00FF" of the text becomes the colour of
// "/color=" first, so that one symbol takes the colour it is painted in. The result is a 32-bit
// bitmap, blue first, alpha last, not premultiplied.
//
// The document is given to librsvg as bytes without a base address, so it cannot reach any other file
// (images, style sheets, included documents): such references draw nothing. librsvg's own limits on
// the XML stay on.
//
// librsvg, cairo and glib (with the XML, text and image libraries beneath them) are loaded by the first
// SVG read (on_demand_library.h), not at start-up; without them an SVG is refused with the loader's reason.
#include <cstdlib>
#include <cstring>
#include <string>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "base/dstring.h"
#include "graphics/dib.h"
#include "graphics/image_options.h"
#include "maps/image_plugins.h"
#include "platform/on_demand_library.h"

namespace {

// The librsvg, cairo and glib functions the plug-in calls, bound once from librsvg (cairo and glib are
// its dependencies, so its handle finds them).
struct Rsvg {
    decltype(&rsvg_handle_new_from_data) new_from_data = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsic_size = nullptr;
    decltype(&rsvg_handle_render_document) render_document = nullptr;
    decltype(&g_object_unref) object_unref = nullptr;
    decltype(&g_error_free) error_free = nullptr;
    decltype(&cairo_image_surface_create) surface_create = nullptr;
    decltype(&cairo_surface_status) surface_status = nullptr;
    decltype(&cairo_surface_flush) surface_flush = nullptr;
    decltype(&cairo_surface_destroy) surface_destroy = nullptr;
    decltype(&cairo_image_surface_get_data) surface_data = nullptr;
    decltype(&cairo_image_surface_get_stride) surface_stride = nullptr;
    decltype(&cairo_create) create = nullptr;
    decltype(&cairo_destroy) destroy = nullptr;
    bool ok = false;
    std::string error;
};

const Rsvg& RsvgApi() {
    static const Rsvg api = [] {
        static orvan_platform::OnDemandLibrary lib("librsvg-2.so.2");
        Rsvg r;
        r.ok = lib.Load() && lib.Bind(r.new_from_data, "rsvg_handle_new_from_data") &&
               lib.Bind(r.intrinsic_size, "rsvg_handle_get_intrinsic_size_in_pixels") &&
               lib.Bind(r.render_document, "rsvg_handle_render_document") &&
               lib.Bind(r.object_unref, "g_object_unref") && lib.Bind(r.error_free, "g_error_free") &&
               lib.Bind(r.surface_create, "cairo_image_surface_create") &&
               lib.Bind(r.surface_status, "cairo_surface_status") && lib.Bind(r.surface_flush, "cairo_surface_flush") &&
               lib.Bind(r.surface_destroy, "cairo_surface_destroy") &&
               lib.Bind(r.surface_data, "cairo_image_surface_get_data") &&
               lib.Bind(r.surface_stride, "cairo_image_surface_get_stride") && lib.Bind(r.create, "cairo_create") &&
               lib.Bind(r.destroy, "cairo_destroy");
        if (!r.ok) r.error = lib.Error();
        return r;
    }();
    return api;
}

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
    const Rsvg& api = RsvgApi();
    if (!api.ok) {
        error = "SVG error: ";
        error << api.error.c_str();
        return nullptr;
    }
    std::string text(reinterpret_cast<const char*>(data), length);
    const DString color = ColorOpcionImagen(options);
    for (size_t at = text.find(kColorPlantilla); at != std::string::npos; at = text.find(kColorPlantilla, at))
        text.replace(at, kLongColor, color.c_str(), kLongColor);
    GError* gerror = nullptr;
    RsvgHandle* h = api.new_from_data(reinterpret_cast<const guint8*>(text.data()), gsize(text.size()), &gerror);
    if (!h) {
        error = "SVG error: ";
        error << (gerror && gerror->message ? gerror->message : "unreadable document");
        if (gerror) api.error_free(gerror);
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
    if (!RsvgApi().intrinsic_size(h, &dw, &dh) || !(dw >= 1) || !(dh >= 1)) dw = dh = kLadoPorDefecto;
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
        RsvgApi().object_unref(h);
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
        const Rsvg& api = RsvgApi();
        int w = 0, hgt = 0;
        Tamanyo(h, options, w, hgt);
        bool ok = w >= 1 && hgt >= 1 && w <= kLadoMaxPluginSvg && hgt <= kLadoMaxPluginSvg;
        if (!ok) error = "SVG image size out of range";
        cairo_surface_t* surface = ok ? api.surface_create(CAIRO_FORMAT_ARGB32, w, hgt) : nullptr;
        if (ok && api.surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            error = "Not enough memory to render the SVG image";
            ok = false;
        }
        if (ok) {
            cairo_t* cr = api.create(surface);
            RsvgRectangle viewport = {0, 0, double(w), double(hgt)};
            GError* gerror = nullptr;
            ok = api.render_document(h, cr, &viewport, &gerror);
            if (!ok) {
                error = "SVG error: ";
                error << (gerror && gerror->message ? gerror->message : "cannot render");
            }
            if (gerror) api.error_free(gerror);
            api.destroy(cr);
        }
        if (ok) ok = Copia(surface, w, hgt, target, error);
        if (surface) api.surface_destroy(surface);
        api.object_unref(h);
        if (!ok) target.Deletea();
        return ok;
    }

private:
    // cairo's ARGB32 is blue, green, red, alpha in memory, premultiplied: undone with rounding.
    static bool Copia(cairo_surface_t* surface, int w, int h, TDibIG& target, DString& error) {
        const Rsvg& api = RsvgApi();
        api.surface_flush(surface);
        if (!target.Crea(w, -h, 32, TDibIG::kOrdenBGR)) {
            error = "Not enough memory to render the SVG image";
            return false;
        }
        const uint8_t* src = api.surface_data(surface);
        const int srcStride = api.surface_stride(surface);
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
