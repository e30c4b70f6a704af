// The router: networks by id, node views across networks, and the virtual start, end and junction
// nodes. A virtual start node has two links, to both ends of its edge, open in the directions that
// are drivable; the ends' patched copies lead back to it over the partial edges, so the search leaves
// a start (and reaches an end) only along its own edge.
#include "routing/network/router.h"

#include <algorithm>
#include <cstring>

#include "model/elements/polyline.h"
#include "routing/network/node_records.h"

namespace {

constexpr float kMetrosRumbo = 5.0f; // a link's bearing is taken over its first 5 m

// Finds the first link of the node that leads to destino, or -1. For a positive destino the index
// bits alone also match, so an id tagged with its network still finds the untagged target held in
// the network's own data.
int32_t Enlace(const uint8_t* nodo, int32_t id_nodo, int32_t destino) {
    for (int32_t l = 0; l < red::NumEnlaces(nodo); ++l) {
        const int32_t t = red::Destino(nodo, l, id_nodo);
        if (t == destino || (destino > 0 && (t & red::kMascaraIndice) == (destino & red::kMascaraIndice))) return l;
    }
    return -1;
}

// Writes link l in the full 8-byte form behind the 4-byte header: target in bytes 0-3, edge index
// in the low 12 bits of the next word with bit 12 as the open flag, then the turn word. Link 1
// thus starts at byte 12.
void PonEnlace(uint8_t* nodo, int32_t l, int32_t destino, int32_t tramo, bool abierto, uint16_t giro) {
    uint8_t* e = nodo + 4 + 8 * l;
    StoreLE32(e, uint32_t(destino));
    StoreLE16(e + 4, uint16_t((tramo & 0xFFF) | (abierto ? 1u << 12 : 0)));
    StoreLE16(e + 6, giro);
}

// Builds an 8-byte edge record from nothing. The speed keeps only its low 5 bits and shares byte 0
// with the class: speed 10 gives 10 | 32 = 42. The length goes in last, since the memset would
// wipe it.
void PonTramo(uint8_t* t, int32_t id, int32_t velocidad, double metros) {
    std::memset(t, 0, 8);
    t[0] = uint8_t((velocidad & 0x1F) | (1 << 5)); // road class 1
    t[1] = uint8_t(id);
    t[2] = uint8_t(id >> 8);
    t[3] = uint8_t(id >> 16);
    t[6] = 4; // main road, not restricted
    red::EscribeLongitud(t, metros);
}

} // namespace

TNodosVirtuales::TNodosVirtuales() {
    for (auto& p : polilineas)
        p = std::make_unique<TPolilineaCoords>();
    // A longitude of -1 means that the virtual node does not exist. Routing_LeeNodo tests it, so
    // the zeros of the member initialisers would make an unset node look present.
    pos_inicio[0] = pos_inicio[1] = pos_fin[0] = pos_fin[1] = -1.0f;
    for (auto& e : extremos)
        e.pos[0] = e.pos[1] = -1.0f;
    visitados.reserve(10);
}

TNodosVirtuales::~TNodosVirtuales() = default;

TRouterRedes::TRouterRedes(TFuenteRedes* fuente) : fuente(fuente) {}

TRouterRedes::~TRouterRedes() = default;

// Replaces the network bits of a real id: index 5 in network 3 becomes 5 + (3 << 25) = 100663301.
// Virtual ids, being negative, and 0 pass unchanged, so callers may tag any target without testing
// it first.
int32_t TRouterRedes::Marca(int32_t id, const TRedMapa* red) {
    if (id <= 0 || !red) return id;
    return (id & red::kMascaraIndice) | ((red->id_red & 63) << 25);
}

// Puts every slot back to state 0, so the next id of a network makes RedDe look it up again,
// including networks that had been recorded as unavailable.
void TRouterRedes::LimpiaTabla() {
    if (!tabla) tabla = std::make_unique<std::array<TSlot, kRedes>>();
    tabla->fill(TSlot{});
}

// Lists each network once, default first, then end, then the table in id order. The same network
// may be the default and also hold a slot, so without the duplicate test Routing_Memoria would
// count it twice.
std::vector<TRedMapa*> TRouterRedes::RedesTabladas() {
    std::vector<TRedMapa*> r;
    auto anyade = [&r](TRedMapa* red) {
        if (red && std::find(r.begin(), r.end(), red) == r.end()) r.push_back(red);
    };
    anyade(defecto);
    anyade(red_fin);
    if (tabla)
        for (const TSlot& s : *tabla)
            if (s.estado == 2) anyade(s.red);
    return r;
}

bool TRouterRedes::Routing_RecogeRedes() {
    eleccion = 0;
    defecto = red_fin = nullptr;
    segundo = 0;
    const int32_t n = fuente ? fuente->NumMapasEnUso() : 0;
    // There is no break: each usable network replaces the one before, so the last usable map in
    // the source's order becomes the default and gives the second value for later loads.
    for (int32_t i = 0; i < n; ++i) {
        TRedesMapa* redes = fuente->RedesMapaEnUso(i);
        TRedMapa* r = redes ? redes->Red(eleccion) : nullptr;
        if (r && r->EsUtilizable()) {
            defecto = r;
            segundo = r->segundo_valor;
        }
    }
    multired = 1;
    LimpiaTabla();
    for (int32_t i = 0; i < n; ++i) {
        TRedesMapa* redes = fuente->RedesMapaEnUso(i);
        TRedMapa* r = redes ? redes->Red(eleccion) : nullptr;
        // Ids below 2 need no slot, because RedDe answers them with the default network. If two
        // maps share an id, the later one keeps the slot. Unlike the default, a tabled network
        // need not pass EsUtilizable.
        if (r && r->id_red >= 2 && r->id_red < kRedes) (*tabla)[size_t(r->id_red)] = TSlot{2, r};
    }
    return true;
}

// Sets the default and end networks as given instead of choosing them, then tables the maps in
// use. Those are written after the two given networks, so a map in use with the same id takes over
// the slot.
void TRouterRedes::Routing_FijaRedes(int e, TRedMapa* inicio, TRedMapa* fin) {
    eleccion = e;
    defecto = inicio;
    red_fin = fin;
    segundo = inicio ? inicio->segundo_valor : 0;
    multired = 1;
    LimpiaTabla();
    for (TRedMapa* r : {inicio, fin})
        if (r && r->id_red >= 0 && r->id_red < kRedes) (*tabla)[size_t(r->id_red)] = TSlot{2, r};
    const int32_t n = fuente ? fuente->NumMapasEnUso() : 0;
    for (int32_t i = 0; i < n; ++i) {
        TRedesMapa* redes = fuente->RedesMapaEnUso(i);
        TRedMapa* r = redes ? redes->Red(eleccion) : nullptr;
        if (!r || r->id_red < 2 || r->id_red >= kRedes) continue;
        (*tabla)[size_t(r->id_red)] = TSlot{2, r};
        // The flag is 1 only when start and end lie in the same network; a network loaded later by
        // Routing_CargaRed gets 0.
        r->bandera_router = inicio == fin ? 1 : 0;
    }
}

// Fills one slot on demand. A failed load is stored as state 1, so that the many node reads of a
// search do not ask the source again for a missing map; only LimpiaTabla clears that state.
void TRouterRedes::Routing_CargaRed(int32_t id_red) {
    if (id_red < 0 || id_red >= kRedes) return;
    if (!tabla) LimpiaTabla();
    TRedesMapa* redes = fuente ? fuente->CargaMapaDeRed(id_red, segundo) : nullptr;
    TRedMapa* r = redes ? redes->Red(eleccion) : nullptr;
    if (r) {
        (*tabla)[size_t(id_red)] = TSlot{2, r};
        r->bandera_router = 0;
    } else {
        (*tabla)[size_t(id_red)] = TSlot{1, nullptr};
    }
}

// Splits an id into network and index, and strips the network bits from the caller's variable even
// when the answer is null. For example 100663301 gives network 3 and leaves 5. Callers that still
// need the tagged id must pass a copy. A negative id is left as it is and gives null.
inline TRedMapa* TRouterRedes::RedDe(int32_t& id) {
    if (id < 0) return nullptr;
    const int32_t n = multired ? (id >> 25) & 63 : 0;
    id &= red::kMascaraIndice;
    if (n < 2) return defecto;
    if (!tabla) LimpiaTabla();
    // The first id of a network not yet looked up loads its map here, so even a plain node read
    // can cause a load.
    if ((*tabla)[size_t(n)].estado == 0) Routing_CargaRed(n);
    const TSlot& s = (*tabla)[size_t(n)];
    return s.estado == 2 ? s.red : nullptr;
}

TRedMapa* TRouterRedes::Routing_RedDeNodo(int32_t& id) {
    return RedDe(id);
}

// Answers virtual nodes and patched copies before the real networks, so a search sees the patched
// links without knowing of them. The copies are compared by full id: an id must carry the same
// network tag that Marca gave the copy, or the unpatched node is read.
bool TRouterRedes::Routing_LeeNodo(int32_t id, TVistaNodo& v, int32_t celda) {
    v = TVistaNodo{};
    TNodosVirtuales& b = virtuales;
    auto desde_bloque = [&](const uint8_t* nodo, const uint8_t* tramos, TRedMapa* red, int32_t enlaces) {
        v.nodo = nodo;
        v.id = id;
        v.tramos = tramos;
        v.sobre = nullptr;
        v.red = red;
        v.num_enlaces = enlaces;
        return true;
    };
    if (id == kNodoInicio && b.pos_inicio[0] != -1.0f)
        return desde_bloque(b.inicio, b.tramos, b.red_inicio, red::NumEnlaces(b.inicio));
    // The end node shows no links, so a search cannot go on from it.
    if (id == kNodoFin && b.pos_fin[0] != -1.0f) return desde_bloque(b.fin, b.tramos, b.red_fin, 0);
    // The copies of the end edge are tried first: when a node is an end of both the start edge and
    // the end edge, the copy that leads to the virtual end is the one seen.
    static constexpr int kOrden[4] = {2, 3, 0, 1};
    for (int k : kOrden)
        if (b.extremos[k].id > 0 && id == b.extremos[k].id)
            return desde_bloque(b.extremos[k].nodo, b.tramos, k < 2 ? b.red_inicio : b.red_fin,
                                red::NumEnlaces(b.extremos[k].nodo));
    // The count comes from num_cruce and not from the header, which is capped at 7 while a
    // junction can hold 16 links.
    if (id == kNodoCruce && b.red_cruce) return desde_bloque(b.cruce, b.tramos_cruce, b.red_cruce, b.num_cruce);
    if (id <= 0) return false;
    int32_t indice = id;
    TRedMapa* red = RedDe(indice);
    if (!red || !red->VistaNodo(indice, v, celda)) return false;
    // The view keeps the id as asked for, network bits included, because RedDe has stripped
    // indice.
    v.id = id;
    return true;
}

bool TRouterRedes::Routing_CoordNodo(int32_t id, float& lon, float& lat) {
    const TNodosVirtuales& b = virtuales;
    const float* p = nullptr;
    if (id == kNodoInicio)
        p = b.pos_inicio;
    else if (id == kNodoFin)
        p = b.pos_fin;
    else if (id == kNodoCruce)
        p = b.pos_cruce;
    if (p) {
        lon = p[0];
        lat = p[1];
        return p[0] != -1.0f || p[1] != -1.0f;
    }
    int32_t indice = id;
    TRedMapa* red = RedDe(indice);
    return red && red->PosicionNodoGrados(indice, lon, lat);
}

bool TRouterRedes::Routing_CoordNodoFija(int32_t id, int32_t& x, int32_t& y, int32_t* celda) {
    // The guess is taken out before the cell is reset, so that a failure or a virtual node leaves
    // -1 in the caller's variable.
    const int32_t pista = celda ? *celda : -1;
    if (celda) *celda = -1;
    if (id < 0) {
        float lon, lat;
        if (!Routing_CoordNodo(id, lon, lat)) return false;
        // A full circle of 360 degrees is 2^31 units, so 90 degrees becomes 536870912; the cast
        // cuts the fraction towards zero.
        x = int32_t(double(lon) * (2147483648.0 / 360.0));
        y = int32_t(double(lat) * (2147483648.0 / 360.0));
        return true;
    }
    int32_t indice = id;
    TRedMapa* red = RedDe(indice);
    if (!red || !red->PosicionNodo(indice, x, y, pista)) return false;
    if (celda) *celda = red->ultima_celda;
    return true;
}

// When the node has no known position the point is returned as its default constructor leaves it,
// with no other sign of failure.
TPuntoCoord TRouterRedes::Routing_PuntoNodo(int32_t id) {
    TPuntoCoord p;
    float lon, lat;
    if (Routing_CoordNodo(id, lon, lat)) p.De_Doubles(lon, lat);
    return p;
}

bool TRouterRedes::Routing_NodoCerrado(int32_t id, int32_t vecino, int32_t enlace, int32_t celda_n, int32_t celda_v) {
    if (id < 0) return false; // the virtual nodes answer for themselves: never closed
    int32_t n = id;
    TRedMapa* red = RedDe(n);
    if (!red) return false;
    int32_t p = vecino;
    if (p >= 0) {
        TRedMapa* otra = RedDe(p);
        // An index or cell means something only inside its own network. A neighbour from another
        // network is therefore passed as -1, and its cell guess is dropped with it, or it would be
        // taken for an unrelated node of this network.
        if (otra != red) p = -1;
    } else {
        p = -1;
    }
    return red->NodoCerrado(n, p, enlace, celda_n, p < 0 ? -1 : celda_v);
}

// Reduces the neighbour exactly as Routing_NodoCerrado does, so that a mark set here is asked for
// later with the same arguments; change both together. A node reached from the virtual start is
// not marked at all.
void TRouterRedes::Routing_CierraNodo(int32_t id, int32_t vecino, int32_t enlace, int32_t celda_n, int32_t celda_v) {
    if (id < 0 || vecino == kNodoInicio) return;
    int32_t n = id;
    TRedMapa* red = RedDe(n);
    if (!red) return;
    int32_t p = vecino;
    if (p >= 0) {
        TRedMapa* otra = RedDe(p);
        if (otra != red) p = -1;
    } else {
        p = -1;
    }
    red->CierraNodo(n, p, enlace, celda_n, p < 0 ? -1 : celda_v);
}

int32_t TRouterRedes::Routing_CeldaNodo(int32_t id) {
    if (id < 0) return -1;
    TRedMapa* red = RedDe(id);
    return red ? red->BuscaCelda(id) : -1;
}

int32_t TRouterRedes::Routing_TramoEntreNodos(int32_t a, int32_t b, int32_t) {
    if (a == kNodoInicio || b == kNodoFin || a < 0 || b < 0) return -1;
    TRedMapa* ra = RedDe(a);
    TRedMapa* rb = RedDe(b);
    // Both ids have been stripped by now, so equal networks must be checked first: the bare
    // indices of two networks could otherwise name an unrelated pair.
    if (!ra || ra != rb) return -1;
    return ra->TramoEntreNodos(a, b);
}

// Gives the tagged id at the far end of a link, or 0 when there is none. A target of 0 on a link
// flagged external means that the road goes on in another network, whose id and node are then
// asked from this one.
int32_t TRouterRedes::Routing_VecinoEnlace(const TVistaNodo& v, int32_t enlace) {
    if (!v.nodo || enlace < 0 || enlace >= v.num_enlaces) return 0;
    const int32_t destino = red::Destino(v.nodo, enlace, v.id);
    if (destino != 0 || !red::Externo(v.nodo, enlace)) return Marca(destino, v.red);
    if (!v.red || v.id < 0) return 0;
    int32_t otra = 0, nodo = 0;
    if (!v.red->ConexionExterna(v.id & red::kMascaraIndice, otra, nodo) || nodo == 0) return 0;
    if (otra < 0 || otra >= kRedes) return 0;
    // Network 2 and node 7 give (2 << 25) + 7 = 67108871.
    int32_t id = (nodo & red::kMascaraIndice) | (otra << 25);
    // RedDe strips its argument, so it gets a copy. The call also loads the other network if
    // needed; when that is unavailable the link counts as leading nowhere.
    int32_t prueba = id;
    return RedDe(prueba) ? id : 0;
}

bool TRouterRedes::Routing_InfoEnlace(const TVistaNodo& v, int32_t enlace, float& rumbo, DString& nombre,
                                      int32_t& tipo) {
    rumbo = 0.0f;
    nombre = "";
    tipo = 0;
    if (!v.nodo || enlace < 0 || enlace >= v.num_enlaces) return false;
    const int32_t lejano = Routing_VecinoEnlace(v, enlace);
    const TPuntoCoord a = Routing_PuntoNodo(v.id), b = Routing_PuntoNodo(lejano);
    TPolilineaCoords poli;
    int32_t id_tramo = red::IdTramo(red::Tramo(v.tramos, red::IndiceTramo(v.nodo, enlace)));
    // Without usable geometry the bearing is that of the straight line between the two nodes, name
    // and kind stay empty, and the result is still true. False is kept for a link that does not
    // exist.
    if (!v.red || !v.red->GeometriaTramo(id_tramo, -1.0, a, b, poli) || poli.puntos.size() < 2) {
        poli.puntos = {a, b};
    } else {
        poli.Nom__Elemento(nombre);
        tipo = int32_t(poli.palabra_propietario);
    }
    rumbo = poli.Rumbo_Extremo(false, kMetrosRumbo);
    return true;
}

void TRouterRedes::Routing_MarcaRedes(int32_t& inicio, int32_t& fin) {
    inicio = Marca(inicio, defecto);
    fin = Marca(fin, red_fin);
}

// Measures the part of an edge between two points and leaves its shape in poli, running from desde
// to hasta. When the geometry is missing it falls back to the straight line and returns false, but
// metros is set in both cases.
bool TRouterRedes::DistanciaParcial(TRedMapa* red, int32_t id_tramo, const TPuntoCoord& desde, const TPuntoCoord& hasta,
                                    TPolilineaCoords& poli, double& metros) {
    poli.puntos.clear();
    int32_t id = id_tramo;
    if (red && red->GeometriaTramo(id, -1.0, desde, hasta, poli) && poli.puntos.size() >= 2) {
        metros = poli.Calcula_Longitud(false);
        return true;
    }
    poli.puntos = {desde, hasta};
    metros = std::max(0.0, desde.Distancia(hasta, 1));
    return false;
}

// Makes a private copy of an edge's end node in which the link towards the other end leads to the
// virtual node instead, over the partial length. The network's own records stay untouched. If the
// node cannot be read, the copy keeps its id but has no links.
void TRouterRedes::ParcheaExtremo(TNodosVirtuales::TExtremo& ext, TRedMapa* red, int32_t nodo, int32_t otro,
                                  int32_t virtual_id, double parcial) {
    TNodosVirtuales& b = virtuales;
    std::memset(ext.nodo, 0, sizeof ext.nodo);
    ext.id = Marca(nodo, red);
    if (!red) return;
    const uint8_t* tramos = nullptr;
    const int8_t* sobre = nullptr;
    const uint8_t* real = red->Nodo(nodo, &tramos, &sobre);
    if (!real) return;
    const int32_t n = red::NumEnlaces(real);
    // The copy is written with full 8-byte links, so the compact flag of the original header must
    // not survive, or the links would be read in the wrong form.
    StoreLE32(ext.nodo, red::Cabecera(real) & ~red::kBitCompacto);
    int32_t redirigido = -1;
    const int32_t hacia = Enlace(real, nodo, otro);
    // The shared array of 30 edge records fits two for the virtual start plus four copies of seven
    // links each: 2 + 4 * 7 = 30.
    for (int32_t l = 0; l < n && b.num_tramos < TNodosVirtuales::kTramos; ++l) {
        // Routing_LeeNodo hands out the copies without an override table, so the speed that
        // results from the overrides has to be written into the copied record. Zero means closed;
        // a negative speed counts as open and is stored as 1.
        int32_t v = red::VelocidadEfectiva(real, l, tramos, sobre);
        if (v < 0) v = 1;
        const uint8_t* t = red::Tramo(tramos, red::IndiceTramo(real, l));
        const int32_t k = b.num_tramos++;
        PonTramo(b.tramos + 8 * k, red::IdTramo(t), v, double(red::Longitud(t)));
        PonEnlace(ext.nodo, l, Marca(red::Destino(real, l, nodo), red), k, v > 0, red::PalabraGiro(real, l));
        if (l == hacia) redirigido = l;
    }
    float lon, lat;
    if (red->PosicionNodoGrados(nodo, lon, lat)) {
        ext.pos[0] = lon;
        ext.pos[1] = lat;
    }
    if (redirigido >= 0) {
        uint8_t* e = ext.nodo + 4 + 8 * redirigido;
        // Only the target and the length change. The open flag and turn word stay those of the
        // real link, so the virtual node can be reached from this end only if the edge may be
        // driven that way.
        StoreLE32(e, uint32_t(virtual_id));
        red::EscribeLongitud(b.tramos + 8 * (LoadLE16(e + 4) & 0xFFF), parcial);
    }
}

// Only a negative inicio or fin is replaced by a virtual node, and the caller's variable then
// receives its id; a real node id is left alone and its position argument is not used.
void TRouterRedes::Routing_CreaNodosVirtuales(int32_t& inicio, const TPosicionRed& pi, int32_t& fin,
                                              const TPosicionRed& pf) {
    Routing_BorraNodosVirtuales();
    TNodosVirtuales& b = virtuales;
    b.red_inicio = defecto;
    b.red_fin = red_fin ? red_fin : defecto;
    b.num_tramos = 0;
    auto lado = [&](const TPosicionRed& pos, TRedMapa* red, bool es_inicio) {
        const int32_t a = pos.desde & red::kMascaraIndice, c = pos.hasta & red::kMascaraIndice;
        const int32_t vid = es_inicio ? kNodoInicio : kNodoFin;
        TNodosVirtuales::TExtremo& ea = b.extremos[es_inicio ? 0 : 2];
        TNodosVirtuales::TExtremo& ec = b.extremos[es_inicio ? 1 : 3];
        const TPuntoCoord pa = red ? red->PuntoNodo(a) : TPuntoCoord(), pc = red ? red->PuntoNodo(c) : TPuntoCoord();
        double da = 0, dc = 0;
        TPolilineaCoords& poli_a = *b.polilineas[es_inicio ? 0 : 2];
        TPolilineaCoords& poli_c = *b.polilineas[es_inicio ? 1 : 3];
        // The partial shapes follow the direction of travel: away from the point at the start,
        // towards it at the end.
        if (es_inicio) {
            DistanciaParcial(red, pos.id_tramo, pos.punto, pa, poli_a, da);
            DistanciaParcial(red, pos.id_tramo, pos.punto, pc, poli_c, dc);
        } else {
            DistanciaParcial(red, pos.id_tramo, pa, pos.punto, poli_a, da);
            DistanciaParcial(red, pos.id_tramo, pc, pos.punto, poli_c, dc);
        }
        // Which directions of the edge may be driven: a to c and c to a.
        int32_t va = 0, vc = 0;
        if (red) {
            const uint8_t* tramos = nullptr;
            const int8_t* sobre = nullptr;
            const uint8_t* na = red->Nodo(a, &tramos, &sobre);
            if (na) {
                // A missing link leaves the speed at 0, which closes that direction.
                const int32_t l = Enlace(na, a, c);
                va = l >= 0 ? red::VelocidadEfectiva(na, l, tramos, sobre) : 0;
            }
            const uint8_t* nc = red->Nodo(c, &tramos, &sobre);
            if (nc) {
                const int32_t l = Enlace(nc, c, a);
                vc = l >= 0 ? red::VelocidadEfectiva(nc, l, tramos, sobre) : 0;
            }
            if (va < 0) va = 1;
            if (vc < 0) vc = 1;
        }
        if (es_inicio) {
            StoreLE32(b.inicio, 2u << 28);
            // Link 0 leaves towards a: the way c to a; link 1 towards c: the way a to c.
            PonTramo(b.tramos, pos.id_tramo, vc, da);
            PonTramo(b.tramos + 8, pos.id_tramo, va, dc);
            PonEnlace(b.inicio, 0, Marca(a, red), 0, vc > 0, red::kGiroTodos);
            PonEnlace(b.inicio, 1, Marca(c, red), 1, va > 0, red::kGiroTodos);
            // Records 0 and 1 belong to the start node's own links, so the copies made below begin
            // at record 2.
            b.num_tramos = 2;
            b.pos_inicio[0] = float(pos.punto.Longitud());
            b.pos_inicio[1] = float(pos.punto.Latitud());
            b.tramo_inicio = pos.id_tramo;
        } else {
            StoreLE32(b.fin, 0);
            b.pos_fin[0] = float(pos.punto.Longitud());
            b.pos_fin[1] = float(pos.punto.Latitud());
            b.tramo_fin = pos.id_tramo;
        }
        // On a 100 m edge with the point 30 m from a, da is 30 and dc is 70: the copy of a gets a
        // 30 m link to the virtual node and the copy of c a 70 m one.
        ParcheaExtremo(ea, red, a, c, vid, da);
        ParcheaExtremo(ec, red, c, a, vid, dc);
    };
    // The start must come before the end, because its side sets num_tramos to 2 and would
    // otherwise hand out the end copies' records a second time.
    if (inicio < 0) {
        inicio = kNodoInicio;
        lado(pi, b.red_inicio, true);
    }
    if (fin < 0) {
        fin = kNodoFin;
        lado(pf, b.red_fin, false);
    }
}

// Resetting the positions, the copies' ids and red_cruce is what makes Routing_LeeNodo stop
// answering the virtual nodes; clearing the records alone would not.
void TRouterRedes::Routing_BorraNodosVirtuales() {
    TNodosVirtuales& b = virtuales;
    for (auto& e : b.extremos) {
        e.id = -1;
        e.pos[0] = e.pos[1] = -1.0f;
    }
    b.pos_inicio[0] = b.pos_inicio[1] = b.pos_fin[0] = b.pos_fin[1] = -1.0f;
    b.tramo_inicio = b.tramo_fin = b.ancla = -1;
    std::memset(b.tramos, 0, sizeof b.tramos);
    std::memset(b.tramos_cruce, 0, sizeof b.tramos_cruce);
    b.num_tramos = 0;
    b.num_cruce = 0;
    std::memset(b.cruce, 0, sizeof b.cruce);
    b.visitados.clear();
    b.red_inicio = b.red_fin = b.red_cruce = nullptr;
}

// Keeps a single link per target. A repeated offer can open a closed link but not close an open
// one, and the edge record of the first offer stays. Targets already inside the junction are
// refused, as are new ones once 16 links are held.
void TRouterRedes::OfreceEnlaceCruce(int32_t destino, const uint8_t* tramo, bool transitable) {
    TNodosVirtuales& b = virtuales;
    for (int32_t l = 0; l < b.num_cruce; ++l) {
        uint8_t* e = b.cruce + 4 + 8 * l;
        if (int32_t(LoadLE32(e)) != destino) continue;
        if (transitable) StoreLE16(e + 4, uint16_t(LoadLE16(e + 4) | (1u << 12)));
        return;
    }
    if (std::find(b.visitados.begin(), b.visitados.end(), destino) != b.visitados.end()) return;
    if (b.num_cruce >= TNodosVirtuales::kMaxCruce) return;
    const int32_t k = b.num_cruce++;
    PonEnlace(b.cruce, k, destino, k, transitable, red::kGiroTodos);
    std::memcpy(b.tramos_cruce + 8 * k, tramo, 8);
    // The count sits from bit 28 up and is capped at 7; num_cruce keeps the full number.
    StoreLE32(b.cruce, uint32_t(std::min(b.num_cruce, 7)) << 28);
}

// Merges a group of nodes joined by connector edges into one virtual node. If A and B are joined
// by a connector, A has a road to X and B one to Y, the result has links to X and Y. The walk does
// not enter excluido.
int32_t TRouterRedes::Routing_CreaNodoCruce(int32_t ancla, int32_t excluido, int32_t lejano) {
    TNodosVirtuales& b = virtuales;
    b.num_cruce = 0;
    std::memset(b.cruce, 0, sizeof b.cruce);
    b.visitados.clear();
    b.ancla = excluido;
    b.red_cruce = nullptr;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Routing_CoordNodo(ancla, x0, y0);
    if (lejano != 0 && lejano != -1 && Routing_CoordNodo(lejano, x1, y1)) {
        b.pos_cruce[0] = (x0 + x1) / 2;
        b.pos_cruce[1] = (y0 + y1) / 2;
    } else {
        b.pos_cruce[0] = x0;
        b.pos_cruce[1] = y0;
    }
    // Ids are taken from the back and added at the front, so the nodes are visited in the order
    // they were found, nearest to the anchor first.
    std::vector<int32_t> pendientes{ancla};
    while (!pendientes.empty()) {
        const int32_t id = pendientes.back();
        pendientes.pop_back();
        if (id == excluido || id == kNodoCruce ||
            std::find(b.visitados.begin(), b.visitados.end(), id) != b.visitados.end())
            continue;
        // A link already offered towards this node goes: the node is inside the junction.
        for (int32_t l = 0; l < b.num_cruce; ++l) {
            if (int32_t(LoadLE32(b.cruce + 4 + 8 * l)) != id) continue;
            // Links and edge records are moved down together, since link k uses record k. Removing
            // link 1 of 3 moves 3 - 1 - 1 = 1 record, 8 bytes, in each array.
            std::memmove(b.cruce + 4 + 8 * l, b.cruce + 4 + 8 * (l + 1), size_t(8 * (b.num_cruce - l - 1)));
            std::memmove(b.tramos_cruce + 8 * l, b.tramos_cruce + 8 * (l + 1), size_t(8 * (b.num_cruce - l - 1)));
            --b.num_cruce;
            for (int32_t m = l; m < b.num_cruce; ++m) {
                uint8_t* e = b.cruce + 4 + 8 * m;
                // The moved links still hold their old record number, so the low 12 bits are
                // rewritten while the open flag is kept.
                StoreLE16(e + 4, uint16_t((LoadLE16(e + 4) & ~0xFFF) | m));
            }
            StoreLE32(b.cruce, uint32_t(std::min(b.num_cruce, 7)) << 28);
            break;
        }
        // Marked before it is read, so a node that cannot be read is not tried again and is not
        // offered as a link either.
        b.visitados.push_back(id);
        TVistaNodo v;
        if (!Routing_LeeNodo(id, v)) continue;
        // The last node read decides the network of the junction. If none could be read it stays
        // null, and Routing_LeeNodo does not answer the junction.
        b.red_cruce = v.red;
        // Copy what the walk needs: reading further nodes may release this one's cell.
        std::vector<std::pair<int32_t, std::array<uint8_t, 8>>> enlaces;
        std::vector<bool> transitables;
        for (int32_t l = 0; l < v.num_enlaces; ++l) {
            std::array<uint8_t, 8> t;
            std::memcpy(t.data(), red::Tramo(v.tramos, red::IndiceTramo(v.nodo, l)), 8);
            enlaces.emplace_back(Routing_VecinoEnlace(v, l), t);
            transitables.push_back(red::VelocidadEfectiva(v.nodo, l, v.tramos, v.sobre) != 0);
        }
        for (size_t l = 0; l < enlaces.size(); ++l) {
            if (red::Conector(enlaces[l].second.data()) != 0)
                pendientes.insert(pendientes.begin(), enlaces[l].first);
            else
                OfreceEnlaceCruce(enlaces[l].first, enlaces[l].second.data(), transitables[l]);
        }
    }
    return kNodoCruce;
}

void TRouterRedes::Routing_LimpiaMarcas() {
    for (TRedMapa* r : RedesTabladas())
        r->LiberaVisitas();
}

void TRouterRedes::Routing_ActivaNombres(bool activar) {
    // The default and end networks too: network ids 0 and 1 never enter the table but resolve to the
    // default network, whose names the route's descriptions read.
    for (TRedMapa* r : RedesTabladas())
        r->ActivaNombres(activar);
}

// Takes the lock itself, unlike the other methods here, which leave that to the caller.
void TRouterRedes::Routing_LiberaCeldas() {
    TCriticalSectionZVKEntra entra(&bloqueo);
    if (!tabla) {
        if (defecto) defecto->LiberaCeldas();
        return;
    }
    for (const TSlot& s : *tabla)
        if (s.estado == 2) s.red->LiberaCeldas();
}

void TRouterRedes::Routing_IniciaCronos() {
    for (TRedMapa* r : RedesTabladas())
        r->IniciaCrono();
}

// Not a sum: it answers for the network with the highest id in the table, or for the default when
// no slot holds one.
uint32_t TRouterRedes::Routing_TiempoCarga() {
    TRedMapa* ultima = defecto;
    if (tabla)
        for (const TSlot& s : *tabla)
            if (s.estado == 2) ultima = s.red;
    return ultima ? ultima->TiempoCarga() : 0;
}

int64_t TRouterRedes::Routing_Memoria() {
    int64_t m = 0;
    for (TRedMapa* r : RedesTabladas())
        m += r->Memoria();
    return m;
}
