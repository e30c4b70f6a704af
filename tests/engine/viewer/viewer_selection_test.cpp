// The viewer's selection and focus and its hit test: selecting and pointing without needless notices,
// point editing that freezes the selection, the focus coordinate snapping to the edited point, point
// deletion, elements that die while referred to, and what a screen point finds (waypoints, route legs,
// track points, the relief) within the pick radius.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/program_log.h"
#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "engine/maps/terrain_fixture.h"
#include "maps/relief.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/loaded_elements.h"
#include "model/fields/field_ids.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

TPuntoCoord Punto(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}
const TPuntoCoord kMonaco = Punto(7.4246, 43.7347);

int g_selecciones = 0;
void OyeSeleccion(void*) {
    ++g_selecciones;
}

struct TAviso {
    int codigo;
    std::string texto;
};
std::vector<TAviso> g_avisos;
double g_reloj_avisos = 1.0e6;
double RelojAvisos() {
    return g_reloj_avisos;
}

// An element that counts the points it is asked to delete.
class ElementoPuntos : public TElementoGPS {
public:
    ElementoPuntos() : TElementoGPS(OBJ_TRACK, nullptr) {}
    bool Elimina_SubObjeto(int indice) override {
        borrados.push_back(indice);
        return indice >= 0;
    }
    std::vector<int> borrados;
};

// A device viewer on an 800 x 480 view at 1 pixel per metre over Monaco, its data set holding a track
// running east from the centre and a waypoint list; an empty placeholder chart gives the view something
// to show.
class Selection : public ::testing::Test {
protected:
    Selection() : datos(&visor) {}
    void SetUp() override {
        g_selecciones = 0;
        g_avisos.clear();
        g_reloj_avisos += 100.0; // warnings of an earlier test are not held back
        Warning_Orvandal_SetClock(&RelojAvisos);
        Warning_Orvandal_SetReceiver(
            [](void*, int codigo, const char* texto, int) {
                g_avisos.push_back({codigo, texto});
            },
            nullptr);
        Carga_Tabla_Datums();
        visor.SetDatos(&datos);
        visor.CallbacksDevice().objeto_selecc.Set(&OyeSeleccion, nullptr);
        IDC_RazudiRAZ& dc = visor.Contexto();
        dc.width = 800;
        dc.height = 480;
        dc.BindWindow(nullptr, nullptr);
        track = new TTrack;
        for (int i = 0; i < 10; ++i)
            Anyade(*track, 400 + 30 * i, 240);
        DString error;
        ASSERT_TRUE(datos.Anyade_Objeto(track, error)) << error.c_str();
        // The first refresh fits the view to the data; the test then places the view itself.
        visor.Actu_Rect_Datos(true, nullptr, 0);
        ASSERT_TRUE(visor.ChartVacia().activa);
        Centra();
        ASSERT_FALSE(visor.SinPosicionVista());
    }
    void TearDown() override {
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        Warning_Orvandal_SetClock(nullptr);
    }
    void Centra() {
        TProyeccion tm;
        tm.Crea_TM(7.4246);
        visor.Contexto().SetProyeccion(tm);
        visor.Contexto().CenterOn(kMonaco, 1.0f);
    }
    TPuntoCoord Bajo(double x, double y) {
        TPuntoCoord p;
        EXPECT_TRUE(visor.Contexto().ScreenToGeoD(x, y, p));
        return p;
    }
    // A track point at a screen place of the view above (the view's projection is set before).
    void Anyade(TTrack& t, double x, double y) {
        TProyeccion tm;
        tm.Crea_TM(7.4246);
        IDC_RazudiRAZ& dc = visor.Contexto();
        if (!dc.GetProyeccion()) {
            dc.SetProyeccion(tm);
            dc.CenterOn(kMonaco, 1.0f);
        }
        TPuntVol v;
        v.punto = Bajo(x, y);
        t.Anyade_Punto(v, -1);
    }
    TBalizas* ListaCon(std::initializer_list<TPointIG> puntos) {
        auto* lista = new TBalizas;
        for (TPointIG p : puntos) {
            auto* b = new TBaliza;
            b->punto = Bajo(p.x, p.y);
            lista->Inserta(b, -1, false);
        }
        DString error;
        EXPECT_TRUE(datos.Anyade_Objeto(lista, error)) << error.c_str();
        return lista;
    }

    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    TTrack* track = nullptr; // owned by the data set
};

TEST_F(Selection, SelectingTheSelectedElementAgainNeitherNotifiesNorRepaints) {
    visor.SetObjetoSeleccionado(track, 3, true);
    EXPECT_EQ(g_selecciones, 1);
    const int repintados = visor.PeticionesRepintado();
    visor.SetObjetoSeleccionado(track, 3, true);
    EXPECT_EQ(g_selecciones, 1);
    EXPECT_EQ(visor.PeticionesRepintado(), repintados);
    // Another sub-index is another selection.
    visor.SetObjetoSeleccionado(track, 4, true);
    EXPECT_EQ(g_selecciones, 2);
    EXPECT_EQ(visor.SubSeleccionado(), 4);
}

TEST_F(Selection, PointingWithMinusTwoKeepsThePointedPair) {
    visor.SetObjetoSenyalado(track, int64_t(7) | (int64_t(2) << 32));
    EXPECT_EQ(visor.SubSenyalado(0), 7);
    EXPECT_EQ(visor.SubSenyalado(1), 2);
    auto* otro = ListaCon({{100, 100}});
    visor.SetObjetoSenyalado(otro, -2);
    EXPECT_EQ(visor.ObjetoSenyalado(), otro);
    EXPECT_EQ(visor.SubSenyalado(0), 7);
    EXPECT_EQ(visor.SubSenyalado(1), 2);
    const int repintados = visor.PeticionesRepintado();
    visor.SetObjetoSenyalado(otro, -2);
    EXPECT_EQ(visor.PeticionesRepintado(), repintados);
}

TEST_F(Selection, PointingRepaintsOnlyWhenTheElementOrItsPairChanges) {
    auto* otro = ListaCon({{100, 100}});
    const auto par = [](int bajo, int alto) { return int64_t(uint32_t(bajo)) | (int64_t(alto) << 32); };
    const struct Paso {
        const char* nombre;
        TElementoGPS* elemento;
        int64_t subindice;
        int repinta;
        int bajo;
        int alto;
    } pasos[] = {
        {"a new element", track, par(7, 2), 1, 7, 2},
        {"the same pair", track, par(7, 2), 0, 7, 2},
        {"another low word", track, par(8, 2), 1, 8, 2},
        {"another high word", track, par(8, 3), 1, 8, 3},
        {"a negative low word", track, par(-1, 3), 1, -1, 3},
        {"another element keeping the pair", otro, -2, 1, -1, 3},
        {"the same element keeping the pair", otro, -2, 0, -1, 3},
        {"the same pair written out", otro, par(-1, 3), 0, -1, 3},
        {"nothing", nullptr, -1, 1, -1, -1},
        {"nothing again", nullptr, -1, 0, -1, -1},
    };
    for (const Paso& p : pasos) {
        const int antes = visor.PeticionesRepintado();
        visor.SetObjetoSenyalado(p.elemento, p.subindice);
        EXPECT_EQ(visor.PeticionesRepintado() - antes, p.repinta) << p.nombre;
        EXPECT_EQ(visor.ObjetoSenyalado(), p.elemento) << p.nombre;
        EXPECT_EQ(visor.SubSenyalado(0), p.bajo) << p.nombre;
        EXPECT_EQ(visor.SubSenyalado(1), p.alto) << p.nombre;
    }
}

TEST_F(Selection, ASelectionForgetsThePointedElement) {
    visor.SetObjetoSeleccionado(track, -1, false);
    visor.SetObjetoSenyalado(track, 1, 0);
    visor.SetObjetoSeleccionado(nullptr, -1, false);
    EXPECT_EQ(visor.ObjetoSenyalado(), nullptr);
    EXPECT_EQ(visor.ObjetoSeleccionado(), nullptr);
}

TEST_F(Selection, InPointEditingATapChangesOnlyThePointedElement) {
    auto* lista = ListaCon({{200, 100}});
    visor.SetObjetoSeleccionado(track, 2, true);
    visor.TVisor_Orvandal_Comun::SetEstado(TVisor_Orvandal_Comun::kEstadoEdicionPuntos);
    EXPECT_TRUE(visor.SetFocus_Objeto_Coords({200, 100}, false));
    EXPECT_EQ(visor.ObjetoSenyalado(), lista->At(0));
    EXPECT_EQ(visor.ObjetoSeleccionado(), track);
    EXPECT_EQ(visor.SubSeleccionado(), 2);
    // Outside it the same tap selects the waypoint.
    visor.TVisor_Orvandal_Comun::SetEstado(0);
    EXPECT_TRUE(visor.SetFocus_Objeto_Coords({200, 100}, false));
    EXPECT_EQ(visor.ObjetoSeleccionado(), lista->At(0));
    EXPECT_EQ(visor.PuntoFoco().x, 200);
}

// Point editing entered through its command handler is the viewer's one map window state: the state word,
// the device's field 2205, a tap (no selection change) and the pointer-down handler all see it.
TEST_F(Selection, PointEditingIsTheOneMapWindowStateEveryReaderSees) {
    auto* lista = ListaCon({{200, 100}});
    auto* editada = ListaCon({{600, 400}});
    ASSERT_TRUE(visor.Edita_Puntos_Elemento(editada->At(0)));
    ASSERT_EQ(visor.ObjetoSeleccionado(), editada);
    EXPECT_EQ(visor.EstadoWinMapa(), TVisor_Orvandal_Comun::kEstadoEdicionPuntos);
    TValCampo estado;
    visor.Retorna_Val_Campo_Global2(CAMPO_ESTADO_VENTANA_MAPA, estado, TParamsRetValCampo(false, false, 0, 1, 0));
    EXPECT_EQ(estado.valor, double(TVisor_Orvandal_Comun::kEstadoEdicionPuntos));
    // A press on the waypoint neither points at it nor selects it.
    visor.MouseDown(200, 100, 1, 0);
    visor.MouseUp(200, 100, 1);
    EXPECT_EQ(visor.ObjetoSeleccionado(), editada);
    EXPECT_NE(visor.ObjetoSenyalado(), lista->At(0));
    // A tap points at it and keeps the edited list selected.
    EXPECT_TRUE(visor.SetFocus_Objeto_Coords({200, 100}, false));
    EXPECT_EQ(visor.ObjetoSenyalado(), lista->At(0));
    EXPECT_EQ(visor.ObjetoSeleccionado(), editada);

    // "Set Normal" leaves it for every reader alike: the same press now changes the selection, the tap
    // selects the waypoint.
    TCommandOrvandaladv normal;
    normal.comanda = COMANDA_ESTADO_NORMAL;
    EXPECT_TRUE(visor.Ejecuta_Comanda(normal));
    EXPECT_EQ(visor.EstadoWinMapa(), 0);
    visor.Retorna_Val_Campo_Global2(CAMPO_ESTADO_VENTANA_MAPA, estado, TParamsRetValCampo(false, false, 0, 1, 0));
    EXPECT_EQ(estado.valor, 0.0);
    visor.MouseDown(200, 100, 1, 0);
    visor.MouseUp(200, 100, 1);
    EXPECT_NE(visor.ObjetoSeleccionado(), editada);
    EXPECT_TRUE(visor.SetFocus_Objeto_Coords({200, 100}, false));
    EXPECT_EQ(visor.ObjetoSeleccionado(), lista->At(0));
}

TEST_F(Selection, TheFocusCoordinateTakesTheEditedPointCloserThanEightPixels) {
    auto* t = new TTrack;
    Anyade(*t, 407.9, 240.0);
    Anyade(*t, 408.0, 300.0);
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(t, error));
    Centra();
    // The focus point at the centre; the track's first point 7.9 px east, the second 8.0 px from
    // (400, 300).
    struct Caso {
        int indice;
        TPointIG foco;
        bool toma_punto;
    } casos[] = {{0, {400, 240}, true}, {1, {400, 300}, false}};
    for (const Caso& c : casos) {
        visor.SetFocus_Objeto_Coords(c.foco, false);
        visor.SetObjetoSeleccionado(t, c.indice, false);
        TPuntoCoord p;
        TElementoGPS* e = nullptr;
        int64_t sub = 5;
        ASSERT_TRUE(visor.CoordenadaFoco(p, e, sub, false)) << c.indice;
        const TPuntoCoord* punto = t->CoordPtr(c.indice);
        if (c.toma_punto) {
            EXPECT_EQ(e, t);
            EXPECT_EQ(sub, c.indice);
            EXPECT_EQ(p.lon, punto->lon);
        } else {
            EXPECT_EQ(e, nullptr);
            EXPECT_EQ(sub, -1);
            EXPECT_LT(p.Distancia(Bajo(c.foco.x, c.foco.y), 1), 0.5);
        }
        // Forced, the edited point is taken at any distance.
        ASSERT_TRUE(visor.CoordenadaFoco(p, e, sub, true));
        EXPECT_EQ(e, t);
    }
}

TEST_F(Selection, DeletingPointZeroLeavesNoCurrentPoint) {
    ElementoPuntos e;
    visor.SetObjetoSeleccionado(&e, 0, false);
    EXPECT_TRUE(visor.BorraPuntoActual());
    EXPECT_EQ(e.borrados, std::vector<int>{0});
    EXPECT_EQ(visor.SubSeleccionado(), -1);
    // Nothing is left to delete: the element refuses and the sub-index stays.
    EXPECT_FALSE(visor.BorraPuntoActual());
    EXPECT_EQ(visor.SubSeleccionado(), -1);
    visor.SetObjetoSeleccionado(nullptr, -1, false);
}

TEST_F(Selection, AnElementDeletedBehindTheViewersBackIsForgottenWithOneWarning) {
    auto e = std::make_unique<ElementoPuntos>();
    e->SetPadre(track);
    visor.SetObjetoSeleccionado(e.get(), 1, true);
    visor.SetObjetoSenyalado(e.get(), 1, 0);
    e.reset();
    // The words went with the element: no later element at the same address is taken for it.
    EXPECT_EQ(visor.ObjetoSeleccionado(), nullptr);
    EXPECT_EQ(visor.ObjetoSenyalado(), nullptr);
    EXPECT_FALSE(visor.Objeto_Senyalado());
    ASSERT_EQ(g_avisos.size(), 1u);
    EXPECT_EQ(g_avisos[0].codigo, TVisor_Orvandal_Comun::kWarningPunteroMalo);
    EXPECT_NE(g_avisos[0].texto.find("Objeto_Seleccionado : bad pointer "), std::string::npos);
    // The next data change finds nothing more to report.
    visor.Datos_Modificados(nullptr, 0);
    EXPECT_EQ(g_avisos.size(), 1u);
}

TEST_F(Selection, APointedElementThatDiesAloneIsReportedAsPointed) {
    visor.SetObjetoSeleccionado(track, -1, false);
    auto e = std::make_unique<ElementoPuntos>();
    e->SetPadre(&visor);
    visor.SetObjetoSenyalado(e.get(), 0, 0);
    e.reset();
    EXPECT_FALSE(visor.Objeto_Senyalado());
    ASSERT_EQ(g_avisos.size(), 1u);
    EXPECT_NE(g_avisos[0].texto.find("Objeto_Senyalado: bad pointer"), std::string::npos);
    EXPECT_EQ(visor.ObjetoSeleccionado(), track);
}

// ---- The hit test ---------------------------------------------------------------------------------------

TEST_F(Selection, TheHitTestFindsTheNearestTrackPointWithinThePickRadius) {
    const float radio = TVisor_Orvandal_Comun::RadioSeleccion();
    EXPECT_FLOAT_EQ(radio, float(Config().UIWindowsScale) * 5.0f + 10.0f);
    struct Caso {
        TPointIG p;
        int indice; // -1: nothing
    } casos[] = {
        {{400, 240}, 0},
        {{432, 244}, 1},
        {{520, 230}, 4},
        {{400 + 30 * 9 + int(radio) + 2, 240}, -1}, // past the last point by more than the radius
        {{460, 240 + int(radio) + 2}, -1},
    };
    for (const Caso& c : casos) {
        int64_t sub = -1;
        TElementoGPS* e = visor.Busca_Elemento_Punto(c.p, sub, false);
        if (c.indice < 0) {
            EXPECT_EQ(e, nullptr) << c.p.x << "," << c.p.y;
        } else {
            EXPECT_EQ(e, track) << c.p.x << "," << c.p.y;
            EXPECT_EQ(sub, c.indice) << c.p.x << "," << c.p.y;
        }
    }
    EXPECT_GE(visor.UltimoHitTestUs(), 0);
}

// The hit test skips the points of blocks lying away from the tap: its answers must be those of looking
// at every point, also for segments that join two blocks and pass by the tap with both ends far away.
TEST_F(Selection, TheHitTestAnswersAsIfItLookedAtEveryPoint) {
    auto* largo = new TTrack;
    // A zig-zag of 1,200 points along y = 100 (small steps), then at the block joins long jumps across
    // the view along y = 400.
    for (int i = 0; i < 1200; ++i) {
        const bool salto = i % 256 == 255 || i % 256 == 0;
        const double x = salto ? (i % 256 == 255 ? 50.0 : 750.0) : 60.0 + 680.0 * i / 1200;
        const double y = salto ? 400.0 : 100.0 + ((i & 1) ? 3.0 : -3.0);
        Anyade(*largo, x, y);
    }
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(largo, error)) << error.c_str();
    const float radio = TVisor_Orvandal_Comun::RadioSeleccion();
    IDC_RazudiRAZ& dc = visor.Contexto();
    // The reference: every point projected, the nearest point within the radius, else the nearest segment.
    auto referencia = [&](TPointIG p, int64_t& sub) -> TElementoGPS* {
        TElementoGPS* mejor = nullptr;
        double dmejor = -1.0;
        TElementoGPS* mejor_tramo = nullptr;
        double dtramo = -1.0;
        int64_t sub_tramo = -1;
        for (TTrack* t : {track, largo}) {
            double ax = 0, ay = 0;
            for (int i = 0; i < t->NumPuntosTrack(); ++i) {
                double x, y;
                EXPECT_TRUE(dc.GeoToScreenReal(*t->CoordPuntoTrack(i), x, y));
                const double d = std::hypot(x - p.x, y - p.y);
                if (dmejor < 0 || d < dmejor) dmejor = d, mejor = t, sub = i;
                if (i > 0) {
                    const double dx = x - ax, dy = y - ay;
                    double u = ((p.x - ax) * dx + (p.y - ay) * dy) / (dx * dx + dy * dy);
                    u = std::clamp(u, 0.0, 1.0);
                    const double ds = std::hypot(p.x - (ax + u * dx), p.y - (ay + u * dy));
                    if (dtramo < 0 || ds < dtramo) dtramo = ds, mejor_tramo = t, sub_tramo = i;
                }
                ax = x;
                ay = y;
            }
        }
        if (dmejor >= 0 && dmejor < radio) return mejor;
        if (dtramo >= 0 && dtramo < radio) {
            sub = sub_tramo;
            return mejor_tramo;
        }
        return nullptr;
    };
    int encontrados = 0, de_tramo = 0;
    for (int y = 60; y <= 440; y += 19)
        for (int x = 10; x <= 790; x += 23) {
            int64_t esperado = -1, sub = -1;
            TElementoGPS* r = referencia({x, y}, esperado);
            TElementoGPS* e = visor.Busca_Elemento_Punto({x, y}, sub, false);
            EXPECT_EQ(e, r) << x << "," << y;
            if (r) {
                EXPECT_EQ(sub, esperado) << x << "," << y;
                ++encontrados;
                if (y > 380 && y < 420) ++de_tramo;
            }
        }
    // The grid met both the points and the long joining segments.
    EXPECT_GT(encontrados, 40);
    EXPECT_GT(de_tramo, 10);
}

// A segment within the radius is reported with its own track, even when another track has the nearest
// point (outside the radius).
TEST_F(Selection, ASegmentHitNamesTheSegmentsTrack) {
    const float radio = TVisor_Orvandal_Comun::RadioSeleccion();
    auto* cerca = new TTrack;
    Anyade(*cerca, 100, 440);
    Anyade(*cerca, 700, 440);
    auto* punto = new TTrack;
    Anyade(*punto, 400, 440 - radio - 2);
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(punto, error)) << error.c_str();
    ASSERT_TRUE(datos.Anyade_Objeto(cerca, error)) << error.c_str();
    int64_t sub = -1;
    EXPECT_EQ(visor.Busca_Elemento_Punto({400, 440}, sub, false), cerca);
    EXPECT_EQ(sub, 1);
}

TEST_F(Selection, AWaypointBeatsTheTrackUnderIt) {
    auto* lista = ListaCon({{430, 245}});
    int64_t sub = -1;
    EXPECT_EQ(visor.Busca_Elemento_Punto({431, 243}, sub, false), lista->At(0));
}

TEST_F(Selection, ATapFindsOnlyMapsAndReliefUnlessAttachmentsPlayOnClick) {
    ListaCon({{430, 245}});
    int64_t sub = -1;
    EXPECT_EQ(visor.Busca_Elemento_Punto({431, 243}, sub, true), nullptr);
    Config().OnClickPlayAttached = true;
    EXPECT_NE(visor.Busca_Elemento_Punto({431, 243}, sub, true), nullptr);
    Config().SetValorDefault("TiempoReal", "OnClickPlayAttached");
}

TEST_F(Selection, ARouteLegGivesMinusOneMinusTheLeg) {
    auto* ruta = new TRuta;
    for (TPointIG p : {TPointIG{100, 400}, TPointIG{300, 400}, TPointIG{300, 100}}) {
        auto* b = new TBaliza;
        b->punto = Bajo(p.x, p.y);
        ruta->Anyade_Punto_Ruta(b);
    }
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(ruta, error)) << error.c_str();
    int64_t sub = 99;
    // The middle of the second leg, far from its points.
    EXPECT_EQ(visor.Busca_Elemento_Punto({302, 250}, sub, false), ruta);
    EXPECT_EQ(sub, -1 - 1);
    // While routes are edited a route point gives its index.
    visor.TVisor_Orvandal_Comun::SetEstado(TVisor_Orvandal_Comun::kEstadoEdicionRutas);
    sub = -1;
    EXPECT_EQ(visor.Busca_Elemento_Punto({301, 399}, sub, false), ruta);
    EXPECT_EQ(sub, 1);
    visor.TVisor_Orvandal_Comun::SetEstado(0);
}

TEST_F(Selection, TheReliefUnderThePointIsFoundLast) {
    terrain_test::TMonaco monaco;
    auto* relieve = new TRelieve;
    relieve->PonModelo(std::move(monaco.modelo));
    ASSERT_TRUE(datos.Relieves().AnyadeRelieve(relieve, -1));
    int64_t sub = -1;
    EXPECT_EQ(visor.Busca_Elemento_Punto({100, 100}, sub, false), relieve);
    // On the track the track wins.
    EXPECT_EQ(visor.Busca_Elemento_Punto({400, 240}, sub, false), track);
}

TEST_F(Selection, BadScreenPointsFindNothing) {
    const TPointIG puntos[] = {
        {-100000, 50}, {std::numeric_limits<int32_t>::max(), 0}, {0, std::numeric_limits<int32_t>::min()}};
    for (const TPointIG& p : puntos) {
        int64_t sub = -1;
        EXPECT_EQ(visor.Busca_Elemento_Punto(p, sub, false), nullptr) << p.x << "," << p.y;
        visor.SetFocus_Objeto_Coords(p, true);
    }
    // Without a view nothing is found at all.
    visor.Contexto().BorraProyeccion();
    int64_t sub = -1;
    EXPECT_EQ(visor.Busca_Elemento_Punto({400, 240}, sub, false), nullptr);
}

TEST_F(Selection, ATapOnTheMapSelectsWhatLiesUnderIt) {
    auto* lista = ListaCon({{300, 300}});
    Config().OnClickPlayAttached = true;
    visor.MouseDown(300, 300, 1, 0);
    visor.MouseUp(300, 300, 1);
    Config().SetValorDefault("TiempoReal", "OnClickPlayAttached");
    EXPECT_EQ(visor.ObjetoSeleccionado(), lista->At(0));
    EXPECT_EQ(g_selecciones, 1);
}

} // namespace
