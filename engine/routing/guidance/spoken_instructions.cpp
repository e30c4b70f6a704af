// Symbols, voice words and announcements of manoeuvre codes (see spoken_instructions.h).
#include "routing/guidance/spoken_instructions.h"

#include <cmath>
#include <cstring>
#include <string>

#include "base/known_folders.h"
#include "graphics/symbol_cache.h"
#include "model/elements/attachments.h"
#include "routing/guidance/manoeuvres.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/track_collections.h"
#include "waypoints/waypoint.h"

namespace {

// Turns manoeuvre codes into icon paths and voice file paths, and puts both on the points of a
// detailed route. Routing_AvisosTramo drives the route side: for each point it measures the leg
// that leads there, picks up to three announcement distances, has Routing_SimbolosPunto set the
// icons and attaches the voice file with those distances. The word-list functions append files in
// speaking order to the caller's list. Icon paths depend on the night view setting at the moment
// they are built, so PackNavegacionNoche rewrites stored paths after that setting changes.
constexpr float kCercaLento = 60.0f;   // near announcement, metres
constexpr float kCercaRapido = 100.0f; // near announcement on a fast leg
constexpr float kLejos = 800.0f;
constexpr float kMedio = 300.0f;
constexpr float kProximidadAviso = 0.001f;
constexpr uint8_t kEncadena = 1; // TAvisoProximidad::codigo: the next instruction follows with "then"
constexpr uint32_t kBitDisplaySimbolo = 0x10;
constexpr uint32_t kBitsAspectoSimbolo = (1u << 20) | (1u << 22) | (1u << 23);

// Adds the path without looking whether the file exists.
void Anyade(VectorS<TStringNomFitx>& sonidos, const char* palabra) {
    TStringNomFitx f;
    RutaSonidoVoz(palabra, f);
    sonidos.Inserta(&f);
}

// The result ends in a separator, so callers append the pack name directly. The empty case is
// replaced by "." first, because back() on an empty string is undefined.
std::string CarpetaPacks() {
    std::string carpeta = Config().IconosBalizas_Tot_2.d_str().c_str();
    if (carpeta.empty()) carpeta = ".";
    if (carpeta.back() != '/' && carpeta.back() != '\\') carpeta += '/';
    return carpeta;
}

struct TAviso {
    // A negative distance means that this announcement is not wanted; Routing_AvisosTramo skips
    // it.
    float distancia = -1.0f;
    bool encadena = false;
};

} // namespace

void RutaSonidoVoz(const char* nombre, TStringNomFitx& fichero) {
    std::string s = TCarpetasConocidas::Ret_Path_AppData().c_str();
    if (!s.empty() && s.back() != '/') s += '/';
    s += kCarpetaVozActual;
    s += '/';
    s += nombre ? nombre : "";
    s += ".wav";
    fichero = TStringNomFitx(s.c_str());
}

// On false, fichero keeps its old value. The path runs through the pack as if it were a folder,
// ending in the pack name, the icon name and ".png"; whether the icon exists is left to the
// caller.
bool SimboloManiobra(int codigo, TStringNomFitx& fichero) {
    const char* icono = IconoManiobra(codigo);
    if (!icono || codigo == maniobra::kSalidaTomada) return false;
    std::string s = CarpetaPacks();
    s += int(Config().Vision_Nocturna) != 0 ? kPackNavegacionNoche : kPackNavegacion;
    s += '/';
    s += icono;
    s += ".png";
    fichero = TStringNomFitx(s.c_str());
    return true;
}

bool SonidoManiobra(int codigo, TStringNomFitx& fichero) {
    const DString palabra = PalabraManiobra(codigo);
    if (palabra.strlen() == 0) return false;
    RutaSonidoVoz(palabra.c_str(), fichero);
    return true;
}

// For a roundabout exit the order of insertion is the spoken order: with second code 561 the list
// gets "rbcross", "turnleft" and the exit's word. A second code outside the cases adds no
// direction. For other manoeuvres segundo_codigo is ignored, and false leaves the list as it was.
bool SonidosInstruccion(int codigo, VectorS<TStringNomFitx>& sonidos, int segundo_codigo) {
    if (EsSalidaRotonda(codigo)) {
        Anyade(sonidos, "rbcross");
        switch (segundo_codigo) {
        case 560:
        case 564:
            Anyade(sonidos, "turnright");
            break;
        case 561:
        case 565:
            Anyade(sonidos, "turnleft");
            break;
        case 562:
        case 566:
            Anyade(sonidos, "takethe");
            break;
        case 559:
        case 563:
            Anyade(sonidos, "straight");
            break;
        default:
            break;
        }
        Anyade(sonidos, PalabraManiobra(codigo).c_str());
        return true;
    }
    TStringNomFitx f;
    if (!SonidoManiobra(codigo, f)) return false;
    sonidos.Inserta(&f);
    return true;
}

bool SonidosDistancia(float d, VectorS<TStringNomFitx>& sonidos) {
    Anyade(sonidos, "after");
    if (d < 1000.0f) {
        // The added metre lifts a distance just short of a hundred: 299.5 gives 3 and so "300",
        // while 250 gives 2 and "200". The cap at 8 makes 950 say "800". Below one hundred n is 0,
        // and 70 says "80" while 60 says "50".
        int n = int((d + 1.0f) * 0.01f);
        if (n > 8) n = 8;
        if (n >= 1) {
            char palabra[8];
            std::snprintf(palabra, sizeof palabra, "%d00", n);
            Anyade(sonidos, palabra);
        } else {
            Anyade(sonidos, d > 65.0f ? "80" : "50");
        }
        Anyade(sonidos, "meters");
    } else {
        // From 1000 metres there are two words: 1200 says "1Km" and 1600 says "3Km".
        Anyade(sonidos, d > 1500.0f ? "3Km" : "1Km");
    }
    return true;
}

// The target pack follows the current setting, so the setting has to be switched before the call.
// A path that already names the right pack does not contain the other name and stays unchanged.
void PackNavegacionNoche(TStringNomFitx& simbolo) {
    const bool noche = int(Config().Vision_Nocturna) != 0;
    const char* de = noche ? kPackNavegacion : kPackNavegacionNoche;
    const char* a = noche ? kPackNavegacionNoche : kPackNavegacion;
    std::string s = simbolo.c_str();
    // Only the pack name as a whole path component is replaced.
    const size_t largo = std::strlen(de);
    for (size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + 1)) {
        // A folder such as "my_navigation.zip" contains the name but is not the pack; the search
        // then goes on one character further.
        const bool inicio = p == 0 || s[p - 1] == '/' || s[p - 1] == '\\';
        const bool fin = p + largo == s.size() || s[p + largo] == '/' || s[p + largo] == '\\';
        if (inicio && fin) {
            s.replace(p, largo, a);
            simbolo = TStringNomFitx(s.c_str());
            return;
        }
    }
}

int Routing_SimbolosDiaNoche(TVecRutas& rutas) {
    return rutas.Actualiza_Simbolos_Dia_Noche([](TStringNomFitx& simbolo) { PackNavegacionNoche(simbolo); });
}

// Both icons are loaded as a test before the point is touched. If the main or the needed overlay
// icon is missing, the point keeps its former symbols whole instead of getting a half-changed
// pair.
void Routing_SimbolosPunto(TBaliza& punto) {
    TStringNomFitx primero, segundo;
    if (!SimboloManiobra(punto.codigo_icono, primero)) return;
    if (!CacheBMP::Carga_DIB_nomfitx(primero, false, false)) return;
    if (punto.codigo_overlay != 0) {
        if (!SimboloManiobra(punto.codigo_overlay, segundo)) return;
        if (!CacheBMP::Carga_DIB_nomfitx(segundo, false, false)) return;
    }
    punto.SetSubString(TBaliza::kSimbolo, primero.c_str());
    punto.PonBit(kBitDisplaySimbolo, false);
    // The icon pointer belonged to the previous symbol path and must not outlive it.
    punto.icono = nullptr;
    punto.SetSubString(TBaliza::kOverlay, punto.codigo_overlay != 0 ? segundo.c_str() : "");
    punto.PonBit(kBitsAspectoSimbolo, false);
}

// Safe to repeat over the same points as far as announcements go: a point that already has its
// first container keeps it, while symbols and radius are set again. primero may be negative and
// ultimo may pass the end, since both are clamped.
void Routing_AvisosTramo(TContextoRouting&, TRuta& ruta, int primero, int ultimo) {
    TTramosOnRoad* tramos = ruta.Get_Tramos_OnRoad();
    for (int a = std::max(primero, 0); a <= ultimo && a < ruta.Count(); ++a) {
        TBaliza* b = ruta.At(a);
        TAviso lejos, medio, cerca;
        if (a > 0) {
            const int e = a - 1;
            const bool rapido = tramos && tramos->Existe(e) && (*tramos)[e]->rapido;
            const float c = rapido ? kCercaRapido : kCercaLento;
            const float s = ruta.Distancia_Entre_Puntos(e, a);
            const int g = int(s);
            // Rounds down to whole hundreds above 100 metres, so the announcement never lies
            // before the start of the leg: 750 gives 700, and 45 stays 45.
            const int r = g > 100 ? g / 100 * 100 : g;
            // A leg of 750 metres announces at 700, 300 and the near distance; one of 450 at 400
            // and near; one of 200 at the near distance alone, 60 or 100 by leg type. A leg no
            // longer than the near distance announces at its own length, so 45 metres gives 45.
            if (s > kLejos) {
                lejos = {kLejos, false};
                medio = {kMedio, true};
                cerca = {c, false};
            } else if (s > 500.0f) {
                lejos = {float(r), false};
                medio = {kMedio, true};
                cerca = {c, false};
            } else if (s > kMedio) {
                lejos = {float(r), true};
                cerca = {c, false};
            } else if (s > c) {
                cerca = {c, true};
            } else {
                cerca = {float(r), true};
            }
        } else if (b->codigo_icono != maniobra::kInicio) {
            cerca = {kCercaLento, true};
        }
        Routing_SimbolosPunto(*b);
        TStringNomFitx voz;
        // The container check keeps a second pass from attaching the same voice and distances
        // twice.
        if (SonidoManiobra(b->codigo_icono, voz) && !b->GetContenedor(0)) {
            b->CreateContenedor(b);
            if (TContenedor* cont = b->GetContenedor(0)) {
                cont->Anyade_Fichero(voz.c_str(), nullptr, 0);
                for (const TAviso& v : {lejos, medio, cerca}) {
                    if (v.distancia < 0) continue;
                    TAvisoProximidad aviso;
                    aviso.distancia = v.distancia;
                    aviso.codigo = v.encadena ? kEncadena : 0;
                    cont->avisos.Inserta(&aviso);
                }
            }
        }
        b->SetRadio(kProximidadAviso);
    }
}
