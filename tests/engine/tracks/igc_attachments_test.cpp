// Our own L records in IGC flight logs: the track's attachment lines and the run-time field lines, read
// by the IGC reader, and a log carrying them still read by gpsbabel with the same fixes as without them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "model/elements/attachments.h"
#include "model/fields/field_catalogue.h"
#include "test_support/temp_folder.h"
#include "tracks/igc_reader.h"
#include "tracks/tracks.h"
#include "test_support/gpsbabel_output.h"

namespace {

const std::string kLog = std::string(ORVAN_TEST_DATA) + "/exchange/27GLQKF3.igc";
constexpr const char* kClave = "Trk:IgcTestHeart";

// The log with our L records put before its first fix: the attachment lines as the track writer makes
// them (a track-point line too, which belongs to no track) and a field declaration.
std::string ConNuestrasLineas(const std::string& log, bool linea_larga) {
    TContenedor c(nullptr);
    c.Anyade_Fichero("photo.jpg", nullptr, 0);
    TFitxCont* doc = c.Anyade_Fichero("doc/page.html", "Town hall, north side", 11);
    doc->fragmento = "top";
    DString lineas;
    c.Escribe_Lineas_IGC(lineas, false, "");
    lineas << "\r\n";
    TContenedor punto(nullptr);
    punto.Anyade_Fichero("point.jpg", nullptr, 0);
    punto.Escribe_Lineas_IGC(lineas, true, "");
    lineas << "\r\n";
    DString campo;
    Linea_IGC_Campo(RegistraCampo(kClave, "Heart rate", TEnumTipoMagnitudes(0), 0, -1, 1), campo);
    Borra_Campos_Registrados(); // the reader must register it again from the line
    lineas << campo << "\r\n";
    if (linea_larga) lineas << "L" << std::string(100000, 'x').c_str() << "\r\n";
    const size_t b = log.find("\nB");
    return log.substr(0, b + 1) + lineas.c_str() + log.substr(b + 1);
}

TEST(IgcLineas, AttachmentAndFieldLinesAreReadBesideTheFixes) {
    const std::string original = test_support::Slurp(kLog);
    const std::string nuestro = ConNuestrasLineas(original, true);
    EXPECT_EQ(Campo_Por_Nombre(kClave), -1);
    TTrack solo, con;
    DString error;
    ASSERT_TRUE(Lee_IGC_Texto(original.data(), original.size(), solo, error)) << error.c_str();
    ASSERT_TRUE(Lee_IGC_Texto(nuestro.data(), nuestro.size(), con, error)) << error.c_str();
    EXPECT_EQ(con.NumPuntosIntercambio(), solo.NumPuntosIntercambio());
    EXPECT_EQ(solo.GetContenedor(-1), nullptr) << "no container for a log without attachment lines";
    TContenedor* c = con.GetContenedor(-1);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Count(), 2) << "the track-point line is not the track's";
    EXPECT_STREQ((*c)[0]->Nombre().c_str(), "photo.jpg");
    EXPECT_STREQ((*c)[1]->Nombre().c_str(), "doc/page.html");
    EXPECT_STREQ((*c)[1]->fragmento.c_str(), "top");
    EXPECT_STREQ((*c)[1]->texto.c_str(), "Town hall, north side");
    EXPECT_EQ((*c)[1]->tipo, 11);
    EXPECT_NE(Campo_Por_Nombre(kClave), -1) << "the field line registers its field";
    Borra_Campos_Registrados();
}

TEST(IgcLineas, AContainerMadeForALineThatIsNoRecordIsDropped) {
    const std::string log = "HFDTE160722\r\nLXOV     TRX,photo.jpg,0\r\nB1200004612345N01234567EA0123401300\r\n";
    TTrack t;
    DString error;
    ASSERT_TRUE(Lee_IGC_Texto(log.data(), log.size(), t, error)) << error.c_str();
    EXPECT_EQ(t.GetContenedor(-1), nullptr);
}

class IgcGpsbabel : public test_support::TempFolderTest {};

TEST_F(IgcGpsbabel, LogWithOurLinesReadsTheSameFixes) {
    std::string salida;
    if (!test_support::RunCommand("gpsbabel -V 2>&1", salida)) GTEST_SKIP() << "gpsbabel is not installed";
    const std::string original = test_support::Slurp(kLog);
    test_support::Spit(P("plain.igc"), original);
    test_support::Spit(P("ours.igc"), ConNuestrasLineas(original, false));
    Borra_Campos_Registrados();
    std::string sin, con;
    ASSERT_TRUE(test_support::RunCommand("gpsbabel -t -i igc -f '" + P("plain.igc") + "' -o unicsv -F - 2>&1", sin))
        << sin;
    ASSERT_TRUE(test_support::RunCommand("gpsbabel -t -i igc -f '" + P("ours.igc") + "' -o unicsv -F - 2>&1", con))
        << con;
    EXPECT_GT(sin.size(), 1000u);
    EXPECT_EQ(con, sin);
}

} // namespace
