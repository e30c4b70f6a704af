// Damaged settings files: binary bytes, very long lines, lines without "=", numbers that are not numbers,
// cut enciphered texts and short port records give defaults, keep every other key and crash nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "settings/config.h"
#include "settings_home.h"

namespace {

using settings_test::IniValue;
using test_support::Slurp;
using test_support::Spit;

// Writes a damaged gps.ini, loads it through the settings classes, checks the values that come
// out, then saves and reads the file text again. Loading must turn each unreadable value into a
// usable one, and saving must not lose lines the settings do not understand. A value is changed
// before each Flush so that there is something to store, and the saved text then shows both the
// change and its untouched neighbours.
class BadInput : public settings_test::SettingsHome {};

TEST_F(BadInput, DamagedLinesGiveDefaultsAndEveryOtherKeyStays) {
    std::string binario;
    // Runs through the byte values from 1 up. Line ends and "[" become blanks, so the run stays on
    // one line and opens no section; zero has its own test below.
    for (int i = 1; i < 256; ++i)
        binario += static_cast<char>(i == '\r' || i == '\n' || i == '[' ? ' ' : i);
    // Sound keys stand between the damaged ones, so a value that upset the reader would also spoil
    // a neighbour that is checked. The zone number alone has 1048576 digits.
    const std::string file =
        std::string("[Coordenadas]\r\nSistema=abc\r\nSistema_Guardar=0\r\n") + "no equals sign here\r\n" + binario +
        "\r\n" + "Default_UTM_Zone=" + std::string(1 << 20, '7') + "\r\n" + "Modo_Grados_Min_Seg=1\r\n" +
        "[Vistas]\r\nMax_Zoom_In=1e999\r\nMax_Zoom_Out=nan\r\nWheel_Scale=\r\n" +
        "Brightness=0x1F\r\nFriction_Inertial_Panning=--5\r\n" +
        "[General]\r\nMySarvikPass=0123456789ABCDEF0123456789AB\r\n" +
        "[Mapa]\r\nLastTime_Scan_forMaps=99-xyz-99999999999 99999999999:1\r\n" +
        "Scan_forMaps_Interval=99999999999999999999999:99999999999999999:9\r\n" + "[Balizas]\r\nFuente=\"" +
        std::string(500, 'f') + "\" 1 2\r\n" +
        "[Colores]\r\nPenLineToWptOut=zz,,,\r\nBasic__Colors=" + std::string(4000, 'F') +
        ",,x\r\n[Com]\r\ntotal_puertos=3\r\nconfig0=1,2\r\nconfig1=,,,,,,,,,,,,,,,,,\r\n" +
        "config2=1,-7,99999999999,-9999999999,0,0,0,1e999,\"unclosed,1\r\n" + "[Other]\r\nmine=kept\r\n";
    Spit(Home("gps.ini"), file);
    auto c = std::make_unique<TConfig>();
    c->Init();
    EXPECT_EQ(static_cast<int>(c->Sistema), 0); // "abc" reads as 0
    EXPECT_EQ(static_cast<int>(c->Sistema_Guardar), 0);
    EXPECT_EQ(static_cast<int>(c->Modo_Grados_Min_Seg), 1);
    (void)static_cast<int>(c->Default_UTM_Zone);
    // 1e999 is beyond the range of a double; the test asks only for a finite result, not a certain
    // one.
    EXPECT_TRUE(std::isfinite(static_cast<float>(c->Max_Zoom_In)));
    EXPECT_EQ(static_cast<float>(c->Max_Zoom_Out), 0.0f);
    // Hexadecimal is accepted: 0x1F is 31.
    EXPECT_EQ(static_cast<int>(c->Brightness), 31);
    EXPECT_EQ(static_cast<int>(c->Friction_Inertial_Panning), 0);
    EXPECT_STREQ(c->MySarvikPass.c_str(), "");
    (void)c->LastTime_Scan_forMaps.As_TTemps();
    (void)static_cast<TDifTemps>(c->Scan_forMaps_Interval);
    EXPECT_EQ(c->Fuente_Balizas.f().lfHeight, 1);
    EXPECT_EQ(c->PenLineToWptOut.Copia().width, 1);
    TConfigPuerto* p = c->GetComPort(0);
    // The port would be 2 had the two pieces of "1,2" been used.
    EXPECT_EQ(p->puerto, 0); // the short record is not loaded
    EXPECT_STREQ(p->nombre_protocolo.c_str(), "NMEA");
    DString d;
    for (int n = 0; n < 3; ++n)
        c->GetComPort(n)->Description(d);
    c->Sistema = 1;
    ASSERT_TRUE(c->Flush());
    const std::string saved = Slurp(Home("gps.ini"));
    EXPECT_EQ(IniValue(saved, "Other", "mine"), "kept");
    EXPECT_EQ(IniValue(saved, "Coordenadas", "Modo_Grados_Min_Seg"), "1");
    EXPECT_EQ(IniValue(saved, "Coordenadas", "Sistema"), "1");
    EXPECT_NE(saved.find("no equals sign here"), std::string::npos);
    // Part of the binary run, from "0" to "Z"; it ends there because the next character, "[", was
    // blanked.
    EXPECT_NE(saved.find("0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
}

TEST_F(BadInput, AZeroByteLosesNoKey) {
    // The length is given because the text would otherwise end at the zero byte: 5+5+7+5+5 makes
    // 27.
    Spit(Home("gps.ini"), std::string("[A]\r\nx=1\r\ny=a\0b\r\n[B]\r\nz=2\r\n", 27));
    auto c = std::make_unique<TConfiguracion>("gps.ini", 0);
    // Bound to the configuration before Init, which fills it; the default 0 differs from the
    // stored 2, so a lost key would show.
    TintConfig z(true, "B", "z", c.get(), 0);
    c->Init();
    EXPECT_EQ(z.GetValor(), 2);
    c->WritePrivateProfileString2("A", "x", "3");
    ASSERT_TRUE(c->Flush());
    const std::string saved = Slurp(Home("gps.ini"));
    EXPECT_EQ(IniValue(saved, "B", "z"), "2");
    EXPECT_EQ(IniValue(saved, "A", "x"), "3");
}

} // namespace
