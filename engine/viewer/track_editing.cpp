// Editing and following a track or route from the element commands of the device viewer's dispatch
// (device_viewer_dispatch.cpp): the element being edited (ElementoNavegacion, map window state 22), the end
// of the editing (805) with its popup entries, navigation along an element (853), and the track and waypoint
// made for an answer (pending requests 54 and 41, viewer_answers.cpp). User-interface thread.
#include <cstring>
#include <memory>

#include "model/commands/commands.h"
#include "model/dataset/data_set.h"
#include "model/dataset/geocode_results.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// The popup entries of point editing: the end of the editing and the step back, told apart by their value.
constexpr int32_t kValorFinEdicionTrack = 0;
constexpr int32_t kValorPasoAtrasTrack = 1;

} // namespace

// Resolves the element to its track or route line and returns false, changing nothing, when there
// is none. The last point becomes the selected one: with 5 points that is index 4. An empty line
// gives index -1, the range in which Menu_Edicion_Puntos adds no entries.
bool TVisor_OrvandalDuvari::Edita_Track(TElementoGPS* elemento) {
    auto* track = Datos() ? dynamic_cast<TTrackRutaBase*>(Datos()->TrackOfElement(elemento)) : nullptr;
    if (!track) return false;
    SetElementoNavegacion(track);
    SetObjetoSeleccionado(track, track->NumPuntos() - 1, true);
    // Menu_Edicion_Puntos tests this state together with the navigation element and the selection,
    // so all three are set before the repaint.
    SetEstado(kEstadoEdicionPuntos);
    Repinta_Visor();
    return true;
}

// Looks the navigation element up in the data set again; if no track is found, the recalculation
// is skipped but the autosave and the return to state 0 still happen. The navigation element
// itself is not cleared here.
void TVisor_OrvandalDuvari::Fin_Edita_Track() {
    if (Datos()) {
        if (TElementoGPS* track = Datos()->TrackOfElement(ElementoNavegacion())) {
            // Derived values are brought up to date before the change is announced and before the
            // autosave below.
            track->RecalculateTodo();
            Datos_Modificados(track, 0);
        }
        Datos()->Guarda_Elementos_autoguardar();
    }
    SetEstado(0);
    Repinta_Visor();
}

// A route is preferred and a track is the fallback. The line is recalculated before navigation
// starts, and the result is that of Moving_Map_Goto_Ruta.
bool TVisor_OrvandalDuvari::Sigue_Ruta(TElementoGPS* elemento) {
    if (!Datos() || !elemento) return false;
    TElementoGPS* linea = Datos()->RouteOfElement(elemento);
    if (!linea) linea = Datos()->TrackOfElement(elemento);
    if (!linea) return false;
    linea->RecalculateTodo();
    return Moving_Map_Goto_Ruta(linea, 0, true);
}

void TVisor_OrvandalDuvari::Menu_Edicion_Puntos(TVectorComandas& lista) {
    if (EstadoWinMapa() != kEstadoEdicionPuntos || !ElementoNavegacion() || !ObjetoSeleccionado() ||
        SubSeleccionado() < 0)
        return;
    // The list may already hold this command; it is removed first so that the entry added next,
    // with the value that ends the editing, does not stand beside an earlier one.
    lista.Elimina_Comanda(COMANDA_RECALCULAR_NAVEGACION);
    lista.Anyade_Comanda(COMANDA_RECALCULAR_NAVEGACION).valor = kValorFinEdicionTrack;
    lista.Anyade_Comanda(COMANDA_BORRAR_PUNTO_ACTUAL).valor = kValorPasoAtrasTrack;
}

// ---- Elements made for an answer ---------------------------------------------------------------------

namespace {

constexpr const char* kExtensionTrackEditing = "trk";
// Passed to Altura_DEM as the no-height value; being negative, it fails the test that would
// replace the altitude.
constexpr float kSinAlturaTrackEditing = -10000.0f;
constexpr const char* kErrorNombreTrackEditing = "Not a valid track file name: ";
// The new waypoint of an answer: its properties page kind and its name prefix in a route.
constexpr int kPropiedadesBalizaRespuesta = 9;
constexpr const char* kPrefijoRutaTrackEditing = "r";
constexpr const char* kPrefijoListaTrackEditing = "wpt";

// A name prefix + counter ("%s%03d") that no point of the list has.
void NombreLibreTrackEditing(const TBalizasBase& lista, TBaliza& baliza, const char* prefijo) {
    // Takes the lowest free number: with wpt001 and wpt003 in the list, the result is wpt002.
    // Three digits are a minimum width, so 1000 gives wpt1000.
    for (int n = 1;; ++n) {
        DString nombre;
        nombre.Dsprintf("%s%03d", prefijo, n);
        bool usado = false;
        for (int i = 0; i < lista.Count() && !usado; ++i)
            if (const TBaliza* b = lista.At(i)) usado = b->GetSubString(TBaliza::kNombre) == nombre;
        if (!usado) {
            baliza.SetSubString(TBaliza::kNombre, nombre.c_str());
            return;
        }
    }
}

} // namespace

// An empty or null text makes an unnamed track and skips the file steps. Each refusal returns null
// before the data set has accepted anything.
TElementoGPS* TVisor_OrvandalDuvari::Nuevo_Track_En_Punto(TElementoGPS* elemento, const char* texto) {
    if (!Datos()) return nullptr;
    const bool con_nombre = texto && *texto;
    TStringNomFitx fichero;
    if (con_nombre) {
        // The name stays inside the data folder: no folder part, no "." or "..".
        if (std::strpbrk(texto, "/\\") || std::strcmp(texto, ".") == 0 || std::strcmp(texto, "..") == 0) {
            DString error(kErrorNombreTrackEditing);
            error << texto;
            ShowError(error.c_str());
            return nullptr;
        }
        if (Config().Data.Numero() < 1) return nullptr;
        fichero.Set_Path_y_Fitx(Config().Data.Carpeta(0).c_str(), texto);
        // The extension is set before the overwrite question, so the user is asked about the final
        // file name.
        fichero.Cambia_Ext(kExtensionTrackEditing);
        if (!Confirma_Sobrescribir(fichero.nom_total())) return nullptr;
    }
    TPuntoCoord suelo;
    if (!GetAltitudeAtScreenPoint(PuntoPulsado(), suelo)) return nullptr;
    // For an element of a waypoint list the altitude found at the screen point stays; otherwise a
    // terrain height of 0 or more replaces it.
    if (!Datos()->WaypointListOfElement(elemento)) {
        const float altura = Datos()->Altura_DEM(suelo, false, kSinAlturaTrackEditing, 0.0f);
        if (altura >= 0.0f) suelo.altitude = altura;
    }
    auto track = std::make_unique<TTrack>();
    TPuntVol punto;
    punto.punto = suelo;
    track->Anyade_Punto(punto, -1, false);
    if (con_nombre) {
        track->SetNombre(fichero);
        track->PonFlag(TElementoGPS::kFlagNuevo, false);
        track->PonFlag(TElementoGPS::kFlagGuardarAuto, true);
    }
    track->Recalculate(true, false, true, nullptr);
    if (TBaliza* primera = track->At(0)) primera->PonFlag(TElementoGPS::kFlagVisible, true);
    DString error;
    // The unique_ptr keeps ownership during the call, so a refused track is destroyed on return;
    // it is released only after the data set has accepted it.
    if (!Datos()->Anyade_Objeto(track.get(), error)) {
        if (!error.IsEmpty()) ShowError(error.c_str());
        return nullptr;
    }
    TTrack* nuevo = track.release();
    TVisor_Orvandal_Comun::Actu_Rect_Datos(false, nullptr, 0);
    // Must follow the insertion, since Edita_Track finds the track through the data set. Its
    // single point, index 0, becomes the selected one.
    Edita_Track(nuevo);
    return nuevo;
}

// Returns -1 on every path, so the result does not tell whether a waypoint was made.
int TVisor_OrvandalDuvari::Nueva_Baliza_Respuesta(TElementoGPS* elemento, const TGeoCode* lugar,
                                                  const TPuntoCoord* punto) {
    // Without a properties page to show, no waypoint is created.
    if (!Datos() || !CallbacksDevice().properties) return -1;
    // An element that has left the data set is replaced by the current waypoint list. One that is
    // present but is no waypoint list ends the call below, without that fallback.
    TElementoGPS* destino = elemento && Datos()->ContainsElement(elemento) ? elemento : Datos()->GetBalizasActual();
    auto* lista = dynamic_cast<TBalizasBase*>(destino);
    if (!lista) return -1;
    const bool en_ruta = Datos()->RouteOfElement(lista) == lista;
    auto baliza = std::make_unique<TBaliza>(lista);
    if (lugar) {
        baliza->punto = lugar->coord;
        if (!lugar->nombre.IsEmpty()) baliza->SetSubString(TBaliza::kNombre, lugar->nombre.c_str());
        DString descripcion;
        if (lugar->A_StrTot(descripcion, false, nullptr))
            baliza->SetSubString(TBaliza::kDescripcion, descripcion.c_str());
    }
    // A place without a name keeps its coordinates and description but gets a free name, such as
    // r001 in a route or wpt001 elsewhere. The configured symbol is applied only in this branch.
    if (!lugar || lugar->nombre.IsEmpty()) {
        NombreLibreTrackEditing(*lista, *baliza, en_ruta ? kPrefijoRutaTrackEditing : kPrefijoListaTrackEditing);
        DString simbolo;
        if (Config().GetValorStr("Balizas", "Simbolo", simbolo) && !simbolo.IsEmpty())
            baliza->SetSimbolo(simbolo.c_str());
    }
    // Comes after the place's data so that a filled point wins over the place's coordinates.
    if (punto && punto->Rellenado()) baliza->punto = *punto;
    baliza->PonFlag(TElementoGPS::kFlagNuevo, true);
    // The raw pointer is kept because the properties page needs the waypoint after the list has
    // taken it.
    TBaliza* nueva = baliza.release();
    lista->Inserta(nueva, -1, true);
    lista->PonFlag(TElementoGPS::kFlagModificado, true);
    Muestra_Propiedades_Disp(nueva, kPropiedadesBalizaRespuesta, kPeticionBalizaRespuesta, nueva);
    return -1;
}
