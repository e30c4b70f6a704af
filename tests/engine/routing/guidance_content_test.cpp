// The guidance content the program ships (tools/guidance): every manoeuvre icon in the day and night
// navigation packs, every lane code character's icon, and every voice word in the English and Spanish voice packs.
#include <gtest/gtest.h>

#include <map>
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

// Every character a lane code may hold has its icon (one missing icon stops the lane row's icons for the
// program's run), sized as the lane row lays its cells out: letters 32 x 32, the marks 4 x 32.
TEST(GuidanceContent, LanePackHoldsAnIconForEveryLaneCodeCharacter) {
    struct Tamanos {
        std::map<std::string, std::pair<uint32_t, uint32_t>> png;
        static void Anota(void* c, const char*, const char* nombre, int32_t tam, const uint8_t* b) {
            // A PNG's width and height: big-endian words 16 and 20 of its header.
            auto be = [b](int i) {
                return uint32_t(b[i]) << 24 | uint32_t(b[i + 1]) << 16 | uint32_t(b[i + 2]) << 8 | b[i + 3];
            };
            if (tam >= 24) static_cast<Tamanos*>(c)->png[nombre] = {be(16), be(20)};
        }
    } t;
    ASSERT_GT(Recorre_Zip(TStringNomFitx((kSimbolos + TSignPostPaint::kPackCarriles).c_str()), &t, &Tamanos::Anota), 0);
    const std::pair<uint32_t, uint32_t> ancho{32, 32}, estrecho{4, 32};
    for (char c = 'a'; c <= 'z'; ++c) {
        EXPECT_EQ(t.png[TSignPostPaint::NombreIconoCarril(c)], ancho) << c;
        EXPECT_EQ(t.png[TSignPostPaint::NombreIconoCarril(char(c - 'a' + 'A'))], ancho) << c;
    }
    for (char c : std::string("123456789()"))
        EXPECT_EQ(t.png[TSignPostPaint::NombreIconoCarril(c)], estrecho) << c;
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
