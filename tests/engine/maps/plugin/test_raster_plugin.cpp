// A format plug-in library for the plug-in host tests. ORVAN_PLUGIN_KIND picks the variant:
//   1 the full plug-in: PNG files named "*.tpn" served zone by zone (decoded with libpng), ESRI ".bil"
//     grids with their ".hdr" as elevation images, calibrations ("*.tcl"), map data, places, image
//     saving and a scripted GPS receiver ("scripted");
//   2 a version 3 library; 3 one without "OrvanPlugIn_GetTipoArchivos"; 4 one without "OrvanPlugIn_Init";
//   5 a second image plug-in that also declares "tpn" and nothing else.
// Words of the file name steer the raster behaviour the tests need (see Comportamiento).
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "maps/plugin_records.h"

// C linkage keeps the names unmangled and default visibility keeps them in the dynamic symbol
// table, so that the names can be looked up with dlsym.
#define EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

// What an open raster keeps from OrvanPlugIn_Abre_Raster to OrvanPlugIn_Cierra_Raster. The whole
// picture is decoded at opening and zones are copied out of memory; the path stays because its
// words are looked for again on every zone.
struct TEstado {
    std::string ruta;
    std::vector<uint8_t> rgb; // 3 bytes a pixel, top-down (PNG) or 2 bytes (grid)
    // Both positive here; the minus sign that marks top-down rows is put on when the host's record
    // is filled.
    int ancho = 0, alto = 0;
    bool rejilla = false;
};

std::mutex g_lock;
// Keyed by the address of the host's record, so the same record has to be passed to open, read and
// close. A zone asked through another address is answered with "raster not open".
std::map<TRasterPlugIn*, TEstado> g_rasters;
// Counts calls, not successes: it goes up before the path is looked at, so a refused opening
// counts too. g_zonas works the same way.
int g_aperturas = 0;
int g_zonas = 0;
// A copy of the options of the last data request, because the pointer in the request is the
// host's. It has to outlive the call for TestPlugIn_OpcionesDatos to hand it out.
std::string g_opciones_datos;
std::string g_opciones_raster;

// Searches the whole path with case kept, so a word in a folder name steers the plug-in just as
// one in the file name does.
bool Contiene(const std::string& s, const char* t) {
    return s.find(t) != std::string::npos;
}

bool TerminaEn(const std::string& s, const char* ext) {
    const size_t n = std::strlen(ext);
    // The length test comes first because s.size() - n would wrap round for a path shorter than
    // the extension. For "a.bil" and ".bil" the comparison starts at 5 - 4 = 1.
    return s.size() >= n && s.compare(s.size() - n, n, ext) == 0;
}

bool LeePng(const std::string& ruta, TEstado& e) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, ruta.c_str())) return false;
    // Has to be set between the two libpng calls: the first fills the format with that of the
    // file, and PNG_IMAGE_SIZE works out the buffer from it. With RGB, whatever the file holds
    // arrives as 3 bytes a pixel.
    img.format = PNG_FORMAT_RGB;
    e.rgb.resize(PNG_IMAGE_SIZE(img));
    // A row stride of 0 means packed rows from the top down, which is the layout the zone code
    // indexes.
    if (!png_image_finish_read(&img, nullptr, e.rgb.data(), 0, nullptr)) return false;
    e.ancho = int(img.width);
    e.alto = int(img.height);
    return true;
}

// The rows must be packed RGB from the top down, w * h * 3 bytes in total; the 0 before the null
// colour map stands for that packed stride.
bool EscribePng(const std::string& ruta, const uint8_t* rgb, int w, int h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&img, ruta.c_str(), 0, rgb, 0, nullptr) != 0;
}

// An ESRI grid: the header's NROWS, NCOLS and NBITS 16, little-endian rows of the ".bil" beside it.
bool LeeRejilla(const std::string& ruta, TEstado& e) {
    // Swaps the last three letters: "g.bil" is cut to "g." and becomes "g.hdr". The caller has
    // already checked that the path ends in ".bil".
    std::string hdr = ruta.substr(0, ruta.size() - 3) + "hdr";
    std::ifstream h(hdr);
    std::string clave, valor;
    int bits = 0;
    // The header is taken as pairs of words, so an unknown key such as BYTEORDER is passed over
    // together with its value.
    while (h >> clave >> valor) {
        if (clave == "NROWS") e.alto = std::atoi(valor.c_str());
        if (clave == "NCOLS") e.ancho = std::atoi(valor.c_str());
        if (clave == "NBITS") bits = std::atoi(valor.c_str());
    }
    // A missing header ends here as well, since bits is still 0. The upper limits keep the buffer
    // to 10000 * 10000 * 2 = 200,000,000 bytes.
    if (bits != 16 || e.ancho < 1 || e.alto < 1 || e.ancho > 10000 || e.alto > 10000) return false;
    std::ifstream b(ruta, std::ios::binary);
    e.rgb.resize(size_t(e.ancho) * size_t(e.alto) * 2);
    b.read(reinterpret_cast<char*>(e.rgb.data()), std::streamsize(e.rgb.size()));
    e.rejilla = true;
    // A ".bil" shorter than its header promises is refused; bytes beyond the promised size are
    // left unread.
    return size_t(b.gcount()) == e.rgb.size();
}

// The names passed in are fixed, so a later zone answer replaces the file of the one before.
std::string Temporal(const char* nombre) {
    const char* t = std::getenv("TMPDIR");
    return std::string(t ? t : "/tmp") + "/" + nombre;
}

} // namespace

// ---- What the tests read back ----
EXPORTA int32_t TestPlugIn_Aperturas() {
    return g_aperturas;
}
EXPORTA int32_t TestPlugIn_Zonas() {
    return g_zonas;
}
// The pointer leads into the library's own string: it holds until the next data request changes
// the text or the library is unloaded.
EXPORTA const char* TestPlugIn_OpcionesDatos() {
    return g_opciones_datos.c_str();
}
EXPORTA const char* TestPlugIn_OpcionesRaster() {
    return g_opciones_raster.c_str();
}

EXPORTA int32_t OrvanPlugIn_Version() {
    // Kind 2 gives the older number so that the host has a library to refuse for its version.
    return ORVAN_PLUGIN_KIND == 2 ? 3 : 5;
}

EXPORTA int32_t OrvanPlugIn_GetCodepage() {
    return 1;
}

EXPORTA const char* OrvanPlugIn_VersionStr() {
    return "Test plug-in 1.0";
}

#if ORVAN_PLUGIN_KIND != 4
EXPORTA int32_t OrvanPlugIn_Init(int32_t* bloque) {
    return bloque != nullptr ? 1 : 0;
}
#endif

EXPORTA void OrvanPlugIn_Close() {}

#if ORVAN_PLUGIN_KIND != 3
// Left out of kind 3 altogether, so that looking up the symbol fails instead of returning an empty
// declaration.
EXPORTA const char* OrvanPlugIn_GetTipoArchivos() {
#if ORVAN_PLUGIN_KIND == 5
    return "1|Second test PNG tiles|tpn";
#else
    // Triples of code, description and extension. 1000 added to the code declares that the type
    // can also be written: 1001 is type 1 with writing. The "$" type is still accepted by its
    // extension but does not show in the file dialog filters.
    return "1001|Test PNG tiles|tpn|1|$Hidden test images|hid|2|Test calibration|tcl|12|ESRI grid|bil|"
           "10|Scripted receiver|scripted|1008|Test tracks|ttk|9|Test waypoints|twp|11|Test vector maps|tvc|"
           "3|Test elevations|tdm|6|Test rasters|trs";
#endif
}
#endif

// Fills the host's record and parameter text, and stores the decoded picture as the last step, so
// a refused opening adds nothing to g_rasters.
EXPORTA int32_t OrvanPlugIn_Abre_Raster(const char* fichero, TRasterPlugIn* raster, TRespuestaPlugIn* error) {
    std::lock_guard lock(g_lock);
    ++g_aperturas;
    const std::string ruta = fichero ? fichero : "";
    // Copied before the first refusal, so the tests can read the options of a failed opening too.
    g_opciones_raster = raster->opciones ? raster->opciones : "";
    if (Contiene(ruta, "unopenable")) {
        error->asigna(error, "Test plug-in: cannot open");
        return 0;
    }
    TEstado e;
    e.ruta = ruta;
    // Anything that does not end in ".bil" is tried as a PNG whatever its extension, which lets a
    // host option send an oddly named file here.
    if (!(TerminaEn(ruta, ".bil") ? LeeRejilla(ruta, e) : LeePng(ruta, e))) {
        error->asigna(error, "Test plug-in: not an image");
        return 0;
    }
    raster->ancho = e.ancho;
    raster->alto = -e.alto; // rows top-down, as the picture holds them
    raster->bits = e.rejilla ? 16 : 24;
    raster->pequenya = Contiene(ruta, "small") ? 1 : 0;
    std::string params = "copyrightdata=Test data\r\nlayer_scales=1,2.5\r\nnum_levels=3";
    if (Contiene(ruta, "cached")) params += "\r\ncache_it=1\r\ncache_dx=64\r\ncache_dy=64";
    if (Contiene(ruta, "noerrors")) params += "\r\nshow_dib_error=0";
    // 1 << 20 is 1,048,576 letters, a text the host is expected to refuse for its length.
    if (Contiene(ruta, "bigparams")) params += "\r\ncopyrightdata=" + std::string(1 << 20, 'x');
    if (Contiene(ruta, "badpalette")) params += "\r\npalette=ff0000,00zz00";
    if (Contiene(ruta, "badsize")) raster->tamanyo = 7;
    // Comes after the real size was written, so just the width is spoiled: the host sees -1 x -200
    // for the 300 x 200 picture.
    if (Contiene(ruta, "negsize")) raster->ancho = -1;
    raster->parametros->asigna(raster->parametros, params.c_str());
    g_rasters[raster] = std::move(e);
    return 1;
}

// Returns 1 for a zone, 2 for a zone without data and 0 for a failure. A zone comes back either as
// pixels in the bitmap made by the host's crea callback or as the path of an image file in
// zona->fichero.
EXPORTA int32_t OrvanPlugIn_Abre_Zona(TRasterPlugIn* raster, int32_t izquierda, int32_t derecha, int32_t arriba,
                                      int32_t abajo, int32_t* ancho, int32_t* alto, TZonaPlugIn* zona,
                                      TRespuestaPlugIn* error, TProgresoPlugIn*) {
    std::lock_guard lock(g_lock);
    ++g_zonas;
    auto it = g_rasters.find(raster);
    if (it == g_rasters.end()) {
        error->asigna(error, "Test plug-in: raster not open");
        return 0;
    }
    const TEstado& e = it->second;
    const std::string& ruta = e.ruta;
    // The height asked may carry a minus sign for the row order; the loops need the plain count.
    const int w = *ancho, h = std::abs(*alto);
    if (Contiene(ruta, "nodata")) return 2;
    if (Contiene(ruta, "failzone")) {
        error->asigna(error, "Test plug-in: zone failed");
        return 0;
    }
    // Claims success without pixels or a file name, which the host has to notice by itself.
    if (Contiene(ruta, "nullpix")) return 1;
    if (Contiene(ruta, "badzone")) {
        zona->tamanyo = 3;
        return 1;
    }
    if (Contiene(ruta, "noterm")) {
        // Fills the array to its last byte, so there is no terminating zero for the host to find.
        std::memset(zona->fichero, 'a', sizeof zona->fichero);
        return 1;
    }
    if (Contiene(ruta, "html")) {
        const std::string f = Temporal("zone_page.png");
        // The unnamed stream is closed at the end of this statement, so the page is complete on
        // disk before the host gets its path.
        std::ofstream(f) << "<HTML><body>Service unavailable: try again later please</body></HTML>";
        std::snprintf(zona->fichero, sizeof zona->fichero, "%s", f.c_str());
        return 1;
    }
    // Nearest pixel of the zone for each pixel of the size asked.
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    // Grids are left out because their samples take 2 bytes, not 3; they are copied straight into
    // the host's bitmap further down.
    if (!e.rejilla)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The product is made in 64 bits so that it cannot overflow. Reading columns 0 to
                // 100 into a width of 50, x = 10 gives 0 + 10 * 100 / 50 = 20; the largest x, 49,
                // gives 98, so derecha itself is not reached.
                const int sx = izquierda + int(int64_t(x) * (derecha - izquierda) / w);
                const int sy = arriba + int(int64_t(y) * (abajo - arriba) / h);
                // Pixels outside the picture keep the zeros the vector started with and come out
                // black.
                if (sx < 0 || sy < 0 || sx >= e.ancho || sy >= e.alto) continue;
                std::memcpy(&rgb[(size_t(y) * w + x) * 3], &e.rgb[(size_t(sy) * e.ancho + sx) * 3], 3);
            }
    if (Contiene(ruta, "fileanswer")) {
        const std::string f = Temporal("zone_answer.png");
        if (!EscribePng(f, rgb.data(), w, h)) return 0;
        std::snprintf(zona->fichero, sizeof zona->fichero, "%s", f.c_str());
        return 1;
    }
    zona->ancho = Contiene(ruta, "negwidth") ? -1 : Contiene(ruta, "hugewidth") ? 1000000000 : w;
    zona->alto = -h;
    zona->bits = e.rejilla ? 16 : 24;
    // crea works from ancho, alto and bits, so these must be set before the call; pixeles and
    // bytes_fila are usable after it.
    if (!zona->crea(zona) || zona->pixeles == nullptr) {
        error->asigna(error, "Test plug-in: the host refused the bitmap");
        return 0;
    }
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by the line size the host reports, because a bitmap line may be longer
        // than its pixels.
        uint8_t* fila = zona->pixeles + size_t(y) * size_t(zona->bytes_fila);
        for (int x = 0; x < w; ++x) {
            if (e.rejilla) {
                const int sx = izquierda + int(int64_t(x) * (derecha - izquierda) / w);
                const int sy = arriba + int(int64_t(y) * (abajo - arriba) / h);
                // The two bytes go over unchanged, so a height keeps its sign and byte order and
                // is not treated as a colour.
                std::memcpy(fila + x * 2, &e.rgb[(size_t(sy) * e.ancho + sx) * 2], 2);
                continue;
            }
            const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            fila[x * 3] = p[2]; // blue first
            fila[x * 3 + 1] = p[1];
            fila[x * 3 + 2] = p[0];
        }
    }
    zona->escala = 1.0f;
    return 1;
}

EXPORTA void OrvanPlugIn_Cierra_Raster(TRasterPlugIn* raster) {
    std::lock_guard lock(g_lock);
    // Erasing a record that is not in the map does nothing, so closing after a failed opening is
    // harmless.
    g_rasters.erase(raster);
}

#if ORVAN_PLUGIN_KIND == 1
EXPORTA int32_t OrvanPlugIn_GetLocalizacion(TRasterPlugIn* raster, double lon, double lat, int32_t, int32_t,
                                            char* texto, int32_t capacidad, TRespuestaPlugIn* error) {
    // Answers just for level 10 and longitudes up to 100, which gives the tests a refusal on
    // demand: 120 is turned down, 7.5 is not.
    if (raster->nivel_localizacion == nullptr || *raster->nivel_localizacion != 10 || lon > 100) {
        error->asigna(error, "no place here");
        return 0;
    }
    std::snprintf(texto, size_t(capacidad), "Place at %.3f,%.3f", lon, lat);
    return 1;
}

EXPORTA int32_t OrvanPlugIn_Lee_Calibracion(const char* fichero, TRespuestaPlugIn* calibracion,
                                            TRespuestaPlugIn* error) {
    // The file is not opened: the words of its name alone decide between an error, an unknown
    // datum and a good calibration.
    const std::string ruta = fichero ? fichero : "";
    if (Contiene(ruta, "unreadable")) {
        error->asigna(error, "Test plug-in: no calibration");
        return 0;
    }
    const char* datum = Contiene(ruta, "baddatum") ? "Nowhere Datum" : "WGS 84";
    std::string t = std::string("Orvandal MAP File\r\n<Header>\r\nProjection=1,Lat/Long,\r\nCoordinates=1\r\nDatum=") +
                    datum +
                    "\r\n</Header>\r\n<Map>\r\nBitmap=x.png\r\nBitmapWidth=100\r\nBitmapHeight=100\r\n</Map>\r\n"
                    "<Calibration>\r\nP0=0,0,A,7,44\r\nP1=100,100,A,8,43\r\n</Calibration>\r\n";
    calibracion->asigna(calibracion, t.c_str());
    return 1;
}

EXPORTA int32_t OrvanPlugIn_Read_Data(const char*, TPeticionDatosPlugIn* peticion, TRespuestaPlugIn* error) {
    std::lock_guard lock(g_lock);
    g_opciones_datos = peticion->opciones ? peticion->opciones : "";
    // The host writes the longitude with six decimals, so a request for 99.5 arrives as
    // "/posX=99.500000" and is refused here.
    if (Contiene(g_opciones_datos, "/posX=99.")) {
        error->asigna(error, "Test plug-in: nothing at that point");
        return 0;
    }
    TRegistroBaliza b;
    b.lon = 7.42;
    b.lat = 43.73;
    b.nombre = "Test street";
    b.descripcion = "first";
    peticion->recibe(peticion, 0, &b);
    b.nombre = "Second street";
    // The same record is sent again with just the name changed, so the second item still has the
    // description "first".
    peticion->recibe(peticion, 0, &b);
    return 1;
}

// Image saving: the file is a PNG made from the rows, which the plug-in wants top-down at 24 bits.
namespace {
// Carries the path from Save_Raster_Create to Save_Raster_AddLines, so one image is saved at a
// time.
std::string g_guardando;
}

EXPORTA int32_t OrvanPlugIn_Save_Raster_Create(const char* fichero, TGuardaRasterPlugIn* registro,
                                               TRespuestaPlugIn* error) {
    // A different size would mean that the host lays out the record in another way, so nothing
    // else in it is read.
    if (registro->tamanyo != int32_t(sizeof(TGuardaRasterPlugIn))) {
        error->asigna(error, "bad record");
        return 0;
    }
    g_guardando = fichero;
    // These two are requests written back to the host; AddLines then refuses rows that do not come
    // as 24 bits and top-down.
    registro->bits_escribe = 24;
    registro->orden_filas = -1;
    return 1;
}

// Writes a complete PNG on every call, so the rows of an image have to arrive together in one
// call.
EXPORTA int32_t OrvanPlugIn_Save_Raster_AddLines(TGuardaRasterPlugIn*, TFilasPlugIn* filas, TProgresoPlugIn*,
                                                 TRespuestaPlugIn* error) {
    if (filas->bits != 24 || filas->alto >= 0) {
        error->asigna(error, "rows not as asked");
        return 0;
    }
    const int w = filas->ancho, h = -filas->alto;
    // Lines are padded to a multiple of 4 bytes: for w = 50, (1200 + 31) / 32 = 38, times 4 is 152
    // bytes for 150 bytes of pixels.
    const int stride = ((w * 24 + 31) / 32) * 4;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = filas->pixeles + size_t(y) * stride + x * 3;
            uint8_t* q = &rgb[(size_t(y) * w + x) * 3];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    if (!EscribePng(g_guardando, rgb.data(), w, h)) {
        error->asigna(error, "cannot write");
        return 0;
    }
    return 1;
}

EXPORTA int32_t OrvanPlugIn_Save_Raster_Close(TGuardaRasterPlugIn*, int32_t, TProgresoPlugIn*, TRespuestaPlugIn*) {
    // Nothing is left to do, because AddLines has already written the file.
    return 1;
}

// ---- The scripted receiver: one device named "scripted" that holds 5 tracks ----
EXPORTA int32_t OrvanPlugIn_GPS_Open(const char* nombre, void* conexion, TRespuestaPlugIn* error) {
    if (std::strcmp(nombre, "scripted") != 0) {
        error->asigna(error, "No such device");
        return 0;
    }
    *static_cast<int32_t*>(conexion) = 1;
    return 1;
}

EXPORTA int32_t OrvanPlugIn_GPS_Close(void* conexion) {
    *static_cast<int32_t*>(conexion) = 0;
    return 1;
}

EXPORTA int32_t OrvanPlugIn_GPS_GetVersion(void* conexion, TRespuestaPlugIn* version, TRespuestaPlugIn* error) {
    if (*static_cast<int32_t*>(conexion) != 1) {
        error->asigna(error, "Not connected");
        return 0;
    }
    version->asigna(version, "Scripted GPS 2.1");
    return 1;
}

EXPORTA int32_t OrvanPlugIn_GPS_Download_Data(void* conexion, int32_t que, void*, TProgresoPlugIn* progreso,
                                              TRespuestaPlugIn* error) {
    if (*static_cast<int32_t*>(conexion) != 1 || que != 1) {
        error->asigna(error, "Nothing of that kind");
        return 0;
    }
    progreso->progreso(progreso, TProgresoPlugIn::kInicia, 5);
    progreso->progreso(progreso, TProgresoPlugIn::kIncrementa, 5);
    // The answer is the number of items, the same 5 announced to the progress record.
    return 5;
}

EXPORTA int32_t OrvanPlugIn_GPS_GetRealTimeData(void*, TRespuestaPlugIn* datos, void*, TRespuestaPlugIn* error) {
    // Fills both the data and the error and still returns 0, so a test can see that the host
    // passes on partial data with a failure.
    datos->asigna(datos, "$GPGGA,partial");
    error->asigna(error, "No fix");
    return 0;
}
#endif
