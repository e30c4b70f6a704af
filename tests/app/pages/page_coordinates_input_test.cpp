// The coordinate keypad: the forms it recognises and the fields it sets up, typing and stepping between
// fields in both writing directions, the checks after every edit, and what it answers; its composed texts
// read by GeographicLib (tests/data/coordinates, made by make_fixture.sh) as the angle of their fields.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "app/elements/combo_box.h"
#include "app/elements/keyboard_box.h"
#include "app/elements/text_box.h"
#include "app/pages/dialogs/page_coordinates_input.h"
#include "dialog_fixture.h"

namespace {

using namespace dialogtest;

// Opens the keypad on a text and reads its state by field index: txtValue[0] is the single field
// of format 4, and txtValue[1] holds the degrees in the other formats.
class Coordinates : public Dialogs {
protected:
    TPageCoordinatesInputBox* Abre(const std::string& value) {
        // This Abre hides the base class's template of the same name, hence the qualified call.
        // The "load" command is sent by hand, and a null page is passed on for the caller's
        // assertion to catch.
        auto* p = Dialogs::Abre<TPageCoordinatesInputBox>("TPageCoordinatesInputBox", {std::string("Latitude"), value});
        if (p) Envia(p, "load");
        return p;
    }
    static std::string V(TPageCoordinatesInputBox* p, int i) { return p->txtValue[i]->value.c_str(); }
    // Returns -1 when the focus is on something other than the five value fields.
    static int Foco(TPageCoordinatesInputBox* p) {
        for (int i = 0; i < 5; ++i)
            if (p->focused == p->txtValue[i]) return i;
        return -1;
    }
    // The degree sign as the page itself writes it, taken from its translation, so that expected
    // results do not depend on which text the translation gives.
    static std::string Grado(TPageCoordinatesInputBox* p) { return Traduce(*p, "{E97}").c_str(); }
};

// The hemisphere and degreesWidth are compared only for formats below 4; in the format 4 cases
// they are mere fillers.
struct CasoForma {
    const char* value;
    int format;
    std::vector<std::string> fields; // txtValue0 .. txtValue4 as shown (hidden ones not compared: "*")
    const char* hemisphere;
    int degreesWidth;
};

TEST_F(Coordinates, EachFormOpensWithItsFieldsFilledAndPadded) {
    // Degrees take three digits for E and W and two for N and S, so "2" E becomes "002". Whole
    // parts are padded on the left and fractions on the right: "5.2" gives "05" and "200". The
    // degree sign is tried as the single byte BA and as UTF-8. Literals are split after \xBA where
    // a digit follows, since a hex escape would swallow that digit.
    const CasoForma casos[] = {
        {"41\xBA"
         "23.241' N",
         1,
         {"*", "41", "23", "241", "*"},
         "N",
         2},
        {"41\xC2\xBA"
         "23.241' N",
         1,
         {"*", "41", "23", "241", "*"},
         "N",
         2},
        {"2\xC2\xBA"
         "5.2' E",
         1,
         {"*", "002", "05", "200", "*"},
         "E",
         3},
        {"41.5\xBA N", 0, {"*", "41", "5000000", "*", "*"}, "N", 2},
        {"41\xBA 23' 14.5\" S", 2, {"*", "41", "23", "14", "5"}, "S", 2},
        {"41\xC2\xBA 23' 14.5'' S", 2, {"*", "41", "23", "14", "5"}, "S", 2},
        {"45.1234567gr W", 3, {"*", "045", "1234567", "*", "*"}, "W", 3},
        {"", 4, {"0000000", "*", "*", "*", "*"}, "", 0},
        {"-123", 4, {"-000123", "*", "*", "*", "*"}, "", 0},
        {"4512345.6", 4, {"4512345", "*", "*", "*", "*"}, "", 0},
    };
    for (const CasoForma& c : casos) {
        TPageCoordinatesInputBox* p = Abre(c.value);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->format, c.format) << c.value;
        for (int i = 0; i < 5; ++i) {
            if (c.fields[size_t(i)] != "*") {
                EXPECT_EQ(V(p, i), c.fields[size_t(i)]) << c.value << " field " << i;
            }
        }
        // Format 4 has no hemisphere and starts in field 0; the other formats start in the
        // degrees.
        if (c.format < 4) {
            EXPECT_STREQ(p->cbbDirection->value.c_str(), c.hemisphere) << c.value;
            EXPECT_EQ(p->txtValue[1]->maxLength, c.degreesWidth) << c.value;
            EXPECT_EQ(Foco(p), 1) << c.value;
        } else {
            EXPECT_EQ(Foco(p), 0) << c.value;
            EXPECT_FALSE(p->cbbDirection->visible);
        }
        EXPECT_TRUE(p->errorText.IsEmpty()) << c.value << ": " << p->errorText.c_str();
        // Close only marks the page; CloseMarkedPages then takes it away, so the next case starts
        // without it.
        p->Close(0);
        engine->CloseMarkedPages(false);
    }
}

TEST_F(Coordinates, TheComposedTextsReadByGeographicLibAreTheAngleOfTheFields) {
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/coordinates/geoconvert.tsv");
    ASSERT_TRUE(f);
    std::string linea;
    int casos = 0;
    while (std::getline(f, linea)) {
        // Each line of the file holds the text, a tab and the signed angle in decimal degrees.
        const size_t tab = linea.find('\t');
        ASSERT_NE(tab, std::string::npos);
        const std::string texto = linea.substr(0, tab);
        const double grados = std::stod(linea.substr(tab + 1));
        TPageCoordinatesInputBox* p = Abre(texto);
        // The page's own text comes back as it went in.
        std::string resultado = p->resultText.c_str();
        const std::string g = Grado(p);
        // The page's degree sign is turned into the UTF-8 one of the data file, so both texts can
        // be compared byte by byte.
        if (g != "\xC2\xBA") resultado.replace(resultado.find(g), g.size(), "\xC2\xBA");
        EXPECT_EQ(resultado, texto);
        const double d = std::atof(V(p, 1).c_str());
        double angulo = 0;
        if (p->format == 0) angulo = d + std::atof(("0." + V(p, 2)).c_str());
        // The fraction field holds digits only, so the point is put back before converting: 41,
        // "23" and "241" give 41 + 23.241 / 60 = 41.38735. South and west then turn the sign.
        if (p->format == 1) angulo = d + std::atof((V(p, 2) + "." + V(p, 3)).c_str()) / 60.0;
        if (p->format == 2)
            angulo = d + std::atof(V(p, 2).c_str()) / 60.0 + std::atof((V(p, 3) + "." + V(p, 4)).c_str()) / 3600.0;
        const std::string h = p->cbbDirection->value.c_str();
        if (h == "S" || h == "W") angulo = -angulo;
        EXPECT_NEAR(angulo, grados, 1e-9) << texto;
        p->Close(0);
        engine->CloseMarkedPages(false);
        ++casos;
    }
    // The fixed count keeps an empty or shortened data file from passing without a check.
    EXPECT_EQ(casos, 8);
}

TEST_F(Coordinates, ADigitAtTheEndOfAFieldMovesToTheNextOne) {
    TPageCoordinatesInputBox* p = Abre("41\xBA"
                                       "23.241' N");
    // With the caret on the second digit of "41", key55 (the character 7) overwrites the 1. That
    // was the field's last position, so the focus moves on to the minutes at caret 0.
    p->txtValue[1]->caret = 1;
    Envia(p, "key55");
    EXPECT_EQ(V(p, 1), "47");
    EXPECT_EQ(Foco(p), 2);
    EXPECT_EQ(p->txtValue[2]->caret, 0);
    Envia(p, "key57");
    Envia(p, "key57");
    EXPECT_EQ(V(p, 2), "99");
    EXPECT_EQ(Foco(p), 3);
    EXPECT_STREQ(p->errorText.c_str(), "error in minutes");
    EXPECT_FALSE(p->btnOk->enabled);
    // Key names that are no character type nothing.
    for (const char* malo : {"key", "key-1", "key1114112", "keyx", "key99999999999999999999"})
        Envia(p, malo);
    EXPECT_EQ(V(p, 3), "241");
}

TEST_F(Coordinates, ChecksRunAfterEveryEditAndTheLastFailureShows) {
    TPageCoordinatesInputBox* p = Abre("41\xBA"
                                       "60.000' N");
    EXPECT_STREQ(p->errorText.c_str(), "error in minutes");
    EXPECT_FALSE(p->btnOk->enabled);
    EXPECT_TRUE(p->lblError->visible);
    // Changing the direction runs the checks and composes the text again: the result ends in S
    // although the minutes are still wrong.
    p->cbbDirection->SetSelectedIndex(1);
    Envia(p, "directionChanged");
    EXPECT_STREQ(p->errorText.c_str(), "error in minutes");
    EXPECT_EQ(p->resultText.c_str(), "41" + Grado(p) + " 60.000' S");
    // An "ok" that still arrives shows the message and the page stays.
    Envia(p, "ok");
    EXPECT_FALSE(p->closing);
    EXPECT_NE(dynamic_cast<TPageMessageBox*>(engine->TopPage()), nullptr);
    engine->TopPage()->Close(0);
    engine->CloseMarkedPages(false);

    // Both the minutes (60) and the latitude (95) are out of range; the message shown is that of
    // the latitude, the later check.
    p = Abre("95\xBA"
             "60.000' N");
    EXPECT_STREQ(p->errorText.c_str(), "error in coordinates (latitud)");
    p = Abre("181\xBA 10' 10.0\" E");
    EXPECT_STREQ(p->errorText.c_str(), "error in coordinates (longitud)");
    p = Abre("10\xBA 10' 61.0\" E");
    EXPECT_STREQ(p->errorText.c_str(), "error in seconds");
    p = Abre("10\xBA 10' 10.0\" E");
    EXPECT_TRUE(p->errorText.IsEmpty());
    EXPECT_FALSE(p->lblError->visible);
    Envia(p, "ok");
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(p->result, 1);
    // The result is composed anew from the padded fields: 10 becomes 010 for E, and the seconds
    // end in two apostrophes where the input had a double quote.
    EXPECT_EQ(std::string(p->GetAttribute("resultText").c_str()), "010" + Grado(p) + " 10' 10.0'' E");
}

TEST_F(Coordinates, BackInAnEmptyFieldMovesToThePreviousOneWithoutDeleting) {
    TPageCoordinatesInputBox* p = Abre("41\xBA"
                                       "23.241' N");
    // Emptied through the value, not by keys, so the single "back" is the only edit and the
    // minutes must keep both digits.
    p->txtValue[3]->value = "";
    p->SetFocus(p->txtValue[3], true);
    Envia(p, "back");
    EXPECT_EQ(Foco(p), 2);
    EXPECT_EQ(V(p, 2), "23");
    EXPECT_EQ(V(p, 1), "41");
}

TEST_F(Coordinates, SteppingFollowsTheWritingDirection) {
    for (const bool rtl : {false, true}) {
        engine->skin.rtl = rtl ? 1 : 0;
        TPageCoordinatesInputBox* p = Abre("41\xBA 23' 14.5\" N");
        // In a two-digit field, reading starts at caret 0 and ends at 1 from left to right, and
        // the other way round from right to left. The commands "right" and "left" mean forward and
        // back in reading order in both cases.
        const int inicio = rtl ? 1 : 0, final = rtl ? 0 : 1;
        p->SetFocus(p->txtValue[1], true);
        p->txtValue[1]->caret = inicio;
        Envia(p, "refreshButtons");
        EXPECT_FALSE(p->kbbKeyboardBox->leftKey->enabled) << rtl;
        Envia(p, "right");
        EXPECT_EQ(p->txtValue[1]->caret, final) << rtl;
        EXPECT_TRUE(p->kbbKeyboardBox->leftKey->enabled) << rtl;
        Envia(p, "right");
        EXPECT_EQ(Foco(p), 2) << rtl;
        EXPECT_EQ(p->txtValue[2]->caret, inicio) << rtl;
        Envia(p, "left");
        EXPECT_EQ(Foco(p), 1) << rtl;
        EXPECT_EQ(p->txtValue[1]->caret, final) << rtl;
        // The last field's end stops "right".
        p->SetFocus(p->txtValue[4], true);
        // The last field holds the single digit 5, so caret 0 is both its start and its end,
        // whichever the direction.
        p->txtValue[4]->caret = 0;
        Envia(p, "refreshButtons");
        EXPECT_FALSE(p->kbbKeyboardBox->rightKey->enabled) << rtl;
        Envia(p, "right");
        EXPECT_EQ(Foco(p), 4) << rtl;
        p->Close(0);
        engine->CloseMarkedPages(false);
    }
    engine->skin.rtl = 0;
}

TEST_F(Coordinates, TheLeftArrowKeyGoesToThePreviousFieldsLastPosition) {
    TPageCoordinatesInputBox* p = Abre("41\xBA"
                                       "23.241' N");
    p->SetFocus(p->txtValue[3], true);
    bool handled = false, suppressed = false;
    // 0x25 is the Windows virtual key code of the left arrow. Caret 1 is the last position in
    // "23".
    p->OnKeyDown(0x25, handled, suppressed);
    EXPECT_TRUE(handled);
    EXPECT_EQ(Foco(p), 2);
    EXPECT_EQ(p->txtValue[2]->caret, 1);
}

TEST_F(Coordinates, OddTextsOpenWithoutFailing) {
    const std::string largo(10000, '9');
    for (const std::string& t : {std::string(""), std::string("\xBA"), std::string("'''\""), largo,
                                 std::string("\xC2\xBA\xC2\xBA N S E W gr"), std::string("..''@@\"\"")}) {
        TPageCoordinatesInputBox* p = Abre(t);
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 5; ++i) {
            // A typed or parsed value may not outgrow its field, even from 10000 nines; fields
            // without a positive maxLength are not measured. The commands that follow must simply
            // not fail on whatever was filled in.
            if (p->txtValue[i]->maxLength > 0) {
                EXPECT_LE(int(V(p, i).size()), p->txtValue[i]->maxLength);
            }
        }
        Envia(p, "back");
        Envia(p, "key49");
        Envia(p, "cancel");
        engine->CloseMarkedPages(false);
    }
}

} // namespace
