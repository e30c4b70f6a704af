// The hook through which the foundation reads its settings, and the built-in defaults that answer
// until the settings table registers itself.
#include "base/base_settings.h"

#include <atomic>

namespace {

// The defaults of the same keys in "gps.ini"; values written are kept in memory only.
class TAjustesBasePorDefecto final : public TAjustesBase {
public:
    constexpr TAjustesBasePorDefecto() = default;

    int TimeZoneID() override { return time_zone_id_.load(std::memory_order_relaxed); }
    void Pon_TimeZoneID(int numero) override { time_zone_id_.store(numero, std::memory_order_relaxed); }
    void Pon_TimeZoneMinutes(int) override {}
    bool TimeZoneAutoSummer() override { return true; }
    int num_temp() override { return num_temp_.load(std::memory_order_relaxed); }
    void Pon_num_temp(int numero) override { num_temp_.store(numero, std::memory_order_relaxed); }
    DString Temporal() override { return DString("."); }
    int num_idioma() override { return -1; }
    DString ActivatedLanguages() override { return DString("111111111111111111111"); }
    int codepage_textos() override { return 65001; }

private:
    std::atomic<int> time_zone_id_{39};
    std::atomic<int> num_temp_{1};
};

constinit TAjustesBasePorDefecto g_por_defecto;
constinit std::atomic<TAjustesBase*> g_ajustes{&g_por_defecto};

} // namespace

TAjustesBase& AjustesBase() {
    return *g_ajustes.load(std::memory_order_acquire);
}

void SetAjustesBase(TAjustesBase* ajustes) {
    g_ajustes.store(ajustes ? ajustes : &g_por_defecto, std::memory_order_release);
}
