// Reading the routing block of a fast vector map: the block header, each network section with its
// external nodes, traffic location table and cell directory. Cells are read later (network_cells.cpp).
//
// Routing block:   uint32 magic 0xFF894512 | int32 block version (0 or 1) | int32 network count |
//                  network sections (the first is the main network, the second the second network,
//                  any further one is read and dropped).
// Network section: int8 version (55-59) | int32 node count | int32 decoded size | int32 cell count |
//                  uint8 reserved | double vertex tolerance | int32 reserved | int32 compression code |
//                  [56+] int32 count, int32 size (12), count x TNodoMapaEx |
//                  [57+, main network] int32 count, int32 size, count x size bytes of traffic texts |
//                  cell count x directory record (52 bytes, 66 from 57) | stored cells and names blocks.
// Directory record: float w,s,e,n | int32 first, last node | int32 decoded, stored size | int64 file
//                  position | int32 edge count, edge offset, precision offset | [66-byte form] int32
//                  traffic offset, reserved offset | int16 traffic count, name count, names size.
//
// Every count and size is checked against the bytes left in the file before anything is allocated.
#include "routing/network/road_network.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/buffered_file.h"
#include "base/byte_order.h"
#include "base/program_language.h"
#include "model/elements/polyline.h"
#include "routing/network/map_file_access.h"
#include "routing/network/node_records.h"
#include "routing/network/routing_error.h"

namespace {

constexpr int32_t kVersionMinima = 55;
constexpr int32_t kVersionMaxima = 59;
constexpr int32_t kTamDirectorio52 = 52;
constexpr int32_t kTamDirectorio66 = 66;
constexpr double kGridBajo = 2.0;             // network grid value of the west (south) bound
constexpr double kGridAlto = 65532.0;         // of the east (north) bound
constexpr int32_t kTextoVersionAntigua = 230; // "Mapas" text of a network older than 55
// The same text before any language is loaded.
constexpr const char* kTextoVersionAntiguaIngles = "The map's road network is of an old version that cannot be read";

float F32(ByteCursor& c) {
    uint32_t u = c.U32();
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

int64_t Quedan(TFicheroZVK& f) {
    return std::max<int64_t>(0, red::TamFichero(f) - f.PosActual64());
}

// Reads n bytes into a buffer; false when the file has fewer.
bool LeeBloque(TFicheroZVK& f, std::vector<uint8_t>& buffer, int64_t n) {
    if (n < 0 || n > Quedan(f) || n > INT32_MAX) return false;
    buffer.resize(size_t(n));
    return n == 0 || f.LeeBytes(buffer.data(), int32_t(n));
}

} // namespace

DString TXErrorRouting::Texto() const {
    DString t(codigo == kFicheroMapa ? "Error Accesing Map file" : "Error TXErrorRouting: Out of memory");
    if (detalle.strlen() > 0) t << " " << detalle;
    return t;
}

// ---- Traffic locations ----

void TTablaTMC::Vacia() {
    num = tam = 0;
    valores.clear();
    fichero = nullptr;
    pos = 0;
    parseada = false;
}

int32_t TTablaTMC::Empaqueta(const char* texto, int32_t tam) {
    auto car = [&](int i) -> char { return i < tam ? texto[i] : 0; };
    int32_t len = 0;
    while (len < tam && texto[len])
        ++len;
    uint32_t v = 0;
    if (car(0) == '+') v |= 1;
    const char h = car(1);
    int32_t hex = 0;
    if (h >= '0' && h <= '9')
        hex = h - '0';
    else if (h >= 'A' && h <= 'F')
        hex = h - 'A' + 10;
    int32_t dd = 0;
    if (car(2) >= '0' && car(2) <= '9') dd = (car(2) - '0') * 10;
    if (car(3) >= '0' && car(3) <= '9') dd += car(3) - '0';
    v |= uint32_t((hex * 256 + dd) & 0xFFF) << 3;
    switch (car(4)) {
    case 'N':
        v |= 1u << 1;
        break;
    case '+':
        v |= 2u << 1;
        break;
    case 'P':
        v |= 3u << 1;
        break;
    default:
        break;
    }
    if (len > 5) {
        std::string resto(texto + 5, size_t(len - 5));
        v |= uint32_t(std::atoi(resto.c_str()) & 0xFFFF) << 15;
    }
    if (len <= 10) v |= 0x80000000u;
    return int32_t(v);
}

DString TTablaTMC::Desempaqueta(int32_t valor) {
    const uint32_t v = uint32_t(valor);
    static const char kDirecciones[4] = {'-', 'N', '+', 'P'};
    static const char kHex[] = "0123456789ABCDEF";
    char dd[8], numero[8], texto[32];
    std::snprintf(dd, sizeof dd, "%02d", int((v >> 3) & 0xFF));
    std::snprintf(numero, sizeof numero, "%05d", int((v >> 15) & 0xFFFF));
    std::snprintf(texto, sizeof texto, "%c%c%s%c%s", (v & 1) ? '+' : '-', kHex[(v >> 11) & 0xF], dd,
                  kDirecciones[(v >> 1) & 3], numero);
    return DString(texto);
}

bool TTablaTMC::Parsea() {
    if (parseada) return true;
    if (num < 1) {
        parseada = true;
        return true;
    }
    if (!fichero) return false;
    const int64_t total = int64_t(num) * tam;
    if (tam < 1 || pos < 0 || total > red::TamFichero(*fichero) - pos) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(total));
    if (!red::LeePos(*fichero, pos, bytes.data(), int32_t(total))) return false;
    valores.resize(size_t(num));
    for (int32_t e = 0; e < num; ++e)
        valores[size_t(e)] = Empaqueta(reinterpret_cast<const char*>(bytes.data()) + int64_t(e) * tam, tam);
    parseada = true;
    return true;
}

bool TTablaTMC::Texto(int32_t e, DString& out) {
    // An entry number equal to the count lies one past the table: no entry.
    if (e < 0 || e >= num || !Parsea()) return false;
    out = Desempaqueta(valores[size_t(e)]);
    return true;
}

// ---- TRedMapa ----

TRedMapa::TRedMapa(TRedesMapa* redes, int32_t principal)
    : TElementoGPS(OBJ_SINGLETON, redes), principal(principal), tmc(redes ? &redes->tmc : nullptr) {}

TRedMapa::~TRedMapa() {
    TCacheCeldasRed::Global().Olvida(this);
}

// Without drawing data only the edges the network itself draws as straight lines (edge id
// red::kSinGeometria) have a geometry: the segment between their two nodes.
bool TRedMapa::GeometriaTramo(int32_t& id_tramo, double, const TPuntoCoord& desde, const TPuntoCoord& hasta,
                              TPolilineaCoords& polilinea) {
    if (id_tramo != red::kSinGeometria || !desde.Rellenado() || !hasta.Rellenado()) return false;
    polilinea.puntos = {desde, hasta};
    return true;
}

bool TRedMapa::DistanciaATramo(int32_t id_tramo, const TPuntoCoord& a, const TPuntoCoord& b, const TPuntoCoord& p,
                               double& mejor, float& posicion, TPuntoCoord& cercano) {
    TPolilineaCoords poli;
    int32_t id = id_tramo;
    if (!GeometriaTramo(id, -1.0, a, b, poli) || poli.puntos.size() < 2) return false;
    return ProyectaEnPolilinea(poli, 0, int32_t(poli.puntos.size()) - 1, p, mejor, cercano, posicion);
}

void TRedMapa::Vacia() {
    TCacheCeldasRed::Global().Olvida(this);
    TCacheCeldasRed::Global().Reinicia();
    num_nodos = 0;
    tam_decodificado = 0;
    fichero = nullptr;
    factor_velocidad = kFactorVelocidad;
    celdas.clear();
    externos.clear();
    version = kVersionVacia;
    respeta_restricciones = 1;
    ultima_celda = -1;
}

void TRedMapa::Cambia_Datums_Todo(int, int hasta) {
    datum_actual = hasta;
}

bool TRedMapa::ConexionExterna(int32_t nodo, int32_t& red, int32_t& nodo_otra) const {
    for (const TNodoMapaEx& e : externos) {
        if (e.nodo != nodo) continue;
        if (e.nodo_otra == 0) return false;
        red = e.red;
        nodo_otra = e.nodo_otra;
        return true;
    }
    return false;
}

int32_t TRedMapa::TamRegistro() const {
    if (version < 55) return 40;
    return version < 57 ? kTamDirectorio52 : kTamDirectorio66;
}

int64_t TRedMapa::Memoria() const {
    int64_t m = 20 * int64_t(celdas.size());
    for (const TCeldaRed& c : celdas)
        if (c.datos) m += c.datos->Memoria();
    return m;
}

bool TRedMapa::Lee_Red(TFicheroZVK& f, int diferido, int32_t datum, int64_t* num_celdas, DString& error) {
    Vacia();
    datum_lectura = datum_actual = datum;
    auto falla = [&](const char* texto) {
        error = texto;
        celdas.clear();
        externos.clear();
        fichero = nullptr;
        return false;
    };

    std::vector<uint8_t> b;
    if (!LeeBloque(f, b, 1)) return falla(kErrorLeyendoRouting);
    const int32_t v = int8_t(b[0]);
    if (v < kVersionMinima) {
        const DString& texto = IdiomaGPS().mapas[kTextoVersionAntigua];
        error = texto.strlen() > 0 ? texto : DString(kTextoVersionAntiguaIngles);
        return false;
    }
    if (v > kVersionMaxima) return falla(kErrorLeyendoRouting);
    version = v;
    factor_velocidad = kFactorVelocidad;

    if (!LeeBloque(f, b, 4 * 3 + 1 + 8 + 4 + 4)) return falla(kErrorLeyendoRouting);
    ByteCursor c(b.data(), b.size());
    num_nodos = c.I32();
    tam_decodificado = c.I32();
    const int32_t n_celdas = c.I32();
    c.U8();
    tolerancia = c.F64();
    tolerancia2 = std::max(tolerancia * tolerancia, kToleranciaMinima2);
    c.I32();
    compresion = c.I32();
    if (num_celdas) *num_celdas = n_celdas;

    if (version >= 56) {
        if (!LeeBloque(f, b, 8)) return falla(kErrorLeyendoRouting);
        ByteCursor e(b.data(), b.size());
        const int32_t n = e.I32();
        const int32_t tam = e.I32();
        if (tam != kTamExterno || n < 0 || int64_t(n) * kTamExterno > Quedan(f)) return falla(kErrorLeyendoRouting);
        const int32_t guardados = std::min(n, kMaxExternos);
        if (!LeeBloque(f, b, int64_t(guardados) * kTamExterno)) return falla(kErrorLeyendoRouting);
        externos.reserve(size_t(guardados) + 30);
        ByteCursor ex(b.data(), b.size());
        for (int32_t i = 0; i < guardados; ++i) {
            TNodoMapaEx x;
            x.nodo = ex.I32();
            x.red = ex.I32();
            x.nodo_otra = ex.I32();
            externos.push_back(x);
        }
        if (!red::Salta(f, int64_t(n - guardados) * kTamExterno)) return falla(kErrorLeyendoRouting);
    }

    if (version >= 57 && principal && tmc) {
        if (!LeeBloque(f, b, 8)) return falla(kErrorLeyendoRouting);
        ByteCursor t(b.data(), b.size());
        tmc->Vacia();
        tmc->num = t.I32();
        tmc->tam = t.I32();
        if (tmc->num >= 1) {
            const int64_t total = int64_t(tmc->num) * tmc->tam;
            if (tmc->tam < 1 || total > Quedan(f)) {
                tmc->Vacia();
                return falla(kErrorLeyendoRouting);
            }
            tmc->fichero = &f;
            tmc->pos = f.PosActual64();
            if (!red::Salta(f, total)) return falla(kErrorLeyendoRouting);
        } else {
            tmc->num = 0;
        }
    }

    pos_directorio = f.PosActual64();
    if (n_celdas < 1) return falla(kErrorLeyendoRouting);
    const int32_t tam_reg = TamRegistro();
    if (int64_t(n_celdas) * tam_reg > Quedan(f)) return falla(kErrorLeyendoRouting);
    if (!LeeBloque(f, b, int64_t(n_celdas) * tam_reg)) return falla(kErrorLeyendoRouting);

    // First pass: the network bounds, which set the network grid.
    float w = 0, s = 0, e = 0, n = 0;
    for (int32_t i = 0; i < n_celdas; ++i) {
        ByteCursor r(b.data() + size_t(i) * size_t(tam_reg), size_t(tam_reg));
        const float cw = F32(r), cs = F32(r), ce = F32(r), cn = F32(r);
        if (i == 0 || cw < w) w = cw;
        if (i == 0 || cs < s) s = cs;
        if (i == 0 || ce > e) e = ce;
        if (i == 0 || cn > n) n = cn;
    }
    auto eje = [](float bajo, float alto, double& escala, double& offset) {
        escala = (double(alto) - double(bajo)) / (kGridAlto - kGridBajo);
        if (!(escala > 0) || !std::isfinite(escala)) escala = 1.0;
        offset = double(bajo) - kGridBajo * escala;
    };
    eje(w, e, escala_x, offset_x);
    eje(s, n, escala_y, offset_y);
    auto grid = [](double grados, double escala, double offset) -> uint16_t {
        const double q = (grados - offset) / escala;
        if (!(q > 0)) return 0;
        return q >= 65535.0 ? 65535 : uint16_t(q);
    };

    // Second pass: the cell list; the node ranges must rise and stay inside the network.
    celdas.resize(size_t(n_celdas));
    int64_t saltar = 0;
    int32_t anterior = -1;
    for (int32_t i = 0; i < n_celdas; ++i) {
        ByteCursor r(b.data() + size_t(i) * size_t(tam_reg), size_t(tam_reg));
        const float cw = F32(r), cs = F32(r), ce = F32(r), cn = F32(r);
        r.I32();
        const int32_t ultimo = r.I32();
        r.I32();
        const int32_t almacenado = r.I32();
        if (ultimo < anterior || ultimo >= std::max(num_nodos, 1) || almacenado < 0) return falla(kErrorLeyendoRouting);
        anterior = ultimo;
        TCeldaRed& celda = celdas[size_t(i)];
        celda.ultimo = ultimo;
        celda.oeste = grid(cw, escala_x, offset_x);
        celda.este = grid(ce, escala_x, offset_x);
        celda.sur = grid(cs, escala_y, offset_y);
        celda.norte = grid(cn, escala_y, offset_y);
        saltar += almacenado;
        if (version >= 57) {
            r.Seek(60);
            r.I16();
            const int32_t nombres = r.I16();
            const int32_t tam_nombres = r.I16();
            saltar += int64_t(tam_nombres) + 4 * int64_t(nombres);
        }
    }
    b.clear();
    fichero = &f;
    ultima_celda = -1;
    if (saltar > Quedan(f) || !red::Salta(f, saltar)) return falla(kErrorLeyendoRouting);
    if (!diferido) {
        if (tmc && principal) tmc->Parsea();
        if (!CargaTodas()) return falla(kErrorLeyendoRouting);
        fichero = nullptr;
        if (tmc && principal) tmc->fichero = nullptr;
    }
    return true;
}

// ---- TRedesMapa ----

TRedesMapa::TRedesMapa(std::unique_ptr<TRedMapa> p, std::unique_ptr<TRedMapa> s)
    : TElementoGPS(OBJ_SINGLETON, nullptr), principal(std::move(p)), segunda(std::move(s)) {
    if (!principal) principal = std::make_unique<TRedMapa>(this, 1);
    if (!segunda) segunda = std::make_unique<TRedMapa>(this, 0);
    principal->tmc = &tmc;
    segunda->tmc = &tmc;
}

TRedesMapa::~TRedesMapa() = default;

void TRedesMapa::Vacia() {
    principal->Vacia();
    segunda->Vacia();
    tmc.Vacia();
}

void TRedesMapa::Cambia_Datums_Todo(int desde, int hasta) {
    principal->Cambia_Datums_Todo(desde, hasta);
    segunda->Cambia_Datums_Todo(desde, hasta);
}

TRedMapa* TRedesMapa::Red(int eleccion) {
    if (eleccion == 1 && segunda && segunda->NumCeldas() > 0) return segunda.get();
    return principal.get();
}

void TRedesMapa::FijaIdRed(int32_t id, int32_t segundo) {
    for (TRedMapa* r : {principal.get(), segunda.get()}) {
        r->id_red = id;
        r->segundo_valor = segundo;
    }
}

int64_t TRedesMapa::Memoria() const {
    return principal->Memoria() + segunda->Memoria() + 4 * int64_t(tmc.tam);
}

bool TRedesMapa::Lee_Redes(TFicheroZVK& f, int diferido, int32_t datum, TMonitorProc*, DString& error) {
    Vacia();
    std::vector<uint8_t> b;
    if (!LeeBloque(f, b, 12)) {
        error = kErrorLeyendoRouting;
        return false;
    }
    ByteCursor c(b.data(), b.size());
    const uint32_t magia = c.U32();
    const int32_t version = c.I32();
    const int32_t cuenta = c.I32();
    if (magia != kMagia || version > 1) {
        error = kErrorLeyendoRouting;
        return false;
    }
    if (!principal->Lee_Red(f, diferido, datum, nullptr, error)) return false;
    if (cuenta == 1) return true;
    // A count of 0 or below holds no further section: only the main network is read.
    if (cuenta < 1) return true;
    if (!segunda->Lee_Red(f, diferido, datum, nullptr, error)) return false;
    segunda->tolerancia2 = 1e-5;
    for (int32_t i = 2; i < cuenta; ++i) {
        TRedMapa temporal(nullptr, 0);
        if (!temporal.Lee_Red(f, 1, datum, nullptr, error)) return false;
        // Each further section holds at least one byte: a lying count ends with the file.
    }
    return true;
}
