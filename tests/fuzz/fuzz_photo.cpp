// Feeds the photo reader (TFoto::Lee): the input is a photo file. Its Exif data, position, time and
// thumbnail are read (the embedded thumbnail, else the whole picture decoded reduced). Checks that a
// photo read has a thumbnail of sane size, that a position read is in range, and that the reduced decoder
// never answers a picture larger than the file can hold.
#include <cmath>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "waypoints/photos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    const std::string foto = fuzz::WriteFile("photo.jpg", {reinterpret_cast<const char*>(data), size});
    TFoto f;
    DString error;
    const bool ok = f.Lee(TStringNomFitx(foto.c_str()), error, nullptr);
    FUZZ_CHECK(ok || !error.IsEmpty(), "a failure without a reason");
    if (f.posicion.Rellenado())
        FUZZ_CHECK(std::fabs(f.posicion.Latitud()) <= 91 && std::fabs(f.posicion.Longitud()) <= 181,
                   "a position out of range");
    if (f.miniatura.Es_Ok(15)) {
        const int64_t pixeles = int64_t(f.miniatura.Width()) * std::abs(f.miniatura.Height());
        FUZZ_CHECK(pixeles > 0 && pixeles <= (int64_t(1) << 16) + int64_t(size) * 1024, "a thumbnail too large");
    }
    TDibIG reducida;
    int w = 0, h = 0;
    if (DecodificaJpegReducido(TStringNomFitx(foto.c_str()), TFoto::kFilasMiniatura, reducida, w, h, error))
        FUZZ_CHECK(int64_t(w) * h <= (int64_t(1) << 16) + int64_t(size) * 1024, "more pixels than the file holds");
    return 0;
}
