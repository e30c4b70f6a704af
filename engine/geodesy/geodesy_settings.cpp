// The hook through which geodesy reads its settings, and the built-in defaults that answer until the
// settings table registers itself.
#include "geodesy/geodesy_settings.h"

#include <atomic>

#include "geodesy/units.h"

namespace {

// Magnitude ids are below this; the defaults keep a unit for each.
constexpr int kNumMagnitudes = 128;

// The defaults of the same keys in "gps.ini"; values written are kept in memory only.
class TAjustesGeodesiaPorDefecto final : public TAjustesGeodesia {
public:
    TAjustesGeodesiaPorDefecto() {
        for (std::atomic<int>& u : unidades_)
            u.store(-1, std::memory_order_relaxed);
    }

    int Datum() override { return datum_.load(std::memory_order_relaxed); }
    void Pon_Datum(int indice) override { datum_.store(indice, std::memory_order_relaxed); }
    int DatumDisplay() override { return 0; }
    int Sistema() override { return 1; }
    int Default_UTM_Zone() override { return 30; }
    int Modo_Grados_Min_Seg() override { return 2; }
    int Precision_Display() override { return 0; }
    float Resolucion_Pant_mmPIX() override { return 0.48f; }
    int Unidad(TEnumTipoMagnitudes magnitud) override {
        return Dentro(magnitud) ? unidades_[magnitud].load(std::memory_order_relaxed) : -1;
    }
    void Pon_Unidad(TEnumTipoMagnitudes magnitud, int valor) override {
        if (Dentro(magnitud)) unidades_[magnitud].store(valor, std::memory_order_relaxed);
    }

private:
    static bool Dentro(TEnumTipoMagnitudes magnitud) { return magnitud >= 0 && magnitud < kNumMagnitudes; }

    std::atomic<int> datum_{0};
    std::atomic<int> unidades_[kNumMagnitudes];
};

} // namespace

constinit std::atomic<TAjustesGeodesia*> ajustes_geodesia_detalle::registrados{nullptr};

TAjustesGeodesia& ajustes_geodesia_detalle::PorDefecto() {
    static TAjustesGeodesiaPorDefecto por_defecto;
    return por_defecto;
}

void SetAjustesGeodesia(TAjustesGeodesia* ajustes) {
    ajustes_geodesia_detalle::registrados.store(ajustes, std::memory_order_release);
}
