// The viewer's services that reach outside the map view: showing where a path is, caching remote map
// tiles along a track, the weather at a point, and the choice of the attachments a container plays.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/string_format.h"
#include "model/commands/command_catalogue.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/shell_services.h"
#include "model/interfaces/system_numbers.h"
#include "platform/desktop_open.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "settings/typed_settings.h"
#include "tracks/tracks.h"
#include "viewer/http_request_step.h"
#include "viewer/viewer.h"
#include "viewer/web_addresses.h"

namespace {

// Hands viewer commands on to the desktop, the tile cache and HTTP requests. The long jobs (a
// track's tiles, the weather request, the font download) run through Ejecuta_Proceso_Lento, which
// gets a step function and a pointer to a local record holding the job's input and, for the
// weather, its answer. Weather data flows from Url_Tiempo_Punto through the request to
// Lee_Respuesta_Tiempo and on to one process-wide reader, which has to be set beforehand. The font
// command switches Config().num_idioma while it asks its question and settles it afterwards by the
// outcome.
constexpr int kWarningSinFichero = 33001;
constexpr int kWarningExplorador = 33011;
constexpr int kTipoAviso = 1;
constexpr const char* kTextoSinFichero = "Show_File_Explorer: no folder, no file. ";
constexpr const char* kErrorCacheDesactivada = "Cache of remote maps is disabled!";
// Language texts: {E343} exactly one map must be in use; {E81} stopped by the user; {H218} a download.
constexpr int kTextoUnMapa = 343;
constexpr int kTextoParadoSharingDownloads = 81;
constexpr int kTextoDescargaSharingDownloads = 218;
constexpr int kTextoCaptionSharingDownloads = 1;
// {H1298} download the language's font?, {H1301} the language cannot be shown, {H1292} the font did not come.
constexpr int kTextoPreguntaFuente = 1298;
constexpr int kTextoSinFuenteIdioma = 1301;
constexpr int kTextoFuenteNoDescargada = 1292;
// Tile levels cached around each track point.
constexpr int kNivelesCache = 4;

// The weather service: its key and host are settings (the key once lived in the address itself).
constexpr const char* kClaveTiempoDefecto = "9af0b1c6e2d7a548";
constexpr const char* kHostTiempoDefecto = "api.weather.example";
// Looked for anywhere in the answer's text, not in a parsed field.
constexpr const char* kSinLugar = "querynotfound";
// Bytes of a weather answer read at most.
constexpr size_t kMaxRespuestaTiempo = 1 << 20;

struct TAjustesTiempo {
    TstringConfig* clave = new TstringConfig(true, "WebServices", "WeatherKey", &Config(), kClaveTiempoDefecto);
    TstringConfig* host = new TstringConfig(true, "WebServices", "WeatherHost", &Config(), kHostTiempoDefecto);
    TstringConfig* esquema = new TstringConfig(true, "WebServices", "WeatherScheme", &Config(), "https");
};
// Bound for the life of the process, like the settings table itself.
TAjustesTiempo& AjustesTiempo() {
    // Made on the first call, not during static initialization, so Config() is not touched before
    // something asks for the weather.
    static TAjustesTiempo* a = new TAjustesTiempo();
    return *a;
}

// Shared by the whole process. While it is null, Lee_Respuesta_Tiempo answers false even for a
// good answer.
TVisor_Orvandal_Comun::TLectorTiempo g_lector_tiempo = nullptr;

const char* TextoE(int n) {
    // A missing text becomes "", so callers can assign or pass on the result without a null check.
    const char* t = Texto_Idioma_Seccion("DezorOZI", n);
    return t ? t : "";
}

const char* TextoHSharingDownloads(int n) {
    const char* t = Texto_Idioma_Seccion("Menu", n);
    return t ? t : "";
}

} // namespace

// Tries the path as a web address, then as a folder, then as a file, whose containing folder is
// opened instead. A null path is handled as an empty one.
bool TVisorEnLinea::Show_File_Explorer(const char* ruta) {
    std::string r = ruta ? ruta : "";
    if (!r.empty() && r[0] == '"') {
        // "path" parameters: the parameters are split off.
        const size_t fin = r.find('"', 1);
        // For "/a b" -x in quotes as shown, the closing quote is at 5 and characters 1 to 4
        // remain: /a b. Without a closing quote everything after the first one is kept.
        r = r.substr(1, fin == std::string::npos ? std::string::npos : fin - 1);
    }
    if (orvan_platform::EsDireccionWeb(r.c_str())) return orvan_platform::AbreConEscritorio(r.c_str());
    if (orvan_platform::IsDirectory(r.c_str())) {
        if (orvan_platform::AbreCarpetaConEscritorio(r.c_str())) return true;
        Warning_Orvandal(kWarningExplorador, (std::string("Show_File_Explorer: no opener for ") + r).c_str(),
                         kTipoAviso);
        return false;
    }
    if (orvan_platform::IsRegularFile(r.c_str())) {
        TStringNomFitx f(r.c_str());
        const DString carpeta = f.npath();
        // A bare file name has no folder part, so the current folder is opened.
        if (orvan_platform::AbreCarpetaConEscritorio(carpeta.IsEmpty() ? "." : carpeta.c_str())) return true;
        Warning_Orvandal(kWarningExplorador, (std::string("Show_File_Explorer: no opener for ") + r).c_str(),
                         kTipoAviso);
        return false;
    }
    Warning_Orvandal(kWarningSinFichero, (kTextoSinFichero + r).c_str(), kTipoAviso);
    // Only this last case also shows the user an error; a missing opener gives just the warning.
    DString error;
    TFicheroZVK::ComposeStringError(&error, false, r.c_str());
    visor_.ShowError(error.c_str());
    return false;
}

// False with the error text untouched means that no track was found for the element; the other
// refusals before the slow process set a text.
bool TVisorEnLinea::Cache_Mapas_Track(TElementoGPS* elemento, DString& error) {
    TElementoGPS* track = elemento && visor_.Datos() ? visor_.Datos()->TrackOfElement(elemento) : nullptr;
    // A track that the data set does not resolve, or one given while there is no data set, is used
    // directly.
    if (!track && elemento && elemento->Tipo_Obj() == OBJ_TRACK) track = elemento;
    if (!track) return false;
    TVectorElementosGPS mapas(4, 4, false);
    visor_.Mapas_En_Uso(mapas);
    // Tiles are cached for a single map, so none in use is refused just like two or more.
    if (mapas.Count() != 1) {
        error = TextoE(kTextoUnMapa);
        return false;
    }
    if (!Config().use_cache_webmaps) {
        error = kErrorCacheDesactivada;
        return false;
    }
    auto* t = dynamic_cast<TTrack*>(track);
    if (!t) return false;
    struct TTrabajo {
        TVisor_Orvandal_Comun* visor;
        TElementoGPS* mapa;
        TTrack* track;
    } trabajo{&visor_, mapas[0], t};
    // The lambda captures nothing, so that it can be passed as a plain step function; all it needs
    // comes through the void pointer to trabajo. That record is a local of this method and must
    // outlive the step.
    auto paso = [](void* a, DString& e, TMonitorProc* monitor) -> bool {
        auto* w = static_cast<TTrabajo*>(a);
        const int n = w->track->NumPuntos();
        TMonitorProc::Start(monitor, n);
        for (int i = 0; i < n; ++i) {
            // Checked once per point, so a stop takes effect after the current point's levels are
            // done. Nothing handled before it is undone.
            if (TMonitorProc::HayStop(monitor)) {
                e = TextoE(kTextoParadoSharingDownloads);
                return false;
            }
            // A point without coordinates is skipped but still counts as progress, which keeps the
            // total at n. A track of 1000 valid points makes 4000 calls, for levels 0 to 3.
            if (const TPuntoCoord* c = w->track->CoordPtr(i))
                for (int nivel = 0; nivel < kNivelesCache; ++nivel)
                    w->visor->Cachea_Tiles_Punto(w->mapa, *c, nivel);
            TMonitorProc::Incre(monitor, 1);
        }
        return true;
    };
    DString titulo;
    NomComanda(153, titulo, nullptr);
    return ServiciosFachada().Ejecuta_Proceso_Lento(paso, &trabajo, error, titulo.c_str(),
                                                    TextoE(kTextoCaptionSharingDownloads));
}

// Latitude comes first, with eight decimals: 41.5 and 2.25 give 41.50000000,2.25000000. The result
// contains the service key, so it must not be logged or shown.
DString TVisorEnLinea::Url_Tiempo_Punto(double latitud, double longitud) {
    TAjustesTiempo& a = AjustesTiempo();
    const DString esquema = a.esquema->d_str();
    char numeros[96];
    std::snprintf(numeros, sizeof numeros, "%.8f,%.8f", latitud, longitud);
    // Only the setting "http" selects plain HTTP; an empty or misspelt scheme falls to https.
    DString url(Dstrcmpi(esquema.c_str(), "http") == 0 ? "http://" : "https://");
    url << a.host->d_str().c_str() << "/api/" << a.clave->d_str().c_str() << "/geolookup/conditions/q/" << numeros
        << ".json";
    return url;
}

void TServiciosVisor::SetLectorTiempo(TLectorTiempo lector) {
    g_lector_tiempo = lector;
}

TServiciosVisor::TLectorTiempo TServiciosVisor::LectorTiempo() {
    return g_lector_tiempo;
}

bool TVisorEnLinea::Lee_Respuesta_Tiempo(const std::string& respuesta) {
    // An unknown place arrives as a completed request, so it has to be recognised by its text
    // before the reader gets it.
    if (respuesta.find(kSinLugar) != std::string::npos) return false;
    return g_lector_tiempo != nullptr && g_lector_tiempo(respuesta);
}

// Runs the request as a slow process and passes its answer on. False covers a failed request, an
// unknown place, a missing reader and a reader that refuses; only the failed request is logged
// here.
bool TVisorEnLinea::Tiempo_Punto(const char* /*argumento*/, double latitud, double longitud) {
    TPeticionHttpVisor p;
    p.url = Url_Tiempo_Punto(latitud, longitud).c_str();
    DString error;
    if (!ServiciosFachada().Ejecuta_Proceso_Lento(PasoPeticionHttpVisor, &p, error,
                                                  TextoHSharingDownloads(kTextoDescargaSharingDownloads),
                                                  TextoE(kTextoCaptionSharingDownloads))) {
        // The address carries the service key: only the error text reaches the log.
        RegistraComun((std::string("Tiempo_Punto: ") + error.c_str()).c_str(), true);
        return false;
    }
    // A longer answer is cut at 1 MiB (1048576 bytes), not refused, so the reader may get
    // incomplete text.
    const size_t n = std::min<size_t>(size_t(p.respuesta.strlen()), kMaxRespuestaTiempo);
    return Lee_Respuesta_Tiempo(std::string(p.respuesta.c_str(), n));
}

// Answers positions in entradas, in their original order, not the entries themselves. With sounds
// enabled, types 1, 3 and 6 give {0, 2} for t 0 and a 0, {0, 1, 2} for t 5 and a 0, and {2} for t
// 0 and a -2.
std::vector<int> TVisorEnLinea::Entradas_A_Reproducir(const std::vector<std::pair<int, std::string>>& entradas, int t,
                                                      int a) {
    TConfig& c = Config();
    // Forcing overrides the settings that switch kinds off and the -2 case, but not the alarm
    // filters -3 and -4 further down.
    const bool forzado = t == 5;
    const DString alarma = c.AlarmWithoutAsk.d_str();
    std::vector<int> r;
    for (size_t i = 0; i < entradas.size(); ++i) {
        bool juega = false;
        switch (entradas[i].first) {
        case 1:
            juega = (bool(c.PlaySoundsAttached) || forzado) && (a != -2 || forzado);
            break;
        case 2:
        case 9:
            juega = bool(c.PlayImagesAttached) || forzado;
            break;
        case 7:
            juega = bool(c.PlayVideosAttached) || forzado;
            break;
        case 10:
            juega = bool(c.PlayTextsAttached) || forzado;
            break;
        // Type 3 has no setting of its own: it is chosen only when forced.
        case 3:
            juega = forzado;
            break;
        // Type 6 depends on neither setting nor forcing, yet the alarm filters still apply to it.
        case 6:
            juega = true;
            break;
        default:
            break;
        }
        if (!juega) continue;
        const bool es_alarma = Dstrcmpi(entradas[i].second.c_str(), alarma.c_str()) == 0;
        // With -3 only the entry named as the alarm stays; with -4 that one alone is dropped. Any
        // other value of a leaves both kinds in.
        if (a == -3 && !es_alarma) continue;
        if (a == -4 && es_alarma) continue;
        r.push_back(int(i));
    }
    return r;
}

void TVisor_Orvandal_Comun::Cambia_Idioma_Visor(int idioma) {
    Config().num_idioma = idioma;
}

// The argument is the language to go back to; null or text without a number counts as 0. With 7
// configured and 3 given, the question comes in 3: a successful download restores 7, a refusal
// stays in 3 silently, and a failure stays in 3 with a message.
void TVisorEnLinea::Descarga_Fuente_Idioma(const char* argumento) {
    if (!visor_.Datos()) return;
    const int vuelta = std::atoi(argumento ? argumento : "0");
    // Kept before num_idioma is overwritten below, since the font name and the final choice both
    // depend on it.
    const int elegido = Config().num_idioma;
    // Going back to the chosen language itself would ask in the one whose font is in question, so
    // language 0 is used then.
    int n = vuelta == elegido ? 0 : vuelta;
    // The question is asked in a language the device can show.
    Config().num_idioma = n;
    visor_.Cambia_Idioma_Visor(n);
    const bool si =
        visor_.Datos()->MessageBox(TextoHSharingDownloads(kTextoPreguntaFuente), TextoE(kTextoCaptionSharingDownloads),
                                   MENSAJE_PREGUNTA_SI_NO) == RESPUESTA_SI;
    bool descargado = false;
    const char* fuente = TIdiomaDefGPS::ExtraFontsName(elegido);
    // A name holding a slash or backslash is refused, which keeps the target directly inside the
    // font folder. No name at all ends the same way, as a font that was not downloaded.
    if (si && fuente && *fuente && std::strpbrk(fuente, "/\\") == nullptr) {
        TStringNomFitx carpeta(Config().dir_fonts_extended2.d_str().c_str());
        // The configured folder may hold macros; they must be expanded in carpeta before it is
        // created and used in the target path.
        Config().Decodifica_MacrosOrvandal(carpeta);
        orvan_platform::MakeFolders(carpeta.c_str());
        // A download into a file: the address and the target.
        TPeticionHttpVisor d;
        d.url = std::string(GetUrlOrvanWeb(kUrlPlugIns).c_str()) + fuente + ".ttf";
        d.fichero = std::string(carpeta.c_str()) + "/" + fuente + ".ttf";
        DString error;
        descargado = ServiciosFachada().Ejecuta_Proceso_Lento(PasoPeticionHttpVisor, &d, error,
                                                              TextoHSharingDownloads(kTextoDescargaSharingDownloads),
                                                              TextoE(kTextoCaptionSharingDownloads));
    }
    if (descargado) {
        Config().num_idioma = elegido;
        // Called again because the viewer was switched to n for the question.
        visor_.Cambia_Idioma_Visor(elegido);
    } else if (elegido == vuelta) {
        Config().num_idioma = 0;
        visor_.Datos()->MessageBox(TextoHSharingDownloads(kTextoSinFuenteIdioma), TextoE(kTextoCaptionSharingDownloads),
                                   MENSAJE_ERROR);
    } else if (si) {
        visor_.Datos()->MessageBox(TextoHSharingDownloads(kTextoFuenteNoDescargada),
                                   TextoE(kTextoCaptionSharingDownloads), MENSAJE_ERROR);
    }
}
