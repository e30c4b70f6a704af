// Track point values and copies, its data fields and TRK lines, the IGC extension columns and the
// point-averaging accumulator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/word_list.h"
#include "geodesy/coord_text.h"
#include "model/fields/field_values.h"
#include "tracks/track_point.h"
#include "engine/tracks/track_point_fixture.h"

namespace {

// Runs of spaces count as one separator, so the indexes used below count words, not character
// columns. A field left blank in the line would shift every later index down by one.
std::vector<std::string> Palabras(const DString& linea) {
    std::vector<std::string> v;
    std::string s(linea.c_str()), w;
    for (char c : s) {
        if (c == ' ') {
            if (!w.empty()) v.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    // The last word has no space after it to close it, so it is added here. An empty line gives an
    // empty list.
    if (!w.empty()) v.push_back(w);
    return v;
}

using tracktest::Punto;

TEST(TrackPoint, ANewPointIsUnknownEverywhere) {
    TPuntVol p;
    // All flag bits start set. Tests of a flag therefore clear it first, or check that a change
    // cleared it.
    EXPECT_EQ(p.flags, 0xFF);
    EXPECT_EQ(p.satelites, -1);
    // Known headings are stored as degrees halved, 0 to 179, which leaves 255 free to mean
    // unknown.
    EXPECT_EQ(p.rumbo, 255);
    EXPECT_FLOAT_EQ(p.punto.altitude, -9999.0f);
    EXPECT_FLOAT_EQ(p.distancia, -1.0f);
    EXPECT_FLOAT_EQ(p.valor_auxiliar, -1.0f);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_FALSE(p.punto.Rellenado());
    EXPECT_FALSE(p.Tiempo_Valido());
    EXPECT_EQ(p.tramo, nullptr);
    EXPECT_EQ(p.baliza, nullptr);
}

TEST(TrackPoint, HeadingThroughItsFieldIsKeptInTwoDegreeSteps) {
    TPuntVol p = Punto(2.0, 41.0, 100.0f, 1.5e9);
    TValCampo v;
    v.SetDouble(359.0);
    EXPECT_TRUE(p.Modifica_Campo(TEnumCampo(16), v, nullptr));
    // 359 / 2 is 179.5 and the fraction is dropped. Rounding up would give 180, one step past the
    // end of the circle. Doubling on output turns 179 into 358, so an odd degree comes back one
    // lower.
    EXPECT_EQ(p.rumbo, 179);
    DString linea;
    p.Guarda_TRK(linea, kSistemaGrados);
    const auto w = Palabras(linea);
    // An assertion rather than an expectation, because w[16] below would read past the end of a
    // shorter list.
    ASSERT_EQ(w.size(), 17u) << linea.c_str();
    EXPECT_EQ(w[16], "358");
    // A turn and a half or a negative course still lands on the circle.
    v.SetDouble(-90.0);
    p.Modifica_Campo(TEnumCampo(16), v, nullptr);
    // -90 degrees is the same course as 270, and 270 / 2 is 135.
    EXPECT_EQ(p.rumbo, 135);
    v.SetDouble(std::nan(""));
    p.Modifica_Campo(TEnumCampo(16), v, nullptr);
    EXPECT_EQ(p.rumbo, 255);
}

TEST(TrackPoint, AltitudeBelowMinusThousandIsWrittenUnknownAndReadInvalid) {
    TPuntVol p = Punto(2.0, 41.0, -1500.0f, 1.5e9);
    DString linea;
    p.Guarda_TRK(linea, kSistemaGrados);
    const auto w = Palabras(linea);
    ASSERT_EQ(w.size(), 17u);
    EXPECT_EQ(w[7], "-9999");
    EXPECT_EQ(w[16], "-1"); // heading unknown

    // All three fields answer true but mark the value invalid. They differ in the number they hand
    // back: 43 and 44 stop at -1000, while 6 gives the stored -1500 unchanged.
    const struct {
        int campo;
        double valor;
        int valido;
    } kCasos[] = {{43, -1000.0, 0}, {44, -1000.0, 0}, {6, -1500.0, 0}};
    for (const auto& c : kCasos) {
        TValCampo v;
        EXPECT_TRUE(p.Retorna_Val_Campo(TEnumCampo(c.campo), v, TParamsRetValCampo()));
        EXPECT_DOUBLE_EQ(v.AsDouble(), c.valor) << c.campo;
        EXPECT_EQ(v.valido, c.valido) << c.campo;
    }
    // With an altitude above the limit the same field returns the stored number and is valid
    // again, so the invalid mark depends on the current altitude and does not stick to the point.
    p.punto.altitude = 250.0f;
    TValCampo v;
    p.Retorna_Val_Campo(TEnumCampo(43), v, TParamsRetValCampo());
    EXPECT_DOUBLE_EQ(v.AsDouble(), 250.0);
    EXPECT_EQ(v.valido, 1);
}

TEST(TrackPoint, SatellitesDistanceAndUnknownFieldsAnswer) {
    TPuntVol p;
    TValCampo v;
    EXPECT_TRUE(p.Retorna_Val_Campo(TEnumCampo(13), v, TParamsRetValCampo()));
    // The initial count of -1 is shown as a dash, not as a number.
    EXPECT_STREQ(v.texto.c_str(), "-");
    p.satelites = 7;
    p.Retorna_Val_Campo(TEnumCampo(13), v, TParamsRetValCampo());
    EXPECT_STREQ(v.texto.c_str(), "7");
    p.Retorna_Val_Campo(TEnumCampo(14), v, TParamsRetValCampo());
    EXPECT_EQ(v.valido, 0);
    // Unknown fields answer true and change nothing.
    TPuntVol antes = p;
    v.SetDouble(5.0);
    EXPECT_TRUE(p.Modifica_Campo(TEnumCampo(999), v, nullptr));
    EXPECT_TRUE(p.Retorna_Val_Campo(TEnumCampo(999), v, TParamsRetValCampo()));
    EXPECT_EQ(p.satelites, antes.satelites);
    // Link and valid flags follow the lowest bit.
    v.SetInteger(2);
    // 2 is not zero but its lowest bit is, so the flag is cleared. A plain test for non-zero would
    // leave it set.
    p.Modifica_Campo(TEnumCampo(5), v, nullptr);
    EXPECT_FALSE(p.Tiene_Flag(kPuntoEnlazado));
    v.SetInteger(0);
    p.Modifica_Campo(TEnumCampo(38), v, nullptr);
    EXPECT_FALSE(p.Tiene_Flag(kPuntoValido));
}

TEST(TrackPoint, DateAndTimeFieldsKeepTheOtherHalf) {
    TPuntVol p;
    TTempsUTC t(2020, 5, 17, 10, 20, 30);
    p.Asigna_Tiempo(t);
    // Cleared first so that the check after the date change proves that the change itself marks
    // the time as measured.
    p.Pon_Flag(kPuntoTiempoMedido, false);
    TValCampo v;
    // When a text is given it decides the result; v holds no value yet. Fields 34 and 1 replace
    // the date and keep the time of day, fields 2 and 35 do the reverse.
    EXPECT_TRUE(p.Modifica_Campo(TEnumCampo(34), v, "2021-06-18"));
    EXPECT_TRUE(p.Tiene_Flag(kPuntoTiempoMedido));
    EXPECT_DOUBLE_EQ(p.tiempo, TTempsUTC(2021, 6, 18, 10, 20, 30).Segs1970());
    EXPECT_TRUE(p.Modifica_Campo(TEnumCampo(2), v, "07:08:09"));
    EXPECT_DOUBLE_EQ(p.tiempo, TTempsUTC(2021, 6, 18, 7, 8, 9).Segs1970());
    // An unreadable text leaves the time.
    const double antes = p.tiempo;
    EXPECT_TRUE(p.Modifica_Campo(TEnumCampo(1), v, "not a date"));
    EXPECT_DOUBLE_EQ(p.tiempo, antes);
    // Without text the value is seconds since 1970; no value leaves the time.
    v.SetDouble(TTempsUTC(2022, 1, 2, 23, 59, 58).Segs1970());
    EXPECT_TRUE(p.Modifica_Campo(TEnumCampo(1), v, nullptr));
    // The value carries 23:59:58, but field 1 takes just its date, so 07:08:09 from the earlier
    // step stays. Field 35 then takes the other half of the same value.
    EXPECT_DOUBLE_EQ(p.tiempo, TTempsUTC(2022, 1, 2, 7, 8, 9).Segs1970());
    EXPECT_TRUE(p.Modifica_Campo(TEnumCampo(35), v, nullptr));
    EXPECT_DOUBLE_EQ(p.tiempo, TTempsUTC(2022, 1, 2, 23, 59, 58).Segs1970());
    // Zero counts as no value. Read as a moment it would be midnight, and the time of day would
    // become 00:00:00.
    v.SetDouble(0.0);
    EXPECT_TRUE(p.Modifica_Campo(TEnumCampo(2), v, nullptr));
    EXPECT_DOUBLE_EQ(p.tiempo, TTempsUTC(2022, 1, 2, 23, 59, 58).Segs1970());
}

TEST(TrackPoint, CopiesCarryTheirOwnSegmentDataOrDropTheTargets) {
    TPuntVol con = Punto(1.0, 2.0, 3.0f, 4e8);
    con.Crea_Datos_Tramo()->nombre = "climb";
    con.tramo->color = 0x00FF00;
    TPuntVol sin = Punto(5.0, 6.0, 7.0f, 8e8);

    TPuntVol destino = con;
    ASSERT_NE(destino.tramo, nullptr);
    // Each point owns its segment record, so a copy must duplicate it. Sharing the pointer would
    // let a change through one point show in the other.
    EXPECT_NE(destino.tramo.get(), con.tramo.get());
    EXPECT_STREQ(destino.tramo->nombre.c_str(), "climb");
    EXPECT_EQ(destino.tramo->color, 0x00FF00);

    // Assigning from a point without segment data must also remove the record already held, or the
    // old name and colour would stay on a different point.
    destino = sin;
    EXPECT_EQ(destino.tramo, nullptr);
    EXPECT_EQ(destino.punto, sin.punto);
    EXPECT_DOUBLE_EQ(destino.tiempo, 8e8);

    // A vector of points grows without losing segment data.
    std::vector<TPuntVol> v;
    // Nothing is reserved, so the vector moves to larger storage as it grows, and point 10 must
    // bring its record along each time.
    for (int i = 0; i < 50; ++i)
        v.push_back(i == 10 ? con : sin);
    ASSERT_NE(v[10].tramo, nullptr);
    EXPECT_STREQ(v[10].tramo->nombre.c_str(), "climb");
}

TEST(TrackPoint, SegmentDataIsDefaultUntilItSaysSomething) {
    TDatosTramoTrack d;
    EXPECT_TRUE(d.Es_Defecto());
    EXPECT_EQ(d.MemoriaUsada(), 36u);
    // A width in metres of 0 says as little as the initial -1, so the record still counts as
    // default. Hiding the segment does say something.
    d.ancho_metros = 0.0f;
    EXPECT_TRUE(d.Es_Defecto());
    d.visible = 0;
    EXPECT_FALSE(d.Es_Defecto());

    TPuntVol p = Punto(1.0, 2.0, 3.0f, 4e8);
    DString linea;
    p.Crea_Datos_Tramo();
    p.Guarda_TRK_Tramo(linea);
    EXPECT_STREQ(linea.c_str(), ""); // a default record is not written
    // Carriage return and line feed each become a space, hence the two spaces in the expected
    // line. Left in, they would split the record over two lines of the file.
    p.tramo->nombre = "two\r\nlines";
    p.tramo->ancho = 3;
    p.Guarda_TRK_Tramo(linea);
    EXPECT_STREQ(linea.c_str(), "t -1|two  lines|3|-1|-1.0|1");

    TPuntVol q;
    // The order is colour, name, width, line type, width in metres, visible, without the leading
    // "t ". An empty width in the middle reads as 0, not as -1, while the visible field missing at
    // the end keeps its default of 1.
    q.Lee_TRK_Tramo("255|name||2");
    ASSERT_NE(q.tramo, nullptr);
    EXPECT_EQ(q.tramo->color, 255);
    EXPECT_STREQ(q.tramo->nombre.c_str(), "name");
    EXPECT_EQ(q.tramo->ancho, 0);
    EXPECT_EQ(q.tramo->tipo_linea, 2);
    EXPECT_EQ(q.tramo->visible, 1);
}

TEST(TrackPoint, TrkLineRoundTrips) {
    TPuntVol p = Punto(-3.70379, 40.41678, 655.5f, TTempsUTC(2019, 3, 4, 5, 6, 7).Segs1970() + 0.25);
    p.satelites = 9;
    p.rumbo = 45;
    // A new point has this flag set, so clearing it shows that the line really carries it.
    p.Pon_Flag(kPuntoEnlazado, false);
    DString linea;
    p.Guarda_TRK(linea, kSistemaGrados);
    TPuntVol q;
    ASSERT_TRUE(q.Lee_TRK(linea.c_str(), kSistemaGrados)) << linea.c_str();
    // Eight decimals of a degree, about a centimetre.
    EXPECT_NEAR(q.punto.Longitud(), p.punto.Longitud(), 3e-7);
    EXPECT_NEAR(q.punto.Latitud(), p.punto.Latitud(), 3e-7);
    EXPECT_NEAR(q.tiempo, p.tiempo, 0.001);
    EXPECT_FLOAT_EQ(q.punto.altitude, 655.5f);
    EXPECT_EQ(q.satelites, 9);
    EXPECT_EQ(q.rumbo, 45);
    EXPECT_FALSE(q.Tiene_Flag(kPuntoEnlazado));
    EXPECT_TRUE(q.Tiene_Flag(kPuntoValido));

    // A derived time is written as zeros and read back unset.
    p.Pon_Flag(kPuntoTiempoMedido, false);
    linea = "";
    p.Guarda_TRK(linea, kSistemaGrados);
    // q still holds the valid time of the first read, so the check below also proves that reading
    // zeros clears an earlier time.
    ASSERT_TRUE(q.Lee_TRK(linea.c_str(), kSistemaGrados));
    EXPECT_FALSE(q.Tiempo_Valido());
}

TEST(TrackPoint, ShortOrUnreadableTrkLinesLeaveThePoint) {
    // The third line starts like a real one and breaks off after the date. The reader must not
    // store the position before it knows that the whole line is usable.
    const char* kLineas[] = {"", "T", "T  A 40.0N 3.0W 01-Jan-20", "garbage"};
    for (const char* l : kLineas) {
        TPuntVol p = Punto(1.0, 2.0, 3.0f, 4e8);
        EXPECT_FALSE(p.Lee_TRK(l, kSistemaGrados)) << l;
        EXPECT_EQ(p.punto, Punto(1.0, 2.0, 3.0f, 4e8).punto) << l;
        EXPECT_DOUBLE_EQ(p.tiempo, 4e8) << l;
    }
}

TEST(TrackPoint, IgcColumnsOfTheVarioCarryASignAndTenths) {
    TCampoPuntVol c;
    EXPECT_EQ(c.campo, -1);
    ASSERT_TRUE(c.Lee_Entrada_I("3640VAR"));
    EXPECT_EQ(c.campo, 10);
    // Columns count from 1 and both ends belong to the field, so 36 to 40 is five characters: a
    // sign and four digits.
    EXPECT_EQ(c.primera, 36);
    EXPECT_EQ(c.ultima, 40);
    DString entrada;
    c.Entrada_I(entrada);
    EXPECT_STREQ(entrada.c_str(), "3640VAR");

    // The record is 35 characters long, so the first write extends it to column 40 and the second
    // overwrites the same five. Column 36 is index 35 in the string. -1.5 becomes 15 tenths,
    // written as -0015.
    std::string registro = "B1200004612345N01234567EA0123401300";
    c.Valor_A_Registro(registro, -1.5);
    EXPECT_EQ(registro.substr(35), "-0015");
    double v = 0.0;
    ASSERT_TRUE(c.Valor_De_Registro(registro.c_str(), v));
    EXPECT_NEAR(v, -1.5, 1e-9);
    c.Valor_A_Registro(registro, 2.0);
    EXPECT_EQ(registro.substr(35), "+0020");

    // A record shorter than the columns, an unknown field, a span over 60 characters: nothing read.
    EXPECT_FALSE(c.Valor_De_Registro("B1200", v));
    TCampoPuntVol desconocido;
    // An unknown code does not make the entry fail; its columns are read and campo stays -1. The
    // refusal comes when a value is asked for.
    ASSERT_TRUE(desconocido.Lee_Entrada_I("3640QQQ"));
    EXPECT_EQ(desconocido.campo, -1);
    EXPECT_FALSE(desconocido.Valor_De_Registro(registro.c_str(), v));
    TCampoPuntVol largo{10, 1, 70};
    // The record has 80 characters, enough for columns 1 to 70, so the refusal comes from the span
    // and not from a short record.
    EXPECT_FALSE(largo.Valor_De_Registro(std::string(80, '1').c_str(), v));
    EXPECT_FALSE(TCampoPuntVol().Lee_Entrada_I("36"));
}

TEST(TrackPoint, AccumulatorAtLevelTwoCompletesAfterFourPoints) {
    TPuntVolPromedio a;
    EXPECT_FALSE(a.Activo());
    a.Pon_Nivel(2);
    EXPECT_TRUE(a.Activo());
    // Level n averages 2^n points, and paso is the weight of each: 8 for four points here, 4 for
    // eight points at level 3. The full weight is 32 in both cases.
    EXPECT_EQ(a.paso, 8);
    // The gap is filled with 108, the altitude known at the end, giving 420 / 4 = 105. Using 104,
    // the altitude known when the gap came, would give 104.
    const float alts[] = {100.0f, 104.0f, -9999.0f, 108.0f};
    for (int i = 0; i < 4; ++i) {
        // Checked before each point, so the window is seen to fill with the fourth and no sooner.
        EXPECT_FALSE(a.Completo());
        a.Anyade(Punto(1.0 + 0.001 * i, 2.0, alts[i], 1000.0 + 10.0 * i));
    }
    EXPECT_TRUE(a.Completo());
    EXPECT_NEAR(a.punto.Longitud(), 1.0015, 1e-6);
    EXPECT_NEAR(a.punto.Latitud(), 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(a.tiempo, 1015.0);
    // The point without altitude counts with the last altitude seen: (100 + 104 + 108 + 108) / 4.
    EXPECT_FLOAT_EQ(a.punto.altitude, 105.0f);
    // Once complete, further points change nothing.
    a.Anyade(Punto(50.0, 50.0, 5000.0f, 9e9));
    EXPECT_DOUBLE_EQ(a.tiempo, 1015.0);
}

TEST(TrackPoint, AccumulatorRaisedAfterOnePointKeepsItsWeight) {
    TPuntVolPromedio a;
    a.Pon_Nivel(1);
    a.Anyade(Punto(1.0, 2.0, 100.0f, 1000.0));
    a.Pon_Nivel(3); // the first point stood for half the window: now for four of eight
    EXPECT_EQ(a.paso, 4);
    a.Pon_Nivel(2); // never lowered
    EXPECT_EQ(a.nivel, 3);
    // The first point keeps its weight of 16 out of 32, so four more points of weight 4 fill the
    // window instead of seven. The time is then (1000 + 2000) / 2 = 1500 and the altitude (100 +
    // 200) / 2 = 150.
    for (int i = 0; i < 4; ++i)
        a.Anyade(Punto(1.0, 2.0, 200.0f, 2000.0));
    EXPECT_TRUE(a.Completo());
    EXPECT_DOUBLE_EQ(a.tiempo, 1500.0);
    EXPECT_FLOAT_EQ(a.punto.altitude, 150.0f);
    EXPECT_NEAR(a.punto.Longitud(), 1.0, 1e-6);
}

} // namespace
