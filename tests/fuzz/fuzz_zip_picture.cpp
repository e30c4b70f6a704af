// Feeds the picture reader a zip archive: each of the first members it lists is read by name as
// "archive!/member", and the first one also as a missing "folder/member" beside "folder.zip". A picture
// read has pixels and a positive size; a refusal leaves a text and no pixels; both ways of naming the
// member give the same answer. A vector picture is read at a size, as the painter asks for it.
#include <string>

#include "base/vectors.h"
#include "base/zip_utils.h"
#include "fuzz_support.h"
#include "graphics/image_format.h"

namespace {

constexpr int kMaxMiembros = 8;

// The member read through name; true when a picture came out.
bool LeeImagen(const std::string& name, int& ancho, int& alto) {
    TDibIGformat dib;
    DString error;
    // A vector picture is only rendered when a size is asked.
    TStringNomFitx nombre(name.c_str());
    const char* opciones = nombre.es_extension("svg") ? "/x=48;/y=48;" : nullptr;
    if (!dib.Lee(nombre, error, nullptr, opciones)) {
        FUZZ_CHECK(!dib.Es_Ok(), name); // a refusal leaves no pixels behind
        return false;
    }
    ancho = dib.Width();
    alto = dib.Height();
    FUZZ_CHECK(ancho > 0 && alto != 0, name); // a picture read has pixels
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FreshFolder("pics");
    const std::string archivo = fuzz::WriteFile("pics.zip", {reinterpret_cast<const char*>(data), size});
    VectorS<DString> nombres(8, 8);
    if (!Lista_Zip(TStringNomFitx(archivo.c_str()), nombres)) return 0;
    for (int i = 0; i < nombres.Count() && i < kMaxMiembros; ++i) {
        const std::string miembro = nombres[i]->c_str();
        int ancho = 0, alto = 0;
        const bool leida = LeeImagen(archivo + "!/" + miembro, ancho, alto);
        if (i > 0 || miembro.empty() || miembro.find_first_of("/\\!") != std::string::npos) continue;
        // The same member as a missing file of the folder beside the archive.
        int ancho2 = 0, alto2 = 0;
        const bool leida2 = LeeImagen(fuzz::Path("pics/" + miembro), ancho2, alto2);
        FUZZ_CHECK(leida == leida2 && ancho == ancho2 && alto == alto2, "the two names of a member differ");
    }
    return 0;
}
