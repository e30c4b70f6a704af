// The route as an element of the data tree and the map view: its context menus for each request, its
// icon, the node of the fields common to its points and its property list, its hover texts, whether it
// is a file of its own, and the place along a leg shape at a time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/datums.h"
#include "model/commands/commands.h"
#include "model/elements/element_lifetime.h"
#include "model/elements/element_set.h"
#include "model/fields/field_properties.h"
#include "model/elements/polyline.h"
#include "tracks/route.h"
#include "tracks/track_summary.h"

namespace {

// Longitude comes first, and the default latitude puts the point on the equator, where equal steps
// in longitude are equal distances due east.
TPuntoCoord Lugar(double lon, double lat = 0.0) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// Points are appended in the order given and named p0, p1 and so on, so the index of a point is
// also its place in the vector.
void Llena(TRuta& r, const std::vector<TPuntoCoord>& puntos) {
    for (size_t i = 0; i < puntos.size(); ++i)
        r.Anyade_Punto_Ruta(r.Nuevo_Punto(puntos[i], ("p" + std::to_string(i)).c_str()));
}

// A route whose point list the user may not change.
class TRutaFija : public TRuta {
public:
    TRutaFija() { editable_ = false; }
};

// It equals the -1 that such a submenu carries as its command, so expected lists can be compared
// with the raw commands.
constexpr int kSub = -1; // a submenu without a command of its own

// The commands of a menu in order; submenus give their command, or kSub.
std::vector<int> Comandos(const TVectorComandas& m) {
    // An entry that has both a submenu and a command is listed by its command: 3065 in the cases
    // below is one, and its submenu is checked in the next test.
    std::vector<int> v;
    for (int i = 0; i < m.Count(); ++i)
        v.push_back(m[i].EsSubmenu() && m[i].command == -1 ? kSub : m[i].command);
    return v;
}

// The command that carries the check mark, 0 when none does.
int Marcado(const TVectorComandas& m) {
    // The search ends at the first mark, so the result is the topmost marked entry.
    for (int i = 0; i < m.Count(); ++i)
        if (m[i].marcado) return m[i].command;
    return 0;
}

TEST(RouteMenu, EachRequestGivesItsCommandsInOrder) {
    struct Caso {
        const char* que;
        int32_t flags;
        bool en_carretera;
        bool fija;
        std::vector<int> comandos;
        int marcado;
    };
    // The lists are best read against the plain tree case. An on-road route loses 850 and with it
    // the mark. A fixed list loses 860, 852 and 598 and gains a submenu in third place. The map
    // view puts 157 in front, adds 408 near the end, drops 850 and marks 851 instead.
    const std::vector<Caso> casos = {
        {"properties only", 0x400, false, false, {151}, 0},
        {"navigation only", 0x80, false, false, {853, 157}, 0},
        {"file entry", 0x08, false, false, {851, 853}, 0},
        {"file entry of the map view", 0x08 | 0x02, false, false, {851, 853}, 851},
        {"list", 0x40, false, false, {803, 408, 157}, 0},
        {"tree",
         0,
         false,
         false,
         {851, 860, 866, 852, 599, 598, 10, 865, 10, 870, 850, 10, kSub, kSub, 3065, 10, 853},
         850},
        {"tree, on-road route",
         0,
         true,
         false,
         {851, 860, 866, 852, 599, 598, 10, 865, 10, 870, 10, kSub, kSub, 3065, 10, 853},
         0},
        {"tree, fixed list",
         0,
         false,
         true,
         {851, 866, kSub, 599, 10, 865, 10, 870, 850, 10, kSub, kSub, 3065, 10, 853},
         850},
        {"map view",
         0x02,
         false,
         false,
         {157, 10, 851, 860, 866, 852, 599, 598, 10, 865, 10, 870, 10, kSub, kSub, 3065, 408, 10, 853},
         851},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        std::unique_ptr<TRuta> r = c.fija ? std::make_unique<TRutaFija>() : std::make_unique<TRuta>();
        r->SetNombre(TStringNomFitx("/tmp/trip.rte"));
        Llena(*r, {Lugar(0), Lugar(1)});
        // The leg list is empty; having one at all is enough for the route to count as on-road in
        // its menu.
        if (c.en_carretera) r->SetTramosOnRoad(std::make_unique<TTramosOnRoad>());
        TVectorComandas m;
        EXPECT_TRUE(r->SetMenuPopup(m, EFlagsContextMenuElemGPS(c.flags), -1));
        EXPECT_EQ(Comandos(m), c.comandos);
        EXPECT_EQ(Marcado(m), c.marcado);
    }
}

TEST(RouteMenu, TheSubmenusHoldSendingEditingAndTheFileOfAFixedList) {
    TRutaFija r;
    r.SetNombre(TStringNomFitx("/tmp/trip.rte"));
    TVectorComandas m;
    r.SetMenuPopup(m, EFlagsContextMenuElemGPS(0), -1);
    // These are the 15 entries of the fixed list case above, which places the submenus at indices
    // 2, 10, 11 and 12. The count is asserted first because the lines below index into the menu.
    ASSERT_EQ(m.Count(), 15);
    EXPECT_EQ(m[2].name, "trip.rte"); // the set submenu of the file that stores the route
    EXPECT_EQ(m[10].name, IdiomaGPS().menu[96].c_str());
    EXPECT_EQ(Comandos(*m[10].submenu), (std::vector<int>{2619, 580}));
    EXPECT_EQ(m[11].name, IdiomaGPS().menu[855].c_str());
    EXPECT_EQ(m[12].name, IdiomaGPS().menu[150].c_str());
    EXPECT_EQ(Comandos(*m[12].submenu), (std::vector<int>{854, 861, 856}));
}

TEST(RouteMenu, IconAndTheNodeOfThePointsCommonFields) {
    TRuta r;
    // Both outputs start with other values, so the test can tell that GetIcon writes them: the
    // index becomes 5 and the file name is emptied, while the returned pointer is null.
    int indice = -1;
    TStringNomFitx fichero("x.png");
    EXPECT_EQ(r.GetIcon(indice, fichero), nullptr);
    EXPECT_EQ(indice, 5);
    EXPECT_EQ(fichero.strlen(), 0);
    Llena(r, {Lugar(0), Lugar(1)});
    TElementoGPS* nodo = r.Retorna_Val_Campo_Elemento(TEnumCampo(1806));
    ASSERT_NE(nodo, nullptr);
    auto* sub = dynamic_cast<TElementoSubCampos*>(nodo);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetPadre(), &r);
    // The expected fields come from the route itself through AnyadeSubCampos, so the node has to
    // hold the same fields in the same order, whatever the group contains.
    TCampos esperados;
    ASSERT_TRUE(r.AnyadeSubCampos(esperados, TEnumCampo(1806)));
    ASSERT_EQ(sub->campos.Count(), esperados.Count());
    for (int i = 0; i < esperados.Count(); ++i)
        EXPECT_EQ(sub->campos.Dato(i).campo, esperados.Dato(i).campo);
    EXPECT_EQ(r.Retorna_Val_Campo_Elemento(TEnumCampo(1202)), nullptr); // not a group
}

TEST(RouteMenu, TheHoverTextDependsOnWhatIsUnderThePointer) {
    Carga_Tabla_Datums();
    TRuta r;
    // The name has a folder on purpose: the hover text must start with trip.rte and leave the
    // folder out.
    r.SetNombre(TStringNomFitx("/data/routes/trip.rte"));
    Llena(r, {Lugar(0), Lugar(0.01), Lugar(0.02)});
    struct Caso {
        int64_t indice;
        bool longitud;
        bool tramo;
    };
    // A leg k is hovered as ~k (leg 0 as -1); the last point starts no leg.
    for (const Caso c :
         {Caso{-29999, false, false}, Caso{0, true, false}, Caso{2, true, false}, Caso{-30000, true, false},
          Caso{~int64_t(0), false, true}, Caso{~int64_t(1), false, true}, Caso{~int64_t(2), false, false}}) {
        SCOPED_TRACE(c.indice);
        THintElementoParams h;
        h.indice = c.indice;
        r.Hint_Elemento(h);
        const std::string t = h.texto.c_str();
        EXPECT_EQ(t.rfind("trip.rte", 0), 0u) << t;
        // Two spaces in a row show that the length part is there, and a line break that the leg
        // lines are. This checks which parts appear without fixing their wording. For example,
        // index ~2 is the leg after the last of three points, so the plain name remains.
        EXPECT_EQ(t.find("  ") != std::string::npos, c.longitud) << t;
        EXPECT_EQ(t.find("\r\n") != std::string::npos, c.tramo) << t;
        if (!c.longitud && !c.tramo) {
            EXPECT_EQ(t, "trip.rte");
        }
    }
}

TEST(RouteMenu, TheLegTextGivesDistanceSlopeDistanceAndBearing) {
    Carga_Tabla_Datums();
    TRuta r;
    r.SetNombre(TStringNomFitx("trip.rte"));
    TPuntoCoord a = Lugar(0), b = Lugar(0.01); // 1.1 km due east
    // The height difference of 10 m gives the leg a slope, so that the slope distance has its own
    // line.
    a.altitude = 0.0f;
    b.altitude = 10.0f;
    Llena(r, {a, b});
    THintElementoParams h;
    h.indice = ~int64_t(0);
    r.Hint_Elemento(h);
    const std::string t = h.texto.c_str();
    // The name, then three lines: distance, slope distance, bearing.
    size_t lineas = 0;
    // The search goes on two characters after each match, past the CR LF pair, so every line break
    // is counted once; three breaks mean three lines below the name.
    for (size_t i = t.find("\r\n"); i != std::string::npos; i = t.find("\r\n", i + 2))
        ++lineas;
    EXPECT_EQ(lineas, 3u) << t;
    EXPECT_NE(t.find("=090"), std::string::npos) << t;
    // Equal points: zero bearing, three digits.
    TRuta igual;
    // Two equal points have no direction between them, yet the text must still give a bearing in
    // three digits, here 000.
    Llena(igual, {Lugar(1), Lugar(1)});
    THintElementoParams h2;
    h2.indice = ~int64_t(0);
    igual.Hint_Elemento(h2);
    EXPECT_NE(std::string(h2.texto.c_str()).find("=000"), std::string::npos) << h2.texto.c_str();
}

TEST(RouteMenu, ARouteIsAFileUntilAnElementSetTakesItOver) {
    TConjuntoElemsGPS set(nullptr);
    set.SetNombre(TStringNomFitx("trip.gpx"));
    // The route starts as its own persistent element. Once the set has taken it as a child, the
    // set is the element that gets stored, and the route no longer counts as a file.
    auto* ruta = new TRuta;
    EXPECT_TRUE(ruta->IsFile());
    EXPECT_EQ(ruta->GetPersistentElem(), ruta);
    TVectorElementosGPS leidos(10, 10, true);
    leidos.Inserta(ruta);
    set.Asigna_Hijos(leidos);
    EXPECT_FALSE(ruta->IsFile());
    EXPECT_EQ(ruta->GetPersistentElem(), &set);
}

TEST(RouteMenu, APlaceAtATimeLiesAlongTheShapeAtItsMeanSpeed) {
    Carga_Tabla_Datums();
    TRuta r;
    Llena(r, {Lugar(0), Lugar(0.01), Lugar(0.02), Lugar(0.03)});
    // Leg 0 lasts 100 s and leg 1 as long, but leg 1 gets no shape. At 1025 s a quarter of leg 0
    // has passed, so the place is at 0.01 / 4 = 0.0025 degrees and the speed is the length of the
    // shape divided by 100 s.
    r.At(0)->tiempo = 1000.0;
    r.At(1)->tiempo = 1100.0;
    r.At(2)->tiempo = 1200.0;
    r.At(3)->tiempo = 1200.05; // a leg of 0.05 s
    auto forma = std::make_unique<TPolilineaCoords>();
    forma->puntos = {Lugar(0), Lugar(0.005), Lugar(0.01)};
    r.SetTramoOnRoad(0, std::move(forma), false);
    auto corta = std::make_unique<TPolilineaCoords>();
    corta->puntos = {Lugar(0.02), Lugar(0.03)};
    r.SetTramoOnRoad(2, std::move(corta), false);
    // The length is read back from the route because forma was moved into it and is null by now.
    const double longitud = r.Forma_Tramo(0)->longitud;
    TDatosTiempoTrack d;
    ASSERT_TRUE(r.Datos_Por_Tiempo(1025.0, d));
    EXPECT_NEAR(d.posicion.Longitud(), 0.0025, 1e-5);
    EXPECT_NEAR(d.velocidad, longitud / 100.0, 1e-3);
    ASSERT_TRUE(r.Datos_Por_Tiempo(1000.0005, d)); // the start, within the tolerance
    EXPECT_FALSE(r.Datos_Por_Tiempo(1150.0, d));   // a straight leg
    EXPECT_FALSE(r.Datos_Por_Tiempo(1200.02, d));  // a leg under 0.1 s
    EXPECT_FALSE(r.Datos_Por_Tiempo(999.0, d));    // before the route
}

// The built-in list without definitions is RouteElement.ThePropertyListDependsOnTheOnRoadLegs.
TEST(RouteMenu, ThePropertyDefinitionsOfRoutesReplaceTheBuiltInList) {
    TRuta r;
    Llena(r, {Lugar(0), Lugar(1)});
    // Definitions from an earlier test are dropped before the folder is set, so that the ones used
    // here come from this folder.
    Borra_CamposXML();
    CamposXML().carpeta = (std::string(ORVAN_SOURCE_DIR) + "/data").c_str();
    TCampos esperados;
    ASSERT_TRUE(CamposXML().Obten_Campos(esperados, OBJ_RUTA, -1, ""));
    TCampos definidos;
    r.Obten_Campos_Props(definidos);
    ASSERT_EQ(definidos.Count(), esperados.Count());
    for (int i = 0; i < esperados.Count(); ++i)
        EXPECT_EQ(definidos.Dato(i).campo, esperados.Dato(i).campo);
    // The definitions are shared by the whole program; clearing them lets later tests see the
    // built-in list again.
    Borra_CamposXML();
}

} // namespace

// The same request (2, 0) is answered with 2 by an editable list, with 1 by a fixed one, and with
// 0 once flag 0x80 is set. The flag is set last because it changes the answers of the route that
// the earlier lines ask.
TEST(RouteMenu, ClipboardAnswersFollowTheEditableListAndTheNoCopyFlag) {
    TRuta editable;
    TRutaFija fija;
    EXPECT_EQ(2, editable.PuedeCopiarCortarPegarBorrar(2, 0));
    EXPECT_EQ(0, editable.PuedeCopiarCortarPegarBorrar(1, -1));
    EXPECT_EQ(1, fija.PuedeCopiarCortarPegarBorrar(2, 0));
    editable.PonFlag(0x80, true);
    EXPECT_EQ(0, editable.PuedeCopiarCortarPegarBorrar(2, 0));
}
