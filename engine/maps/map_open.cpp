// Opening a map file by its kind, loading the contents of an opened map (child maps, tiled image,
// raster image, vector map), saving it as IMP, its HiperMap layers and companion files (map.h).

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <cstring>

#include "base/buffered_file.h"
#include "base/memory_file.h"
#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/xml.h"
#include "geodesy/datums.h"
#include "geodesy/rect_coord.h"
#include "graphics/image_format.h"
#include "graphics/image_options.h"
#include "maps/map.h"
#include "maps/map_plugins.h"
#include "maps/map_set.h"
#include "maps/raster_format.h"
#include "maps/raster_source.h"
#include "model/dataset/file_kinds.h"
#include "model/fields/field_properties.h"
#include "model/dataset/data_set_neighbours.h"
#include "platform/file_system.h"

namespace {

// Language texts of section "Mapas" (K).
constexpr int kTextoTipoDesconocidoMapOpen = 24;
constexpr int kTextoExtensionGuardarMapOpen = 50;
constexpr int kTextoProyeccionInutil = 76;
// Text E82: progress caption of a file being read ("%s").
constexpr int kTextoLeyendo = 82;
// A composite map's frame around its children.
constexpr int kLadoMarcoCompuesto = 10000;

// Null until RegistraCreadorMapaVectorial is called; until then Crea_Vectorial cannot make a
// vector map and opening one fails with kSinFormato.
TCreadorMapaVectorial g_creador_vectorial = nullptr;

bool Es_Ext(const TStringNomFitx& f, std::initializer_list<const char*> lista) {
    for (const char* e : lista)
        if (f.es_extension(e)) return true;
    return false;
}

// "*" and "?" of a file-name pattern, letter case ignored.
bool Coincide(const char* patron, const char* nombre) {
    // An exhausted pattern matches just an exhausted name, so the whole name has to be covered,
    // not a part of it.
    if (*patron == 0) return *nombre == 0;
    if (*patron == '*') {
        // "*" is tried against each tail of the name, the empty one included: for "*.tif" and
        // "a.tif" the rest ".tif" fails at "a.tif" and matches at ".tif". The match is tried
        // before the end test so that a final "*" can stand for nothing.
        for (const char* n = nombre;; ++n) {
            if (Coincide(patron + 1, n)) return true;
            if (*n == 0) return false;
        }
    }
    // Pattern is left but the name is used up; "?" needs a character to stand for.
    if (*nombre == 0) return false;
    if (*patron != '?' &&
        std::tolower(static_cast<unsigned char>(*patron)) != std::tolower(static_cast<unsigned char>(*nombre)))
        return false;
    return Coincide(patron + 1, nombre + 1);
}

} // namespace

void RegistraCreadorMapaVectorial(TCreadorMapaVectorial creador) {
    g_creador_vectorial = creador;
}

// ---- Opening ----

bool TMapa::Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) {
    return LeeEx(fichero, error, monitor, false, nullptr);
}

// Picks the reader by the file's extension, then finishes alike for the kinds that get through:
// matrix, border, type. The order of the branches decides when several would accept a file: IMP
// comes first, and a calibration plug-in goes before the built-in readers below it.
bool TMapa::LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_cabecera,
                  const char* opciones) {
    // What an earlier reading left must not mix with the new file: an old border would keep the
    // default one from being made, and -1 marks the size as not known yet.
    borde_coords.Vacia();
    borde_coords.puntos.clear();
    ancho = alto = -1;
    TListaMapasPlugIn& plugins = TListaMapasPlugIn::Inst();
    bool ok = false;
    if (fichero.es_extension("IMP")) {
        ok = Lee_IMP(fichero, error, solo_cabecera, opciones);
    } else if (plugins.AceptaFicheroCalibracion(fichero)) {
        DString calibracion;
        if (!plugins.Lee_Calibracion(fichero, calibracion, error)) return false;
        // The plug-in turns its format into calibration text, which is then read from memory by
        // the same reader as an IMP file.
        TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kTexto, calibracion.c_str(), calibracion.strlen());
        DString interno;
        bool usable = true;
        ok = Lee_IMP2(fichero, f, interno, usable, solo_cabecera, opciones);
        // The text was understood but its projection cannot be used; the message joins the general
        // text, the map's path and the reader's own detail.
        if (ok && !usable) {
            error = IdiomaGPS().mapas[kTextoProyeccionInutil];
            error << "\r\nmap=" << fichero.nom_total() << "\r\n" << interno;
            return false;
        }
        if (!ok) {
            error = interno;
            return false;
        }
        SetNombre(fichero);
    } else if (fichero.es_extension("MAP")) {
        ok = Lee_OziMap(fichero, error);
    } else if (fichero.es_extension("HMAP")) {
        ok = Abre_HMAP(fichero, error);
    } else if (Es_Ext(fichero, {"RMAP", "RTMAP"})) {
        ok = Lee_RMAP(fichero, error, solo_cabecera, opciones);
    } else if (plugins.AceptaFicheroRaster(fichero)) {
        // A calibration of the same name beside the raster goes first: "plan.ecw" with "plan.imp"
        // next to it is opened through "plan.imp".
        TStringNomFitx imp = fichero;
        imp.Cambia_Ext("imp");
        if (TFitxUtils::Verifica_Existencia_Archivo(imp))
            ok = Lee_IMP(imp, error, false, nullptr);
        else
            ok = Abre_Vectorial(fichero, error, monitor);
    } else if (Es_Ext(fichero, {"MPV", "DBX", "TXT", "GML", "MPVF", "VMAP"}) ||
               plugins.AceptaFicheroVectorial(fichero)) {
        if (!Abre_Vectorial(fichero, error, monitor)) return false;
        if (!fichero.es_extension("MPV")) PonFlag(kFlagNuevo, true);
        // The reload argument has to be true: Abre_Vectorial has just set the vector map, and
        // LeeImagen would otherwise return at once without applying the options.
        if (!solo_cabecera && !LeeImagen(true, error, monitor, opciones)) return false;
        ok = true;
    } else {
        error = IdiomaGPS().mapas[kTextoTipoDesconocidoMapOpen];
        error << " " << fichero.nom_total();
        return false;
    }
    if (!ok) return false;
    // A missing matrix is an error just for a map with a picture, whose pixels could not be
    // placed; a map without one goes on.
    if (!Calcula_Matriz() && fichero_bitmap.strlen() > 0) {
        error = kErrorMatriz;
        return false;
    }
    // A map with no border of either kind gets the default one. A border in pixels is turned into
    // coordinates, and one given in coordinates alone stays as read.
    if (borde_coords.puntos.empty() && borde_pixels.empty())
        Borde_Por_Defecto();
    else if (!borde_pixels.empty())
        Borde_Coords_Desde_Pixels();
    Es_Mundo();
    Calcula_Tipo();
    return true;
}

// The calibration is stored as extra data within the raster file, so one file gives both the text
// that is read here and the picture.
bool TMapa::Lee_RMAP(const TStringNomFitx& fichero, DString& error, bool solo_cabecera, const char* opciones) {
    DString calibracion;
    {
        // The reader lives in its own block, so it is destroyed before the calibration is
        // processed; just the text outlasts it.
        TVisorOrvandalFormat lector;
        DString opciones_lector = opciones ? opciones : "";
        if (solo_cabecera) opciones_lector << " /solocabecera";
        if (!lector.Abre(fichero, error, 1, opciones_lector.c_str(), nullptr) ||
            !lector.LeeExtraData(calibracion, error))
            return false;
    }
    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kTexto, calibracion.c_str(), calibracion.strlen());
    // The picture is the file itself, whatever the calibration text names.
    fichero_bitmap = fichero;
    bool usable = true;
    if (!Lee_IMP2(fichero, f, error, usable, solo_cabecera, opciones)) return false;
    if (!usable) return false;
    SetNombre(fichero);
    // Set a second time, because reading the calibration may have put the picture name from its
    // text here.
    fichero_bitmap = fichero;
    return true;
}

bool TMapa::Abre_HMAP(const TStringNomFitx& carpeta, DString& error) {
    // An HMAP is a folder, and its map is the "mainfile.imp" inside. Lee goes back through LeeEx,
    // this time by the IMP branch, and reads the map in full.
    TStringNomFitx principal = carpeta;
    principal << "/mainfile.imp";
    return Lee(principal, error, nullptr);
}

// Returns the vector map that is already there or makes one. It goes by the extension of
// fichero_vectorial, so that field must be set before the call. Null means another extension, no
// registered creator, or a creator that gave nothing; the map owns the object.
TMapaVectorialBase* TMapa::Crea_Vectorial() {
    if (!vectorial && Es_Ext(fichero_vectorial, {"mpvf", "vmap"}) && g_creador_vectorial)
        vectorial.reset(g_creador_vectorial(this));
    return vectorial.get();
}

// Makes the vector map if needed, opens the file, then checks its datum and its extent before the
// map takes the file's name and styles.
bool TMapa::Abre_Vectorial(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) {
    if (!vectorial) {
        fichero_vectorial = fichero;
        if (!Crea_Vectorial()) {
            error = kSinFormato;
            error << fichero.nom_fitx_ext();
            return false;
        }
    }
    bool de_prj = false;
    if (TListaMapasPlugIn::Inst().AceptaFicheroRaster(fichero)) {
        if (!Lee_PRJ(fichero, error)) {
            // A vector map left behind after a failure would make LeeImagen take the contents as
            // loaded.
            vectorial.reset();
            return false;
        }
        de_prj = true;
    } else if (!vectorial->Abre(fichero, error, monitor, borde_coords, nullptr)) {
        vectorial.reset();
        return false;
    }
    tipo = vectorial->Tipo();
    Calcula_Tipo();
    // Coordinates in another datum would be drawn out of place, so the file's datum has to be the
    // configured one unless the vector map says that it takes any. The message names the file's
    // datum when it is a known one.
    if (vectorial->Datum() != Indice_Datum_Configurado() && !vectorial->AceptaCualquierDatum()) {
        error = IdiomaGPS().mapas[200];
        if (DatumExiste(vectorial->Datum())) error << ": " << DatumPorIndice(vectorial->Datum()).nombre;
        return false;
    }
    TRectCoord r;
    // A vector file without an extent counts as unreadable; a raster placed by its ".prj" file is
    // let through without one.
    if ((!vectorial->Incre_Extremos(r) || !r.Rellenado()) && !de_prj) {
        error = "Error 1 opening the MPV file ";
        error << fichero.nom_total();
        return false;
    }
    SetNombre(fichero);
    fichero_vectorial = fichero;
    // Styles come after the successful opening because they are handed to the vector map itself.
    Carga_Estilos_Vectorial(fichero);
    zoom_maximo = vectorial->MaxZoom();
    return true;
}

void TMapa::Carga_Estilos_Vectorial(const TStringNomFitx& fichero) {
    // The map's own style file, else "default.qlay" beside it, else in the program's folder.
    TStringNomFitx estilos = fichero;
    estilos.Cambia_Ext(kExtensionEstilos);
    if (!TFitxUtils::Verifica_Existencia_Archivo(estilos)) {
        estilos.Set_nom_fitx_ext(kEstilosDefecto);
        // Having no style file in any of the places is not an error: the function returns and the
        // map stays open.
        if (!TFitxUtils::Verifica_Existencia_Archivo(estilos)) {
            if (!TCarpetasConocidas::Set_Path_Exe(estilos)) return;
            if (!TFitxUtils::Verifica_Existencia_Archivo(estilos)) return;
        }
    }
    // Styles read after opening replace the file's own; a style file that fails leaves those.
    DString error;
    vectorial->Carga_Estilos(estilos, error);
}

bool TMapa::Lee_PRJ(const TStringNomFitx& fichero, DString& error) {
    TStringNomFitx prj = fichero;
    prj.Cambia_Ext("prj");
    // The reader works on a copy, so the map's datum changes only when one of the two files has
    // been read.
    int d = datum;
    DString e;
    if (!proyeccion.Lee_Fichero_PRJ(prj.c_str(), e, d)) {
        // "default.prj" in the same folder serves the files that have no ".prj" of their own or
        // one that cannot be read.
        prj.Set_nom_fitx_ext("default.prj");
        if (!proyeccion.Lee_Fichero_PRJ(prj.c_str(), e, d)) {
            error = IdiomaGPS().mapas[kTextoProyeccionInutil];
            error << "\r\nmap=" << fichero.nom_total();
            return false;
        }
    }
    datum = d;
    error = "";
    return true;
}

// ---- Contents ----

bool TMapa::LeeImagen(bool recarga, DString& error, TMonitorProc* monitor, const char* opciones) {
    // Without a reload, a picture or a vector map already present counts as loaded and the options
    // are not looked at.
    if (!recarga && (imagen || vectorial)) return true;
    return Carga_Datos(error, false, monitor, opciones);
}

bool TMapa::Recarga(DString& error) {
    // The option makes Carga_Datos open the bitmap again although one is loaded; without it the
    // present picture would stay.
    return Carga_Datos(error, false, nullptr, "/forceReload");
}

// Loads by the kind of map: a composite loads its children and takes its frame from them;
// otherwise the tiled description goes before the bitmap, and a vector map is made if the map
// names one.
bool TMapa::Carga_Datos(DString& error, bool abrir, TMonitorProc* monitor, const char* opciones) {
    // Counts as success, and leaves the time of the contents as it was.
    if (TieneOpcionImagen(opciones, "/noimage")) return true;
    tiempo_contenidos.Set_Ahora();
    if (NumHijos() > 0) {
        TRectCoord extension;
        bool ok = true;
        // The loop goes on after a child fails, so the others are still loaded, but the composite
        // then reports failure and keeps its old calibration. The children get no options, so
        // "/forceReload" or "/novisible" given here does not reach them.
        for (int i = 0; i < NumHijos(); ++i) {
            TMapa* h = Hijo(i);
            if (!h) continue;
            if (!h->Carga_Datos(error, abrir, monitor, nullptr))
                ok = false;
            else
                h->Incre_Extremos(extension);
        }
        if (!ok) return false;
        // The first child lends its projection to the frame, so it has to exist, and the joined
        // extent must not be empty.
        if (!extension.Rellenado() || !Hijo(0)) return false;
        const bool r = Calibra_Rectangulo(extension.esquina1, extension.esquina2, kLadoMarcoCompuesto,
                                          kLadoMarcoCompuesto, &Hijo(0)->proyeccion);
        mapa_blanco = 0;
        return r;
    }
    // The text is parsed once and then emptied, whether or not it could be read. A bad text is
    // therefore not tried again, and the map falls back to its bitmap if it has one.
    if (texto_tiles.strlen() > 0 && !descripcion_tiles) {
        auto d = std::make_unique<TItemXML>();
        TParserXML parser;
        DString e;
        if (parser.Lee_String(texto_tiles.c_str(), *d, &e)) descripcion_tiles = std::move(d);
        texto_tiles = "";
    }
    if (descripcion_tiles) {
        // A tiled picture is built anew at each call that gets here, so the old one is released
        // first.
        Suelta_Imagen();
        auto nueva = std::make_unique<TDibIGformat>();
        if (!nueva->Lee_XML(*descripcion_tiles, Nombre(), error, opciones)) {
            // The reader's own message is kept; this one fills in when it gave none.
            if (error.strlen() == 0) error = "Tiled image description not readable";
            return false;
        }
        imagen = std::move(nueva);
        if (!Prepara_Celdas(monitor)) return false;
    } else if (fichero_bitmap.strlen() > 0 && (!imagen || TieneOpcionImagen(opciones, "/forceReload"))) {
        // Reached when there is no picture yet or a reload was forced; a picture that is already
        // there is otherwise kept.
        if (!Abre_Imagen(error, abrir, monitor, opciones)) return false;
    }
    if (fichero_vectorial.strlen() > 0 && !vectorial) {
        if (!Crea_Vectorial()) {
            error = kSinFormato;
            error << fichero_vectorial.nom_fitx_ext();
            return false;
        }
    }
    if (TieneOpcionImagen(opciones, "/novisible")) PonFlag(kFlagVisible, false);
    return true;
}

bool TMapa::Abre_Imagen(DString& error, bool /*ejecutar*/, TMonitorProc* monitor, const char* opciones) {
    TStringNomFitx ruta;
    if (!Ruta_Bitmap(ruta)) return false;
    // The old picture goes before the new one is looked for, so after a failure the map has none.
    Suelta_Imagen();
    error = "";
    // A web address cannot be checked on disk and is left to the reader. A folder is accepted as
    // well as a file.
    if (!ruta.Es_URL_http() && !TFitxUtils::Verifica_Existencia_Archivo(ruta) &&
        !TFitxUtils::Verifica_Existencia_Carpeta(ruta, true)) {
        error = "Error: Raster image file not found: ";
        error << fichero_bitmap.nom_total() << " (map " << Nombre().nom_fitx_ext() << ")";
        return false;
    }
    DString opc(opciones ? opciones : "");
    opc << " /onlyPaged";
    auto nueva = std::make_unique<TDibIGformat>();
    DString e;
    // The reader works on a new object that becomes the map's picture just on success, so a
    // half-read one is not kept.
    if (!nueva->Lee(ruta, e, monitor, opc.c_str())) {
        error = e.strlen() > 0 ? e : DString("Error reading ");
        if (e.strlen() == 0) error << ruta.nom_fitx_ext();
        return false;
    }
    imagen = std::move(nueva);
    // A plain pointer to what imagen owns; it has to be renewed whenever imagen is, or it would
    // point to a destroyed picture.
    imagen_uso = imagen.get();
    ancho = imagen->Width();
    // The picture's height may carry a sign; the map keeps the number of rows.
    alto = std::abs(imagen->Height());
    if (imagen->Visor()) factor_pintado[0] = 0.0001f;
    return Prepara_Celdas(monitor);
}

bool TMapa::Prepara_Celdas(TMonitorProc* /*monitor*/) {
    // A map without a picture has nothing to prepare, which is not a failure.
    if (!imagen) return true;
    // A border that cuts into the image is drawn by the cells' filter, as is the transparent colour: the
    // image must be read by cells.
    const bool con_borde = !borde_pixels.empty() && borde_dentro;
    if (color_transparente != -1 || con_borde) {
        // A picture without a cell reader is split into cells here; if that fails the map is not
        // loaded, as the filter below would have nothing to act on.
        if (!imagen->Visor() && !imagen->FragmentaEnCeldas()) return false;
    }
    if (auto* fuente = dynamic_cast<TVisorOrvandalFormat_BASE*>(imagen->Visor())) {
        // The filter is set even when there is neither colour nor border, so that settings the
        // reader had before are replaced.
        TParamsColorTransparente filtro;
        filtro.color = color_transparente;
        filtro.tolerancia = tolerancia_transparente;
        // The filter points at the map's own border; no copy is made here.
        filtro.borde = con_borde ? &borde_pixels : nullptr;
        fuente->SetColorTransparente(filtro);
    }
    // Must follow the loading of the picture, because its bits per pixel take part in the result.
    Calcula_Transparencia();
    return true;
}

void TMapa::Calcula_Transparencia() {
    const bool color32 = imagen && imagen->Bits_Per_Pixel() == 32;
    // A 24-bit picture with opacity 255 and no transparent colour gives 0; opacity 200, a
    // transparent colour or 32 bits per pixel, which can carry alpha, is each enough for 1.
    necesita_transparencia = (opacidad < 255 || color_transparente != -1 || color32) ? 1 : 0;
}

void TMapa::Reinicia() {
    fichero_bitmap.Vacia();
    fichero_vectorial.Vacia();
    SetNombre(TStringNomFitx(""));
    Suelta_Imagen();
    vectorial.reset();
    // The child maps and layers belong to this object, so pointers to them held elsewhere are no
    // longer valid after this.
    hijos.reset();
    propiedades.reset();
    offset_x = offset_y = 0.0;
    remoto = 0;
    TeGuarde();
}

// ---- Saving ----

bool TMapa::GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* /*monitor*/,
                        const char* /*opciones*/) {
    // Vector contents cannot be written; the refusal leaves the error text as it was.
    if (vectorial) return false;
    return Guarda_Como(fichero, error);
}

bool TMapa::Guarda_Como(const TStringNomFitx& fichero, DString& error) {
    // A map made of tiles is refused before the extension is looked at, whether its description is
    // parsed, still text or a tile list.
    if (descripcion_tiles || texto_tiles.strlen() > 0 || Nombre_TileList()) {
        error = kErrorGuardarTiles;
        return false;
    }
    if (!fichero.es_extension("IMP")) {
        error = IdiomaGPS().mapas[kTextoExtensionGuardarMapOpen];
        return false;
    }
    return Guarda_IMP(fichero, error);
}

// ---- Child maps and layers ----

bool TMapa::Anyade_Capa(const TStringNomFitx& fichero, bool solo_cabecera, const char* opciones, DString& error) {
    // The kind comes from the file's extension. Maps are made directly; relief, tracks, waypoint
    // lists and photos come from the creator registered for their kind.
    const int clase = FileKindByExtension(fichero, -1, 0, true);
    std::unique_ptr<TElementoGPS> e;
    if (clase == OBJ_MAPA) {
        auto m = std::make_unique<TMapa>(this);
        // A layer file read below this map counts towards the same nesting as the map's own sub-maps.
        m->profundidad_ = profundidad_ + 1;
        e = std::move(m);
    } else if (clase == OBJ_RELIEVE || clase == OBJ_TRACK || clase == OBJ_LISTA_BALIZAS || clase == OBJ_FOTOS) {
        // With no creator registered the layer stays null and ends in the same error as an unknown
        // file type.
        if (TCreadorElemento c = CreadorElemento(clase)) e.reset(c(this));
    }
    if (!e) {
        error = "Hipermap layer cannot be created: ";
        error << Nombre().nom_total() << " unknown file type: " << fichero.nom_fitx_ext();
        return false;
    }
    if (!e->LeeEx(fichero, error, nullptr, solo_cabecera, opciones)) return false;
    // The mark is set once the layer has been read. A layer that is itself a map then refuses in
    // Saca_Hijo to give up its own children.
    e->PonFlag(kFlagSoloLectura, true);
    // Relief is kept in the same list as the maps; the other kinds go to the layers' list.
    const bool es_mapa = clase == OBJ_MAPA || clase == OBJ_RELIEVE;
    (es_mapa ? Hijos().mapas : Hijos().capas).push_back(std::move(e));
    return true;
}

// The items of a layer element are taken in order: "File" adds layers and makes them the current
// range, and the settings after it apply to that range until the next "File". The first failure
// ends the reading, and layers added before it stay.
bool TMapa::Lee_Capas_HiperMap(const TItemXML& elemento, bool solo_cabecera, const char* opciones, DString& error) {
    for (int c = 0; c < elemento.Numero_Items(); ++c) {
        const TItemXML* capa = &elemento.Item(c);
        if (!(capa->nom == "HLayer")) continue;
        // With no child map the range 0..-1 is empty, so settings before the first "File" touch
        // nothing.
        int desde = 0, hasta = NumHijos() > 0 ? 0 : -1; // the current range: the first child map alone
        for (int k = 0; k < capa->Numero_Items(); ++k) {
            const TItemXML* item = &capa->Item(k);
            const DString& valor = item->valor;
            if (item->nom == "File") {
                TStringNomFitx f(valor.c_str());
                // A relative name is taken from the folder of the map's own file, not from the
                // program's current folder.
                if (!f.Path_Absoluto()) {
                    TStringNomFitx base = Nombre();
                    base.Set_nom_fitx_ext(valor.c_str());
                    f = base;
                }
                const int antes = NumHijos();
                // Wildcards count in the file name alone, not in the folder. A pattern that
                // matches nothing adds no layer and is no error.
                if (strpbrk(f.nom_fitx_ext(), "*?")) {
                    const std::string patron = f.nom_fitx_ext();
                    const TStringNomFitx carpeta = f.Obten_Carpeta();
                    std::vector<std::string> nombres;
                    orvan_platform::ListFolderFiles(carpeta.c_str(), [&](const char* n) {
                        if (Coincide(patron.c_str(), n)) nombres.emplace_back(n);
                    });
                    // Sorted so that the order of the layers is the same whatever order the file
                    // system lists in.
                    std::sort(nombres.begin(), nombres.end());
                    for (const std::string& n : nombres) {
                        TStringNomFitx uno = f;
                        uno.Set_nom_fitx_ext(n.c_str());
                        // A pattern matching the map's own file would read it into itself again.
                        if (uno == Nombre()) continue;
                        if (!Anyade_Capa(uno, solo_cabecera, opciones, error)) return false;
                    }
                } else if (!Anyade_Capa(f, solo_cabecera, opciones, error)) {
                    return false;
                }
                // With one child before and a pattern that adds three, antes is 1 and the range
                // becomes 1..3. If the count does not grow, hasta ends below desde and the
                // settings that follow change nothing.
                desde = antes;
                hasta = NumHijos() - 1;
            } else {
                for (int i = desde; i <= hasta; ++i) {
                    TMapa* h = Hijo(i);
                    if (!h) continue;
                    // Names other than these three are ignored. For "visible" just the lowest bit
                    // counts: "1" shows the map, "0" and "2" hide it.
                    if (item->nom == "MaxZoomLevel")
                        h->zoom_maximo = float(valor.atof());
                    else if (item->nom == "MinZoomLevel")
                        h->zoom_minimo = float(valor.atof());
                    else if (item->nom == "visible")
                        h->PonFlag(kFlagVisible, (valor.atoi() & 1) != 0);
                }
            }
        }
    }
    return true;
}

// Takes a child out of the map without destroying it: on true the caller owns it and must delete
// it or hand it on. On false, for a read-only map or an object that is not a child, the ownership
// is unchanged.
bool TMapa::Saca_Hijo(TElementoGPS* hijo) {
    if (!hijos || TieneFlag(kFlagSoloLectura)) return false;
    for (auto* lista : {&hijos->capas, &hijos->mapas}) {
        for (size_t i = lista->size(); i-- > 0;) {
            if ((*lista)[i].get() != hijo) continue;
            (*lista)[i].release();
            // The slot was emptied by release(), so erasing it destroys no child; erasing alone
            // would delete the object the caller is about to use.
            lista->erase(lista->begin() + long(i));
            TeModifique(TeModifiqueParam(0));
            return true;
        }
    }
    return false;
}

// Swaps the child with the one paso places away; those between keep their places. With A, B, C,
// moving A by 2 gives C, B, A. The position counts within the maps' list alone, so a child in the
// layers' list is not found.
bool TMapa::Desplaza_Orden_hijo(TElementoGPS* hijo, int paso) {
    // A step of 0 moves nothing and asks whether there is anything to reorder.
    if (paso == 0) return NumHijos() >= 2;
    if (!hijos) return false;
    auto& m = hijos->mapas;
    for (size_t i = 0; i < m.size(); ++i) {
        if (m[i].get() != hijo) continue;
        const long j = long(i) + paso;
        // A target beyond either end leaves the order as it is, yet the result is true because the
        // child was found.
        if (j >= 0 && j < long(m.size())) std::swap(m[i], m[size_t(j)]);
        return true;
    }
    return false;
}
