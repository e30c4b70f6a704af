// The colour ramp (see color_ramp.h): presets, range spreading and the lookup of a value.
#include "graphics/color_ramp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Spans below this are taken as one value: the lower stop's colour.
constexpr double kSpanMinimo = 1e-5;

TColorVariableParams::TColorDeg Parada(int r, int g, int b, double v, bool fijo) {
    TColorVariableParams::TColorDeg d;
    d.color = TColorIG(r, g, b);
    d.valor_fijo = v;
    d.valor_calculado = v;
    d.fijo = fijo;
    return d;
}

bool PorClave(const TColorVariableParams::TColorDeg& a, const TColorVariableParams::TColorDeg& b) {
    return a.Clave() < b.Clave();
}

} // namespace

void TColorVariableParams::Preset(const std::vector<TColorDeg>& paradas) {
    std::lock_guard<std::mutex> l(bloqueo_);
    paradas_.clear();
    // Each stop goes before the first stop of a larger key, so equal keys keep their insertion order.
    for (const TColorDeg& d : paradas)
        paradas_.insert(std::upper_bound(paradas_.begin(), paradas_.end(), d, PorClave), d);
}

void TColorVariableParams::SetArcoIris() {
    Preset({Parada(0, 0, 255, 1.0, false), Parada(0, 255, 255, 2.0, false), Parada(0, 255, 0, 3.0, false),
            Parada(255, 255, 0, 4.0, false), Parada(255, 150, 0, 5.0, false), Parada(255, 0, 0, 6.0, false)});
}

void TColorVariableParams::SetAzulRojo() {
    Preset({Parada(0, 0, 255, -1.0, false), Parada(0, 255, 255, 0.0, true), Parada(255, 255, 0, 0.0, true),
            Parada(255, 0, 0, 2.0, false)});
}

void TColorVariableParams::SetRojoVerde() {
    Preset({Parada(255, 0, 0, -1.0, false), Parada(255, 255, 0, 0.0, true), Parada(255, 255, 0, 0.0, true),
            Parada(0, 255, 0, 1.0, false)});
}

void TColorVariableParams::SetRango(double a, double b) {
    std::lock_guard<std::mutex> l(bloqueo_);
    minimo_ = std::min(a, b);
    maximo_ = std::max(a, b);
    const int n = int(paradas_.size());
    if (n < 2) return;
    if (!paradas_.front().fijo) paradas_.front().valor_calculado = minimo_;
    if (!paradas_.back().fijo) paradas_.back().valor_calculado = maximo_;
    int ancla = -1;
    for (int k = 1; k <= n - 2; ++k) {
        TColorDeg& d = paradas_[size_t(k)];
        if (d.fijo) continue;
        if (ancla < k + 1) {
            ancla = n - 1;
            for (int j = k + 1; j < n; ++j)
                if (paradas_[size_t(j)].fijo) {
                    ancla = j;
                    break;
                }
        }
        const double valor_ancla = paradas_[size_t(ancla)].fijo ? paradas_[size_t(ancla)].valor_calculado : maximo_;
        const double previo = paradas_[size_t(k - 1)].valor_calculado;
        d.valor_calculado = previo + (valor_ancla - previo) / double(ancla - (k - 1));
    }
    std::stable_sort(paradas_.begin(), paradas_.end(), PorClave);
}

TColorIG TColorVariableParams::ColorDeValor(double valor) const {
    std::lock_guard<std::mutex> l(bloqueo_);
    const size_t n = paradas_.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const double a = paradas_[i].Clave(), b = paradas_[i + 1].Clave();
        if (!(a <= valor && valor < b)) continue;
        const double span = b - a;
        if (std::fabs(span) < kSpanMinimo) return paradas_[i].color;
        const int c = int(uint16_t(int((valor - a) / span * 256.0)));
        const TColorIG p = paradas_[i].color, q = paradas_[i + 1].color;
        auto mezcla = [c](int x, int y) { return ((c * y + (256 - c) * x) >> 8) & 0xFF; };
        return TColorIG(mezcla(p.Red(), q.Red()), mezcla(p.Green(), q.Green()), mezcla(p.Blue(), q.Blue()));
    }
    if (n < 2) return TColorIG(0u);
    return valor < paradas_.front().Clave() ? paradas_.front().color : paradas_.back().color;
}

int TColorVariableParams::NumColores() const {
    std::lock_guard<std::mutex> l(bloqueo_);
    return int(paradas_.size());
}
