// Feeds a command file (".qxml" menu, tool bar, key table or tools list). A file that reads is written
// and read again: the two lists must be equal item by item, submenus included, unless a text holds the
// byte 0xFF, which the XML writer replaces.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "model/commands/commands.h"
#include "model/interfaces/system_numbers.h"

namespace {

bool Con0xFF(const DString& t) {
    return std::strchr(t.c_str(), '\xff') != nullptr;
}

bool Escribible(const TVectorComandas& l) {
    for (int i = 0; i < l.Count(); ++i) {
        const TItemComanda& it = l[i];
        for (const DString* t : {&it.name, &it.param, &it.icon, &it.view})
            if (Con0xFF(*t)) return false;
        if (it.submenu && !Escribible(*it.submenu)) return false;
    }
    return true;
}

bool Iguales(const TVectorComandas& a, const TVectorComandas& b) {
    int j = 0;
    for (int i = 0; i < a.Count(); ++i) {
        const TItemComanda& x = a[i];
        if (x.command == COMANDA_DEBUG) continue; // never written
        if (j >= b.Count()) return false;
        const TItemComanda& y = b[j++];
        if (x.command != y.command || x.shortcut != y.shortcut || std::strcmp(x.name.c_str(), y.name.c_str()) != 0 ||
            std::strcmp(x.param.c_str(), y.param.c_str()) != 0 || std::strcmp(x.icon.c_str(), y.icon.c_str()) != 0 ||
            std::strcmp(x.view.c_str(), y.view.c_str()) != 0 || x.EsSubmenu() != y.EsSubmenu())
            return false;
        if (x.submenu && !Iguales(*x.submenu, *y.submenu)) return false;
    }
    return j == b.Count();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string f = fuzz::WriteFile("in.qxml", std::string_view(reinterpret_cast<const char*>(data), size));
    TVectorComandas a("SvMenuMAIN.qxml", TVectorComandas::kVersionado);
    DString error;
    if (!a.Lee(TStringNomFitx(f.c_str()), error) || !Escribible(a)) return 0;
    const std::string g = fuzz::Path("out.qxml");
    FUZZ_CHECK(a.Guarda(TStringNomFitx(g.c_str())), g);
    TVectorComandas b("SvMenuMAIN.qxml", TVectorComandas::kVersionado);
    FUZZ_CHECK(b.Lee(TStringNomFitx(g.c_str()), error), error.c_str());
    FUZZ_CHECK(Iguales(a, b), "the list read back differs");
    return 0;
}
