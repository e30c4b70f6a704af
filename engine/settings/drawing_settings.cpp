// Font and pen settings: their text forms, parsing and writing.
#include "settings/drawing_settings.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "base/dustring.h"
#include "base/vectors.h"
#include "settings/settings_file.h"

namespace {

// Turns the one-line texts of the settings into font and pen objects, and turns a changed font
// back into text. Reading is lazy: an accessor compares the stored text with leido_de_, the text
// its object was last parsed from, and parses again into the same object when they differ. A font
// change runs the other way: the setter edits the object, and Grava_Fuente makes its text the
// value and writes it. Pens have no such way back here. Both objects are read and renewed under
// cerrojo_valor_; the font setters take the owner's lock before it.
constexpr char kSinValor = '@';
constexpr int kDigitosColor = 8; // at most 8 hexadecimal digits of a colour

// The next decimal number after one blank at p; false (p unchanged) when there is none.
bool SiguienteNumero(const char*& p, int32_t& valor) {
    // Exactly one blank is tested here, but strtol skips further white space itself, so "  20"
    // also reads as 20.
    if (*p != ' ') return false;
    const char* q = p + 1;
    char* fin = nullptr;
    const long v = std::strtol(q, &fin, 10);
    if (fin == q) return false;
    valor = static_cast<int32_t>(v);
    p = fin;
    return true;
}

// Reads a colour such as "0x00FFFF" as 65535. Reading stops at the first character that is no
// hexadecimal digit, and a text without digits gives 0.
uint32_t Hexadecimal(const char* t) {
    while (*t == ' ' || *t == '\t')
        ++t;
    if (t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t += 2;
    // Only tested digits reach strtoul, so it meets no sign, and eight digits at most always fit
    // 32 bits.
    char digitos[kDigitosColor + 1] = {};
    int n = 0;
    while (n < kDigitosColor && std::isxdigit(static_cast<unsigned char>(t[n]))) {
        digitos[n] = t[n];
        ++n;
    }
    return static_cast<uint32_t>(std::strtoul(digitos, nullptr, 16));
}

} // namespace

// ---- TFontConfig --------------------------------------------------------------------------------

TFontConfig::TFontConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                         const char* defecto)
    : TstringConfig(vincula, seccion, clave, propietario, defecto ? defecto : "@", false) {}

TFontConfig::~TFontConfig() = default;

// Every member starts at 0 and the numbers are taken in a fixed order, stopping at the first that
// is missing. "Arial" 20 400 1 gives height 20, weight 400 and italic 1, and leaves underline and
// all after it at 0.
void TFontConfig::Lee(const char* texto, LOGFONTW& lf) {
    lf = LOGFONTW();
    if (!texto) texto = "";
    if (*texto == kSinValor) {
        DUString cara(kFuentePrograma, -1, 0);
        cara.to_UTF16(lf.lfFaceName);
        lf.lfHeight = kAlturaPrograma;
        return;
    }
    if (!*texto) return;
    const char* inicio = texto + 1;
    const char* comilla = std::strchr(inicio, '"');
    const size_t largo = comilla ? static_cast<size_t>(comilla - inicio) : std::strlen(inicio);
    DUString cara(inicio, static_cast<int>(largo), 0);
    // Cut to kLfFaceSize - 1 UTF-16 units so that the terminator below still fits in the array.
    const int unidades = cara.strlen() < kLfFaceSize - 1 ? cara.strlen() : kLfFaceSize - 1;
    std::memcpy(lf.lfFaceName, cara.c_str(), static_cast<size_t>(unidades) * sizeof(char16_t));
    lf.lfFaceName[unidades] = 0;
    // Without a closing quote the whole rest was taken as the face name, so there are no numbers
    // to read.
    if (!comilla) return;
    const char* p = comilla + 1;
    int32_t v = 0;
    if (!SiguienteNumero(p, v)) return;
    lf.lfHeight = v;
    if (!SiguienteNumero(p, v)) return;
    lf.lfWeight = v;
    if (!SiguienteNumero(p, v)) return;
    lf.lfItalic = static_cast<uint8_t>(v);
    if (!SiguienteNumero(p, v)) return;
    lf.lfUnderline = static_cast<uint8_t>(v);
    if (!SiguienteNumero(p, v)) return;
    lf.lfStrikeOut = static_cast<uint8_t>(v);
    if (!SiguienteNumero(p, v)) return;
    lf.lfPitchAndFamily = static_cast<uint8_t>(v);
    if (!SiguienteNumero(p, v)) return;
    lf.lfCharSet = static_cast<uint8_t>(v);
}

DString TFontConfig::Texto(const LOGFONTW& lf) {
    // One unit longer than the face array and zeroed, so a name that fills the array is still
    // terminated.
    char16_t cara[kLfFaceSize + 1] = {};
    std::memcpy(cara, lf.lfFaceName, sizeof lf.lfFaceName);
    DString t("\"");
    // The order of the numbers must stay the one Lee reads them in.
    t << cara << "\" " << static_cast<int>(lf.lfHeight) << " " << static_cast<int>(lf.lfWeight) << " "
      << static_cast<int>(lf.lfItalic) << " " << static_cast<int>(lf.lfUnderline) << " "
      << static_cast<int>(lf.lfStrikeOut) << " " << static_cast<int>(lf.lfPitchAndFamily) << " "
      << static_cast<int>(lf.lfCharSet);
    return t;
}

void TFontConfig::ReadFont() {
    const DString texto(Guardado());
    // The test of fuente_ is needed too: before the first parse leido_de_ is empty and would match
    // an empty stored text.
    if (fuente_ && texto == leido_de_) return;
    if (!fuente_) fuente_ = std::make_unique<TFontIG>();
    LOGFONTW lf;
    Lee(texto.c_str(), lf);
    fuente_->lf = lf;
    leido_de_ = texto;
}

LOGFONTW TFontConfig::f() {
    ReadVal();
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    ReadFont();
    return fuente_->lf;
}

TFontIG* TFontConfig::f2() {
    ReadVal();
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    ReadFont();
    // The pointer is used after the lock is released. It stays valid as long as the setting,
    // because ReadFont changes the object in place and never replaces it.
    return fuente_.get();
}

int32_t TFontConfig::GetFontSize() {
    return f().lfHeight;
}

// Called with fuente_ made and the locks held. SetFontSize(24) on "@" stores "Arial" 24 0 0 0 0 0
// 0.
void TFontConfig::Grava_Fuente() {
    const DString texto = Texto(fuente_->lf);
    // Marks the new text as already parsed, so the next ReadFont keeps the object instead of
    // parsing its own output.
    leido_de_ = texto;
    {
        std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
        valor_ = texto;
        defecto_actual_ = nullptr;
    }
    EscribeTexto(texto.c_str()); // written whether or not it changed
}

TFontConfig& TFontConfig::operator=(const LOGFONTW& lf) {
    ReadVal();
    std::unique_lock<std::recursive_mutex> gf;
    // The owner's lock comes before the value lock, here and in SetFontSize; one order for both
    // keeps two threads from blocking each other. Without an owner gf holds nothing.
    if (propietario_) gf = std::unique_lock<std::recursive_mutex>(propietario_->Cerrojo());
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    ReadFont();
    fuente_->lf = lf;
    // Only after lf has changed, so that the object is made again from the new description.
    fuente_->Recreate();
    Grava_Fuente();
    return *this;
}

void TFontConfig::SetFontSize(int32_t altura) {
    ReadVal();
    std::unique_lock<std::recursive_mutex> gf;
    if (propietario_) gf = std::unique_lock<std::recursive_mutex>(propietario_->Cerrojo());
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    ReadFont();
    fuente_->lf.lfHeight = altura;
    fuente_->Recreate();
    Grava_Fuente();
}

// ---- TPenConfig ---------------------------------------------------------------------------------

TPenConfig::TPenConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                       const char* defecto)
    : TstringConfig(vincula, seccion, clave, propietario, defecto, false) {}

TPenConfig::~TPenConfig() = default;

void TPenConfig::Lee(const char* texto, TPenIG& pen) {
    // The defaults are set first, so each early return below leaves a complete pen and nothing of
    // an earlier text.
    pen.Set(TColorIG(0u), 1, 1, nullptr);
    pen.fill_color = TColorIG(TPenIG::kSinRelleno);
    pen.extended_style = false;
    if (!texto || !*texto || *texto == kSinValor) return;
    VectorS<DString> palabras;
    DString(texto).Separa_En_Palabras(",", palabras);
    if (palabras.Count() < 5) return;
    auto palabra = [&](int i) -> const DString& { return *palabras[i + palabras.Base()]; };
    // For "0x00FFFF,4,6,doble,0x000000" this sets colour 0x00FFFF, width 4 and style 6; the fourth
    // word is never looked at.
    pen.Set(TColorIG(Hexadecimal(palabra(0).c_str())), palabra(1).atoi(), palabra(2).atoi(), nullptr);
    pen.extended_style = true;
    pen.fill_color = TColorIG(static_cast<uint32_t>(palabra(4).atoi()));
}

TPenIG* TPenConfig::Pen() {
    const DString texto = d_str();
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    if (!pen_ || texto != leido_de_) {
        // Made once and then parsed into again, so a pointer given out earlier sees the new pen.
        if (!pen_) pen_ = std::make_unique<TPenIG>();
        Lee(texto.c_str(), *pen_);
        leido_de_ = texto;
    }
    return pen_.get();
}

TPenIG TPenConfig::Copia() {
    TPenIG* p = Pen();
    // Pen() has released the lock by now; it is taken again so that no other thread parses into
    // the object during the copy.
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    TPenIG copia(*p);
    copia.fill_color = p->fill_color;
    copia.extended_style = p->extended_style;
    return copia;
}
