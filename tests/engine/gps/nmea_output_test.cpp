// NMEA output sentences: the frame and checksum, names made safe as fields, minutes that round up to a
// whole degree, and routes split within the standard's length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gps/nmea_output.h"

namespace {

TEST(NmeaOutput, FrameCarriesTheXorOfTheBody) {
    // The checksum of this GGA body is 0x47 (the example every receiver manual gives).
    EXPECT_EQ(Sentencia_NMEA("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
              "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    EXPECT_EQ(Sentencia_NMEA(""), "$*00\r\n");
}

TEST(NmeaOutput, NamesLoseWhatWouldBreakTheSentence) {
    struct Caso {
        const char* nombre;
        const char* campo;
    } casos[] = {
        {"Refugio", "Refugio"},
        {"a,b*c$d!e\\f^g~h", "abcdefgh"},
        {"Twelve chars", "Twelve cha"},
        {"\r\nX\x01\xC3\xA9", "X"},
        {"", "P9"},
        {nullptr, "P9"},
        {",,,", "P9"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Campo_Nombre_NMEA(c.nombre, "P9"), c.campo) << (c.nombre ? c.nombre : "null");
}

TEST(NmeaOutput, WaypointMinutesThatRoundToSixtyCarryIntoTheDegree) {
    TPuntoCoord p;
    p.De_Doubles(-0.99999999, 9.99999999);
    const std::string s = Sentencia_WPL(p, "X");
    EXPECT_EQ(s.substr(0, s.find('*')), "$GPWPL,1000.0000,N,00100.0000,W,X");
}

TEST(NmeaOutput, LongRoutesAreSplitWithinTheStandardLength) {
    std::vector<std::string> nombres;
    for (int i = 0; i < 40; ++i)
        nombres.push_back("WPT" + std::to_string(i));
    const std::vector<std::string> s = Sentencias_RTE("R1", nombres);
    ASSERT_GT(s.size(), 1u);
    std::string juntos;
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_LE(s[i].size(), kLongitudMaximaNMEA) << s[i];
        const std::string cabeza = "$GPRTE," + std::to_string(s.size()) + "," + std::to_string(i + 1) + ",c,R1,";
        ASSERT_EQ(s[i].rfind(cabeza, 0), 0u) << s[i];
        juntos += s[i].substr(cabeza.size(), s[i].find('*') - cabeza.size()) + ",";
    }
    std::string esperado;
    for (const std::string& n : nombres)
        esperado += n + ",";
    EXPECT_EQ(juntos, esperado);
    EXPECT_EQ(Sentencias_RTE("R1", {}), std::vector<std::string>{Sentencia_NMEA("GPRTE,1,1,c,R1")});
}

} // namespace
