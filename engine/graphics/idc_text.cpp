// The drawing context's fonts, stock fonts, the program's font renderer and text (see idc.h). Text goes
// to the program's renderer when one is installed and the context uses it, otherwise to the device
// (platform/device_text.h); with the 3D context active and no renderer nothing is drawn.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "base/dustring.h"
#include "base/vectors.h"
#include "graphics/gdi_objects.h"
#include "graphics/idc.h"
#include "platform/device_text.h"
#include "platform/font_faces.h"

namespace {

// A stock font: the font and what it was asked for.
class TFontIGStock : public TFontIG {
public:
    DString face;
    int32_t height = 0;
    bool bold = false;
};

// The stock-font list (identifier = index + 10), made on first use and freed by IDC::DeleteGlobals.
VectorP<TFontIGStock>*& ListaStock() {
    static VectorP<TFontIGStock>* lista = nullptr;
    return lista;
}

VectorP<TFontIGStock>& Stock() {
    VectorP<TFontIGStock>*& lista = ListaStock();
    if (!lista) lista = new VectorP<TFontIGStock>(10, 10, true);
    return *lista;
}

// The built-in stock fonts 1-3: face, height, bold and scale factor.
struct TFuenteFija {
    int32_t height;
    bool bold;
    float scale;
};
constexpr TFuenteFija kDatosFijas[IDC::kFuentesFijas] = {{11, false, 0.0f}, {11, false, 0.5f}, {14, true, 1.0f}};
const char kCaraFija[] = "Arial";

TFontIG& FuenteFija(int i) {
    static TFontIG fuentes[IDC::kFuentesFijas];
    return fuentes[i];
}

// Height of the character-size tables and the face they are measured in.
constexpr int kTabla14 = 14;
constexpr int kTabla28 = 28;
const char kCaraTablas[] = "arial";
std::mutex cerrojoTablas;

// The bytes of a text up to length (below 0: all), never past its terminator.
int LongitudTexto(const char* text, int length) {
    if (!text) return 0;
    if (length < 0) return int(std::strlen(text));
    int n = 0;
    while (n < length && text[n])
        ++n;
    return n;
}

// A face name from the description's 32 units, terminated or not.
DString CaraDe(const LOGFONTW& lf) {
    char16_t cara[kLfFaceSize + 1] = {};
    std::memcpy(cara, lf.lfFaceName, sizeof lf.lfFaceName);
    return DString(cara);
}

// The device fonts of the contexts' SetFont by description: made once per description and shared by
// every context of the process, since making one (resolving the face and sizing it) costs far more
// than drawing a label with it. A font is in use from Toma to Suelta (while a context has it selected
// into a device) and is never freed then; unused fonts stay for reuse, at most kMaximo of them, the
// least recently used freed first. Made on first use, emptied by IDC::DeleteGlobals; any thread.
class CacheFuentes {
public:
    static constexpr size_t kMaximo = 32;

    // The font of the description at that pixel height, now in use; null when none can be made.
    orvan_platform::Font* Toma(const LOGFONTW& lf, int32_t height) {
        std::string cara = NombreFuenteUTF8(lf);
        std::lock_guard<std::mutex> g(cerrojo);
        RetiraSiCambioElSistema();
        for (Entrada& e : entradas)
            if (!e.retirada && e.height == height && e.weight == lf.lfWeight && e.italic == (lf.lfItalic != 0) &&
                e.underline == (lf.lfUnderline != 0) && e.face == cara) {
                ++e.usos;
                e.ultimo = ++reloj;
                return e.font;
            }
        orvan_platform::Font* f = CreaFuenteDispositivo(lf, height);
        if (!f) return nullptr;
        entradas.push_back(
            Entrada{std::move(cara), height, lf.lfWeight, lf.lfItalic != 0, lf.lfUnderline != 0, f, 1, ++reloj, false});
        Recorta();
        return f;
    }

    // The end of a use of a font Toma gave (null and unknown fonts are ignored).
    void Suelta(orvan_platform::Font* font) {
        if (!font) return;
        std::lock_guard<std::mutex> g(cerrojo);
        for (Entrada& e : entradas)
            if (e.font == font && e.usos > 0) {
                --e.usos;
                break;
            }
        Recorta();
    }

    // Frees every font; those in use are freed at the end of their last use.
    void Vacia() {
        std::lock_guard<std::mutex> g(cerrojo);
        RetiraTodas();
    }

private:
    // A font and the description it was made from (what the device font's making takes).
    struct Entrada {
        std::string face;
        int32_t height;
        int32_t weight;
        bool italic;
        bool underline;
        orvan_platform::Font* font;
        int usos;
        uint64_t ultimo;
        bool retirada; // no longer found; freed once unused
    };

    void RetiraTodas() {
        for (Entrada& e : entradas)
            e.retirada = true;
        Recorta();
    }

    // Installed or removed font files may resolve a face to another file: the fonts made before are not
    // reused.
    void RetiraSiCambioElSistema() {
        const uint64_t generacion = orvan_platform::FontSetGeneration();
        if (generacion == generacionVista) return;
        generacionVista = generacion;
        RetiraTodas();
    }

    // Frees the retired unused fonts and, beyond kMaximo, the least recently used unused ones.
    void Recorta() {
        size_t vivas = 0;
        for (auto it = entradas.begin(); it != entradas.end();) {
            if (it->retirada && it->usos == 0) {
                BorraFuenteDispositivo(it->font);
                it = entradas.erase(it);
            } else {
                vivas += it->retirada ? 0 : 1;
                ++it;
            }
        }
        while (vivas > kMaximo) {
            auto viejo = entradas.end();
            for (auto it = entradas.begin(); it != entradas.end(); ++it)
                if (!it->retirada && it->usos == 0 && (viejo == entradas.end() || it->ultimo < viejo->ultimo))
                    viejo = it;
            if (viejo == entradas.end()) return; // all in use: freed as they are let go
            BorraFuenteDispositivo(viejo->font);
            entradas.erase(viejo);
            --vivas;
        }
    }

    std::mutex cerrojo;
    std::vector<Entrada> entradas;
    uint64_t reloj = 0;
    uint64_t generacionVista = orvan_platform::FontSetGeneration();
};

// Never destroyed: contexts still alive while the process ends let their fonts go into it.
CacheFuentes& Cache() {
    static CacheFuentes* cache = new CacheFuentes;
    return *cache;
}

} // namespace

IDC::TFontCallbacks IDC::font_callbacks;
TSizeIG IDC::defaultFontCharSizesArial14px[IDC::kTamTablaCaracteres] = {};
TSizeIG IDC::defaultFontCharSizesArial28px[IDC::kTamTablaCaracteres] = {};

// ---- Fonts ---------------------------------------------------------------------------------------------

bool IDC::UsaRenderizador() const {
    return use_font_callbacks && font_callbacks.draw;
}

void IDC::SeleccionaFuente(orvan_platform::Font* font) {
    if (!hdc || !font) return;
    orvan_platform::Font* anterior = orvan_platform::SelectFont(hdc, font);
    if (!font_sel) {
        font_prev = anterior;
        font_dc = hdc;
    }
    font_sel = font;
}

void IDC::RestoreFont() {
    // The device gets back its own font only when the context's is still the one selected there.
    if (font_sel && font_dc && orvan_platform::SelectedFont(font_dc) == font_sel)
        orvan_platform::SelectFont(font_dc, font_prev);
    font_sel = nullptr;
    font_prev = nullptr;
    font_dc = nullptr;
    Cache().Suelta(font_own);
    font_own = nullptr;
}

void IDC::SetFont(TFontIG& font) {
    font_height = std::abs(int32_t(float(font.lf.lfHeight) * GetFontScreenScale()));
    font_face = CaraDe(font.lf);
    bold = font.lf.lfWeight != 0;
    if (use_font_callbacks && font_callbacks.select) {
        font_callbacks.select(font_callbacks.user, 1, font_face.c_str(), font_height, bold, text_angle,
                              font.lf.lfUnderline != 0);
        return;
    }
    font.Prepare(screen_scale);
    if (font.device_font && font.device_font == font_sel) return;
    RestoreFont();
    SeleccionaFuente(font.device_font);
}

void IDC::SetFont(const LOGFONTW& lf, bool) {
    font_height = lf.lfHeight;
    font_face = CaraDe(lf);
    text_angle = lf.lfOrientation == 900 ? -90 : 0;
    bold = lf.lfWeight != 0;
    if (use_font_callbacks && font_callbacks.select) {
        font_callbacks.select(font_callbacks.user, 1, font_face.c_str(), font_height, bold, text_angle,
                              lf.lfUnderline != 0);
        return;
    }
    if (!hdc) {
        // Nothing to select into; the font would not be kept.
        RestoreFont();
        return;
    }
    orvan_platform::Font* f = Cache().Toma(lf, lf.lfHeight);
    if (!f) return;
    // Taken before the current one is let go, so that selecting the same font again never frees it.
    RestoreFont();
    font_own = f;
    SeleccionaFuente(f);
}

void IDC::SetFont(const char* face, int height, int, int, int, int weight, bool italic, bool underline, float angle) {
    if (use_font_callbacks && font_callbacks.select) {
        bold = weight != 0;
        font_height = height;
        text_angle = int32_t(angle);
        font_face = face ? face : "";
        font_callbacks.select(font_callbacks.user, 1, font_face.c_str(), height, weight == kFwBold, text_angle,
                              underline);
        return;
    }
    LOGFONTW lf;
    TFontIG cara;
    cara.Create(face && *face ? face : "Arial", height, 0.0f, false, 1.0f, false);
    lf = cara.lf;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfUnderline = underline ? 1 : 0;
    SetFont(lf, false);
    text_angle = int32_t(angle);
}

void IDC::SetFontStock(int id) {
    VectorP<TFontIGStock>& lista = Stock();
    const int i = id - kPrimeraFuenteStock;
    if (i >= 0 && lista.Existe(i) && lista[i]) {
        SetFont(*lista[i]);
        return;
    }
    if (id < 1 || id > kFuentesFijas) return;
    TFontIG& f = FuenteFija(id - 1);
    if (f.lf.lfFaceName[0] == 0) {
        const TFuenteFija& d = kDatosFijas[id - 1];
        f.Create(kCaraFija, d.height, float(int(screen_scale)), d.bold, d.scale, false);
    }
    SetFont(f);
}

int IDC::CreateStockFont(const char* face, int height, float screenSize, bool bold, float scale) {
    VectorP<TFontIGStock>& lista = Stock();
    const int pantalla = std::max(int(screenSize), 1);
    const char* cara = face ? face : "";
    for (int i = 0; i < lista.Count(); ++i) {
        const TFontIGStock* s = lista.Existe(i) ? lista[i] : nullptr;
        if (s && s->height == height && std::max(s->screen_size, 1) == pantalla && s->bold == bold &&
            std::strcmp(s->face.c_str(), cara) == 0)
            return i + kPrimeraFuenteStock;
    }
    auto* s = new TFontIGStock;
    s->face = cara;
    s->height = height;
    s->bold = bold;
    s->Create(cara, height, screenSize, bold, scale, false);
    return lista.Inserta(s) + kPrimeraFuenteStock;
}

TFontIG* IDC::GetStockFont(int id) {
    VectorP<TFontIGStock>& lista = Stock();
    const int i = id - kPrimeraFuenteStock;
    return i >= 0 && lista.Existe(i) ? lista[i] : nullptr;
}

int IDC::DebugNumberStockFonts() {
    return Stock().Count();
}

void IDC::BorraFuentesStock() {
    VectorP<TFontIGStock>*& lista = ListaStock();
    delete lista;
    lista = nullptr;
    Cache().Vacia();
}

void IDC::SetFontFunctionCallbacks(TFuncFontDraw draw, TFuncFontMeasure measure, TFuncFontSelect select,
                                   TFuncFontCharBitmap bitmap, void* user) {
    font_callbacks = TFontCallbacks{draw, measure, select, bitmap, user};
}

void IDC::RestoreAll() {
    RestorePen();
    RestoreBrush();
    RestoreFont();
    ClearLabels();
}

// ---- Text ----------------------------------------------------------------------------------------------

TSizeIG IDC::GetTextExtent(const char* text, int length, int codepage) {
    const int n = LongitudTexto(text, length);
    if (use_font_callbacks && font_callbacks.measure) {
        TSizeIG s = font_callbacks.measure(font_callbacks.user, text, n, font_height, text_angle, bold);
        if (s.cx >= 0) return s;
    }
    if (UsandoIDC3D()) return TSizeIG(100, 16);
    DUString w(text, n, codepage);
    int32_t cx = 0, cy = 0;
    if (!orvan_platform::GetTextExtentPoint(hdc, w.c_str(), -1, cx, cy)) return TSizeIG(0, 0);
    return TSizeIG(cx, cy);
}

TSizeIG IDC::GetTextExtentFast(const char* text, int a, int b, float c) {
    {
        std::lock_guard<std::mutex> g(cerrojoTablas);
        if (defaultFontCharSizesArial14px[0].cx == 0) {
            IDC pantalla;
            pantalla.Set_hDC(orvan_platform::GetDC());
            pantalla.RestoreAll();
            const struct {
                int altura;
                TSizeIG* tabla;
            } tablas[] = {{kTabla14, defaultFontCharSizesArial14px}, {kTabla28, defaultFontCharSizesArial28px}};
            for (const auto& t : tablas) {
                pantalla.SetFont(kCaraTablas, int(float(t.altura) * c));
                for (int ch = 0; ch < kTamTablaCaracteres; ++ch) {
                    const char uno[2] = {char(ch), 0};
                    t.tabla[ch] = pantalla.GetTextExtent(uno, 1, CP_SYSTEM_ANSI);
                }
                t.tabla[0].cx = int32_t(float(t.altura) * c);
            }
            pantalla.Cerrar();
        }
    }
    TSizeIG r(0, 0);
    if (!text) return r;
    const int e = (a - kTabla28) * 100 / kTabla14 + 100;
    const float fe = float(e);
    const float alto = float(a) * c;
    int64_t linea = 0, ancho = 0;
    float encima = 0.0f, maxAlto = 0.0f;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '\n') {
            linea = 0;
            encima += alto + c;
            maxAlto = std::max(maxAlto, encima + alto);
            continue;
        }
        // The tables hold characters 0-254: byte 255 takes the size of 254.
        const int ch = std::min<int>(*p, kTamTablaCaracteres - 1);
        const TSizeIG& s14 = defaultFontCharSizesArial14px[ch];
        const TSizeIG& s28 = defaultFontCharSizesArial28px[ch];
        int64_t v;
        float u = alto;
        if (a <= 13) {
            v = int64_t(a) * s14.cx / kTabla14;
        } else if (a == kTabla14) {
            v = s14.cx;
            u = float(s14.cy);
        } else if (a < kTabla28) {
            v = int64_t((float(s14.cx) * (100.0f - fe) + float(s28.cx) * fe) * 0.01f + 1.0f);
        } else if (a == kTabla28) {
            v = s28.cx;
            u = float(s28.cy);
        } else {
            v = int64_t(a) * s28.cx / kTabla28;
        }
        linea += v;
        if (b > 0 && linea > b) {
            encima += u;
            linea = 0;
        } else {
            ancho = std::max(ancho, linea);
        }
        maxAlto = std::max(maxAlto, encima + u);
    }
    r.cx = int32_t(std::min<int64_t>(ancho, INT32_MAX));
    r.cy = int32_t(std::min(maxAlto, float(INT32_MAX / 2)));
    return r;
}

void IDC::DrawTextA(const char* text, int length, TRectIG& rect, int flags, int codepage) {
    const int n = LongitudTexto(text, length);
    if (n == 0) return;
    if (UsaRenderizador()) {
        DString s;
        s.strncpy(text, n);
        s.Set_codepage(codepage);
        font_callbacks.draw(font_callbacks.user, *this, text_color, bk_opaque ? &bk_color : nullptr, s, rect, flags,
                            font_height, text_angle, length, font_face.c_str(), bold);
        return;
    }
    if (UsandoIDC3D()) return;
    text_align = 0;
    orvan_platform::SetTextAlign(hdc, 0);
    DUString w(text, n, codepage);
    uint32_t f = uint32_t(flags);
    if (f & orvan_platform::kDtBottom) f |= orvan_platform::kDtSingleLine;
    f |= orvan_platform::kDtNoPrefix;
    orvan_platform::TextRect r{rect.left, rect.top, rect.right, rect.bottom};
    orvan_platform::DrawText(hdc, w.c_str(), -1, r, f);
    if (f & orvan_platform::kDtCalcRect) rect = TRectIG(r.left, r.top, r.right, r.bottom);
}

void IDC::DrawTextA(const DString& text, TRectIG& rect, int flags) {
    DrawTextA(text.c_str(), -1, rect, flags, 0);
}

void IDC::TextOut(TRectIG& rect, const DUString& text, int flags) {
    orvan_platform::SetTextAlign(hdc, 0);
    orvan_platform::TextRect r{rect.left, rect.top, rect.right, rect.bottom};
    orvan_platform::DrawText(hdc, text.c_str(), -1, r, uint32_t(flags));
    if (uint32_t(flags) & orvan_platform::kDtCalcRect) rect = TRectIG(r.left, r.top, r.right, r.bottom);
}

bool IDC::ReservaEtiqueta(const TRectIG& rect, const TRectIG* salvo) {
    if (labels.Count() > kMaxEtiquetas) return false;
    for (int i = 0; i < labels.Count(); ++i) {
        if (salvo && *labels[i] == *salvo) continue;
        TRectIG comun;
        if (Interseccion_Rect(*labels[i], rect, comun)) return false;
    }
    TRectIG copia = rect;
    labels.Inserta(&copia);
    return true;
}

void IDC::TomaEtiqueta(const TRectIG& rect) {
    if (labels.Count() > kMaxEtiquetas) return;
    TRectIG copia = rect;
    labels.Inserta(&copia);
}

bool IDC::ReservaEtiquetas(const TRectIG* rects, int n) {
    if (n <= 0) return true;
    if (!rects || labels.Count() + n > kMaxEtiquetas + 1) return false;
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < labels.Count(); ++i) {
            TRectIG comun;
            if (Interseccion_Rect(*labels[i], rects[k], comun)) return false;
        }
    for (int k = 0; k < n; ++k) {
        TRectIG copia = rects[k];
        labels.Inserta(&copia);
    }
    return true;
}

void IDC::TextOutA(int x, int y, const char* text, int codepage) {
    if (!text || !*text) return;
    const TSizeIG s = GetTextExtent(text, -1, codepage);
    auto suma = [](int64_t a, int64_t b) { return int32_t(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); };
    TRectIG etiqueta(x, y, suma(x, s.cx), suma(y, s.cy));
    if (!ReservaEtiqueta(etiqueta)) return;
    if (UsaRenderizador()) {
        TRectIG r = etiqueta;
        const int horizontal = text_align & int(orvan_platform::kTaCenter);
        if (horizontal == int(orvan_platform::kTaCenter))
            r.Desplaza(-(s.cx / 2), 0);
        else if (horizontal == int(orvan_platform::kTaRight))
            r.Desplaza(-s.cx, 0);
        if (text_angle == -90) {
            // The text runs upwards from the point.
            const TRectIG h = r;
            r.top = h.top + h.left - h.right;
            r.bottom = h.top;
            r.right = h.left + h.bottom - h.top;
        }
        DString d(text);
        d.Set_codepage(codepage);
        if (font_callbacks.draw(font_callbacks.user, *this, text_color, bk_opaque ? &bk_color : nullptr, d, r, 0,
                                font_height, text_angle, -1, font_face.c_str(), bold))
            return;
    }
    if (UsandoIDC3D()) return;
    DUString w(text, -1, codepage);
    orvan_platform::ExtTextOut(hdc, x, y, w.c_str(), -1);
}

TDibIG* IDC::GetFontCharBitmap(char16_t ch, TRectIG& rect, int& a, int& b) {
    if (!font_callbacks.bitmap) return nullptr;
    return font_callbacks.bitmap(font_callbacks.user, font_face.c_str(), ch, font_height, &rect, a, b);
}
