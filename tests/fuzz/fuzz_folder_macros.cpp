// Feeds the folder macros of the settings table: the input's first four lines are the data folders,
// the map folders, the speed-camera folder and the POI folder as a settings file may hold them, the rest
// is a stored file name. Checks that expanding the name either leaves it unchanged (false) or gives an
// absolute path of bounded length from a name without ".." parts, that putting a macro in leaves the name unchanged
// (false) or starts it with a macro of the table, and that a name put into macro form expands back to
// the same file.
#include <string>

#include "base/file_name.h"
#include "base/known_folders.h"
#include "fuzz_support.h"
#include "settings/config.h"

namespace {

constexpr size_t kMaxRuta = 4095;

TConfig& Ajustes() {
    static TConfig* c = [] {
        TCarpetasConocidas::Set_this_Path_Exe((fuzz::Path("program") + "/program.bin").c_str());
        auto* nuevo = new TConfig();
        nuevo->Init();
        return nuevo;
    }();
    return *c;
}

std::string ConBarras(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

bool TienePuntosDobles(const std::string& s) {
    size_t i = 0;
    while (i <= s.size()) {
        size_t j = s.find('/', i);
        if (j == std::string::npos) j = s.size();
        if (s.compare(i, j - i, "..") == 0 && j - i == 2) return true;
        i = j + 1;
    }
    return false;
}

bool EmpiezaPorMacro(const std::string& s) {
    for (const char* m : TConfig::kMacrosCarpeta)
        if (s.rfind(m, 0) == 0) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    TConfig& c = Ajustes();
    c.Data.texto = in.Until('\n').c_str();
    c.Data.Parse(true);
    c.Maps2.texto = in.Until('\n').c_str();
    c.Maps2.Parse(true);
    c.SpeedCams = in.Until('\n').c_str();
    c.POIs = in.Until('\n').c_str();
    // The name as the settings and files hold it: a C text.
    const std::string ruta = in.Rest().c_str();

    {
        TStringNomFitx f(ruta.c_str());
        const std::string antes = f.nom_total();
        if (c.Decodifica_MacrosOrvandal(f)) {
            const std::string s = ConBarras(f.nom_total());
            FUZZ_CHECK(!s.empty() && s[0] == '/', s);
            FUZZ_CHECK(s.size() <= kMaxRuta, s.substr(0, 200));
            // The name may not climb out of the macro's folder (the folder itself is the user's).
            FUZZ_CHECK(!TienePuntosDobles(ConBarras(ruta)), ruta);
        } else {
            FUZZ_CHECK(f.nom_total() == antes, f.nom_total());
        }
    }

    TStringNomFitx f(ruta.c_str());
    const std::string antes = f.nom_total();
    if (!c.EncodeFolderMacros(f)) {
        FUZZ_CHECK(f.nom_total() == antes, f.nom_total());
        return 0;
    }
    const std::string codificada = f.nom_total();
    FUZZ_CHECK(EmpiezaPorMacro(codificada), codificada);

    // The round trip, for names that hold no macro text of their own and no ".." left after simplifying
    // (those are refused on the way back), and not the program folder's data tree, which a name looks up
    // in the data root when the program folder lacks it.
    TStringNomFitx simple(ruta.c_str());
    simple.Simplifica_Path_DirsDoblePuntos();
    const std::string esperado = ConBarras(simple.nom_total());
    if (ruta.find('$') != std::string::npos || TienePuntosDobles(esperado) || esperado.size() > kMaxRuta / 2 ||
        codificada.rfind("$(Orvandal)", 0) == 0)
        return 0;
    FUZZ_CHECK(c.Decodifica_MacrosOrvandal(f), ruta + " -> " + codificada);
    FUZZ_CHECK(ConBarras(f.nom_total()) == esperado, ruta + " -> " + codificada + " -> " + f.nom_total());
    return 0;
}
