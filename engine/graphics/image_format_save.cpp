// TDibIGformat beyond reading: saving by extension, cut-outs of a source, rendering vector images at
// the size of their painting, and turning a whole image into a source of cells.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "base/buffered_file.h"
#include "graphics/image_format.h"
#include "graphics/raster_map_services.h"

namespace {

// Cuts zones out of a served image, redraws vector images at the size asked, writes images to disk
// and turns a whole bitmap into cells. Genera_SubTdib2 works only with a source marked listo, and
// FragmentaEnCeldas makes such a source from pixels in memory. PrepareToPaint reads the file
// called nombre again through Lee2. Guarda changes nombre after a successful save, and as only
// BMP, PNG and JPG can be saved, PrepareToPaint then leaves the image as it is.
constexpr int kLadoMaxVectorial = 300; // vector images render at most this many pixels a side
constexpr int kLadoCelda = 256;        // cells of an image turned into a source

} // namespace

// ---------------------------------------------------------------------------------------------------
// Cut-outs and vector images

bool TDibIGformat::Genera_SubTdib2(const TRectIG& destination, TRectIG& source, TParamsSubTDib& params) {
    if (!visor || !visor->listo) {
        params.error = "Genera_SubTdib2-err1";
        return false;
    }
    // Both sides divide the destination's below, so an empty zone has to stop here.
    if (source.Width() <= 0 || source.Height() <= 0) {
        params.error = "Genera_SubTdib2-err2";
        return false;
    }
    // The source is never enlarged: a side asked larger than the zone keeps the zone's size.
    const float sx = float(destination.Width()) / float(source.Width());
    const float sy = float(destination.Height()) / float(source.Height());
    // For a 200 x 200 zone and a 400 x 100 destination, sx is 2 and sy is 0.5, so w stays 200 and
    // h becomes 100.
    const int w = sx > 1 ? source.Width() : destination.Width();
    const int h = sy > 1 ? source.Height() : destination.Height();
    bool ok = false;
    try {
        // The zone goes in as a copy, so after a failure the caller's rectangle is still the one
        // it asked for.
        ok = visor->Lee_Zona_Ex(TRectIG(source), destination, params);
    } catch (...) {
        params.error = "Exception in pVisorGrandesBitmaps->Lee_Zona_Ex";
        ok = false;
    }
    if (!ok) {
        // A text left by the source is kept; this one only fills an empty error.
        if (params.error.strlen() == 0) params.error = "Genera_SubTdib2-err3";
        return false;
    }
    // On success source changes meaning: it came in as a zone of the large image and goes out as
    // the cut-out's own rectangle, starting at 0,0.
    source = TRectIG(0, 0, w, h);
    return true;
}

bool TDibIGformat::PrepareToPaint(int width, int height, TRectIG& rect) {
    if (!nombre.es_extension("svg")) return true;
    // Each side is capped by itself: 600 x 200 becomes 300 x 200, and rect tells the caller the
    // size in use.
    width = std::min(width, kLadoMaxVectorial);
    height = std::min(height, kLadoMaxVectorial);
    bool ok = true;
    // Rendering means reading the file again, so it is done only for a new size or colour. Height
    // can be negative, hence the absolute value.
    if (width != Width() || height != std::abs(Height()) || foregroundChanged) {
        DString color;
        TColorIG(foreground.col & 0x00FFFFFFu).EncodeToString(color);
        DString options;
        options << " /x=" << width << " /y=" << height << " /color=" << color;
        // Lee2 takes the name by reference and reloads this very object, so name and colour are
        // copied before it runs.
        const TStringNomFitx name = nombre;
        const TColorIG fg = foreground;
        DString scratch;
        ok = Lee2(name, scratch, nullptr, options.c_str());
        foregroundChanged = false;
        if (ok && EsMonocromo(fg)) {
            ConvertDIB_pureAlpha(nullptr, true);
            Negative();
        }
    }
    rect = TRectIG(0, 0, width, height);
    return ok;
}

// ---------------------------------------------------------------------------------------------------
// Saving

bool TDibIGformat::Guarda(const TStringNomFitx& name, DString& error, TMonitorProc* monitor) {
    if (!Guarda2(name, error, monitor)) return false;
    nombre = name;
    // The orientation is written into the finished JPG, so this has to follow the save.
    if (name.es_extension("jpg") && GetExif()) GuardaOrientacion_Exif(name);
    return true;
}

bool TDibIGformat::Guarda2(const TStringNomFitx& name, DString& error, TMonitorProc* monitor) {
    if (premultiplied) {
        error = "Cannot save PreMultiplied Images";
        return false;
    }
    const bool bmp = name.es_extension("BMP");
    const bool plugIn = name.es_extension("png") || name.es_extension("jpg");
    if (!bmp && !plugIn) {
        // Refused before the image is converted, so that nothing of it is lost.
        error = "Error saving image: Extension not recognized: ";
        error << name.nom_fitx_ext();
        return false;
    }
    if (!visor) {
        // The qualified calls ask for the depth of the pixels held here, not the override's
        // answer. The conversion is done in place: the image stays 24-bit after saving.
        if (TDibIG::Bits_Per_Pixel() == 32) ConvertDIB_32_24(nullptr);
        if (TDibIG::Bits_Per_Pixel() == 16) ConvertDIB_16_24(-1);
    }
    if (bmp) {
        if (SaveFile_BMP(name, monitor)) return true;
        error = "Error saving the BMP file";
        return false;
    }
    if (!GetBits()) {
        error = "Error in TDibIGformat::Guarda_PlugIn map with no bits";
        return false;
    }
    return ServiciosMapasRaster().GuardaRaster(*this, name, error, monitor);
}

bool TDibIGformat::Guarda_QBMP(const TStringNomFitx& name, DString& error) const {
    TFicheroZVK file;
    if (!file.Abre(name, TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal, &error)) return false;
    if (!TDibIG::Guarda_QBMP(file, error, nullptr)) {
        file.CierraEx(false);
        return false;
    }
    // The result of closing is the method's result, so a failure at that point is reported too.
    return file.CierraEx(true, &error);
}

// ---------------------------------------------------------------------------------------------------
// Cells

bool TDibIGformat::FragmentaEnCeldas() {
    if (visor || !Es_Ok(15)) return false;
    TServiciosMapasRaster& mapas = ServiciosMapasRaster();
    std::unique_ptr<TVisorGrandesBitmaps> fragmenter = std::make_unique<TDibIGFragmenterGrandesBitmaps>(*this);
    TParamsCacheCeldas params;
    params.anchoCelda = kLadoCelda;
    params.altoCelda = kLadoCelda;
    params.flag2 = 0;
    params.flag3 = 0;
    params.flag4 = 1;
    DString error;
    // When this gives null, fragmenter must still own its object, because the pixels are taken
    // back from it below.
    std::unique_ptr<TVisorGrandesBitmaps> cache = mapas.NuevaCacheCeldas(fragmenter, params, error);
    if (!cache) {
        // No cell cache: the pixels go back to the image.
        auto* back = static_cast<TDibIGFragmenterGrandesBitmaps*>(fragmenter.get());
        Swap(back->Dib());
        return false;
    }
    cache->Abre(TStringNomFitx(""), error, 1, nullptr, nullptr);
    // Without this mark Genera_SubTdib2 would refuse each zone asked of the new source.
    cache->listo = true;
    SetVisor(cache.release(), true);
    return true;
}
