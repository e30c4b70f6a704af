// The colour ramp (see color_ramp.h): presets, sorted insertion and range spreading, the double and
// integer lookups, ramp files and the global hypsometric ramp.
#include "graphics/color_ramp.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/buffered_file.h"
#include "base/byte_order.h"
#include "base/known_folders.h"

namespace {

// Spans below this are taken as one value: the lower stop's colour.
constexpr double kSpanMinimo = 1e-5;
// Integer-lookup intervals whose span is below this get factor 0 (both ends give the lower colour).
constexpr double kSpanMinimoTabla = 0.01;
// Bytes of the file header (version, minimum, maximum, count) and of one stop record.
constexpr size_t kBytesCabecera = 4 + 8 + 8 + 4;
constexpr size_t kBytesParada = 4 + 1 + 8 + 8;
// The configured file's name when no settings are registered.
constexpr const char* kFicheroConfigDefecto = "default.hipcolrs";

std::atomic<TColorVariableParams::TLectorNombreConfig> g_lector_nombre{nullptr};

TColorVariableParams::TColorDeg Parada(int r, int g, int b, double v, bool fijo) {
    TColorVariableParams::TColorDeg d;
    d.color = TColorIG(r, g, b);
    d.valor_fijo = v;
    d.valor_calculado = v;
    d.fijo = fijo;
    return d;
}

using TParadas = std::vector<TColorVariableParams::TColorDeg>;

bool Menor(const TColorVariableParams::TColorDeg& a, const TColorVariableParams::TColorDeg& b) {
    return a.Clave() < b.Clave();
}
bool Igual(const TColorVariableParams::TColorDeg& a, const TColorVariableParams::TColorDeg& b) {
    return a.Clave() == b.Clave();
}

// The place of a new stop among sorted stops: a binary search whose first pass tests both ends, so
// that a stop equal to the last one goes before it (ramp files and presets rely on this order).
size_t PosicionOrdenada(const TParadas& s, const TColorVariableParams::TColorDeg& x) {
    if (s.empty()) return 0;
    size_t lo = 0, hi = s.size() - 1;
    bool primera = true;
    while (lo < hi) {
        if (hi - lo < 2 || primera) {
            if (Menor(x, s[lo]) || Igual(x, s[lo])) return lo;
            if (Menor(s[hi], x)) return hi + 1;
            if (Igual(x, s[hi]) || hi - lo < 2) return hi;
            primera = false;
        }
        const size_t mid = (lo + hi) / 2;
        if (Menor(s[mid], x))
            lo = mid;
        else if (!Menor(x, s[mid]))
            return mid;
        else
            hi = mid;
    }
    return (Igual(x, s[lo]) || Menor(x, s[lo])) ? lo : lo + 1;
}

void InsertaOrdenada(TParadas& s, const TColorVariableParams::TColorDeg& x) {
    s.insert(s.begin() + std::ptrdiff_t(PosicionOrdenada(s, x)), x);
}

// Hoare's partition sort over lo..hi; equal keys may trade places, which settles the order of two
// fixed stops at one value as the ramp files expect (blue, cyan, yellow, red for SetAzulRojo).
void Ordena(TParadas& s, long lo, long hi) {
    long i = lo;
    while (lo < hi) {
        long j = hi;
        const TColorVariableParams::TColorDeg pivote = s[size_t((lo + hi) / 2)];
        do {
            // Bounded scans: keys that do not order (NaN from a file) must not run them off the ends.
            while (i < hi && Menor(s[size_t(i)], pivote))
                ++i;
            while (j > lo && Menor(pivote, s[size_t(j)]))
                --j;
            if (i > j) break;
            std::swap(s[size_t(i)], s[size_t(j)]);
            ++i;
            --j;
        } while (i <= j);
        Ordena(s, lo, j);
        lo = i;
    }
}

} // namespace

void TColorVariableParams::Preset(const std::vector<TColorDeg>& paradas) {
    std::lock_guard<std::recursive_mutex> l(bloqueo_);
    paradas_.clear();
    for (const TColorDeg& d : paradas)
        InsertaOrdenada(paradas_, d);
    LiberaTablasSinBloqueo();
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

void TColorVariableParams::SetHipsometrico(bool hipsometrico) {
    if (!hipsometrico) {
        SetArcoIris();
        return;
    }
    Preset({Parada(0, 0, 0, -10000.0, true), Parada(0, 0, 119, -5000.0, true), Parada(0, 0, 255, -10.0, true),
            Parada(0, 0, 255, 1.0, true), Parada(0, 255, 0, 1.001, true), Parada(255, 255, 0, 1000.0, true),
            Parada(128, 64, 0, 2000.0, true), Parada(255, 255, 255, 3000.0, true), Parada(0, 255, 255, 4000.0, true)});
}

void TColorVariableParams::SetRango(double a, double b) {
    std::lock_guard<std::recursive_mutex> l(bloqueo_);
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
    Ordena(paradas_, 0, long(n) - 1);
    LiberaTablasSinBloqueo();
}

TColorIG TColorVariableParams::ColorDeValor(double valor) const {
    std::lock_guard<std::recursive_mutex> l(bloqueo_);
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
    std::lock_guard<std::recursive_mutex> l(bloqueo_);
    return int(paradas_.size());
}

std::vector<TColorVariableParams::TColorDeg> TColorVariableParams::Paradas() const {
    std::lock_guard<std::recursive_mutex> l(bloqueo_);
    return paradas_;
}

double TColorVariableParams::Minimo() const {
    std::lock_guard<std::recursive_mutex> l(bloqueo_);
    return minimo_;
}

double TColorVariableParams::Maximo() const {
    std::lock_guard<std::recursive_mutex> l(bloqueo_);
    return maximo_;
}

void TColorVariableParams::Prepara_Tablas() const {
    if (!tablas_.empty() || paradas_.empty()) return;
    tablas_.resize(paradas_.size());
    for (size_t i = 0; i < paradas_.size(); ++i) {
        TTablaParada& t = tablas_[i];
        const TColorIG c = paradas_[i].color;
        t.r = c.Red();
        t.g = c.Green();
        t.b = c.Blue();
        const double clave = paradas_[i].Clave();
        t.clave = std::isfinite(clave) ? int(std::clamp(clave, -2147483648.0, 2147483647.0)) : 0;
        if (i + 1 < paradas_.size()) {
            const double span = paradas_[i + 1].Clave() - clave;
            if (std::fabs(span) >= kSpanMinimoTabla && std::isfinite(span))
                t.factor = int(std::clamp(65536.0 / span, -2147483648.0, 2147483647.0));
        }
    }
}

TColorIG TColorVariableParams::ColorDeValorEntero(int valor) const {
    // A caller that forgot Prepara_Tablas gets the tables built rather than reading none.
    if (tablas_.empty()) Prepara_Tablas();
    const size_t n = tablas_.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const TTablaParada& p = tablas_[i];
        const TTablaParada& q = tablas_[i + 1];
        if (!(p.clave <= valor && valor < q.clave)) continue;
        // Formed in 32-bit words with wrap-around: bits 24..31 are those of the exact products.
        const uint32_t wb = uint32_t(int64_t(valor) - p.clave) * uint32_t(p.factor) * 256u;
        const uint32_t wa = uint32_t(int64_t(q.clave) - valor) * uint32_t(p.factor) * 256u;
        auto mezcla = [wa, wb](int x, int y) {
            return int(((uint32_t(y) * wb + uint32_t(x) * wa) >> (kDesplazamiento + 8)) & 0xFF);
        };
        return TColorIG(mezcla(p.r, q.r), mezcla(p.g, q.g), mezcla(p.b, q.b));
    }
    if (n < 2) return TColorIG(0u);
    return double(valor) < paradas_.front().Clave() ? paradas_.front().color : paradas_.back().color;
}

void TColorVariableParams::Libera_Tablas() const {
    tablas_.clear();
    cambios_.fetch_add(1, std::memory_order_relaxed);
}

void TColorVariableParams::LiberaTablasSinBloqueo() const {
    tablas_.clear();
    cambios_.fetch_add(1, std::memory_order_relaxed);
}

bool TColorVariableParams::Guarda(const TStringNomFitx& fichero) const {
    std::vector<uint8_t> bytes;
    {
        std::lock_guard<std::recursive_mutex> l(bloqueo_);
        bytes.resize(kBytesCabecera + kBytesParada * paradas_.size());
        uint8_t* p = bytes.data();
        auto pon32 = [&p](uint32_t v) {
            StoreLE32(p, v);
            p += 4;
        };
        auto ponDoble = [&pon32](double d) {
            uint64_t u;
            std::memcpy(&u, &d, sizeof u);
            pon32(uint32_t(u));
            pon32(uint32_t(u >> 32));
        };
        pon32(uint32_t(kVersionFichero));
        ponDoble(minimo_);
        ponDoble(maximo_);
        pon32(uint32_t(paradas_.size()));
        for (const TColorDeg& d : paradas_) {
            pon32(d.color.col & 0x00FFFFFFu);
            *p++ = d.fijo ? 1 : 0;
            ponDoble(d.valor_fijo);
            ponDoble(d.valor_calculado);
        }
    }
    // Written beside and renamed over the old file when closed, so a failed write keeps the old ramp.
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal)) return false;
    if (!f.GuardaBytes(bytes.data(), int32_t(bytes.size()))) {
        f.CierraEx(false);
        return false;
    }
    return f.CierraEx(true);
}

bool TColorVariableParams::Lee(const TStringNomFitx& fichero, DString& error) {
    std::lock_guard<std::recursive_mutex> l(bloqueo_);
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kBinario)) {
        error = DString("Error opening ") + fichero.nom_fitx_ext();
        return false;
    }
    const int64_t largo = f.FileSize64();
    // A ramp file is a header and its stops; anything longer than the largest count can hold is not one.
    if (largo < 4 || largo > int64_t(kBytesCabecera + kBytesParada * 65536)) {
        error += DString("Version error in ") + fichero.c_str();
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(largo));
    if (!f.LeeBytes(bytes.data(), int32_t(largo))) {
        error += DString("Error opening ") + fichero.nom_fitx_ext();
        return false;
    }
    ByteCursor c(bytes.data(), bytes.size());
    if (c.I32() != kVersionFichero) {
        error += DString("Version error in ") + fichero.c_str();
        return false;
    }
    const double minimo = c.F64();
    const double maximo = c.F64();
    const int32_t cuenta = c.I32();
    // The count must match the stops really there.
    if (!c.Ok() || cuenta < 0 || size_t(cuenta) > c.Remaining() / kBytesParada) {
        error += DString("Wrong stop count in ") + fichero.c_str();
        return false;
    }
    // A range or stop that is not a finite number has no place on the ramp: the colour between stops is
    // a fraction of their span.
    if (!std::isfinite(minimo) || !std::isfinite(maximo)) {
        error += DString("Wrong stop value in ") + fichero.c_str();
        return false;
    }
    TParadas nuevas;
    nuevas.reserve(size_t(cuenta));
    for (int32_t i = 0; i < cuenta; ++i) {
        TColorDeg d;
        d.color = TColorIG(c.U32() & 0x00FFFFFFu);
        d.fijo = c.U8() != 0;
        d.valor_fijo = c.F64();
        d.valor_calculado = c.F64();
        if (!std::isfinite(d.valor_fijo) || !std::isfinite(d.valor_calculado)) {
            error += DString("Wrong stop value in ") + fichero.c_str();
            return false;
        }
        InsertaOrdenada(nuevas, d);
    }
    // Read whole before anything changes: a bad file leaves the user's ramp as it was.
    paradas_.swap(nuevas);
    minimo_ = minimo;
    maximo_ = maximo;
    LiberaTablasSinBloqueo();
    return true;
}

void TColorVariableParams::SetLectorNombreConfig(TLectorNombreConfig lector) {
    g_lector_nombre.store(lector);
}

TColorVariableParams::TLectorNombreConfig TColorVariableParams::LectorNombreConfig() {
    return g_lector_nombre.load();
}

TStringNomFitx TColorVariableParams::ConfigFile() {
    const TLectorNombreConfig lector = g_lector_nombre.load();
    DString nombre = lector ? lector() : DString(kFicheroConfigDefecto);
    if (nombre.IsEmpty()) nombre = kFicheroConfigDefecto;
    TStringNomFitx f(nombre.c_str());
    if (!f.Path_Absoluto()) TCarpetasConocidas::Set_Path_AppData(f);
    return f;
}

bool TColorVariableParams::Carga_Config() {
    DString error;
    if (Lee(ConfigFile(), error)) return true;
    SetDefault();
    return false;
}

void TColorVariableHipsometrico::SetDefault() {
    SetHipsometrico(true);
    SetRango(0.0, 4000.0);
}

bool TColorVariableHipsometrico::Guarda_Config() {
    {
        std::lock_guard<std::recursive_mutex> l(Bloqueo());
        Libera_Tablas();
    }
    return Guarda(ConfigFile());
}

TColorVariableHipsometrico& ColoresHipsometricos() {
    static TColorVariableHipsometrico rampa;
    return rampa;
}
