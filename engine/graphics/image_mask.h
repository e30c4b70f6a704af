// TDibIGyMask, the image with transparency used for element icons and symbols: loads by name (also
// members of binary track containers and "http://" addresses), gives small icons without alpha the
// transparent colour of their bottom-right pixel, and lays one image over another.
#pragma once

#include "base/dstring.h"
#include "base/file_name.h"
#include "graphics/image_format.h"

class TFicheroZVK;

// Made and owned by its user; one thread at a time.
class TDibIGyMask : public TDibIGformat {
public:
    TDibIGyMask() = default;
    explicit TDibIGyMask(const TDibIG& source);
    ~TDibIGyMask() override;

    TDibIG& Dib() { return *this; }
    const TDibIG& Dib() const { return *this; }
    void Asigna(const TDibIG& source);
    // An empty bitmap in own memory, with a transparency plane when withPlane.
    bool Crea(int width, int height, int bits, bool withPlane);
    // A BMP with its file header from the open file; icons without alpha get their transparent colour.
    bool LeeBMP(TFicheroZVK& file);
    // Any image by name; a missing plain file gives the file layer's text and false.
    bool Lee(const TStringNomFitx& name, DString& error);
    // Lays other over this image, other's transparency (0 opaque, 255 clear) deciding what shows; both
    // end as 16-bit with a plane. Nothing when the sizes differ.
    void Superpone(TDibIGyMask& other);

    bool flag = true;
};
