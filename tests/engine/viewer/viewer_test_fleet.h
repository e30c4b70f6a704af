// A fleet for viewer tests whose position sources are switched by the calls alone, and its maker for the
// data set's neighbour registry.
#pragma once

#include <set>

#include "model/dataset/data_set_neighbours.h"

namespace viewer_test {

class FlotaConmutada : public TControlFlotaBase {
public:
    using TControlFlotaBase::TControlFlotaBase;
    bool FuenteActiva(int tipo) const override { return activas.count(tipo) != 0; }
    void ParaFuente(int tipo) override { activas.erase(tipo); }
    bool ActivaFuente(int tipo, TEventoGPSb*, int, bool inicia) override {
        if (inicia) activas.insert(tipo);
        return inicia;
    }
    std::set<int> activas;
};

inline TElementoGPS* CreaFlotaConmutada(TElementoGPS* padre, TDatos_Orvandal* datos) {
    return new FlotaConmutada(padre, datos);
}

} // namespace viewer_test
