// The table of the maker's web-service addresses (web_addresses.h). Each kind names its host and path
// once; its scheme is a setting of its own so that a deployment can move a service to plain HTTP without
// a new build, while everything defaults to HTTPS.
#include "viewer/web_addresses.h"

#include <array>
#include <mutex>
#include <string>

#include "settings/config.h"
#include "base/string_format.h"
#include "settings/typed_settings.h"

namespace {

constexpr const char* kVersion = "3.0";
// Nothing derives this number from kVersion, so the two have to be changed together.
constexpr int kVersionNumero = 300;

constexpr const char* kSeccionWebAddresses = "WebServices";
constexpr const char* kEsquemaSeguro = "https";
constexpr const char* kEsquemaPlano = "http";
constexpr const char* kHostAmigosDefecto = "friends.orvanduvari.example";
constexpr const char* kHostWebPrincipalDefecto = "orvanduvari.example";

// kWeb is the one group whose scheme and host the base override can replace. kParametro has no
// host of its own and takes the caller's text.
enum class THost { kWeb, kDispositivos, kAmigos, kPrincipal, kParametro };

// One row of the table. The path is appended as it stands, so a row ending in "?" or "=" expects
// the caller's text to follow directly.
struct TDireccion {
    int tipo;
    THost host;
    const char* ruta;
};

// clang-format off
constexpr TDireccion kDirecciones[] = {
    {kUrlServidorWeb, THost::kWeb, ""},
    {kUrlPlugIns, THost::kPrincipal, "/download/plugins/"},
    {kUrlLogin, THost::kWeb, "/login"},
    {kUrlDescargaDatos, THost::kWeb, "/downloaddata"},
    {kUrlUpdate, THost::kWeb, "/update"},
    {kUrlSubidaTrack, THost::kWeb, "/sharetrack/track_uploader.php"},
    {kUrlPublicaTrack, THost::kWeb, "/sharetrack/publishtrack.php?"},
    {kUrlProveedoresTrack, THost::kWeb, "/sharetrack/providers.php?"},
    {kUrlCondicionesAmigos, THost::kAmigos, "/cluf"},
    {kUrlTiendaAmigos, THost::kWeb, "/shop/friends.php?webview=0&lang="},
    {kUrlRegistroPush, THost::kAmigos, "/regPush?data="},
    {kUrlNotaLegal, THost::kWeb, "/nota-legal"},
    {kUrlDatosDemo, THost::kWeb, "/sarvikdata"},
    {kUrlActualizacion, THost::kWeb, "/updatesarvik"},
    {kUrlInsertaTrackServer, THost::kWeb, "/insertrackserver.php"},
    {kUrlInsertaTrackServerDispositivos, THost::kDispositivos, "/insertrackserver.php"},
    {kUrlCanalesBroadcast, THost::kDispositivos, "/broadcast/channel_embedded.php"},
    {kUrlBroadcast, THost::kDispositivos, "/broadcast"},
    {kUrlStatusInformation, THost::kWeb, "/middleware/StatusInformation/index.php?par="},
    {kUrlPerfil, THost::kWeb, "/shop/myprofile_embedded.php"},
    {kUrlAsistente, THost::kParametro, "/installwizard/index.php?"},
    {kUrlAsistenteMail, THost::kParametro, "/installwizard/enviaemail.php"},
};
// clang-format on
constexpr size_t kNumDirecciones = std::size(kDirecciones);

// Guards g_base, which is both read and replaced under this lock.
std::mutex g_cerrojo;
std::string g_base; // empty: the web server's scheme setting and host

// The settings live as long as the process: the settings table they are bound to is never torn down
// before them that way.
struct TAjustesDirecciones {
    // Indexed by table row, like esquemas. The names are members so that the c_str() handed to
    // each setting stays valid as long as the setting does.
    std::array<std::string, kNumDirecciones> claves;
    std::array<TstringConfig*, kNumDirecciones> esquemas{};
    TstringConfig* hostAmigos = nullptr;
    TstringConfig* hostPrincipal = nullptr;
    TstringConfig* hostDispositivos = nullptr; // empty: the settings table's device-services host

    TAjustesDirecciones() {
        for (size_t i = 0; i < kNumDirecciones; ++i) {
            // The name carries the kind, not the row: kUrlUpdate sits in row 4 but reads
            // "Scheme5". Reordering the table therefore leaves stored settings valid, while
            // renumbering a kind would detach its setting.
            claves[i] = "Scheme" + std::to_string(kDirecciones[i].tipo);
            esquemas[i] = new TstringConfig(true, kSeccionWebAddresses, claves[i].c_str(), &Config(), kEsquemaSeguro);
        }
        hostAmigos = new TstringConfig(true, kSeccionWebAddresses, "FriendsServer", &Config(), kHostAmigosDefecto);
        hostPrincipal =
            new TstringConfig(true, kSeccionWebAddresses, "MainWebSite", &Config(), kHostWebPrincipalDefecto);
        hostDispositivos = new TstringConfig(true, kSeccionWebAddresses, "DeviceServicesHost", &Config(), "");
    }
};

// Built on the first call, with the language guaranteeing a single construction even when threads
// race. It is never deleted, so no destructor runs at exit.
TAjustesDirecciones& Ajustes() {
    static TAjustesDirecciones* a = new TAjustesDirecciones();
    return *a;
}

// The kinds have gaps (there is no 4, nor 6 to 11), so a kind can't index the table and is
// searched for. Returns -1 for a kind without a row, which callers must check before indexing.
int Fila(int tipo) {
    for (size_t i = 0; i < kNumDirecciones; ++i)
        if (kDirecciones[i].tipo == tipo) return int(i);
    return -1;
}

// Only "http" (any case) chooses the plain scheme.
const char* Esquema(int fila) {
    // The local copy keeps the text alive while its c_str() is compared.
    const DString e = Ajustes().esquemas[size_t(fila)]->d_str();
    return Dstrcmpi(e.c_str(), kEsquemaPlano) == 0 ? "http://" : "https://";
}

} // namespace

const char* GetVersionString() {
    return kVersion;
}

int GetVersionNumber() {
    return kVersionNumero;
}

DString GetBaseUrlOrvanWeb() {
    {
        // The lock covers only the read of g_base and is released before the settings are
        // consulted.
        std::lock_guard<std::mutex> g(g_cerrojo);
        if (!g_base.empty()) return DString(g_base.c_str());
    }
    // kUrlServidorWeb has a row in the table, so Fila can't return -1 here.
    DString base(Esquema(Fila(kUrlServidorWeb)));
    base << Config().ServidorWeb();
    return base;
}

// Works in two stages: the base override fills url for the web-server kinds, and if url is still
// empty the scheme and host come from the settings. The path is added last in both cases.
DString GetUrlOrvanWeb(int tipo, const char* param) {
    const int fila = Fila(tipo);
    if (fila < 0) return DString();
    const TDireccion& d = kDirecciones[fila];
    DString url;
    switch (d.host) {
    case THost::kWeb: {
        // The override already contains a scheme, so while it is set the kind's own scheme setting
        // has no effect.
        std::lock_guard<std::mutex> g(g_cerrojo);
        if (!g_base.empty()) url = g_base.c_str();
        break;
    }
    default:
        break;
    }
    if (url.IsEmpty()) {
        url = Esquema(fila);
        switch (d.host) {
        case THost::kWeb:
            url << Config().ServidorWeb();
            break;
        case THost::kDispositivos: {
            // The copy must outlive the next statement, because the conditional picks a raw
            // pointer into it.
            const DString host = Ajustes().hostDispositivos->d_str();
            url << (host.IsEmpty() ? Config().ServidorHal() : host.c_str());
            break;
        }
        case THost::kAmigos:
            url << Ajustes().hostAmigos->d_str().c_str();
            break;
        case THost::kPrincipal:
            url << Ajustes().hostPrincipal->d_str().c_str();
            break;
        case THost::kParametro:
            url << (param != nullptr ? param : "");
            break;
        }
    }
    url << d.ruta;
    // The path of this kind ends in "lang=", so language 2 gives "...&lang=2".
    if (tipo == kUrlTiendaAmigos) url << int(Config().num_idioma);
    return url;
}

void SetBaseUrlOrvanWeb(const char* base) {
    std::lock_guard<std::mutex> g(g_cerrojo);
    g_base = base ? base : "";
    while (!g_base.empty() && g_base.back() == '/')
        g_base.pop_back();
}

void SetEsquemaUrlOrvanWeb(int tipo, const char* esquema) {
    const int fila = Fila(tipo);
    if (fila < 0) return;
    *Ajustes().esquemas[size_t(fila)] = esquema != nullptr ? esquema : kEsquemaSeguro;
}

bool Direccion_Admite_Credenciales(const char* url) {
    std::string u = url ? url : "";
    for (char& c : u)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (u.rfind("https://", 0) == 0) return true;
    if (u.rfind("http://", 0) != 0) return false;
    std::string host = u.substr(7, u.find_first_of("/?#", 7) - 7);
    // Text before an "@" is user information, not the host. Cutting "localhost:x@other" at its
    // colon would otherwise leave "localhost".
    if (host.find('@') != std::string::npos) return false;
    // The IPv6 form is handled before the cut at the first colon, which would break it apart.
    // After the bracket only the end or a port may follow.
    if (host.rfind("[::1]", 0) == 0) return host.size() == 5 || host[5] == ':';
    host = host.substr(0, host.find(':'));
    return host == "localhost" || host.rfind("127.", 0) == 0;
}
