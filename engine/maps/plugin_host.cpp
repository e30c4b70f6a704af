// What the plug-in list does with format plug-in libraries beyond loading them: the type queries, the
// dialog filters, the GPS protocol lookup, and the raster, zone, place, data and image-saving calls
// with the host functions their records carry.
//
// A plug-in is outside code: every value it writes into a record (sizes, depths, pointers, the zone's
// file name) is checked before the host uses it, and C++ exceptions it raises are caught at each call.
#include "maps/plugin_host.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/file_utils.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/string_format.h"
#include "graphics/color.h"
#include "graphics/dib.h"
#include "graphics/image_format.h"
#include "maps/map_plugins.h"
#include "platform/file_system.h"

namespace {

// Runs the calls that the host makes into format plug-ins and checks what comes back. A call looks
// up the plug-in by type and extension, fills a record with its size and the host's callbacks, and
// calls the function pointer under a shared lock on the list. The chosen position is stored in the
// raster or save record, and later calls use it to reach the same plug-in, so list positions must
// not change while such a record is in use. Zones come back as pixels made through
// CreaBitmapZonaPlugIn or as an image file that the host reads. Saving goes through create, add
// lines and close, in that order.
constexpr const char* kSinPlugIn = "There is No plugIn for this extension";
// The size of the bitmap a zone answered as "no data here" becomes (16 x 16, 16 bits per pixel, 565).
constexpr int32_t kLadoSinDatos = 16;
// Given to Crea for the grey square, and written back into the zone record after a 16-bit bitmap
// is made.
constexpr int32_t kColores565 = 565; // colour-count field of a 16-bit 565 bitmap
// What the place query's level word points to, and the place text's capacity.
constexpr int32_t kNivelLocalizacion = 10;
// Coords_a_Geocode reserves two bytes more than this, so a text that fills the whole capacity is
// still terminated.
constexpr int32_t kLargoLocalizacion = 1000;
// Bytes of an HTML error page quoted in the error text, and the bytes skipped before them.
constexpr int kHtmlSalto = 8;
// The 6 bytes tested and the 8 skipped come first, so the quote starts at offset 14 of the page.
constexpr int kHtmlCita = 40;

// Atomic because a shared lock lets several threads be inside AbreZona at once.
std::atomic<int32_t> g_fallos_zona{0};

// The callback that a plug-in calls to report progress. The meaning of valor depends on que: a
// number for start and increment, a text pointer for kTexto. With no record or no monitor it
// answers 0, which for kHayStop means carry on.
int32_t Progreso(TProgresoPlugIn* registro, int32_t que, intptr_t valor) {
    if (registro == nullptr || registro->monitor == nullptr) return 0;
    TMonitorProc* m = registro->monitor;
    switch (que) {
    case TProgresoPlugIn::kInicia:
        m->Start(int64_t(valor));
        return 1;
    case TProgresoPlugIn::kIncrementa:
        m->Incre(int64_t(valor));
        return 1;
    case TProgresoPlugIn::kTexto: {
        const char* t = reinterpret_cast<const char*>(valor);
        if (t) {
            DString texto;
            // Reads at most 1000 bytes, so a text without a terminator cannot make the copy run on
            // without end.
            texto.strncpy(t, int(strnlen(t, 1000)));
            m->texto = texto.c_str();
        }
        return 1;
    }
    case TProgresoPlugIn::kHayStop:
        return m->HayStop() ? 1 : 0;
    default:
        return 1;
    }
}

int32_t GanchoHost(TRasterPlugIn*, int32_t, int32_t) {
    // No code of the system installs a host hook.
    return 0;
}

// A path or text in the plug-in's code page.
DString EnCodepage(const char* texto, int32_t codepage) {
    // A null text becomes an empty one. The conversion works on this copy and leaves the caller's
    // text alone.
    DString t(texto ? texto : "");
    t.ChangeCodepage(codepage);
    return t;
}

// The depths accepted both for a zone's bitmap and for the depth a plug-in asks for when saving.
bool DepthValida(int32_t bits) {
    switch (bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
    case 48:
        return true;
    default:
        return false;
    }
}

// The zone record's file name: at most its 512 bytes, terminated or not.
DString NombreFicheroZona(const TZonaPlugIn& zona) {
    DString nombre;
    // The search for the terminator stops at the field's end, so a name that fills the field
    // completely is still read correctly.
    const size_t n = strnlen(zona.fichero, size_t(TZonaPlugIn::kLargoFichero));
    if (n > 0) nombre.strncpy(zona.fichero, int(n));
    return nombre;
}

// "html error: " and 40 bytes of the page, when the file that should hold an image is a web page.
bool ErrorHtml(const char* fichero, DString& error) {
    std::FILE* f = std::fopen(fichero, "rb");
    if (!f) return false;
    // A file shorter than these 6 bytes is never taken for a web page.
    char cabeza[6] = {};
    const size_t n = std::fread(cabeza, 1, sizeof cabeza, f);
    // A first character of '<' is enough. The last test also finds "<h" a little further in, for
    // instance after a blank or a line break.
    bool html = n == sizeof cabeza && (std::memcmp(cabeza, "<HTML>", 6) == 0 || cabeza[0] == '<' ||
                                       memmem(cabeza, sizeof cabeza, "<h", 2) != nullptr);
    if (html) {
        char salto[kHtmlSalto];
        char cita[kHtmlCita + 1] = {};
        const size_t s = std::fread(salto, 1, sizeof salto, f);
        // The quote is read only if all the skipped bytes were there; a very short page gives
        // "html error: " alone.
        const size_t c = s == sizeof salto ? std::fread(cita, 1, kHtmlCita, f) : 0;
        error = "html error: ";
        DString t;
        // The quote ends at the first zero byte, if one comes before the bytes read run out.
        if (c > 0) t.strncpy(cita, int(strnlen(cita, c)));
        error << t;
    }
    std::fclose(f);
    return html;
}

} // namespace

// The record holds the raw monitor pointer, so it must not be used after the monitor is gone. The
// callers here build one on the stack for each plug-in call. A null monitor is allowed, and
// Progreso then answers 0.
TProgresoPlugIn NuevoProgresoPlugIn(TMonitorProc* monitor) {
    return TProgresoPlugIn{TProgresoPlugIn::kMarca, int32_t(sizeof(TProgresoPlugIn)), monitor, Progreso, monitor};
}

// The callback through which a plug-in makes the bitmap of its zone. It reads the size, depth and
// colours from the record, creates the bitmap in the host's object, and writes back the pixel
// address and the bytes per row. It returns 1 on success and 0 on refusal. The bitmap belongs to
// the host object, so the plug-in only fills the pixels.
int32_t CreaBitmapZonaPlugIn(TZonaPlugIn* zona) {
    if (zona == nullptr || zona->tamanyo != int32_t(sizeof(TZonaPlugIn)) || zona->dib == nullptr) return 0;
    // Cleared before the checks, so a refused request cannot leave the address or row length of an
    // earlier bitmap in the record.
    zona->pixeles = nullptr;
    zona->bytes_fila = -1;
    const int32_t w = zona->ancho, h = zona->alto, bits = zona->bits;
    // A negative height is allowed, but INT32_MIN is refused because it has no positive
    // counterpart in 32 bits.
    if (w < 1 || h == 0 || h == INT32_MIN || !DepthValida(bits)) return 0;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 gives 8
    // words, so 32 bytes.
    const int64_t fila = ((int64_t(w) * bits + 31) / 32) * 4;
    if (fila * std::abs(int64_t(h)) > kBytesImagenMax) return 0;
    // A palette cannot have more entries than the depth can index: 16 for 4 bits, 256 for 8.
    if (bits <= 8 && (zona->colores < 0 || zona->colores > (1 << bits))) return 0;
    // Zero means that the plug-in named no colour order, so BGR is filled in before the bitmap is
    // created.
    if (bits >= 16 && zona->colores == 0) zona->colores = TDibIG::kOrdenBGR;
    TDibIG* dib = static_cast<TDibIG*>(zona->dib);
    if (!dib->Crea(w, h, bits, zona->colores, bits <= 8 ? zona->paleta : nullptr)) return 0;
    zona->pixeles = dib->GetBits();
    zona->bytes_fila = dib->LineSizeBytes();
    if (bits == 16) zona->colores = kColores565;
    return zona->pixeles != nullptr ? 1 : 0;
}

int32_t FallosZonaPlugIn() {
    return g_fallos_zona.load();
}

// Starting again from zero also lets AbreZona log the next failures, since it logs only up to a
// fixed count.
void ReiniciaFallosZonaPlugIn() {
    g_fallos_zona = 0;
}

// ---------------------------------------------------------------------------------------------------
// Type queries, filters and protocols

int TListaMapasPlugIn::BuscaExtension(int32_t codigo, const char* ext, bool escribe) const {
    for (size_t i = 0; i < formatos_.size(); ++i)
        if (formatos_[i]->DeclaraExtension(codigo, ext, escribe)) return int(i);
    return -1;
}

// The lock covers only the lookup. The pointer is still owned by the list and is valid only as
// long as the format stays in it.
TFormatMapaPlugIn* TListaMapasPlugIn::Formato(int indice) const {
    std::shared_lock lock(formatos_lock_);
    return indice >= 0 && size_t(indice) < formatos_.size() ? formatos_[size_t(indice)].get() : nullptr;
}

bool TListaMapasPlugIn::AceptaFicheroImagen(const TStringNomFitx& fichero, bool escribe) const {
    std::shared_lock lock(formatos_lock_);
    const char* ext = fichero.extension();
    // Elevation images are asked for as a reading type, the same fallback that Abre_Raster uses
    // when no map plug-in has the extension.
    return BuscaExtension(TFormatMapaPlugIn::kTipoMapa, ext, escribe) >= 0 ||
           BuscaExtension(TFormatMapaPlugIn::kTipoDEMImagen, ext, false) >= 0;
}

bool TListaMapasPlugIn::AceptaFicheroDEM(const TStringNomFitx& fichero) const {
    std::shared_lock lock(formatos_lock_);
    return BuscaTipo(TFormatMapaPlugIn::kTipoDEM, fichero) >= 0;
}

bool TListaMapasPlugIn::AceptaFicheroDEMImagen(const TStringNomFitx& fichero) const {
    std::shared_lock lock(formatos_lock_);
    return BuscaTipo(TFormatMapaPlugIn::kTipoDEMImagen, fichero) >= 0;
}

bool TListaMapasPlugIn::AceptaFicheroTipo(const TStringNomFitx& fichero, bool escribe) const {
    std::shared_lock lock(formatos_lock_);
    return BuscaExtension(TFormatMapaPlugIn::kTipoTrack, fichero.extension(), escribe) >= 0;
}

bool TListaMapasPlugIn::HayPlugInPNG() const {
    return PlugInDe("png") != nullptr || AceptaFicheroImagen(TStringNomFitx("a.png"), false);
}

// Adds one filter entry and one table entry for each accepted type, in the same order, so the two
// stay in step if they were so on entry. A type described as "Foo" with extension "foo" adds "Foo
// (*.foo)|*.foo".
void TListaMapasPlugIn::AnyadeFiltros(TVecDatosSubtipo& tabla, DString& filtro, int32_t codigo, int modo) const {
    // modo 0: entries not hidden ("$" first); 1: writable ones; 2: writable or not hidden; 3: all.
    std::shared_lock lock(formatos_lock_);
    for (const auto& p : formatos_)
        for (const TTipotFitxPlugIn& t : p->Tipos()) {
            if (t.codigo != codigo) continue;
            const bool oculta = t.descripcion.strlen() > 0 && t.descripcion.c_str()[0] == '$';
            const bool toma = modo == 3 || (modo == 1 && t.escribe) || (modo == 0 && !oculta) ||
                              (modo == 2 && (t.escribe || !oculta));
            if (!toma) continue;
            // The separator goes in only when the filter already has text, which lets calls be
            // chained, as FiltrosMapas does.
            if (filtro.strlen() > 0) filtro << "|";
            filtro << t.descripcion << " (*." << t.extension << ")|*." << t.extension;
            auto subtipo = new TDatosSubtipo;
            subtipo->extensiones.Inserta(&t.extension);
            subtipo->tipo = kTipoPlugIn;
            tabla.Inserta(subtipo);
        }
}

void TListaMapasPlugIn::FiltrosMapas(TVecDatosSubtipo& tabla, DString& filtro) const {
    AnyadeFiltros(tabla, filtro, TFormatMapaPlugIn::kTipoCalibracion, 0);
    AnyadeFiltros(tabla, filtro, TFormatMapaPlugIn::kTipoVectorial, 0);
}

void TListaMapasPlugIn::FiltrosImagenes(TVecDatosSubtipo& tabla, DString& filtro, bool escribe) const {
    // Writing lists only the writable types. Reading also takes a hidden type if it is writable,
    // which mode 0 would leave out.
    AnyadeFiltros(tabla, filtro, TFormatMapaPlugIn::kTipoMapa, escribe ? 1 : 2);
}

void TListaMapasPlugIn::FiltrosTracks(TVecDatosSubtipo& tabla, DString& filtro, bool escribe) const {
    // Mode 3 lists hidden types as well when reading.
    AnyadeFiltros(tabla, filtro, TFormatMapaPlugIn::kTipoTrack, escribe ? 1 : 3);
}

void TListaMapasPlugIn::FiltrosWpts(TVecDatosSubtipo& tabla, DString& filtro, bool escribe) const {
    AnyadeFiltros(tabla, filtro, TFormatMapaPlugIn::kTipoBalizas, escribe ? 1 : 3);
}

void TListaMapasPlugIn::ListaProtocolos(std::vector<DString>& lista) const {
    std::shared_lock lock(formatos_lock_);
    for (const auto& p : formatos_)
        for (const TTipotFitxPlugIn& t : p->Tipos())
            if (t.codigo == TFormatMapaPlugIn::kTipoProtocolo) {
                DString linea(t.descripcion);
                // For protocol types the extension field holds the protocol's name, the one
                // BuscaProtocolo compares. Description "Foo" with name "BAR" gives "Foo|BAR".
                linea << "|" << t.extension;
                lista.push_back(linea);
            }
}

// The name must match exactly, including case, and a null name is compared as an empty one. The
// list still owns the plug-in returned.
TFormatMapaPlugIn* TListaMapasPlugIn::BuscaProtocolo(const char* nombre) const {
    std::shared_lock lock(formatos_lock_);
    for (const auto& p : formatos_)
        for (const TTipotFitxPlugIn& t : p->Tipos())
            if (t.codigo == TFormatMapaPlugIn::kTipoProtocolo &&
                std::strcmp(t.extension.c_str(), nombre ? nombre : "") == 0)
                return p.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Rasters and zones

int32_t TListaMapasPlugIn::Abre_Raster(const TStringNomFitx& fichero, TRasterPlugIn& raster, TParamsPlugIn& params,
                                       DString& error, const char* opciones, TMonitorProc* monitor) {
    DString ext(fichero.extension());
    // The options can force the type in place of the file's own extension: "/ftype=abc;x" skips
    // the 7 characters of the key and stops at the semicolon, giving "abc".
    if (const char* f = opciones ? std::strstr(opciones, "/ftype=") : nullptr) {
        f += 7;
        const size_t n = std::strcspn(f, ";\r");
        ext = "";
        ext.strncpy(f, int(n));
    }
    // Held while the plug-in runs, because p refers to an entry of the list; anything that needs
    // the lock exclusively waits until then.
    std::shared_lock lock(formatos_lock_);
    // Elevation images are read like any other image.
    int indice = BuscaExtension(TFormatMapaPlugIn::kTipoMapa, ext.c_str(), false);
    if (indice < 0) indice = BuscaExtension(TFormatMapaPlugIn::kTipoDEMImagen, ext.c_str(), false);
    if (indice < 0) {
        error = kSinPlugIn;
        return 0;
    }
    TFormatMapaPlugIn& p = *formatos_[size_t(indice)];
    if (!p.abre_raster) {
        error = "OrvanPlugIn_Abre_Raster not present";
        return 0;
    }
    TRespuestaPlugIn texto_params, fallo;
    TProgresoPlugIn progreso = NuevoProgresoPlugIn(monitor);
    // The size and the position also act as guard words: the plug-in must leave both as they are,
    // and they are compared after the call.
    raster.tamanyo = int32_t(sizeof(TRasterPlugIn));
    raster.indice = indice;
    // The plug-in writes the map's parameters as text into this local answer, which is parsed
    // further down.
    raster.parametros = &texto_params;
    raster.lista = this;
    raster.gancho = GanchoHost;
    raster.opciones = opciones;
    raster.progreso = &progreso;
    const DString ruta = EnCodepage(fichero.c_str(), p.Codepage());
    int32_t r = 0;
    try {
        r = p.abre_raster(ruta.c_str(), &raster, &fallo);
    } catch (...) {
        error = "Exception in OrvanPlugIn_Abre_Raster";
        r = 0;
    }
    // Both pointers lead to locals of this method, so they must not stay in the caller's record.
    raster.progreso = nullptr;
    raster.parametros = nullptr;
    if (raster.tamanyo != int32_t(sizeof(TRasterPlugIn)) || raster.indice != indice) {
        // The plug-in wrote over words it does not own: nothing it set can be trusted.
        raster.tamanyo = int32_t(sizeof(TRasterPlugIn));
        // Put back before closing, because Cierra_Raster picks the plug-in by this position.
        raster.indice = indice;
        Cierra_Raster(raster);
        error = "The plug-in damaged the raster record: ";
        error << p.NombreFichero();
        return 0;
    }
    // Such a path answers 1 whatever the plug-in returned, with no image size checked and params
    // left unread.
    if (std::strstr(ruta.c_str(), "_INITPARAMS_") != nullptr) return 1;
    // Copied on success too, so a raster that opened may still come with a message.
    if (fallo.texto.strlen() > 0) error = fallo.texto;
    if (r != 0) {
        // A negative height is valid. From here on the plug-in has opened its raster, so each
        // refusal closes it before returning.
        if (raster.ancho < 1 || raster.alto == 0 || raster.alto == INT32_MIN) {
            Cierra_Raster(raster);
            error.Dsprintf("The plug-in gave an image of %d x %d pixels: %s", raster.ancho, raster.alto,
                           fichero.nom_fitx_ext());
            return 0;
        }
        DString motivo;
        if (!TFormatMapaPlugIn::LeeParametros(texto_params.texto.c_str(), params, motivo)) {
            Cierra_Raster(raster);
            error = motivo;
            return 0;
        }
    }
    return r;
}

// Lets the plug-in release its raster and then marks the record as closed. A record with no valid
// position is accepted and nothing is called.
void TListaMapasPlugIn::Cierra_Raster(TRasterPlugIn& raster) {
    std::shared_lock lock(formatos_lock_);
    const int indice = raster.indice;
    if (indice >= 0 && size_t(indice) < formatos_.size()) {
        TFormatMapaPlugIn& p = *formatos_[size_t(indice)];
        if (p.cierra_raster) {
            try {
                p.cierra_raster(&raster);
            } catch (...) {
                DString t;
                t.Dsprintf("Exception in %s OrvanPlugIn_Cierra_Raster", p.NombreFichero().c_str());
                // There is no error parameter here, so an exception is reported as a warning and
                // the close still completes.
                Warning_Orvandal(9001, t.c_str(), 1);
            }
        }
    }
    // With the position at -1, a second close or a later zone request finds no plug-in and does
    // nothing.
    raster.indice = -1;
}

// Asks the plug-in for a rectangle of the raster and leaves the picture in target. An answer of 1
// without a file name means that the pixels are already in target; 1 with a name means an image
// file to read; 2 means no data. Other answers are failures. ancho and alto carry the wanted size
// in and, for a file or an empty zone, the real size out.
bool TListaMapasPlugIn::AbreZona(TRasterPlugIn& raster, int32_t izquierda, int32_t arriba, int32_t derecha,
                                 int32_t abajo, int32_t& ancho, int32_t& alto, TDibIG& target, TMonitorProc* monitor,
                                 DString& error, double& escala, const DString* destino, bool& movido, int8_t opcion) {
    movido = false;
    std::shared_lock lock(formatos_lock_);
    const int indice = raster.indice;
    if (indice < 0 || size_t(indice) >= formatos_.size()) return false;
    TFormatMapaPlugIn& p = *formatos_[size_t(indice)];
    error = "";
    if (!p.abre_zona) {
        error = "Exception in AbreZona";
        return false;
    }
    TZonaPlugIn zona{};
    zona.tamanyo = int32_t(sizeof(TZonaPlugIn));
    // The plug-in does not touch target directly: it passes the record to crea, which makes the
    // bitmap in the object that dib points to.
    zona.dib = &target;
    zona.crea = CreaBitmapZonaPlugIn;
    // -1 stands for no scale given and reaches the caller unless the plug-in sets another value.
    zona.escala = -1.0f;
    zona.bytes_fila = -1;
    zona.opcion = opcion;
    TProgresoPlugIn progreso = NuevoProgresoPlugIn(monitor);
    TRespuestaPlugIn fallo;
    int32_t r = 0;
    try {
        // The plug-in takes the edges as left, right, top, bottom, while this method receives them
        // as left, top, right, bottom.
        r = p.abre_zona(&raster, izquierda, derecha, arriba, abajo, &ancho, &alto, &zona, &fallo, &progreso);
    } catch (...) {
        error = "Exception in AbreZona";
        r = 0;
    }
    // After a damaged record the bitmap is dropped and r = 0 leads to the common failure exit,
    // which keeps the text set here because it is not empty.
    if (zona.tamanyo != int32_t(sizeof(TZonaPlugIn)) || raster.tamanyo != int32_t(sizeof(TRasterPlugIn))) {
        target.Deletea();
        raster.tamanyo = int32_t(sizeof(TRasterPlugIn));
        error = "The plug-in damaged the zone record: ";
        error << p.NombreFichero();
        r = 0;
    }
    // The name is read only after the damage check and only for answer 1, so for other answers the
    // field is ignored.
    const DString fichero = r == 1 ? NombreFicheroZona(zona) : DString();
    if (r == 2) {
        // No data here: a light-grey square stands for the zone.
        if (!target.Crea(kLadoSinDatos, -kLadoSinDatos, 16, kColores565)) {
            error = "Not enough memory for the zone";
            return false;
        }
        target.SetAllPixels(TColoresIG::F_LtGray());
        ancho = kLadoSinDatos;
        alto = -kLadoSinDatos;
        // With r at 1 and no file name, the square passes through the next branch like a picture
        // made by the plug-in.
        r = 1;
    }
    if (r == 1 && fichero.strlen() == 0) {
        // The pixels must be there: a plug-in may answer 1 without ever making the bitmap.
        if (target.GetBits() == nullptr || target.Width() < 1) {
            error = "The plug-in returned no pixels for the zone: ";
            error << p.NombreFichero();
            r = 0;
        } else {
            // Pictures of 48 bits are brought down to 24, here and for files below, so the caller
            // never receives that depth.
            if (target.Bits_Per_Pixel() == 48) target.ConvertDIB_48_24();
            // A scale that is NaN or infinite is replaced by -1, the same value as when none was
            // given.
            escala = std::isfinite(zona.escala) ? double(zona.escala) : -1.0;
            return true;
        }
    }
    if (r == 1) {
        TDibIGformat imagen;
        DString motivo;
        const TStringNomFitx nombre(fichero.c_str());
        bool leida = imagen.Lee(nombre, motivo, monitor);
        if (leida) {
            if (imagen.Bits_Per_Pixel() == 48) imagen.ConvertDIB_48_24();
            // The picture read changes places with whatever target held, without copying pixels.
            target.Swap(imagen);
            const DString solo = nombre.nom_fitx_ext();
            const char* rot = std::strstr(solo.c_str(), "rotated");
            // The letter right after "rotated" gives the turn: "rotatedE.png" gives E. Any other
            // letter, or none, leaves the picture as read, and so does a turn that fails.
            if (rot && std::strlen(rot) > 7 && (rot[7] == 'E' || rot[7] == 'S' || rot[7] == 'W')) {
                TDibIG girada;
                if (girada.Copia_Girando_NSEW(target, rot[7], TColorIG(), false, TColorIG(), nullptr))
                    target.Swap(girada);
            }
            // A height of -1 in the record asks for a change of row direction. The size is taken
            // afterwards, so the caller gets the measures of the final picture.
            if (zona.alto == -1) target.SetYDirection(false, target.Height());
            ancho = target.Width();
            alto = target.Height();
        } else if (!ErrorHtml(fichero.c_str(), error)) {
            error = motivo;
        }
        // A picture that was read can be kept at the path the caller gives, but with the extension
        // of the plug-in's file.
        if (destino && destino->strlen() > 0 && leida) {
            TStringNomFitx a(destino->c_str());
            a.Cambia_Ext(nombre.extension());
            movido = TFitxUtils::Move_File(nombre, a);
        }
        // The file is deleted unless it was moved, even when it could not be read. A plug-in must
        // therefore hand over a file that it no longer needs.
        if (!movido) orvan_platform::RemoveFile(fichero.c_str());
        return leida;
    }
    if (error.strlen() == 0) error = fallo.texto;
    // Only the first failures are written to the log, up to kFallosZonaRegistrados, while the
    // count goes on. A file that could not be read has already returned above and is not counted.
    if (++g_fallos_zona <= kFallosZonaRegistrados) RegistraComun(error.c_str(), true);
    return false;
}

// Asks the plug-in for the place name at a longitude and latitude. When the plug-in fails or
// throws, the message goes into texto itself, so the return value must be looked at before the
// text is used as a place.
bool TListaMapasPlugIn::Coords_a_Geocode(TRasterPlugIn* raster, double lon, double lat, DString& texto) {
    if (raster == nullptr) return false;
    std::shared_lock lock(formatos_lock_);
    const int indice = raster->indice;
    if (indice < 0 || size_t(indice) >= formatos_.size() || !formatos_[size_t(indice)]->get_localizacion) return false;
    TFormatMapaPlugIn& p = *formatos_[size_t(indice)];
    // Static, so the address put into the record does not depend on this stack frame. It is taken
    // out again on both ways out of the call.
    static const int32_t nivel = kNivelLocalizacion;
    raster->nivel_localizacion = &nivel;
    // Zero-filled and two bytes longer than the capacity told to the plug-in.
    char buffer[kLargoLocalizacion + 2] = {};
    TRespuestaPlugIn fallo;
    int32_t r = 0;
    try {
        r = p.get_localizacion(raster, lon, lat, 0, 0, buffer, kLargoLocalizacion, &fallo);
    } catch (...) {
        raster->nivel_localizacion = nullptr;
        texto = "Err2 T-PlugIn::Coords_a_Geocode";
        return false;
    }
    raster->nivel_localizacion = nullptr;
    if (r == 0) {
        texto = "Err1 ";
        texto << fallo.texto;
        return false;
    }
    texto = "";
    texto.strncpy(buffer, int(strnlen(buffer, kLargoLocalizacion)));
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Map data

bool TListaMapasPlugIn::Read_Data(const TStringNomFitx& fichero, DString& error, TPeticionDatosPlugIn& peticion) {
    std::shared_lock lock(formatos_lock_);
    const int indice = BuscaTipo(TFormatMapaPlugIn::kTipoCalibracion, fichero);
    if (indice < 0) {
        error = kSinPlugIn;
        return false;
    }
    TFormatMapaPlugIn& p = *formatos_[size_t(indice)];
    if (!p.read_data) {
        error = "OrvanPlugIn_Read_Data not present";
        return false;
    }
    const DString ruta = EnCodepage(fichero.c_str(), p.Codepage());
    TRespuestaPlugIn fallo;
    int32_t r = 0;
    try {
        r = p.read_data(ruta.c_str(), &peticion, &fallo);
    } catch (...) {
        error = "Exception in OrvanPlugIn_Read_Data";
        return false;
    }
    if (r == 0) {
        error = fallo.texto;
        if (error.strlen() == 0) error = "Error in OrvanPlugIn_Read_Data";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Image saving

int32_t TListaMapasPlugIn::Save_Raster_Create(const TStringNomFitx& fichero, TGuardaRasterPlugIn& registro,
                                              DString& error) {
    std::shared_lock lock(formatos_lock_);
    const char* ext = fichero.extension();
    const int indice = BuscaExtension(TFormatMapaPlugIn::kTipoMapa, ext, true);
    if (indice < 0) {
        // A second search, for reading only, tells an extension that cannot be written from one
        // that no plug-in knows.
        error = BuscaExtension(TFormatMapaPlugIn::kTipoMapa, ext, false) >= 0
                    ? "This PlugIn cannot save images."
                    : "There is No plugIn for this extension.";
        return 0;
    }
    TFormatMapaPlugIn& p = *formatos_[size_t(indice)];
    // All three functions are required before anything starts, since a save begun without the
    // other two could not be completed.
    if (!p.save_raster_create || !p.save_raster_addlines || !p.save_raster_close) {
        error = "OrvanPlugIn_Save_Raster_xxx functions not present";
        return 0;
    }
    // Ties the record to this plug-in for the add-lines and close calls.
    registro.indice = indice;
    const DString ruta = EnCodepage(fichero.c_str(), p.Codepage());
    TRespuestaPlugIn fallo;
    int32_t r = 0;
    try {
        r = p.save_raster_create(ruta.c_str(), &registro, &fallo);
    } catch (...) {
        error = "Exception in Save_Raster_Create";
        return 0;
    }
    // The plug-in may change other fields, such as the depth it wants, but not the size or the
    // position.
    if (registro.tamanyo != int32_t(sizeof(TGuardaRasterPlugIn)) || registro.indice != indice) {
        error = "The plug-in damaged the save record: ";
        error << p.NombreFichero();
        return 0;
    }
    if (r == 0) error = fallo.texto;
    return r;
}

int32_t TListaMapasPlugIn::Save_Raster_AddLines(TGuardaRasterPlugIn& registro, TFilasPlugIn& filas,
                                                TMonitorProc* monitor, DString& error) {
    std::shared_lock lock(formatos_lock_);
    // A record that never got a position returns 0 with no error text; Save_Raster then supplies a
    // general message.
    if (registro.indice < 0 || size_t(registro.indice) >= formatos_.size()) return 0;
    TFormatMapaPlugIn& p = *formatos_[size_t(registro.indice)];
    if (!p.save_raster_addlines) return 0;
    TProgresoPlugIn progreso = NuevoProgresoPlugIn(monitor);
    TRespuestaPlugIn fallo;
    int32_t r = 0;
    try {
        r = p.save_raster_addlines(&registro, &filas, &progreso, &fallo);
    } catch (...) {
        error = "Exception in Save_Raster_AddLines";
        return 0;
    }
    if (r == 0) error = fallo.texto;
    return r;
}

// Ends a save that Save_Raster_Create began. fallido reaches the plug-in as 1 or 0 and tells it
// whether the rows failed.
int32_t TListaMapasPlugIn::Save_Raster_Close(TGuardaRasterPlugIn& registro, bool fallido, TMonitorProc* monitor,
                                             DString& error) {
    std::shared_lock lock(formatos_lock_);
    if (registro.indice < 0 || size_t(registro.indice) >= formatos_.size()) return 0;
    TFormatMapaPlugIn& p = *formatos_[size_t(registro.indice)];
    if (!p.save_raster_close) return 0;
    TProgresoPlugIn progreso = NuevoProgresoPlugIn(monitor);
    TRespuestaPlugIn fallo;
    int32_t r = 0;
    try {
        r = p.save_raster_close(&registro, fallido ? 1 : 0, &progreso, &fallo);
    } catch (...) {
        error = "Exception in Save_Raster_Close";
        return 0;
    }
    if (r == 0) error = fallo.texto;
    return r;
}

// Saves a whole picture in one pass: it describes the picture, lets the plug-in adjust the record
// in create, converts a copy if needed, hands over all rows at once and closes. The caller's
// picture is not changed.
bool TListaMapasPlugIn::Save_Raster(const TDibIG& dib, const TStringNomFitx& fichero, DString& error,
                                    TMonitorProc* monitor) {
    if (dib.GetBits() == nullptr || dib.Width() < 1 || dib.Height() == 0) {
        error = "Error saving image: the image is empty";
        return false;
    }
    TGuardaRasterPlugIn registro{};
    registro.tamanyo = int32_t(sizeof(TGuardaRasterPlugIn));
    registro.indice = -1;
    registro.ancho = dib.Width();
    registro.alto = dib.Height();
    registro.bits = dib.Bits_Per_Pixel();
    // Proposed as the picture's own depth; the plug-in may ask for another by changing this field
    // in create.
    registro.bits_escribe = registro.bits;
    registro.colores = dib.Bits_Per_Pixel() <= 8 ? dib.GetNumColorsPallete() : 0;
    registro.paleta = dib.Bits_Per_Pixel() <= 8 ? dib.GetPallete() : nullptr;
    // Only the sign counts when it is compared later, as the direction in which the plug-in wants
    // the rows.
    registro.orden_filas = registro.alto;
    if (Save_Raster_Create(fichero, registro, error) == 0) return false;

    const TDibIG* fuente = &dib;
    // Declared outside the block because fuente may point to it until the rows have been handed
    // over.
    TDibIG copia;
    // A copy is made only when the depth or the row direction differs. For a 32-bit picture and a
    // plug-in that sets bits_escribe to 24, the copy is converted to 24 bits.
    if (registro.bits_escribe != dib.Bits_Per_Pixel() || (registro.orden_filas < 0) != (dib.Height() < 0)) {
        bool ok = copia.Asigna(dib);
        if (ok && registro.bits_escribe != dib.Bits_Per_Pixel()) {
            if (DepthValida(registro.bits_escribe)) copia.ConvertDIB_Bits(registro.bits_escribe, TDibIG::kFormato888);
            // The conversion's success is judged by the depth that the copy ends up with, which
            // also catches a depth that DepthValida refused.
            ok = copia.Bits_Per_Pixel() == registro.bits_escribe;
        }
        if (ok && (registro.orden_filas < 0) != (copia.Height() < 0))
            copia.SetYDirection(registro.orden_filas > 0, copia.Height());
        if (!ok) {
            DString nada;
            // The plug-in has already begun its file, so it is closed as failed. Its own message
            // goes to nada, and the reason given below is the one reported.
            Save_Raster_Close(registro, true, monitor, nada);
            error.Dsprintf("Error saving image: the plug-in asked for %d bits per pixel", registro.bits_escribe);
            return false;
        }
        fuente = &copia;
    }
    TFilasPlugIn filas{};
    filas.tamanyo = int32_t(sizeof(TFilasPlugIn));
    filas.ancho = fuente->Width();
    filas.alto = fuente->Height();
    filas.bits = fuente->Bits_Per_Pixel();
    filas.pixeles = fuente->GetBits();
    DString error_filas;
    // The rows and the close keep separate error texts, so a message from closing cannot replace
    // the reason why the rows failed.
    const bool filas_ok = Save_Raster_AddLines(registro, filas, monitor, error_filas) != 0;
    DString error_cierre;
    // Closing is done even after the rows failed, and a failed close alone also makes the save
    // fail.
    const bool cierre_ok = Save_Raster_Close(registro, !filas_ok, monitor, error_cierre) != 0;
    if (!filas_ok) {
        error = error_filas.strlen() > 0 ? error_filas : DString("Error saving image through the plug-in");
        return false;
    }
    if (!cierre_ok) {
        error = error_cierre.strlen() > 0 ? error_cierre : DString("Error saving image through the plug-in");
        return false;
    }
    return true;
}
