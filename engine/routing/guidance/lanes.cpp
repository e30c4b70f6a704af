// Lane advice of the manoeuvres (see lanes.h).
#include "routing/guidance/lanes.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "routing/guidance/manoeuvres.h"
#include "routing/network/road_network.h"
#include "routing/network/router.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "waypoints/waypoint.h"

namespace {

// Degrees of turn, positive to the right: 1 slight, 2 normal, 3 sharp, 4 a U-turn (to the left).
constexpr int kSinDireccion = 100;

int GradoFlecha(char letra) {
    using namespace carril;
    switch (letra) {
    case kRecto:
        return 0;
    case kDerechaSuave:
        return 1;
    case kIzquierdaSuave:
        return -1;
    case kDerecha:
        return 2;
    case kIzquierda:
        return -2;
    case kDerechaFuerte:
        return 3;
    case kIzquierdaFuerte:
        return -3;
    case kVuelta:
        return -4;
    default:
        return kSinDireccion; // lanes that end (merge) and lanes without arrows lead nowhere of their own
    }
}

// Puts manoeuvre codes on the scale of GradoFlecha so that the two can be subtracted. Following a
// motorway counts as slight, leaving it as a normal turn. No code maps to -4, so a U-turn arrow is
// marked only as the nearest left choice: a sharp left (-3) facing lanes with just 'h' picks it.
int GradoManiobra(int codigo) {
    using namespace maniobra;
    switch (codigo) {
    case kRecto:
        return 0;
    case kDerechaSuave:
    case kSigueAutopistaDerecha:
        return 1;
    case kDerecha:
    case kSalidaAutopistaDerecha:
        return 2;
    case kDerechaFuerte:
        return 3;
    case kIzquierdaSuave:
    case kSigueAutopistaIzquierda:
        return -1;
    case kIzquierda:
    case kSalidaAutopistaIzquierda:
        return -2;
    case kIzquierdaFuerte:
        return -3;
    default:
        return kSinDireccion;
    }
}

bool Flecha(char c) {
    return c >= 'a' && c <= 'z';
}

} // namespace

// Splits the code into lanes, picks the one degree to show, then rebuilds the code with the
// matching arrows in upper case. For a right turn "1a1ad1" becomes "1a1Da1": the d of the second
// lane has degree 2 and moves ahead of its a.
std::string Routing_MarcaCarriles(const std::string& codigo, int maniobra) {
    const int grado = GradoManiobra(maniobra);
    if (grado == kSinDireccion || codigo.empty() || codigo[0] != carril::kSeparador) return std::string();
    if (codigo.size() < 3 || codigo.back() != carril::kSeparador) return std::string();
    std::vector<std::string> carriles;
    for (size_t i = 0; i + 1 < codigo.size(); ++i) {
        const char c = codigo[i];
        // A separator may open a lane only after a lane with arrows, so "11" falls through to the
        // refusal below. The first character is known to be a separator, so carriles.back() exists
        // by the time an arrow comes.
        if (c == carril::kSeparador && (carriles.empty() || !carriles.back().empty())) {
            carriles.emplace_back();
        } else if (Flecha(c)) {
            carriles.back() += c;
        } else {
            return std::string();
        }
    }
    // The loop stops before the closing separator, so "1a11" shows up here as an empty last lane.
    if (carriles.back().empty()) return std::string();
    // The degree the marked lanes show: the manoeuvre's own, else the nearest on its side.
    int elegido = kSinDireccion;
    for (const std::string& l : carriles)
        for (char c : l) {
            const int g = GradoFlecha(c);
            if (g == kSinDireccion) continue;
            // The test g != 0 matters for left turns: a straight arrow also fails g > 0 and would
            // otherwise pass as left.
            const bool lado = grado == 0 ? g == 0 : (g > 0) == (grado > 0) && g != 0;
            // Only a strictly nearer degree replaces the choice, so on a tie the first arrow in
            // the code stays: a right turn (2) over lanes b (1) then f (3) takes b.
            if (lado && (elegido == kSinDireccion || std::abs(g - grado) < std::abs(elegido - grado))) elegido = g;
        }
    const auto lleva = [&](char c) {
        return elegido != kSinDireccion ? GradoFlecha(c) == elegido : grado == 0 && c == carril::kSinFlecha;
    };
    std::string r;
    bool marcado = false;
    for (const std::string& l : carriles) {
        r += carril::kSeparador;
        std::string delante, detras;
        for (char c : l)
            (lleva(c) ? delante : detras) += c;
        for (char& c : delante)
            c = char(c - 'a' + 'A');
        marcado = marcado || !delante.empty();
        r += delante + detras;
    }
    return marcado ? r + carril::kSeparador : std::string();
}

void Routing_CarrilesRuta(TContextoRouting& c, TRuta& ruta, int primero, int ultimo) {
    TTramosOnRoad* tramos = ruta.Get_Tramos_OnRoad();
    if (!tramos) return;
    TRouterRedes& r = *c.router;
    for (int p = std::max(primero, 1); p <= ultimo && p < ruta.Count() - 1; ++p) {
        if (!tramos->Existe(p)) continue;
        TBaliza* b = ruta.At(p);
        int codigo = b->codigo_icono;
        // Codes above 9999 carry the arrow mark, which GradoManiobra does not know.
        if (codigo > 9999) codigo -= maniobra::kMarcaFlecha;
        if (GradoManiobra(codigo) == kSinDireccion) continue;
        const int32_t nodo = (*tramos)[p]->nodo, previo = (*tramos)[p]->enlace;
        if (nodo <= 0 || previo <= 0) continue;
        TVistaNodo v;
        if (!r.Routing_LeeNodo(nodo, v)) continue;
        int32_t llegada = -1;
        for (int32_t l = 0; l < v.num_enlaces && llegada < 0; ++l)
            if (r.Routing_VecinoEnlace(v, l) == previo) llegada = l;
        if (llegada < 0) continue;
        int32_t local = nodo;
        TRedMapa* red = r.Routing_RedDeNodo(local);
        if (!red) continue;
        const std::string marcado = Routing_MarcaCarriles(red->CarrilesEnlace(local, llegada).c_str(), codigo);
        std::string descripcion = b->GetSubString(TBaliza::kDescripcion).c_str();
        // Cutting at "#" drops the advice of an earlier run, so a repeat does not stack codes, and
        // a point whose lanes no longer match ends up without one.
        descripcion = descripcion.substr(0, descripcion.find('#'));
        if (!marcado.empty()) descripcion += "#" + marcado;
        b->SetSubString(TBaliza::kDescripcion, descripcion.c_str());
    }
}
