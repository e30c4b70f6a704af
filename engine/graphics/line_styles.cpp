// The standard drawing styles shared by the drawing contexts: built-in names, loaded pattern slots
// and the built-in soft-pen masks. See line_styles.h.
#include "graphics/line_styles.h"

#include <algorithm>
#include <cstdlib>

#include "base/dstring.h"
#include "graphics/dib.h"

namespace {

// Resolves a style id to a name, a pattern bitmap or a minimum pen width. AddStyleBitmap files
// each pattern in the slot of its id by the logarithm of its height, and the queries find the slot
// again through Slot. Ids of the soft-pen masks without a slot get a bitmap drawn on the first
// request and kept. Returned bitmaps remain the property of the set, so a pointer to one must not
// be used after Clear.
const char* const kNombresFijos[TStandardIDCStyles::kEstilosFijos] = {"SOLID",   "DASH",        "DOT",
                                                                      "DASHDOT", "DASHDOTDOT",  "DOT LITTLE",
                                                                      "DOUBLE",  "DOUBLE FAT",  "DOUBLE ALTERNATE",
                                                                      "RAIL",    "DOUBLE RAIL", "LINE WALL",
                                                                      nullptr,   nullptr};

// Rows of the built-in masks.
constexpr int kFilasMascara = 32;

// Row value of built-in mask m (0 = 1240, 1 = 1241, 2 = 1242).
uint8_t ValorMascara(int m, int fila) {
    // Folds the rows about the middle: rows 0 and 31 give 0, rows 15 and 16 give 15.
    const int k = fila < 16 ? fila : 31 - fila;
    switch (m) {
    case 0:
        // Opaque at both edges and faint in the middle: 255 at rows 0 and 31, 15 at rows 15 and
        // 16.
        return uint8_t(255 - 16 * k);
    case 1:
        // Fades over the first half only, from 255 to 15 at row 15, then jumps back to 255 from
        // row 16 on.
        return uint8_t(fila < 16 ? 255 - 16 * fila : 255);
    default:
        // The first mask's shape squeezed into the upper half of the range: 255 at the edges, 15 /
        // 2 + 128 = 135 in the middle.
        return uint8_t((255 - 16 * k) / 2 + 128);
    }
}

} // namespace

// ---- Slots --------------------------------------------------------------------------------------

TStandardIDCStyles::TLineTyleSlot::~TLineTyleSlot() = default;

int TStandardIDCStyles::IntLog2Check(int32_t n, bool exact) {
    if (n <= 0) return -1;
    // n & (n - 1) clears the lowest set bit, so something is left unless n is a power of two.
    if (exact && (n & (n - 1)) != 0) return -1;
    int k = 0;
    // Counts the shifts until nothing is left: 10 goes 5, 2, 1, 0 and gives 3.
    while (n >>= 1)
        ++k;
    return k;
}

// Must run after any change to porTamano_, because GetBitmap and MinWidth trust unico_ without
// looking at the array first.
void TStandardIDCStyles::TLineTyleSlot::CalculaUnico() {
    unico_ = nullptr;
    int n = 0;
    for (auto& b : porTamano_)
        if (b) {
            ++n;
            unico_ = b.get();
        }
    if (n != 1) unico_ = nullptr;
}

TDibIG* TStandardIDCStyles::TLineTyleSlot::GetBitmap(int32_t width) const {
    if (unico_) return unico_;
    if (width < 0) width = 8;
    // Widths of 32 and more share the last index; width 0 gives -1, which skips to the upward
    // search and so takes the smallest bitmap.
    const int k = std::min(IntLog2Check(width, false), kTamanos - 1);
    if (k >= 0 && porTamano_[k]) return porTamano_[k].get();
    // Smaller sizes are tried before larger ones, however far away: with heights 2 and 16 loaded,
    // a width of 8 gets the bitmap of height 2.
    for (int i = std::min(k, kTamanos) - 1; i >= 0; --i)
        if (porTamano_[i]) return porTamano_[i].get();
    for (int i = std::max(k + 1, 0); i < kTamanos; ++i)
        if (porTamano_[i]) return porTamano_[i].get();
    return nullptr;
}

const char* TStandardIDCStyles::TLineTyleSlot::GetName() const {
    const TDibIG* b = unico_;
    if (!b)
        for (const auto& p : porTamano_)
            if (p) {
                b = p.get();
                break;
            }
    if (!b) return nullptr;
    const char* n = b->nombre.nom_total();
    return n ? n : "";
}

int TStandardIDCStyles::TLineTyleSlot::AddBitmap(const TDibIG& dib) {
    const int k = IntLog2Check(std::abs(dib.Height()), true);
    if (k < 0 || k >= kTamanos) return k;
    // A second bitmap of the same height reuses the object, so pointers handed out earlier remain
    // valid but show the new pattern.
    if (!porTamano_[k]) porTamano_[k] = std::make_unique<TDibIG>();
    porTamano_[k]->Asigna(dib);
    porTamano_[k]->nombre = dib.nombre;
    porTamano_[k]->mask = dib.mask;
    CalculaUnico();
    return k;
}

int32_t TStandardIDCStyles::TLineTyleSlot::MinWidth() const {
    if (unico_) return std::abs(unico_->Height());
    // Index 0 holds only bitmaps of height 1, so a slot with several sizes answers 1 whether or
    // not this place is filled.
    if (porTamano_[0]) return std::abs(porTamano_[0]->Height());
    return 1;
}

// ---- The set of styles --------------------------------------------------------------------------

TStandardIDCStyles& TStandardIDCStyles::GetInstance() {
    static TStandardIDCStyles instancia;
    return instancia;
}

TStandardIDCStyles::TStandardIDCStyles() : slots_(10, 10, true) {}

TStandardIDCStyles::~TStandardIDCStyles() {
    Clear();
}

TStandardIDCStyles::TLineTyleSlot* TStandardIDCStyles::Slot(int id) const {
    const int i = id - 1;
    return slots_.Existe(i) ? slots_.Elemento(i) : nullptr;
}

int TStandardIDCStyles::GetNumStyles() const {
    return slots_.Count() + kEstilosFijos;
}

const char* TStandardIDCStyles::GetStyleName(int id) const {
    if (id < 0) return nullptr;
    if (id < kEstilosFijos) return kNombresFijos[id];
    const TLineTyleSlot* s = Slot(id);
    return s ? s->GetName() : nullptr;
}

TDibIG* TStandardIDCStyles::GetStyleBitmap(int id, int32_t width) {
    if (id <= 0) return nullptr;
    // A slot takes precedence over the built-in mask of the same id, whatever its GetBitmap
    // returns.
    if (const TLineTyleSlot* s = Slot(id)) return s->GetBitmap(width);
    const int m = id - kMascara1;
    if (m < 0 || m >= kMascaras) return nullptr;
    if (!mascaras_[m]) {
        auto dib = std::make_unique<TDibIG>();
        if (!dib->Crea(1, kFilasMascara, 8)) return nullptr;
        dib->Crea_Paleta_Grises();
        for (int y = 0; y < kFilasMascara; ++y)
            dib->SetPixel(0, y, uint32_t(ValorMascara(m, y)));
        dib->mask = true;
        // Stored only once it is complete: when Crea fails the place stays empty and the next
        // request tries again.
        mascaras_[m] = std::move(dib);
    }
    return mascaras_[m].get();
}

int32_t TStandardIDCStyles::GetStyleMinWidth(int id) const {
    const TLineTyleSlot* s = Slot(id);
    if (!s) return 1;
    // A style whose single pattern is 32 rows high asks for 8, not 32.
    return std::min(s->MinWidth(), int32_t(kAnchoMinimoMax));
}

void TStandardIDCStyles::AddStyleBitmap(int id, const TDibIG& dib) {
    if (id < 1 || id > kEstiloMaximo) return;
    const int i = id - 1;
    // A slot past the end leaves empty places before it.
    if (!slots_.Existe(i)) slots_.Inserta(new TLineTyleSlot, i);
    slots_.Elemento(i)->AddBitmap(dib);
}

void TStandardIDCStyles::GetBrushStyleNames(VectorP<DString>& names) {
    names.Vacia(true);
    names.Inserta(new DString("bsSolid"));
    names.Inserta(new DString("bsClear"));
}

// The set can be used again afterwards: masks are redrawn on demand, but patterns have to be
// loaded anew.
void TStandardIDCStyles::Clear() {
    for (auto& m : mascaras_)
        m.reset();
    slots_.Vacia(true);
}
