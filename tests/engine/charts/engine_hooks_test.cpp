// The engine's wiring list fills every hook the shipped program needs: each hook is emptied, the list is
// run as the engine library runs it at load, and each must then be filled; a second run changes nothing.
// docs/architecture.md's "Hooks" table names the same hooks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/base_settings.h"
#include "base/buffered_file.h"
#include "base/file_backends.h"
#include "base/program_language.h"
#include "geodesy/geodesy_settings.h"
#include "graphics/color_ramp.h"
#include "facade/route_planning.h"
#include "graphics/dib.h"
#include "gps/friends_service_port.h"
#include "graphics/image_url.h"
#include "graphics/raster_map_services.h"
#include "graphics/symbol_cache.h"
#include "maps/map.h"
#include "maps/map_plugins.h"
#include "model/interfaces/data_set_neighbours.h"
#include "model/elements/element_set.h"
#include "model/elements/scale_choices_hook.h"
#include "model/elements/element_types.h"
#include "model/dataset/chart_image.h"
#include "model/dataset/commands.h"
#include "model/fields/field_catalogue.h"
#include "model/dataset/folder_managers.h"
#include "model/dataset/gps_transfers.h"
#include "model/dataset/map_services.h"
#include "model/dataset/route_conversion.h"
#include "online/mail_sending.h"
#include "settings/config.h"
#include "maps/map_index.h"
#include "maps/map_set.h"
#include "test_support/engine_hooks.h"
#include "vectormaps/vector_map_fast.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint_plugins.h"
#include "waypoints/xml_gps_state.h"
#include "gps/live/real_time_links.h"
#include "online/viewer_service_hooks.h"
#include "viewer/navigation_targets.h"
#include "viewer/navsim_routing.h"
#include "viewer/replay_mobiles.h"
#include "viewer/service_commands.h"
#include "viewer/viewer.h"
#include "viewer/viewer_services.h"

namespace {

// One hook the shipped program needs: how to empty it and whether it is filled.
struct THook {
    std::string nombre;
    std::function<void()> vacia;
    // The question is put to every hook more than once in a test, so a check that has to swap a
    // hook or change a setting to get its answer puts the old one back.
    std::function<bool()> lleno;
};

// Building the table changes no hook: the functions run only when a test calls them. That lets one
// test empty everything while another merely asks whether the hooks are filled. A new hook needs
// one entry here with both functions, and its check must answer false after emptying, or the
// wiring test fails in its first half.
std::vector<THook> HooksDelPrograma() {
    std::vector<THook> hooks = {
        {"TFicheroZVK::SetZipBackend", [] { TFicheroZVK::SetZipBackend(nullptr, nullptr); },
         [] { return TFicheroZVK::ZipBackend() != nullptr; }},
        {"TDibIG::SetTextureDeleter", [] { TDibIG::SetTextureDeleter(nullptr); },
         [] { return TDibIG::TextureDeleter() != nullptr; }},
        // The settings hooks answer the settings table: a value set there is read through the hook.
        {"SetAjustesBase", [] { SetAjustesBase(nullptr); },
         [] {
             TConfig& c = Config();
             const int antes = c.num_temp;
             // AjustesBase gives a usable object even when the hook is empty, so there is no null
             // to look for. The check changes the table instead and sees whether the answer
             // follows: from 2, say, it writes 19 and expects 19 back. The offset guarantees a
             // value other than the one that stood there.
             c.num_temp = antes + 17;
             const bool ok = AjustesBase().num_temp() == antes + 17;
             // The settings table is shared by the whole program, so the old value goes back
             // before returning, whether the comparison held or not. That is why the result is
             // kept in ok first.
             c.num_temp = antes;
             return ok;
         }},
        {"SetAjustesGeodesia", [] { SetAjustesGeodesia(nullptr); },
         [] {
             TConfig& c = Config();
             const int antes = c.Precision_Display;
             // As with the base settings, the hook is recognised by its answer: a displayed
             // precision of 2 becomes 5 in the table and has to be read as 5 through the geodesy
             // settings.
             c.Precision_Display = antes + 3;
             const bool ok = AjustesGeodesia().Precision_Display() == antes + 3;
             c.Precision_Display = antes;
             return ok;
         }},
        {"TColorVariableParams::SetLectorNombreConfig", [] { TColorVariableParams::SetLectorNombreConfig(nullptr); },
         [] { return TColorVariableParams::LectorNombreConfig() != nullptr; }},
        {"CacheBMP::SetAjustes", [] { CacheBMP::SetAjustes({}); },
         [] {
             // This hook is a set of functions registered together and emptied with a default set.
             // Both functions looked at have to be there, so a half-filled registration counts as
             // not filled.
             const CacheBMP::TAjustes a = CacheBMP::AjustesRegistrados();
             return a.expandeMacros != nullptr && a.packBalizas != nullptr;
         }},
        {"SetVersionProgramaComandas", [] { SetVersionProgramaComandas(nullptr); },
         [] { return VersionProgramaComandas() != 0; }},
        {"SetNombreComandaCampos", [] { SetNombreComandaCampos(nullptr); },
         [] {
             // A command field registered without a name takes the catalogue's name of its command.
             const TEnumCampo c = RegistraCampo("hooks_test_command", "", MAG_COMANDO, 0, 115, 0);
             // The field was registered with an empty name, so the text has to come through the
             // hook. Comparing it with the command's name shows that the hook works and not only
             // that something is registered.
             DString nombre;
             Nombre_Campo(c, nombre, 0);
             return std::string(nombre.c_str()) == "DATABAR";
         }},
        {"RegistraConstructorRuta", [] { RegistraConstructorRuta(nullptr); },
         [] { return ConstructorRuta() != nullptr; }},
        {"SetFormatosIntercambio", [] { SetFormatosIntercambio({}); },
         [] {
             // The import and export formats count as filled only when the list of types, the
             // reader and the writer are all present; one missing function is enough to fail.
             const TFormatosIntercambio& f = FormatosIntercambio();
             return f.tipos != nullptr && f.lee != nullptr && f.guarda != nullptr;
         }},
        {"SetDocumentosXMLGPS", [] { SetDocumentosXMLGPS({}); },
         [] { return DocumentosXMLGPS().lee != nullptr && DocumentosXMLGPS().guarda_balizas != nullptr; }},
        {"SetContieneTipoFichero", [] { SetContieneTipoFichero(nullptr); },
         [] { return ContieneTipoFichero() != nullptr; }},
        {"SetLectorResumenTrack", [] { SetLectorResumenTrack(nullptr); },
         [] {
             // The setter returns the reader it replaces, so asking means taking the reader out
             // for a moment.
             TLectorResumenTrack lector = SetLectorResumenTrack(nullptr);
             // Without this line the check would itself empty the hook, and every later question
             // about it would answer false.
             SetLectorResumenTrack(lector);
             return lector != nullptr;
         }},
        {"SetServiciosMapasRaster", [] { SetServiciosMapasRaster(nullptr); },
         [] { return &ServiciosMapasRaster() == static_cast<TServiciosMapasRaster*>(&TListaMapasPlugIn::Inst()); }},
        {"SetLectorPlugInBalizas", [] { SetLectorPlugInBalizas(nullptr); },
         [] { return LectorPlugInBalizas() == &TListaMapasPlugIn::Inst(); }},
        {"RegistraCreadorTrabajosGPS", [] { RegistraCreadorTrabajosGPS(nullptr); },
         [] { return CreadorTrabajosGPS() != nullptr; }},
        {"TFicheroZVK_http::SetDownloader", [] { TFicheroZVK_http::SetDownloader(nullptr); },
         [] { return TFicheroZVK_http::Downloader() != nullptr; }},
        {"TFicheroZVK_http::SetRequester", [] { TFicheroZVK_http::SetRequester(nullptr); },
         [] { return TFicheroZVK_http::Requester() != nullptr; }},
        {"SetReceptorTextosTransferencia", [] { SetReceptorTextosTransferencia(nullptr); },
         [] { return ReceptorTextosTransferencia() != nullptr; }},
        {"TDibIGurl::SetDownloader", [] { TDibIGurl::SetDownloader({}); },
         [] {
             // Queueing and cancelling come as a pair, and the check asks for both.
             const TDibIGurl::TDownloader d = TDibIGurl::Downloader();
             return d.queue != nullptr && d.cancel != nullptr;
         }},
        {"TTrack::SetComandasCompartir", [] { TTrack::SetComandasCompartir(nullptr); },
         [] { return TTrack::ComandasCompartir() != nullptr; }},
        {"SetCreadorMapaVectorial", [] { SetCreadorMapaVectorial(nullptr); },
         [] {
             TMapa mapa;
             // The hook is tested through its use: a map that names a vector file is asked to
             // create its vector map. With the hook empty the answer has to be null, as the first
             // half of the wiring test demands.
             mapa.fichero_vectorial = "demo.mpvf";
             return mapa.Crea_Vectorial() != nullptr;
         }},
        // The mail sender: with no mail program on PATH a registered sender says so, an empty hook does not.
        {"RegistraEnviaMail", [] { RegistraEnviaMail(nullptr, nullptr); },
         [] {
             const char* path = std::getenv("PATH");
             // The text is copied at once because the pointer from getenv may stop being valid
             // when setenv changes the variable. A missing PATH is treated as an empty one, since
             // a std::string cannot be built from null.
             const std::string antes = path ? path : "";
             ::setenv("PATH", "", 1);
             DescargaMAPI32();
             DString error;
             // With PATH empty no mail program can be found by name, so the call is made for its
             // error text and not to send anything.
             Envia_Mail("a@b.cd", "", "", "s", "", "", error, 0);
             ::setenv("PATH", antes.c_str(), 1);
             DescargaMAPI32();
             // kErrorSinMail is the answer of the empty hook. Any other text means that a
             // registered sender took the call, even though it could not deliver.
             return std::string(error.c_str()) != kErrorSinMail;
         }},
        {"RegistraCreadorClienteAmigos", [] { RegistraCreadorClienteAmigos(nullptr); },
         [] { return CreaClienteAmigos() != nullptr; }},
        {"RegistraCreadorLectorTiempoReal", [] { RegistraCreadorLectorTiempoReal(nullptr); },
         [] { return CreadorLectorTiempoReal() != nullptr; }},
        {"SetListaValoresEscala", [] { SetListaValoresEscala(nullptr); },
         [] { return GetListaValoresEscala() != nullptr; }},
        {"SetLectorRedesMapa", [] { SetLectorRedesMapa(nullptr); }, [] { return LectorRedesMapa() != nullptr; }},
        {"SetCreadorRoutingMapas", [] { SetCreadorRoutingMapas(nullptr); },
         [] { return CreadorRoutingMapas() != nullptr; }},
        // The map services answer through a swap: the setter hands back what it replaced.
        {"SetPaisesMapas", [] { SetPaisesMapas(nullptr); },
         [] {
             // Taking the function out and putting it back on the next line leaves the hook as it
             // was; the comparison uses the copy. The two map hooks that follow are read in the
             // same way.
             const TPaisesMapas f = SetPaisesMapas(nullptr);
             SetPaisesMapas(f);
             return f != nullptr;
         }},
        {"SetDireccionesMapas", [] { SetDireccionesMapas(nullptr); },
         [] {
             const TDireccionesMapas f = SetDireccionesMapas(nullptr);
             SetDireccionesMapas(f);
             return f != nullptr;
         }},
        {"SetMarcosMapas", [] { SetMarcosMapas(nullptr); },
         [] {
             const TMarcosMapas f = SetMarcosMapas(nullptr);
             SetMarcosMapas(f);
             return f != nullptr;
         }},
        {"SetLectorCabeceraDem", [] { SetLectorCabeceraDem(nullptr); }, [] { return LectorCabeceraDem() != nullptr; }},
        {"SetCreadorPlanificadorRutas", [] { SetCreadorPlanificadorRutas(nullptr); },
         [] { return CreadorPlanificadorRutas() != nullptr; }},
        {"SetCreadorGraficoElemento", [] { SetCreadorGraficoElemento(nullptr); },
         [] { return CreadorGraficoElemento() != nullptr; }},
        {"TVisor_Orvandal_Comun::SetPasosPosicionViva", [] { TVisor_Orvandal_Comun::SetPasosPosicionViva(nullptr); },
         [] { return TVisor_Orvandal_Comun::PasosPosicionViva() != nullptr; }},
        {"SetConsultaCalculoRuta", [] { SetConsultaCalculoRuta(nullptr); },
         [] { return ConsultaCalculoRuta() != nullptr; }},
        {"SetNavegacionMoviles", [] { SetNavegacionMoviles(nullptr); }, [] { return NavegacionMoviles() != nullptr; }},
        {"SetComprobacionVoz", [] { SetComprobacionVoz(nullptr); }, [] { return ComprobacionVoz() != nullptr; }},
        {"SetEnlaceMovilesReplay", [] { SetEnlaceMovilesReplay({}); },
         [] {
             // The replay link is a set of functions too, and it is filled only when both the one
             // that adds a fix and the one for the extrapolation step are there.
             return EnlaceMovilesReplay().anyade_fix != nullptr && EnlaceMovilesReplay().paso_extrapolacion != nullptr;
         }},
        {"SetBuscaRutaCarretera", [] { SetBuscaRutaCarretera(nullptr); },
         [] { return BuscaRutaCarretera() != nullptr; }},
        {"SetActualizaRedesCarretera", [] { SetActualizaRedesCarretera(nullptr); },
         [] { return ActualizaRedesCarretera() != nullptr; }},
        {"RegistraServiciosOnline", [] { RegistraServiciosOnline(nullptr); },
         [] { return &ServiciosOnlineVisor() == &ServiciosComandasVisorOnline(); }},
    };
    // The element factory: every type code whose class the engine has.
    struct Tipo {
        const char* nombre;
        int codigo;
    };
    // Each type code becomes a hook of its own, so a failure names the very type that has no
    // creator. The functions copy the code, because t is gone after its turn of the loop while
    // they run long after this function has returned. A type added to the factory has to be added
    // to this list as well.
    for (const Tipo t : {Tipo{"OBJ_POLILINEA", OBJ_POLILINEA}, Tipo{"OBJ_BALIZA", OBJ_BALIZA},
                         Tipo{"OBJ_LISTA_BALIZAS", OBJ_LISTA_BALIZAS}, Tipo{"OBJ_FOTO", OBJ_FOTO},
                         Tipo{"OBJ_CARPETA_FOTOS", OBJ_CARPETA_FOTOS}, Tipo{"OBJ_TRACK", OBJ_TRACK},
                         Tipo{"OBJ_RUTA", OBJ_RUTA}, Tipo{"OBJ_RELIEVE", OBJ_RELIEVE}})
        hooks.push_back({std::string("RegistraCreadorElemento ") + t.nombre,
                         [c = t.codigo] { RegistraCreadorElemento(c, nullptr); },
                         [c = t.codigo] { return CreadorElemento(c) != nullptr; }});
    // Every neighbour of the data set.
    for (int i = 0; i < int(TVecinoDatos::Cuantos); ++i) {
        // Running up to Cuantos brings in a new neighbour as soon as it is listed before that last
        // entry, with no change here. The value is captured by copy for use after the loop.
        // Failures show the number, so "RegistraCreadorVecino 2" is the neighbour with value 2.
        const TVecinoDatos v = TVecinoDatos(i);
        hooks.push_back({"RegistraCreadorVecino " + std::to_string(i), [v] { RegistraCreadorVecino(v, nullptr); },
                         [v] { return CreadorVecino(v) != nullptr; }});
    }
    return hooks;
}

TEST(EngineHooks, TheWiringListFillsEveryHookTheProgramNeeds) {
    // Created before the first hook is emptied and held until the test ends. The hooks belong to
    // the whole process, and between the emptying and the wiring call below none of them is
    // filled.
    test_support::THooksMotorAlSalir restaura;
    const std::vector<THook> hooks = HooksDelPrograma();
    // All the hooks are emptied before any is checked, so no answer can lean on a hook further
    // down the table that is still filled.
    for (const THook& h : hooks)
        h.vacia();
    // This half proves that the checks can say no. A check that answered true for an empty hook
    // would make the second half pass without telling anything.
    for (const THook& h : hooks)
        EXPECT_FALSE(h.lleno()) << h.nombre << " still filled after emptying it";

    // Every hook was just seen empty, so whatever is found filled after this call was filled by
    // it.
    RegistraHooksMotor();
    for (const THook& h : hooks)
        EXPECT_TRUE(h.lleno()) << h.nombre << " is not filled by the wiring list";
}

// Nothing is emptied or registered here; the hooks are taken as they stand. A test in the same
// process that empties a hook therefore has to leave it filled again, or this one can fail after
// it.
TEST(EngineHooks, TheLibraryLoadHasAlreadyRunTheList) {
    for (const THook& h : HooksDelPrograma())
        EXPECT_TRUE(h.lleno()) << h.nombre << " is not filled when the engine library has loaded";
}

TEST(EngineHooks, RunningTheListAgainRegistersTheSameHooks) {
    // Four samples of different kinds are noted before the extra runs: an element creator, a
    // neighbour creator, a download function and a service object. The last is kept as an address
    // because its getter returns a reference.
    const TCreadorElemento track = CreadorElemento(OBJ_TRACK);
    const TCreadorVecino flota = CreadorVecino(TVecinoDatos::Flota);
    const THttpDownloadFn descarga = TFicheroZVK_http::Downloader();
    TServiciosMapasRaster* servicios = &ServiciosMapasRaster();
    // Two runs in a row also cover a list that would change something only on its second
    // repetition.
    RegistraHooksMotor();
    RegistraHooksMotor();
    // The same pointer is required, not just a filled hook: a run that put a new object or another
    // function in place would pass a null check but fail here.
    EXPECT_EQ(CreadorElemento(OBJ_TRACK), track);
    EXPECT_EQ(CreadorVecino(TVecinoDatos::Flota), flota);
    EXPECT_EQ(TFicheroZVK_http::Downloader(), descarga);
    EXPECT_EQ(&ServiciosMapasRaster(), servicios);
}

} // namespace
