// The data set's map picks (route points before route legs, waypoints, map outlines) and its answers
// about the loaded maps (geocoding abilities, the country list and the default country setting).
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/geodesy/datum_table.h"
#include "geodesy/idc_coord.h"
#include "geodesy/projection.h"
#include "graphics/matrix.h"
#include "maps/map_set.h"
#include "base/program_log.h"
#include "model/interfaces/alt_server.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_root.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "waypoints/waypoints.h"
#include "test_support/data_set_double.h"
#include "test_support/tm_view.h"
#include "tracks/route.h"

namespace {

// A view of a transverse Mercator on meridian 0 with (0, 0) at screen (100, 100) and one pixel per
// kilometre, y growing downward: a thousandth of a degree of longitude is about 0.11 pixel.
class DataSetPicks : public ::testing::Test {
protected:
    // Degrees covered by one pixel: 1000 m over 111319.49 m per degree, about 0.00898.
    static constexpr double kGradosPixel = 1000.0 / 111319.49;

    // 0.001 pixels per metre is one pixel per kilometre. EXPECT is used because an ASSERT returns
    // from the function, which a constructor does not allow.
    DataSetPicks() { EXPECT_TRUE(test_support::VistaTM(dc, 0.001f, 100, 100)); }

    // The geographic place of a screen pixel near the equator.
    static TPuntoCoord Lugar(double x, double y) {
        // The inverse of the view: x = 111 lies 11 pixels right of the centre and gives about
        // 0.0988 degrees east. The subtraction is turned round for y because screen y grows
        // downward while latitude grows upward.
        TPuntoCoord p;
        p.De_Doubles((x - 100) * kGradosPixel, (100 - y) * kGradosPixel);
        return p;
    }

    // A visible route through the screen points, added to the data set.
    TRuta* Ruta(std::initializer_list<TPointIG> puntos, bool visible = true) {
        // The data set takes the route over, so tests use the returned pointer for comparison and
        // do not delete it.
        auto* r = new TRuta;
        for (const TPointIG& p : puntos) {
            TPuntoIntercambio v;
            v.punto = Lugar(p.x, p.y);
            v.altitud = v.punto.altitude;
            r->AnyadePuntoIntercambio(v);
        }
        // Set before the route is added, since the searches skip routes that are not visible.
        r->PonFlag(TElementoGPS::kFlagVisible, visible);
        DString error;
        EXPECT_TRUE(datos.Anyade_Objeto(r, error));
        return r;
    }

    TElementoRaiz raiz;
    TDatosSinVista datos{&raiz};
    IDCcoord dc;
};

TEST_F(DataSetPicks, ARoutePointUnderTheTapBeatsALegOfAnotherRoute) {
    // The leg of the first route runs straight under the tap; the second route has a point there.
    TRuta* con_tramo = Ruta({{50, 120}, {150, 120}});
    // Its middle point, index 1, lies exactly under the tap. The leg of the other route also
    // passes at distance zero, so distance cannot decide and the rule that points come before legs
    // does.
    TRuta* con_punto = Ruta({{10, 10}, {111, 120}, {20, 20}});
    // The starting values 99 and 7 are ones the search must overwrite, so an output left untouched
    // fails the checks.
    float mejor = 99.0f;
    int punto = 7, tramo = 7;
    EXPECT_EQ(datos.Busca_Punto_Ruta(Lugar(111, 120), mejor, punto, {111, 120}, tramo, dc), con_punto);
    EXPECT_EQ(punto, 1);
    EXPECT_EQ(tramo, -1);
    EXPECT_LE(mejor, 2.0f);
    (void)con_tramo;
}

TEST_F(DataSetPicks, ALegIsFoundWhenNoPointIsNearAndHiddenRoutesAreSkipped) {
    Ruta({{0, 60}, {200, 60}}, false); // hidden, right under the tap
    // The tap at (120, 145) is 5 pixels from the leg between (50, 150) and (200, 150), the third
    // one and so index 2. The nearest route point is some 70 pixels away, too far to win as a
    // point.
    TRuta* lejos = Ruta({{0, 100}, {50, 100}, {50, 150}, {200, 150}});
    float mejor = 0.0f;
    int punto = 7, tramo = 7;
    EXPECT_EQ(datos.Busca_Punto_Ruta(Lugar(120, 145), mejor, punto, {120, 145}, tramo, dc), lejos);
    EXPECT_EQ(punto, -1);
    EXPECT_EQ(tramo, 2);
    EXPECT_NEAR(mejor, 5.0f, 1.5f);
}

TEST_F(DataSetPicks, NothingLoadedAnswersNullAndMinusOne) {
    float mejor = 5.0f;
    int punto = 7, tramo = 7;
    EXPECT_EQ(datos.Busca_Punto_Ruta(Lugar(1, 1), mejor, punto, {1, 1}, tramo, dc), nullptr);
    // A distance of -1 means that nothing was found; 0 would read as a perfect hit.
    EXPECT_EQ(mejor, -1.0f);
    EXPECT_EQ(punto, -1);
    EXPECT_EQ(tramo, -1);
    EXPECT_EQ(datos.Busca_Baliza({1, 1}, Lugar(1, 1), mejor, dc), nullptr);
    EXPECT_EQ(mejor, -1.0f);
}

TEST_F(DataSetPicks, AWaypointIsPickedOnlyWithinThePickTolerance) {
    auto* lista = new TBalizas;
    // The far waypoint goes in first, so the right answer is At(1) and a search that simply
    // returned the first one would fail.
    for (TPointIG p : {TPointIG{300, 300}, TPointIG{60, 70}}) {
        auto* b = new TBaliza;
        b->punto = Lugar(p.x, p.y);
        lista->Inserta(b, -1, false);
    }
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(lista, error));
    const float tolerancia = Config().tolerancia_seleccion.load();
    float mejor = 0.0f;
    // The tap is 2 pixels right of the waypoint and 1 below it, about 2.2 pixels away.
    EXPECT_EQ(datos.Busca_Baliza({62, 71}, Lugar(62, 71), mejor, dc), lista->At(1));
    EXPECT_NEAR(mejor, 3.0f, 2.0f);
    // Built from the configured tolerance, so the tap stays 5 pixels outside it whatever the
    // setting is.
    const int lejos = 60 + int(tolerancia) + 5;
    EXPECT_EQ(datos.Busca_Baliza({lejos, 70}, Lugar(lejos, 70), mejor, dc), nullptr);
}

TEST_F(DataSetPicks, MapOutlinesSwitchedOffGiveNoFrame) {
    TConfig& config = Config();
    const bool antes = config.Pintar_RecuadrosMapas;
    // No map is loaded, so both settings must give the same empty answer, with the 4 and the 3
    // overwritten by -1.
    for (bool pintar : {false, true}) {
        config.Pintar_RecuadrosMapas = pintar;
        float mejor = 3.0f;
        int indice = 4;
        datos.Busca_Marco_Mapa({10, 10}, mejor, indice, dc);
        EXPECT_EQ(indice, -1) << pintar;
        EXPECT_EQ(mejor, -1.0f) << pintar;
    }
    // The configuration is shared with the other tests, so the setting is put back.
    config.Pintar_RecuadrosMapas = antes;
}

TEST_F(DataSetPicks, GeocodingAbilitiesFollowTheLoadedReliefLayers) {
    EXPECT_EQ(datos.GetAdvGeocodingCaps(), 0u);
    // The comparison below is for equality, so a relief layer must add its own ability and no
    // other.
    ASSERT_TRUE(datos.Relieves().Anyade_Propio(new TRelieve));
    EXPECT_EQ(datos.GetAdvGeocodingCaps(), TDatos_Orvandal::kGeocodingRelieve);
}

TEST_F(DataSetPicks, AnEmptyCountryListClearsTheDefaultCountry) {
    TConfig& config = Config();
    const DString antes = config.DefaultCountry.d_str();
    config.DefaultCountry = "Andorra";
    std::vector<DString> lista;
    int posicion = 5;
    // Asking for the list also changes the configuration: with no maps there are no countries, so
    // the stored "Andorra" no longer names an entry and is emptied.
    EXPECT_FALSE(datos.GetCountryList(lista, posicion));
    EXPECT_EQ(posicion, -1);
    EXPECT_STREQ(config.DefaultCountry.c_str(), "");
    config.DefaultCountry = antes;
}

// A relief layer over one rectangle of degrees whose ground rises 10 m per degree of longitude.
class TRelievePrueba : public TRelieve {
public:
    // Only longitude limits the layer, with both ends included, so two layers that meet at 0 both
    // cover that meridian.
    TRelievePrueba(double oeste, double este) : oeste_(oeste), este_(este) {}
    float AlturaEn(const TPuntoCoord& lugar, float defecto, int, int*) override {
        ++preguntas;
        // The height gives away the place: longitude -5 answers -50 and 5 answers 50. Outside the
        // limits the caller's default comes back.
        return Cubre(lugar) ? float(lugar.Longitud() * 10.0) : defecto;
    }
    bool TieneDatosEn(const TPuntoCoord& lugar, int, bool) override {
        ++preguntas;
        return Cubre(lugar);
    }
    // Counts the calls of both methods, so a test can show that a layer was not consulted at all.
    int preguntas = 0;

private:
    bool Cubre(const TPuntoCoord& lugar) const { return lugar.Longitud() >= oeste_ && lugar.Longitud() <= este_; }
    double oeste_, este_;
};

// A track that counts its recalculations.
class TTrackPrueba : public TTrack {
public:
    // Replaces the real recalculation, so a test sees only whether and how often it was asked for.
    void RecalculateTodo() override { ++recalculos; }
    int recalculos = 0;
};

TPuntoCoord Grados(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

TEST_F(DataSetPicks, ReliefAltitudesComeFromTheFirstLayerThatCoversThePlace) {
    auto* oeste = new TRelievePrueba(-10, 0);
    auto* este = new TRelievePrueba(0, 10);
    ASSERT_TRUE(datos.Relieves().Anyade_Propio(oeste));
    ASSERT_TRUE(datos.Relieves().Anyade_Propio(este));
    // The western layer is hidden and the eastern one visible, so the cases can tell a search over
    // all layers from one over the visible ones.
    oeste->PonFlag(TElementoGPS::kFlagVisible, false);
    este->PonFlag(TElementoGPS::kFlagVisible, true);
    // At longitude -5 the search over visible layers finds none and gives -1, yet the altitude is
    // still -50, because Altura_DEM also uses hidden layers. At 20 no layer covers the place and
    // the default -7 comes back.
    struct Caso {
        double lon;
        bool todas;
        int capa;
        float altura;
    } casos[] = {{-5, true, 0, -50.0f}, {-5, false, -1, -50.0f}, {5, false, 1, 50.0f}, {20, true, -1, -7.0f}};
    for (const Caso& c : casos) {
        int indice = 9;
        EXPECT_EQ(datos.RelieveEnPunto(Grados(c.lon, 1), c.todas, indice), c.capa) << c.lon;
        EXPECT_EQ(indice, c.capa) << c.lon;
        EXPECT_FLOAT_EQ(datos.Altura_DEM(Grados(c.lon, 1), false, -7.0f, 0.0f), c.altura) << c.lon;
    }
    // An unset place asks no layer.
    const int antes = oeste->preguntas + este->preguntas;
    // A point built without coordinates counts as unset: the default comes back, and the unchanged
    // count shows that it was decided before any layer was asked.
    EXPECT_FLOAT_EQ(datos.Altura_DEM(TPuntoCoord(), true, -3.0f, 1.0f), -3.0f);
    EXPECT_EQ(oeste->preguntas + este->preguntas, antes);
}

TEST_F(DataSetPicks, TrackAltitudesFromReliefAndATrackOutsideEveryModelIsStillRecalculated) {
    ASSERT_TRUE(datos.Relieves().Anyade_Propio(new TRelievePrueba(0, 10)));
    auto* track = new TTrackPrueba;
    // The first point lies inside the layer and takes 5 * 10 = 50 m; the second lies outside and
    // has to keep its 123 m.
    for (double lon : {5.0, 20.0}) {
        TPuntVol v;
        v.punto = Grados(lon, 1);
        v.punto.altitude = 123.0f;
        track->Anyade_Punto(v, -1);
    }
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(track, error));
    // Clears the modified mark, so that finding it set later can only come from the new altitudes.
    track->TeGuarde();
    DString texto;
    EXPECT_TRUE(datos.Alturas_Track_DEM(track, texto, true));
    EXPECT_STREQ(texto.c_str(), "{I117}");
    EXPECT_FLOAT_EQ(track->Punto(0)->punto.altitude, 50.0f);
    EXPECT_FLOAT_EQ(track->Punto(1)->punto.altitude, 123.0f); // outside the layer: unchanged
    EXPECT_TRUE(track->Modificado());
    EXPECT_EQ(track->recalculos, 1);

    auto* fuera = new TTrackPrueba;
    TPuntVol v;
    v.punto = Grados(50, 1);
    fuera->Anyade_Punto(v, -1);
    ASSERT_TRUE(datos.Anyade_Objeto(fuera, error));
    fuera->TeGuarde();
    EXPECT_FALSE(datos.Alturas_Track_DEM(fuera, texto, false));
    EXPECT_STREQ(texto.c_str(), "{H1191}");
    EXPECT_FALSE(fuera->Modificado());
    // No altitude was found, so the call fails and the track stays unmodified, but the
    // recalculation still runs once.
    EXPECT_EQ(fuera->recalculos, 1);

    TTrackPrueba suelto; // not loaded: nothing to do
    EXPECT_FALSE(datos.Alturas_Track_DEM(&suelto, texto, true));
    EXPECT_EQ(suelto.recalculos, 0);
}

TEST_F(DataSetPicks, WaypointAltitudesFromReliefMarkTheListOnlyWhenOneChanged) {
    ASSERT_TRUE(datos.Relieves().Anyade_Propio(new TRelievePrueba(0, 10)));
    auto* lista = new TBalizas;
    for (double lon : {3.0, 30.0}) {
        auto* b = new TBaliza;
        b->punto = Grados(lon, 1);
        // Set explicitly so that the second waypoint, outside the layer, can be seen to keep it.
        b->punto.altitude = -9999.0f; // a waypoint's altitude is its point's: none yet
        lista->Inserta(b, -1, false);
    }
    EXPECT_TRUE(datos.Alturas_Balizas_DEM(lista));
    EXPECT_FLOAT_EQ(lista->At(0)->altitud, 30.0f);
    EXPECT_FLOAT_EQ(lista->At(1)->altitud, -9999.0f);
    EXPECT_TRUE(lista->Modificado());
    // The second run finds 30 m already in place. The mark must stay clear, or repeating the
    // command would ask the user to save an unchanged list.
    lista->TeGuarde();
    EXPECT_TRUE(datos.Alturas_Balizas_DEM(lista)); // same altitudes again: nothing changes
    EXPECT_FALSE(lista->Modificado());
    // The list was never added to the data set, so the test still owns it.
    delete lista;
}

// A fleet whose current mobile heads for one waypoint, alarmed whatever the place.
class TFlotaObjetivo : public TControlFlotaBase {
public:
    using TControlFlotaBase::TControlFlotaBase;
    void ObjetivosMoviles(TVectorElementosGPS& v) const override {
        if (objetivo) v.Inserta(objetivo);
    }
    // The place is ignored and the distance is always 5, so whether the fleet has an alarm depends
    // on objetivo alone.
    TElementoGPS* ObjetivoEnAlarma(const TPuntoCoord&, float& distancia) const override {
        if (objetivo) distancia = 5.0f;
        return objetivo;
    }
    // Not owned; null means that no mobile has a target, and the fleet then stays out of both
    // answers.
    TElementoGPS* objetivo = nullptr;
};

// A waypoint list of (longitude, alarm radius) points on the equator.
TBalizas* ListaAlarmas(std::initializer_list<std::pair<double, int>> puntos) {
    auto* lista = new TBalizas;
    for (auto [lon, radio] : puntos) {
        auto* b = new TBaliza;
        b->punto.De_Doubles(lon, 0.0);
        // The radius is in metres and is stored in 16 bits, so it cannot exceed 65535.
        b->radio_alarma = uint16_t(radio);
        lista->Inserta(b, -1, false);
    }
    return lista;
}

TEST(DataSetAlarms, PoisThenTheFleetTargetThenTheWaypointLists) {
    // The alarm distances are measured on the ground, so the datum table is loaded before any is
    // asked for.
    Carga_Tabla_Datums();
    const TCreadorVecino antes = CreadorVecino(TVecinoDatos::Flota);
    RegistraCreadorVecino(TVecinoDatos::Flota, [](TElementoGPS* padre, TDatos_Orvandal* d) -> TElementoGPS* {
        return new TFlotaObjetivo(padre, d);
    });
    TElementoRaiz raiz;
    TDatosSinVista datos(&raiz);
    // The fleet already exists by now, so the shared creator can go back to its previous value
    // early, and the cast below remains valid.
    RegistraCreadorVecino(TVecinoDatos::Flota, antes);
    auto& flota = static_cast<TFlotaObjetivo&>(datos.Flota());
    TConfig& config = Config();
    const bool radar = config.PlayRADAR_alert, multiple = config.InfoCurrentMultiple;

    // Lists: A has a point 111 m away with a 200 m alarm and one 1.1 km away with 100 m; B one 55 m
    // away with 100 m; the POIs one 222 m away with 300 m.
    TBalizas* a = ListaAlarmas({{0.01, 100}, {0.001, 200}});
    TBalizas* b = ListaAlarmas({{0.0005, 100}});
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(a, error));
    ASSERT_TRUE(datos.Anyade_Objeto(b, error));
    TBalizas* pois = ListaAlarmas({{0.002, 300}});
    datos.POIs().Anyade(pois, -1, true);
    // A local object owned by the test: the fleet only points to it, and so do the result lists.
    TBaliza objetivo;
    TPuntoCoord aqui;
    aqui.De_Doubles(0, 0);

    float d = -1.0f;
    config.PlayRADAR_alert = true;
    // The points of interest are asked first, so the one 222 m away wins although both lists hold
    // a nearer waypoint in alarm.
    EXPECT_EQ(datos.Baliza_Alarma_En(aqui, 0.0f, d), pois->At(0));
    EXPECT_NEAR(d, 222.6f, 1.0f);
    config.PlayRADAR_alert = false;
    flota.objetivo = &objetivo;
    EXPECT_EQ(datos.Baliza_Alarma_En(aqui, 0.0f, d), &objetivo);
    flota.objetivo = nullptr;
    // The waypoint of B is nearer, 55 m against 111 m, and inside its own radius too, but A was
    // added first and the search ends at the first list with an alarm.
    EXPECT_EQ(datos.Baliza_Alarma_En(aqui, 0.0f, d), a->At(1));
    EXPECT_NEAR(d, 111.3f, 1.0f);
    // With a margin of 2000 m the first point of A qualifies, as 1113 m is below 100 + 2000, and
    // it is returned although At(1) is nearer.
    EXPECT_EQ(datos.Baliza_Alarma_En(aqui, 2000.0f, d), a->At(0)); // the margin widens every alarm
    EXPECT_EQ(datos.Baliza_Alarma_En(TPuntoCoord(), 0.0f, d), nullptr);

    // A point of interest ends the search even when several alarms are wanted. Without one, the
    // single setting stops at the first alarm, while the multiple setting gathers the fleet's
    // target and then one waypoint from each list, in the order the lists were added.
    struct Caso {
        bool radar, multiple, con_objetivo;
        std::vector<TElementoGPS*> esperadas;
    } casos[] = {
        {true, true, true, {pois->At(0)}},
        {false, false, false, {a->At(1)}},
        {false, true, false, {a->At(1), b->At(0)}},
        {false, true, true, {&objetivo, a->At(1), b->At(0)}},
    };
    for (const Caso& c : casos) {
        config.PlayRADAR_alert = c.radar;
        config.InfoCurrentMultiple = c.multiple;
        flota.objetivo = c.con_objetivo ? &objetivo : nullptr;
        // Each case starts with an empty vector, so alarms from an earlier case cannot be counted
        // again.
        TVectorElementosGPS lista(4, 4, false);
        EXPECT_TRUE(datos.Balizas_Alarma_En(aqui, 0.0f, d, lista));
        std::vector<TElementoGPS*> dadas;
        for (int i = 0; i < lista.Count(); ++i)
            dadas.push_back(lista[i]);
        EXPECT_EQ(dadas, c.esperadas) << c.radar << c.multiple << c.con_objetivo;
    }
    // The fleet's alarm ignores the place, so its target has to be removed before the distant
    // place can give no alarm.
    flota.objetivo = nullptr;
    TVectorElementosGPS vacia(4, 4, false);
    TPuntoCoord lejos;
    lejos.De_Doubles(50, 50);
    EXPECT_FALSE(datos.Balizas_Alarma_En(lejos, 0.0f, d, vacia));

    // A mobile's target is picked on the map within 10 pixels.
    flota.objetivo = &objetivo;
    objetivo.punto.De_Doubles(0, 0);
    config.PlayRADAR_alert = radar;
    config.InfoCurrentMultiple = multiple;
    IDCcoord dc;
    ASSERT_TRUE(test_support::VistaTM(dc, objetivo.punto, 0.001f, 100, 100));
    // The waypoints of both lists lie within about a pixel of the centre, 0.01 degrees being 1.1
    // pixels, and would be picked instead of the target.
    datos.Balizas().Vacia();
    float mejor = 0.0f;
    // The target is at screen (100, 100). This tap is off by 4 + 4 = 8 and hits, while the next is
    // off by 6 + 5 = 11 and misses although its straight distance is only 7.8, so it is the sum of
    // both offsets that is held against the limit of 10.
    EXPECT_EQ(datos.Busca_Baliza({104, 104}, aqui, mejor, dc), &objetivo);
    EXPECT_EQ(datos.Busca_Baliza({106, 105}, aqui, mejor, dc), nullptr);
}

// A map set whose address search fails on damaged data, or answers a new element.
class TMapasGeocode : public TCjtoCharts {
public:
    using TCjtoCharts::TCjtoCharts;
    // The sign of the longitude chooses the outcome: west throws, and anything else gives a new
    // element that the caller has to delete.
    TElementoGPS* Coords_a_Geocode(const TPuntoCoord& lugar) override {
        if (lugar.Longitud() < 0) throw std::runtime_error("damaged cell");
        return new TElementoGPS(OBJ_SINGLETON, nullptr);
    }
};

TEST(DataSetGeocode, AFailedAddressSearchWarnsAndAnswersNone) {
    const TCreadorVecino antes = CreadorVecino(TVecinoDatos::Mapas);
    RegistraCreadorVecino(TVecinoDatos::Mapas, [](TElementoGPS* padre, TDatos_Orvandal*) -> TElementoGPS* {
        return new TMapasGeocode(padre);
    });
    TElementoRaiz raiz;
    TDatosSinVista datos(&raiz);
    RegistraCreadorVecino(TVecinoDatos::Mapas, antes);
    struct Aviso {
        int codigo = 0;
        std::string texto;
    } aviso;
    // The receiver is shared by the whole process, so the current one is kept to be put back once
    // the warning has been caught.
    const TFuncWarningOrvandal receptor = Warning_Orvandal_GetReceiver();
    Warning_Orvandal_SetReceiver(
        [](void* c, int codigo, const char* texto, int) {
            // The context pointer carries the address of aviso, because a lambda used as a plain
            // function cannot capture it.
            static_cast<Aviso*>(c)->codigo = codigo;
            static_cast<Aviso*>(c)->texto = texto;
        },
        &aviso);
    TPuntoCoord p;
    p.De_Doubles(-1, 1);
    // Longitude -1 makes the map set throw. The exception must not leave the data set: the caller
    // sees null, and the failure is reported as a warning instead.
    EXPECT_EQ(datos.Coords_a_Geocode(p), nullptr);
    Warning_Orvandal_SetReceiver(receptor, nullptr);
    EXPECT_EQ(aviso.codigo, 12001);
    // The warning names the method that caught the failure, so the log shows where the search
    // broke off.
    EXPECT_NE(aviso.texto.find("TDatos_Orvandal::Coords_a_Geocode"), std::string::npos);
    p.De_Doubles(1, 1);
    // The element belongs to the caller, and the unique_ptr deletes it. This second search also
    // shows that the earlier failure did not block later ones.
    std::unique_ptr<TElementoGPS> resultado(datos.Coords_a_Geocode(p));
    EXPECT_NE(resultado, nullptr);
}

} // namespace
