// The viewer's commands that hand an element's data elsewhere or move it in its list: the live track written
// when the track log pauses or stops (and a failed write warned, the file left as it was), a track saved
// under a new name, a route point moved up and down, the file shared with the friends, a file attached
// through the chooser, the attachments page, an attachment opened, the laps list and the language texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/threads.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/file_types_table.h"
#include "model/elements/attachment_manager.h"
#include "model/elements/attachments.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "viewer/viewer_services.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace fs = std::filesystem;

namespace {

// A fleet whose current mobile has the given live track.
class FlotaTrackVivo : public TControlFlotaBase {
public:
    using TControlFlotaBase::TControlFlotaBase;
    // There is a current mobile only while a track is set, so a test controls both through the
    // track field alone. The cast is needed because a const method hands out its own member as a
    // changeable element.
    TElementoGPS* MovilActual() const override { return track ? const_cast<TElementoGPS*>(&movil) : nullptr; }
    // Any element other than the fleet's own mobile has no track, even while one is set.
    TElementoGPS* TrackDeMovil(const TElementoGPS* m) const override { return m == &movil ? track : nullptr; }
    // Keeps the address only and never reads through it, since the element is on its way out. The
    // removal test counts these entries.
    void Elemento_Destruido(const TElementoGPS* e) override { olvidados.push_back(e); }
    bool EsActivo() const override { return activa; }
    // The position is copied in either case; the result tells whether it was ever filled, so a
    // caller must look at it before using p.
    bool PosicionMovilActualCorregida(TPuntoCoord& p) const override {
        p = posicion;
        return posicion.Rellenado();
    }
    bool activa = false;
    TPuntoCoord posicion;
    std::vector<const TElementoGPS*> olvidados;
    TElementoGPS movil{OBJ_SINGLETON, nullptr};
    // Borrowed: the test that sets it keeps ownership of the track.
    TElementoGPS* track = nullptr;
};

// Has the shape the neighbour registry expects. The fleet is made with new and handed over to the
// caller.
TElementoGPS* CreaFlotaTrackVivo(TElementoGPS* padre, TDatos_Orvandal* datos) {
    return new FlotaTrackVivo(padre, datos);
}

// The friends service's file sharing, recorded.
class AmigosCompartir : public TServicioAmigosVisor {
public:
    TElementoGPS* EnviaMensaje(TElementoGPS*, const char*, int, const char*, TElementoGPS*, const char*,
                               DString&) override {
        return nullptr;
    }
    TElementoGPS* ListaGastos(TElementoGPS*, DString&) override { return nullptr; }
    // The path is noted before the answer is chosen, so a refused share counts too. The test of
    // sharing relies on this to tell a refusal by the service from a command that never got that
    // far.
    bool CompartirFichero(const TStringNomFitx& fichero, DString& error) override {
        compartidos.emplace_back(fichero.c_str());
        if (!error_servicio.empty()) error = error_servicio.c_str();
        return error_servicio.empty();
    }
    // texto goes straight into a std::string, so it must not be null.
    bool PublicaElemento(TElementoGPS* elemento, const char* texto) override {
        publicados.emplace_back(elemento, texto);
        return true;
    }
    std::vector<std::string> compartidos;
    std::vector<std::pair<TElementoGPS*, std::string>> publicados;
    // Empty means the service accepts; any text makes CompartirFichero fail with that text as its
    // error.
    std::string error_servicio;
};

// The real viewer with two taps: error texts are kept instead of shown, and each command number is
// noted before the command runs as usual. The using line keeps the base's other overloads of
// Ejecuta_Comanda visible, which the override would hide.
class VisorTransferencias : public TVisor_OrvandalDuvari {
public:
    using TVisor_OrvandalDuvari::Ejecuta_Comanda;
    void ShowError(const char* texto) override { errores.emplace_back(texto ? texto : ""); }
    // Noted before the base runs, so commands come in the order they were started, including those
    // the viewer gives itself, as the test of changed folders checks.
    bool Ejecuta_Comanda(TCommandOrvandaladv& r) override {
        comandas.push_back(r.comanda);
        return TVisor_OrvandalDuvari::Ejecuta_Comanda(r);
    }
    std::vector<std::string> errores;
    std::vector<int> comandas;
};

struct PaginasTransferencias {
    std::vector<std::string> cajas; // "flags:text"
    std::vector<TElementoGPS*> propiedades;
    std::vector<TElementoGPS*> listas;
    std::vector<std::pair<int, std::string>> avisos; // warnings: code and text
    std::string elegido;                             // the chooser's answer (empty: cancelled)
    int tipo_pedido = -1;                            // the chooser's file kind asked
};
// Global because the callbacks below are plain functions with nowhere else to write. The fixture's
// constructor replaces it with a fresh one, so nothing carries over between tests.
PaginasTransferencias g_transferencias;

int CajaTransferencias(void*, const char* texto, const char*, uint32_t flags, int, TCallbackOrvan*) {
    // The flags stand in front of the text, so one comparison covers both the kind of box and its
    // words, as in "16:not connected".
    g_transferencias.cajas.push_back(std::to_string(flags) + ":" + (texto ? texto : ""));
    return 6;
}
int PropiedadesTransferencias(void*, TElementoGPS* e, int, const char*, TFuncEvent*) {
    g_transferencias.propiedades.push_back(e);
    return 1;
}
int ListasTransferencias(void*, TElementoGPS* raiz, int, const TTipoObjetoGPS*, EFlagsContextMenuElemGPS, const char*,
                         TFuncEvent*) {
    g_transferencias.listas.push_back(raiz);
    return 1;
}
void AvisoTransferencias(void*, int codigo, const char* texto, int) {
    g_transferencias.avisos.emplace_back(codigo, texto ? texto : "");
}
// An empty elegido plays the user cancelling: 0 is returned and the request keeps its name and
// state. Otherwise the name is filled in and marked accepted. The kind asked is noted either way.
int ElegirTransferencias(void*, TOpenFileNameOrvan& p) {
    g_transferencias.tipo_pedido = p.modo;
    if (g_transferencias.elegido.empty()) return 0;
    p.nombre = g_transferencias.elegido.c_str();
    p.aceptado = true;
    return 1;
}

// Points run east, 0.001 degrees (about 80 m) and 60 s apart, so n points cover n - 1 steps. The
// laps test depends on that spacing. The caller owns the track until it passes it on.
TTrack* TrackConPuntos(int n) {
    auto* t = new TTrack();
    for (int i = 0; i < n; ++i) {
        TPuntVol v;
        v.punto.De_Doubles(7.42 + i * 0.001, 43.73);
        v.tiempo = 1.0e5 + i * 60.0;
        t->Anyade_Punto_Temps(v, 900.0);
    }
    return t;
}

class TransferCommands : public test_support::TempFolderTest {
protected:
    // The order matters. The test fleet's creator is registered only while the data set is built,
    // so this data set gets FlotaTrackVivo and the former creator is back at once for other tests.
    // The viewer is told of the data set afterwards, and the old warning receiver is read before
    // it is replaced.
    TransferCommands() {
        TThreadZVK__SetThisAsMainThread();
        EXPECT_TRUE(test_support::LoadDatumTable());
        RegistraCreadorVecino(TVecinoDatos::Flota, CreaFlotaTrackVivo);
        datos = std::make_unique<TDatos_Orvandal_Duvari>(&visor);
        RegistraCreadorVecino(TVecinoDatos::Flota, flota_antes);
        visor.SetDatos(datos.get());
        g_transferencias = PaginasTransferencias();
        datos->SetCallbackMessageBox(&CajaTransferencias, nullptr);
        visor.CallbacksDevice().properties.Set(&PropiedadesTransferencias, nullptr);
        visor.Callbacks().listas.Set(&ListasTransferencias, nullptr);
        visor.SetServicioAmigos(&amigos);
        aviso_antes = Warning_Orvandal_GetReceiver();
        Warning_Orvandal_SetReceiver(&AvisoTransferencias, nullptr);
        SetElegirFichero(&ElegirTransferencias, nullptr);
    }
    // Runs while the members still exist. amigos is declared last and so destroyed first, which is
    // why the viewer has to let go of it here, before the data set and the viewer are taken down.
    ~TransferCommands() override {
        SetElegirFichero(nullptr, nullptr);
        Warning_Orvandal_SetReceiver(aviso_antes, nullptr);
        visor.SetServicioAmigos(nullptr);
        Config().GravarTrack_MovingMap = modo_antes;
    }
    bool Comanda(int numero, TElementoGPS* elemento, const char* argumento = "") {
        TCommandOrvandaladv r(numero, argumento, elemento);
        return visor.Ejecuta_Comanda_Elemento(r);
    }
    // Unchecked cast: it holds because the data set was built while CreaFlotaTrackVivo was the
    // registered creator.
    FlotaTrackVivo& Flota() { return static_cast<FlotaTrackVivo&>(datos->Flota()); }
    // A track of the data set with n points, named after the file.
    TTrack* TrackCargado(int n, const std::string& fichero) {
        TTrack* t = TrackConPuntos(n);
        t->SetNombre(TStringNomFitx(fichero.c_str()));
        DString error;
        EXPECT_TRUE(datos->Anyade_Objeto(t, error)) << error.c_str();
        return t;
    }
    // Reads the file into a fresh track, so the count is what lies on disk and not what is in
    // memory. -1 means it could not be read, which differs from a file with 0 points.
    static int PuntosEnFichero(const std::string& fichero) {
        TTrack leido;
        DString error;
        if (!leido.LeeEx(TStringNomFitx(fichero.c_str()), error, nullptr, false, nullptr)) return -1;
        return leido.NumPuntos();
    }

    // These starting values are taken before the constructor's body runs, that is, before the
    // creator is replaced or a test touches the recording mode.
    TCreadorVecino flota_antes = CreadorVecino(TVecinoDatos::Flota);
    TFuncWarningOrvandal aviso_antes = nullptr;
    int modo_antes = int(Config().GravarTrack_MovingMap);
    VisorTransferencias visor;
    std::unique_ptr<TDatos_Orvandal_Duvari> datos;
    AmigosCompartir amigos;
};

// ---- The live track --------------------------------------------------------------------------------------

TEST_F(TransferCommands, PausingAndStoppingTheTrackLogWriteTheLiveTrackWhole) {
    // The track stays outside the data set, owned by the test and only lent to the fleet. The
    // pause has to write 3 points; the stop, after one more, has to write 4, the whole track and
    // not just what was added.
    const std::string fichero = P("live.gpx");
    std::unique_ptr<TTrack> vivo(TrackConPuntos(3));
    vivo->SetNombre(TStringNomFitx(fichero.c_str()));
    Flota().track = vivo.get();
    Config().GravarTrack_MovingMap = 1;
    visor.Set_GravaTrack("-1", false);
    EXPECT_EQ(PuntosEnFichero(fichero), 3) << "the pause writes the live track";

    // More points while recording again; the stop writes them too.
    visor.Set_GravaTrack("1", false);
    TPuntVol v;
    v.punto.De_Doubles(7.43, 43.74);
    // 600 s from the base time, later than the third point at 120 s, so the points stay in order
    // of time.
    v.tiempo = 1.0e5 + 600.0;
    vivo->Anyade_Punto_Temps(v, 900.0);
    visor.Set_GravaTrack("0", false);
    EXPECT_EQ(PuntosEnFichero(fichero), 4);
    EXPECT_TRUE(g_transferencias.avisos.empty());
}

TEST_F(TransferCommands, ALiveTrackThatCannotBeWrittenIsWarnedAndNoFileIsLeft) {
    // The folder "missing" is never created, so the write has to fail.
    const std::string fichero = P("missing/live.gpx");
    std::unique_ptr<TTrack> vivo(TrackConPuntos(3));
    vivo->SetNombre(TStringNomFitx(fichero.c_str()));
    Flota().track = vivo.get();
    EXPECT_FALSE(visor.Guarda_Track_Vivo());
    ASSERT_EQ(g_transferencias.avisos.size(), 1u);
    EXPECT_EQ(g_transferencias.avisos[0].first, TVisor_Orvandal_Comun::kWarningTrackVivo);
    EXPECT_FALSE(g_transferencias.avisos[0].second.empty()) << "the warning says why";
    EXPECT_EQ(vivo->NumPuntos(), 3) << "no point is lost";
    EXPECT_FALSE(fs::exists(fichero));

    // Without a live track nothing is written and nothing warned.
    Flota().track = nullptr;
    // The result is false here as it is after a failed write, so the two can be told apart only by
    // the warnings, whose number stays at 1.
    EXPECT_FALSE(visor.Guarda_Track_Vivo());
    EXPECT_EQ(g_transferencias.avisos.size(), 1u);
}

// ---- Saving as, moving in the list -----------------------------------------------------------------------

TEST_F(TransferCommands, SaveTrackAsAsksTheFilePageForTheElementsTrack) {
    int pedidos = 0;
    // A lambda without captures can become the plain function pointer the callback needs; the
    // counter reaches it through the user pointer. It adds one for each question and answers 1.
    visor.Callbacks().file_open.Set(
        static_cast<TCbFileOpen>([](void* n, TOpenFileNameOrvan&) { return ++*static_cast<int*>(n), 1; }), &pedidos);
    TTrack* t = TrackCargado(3, P("walk.gpx"));
    EXPECT_TRUE(Comanda(COMANDA_GUARDAR_TRACK_COMO, t));
    EXPECT_EQ(pedidos, 1);
    // The command only asks. The viewer remembers the kind of request and the track it is for, to
    // be used when the page answers.
    EXPECT_EQ(visor.PeticionPendiente(), TVisor_Orvandal_Comun::kPeticionGuardar);
    EXPECT_EQ(visor.ElementoPeticion(), t);

    // An element with no track: nothing asked.
    visor.SetPeticionPendiente(0, nullptr);
    TElementoGPS otro(OBJ_SINGLETON, nullptr);
    // True means the command was recognised, not that something was asked: the count stays at 1
    // and no request is left pending.
    EXPECT_TRUE(Comanda(COMANDA_GUARDAR_TRACK_COMO, &otro));
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
}

TEST_F(TransferCommands, RoutePointsMoveUpAndDownWithoutLosingOne) {
    auto* ruta = new TRuta;
    const char* nombres[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        TPuntoCoord p;
        p.De_Doubles(7.42 + 0.001 * i, 43.73);
        ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(p, nombres[i]));
    }
    DString error;
    ASSERT_TRUE(datos->Anyade_Objeto(ruta, error)) << error.c_str();
    // Writes the points' names in list order as one word, so each move below is checked by a
    // single comparison that would also show a lost or doubled point.
    auto orden = [&] {
        std::string s;
        for (int i = 0; i < ruta->NumPuntos(); ++i)
            s += ruta->At(i)->GetSubString(TBaliza::kNombre).c_str();
        return s;
    };
    ASSERT_EQ(orden(), "abc");
    // From "abc", moving the first point down swaps it with the second: "bac". Moving the third up
    // then swaps c with a: "bca".
    EXPECT_TRUE(Comanda(COMANDA_BAJAR_EN_LISTA, ruta->At(0)));
    EXPECT_EQ(orden(), "bac");
    EXPECT_TRUE(Comanda(COMANDA_SUBIR_EN_LISTA, ruta->At(2)));
    EXPECT_EQ(orden(), "bca");
    // At the ends nothing moves.
    EXPECT_FALSE(visor.Sube_Elemento(ruta->At(0), ""));
    EXPECT_FALSE(visor.Baja_Elemento(ruta->At(2), ""));
    EXPECT_EQ(orden(), "bca");
}

TEST_F(TransferCommands, AWaypointAtTheMobileJoinsTheCurrentListOnlyWhileTheFleetRuns) {
    auto* lista = dynamic_cast<TBalizas*>(datos->GetBalizasActual());
    ASSERT_NE(lista, nullptr);
    const int antes = lista->Count();
    // The position is given before the fleet becomes active, so the refusal below can come only
    // from the fleet not running.
    Flota().posicion.De_Doubles(7.425, 43.735);
    EXPECT_EQ(visor.Nueva_Baliza_GPS_Simple(), nullptr) << "the fleet is not active";
    Flota().activa = true;
    TElementoGPS* nueva = visor.Nueva_Baliza_GPS_Simple();
    ASSERT_NE(nueva, nullptr);
    ASSERT_EQ(lista->Count(), antes + 1);
    auto* b = dynamic_cast<TBaliza*>(nueva);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->punto.Longitud(), 7.425, 1e-6);
    EXPECT_NEAR(b->punto.Latitud(), 43.735, 1e-6);
    // The list is flagged for automatic saving, so the new waypoint is not left only in memory.
    EXPECT_TRUE(lista->TieneFlag(TElementoGPS::kFlagGuardarAuto));
}

TEST_F(TransferCommands, AWaypointListIsSortedByDistanceAroundThePoint) {
    auto* lista = new TBalizas(nullptr);
    const struct {
        const char* nombre;
        // Added in the order far, near, middle, at 0.08, 0.001 and 0.03 degrees from the centre,
        // so neither the order of insertion nor the alphabet gives the expected result by chance.
        double lon;
    } puntos[] = {{"far", 7.50}, {"near", 7.421}, {"middle", 7.45}};
    for (const auto& p : puntos) {
        auto* b = new TBaliza(nullptr);
        b->SetSubString(TBaliza::kNombre, p.nombre);
        b->punto.De_Doubles(p.lon, 43.73);
        lista->Inserta(b, -1, false);
    }
    DString error;
    ASSERT_TRUE(datos->Anyade_Objeto(lista, error)) << error.c_str();
    TPuntoCoord centro;
    centro.De_Doubles(7.42, 43.73);
    EXPECT_TRUE(visor.Ordena_Lista_Distancia(lista, centro, 1));
    std::string orden;
    for (int i = 0; i < lista->Count(); ++i)
        orden += std::string(lista->At(i)->GetSubString(TBaliza::kNombre).c_str()) + " ";
    // The sort settings belong to the whole process; they return to their defaults so that later
    // tests do not meet the ones used here.
    for (const char* clave :
         {"Wpts_Campo_Ordenar", "Wpts_Sentido_Ordenar", "Wpts_Coords_Ordenar", "Wpts_KindPos_Ordenar"})
        Config().SetValorDefault("Balizas", clave);
    EXPECT_EQ(orden, "near middle far ");
    EXPECT_EQ(lista->Count(), 3);
    EXPECT_FALSE(visor.Ordena_Lista_Distancia(nullptr, centro, 1));
}

// ---- Sharing with the friends ----------------------------------------------------------------------------

TEST_F(TransferCommands, SharingWithFriendsSendsTheSavedFileAndTellsTheOutcome) {
    const std::string fichero = P("walk.gpx");
    TTrack* t = TrackCargado(3, fichero);
    DString error;
    // Written to disk first, because sharing hands the service a path and not the track's points.
    ASSERT_TRUE(t->GravateI(error, nullptr)) << error.c_str();
    t->TeGuarde();
    EXPECT_TRUE(Comanda(COMANDA_COMPARTIR_CON_AMIGOS, t));
    EXPECT_EQ(amigos.compartidos, std::vector<std::string>{fichero});
    ASSERT_EQ(g_transferencias.cajas.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the box's flags are 0.
    EXPECT_EQ(g_transferencias.cajas[0].rfind("0:", 0), 0u) << g_transferencias.cajas[0];
    EXPECT_NE(g_transferencias.cajas[0].find("walk.gpx"), std::string::npos) << g_transferencias.cajas[0];

    // The service's refusal is shown as an error with its text.
    amigos.error_servicio = "not connected";
    // Still true although the service refuses: the command was carried out, and the refusal
    // reaches the user through the box.
    EXPECT_TRUE(Comanda(COMANDA_COMPARTIR_CON_AMIGOS, t));
    ASSERT_EQ(g_transferencias.cajas.size(), 2u);
    EXPECT_EQ(g_transferencias.cajas[1], "16:not connected");

    // Something that is no file: the preset text, nothing shared.
    TElementoGPS nada(OBJ_SINGLETON, nullptr);
    EXPECT_TRUE(Comanda(COMANDA_COMPARTIR_CON_AMIGOS, &nada));
    // Two calls so far, the accepted one and the refused one. The element without a file never
    // reaches the service.
    EXPECT_EQ(amigos.compartidos.size(), 2u);
    ASSERT_EQ(g_transferencias.cajas.size(), 3u);
    EXPECT_EQ(g_transferencias.cajas[2], std::string("16:") + TVisor_Orvandal_Comun::kErrorCompartirAmigos);
}

// ---- Attachments -----------------------------------------------------------------------------------------

TEST_F(TransferCommands, AFilePickedInTheChooserIsAttachedAsTheNextEntry) {
    TBaliza baliza;
    TContenedorManager* manager = TContenedorManager::Muestra(&baliza, true);
    ASSERT_NE(manager, nullptr);
    const std::string foto = P("photo.jpg");
    std::ofstream(foto) << "jpeg";

    // Cancelled: nothing attached.
    EXPECT_TRUE(Comanda(COMANDA_ADJUNTAR_FICHERO, manager));
    // elegido is still empty, so the chooser answers as cancelled. The manager gets a container
    // only once there is something to attach.
    EXPECT_EQ(manager->contenedor, nullptr);

    g_transferencias.elegido = foto;
    EXPECT_TRUE(Comanda(COMANDA_ADJUNTAR_FICHERO, manager));
    ASSERT_NE(manager->contenedor, nullptr);
    ASSERT_EQ(manager->contenedor->Count(), 1);
    EXPECT_STREQ((*manager->contenedor)[0]->Nombre().c_str(), foto.c_str());
    EXPECT_TRUE(manager->Modificado());

    // A second file goes after the first; a file that is gone is refused with the reason shown.
    const std::string sonido = P("voice.wav");
    std::ofstream(sonido) << "RIFF";
    g_transferencias.elegido = sonido;
    EXPECT_TRUE(Comanda(COMANDA_ADJUNTAR_FICHERO, manager));
    ASSERT_EQ(manager->contenedor->Count(), 2);
    EXPECT_STREQ((*manager->contenedor)[1]->Nombre().c_str(), sonido.c_str());
    g_transferencias.elegido = P("gone.txt");
    // The command answers true even when the file is refused. What shows the refusal is the
    // unchanged count and the single error that names the file.
    EXPECT_TRUE(Comanda(COMANDA_ADJUNTAR_FICHERO, manager));
    EXPECT_EQ(manager->contenedor->Count(), 2);
    ASSERT_EQ(visor.errores.size(), 1u);
    EXPECT_NE(visor.errores[0].find("gone.txt"), std::string::npos) << visor.errores[0];
    // The command gave the waypoint a container; it is released here, before the local waypoint
    // goes.
    baliza.DeleteContenedor();
}

TEST_F(TransferCommands, TheAttachmentsPageListsTheObjectsAttachments) {
    TBaliza baliza;
    TContenedorManager* manager = TContenedorManager::Muestra(&baliza, false);
    ASSERT_NE(manager, nullptr);
    TContenedor contenedor(&baliza);
    // Neither file exists on disk. Adding to the container directly does not require it, unlike
    // the command that attaches a chosen file.
    contenedor.Anyade_Fichero(P("a.jpg").c_str(), nullptr, 0);
    contenedor.Anyade_Fichero(P("b.txt").c_str(), nullptr, 0);
    manager->contenedor = &contenedor;
    EXPECT_TRUE(Comanda(COMANDA_LISTA_ADJUNTOS, manager));
    TContenedorManager* general = TContenedorManager::Lista_General();
    ASSERT_EQ(g_transferencias.propiedades, std::vector<TElementoGPS*>{general});
    ASSERT_EQ(general->propio.Count(), 2);
    // The same pointers, not equal copies: the page's list and the container share the entries, so
    // only one of them may delete them.
    EXPECT_EQ(general->propio[0], contenedor[0]);
    EXPECT_EQ(general->propio[1], contenedor[1]);
    // The page borrows them: emptied before the container goes.
    general->propio.adjuntos.Vacia(false);
    // The container is a local of this test, so the manager must not keep its address.
    manager->contenedor = nullptr;
}

TEST_F(TransferCommands, AnAttachmentThatCannotBeOpenedShowsWhy) {
    TBaliza baliza;
    TContenedor contenedor(&baliza);
    TFitxCont* otro = contenedor.Anyade_Fichero(P("missing.xyz").c_str(), nullptr, 0);
    // Not played: a file of no known kind that does not exist goes to the desktop's opener, which refuses it.
    EXPECT_TRUE(Comanda(COMANDA_ABRIR_ADJUNTO_ELEMENTO, otro));
    ASSERT_EQ(visor.errores.size(), 1u);
    // Only some text is required, because the wording of the reason may differ from one system to
    // another.
    EXPECT_FALSE(visor.errores[0].empty());
}

TEST_F(TransferCommands, ARemovedAlertWaypointHasItsMediaWithdrawnAndTheFleetForgetsIt) {
    // Static so that the lambda can write to it without a capture, which would stop it from
    // converting to a plain function pointer. It lives as long as the program, hence the clear
    // before use.
    static std::vector<std::pair<std::string, int>> quitados;
    quitados.clear();
    visor.Callbacks().attachment.Set(
        static_cast<TCbAttachment>([](void*, TElementoGPS*, TStringNomFitx&, const char* texto, int modo) {
            quitados.emplace_back(texto ? texto : "", modo);
        }),
        nullptr);
    auto* lista = new TBalizas(nullptr);
    auto* b = new TBaliza(nullptr);
    b->SetSubString(TBaliza::kNombre, "fuel");
    lista->Inserta(b, -1, false);
    DString error;
    ASSERT_TRUE(datos->Anyade_Objeto(lista, error)) << error.c_str();
    // The waypoint is made both the proximity alert and the selected object, so its removal has to
    // clear both references.
    visor.SetElementoProximidad(b);
    visor.SetObjetoSeleccionado(b, -1, false);
    // From here b is used only as an address to compare, never read.
    ASSERT_TRUE(visor.Elimina_Objeto(b, nullptr, false));
    ASSERT_EQ(quitados.size(), 1u);
    // The media is withdrawn by the waypoint's name with mode -1, and only once.
    EXPECT_EQ(quitados[0], std::make_pair(std::string("fuel"), -1));
    EXPECT_EQ(visor.ElementoProximidad(), nullptr);
    EXPECT_EQ(visor.ObjetoSeleccionado(), nullptr);
    // Exactly one notice: a second would mean the fleet is told twice about the same element.
    EXPECT_EQ(std::count(Flota().olvidados.begin(), Flota().olvidados.end(), b), 1);
}

TEST_F(TransferCommands, ChangedFoldersReloadTheMapsOrForgetTheDataListings) {
    int vaciados = 0;
    datos->SetVaciaListasCarpetas([](void* n, TDatos_Orvandal*) { ++*static_cast<int*>(n); }, &vaciados);
    // The first flag stands for the map folders and the second for the data folders. Data folders
    // only empty the listings and give no command; map folders only give the reload command, so
    // the count stays at 1.
    visor.Cambios_Carpetas_Opciones(false, true);
    EXPECT_EQ(vaciados, 1);
    EXPECT_TRUE(visor.comandas.empty());
    visor.Cambios_Carpetas_Opciones(true, false);
    EXPECT_EQ(vaciados, 1);
    EXPECT_EQ(visor.comandas, std::vector<int>{COMANDA_RECARGAR_MAPAS});
    // The data set outlives this body, so it must not keep the address of the local counter.
    datos->SetVaciaListasCarpetas(nullptr, nullptr);
}

// ---- Laps, language texts --------------------------------------------------------------------------------

TEST_F(TransferCommands, LapsAreListedOnlyWhenTheTrackHasThem) {
    const int modo_antes = int(Config().TrackLegMode2);
    const float intervalo_antes = float(Config().TrackLegDistanceInterval);
    Config().TrackLegMode2 = 0;
    TTrack* t = TrackCargado(4, P("laps.gpx"));
    t->Rehace_Tramos(false);
    ASSERT_EQ(t->Num_Tramos(), 0);
    EXPECT_TRUE(Comanda(COMANDA_VUELTAS_TRACK, t));
    // With no laps the list page is not opened and the user gets a message instead, taken from the
    // texts of the current language. The command still answers true.
    EXPECT_TRUE(g_transferencias.listas.empty());
    EXPECT_EQ(visor.errores, std::vector<std::string>{IdiomaGPS().menu[1107].c_str()});

    // Laps by distance every 100 m over points 80 m apart.
    Config().TrackLegMode2 = 2;
    Config().TrackLegDistanceInterval = 100.0f;
    // Four points 80 m apart cover about 240 m, more than two intervals of 100 m, so there are
    // laps to list. The segments stay in the track, so the settings can go back at once, before an
    // ASSERT could end the test.
    t->Rehace_Tramos(false);
    Config().TrackLegMode2 = modo_antes;
    Config().TrackLegDistanceInterval = intervalo_antes;
    ASSERT_GT(t->Num_Tramos(), 0);
    visor.errores.clear();
    EXPECT_TRUE(Comanda(COMANDA_VUELTAS_TRACK, t));
    EXPECT_EQ(g_transferencias.listas, std::vector<TElementoGPS*>{t});
    EXPECT_TRUE(visor.errores.empty());
}

TEST_F(TransferCommands, ALanguageTextIsReadFromTheFileOfTheCurrentLanguage) {
    // -1 asks for the current language, so the test works in whichever one is set.
    const std::string codigo = IdiomaGPS().NomCurtIdioma2(-1);
    std::ofstream(P("help_" + codigo + ".txt")) << "Ayuda";
    TStringNomFitx fichero(P("help.txt").c_str());
    DString texto("before");
    // The code goes between the name and the extension: with a code "xx", help.txt is read from
    // help_xx.txt. The name passed in is changed to the file that was read.
    EXPECT_TRUE(TVisor_Orvandal_Comun::LeeTextoIdioma(fichero, texto));
    EXPECT_STREQ(texto.c_str(), "Ayuda");
    EXPECT_STREQ(fichero.c_str(), P("help_" + codigo + ".txt").c_str());

    // No file for the language: the text stays.
    TStringNomFitx otro(P("none.txt").c_str());
    // The text still holds what the first call read, so a caller can put a default in it
    // beforehand and keep it when no file is found.
    EXPECT_FALSE(TVisor_Orvandal_Comun::LeeTextoIdioma(otro, texto));
    EXPECT_STREQ(texto.c_str(), "Ayuda");
}

// ---- Publishing --------------------------------------------------------------------------------------------

TEST_F(TransferCommands, PublishingHandsTheElementAndTheShareTextToTheOnlineServices) {
    TTrack* t = TrackCargado(3, P("walk.gpx"));
    // Handed on as it stands: the service must get these very characters, bars and spaces
    // included.
    const char* texto = "/provider=abc /formats=gpx| /providerName=Abc@";
    EXPECT_TRUE(Comanda(780, t, texto));
    ASSERT_EQ(amigos.publicados.size(), 1u);
    EXPECT_EQ(amigos.publicados[0].first, t);
    EXPECT_EQ(amigos.publicados[0].second, texto);
    // Without the online services nothing is posted and the program log says why.
    visor.SetServicioAmigos(nullptr);
    TServicioAmigosVisor* registrado = ServicioAmigosRegistrado();
    // The viewer's own service is gone already; the one registered for the whole process is taken
    // away as well, so that none is left to find. It is kept aside and put back below for later
    // tests.
    SetServicioAmigosRegistrado(nullptr);
    {
        test_support::CapturedProgramLog log(P("log.txt"));
        EXPECT_FALSE(visor.PublicaElemento(t, texto));
        EXPECT_NE(log.Text().find("PublicaElemento: the online services are not running"), std::string::npos);
    }
    SetServicioAmigosRegistrado(registrado);
    // Still the one entry from the first call, so the failed attempt did not reach the recorder.
    EXPECT_EQ(amigos.publicados.size(), 1u);
}

} // namespace
