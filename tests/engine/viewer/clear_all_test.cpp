// Closing everything: the data set emptied and the live position stopped, the view told or left alone at
// shutdown, the recorded track written before it goes, the workspace kept at shutdown, and command 503 that
// asks about modified files before anything of theirs is lost.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/known_folders.h"
#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/workspace_files.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "viewer_test_mobile.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// The device viewer with its data set; counts the data-changed notices for no element and the stops of the
// route calculations; every question is answered with the given button.
class VisorCierre : public TVisor_OrvandalDuvari {
public:
    VisorCierre() : datos(this) {
        SetDatos(&datos);
        datos.SetCallbackMessageBox(
            [](void* c, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
                auto& v = *static_cast<VisorCierre*>(c);
                v.preguntas.emplace_back(texto != nullptr ? texto : "");
                return v.respuesta;
            },
            this);
    }
    void Datos_Modificados(TElementoGPS* elemento, int flags) override {
        if (elemento == nullptr) ++modificados_sin_elemento;
        TVisor_OrvandalDuvari::Datos_Modificados(elemento, flags);
    }
    void Para_Calculos_Ruta() override {
        ++paradas_calculo;
        TVisor_OrvandalDuvari::Para_Calculos_Ruta();
    }
    int modificados_sin_elemento = 0;
    int paradas_calculo = 0;
    std::vector<std::string> preguntas;
    int respuesta = RESPUESTA_NO;
    TDatos_Orvandal_Duvari datos;
};

class ClearAll : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.Root().c_str());
        cargar_antes = Config().Cargar_Ultimos_Objetos;
        Config().Cargar_Ultimos_Objetos = false;
        Config().GravarTrack_MovingMap = 0;
        flota = dynamic_cast<TControlFlota*>(&visor.datos.Flota());
        ASSERT_NE(flota, nullptr);
    }
    void TearDown() override {
        Config().Cargar_Ultimos_Objetos = cargar_antes;
        Config().SetValorDefault("TiempoReal", "GravarTrack_MovingMap");
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }
    // The own mobile, live: two fixes a few seconds apart at Monaco.
    TDatosMovilMovingMap* Movil() { return viewer_test::MovilConDosFixes(*flota); }
    TTrack* Track(const std::string& fichero, int puntos) {
        auto* track = new TTrack();
        track->SetNombre(TStringNomFitx(fichero.c_str()));
        for (int i = 0; i < puntos; ++i) {
            TPuntVol v;
            v.punto.De_Doubles(7.42 + i * 0.0001, 43.73);
            v.tiempo = 1.0e5 + i * 6.0;
            track->Anyade_Punto(v, -1, false);
        }
        Anyade(track);
        return track;
    }
    TBalizas* Lista(const std::string& fichero) {
        auto* lista = new TBalizas;
        lista->SetNombre(TStringNomFitx(fichero.c_str()));
        auto* b = new TBaliza;
        b->punto.De_Doubles(7.42, 43.73);
        lista->Inserta(b, -1, false);
        Anyade(lista);
        return lista;
    }
    void Anyade(TElementoGPS* e) {
        DString error;
        ASSERT_TRUE(visor.datos.Anyade_Objeto(e, error)) << error.c_str();
        e->PonFlag(TElementoGPS::kFlagNuevo, false);
    }
    bool Ejecuta(int comanda) {
        TCommandOrvandaladv r(comanda, "", nullptr);
        return visor.Ejecuta_Comanda_Elemento(r);
    }

    test_support::TempFolder tmp;
    VisorCierre visor;
    TControlFlota* flota = nullptr;
    bool cargar_antes = true;
};

// Closing empties the data and stops the live position; only outside a shutdown is the change told, the
// route calculation stopped and the view repainted.
TEST_F(ClearAll, EverythingClosesAndOnlyOutsideAShutdownIsItTold) {
    for (const bool apagando : {false, true}) {
        SCOPED_TRACE(apagando);
        visor.modificados_sin_elemento = visor.paradas_calculo = 0;
        TBalizas* lista = Lista(tmp.Path("a.wpt"));
        Track(tmp.Path("t.plt"), 5);
        auto* ruta = new TRuta;
        ruta->SetNombre(TStringNomFitx(tmp.Path("r.rte").c_str()));
        Anyade(ruta);
        visor.SetObjetoSeleccionado(lista->At(0), -1);
        visor.nmea_aceptado = true;
        ASSERT_TRUE(Movil()->Tiene_Posicion());
        ASSERT_TRUE(flota->EsActivo());
        const int repintados = visor.PeticionesRepintado();

        visor.Clear_All(apagando);

        EXPECT_EQ(visor.datos.Balizas().Count(), 0);
        EXPECT_EQ(visor.datos.Tracks().Count(), 0);
        EXPECT_EQ(visor.datos.Rutas().Count(), 0);
        EXPECT_EQ(visor.ObjetoSeleccionado(), nullptr);
        EXPECT_FALSE(visor.nmea_aceptado);
        ASSERT_EQ(flota->NumMoviles(), 1) << "the own mobile is made again";
        EXPECT_FALSE(flota->Movil(0)->Tiene_Posicion());
        if (apagando) {
            EXPECT_EQ(visor.modificados_sin_elemento, 0);
        } else {
            EXPECT_GE(visor.modificados_sin_elemento, 1);
        }
        EXPECT_EQ(visor.paradas_calculo, apagando ? 0 : 1);
        EXPECT_EQ(visor.PeticionesRepintado() > repintados, !apagando);
    }
}

// Without a live position no route calculation is stopped.
TEST_F(ClearAll, WithoutALivePositionNoRouteCalculationIsStopped) {
    Track(tmp.Path("t.plt"), 3);
    visor.Clear_All(false);
    EXPECT_EQ(visor.datos.Tracks().Count(), 0);
    EXPECT_EQ(visor.paradas_calculo, 0);
}

// The track a mobile records is written to its file before the tracks close.
TEST_F(ClearAll, ARecordedTrackIsWrittenBeforeItCloses) {
    const std::string fichero = tmp.Path("live.trk");
    TTrack* grabado = Track(fichero, 6);
    TDatosMovilMovingMap* m = Movil();
    m->track_grabacion = grabado;
    ASSERT_FALSE(orvan_platform::PathExists(fichero.c_str()));
    visor.Clear_All(false);
    EXPECT_EQ(visor.datos.Tracks().Count(), 0);
    ASSERT_TRUE(orvan_platform::PathExists(fichero.c_str()));
    TElementoGPS* leido = visor.Abre_Archivo(fichero.c_str(), nullptr, "/nothread", 0, -1);
    auto* track = dynamic_cast<TTrack*>(leido);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->NumPuntos(), 6);
}

// The end of the program while the own mobile records: its live track is written with every recorded
// point, and the track and the mobile go without either reaching into the other.
TEST_F(ClearAll, AtShutdownARecordingTrackLogIsWrittenWithItsPoints) {
    Config().GravarTrack_MovingMap = 1;
    TTempsUTC ahora;
    ahora.Set_Ahora();
    const double t0 = std::floor(ahora.Segs1970()) - 100.0;
    for (int i = 0; i < 8; ++i) {
        TDatosGPSActual d;
        d.posicion.De_Doubles(7.4200 + 0.0002 * i, 43.7300 + 0.0001 * i);
        d.posicion.altitude = 50.0f;
        d.hora.SetSegs1970(t0 + 5.0 * i);
        d.horaValida = d.fechaValida = d.fixValido = true;
        d.satelites = 8;
        d.hdop = 1.0f;
        d.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
        d.simulado = true;
        bool cambiado = false;
        flota->RecibePosicion(0, d, cambiado);
    }
    // Paused and resumed: the log goes on from the mobile's newest fix, which the recent fixes' track (a
    // part of the mobile) has flagged as its end.
    ASSERT_EQ(flota->NumMoviles(), 1);
    TDatosMovilMovingMap* movil = flota->Movil(0);
    Config().GravarTrack_MovingMap = -1;
    movil->Cambia_Modo_Grabacion(-1);
    Config().GravarTrack_MovingMap = 1;
    movil->Cambia_Modo_Grabacion(1);
    TTrack* vivo = movil->track_grabacion;
    ASSERT_NE(vivo, nullptr);
    const std::string fichero = vivo->Nombre().c_str();
    const int puntos = vivo->NumPuntos();
    ASSERT_GE(puntos, 8);

    visor.Clear_All(true);

    EXPECT_EQ(visor.datos.Tracks().Count(), 0);
    TElementoGPS* leido = visor.Abre_Archivo(fichero.c_str(), nullptr, "/nothread", 0, -1);
    auto* track = dynamic_cast<TTrack*>(leido);
    ASSERT_NE(track, nullptr) << fichero;
    EXPECT_EQ(track->NumPuntos(), puntos);
}

// At shutdown with "Cargar_Ultimos_Objetos" the open files are kept in the workspace before they close.
TEST_F(ClearAll, AtShutdownTheOpenFilesAreKeptInTheWorkspace) {
    Config().Cargar_Ultimos_Objetos = true;
    test_support::Spit(tmp.Path("a.wpt"), "");
    Lista(tmp.Path("a.wpt"))->TeGuarde();
    // The view shows the data: the workspace keeps the view too.
    visor.Contexto().width = 800.0f;
    visor.Contexto().height = 480.0f;
    visor.Contexto().fixedRect = TRectIG(0, 0, 800, 480);
    visor.Contexto().fixedRectOn = true;
    visor.Actu_Rect_Datos(true, nullptr, 0);
    ASSERT_NE(visor.Contexto().GetProyeccion(), nullptr);
    visor.Clear_All(true);
    EXPECT_EQ(visor.datos.Balizas().Count(), 0);
    TEspacioTrabajo espacio;
    DString error;
    ASSERT_TRUE(espacio.Lee(visor.FicheroWorkspaceViewer(), error)) << error.c_str();
    TStringNomFitx guardado(tmp.Path("default.cjt").c_str());
    EXPECT_STREQ(visor.FicheroWorkspaceViewer().c_str(), guardado.c_str());
    const std::string texto = test_support::Slurp(guardado.c_str());
    EXPECT_NE(texto.find("a.wpt"), std::string::npos) << texto;
}

// Command 503: a modified file is asked about first; cancel keeps it and everything else that was
// modified, no closes everything the way the command does (the live position stopped and told).
TEST_F(ClearAll, CloseAllAsksAboutAModifiedFileBeforeClosingEverything) {
    for (const int respuesta : {RESPUESTA_CANCELAR, RESPUESTA_NO}) {
        SCOPED_TRACE(respuesta);
        visor.respuesta = respuesta;
        visor.preguntas.clear();
        visor.paradas_calculo = 0;
        TTrack* modificado = Track(tmp.Path("m.plt"), 4);
        modificado->PonFlag(TElementoGPS::kFlagModificado, true);
        Movil();
        ASSERT_TRUE(Ejecuta(COMANDA_CERRAR_TODO));
        EXPECT_EQ(visor.preguntas.size(), 1u);
        EXPECT_EQ(visor.PasosDialogo(), 0);
        if (respuesta == RESPUESTA_CANCELAR) {
            EXPECT_TRUE(visor.datos.ContainsElement(modificado));
            EXPECT_TRUE(flota->Movil(0)->Tiene_Posicion()) << "nothing was closed";
            modificado->TeGuarde();
            visor.Clear_All(false);
        } else {
            EXPECT_EQ(visor.datos.Tracks().Count(), 0);
            EXPECT_FALSE(flota->Movil(0)->Tiene_Posicion());
            EXPECT_EQ(visor.paradas_calculo, 1) << "the whole closing ran";
        }
    }
}

} // namespace
