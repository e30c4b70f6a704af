// Commands of the device viewer that its dispatch passes on (device_viewer_commands.cpp): new waypoints
// and routes, the list, property and question pages of the data set's collections, the fleet's mobiles
// and distances, the pointer tool and the view's half turn, and the device's element commands. Each asks
// the program through its callbacks; a callback the program did not register leaves the command without
// effect and the pending request as it was. User-interface thread.
#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/string_format.h"
#include "geodesy/units.h"
#include "maps/map_set.h"
#include "model/commands/command_catalogue.h"
#include "model/dataset/data_set.h"
#include "model/dataset/file_collection.h"
#include "model/dataset/geocode_results.h"
#include "model/elements/field_alarms.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "vectormaps/geocode_list.h"
#include "viewer/device_viewer.h"
#include "viewer/viewer_services.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// Kinds of the properties page.
constexpr int kPropiedadesBalizaDisp = 6;   // a new waypoint; the element at the pointer (2521)
constexpr int kPropiedadesPunteroDisp = 4;  // the element at the pointer (140)
constexpr int kPropiedadesPuntoDisp = 9;    // a new waypoint at a tapped point
constexpr int kPropiedadesOpcionesDisp = 2; // an options page
constexpr int kPropiedadesAlarmaDisp = 0;   // a field alarm
constexpr int kPropiedadesGrupoDisp = 8;    // elements of type 77: the pending request stays
constexpr int kTipoGrupoDisp = 77;

// The largest field number an argument may name.
constexpr long kCampoMaximoDisp = 65535;

// Pending requests of the program's pages.
constexpr int kPeticionIrABalizaDisp = 1;
constexpr int kPeticionPropiedadesPunteroDisp = 13;
constexpr int kPeticionGeocodificaDisp = 14;
constexpr int kPeticionPropiedadesPunteroBDisp = 35;
constexpr int kPeticionListaDisp = 37;
constexpr int kPeticionListaBalizasDisp = 41;
constexpr int kPeticionTextoElementoDisp = 54;

// Kinds (and flags) of the lists page.
constexpr int kListaColeccionDisp = 4226;
constexpr int kListaGeocachesDisp = 131;
constexpr int kListaDestinosDisp = 131;
constexpr int kFlagsDestinosDisp = 16;
constexpr int kListaMapasDisp = 136;
constexpr int kFlagsMapasDisp = 34;
constexpr int kListaCapasMapaDisp = 128;

// Kinds of the geocoding questions: address, street, POI by name; the waypoint of a list by address.
constexpr int kGeocodificaDireccionDisp = 16;
constexpr int kGeocodificaCalleDisp = 18;
constexpr int kGeocodificaPDIDisp = 24;
constexpr int kGeocodificaBalizaDisp = 4;

// Language texts: {E1} the program's name, {E256} and {E346} the text questions' captions, {R120} no home
// set, {R105} no road map, {R140} a distance, {H971} the maps, {H1494} the POI search,
// {J42} a waypoint by address.
constexpr int kTextoNombreDisp = 1;
constexpr int kTextoTituloTextoDisp = 256;
constexpr int kTextoTituloTextoElementoDisp = 346;
constexpr int kTextoSinCasaDisp = 120;
constexpr int kTextoSinMapaRutasDisp = 105;
constexpr int kTextoDistanciaDisp = 140;
constexpr int kTextoMapasDisp = 971;
constexpr int kTextoBuscaPDIDisp = 1494;
constexpr int kTextoBalizaDireccionDisp = 42;

// The new waypoints' name prefix and the altitude of no elevation model.
constexpr const char* kPrefijoBalizaDisp = "wpt";
constexpr float kSinAlturaDisp = -9999.0f;

// The half turn of commands 190 and 191: the step per beat (radians).
constexpr float kPasoMedioGiroDisp = 0.05f;
constexpr double kPiDisp = 3.14159265358979323846;

// The pointer tools' interaction modes (pan, rotation and tilt).
constexpr int kModoPanDisp = 2;

// The test message box of command 553.
constexpr const char* kTextoCajaPruebaDisp =
    "MessageBox de pruebas, ejecutado en la comanda DebugAux1, para testear tamanyo de fuentes";
constexpr const char* kTituloCajaPruebaDisp = "Titulo";

// The fleet's position source slots; the friends' position server reads on the last.
constexpr int kNumPuertosDisp = 3;
constexpr int kPuertoServidorDisp = 2;

// The road-network timing test's messages.
constexpr const char* kSinMapasDisp = "NO HAY NINGUN MAPA!!";
constexpr const char* kVariosMapasDisp = "HAY MAS DE 1 MAPA!!";

// The remote data's list flags and title {H550}; {H959}, the name of the start point.
constexpr int kFlagsDatosRemotosDisp = 0x480;
constexpr int kTextoDatosRemotosDisp = 550;
constexpr int kTextoPuntoInicioDisp = 959;

// The demonstration drives: their notices, pending requests, workspaces ("prof.cjt" in "maps/On-Road" or
// "maps/Off-Road" of the program folder) and the on-road drive's destination.
constexpr const char* kAvisoDemoTodoterrenoDisp = "Now a Off-Road demo will start, using the demo map of Picos";
constexpr const char* kAvisoDemoCarreteraDisp = "Now a On-Road demo will start, using the demo map of Castellon";
constexpr const char* kCarpetaDemoCarreteraDisp = "On-Road";
constexpr const char* kCarpetaDemoTodoterrenoDisp = "Off-Road";
constexpr const char* kWorkspaceDemoDisp = "prof.cjt";
constexpr const char* kCarpetaMapasDemoDisp = "maps";
constexpr double kLatitudDestinoDemoDisp = 39.99243;
constexpr double kLongitudDestinoDemoDisp = -0.03468;
constexpr const char* kNombreDestinoDemoDisp = "Demo Destination";

// Navigation straight to the first point of the track the current mobile records.
void Vuelve_Al_Inicio_Disp(TVisor_OrvandalDuvari& visor) {
    if (!visor.Datos()) return;
    TControlFlotaBase& flota = visor.Datos()->Flota();
    auto* log = dynamic_cast<TTrack*>(flota.TrackDeMovil(flota.MovilActual()));
    if (!log || log->NumPuntos() < 1) return;
    visor.Reporta_Inicio_Navegacion("GoBackStartPoint");
    const TPuntoCoord inicio = log->Punto(0)->punto;
    visor.Navega_A_Lugar(inicio, IdiomaGPS().menu[kTextoPuntoInicioDisp].c_str());
}

const char* TextoEDisp(int n) {
    return IdiomaGPS().gps[n].c_str();
}

} // namespace

// ---- The program's pages ---------------------------------------------------------------------------

bool TVisor_OrvandalDuvari::Muestra_Propiedades_Disp(TElementoGPS* elemento, int tipo, int peticion,
                                                     TElementoGPS* elemento_peticion) {
    auto& cb = CallbacksDevice().properties;
    if (!elemento || !cb) return false;
    if (elemento->Tipo_Obj() == TTipoObjetoGPS(kTipoGrupoDisp)) tipo = kPropiedadesGrupoDisp;
    // Set before the page opens: a page that answers at once finds its request.
    if (tipo != kPropiedadesGrupoDisp) SetPeticionPendiente(peticion, elemento_peticion);
    cb.funcion(cb.app, elemento, tipo, "", nullptr);
    return true;
}

bool TVisor_OrvandalDuvari::Muestra_Lista_Disp(TElementoGPS* raiz, int tipo, int flags, const char* titulo,
                                               int peticion) {
    auto& cb = Callbacks().listas;
    if (!raiz || !cb) return false;
    if (peticion >= 0) SetPeticionPendiente(peticion, raiz);
    cb.funcion(cb.app, raiz, tipo, nullptr, EFlagsContextMenuElemGPS(flags), titulo, nullptr);
    return true;
}

bool TVisor_OrvandalDuvari::Pregunta_Geocode_Disp(const char* texto, int tipo, const char* otro, int peticion,
                                                  TElementoGPS* elemento) {
    auto& cb = Callbacks().ask_geocode;
    if (!cb) return false;
    SetPeticionPendiente(peticion, elemento);
    cb.funcion(cb.app, texto ? texto : "", tipo, otro ? otro : "");
    return true;
}

// ---- New waypoints and routes ----------------------------------------------------------------------

TElementoGPS* TVisor_OrvandalDuvari::Nueva_Baliza_Disp(const TPuntoCoord& punto, int tipo_propiedades,
                                                       const TGeoCode* lugar) {
    if (!Datos() || !punto.Rellenado()) return nullptr;
    auto* lista = dynamic_cast<TBalizas*>(Datos()->GetBalizasActual());
    if (!lista) return nullptr;
    // Without a properties page the waypoint would be made and never shown: none is made.
    if (!CallbacksDevice().properties) return nullptr;
    auto baliza = std::make_unique<TBaliza>(lista);
    baliza->punto = punto;
    if (lugar) {
        DString simbolo;
        if (Config().GetValorStr("Balizas", "Simbolo", simbolo) && !simbolo.IsEmpty())
            baliza->SetSimbolo(simbolo.c_str());
        baliza->punto.altitude = Datos()->Altura_DEM(punto, true, kSinAlturaDisp, 0.0f);
        // The address, when the maps give one (a place without one describes itself by its coordinate).
        DString texto;
        if (!lugar->pais.IsEmpty() || !lugar->ciudad.IsEmpty() || !lugar->calle.IsEmpty() || !lugar->nombre.IsEmpty())
            if (lugar->A_StrTot(texto, false, nullptr)) baliza->SetSubString(TBaliza::kDescripcion, texto.c_str());
        baliza->PonFlag(TElementoGPS::kFlagNuevo, true);
    }
    lista->Nombre_Unico(*baliza, kPrefijoBalizaDisp);
    TBaliza* nueva = baliza.release();
    lista->Inserta(nueva, -1, true);
    Muestra_Propiedades_Disp(nueva, tipo_propiedades, kPeticionBaliza, nueva);
    return nueva;
}

TElementoGPS* TVisor_OrvandalDuvari::NuevoWaypointMovil() {
    if (!Datos() || !Datos()->Flota().EsActivo()) return nullptr;
    TPuntoCoord punto;
    if (!Datos()->Flota().PosicionMovilActualCorregida(punto)) return nullptr;
    return Nueva_Baliza_Disp(punto, kPropiedadesBalizaDisp, nullptr);
}

TElementoGPS* TVisor_OrvandalDuvari::Nueva_Baliza_GPS_Disp() {
    if (!Datos()) return nullptr;
    TControlFlotaBase& flota = Datos()->Flota();
    TPuntoCoord punto;
    float rumbo = 0.0f;
    int fuente = 0;
    if (!flota.FixMovil(flota.MovilActual(), punto, rumbo, fuente)) return nullptr;
    return Nueva_Baliza_Disp(punto, kPropiedadesBalizaDisp, nullptr);
}

TElementoGPS* TVisor_OrvandalDuvari::NuevoWaypointPunto() {
    TGeoCode lugar;
    if (!Datos() || !GetSelectedPos(lugar)) return nullptr;
    return Nueva_Baliza_Disp(lugar.coord, kPropiedadesPuntoDisp, &lugar);
}

TElementoGPS* TVisor_OrvandalDuvari::Nueva_Ruta_Vacia_Disp() {
    if (!Datos()) return nullptr;
    auto ruta = std::make_unique<TRuta>();
    DString error;
    if (!Datos()->Anyade_Objeto(ruta.get(), error)) {
        if (!error.IsEmpty()) ShowError(error.c_str());
        return nullptr;
    }
    TElementoGPS* nueva = ruta.release();
    Muestra_Lista_Disp(&Datos()->Rutas(), kListaColeccionDisp, 0, nullptr, -1);
    Actu_Rect_Datos(false, nullptr, 0);
    Edita_Puntos_Elemento(nueva);
    return nueva;
}

// ---- The fleet ---------------------------------------------------------------------------------------

void TVisor_OrvandalDuvari::Centra_Casa_Disp() {
    if (!Datos()) return;
    TGeoCode* casa = Datos()->Flota().GetHome();
    if (!casa || !casa->coord.Rellenado()) {
        Datos()->MessageBox(IdiomaGPS().movingmap[kTextoSinCasaDisp].c_str(), TextoEDisp(kTextoNombreDisp),
                            MENSAJE_SIMPLE);
        return;
    }
    float escala = 1.0f;
    if (auto* mapas = dynamic_cast<TCjtoCharts*>(&Datos()->Mapas()); mapas && mapas->HayMapas()) {
        // The largest resolution in pixels per metre: the view's scale is metres per pixel.
        const float ppm = mapas->MaxResolucion(0);
        if (ppm > 0.0f && std::isfinite(ppm)) escala = 1.0f / ppm;
    }
    Contexto().CenterOn(casa->coord, escala);
    Repinta_Visor();
}

void TVisor_OrvandalDuvari::Conmuta_Movil_Propio_Disp() {
    if (!Datos()) return;
    TControlFlotaBase& flota = Datos()->Flota();
    if (flota.FuenteActiva(kPuertoServidorDisp)) {
        // The friends' position source runs: no link check of the receiver.
        Datos()->Conmuta_Movil(0, true, nullptr, true, 0);
    } else {
        Datos()->Conmuta_Movil(0, true, nullptr, false, 0);
        Actu_Checks();
    }
    Repinta(1, 0);
}

void TVisor_OrvandalDuvari::Conmuta_Moviles_Disp() {
    if (!Datos()) return;
    const int n = Config().ComPortCount();
    for (int i = 1; i < n && i < kNumPuertosDisp; ++i)
        Datos()->Conmuta_Movil(0, true, nullptr, false, i);
    Repinta(1, 0);
}

void TVisor_OrvandalDuvari::Distancia_Flota_Disp(int n) {
    if (n < 0 || n > 2) return;
    TDistanciaFlota& d = distancias_flota[n];
    if (d.fijada) {
        d.metros = 0.0;
        d.fijada = false;
        return;
    }
    DString inicial;
    inicial.Dsprintf("%g", Unidades().Convierte_a_Usuario(d.metros, MAG_DISTANCIA));
    PideTexto(kPeticionDistanciaFlota + n, nullptr, IdiomaGPS().movingmap[kTextoDistanciaDisp].c_str(),
              TextoEDisp(kTextoNombreDisp), inicial.c_str());
}

// ---- The view -------------------------------------------------------------------------------------------

void TVisor_OrvandalDuvari::Medio_Giro_Disp() {
    IDC_RazudiRAZ& dc = Contexto();
    SetGiro(kPasoMedioGiroDisp, float(dc.heading + kPiDisp));
    dc.InvalidateView(nullptr);
    EnciendeCPU100();
}

void TVisor_OrvandalDuvari::Conmuta_Herramienta_Disp() {
    if (Contexto().defaultMode == kModoPanDisp)
        HerramientaGiro();
    else
        HerramientaPan();
}

// ---- Dispatch -------------------------------------------------------------------------------------------

bool TVisor_OrvandalDuvari::Ejecuta_Comanda_Dispositivo(TCommandOrvandaladv& comanda) {
    TElementoGPS* e = comanda.elemento;
    const char* arg = comanda.argumento.c_str();
    switch (comanda.comanda) {
    // Waypoints and places.
    case COMANDA_BALIZA_EN_MOVIL:
        NuevoWaypointMovil();
        return true;
    case COMANDA_BALIZA_EN_GPS:
        Nueva_Baliza_GPS_Disp();
        return true;
    case COMANDA_BALIZA_EN_PUNTO_PULSADO:
        NuevoWaypointPunto();
        return true;
    case COMANDA_IR_A_BALIZA:
    case COMANDA_IR_A_GEOCACHE: {
        const bool geocaches = comanda.comanda == COMANDA_IR_A_GEOCACHE;
        if (!Datos()) return true;
        Reporta_Inicio_Navegacion(geocaches ? "GoToPlaceGeoCache" : "GoToPlaceWaypoint");
        if (Muestra_Lista_Disp(&Datos()->Balizas(), geocaches ? kListaGeocachesDisp : kListaColeccionDisp, 0, nullptr,
                               kPeticionIrABalizaDisp))
            modo_lista_balizas = geocaches ? 1 : 0;
        return true;
    }
    case COMANDA_CASA_EN_MAPA:
        Centra_Casa_Disp();
        return true;
    case COMANDA_MIS_DESTINOS:
        if (Datos())
            Muestra_Lista_Disp(Datos()->Flota().GetListaFavoritos(0), kListaDestinosDisp, kFlagsDestinosDisp, nullptr,
                               kPeticionListaDisp);
        return true;
    case COMANDA_NUEVA_RUTA:
        Nueva_Ruta_Vacia_Disp();
        return true;
    // Lists and properties.
    case COMANDA_LISTA_FICHEROS_BALIZAS:
    case COMANDA_LISTA_RUTAS:
    case COMANDA_LISTA_TRACKS: {
        if (!Datos()) return true;
        TListaFicheros& l = comanda.comanda == COMANDA_LISTA_FICHEROS_BALIZAS ? Datos()->Balizas()
                            : comanda.comanda == COMANDA_LISTA_RUTAS          ? Datos()->Rutas()
                                                                              : Datos()->Tracks();
        Muestra_Lista_Disp(&l, kListaColeccionDisp, 0, nullptr, kPeticionListaDisp);
        return true;
    }
    case COMANDA_PROPIEDADES_MAPAS:
        if (Datos()) Muestra_Propiedades_Disp(&Datos()->Mapas(), 0, 0, nullptr);
        return true;
    case COMANDA_LISTA_MAPAS: {
        if (!Datos()) return true;
        auto* mapas = dynamic_cast<TCjtoCharts*>(&Datos()->Mapas());
        DString todos;
        Config().GetValorStr("Mapa", "Show_All_Maps", todos);
        TPuntoCoord centro;
        if (mapas && todos.atoi() == 0 && Centro_Vista(centro)) mapas->lugar_referencia = centro;
        Muestra_Lista_Disp(&Datos()->Mapas(), kListaMapasDisp, kFlagsMapasDisp,
                           IdiomaGPS().menu[kTextoMapasDisp].c_str(), -1);
        return true;
    }
    case COMANDA_RECARGAR_MAPAS:
        Carga_Indice_Mapas(nullptr, true, 0);
        Datos_Modificados(nullptr, 0);
        return true;
    case COMANDA_MOSTRAR_AMIGOS:
        Muestra_Amigos(std::atoi(arg));
        return true;
    case COMANDA_LISTA_AMIGOS:
        // The friends' data tree belongs to the friends service.
        if (TServicioAmigosVisor* s = ServicioAmigosRegistrado())
            s->Ejecuta_Comanda_Amigos(comanda);
        else if (Datos())
            Datos()->MessageBox(kSinServicioAmigos, "", MENSAJE_ERROR);
        return true;
    case COMANDA_CAMPO_DISTANCIA:
    case COMANDA_CAMPO_DISTANCIA_TOTAL1:
    case COMANDA_CAMPO_DISTANCIA_TOTAL2:
        Distancia_Flota_Disp(comanda.comanda - COMANDA_CAMPO_DISTANCIA);
        return true;
    case COMANDA_CAMPO_ALARMA: {
        char* fin = nullptr;
        const long campo = std::strtol(arg, &fin, 10);
        if (!lista_alarmas_ || fin == arg || campo <= 0 || campo > kCampoMaximoDisp) return true;
        Muestra_Propiedades_Disp(lista_alarmas_->Alarma(TEnumCampo(campo)), kPropiedadesAlarmaDisp,
                                 kPeticionAlarmaCampo, nullptr);
        return true;
    }
    case COMANDA_PROPIEDADES_EN_PUNTERO:
    case COMANDA_CARPETA_MAPAS: {
        // The element under the last tap (checked alive first).
        TElementoGPS* bajo = Objeto_Senyalado() ? ObjetoSenyalado() : nullptr;
        if (comanda.comanda == COMANDA_PROPIEDADES_EN_PUNTERO)
            Muestra_Propiedades_Disp(bajo, kPropiedadesBalizaDisp, kPeticionPropiedadesPunteroBDisp, bajo);
        else
            Muestra_Propiedades_Disp(bajo, kPropiedadesPunteroDisp, kPeticionPropiedadesPunteroDisp, bajo);
        return true;
    }
    case COMANDA_RECARGAR_MAPAS_VISTA:
        Recarga_Mapas_Vista(0);
        return true;
    case COMANDA_RECALCULAR_NAVEGACION:
        Fin_Edita_Track();
        return true;
    case COMANDA_PROPIEDADES_RELIEVE:
        // Without an element: the element being edited, else the selected one.
        MuestraPropiedades(e ? e : ElementoNavegacion());
        return true;
    case COMANDA_DATOS_REMOTOS:
        // The remote-data root is made by the online services at start; until then there is nothing to show.
        if (Datos() && Datos()->RemoteData())
            Muestra_Lista_Disp(Datos()->RemoteData(), 0, kFlagsDatosRemotosDisp,
                               IdiomaGPS().menu[kTextoDatosRemotosDisp].c_str(), -1);
        return true;
    // Mobiles and live.
    case COMANDA_DEMO_TODOTERRENO:
    case COMANDA_DEMO_TODOTERRENO_2:
    case COMANDA_DEMO_CARRETERA: {
        if (!Datos()) return true;
        const bool carretera = comanda.comanda == COMANDA_DEMO_CARRETERA;
        SetPeticionPendiente(carretera ? kPeticionDemoCarretera : kPeticionDemoTodoterreno, nullptr);
        const int boton = Datos()->MessageBox(carretera ? kAvisoDemoCarreteraDisp : kAvisoDemoTodoterrenoDisp,
                                              TextoEDisp(kTextoNombreDisp), MENSAJE_MODAL_SISTEMA);
        // An answer given at once (the system's box) goes on now; the program's page answers later.
        if (boton == RESPUESTA_SI || boton == RESPUESTA_NO || boton == RESPUESTA_CANCELAR || boton == RESPUESTA_OK)
            Respuesta_MessageBox(boton);
        return true;
    }
    case COMANDA_VOLVER_AL_INICIO:
        Vuelve_Al_Inicio_Disp(*this);
        return true;
    case COMANDA_CONMUTA_MOVIL_PROPIO:
        Conmuta_Movil_Propio_Disp();
        return true;
    case COMANDA_CONMUTA_MOVILES:
        Conmuta_Moviles_Disp();
        return true;
    case COMANDA_PARAR_TIEMPO_REAL:
        Cierra_Todo_Final();
        return true;
    // The rest.
    case COMANDA_PANTALLA_ENCENDIDA:
        if (guarda_pantalla_) guarda_pantalla_->KeepOn(true);
        return true;
    case COMANDA_GEOCODIFICA_DIRECCION:
    case COMANDA_BUSCA_CALLE:
    case COMANDA_BUSCA_PDI_NOMBRE:
        Busqueda_Geocode_Disp(comanda.comanda, arg);
        return true;
    case COMANDA_FOTOS_AMIGOS_3:
    case COMANDA_FOTOS_AMIGOS_1:
    case COMANDA_FOTOS_AMIGOS_2:
        if (TServicioAmigosVisor* s = ServicioAmigosRegistrado())
            s->Muestra_Fotos_Amigos(comanda.comanda == COMANDA_FOTOS_AMIGOS_3   ? 3
                                    : comanda.comanda == COMANDA_FOTOS_AMIGOS_1 ? 1
                                                                                : 2);
        else if (Datos())
            Datos()->MessageBox(kSinServicioAmigos, "", MENSAJE_ERROR);
        return true;
    case COMANDA_BUSCAR_3D:
    case COMANDA_PANORAMA_FUERA:
        Medio_Giro_Disp();
        return true;
    case COMANDA_GIRAR_VISTA:
        Conmuta_Herramienta_Disp();
        return true;
    case COMANDA_AVISO_PRUEBA:
        if (Datos()) Datos()->MessageBox(kTextoCajaPruebaDisp, kTituloCajaPruebaDisp, MENSAJE_ERROR_SI_NO, 1);
        return true;
    case COMANDA_MINIMIZAR:
        // The program minimises its window.
        Ejecuta_Comanda_UI(comanda, true);
        return true;
    case COMANDA_ABRIR_RUTAS:
        PideTexto(kPeticionNombreRuta, nullptr, TextoEDisp(kTextoTituloTextoDisp), TextoEDisp(kTextoNombreDisp), "");
        return true;
    case COMANDA_CERRAR_PAGINAS:
        if (Callbacks().close_page) Callbacks().close_page.funcion(Callbacks().close_page.app, 0, nullptr, nullptr);
        return true;
    case COMANDA_IDIOMA: {
        DString error;
        TElementoGPS* idiomas = GetConfigManager(error, COMANDA_IDIOMA, nullptr);
        if (!idiomas) {
            if (!error.IsEmpty()) ShowError(error.c_str());
            return true;
        }
        Muestra_Propiedades_Disp(idiomas, kPropiedadesOpcionesDisp, kPeticionIdioma, nullptr);
        return true;
    }
    default:
        break;
    }
    if (e) return Ejecuta_Comanda_Elemento_Disp(comanda);
    return false;
}

void TVisor_OrvandalDuvari::Continua_Demo(int peticion) {
    SetPeticionPendiente(0, nullptr);
    auto& cierra = Callbacks().close_page;
    if (!Datos() || !cierra) return;
    const bool carretera = peticion == kPeticionDemoCarretera;
    cierra.funcion(cierra.app, 1, nullptr, nullptr);
    DString carpeta = TCarpetasConocidas::Ret_Path_Exe();
    carpeta << "/" << kCarpetaMapasDemoDisp << "/"
            << (carretera ? kCarpetaDemoCarreteraDisp : kCarpetaDemoTodoterrenoDisp);
    TStringNomFitx workspace;
    workspace.Set_Path_y_Fitx(carpeta.c_str(), kWorkspaceDemoDisp);
    DString error;
    Abre_Workspace(workspace.c_str(), error, nullptr, true);
    Para_Navegacion(false, false);
    if (carretera) {
        Msg_Timer_Play();
        TPuntoCoord destino;
        destino.De_Doubles(kLongitudDestinoDemoDisp, kLatitudDestinoDemoDisp);
        Navega_A_Lugar(destino, kNombreDestinoDemoDisp);
        return;
    }
    TVectorElementosGPS rutas;
    Datos()->CollectElementsOfType(rutas, 1);
    if (rutas.Count() < 1) return;
    Datos()->Flota().IniciaNavegacion(rutas[0], 0);
    Set_MovingMap(1, true);
}

void TVisor_OrvandalDuvari::Busqueda_Geocode_Disp(int comanda, const char* argumento) {
    if (!Datos()) return;
    auto* mapas = dynamic_cast<TCjtoCharts*>(&Datos()->Mapas());
    if (!mapas || !mapas->MapaParaServicio(TCjtoCharts::kServicioRed)) {
        Datos()->MessageBox(IdiomaGPS().movingmap[kTextoSinMapaRutasDisp].c_str(), TextoEDisp(kTextoNombreDisp),
                            MENSAJE_AVISO_SISTEMA);
        return;
    }
    if (comanda == COMANDA_GEOCODIFICA_DIRECCION)
        Pregunta_Geocode_Disp("", kGeocodificaDireccionDisp, nullptr, kPeticionGeocodificaDisp, nullptr);
    else if (comanda == COMANDA_BUSCA_CALLE)
        Pregunta_Geocode_Disp(argumento, kGeocodificaCalleDisp, nullptr, kPeticionGeocodificaDisp, nullptr);
    else
        Pregunta_Geocode_Disp(IdiomaGPS().menu[kTextoBuscaPDIDisp].c_str(), kGeocodificaPDIDisp, argumento,
                              kPeticionGeocodificaDisp, nullptr);
}

bool TVisor_OrvandalDuvari::Ejecuta_Comanda_Elemento_Disp(TCommandOrvandaladv& comanda) {
    TElementoGPS* e = comanda.elemento;
    switch (comanda.comanda) {
    case COMANDA_CAPAS_MAPA: {
        DString titulo;
        NomComanda(comanda.comanda, titulo, "");
        Muestra_Lista_Disp(e, kListaCapasMapaDisp, 0, titulo.c_str(), -1);
        return true;
    }
    case COMANDA_BALIZA_POR_DIRECCION:
    case COMANDA_INSERTAR_PUNTO_RUTA: {
        if (!Datos()) return true;
        // The element's own list (a list itself, or the list a waypoint lies in), its route's, else the
        // current waypoint list.
        TElementoGPS* lista = dynamic_cast<TBalizasBase*>(e) ? e : nullptr;
        if (!lista && dynamic_cast<TBalizasBase*>(e->GetPadre())) lista = e->GetPadre();
        if (!lista) lista = Datos()->RouteOfElement(e);
        if (!lista) lista = Datos()->GetBalizasActual();
        if (lista)
            Pregunta_Geocode_Disp(IdiomaGPS().rutas[kTextoBalizaDireccionDisp].c_str(), kGeocodificaBalizaDisp, nullptr,
                                  kPeticionListaBalizasDisp, lista);
        return true;
    }
    case COMANDA_ENVIAR_A_PC:
        // Only the lookup of the element's loaded track.
        if (Datos()) Datos()->TrackOfElement(e);
        return true;
    case COMANDA_RUTA_DEL_ELEMENTO:
        if (Datos()) Datos()->RouteOfElement(e);
        return true;
    case COMANDA_EDITAR_TRACK:
        Edita_Track(e);
        return true;
    case COMANDA_NAVEGAR_RUTA:
        Sigue_Ruta(e);
        return true;
    case COMANDA_COPIAR_TEXTO: {
        DString texto;
        e->Nom__Elemento(texto);
        Clipboard_SetTextBuf(texto);
        return true;
    }
    case COMANDA_PEDIR_TEXTO_ELEMENTO:
        PideTexto(kPeticionTextoElementoDisp, e, TextoEDisp(kTextoTituloTextoElementoDisp),
                  TextoEDisp(kTextoNombreDisp), "");
        return true;
    default:
        return false;
    }
}
