// Feeds the EXIF reader: an input that starts like a JPEG (FF D8) is a photo file (TJpegExif::Lee,
// which finds the "Exif" APP1 segment), any other input is the content of such a segment
// (LeeSegmento). Checks that the segment rebuilt from the tags read reads back to the same tags
// (rebuilding it again gives the same bytes), and that a photo rewritten with its tags (Guarda) holds
// the tags written. The tag services run over what was read: every value's display text, the GPS
// position (a position read is in range), and the thumbnail of a photo (extracted bytes lie inside it).
#include <cmath>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "geodesy/exif_gps.h"
#include "graphics/exif.h"
#include "test_support/temp_folder.h"

namespace {

// The segment rebuilt from the tags; false when they do not fit in one.
bool Segmento(TJpegExif& exif, std::vector<uint8_t>& out) {
    DString mensaje;
    return exif.ConstruyeSegmento(out, {}, mensaje);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TJpegExif exif;
    DString mensaje;
    const bool jpeg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
    std::string foto;
    bool ok;
    if (jpeg) {
        foto = fuzz::WriteFile("photo.jpg", {reinterpret_cast<const char*>(data), size});
        ok = exif.Lee(TStringNomFitx(foto.c_str()), mensaje);
    } else {
        ok = exif.LeeSegmento(data, static_cast<int32_t>(size), mensaje);
    }
    if (!ok || exif.Count() == 0) return 0;

    fuzz::LoadDatums();
    for (int i = 0; i < exif.Count(); i++)
        exif.Tag(i)->ValorATexto();
    TPuntoCoord punto;
    if (Get_GPS_Position(exif, punto, mensaje))
        FUZZ_CHECK(std::fabs(punto.Latitud()) <= 91 && std::fabs(punto.Longitud()) <= 181, "a position out of range");
    if (jpeg) {
        const std::string miniatura = fuzz::Path("thumb.jpg");
        if (exif.ExtractThumbnail(TStringNomFitx(miniatura.c_str())))
            FUZZ_CHECK(test_support::SlurpBytes(miniatura).size() < size, "a thumbnail larger than its photo");
    }

    std::vector<uint8_t> primero;
    if (!Segmento(exif, primero)) return 0;
    TJpegExif otra;
    FUZZ_CHECK(otra.LeeSegmento(primero.data(), static_cast<int32_t>(primero.size()), mensaje), mensaje.c_str());
    std::vector<uint8_t> segundo;
    FUZZ_CHECK(Segmento(otra, segundo), "the tags read back no longer fit");
    FUZZ_CHECK(segundo == primero, "the rebuilt segment reads back to other tags");

    // Writing stamps the program's name and a missing date into the tags: what was written is compared.
    if (jpeg && exif.Guarda(TStringNomFitx(foto.c_str()), mensaje)) {
        std::vector<uint8_t> escrito;
        FUZZ_CHECK(Segmento(exif, escrito), "the tags written no longer fit");
        TJpegExif guardada;
        FUZZ_CHECK(guardada.Lee(TStringNomFitx(foto.c_str()), mensaje), mensaje.c_str());
        std::vector<uint8_t> leido;
        FUZZ_CHECK(Segmento(guardada, leido) && leido == escrito, "the photo rewritten holds other tags");
    }
    return 0;
}
