// The option texts the image readers take ("/ftype=png;", "/color=#rrggbb", "/x=300 /y=40", ...):
// reading one option, the extension a reader is chosen by, the colour of vector images and the safe
// extension of temporary copies. Used by the image reader (image_format.h) and the plug-ins behind it.
#pragma once

#include "base/dstring.h"
#include "base/file_name.h"

// True when options (may be null) holds key.
bool TieneOpcionImagen(const char* options, const char* key);
// The text after the first key up to one of stops (or the end); false when key is absent.
bool ValorOpcionImagen(const char* options, const char* key, DString& value, const char* stops = ";\r");
// The extension the reader is chosen by: the text of "/ftype=" (up to ";" or a carriage return), else
// the name's own.
DString ExtensionImagen(const TStringNomFitx& name, const char* options);
// The colour that replaces "#FF00FF" in a vector image: the text of "/color=" (up to ";", a carriage
// return or a blank) when it is "#" and six hexadecimal digits, else kColorVectorial.
DString ColorOpcionImagen(const char* options);
inline constexpr const char* kColorVectorial = "#69A8D9";
// ext when it is 1 to 8 ASCII letters and digits, else empty: the only extensions given to temporary
// copies of outside files.
DString ExtensionSegura(const char* ext);
