// Signpost layout and drawing, and the lane icons (see signposts.h).
#include "routing/guidance/signposts.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

#include "base/known_folders.h"
#include "base/program_log.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/symbol_cache.h"
#include "routing/search/path_search.h"

namespace {

// Turns a coded signpost text into measured parts and paints them, and finds the icon of a lane
// letter. NewSignPost has to run before Pinta: it splits the text, measures the parts with the
// drawing context and leaves parts, total size, icon sizes and font in the object, where Pinta
// reads them. Both walk the parts in the same order with the same line breaks and gaps, so a
// change to one walk needs its match in the other. The lane icons stand apart from the layout and
// share one program-wide flag.
constexpr const char* kCara = "Arial";
constexpr const char* kSimboloSignpost = "signpost";
constexpr int kMaxSimbolo = 16;  // pixels a signpost symbol takes at most (before the screen scale)
constexpr int kHuecoSimbolo = 8; // after a symbol
constexpr int kHuecoTexto = 11;  // after a text part
constexpr int kAlfaTranslucido = 176;
constexpr int kTransparente = 1, kOpaco = 2; // background modes
constexpr int kSeccionTexto4 = 320;
// The type of a part drawn as plain text, put before a plain text that starts like a type.
constexpr char kTipoLlano = '1';

// Set by the first lane icon that fails to load; from then on GetDibLaneInfoChar answers null at
// once, whatever the letter, until OlvidaIconoCarrilPerdido clears it. Atomic, so that threads may
// race for it and still warn once.
std::atomic<bool> g_carril_perdido{false};

struct TPlaca {
    char tipo;
    TColorIG fondo;
    TColorIG letras;
};

// Answers null for a type without a plate, such as the digits, and the caller then draws plain
// text. The table is static, so the returned pointer stays valid after the call.
const TPlaca* Placa(char tipo) {
    static const TPlaca kPlacas[] = {
        {'B', TColoresIG::F_DarkGreen(), TColoresIG::F_White()},
        {'C', TColoresIG::F_LtBlue(), TColoresIG::F_White()},
        {'D', TColoresIG::F_LtRed(), TColoresIG::F_White()},
        {'E', TColorIG(42495u), TColoresIG::F_Black()}, // a system colour value: red 255, green 165, blue 0
        {'F', TColoresIG::F_Yellow(), TColoresIG::F_Black()},
        {'G', TColoresIG::F_White(), TColoresIG::F_Black()},
        {'H', TColoresIG::F_White(), TColoresIG::F_Black()},
        {'I', TColoresIG::F_White(), TColoresIG::F_Black()},
        {'J', TColoresIG::F_White(), TColoresIG::F_Black()},
    };
    for (const TPlaca& p : kPlacas)
        if (p.tipo == tipo) return &p;
    return nullptr;
}

} // namespace

// The range stops at "J": "Jardines" counts as typed, "Kiosk" and "Avenida" do not. The test is
// case-sensitive, and an empty part has no type.
bool TSignPostPaint::TieneTipo(const TParte& p) {
    if (p.texto.empty()) return false;
    const char c = p.texto[0];
    return (c >= '0' && c <= '9') || (c >= 'B' && c <= 'J');
}

// "Calle" would otherwise read as type "C" with the content "alle". It becomes "1Calle";
// TextoParte strips the "1" again and Placa has no entry for it, so the whole name is drawn in the
// plain colour.
std::string TSignPostPaint::ParteLlana(const std::string& texto) {
    if (!TieneTipo(TParte{0, texto})) return texto;
    return std::string(1, kTipoLlano) + texto;
}

// A type "6" part arrives here when Simbolo found nothing, and its content is then shown as text
// without the "6".
std::string TSignPostPaint::TextoParte(const TParte& p) const {
    if (!TieneTipo(p)) return p.texto;
    std::string t = p.texto.substr(1);
    if (p.texto[0] == '4') t = std::string(textos_ruta::Texto("DezorOZI", kSeccionTexto4).c_str()) + t;
    return t;
}

// The content is appended to the base name, so "6a" looks up "signposta". Null sends the caller to
// the text path, both when measuring and when painting.
TDibIG* TSignPostPaint::Simbolo(const TParte& p) {
    if (p.texto.empty() || p.texto[0] != '6') return nullptr;
    const std::string nombre = kSimboloSignpost + p.texto.substr(1);
    return CacheBMP::GetSymbol(nombre.c_str(), false);
}

// The layout is measured at the first call and again when the prepared text or the icon pointer
// differs. The colour is not used here; Pinta receives its own.
int TSignPostPaint::NewSignPost(IDC& dc, const char* texto, TDibIG* icono_dado, int tam_fuente, bool negrita, TColorIG,
                                int max_lineas, int espacio_lineas) {
    if (!texto) texto = "";
    DString preparado;
    for (const char* c = texto; *c; ++c) {
        // "#" starts a new line like "@"; the character after it is the part's type.
        char u[2] = {*c == '#' ? '@' : *c, 0};
        preparado << u;
    }
    // The comparison uses the text after "#" has become "@", so two texts that differ just in that
    // sign share one layout. The icon is compared by address, not by its pixels.
    if (hecho && texto_preparado == preparado && icono == icono_dado) return icono_pintado.cy;
    // The font is created once, at the first layout, and Pinta selects the same one, so that the
    // measured widths fit what is drawn.
    if (!fuente_creada) {
        fuente.Create(kCara, tam_fuente, float(int(dc.screen_scale)), negrita, 1.0f, false);
        fuente_creada = true;
    }
    dc.SetFont(fuente);
    texto_preparado = preparado;
    icono = icono_dado;
    hecho = true;
    partes.clear();
    const std::string s = preparado.c_str();
    char separador = 0;
    std::string actual;
    // The loop runs one step past the last character so that the end of the text closes the final
    // part. Empty parts are dropped and the latest separator wins: "A@@B" gives a single line
    // break, and "A@~B" leaves "B" on the line of "A".
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '~' || s[i] == '@') {
            if (!actual.empty()) partes.push_back({separador, actual});
            actual.clear();
            if (i < s.size()) separador = s[i];
        } else {
            actual += s[i];
        }
    }
    alto_base = int(float(tam_fuente) * dc.screen_scale);
    int h = alto_base, n = 0, w = 0;
    tamanyo = TSizeIG(0, 0);
    // Line numbers count from 0 here: a line break is counted while n is within the maximum, the parts
    // of lines past it are passed over, and the last line counts only below it.
    const auto dentro = [&](int linea) { return max_lineas <= 0 || linea <= max_lineas; };
    for (size_t k = 0; k < partes.size(); ++k) {
        const TParte& p = partes[k];
        // The separator of the first part is ignored, so a leading "@" adds no blank line.
        if (k > 0 && p.separador == '@') {
            ++n;
            // Reaching a new line adds the finished one to the size. With max_lineas 1 and the
            // text "A@B", n becomes 1, "A" is added here, and the check after the loop (1 < 1)
            // leaves "B" out, which matches the one line Pinta draws.
            if (dentro(n)) {
                tamanyo.cx = std::max(tamanyo.cx, w);
                tamanyo.cy += h + espacio_lineas;
                h = alto_base;
                w = 0;
            }
        }
        if (!dentro(n)) continue;
        if (TDibIG* sim = Simbolo(p)) {
            h = std::max(h, std::min(std::abs(sim->Height()), kMaxSimbolo));
            w += std::min(sim->Width(), kMaxSimbolo) + kHuecoSimbolo;
        } else {
            const std::string t = TextoParte(p);
            // The gap also follows the last part, so the line width ends with a small right
            // margin.
            w += dc.GetTextExtent(t.c_str(), int(t.size())).cx + kHuecoTexto;
        }
    }
    if (max_lineas <= 0 || n < max_lineas) {
        tamanyo.cx = std::max(tamanyo.cx, w);
        tamanyo.cy += h;
    }
    icono_fuente = TSizeIG(0, 0);
    icono_pintado = TSizeIG(0, 0);
    if (icono) {
        // A bitmap height may be negative to mark its row order, hence the absolute value for
        // sizes.
        icono_fuente = TSizeIG(icono->Width(), std::abs(icono->Height()));
        // The icon is drawn at half its pixel size times the screen scale: 64 pixels wide at scale
        // 1 takes 32. The text starts to its right, so its width is added while its height just
        // sets a minimum.
        icono_pintado =
            TSizeIG(int(icono_fuente.cx * dc.screen_scale * 0.5f), int(icono_fuente.cy * dc.screen_scale * 0.5f));
        tamanyo.cx += icono_pintado.cx;
        tamanyo.cy = std::max(tamanyo.cy, icono_pintado.cy);
    }
    return icono_pintado.cy;
}

void TSignPostPaint::Pinta(IDC& dc, const TPointIG& p, bool translucido, bool caja, int, bool, TColorIG color,
                           int max_lineas, int espacio_lineas) {
    // Without parts nothing is drawn, not even the frame or the icon.
    if (partes.empty()) return;
    const TRectIG marco(p.x, p.y, p.x + tamanyo.cx, p.y + tamanyo.cy);
    dc.SetBrush(TColoresIG::F_White());
    dc.SetPen(TColoresIG::F_LtGray(), 1);
    if (caja) {
        if (translucido)
            dc.RectangleA(marco, kAlfaTranslucido);
        else
            dc.Rectangle(marco);
    }
    if (fuente_creada) dc.SetFont(fuente);
    dc.SetTextColor(color);
    dc.SetTextAlign(0);
    if (caja) {
        dc.SetBkColor(TColoresIG::F_White());
        dc.SetBkMode(kOpaco);
    } else {
        dc.SetBkMode(kTransparente);
    }
    int inicio = marco.left;
    if (icono) {
        const TRectIG destino(marco.left, marco.top, marco.left + icono_pintado.cx, marco.top + icono_pintado.cy);
        dc.StretchDIBits(destino, TRectIG(0, 0, icono_fuente.cx, icono_fuente.cy), *icono, IDC::kRopCopia);
        inicio += icono_pintado.cx;
    }
    // Lines count from 1 here, unlike in NewSignPost, so the limit test below is a plain "greater
    // than".
    int linea = 1, x = inicio, y = marco.top, alto = alto_base;
    for (size_t k = 0; k < partes.size(); ++k) {
        const TParte& parte = partes[k];
        if (k > 0 && parte.separador == '@') {
            ++linea;
            x = inicio;
            y += alto + espacio_lineas;
            alto = alto_base;
        }
        if (max_lineas > 0 && linea > max_lineas) continue;
        if (TDibIG* sim = Simbolo(parte)) {
            const int tope = int(kMaxSimbolo * dc.screen_scale);
            // Width and height are capped separately and never enlarged: at scale 1 a 32 by 8
            // symbol is drawn 16 by 8.
            const int sw = std::min(sim->Width(), tope), sh = std::min(std::abs(sim->Height()), tope);
            TAdvStetchDIBitsData datos;
            dc.StretchDIBits_Adv(TRectIG(x, y, x + sw, y + sh), TRectIG(0, 0, sim->Width(), std::abs(sim->Height())),
                                 *sim, &datos);
            x += sw + kHuecoSimbolo;
            alto = std::max(alto, sh);
            continue;
        }
        const std::string t = TextoParte(parte);
        const TSizeIG medida = dc.GetTextExtent(t.c_str(), int(t.size()));
        TRectIG r(x, y, marco.right, marco.bottom);
        // Mode and colours are set again for each text part because a plate leaves its own behind,
        // and the next plain part must not inherit them.
        if (const TPlaca* placa = TieneTipo(parte) ? Placa(parte.texto[0]) : nullptr) {
            dc.SetBkMode(kOpaco);
            dc.SetBkColor(placa->fondo);
            dc.SetTextColor(placa->letras);
        } else {
            dc.SetBkMode(kTransparente);
            dc.SetTextColor(color);
        }
        dc.DrawTextA(t.c_str(), int(t.size()), r, 0, 0);
        x += medida.cx + kHuecoTexto;
    }
}

// "b" gives "li-b.png" and "B" gives "li-bS.png"; the added "S" keeps the two apart even where
// file names ignore case. The cast is needed because tolower is undefined for negative values.
std::string TSignPostPaint::NombreIconoCarril(char letra) {
    std::string n = "li-";
    n += char(std::tolower(static_cast<unsigned char>(letra)));
    if (letra >= 'A' && letra <= 'Z') n += 'S';
    n += ".png";
    return n;
}

TDibIG* TSignPostPaint::GetDibLaneInfoChar(char letra) {
    if (g_carril_perdido) return nullptr;
    const std::string nombre = NombreIconoCarril(letra);
    TStringNomFitx pack(kPackCarriles);
    TCarpetasConocidas::Set_Path_ExeD(pack, CacheBMP::kCarpetaSimbolos);
    // The pack is treated like a folder in the path, with the icon's name after the zip's.
    const std::string ruta = std::string(pack.c_str()) + "/" + nombre;
    if (TDibIG* d = CacheBMP::Carga_DIB_nomfitx(TStringNomFitx(ruta.c_str()), false, false)) return d;
    // exchange answers the earlier value, so when several threads miss an icon together just one
    // of them raises the warning.
    if (!g_carril_perdido.exchange(true)) {
        const std::string aviso = "Icon not found: " + nombre + "\n";
        Warning_Orvandal(kWarningIconoCarril, aviso.c_str(), 1);
    }
    return nullptr;
}

void TSignPostPaint::OlvidaIconoCarrilPerdido() {
    g_carril_perdido = false;
}
