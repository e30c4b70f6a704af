// Geocodes and their lists: the one-line texts, kilometre posts, the "wptg" line and the ".gwpt" file
// round trip (with field separators inside fields), ordering and home.
#include <gtest/gtest.h>

#include <string>

#include "test_support/temp_folder.h"
#include "vectormaps/geocode_list.h"

namespace {

using test_support::Slurp;
using test_support::Spit;

TEST(GeoCodeTexts, OneLineTextFallsBackToNameThenCoordinate) {
    TGeoCode solo_coord;
    // Only the coordinate is filled here, so the whole text has to be what Coord_a_String gives
    // for the same point.
    solo_coord.coord.De_Doubles(7.42, 43.73);
    DString t, esperado;
    EXPECT_TRUE(solo_coord.A_StrTot(t, false, nullptr));
    solo_coord.coord.Coord_a_String(esperado);
    EXPECT_STREQ(t.c_str(), esperado.c_str());

    TGeoCode solo_nombre;
    solo_nombre.nombre = "Casino";
    EXPECT_TRUE(solo_nombre.A_StrTot(t, false, nullptr));
    EXPECT_STREQ(t.c_str(), "Casino");

    // With no address, name or coordinate there is nothing to write, and that is what false
    // reports.
    TGeoCode vacio;
    EXPECT_FALSE(vacio.A_StrTot(t, false, nullptr));
}

TEST(GeoCodeTexts, AddressPartsRangesAndKilometrePosts) {
    TGeoCode g;
    g.pais = "Monaco";
    g.ciudad = "Monaco";
    g.codigo_postal = "98000";
    g.prefijo = "Avenue";
    g.calle_corta = "des Papalins";
    g.numero_minimo = 2;
    g.numero_maximo = 48;
    DString t;
    // A null separator stands for two spaces. Each part is closed by the separator, the last one
    // too, which is why the expected texts end in spaces. The postcode goes in brackets after the
    // city.
    g.A_StrTot(t, true, nullptr);
    EXPECT_STREQ(t.c_str(), "Monaco  Monaco (98000)  Avenue des Papalins  [2-48]  ");
    // With false the number range is left out although 2 and 48 are still set, and the given
    // separator takes the place of the two spaces, again after the last part too.
    g.A_StrTot(t, false, ", ");
    EXPECT_STREQ(t.c_str(), "Monaco, Monaco (98000), Avenue des Papalins, ");
    // A district changes the layout: it comes forward and the city moves into the brackets beside
    // the postcode. A single number wins over the range, so 6 is written and [2-48] is not.
    g.distrito = "Fontvieille";
    g.numero = 6;
    g.A_StrTot(t, true, nullptr);
    EXPECT_STREQ(t.c_str(), "Monaco  Fontvieille  (Monaco, 98000)  Avenue des Papalins  6  ");

    struct Caso {
        int km;
        float m;
        const char* texto; // null: none
    };
    // Metres are cut to whole ones and padded to three digits, so 12 km and 45.7 m give "12+045"
    // and not "12+046". Kilometre 0 with 0 metres counts as no post, just as the -1 pair does.
    const Caso casos[] = {{3, 7.0f, "3+007"}, {12, 45.7f, "12+045"}, {0, 0.0f, nullptr}, {-1, -1.0f, nullptr}};
    for (const Caso& c : casos) {
        TGeoCode k;
        k.kilometro = c.km;
        k.metros = c.m;
        DString pk;
        EXPECT_EQ(k.A_StrPk(pk), c.texto != nullptr) << c.km;
        if (c.texto) {
            EXPECT_STREQ(pk.c_str(), c.texto);
        }
        // With a street the post has to turn up somewhere in the full line. Without a post the
        // line must be exactly the street and its separator, so that no "0+000" or -1 gets into
        // it.
        k.calle = "A8";
        k.A_StrTot(pk, false, nullptr);
        if (c.texto) {
            EXPECT_NE(std::string(pk.c_str()).find(c.texto), std::string::npos);
        } else {
            EXPECT_STREQ(pk.c_str(), "A8  ");
        }
    }
}

TEST(GeoCodeWptg, FieldsCountsAndStreetRebuilt) {
    TGeoCode g;
    g.coord.De_Doubles(7.4246, 43.7311);
    g.tipo_geocode = kGeoCodeHistorico;
    g.pais = "Monaco";
    g.ciudad = "Monaco";
    g.prefijo = "Avenue";
    g.calle_corta = "des Papalins";
    g.numero = 6;
    g.nombre = "Stade";
    g.fuente = "monaco.mpvf";
    g.etiqueta = "WP1";
    DString linea;
    g.Guarda_Str_wptg(linea);
    // Each field is closed by '|', the last one included; the reader counts fields by these marks.
    EXPECT_EQ(std::string(linea.c_str()).back(), '|');
    TGeoCode h;
    // g never had calle set, so the reader has to join prefijo and calle_corta again: "Avenue" and
    // "des Papalins" give "Avenue des Papalins".
    ASSERT_TRUE(h.Lee_Str_wptg(linea));
    EXPECT_STREQ(h.calle.c_str(), "Avenue des Papalins"); // field 4 was written empty
    EXPECT_STREQ(h.calle_corta.c_str(), "des Papalins");
    EXPECT_EQ(h.numero, 6);
    EXPECT_EQ(h.tipo_geocode, kGeoCodeHistorico);
    EXPECT_STREQ(h.fuente.c_str(), "monaco.mpvf");
    EXPECT_STREQ(h.etiqueta.c_str(), "WP1");
    // The coordinate travels as text, so it is compared within 1e-5 degrees, about a metre on the
    // ground.
    EXPECT_NEAR(h.coord.Longitud(), 7.4246, 1e-5);
    EXPECT_NEAR(h.coord.Latitud(), 43.7311, 1e-5);

    // Twelve fields are too few; thirteen keep source and label as they were.
    std::string doce = "7.1 43.1|1|F|C|S||||||||";
    // The line has twelve '|': five close the filled fields and seven close empty ones.
    TGeoCode r;
    EXPECT_FALSE(r.Lee_Str_wptg(DString(doce.c_str())));
    r.fuente = "antes";
    r.etiqueta = "antes";
    // Adding "N|" closes a thirteenth field, the name. Source and label are filled beforehand to
    // show that a line ending before them leaves the old values alone instead of emptying them.
    ASSERT_TRUE(r.Lee_Str_wptg(DString((doce + "N|").c_str())));
    EXPECT_STREQ(r.nombre.c_str(), "N");
    EXPECT_STREQ(r.fuente.c_str(), "antes");
    EXPECT_STREQ(r.etiqueta.c_str(), "antes");
}

class GeoCodeListFile : public test_support::TempFolderTest {};

TEST_F(GeoCodeListFile, SeparatorsInsideFieldsSurviveTheRoundTrip) {
    TListaGeoCodes lista;
    for (int i = 0; i < 3; ++i) {
        auto* g = new TGeoCode;
        g->coord.De_Doubles(7.41 + 0.001 * i, 43.73);
        g->ciudad = "Monaco";
        g->calle = "Boulevard Albert Ier";
        g->numero = i + 1;
        // Only the middle geocode carries the awkward name: ';', '|', a line break and a two-byte
        // letter. If its line were split, its neighbours would show it through a wrong count or
        // shifted fields.
        g->nombre = i == 1 ? "Bar; Tabac | Caf\xC3\xA9\r\nNord" : "Port";
        lista.lista.Inserta(g);
    }
    DString error;
    const std::string ruta = P("destinos.gwpt");
    ASSERT_TRUE(lista.GravateComo(TStringNomFitx(ruta.c_str()), error, nullptr, nullptr)) << error.c_str();
    const std::string bytes = Slurp(ruta);
    ASSERT_GE(bytes.size(), 3u);
    // The file opens with the UTF-8 byte order mark, and its lines end in '|' and CR LF.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("|\r\n"), std::string::npos);

    TListaGeoCodes leida;
    ASSERT_TRUE(leida.Lee(TStringNomFitx(ruta.c_str()), error, nullptr)) << error.c_str();
    ASSERT_EQ(leida.lista.Count(), 3);
    // Each separator becomes one space and nothing is removed: "; " turns into two spaces, " | "
    // into three and CR LF into two. The two bytes of the accented letter come back unchanged.
    EXPECT_STREQ(leida.lista[1]->nombre.c_str(), "Bar  Tabac   Caf\xC3\xA9  Nord");
    EXPECT_EQ(leida.lista[1]->numero, 2);
    EXPECT_STREQ(leida.lista[2]->calle.c_str(), "Boulevard Albert Ier");

    // The extension must be "gwpt".
    EXPECT_FALSE(lista.GravateComo(TStringNomFitx(P("destinos.txt").c_str()), error, nullptr, nullptr));
    EXPECT_FALSE(leida.Lee(TStringNomFitx(P("destinos.txt").c_str()), error, nullptr));
}

TEST_F(GeoCodeListFile, HugeAndOddLinesAreSkippedNotFatal) {
    std::string texto = "\xEF\xBB\xBF";
    // This line is 1,048,576 characters long and has no '|' in it.
    texto += std::string(1 << 20, 'x') + "\r\n";
    for (int i = 0; i < 200; ++i)
        texto += "f|";
    texto += "\r\n";
    texto += "7.1 43.1|1|F|C|S||||||||N|\r\n";
    texto += "; a comment\r\n";
    Spit(P("raro.gwpt"), texto);
    TListaGeoCodes l;
    DString error;
    ASSERT_TRUE(l.Lee(TStringNomFitx(P("raro.gwpt").c_str()), error, nullptr));
    // The 200-field line reads as a geocode of its first 15 fields; the huge line is skipped.
    ASSERT_EQ(l.lista.Count(), 2);
    // Of the four lines two yield geocodes: the 200-field one takes index 0, so the well-formed
    // one is at 1. The line starting with ';' adds nothing.
    EXPECT_STREQ(l.lista[1]->nombre.c_str(), "N");
}

TEST(GeoCodeListOrder, HomeFirstAndOnlyOnce) {
    TListaGeoCodes l;
    // The home goes in last and the other names in reverse order, so the sort has to move them
    // all. By name alone "Casa" would end up between "Alfa" and "Zeta".
    for (const char* n : {"Zeta", "Alfa", "Casa"}) {
        auto* g = new TGeoCode;
        g->nombre = n;
        if (std::string(n) == "Casa") g->tipo_geocode = kGeoCodeCasa;
        l.lista.Inserta(g);
    }
    l.Sort_By(0);
    EXPECT_EQ(l.lista[0]->tipo_geocode, kGeoCodeCasa);
    EXPECT_STREQ(l.lista[1]->nombre.c_str(), "Alfa");
    EXPECT_STREQ(l.lista[2]->nombre.c_str(), "Zeta");

    // Inserting straight into the inner list bypasses Anyade_Home and leaves two homes, so the
    // next call has more than one old home to deal with.
    auto* otra = new TGeoCode;
    otra->tipo_geocode = kGeoCodeCasa;
    l.lista.Inserta(otra);
    auto* nueva = new TGeoCode;
    nueva->ciudad = "Monaco";
    l.Anyade_Home(nueva);
    int casas = 0;
    for (int i = 0; i < l.lista.Count(); ++i)
        casas += l.lista[i]->tipo_geocode == kGeoCodeCasa;
    EXPECT_EQ(casas, 1);
    // The new home is the very object passed in, not a copy, and it goes to the front. It came
    // with a city only, so its name must have been filled in on the way.
    EXPECT_EQ(l.lista[0], nueva);
    EXPECT_EQ(l.GetHome(), nueva);
    EXPECT_FALSE(nueva->nombre.IsEmpty());
}

TEST(GeoCodeListOrder, ItineraryDistancesAccumulate) {
    TListaGeoCodes l;
    TGeoCode inicio;
    inicio.coord.De_Doubles(7.40, 43.73);
    for (double lon : {7.41, 7.42}) {
        auto* g = new TGeoCode;
        g->coord.De_Doubles(lon, 43.73);
        g->tiempo = 60;
        l.lista.Inserta(g);
    }
    // The start point is passed in and is not an element of the list. At latitude 43.73 a step of
    // 0.01 degrees of longitude is about 111,320 x 0.01 x 0.7226 = 804 m, and the second distance
    // counts from the start, not from the first stop.
    l.RefreshItinerary(inicio);
    EXPECT_NEAR(l.lista[0]->distancia, 804.0, 5.0);
    EXPECT_NEAR(l.lista[1]->distancia, 2 * l.lista[0]->distancia, 1.0);
    // The 60 set above is dropped: after a refresh the time is -1, the same value a copied geocode
    // gets.
    EXPECT_EQ(l.lista[1]->tiempo, -1);
}

TEST(GeoCodeCopy, CopiesTheAddressButNotTheLegTime) {
    TGeoCode a;
    a.ciudad = "Monaco";
    a.tiempo = 30;
    a.kilometro = 4;
    a.tunel = 1;
    TGeoCode b(a);
    EXPECT_STREQ(b.ciudad.c_str(), "Monaco");
    EXPECT_EQ(b.kilometro, 4);
    EXPECT_EQ(b.tiempo, -1);
    EXPECT_EQ(b.tunel, 0);
    // Equality ignores the leg time and the tunnel mark: they differ here (30 against -1, 1
    // against 0) and the two still compare equal.
    EXPECT_TRUE(a == b);
}

} // namespace
