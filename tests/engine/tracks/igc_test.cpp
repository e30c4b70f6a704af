// IGC flight logs: header and extension records into the track's flight data, the fixes with their
// validity and dates, our own L records of the track and of its points, the signature of our files,
// zipped logs, the default names, and real logs read with the same fixes as gpsbabel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/progress_monitor.h"
#include "base/vectors.h"
#include "base/zip_utils.h"
#include "facade/program_log_gps.h"
#include "geodesy/datums.h"
#include "model/fields/field_catalogue.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/fixture_table.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "tracks/igc_reader.h"
#include "tracks/igc_writer.h"
#include "tracks/tracks.h"
#include "test_support/gpsbabel_output.h"

namespace {

using test_support::Spit;

class IgcTest : public test_support::TempFolderTest {
protected:
    void SetUp() override { ASSERT_TRUE(test_support::LoadDatumTable()); }
    static bool Lee(const std::string& texto, TTrack& t, DString& error, bool solo_cabecera = false) {
        TOpcionesLeeIGC op;
        op.solo_cabecera = solo_cabecera;
        op.nombre = "log.igc";
        return Lee_IGC_Texto(texto.data(), texto.size(), t, error, nullptr, op);
    }
};

constexpr const char* kFix = "B1200004612345N01234567EA0123401300";

// A signed log as this program signs it: the bytes before the G record, then the signature line.
std::string Firmado(const std::string& texto) {
    TFirmaIGC firma;
    firma.Actualiza(texto.data(), texto.size());
    return texto + firma.Linea('G') + "\r\n";
}

TEST_F(IgcTest, HeaderRecordsFillTheFlightData) {
    const std::string texto = "AXOVLogger 2.1|ext\r\n"
                              "HFDTE051114\r\n"
                              "HFPLTPILOT:  Ann Example \r\n"
                              "HFTZOTimezone:2\r\n"
                              "HFSITSite:Hill top\r\n"
                              "HPGTYGliderType:Wing 3\r\n"
                              "HPGIDGliderID:D-1234\r\n"
                              "HFDTM100DATUM:WGS-1984\r\n"
                              "HFCIDCOMPETITIONID:AB\r\n"
                              "HFCCLCOMPETITIONCLASS:Open\r\n"
                              "HFSCMSecondCrewMember:Bo\r\n"
                              "HFPRSPRESSALTSENSOR:Baro X\r\n"
                              "HFFXA035\r\n"
                              "LXOV     ICON:glider.bmp\r\n"
                              "LXOV     COLOR:255128001\r\n"
                              "RADOREZODWIDTH:4\r\n"
                              "LXOV     WIDT_M:2.5\r\n"
                              "LXOV     LINETYPE:3\r\n"
                              "RADOREZODEMAIL:ann@example.org\r\n"
                              "LXOV     POLAR:sport.pol\r\n"
                              "LXOV     VERSION:9.9\r\n"
                              "LPlain comment\r\n" +
                              std::string(kFix) + "\r\n";
    TTrack t;
    DString error;
    ASSERT_TRUE(Lee(texto, t, error)) << error.c_str();
    EXPECT_EQ(t.vuelo.registro_a, "AXOVLogger 2.1|ext\r\n");
    EXPECT_STREQ(t.id_logger.c_str(), "Logger 2.1");
    EXPECT_STREQ(t.extension_logger.c_str(), "ext");
    EXPECT_STREQ(t.nombre_piloto.c_str(), "Ann Example");
    EXPECT_EQ(t.con_dif_temps, 1);
    EXPECT_EQ(t.dif_temps.Segundos(), -7200.0);
    EXPECT_STREQ(t.despegue.c_str(), "Hill top");
    EXPECT_STREQ(t.tipo_planeador.c_str(), "Wing 3");
    EXPECT_STREQ(t.id_planeador.c_str(), "D-1234");
    EXPECT_STREQ(t.id_competicion.c_str(), "AB");
    EXPECT_STREQ(t.clase_competicion.c_str(), "Open");
    EXPECT_STREQ(t.segundo_tripulante.c_str(), "Bo");
    EXPECT_STREQ(t.sensor_presion.c_str(), "Baro X");
    EXPECT_STREQ(t.cabeceras_igc[0].c_str(), "HFFXA035\r\n"); // kept verbatim; the datum record is not
    EXPECT_STREQ(t.icono.c_str(), "glider.bmp");
    EXPECT_EQ(t.color.col, 0x0180FFu);
    EXPECT_EQ(t.ancho, 4);
    EXPECT_FLOAT_EQ(t.ancho_real, 2.5f);
    EXPECT_EQ(t.tipo_linea, 3);
    EXPECT_STREQ(t.email.c_str(), "ann@example.org");
    EXPECT_STREQ(t.nombre_polar.c_str(), "sport.pol");
    EXPECT_STREQ(t.descripcion.c_str(), "Plain comment\r\n");
    ASSERT_EQ(t.NumPuntos(), 1);
    EXPECT_FALSE(t.Modificado());
}

TEST_F(IgcTest, FixValidityAndDateRules) {
    const std::string texto = "HFDTEDATE:311212,01\r\n"
                              "B2359584612345N01234567EA0123401300\r\n"
                              "B0000014612345S01234567WV0123400000\r\n" // next day, validity V
                              "B0000024612345N01234567EX0123401300\r\n";
    TTrack t;
    DString error;
    ASSERT_TRUE(Lee(texto, t, error)) << error.c_str();
    ASSERT_EQ(t.NumPuntos(), 3);
    const double medianoche = 1356998400.0; // 2013-01-01T00:00:00Z
    EXPECT_DOUBLE_EQ(t.Punto(0)->tiempo, medianoche - 2);
    EXPECT_DOUBLE_EQ(t.Punto(1)->tiempo, medianoche + 1);
    EXPECT_DOUBLE_EQ(t.Punto(2)->tiempo, medianoche + 2);
    EXPECT_EQ(t.Punto(0)->flags & 0x0F, 0x0F);
    for (int i : {1, 2}) {
        EXPECT_EQ(t.Punto(i)->flags & 0x07, 0) << i;
        EXPECT_TRUE(t.Punto(i)->Tiene_Flag(kPuntoTiempoMedido)) << i;
    }
    EXPECT_TRUE(t.Punto(2)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_NEAR(t.Punto(1)->punto.Latitud(), -(46 + 12.345 / 60), 2e-7);
    EXPECT_NEAR(t.Punto(1)->punto.Longitud(), -(12 + 34.567 / 60), 2e-7);
    EXPECT_DOUBLE_EQ(t.inicio_guardado.Segs1970(), medianoche - 2);
}

TEST_F(IgcTest, AFixBeforeAnyDateFails) {
    TTrack t;
    DString error;
    EXPECT_FALSE(Lee("AXXX\r\n" + std::string(kFix) + "\r\nHFDTE010112\r\n", t, error));
    EXPECT_STREQ(error.c_str(), "Record HFDTE is necesary in the file to select a date");
    EXPECT_EQ(t.NumPuntos(), 0);
}

TEST_F(IgcTest, DamagedFixesAreSkippedWithAWarning) {
    const std::string texto = "HFDTE010112\r\n" + std::string(kFix) +
                              "\r\nB12000046\r\nB1200004612345Q01234567EA0123401300\r\n"
                              "B1200014612345N01234567EA0123401300\r\n";
    TTrack t;
    DString error;
    int32_t rotos = 0;
    ASSERT_TRUE(Lee_IGC_Texto(texto.data(), texto.size(), t, error, &rotos));
    EXPECT_EQ(rotos, 2);
    EXPECT_EQ(t.NumPuntos(), 2);
    EXPECT_STREQ(error.c_str(), "Error reading IGC points");
}

TEST_F(IgcTest, LRecordsAfterAFixBelongToIt) {
    const std::string texto = "HFDTE010112\r\n" + std::string(kFix) +
                              "\r\n"
                              "LXOV     TRX0\r\n" +
                              "B1200014612345N01234567EA0123401300\r\n"
                              "LXOV     TRX1,255,3,2,4.5,0\r\n"
                              "LXOV     TRCFirst line\r\n"
                              "RADOREZODTRCSecond line\r\n"
                              "LXOV     VERSION:1\r\n"
                              "LAnything else\r\n";
    TTrack t;
    DString error;
    ASSERT_TRUE(Lee(texto, t, error)) << error.c_str();
    ASSERT_EQ(t.NumPuntos(), 2);
    EXPECT_FALSE(t.Punto(0)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_EQ(t.Punto(0)->tramo, nullptr);
    const TPuntVol* p = t.Punto(1);
    EXPECT_TRUE(p->Tiene_Flag(kPuntoEnlazado));
    ASSERT_NE(p->tramo, nullptr);
    EXPECT_EQ(p->tramo->color, 255);
    EXPECT_EQ(p->tramo->ancho, 3);
    EXPECT_EQ(p->tramo->tipo_linea, 2);
    EXPECT_FLOAT_EQ(p->tramo->ancho_metros, 4.5f);
    EXPECT_EQ(p->tramo->visible, 0);
    EXPECT_STREQ(p->tramo->nombre.c_str(), "First line\r\nSecond line\r\nAnything else\r\n");
}

TEST_F(IgcTest, ExtensionColumnsByCodeAndByFieldReference) {
    const TEnumCampo campo = RegistraCampo("Igc:TestPulse", "Pulse", TEnumTipoMagnitudes(0), 0, -1, 1);
    DString linea_campo;
    Linea_IGC_Campo(campo, linea_campo);
    Borra_Campos_Registrados(); // the file registers it again
    // Two field lines: the reference >01 names the second.
    const std::string texto = "HFDTE010112\r\nLXOV FIELD:Igc:Other,Other,0\r\n" + std::string(linea_campo.c_str()) +
                              "\r\nI033637SIU3840>014142XYZ\r\n" + std::string(kFix) + "0712345\r\n";
    TTrack t;
    DString error;
    ASSERT_TRUE(Lee(texto, t, error)) << error.c_str();
    ASSERT_EQ(t.vuelo.extensiones.size(), 3u);
    EXPECT_EQ(t.vuelo.extensiones[0].campo, 13); // satellites
    EXPECT_EQ(t.vuelo.extensiones[0].primera, 36);
    EXPECT_EQ(t.vuelo.extensiones[0].ultima, 37);
    EXPECT_EQ(t.vuelo.extensiones[1].campo, Campo_Por_Nombre("Igc:TestPulse"));
    EXPECT_NE(t.vuelo.extensiones[1].campo, -1);
    EXPECT_EQ(t.vuelo.extensiones[2].campo, -1);
    EXPECT_EQ(t.vuelo.registro_i, "I033637SIU3840>014142XYZ\r\n");
    ASSERT_EQ(t.NumPuntos(), 1);
    EXPECT_EQ(t.Punto(0)->satelites, 7);
    Borra_Campos_Registrados();
}

TEST_F(IgcTest, AnIRecordOfNoEntriesAndLyingCounts) {
    TTrack t;
    DString error;
    ASSERT_TRUE(Lee("HFDTE010112\r\nI00\r\n" + std::string(kFix) + "\r\n", t, error));
    EXPECT_TRUE(t.vuelo.extensiones.empty());
    TTrack u;
    ASSERT_TRUE(Lee("HFDTE010112\r\nI993638SIU\r\n" + std::string(kFix) + "\r\n", u, error));
    EXPECT_EQ(u.vuelo.extensiones.size(), 1u);
    // A point count the file cannot hold reserves nothing.
    TTrack w;
    ASSERT_TRUE(Lee("HFDTE010112\r\nLXOV POINTSCOUNT:2147483648\r\n" + std::string(kFix) + "\r\n", w, error));
    EXPECT_EQ(w.NumPuntos(), 1);
}

TEST_F(IgcTest, OurSignatureIsVerifiedAndAModifiedFileLogged) {
    const std::string cuerpo = "AXOVTest\r\nHFDTE010112\r\n" + std::string(kFix) + "\r\n";
    const std::string firmado = Firmado(cuerpo);
    {
        TTrack t;
        DString error;
        ASSERT_TRUE(Lee(firmado, t, error)) << error.c_str();
        EXPECT_EQ(t.estado_firma[0], 1); // G record
        EXPECT_EQ(t.estado_firma[1], 1); // signed by us: signs again on save
        EXPECT_EQ(t.Tipo_Firma(), 1);
        EXPECT_TRUE(t.G_Es_Firma());
        EXPECT_EQ(std::string(t.registro_g.c_str()), firmado.substr(cuerpo.size(), firmado.size() - cuerpo.size() - 2));
        EXPECT_TRUE(t.texto_igc.IsEmpty());
    }
    std::string cambiado = firmado;
    cambiado[cuerpo.find("0123401300")] = '9';
    test_support::CapturedProgramLog log(P("log.txt"));
    TTrack t;
    DString error;
    ASSERT_TRUE(Lee(cambiado, t, error)) << error.c_str();
    EXPECT_EQ(t.estado_firma[0], 0);
    EXPECT_EQ(t.estado_firma[1], 0);
    EXPECT_TRUE(t.registro_g.IsEmpty());
    EXPECT_NE(log.Text().find("Detected modified Orvandal IGC file log.igc G"), std::string::npos) << log.Text();
}

TEST_F(IgcTest, SignatureRules) {
    const std::string datos = "some bytes\r\n";
    TFirmaIGC firma;
    firma.Actualiza(datos.data(), datos.size());
    const std::string g = firma.Linea('G');
    EXPECT_EQ(g.size(), 9u + 32u);
    EXPECT_EQ(g[0], 'G');
    EXPECT_EQ(firma.Linea('F')[0], 'F');
    EXPECT_TRUE(EsFirmaIGC(g.c_str()));
    EXPECT_TRUE(FirmaVerifica(datos.data(), datos.size(), g.c_str()));
    // Line breaks and blanks inside the G text do not matter; other data, or another salt, do.
    const std::string partida = g.substr(0, 20) + "\r\nG" + g.substr(20);
    EXPECT_TRUE(FirmaVerifica(datos.data(), datos.size(), partida.c_str()));
    EXPECT_FALSE(FirmaVerifica("other", 5, g.c_str()));
    const DString sal = Config().IGC_Signature_Salt.d_str();
    Config().IGC_Signature_Salt = "111111111111111111";
    EXPECT_FALSE(FirmaVerifica(datos.data(), datos.size(), g.c_str()));
    Config().IGC_Signature_Salt = sal;
    // The older tag is ours but never verifies; a foreign G text is not ours.
    std::string viejo = Config().IGC_Signature_Old_Tag.d_str().c_str();
    viejo += g.substr(9);
    EXPECT_TRUE(EsFirmaIGC(viejo.c_str()));
    EXPECT_FALSE(FirmaVerifica(datos.data(), datos.size(), viejo.c_str()));
    EXPECT_FALSE(EsFirmaIGC("GABCDEF0123456789"));
}

TEST_F(IgcTest, AnotherLoggersSignedFileIsKeptByteForByte) {
    const std::string texto = "AXXXabc\r\nHFDTE010112\r\n" + std::string(kFix) + "\r\nGA1B2C3D4\r\nGE5F6\r\n";
    TTrack t;
    DString error;
    ASSERT_TRUE(Lee(texto, t, error));
    EXPECT_EQ(t.estado_firma[0], 1);
    EXPECT_EQ(t.estado_firma[1], 0);
    EXPECT_EQ(t.Tipo_Firma(), 2); // signed as read
    EXPECT_STREQ(t.registro_g.c_str(), "GA1B2C3D4GE5F6");
    EXPECT_EQ(std::string(t.texto_igc.c_str()), texto);
    // A G record with nothing before it signs nothing.
    TTrack u;
    ASSERT_TRUE(Lee("GA1B2\r\n", u, error));
    EXPECT_EQ(u.estado_firma[0], 0);
}

TEST_F(IgcTest, HeaderOnlyStopsAtTheFirstFix) {
    const std::string texto =
        "HFDTE010112\r\nHFPLTPilot:Ann\r\n" + std::string(kFix) + "\r\nB1200014612345N01234567EA0123401300\r\n";
    TTrack t;
    DString error;
    ASSERT_TRUE(Lee(texto, t, error, true));
    EXPECT_EQ(t.NumPuntos(), 1);
    EXPECT_STREQ(t.nombre_piloto.c_str(), "Ann");
}

TEST_F(IgcTest, OpeningALogReplacesTheFlightDataAndKeepsAColourItDoesNotName) {
    Spit(P("coloured.igc"), "AXOVOne|e\r\nHFDTE010112\r\nHFPLTPilot:Ann\r\nLXOV     COLOR:001002003\r\n"
                            "LXOV     SHORTNAME:Hop\r\n" +
                                std::string(kFix) + "\r\n");
    Spit(P("plain.igc"), "AXXXTwo\r\nHFDTE010112\r\n" + std::string(kFix) + "\r\n");
    TTrack t;
    t.color = TColorIG(0x00ABCDEFu);
    t.nombre_polar = "old.pol";
    DString error;
    ASSERT_TRUE(t.LeeEx(TStringNomFitx(P("plain.igc").c_str()), error, nullptr, false, "")) << error.c_str();
    EXPECT_EQ(t.color.col, 0x00ABCDEFu);
    EXPECT_STREQ(t.id_logger.c_str(), "Two");
    EXPECT_TRUE(t.nombre_polar.IsEmpty()) << "what the new log does not give is not the old log's";
    ASSERT_TRUE(t.LeeEx(TStringNomFitx(P("coloured.igc").c_str()), error, nullptr, false, "")) << error.c_str();
    EXPECT_EQ(t.color.col, uint32_t(TColorIG(1, 2, 3).col));
    EXPECT_STREQ(t.nombre_piloto.c_str(), "Ann");
    EXPECT_STREQ(t.id_logger.c_str(), "One");
    EXPECT_STREQ(t.extension_logger.c_str(), "e");
    EXPECT_STREQ(t.nombre_track.c_str(), "Hop");
    EXPECT_EQ(t.vuelo.registro_a, "AXOVOne|e\r\n");
    // A log that cannot be read changes nothing.
    Spit(P("undated.igc"), "AXXXThree\r\n" + std::string(kFix) + "\r\n");
    EXPECT_FALSE(t.LeeEx(TStringNomFitx(P("undated.igc").c_str()), error, nullptr, false, ""));
    EXPECT_STREQ(t.id_logger.c_str(), "One");
    EXPECT_EQ(t.vuelo.registro_a, "AXOVOne|e\r\n");
}

TEST_F(IgcTest, ProgressCountsTheBytesAndAStopEndsTheReading) {
    const std::string texto = "HFDTE010112\r\n" + std::string(kFix) + "\r\n";
    TMonitorProc monitor;
    TOpcionesLeeIGC op;
    op.monitor = &monitor;
    TTrack t;
    DString error;
    ASSERT_TRUE(Lee_IGC_Texto(texto.data(), texto.size(), t, error, nullptr, op));
    EXPECT_EQ(monitor.total.load(), int64_t(texto.size()));
    EXPECT_EQ(monitor.done.load(), int64_t(texto.size()));
    TMonitorProc padre;
    padre.Start(100);
    TMonitorProcHijo hijo(&padre, 50);
    padre.Cancelar();
    op.monitor = &hijo;
    TTrack u;
    EXPECT_FALSE(Lee_IGC_Texto(texto.data(), texto.size(), u, error, nullptr, op));
    EXPECT_GT(error.strlen(), 0);
}

// A track whose one point is at the time (seconds since 1970, UTC); local time is UTC.
std::unique_ptr<TTrack> TrackA(double tiempo) {
    auto t = std::make_unique<TTrack>();
    TPuntVol p;
    p.punto.De_Doubles(7.0, 46.0);
    p.tiempo = tiempo;
    t->Anyade_Punto(p, -1);
    t->SetDifTemps(TDifTemps(0.0), 0);
    return t;
}

TEST_F(IgcTest, DefaultNames) {
    const double dia = 1415145600.0 + 3600; // 2014-11-05T01:00:00Z
    EXPECT_STREQ(TrackA(dia)->Nombre_IGC_Corto(1).c_str(), "4B5xYYY1");
    EXPECT_STREQ(TrackA(dia)->Nombre_IGC_Largo(1).c_str(), "2014-11-05-OVP-xYYY-01");
    const DString antes = Config().Default_IGC_Name.d_str();
    Config().Default_IGC_Name = "AB";
    EXPECT_STREQ(TrackA(dia + 25 * 86400.0)->Nombre_IGC_Corto(11).c_str(), "4BUxABB"); // 30th: U; flight 11: B
    Config().Default_IGC_Name = "LONGNAME";
    EXPECT_STREQ(TrackA(dia)->Nombre_IGC_Corto(0).c_str(), "4B5LONG0");
    Config().Default_IGC_Name = antes;
}

TEST_F(IgcTest, ZippedLogsOpenLikeLogs) {
    const std::string igc = std::string(ORVAN_TEST_DATA) + "/exchange/igc2.igc";
    const std::string zip = P("flight.igz");
    VectorS<DString> nombres;
    VectorS<TStringNomFitx> fuentes;
    DString n1("readme.txt"), n2("flight.igc");
    TStringNomFitx readme(P("readme.txt").c_str()), f(igc.c_str());
    Spit(P("readme.txt"), "not a log");
    nombres.Inserta(&n1);
    fuentes.Inserta(&readme);
    nombres.Inserta(&n2);
    fuentes.Inserta(&f);
    ASSERT_TRUE(Enzipa_Ficheros(TStringNomFitx(zip.c_str()), nombres, fuentes));
    TTrack desde_zip, directo;
    DString error;
    ASSERT_TRUE(desde_zip.LeeEx(TStringNomFitx(zip.c_str()), error, nullptr, false, "")) << error.c_str();
    ASSERT_TRUE(directo.LeeEx(TStringNomFitx(igc.c_str()), error, nullptr, false, "")) << error.c_str();
    ASSERT_EQ(desde_zip.NumPuntos(), directo.NumPuntos());
    EXPECT_EQ(desde_zip.Punto(0)->tiempo, directo.Punto(0)->tiempo);
    EXPECT_STREQ(desde_zip.Nombre().c_str(), zip.c_str());
    Spit(P("bad.igz"), "not a zip");
    TTrack malo;
    EXPECT_FALSE(malo.LeeEx(TStringNomFitx(P("bad.igz").c_str()), error, nullptr, false, ""));
    EXPECT_NE(std::string(error.c_str()).find("bad.igz"), std::string::npos);
}

// Seconds since 1970 of gpsbabel's "yyyy/mm/dd" and "hh:mm:ss" columns.
double Segundos(const std::string& fecha, const std::string& hora) {
    int a = 0, m = 0, d = 0, hh = 0, mi = 0;
    double ss = 0;
    std::sscanf(fecha.c_str(), "%d/%d/%d", &a, &m, &d);
    std::sscanf(hora.c_str(), "%d:%d:%lf", &hh, &mi, &ss);
    return SegundosDesde1970(a, m, d, hh, mi, ss);
}

class IgcRealFiles : public IgcTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(IgcRealFiles, ReadWithTheFixesOfGpsbabel) {
    const std::string base = std::string(ORVAN_TEST_DATA) + "/exchange/" + GetParam();
    TTrack t;
    DString error;
    ASSERT_TRUE(t.LeeEx(TStringNomFitx(base.c_str()), error, nullptr, false, "")) << error.c_str();
    // gpsbabel gives the fixes twice: with their pressure altitudes, then with their GNSS altitudes. The
    // GNSS altitude is ours unless the logger wrote none (0).
    std::vector<test_support::TableLine> esperado;
    for (auto& l : test_support::ReadTable(std::string("exchange/") + GetParam() + ".unicsv", ','))
        if (l.fields[0] != "No") esperado.push_back(l);
    const size_t n = esperado.size() / 2;
    ASSERT_EQ(size_t(t.NumPuntos()), n);
    for (size_t i = 0; i < n; ++i) {
        const TPuntVol* p = t.Punto(int(i));
        const auto& gnss = esperado[n + i];
        ASSERT_NEAR(p->punto.Latitud(), gnss.Number(1), 1e-6) << i;
        ASSERT_NEAR(p->punto.Longitud(), gnss.Number(2), 1e-6) << i;
        const double altitud = gnss.Number(3) != 0.0 ? gnss.Number(3) : esperado[i].Number(3);
        ASSERT_NEAR(p->punto.altitude, altitud, 0.051) << i;
        ASSERT_NEAR(p->tiempo, Segundos(gnss.fields.at(4), gnss.fields.at(5)), 0.001) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Logs, IgcRealFiles, ::testing::Values("27GLQKF3.igc", "92GV66G1.igc", "igc2.igc"));

// ---- Writing ----

TPuntVol Punto(double lat, double lon, double tiempo, float altitud) {
    TPuntVol p;
    p.punto.De_Doubles(lon, lat);
    p.punto.altitude = altitud;
    p.tiempo = tiempo;
    p.flags = 0x4F;
    return p;
}

std::string Escribe(TTrack& t) {
    std::string s;
    DString error;
    EXPECT_TRUE(Guarda_IGC_2(t, s, error)) << error.c_str();
    return s;
}

// The summary record: written after the point count with its place remembered, read in a header-only
// read (which then ends there, before any fix); a whole read takes the points. Point counts the file
// cannot hold (2^31 among them) reserve no more than its bytes allow.
TEST_F(IgcTest, TheSummaryRecordAndLyingPointCounts) {
    const double t0 = 1415145600.0 + 10 * 3600;
    TTrack t;
    t.Anyade_Punto(Punto(46.5, 7.25, t0, 1200.0f), -1);
    t.Anyade_Punto(Punto(46.6, 7.30, t0 + 60, 1250.0f), -1);
    t.Anyade_Punto(Punto(46.55, 7.40, t0 + 120, 1180.0f), -1);
    t.RecalculateTodo();
    const std::string s = Escribe(t);
    const size_t z = size_t(t.vuelo.pos_resumen);
    ASSERT_GT(z, 14u);
    EXPECT_EQ(s.substr(z - 16, 16), "\r\nLXOV COORDBOX:");
    EXPECT_EQ(s.substr(z + 256, 2), "\r\n");
    DString linea;
    t.GeneraResumen_TRK(linea);
    EXPECT_EQ(s.substr(z, 256), std::string(linea.c_str()));
    EXPECT_LT(s.find("LXOV POINTSCOUNT:3\r\nLXOV COORDBOX:"), z);

    DString error;
    TTrack cabecera;
    ASSERT_TRUE(Lee(s, cabecera, error, true)) << error.c_str();
    EXPECT_EQ(cabecera.NumPuntos(), 0);
    EXPECT_EQ(cabecera.vuelo.pos_resumen, int64_t(z));
    EXPECT_FLOAT_EQ(cabecera.distancia_2d, t.distancia_2d);
    EXPECT_DOUBLE_EQ(cabecera.fin_guardado.Segs1970(), t0 + 120);
    double oeste, sur, este, norte;
    ASSERT_TRUE(cabecera.extension.Rellenado());
    cabecera.extension.Obten_Grados(oeste, sur, este, norte);
    EXPECT_NEAR(sur, 46.5, 1e-6);
    EXPECT_NEAR(este, 7.40, 1e-6);
    TTrack entero;
    ASSERT_TRUE(Lee(s, entero, error)) << error.c_str();
    EXPECT_EQ(entero.NumPuntos(), 3);

    for (const char* cuenta : {"2147483648", "9999999", "-7", "x"}) {
        TTrack w;
        ASSERT_TRUE(Lee("HFDTE010112\r\nLXOV POINTSCOUNT:" + std::string(cuenta) + "\r\n" + kFix + "\r\n", w, error))
            << cuenta;
        EXPECT_EQ(w.NumPuntos(), 1) << cuenta;
    }
}

TEST_F(IgcTest, AnExtensionInsideTheFixedPartOfTheFixIsRefused) {
    // Columns 18-23 lie inside the latitude and longitude: written back, every fix would be cut short.
    TTrack t;
    DString error;
    ASSERT_TRUE(Lee("HFDTE010112\r\nI021823SIU3637FXA\r\n" + std::string(kFix) + "07\r\n", t, error)) << error.c_str();
    ASSERT_EQ(t.vuelo.extensiones.size(), 1u);
    EXPECT_EQ(t.vuelo.extensiones[0].primera, 36);
    ASSERT_EQ(t.NumPuntos(), 1);
    const std::string f = P("saved.igc");
    ASSERT_TRUE(t.GravateComo(TStringNomFitx(f.c_str()), error, nullptr, "")) << error.c_str();
    TTrack leido;
    ASSERT_TRUE(leido.LeeEx(TStringNomFitx(f.c_str()), error, nullptr, false, "")) << error.c_str();
    EXPECT_EQ(leido.NumPuntos(), 1) << test_support::Slurp(f);
    EXPECT_EQ(test_support::Slurp(f).find("1823SIU"), std::string::npos);
}

TEST_F(IgcTest, WrittenRecordsReadBack) {
    const double t0 = 1415145600.0 + 10 * 3600; // 2014-11-05T10:00:00Z
    TTrack t;
    t.producto_logger = "Orvan ";
    t.id_logger = "Duvari";
    t.extension_logger = "x1";
    t.nombre_piloto = "Ann";
    t.SetDifTemps(TDifTemps(3600.0), 0);
    t.despegue = "Hill";
    t.tipo_planeador = "Wing";
    t.id_planeador = "D-1";
    t.id_competicion = "AB";
    t.clase_competicion = "Open";
    t.segundo_tripulante = "Bo";
    t.icono = "g.bmp";
    t.color = TColorIG(0x0180FFu);
    t.email = "a@b.c";
    t.descripcion = "One\r\nTwo\r\n";
    t.ancho = 5;
    t.ancho_real = 2.5f;
    t.tipo_linea = 1;
    t.Anyade_Punto(Punto(46.5, 7.25, t0, 1200.4f), -1);
    TPuntVol b = Punto(-46.5, -7.25, t0 + 10, -20.0f);
    b.flags = 0x48; // validity V
    TDatosTramoTrack* d = b.Crea_Datos_Tramo();
    d->nombre = "Leg 2";
    d->color = 255;
    d->ancho_metros = 3.5f;
    d->visible = 0;
    t.Anyade_Punto(b, -1);
    TPuntVol c = Punto(46.6, 7.3, t0 + 20, 1300.0f);
    c.Pon_Flag(kPuntoEnlazado, false);
    t.Anyade_Punto(c, -1);
    const std::string s = Escribe(t);
    EXPECT_EQ(s.rfind("AXOVOrvan Duvari|x1\r\nHFDTE051114\r\nHFPLTPilot:Ann\r\nHFTZOTimezone:-1\r\n", 0), 0u) << s;
    EXPECT_NE(s.find("\r\nI00\r\nB100000"), std::string::npos) << s;
    EXPECT_NE(s.find("B1000104630000S00715000WV0000000000\r\nLXOV     TRCLeg 2\r\nLXOV     TRX1,255,-1,-1,3.5,0\r\n"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("EA0000001300\r\nLXOV     TRX0\r\n"), std::string::npos) << s;
    EXPECT_NE(s.find("\r\nLOne\r\nLTwo\r\n"), std::string::npos) << s;
    EXPECT_NE(s.find("\r\nLXOV     COLOR:255128001\r\n"), std::string::npos) << s;
    EXPECT_NE(s.find("\r\nLXOV POINTSCOUNT:3\r\n"), std::string::npos) << s;

    TTrack r;
    DString error;
    ASSERT_TRUE(Lee(s, r, error)) << error.c_str();
    ASSERT_EQ(r.NumPuntos(), 3);
    EXPECT_STREQ(r.id_logger.c_str(), "Orvan Duvari");
    EXPECT_STREQ(r.extension_logger.c_str(), "x1");
    EXPECT_EQ(r.dif_temps.Segundos(), 3600.0);
    for (const DString* campo : {&r.nombre_piloto, &r.despegue, &r.tipo_planeador, &r.id_planeador, &r.id_competicion,
                                 &r.clase_competicion, &r.segundo_tripulante, &r.email})
        EXPECT_GT(campo->strlen(), 0);
    EXPECT_STREQ(r.icono.c_str(), "g.bmp");
    EXPECT_EQ(r.color.col, 0x0180FFu);
    EXPECT_EQ(r.ancho, 5);
    EXPECT_FLOAT_EQ(r.ancho_real, 2.5f);
    EXPECT_EQ(r.tipo_linea, 1);
    EXPECT_STREQ(r.descripcion.c_str(), "One\r\nTwo\r\n");
    EXPECT_NEAR(r.Punto(1)->punto.Latitud(), -46.5, 1e-6);
    EXPECT_EQ(r.Punto(1)->flags & 0x01, 0);
    EXPECT_EQ(r.Punto(1)->punto.altitude, 0.0f); // negative altitudes are written as 0
    ASSERT_NE(r.Punto(1)->tramo, nullptr);
    EXPECT_STREQ(r.Punto(1)->tramo->nombre.c_str(), "Leg 2\r\n");
    EXPECT_FLOAT_EQ(r.Punto(1)->tramo->ancho_metros, 3.5f);
    EXPECT_EQ(r.Punto(1)->tramo->visible, 0);
    EXPECT_FALSE(r.Punto(2)->Tiene_Flag(kPuntoEnlazado));
    // Written again, the V fix stays V.
    EXPECT_NE(Escribe(r).find("B1000104630000S00715000WV"), std::string::npos);
}

// The version record carries the program's bare version, as the engine's start-up registers it.
TEST_F(IgcTest, TheVersionRecordCarriesTheProgramsVersion) {
    TTrack t;
    t.Anyade_Punto(Punto(46.5, 7.25, 1415145600.0, 1200.0f), -1);
    const std::string version = GetVersionAppDll(true);
    ASSERT_FALSE(version.empty());
    const std::string s = Escribe(t);
    EXPECT_NE(s.find("\r\nLXOV     VERSION:" + version + "\r\n"), std::string::npos) << s;
}

TEST_F(IgcTest, DateRecordsAcrossMidnightAndLongGaps) {
    const double medianoche = 1356998400.0; // 2013-01-01T00:00:00Z
    TTrack t;
    for (double s : {-2.0, 1.0, 2.0, 2.0 + 43200.0, 2.0 + 43200.0 + 3600.0})
        t.Anyade_Punto(Punto(46.0, 7.0, medianoche + s, 100.0f), -1);
    const std::string s = Escribe(t);
    EXPECT_NE(s.find("HFDTE311212\r\n"), std::string::npos);
    EXPECT_NE(s.find("B235958"), std::string::npos);
    EXPECT_NE(s.find("\r\nHFDTE010113\r\nB000001"), std::string::npos) << s;
    EXPECT_EQ(s.find("HFDTE010113\r\nB000002"), std::string::npos) << s;
    EXPECT_NE(s.find("\r\nHFDTE010113\r\nB120002"), std::string::npos) << s; // twelve hours later
    TTrack r;
    DString error;
    ASSERT_TRUE(Lee(s, r, error)) << error.c_str();
    ASSERT_EQ(r.NumPuntos(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r.Punto(i)->tiempo, t.Punto(i)->tiempo) << i;
}

TEST_F(IgcTest, ExtensionsWithCodesAndRegisteredFields) {
    const TEnumCampo campo = RegistraCampo("Igc:WriterField", "Writer field", TEnumTipoMagnitudes(0), 0, -1, 1);
    TTrack t;
    TCampoPuntVol sat;
    sat.campo = 13;
    sat.primera = 36;
    sat.ultima = 37;
    TCampoPuntVol propio;
    propio.campo = int(campo);
    propio.primera = 38;
    propio.ultima = 40;
    t.vuelo.extensiones = {sat, propio};
    TPuntVol p = Punto(46.0, 7.0, 1356998400.0, 100.0f);
    p.satelites = 9;
    t.Anyade_Punto(p, -1);
    const std::string s = Escribe(t);
    EXPECT_NE(s.find("LXOV FIELD:Igc:WriterField,"), std::string::npos) << s;
    EXPECT_NE(s.find("\r\nI023637SIU3840>00\r\n"), std::string::npos) << s;
    TTrack r;
    DString error;
    ASSERT_TRUE(Lee(s, r, error)) << error.c_str();
    ASSERT_EQ(r.vuelo.extensiones.size(), 2u);
    EXPECT_EQ(r.vuelo.extensiones[1].campo, int(campo));
    EXPECT_EQ(r.Punto(0)->satelites, 9);
    Borra_Campos_Registrados();
}

TEST_F(IgcTest, SignedSaveVerifiesAndForeignFilesGoBackUnchanged) {
    TTrack t;
    t.Anyade_Punto(Punto(46.0, 7.0, 1356998400.0, 100.0f), -1);
    t.Inicia_Firma(); // a new signed log
    const std::string f = P("signed.IGC");
    t.SetNombre(TStringNomFitx(f.c_str()));
    DString error;
    ASSERT_TRUE(t.Guarda_IGC_Temporal(error, true, nullptr)) << error.c_str();
    EXPECT_TRUE(t.G_Es_Firma());
    TTrack r;
    ASSERT_TRUE(r.LeeEx(TStringNomFitx(f.c_str()), error, nullptr, false, "")) << error.c_str();
    EXPECT_EQ(r.estado_firma[0], 1);
    EXPECT_EQ(r.estado_firma[1], 1);

    const std::string ajeno = "AXXXabc\r\nHFDTE010112\r\n" + std::string(kFix) + "\r\nLfree text\r\nGA1B2C3D4\r\n";
    Spit(P("foreign.igc"), ajeno);
    TTrack a;
    ASSERT_TRUE(a.LeeEx(TStringNomFitx(P("foreign.igc").c_str()), error, nullptr, false, "")) << error.c_str();
    a.SetNombre(TStringNomFitx(P("copy.IGC").c_str()));
    ASSERT_TRUE(a.Guarda_IGC_Temporal(error, true, nullptr)) << error.c_str();
    EXPECT_EQ(test_support::Slurp(P("copy.IGC")), ajeno);
}

TEST_F(IgcTest, AFailedSaveLeavesTheOldFile) {
    TTrack t;
    t.Anyade_Punto(Punto(46.0, 7.0, 1356998400.0, 100.0f), -1);
    t.PonFlag(TElementoGPS::kFlagModificado, true);
    DString error;
    t.SetNombre(TStringNomFitx(P("no/such/folder/x.IGC").c_str()));
    EXPECT_FALSE(t.Guarda_IGC_Temporal(error, true, nullptr));
    EXPECT_GT(error.strlen(), 0);
    EXPECT_TRUE(t.Modificado());
    // A point that cannot be written fails the save, and the old file stays.
    const std::string f = P("old.IGC");
    Spit(f, "old contents");
    TPuntVol sin_posicion;
    sin_posicion.tiempo = 1356998401.0;
    t.Anyade_Punto(sin_posicion, -1);
    t.SetNombre(TStringNomFitx(f.c_str()));
    EXPECT_FALSE(t.Guarda_IGC_Temporal(error, true, nullptr));
    EXPECT_NE(std::string(error.c_str()).find(" >>np=1"), std::string::npos) << error.c_str();
    EXPECT_EQ(test_support::Slurp(f), "old contents");
    EXPECT_TRUE(t.Modificado());
}

TEST_F(IgcTest, GpsbabelReadsOurLogsWithTheSameFixes) {
    std::string salida;
    if (!test_support::RunCommand("gpsbabel -V 2>&1", salida)) GTEST_SKIP() << "gpsbabel is not installed";
    const std::string base = std::string(ORVAN_TEST_DATA) + "/exchange/27GLQKF3.igc";
    TTrack t;
    DString error;
    ASSERT_TRUE(t.LeeEx(TStringNomFitx(base.c_str()), error, nullptr, false, "")) << error.c_str();
    const std::string f = P("ours.IGC");
    t.Borra_Firma(); // our own records, not the file as read
    t.SetNombre(TStringNomFitx(f.c_str()));
    ASSERT_TRUE(t.Guarda_IGC_Temporal(error, true, nullptr)) << error.c_str();
    ASSERT_TRUE(test_support::RunCommand("gpsbabel -t -i igc -f '" + f + "' -o unicsv -F - 2>&1", salida)) << salida;
    // We write no pressure altitude, so gpsbabel gives one track, with the GNSS altitudes.
    std::vector<std::string> filas;
    size_t desde = 0;
    while (desde < salida.size()) {
        const size_t fin = salida.find('\n', desde);
        filas.push_back(salida.substr(desde, fin == std::string::npos ? std::string::npos : fin - desde));
        desde = fin == std::string::npos ? salida.size() : fin + 1;
    }
    ASSERT_EQ(filas.size(), size_t(t.NumPuntos() + 1));
    for (int i = 0; i < t.NumPuntos(); ++i) {
        double lat = 0, lon = 0, alt = 0;
        char fecha[16] = {}, hora[16] = {};
        int n = 0;
        ASSERT_EQ(
            std::sscanf(filas[size_t(1 + i)].c_str(), "%d,%lf,%lf,%lf,%15[^,],%15s", &n, &lat, &lon, &alt, fecha, hora),
            6)
            << filas[size_t(1 + i)];
        const TPuntVol* p = t.Punto(i);
        ASSERT_NEAR(lat, p->punto.Latitud(), 1e-6) << i;
        ASSERT_NEAR(lon, p->punto.Longitud(), 1e-6) << i;
        ASSERT_NEAR(alt, p->punto.altitude, 0.51) << i;
        ASSERT_NEAR(Segundos(fecha, hora), p->tiempo, 0.001) << i;
    }
}

} // namespace
