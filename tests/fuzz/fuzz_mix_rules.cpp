// Feeds the map combination rules a "MixMapRules.xml": the rules load, are refused or are left for the
// next application; every kept rule has two valid sides; applying them to no maps changes nothing.
#include <string_view>

#include "fuzz_support.h"
#include "vectormaps/map_mix_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TReglasMezclaMapas reglas;
    reglas.fichero =
        fuzz::WriteFile("MixMapRules.xml", std::string_view(reinterpret_cast<const char*>(data), size)).c_str();
    reglas.Aplica({});
    FUZZ_CHECK(reglas.estado >= 0 && reglas.estado <= 2, "an unknown state");
    for (const auto& r : reglas.reglas)
        FUZZ_CHECK(r->lados[0].Valido() && r->lados[1].Valido(), "a rule with an invalid side was kept");
    return 0;
}
