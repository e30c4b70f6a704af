// TDibIGformat reading: the choice of reader by extension, "http://" names, the zip beside a missing
// file, the plug-in and large-image sources and the small readers (GIF, DEM9, QBMP).
#include "graphics/image_format.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/file_backends.h"
#include "base/file_utils.h"
#include "base/xml.h"
#include "base/zip_utils.h"
#include "graphics/gif_decoder.h"
#include "graphics/image_options.h"
#include "graphics/raster_map_services.h"
#include "platform/file_system.h"

namespace {

// Shared by the readers here that open the file themselves, DEM9 and QBMP.
constexpr uint32_t kModoLee = TFicheroZVK::kLee | TFicheroZVK::kBinario;
constexpr int kBytesObjetoFormato = 128;   // memory counted for the object by MemoriaUsada
constexpr int kLadoDem9 = 128;             // a DEM9 tile is 128 x 128 16-bit samples
constexpr int64_t kBytesDem9Max = 1 << 20; // no DEM9 tile is near this large
constexpr char kPrefijoHttp[] = "http://";

// Removes a temporary copy when the read is over.
struct TBorraTemporal {
    // Empty means there is nothing to remove, so the guard can be declared before it is known
    // whether a copy will be needed.
    std::string path;
    ~TBorraTemporal() {
        if (!path.empty()) orvan_platform::RemoveFile(path.c_str());
    }
};

// A new empty file in the private temporary folder whose extension is ext when ext is safe.
bool NuevoTemporal(const char* ext, std::string& path) {
    // The extension comes from a URL or a zip member. If ExtensionSegura gives back nothing the
    // file is named .tmp, and the reader must then be chosen some other way, as Lee_Desde_Zip does
    // with /ftype=.
    DString safe = ExtensionSegura(ext);
    std::string suffix = safe.strlen() ? "." + std::string(safe.c_str()) : std::string(".tmp");
    return orvan_platform::MakeTempFile(path, suffix.c_str());
}

// An empty or null part counts as not contained, although strstr would find an empty string in any
// text.
bool Contiene(const DString& text, const char* part) {
    return part && *part && std::strstr(text.c_str(), part) != nullptr;
}

} // namespace

const char* const TDibIGformat::errOnlyPaged = "";

TDibIGformat::TDibIGformat() = default;

// Frees an owned visor as well as the pixels. The qualified name states that this class's version
// runs, which is the one a destructor would reach in any case.
TDibIGformat::~TDibIGformat() {
    TDibIGformat::Deletea();
}

// Overwrites visor without deleting it, so an owned source must be released first, through
// SetVisor or Deletea.
void TDibIGformat::Init_NULLs() {
    visor = nullptr;
    poseeVisor = true;
}

// Installs the source that answers for the image in place of the object's own pixels. With owns
// true this object deletes it later; with false the caller must keep it alive while it is
// installed.
void TDibIGformat::SetVisor(TVisorGrandesBitmaps* source, bool owns) {
    // Installing the same source again may only change who owns it, so it must not be deleted
    // here.
    if (visor && poseeVisor && visor != source) delete visor;
    visor = source;
    poseeVisor = owns;
}

void TDibIGformat::Deletea() {
    SetVisor(nullptr, true);
    TDibIG::Deletea();
}

// While a visor is set, this and the accessors below speak for it; the pixels held by TDibIG count
// only when there is none.
int TDibIGformat::Width() const {
    return visor ? visor->Width() : TDibIG::Width();
}

int TDibIGformat::Height() const {
    return visor ? visor->Height() : TDibIG::Height();
}

int TDibIGformat::Bits_Per_Pixel() const {
    return visor ? visor->Bits_Per_Pixel() : TDibIG::Bits_Per_Pixel();
}

TColorIG TDibIGformat::GetPixel(int x, int y) const {
    return visor ? TColorIG(visor->GetPixelIndex(x, y)) : TDibIG::GetPixel(x, y);
}

// Without a visor params is ignored and the pixel comes straight from the bitmap.
TColorIG TDibIGformat::GetPixelL(int x, int y, TParamsSubTDib* params) {
    return visor ? visor->GetPixelL(x, y, params) : TDibIG::GetPixel(x, y);
}

bool TDibIGformat::EsTransparente() {
    return visor && visor->EsTransparente();
}

void TDibIGformat::Aplica_Filtro(TFiltroDib* filter) {
    if (visor)
        visor->Aplica_Filtro(filter);
    else
        TDibIG::Aplica_Filtro(filter);
}

// Only a visor can undo its filter; with plain pixels this does nothing.
void TDibIGformat::ResetFiltro() {
    if (visor) visor->ResetFiltro();
}

void TDibIGformat::SetTransparentColor(const TParansTransparentColor& params) {
    if (visor)
        visor->SetTransparentColor(params);
    else
        TDibIG::SetTransparentColor(params);
}

// Adds the fixed object size, the visor's own count and, if the bitmap is valid, its pixels. A
// visor reporting 1000 with no pixels loaded gives 128 + 1000 = 1128.
int TDibIGformat::MemoriaUsada() {
    int n = kBytesObjetoFormato + (visor ? visor->MemoriaUsada() : 0);
    if (Es_Ok(15)) n += TDibIG::MemoriaUsada();
    return n;
}

// -1 tells the caller that there is no visor, and so no levels to ask about.
int TDibIGformat::GetNumLevels() const {
    return visor ? visor->GetNumLevels() : -1;
}

// ---------------------------------------------------------------------------------------------------
// Reading by name

bool TDibIGformat::Lee(const TStringNomFitx& name, DString& error, TMonitorProc* monitor, const char* options) {
    // Keeps the name as the caller gave it, even when the data is read from a temporary copy.
    nombre = name;
    Deletea();
    premultiplied = false;
    TStringNomFitx trabajo = name;
    // Declared at this level so that the downloaded copy outlives Lee2 and the Exif read. Its path
    // is filled before the download starts, so a failed download is cleaned up too.
    TBorraTemporal descarga;
    const bool http = std::strncmp(name.nom_total(), kPrefijoHttp, std::strlen(kPrefijoHttp)) == 0;
    if (http) {
        // The copy gets a name of its own: the URL's last part is the sender's choice, not ours.
        THttpDownloadFn download = TFicheroZVK_http::Downloader();
        if (!download) {
            error = "HTTP client not available";
            return false;
        }
        // Cuts the query or fragment before the extension is taken: "tile.png?k=1" becomes
        // "tile.png", giving png.
        TStringNomFitx ultimo(
            DString(name.nom_fitx_ext()).Mid(0, int(std::strcspn(name.nom_fitx_ext(), "?#"))).c_str());
        if (!NuevoTemporal(ultimo.extension(), descarga.path)) {
            TFicheroZVK::ComposeStringError(&error, true, "temporary file");
            return false;
        }
        if (!download(name.nom_total(), descarga.path.c_str(), &error, monitor)) return false;
        trabajo = descarga.path.c_str();
    }

    bool ok = Lee2(trabajo, error, monitor, options);
    if (ok && (trabajo.es_extension("jpg") || trabajo.es_extension("jpeg"))) LeeOrientacion_Exif(trabajo);
    // A zip is tried only for names that were not downloaded and are not qbmp. If no member can be
    // extracted, error still holds the message from the first attempt.
    if (!ok && !http && !trabajo.es_extension("qbmp")) ok = Lee_Desde_Zip(trabajo, error, monitor, options);
    // A reader that failed part-way (a damaged member's last read) may have made pixels: a refusal keeps none.
    if (!ok) Deletea();
    // Adds the file name only to a message that lacks it; an empty error stays empty.
    if (!ok && error.strlen() > 0 && !Contiene(error, name.nom_fitx_ext())) error << " " << name.nom_fitx_ext();
    return ok;
}

// Accepts two spellings. "maps.zip!/a/b.png" names the archive maps.zip and the member a/b.png;
// "maps/area1/x.png" without a '!' is looked for as x.png in maps/area1.zip. The member is
// extracted to a temporary file and read by Lee2, so a zip inside the zip is not searched.
bool TDibIGformat::Lee_Desde_Zip(const TStringNomFitx& name, DString& error, TMonitorProc* monitor,
                                 const char* options) {
    const char* s = name.nom_total();
    // The search starts at the second character, so a leading '!' is part of the name and the
    // archive name is never empty.
    const char* bang = s[0] ? std::strchr(s + 1, '!') : nullptr;
    TStringNomFitx archivo;
    DString miembro;
    if (bang) {
        archivo = DString(s).Mid(0, int(bang - s)).c_str();
        // Separators after the '!' are skipped so that the member name is relative.
        const char* m = bang + 1;
        while (TStringNomFitx::EsSeparador(*m))
            ++m;
        miembro = m;
    } else {
        // A missing folder/x.ext may be the member x.ext of folder.zip.
        TStringNomFitx carpeta(name.npath().c_str());
        carpeta.Quita_Final_Slash();
        // A bare file name has no folder from which to form an archive name.
        if (carpeta.strlen() == 0) return false;
        archivo = (DString(carpeta.nom_total()) << ".zip").c_str(); // not << on the name: that adds a folder
        miembro = name.nom_fitx_ext();
    }
    if (miembro.strlen() == 0 || !orvan_platform::IsRegularFile(archivo.nom_total())) return false;
    TStringNomFitx nombreMiembro(miembro.c_str());
    TBorraTemporal copia;
    if (!NuevoTemporal(nombreMiembro.extension(), copia.path)) return false;
    if (!Extrae_Fichero_Zip(archivo, miembro.c_str(), TStringNomFitx(copia.path.c_str()), false)) return false;
    // The copy's extension may have been refused as unsafe: the member's own choses the reader.
    DString opciones(options ? options : "");
    // A caller's own /ftype= wins. Otherwise the member b.png adds " /ftype=png;", and Lee2 picks
    // its reader from that even if the copy ends in .tmp.
    if (!TieneOpcionImagen(options, "/ftype=")) opciones << " /ftype=" << nombreMiembro.extension() << ";";
    // Cleared only once the member is extracted: from here on its own failure is what should be
    // reported, not that of the missing file.
    error = "";
    TStringNomFitx extraido(copia.path.c_str());
    bool ok = Lee2(extraido, error, monitor, opciones.c_str());
    if (ok && (nombreMiembro.es_extension("jpg") || nombreMiembro.es_extension("jpeg"))) LeeOrientacion_Exif(extraido);
    return ok;
}

// The extension, which /ftype= in the options can supply, picks the reader. Built-in formats are
// tested first, so a plug-in cannot take them over; the rest go to the plug-ins.
bool TDibIGformat::Lee2(const TStringNomFitx& name, DString& error, TMonitorProc* monitor, const char* options) {
    const DString ext = ExtensionImagen(name, options);
    const bool onlyPaged = TieneOpcionImagen(options, "/onlyPaged");
    auto es = [&ext](const char* e) { return ext.Strcmpi(e) == 0; };
    // These four readers always load the whole image, so a caller that accepts only paged sources
    // is refused before the file is opened.
    auto refusaPaginado = [&error]() {
        error = errOnlyPaged;
        return false;
    };

    if (es("BMP")) return onlyPaged ? refusaPaginado() : ReadFile_BMP(name, error, monitor);
    if (es("QBMP")) return onlyPaged ? refusaPaginado() : Lee_QBMP(name, error);
    if (es("DEM9")) return onlyPaged ? refusaPaginado() : Lee_DEM9(name, error);
    if (es("GIF")) return onlyPaged ? refusaPaginado() : Lee_GIF(name, error);
    if (es("RMAP") || es("QDEM") || es("RTMAP") || es("RMAPF"))
        return Lee_Orvandal_Format(name, error, monitor, options);
    if (es("RMAPT") || es("RTILE")) return Lee_Tiles_Format(name, nullptr, error, monitor, options);

    // The plug-ins are asked about the chosen extension, not the one on disk, which may be .tmp;
    // the file itself is still opened under its real name.
    TStringNomFitx porExtension = name;
    porExtension.Cambia_Ext(ext.c_str());
    TServiciosMapasRaster& mapas = ServiciosMapasRaster();
    if (mapas.AceptaFicheroRaster(porExtension)) {
        // Success here leaves neither pixels nor a visor, only the name kept by Lee. With /x= in
        // the options the plug-in reads it now.
        if (es("svg") && !TieneOpcionImagen(options, "/x=")) {
            // A vector image is rendered later, at the size PrepareToPaint asks.
            if (TFitxUtils::Verifica_Existencia_Archivo(name)) return true;
            TFicheroZVK::ComposeStringError(&error, false, name.nom_total());
            return false;
        }
        return Lee_Fichero_PlugIn(name, error, monitor, options);
    }
    // The extension may belong to a plug-in that is still loading. After a successful wait the
    // whole choice is made again; the recursion ends when a reader takes the file or the wait
    // returns false. Without a monitor there is no waiting.
    if (monitor && mapas.WaintUntillAllLoaded(monitor)) return Lee2(name, error, monitor, options);
    error = "Unknown bitmap file extension: ";
    error << name.nom_fitx_ext();
    return false;
}

// Opens the file through a plug-in and decides between three outcomes: read it whole at once, wrap
// it in a cell cache, or pass it as it is to Lee_GranBitmap, which decides by size.
bool TDibIGformat::Lee_Fichero_PlugIn(const TStringNomFitx& name, DString& error, TMonitorProc* monitor,
                                      const char* options) {
    Deletea();
    TServiciosMapasRaster& mapas = ServiciosMapasRaster();
    std::unique_ptr<TVisorGrandesBitmaps> source = mapas.NuevoVisorPlugIn(error);
    if (!source || !source->Abre(name, error, 1, options, monitor)) return false;
    // Only the opening is tested: the source is destroyed on return and the object stays empty.
    if (TieneOpcionImagen(options, "/nobits")) return true;

    const bool forceTiles = TieneOpcionImagen(options, "/forcetiles");
    const bool noTiles = TieneOpcionImagen(options, "/notiles");
    TPaginacionRaster paginacion;
    const bool paged = source->GetPaginacion(paginacion);
    // /notiles wins over /forcetiles. A source that is not paged gets a cache only when
    // /forcetiles asks for it.
    if ((!paged && !forceTiles) || noTiles) {
        if (TieneOpcionImagen(options, "/onlyPaged")) {
            error = errOnlyPaged;
            return false;
        }
        // The source is already open, so it is loaded directly instead of through Lee_GranBitmap,
        // which would open it again.
        if (noTiles) {
            SetVisor(source.release(), true);
            return Carga_GranBitmapEntero(error, monitor);
        }
    } else {
        TParamsCacheCeldas params;
        // A source forced into cells without naming a size gets the cache's own.
        if (paginacion.anchoCelda > 0) params.anchoCelda = paginacion.anchoCelda;
        if (paginacion.altoCelda > 0) params.altoCelda = paginacion.altoCelda;
        // A source that gives no positive scale uses 0.5.
        params.factor = paginacion.escala > 0 ? float(paginacion.escala) : 0.5f;
        params.valor = int32_t(paginacion.flags);
        std::unique_ptr<TVisorGrandesBitmaps> cache = mapas.NuevaCacheCeldas(source, params, error);
        if (!cache) return false;
        source = std::move(cache);
    }
    // Kind 1 keeps the source as visor even if the image would fit in memory; kind 0 lets
    // CabeEnMemoria decide.
    return Lee_GranBitmap(std::move(source), name, error, monitor, forceTiles ? 1 : 0, options);
}

// Opens source and takes it over. kind 0 loads the image whole if it fits in memory, 1 always
// leaves it behind the visor, 2 always loads it whole.
bool TDibIGformat::Lee_GranBitmap(std::unique_ptr<TVisorGrandesBitmaps> source, const TStringNomFitx& name,
                                  DString& error, TMonitorProc* monitor, int kind, const char* options) {
    if (!source || !source->Abre(name, error, 1, options, monitor)) return false;
    const bool whole = kind == 2 || (kind == 0 && source->CabeEnMemoria());
    // Done in both cases because Carga_GranBitmapEntero takes its source from visor.
    SetVisor(source.release(), true);
    if (!whole) {
        visor->listo = true;
        return true;
    }
    return Carga_GranBitmapEntero(error, monitor);
}

// Turns the installed visor into ordinary pixels of this object. Afterwards there is no visor,
// whether the read worked or not.
bool TDibIGformat::Carga_GranBitmapEntero(DString& error, TMonitorProc* monitor) {
    TVisorGrandesBitmaps* source = visor;
    const bool owned = poseeVisor;
    // Detached before reading: this object is the destination, and while visor is set its
    // accessors would answer for the source, and a Deletea would free an owned source in the
    // middle of the read.
    visor = nullptr;
    poseeVisor = true;
    if (!source) return false;
    TParamsSubTDib params(this, monitor);
    // Height can be negative, while the zone needs a positive extent. Source and destination
    // rectangles are equal, so nothing is scaled.
    const int w = source->Width(), h = std::abs(source->Height());
    bool ok = source->Lee_Zona_Ex(TRectIG(0, 0, w, h), TRectIG(0, 0, w, h), params);
    if (owned) delete source;
    if (!ok) {
        // An empty params.error does not wipe out a message already in error.
        if (params.error.strlen() > 0) error = params.error;
        TDibIG::Deletea();
    }
    return ok;
}

// Opens the file once to learn its size and cell layout, closes it, and lets Lee_GranBitmap open
// it again, either bare or behind a cell cache.
bool TDibIGformat::Lee_Orvandal_Format(const TStringNomFitx& name, DString& error, TMonitorProc* monitor,
                                       const char* options) {
    Deletea();
    const bool onlyHeader = TieneOpcionImagen(options, "/OnlyHeader");
    const bool noCache = TieneOpcionImagen(options, "/nocache");
    // /forcetiles comes first; /nocache asks for a whole load unless /OnlyHeader is also given.
    // The value is used only on the cached path below.
    const int kind = TieneOpcionImagen(options, "/forcetiles") ? 1 : (noCache && !onlyHeader) ? 2 : 0;
    TServiciosMapasRaster& mapas = ServiciosMapasRaster();
    std::unique_ptr<TVisorGrandesBitmaps> reader = mapas.NuevoVisorOrvandalFormat(error);
    if (!reader || !reader->Abre(name, error, 1, nullptr, nullptr)) return false;
    // An image that fits needs no cache, and /OnlyHeader avoids building one; a large image then
    // stays behind the bare reader.
    if (reader->CabeEnMemoria() || onlyHeader) {
        reader->Cierra();
        return Lee_GranBitmap(std::move(reader), name, error, monitor, 0, options);
    }
    TPaginacionRaster paginacion;
    // The layout is asked for while the reader is still open, since the cache is built with the
    // reader's own cell size.
    reader->GetPaginacion(paginacion);
    reader->Cierra();
    TParamsCacheCeldas params;
    params.anchoCelda = paginacion.anchoCelda;
    params.altoCelda = paginacion.altoCelda;
    params.flag2 = 1;
    std::unique_ptr<TVisorGrandesBitmaps> cache = mapas.NuevaCacheCeldas(reader, params, error);
    if (!cache) return false;
    return Lee_GranBitmap(std::move(cache), name, error, monitor, kind, options);
}

// With a node the tile source is described by that XML and name only accompanies it; with null the
// file called name is opened.
bool TDibIGformat::Lee_Tiles_Format(const TStringNomFitx& name, const TItemXML* node, DString& error,
                                    TMonitorProc* monitor, const char* options) {
    Deletea();
    TServiciosMapasRaster& mapas = ServiciosMapasRaster();
    std::unique_ptr<TVisorGrandesBitmaps> tiles = mapas.NuevoRasterTiles(error);
    if (!tiles) return false;
    bool ok =
        node ? mapas.AbreRasterTilesXML(*tiles, *node, name, error) : tiles->Abre(name, error, 1, nullptr, nullptr);
    if (!ok) return false;
    // The source is already open in these cases, so it becomes the visor directly and listo is set
    // here, as Lee_GranBitmap would have done. No pixels are loaded, even if they would fit.
    if (tiles->CabeEnMemoria() || TieneOpcionImagen(options, "/OnlyHeader") || TieneOpcionImagen(options, "/nocache")) {
        tiles->listo = true;
        SetVisor(tiles.release(), true);
        return true;
    }
    TPaginacionRaster paginacion;
    tiles->GetPaginacion(paginacion);
    TParamsCacheCeldas params;
    params.anchoCelda = paginacion.anchoCelda;
    params.altoCelda = paginacion.altoCelda;
    params.flag2 = 1;
    std::unique_ptr<TVisorGrandesBitmaps> cache = mapas.NuevaCacheCeldas(tiles, params, error);
    if (!cache) return false;
    return Lee_GranBitmap(std::move(cache), name, error, monitor, 0, options);
}

// Accepts only an "rtile" node with exactly one child, which describes the tiles. Any other node
// returns false and leaves error untouched.
bool TDibIGformat::Lee_XML(const TItemXML& node, const TStringNomFitx& name, DString& error, const char* options) {
    if (node.nom != "rtile" || node.Numero_Items() != 1) return false;
    // Base() gives the index of the first item, which need not be assumed to be 0.
    return Lee_Tiles_Format(name, &node.Item(node.items->Base()), error, nullptr, options);
}

bool TDibIGformat::Lee_GIF(const TStringNomFitx& name, DString& error) {
    return LeeGIF(name, *this, error) != 0;
}

bool TDibIGformat::Lee_DEM9(const TStringNomFitx& name, DString& error) {
    TFicheroZVK file;
    if (!file.Abre(name, kModoLee, &error)) return false;
    const int64_t size = file.FileSize64();
    std::vector<uint8_t> data;
    // The size is checked before memory is reserved. An empty file or one over 1048576 bytes
    // leaves data empty and fails below; the limit also keeps the casts to int32_t exact.
    if (size > 0 && size <= kBytesDem9Max) data.resize(size_t(size));
    if (data.empty() || !file.LeeBytes(data.data(), int32_t(size))) {
        error = "Error reading dem9 file";
        return false;
    }
    // The bitmap must exist before decoding, because the decoder writes into it: 128 x 128 samples
    // of 2 bytes are 32768 bytes. Any result other than 1 discards it, so no half-decoded tile
    // remains.
    if (!Crea(kLadoDem9, -kLadoDem9, 16, 0) ||
        ServiciosMapasRaster().DecodificaDEM9(data.data(), int32_t(data.size()), *this) != 1) {
        TDibIG::Deletea();
        error = "Error decompessing DEM9";
        return false;
    }
    return true;
}

bool TDibIGformat::Lee_QBMP(const TStringNomFitx& name, DString& error) {
    TFicheroZVK file;
    if (!file.Abre(name, kModoLee, &error)) return false;
    return TDibIG::Lee_QBMP(file, error, nullptr);
}

// Gets the dimensions without loading the image into this object. It goes by the name's own
// extension, with no download, zip search or /ftype=, and a false result carries no message.
bool TDibIGformat::Lee_Cabecera_File(const TStringNomFitx& name, int& width, int& height, int& bits,
                                     const char* options) {
    if (name.es_extension("BMP")) return Lee_Cabecera_File_BMP(name, width, height, bits);
    if (name.es_extension("QBMP")) return Lee_Cabecera_File_QBMP(name, width, height, bits);
    if (ServiciosMapasRaster().AceptaFicheroRaster(name))
        return Lee_PlugIn_Cabecera(name, width, height, bits, options);
    return false;
}

// Uses a source of its own that is freed on return, leaving any installed visor alone. The three
// outputs are written only after a successful open.
bool TDibIGformat::Lee_PlugIn_Cabecera(const TStringNomFitx& name, int& width, int& height, int& bits,
                                       const char* options) {
    DString error;
    std::unique_ptr<TVisorGrandesBitmaps> source = ServiciosMapasRaster().NuevoVisorPlugIn(error);
    if (!source || !source->Abre(name, error, 1, options, nullptr)) return false;
    width = source->Width();
    height = source->Height();
    bits = source->Bits_Per_Pixel();
    return true;
}
