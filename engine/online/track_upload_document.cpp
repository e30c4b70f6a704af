// The JSON upload document of a shared track (see track_upload.h), the least profile chart it carries,
// and the program version and service addresses of track sharing.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "base/program_language.h"
#include "base/time_values.h"
#include "base/zip_utils.h"
#include "geodesy/units.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/elements/attachments.h"
#include "online/json_item.h"
#include "online/track_upload.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// Files that go into the document whole: a track file, a chart or an attachment.
constexpr int64_t kMaxFicheroDocumento = int64_t(64) << 20;

// Each byte becomes two digits, high half first, so 0x3F gives "3F" and n bytes give exactly 2n
// characters. Reserving that length up front spares repeated regrowth when the input is a large
// file. The result needs no escaping inside a JSON string.
std::string Hex(const void* data, size_t n) {
    static const char kDigitos[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(n * 2);
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; i++) {
        out += kDigitos[p[i] >> 4];
        out += kDigitos[p[i] & 15];
    }
    return out;
}

// The file read whole, compressed when asked, in upper-case hexadecimal; false when unreadable.
bool FicheroHex(const TStringNomFitx& fichero, bool comprime, std::string& out, DString& error) {
    std::string datos;
    if (!orvan_platform::ReadWholeFile(fichero.c_str(), datos, kMaxFicheroDocumento)) {
        error = "Error reading ";
        error << fichero.c_str();
        return false;
    }
    if (!comprime) {
        out = Hex(datos.data(), datos.size());
        return true;
    }
    int32_t largo = 0;
    // The size is narrowed to int32_t here; the 64 MiB limit given to the read above lies well
    // below what that type can hold, so raising the limit past 2 GiB would break this call.
    uint8_t* z = Enzipa_MEM_MEM(datos.data(), int32_t(datos.size()), largo);
    if (!z) {
        error = "Error compressing ";
        error << fichero.c_str();
        return false;
    }
    out = Hex(z, size_t(largo));
    // The compressed block belongs to this function and is released with free, not delete. It must
    // stay alive until Hex has copied it into out.
    std::free(z);
    return true;
}

// The whole-track field query of the document (SI numbers); with codes, a category set's text gives its
// codes as numbers.
TValCampo Campo(TTrack& track, int campo, bool codigos = false) {
    // A fresh value for every query, so a field that leaves a part unset yields the default and
    // not the result of an earlier field.
    TValCampo v;
    const TParamsRetValCampo params(true, false, codigos ? 1 : 0, 1, 0);
    // A field that fails to compute is sent empty rather than stopping the upload.
    try {
        track.Retorna_Val_Campo_Global2(TEnumCampo(campo), v, params);
    } catch (...) {
        // The query may have filled part of v before it threw, so the whole value is reset and no
        // half-computed number or text reaches the document.
        v = TValCampo();
    }
    return v;
}

// The JSON key and the value both come from the same field id, so they cannot drift apart. Entries
// whose key must differ from the field's own, such as "visible", are added by hand instead.
void Numero(TJsonItem& o, TTrack& track, int campo) {
    o.AddNumberToObject(TTrack::Clave_Campo(TEnumCampo(campo)), Campo(track, campo).valor);
}

// Counterpart of Numero for fields whose answer is in texto rather than valor; the caller has to
// pick the one that fits the field.
void Texto(TJsonItem& o, TTrack& track, int campo) {
    o.AddStringToObject(TTrack::Clave_Campo(TEnumCampo(campo)), Campo(track, campo).texto.c_str());
}

void Numeros(TJsonItem& o, TTrack& track, std::initializer_list<int> campos) {
    for (int c : campos)
        Numero(o, track, c);
}

// The returned object is not yet owned by anything: the caller must either attach it to the
// document or delete it.
TJsonItem* General(TTrack& track, const TStringNomFitx& fichero_track) {
    TJsonItem* g = TJsonItem::CreateObject();
    g->AddStringToObject(TTrack::Clave_Campo(CAMPO_FICHERO_TRACK), fichero_track.nom_fitx_ext());
    Texto(*g, track, CAMPO_TITULO);
    g->AddStringToObject(TTrack::Clave_Campo(CAMPO_PILOTO), track.Get_Nombre_Piloto().c_str());
    for (int c : {CAMPO_SEGUNDO_TRIPULANTE, CAMPO_DESPEGUE, CAMPO_DESCRIPCION_TRACK})
        Texto(*g, track, c);
    // The names pair with consecutive field ids counted from CAMPO_CATEGORIA_IDIOMA: index 0 is
    // "language", index 2 is "activity" at CAMPO_CATEGORIA_IDIOMA + 2. Reordering either the names
    // or the ids would silently put values under the wrong key.
    static const char* const kCategorias[] = {"language", "dificulty", "activity", "rating", "cyclability", "circular"};
    for (int i = 0; i < 6; i++)
        g->AddNumberToObject(kCategorias[i], Campo(track, CAMPO_CATEGORIA_IDIOMA + i).valor);
    // "terrain": the codes of the terrain category's text, split at ",".
    TJsonItem* terreno = TJsonItem::CreateArray();
    std::string t = Campo(track, CAMPO_CATEGORIA_TERRENO, true).texto.c_str();
    size_t inicio = 0;
    // The test is <= so that the piece after a final comma is still visited; substr accepts a
    // start equal to the size and gives an empty text. For "3, 7," the pieces are "3", " 7" and
    // "", and the array becomes [3, 7].
    while (inicio <= t.size()) {
        size_t coma = t.find(',', inicio);
        std::string pieza = t.substr(inicio, coma == std::string::npos ? std::string::npos : coma - inicio);
        // Blank pieces are dropped because atoi would turn them into a code 0 that the track does
        // not have. An empty category text therefore gives an empty array.
        if (pieza.find_first_not_of(" \t") != std::string::npos)
            terreno->AddItemToArray(TJsonItem::CreateNumber(std::atoi(pieza.c_str())));
        if (coma == std::string::npos) break;
        inicio = coma + 1;
    }
    g->AddItemToObject("terrain", terreno);
    return g;
}

// Names the unit of each magnitude in which the document's numbers are expressed. It asks for the
// international unit, not the one the user has chosen for display, to match the SI values that
// Campo requests.
TJsonItem* Unidades_Documento() {
    TJsonItem* u = TJsonItem::CreateObject();
    static const struct {
        const char* clave;
        int magnitud;
    } kUnidades[] = {{"distance", 1},       {"altitud", 2}, {"speed", 3},   {"short distance", 8}, {"acceleration", 7},
                     {"vertical-speed", 4}, {"area", 17},   {"energy", 23}, {"slope", 12}};
    for (const auto& k : kUnidades) {
        const auto mag = TEnumTipoMagnitudes(k.magnitud);
        const char* nombre = Unidades().Nombre_Unidad(Unidades().Unidad_Internacional(mag));
        u->AddStringToObject(k.clave, nombre ? nombre : "");
    }
    return u;
}

TJsonItem* Adjuntos(TTrack& track) {
    TJsonItem* a = TJsonItem::CreateArray();
    for (int i = 0; i < track.NumPuntos(); i++) {
        const TPuntVol* p = track.Punto(i);
        // Attachments hang from the waypoint of a track point, so points without one contribute
        // nothing.
        if (!p || !p->baliza) continue;
        TContenedor* c = p->baliza->GetContenedor(0);
        if (!c) continue;
        for (int k = 0; k < c->Count(); k++) {
            const TStringNomFitx fichero = (*c)[k]->Nombre();
            std::string datos;
            // An attachment that cannot be read is left out and the upload goes on, unlike the
            // track file, chart and map copy, whose failure stops the document. Reading before the
            // object is created means there is nothing to free on this path.
            if (!orvan_platform::ReadWholeFile(fichero.c_str(), datos, kMaxFicheroDocumento)) continue;
            TJsonItem* o = TJsonItem::CreateObject();
            o->AddStringToObject("name_file", fichero.nom_fitx_ext());
            o->AddStringToObject("data", Hex(datos.data(), datos.size()).c_str());
            o->AddStringToObject("file_extension", fichero.extension());
            // The position is that of the track point carrying the waypoint, longitude as x and
            // latitude as y, repeated for each of its attachments.
            o->AddNumberToObject("x", p->punto.Longitud());
            o->AddNumberToObject("y", p->punto.Latitud());
            a->AddItemToArray(o);
        }
    }
    return a;
}

} // namespace

bool Genera_Documento_Subida(TTrack& track, const TStringNomFitx& salida, const TStringNomFitx& fichero_track,
                             const char* proveedor, const TStringNomFitx& grafico, const TStringNomFitx& copia_mapa,
                             const char* servicio, TCuentaWebTrack* cuenta, DString& error) {
    // The output is created first (empty), so that a failure below leaves it empty.
    FILE* f = orvan_platform::OpenStream(salida.c_str(), "wb");
    if (!f) {
        error = "Error creating ";
        error << salida.c_str();
        return false;
    }
    // Only the root is held by a smart pointer. The sections built below are raw pointers until
    // they are attached to it near the end, so a return in between has to free them itself.
    std::unique_ptr<TJsonItem> t(TJsonItem::CreateObject());
    TJsonItem* general = General(track, fichero_track);
    TJsonItem* unidades = Unidades_Documento();
    TJsonItem* adjuntos = Adjuntos(track);

    TJsonItem* fecha = TJsonItem::CreateObject();
    // Start and end are seconds since 1970 taken from local time, not UTC; the time difference
    // written a few lines below is what relates the two.
    fecha->AddNumberToObject(TTrack::Clave_Campo(CAMPO_INICIO_TRACK), track.Inicio_Local().Segs1970());
    fecha->AddNumberToObject(TTrack::Clave_Campo(CAMPO_FIN_TRACK), track.Fin_Local().Segs1970());
    Numero(*fecha, track, CAMPO_TIEMPO_TOTAL);
    fecha->AddNumberToObject(TTrack::Clave_Campo(CAMPO_DIF_HORARIA), track.GetDifTemps().Segundos());
    Numeros(*fecha, track, {CAMPO_TIEMPO_PARADO, CAMPO_TIEMPO_MOVIMIENTO});

    TJsonItem* puntos = TJsonItem::CreateObject();
    puntos->AddNumberToObject(TTrack::Clave_Campo(CAMPO_PUNTOS_TRACK), track.NumPuntos());
    Numero(*puntos, track, CAMPO_DURACION_TRACK);
    Texto(*puntos, track, CAMPO_CAMPOS_EXTRA);

    TJsonItem* vista = TJsonItem::CreateObject();
    Numeros(*vista, track, {CAMPO_ANCHO_LINEA, CAMPO_ANCHO_METROS});
    DString color;
    // The colour goes out as encoded text, taken directly from the track instead of through a
    // field query.
    track.color.EncodeToString(color);
    vista->AddStringToObject(TTrack::Clave_Campo(CAMPO_COLOR_TRACK), color.c_str());
    for (int c : {CAMPO_TIPO_LINEA, CAMPO_ICONO_TRACK, CAMPO_ICONO_3D})
        Texto(*vista, track, c);
    vista->AddNumberToObject("visible", Campo(track, CAMPO_VISIBLE).valor);

    TJsonItem* gps = TJsonItem::CreateObject();
    for (int c : {CAMPO_MODELO_GPS, CAMPO_SERIE_GPS, CAMPO_FIRMA})
        Texto(*gps, track, c);

    TJsonItem* distancias = TJsonItem::CreateObject();
    Numero(*distancias, track, CAMPO_LONGITUD_TRACK);
    distancias->AddNumberToObject("distance_with_height", Campo(track, CAMPO_LONGITUD_3D).valor);
    Numeros(*distancias, track, {CAMPO_DISTANCIA_RECTA, CAMPO_AREA});

    TJsonItem* alturas = TJsonItem::CreateObject();
    Texto(*alturas, track, CAMPO_TRACK_3D);
    Numeros(*alturas, track,
            {CAMPO_ALTURA_MAXIMA, CAMPO_ALTURA_MINIMA, CAMPO_ALTITUD_SALIDA, CAMPO_ALTITUD_LLEGADA,
             CAMPO_ALTURA_SOBRE_SALIDA, CAMPO_DESNIVEL, CAMPO_RANGO_ALTURA, CAMPO_SUBIDA, CAMPO_BAJADA, CAMPO_VZ_MAXIMA,
             CAMPO_VZ_MINIMA, CAMPO_PENDIENTE_MAXIMA, CAMPO_PENDIENTE_MINIMA});

    TJsonItem* velocidades = TJsonItem::CreateObject();
    Numeros(*velocidades, track,
            {CAMPO_VELOCIDAD_MEDIA, CAMPO_VELOCIDAD_MOVIMIENTO, CAMPO_VELOCIDAD_MAXIMA, CAMPO_VELOCIDAD_MEDIA_LINEAL});

    TJsonItem* energia = TJsonItem::CreateObject();
    energia->AddNumberToObject(TTrack::Clave_Campo(CAMPO_MASA), track.masa);
    energia->AddNumberToObject(TTrack::Clave_Campo(CAMPO_COEFICIENTE_ARRASTRE), track.coeficiente_arrastre);
    Numeros(*energia, track,
            {CAMPO_ENERGIA, CAMPO_ENERGIA_SUBIDAS, CAMPO_ENERGIA_ESTIMADA, CAMPO_ENERGIA_ESTIMADA_SUBIDAS,
             CAMPO_POTENCIA_MEDIA, CAMPO_POTENCIA_SUBIDA_MEDIA});

    TJsonItem* sensor = TJsonItem::CreateObject();
    Numeros(*sensor, track,
            {CAMPO_VELOCIDAD_SENSOR_MEDIA, CAMPO_VELOCIDAD_SENSOR_MAXIMA, CAMPO_CADENCIA_MEDIA, CAMPO_CADENCIA_MAXIMA,
             CAMPO_PULSO_MEDIO, CAMPO_PULSO_MAXIMO, CAMPO_RITMO, CAMPO_RITMO_MOVIMIENTO});

    // Frees the sections while nothing owns them yet. A new section must be added to this list as
    // well as to the document, and the lambda must not be called once the sections are attached,
    // because the root would then delete them a second time.
    auto libera = [&] {
        for (TJsonItem* n : {general, unidades, adjuntos, fecha, puntos, vista, gps, distancias, alturas, velocidades,
                             energia, sensor})
            delete n;
    };
    std::string hex_track, hex_grafico, hex_mapa;
    // The three files are converted before anything is attached, so a failure can still drop every
    // section. Evaluation stops at the first file that fails, which leaves error describing that
    // one.
    if (!FicheroHex(fichero_track, true, hex_track, error) || !FicheroHex(grafico, false, hex_grafico, error) ||
        !FicheroHex(copia_mapa, true, hex_mapa, error)) {
        libera();
        orvan_platform::CloseStream(f);
        return false;
    }

    t->AddStringToObject("track_file", hex_track.c_str());
    t->AddStringToObject("graph", hex_grafico.c_str());
    t->AddStringToObject("graph_format", "png");
    t->AddStringToObject("track_on_map", hex_mapa.c_str());
    t->AddStringToObject("track_on_map_format", "gpx");
    t->AddStringToObject("provider", proveedor ? proveedor : "");
    // A track without times sends an explicit null, so that a reader does not take a number here
    // for a real start date.
    if (track.Sin_Tiempos())
        t->AddNullToObject("date");
    else
        t->AddNumberToObject("date", track.Inicio_Local().Segs1970());
    t->AddNumberToObject("user_language", int(Config().num_idioma));
    // From here on the root owns each section it receives, and deleting the root deletes them too.
    t->AddItemToObject("general", general);
    t->AddItemToObject("units", unidades);
    t->AddItemToObject("atachments", adjuntos);
    t->AddItemToObject("datetime", fecha);
    t->AddItemToObject("trackpoints", puntos);
    t->AddItemToObject("view", vista);
    t->AddItemToObject("GPS", gps);
    t->AddItemToObject("distances", distancias);
    t->AddItemToObject("speeds", velocidades);
    t->AddItemToObject("altitudes", alturas);
    t->AddItemToObject("energy", energia);
    t->AddItemToObject("sensor", sensor);

    TJsonItem* stats = TJsonItem::CreateObject();
    TTemps ahora;
    ahora.Set_Ahora();
    // The current time is cut to whole seconds.
    stats->AddNumberToObject("date", std::floor(ahora.Segs1970()));
    stats->AddStringToObject("platform", "wince");
    const char* software = Texto_Idioma_Seccion("DezorOZI", 1);
    stats->AddStringToObject("software", software ? software : "");
    stats->AddStringToObject("version", GetVersionString());
    t->AddItemToObject("UploadStats", stats);

    const std::string s = servicio ? servicio : "";
    // A null service counts as empty. For any other service, or without an account, the document
    // has no "UserInfo" entry at all, rather than an empty one.
    if (!s.empty() && s == "MySarvik" && cuenta) {
        TJsonItem* u = TJsonItem::CreateObject();
        u->AddStringToObject("service", s.c_str());
        u->AddStringToObject("sessionId", cuenta->GetSessionId().c_str());
        u->AddStringToObject("token", cuenta->GetToken().c_str());
        t->AddItemToObject("UserInfo", u);
    }

    std::unique_ptr<TJsonItem> raiz(TJsonItem::CreateObject());
    // release hands the track object to the outer one, which from then on frees the entire tree;
    // keeping the pointer in t as well would delete it twice.
    raiz->AddItemToObject("Track", t.release());
    std::string texto;
    raiz->Print(texto);
    const bool escrito = std::fwrite(texto.data(), 1, texto.size(), f) == texto.size();
    // The stream is closed whether or not the write succeeded, and the result counts: buffered
    // data may reach the disk only at this point, so a full disk can show up here first. A failure
    // at this stage can leave a partly written file behind.
    const bool cerrado = orvan_platform::CloseStream(f);
    if (!escrito || !cerrado) {
        error = "Error writing ";
        error << salida.c_str();
        return false;
    }
    return true;
}

// ---- The least profile chart

namespace {

// Carries the error text out of libpng: its address is given to the library as the error pointer
// and read back in ErrorPng.
struct TPng {
    std::string error;
};

// libpng requires its error handler not to return. The message is copied into TPng first, since it
// may not outlive the jump, and then control goes back to the setjmp in EscribePng with the value
// 1.
void ErrorPng(png_structp png, png_const_charp mensaje) {
    static_cast<TPng*>(png_get_error_ptr(png))->error = mensaje ? mensaje : "PNG error";
    png_longjmp(png, 1);
}

// Warnings do not spoil the picture and are dropped; with no handler given, libpng would print
// them to stderr.
void AvisoPng(png_structp, png_const_charp) {}

// Writes rows of RGB pixels as PNG into f; false on a libpng failure.
bool EscribePng(FILE* f, const std::vector<uint8_t>& rgb, int ancho, int alto, std::string& error) {
    TPng estado;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &estado, ErrorPng, AvisoPng);
    // The error text stays empty in this case, and the caller then reports the file name alone.
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // One pointer per row into the packed pixels, ancho * 3 bytes apart without padding. The
    // vector is filled before the setjmp below, so its contents are still well defined and it is
    // destroyed normally after a jump.
    std::vector<png_bytep> filas(static_cast<size_t>(alto));
    for (int y = 0; y < alto; y++)
        filas[size_t(y)] = const_cast<png_bytep>(rgb.data() + size_t(y) * size_t(ancho) * 3);
    // Every libpng failure further down comes back here as a nonzero setjmp. Objects with
    // destructors should not be created after this line, because longjmp would skip their cleanup.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = estado.error.empty() ? "PNG error" : estado.error;
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(ancho), png_uint_32(alto), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, filas.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool Grafico_Perfil_Track(const TTrack& track, int ancho, int alto, const TStringNomFitx& fichero, DString& error) {
    // The limit also bounds memory: at 4096 x 4096 the three bytes per pixel come to 48 MiB.
    if (ancho <= 0 || alto <= 0 || ancho > 4096 || alto > 4096) {
        error = "Wrong chart size";
        return false;
    }
    std::vector<uint8_t> rgb(size_t(ancho) * size_t(alto) * 3, 0xFF);
    // Altitude over the cumulative distance; points without altitude are passed over.
    std::vector<double> xs, zs;
    for (int i = 0; i < track.NumPuntos(); i++) {
        const TPuntVol* p = track.Punto(i);
        // Altitudes at or below -9998 mark a missing value; keeping them would stretch the
        // vertical scale until the real profile looked flat. The curve is drawn straight across
        // such a gap.
        if (!p || p->punto.altitude <= -9998.0f) continue;
        xs.push_back(double(p->distancia));
        zs.push_back(double(p->punto.altitude));
    }
    // With no usable altitude the picture stays white but is still written, and the function
    // succeeds, so the upload has its chart file.
    if (!xs.empty()) {
        // The ends of the distance axis are the first and last points, which relies on the
        // cumulative distance not decreasing along the track; altitude can go either way and needs
        // the full scan.
        double x0 = xs.front(), x1 = xs.back(), z0 = zs[0], z1 = zs[0];
        for (double z : zs) {
            z0 = std::min(z0, z);
            z1 = std::max(z1, z);
        }
        // A single point or a track that never moves would give a zero span and a division by zero
        // below, so the span becomes 1. The same is done for height, where a flat track then lies
        // along the bottom row.
        if (x1 - x0 <= 0) x1 = x0 + 1;
        if (z1 - z0 <= 0) z1 = z0 + 1;
        const int margen = 10;
        const int an = std::max(1, ancho - 2 * margen), al = std::max(1, alto - 2 * margen);
        // For every column, the altitude at its distance (linear between points); filled down to the base.
        size_t k = 0;
        for (int c = 0; c < an; c++) {
            // Dividing by an - 1 puts the first column exactly on x0 and the last on x1.
            double x = x0 + (x1 - x0) * c / std::max(1, an - 1);
            // x grows from column to column, so k only moves forward and the points are walked
            // once for the whole picture. It stops at the last point before x, with the next point
            // at or beyond it.
            while (k + 1 < xs.size() && xs[k + 1] < x)
                k++;
            double z = zs[k];
            // Repeated distances are excluded because their difference is the divisor. Between (0
            // m, 100 m) and (50 m, 200 m), x = 20 gives 100 + 100 * 20 / 50 = 140.
            if (k + 1 < xs.size() && xs[k + 1] > xs[k]) z += (zs[k + 1] - zs[k]) * (x - xs[k]) / (xs[k + 1] - xs[k]);
            // Rows count downwards, hence the 1 - share. In an 800 x 400 picture al is 380, so the
            // highest point lands on row 10, the lowest on row 389, and one halfway on 10 +
            // lround(189.5) = 200.
            int top = margen + int(std::lround((1.0 - (z - z0) / (z1 - z0)) * (al - 1)));
            for (int y = top; y < margen + al; y++) {
                uint8_t* px = &rgb[(size_t(y) * size_t(ancho) + size_t(margen + c)) * 3];
                // The top two rows of each column take the darker line colour and the rest the
                // fill. At the lowest altitude only one row is left to paint.
                const bool borde = y < top + 2;
                px[0] = borde ? 0x00 : 0xA0;
                px[1] = borde ? 0x40 : 0xC8;
                px[2] = borde ? 0xC0 : 0xF0;
            }
        }
    }
    FILE* f = orvan_platform::OpenStream(fichero.c_str(), "wb");
    if (!f) {
        error = "Error creating ";
        error << fichero.c_str();
        return false;
    }
    std::string motivo;
    const bool ok = EscribePng(f, rgb, ancho, alto, motivo);
    const bool cerrado = orvan_platform::CloseStream(f);
    if (!ok || !cerrado) {
        error = "Error writing ";
        // motivo is empty when only the close failed, or when libpng could not start, so the colon
        // is added only if a reason follows.
        error << fichero.c_str() << (motivo.empty() ? "" : ": ") << motivo.c_str();
        return false;
    }
    return true;
}
