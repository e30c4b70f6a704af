// The road networks of a fast vector map: TRedesMapa (the routing block: a main and a second network
// sharing one traffic location table) and TRedMapa (one network: header, external nodes, cell
// directory and the cells decoded on demand under the program-wide cell cache).
//
// Files: road_network.cpp reads the block and the network sections; network_cells.cpp loads, decodes,
// caches and reads the cells (nodes, links, edges, names, traffic locations, search marks).
//
// Owned by the vector map that carries the block. Reading the block runs on the thread that opens the
// map; every later use (cells, cache, marks) runs under the router's lock (router.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "geodesy/point.h"
#include "model/elements/element.h"
#include "routing/network/node_records.h"

class TCriticalSectionZVK;
class TFicheroZVK;
class TMonitorProc;
class TPolilineaCoords;
class TRedesMapa;
class TRedMapa;
struct TPosicionRed;
class TBusquedaRuta;
struct TPeticionRuta;

// Text of every format failure of the block.
constexpr const char* kErrorLeyendoRouting = "Error reading routing info";

// Entry of the external node table: a node at the border of this network and its counterpart.
struct TNodoMapaEx {
    int32_t nodo = 0;      // node index in this network
    int32_t red = 0;       // network id of the other network
    int32_t nodo_otra = 0; // node index in the other network; 0 = no connection
};

// The traffic (RDS-TMC) location table of the main network, shared by both networks of a map. Its
// entries are parsed on first use.
//
// Entry text, by character position: 0 "+" (sign bit 0); 1 a hex digit h and 2-3 two decimal digits
// dd (bits 3-14 = h x 256 + dd); 4 direction "-" 0, "N" 1, "+" 2, "P" 3 (bits 1-2); 5 on a decimal
// number (bits 15-30); bit 31 set when the text is at most 10 characters long.
struct TTablaTMC {
    int32_t num = 0; // entries
    int32_t tam = 0; // bytes per entry
    std::vector<int32_t> valores;
    TFicheroZVK* fichero = nullptr; // not owned
    int64_t pos = 0;
    bool parseada = false;

    void Vacia();
    bool Parsea();
    // The text of entry e; false when e is outside the table.
    bool Texto(int32_t e, DString& out);
    static int32_t Empaqueta(const char* texto, int32_t tam);
    static DString Desempaqueta(int32_t v);
};

// The eight decoded-data pointers of a network or cell. The node table points into the data block;
// so do the edge table, precision bytes and traffic index table.
struct TDataRed {
    std::vector<uint8_t*> nodos;
    std::unique_ptr<uint8_t[]> datos;
    uint8_t* tramos = nullptr;
    uint8_t* precision = nullptr;
    uint8_t* trafico = nullptr; // int32 entries, little-endian
    std::vector<uint32_t> indice_nombres;
    std::vector<char> nombres;
    std::unique_ptr<int8_t[]> sobre; // per-edge speed overrides; none from the decoders
};

// Grid value to position per axis. Double: degrees = q x escala + offset. Fixed point:
// ((q x pendiente) >> 20) + offset_fijo.
struct TMapaEje {
    double escala = 1.0;
    double offset = 0.0;
    int64_t pendiente = int64_t(1) << 20;
    int32_t offset_fijo = 0;
    int32_t shift = 20;
};

// A decoded cell.
struct TDataRedCelda : TDataRed {
    float oeste = -1.0f, sur = -1.0f, este = -1.0f, norte = -1.0f;
    int32_t num_tramos = 0;
    int32_t off_tramos = 0, off_precision = 0, off_trafico = 0, off_reservado = 0;
    int16_t num_trafico = 0;
    int16_t num_nombres = 0;
    int16_t tam_nombres = 0;
    int32_t tam_decodificado = 0;
    int32_t num_nodos = 0;
    int32_t sello = 0;
    TMapaEje mx, my;
    int32_t fino = 0;
    int32_t cacheada = 0;

    int64_t Memoria() const;
};

// Search marks of a cell: one bit per node, and one byte per node of the links it was left through.
struct TVisitasCelda {
    std::unique_ptr<uint8_t[]> nodos;
    std::unique_ptr<uint8_t[]> llegadas;
};

// One cell of a network's cell list: bounds in network grid values and the last node index.
struct TCeldaRed {
    uint16_t oeste = 0, este = 0, sur = 0, norte = 0;
    int32_t ultimo = -1;
    std::unique_ptr<TDataRedCelda> datos;
    std::unique_ptr<TVisitasCelda> visitas;
};

// The program-wide cache of cells loaded on demand: at most 30 are registered (29 before each load).
// Used only under the router's lock.
class TCacheCeldasRed {
public:
    static constexpr int32_t kSlots = 35;
    static constexpr int32_t kMaxCargadas = 29; // loaded cells left before a cached load

    struct TSlot {
        TRedMapa* red = nullptr;
        int32_t celda = -1;
    };

    static TCacheCeldasRed& Global();
    void Reinicia();
    // Registers a cell; false when every slot is taken.
    bool Registra(TRedMapa* red, int32_t celda);
    // Makes room before a cached load.
    void Expulsa();
    // Frees the slots of a network that goes away.
    void Olvida(TRedMapa* red);

    int32_t cargadas = 0;
    int32_t reloj = 1;
    std::array<TSlot, kSlots> slots{};
    int32_t num_slots = 0;
};

// A node as the search sees it: its record, its tagged id, its cell's edge table and override bytes.
struct TVistaNodo {
    const uint8_t* nodo = nullptr;
    int32_t id = -1;
    const uint8_t* tramos = nullptr;
    const int8_t* sobre = nullptr;
    TRedMapa* red = nullptr;
    int32_t num_enlaces = 0;
};

// One road network. The vector map's network (geometry from its drawing data) derives from it.
// Bit of "Rutas"/"Params_Shortest_Route" that admits links of speed code 0 (closed to cars) as speed code
// 1: the walking options set it. Without it such links are closed, and points are not placed on them.
constexpr int32_t kOpcionVelocidadCero = 32;

class TRedMapa : public TElementoGPS {
public:
    static constexpr double kFactorVelocidad = 25.0 / 18.0; // speed code to m/s
    static constexpr int32_t kVersionVacia = 57;
    static constexpr int32_t kCompresionSeries = 8;
    static constexpr int32_t kMaxExternos = 10000;
    static constexpr int32_t kTamExterno = 12;
    static constexpr double kToleranciaMinima2 = 9e-11;

    TRedMapa(TRedesMapa* redes, int32_t principal);
    ~TRedMapa() override;

    // Reads one network section at the file's position (see road_network.cpp). With diferido the file
    // is kept for loading cells on demand; without it every cell is loaded now and the file dropped.
    bool Lee_Red(TFicheroZVK& fichero, int diferido, int32_t datum, int64_t* num_celdas, DString& error);
    void Vacia() override;
    void Cambia_Datums_Todo(int desde, int hasta) override;

    bool EsUtilizable() const { return num_nodos > 1; }
    // The connection of a border node: false when none.
    bool ConexionExterna(int32_t nodo, int32_t& red, int32_t& nodo_otra) const;
    int64_t Memoria() const;

    // Edge geometry: the polyline of an edge between two node positions; the base has none.
    virtual bool GeometriaTramo(int32_t& id_tramo, double tolerancia, const TPuntoCoord& desde,
                                const TPuntoCoord& hasta, TPolilineaCoords& polilinea);
    // Distance from a point to an edge's geometry; the base has no geometry and answers false.
    virtual bool DistanciaATramo(int32_t id_tramo, const TPuntoCoord& a, const TPuntoCoord& b, const TPuntoCoord& p,
                                 double& mejor, float& posicion, TPuntoCoord& cercano);
    virtual void Reservado() {}

    // The cheapest path between two placed points, built into the request's route (search/path_search.cpp).
    bool Calcula_Camino(TBusquedaRuta& busqueda, TPeticionRuta& peticion, int32_t inicio,
                        const TPosicionRed& pos_inicio, int32_t fin, const TPosicionRed& pos_fin, int modo);

    // ---- Snapping (snapping.cpp)
    // Places a point on the network: on a node (the node index set, desde -1 in the result) or on an
    // edge (the result filled, the node index -1). limite is the squared search distance in square
    // degrees and receives the squared distance found. False when nothing lies within it. With
    // solo_transitables only edges a car may drive (speed code not 0, in either direction) and nodes on
    // them are taken, as the search takes only those unless the route options admit closed links
    // (kOpcionVelocidadCero): a car's point is placed on the nearest road it may drive, not on a footway
    // beside it.
    bool Engancha(const TPuntoCoord& punto, float& limite, bool acepta_nodo, int32_t& nodo, TPosicionRed& pos,
                  bool solo_transitables = false);
    // The vertex range of a polyline between the positions of two nodes; reversed when b comes first.
    bool TramoPolilinea(const TPolilineaCoords& poli, const TPuntoCoord& a, const TPuntoCoord& b, int32_t& primero,
                        int32_t& ultimo, bool& invertido) const;
    // Projects a point on the polyline between two vertices; true when it found a point closer than
    // mejor (squared degrees), which is lowered.
    static bool ProyectaEnPolilinea(const TPolilineaCoords& poli, int32_t primero, int32_t ultimo, const TPuntoCoord& p,
                                    double& mejor, TPuntoCoord& cercano, float& posicion);

    // ---- Cells (network_cells.cpp)
    int32_t NumCeldas() const { return int32_t(celdas.size()); }
    int32_t PrimerNodoCelda(int32_t c) const { return c == 0 ? 0 : celdas[size_t(c - 1)].ultimo + 1; }
    int32_t NumNodosCelda(int32_t c) const { return celdas[size_t(c)].ultimo - PrimerNodoCelda(c) + 1; }
    int32_t BuscaCelda(int32_t nodo);
    // Loads and decodes a cell; fallo is 1 when its directory record could not be read, else 0;
    // detalle receives the decoder's text.
    bool CargaCelda(TCeldaRed& celda, int32_t indice, bool cacheada, int32_t& fallo, DString* detalle = nullptr);
    // The node's record, loading its cell through the cache; null when no cell holds the index.
    // Throws TXErrorRouting when the cell cannot be loaded.
    const uint8_t* Nodo(int32_t nodo, const uint8_t** tramos = nullptr, const int8_t** sobre = nullptr,
                        int32_t celda = -1);
    bool VistaNodo(int32_t nodo, TVistaNodo& vista, int32_t celda = -1);
    // Fixed-point position; false when the node is in no cell.
    bool PosicionNodo(int32_t nodo, int32_t& x, int32_t& y, int32_t celda = -1);
    // PosicionNodo for a node of cell c when c holds it and is loaded (the caller has checked both): the same
    // position, and the cell touched in the cache and left as the last cell read, without the lookups.
    void PosicionNodoCargada(int32_t nodo, int32_t c, int32_t& x, int32_t& y);
    bool PosicionNodoGrados(int32_t nodo, float& lon, float& lat, int32_t celda = -1);
    TPuntoCoord PuntoNodo(int32_t nodo);
    int32_t TramoEntreNodos(int32_t a, int32_t b);
    // The road name of a node's link (id: the node, its network bits ignored), empty without one.
    DString NombreCalle(int32_t id, int32_t enlace);
    // The lane code of the traffic that arrives at the node along the link, without its "#" (letters of
    // the lanes from left to right after their separators, see routing/guidance/lanes.h); empty when the
    // map gives none.
    DString CarrilesEnlace(int32_t id, int32_t enlace);
    bool ActivaNombres(bool activar);
    bool CodigoTMC(const TPuntoCoord& punto, int32_t id_tramo, DString& texto);
    bool NivelCarretera(int32_t id_tramo, const TPuntoCoord& punto, int32_t& nivel);
    void LiberaCelda(TCeldaRed& celda);
    void LiberaVisitas();
    bool NodoCerrado(int32_t n, int32_t p, int32_t l, int32_t celda_n = -1, int32_t celda_p = -1);
    // celda_n and celda_p guess the cells of n and p (checked; -1 for none).
    void CierraNodo(int32_t n, int32_t p, int32_t l, int32_t celda_n = -1, int32_t celda_p = -1);
    void IniciaCrono();
    uint32_t TiempoCarga() const;
    void LiberaCeldas();
    bool CargaTodas();
    void CompruebaTodas();
    // The first cell whose bounds hold the box of half side r degrees around the point; -1 when none.
    int32_t CeldaDePunto(double lon, double lat, double r = 0.0) const;
    // The cells holding a corner of the box (at most four); their count.
    int32_t CeldasDeCaja(double oeste, double sur, double este, double norte, int32_t out[4]) const;

    // ---- Header and state
    int32_t version = kVersionVacia;
    uint8_t respeta_restricciones = 1;
    int32_t compresion = 0;
    int32_t num_nodos = 0;
    int32_t tam_decodificado = 0;
    std::vector<TCeldaRed> celdas;
    int32_t datum_lectura = 0;
    int32_t datum_actual = 0;
    double tolerancia = 4.5e-6;
    double tolerancia2 = 2.025e-11;
    double factor_velocidad = kFactorVelocidad;
    int32_t principal;
    std::vector<TNodoMapaEx> externos;
    TTablaTMC* tmc = nullptr; // the owning TRedesMapa's
    int32_t id_red = 0;
    int32_t segundo_valor = 0;
    double escala_x = 1.0, offset_x = 0.0, escala_y = 1.0, offset_y = 0.0;
    TFicheroZVK* fichero = nullptr;                 // the map's file when deferred; not owned
    TCriticalSectionZVK* seccion_fichero = nullptr; // the map file's lock; not owned
    int32_t ultima_celda = -1;
    int64_t pos_directorio = 0;
    uint8_t cargar_nombres = 0;
    int32_t codepage_nombres = 1252;
    uint8_t bandera_router = 0; // written by the router
    uint32_t crono = 0;

private:
    int32_t TamRegistro() const;
    // The text of the link's names entry: its name, or with carriles its lane code entry.
    DString EntradaNombres(int32_t id, int32_t enlace, bool carriles);
    bool DecodificaSeries(TDataRedCelda& d, const uint8_t* almacen, int32_t tam, DString* detalle);
    bool DecodificaZlib(TDataRedCelda& d, const uint8_t* almacen, int32_t tam);
    bool LeeNombres(TDataRedCelda& d, int64_t pos, DString* detalle);
    void FijaEscalas(TDataRedCelda& d);
    bool CompruebaEnlaces(const TDataRedCelda& d, int32_t primero) const;
    // The fixed-point position of node i of a loaded cell.
    static void Coordenadas(const TDataRedCelda& d, int32_t i, int32_t& x, int32_t& y) {
        const uint8_t* p = d.nodos[size_t(i)];
        int64_t qx = red::GridX(p), qy = red::GridY(p);
        if (d.fino && d.precision) {
            qx = qx * 256 + d.precision[2 * i];
            qy = qy * 256 + d.precision[2 * i + 1];
        }
        x = int32_t(((qx * d.mx.pendiente) >> 20) + d.mx.offset_fijo);
        y = int32_t(((qy * d.my.pendiente) >> 20) + d.my.offset_fijo);
    }
    // The cell of a node: the guess c when it holds the node, else looked up (-1 when none does).
    int32_t CeldaDeGuia(int32_t nodo, int32_t c) {
        if (c >= 0 && c < NumCeldas()) {
            const TCeldaRed* ce = celdas.data() + c;
            if (nodo <= ce->ultimo && (c == 0 ? nodo >= 0 : nodo > ce[-1].ultimo)) return c;
        }
        return BuscaCelda(nodo);
    }
};

inline void TRedMapa::PosicionNodoCargada(int32_t nodo, int32_t c, int32_t& x, int32_t& y) {
    TDataRedCelda& d = *celdas[size_t(c)].datos;
    TCacheCeldasRed& cache = TCacheCeldasRed::Global();
    if (d.sello != cache.reloj) d.sello = ++cache.reloj;
    ultima_celda = c;
    Coordenadas(d, nodo - PrimerNodoCelda(c), x, y);
}

// Inline: the path search asks it for every link it looks at.
inline bool TRedMapa::NodoCerrado(int32_t n, int32_t p, int32_t l, int32_t celda_n, int32_t celda_p) {
    if (p >= 0 && principal) {
        const int32_t c = CeldaDeGuia(p, celda_p);
        if (c >= 0) {
            const TVisitasCelda* v = celdas[size_t(c)].visitas.get();
            if (v && v->llegadas && l >= 0 && l < 8 && ((v->llegadas[size_t(p - PrimerNodoCelda(c))] >> l) & 1))
                return true;
        }
    }
    if (n < 0) return false;
    const int32_t c = CeldaDeGuia(n, celda_n);
    if (c < 0) return false;
    const TVisitasCelda* v = celdas[size_t(c)].visitas.get();
    if (!v || !v->nodos) return false;
    const int32_t i = n - PrimerNodoCelda(c);
    return (v->nodos[size_t(i / 8)] >> (i % 8)) & 1;
}

// The routing data of one vector map.
class TRedesMapa : public TElementoGPS {
public:
    static constexpr uint32_t kMagia = 0xFF894512;

    // Networks made by the map (its own kind), else plain networks.
    TRedesMapa(std::unique_ptr<TRedMapa> principal = nullptr, std::unique_ptr<TRedMapa> segunda = nullptr);
    ~TRedesMapa() override;

    virtual bool Lee_Redes(TFicheroZVK& fichero, int diferido, int32_t datum, TMonitorProc* monitor, DString& error);
    void Vacia() override;
    void Cambia_Datums_Todo(int desde, int hasta) override;

    // 0: the main network; 1: the second when present, else the main one.
    TRedMapa* Red(int eleccion);
    void FijaIdRed(int32_t id, int32_t segundo);
    int64_t Memoria() const;
    // The same for whoever sees the networks as an element (the vector map that holds them).
    unsigned MemoriaUsada() override { return unsigned(Memoria()); }

    std::unique_ptr<TRedMapa> principal;
    std::unique_ptr<TRedMapa> segunda;
    TTablaTMC tmc;
};
