// The hooks' one list: the table below (hook, declared in, filled by, what answers while nothing fills it) is
// the one docs/architecture.md shows, every setter a header declares is a hook of it or named as no hook, and
// the engine's wiring list fills every hook the table gives to an engine folder's registration: each hook is
// emptied, the list is run as the engine library runs it at load, and each must then be filled; a second run
// changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/base_settings.h"
#include "base/buffered_file.h"
#include "base/file_backends.h"
#include "base/program_language.h"
#include "geodesy/geodesy_settings.h"
#include "graphics/color_ramp.h"
#include "facade/route_planning.h"
#include "facade/upper_layers.h"
#include "graphics/dib.h"
#include "gps/friends_service_port.h"
#include "graphics/image_url.h"
#include "graphics/raster_map_services.h"
#include "graphics/symbol_cache.h"
#include "maps/map.h"
#include "maps/map_plugins.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/elements/element_set.h"
#include "model/interfaces/scale_choices_hook.h"
#include "model/interfaces/element_types.h"
#include "model/interfaces/chart_image.h"
#include "model/commands/commands.h"
#include "model/fields/field_catalogue.h"
#include "model/dataset/folder_managers.h"
#include "model/interfaces/gps_transfers.h"
#include "model/interfaces/map_services.h"
#include "model/interfaces/route_conversion.h"
#include "online/mail_sending.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "maps/map_index.h"
#include "maps/map_set.h"
#include "test_support/build_paths.h"
#include "test_support/engine_hooks.h"
#include "test_support/regex.h"
#include "test_support/temp_folder.h"
#include "vectormaps/address_index.h"
#include "vectormaps/map_road_data.h"
#include "vectormaps/vector_map_fast.h"
#include "tracks/igc_writer.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint_plugins.h"
#include "waypoints/xml_gps_state.h"
#include "gps/live/alarm_list.h"
#include "gps/live/real_time_links.h"
#include "gps/live/terrain_query.h"
#include "online/viewer_service_hooks.h"
#include "viewer/navigation_targets.h"
#include "viewer/navsim_routing.h"
#include "viewer/replay_mobiles.h"
#include "viewer/service_commands.h"
#include "viewer/viewer.h"
#include "viewer/viewer_services.h"

namespace {

// One row of the hooks table; the texts are docs/architecture.md's cells as written there.
struct TFilaHook {
    // One or more names in backquotes; NombresEntreComillas takes them out and passes over the
    // text between them. The whole cell is also the key that finds the documented row, so one
    // changed character makes this row count as missing and the documented one as unknown.
    const char* hook;
    // Header names in backquotes. SettersDeclarados gives paths such as
    // "engine/base/buffered_file.h", so a header under engine/ is written here without that folder
    // and one under app/ with it. A name without a folder takes the folder of the one before it in
    // the cell.
    const char* declarado_en;
    // The wording counts: a cell that holds "_hooks.cpp", does not begin with "app/" and does not
    // speak of the program's wiring list puts the row's setters in the engine's list, and each of
    // those needs an entry in HooksDelPrograma.
    const char* llenado_por;
    // Checked word for word against the documentation's fourth cell.
    const char* sin_llenar;
};

// clang-format off
const TFilaHook kTablaHooks[] = {
    {"`TFicheroZVK::SetZipBackend`",
     "`base/buffered_file.h`",
     "base (`base_hooks.cpp`)",
     "archive members (`a.zip!/m`) fail to open"},
    {"`TDibIG::SetTextureDeleter`",
     "`graphics/dib.h`",
     "graphics (`graphics_hooks.cpp`)",
     "a dropped bitmap's OpenGL texture stays allocated until the context ends"},
    {"`SetAjustesBase`",
     "`base/base_settings.h`",
     "settings (`settings_hooks.cpp`)",
     "built-in defaults held in memory, never saved"},
    {"`SetAjustesGeodesia`",
     "`geodesy/geodesy_settings.h`",
     "settings (`settings_hooks.cpp`)",
     "built-in defaults held in memory, never saved"},
    {"`CacheBMP::SetAjustes`",
     "`graphics/symbol_cache.h`",
     "settings (`settings_hooks.cpp`)",
     "no folder macro is expanded; the waypoint pack is \"orvandal.zip\""},
    {"`TColorVariableParams::SetLectorNombreConfig`",
     "`graphics/color_ramp.h`",
     "settings (`settings_hooks.cpp`)",
     "the hypsometric ramp's file is \"default.hipcolrs\" in the data root"},
    {"`RegistraCreadorElemento`",
     "`model/interfaces/element_makers.h`",
     "model, waypoints, tracks, maps (`*_hooks.cpp`)",
     "the data set makes no element of that type code (null; opening such a file fails with its error)"},
    {"`RegistraCreadorVecino`",
     "`model/interfaces/element_makers.h`",
     "waypoints, tracks, maps, gps (`*_hooks.cpp`)",
     "the data set holds the bases, which truthfully hold nothing (no maps, no mobiles, no photos)"},
    {"`RegistraConstructorRuta`",
     "`model/interfaces/route_conversion.h`",
     "tracks (`tracks_hooks.cpp`)",
     "a route made from an element copies its points"},
    {"`SetFormatosIntercambio`",
     "`model/elements/element_set.h`",
     "tracks (`tracks_hooks.cpp`)",
     "element sets read and write nothing and say so"},
    {"`SetContieneTipoFichero`",
     "`model/dataset/folder_managers.h`",
     "tracks (`tracks_hooks.cpp`)",
     "GPX and KML files are searched as text for the element's tag; KMZ files hold nothing"},
    {"`SetLectorResumenTrack`",
     "`model/dataset/folder_managers.h`",
     "tracks (`tracks_hooks.cpp`)",
     "folder listings show no track summaries"},
    {"`SetDocumentosXMLGPS`",
     "`waypoints/xml_gps_state.h`",
     "tracks (`tracks_hooks.cpp`)",
     "waypoint files in GPX or KML fail with an error"},
    {"`SetServiciosMapasRaster`",
     "`graphics/raster_map_services.h`",
     "maps (`maps_hooks.cpp`)",
     "every service fails with its text (`kSinPlugIns`, `kSinMapasRaster`, ...)"},
    {"`RegistraCreadorMapaVectorial`",
     "`maps/map.h`",
     "vectormaps (`vectormaps_hooks.cpp`)",
     "no vector map file opens: \"Format not supported: \" and the file's name"},
    {"`SetLectorRedesMapa`",
     "`vectormaps/vector_map_fast.h`",
     "engine/routing (`routing_hooks.cpp`)",
     "a vector map's road-network block is passed over by its size and the map has no usable network"},
    {"`SetLectorPlugInBalizas`",
     "`waypoints/waypoint_plugins.h`",
     "maps (`maps_hooks.cpp`)",
     "no waypoint file belongs to a format plug-in"},
    {"`RegistraCreadorTrabajosGPS`",
     "`model/interfaces/gps_transfers.h`",
     "gps (`gps_hooks.cpp`)",
     "each transfer tells the user `kErrorSinTrabajosGPS`"},
    {"`TFicheroZVK_http::SetDownloader`",
     "`base/file_backends.h`",
     "online (`online_hooks.cpp`)",
     "`http://` files fail to open with an error"},
    {"`TFicheroZVK_http::SetRequester`",
     "`base/file_backends.h`",
     "online (`online_hooks.cpp`)",
     "an HTTP request (the viewer's requests, live tracking, a map plug-in's download) fails with its error, e.g. \"No HTTP client\""},
    {"`SetReceptorTextosTransferencia`",
     "`base/program_language.h`",
     "online (`online_hooks.cpp`)",
     "transfer progress texts stay in English"},
    {"`TDibIGurl::SetDownloader`",
     "`graphics/image_url.h`",
     "online (`online_hooks.cpp`)",
     "a picture by address fails at once with `kSinDescargador`"},
    {"`TTrack::SetComandasCompartir`",
     "`tracks/tracks.h`",
     "online (`online_hooks.cpp`)",
     "track menus offer no share commands"},
    {"`SetEtapasCapasSuperiores`",
     "`facade/upper_layers.h`",
     "online (`online_hooks.cpp`, `engine_stages_online.cpp`)",
     "each start-up and end stage above the facade logs \"<stage>: not registered\" and the engine starts without downloads or online requests"},
    {"`SetServiciosFachada`",
     "`model/interfaces/shell_services.h`",
     "engine/facade (the engine interface, while it lives)",
     "slow processes run at once; questions go to the system message box; file requests tell the user `kErrorSinSelectorFicheros`"},
    {"`SetCallbackProcesosLentos`",
     "`facade/slow_processes.h`",
     "app/application (`sarvik_app.cpp`: the program's progress window and messages)",
     "a slow process runs at once on the calling thread with no progress window, and its failure is not shown"},
    {"`SetNombreComandaCampos`",
     "`model/fields/field_catalogue.h`",
     "model (`model_hooks.cpp`, from the command catalogue)",
     "command fields registered without a name have none"},
    {"`SetVersionProgramaComandas`",
     "`model/commands/commands.h`",
     "engine/facade (`facade_hooks.cpp`)",
     "command files are stamped version 0 and no newer default is merged"},
    {"`SetVersionIGC`",
     "`tracks/igc_writer.h`",
     "engine/facade (`facade_hooks.cpp`)",
     "IGC logs carry an empty program version"},
    {"`TRegistra::SetProgramLog`, `Warning_Orvandal_SetReceiver`",
     "`base/program_log.h`",
     "engine/facade (the engine interface's start-up, until its end)",
     "the first log made is the program log; warnings are only logged"},
    {"`TFicheroZVK::SetArchivoMultiple`",
     "`base/buffered_file.h`",
     "the pack reader while it lives (`base/pack_file.h`), made by engine/facade",
     "plain files are not looked up in packs"},
    {"`SetServiciosOpciones`",
     "`model/interfaces/option_services.h`",
     "the device viewer while it lives (`viewer/options_pages.h`)",
     "option pages change the settings table; each action the viewer would take (a GPS restart, a restart notice, a command, a viewer option) writes \"no viewer acts on the option pages\" to the program log"},
    {"`SetVisorRaiz`",
     "`model/elements/element_root.h`",
     "engine/viewer (the device viewer, while it lives)",
     "nothing is parked for late deletion, no notice is posted, no centre or bearing"},
    {"`SetNombresProtocolos`",
     "`settings/com_ports.h`",
     "gps (`gps_hooks.cpp`)",
     "a short table of the protocols every build has"},
    {"`SetNavegacionMoviles`",
     "`viewer/navigation_targets.h`",
     "gps (`gps_hooks.cpp`)",
     "the navigation commands that step, go to a mobile or a friend, set home at the position or recalculate tell the user \"The navigation of the mobiles is not available\"; a switch of the track log leaves the mobile's live track and logs that text"},
    {"`SetEnlaceMovilesReplay`",
     "`viewer/replay_mobiles.h`",
     "gps (`gps_hooks.cpp`)",
     "a command that starts a replay tells the user \"Replaying is not available: no GPS input moves the mobiles\" and starts none"},
    {"`SetBuscaRutaCarretera`",
     "`viewer/navsim_routing.h`",
     "gps (`gps_hooks.cpp`: the road search over the current viewer's maps)",
     "a route between two places and a route simulation fail with \"No road routing is available\""},
    {"`SetActualizaRedesCarretera`",
     "`viewer/navsim_routing.h`",
     "gps (`gps_hooks.cpp`)",
     "a recalculation after the options changed goes on over the road networks collected before and logs \"no road routing is registered to collect the road networks again\""},
    {"`SetServiciosOnline`",
     "`viewer/service_commands.h`",
     "online (`online_hooks.cpp`)",
     "each online command tells the user `kErrorSinServicio`"},
    {"`TVisor_Orvandal_Comun::SetLoginCuentaWeb`",
     "`viewer/viewer_services.h`",
     "online (`online_hooks.cpp`)",
     "the web account's login fails with `kErrorSinCuentaWeb`"},
    {"`SetTextosProyecciones`, `SetTextosUnidades`",
     "`geodesy/projection.h`, `geodesy/units.h`",
     "engine/facade (the engine interface's language load)",
     "built-in English texts"},
    {"`TFicheroZVK::SetErrMsgs`, `TFitxUtils::Pon_Textos`, `Pon_Textos_Error_XML`",
     "`base/buffered_file.h`, `file_utils.h`, `xml.h`",
     "the language load (`base/program_language.cpp`)",
     "English file error texts, progress words and XML reading errors"},
    {"`RegistraCatalogoProyecciones`, `RegistraProyeccionesPuntoE`",
     "`geodesy/projection.h`, `geodesy/point.h`",
     "the projection list's `Carga` (`geodesy/projection_list.h`)",
     "the factories use the projection classes built in"},
    {"`orvan_platform::SetMessageBoxHandler`",
     "`platform/system_services.h`",
     "app/platform (`RegistraHooksPlataforma`: SDL's message box), from the program's wiring list",
     "without a display, and when nothing fills it, the caption and text go to the program log (standard error without one) after `kMensajeNoMostrado`"},
    {"`orvan_platform::SetPlaySoundHandler`",
     "`platform/system_services.h`",
     "app/platform (`InstallSoundOutput`, run by `main()`)",
     "`PlaySoundFile` answers false"},
    {"`orvan_platform::SetWaveOutCalls`",
     "`platform/system_services.h`",
     "app/platform (`InstallSoundOutput`, SDL's audio)",
     "each wave-out call answers false"},
    {"`orvan_platform::SetPowerStatusReaders`",
     "`platform/system_services.h`",
     "tests only (the default is this platform's own)",
     "read from `/sys/class/power_supply`"},
    {"`SetClipboardHandlers`",
     "`base/string_format.h`",
     "app/platform (`ui_services.cpp`)",
     "a clipboard private to the process"},
    {"`TRelojTierra::SetCallbackRelojTierra`",
     "`base/busy_indicator.h`",
     "app/uiengine (`core/engine.cpp`)",
     "the system's busy cursor"},
    {"`TBasePostExecute::SetCallbackPostBeatTimer`",
     "`base/deferred_calls.h`",
     "app/uiengine (`core/engine.cpp`)",
     "deferred calls run only when `BeatTimer` is called"},
    {"`IDC::SetFontFunctionCallbacks`",
     "`graphics/idc.h`",
     "app/uiengine (`core/map_text_renderer.cpp`)",
     "the drawing context's own FreeType text"},
    {"`SetElegirFichero`",
     "`model/dataset/file_types_table.h`",
     "engine/facade (`engine_callbacks.cpp`, `SetCallbackFileOpen_Bridge`: the program's file dialog through the facade)",
     "file requests tell the user `kErrorSinSelectorFicheros`"},
    {"`SetEnviaMail`",
     "`model/interfaces/gps_transfers.h`",
     "online (`online_hooks.cpp`: the desktop's mail program, `online/mail_sending.h`)",
     "a mail fails with `kErrorSinMail`, shown to the user"},
    {"`SetAbreDireccion`",
     "`online/track_upload.h`",
     "app/platform (`RegistraHooksPlataforma`: `xdg-open`, web addresses only), from the program's wiring list, when `xdg-open` is installed",
     "the user is told `kErrorSinNavegador` with the address"},
    {"`TPDAUIEngineElement::SetElementFactory`",
     "`app/uiengine/element_base/element.h`",
     "app/uiengine (`RegistraHooksUiEngine`, `core/element_factory.h`), from the program's wiring list",
     "clones are not made"},
    {"`RegistraCreadorElementoUI`",
     "`app/uiengine/core/element_factory.h`",
     "app/elements (`RegisterElementMakers`), from the program's wiring list",
     "a tag without a maker makes no element; a page naming it lacks that element"},
    {"`RegistraCreadorUserControl`, `RegistraCreadorPaginaRaiz`, `RegistraCreadorRejillaPropiedades`",
     "`app/application/user_control_factory.h`, `sarvik_app.h`, `page_properties.h`",
     "app/navpages (`RegisterNavPages`), from the program's wiring list",
     "a registered name without a maker loads as a plain user control (its fragment only); without the root page's maker the program shows no map page"},
    {"`RegistraCreadorPagina`",
     "`app/application/page_makers.h`",
     "app/pages (`RegisterDialogPages`), from the program's wiring list; the application object's own pages (`RegistraPaginasAplicacion`) when it is made",
     "the page opens as a placeholder that records what it was asked for and closes on \"ok\" or \"cancel\""},
    {"`RegistraCreadorGraficoElemento`",
     "`model/interfaces/chart_image.h`",
     "charts (`charts_hooks.cpp`)",
     "the track upload draws its least profile chart; other callers fail with `kSinGraficos`"},
    {"`RegistraCreadorClienteAmigos`",
     "`gps/friends_service_port.h`",
     "online (`online_hooks.cpp`)",
     "the friends position source has no client and reports `kErrorSinClienteAmigos`"},
    {"`TVisor_Orvandal_Comun::SetLectorTiempo`, `SetConsultaDescargaRemota`, `SetFijaCanalBroadcast`",
     "`viewer/viewer_services.h`",
     "online (`online_hooks.cpp`: `RegistraServiciosOnlineVisor`, `online/weather_answer.h`)",
     "a weather answer is never read; nothing counts as a remote download in progress; a broadcast channel is only logged as not set"},
    {"`SetServicioAmigosRegistrado`",
     "`viewer/viewer_services.h`",
     "online (`engine_stages_online.cpp`: the friends service the start-up stage makes, `online/friends_commands.h`)",
     "the friends commands and the friends' data tree tell the user \"The friends service is not running\"; the engine's timer beat and the pages' answers do nothing"},
    {"`RegistraCreadorLectorTiempoReal`",
     "`gps/live/real_time_links.h`",
     "gps (`gps_hooks.cpp`: the real-time reader thread, `gps/real_time_thread.h`)",
     "a position source starts no reader and the fleet gets no fixes"},
    {"`RegistraCreadoresMoviles`",
     "`gps/live/real_time_links.h`",
     "gps (`gps_hooks.cpp`: friend and replay mobiles)",
     "the fleet makes plain mobiles for friends and replays"},
    {"`TVisor_Orvandal_Comun::SetPasosPosicionViva`",
     "`viewer/viewer_services.h`",
     "gps (`gps_hooks.cpp`: `TRoutingVivo`, `gps/live/live_routing.h`, the proximity alerts and routing update of the live position)",
     "a processed fix runs none of those steps; the follow and the paced repaint go on; navigation to a place goes straight to it (no road route)"},
    {"`SetConsultaCalculoRuta`",
     "`viewer/viewer_services.h`",
     "gps (`gps_hooks.cpp`: `TRoutingVivo::Calculando`, whether the routing thread has a road route calculation asked for or running, and its percentage)",
     "no calculation counts as running: the device viewer's field 2206 shows only the start-up's progress"},
    {"`SetComprobacionVoz`",
     "`viewer/viewer_services.h`",
     "routing (`routing_hooks.cpp`: `Comprueba_Voz_Actual`, the voice pack check)",
     "no voice pack is installed at start-up or after a language change, and no instruction is spoken"},
    {"`SetRecogeRedes`, `SetNodosRedCarreteras` (`TDatosCarreteras`)",
     "`vectormaps/address_index.h`, `vectormaps/map_road_data.h`",
     "engine/routing (`network_hooks.cpp`, from the engine's wiring list)",
     "crossing searches find none (count 0); house numbers are placed by the road line inside the municipality's rectangle"},
    {"`SetListaValoresEscala`",
     "`model/interfaces/scale_choices_hook.h`",
     "engine/gps (`gps_hooks.cpp`, `gps/live/scale_choices.h`)",
     "a map-scale field offers no list of values"},
    {"`RegistraCreadorReglasMezcla`",
     "`maps/map_set.h`",
     "vectormaps (`vectormaps_hooks.cpp`: `TReglasMezclaMapas`)",
     "the set of loaded maps applies no combination rules: every map draws all its layers"},
    {"`SetPaisesMapas`",
     "`model/interfaces/map_services.h`",
     "maps (`maps_hooks.cpp`: `TCjtoCharts::Lista_Paises`)",
     "the country chooser lists no country and the setting \"DefaultCountry\" is cleared"},
    {"`SetDireccionesMapas`",
     "`model/interfaces/map_services.h`",
     "vectormaps (`vectormaps_hooks.cpp`)",
     "no address data is offered and the keyboard is the built-in one"},
    {"`SetMarcosMapas`",
     "`model/interfaces/map_services.h`",
     "maps (`maps_hooks.cpp`)",
     "a tap never picks an indexed map by its outline"},
    {"`SetPintaMarcosMapas`",
     "`model/interfaces/map_services.h`",
     "maps (`maps_hooks.cpp`)",
     "the map index's outlines are not painted"},
    {"`SetLectorCabeceraDem`",
     "`maps/map_index.h`",
     "maps (`maps_hooks.cpp`: `LeeCabeceraDemIndice`, the elevation model's header)",
     "scanned elevation files are indexed by file name alone, without their header"},
    {"`SetAtributoRedMapa`",
     "`vectormaps/vector_map_fast.h`",
     "engine/routing (`network_hooks.cpp`: the road level of the network's edge)",
     "the road network's data at a point is not known (`DatosRedEnPunto` answers false)"},
    {"`RegistraCreadorRoutingMapas`",
     "`maps/map_set.h`",
     "engine/routing (`routing_hooks.cpp`: `TRouterMapas`)",
     "the set of loaded maps has no router: road searches over it fail with `textos_ruta::kSinRouter`"},
    {"`TVisor_Orvandal_Comun::SetAmigosNotificacion`",
     "`viewer/viewer_services.h`",
     "online (`engine_stages_online.cpp`: `TNotificacionesAmigos` over the friends service, `online/friends_notifications.h`)",
     "a friend notification (command 3221, the push text at start) tells the user \"A friend's notification cannot be shown: the friends service is not running\""},
    {"`RegistraCreadorPlanificadorRutas`",
     "`facade/route_planning.h`",
     "gps (`gps_hooks.cpp`: `TPlanificadorRutasMapas`, `gps/live/route_planner.h`)",
     "itinerary legs keep their straight distances with no times; planned and simulated routes are straight lines"},
    {"`SetConsultaTerreno`",
     "`gps/live/terrain_query.h`",
     "gps (`gps_hooks.cpp`: `ConsultaTerrenoMapas`, `gps/live/terrain_query_maps.h`, the depth range of the chart maps a map plug-in serves)",
     "the live terrain fields 385 to 387 show no data"},
    {"`SetListaAlarmasFlota`",
     "`gps/live/alarm_list.h`",
     "engine/startup (`engine_hooks.cpp`: the engine interface's `Alarmas`, `facade/engine_interface.h`)",
     "the fleet and its mobiles check no field alarm and find none; the program log says `kSinListaAlarmas` once"},
};
// clang-format on

// Setters the tests replace; no hook (docs/architecture.md's list after the table).
// clang-format off
const char* const kAjustesDePrueba[] = {
    "SetRelojListados", "SetFicheroIdentidadMaquina", "TFotoMark::SetBuscaFlecha", "SetSerialDeviceFolder",
    "SetSerialClassFolder", "SetStorageCardSource", "SetBaseUrlOrvanWeb", "SetEsquemaUrlOrvanWeb",
    "SetCarpetaProveedoresTrack", "Warning_Orvandal_SetClock", "SetRegistroTextoFichero", "SetVolumenesPrueba",
    "SetLimitesDesenzipa", "SetSecretStore", "SetProveedor", "SetCallback_DebugTimeEx", "SetMemoriaLibreCacheRaster", "SetCallbackCacheRaster",
    "SetEstadoVisorCacheRaster", "SetIntervaloAviso", "SetRelojLectura", "SetRelojPintado", "SetProgresoMovil",
    "SetPitidoSistema", "SetTextoPuertoVirtual", "SetHttpForcedError", "TClienteHttp::SetForcedOpenError",
    "SetClavePayloadWeb", "SetValoresFijos", "SetEsperaCancel", "SetAbreNavegador", "SetMapiBackend",
    "SetServidoresNube", "SetConsumidorNube", "SetServiciosVisorRemoto", "SetReloj", "SetRelojInforme",
    "SetRelojCanales", "SetPausaEspera", "SetLectorMemoria", "SetLectorModelo", "SetAjusteHandshake",
    "SetTextosPosicion", "SetEndFileOpen", "SetServiciosAdjuntos", "SetServiciosArbol", "SetServiciosAvisos",
    "SetServiciosBusqueda", "SetServiciosChat", "SetServiciosControlesMapa", "SetServiciosDialogos",
    "SetServiciosElegirLugar", "SetServiciosFavoritos", "SetServiciosMapaElemento", "SetServiciosMenus",
    "SetServiciosPlanificacion",
};
// clang-format on

// Functions named like setters that are no hooks: the system's own operations and settings, per-object wiring
// (set by whoever makes the object) and the registration functions that fill hooks (besides RegistraHooks...).
// clang-format off
const char* const kNoSonHooks[] = {
    // The system's own operations.
    "SetSystemTimeUtc", "SetSystemTimeLocal", "SetTimeZoneInfo", "SetReadOnly", "SetThreadPriority",
    "SetCurrentThreadPriority", "SetScreenBitsPerPixel", "SetLastError", "SetCursorSistema", "SetBkColor",
    "SetBkMode", "SetTextAlign", "SetTextColor", "SetVolumen", "SetMute", "SetVolumenSistema",
    "SetProgramDefaultCodepage", "SetTempPath", "SetTempHashFile", "SetUltimaCarpeta", "SetUiWindowPopupStyle",
    "SetUiWindowFullScreen", "SetUiWindowTopmost", "SetUiWindowTitle", "SetOrientation", "SetSoundVolume",
    "SetTableAttribute", "SetCurrent", "SetDefaultFaceName", "SetDefaultScreenScale", "SetUsarTexturas24", "SetDIB",
    "SetNomDefault", "SetPath_Personalized", "SetSubString_Texto", "SetTiempoEntrada",
    "SetProgressTexts", "SetLimites", "SetTrustedAuthorities", "SetHttpTrustedAuthorities", "SetRegistroNMEA",
    "Pon_Campo", "Pon_Contador_Nombres_Auto", "RegistraCampo", "Registra_Campo_Exif", "RegistraComun",
    "RegistraMemoriaLibreDebug",
    // Per-object wiring.
    "SetVisorAvisos", "RegistraServicios", "RegistraEmisorPosicionPropia", "RegistraLectorLugar",
    // Registration functions of the wiring lists.
    "RegisterElementMakers", "RegisterNavPages", "RegisterDialogPages", "RegistraEtapasOnline",
    "RegistraServiciosComandasVisor", "RegistraServiciosOnlineVisor", "RegistraMailMAPI", "RegistraEditoresDatos",
    "RegistraPaginasAplicacion", "RegistraPaginaEstadoUI", "RegistraPaginaTransparencia", "RegistraPaginasDatos",
    "RegistraPaginasDispositivo", "RegistraPaginasEditores", "RegistraPaginasEnLinea", "RegistraPaginasEstado",
    "RegistraPaginasFavoritos", "RegistraPaginasLugar", "RegistraPaginasMapa", "RegistraPaginasPlanificacion",
    "SetCallbackFileOpen_Bridge",
};
// clang-format on

// The names in backquotes of a text ("`TFicheroZVK::SetZipBackend`, `Warning_Orvandal_SetReceiver`").
std::vector<std::string> NombresEntreComillas(const std::string& texto) {
    std::vector<std::string> nombres;
    // Each turn starts on an opening backquote. In a text of A and B, each in backquotes with a
    // comma and a space between, the first pair is at 0 and 2, so the search goes on from 3 and
    // finds the next opening at 5.
    for (size_t i = texto.find('`'); i != std::string::npos; i = texto.find('`', i + 1)) {
        const size_t fin = texto.find('`', i + 1);
        // A backquote without a partner ends the search and the text after it is not returned.
        if (fin == std::string::npos) break;
        nombres.push_back(texto.substr(i + 1, fin - i - 1));
        // Moves to the closing backquote; left on the opening one, the loop would take the closing
        // one as the start of a name and return the text between two names.
        i = fin;
    }
    return nombres;
}

// Whether a name (without its class) has a setter's verb.
bool EsSetter(const std::string& n) {
    // A test of the beginning alone: Warning_Orvandal_SetReceiver answers false although it
    // contains Set, and so do class names in backquotes such as TDatosCarreteras. A name shorter
    // than a prefix compares as different. Registra covers the names in Registra_ as well.
    return n.compare(0, 3, "Set") == 0 || n.compare(0, 8, "Registra") == 0 || n.compare(0, 8, "Register") == 0 ||
           n.compare(0, 4, "Pon_") == 0;
}

// A name without its class ("TFicheroZVK::SetZipBackend" -> "SetZipBackend").
std::string SinClase(const std::string& nombre) {
    // The last pair of colons counts, so a namespace falls away like a class:
    // orvan_platform::SetPlaySoundHandler gives SetPlaySoundHandler. Two names that differ by
    // class alone become the same, as the two SetDownloader hooks do.
    const size_t p = nombre.rfind("::");
    return p == std::string::npos ? nombre : nombre.substr(p + 2);
}

std::string Documentacion() {
    const std::string texto = test_support::Slurp(std::string(ORVAN_SOURCE_DIR) + "/docs/architecture.md");
    // EXPECT and not ASSERT, since the fatal form cannot be used in a function that returns a
    // value; an unreadable file gives an empty text and the callers then fail on what they look
    // for in it.
    EXPECT_FALSE(texto.empty()) << "docs/architecture.md";
    return texto;
}

// The rows of the documentation's hooks table, each its four cells.
std::vector<std::vector<std::string>> FilasDocumentadas(const std::string& doc) {
    std::vector<std::vector<std::string>> filas;
    // The heading is found by its exact text. If it is reworded the result is empty, and
    // TheHooksTableIsTheDocumentedOne then reports each row of kTablaHooks as missing.
    const size_t inicio = doc.find("| hook | declared in | filled by | when nothing fills it |");
    if (inicio == std::string::npos) return filas;
    std::istringstream lineas(doc.substr(inicio));
    std::string l;
    std::getline(lineas, l); // the header
    std::getline(lineas, l); // the rule under it
    // The table ends at the first line that does not begin with a bar and a space, such as a blank
    // line after it. The length test keeps the subtraction below from wrapping round.
    while (std::getline(lineas, l) && l.size() > 4 && l.compare(0, 2, "| ") == 0) {
        std::vector<std::string> celdas;
        // Takes off the two characters at each end: "| a | b |" has nine, and five of them from
        // position 2 leave "a | b".
        const std::string cuerpo = l.substr(2, l.size() - 4);
        size_t desde = 0;
        // The step of the loop searches from desde, which the body has just moved past the three
        // characters of the separator. For "a | b" the separator is at 1, the first cell is "a"
        // and desde becomes 4. A cell that itself held a bar between spaces would be cut in two
        // and caught by the check for four cells.
        for (size_t p = cuerpo.find(" | "); p != std::string::npos; p = cuerpo.find(" | ", desde)) {
            celdas.push_back(cuerpo.substr(desde, p - desde));
            desde = p + 3;
        }
        // No separator follows the last cell, so it is added after the loop; this also means that
        // a row has at least one cell, which the use of celdas[0] in the failure texts relies on.
        celdas.push_back(cuerpo.substr(desde));
        filas.push_back(celdas);
    }
    return filas;
}

// Every setter a header under engine/ or app/ declares as a free function or a static member, with the
// headers that declare it (relative to the source folder).
std::map<std::string, std::set<std::string>> SettersDeclarados() {
    std::map<std::string, std::set<std::string>> declarados;
    // Group 1 is the name. It needs a blank, a star or an ampersand in front, so a call at the
    // start of a line such as SetX(f) does not match, nor does the SetClock within
    // Warning_Orvandal_SetClock. A capital has to follow the verb, which leaves out words like
    // Settings.
    const test_support::Regex declaracion(
        R"(^(?:static\s+|inline\s+|extern\s+)?[\w:<>,*& ]*?[\s*&]((?:Set|Registra_?|Register|Pon_)[A-Z]\w*)\s*\()");
    for (const char* carpeta : {"engine", "app"}) {
        for (const auto& e :
             std::filesystem::recursive_directory_iterator(std::filesystem::path(ORVAN_SOURCE_DIR) / carpeta)) {
            // Headers alone are read, so a setter that exists just in a source file need not be
            // named in any list.
            if (!e.is_regular_file() || e.path().extension() != ".h") continue;
            // Paths are kept relative to the source folder, such as "engine/tracks/tracks.h",
            // because the table's header cells are compared with them as text.
            const std::string f = e.path().lexically_relative(ORVAN_SOURCE_DIR).string();
            std::istringstream lineas(test_support::Slurp(e.path()));
            for (std::string l; std::getline(lineas, l);) {
                // Indentation stands for scope: a declaration at column 0 is taken as a free
                // function, an indented one as a class member, which has to be static to count.
                // The layout of the headers therefore matters to this test.
                const size_t sangria = l.find_first_not_of(' ');
                if (sangria == std::string::npos) continue;
                const std::string d = l.substr(sangria);
                // Members of a class are per-object unless static; a line that is a comment, a call or an
                // assignment declares nothing.
                if (sangria > 0 && d.compare(0, 7, "static ") != 0) continue;
                // The cast matters because isalpha is not defined for a negative char, which a
                // byte of a UTF-8 text can be. d is not empty here, since sangria is the position
                // of a character.
                if (!(std::isalpha(static_cast<unsigned char>(d[0])) || d[0] == '_')) continue;
                // Just the part before the first parenthesis is looked at, so a default argument
                // does no harm: "void SetX(T f = nullptr)" is kept, while "old = SetX(f)" is
                // dropped. "return SetX(f)" has to be dropped by its word, because the pattern
                // would take return as a type.
                const std::string cabeza = d.substr(0, d.find('('));
                if (cabeza.find("return") != std::string::npos || cabeza.find('=') != std::string::npos) continue;
                test_support::RegexMatch m;
                // A setter declared in several headers gathers all of them under its one name.
                if (test_support::RegexFinds(d, m, declaracion)) declarados[m[1].str()].insert(f);
            }
        }
    }
    return declarados;
}

// One hook the shipped program needs: how to empty it and whether it is filled.
struct THook {
    // The first word is the hook's name as the table writes it, with or without its class. What
    // follows a space tells apart several entries of one hook, as in "RegistraCreadorElemento
    // OBJ_TRACK", and is cut off when the names are compared with the table.
    std::string nombre;
    // Leaves the hook as if nothing had registered in it, by handing its setter null or an empty
    // structure.
    std::function<void()> vacia;
    // Has to tell the empty state from the filled one, as the tests ask it about both. Some checks
    // ask a getter; others work through what the hook does, or swap it out and back in, and put
    // back the value they changed.
    std::function<bool()> lleno;
};

// Builds the list anew at each call; the entries hold functions and no state, so nothing passes
// from one test to the next through it. A hook added to the engine's wiring list needs an entry
// here, or EveryHookOfTheEnginesListIsChecked fails.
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
             // The built-in defaults might hold the same number as the settings table, so equality
             // as it stands would prove nothing. Moving the table's value by 17 and seeing the
             // hook's answer move with it shows where the answer comes from: 5 would have to
             // become 22 on both sides.
             c.num_temp = antes + 17;
             const bool ok = AjustesBase().num_temp() == antes + 17;
             // The shared settings table is put back before returning, whatever the result, since
             // later checks and tests read it.
             c.num_temp = antes;
             return ok;
         }},
        {"SetAjustesGeodesia", [] { SetAjustesGeodesia(nullptr); },
         [] {
             TConfig& c = Config();
             const int antes = c.Precision_Display;
             // The same proof for the geodesy settings, through another setting: the answer has to
             // follow the table by 3.
             c.Precision_Display = antes + 3;
             const bool ok = AjustesGeodesia().Precision_Display() == antes + 3;
             c.Precision_Display = antes;
             return ok;
         }},
        {"TColorVariableParams::SetLectorNombreConfig", [] { TColorVariableParams::SetLectorNombreConfig(nullptr); },
         [] { return TColorVariableParams::LectorNombreConfig() != nullptr; }},
        {"CacheBMP::SetAjustes", [] { CacheBMP::SetAjustes({}); },
         [] {
             const CacheBMP::TAjustes a = CacheBMP::AjustesRegistrados();
             // Both functions have to be present for the hook to count as filled.
             return a.expandeMacros != nullptr && a.packBalizas != nullptr;
         }},
        {"SetVersionProgramaComandas", [] { SetVersionProgramaComandas(nullptr); },
         [] { return VersionProgramaComandas() != 0; }},
        {"SetNombreComandaCampos", [] { SetNombreComandaCampos(nullptr); },
         [] {
             // A command field registered without a name takes the catalogue's name of its command.
             const TEnumCampo c = RegistraCampo("hooks_test_command", "", MAG_COMANDO, 0, 115, 0);
             DString nombre;
             // The field was registered with an empty name, so the text comes from the command
             // catalogue through the hook; with the hook emptied the comparison with DATABAR
             // fails.
             Nombre_Campo(c, nombre, 0);
             return std::string(nombre.c_str()) == "DATABAR";
         }},
        {"RegistraConstructorRuta", [] { RegistraConstructorRuta(nullptr); },
         [] { return ConstructorRuta() != nullptr; }},
        {"SetFormatosIntercambio", [] { SetFormatosIntercambio({}); },
         [] {
             const TFormatosIntercambio& f = FormatosIntercambio();
             // A structure filled in part counts as empty, so a registration that leaves tipos,
             // lee or guarda null makes the test fail.
             return f.tipos != nullptr && f.lee != nullptr && f.guarda != nullptr;
         }},
        {"SetDocumentosXMLGPS", [] { SetDocumentosXMLGPS({}); },
         [] { return DocumentosXMLGPS().lee != nullptr && DocumentosXMLGPS().guarda_balizas != nullptr; }},
        {"SetContieneTipoFichero", [] { SetContieneTipoFichero(nullptr); },
         [] { return ContieneTipoFichero() != nullptr; }},
        {"SetLectorResumenTrack", [] { SetLectorResumenTrack(nullptr); },
         [] {
             // The setter returns what it replaced, so the check takes the function out, puts it
             // back and looks at what it got. The hook is empty between the two calls.
             TLectorResumenTrack lector = SetLectorResumenTrack(nullptr);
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
             const TDibIGurl::TDownloader d = TDibIGurl::Downloader();
             // Both the queueing and the cancelling function are needed.
             return d.queue != nullptr && d.cancel != nullptr;
         }},
        {"TTrack::SetComandasCompartir", [] { TTrack::SetComandasCompartir(nullptr); },
         [] { return TTrack::ComandasCompartir() != nullptr; }},
        {"RegistraCreadorMapaVectorial", [] { RegistraCreadorMapaVectorial(nullptr); },
         [] {
             // Checks the hook by its effect: a map with a vector file's name is asked for its
             // vector part, and getting an object back takes a registered maker.
             TMapa mapa;
             mapa.fichero_vectorial = "demo.mpvf";
             return mapa.Crea_Vectorial() != nullptr;
         }},
        // The mail sender: with no mail program on PATH a registered sender says so, an empty hook does not.
        {"SetEnviaMail", [] { SetEnviaMail(nullptr, nullptr); },
         [] {
             const char* path = std::getenv("PATH");
             // Copied into a string before PATH is changed, because the pointer from getenv may
             // stop being valid after setenv. An unset PATH is taken as empty.
             const std::string antes = path ? path : "";
             ::setenv("PATH", "", 1);
             // Run after each change of PATH, here and after it is put back, so that no mail
             // program looked up under the previous value is used.
             DescargaMAPI32();
             DString error;
             // The call is made for its error text: with PATH empty, no mail program is found
             // through it and started during the test.
             Envia_Mail("a@b.cd", "", "", "s", "", "", error, 0);
             ::setenv("PATH", antes.c_str(), 1);
             DescargaMAPI32();
             // Any text but the one for a missing sender counts as filled, because a registered
             // sender reports its own trouble.
             return std::string(error.c_str()) != kErrorSinMail;
         }},
        {"RegistraCreadorClienteAmigos", [] { RegistraCreadorClienteAmigos(nullptr); },
         [] { return CreaClienteAmigos() != nullptr; }},
        {"RegistraCreadorLectorTiempoReal", [] { RegistraCreadorLectorTiempoReal(nullptr); },
         [] { return CreadorLectorTiempoReal() != nullptr; }},
        {"SetListaValoresEscala", [] { SetListaValoresEscala(nullptr); },
         [] { return GetListaValoresEscala() != nullptr; }},
        {"SetLectorRedesMapa", [] { SetLectorRedesMapa(nullptr); }, [] { return LectorRedesMapa() != nullptr; }},
        {"RegistraCreadorRoutingMapas", [] { RegistraCreadorRoutingMapas(nullptr); },
         [] { return CreadorRoutingMapas() != nullptr; }},
        // The map services answer through a swap: the setter hands back what it replaced.
        {"SetPaisesMapas", [] { SetPaisesMapas(nullptr); },
         [] {
             // Out and back in, as with the track summary reader; the entries for addresses, map
             // outlines and their painting do the same. Putting f back when it is null leaves the
             // hook empty, as it was.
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
        {"RegistraCreadorPlanificadorRutas", [] { RegistraCreadorPlanificadorRutas(nullptr); },
         [] { return CreadorPlanificadorRutas() != nullptr; }},
        {"RegistraCreadorGraficoElemento", [] { RegistraCreadorGraficoElemento(nullptr); },
         [] { return CreadorGraficoElemento() != nullptr; }},
        {"TVisor_Orvandal_Comun::SetPasosPosicionViva", [] { TVisor_Orvandal_Comun::SetPasosPosicionViva(nullptr); },
         [] { return TVisor_Orvandal_Comun::PasosPosicionViva() != nullptr; }},
        {"SetConsultaCalculoRuta", [] { SetConsultaCalculoRuta(nullptr); },
         [] { return ConsultaCalculoRuta() != nullptr; }},
        {"SetNavegacionMoviles", [] { SetNavegacionMoviles(nullptr); }, [] { return NavegacionMoviles() != nullptr; }},
        {"SetComprobacionVoz", [] { SetComprobacionVoz(nullptr); }, [] { return ComprobacionVoz() != nullptr; }},
        {"SetEnlaceMovilesReplay", [] { SetEnlaceMovilesReplay({}); },
         [] {
             // Both functions named here have to be present; either one missing makes the hook
             // count as empty.
             return EnlaceMovilesReplay().anyade_fix != nullptr && EnlaceMovilesReplay().paso_extrapolacion != nullptr;
         }},
        {"SetBuscaRutaCarretera", [] { SetBuscaRutaCarretera(nullptr); },
         [] { return BuscaRutaCarretera() != nullptr; }},
        {"SetActualizaRedesCarretera", [] { SetActualizaRedesCarretera(nullptr); },
         [] { return ActualizaRedesCarretera() != nullptr; }},
        {"SetServiciosOnline", [] { SetServiciosOnline(nullptr); },
         [] { return &ServiciosOnlineVisor() == &ServiciosComandasVisorOnline(); }},
        {"SetEtapasCapasSuperiores", [] { SetEtapasCapasSuperiores({}); },
         [] {
             // Emptied, the stages are the ones that log "not registered": filled, they differ from those.
             const TEtapasCapasSuperiores antes = EtapasCapasSuperiores();
             // Emptied for a moment to learn what the stages look like with nothing registered.
             // The getter then hands out the stages that log, not null ones, so a null test would
             // not tell the two states apart.
             SetEtapasCapasSuperiores({});
             const TEtapasCapasSuperiores vacias = EtapasCapasSuperiores();
             SetEtapasCapasSuperiores(antes);
             // When nothing was registered antes and vacias are the same and the answer is false.
             // Both stages have to differ, so a registration that fills one of them is not enough.
             return antes.inicia_descargas != vacias.inicia_descargas &&
                    antes.internet_al_inicio != vacias.internet_al_inicio;
         }},
        {"SetVersionIGC", [] { SetVersionIGC(nullptr); }, [] { return VersionIGC() != nullptr; }},
        {"SetNombresProtocolos", [] { SetNombresProtocolos(nullptr); }, [] { return NombresProtocolos() != nullptr; }},
        {"TVisor_Orvandal_Comun::SetLoginCuentaWeb", [] { TVisor_Orvandal_Comun::SetLoginCuentaWeb(nullptr); },
         [] { return TVisor_Orvandal_Comun::LoginCuentaWeb() != nullptr; }},
        {"TVisor_Orvandal_Comun::SetLectorTiempo", [] { TVisor_Orvandal_Comun::SetLectorTiempo(nullptr); },
         [] { return TVisor_Orvandal_Comun::LectorTiempo() != nullptr; }},
        {"SetConsultaDescargaRemota", [] { TVisor_Orvandal_Comun::SetConsultaDescargaRemota(nullptr); },
         [] { return TVisor_Orvandal_Comun::ConsultaDescargaRemota() != nullptr; }},
        {"SetFijaCanalBroadcast", [] { TVisor_Orvandal_Comun::SetFijaCanalBroadcast(nullptr); },
         [] { return TVisor_Orvandal_Comun::FijaCanalBroadcast() != nullptr; }},
        {"RegistraCreadoresMoviles", [] { RegistraCreadoresMoviles(nullptr, nullptr); },
         [] { return CreadorMovilAmigo() != nullptr && CreadorMovilReplay() != nullptr; }},
        {"SetRecogeRedes", [] { SetRecogeRedes(nullptr); }, [] { return RecogeRedes() != nullptr; }},
        {"SetNodosRedCarreteras", [] { SetNodosRedCarreteras(nullptr); },
         [] { return NodosRedCarreteras() != nullptr; }},
        {"RegistraCreadorReglasMezcla", [] { RegistraCreadorReglasMezcla(nullptr); },
         [] { return CreadorReglasMezcla() != nullptr; }},
        {"SetPintaMarcosMapas", [] { SetPintaMarcosMapas(nullptr); },
         [] {
             const TPintaMarcosMapas f = SetPintaMarcosMapas(nullptr);
             SetPintaMarcosMapas(f);
             return f != nullptr;
         }},
        {"SetAtributoRedMapa", [] { SetAtributoRedMapa(nullptr); }, [] { return AtributoRedMapa() != nullptr; }},
        {"SetConsultaTerreno", [] { SetConsultaTerreno(nullptr); }, [] { return ConsultaTerreno() != nullptr; }},
        {"SetListaAlarmasFlota", [] { SetListaAlarmasFlota(nullptr); }, [] { return ListaAlarmasFlota() != nullptr; }},
    };
    // The element factory: every type code whose class the engine has.
    struct Tipo {
        // The text is kept next to the number so that a failure names the type and not its code.
        const char* nombre;
        int codigo;
    };
    // The lambdas run after the loop has ended, so each takes its own copy of the code. A new
    // element type with a maker has to be added to this list by hand.
    for (const Tipo t : {Tipo{"OBJ_POLILINEA", OBJ_POLILINEA}, Tipo{"OBJ_BALIZA", OBJ_BALIZA},
                         Tipo{"OBJ_LISTA_BALIZAS", OBJ_LISTA_BALIZAS}, Tipo{"OBJ_FOTO", OBJ_FOTO},
                         Tipo{"OBJ_CARPETA_FOTOS", OBJ_CARPETA_FOTOS}, Tipo{"OBJ_TRACK", OBJ_TRACK},
                         Tipo{"OBJ_RUTA", OBJ_RUTA}, Tipo{"OBJ_RELIEVE", OBJ_RELIEVE}})
        hooks.push_back({std::string("RegistraCreadorElemento ") + t.nombre,
                         [c = t.codigo] { RegistraCreadorElemento(c, nullptr); },
                         [c = t.codigo] { return CreadorElemento(c) != nullptr; }});
    // Every neighbour of the data set.
    for (int i = 0; i < int(TVecinoDatos::Cuantos); ++i) {
        // Cuantos is the end of the loop's range, so a neighbour added before it in the
        // enumeration is checked with no change here; the failure text gives its number.
        const TVecinoDatos v = TVecinoDatos(i);
        hooks.push_back({"RegistraCreadorVecino " + std::to_string(i), [v] { RegistraCreadorVecino(v, nullptr); },
                         [v] { return CreadorVecino(v) != nullptr; }});
    }
    return hooks;
}

TEST(EngineHooks, TheWiringListFillsEveryHookTheProgramNeeds) {
    // Declared before the first hook is emptied, so it outlives each change made below; the hooks
    // are shared by the whole process, and TheLibraryLoadHasAlreadyRunTheList looks at them as
    // they stand.
    test_support::THooksMotorAlSalir restaura;
    const std::vector<THook> hooks = HooksDelPrograma();
    // All hooks are emptied before the first is checked, so that a check working through other
    // code finds that code's hooks empty too.
    for (const THook& h : hooks)
        h.vacia();
    // Proves the checks themselves: one that answered true for an empty hook would make the second
    // half of the test pass without a registration.
    for (const THook& h : hooks)
        EXPECT_FALSE(h.lleno()) << h.nombre << " still filled after emptying it";

    // Fills the hooks in one call. From here on a failure names a hook that no registration of the
    // list has set.
    RegistraHooksMotor();
    for (const THook& h : hooks)
        EXPECT_TRUE(h.lleno()) << h.nombre << " is not filled by the wiring list";
}

// The hooks the table gives to a registration of the engine's wiring list, each by its name without class.
std::set<std::string> HooksDeLaListaDelMotor() {
    std::set<std::string> hooks;
    for (const TFilaHook& f : kTablaHooks) {
        const std::string por = f.llenado_por;
        // A cell naming settings_hooks.cpp or network_hooks.cpp qualifies, the second although it
        // speaks of the engine's wiring list. Cells for app/ folders, for the language load or for
        // hooks filled while some object lives name no such file and stay out.
        const bool motor = por.find("_hooks.cpp") != std::string::npos && por.compare(0, 4, "app/") != 0 &&
                           por.find("program's wiring list") == std::string::npos;
        if (!motor) continue;
        // EsSetter leaves out backquoted words that are no setters, such as the class name
        // TDatosCarreteras. Names lose their class, so the two SetDownloader hooks share one entry
        // of the set.
        for (const std::string& n : NombresEntreComillas(f.hook))
            if (EsSetter(SinClase(n))) hooks.insert(SinClase(n));
    }
    return hooks;
}

TEST(EngineHooks, EveryHookOfTheEnginesListIsChecked) {
    std::set<std::string> comprobados;
    // find gives npos for a name without a space and substr then keeps it whole;
    // "RegistraCreadorVecino 0" becomes "RegistraCreadorVecino", so the entries of one hook fall
    // together.
    for (const THook& h : HooksDelPrograma())
        comprobados.insert(SinClase(h.nombre.substr(0, h.nombre.find(' '))));
    const std::set<std::string> hooks = HooksDeLaListaDelMotor();
    // The set depends on the wording of the cells, so a change of that wording could empty it and
    // let the loop below pass with nothing to check; this lower bound prevents that.
    EXPECT_GT(hooks.size(), 50u);
    for (const std::string& n : hooks)
        EXPECT_EQ(comprobados.count(n), 1u) << n << " is filled by the engine's list but not checked here";
}

TEST(EngineHooks, TheHooksTableIsTheDocumentedOne) {
    const std::vector<std::vector<std::string>> doc = FilasDocumentadas(Documentacion());
    // Indexed by the first cell, so that the order of the rows may differ between the
    // documentation and this table.
    std::map<std::string, std::vector<std::string>> documentadas;
    for (const std::vector<std::string>& celdas : doc) {
        // Fatal, because the comparisons below read the cells at 1, 2 and 3 without asking.
        ASSERT_EQ(celdas.size(), 4u) << "a documented row has " << celdas.size() << " cells: " << celdas[0];
        // emplace keeps the first row of a name and answers false for a second one, whose cells
        // are then not compared.
        EXPECT_TRUE(documentadas.emplace(celdas[0], celdas).second) << celdas[0] << " is documented twice";
    }
    std::set<std::string> aqui;
    for (const TFilaHook& f : kTablaHooks) {
        EXPECT_TRUE(aqui.insert(f.hook).second) << f.hook << " has two rows here";
        const auto it = documentadas.find(f.hook);
        if (it == documentadas.end()) {
            ADD_FAILURE() << f.hook << " is missing from docs/architecture.md's hooks table";
            // Goes on with the next row: the iterator points to the end here and must not be read,
            // and the other rows still get reported.
            continue;
        }
        EXPECT_EQ(it->second[1], f.declarado_en) << f.hook << ": declared in";
        EXPECT_EQ(it->second[2], f.llenado_por) << f.hook << ": filled by";
        EXPECT_EQ(it->second[3], f.sin_llenar) << f.hook << ": when nothing fills it";
    }
    // The other direction: the loop above starts from this table and cannot see a documented row
    // that it lacks.
    for (const auto& [hook, celdas] : documentadas)
        EXPECT_EQ(aqui.count(hook), 1u) << hook << " is documented but not in the test's table";
}

TEST(EngineHooks, TheTestOnlySettingsAreTheDocumentedOnes) {
    const std::string doc = Documentacion();
    const size_t inicio = doc.find("Test-only settings, not hooks");
    ASSERT_NE(inicio, std::string::npos);
    // The passage is delimited by its opening words and by the first backquote followed by a full
    // stop and a space, so the list has to be one run of names that ends in that way.
    const size_t fin = doc.find("`. ", inicio);
    ASSERT_NE(fin, std::string::npos);
    // The + 1 keeps the closing backquote of the last name; without it that name would have no
    // partner and be left out by NombresEntreComillas.
    const std::vector<std::string> documentados = NombresEntreComillas(doc.substr(inicio, fin + 1 - inicio));
    const std::vector<std::string> aqui(std::begin(kAjustesDePrueba), std::end(kAjustesDePrueba));
    // Compared as sequences, so the order counts as well: a new setting goes in the same place in
    // both lists.
    EXPECT_EQ(documentados, aqui);
}

// Every setter declared in a header is a hook of the table, a test-only setting or named as no hook; every
// hook of the table is declared in a header its row names.
TEST(EngineHooks, EverySetterDeclaredIsAHookOrNamedAsNone) {
    const std::map<std::string, std::set<std::string>> declarados = SettersDeclarados();
    std::map<std::string, std::vector<std::string>> hooks; // name -> the headers its row names
    for (const TFilaHook& f : kTablaHooks) {
        std::vector<std::string> cabeceras;
        // Declared inside the loop over the rows, so a folder is carried from one header to the
        // next within a cell and not into the next row.
        std::string carpeta;
        for (const std::string& c : NombresEntreComillas(f.declarado_en)) {
            // A header named without its folder lies in the folder of the one named before it.
            const size_t barra = c.rfind('/');
            // The slash is kept: "base/buffered_file.h" gives "base/", and the "xml.h" named later
            // in that cell becomes "base/xml.h".
            if (barra != std::string::npos) carpeta = c.substr(0, barra + 1);
            cabeceras.push_back(barra != std::string::npos ? c : carpeta + c);
        }
        // Each name gets all headers of its row; a cell does not tell which name lies in which
        // header, so being declared in one of them is enough.
        for (const std::string& n : NombresEntreComillas(f.hook))
            hooks[SinClase(n)] = cabeceras;
    }
    std::set<std::string> otros;
    for (const char* n : kAjustesDePrueba)
        otros.insert(SinClase(n));
    // otros already holds the test-only settings, so this reports a name that is repeated in its
    // own list and one that is in both.
    for (const char* n : kNoSonHooks)
        EXPECT_TRUE(otros.insert(n).second) << n << " is named twice";
    // A pattern that no longer fits the headers would find few setters, and the loop over them
    // would then pass with little to check.
    EXPECT_GT(declarados.size(), 150u) << "the headers were not read";
    for (const auto& [nombre, ficheros] : declarados) {
        // The first 13 characters are "RegistraHooks": functions with that prefix run
        // registrations and are passed over here, so they need no entry in kNoSonHooks.
        if (nombre.compare(0, 13, "RegistraHooks") == 0 || otros.count(nombre)) continue;
        const auto it = hooks.find(nombre);
        if (it == hooks.end()) {
            // Reading the first header is in order because a name enters the map together with the
            // header it was found in, so the set has at least one.
            ADD_FAILURE() << nombre << " (" << *ficheros.begin()
                          << ") is neither a hook of the table nor named as no hook";
            continue;
        }
        bool en_su_cabecera = false;
        // One match between the declaring headers and the row's is enough.
        // "engine/tracks/tracks.h" fits the cell's "tracks/tracks.h" through the added folder, and
        // a header under app/ fits as written.
        for (const std::string& f : ficheros)
            for (const std::string& c : it->second)
                if (f == c || f == "engine/" + c) en_su_cabecera = true;
        EXPECT_TRUE(en_su_cabecera) << nombre << " is declared in " << *ficheros.begin()
                                    << ", not in a header its row names";
    }
    // Now from the table to the headers, which finds rows left behind by a setter that was renamed
    // or removed.
    for (const auto& [nombre, cabeceras] : hooks) {
        // SettersDeclarados cannot collect names without a setter's verb in front, so asking for
        // Warning_Orvandal_SetReceiver would fail although it is a hook.
        if (!EsSetter(nombre)) continue;
        EXPECT_EQ(declarados.count(nombre), 1u) << nombre << " is in the table but no header declares it";
    }
    // The same for the two lists of exceptions, so that a name does not stay in them after its
    // setter is gone.
    for (const std::string& n : otros) {
        if (!EsSetter(n)) continue;
        EXPECT_EQ(declarados.count(n), 1u) << n << " is named as no hook but no header declares it";
    }
}

// One verb per kind of hook: a maker is registered (Registra...), a service object or function is set (Set...);
// only the names the system gives itself keep another verb.
TEST(EngineHooks, MakersAreRegisteredAndServicesSet) {
    // These two hooks begin with Pon_, which the check below would refuse.
    const std::set<std::string> nombres_del_sistema = {"Pon_Textos", "Pon_Textos_Error_XML"};
    for (const TFilaHook& f : kTablaHooks) {
        for (const std::string& completo : NombresEntreComillas(f.hook)) {
            const std::string n = SinClase(completo);
            if (!EsSetter(n) || nombres_del_sistema.count(n)) continue;
            // The underscore form is ruled out: a name in Registra_ does not pass as a
            // registration verb, nor does the English Register, which EsSetter accepts and the
            // next line reports.
            const bool registra = n.compare(0, 8, "Registra") == 0 && n.compare(0, 9, "Registra_") != 0;
            EXPECT_TRUE(registra || n.compare(0, 3, "Set") == 0) << n << ": neither Registra... nor Set...";
            // Names without Creador are done: RegistraConstructorRuta and SetVisorRaiz both pass
            // with the first check. A maker has to be registered, so a name such as SetCreadorX
            // would be reported.
            if (n.find("Creador") == std::string::npos) continue;
            EXPECT_TRUE(registra) << n << " sets a maker";
        }
    }
}

TEST(EngineHooks, TheLibraryLoadHasAlreadyRunTheList) {
    // Runs no registration itself, so the hooks are found as the load left them or as an earlier
    // test put them back.
    for (const THook& h : HooksDelPrograma())
        EXPECT_TRUE(h.lleno()) << h.nombre << " is not filled when the engine library has loaded";
}

TEST(EngineHooks, RunningTheListAgainRegistersTheSameHooks) {
    // Taken before the list runs again. Pointers are compared afterwards, so a second run that
    // made a new service object or set another function would show.
    const TCreadorElemento track = CreadorElemento(OBJ_TRACK);
    const TCreadorVecino flota = CreadorVecino(TVecinoDatos::Flota);
    const THttpDownloadFn descarga = TFicheroZVK_http::Downloader();
    TServiciosMapasRaster* servicios = &ServiciosMapasRaster();
    // The load has already run the list once, so these are repeated runs and each has to leave the
    // same values.
    RegistraHooksMotor();
    RegistraHooksMotor();
    EXPECT_EQ(CreadorElemento(OBJ_TRACK), track);
    EXPECT_EQ(CreadorVecino(TVecinoDatos::Flota), flota);
    EXPECT_EQ(TFicheroZVK_http::Downloader(), descarga);
    EXPECT_EQ(&ServiciosMapasRaster(), servicios);
}

} // namespace
