// The geometry of a road link gathered from a fast vector map's cells. The road network knows nodes and
// links but draws nothing; every road object of a cell carries the 24-bit id of its link, and a link
// that crosses cell borders is cut into one object per cell. The routing subsystem's network of a
// vector map asks for it to draw routes and to snap points onto roads.
//
// The walk starts at the start point's cell and goes on through the cell edges that the pieces' end
// points touch (their outcodes, TDibVect::CodigoExtremos), so a long link costs one read per crossed
// cell. A cell waiting on the stack is not pushed again: two pieces leading to the same neighbour would
// otherwise have it read twice and its pieces doubled.
#include <algorithm>
#include <utility>
#include <vector>

#include "base/vectors.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"

namespace {

// Outcode bits of an object's end points (TDibVect::CodigoFuera): the cell edge it touches.
constexpr int kBordeIzquierdo = 8;
constexpr int kBordeDerecho = 4;
constexpr int kBordeYBaja = 1; // the edge of the smaller map y
constexpr int kBordeYAlta = 2;

constexpr int8_t kPiezaPunto = 9; // polyline kind of a point object

using TCelda = std::pair<int32_t, int32_t>; // column, row

bool Contiene(const std::vector<TCelda>& lista, const TCelda& c) {
    return std::find(lista.begin(), lista.end(), c) != lista.end();
}

} // namespace

void TLevelVectorialFast::Pieza_De_Objeto(const TDibVect& celda, int32_t objeto, TPolilineaCoords& pieza) const {
    const TObjetoCelda& o = celda.Objeto(objeto);
    pieza.puntos.clear();
    pieza.puntos.reserve(size_t(o.NumPuntos()));
    for (int32_t k = 0; k < o.NumPuntos(); ++k) {
        double xy[2];
        celda.GetPuntoMapa(o.primer_punto + k, xy[0], xy[1]);
        TPuntoCoord p;
        if (!mapa.proyeccion.Desproyecta_XY(xy, p, mapa.datum)) continue;
        pieza.puntos.push_back(p);
    }
    DString nombre;
    for (const char* s = celda.GetNombre(objeto); s && *s; ++s)
        nombre << *s;
    nombre.SetCodepage(mapa.codepage);
    nombre.ChangeCodepage(GetProgramDefaultCodepage());
    pieza.SetNombre(TStringNomFitx(nombre.c_str()));
    pieza.palabra_propietario = uint32_t(o.Tipo());
    if (o.Clase() == TObjetoCelda::kArea && o.NumPuntos() > 1)
        pieza.tipo = TPolilineaCoords::kArea;
    else if (o.NumPuntos() <= 1 || o.Clase() == TObjetoCelda::kPunto)
        pieza.tipo = kPiezaPunto;
    else
        pieza.tipo = TPolilineaCoords::kAbierta;
    pieza.sentido = o.SentidoUnico() ? 1 : 0;
}

bool TLevelVectorialFast::Recoge_Tramo(const TPuntoCoord& inicio, const TPuntoCoord& fin, uint32_t link,
                                       TPolilineaCoords& resultado, bool debe_encontrar, int tipo) {
    if (!cargado && !Lee_Cabecera()) return false;
    int32_t c0 = 0, w0 = 0;
    if (!inicio.Rellenado() || !Celda_De_Punto(inicio, c0, w0)) return false;
    const bool rectangulo = tipo == kRecogeRectangulo;
    std::vector<TCelda> pila, visitadas;
    pila.reserve(20);
    visitadas.reserve(20);
    if (rectangulo) {
        int32_t c1 = 0, w1 = 0;
        if (!fin.Rellenado() || !Celda_De_Punto(fin, c1, w1)) return false;
        for (int32_t w = std::min(w0, w1); w <= std::max(w0, w1); ++w)
            for (int32_t c = std::min(c0, c1); c <= std::max(c0, c1); ++c)
                pila.emplace_back(c, w);
    } else {
        pila.emplace_back(c0, w0);
    }
    resultado.puntos.clear();

    // Rows are counted from the level's top edge: the smaller map y lies in the next row when the top
    // has the larger y.
    const int32_t fila_y_baja = abajo < arriba ? 1 : -1;
    VectorP<TPolilineaCoords> piezas(10, 10, true);
    while (!pila.empty()) {
        const TCelda actual = pila.back();
        pila.pop_back();
        visitadas.push_back(actual);
        const bool primera = visitadas.size() == 1;
        TBlockerCelda holder;
        TCeldaMPVF* celda = CacheCeldasMPVF::Busca_o_Lee(*this, actual.second, actual.first, holder);
        if (!celda) {
            if (!rectangulo || (debe_encontrar && primera)) return false;
            continue;
        }
        const TDibVect& dib = celda->dib;
        int codigo = 0;
        bool hallada = false;
        for (int32_t i = 0; i < dib.NumObjetos(); ++i) {
            const TObjetoCelda& o = dib.Objeto(i);
            if (o.LinkId() != link) continue;
            auto pieza = std::make_unique<TPolilineaCoords>();
            Pieza_De_Objeto(dib, i, *pieza);
            piezas.Inserta(pieza.release());
            codigo |= dib.CodigoExtremos(i);
            hallada = true;
        }
        if (!hallada) {
            if (!rectangulo || (debe_encontrar && primera)) return false;
            continue;
        }
        if (codigo == 0) continue;
        const std::pair<int, TCelda> vecinas[] = {
            {kBordeIzquierdo, {actual.first - 1, actual.second}},
            {kBordeDerecho, {actual.first + 1, actual.second}},
            {kBordeYBaja, {actual.first, actual.second + fila_y_baja}},
            {kBordeYAlta, {actual.first, actual.second - fila_y_baja}},
        };
        for (const auto& [bit, vecina] : vecinas) {
            if (!(codigo & bit) || vecina.first < 0 || vecina.second < 0 || vecina.first >= columnas ||
                vecina.second >= filas)
                continue;
            if (Contiene(visitadas, vecina) || Contiene(pila, vecina)) continue;
            pila.push_back(vecina);
        }
    }
    if (piezas.Count() == 0) return false;
    if (piezas.Count() > 1) Une_Polilineas(piezas);
    resultado.Copia(*piezas[0]);
    resultado.SetNombre(piezas[0]->Nombre());
    resultado.sentido = piezas[0]->sentido;
    return true;
}
