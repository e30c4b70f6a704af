// Font and pen settings: texts in the settings file that the program uses as a TFontIG or a TPenIG
// (graphics/gdi_objects.h), made on first use and parsed again when the text changes.
#pragma once

#include <memory>

#include "graphics/gdi_objects.h"
#include "settings/typed_settings.h"

// A font stored as its face name in double quotes, then height, weight, italic, underline, strike-out,
// pitch-and-family and character set, each after one blank ("Arial" 20 400 0 0 0 0 0). The text "@" is
// Arial of height 20. The font object is guarded by the setting's lock: f() gives a copy that any thread
// may take; f2() and the LOGFONTW reference point into the object and suit the thread that also changes
// the font (the user interface).
class TFontConfig : public TstringConfig {
public:
    static constexpr const char* kFuentePrograma = "Arial";
    static constexpr int32_t kAlturaPrograma = 20;

    TFontConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                const char* defecto = "@");
    ~TFontConfig() override;

    LOGFONTW f();
    TFontIG* f2();
    operator const LOGFONTW&() { return f2()->lf; }
    int32_t GetFontSize();
    using TstringConfig::operator=;
    TFontConfig& operator=(const LOGFONTW& lf);
    void SetFontSize(int32_t altura);

    // The text form of a font and its reading (missing numbers leave that member and the rest 0).
    static DString Texto(const LOGFONTW& lf);
    static void Lee(const char* texto, LOGFONTW& lf);

private:
    // Makes or renews the font object from the text; under the value lock.
    void ReadFont();
    // Stores the text of the font object as the value and writes it.
    void Grava_Fuente();

    std::unique_ptr<TFontIG> fuente_;
    DString leido_de_; // the text the font object was parsed from
};

// A pen stored as colour, width, style, a word not used and fill colour, separated by commas
// ("0x00FFFF,4,6,doble,0x000000": yellow, 4 wide, extended style 6, black fill). A text of fewer than
// five words gives colour 0, width 1, style 1. Guarded like TFontConfig: Copia() for any thread.
class TPenConfig : public TstringConfig {
public:
    TPenConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario, const char* defecto);
    ~TPenConfig() override;
    using TstringConfig::operator=;

    TPenIG* Pen();
    operator TPenIG*() { return Pen(); }
    // A copy of the pen with its fill colour and style flag.
    TPenIG Copia();

    static void Lee(const char* texto, TPenIG& pen);

private:
    std::unique_ptr<TPenIG> pen_;
    DString leido_de_;
};
