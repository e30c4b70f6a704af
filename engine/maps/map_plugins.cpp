// The plug-in list (maps_hooks.cpp registers it with the image reader of graphics) and the plug-in source.
#include "maps/map_plugins.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/buffered_file.h"
#include "base/string_format.h"
#include "graphics/dib.h"
#include "graphics/image_options.h"
#include "maps/dem9.h"
#include "maps/raster_cache.h"
#include "maps/map_tiles.h"
#include "maps/raster_format.h"

namespace {

constexpr int32_t kBloqueLectura = 1 << 20;        // bytes read at a time when the size is not trusted
constexpr int64_t kReservaMax = int64_t(64) << 20; // a claimed size is believed up to this much

} // namespace

// Base answer for a plug-in that does not override it: saving always fails, with an error naming
// the format and the file, and nothing is written.
bool TPlugInImagen::Guarda(const TDibIG&, const TStringNomFitx& name, DString& error, TMonitorProc*) {
    error = "Error saving image: ";
    error << Nombre() << " images cannot be written: " << name.nom_fitx_ext();
    return false;
}

// Works on a copy, so the caller's bitmap keeps its own depth. Asigna failing is reported as lack
// of memory; any other obstacle shows up in the depth test at the end.
bool CopiaA24Bits(const TDibIG& dib, TDibIG& copy, const char* format, DString& error) {
    if (!copy.Asigna(dib)) {
        error = "Not enough memory to save the image";
        return false;
    }
    copy.ConvertDIB_Bits(24, TDibIG::kFormato888);
    // Palette pixels are widened blue first: make sure the copy says so.
    if (dib.Bits_Per_Pixel() <= 8) copy.SetBGR(true);
    // The result of the conversion is not looked at above, so the depth of the copy is what tells
    // whether it worked. An encoder that goes on after a true return can count on 24 bits per
    // pixel.
    if (copy.Bits_Per_Pixel() != 24) {
        error.Dsprintf("Error saving image: this image cannot be written as %s", format);
        return false;
    }
    return true;
}

bool GuardaBytesImagen(const TStringNomFitx& name, const uint8_t* data, size_t length, DString& error) {
    TFicheroZVK file;
    if (!file.Abre(name, TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal, &error)) return false;
    // The length is tested before the cast: GuardaBytes takes a 32-bit count, and a larger size
    // would not survive the conversion. Both failures share one exit, which closes with false,
    // while the good path closes with true.
    if (length > size_t(INT32_MAX) || !file.GuardaBytes(data, int32_t(length))) {
        file.CierraEx(false);
        TFicheroZVK::ComposeStringError(&error, true, name.nom_total());
        return false;
    }
    // The result of closing is the result of the save, so a failure that only appears at this
    // point still reaches the caller.
    return file.CierraEx(true, &error);
}

bool LeeFicheroImagen(const TStringNomFitx& name, std::vector<uint8_t>& data, int64_t limit, DString& error,
                      TMonitorProc* monitor) {
    data.clear();
    TFicheroZVK file;
    if (!file.Abre(name, TFicheroZVK::kLee | TFicheroZVK::kBinario, &error, monitor)) return false;
    // The size a zip member or a file claims is only a hint: the buffer grows with the bytes read.
    const int64_t claimed = file.FileSize64();
    // One byte more than claimed is asked for so that an honest size ends in a single pass: a file
    // of 1000 bytes is asked for 1001, delivers 1000, and the short read stops the loop. A size
    // that is zero, negative or at least kReservaMax falls back to 1 MiB blocks.
    int32_t block = claimed > 0 && claimed < kReservaMax ? int32_t(claimed) + 1 : kBloqueLectura;
    for (;;) {
        const size_t old = data.size();
        // Reading stops at most one byte past the limit, which is enough to tell "exactly full"
        // from "too large". With a limit of 100, the request is cut to 101: a file of 100 bytes
        // comes back short and is accepted, a longer one fills 101 and is refused below.
        if (int64_t(old) + block > limit + 1) block = int32_t(std::max<int64_t>(1, limit + 1 - int64_t(old)));
        data.resize(old + size_t(block));
        int32_t n = 0;
        file.LeeTokenBin(data.data() + old, block, nullptr, 0, &n);
        // Cuts the buffer back to what arrived; a negative count is taken as nothing read.
        data.resize(old + size_t(std::max(0, n)));
        if (int64_t(data.size()) > limit) {
            data.clear();
            error = "Image file too large: ";
            error << name.nom_fitx_ext();
            return false;
        }
        if (n < block) break;
        block = kBloqueLectura;
    }
    // An empty file is an error here, so after a true return the decoders have at least one byte.
    if (data.empty()) {
        error = "Empty image file: ";
        error << name.nom_fitx_ext();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The list

TListaMapasPlugIn::TListaMapasPlugIn() {
    // PlugInDe returns the first match, so this order decides if two of them accept the same
    // extension.
    plugIns.push_back(NuevoPlugInJpeg());
    plugIns.push_back(NuevoPlugInPng());
    plugIns.push_back(NuevoPlugInSvg());
}

TListaMapasPlugIn::~TListaMapasPlugIn() {
    DescargaTodos();
}

TListaMapasPlugIn& TListaMapasPlugIn::Inst() {
    // Built on the first call; the language makes that initialisation happen once even when
    // several threads arrive together.
    static TListaMapasPlugIn list;
    return list;
}

// Looks only at the image plug-ins put in by the constructor, not at the format libraries, and
// takes no lock. The list keeps ownership of the pointer returned.
TPlugInImagen* TListaMapasPlugIn::PlugInDe(const char* ext) const {
    for (const auto& p : plugIns)
        if (p->AceptaExtension(ext)) return p.get();
    return nullptr;
}

bool TListaMapasPlugIn::AceptaFicheroRaster(const TStringNomFitx& name) {
    if (PlugInDe(name.extension()) != nullptr) return true;
    if (AceptaFicheroImagen(name, false)) return true;
    // BuscaTipo does not lock by itself, so each caller must already hold formatos_lock_.
    std::shared_lock lock(formatos_lock_);
    return BuscaTipo(TFormatMapaPlugIn::kTipoRaster, name) >= 0;
}

bool TListaMapasPlugIn::AceptaFicheroCalibracion(const TStringNomFitx& fichero) const {
    std::shared_lock lock(formatos_lock_);
    return BuscaTipo(TFormatMapaPlugIn::kTipoCalibracion, fichero) >= 0;
}

bool TListaMapasPlugIn::AceptaFicheroVectorial(const TStringNomFitx& fichero) const {
    std::shared_lock lock(formatos_lock_);
    return BuscaTipo(TFormatMapaPlugIn::kTipoVectorial, fichero) >= 0;
}

bool TListaMapasPlugIn::Lee_Calibracion(const TStringNomFitx& fichero, DString& calibracion, DString& error) {
    calibracion = "";
    // Held until the return, across the call into the library, because DescargaTodos needs the
    // same lock exclusively: the plug-in and the reference p stay valid meanwhile.
    std::shared_lock lock(formatos_lock_);
    int indice = BuscaTipo(TFormatMapaPlugIn::kTipoCalibracion, fichero);
    if (indice < 0) indice = BuscaTipo(TFormatMapaPlugIn::kTipoMapa, fichero);
    if (indice < 0) {
        error = "There is No plugIn for this extension";
        return false;
    }
    const TFormatMapaPlugIn& p = *formatos_[size_t(indice)];
    if (!p.lee_calibracion) {
        error = "OrvanPlugIn_Lee_Calibracion not present";
        return false;
    }
    TRespuestaPlugIn texto, fallo;
    DString ruta(fichero.c_str());
    // The library gets the path in its own code page; only this copy is converted.
    ruta.ChangeCodepage(p.Codepage());
    int32_t ok = 0;
    // An exception leaving the library is turned into an ordinary error, so callers only have to
    // test the result.
    try {
        ok = p.lee_calibracion(ruta.c_str(), &texto, &fallo);
    } catch (...) {
        error = "Exception in OrvanPlugIn_Lee_Calibracion";
        return false;
    }
    // The returned bytes are first labelled with the plug-in's code page and then converted to the
    // program's; without the label the conversion would start from the wrong one. This comes
    // before the test of ok, so a failed call may still leave text in calibracion.
    if (texto.texto.strlen() > 0) {
        calibracion = texto.texto;
        calibracion.SetCodepage(p.Codepage());
        calibracion.ChangeCodepage(GetProgramDefaultCodepage());
    }
    // The plug-in's message is passed on even when the call succeeded, so a true result can come
    // with a non-empty error.
    if (!fallo.texto.IsEmpty()) error = fallo.texto;
    if (ok == 0) {
        if (error.IsEmpty()) error = "Error in OrvanPlugIn_Lee_Calibracion";
        return false;
    }
    return true;
}

bool TListaMapasPlugIn::GuardaRaster(const TDibIG& dib, const TStringNomFitx& name, DString& error,
                                     TMonitorProc* monitor) {
    // An image plug-in that knows the extension has the final word: if its Guarda refuses, no
    // format library is tried. Libraries are reached only when PlugInDe finds nothing.
    TPlugInImagen* p = PlugInDe(name.extension());
    if (!p && AceptaFicheroImagen(name, false)) return Save_Raster(dib, name, error, monitor);
    if (!p) {
        error = "Error saving image: Extension not recognized: ";
        error << name.nom_fitx_ext();
        return false;
    }
    return p->Guarda(dib, name, error, monitor);
}

std::unique_ptr<TVisorGrandesBitmaps> TListaMapasPlugIn::NuevoVisorOrvandalFormat(DString&) {
    return std::make_unique<TVisorOrvandalFormat>();
}

int TListaMapasPlugIn::DecodificaDEM9(const uint8_t* data, int32_t length, TDibIG& target) {
    // A negative length must be stopped before the cast to size_t, where -1 would become a huge
    // size.
    if (!data || length < 0) return -1;
    return Descomprime_DEM9_Dib(data, static_cast<size_t>(length), target);
}

std::unique_ptr<TVisorGrandesBitmaps> TListaMapasPlugIn::NuevaCacheCeldas(std::unique_ptr<TVisorGrandesBitmaps>& source,
                                                                          const TParamsCacheCeldas& params,
                                                                          DString& error) {
    if (!source) {
        error = kSinCache;
        return nullptr;
    }
    // Takes the source over: after this the caller's pointer is empty and the cache owns the
    // reader. With a null source the function has already returned, with the error set.
    return std::make_unique<TVisorOrvandalFormat_Cache>(std::move(source), params.anchoCelda, params.altoCelda,
                                                        params.flag1 != 0, params.factor, params.flag2 != 0,
                                                        params.flag4 != 0, params.valor, 0);
}

std::unique_ptr<TVisorGrandesBitmaps> TListaMapasPlugIn::NuevoRasterTiles(DString&) {
    return std::make_unique<TRasterFileTilesMultLayer>();
}

bool TListaMapasPlugIn::AbreRasterTilesXML(TVisorGrandesBitmaps& tiles, const TItemXML& node,
                                           const TStringNomFitx& name, DString& error) {
    // Only a tiled set such as NuevoRasterTiles makes can read the node; any other kind of source
    // is refused without being touched.
    auto* set = dynamic_cast<TRasterFileTilesMultLayer*>(&tiles);
    if (!set) {
        error = kSinTiles;
        return false;
    }
    return set->Lee(node, name, error);
}

std::unique_ptr<TVisorGrandesBitmaps> TListaMapasPlugIn::NuevoVisorPlugIn(DString&) {
    // The new source keeps a reference to this list, so the list must outlive it.
    return std::make_unique<TVisorPlugInRasters>(*this);
}

bool TListaMapasPlugIn::LeeImagenMemoria(const char* ext, const uint8_t* data, size_t length, TDibIG& target,
                                         DString& error) {
    // Only the image plug-ins are asked, as there is no file to hand to a library. A null
    // extension is looked up as an empty one.
    TPlugInImagen* p = PlugInDe(ext ? ext : "");
    if (!p) {
        error = "Unknown bitmap file extension: ";
        error << (ext ? ext : "");
        return false;
    }
    return p->Lee(data, length, nullptr, target, error, nullptr);
}

// ---------------------------------------------------------------------------------------------------
// The plug-in source

void TVisorPlugInRasters::Cierra() {
    CierraLibreria();
    datos.clear();
    // clear alone keeps the capacity, which MemoriaUsada counts and which may be a whole image
    // file.
    datos.shrink_to_fit();
    decodificada.reset();
    nombreAbierto.Vacia();
    opcionesAbiertas = "";
    plugIn = nullptr;
}

bool TVisorPlugInRasters::Abre(const TStringNomFitx& name, DString& error, int, const char* options,
                               TMonitorProc* monitor) {
    // Null and empty options are made equal, so reopening with either matches what
    // opcionesAbiertas holds.
    const char* opts = options ? options : "";
    if (abierto_) return true;
    if (plugIn && !datos.empty() && nombreAbierto == name && opcionesAbiertas == opts) return true;
    Cierra();
    const DString ext = ExtensionImagen(name, opts);
    TPlugInImagen* p = lista.PlugInDe(ext.c_str());
    if (!p) {
        // The changed name serves only to ask whether a library takes that extension; the library
        // is then opened with the original name and options.
        TStringNomFitx porExtension = name;
        porExtension.Cambia_Ext(ext.c_str());
        if (lista.AceptaFicheroImagen(porExtension, false)) return AbreLibreria(name, error, options, monitor);
        error = "Unknown bitmap file extension: ";
        error << name.nom_fitx_ext();
        return false;
    }
    TInfoImagen info;
    // The header is parsed only if the file was read. If either step fails, Cierra drops the bytes
    // already loaded.
    if (!LeeFicheroImagen(name, datos, kBytesFicheroMax, error, monitor) ||
        !p->LeeCabecera(datos.data(), datos.size(), opts, info, error)) {
        Cierra();
        return false;
    }
    // Set only after the header was accepted, so a non-null plugIn means that datos holds a file
    // whose size and depth are known. Lee_Zona_Ex relies on this.
    plugIn = p;
    nombreAbierto = name;
    opcionesAbiertas = opts;
    ancho = info.ancho;
    alto = info.alto;
    bits = info.bits;
    return true;
}

int TVisorPlugInRasters::Bits_Per_Pixel() {
    return abierto_ ? raster_.bits : bits;
}

bool TVisorPlugInRasters::CabeEnMemoria() {
    return abierto_ ? raster_.pequenya != 0 : TVisorGrandesBitmaps::CabeEnMemoria();
}

bool TVisorPlugInRasters::Lee_Zona_Ex(const TRectIG& source, const TRectIG& destination, TParamsSubTDib& params) {
    if (abierto_) return LeeZonaLibreria(source, destination, params);
    if (!params.dib) return false;
    if (!plugIn) {
        params.error = "The image is not open";
        return false;
    }
    // The height may be negative, so zones are compared against its absolute value.
    const int h = std::abs(alto);
    // For an image of 800 x 600 this holds when the source is (0, 0, 800, 600) and the destination
    // measures 800 x 600, wherever the destination lies.
    const bool whole = source == TRectIG(0, 0, ancho, h) && destination.Width() == ancho && destination.Height() == h;
    if (whole && !decodificada) {
        // The whole image at its own size: decoded straight into the target.
        if (plugIn->Lee(datos.data(), datos.size(), opcionesAbiertas.c_str(), *params.dib, params.error,
                        params.monitor))
            return true;
        // A decode that fails part way must not leave its remains in the caller's bitmap.
        params.dib->Deletea();
        return false;
    }
    if (!decodificada) {
        // Decoded into a local bitmap first: after a failure decodificada stays null, and the next
        // zone tries again instead of using a partial image.
        auto dib = std::make_unique<TDibIG>();
        if (!plugIn->Lee(datos.data(), datos.size(), opcionesAbiertas.c_str(), *dib, params.error, params.monitor))
            return false;
        decodificada = std::move(dib);
    }
    return decodificada->Genera_SubTdib_dir(destination, source, *params.dib, false, params.monitor);
}

int TVisorPlugInRasters::MemoriaUsada() {
    // Summed in 64 bits and capped, since file and decoded pixels together can pass the range of
    // int; a total of 3 GiB is reported as 2147483647.
    int64_t n = TVisorGrandesBitmaps::MemoriaUsada() + int64_t(datos.capacity());
    if (decodificada) n += decodificada->MemoriaUsada();
    return int(std::min<int64_t>(n, INT32_MAX));
}

// ---- Format plug-in libraries ----

int TListaMapasPlugIn::CargaPlugIn(const char* ruta, DString& error) {
    auto plugIn = std::make_unique<TFormatMapaPlugIn>();
    // The library is loaded before the lock is taken, so a slow load does not hold up threads
    // using other plug-ins. The index is worked out under the lock, together with the insertion.
    if (!plugIn->Carga(ruta, error)) return -1;
    std::unique_lock lock(formatos_lock_);
    formatos_.push_back(std::move(plugIn));
    return int(formatos_.size()) - 1;
}

int TListaMapasPlugIn::BuscaPlugIn(const char* nombre) const {
    // The lock is not recursive: do not call this from code that already holds formatos_lock_.
    std::shared_lock lock(formatos_lock_);
    for (size_t i = 0; i < formatos_.size(); ++i)
        if (Dstrcmpi(formatos_[i]->NombreFichero().c_str(), nombre ? nombre : "") == 0) return int(i);
    return -1;
}

int TListaMapasPlugIn::NumFormatos() const {
    std::shared_lock lock(formatos_lock_);
    return int(formatos_.size());
}

void TListaMapasPlugIn::DescargaTodos() {
    // Waits for every call that holds the lock shared, such as a running Lee_Wpts. Called from
    // inside a plug-in's callback, it would wait for itself. Indices and pointers obtained earlier
    // are invalid afterwards.
    std::unique_lock lock(formatos_lock_);
    formatos_.clear();
}

int TListaMapasPlugIn::BuscaTipo(int32_t codigo, const TStringNomFitx& fichero) const {
    // Load order is the priority: when two libraries declare the same extension, the one loaded
    // first answers.
    for (size_t i = 0; i < formatos_.size(); ++i)
        if (formatos_[i]->Declara(codigo, fichero)) return int(i);
    return -1;
}

bool TListaMapasPlugIn::AceptaFichero(const TStringNomFitx& fichero) {
    std::shared_lock lock(formatos_lock_);
    return BuscaTipo(TFormatMapaPlugIn::kTipoBalizas, fichero) >= 0;
}

bool TListaMapasPlugIn::Lee_Wpts(const TStringNomFitx& fichero, TPeticionDatosPlugIn& peticion, DString& wpts,
                                 DString& error) {
    wpts = "";
    // Held shared during the call, so that the library cannot be unloaded under it.
    std::shared_lock lock(formatos_lock_);
    const int indice = BuscaTipo(TFormatMapaPlugIn::kTipoBalizas, fichero);
    if (indice < 0) {
        error = "There is No plugIn for this extension";
        return false;
    }
    const TFormatMapaPlugIn& p = *formatos_[size_t(indice)];
    // Checked before the call, so the last branch below can use read_wpts without testing it.
    if (!p.read_data && !p.read_wpts2 && !p.read_wpts) {
        error = "OrvanPlugIn_Read_Wpts not present";
        return false;
    }
    TRespuestaPlugIn texto, fallo;
    int32_t ok = 0;
    // The first two readers deliver through the request, and only read_wpts is given texto to
    // fill. A caller therefore has to look both at its own destination and at wpts.
    if (p.read_data)
        ok = p.read_data(fichero.c_str(), &peticion, &fallo);
    else if (p.read_wpts2)
        ok = p.read_wpts2(fichero.c_str(), &peticion, &fallo);
    else
        ok = p.read_wpts(fichero.c_str(), &texto, &fallo);
    // On failure wpts stays empty, and error receives the plug-in's message or, if it gave none, a
    // general one with the path.
    if (ok == 0) {
        error = fallo.texto;
        if (error.IsEmpty()) {
            error = "The plug-in could not read the file: ";
            error << fichero.c_str();
        }
        return false;
    }
    wpts = texto.texto;
    return true;
}
