// The guidance content the program ships (tools/guidance): every manoeuvre icon in the day and night
// navigation packs, every lane icon, and every voice word in the English and Spanish voice packs.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/vectors.h"
#include "base/zip_utils.h"
#include "routing/guidance/manoeuvres.h"
#include "routing/guidance/signposts.h"
#include "test_support/temp_folder.h"

namespace {

const std::string kSimbolos = std::string(ORVAN_DATA_DIR) + "/symbols/";

std::set<std::string> Miembros(const std::string& zip) {
    VectorS<DString> nombres;
    EXPECT_TRUE(Lista_Zip(zip.c_str(), nombres)) << zip;
    std::set<std::string> s;
    for (int i = 0; i < nombres.Count(); ++i)
        s.insert(nombres[i]->c_str());
    return s;
}

TEST(GuidanceContent, NavigationPacksHoldEveryManoeuvreIcon) {
    for (const char* pack : {"navigation.zip", "navigation_night.zip"}) {
        const std::set<std::string> m = Miembros(kSimbolos + pack);
        for (int codigo = 0; codigo < 2100; ++codigo) {
            if (const char* icono = IconoManiobra(codigo)) {
                EXPECT_TRUE(m.count(std::string(icono) + ".png")) << pack << " " << icono;
            }
        }
    }
}

TEST(GuidanceContent, LanePackHoldsEveryLetterBothWays) {
    const std::set<std::string> m = Miembros(kSimbolos + TSignPostPaint::kPackCarriles);
    for (char c = 'a'; c <= 'z'; ++c) {
        EXPECT_TRUE(m.count(TSignPostPaint::NombreIconoCarril(c))) << c;
        EXPECT_TRUE(m.count(TSignPostPaint::NombreIconoCarril(char(c - 'a' + 'A')))) << c;
    }
}

class GuidanceVoices : public test_support::TempFolderTest {};

TEST_F(GuidanceVoices, VoicePacksHoldEveryWordSomeAsOgg) {
    std::set<std::string> palabras;
    for (int codigo = 0; codigo < 2100; ++codigo) {
        const DString p = PalabraManiobra(codigo);
        if (p.strlen() > 0) palabras.insert(p.c_str());
    }
    for (const char* w : {"rbcross", "takethe", "after", "100", "200", "300", "400", "500", "600", "700", "800", "80",
                          "50", "meters", "1Km", "3Km", "splimit"})
        palabras.insert(w);
    for (const char* pack : {"en1", "es1"}) {
        const std::string carpeta = P(pack);
        ASSERT_TRUE(ExtraeTar((std::string(ORVAN_DATA_DIR) + "/symbols/sounds/store/" + pack + ".tar").c_str(),
                              carpeta.c_str()))
            << pack;
        int oggs = 0;
        for (const std::string& w : palabras) {
            const bool wav = test_support::Exists(carpeta + "/" + w + ".wav");
            const bool ogg = test_support::Exists(carpeta + "/" + w + ".ogg");
            EXPECT_TRUE(wav || ogg) << pack << " " << w;
            oggs += ogg;
        }
        EXPECT_GT(oggs, 0) << pack;
    }
}

} // namespace
