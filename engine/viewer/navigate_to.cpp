// The navigate-to address reader (navigate_to.h) and the device viewer's two navigation starts from
// outside the map: the navigate-to address and the navigation target text of command 2480.
#include "model/interfaces/dispatch_numbers.h"
#include "viewer/navigate_to.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "model/dataset/geocode_results.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// Turns a navigate-to address or a target text into a running navigation or an opened chooser. An
// address is cut at "&", decoded and range-checked into a plain record before any setting is
// touched; the viewer then stores the travel options, adds the place to the fleet's history and
// navigates to that history entry. A target text is cut at ">" by the same splitter, and the
// number of pieces picks its form: a single word, a chooser, or a file with an optional element
// name. Both starts work on the viewer's data set and configuration.
constexpr double kLatMax = 90.0;
constexpr double kLonMax = 180.0;

// Changes ASCII capitals only and ignores the locale, so the bytes of accented UTF-8 letters pass
// through untouched.
char Minuscula(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string Minusculas(std::string s) {
    for (char& c : s)
        c = Minuscula(c);
    return s;
}

// Gives 0 to 15 for a hex digit in either case and -1 for anything else, which the decoder takes
// as a malformed escape.
int ValorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Minuscula(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "%XX" escapes become their bytes; a malformed escape or a decoded control byte refuses the value.
bool Decodifica(const std::string& valor, std::string& salida) {
    salida.clear();
    for (size_t i = 0; i < valor.size(); ++i) {
        char c = valor[i];
        if (c == '%') {
            // Both digits must lie inside the value: "%41" has size 3 and passes at i = 0, while
            // "%4" has size 2 and is refused before reading past its end.
            if (i + 2 >= valor.size()) return false;
            const int a = ValorHex(valor[i + 1]), b = ValorHex(valor[i + 2]);
            if (a < 0 || b < 0) return false;
            // For "%41" this is 4 * 16 + 1 = 65, the letter A.
            c = char(a * 16 + b);
            i += 2;
        }
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there
        // and be refused as control bytes. The test covers plain characters as well as decoded
        // ones.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
        salida += c;
    }
    return true;
}

// A whole decimal number, finite and within the limit.
bool Numero(const std::string& texto, double limite, double& valor) {
    if (texto.empty()) return false;
    char* fin = nullptr;
    valor = std::strtod(texto.c_str(), &fin);
    // The end pointer must have reached the terminator, so "41.5x" fails although strtod reads
    // 41.5 from it. The limit itself is accepted: 90 is a latitude, 90.1 is not.
    return fin != nullptr && *fin == '\0' && std::isfinite(valor) && std::fabs(valor) <= limite;
}

// The position in the table is the result, so "Car" gives 2 with the vehicle table; a word not
// listed gives kSinValor.
int Opcion(const std::string& valor, const char* const* opciones, int n) {
    const std::string v = Minusculas(valor);
    for (int i = 0; i < n; ++i)
        if (v == opciones[i]) return i;
    return TDireccionNavega::kSinValor;
}

// The order is part of the stored setting: these positions are written to the configuration as
// they are, so a new word belongs at the end.
constexpr const char* kVehiculos[] = {"foot", "bike", "car"};
constexpr const char* kModos[] = {"offroad", "onroad"};

// Empty pieces are kept and there is always at least one, even for empty text. "N>>a" gives "N",
// "" and "a", so callers may index by position after checking the count.
std::vector<std::string> Trozos(const std::string& texto, char separador) {
    std::vector<std::string> trozos;
    size_t inicio = 0;
    for (;;) {
        const size_t p = texto.find(separador, inicio);
        trozos.push_back(texto.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio));
        if (p == std::string::npos) break;
        inicio = p + 1;
    }
    return trozos;
}

} // namespace

bool Lee_Direccion_Navega(const char* texto, TDireccionNavega& direccion) {
    if (texto == nullptr || *texto == '\0') return false;
    const std::string t = texto;
    const size_t n = std::strlen(TDireccionNavega::kPrefijo);
    // The size test comes first, so a text shorter than the prefix is refused without a
    // comparison.
    if (t.size() < n || Minusculas(t.substr(0, n)) != TDireccionNavega::kPrefijo) return false;
    std::string consulta = t.substr(n);
    if (!consulta.empty() && consulta[0] == '?') consulta.erase(0, 1);
    bool hay_lat = false, hay_lon = false, hay_vehiculo = false, hay_modo = false, hay_descripcion = false;
    std::string lat, lon, vehiculo, modo, descripcion;
    for (const std::string& par : Trozos(consulta, '&')) {
        const size_t igual = par.find('=');
        // Pieces without "=" are passed over, including the empty one that a trailing "&" leaves.
        if (igual == std::string::npos) continue;
        const std::string nombre = Minusculas(par.substr(0, igual));
        std::string valor;
        // Decoding comes before the name is looked at, so a bad escape refuses the whole address
        // even under an unknown name. The cut is at the first "=", and later ones stay in the
        // value.
        if (!Decodifica(par.substr(igual + 1), valor)) return false;
        // An empty first value also counts as taken: "lat=&lat=41" keeps the empty one, and the
        // number check then refuses the address.
        auto toma = [&](bool& hay, std::string& destino) {
            if (!hay) destino = valor;
            hay = true;
        };
        if (nombre == "lat")
            toma(hay_lat, lat);
        else if (nombre == "lon")
            toma(hay_lon, lon);
        else if (nombre == "vehicle")
            toma(hay_vehiculo, vehiculo);
        else if (nombre == "mode")
            toma(hay_modo, modo);
        else if (nombre == "description")
            toma(hay_descripcion, descripcion);
    }
    if (!Numero(lat, kLatMax, direccion.lat) || !Numero(lon, kLonMax, direccion.lon)) return false;
    direccion.vehiculo = vehiculo.empty() ? TDireccionNavega::kSinValor : Opcion(vehiculo, kVehiculos, 3);
    direccion.modo = modo.empty() ? TDireccionNavega::kSinValor : Opcion(modo, kModos, 2);
    direccion.descripcion = descripcion;
    return true;
}

// ---- The device viewer's navigation starts ----------------------------------------------------------

bool TVisor_OrvandalDuvari::Navega_A_Direccion(const char* texto) {
    TDireccionNavega d;
    if (!Lee_Direccion_Navega(texto, d)) return false;
    // An absent or unknown option leaves the user's stored setting as it was.
    if (d.vehiculo != TDireccionNavega::kSinValor) Config().Vehicle_Type = d.vehiculo;
    if (d.modo != TDireccionNavega::kSinValor) Config().OffRoadOnRoadMode2 = d.modo;
    TBaliza temporal(nullptr);
    // Longitude goes first here, the reverse of the record's field order.
    temporal.punto.De_Floats(float(d.lon), float(d.lat));
    TGeoCode geocode;
    geocode.nombre = d.descripcion.c_str();
    geocode.coord = temporal.punto;
    if (Datos()) {
        TControlFlotaBase& flota = Datos()->Flota();
        flota.AnyadeHistorico(geocode);
        // The destination is read back from the history because the waypoint built above is a
        // local that ends with this call.
        if (TBaliza* destino = flota.UltimoHistorico()) Moving_Map_Goto_Waypoint(destino, &geocode, false, 0, false);
    }
    navega_a_ = true;
    return true;
}

namespace {

constexpr const char* kHistorico = "#HISTORIC";
constexpr const char* kArranque = "/start";
// The choosers of "N>W", "N>T" and "N>R": list flags and the pending request the choice answers.
constexpr int kFlagsSelector = 4242;
constexpr int kPeticionSelectorBalizas = 1;
constexpr int kPeticionSelectorTracks = 5;

// Unloads every file of the collection, from the last to the first.
void Descarga_Todos(TListaFicheros& lista) {
    for (int i = lista.Count() - 1; i >= 0; --i)
        if (TElementoGPS* e = lista[i]) e->UnLoad();
}

} // namespace

// One piece is the history word or "N", two pieces open a chooser, and three or more name a file
// in the third piece, whose first two pieces are not looked at. A target that matches none of
// these, or is not found, ends quietly.
void TVisor_OrvandalDuvari::Navega_Objetivo(const char* argumento) {
    std::string texto = argumento ? argumento : "";
    // The configured default is taken once; if it is empty too, the single empty piece matches
    // nothing and no navigation starts.
    if (texto.empty() || texto == kArranque) texto = Config().Default_Navigation.c_str();
    const std::vector<std::string> trozos = Trozos(texto, '>');
    if (trozos.size() == 1) {
        if (trozos[0] == kHistorico) {
            if (!Datos()) return;
            TControlFlotaBase& flota = Datos()->Flota();
            if (flota.GeocodeHistorico() == nullptr) return;
            if (TBaliza* destino = flota.UltimoHistorico()) flota.IniciaNavegacionWaypoint(destino);
        } else if (trozos[0] == "N") {
            TCommandOrvandaladv c(COMANDA_MENU_NAVEGAR);
            Ejecuta_Comanda_UI(c, true);
        }
        return;
    }
    if (trozos.size() == 2) {
        if (trozos[0] != "N" || !Datos()) return;
        TListaFicheros* lista = nullptr;
        const char* evento = nullptr;
        // Tracks and routes share this request number; only the waypoint branch replaces it.
        int peticion = kPeticionSelectorTracks;
        if (trozos[1] == "W") {
            lista = &Datos()->Balizas();
            evento = "GoToPlaceWaypoint";
            peticion = kPeticionSelectorBalizas;
        } else if (trozos[1] == "T") {
            lista = &Datos()->Tracks();
            evento = "GoToTrack";
        } else if (trozos[1] == "R") {
            lista = &Datos()->Rutas();
            evento = "GoToPlaceRoute";
        } else {
            return;
        }
        Descarga_Todos(*lista);
        Reporta_Inicio_Navegacion(evento);
        if (Callbacks().listas) {
            // The pending request is set before the list opens, so it is already in place when the
            // choice arrives.
            SetPeticionPendiente(peticion, lista);
            Callbacks().listas.funcion(Callbacks().listas.app, lista, kFlagsSelector, nullptr,
                                       EFlagsContextMenuElemGPS(0), nullptr, nullptr);
        }
        return;
    }
    // A file (third piece), optionally an element name (fourth).
    std::string fichero = trozos[2];
    Config().Data.Parse(false);
    // A path that does not exist is tried again by its file name in the first data folder; without
    // such a folder the text goes to the opener unchanged.
    if (!orvan_platform::PathExists(fichero.c_str()) && Config().Data.Numero() > 0) {
        TStringNomFitx f(fichero.c_str());
        DString en_datos = Config().Data.Carpeta(0);
        en_datos << "/" << f.nom_fitx_ext();
        fichero = en_datos.c_str();
    }
    TElementoGPS* e = Abre_Archivo(fichero.c_str(), nullptr, "", 0, -1);
    if (e == nullptr || !Datos()) return;
    const char* nombre = trozos.size() >= 4 ? trozos[3].c_str() : nullptr;
    if (auto* track = dynamic_cast<TTrackRutaBase*>(e)) {
        int indice = 0;
        if (nombre) {
            // -1 means not found yet and also ends the loop at the first match, so among points of
            // equal name the first wins. Without a name, navigation starts at point 0.
            indice = -1;
            for (int i = 0; i < track->NumPuntosIntercambio() && indice < 0; ++i)
                if (std::string(track->Nombre_Punto(i).c_str()) == nombre) indice = i;
            if (indice < 0) return;
        }
        track->RecalculateTodo();
        Datos()->Flota().IniciaNavegacion(track, indice);
    } else if (auto* balizas = dynamic_cast<TBalizasBase*>(e)) {
        const int indice = nombre ? balizas->Busca_Nombre(nombre) : 0;
        // A negative index from the name search means no such waypoint, and nothing starts;
        // without a name the first waypoint is the target.
        if (TBaliza* b = indice >= 0 ? balizas->At(indice) : nullptr) Datos()->Flota().IniciaNavegacionWaypoint(b);
    }
}
