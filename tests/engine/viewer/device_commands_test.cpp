// The device viewer's own commands: new waypoints and routes, the list, property, text and geocoding
// requests with their pending numbers, the fleet's mobiles and distances, the pointer tool and the half
// turn, the element commands, and that none of them ends as "not available" any more.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/program_language.h"
#include "base/string_format.h"
#include "base/time_values.h"
#include "maps/map_set.h"
#include "model/commands/commands.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/file_collection.h"
#include "model/dataset/geocode_results.h"
#include "model/elements/field_alarms.h"
#include "model/dataset/data_set_neighbours.h"
#include "settings/config.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "vectormaps/geocode_list.h"
#include "viewer/device_viewer.h"
#include "viewer/map_view_context.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"
#include "viewer_test_clock.h"
#include "viewer_test_view.h"

namespace {

// A fleet with one mobile at a position the test gives; its sources start and stop as asked.
class FlotaDispositivo : public TControlFlotaBase {
public:
    using TControlFlotaBase::TControlFlotaBase;
    // Independent of con_movil on purpose: a test can have a running fleet without a mobile, or a
    // mobile in a fleet that does not run, and check which of the two a command asks for.
    bool EsActivo() const override { return activa; }
    // The const_cast is needed because the method is const while the caller gets a pointer it may
    // write through. The address is that of the member movil, so the fleet keeps ownership and the
    // pointer lives as long as the fleet.
    TElementoGPS* MovilActual() const override { return con_movil ? const_cast<TElementoGPS*>(&movil) : nullptr; }
    // Answers for its own mobile and refuses any other element. On refusal p, rumbo and fuente
    // keep what the caller had in them, so the return value must be looked at first.
    bool FixMovil(TElementoGPS* m, TPuntoCoord& p, float& rumbo, int& fuente) override {
        if (!con_movil || m != &movil) return false;
        p = posicion;
        rumbo = 0.0f;
        fuente = 0;
        return true;
    }
    // Applies no correction: the caller gets posicion as the test set it. That is what lets a test
    // compare a new waypoint with posicion to within a centimetre.
    bool PosicionMovilActualCorregida(TPuntoCoord& p) const override {
        if (!con_movil) return false;
        p = posicion;
        return true;
    }
    // Source state is plain membership in activas, so a test can set it up by assigning the whole
    // set, and ParaFuente on a source that does not run changes nothing.
    bool FuenteActiva(int tipo) const override { return activas.count(tipo) != 0; }
    void ParaFuente(int tipo) override { activas.erase(tipo); }
    // The call is noted in arranques before inicia is looked at, so a request with inicia false is
    // recorded too, but leaves the source stopped and returns false. Tests can therefore tell
    // "asked to start" from "runs".
    bool ActivaFuente(int tipo, TEventoGPSb*, int, bool inicia) override {
        arranques.push_back(tipo);
        if (inicia) activas.insert(tipo);
        return inicia;
    }
    // Gives the test's track for the own mobile and null for any other element, or while there is
    // no mobile. The track stays the property of the test that set track_log.
    TElementoGPS* TrackDeMovil(const TElementoGPS* m) const override {
        return con_movil && m == &movil ? track_log : nullptr;
    }
    void AnyadeHistorico(const TGeoCode& g) override { historico.push_back(g); }
    // Keeps the position instead of the pointer, so the record stays readable after the waypoint
    // is gone. A null waypoint still adds an entry, an unset point, so the size of navegaciones
    // counts the calls.
    void IniciaNavegacionWaypoint(TBaliza* b) override { navegaciones.push_back(b ? b->punto : TPuntoCoord()); }
    TGeoCode* GetHome() override { return con_casa ? &casa : nullptr; }
    // The address of favoritos is what the list test expects as the root of command 186, so the
    // same object has to be returned on each call with type 0.
    TListaGeoCodes* GetListaFavoritos(int tipo) override { return tipo == 0 ? &favoritos : nullptr; }

    TElementoGPS movil{OBJ_SINGLETON, nullptr};
    TPuntoCoord posicion;
    // With both flags false a fresh fixture has neither a mobile nor a running fleet; each test
    // switches on just what its command needs.
    bool con_movil = false;
    bool activa = false;
    // A set, so starting a source twice leaves one entry and one stop ends it. arranques is a
    // vector instead, to keep repeats and their order.
    std::set<int> activas;
    std::vector<int> arranques;
    TGeoCode casa;
    bool con_casa = false;
    TListaGeoCodes favoritos;
    TElementoGPS* track_log = nullptr;
    std::vector<TGeoCode> historico;
    std::vector<TPuntoCoord> navegaciones;
};

TElementoGPS* CreaFlotaDispositivo(TElementoGPS* padre, TDatos_Orvandal* datos) {
    // Matches the creator signature that RegistraCreadorVecino takes. The tests reach the object
    // through Flota() and do not delete it.
    return new FlotaDispositivo(padre, datos);
}

// What the program's pages were asked.
struct Paginas {
    // The element is kept by address and is not owned. Cancelling a page takes its waypoint out of
    // the list again, so a test has to read the element before it sends that answer.
    struct Propiedades {
        TElementoGPS* elemento;
        int tipo;
    };
    struct Lista {
        TElementoGPS* raiz;
        int tipo, flags;
        std::string titulo;
    };
    struct Texto {
        std::string titulo, texto, inicial;
    };
    struct Geocode {
        std::string texto;
        int tipo;
        std::string otro;
    };
    std::vector<Propiedades> propiedades;
    std::vector<Lista> listas;
    std::vector<Texto> textos;
    std::vector<Geocode> geocodes;
    std::vector<std::string> cajas;
    int cierres = 0;
};
// Global because the page functions are plain functions registered with null user data and have no
// other way to reach the test. SetUp replaces it with an empty record, so calls from an earlier
// test do not count.
Paginas g_paginas;

// Records the request and returns 1 at once, without an answer from a user. The request therefore
// stays pending, and a test plays the user later by calling Respuesta_Propiedades_UI itself.
int PropiedadesDispositivo(void*, TElementoGPS* e, int tipo, const char*, TFuncEvent*) {
    g_paginas.propiedades.push_back({e, tipo});
    return 1;
}
int ListasDispositivo(void*, TElementoGPS* raiz, int tipo, const TTipoObjetoGPS*, EFlagsContextMenuElemGPS flags,
                      const char* titulo, TFuncEvent*) {
    // A std::string must not be built from a null pointer. The marker "(null)" also keeps a
    // missing title apart from an empty one when a comparison fails.
    g_paginas.listas.push_back({raiz, tipo, int(flags), titulo ? titulo : "(null)"});
    return 1;
}
int TextoDispositivo(void*, const char* titulo, const char* texto, const char* inicial, const char*, int, bool,
                     TFuncEvent*) {
    // Title, text and initial value go straight into std::string, so the viewer has to pass real
    // strings here, if only empty ones; a test would stop at a null.
    g_paginas.textos.push_back({titulo, texto, inicial});
    return 1;
}
int GeocodeDispositivo(void*, const char* texto, int tipo, const char* otro) {
    g_paginas.geocodes.push_back({texto, tipo, otro});
    return 1;
}
// Stands in for the user's message box. SetUp registers it for every test, apart from
// RegistraPaginas, so that notices are seen even in tests that leave the pages out.
int CajaDispositivo(void*, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
    g_paginas.cajas.emplace_back(texto ? texto : "");
    return 1;
}
void CierraDispositivo(void*, int, const char*, TElementoGPS*) {
    ++g_paginas.cierres;
}

class DeviceCommands : public ::testing::Test {
protected:
    // The data set asks the registered creator for its fleet while it is being built, so
    // FlotaDispositivo has to be registered before make_unique. The former creator goes back right
    // afterwards, because the registration is shared by the process and other tests expect the
    // ordinary fleet.
    DeviceCommands() {
        RegistraCreadorVecino(TVecinoDatos::Flota, CreaFlotaDispositivo);
        datos = std::make_unique<TDatos_Orvandal_Duvari>(&visor);
        RegistraCreadorVecino(TVecinoDatos::Flota, flota_antes);
    }
    void SetUp() override {
        g_paginas = Paginas();
        // The tick value is set before the source is installed, so a reading cannot see a value
        // left by an earlier test.
        g_tick = 1000;
        GetTickCountAdv_SetSource(Reloj);
        visor.SetDatos(datos.get());
        datos->SetCallbackMessageBox(&CajaDispositivo, nullptr);
        // The view is centred on kMonaco at one metre per pixel. Distances in the tests rest on
        // this: pixel (400, 240) is the centre, and 100 pixels to the side are 100 m on the
        // ground.
        viewer_test::VistaPlanaMonaco(visor.Contexto(), kMonaco);
    }
    // Undoes what outlives the fixture: the tick source and the configuration key that the map
    // list test writes. Without the second step that test would leave Show_All_Maps at "0" for
    // whatever runs next in the process.
    void TearDown() override {
        GetTickCountAdv_SetSource(nullptr);
        Config().SetValorDefault("Mapa", "Show_All_Maps");
    }
    // The program's pages, all registered.
    void RegistraPaginas() {
        // Called by the tests and not by SetUp, since several of them first run a command without
        // pages to show that nothing is asked or left pending. The properties page hangs on the
        // device callbacks, the other four on the common ones.
        visor.CallbacksDevice().properties.Set(&PropiedadesDispositivo, nullptr);
        visor.Callbacks().listas.Set(&ListasDispositivo, nullptr);
        visor.Callbacks().input_text.Set(&TextoDispositivo, nullptr);
        visor.Callbacks().ask_geocode.Set(&GeocodeDispositivo, nullptr);
        visor.Callbacks().close_page.Set(&CierraDispositivo, nullptr);
    }
    // The element chooses the path: with one the command goes to Ejecuta_Comanda_Elemento, without
    // one to Ejecuta_Comanda. A test that wants the element path with a null element has to build
    // the command itself.
    bool Comanda(int numero, const char* argumento = "", TElementoGPS* elemento = nullptr) {
        TCommandOrvandaladv r(numero, argumento, elemento);
        return elemento ? visor.Ejecuta_Comanda_Elemento(r) : visor.Ejecuta_Comanda(r);
    }
    // The static_cast holds because the constructor had the data set built with
    // CreaFlotaDispositivo; it would be wrong for a fleet from another creator.
    FlotaDispositivo& Flota() { return static_cast<FlotaDispositivo&>(datos->Flota()); }
    TBalizas* ListaActual() { return dynamic_cast<TBalizas*>(datos->GetBalizasActual()); }
    // Returns -1 when there is no current waypoint list, so that case cannot pass for an empty
    // list, which gives 0.
    int Balizas() {
        TBalizas* l = ListaActual();
        return l ? l->Count() : -1;
    }

    // The order of these members matters. flota_antes is read by its initialiser before the
    // constructor body registers the test's creator, and visor is declared before datos because
    // the data set gets its address; on destruction the data set goes first.
    TCreadorVecino flota_antes = CreadorVecino(TVecinoDatos::Flota);
    TVisor_OrvandalDuvari visor;
    std::unique_ptr<TDatos_Orvandal_Duvari> datos;
};

// Distance in metres on a flat approximation, good for the short spans used here. A degree of
// latitude counts 111320 m and a degree of longitude is shortened by the cosine of the mean
// latitude. Example: 0.01 degrees of longitude at latitude 43.73 give 0.01 * 0.7226 * 111320,
// about 804 m, while 0.01 degrees of latitude give 1113 m.
double MetrosDisp(const TPuntoCoord& a, const TPuntoCoord& b) {
    const double lat = (a.Latitud() + b.Latitud()) / 2.0 * M_PI / 180.0;
    const double dx = (a.Longitud() - b.Longitud()) * std::cos(lat) * 111320.0;
    const double dy = (a.Latitud() - b.Latitud()) * 111320.0;
    return std::hypot(dx, dy);
}

// ---- New waypoints ------------------------------------------------------------------------------------------

TEST_F(DeviceCommands, AWaypointAtTheMobileIsMadeOnlyWhileTheFleetRunsAndIsShownInItsPage) {
    RegistraPaginas();
    ASSERT_NE(ListaActual(), nullptr);
    // Counts are compared with this starting value, so the test does not depend on the list being
    // empty.
    const int antes = Balizas();
    // No running fleet, then no mobile: nothing made, nothing asked.
    Flota().con_movil = true;
    Flota().posicion = Punto(7.43, 43.74);
    EXPECT_TRUE(Comanda(COMANDA_BALIZA_EN_MOVIL));
    Flota().activa = true;
    Flota().con_movil = false;
    EXPECT_TRUE(Comanda(COMANDA_BALIZA_EN_MOVIL));
    // The commands returned true although they made nothing: true means the command was accepted.
    // What proves the refusal is the unchanged count, the absence of a page and the pending number
    // 0.
    EXPECT_EQ(Balizas(), antes);
    EXPECT_TRUE(g_paginas.propiedades.empty());
    EXPECT_EQ(visor.PeticionPendiente(), 0);

    // activa is still true from the second attempt, so with the mobile back both conditions hold
    // for the first time.
    Flota().con_movil = true;
    EXPECT_TRUE(Comanda(COMANDA_BALIZA_EN_MOVIL));
    ASSERT_EQ(Balizas(), antes + 1);
    ASSERT_EQ(g_paginas.propiedades.size(), 1u);
    auto* b = dynamic_cast<TBaliza*>(g_paginas.propiedades[0].elemento);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetPadre(), ListaActual());
    EXPECT_EQ(g_paginas.propiedades[0].tipo, 6);
    EXPECT_LT(MetrosDisp(b->punto, Flota().posicion), 0.01);
    // rfind with start position 0 can match at the very beginning only, so a result of 0 means
    // that the name starts with "wpt".
    EXPECT_EQ(std::string(b->GetSubString(TBaliza::kNombre).c_str()).rfind("wpt", 0), 0u);
    EXPECT_EQ(visor.PeticionPendiente(), 3);
    EXPECT_EQ(visor.ElementoPeticion(), b);

    // The page cancelled: the waypoint goes again.
    visor.Respuesta_Propiedades_UI(b, 0, nullptr);
    EXPECT_EQ(Balizas(), antes);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
}

TEST_F(DeviceCommands, AWaypointAtTheGPSPositionNeedsAMobileAndAPropertiesPage) {
    // activa stays false in this test: unlike the command at the mobile, this one makes its
    // waypoint without a running fleet, as long as there is a mobile.
    Flota().con_movil = true;
    Flota().posicion = Punto(7.42, 43.73);
    const int antes = Balizas();
    EXPECT_TRUE(Comanda(COMANDA_BALIZA_EN_GPS));
    EXPECT_EQ(Balizas(), antes) << "without a properties page no waypoint is left behind";
    RegistraPaginas();
    EXPECT_TRUE(Comanda(COMANDA_BALIZA_EN_GPS));
    EXPECT_EQ(Balizas(), antes + 1);
    ASSERT_EQ(g_paginas.propiedades.size(), 1u);
    EXPECT_EQ(g_paginas.propiedades[0].tipo, 6);
    EXPECT_EQ(visor.PeticionPendiente(), 3);
    // Two waypoints get two names.
    EXPECT_TRUE(Comanda(COMANDA_BALIZA_EN_GPS));
    // The first waypoint's page has not been answered, so that waypoint is still in the list when
    // the second gets its name. This is the situation in which equal names could arise.
    ASSERT_EQ(g_paginas.propiedades.size(), 2u);
    auto* a = static_cast<TBaliza*>(g_paginas.propiedades[0].elemento);
    auto* b = static_cast<TBaliza*>(g_paginas.propiedades[1].elemento);
    EXPECT_STRNE(a->GetSubString(TBaliza::kNombre).c_str(), b->GetSubString(TBaliza::kNombre).c_str());
}

TEST_F(DeviceCommands, AWaypointAtTheTappedPointLiesUnderTheTap) {
    RegistraPaginas();
    Flota().activa = true; // the view shows the live position
    const int antes = Balizas();
    // A tap 100 px right of the centre of a 1 m/px view: 100 m east of the harbour.
    visor.MouseDown(500, 240, 1, 0);
    // Press and release fall on the same pixel with no movement between them, which makes this a
    // tap and not a drag.
    visor.MouseUp(500, 240, 1);
    TPuntoCoord esperado;
    // The expected place comes from the view's own conversion of the tapped pixel, before the
    // command runs, so the check does not depend on the projection's rounding.
    ASSERT_TRUE(visor.Contexto().ScreenToGeo(TPointIG(500, 240), esperado));
    EXPECT_TRUE(Comanda(COMANDA_BALIZA_EN_PUNTO_PULSADO));
    ASSERT_EQ(Balizas(), antes + 1);
    ASSERT_EQ(g_paginas.propiedades.size(), 1u);
    EXPECT_EQ(g_paginas.propiedades[0].tipo, 9);
    auto* b = static_cast<TBaliza*>(g_paginas.propiedades[0].elemento);
    EXPECT_LT(MetrosDisp(b->punto, esperado), 1.0);
    // Guards against a waypoint placed at the view centre. The tap lies about 100 m from kMonaco,
    // so more than 90 m leaves room for the approximation in MetrosDisp.
    EXPECT_GT(MetrosDisp(b->punto, kMonaco), 90.0);
    EXPECT_EQ(visor.PeticionPendiente(), 3);
}

// ---- Lists and requests ---------------------------------------------------------------------------------

TEST_F(DeviceCommands, ListCommandsAskTheListsPageWithTheirKindFlagsAndPendingRequest) {
    // Without the program's list page nothing is asked and nothing becomes pending.
    for (int c : {177, 178, 179, 186, 227, 2469}) {
        EXPECT_TRUE(Comanda(c)) << c;
        EXPECT_EQ(visor.PeticionPendiente(), 0) << c;
    }
    RegistraPaginas();
    // One row for each command: the root element, list kind and flags the page must get, and the
    // request number that must be pending afterwards.
    struct Caso {
        int comanda;
        TElementoGPS* raiz;
        int tipo, flags, pendiente;
    } casos[] = {
        {177, &datos->Balizas(), 4226, 0, 37}, {178, &datos->Rutas(), 4226, 0, 37},
        {179, &datos->Tracks(), 4226, 0, 37},  {186, &Flota().favoritos, 131, 16, 37},
        {227, &datos->Balizas(), 4226, 0, 1},  {2469, &datos->Balizas(), 131, 0, 1},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.comanda);
        g_paginas.listas.clear();
        // Needed between rows: the first four share the pending number 37 and the last two share
        // 1, so a command that set nothing would otherwise pass on the number left by the row
        // before.
        visor.SetPeticionPendiente(0, nullptr);
        EXPECT_TRUE(Comanda(k.comanda));
        ASSERT_EQ(g_paginas.listas.size(), 1u);
        EXPECT_EQ(g_paginas.listas[0].raiz, k.raiz);
        EXPECT_EQ(g_paginas.listas[0].tipo, k.tipo);
        EXPECT_EQ(g_paginas.listas[0].flags, k.flags);
        EXPECT_EQ(visor.PeticionPendiente(), k.pendiente);
        // Commands 227 and 2469 both ask for the waypoints under request 1. The mode is what still
        // tells them apart when the answer comes, so it has to be 1 for 2469 and 0 for the others.
        EXPECT_EQ(visor.modo_lista_balizas, k.comanda == 2469 ? 1 : 0);
    }
}

TEST_F(DeviceCommands, AWaypointChosenForAGoToBecomesTheDestination) {
    RegistraPaginas();
    Flota().con_movil = true;
    Flota().posicion = Punto(7.42, 43.73);
    TBalizas* lista = ListaActual();
    ASSERT_NE(lista, nullptr);
    TBaliza* b = lista->Anyade_En_Punto(nullptr, Punto(7.43, 43.74), nullptr);
    EXPECT_TRUE(Comanda(COMANDA_IR_A_BALIZA));
    ASSERT_EQ(visor.PeticionPendiente(), 1);
    bool cerrar = false;
    // The answer carries no purpose of its own: the viewer finds it in the pending number. With
    // request 1 pending, answer 1 and the chosen waypoint b start the navigation to b.
    visor.Respuesta_Listas(&datos->Balizas(), 1, b, cerrar, nullptr);
    ASSERT_EQ(Flota().navegaciones.size(), 1u);
    EXPECT_LT(MetrosDisp(Flota().navegaciones[0], b->punto), 0.01);
    // A collection's own list: its answer does nothing.
    EXPECT_TRUE(Comanda(COMANDA_LISTA_RUTAS));
    visor.Respuesta_Listas(&datos->Rutas(), 1, nullptr, cerrar, nullptr);
    EXPECT_EQ(Flota().navegaciones.size(), 1u);
}

TEST_F(DeviceCommands, TheMapListKeepsTheViewCentreUnlessAllMapsAreShown) {
    RegistraPaginas();
    auto* mapas = dynamic_cast<TCjtoCharts*>(&datos->Mapas());
    ASSERT_NE(mapas, nullptr);
    Flota().activa = true;
    Config().SetValorStr("Mapa", "Show_All_Maps", "1");
    // Emptied first, so that an unfilled point after the command shows that the command left it
    // alone and not that it happened to be unset.
    mapas->lugar_referencia = TPuntoCoord();
    EXPECT_TRUE(Comanda(COMANDA_LISTA_MAPAS));
    EXPECT_FALSE(mapas->lugar_referencia.Rellenado());
    Config().SetValorStr("Mapa", "Show_All_Maps", "0");
    EXPECT_TRUE(Comanda(COMANDA_LISTA_MAPAS));
    EXPECT_LT(MetrosDisp(mapas->lugar_referencia, kMonaco), 1.0);
    // Both settings open the list page; they differ in the reference point only. Index 1 is the
    // request made with Show_All_Maps at "0".
    ASSERT_EQ(g_paginas.listas.size(), 2u);
    EXPECT_EQ(g_paginas.listas[1].raiz, &datos->Mapas());
    EXPECT_EQ(g_paginas.listas[1].tipo, 136);
    EXPECT_EQ(g_paginas.listas[1].flags, 34);
    EXPECT_EQ(g_paginas.listas[1].titulo, IdiomaGPS().menu[971].c_str());
}

TEST_F(DeviceCommands, TextQuestionsRecordTheirPendingRequestOnlyWhenAsked) {
    TElementoGPS e(OBJ_SINGLETON, nullptr);
    datos->Elementos().Inserta(new TElementoGPS(OBJ_SINGLETON, nullptr));
    EXPECT_TRUE(Comanda(COMANDA_ABRIR_RUTAS));
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    RegistraPaginas();
    EXPECT_TRUE(Comanda(COMANDA_ABRIR_RUTAS));
    EXPECT_EQ(visor.PeticionPendiente(), 39);
    ASSERT_EQ(g_paginas.textos.size(), 1u);
    EXPECT_EQ(g_paginas.textos[0].titulo, IdiomaGPS().gps[256].c_str());
    // On an element: pending 54 with it.
    EXPECT_TRUE(Comanda(COMANDA_PEDIR_TEXTO_ELEMENTO, "", &e));
    EXPECT_EQ(visor.PeticionPendiente(), 54);
    EXPECT_EQ(visor.ElementoPeticion(), &e);
    ASSERT_EQ(g_paginas.textos.size(), 2u);
    EXPECT_EQ(g_paginas.textos[1].titulo, IdiomaGPS().gps[346].c_str());
}

TEST_F(DeviceCommands, AFleetDistanceIsAskedWhenUnsetAndClearedWhenSet) {
    RegistraPaginas();
    EXPECT_TRUE(Comanda(COMANDA_CAMPO_DISTANCIA_TOTAL1));
    EXPECT_EQ(visor.PeticionPendiente(), 24);
    ASSERT_EQ(g_paginas.textos.size(), 1u);
    EXPECT_EQ(g_paginas.textos[0].titulo, IdiomaGPS().movingmap[140].c_str());
    // Plays the user's answer to request 24. The text becomes metres, and the check below is just
    // a lower bound, so it does not fix the unit in which the 5 is read.
    visor.Respuesta_Texto(1, "5", nullptr);
    EXPECT_TRUE(visor.distancias_flota[1].fijada);
    EXPECT_GT(visor.distancias_flota[1].metros, 1.0);
    EXPECT_FALSE(visor.distancias_flota[0].fijada);
    // Set: the command clears it without asking.
    EXPECT_TRUE(Comanda(COMANDA_CAMPO_DISTANCIA_TOTAL1));
    EXPECT_FALSE(visor.distancias_flota[1].fijada);
    EXPECT_EQ(visor.distancias_flota[1].metros, 0.0);
    // Still one question: the second run of the same command went straight to clearing. Whether
    // the distance is set decides between asking and clearing.
    EXPECT_EQ(g_paginas.textos.size(), 1u);
}

TEST_F(DeviceCommands, AddressSearchesNeedARoadMapAndAGeocodingPage) {
    RegistraPaginas();
    for (int c : {148, 149, 189}) {
        // Emptied for each command, so that a size of 1 means exactly one notice from this
        // command. The geocoding page is registered here, which leaves the missing road map as the
        // reason for the refusal.
        g_paginas.cajas.clear();
        EXPECT_TRUE(Comanda(c, "Rue Grimaldi")) << c;
        EXPECT_EQ(g_paginas.cajas.size(), 1u) << "no road map: the user is told";
    }
    EXPECT_TRUE(g_paginas.geocodes.empty());
    EXPECT_EQ(visor.PeticionPendiente(), 0);
}

TEST_F(DeviceCommands, PagesOfTheViewerOpenWithTheirKindAndPendingRequest) {
    RegistraPaginas();
    TListaAlarmas alarmas(nullptr);
    visor.SetListaAlarmas(&alarmas);
    // The field alarm named by the argument; a text that is no field number opens nothing.
    EXPECT_TRUE(Comanda(COMANDA_CAMPO_ALARMA, "x"));
    EXPECT_TRUE(g_paginas.propiedades.empty());
    EXPECT_TRUE(Comanda(COMANDA_CAMPO_ALARMA, "65"));
    ASSERT_EQ(g_paginas.propiedades.size(), 1u);
    EXPECT_EQ(g_paginas.propiedades[0].elemento, alarmas.Busca(TEnumCampo(65)));
    EXPECT_NE(g_paginas.propiedades[0].elemento, nullptr);
    EXPECT_EQ(g_paginas.propiedades[0].tipo, 0);
    EXPECT_EQ(visor.PeticionPendiente(), 47);
    // The map set's properties.
    EXPECT_TRUE(Comanda(COMANDA_PROPIEDADES_MAPAS));
    ASSERT_EQ(g_paginas.propiedades.size(), 2u);
    EXPECT_EQ(g_paginas.propiedades[1].elemento, &datos->Mapas());
    // The language page.
    EXPECT_TRUE(Comanda(COMANDA_IDIOMA));
    ASSERT_EQ(g_paginas.propiedades.size(), 3u);
    EXPECT_EQ(g_paginas.propiedades[2].tipo, 2);
    EXPECT_EQ(visor.PeticionPendiente(), 36);
    // The test box and the close of the program's pages.
    EXPECT_TRUE(Comanda(COMANDA_AVISO_PRUEBA));
    ASSERT_EQ(g_paginas.cajas.size(), 1u);
    EXPECT_EQ(g_paginas.cajas[0].rfind("MessageBox de pruebas", 0), 0u);
    EXPECT_TRUE(Comanda(COMANDA_CERRAR_PAGINAS));
    EXPECT_EQ(g_paginas.cierres, 1);
    // alarmas is a local object and is destroyed at the end of this test body, while the viewer
    // lives on in the fixture. The viewer has to drop its pointer first.
    visor.SetListaAlarmas(nullptr);
}

TEST_F(DeviceCommands, StoppingRealTimeClearsTheStateAndThePendingRequest) {
    // State, selection and pending request are all set by hand beforehand, so that each check
    // below sees a real change and not a value that was clear from the start.
    visor.SetEstado(21);
    TElementoGPS e(OBJ_SINGLETON, nullptr);
    visor.SetObjetoSeleccionado(&e, -1, false);
    visor.SetPeticionPendiente(37, nullptr);
    EXPECT_TRUE(Comanda(COMANDA_PARAR_TIEMPO_REAL));
    EXPECT_EQ(visor.EstadoWinMapa(), 0);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    EXPECT_EQ(visor.ObjetoSeleccionado(), nullptr);
}

TEST_F(DeviceCommands, TheOnRoadDemoNavigatesToItsDestinationAfterItsNotice) {
    // Without a close-page callback only the notice is shown.
    EXPECT_TRUE(Comanda(COMANDA_DEMO_CARRETERA));
    ASSERT_EQ(g_paginas.cajas.size(), 1u);
    EXPECT_NE(g_paginas.cajas[0].find("On-Road demo"), std::string::npos);
    EXPECT_TRUE(Flota().historico.empty());
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    RegistraPaginas();
    EXPECT_TRUE(Comanda(COMANDA_DEMO_CARRETERA));
    EXPECT_EQ(g_paginas.cierres, 1);
    ASSERT_FALSE(Flota().historico.empty());
    EXPECT_STREQ(Flota().historico.back().nombre.c_str(), "Demo Destination");
    // A tolerance of 1e-5 degrees is about 1.1 m of latitude, enough to absorb rounding in the
    // stored coordinate and still name one place.
    EXPECT_NEAR(Flota().historico.back().coord.Latitud(), 39.99243, 1e-5);
    EXPECT_NEAR(Flota().historico.back().coord.Longitud(), -0.03468, 1e-5);
    // The off-road notice; its drive follows the first loaded route (none here: nothing navigates).
    Flota().historico.clear();
    EXPECT_TRUE(Comanda(COMANDA_DEMO_TODOTERRENO));
    EXPECT_NE(g_paginas.cajas.back().find("Off-Road demo"), std::string::npos);
    EXPECT_TRUE(Flota().historico.empty());
    EXPECT_EQ(visor.PeticionPendiente(), 0);
}

TEST_F(DeviceCommands, PropertiesAtThePointerShowTheTappedElement) {
    RegistraPaginas();
    // Nothing under the last tap: nothing shown.
    EXPECT_TRUE(Comanda(COMANDA_PROPIEDADES_EN_PUNTERO));
    EXPECT_TRUE(g_paginas.propiedades.empty());
    TBalizas* lista = ListaActual();
    ASSERT_NE(lista, nullptr);
    TBaliza* b = lista->Anyade_En_Punto(nullptr, Punto(7.425, 43.735), nullptr);
    // Sets the pointed element directly instead of sending a tap, so the test does not depend on
    // how the view finds elements under a pixel.
    visor.SetObjetoSenyalado(b, -1, -1);
    EXPECT_TRUE(Comanda(COMANDA_PROPIEDADES_EN_PUNTERO));
    EXPECT_TRUE(Comanda(COMANDA_CARPETA_MAPAS));
    ASSERT_EQ(g_paginas.propiedades.size(), 2u);
    EXPECT_EQ(g_paginas.propiedades[0].elemento, b);
    EXPECT_EQ(g_paginas.propiedades[0].tipo, 6);
    EXPECT_EQ(g_paginas.propiedades[1].tipo, 4);
    // Both commands have run by now, so this number and element are what remains after the second
    // one. The two pages are told apart by their order in propiedades.
    EXPECT_EQ(visor.PeticionPendiente(), 13);
    EXPECT_EQ(visor.ElementoPeticion(), b);
}

// ---- A new route --------------------------------------------------------------------------------------------

TEST_F(DeviceCommands, ANewEmptyRouteJoinsTheRoutesAndIsOpenedForEditing) {
    RegistraPaginas();
    // Counts the routes anew on each call with a fresh vector, so the values before and after the
    // command can be compared.
    auto rutas = [this] {
        TVectorElementosGPS v;
        datos->CollectElementsOfType(v, 1);
        return v.Count();
    };
    const int antes = rutas();
    EXPECT_TRUE(Comanda(COMANDA_NUEVA_RUTA));
    EXPECT_EQ(rutas(), antes + 1);
    auto* ruta = dynamic_cast<TRuta*>(visor.ObjetoSeleccionado());
    ASSERT_NE(ruta, nullptr);
    EXPECT_EQ(ruta->NumPuntos(), 0);
    EXPECT_EQ(visor.EstadoWinMapa(), TVisor_Orvandal_Comun::kEstadoEdicionPuntos);
    ASSERT_FALSE(g_paginas.listas.empty());
    EXPECT_EQ(g_paginas.listas[0].raiz, &datos->Rutas());
}

// ---- Home, mobiles -----------------------------------------------------------------------------------------

TEST_F(DeviceCommands, HomeCentresTheViewOrTellsThereIsNone) {
    EXPECT_TRUE(Comanda(COMANDA_CASA_EN_MAPA));
    ASSERT_EQ(g_paginas.cajas.size(), 1u);
    EXPECT_EQ(g_paginas.cajas[0], IdiomaGPS().movingmap[120].c_str());
    Flota().con_casa = true;
    Flota().casa.coord = Punto(7.44, 43.75);
    EXPECT_TRUE(Comanda(COMANDA_CASA_EN_MAPA));
    // Looks at the target the view is heading for, so the check holds even if the view has not
    // arrived there yet.
    EXPECT_LT(MetrosDisp(visor.Contexto().GetTargetGeo(), Flota().casa.coord), 1.0);
    EXPECT_EQ(g_paginas.cajas.size(), 1u);
}

TEST_F(DeviceCommands, TheMobileSwitchesStartAndStopTheirSources) {
    // The own mobile's source running: the switch stops it.
    Flota().activas = {0};
    EXPECT_TRUE(Comanda(COMANDA_CONMUTA_MOVIL_PROPIO));
    EXPECT_FALSE(Flota().FuenteActiva(0));
    // While the friends' position source runs the own mobile starts without the receiver's link check.
    Flota().activas = {2};
    Flota().arranques.clear();
    EXPECT_TRUE(Comanda(COMANDA_CONMUTA_MOVIL_PROPIO));
    EXPECT_TRUE(Flota().FuenteActiva(0));
    // Compares the whole list of starts: source 0 was started once and no other source was asked
    // for. Checking FuenteActiva(0) alone would miss a second or a wrong start.
    EXPECT_EQ(Flota().arranques, std::vector<int>{0});
    EXPECT_TRUE(Flota().FuenteActiva(2)) << "the friends' source is left alone";
    // The further mobiles: slots 1 up to the configured position sources.
    Flota().arranques.clear();
    EXPECT_TRUE(Comanda(COMANDA_CONMUTA_MOVILES));
    for (int t : Flota().arranques)
        EXPECT_GE(t, 1);
}

TEST_F(DeviceCommands, ReturnToStartGoesToTheFirstRecordedPoint) {
    TTrack log;
    Flota().con_movil = true;
    // Lends the local track to the fleet. An empty track has no first point to return to, which is
    // the case checked first; the pointer is taken back at the end of the test because log ends
    // there.
    Flota().track_log = &log;
    EXPECT_TRUE(Comanda(COMANDA_VOLVER_AL_INICIO));
    EXPECT_TRUE(Flota().historico.empty()) << "an empty track log: nothing";
    for (int i = 0; i < 3; ++i) {
        TPuntVol v;
        v.punto = Punto(7.41 + 0.002 * i, 43.73);
        v.tiempo = 1.0e5 + i * 60.0;
        log.Anyade_Punto_Temps(v, 900.0);
    }
    // The mobile stands 0.002 degrees beyond the last recorded point, 7.414, and some 480 m from
    // the first, 7.41. A destination within a centimetre of 7.41 can thus be neither the last
    // point nor the mobile's own place.
    Flota().posicion = Punto(7.416, 43.73);
    EXPECT_TRUE(Comanda(COMANDA_VOLVER_AL_INICIO));
    ASSERT_FALSE(Flota().historico.empty());
    EXPECT_LT(MetrosDisp(Flota().historico.back().coord, Punto(7.41, 43.73)), 0.01);
    EXPECT_STREQ(Flota().historico.back().nombre.c_str(), IdiomaGPS().menu[959].c_str());
    Flota().track_log = nullptr;
}

// ---- The view ---------------------------------------------------------------------------------------------

TEST_F(DeviceCommands, TheHalfTurnAimsAtTheOppositeHeadingAndThePointerToolToggles) {
    const float rumbo = visor.Contexto().heading;
    EXPECT_TRUE(Comanda(COMANDA_PANORAMA_FUERA));
    EXPECT_FLOAT_EQ(visor.PasoGiro(), 0.05f);
    // The command sets a goal and a step; the heading itself is turned later. Adding M_PI is a
    // half turn because headings are in radians, and the small tolerance covers float rounding.
    EXPECT_NEAR(visor.RumboObjetivo(), rumbo + M_PI, 1e-5);
    EXPECT_TRUE(visor.Modo_CPU100());

    // Starts from a known mode, since the command toggles and the expected result depends on where
    // it begins.
    visor.Contexto().defaultMode = TZoomScrolls::kModoPan;
    EXPECT_TRUE(Comanda(COMANDA_GIRAR_VISTA));
    EXPECT_EQ(visor.Contexto().defaultMode, TZoomScrolls::kModoRotacion);
    EXPECT_TRUE(Comanda(COMANDA_GIRAR_VISTA));
    EXPECT_EQ(visor.Contexto().defaultMode, TZoomScrolls::kModoPan);
}

// ---- Element commands --------------------------------------------------------------------------------------

// A track of four points one minute apart, loaded; its summary is left stale (not recalculated).
TTrack* TrackEditable(TDatos_Orvandal& datos) {
    auto* track = new TTrack;
    for (int i = 0; i < 4; ++i) {
        TPuntVol v;
        v.punto = Punto(7.42 + 0.001 * i, 43.73);
        v.tiempo = 1.0e5 + i * 60.0;
        track->Anyade_Punto_Temps(v, 900.0);
    }
    DString error;
    // EXPECT and not ASSERT, because the fatal macros of GoogleTest return without a value and
    // cannot be used in a function that returns a pointer. The tests go on using the track after
    // handing it to the data set and do not delete it.
    EXPECT_TRUE(datos.Anyade_Objeto(track, error)) << error.c_str();
    return track;
}

TEST_F(DeviceCommands, EditingATrackSelectsItsLastPoint) {
    TTrack* track = TrackEditable(*datos);
    EXPECT_TRUE(Comanda(COMANDA_EDITAR_TRACK, "", track));
    EXPECT_EQ(visor.ObjetoSeleccionado(), track);
    // The index counts from zero, so 3 is the last of the four points that TrackEditable adds.
    EXPECT_EQ(visor.SubSeleccionado(), 3);
    EXPECT_EQ(visor.EstadoWinMapa(), TVisor_Orvandal_Comun::kEstadoEdicionPuntos);
    EXPECT_EQ(visor.ElementoNavegacion(), track);
}

TEST_F(DeviceCommands, TheEditedTracksMenuEndsWithItsEndAndStepBackUntil805EndsTheEditing) {
    TTrack* track = TrackEditable(*datos);
    ASSERT_TRUE(Comanda(COMANDA_EDITAR_TRACK, "", track));
    TVectorComandas menu;
    visor.BuildPopupMenu(menu, 0, track);
    // Has to be an ASSERT: with fewer than two entries the index Count() - 2 below would be
    // negative.
    ASSERT_GE(menu.Count(), 2);
    EXPECT_EQ(menu[menu.Count() - 2].command, COMANDA_RECALCULAR_NAVEGACION);
    EXPECT_EQ(menu[menu.Count() - 2].valor, 0);
    EXPECT_EQ(menu[menu.Count() - 1].command, COMANDA_BORRAR_PUNTO_ACTUAL);
    EXPECT_EQ(menu[menu.Count() - 1].valor, 1);
    EXPECT_EQ(menu.Busca(COMANDA_RECALCULAR_NAVEGACION), menu.Count() - 2) << "805 only once, at the end";
    // A list page's menu keeps the element's own entries only.
    TVectorComandas lista;
    visor.BuildPopupMenu(lista, MENU_EN_LISTA, track);
    // The order of the conditions matters: an empty menu satisfies the first one, and the index
    // Count() - 1 is then not evaluated.
    EXPECT_TRUE(lista.Count() == 0 || lista[lista.Count() - 1].valor != 1 ||
                lista[lista.Count() - 1].command != COMANDA_BORRAR_PUNTO_ACTUAL);

    // Overwritten with zero so that the later value can come from a recalculation only. The three
    // steps of 0.001 degrees at this latitude are about 80 m each, some 241 m in all, well above
    // the limit of 100.
    track->distancia_2d = 0.0f;
    EXPECT_TRUE(Comanda(COMANDA_RECALCULAR_NAVEGACION));
    EXPECT_EQ(visor.EstadoWinMapa(), 0);
    EXPECT_GT(track->distancia_2d, 100.0f) << "the edited track was recalculated";
    TVectorComandas despues;
    visor.BuildPopupMenu(despues, 0, track);
    EXPECT_TRUE(despues.Count() == 0 || despues[despues.Count() - 1].command != COMANDA_BORRAR_PUNTO_ACTUAL);
}

TEST_F(DeviceCommands, RemovingTheEditedTrackLeavesTheEditingState) {
    TTrack* track = TrackEditable(*datos);
    ASSERT_TRUE(Comanda(COMANDA_EDITAR_TRACK, "", track));
    ASSERT_EQ(visor.EstadoWinMapa(), TVisor_Orvandal_Comun::kEstadoEdicionPuntos);
    // From here on track must not be used: the test goes by the viewer's state alone, which has to
    // let go of the removed element.
    EXPECT_TRUE(visor.Elimina_Objeto(track, nullptr, false));
    EXPECT_EQ(visor.EstadoWinMapa(), 0);
    EXPECT_EQ(visor.ElementoNavegacion(), nullptr);
    // 805 afterwards finds nothing to recalculate and still ends in the normal state.
    EXPECT_TRUE(Comanda(COMANDA_RECALCULAR_NAVEGACION));
    EXPECT_EQ(visor.EstadoWinMapa(), 0);
}

TEST_F(DeviceCommands, PropertiesWithoutAnElementShowTheEditedTrack) {
    RegistraPaginas();
    TTrack* track = TrackEditable(*datos);
    ASSERT_TRUE(Comanda(COMANDA_EDITAR_TRACK, "", track));
    // Takes away the selection but not the editing, so the track shown on the page can come from
    // the editing state only.
    visor.SetObjetoSeleccionado(nullptr, -1, false);
    TCommandOrvandaladv r(COMANDA_PROPIEDADES_RELIEVE, "", nullptr);
    EXPECT_TRUE(visor.Ejecuta_Comanda_Elemento(r));
    ASSERT_EQ(g_paginas.propiedades.size(), 1u);
    EXPECT_EQ(g_paginas.propiedades[0].elemento, track);
}

TEST_F(DeviceCommands, AnAnsweredPlaceBecomesAWaypointOfTheListThatWaitsForItsPage) {
    RegistraPaginas();
    TBalizas* lista = ListaActual();
    ASSERT_NE(lista, nullptr);
    const int antes = lista->Count();
    ASSERT_TRUE(Comanda(COMANDA_BALIZA_POR_DIRECCION, "", lista));
    ASSERT_EQ(visor.PeticionPendiente(), TVisor_OrvandalDuvari::kPeticionBalizaGeocode);
    TGeoCode lugar;
    lugar.nombre = "Casino";
    lugar.coord = Punto(7.428, 43.739);
    // Answer 1 with a place does three things in turn: it adds the waypoint with the place's name,
    // opens its page and records the page's own request. Clearing the answered request after
    // opening the page would wipe out the new one.
    visor.Respuesta_GeoCode(1, lugar);
    ASSERT_EQ(lista->Count(), antes + 1);
    TBaliza* nueva = lista->At(lista->Count() - 1);
    EXPECT_STREQ(nueva->GetSubString(TBaliza::kNombre).c_str(), "Casino");
    EXPECT_LT(MetrosDisp(nueva->punto, lugar.coord), 0.5);
    ASSERT_FALSE(g_paginas.propiedades.empty());
    EXPECT_EQ(g_paginas.propiedades.back().elemento, nueva);
    EXPECT_EQ(g_paginas.propiedades.back().tipo, 9);
    EXPECT_EQ(visor.PeticionPendiente(), TVisor_OrvandalDuvari::kPeticionBalizaRespuesta)
        << "the page's request outlives the answer that opened it";
    // Cancelling the page takes the waypoint away again.
    visor.Respuesta_Propiedades_UI(nueva, 0, nullptr);
    EXPECT_EQ(lista->Count(), antes);

    // A cancelled question makes nothing.
    ASSERT_TRUE(Comanda(COMANDA_BALIZA_POR_DIRECCION, "", lista));
    // The same filled place is passed with answer 0, which shows that the answer decides and the
    // place is then ignored.
    visor.Respuesta_GeoCode(0, lugar);
    EXPECT_EQ(lista->Count(), antes);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
}

TEST_F(DeviceCommands, CopyingAnElementsTextPutsItsNameOnTheClipboard) {
    TBaliza b;
    b.SetSubString(TBaliza::kNombre, "Casino");
    EXPECT_TRUE(Comanda(COMANDA_COPIAR_TEXTO, "", &b));
    DString t;
    Clipboard_GetTextBuf(t);
    EXPECT_STREQ(t.c_str(), "Casino");
}

TEST_F(DeviceCommands, AWaypointByAddressAsksForTheListOfTheElement) {
    RegistraPaginas();
    TBalizas* lista = ListaActual();
    ASSERT_NE(lista, nullptr);
    EXPECT_TRUE(Comanda(COMANDA_BALIZA_POR_DIRECCION, "", lista));
    ASSERT_EQ(g_paginas.geocodes.size(), 1u);
    EXPECT_EQ(g_paginas.geocodes[0].tipo, 4);
    EXPECT_EQ(g_paginas.geocodes[0].texto, IdiomaGPS().rutas[42].c_str());
    EXPECT_EQ(visor.PeticionPendiente(), 41);
    EXPECT_EQ(visor.ElementoPeticion(), lista);
    // On a waypoint: the list it lies in.
    TBaliza* b = lista->Anyade_En_Punto(nullptr, Punto(7.43, 43.74), nullptr);
    // Both commands leave the same request with the same list, so the first one is cleared to make
    // sure that the checks below see the work of the second.
    visor.SetPeticionPendiente(0, nullptr);
    EXPECT_TRUE(Comanda(COMANDA_INSERTAR_PUNTO_RUTA, "", b));
    EXPECT_EQ(visor.PeticionPendiente(), 41);
    EXPECT_EQ(visor.ElementoPeticion(), lista);
    ASSERT_EQ(g_paginas.geocodes.size(), 2u);
    // Without an element it is accepted and does nothing.
    visor.SetPeticionPendiente(0, nullptr);
    EXPECT_TRUE(Comanda(COMANDA_BALIZA_POR_DIRECCION));
    EXPECT_EQ(g_paginas.geocodes.size(), 2u);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
}

// ---- None reaches the fallback ------------------------------------------------------------------------------

TEST_F(DeviceCommands, NoneOfTheDeviceCommandsIsReportedAsNotAvailable) {
    test_support::TempFolder carpeta;
    // Declared after the folder so that it is destroyed before it: the log file is let go before
    // its folder goes.
    test_support::CapturedProgramLog log(carpeta.Path("log.txt"));
    const int generales[] = {207,  229,  450,  227,  2469, 185,  186, 809, 177, 178,  179,  340, 342, 364,
                             3203, 3204, 2516, 2517, 2518, 2521, 140, 242, 295, 2613, 141,  148, 149, 189,
                             156,  2354, 2356, 190,  191,  192,  408, 553, 564, 803,  1512, 1514};
    for (int c : generales)
        EXPECT_TRUE(Comanda(c)) << c;
    TBaliza b;
    // Command 408 stands in both tables because it is run with and without an element, and the two
    // paths have separate handling.
    const int de_elemento[] = {390, 408, 856, 757, 762, 870, 1906, 2214};
    for (int c : de_elemento)
        EXPECT_TRUE(Comanda(c, "", &b)) << c;
    // A return of true does not show that a command was really handled, so the captured log is
    // read after all commands have run and searched for the fallback's message.
    const std::string t = log.Text();
    EXPECT_EQ(t.find("not available yet"), std::string::npos) << t;
}

} // namespace
