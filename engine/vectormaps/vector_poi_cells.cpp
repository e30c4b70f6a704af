// The point objects of a vector map's cells kept for its POI searches (see vector_poi_cells.h).
#include "vectormaps/vector_poi_cells.h"

std::shared_ptr<const TPuntosCeldaPOI> TCachePOIsCeldas::Busca(int32_t fila, int32_t columna) {
    std::lock_guard<std::mutex> g(cerrojo_);
    auto it = celdas_.find(Clave(fila, columna));
    if (it == celdas_.end()) return nullptr;
    // A hit takes the newest stamp, which moves the cell to the back of the queue of cells that
    // Guarda drops.
    it->second.sello = ++reloj_;
    // The shared pointer lets the caller read the points after the lock is released, even if
    // another search drops the cell meanwhile.
    return it->second.puntos;
}

std::shared_ptr<const TPuntosCeldaPOI> TCachePOIsCeldas::Guarda(int32_t fila, int32_t columna, TPuntosCeldaPOI puntos) {
    auto p = std::make_shared<const TPuntosCeldaPOI>(std::move(puntos));
    const int64_t n = int64_t(p->size());
    // Without this test the loop below would empty the whole cache for a cell that still could not
    // fit. The largest cell kept has 49999 points.
    if (n + 1 > kMaxPeso) return p;
    std::lock_guard<std::mutex> g(cerrojo_);
    const uint64_t clave = Clave(fila, columna);
    auto it = celdas_.find(clave);
    if (it != celdas_.end()) { // another search kept it meanwhile
        it->second.sello = ++reloj_;
        return it->second.puntos;
    }
    // Each turn scans all the entries for the oldest stamp, until the new cell fits or nothing is
    // left. Both totals are reduced before the erase, while the entry can still be read.
    while (peso_ + n + 1 > kMaxPeso && !celdas_.empty()) {
        auto viejo = celdas_.begin();
        for (auto k = celdas_.begin(); k != celdas_.end(); ++k)
            if (k->second.sello < viejo->second.sello) viejo = k;
        puntos_ -= int64_t(viejo->second.puntos->size());
        peso_ -= int64_t(viejo->second.puntos->size()) + 1;
        celdas_.erase(viejo);
    }
    celdas_[clave] = {p, ++reloj_};
    puntos_ += n;
    peso_ += n + 1;
    return p;
}

void TCachePOIsCeldas::Vacia() {
    std::lock_guard<std::mutex> g(cerrojo_);
    celdas_.clear();
    puntos_ = 0;
    peso_ = 0;
}

int TCachePOIsCeldas::NumCeldas() {
    std::lock_guard<std::mutex> g(cerrojo_);
    return int(celdas_.size());
}

int64_t TCachePOIsCeldas::NumPuntos() {
    std::lock_guard<std::mutex> g(cerrojo_);
    return puntos_;
}

int64_t TCachePOIsCeldas::Peso() {
    std::lock_guard<std::mutex> g(cerrojo_);
    return peso_;
}
