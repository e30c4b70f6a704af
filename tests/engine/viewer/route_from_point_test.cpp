// A new route from the tapped point (command 868 and its name answer, pending request 53): the route file
// in the first data folder starting on the ground under the tap, a loaded waypoint copied as its first
// point, nothing made when the overwrite is refused or no ground lies under the tap; and the point editing
// of an element.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/program_language.h"
#include "engine/maps/terrain_fixture.h"
#include "engine/viewer/monaco_view.h"
#include "geodesy/datums.h"
#include "geodesy/projection.h"
#include "maps/relief.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/loaded_elements.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

using terrain_test::Grados;
using V = TVisor_Orvandal_Comun;

struct Pregunta {
    int llamadas = 0;
    std::string titulo, texto;
};
int PideTexto(void* app, const char* titulo, const char* texto, const char*, const char*, int, bool, TFuncEvent*) {
    auto* p = static_cast<Pregunta*>(app);
    ++p->llamadas;
    p->titulo = titulo ? titulo : "";
    p->texto = texto ? texto : "";
    return 1;
}

std::string Nombre(const TBaliza* e) {
    return e->GetSubString(TBaliza::kNombre).c_str();
}

// The device viewer on a view of Monaco over its SRTM relief, the first data folder a temporary one, the
// text questions and message boxes answered here.
class RouteFromPoint : public test_support::TempFolderTest {
protected:
    RouteFromPoint() : datos(&visor) {
        static const bool cargado = [] {
            DString error;
            return IdiomaGPS().Init2(0, error);
        }();
        EXPECT_TRUE(cargado);
        if (ListaDatums().Numero() == 0) {
            DString error;
            EXPECT_TRUE(ListaDatums().Lee(error, test_support::BuildDataFolder())) << error.c_str();
        }
        carpetas_antes = Config().Data.texto.d_str().c_str();
        Config().Data.texto = dir.c_str();
        Config().Data.Parse(true);
        visor.SetDatos(&datos);
        IDC_RazudiRAZ& dc = visor.Contexto();
        dc.width = 800;
        dc.height = 480;
        dc.BindWindow(nullptr, nullptr);
        visor.Callbacks().input_text.Set(&PideTexto, &pregunta);
        datos.SetCallbackMessageBox(
            [](void* c, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
                auto& t = *static_cast<RouteFromPoint*>(c);
                t.cajas.push_back(texto);
                return t.respuesta;
            },
            this);
    }
    ~RouteFromPoint() override {
        Config().Data.texto = carpetas_antes.c_str();
        Config().Data.Parse(true);
    }
    // Monaco's relief and a transverse Mercator view at 1 pixel per metre centred on (7.42, 43.74).
    void Vista() { ASSERT_TRUE(viewer_test::VistaMonaco(visor, datos)); }
    void Toca(int x, int y) {
        visor.MouseDown(x, y, 1, 0);
        visor.MouseUp(x, y, 1);
    }
    bool Comanda868(TElementoGPS* elemento) {
        TCommandOrvandaladv r(COMANDA_RUTA_DESDE_PUNTO, "", elemento);
        return visor.Ejecuta_Comanda_Elemento(r);
    }
    TRuta* UnicaRuta() {
        if (datos.Rutas().Count() != 1) return nullptr;
        return dynamic_cast<TRuta*>(datos.Rutas()[0]);
    }

    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    std::string carpetas_antes;
    Pregunta pregunta;
    std::vector<std::string> cajas;
    int respuesta = RESPUESTA_SI;
};

} // namespace

TEST_F(RouteFromPoint, TheNamedRouteStartsOnTheGroundUnderTheTapAndOpensForPointEditing) {
    Vista();
    Toca(400, 240);
    ASSERT_TRUE(Comanda868(nullptr));
    EXPECT_EQ(pregunta.llamadas, 1);
    EXPECT_EQ(pregunta.titulo, IdiomaGPS().gps[256].c_str());
    EXPECT_EQ(pregunta.texto, IdiomaGPS().gps[1].c_str());
    EXPECT_EQ(visor.PeticionPendiente(), V::kPeticionRutaDesdePunto);
    EXPECT_EQ(datos.Rutas().Count(), 0) << "nothing before the answer";

    visor.Fin_Pide_Texto(1, "coast");
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    TRuta* ruta = UnicaRuta();
    ASSERT_NE(ruta, nullptr);
    EXPECT_EQ(std::string(ruta->Nombre().nom_total()), dir + "/coast.rte");
    EXPECT_FALSE(ruta->TieneFlag(TElementoGPS::kFlagNuevo));
    EXPECT_TRUE(ruta->TieneFlag(TElementoGPS::kFlagGuardarAuto));
    ASSERT_EQ(ruta->NumPuntos(), 1);
    const TBaliza* p = ruta->At(0);
    EXPECT_LT(p->punto.Distancia(Grados(7.42, 43.74), 1), 1.0);
    EXPECT_EQ(Nombre(p).substr(0, 1), "r");
    EXPECT_FLOAT_EQ(p->punto.altitude, datos.Altura_DEM(p->punto, false, -9999.0f, 0.0f));
    EXPECT_GT(p->punto.altitude, -9999.0f);
    // Point editing of the new route at its last point.
    EXPECT_EQ(visor.ObjetoSeleccionado(), ruta);
    EXPECT_EQ(visor.SubSeleccionado(), 0);
    EXPECT_EQ(visor.EstadoWinMapa(), V::kEstadoEdicionPuntos);
    EXPECT_TRUE(cajas.empty()) << "a free name asks nothing";
}

// The Part asks before replacing a file; a "no" (or a cancelled name) makes nothing at all.
TEST_F(RouteFromPoint, ARefusedOverwriteOrACancelledNameMakesNothing) {
    Vista();
    Toca(400, 240);
    std::ofstream(dir + "/coast.rte") << "kept\n";
    respuesta = RESPUESTA_NO;
    ASSERT_TRUE(Comanda868(nullptr));
    visor.Fin_Pide_Texto(1, "coast");
    EXPECT_EQ(cajas.size(), 1u);
    EXPECT_EQ(datos.Rutas().Count(), 0);
    EXPECT_EQ(visor.EstadoWinMapa(), 0);
    std::ifstream f(dir + "/coast.rte");
    std::string linea;
    std::getline(f, linea);
    EXPECT_EQ(linea, "kept");

    ASSERT_TRUE(Comanda868(nullptr));
    visor.Fin_Pide_Texto(0, "other");
    EXPECT_EQ(datos.Rutas().Count(), 0);
    EXPECT_EQ(visor.PeticionPendiente(), 0);

    // A yes replaces it (in memory: nothing is written before a save).
    respuesta = RESPUESTA_SI;
    ASSERT_TRUE(Comanda868(nullptr));
    visor.Fin_Pide_Texto(1, "coast");
    EXPECT_EQ(datos.Rutas().Count(), 1);
}

TEST_F(RouteFromPoint, WithoutGroundUnderTheTapNothingIsMade) {
    Toca(400, 240); // no view: no ground
    EXPECT_EQ(visor.Nueva_Ruta_Desde_Punto(nullptr, "coast"), nullptr);
    EXPECT_EQ(visor.Nueva_Ruta_Desde_Punto(nullptr, nullptr), nullptr);
    EXPECT_EQ(datos.Rutas().Count(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/coast.rte"));
}

// The typed name names a file in the data folder, nothing outside it.
TEST_F(RouteFromPoint, ANameWithAFolderPartIsRefused) {
    Vista();
    Toca(400, 240);
    for (const char* nombre : {"../coast", "sub/coast", "..\\coast", "..", "."}) {
        cajas.clear();
        EXPECT_EQ(visor.Nueva_Ruta_Desde_Punto(nullptr, nombre), nullptr) << nombre;
        ASSERT_EQ(cajas.size(), 1u) << nombre;
        EXPECT_EQ(cajas[0], std::string("Not a valid route file name: ") + nombre);
    }
    EXPECT_EQ(datos.Rutas().Count(), 0);
}

// A waypoint of a loaded list is copied whole as the first point; a waypoint of no loaded list is not
// (the route starts at the tap). Point editing of a waypoint opens its list.
TEST_F(RouteFromPoint, ALoadedWaypointIsCopiedAsTheFirstPoint) {
    Vista();
    Toca(400, 240);
    auto* lista = new TBalizas(nullptr);
    lista->SetNombre(TStringNomFitx("harbour.wpt"));
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(lista, error)) << error.c_str();
    auto* b = new TBaliza(lista);
    b->punto = Grados(7.425, 43.735);
    b->SetSubString(TBaliza::kNombre, "quay");
    lista->Inserta(b, -1, false);

    TElementoGPS* e = visor.Nueva_Ruta_Desde_Punto(b, nullptr);
    ASSERT_NE(e, nullptr);
    auto* ruta = dynamic_cast<TRuta*>(e);
    ASSERT_NE(ruta, nullptr);
    ASSERT_EQ(ruta->NumPuntos(), 1);
    EXPECT_EQ(Nombre(ruta->At(0)), "quay");
    EXPECT_LT(ruta->At(0)->punto.Distancia(b->punto, 1), 0.01);
    EXPECT_NE(ruta->At(0), b);
    EXPECT_EQ(lista->Count(), 1) << "the list keeps its waypoint";
    EXPECT_EQ(ruta->Nombre().strlen(), 0u) << "no name, no file";

    TBaliza suelta;
    suelta.punto = Grados(7.43, 43.73);
    suelta.SetSubString(TBaliza::kNombre, "loose");
    TElementoGPS* otra = visor.Nueva_Ruta_Desde_Punto(&suelta, nullptr);
    ASSERT_NE(otra, nullptr);
    EXPECT_NE(Nombre(dynamic_cast<TRuta*>(otra)->At(0)), "loose");

    visor.TVisor_Orvandal_Comun::SetEstado(0);
    ASSERT_TRUE(visor.Edita_Puntos_Elemento(b));
    EXPECT_EQ(visor.ObjetoSeleccionado(), lista);
    EXPECT_EQ(visor.SubSeleccionado(), -1);
    EXPECT_EQ(visor.EstadoWinMapa(), V::kEstadoEdicionPuntos);
    EXPECT_FALSE(visor.Edita_Puntos_Elemento(nullptr));
    EXPECT_FALSE(visor.Edita_Puntos_Elemento(&suelta));
}

// ---- A new track at the pointer (element command 2214, answered as pending request 54) -------------------

TEST_F(RouteFromPoint, ANamedTrackStartsOnTheGroundUnderTheTapAndOpensForEditing) {
    Vista();
    Toca(400, 240);
    TBaliza suelta(nullptr);
    TCommandOrvandaladv r(COMANDA_PEDIR_TEXTO_ELEMENTO, "", &suelta);
    ASSERT_TRUE(visor.Ejecuta_Comanda_Elemento(r));
    ASSERT_EQ(visor.PeticionPendiente(), TVisor_OrvandalDuvari::kPeticionTrackEnPunto);

    visor.Respuesta_Texto(1, "ridge", nullptr);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    ASSERT_EQ(datos.Tracks().Count(), 1);
    auto* track = dynamic_cast<TTrack*>(datos.Tracks()[0]);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(std::string(track->Nombre().nom_total()), dir + "/ridge.trk");
    EXPECT_FALSE(track->TieneFlag(TElementoGPS::kFlagNuevo));
    EXPECT_TRUE(track->TieneFlag(TElementoGPS::kFlagGuardarAuto));
    ASSERT_EQ(track->NumPuntos(), 1);
    const TPuntoCoord p = track->Punto(0)->punto;
    EXPECT_LT(p.Distancia(Grados(7.42, 43.74), 1), 1.0);
    EXPECT_FLOAT_EQ(p.altitude, datos.Altura_DEM(p, false, -10000.0f, 0.0f)) << "a loose element: the relief's";
    EXPECT_EQ(visor.ElementoNavegacion(), track);
    EXPECT_EQ(visor.EstadoWinMapa(), V::kEstadoEdicionPuntos);
}

TEST_F(RouteFromPoint, ACancelledOrFolderNamedTrackMakesNothing) {
    Vista();
    Toca(400, 240);
    TBaliza suelta(nullptr);
    const std::pair<int, const char*> respuestas[] = {{0, "ridge"}, {1, "../ridge"}, {1, "a/b"}};
    for (const auto& [codigo, texto] : respuestas) {
        TCommandOrvandaladv r(COMANDA_PEDIR_TEXTO_ELEMENTO, "", &suelta);
        ASSERT_TRUE(visor.Ejecuta_Comanda_Elemento(r));
        visor.Respuesta_Texto(codigo, texto, nullptr);
        EXPECT_EQ(datos.Tracks().Count(), 0) << texto;
        EXPECT_EQ(visor.PeticionPendiente(), 0) << texto;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/ridge.trk"));
}
