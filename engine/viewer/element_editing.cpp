// The viewer's element editing commands (TVisorEdicion, element_editing.h) and the reading of waypoints
// and routes from the receiver (viewer.h, "Device transfers"): each finds the loaded object the command's
// element stands for, works through the data set and the element classes and ends with the data refresh.
// User-interface thread.
#include <cstring>
#include <memory>

#include "base/busy_indicator.h"
#include "base/program_language.h"
#include "model/dataset/data_set.h"
#include "model/elements/attachments.h"
#include "model/dataset/folder_managers.h"
#include "model/interfaces/gps_transfers.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/track_collections.h"
#include "tracks/track_segments.h"
#include "tracks/tracks.h"
#include "viewer/element_editing.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"
#include "waypoints/waypoints.h"

namespace {

// {I120}: the track's ends were trimmed.
constexpr int kTextoRecortado = 120;
constexpr const char* kPrefijoTrackDeRuta = "Track from ";
constexpr const char* kExtensionTrack = "trk";
// {H545}: empty the element?
constexpr const char* kTextoVacia = "{H545}";
// The option is searched as a substring of the command's argument, so it may stand among other
// options there.
constexpr const char* kOpcionForzarElementEditing = "/force=1";
// {I215}: delete the track segment?
constexpr const char* kTextoBorraTramo = "{I215}";
constexpr int kTextoTituloError = 1; // {E1}
// {H329}: the new waypoint file is told, with the system's message style.
constexpr const char* kTextoNuevasBalizas = "{H329}";
constexpr const char* kExtensionBalizas = "wpt";
constexpr const char* kExtensionRutas = "rte";
constexpr const char* kOpcionSilencio = "/silent";
// The friends service's object types (online/friend.h): a friend and the friends list.
constexpr int kTipoAmigoEdicion = 68;
constexpr int kTipoAmigosEdicion = 67;
// Sort direction the list commands store: ascending.
constexpr int kSentidoAscendente = 1;
// Playing the selection's attachments: the user's mode (every entry) and the argument of the first sound.
constexpr int kModoReproduceUsuario = 5;
// This value is only compared with the number in the command's text. The index handed to the
// player is the position found for that sound, or -1 for all entries.
constexpr int kIndicePrimerSonido = -2;

// Switches the live reading back on when the transfer leaves, however it leaves.
class TReanudaLectura {
public:
    TReanudaLectura(TVisor_Orvandal_Comun& visor, bool activa) : visor_(visor), activa_(activa) {}
    ~TReanudaLectura() {
        if (activa_) visor_.Reanuda_MovingMap();
    }
    // A copy would switch the live reading on a second time when it is destroyed, so the guard
    // cannot be copied or assigned.
    TReanudaLectura(const TReanudaLectura&) = delete;
    TReanudaLectura& operator=(const TReanudaLectura&) = delete;

private:
    TVisor_Orvandal_Comun& visor_;
    // Holds what ParaGPS answered when the reading was stopped; with false the destructor leaves
    // the reading as it is.
    bool activa_;
};

// Hands the received elements to the data set, each marked modified; what the data set refuses is deleted.
// How many joined.
int Anyade_Recibidos(TDatos_Orvandal& datos, TVectorElementosGPS& recibidos) {
    // An element changes hands one at a time: the data set takes it and it leaves the vector, so
    // what is still in the vector at the end is what was refused. The callers' vectors discard
    // that remainder when their block ends.
    int anyadidos = 0;
    for (int i = 0; i < recibidos.Count(); ++i) {
        TElementoGPS* e = recibidos[i];
        if (!e) continue;
        // The flag is set before the element is offered, so the data set already receives it as
        // unsaved data.
        e->PonFlag(TElementoGPS::kFlagModificado, true);
        DString error;
        if (datos.Anyade_Objeto(e, error)) {
            ++anyadidos;
            // Taking the entry out keeps the vector from deleting an element the data set now
            // holds. The index steps back because the next entry slides into the gap: after taking
            // out entry 0, i goes to -1 and the loop's increment brings it to 0 again, where the
            // former entry 1 now is.
            recibidos.Extrae(i--);
        }
    }
    return anyadidos;
}

} // namespace

// ---- Reading from the receiver ----------------------------------------------------------------------

bool TVisor_Orvandal_Comun::Recibe_Balizas_GPS() {
    // Receiving waypoints starts only with the map window in state 0, so a transfer does not begin
    // in the middle of another state such as point editing.
    if (EstadoWinMapa() != 0 || !Datos()) return false;
    Reset_Herramienta();
    if (!Tiene_Funcion(kFuncionRecibeGPS)) return false;
    TDatos_Orvandal& d = *Datos();
    TTrabajosGPS* trabajos = d.TrabajosGPS();
    if (!trabajos) return false;
    int anyadidos = 0;
    {
        // ParaGPS runs as the guard is built, so the live reading has stopped before the transfer
        // starts. The vector is declared after the guard and so is destroyed before it: leftovers
        // are gone by the time the reading resumes, also on the early returns below.
        TReanudaLectura reanuda(*this, ParaGPS(true));
        TVectorElementosGPS recibidos(1, 1, true);
        if (trabajos->RecibeWaypoints(recibidos) == 0) return false;
        // A receiver without waypoints changes nothing the user has open.
        bool alguna = false;
        // One received list with a child is enough; null entries are passed over.
        for (int i = 0; i < recibidos.Count(); ++i)
            alguna = alguna || (recibidos[i] && recibidos[i]->TieneHijos() > 0);
        if (!alguna) return false;
        // A lone waypoint file that holds nothing unsaved makes room for the received list.
        if (d.Balizas().Count() == 1) {
            // This must come before the received lists join, while the count still speaks of the
            // user's own files. With one list loaded and one received, the count would be 2
            // afterwards and the old list would stay. A modified list is kept and the received one
            // is added beside it.
            TElementoGPS* unica = d.Balizas()[0];
            if (unica && !unica->Modificado()) Elimina_Objeto(unica, nullptr, false);
        }
        anyadidos = Anyade_Recibidos(d, recibidos);
    }
    // The refresh waits until the block has closed, so the live reading is running again by then.
    // It runs even when no list was accepted, since the lone unmodified list may have been
    // removed.
    Actu_Rect_Datos(true, nullptr, 0);
    Actu_Checks();
    return anyadidos > 0;
}

bool TVisor_Orvandal_Comun::Recibe_Rutas_GPS() {
    if (EstadoWinMapa() != 0 || !Datos()) return false;
    Reset_Herramienta();
    if (!Tiene_Funcion(kFuncionRecibeGPS)) return false;
    TDatos_Orvandal& d = *Datos();
    TTrabajosGPS* trabajos = d.TrabajosGPS();
    if (!trabajos) return false;
    int anyadidos = 0;
    {
        TReanudaLectura reanuda(*this, ParaGPS(true));
        // The routes of a failed transfer are discarded with the vector.
        TVectorElementosGPS recibidos(4, 4, true);
        // A transfer that answers 0 leaves before anything is handed over, so the data set is
        // unchanged and needs no refresh.
        if (trabajos->RecibeRutas(recibidos) == 0) return false;
        anyadidos = Anyade_Recibidos(d, recibidos);
    }
    Actu_Rect_Datos(true, nullptr, 0);
    Actu_Checks();
    return anyadidos > 0;
}

bool TVisor_Orvandal_Comun::Recibe_Tracks_GPS() {
    if (!Datos()) return false;
    TDatos_Orvandal& d = *Datos();
    TTrabajosGPS* trabajos = d.TrabajosGPS();
    if (!trabajos) return false;
    int anyadidos = 0;
    {
        TReanudaLectura reanuda(*this, ParaGPS(true));
        TVectorElementosGPS recibidos(4, 4, true);
        if (trabajos->RecibeTracks(recibidos) == 0) return false;
        anyadidos = Anyade_Recibidos(d, recibidos);
    }
    // Unlike the waypoint and route readings, this refresh does not ask for a fit, so the view
    // stays where the user has it and is only repainted.
    Actu_Rect_Datos(false, nullptr, 0);
    Repinta_Visor();
    return anyadidos > 0;
}

// ---- New files --------------------------------------------------------------------------------------

namespace {

// The new file's name in the first data folder with the extension; empty without a name or a folder.
TStringNomFitx Fichero_Nuevo(const char* nombre, const char* extension) {
    TStringNomFitx f;
    // The folder count is tested before folder 0 is read. The name returned here has length 0,
    // which is what both callers test to give up.
    if (!nombre || !*nombre || Config().Data.Numero() < 1) return f;
    f.Set_Path_y_Fitx(Config().Data.Carpeta(0).c_str(), nombre);
    f.Cambia_Ext(extension);
    return f;
}

} // namespace

// Makes an empty list in memory under the new file's name and hands it to the data set; the method
// does not save it itself. The modified mark is what tells the rest of the program that there is
// something to write.
TElementoGPS* TVisorEdicion::Nuevo_Fichero_Balizas(const char* nombre) {
    if (!visor_.Datos()) return nullptr;
    const TStringNomFitx f = Fichero_Nuevo(nombre, kExtensionBalizas);
    // The overwrite question comes only once there is a name to ask about, and before anything is
    // created, so a refusal leaves nothing to undo.
    if (f.strlen() == 0 || !visor_.Confirma_Sobrescribir(f.nom_total())) return nullptr;
    auto lista = std::make_unique<TBalizas>(nullptr);
    lista->SetNombre(f);
    // Guarda_Elemento sends an element with this flag to the save-as request. This list already
    // has its full name, so the flag is cleared and a later save goes straight to that file.
    lista->PonFlag(TElementoGPS::kFlagNuevo, false);
    lista->PonFlag(TElementoGPS::kFlagModificado, true);
    DString error;
    // Until the data set accepts the list, the unique_ptr owns it and a refusal deletes it on
    // return. Only after acceptance is it released, otherwise it would be deleted while the data
    // set still holds it.
    if (!visor_.Datos()->Anyade_Objeto(lista.get(), error)) return nullptr;
    TElementoGPS* nueva = lista.release();
    // The -1 selects the file as a whole, with no point inside it.
    visor_.SetObjetoSeleccionado(nueva, -1);
    visor_.Actu_Rect_Datos(false, nueva, 0);
    DString aviso(kTextoNuevasBalizas);
    IdiomaGPS().Sustituye_Id_Idioma(aviso);
    visor_.Datos()->MessageBox(aviso.c_str(), IdiomaGPS().gps[kTextoTituloError].c_str(), MENSAJE_MODAL_SISTEMA);
    return nueva;
}

TElementoGPS* TVisorEdicion::Nuevo_Fichero_Rutas(const char* nombre) {
    if (!visor_.Datos()) return nullptr;
    const TStringNomFitx f = Fichero_Nuevo(nombre, kExtensionRutas);
    if (f.strlen() == 0 || !visor_.Confirma_Sobrescribir(f.nom_total())) return nullptr;
    auto ruta = std::make_unique<TRuta>();
    ruta->SetNombre(f);
    ruta->PonFlag(TElementoGPS::kFlagNuevo, false);
    // Guarda_Marcados leaves out elements with this flag, so the new route is not put in the chain
    // of save dialogs.
    ruta->PonFlag(TElementoGPS::kFlagGuardarAuto, true);
    ruta->PonFlag(TElementoGPS::kFlagModificado, true);
    DString error;
    if (!visor_.Datos()->Anyade_Objeto(ruta.get(), error)) return nullptr;
    TElementoGPS* nueva = ruta.release();
    visor_.SetObjetoSeleccionado(nueva, -1);
    visor_.Actu_Rect_Datos(false, nueva, 0);
    return nueva;
}

// ---- Editing ----------------------------------------------------------------------------------------

bool TVisorEdicion::Desplaza_Elemento(TElementoGPS* elemento, int paso) {
    if (!elemento || !visor_.Datos()) return false;
    // The order belongs to the parent, so an element without one cannot move. A parent that
    // refuses the step, whatever its reason, leaves the view without a refresh.
    TElementoGPS* padre = elemento->GetPadre();
    if (!padre || !padre->Desplaza_Orden_hijo(elemento, paso)) return false;
    visor_.Actu_Rect_Datos(true, nullptr, 0);
    return true;
}

bool TVisorEdicion::Borra_Tramo_Track(TElementoGPS* elemento, const char* opciones) {
    if (!elemento || !visor_.Datos() || int(Config().TrackLegMode2) != 0) return false;
    // The element may be the track or something that stands for it; the data set finds the track.
    // The point comes from the viewer's selection, not from the command.
    auto* track = dynamic_cast<TTrack*>(visor_.Datos()->TrackOfElement(elemento));
    const int64_t punto = visor_.SubSeleccionado();
    // The selected index is 64 bits wide. Testing it against 0 and the number of points here is
    // what lets the cast to int below keep its value: in a track of 100 points only 0 to 99 pass.
    if (!track || punto < 0 || punto >= track->NumPuntos()) return false;
    // Null options count as no option, so the question is asked.
    if (!(opciones && std::strstr(opciones, kOpcionForzarElementEditing))) {
        DString pregunta(kTextoBorraTramo);
        IdiomaGPS().Sustituye_Id_Idioma(pregunta);
        if (visor_.Datos()->MessageBox(pregunta.c_str(), IdiomaGPS().gps[kTextoTituloError].c_str(), MENSAJE_SI_NO) !=
            RESPUESTA_SI)
            return false;
    }
    // The argument is the index of a point, not of a segment: the segment that holds the point is
    // the one deleted.
    track->Borra_Tramo(int(punto));
    visor_.Actu_Rect_Datos(false, track, 0);
    return true;
}

bool TVisorEdicion::Divide_Tramo_Seleccion(TElementoGPS* elemento) {
    if (!elemento || !visor_.Datos()) return false;
    auto* track = dynamic_cast<TTrack*>(visor_.Datos()->TrackOfElement(elemento));
    const int64_t punto = visor_.SubSeleccionado();
    // The signature check stands last, so it is reached only with a track and a valid point, when
    // there is really something to split.
    if (!track || punto < 0 || punto >= track->NumPuntos() || !track->Pregunta_Firma_Editable(true)) return false;
    if (!track->Divide_Tramo(int(punto))) return false;
    visor_.Actu_Rect_Datos(false, track, 0);
    return true;
}

bool TVisorEdicion::Operacion_Track_A(TElementoGPS* elemento) {
    if (!elemento || !visor_.Datos()) return false;
    auto* track = dynamic_cast<TTrack*>(visor_.Datos()->TrackOfElement(elemento));
    if (!track || !track->Pregunta_Firma_Editable(true)) return false;
    // The trim reports no count, so the result comes from comparing sizes: 500 points before and
    // 480 after answers true, 500 and 500 answers false.
    const int antes = track->NumPuntos();
    {
        // The inner block ends the busy indicator before the refresh and the message, so it is not
        // showing while the user reads the message.
        TRelojTierra ocupado(true);
        track->Recorta_Vuelo(false);
    }
    visor_.Actu_Rect_Datos(false, track, 0);
    visor_.Datos()->MessageBox(IdiomaGPS().vuelos[kTextoRecortado].c_str(), IdiomaGPS().gps[kTextoTituloError].c_str(),
                               MENSAJE_INFORMACION_SISTEMA);
    return track->NumPuntos() != antes;
}

TElementoGPS* TVisorEdicion::Track_Desde_Ruta(TElementoGPS* elemento) {
    if (!elemento || !visor_.Datos()) return nullptr;
    TElementoGPS* ruta = visor_.Datos()->RouteOfElement(elemento);
    if (!ruta) return nullptr;
    auto track = std::make_unique<TTrack>();
    DString nombre(kPrefijoTrackDeRuta);
    // A route file called North.rte gives "Track from North.trk". The name has no folder, so it
    // does not point at a place on disk yet.
    nombre << ruta->Nombre().nom_fitx_sinext().c_str() << "." << kExtensionTrack;
    track->SetNombre(TStringNomFitx(nombre.c_str()));
    // The track is filled before it joins the data set, so a route that cannot be converted never
    // leaves a half-made track among the files; the unique_ptr deletes it.
    if (!visor_.Datos()->Convierte_Ruta_A_Track(ruta, track.get())) return nullptr;
    DString error;
    if (!visor_.Datos()->Anyade_Objeto(track.get(), error)) return nullptr;
    TElementoGPS* nuevo = track.release();
    visor_.Actu_Rect_Datos(false, nuevo, 0);
    nuevo->PonFlag(TElementoGPS::kFlagModificado, true);
    // With this flag a save goes through the save-as request, where the user chooses the folder
    // the name lacks.
    nuevo->PonFlag(TElementoGPS::kFlagNuevo, true);
    visor_.SetObjetoSeleccionado(nuevo, -1);
    return nuevo;
}

bool TVisorEdicion::Invierte_Track(TElementoGPS* elemento) {
    if (!elemento || !visor_.Datos()) return false;
    auto* track = dynamic_cast<TTrack*>(visor_.Datos()->TrackOfElement(elemento));
    if (!track) return false;
    // Only the loaded track is reversed here; the true returned below says that a track was found
    // and reversed.
    track->Invierte();
    visor_.Actu_Rect_Datos(false, track, 0);
    return true;
}

bool TVisorEdicion::Vacia_Elemento(TElementoGPS* elemento) {
    if (!elemento || !visor_.Datos()) return false;
    DString pregunta(kTextoVacia);
    IdiomaGPS().Sustituye_Id_Idioma(pregunta);
    if (visor_.Datos()->MessageBox(pregunta.c_str(), IdiomaGPS().gps[kTextoTituloError].c_str(), MENSAJE_SI_NO) !=
        RESPUESTA_SI)
        return false;
    // The name is copied before the element is emptied and put back afterwards, so the emptied
    // element still belongs to its file whatever Vacia does to the name.
    const TStringNomFitx nombre = elemento->Nombre();
    elemento->Vacia();
    elemento->SetNombre(nombre);
    visor_.Actu_Rect_Datos(true, nullptr, 0);
    return true;
}

bool TVisorEdicion::Une_Tramo(TElementoGPS* segmento) {
    auto* tramo = dynamic_cast<TTramoTrack*>(segmento);
    // A segment whose first point is index 0 opens the track and has no previous one to join. The
    // null test also covers elements that are not segments, because the cast gives null for them.
    if (tramo == nullptr || tramo->track == nullptr || tramo->primero <= 0) return false;
    // The join makes the track's segments anew: the segment element is gone after it.
    TTrack* track = tramo->track;
    // The join is asked for by the point where the segment starts: for a segment of points 40 to
    // 69, Une_Tramo(40) joins it to the one ending at 39. The answer 0 means nothing was joined
    // and no refresh is needed.
    if (track->Une_Tramo(tramo->primero) == 0) return false;
    visor_.Actu_Rect_Datos(false, track, 0);
    return true;
}

// Joining with the next segment is the same operation as Une_Tramo, seen from the other side. In a
// track of 100 points, a segment ending at 39 joins at 40, the start of the next one; a segment
// ending at 99 gives 100, which is past the last point, and is refused.
bool TVisorEdicion::Une_Tramo_Siguiente(TElementoGPS* segmento) {
    auto* tramo = dynamic_cast<TTramoTrack*>(segmento);
    if (tramo == nullptr || tramo->track == nullptr || tramo->ultimo < 0) return false;
    // The track is taken from the segment now because the segment element does not outlive the
    // join, while the refresh still needs the track.
    TTrack* track = tramo->track;
    // The next segment starts after this one's last point; the last segment has none.
    if (tramo->ultimo + 1 >= track->NumPuntos() || track->Une_Tramo(tramo->ultimo + 1) == 0) return false;
    visor_.Actu_Rect_Datos(false, track, 0);
    return true;
}

bool TVisorEdicion::Rellena_Alturas(TElementoGPS* elemento, const char* opciones) {
    if (elemento == nullptr || visor_.Datos() == nullptr || visor_.Datos()->TrackOfElement(elemento) == nullptr)
        return false;
    DString texto;
    bool ok = false;
    {
        TRelojTierra ocupado(true);
        // The data set fills texto with the outcome for both success and failure, possibly as a
        // language identifier, which is replaced further down before it is shown.
        ok = visor_.Datos()->Alturas_Track_DEM(elemento, texto, true);
    }
    visor_.Actu_Rect_Datos(false, elemento, 0);
    // The silent option drops only the message; the altitudes, the refresh and the returned result
    // are the same.
    if (!(opciones != nullptr && std::strstr(opciones, kOpcionSilencio) != nullptr)) {
        IdiomaGPS().Sustituye_Id_Idioma(texto);
        visor_.Datos()->MessageBox(texto.c_str(), IdiomaGPS().gps[kTextoTituloError].c_str(),
                                   ok ? MENSAJE_INFORMACION_SISTEMA : MENSAJE_AVISO_SISTEMA);
    }
    return ok;
}

bool TVisorEdicion::Alturas_Balizas() {
    if (visor_.Datos() == nullptr) return false;
    TElementoGPS* lista = visor_.Datos()->GetBalizasActual();
    if (lista == nullptr) return false;
    // The list is handled as a whole. The true returned below says that there was a current
    // waypoint file, not that an altitude changed.
    visor_.Datos()->Alturas_Balizas_DEM(lista);
    visor_.Actu_Rect_Datos(false, lista, 0);
    return true;
}

// ---- Waypoints at the position, cleaning, sorting, route points -----------------------------------

namespace {

// Whether a waypoint is being made at the position: a second call meanwhile does nothing.
bool nueva_baliza_en_curso = false;

// The current mobile's position (on the road it navigates) while the fleet runs; false without one or
// without a fix.
bool Posicion_Movil_Edicion(TDatos_Orvandal& datos, TPuntoCoord& punto) {
    TControlFlotaBase& flota = datos.Flota();
    if (!flota.EsActivo()) return false;
    // The order matters: the call fills the point, and only then is it tested for being set and
    // within range. Callers may use the point only when the answer is true.
    return flota.PosicionMovilActualCorregida(punto) && punto.Rellenado() && punto.En_Rango();
}

TElementoGPS* Nueva_Baliza_GPS(TVisor_Orvandal_Comun& visor, const char* fichero) {
    TDatos_Orvandal* datos = visor.Datos();
    // This return comes before the object that clears the flag exists, so a nested call leaves the
    // flag of the call still running untouched.
    if (nueva_baliza_en_curso || datos == nullptr) return nullptr;
    nueva_baliza_en_curso = true;
    struct TFin {
        // The destructor clears the flag on each later return, early or not; without it, one
        // attempt without a fix would block every later mark.
        ~TFin() { nueva_baliza_en_curso = false; }
    } fin;
    TPuntoCoord punto;
    if (!Posicion_Movil_Edicion(*datos, punto)) return nullptr;
    auto* lista = dynamic_cast<TBalizas*>(datos->GetBalizasActual());
    if (lista == nullptr) return nullptr;
    TBaliza* baliza = lista->Anyade_En_Punto(visor.ContextoMapa(), punto, nullptr);
    if (baliza == nullptr) return nullptr;
    // The attachment is optional: without a file name, or when no container can be made, the
    // waypoint still stands without it.
    if (fichero != nullptr && *fichero != '\0' && baliza->CreateContenedor(baliza)) {
        if (TContenedor* c = baliza->GetContenedor(0)) {
            c->PonFlag(TElementoGPS::kFlagModificado, true);
            c->Anyade_Fichero(fichero, nullptr, 0);
        }
    }
    visor.Repinta_Visor();
    // It has its file, the autosave keeps it, it is shown; and it is written now.
    lista->PonFlag(TElementoGPS::kFlagNuevo, false);
    // With the flag for new files cleared, the save below writes to the list's own file without
    // asking for a name, provided the list has one.
    lista->PonFlag(TElementoGPS::kFlagGuardarAuto, true);
    lista->PonFlag(TElementoGPS::kFlagVisible, true);
    // The false keeps the list loaded after it is saved; with true it would be removed, and the
    // waypoint returned below along with it.
    visor.Guarda_Elemento(lista, false);
    return baliza;
}

bool Operacion_Track_B(TVisor_Orvandal_Comun& visor, TElementoGPS* elemento) {
    if (elemento == nullptr || visor.Datos() == nullptr) return false;
    auto* track = dynamic_cast<TTrack*>(visor.Datos()->TrackOfElement(elemento));
    if (track == nullptr) return false;
    {
        TRelojTierra ocupado(true);
        // The caller learns only that a track was found and filtered; the number of points dropped
        // is not reported.
        track->Filtra_Aberrantes();
    }
    visor.Actu_Rect_Datos(false, track, 0);
    return true;
}

bool Ordena_Lista(TVisor_Orvandal_Comun& visor, TElementoGPS* elemento, const char* campo_texto) {
    TDatos_Orvandal* datos = visor.Datos();
    if (elemento == nullptr || datos == nullptr || campo_texto == nullptr || *campo_texto == '\0') return false;
    // The branches below fill these three: the list to sort, the settings group that remembers the
    // order, and whether the waypoint files are ordered too. A null list ends the command; a null
    // group, as for tracks, means nothing is stored in the settings.
    TElementoGPS* lista = nullptr;
    TSortConfig* grupo = nullptr;
    bool de_balizas = false;
    const int tipo = int(elemento->Tipo_Obj());
    if (tipo == OBJ_BALIZA || tipo == OBJ_LISTA_BALIZAS) {
        lista = datos->WaypointListOfElement(elemento);
        grupo = &Config().Wpts_Ordenar;
        de_balizas = true;
    } else if (tipo == kTipoAmigoEdicion) {
        lista = elemento->GetPadre();
        grupo = &Config().Amigos_Ordenar;
    } else if (tipo == OBJ_TRACK) {
        TElementoGPS* padre = elemento->GetPadre();
        // A track that hangs directly from a track collection sorts that collection; one with
        // another parent, or none, sorts the data set's whole track collection.
        lista = padre != nullptr && padre->Tipo_Obj() == OBJ_TRACKS ? padre : &datos->Tracks();
    } else if (tipo == OBJ_TRACKS) {
        lista = elemento;
    } else if (dynamic_cast<TManagerFiles*>(elemento) != nullptr) {
        lista = &datos->Tracks();
    }
    if (lista == nullptr) return false;
    const int campo = DString(campo_texto).atoi();
    TPuntoCoord centro;
    // The view's centre is passed as the reference point of the sort, or null when the view has no
    // centre to give.
    const TPuntoCoord* punto = visor.Centro_Vista(centro) ? &centro : nullptr;
    lista->SortBy(TEnumCampo(campo), kSentidoAscendente, punto);
    // The field is stored so that OrdenadoPor can answer later which order is in force. Tracks
    // need no such store, because their collection keeps its own field.
    if (grupo != nullptr) grupo->Set(campo, kSentidoAscendente, nullptr, 0);
    if (de_balizas) {
        // Sorting the list orders the waypoints inside one file; this orders the waypoint files
        // among themselves, with the same reference point.
        if (auto* ficheros = dynamic_cast<TVecBalizas*>(&datos->Balizas())) ficheros->Ordena_Ficheros(punto);
    }
    visor.Actu_Rect_Datos(false, lista, 0);
    return true;
}

// The field the track files are sorted by; -1 unsorted.
int Campo_Orden_Tracks(TDatos_Orvandal* datos) {
    auto* tracks = datos != nullptr ? dynamic_cast<TVecVuelos*>(&datos->Tracks()) : nullptr;
    return tracks != nullptr ? tracks->Campo_Orden() : -1;
}

// The route waypoint the viewer points at becomes the selection: the pointed element is the element's
// route and its first sub-index names one of its points.
bool Selecciona_Punto_Ruta_Senyalado(TVisor_Orvandal_Comun& visor, TElementoGPS* elemento) {
    if (elemento == nullptr || visor.Datos() == nullptr) return false;
    auto* ruta = dynamic_cast<TRuta*>(visor.Datos()->RouteOfElement(elemento));
    // The pointed object must be the very same route as the element's, because the sub-index read
    // next counts points of the pointed object and would mean nothing in another route.
    if (ruta == nullptr || visor.ObjetoSenyalado() != ruta) return false;
    TBaliza* punto = ruta->At(visor.SubSenyalado(0));
    if (punto == nullptr) return false;
    visor.SetObjetoSeleccionado(punto, -1);
    return true;
}

// The attachments of the selected track point (else of the waypoint that starts its segment) or of the
// selected waypoint: the one the text names, the first sound for "-2", else all; what fails is told.
bool Reproduce_Adjuntos_Seleccion(TVisor_Orvandal_Comun& visor, const char* texto) {
    TDatos_Orvandal* datos = visor.Datos();
    TElementoGPS* seleccion = visor.ObjetoSeleccionado();
    if (datos == nullptr || seleccion == nullptr) return false;
    TContenedor* contenedor = nullptr;
    if (auto* track = dynamic_cast<TTrack*>(datos->TrackOfElement(seleccion))) {
        const int64_t punto = visor.SubSeleccionado();
        // With no point selected, or an index outside the track, the container stays null and the
        // function ends below without playing anything.
        if (punto >= 0 && punto < track->NumPuntos()) {
            if (const TPuntVol* p = track->Punto(int(punto))) contenedor = p->Contenedor_Baliza();
            if (contenedor == nullptr)
                if (const TPuntVol* inicio = track->Punto(track->Inicio_Tramo(int(punto))))
                    contenedor = inicio->Contenedor_Baliza();
        }
    } else if (seleccion->Tipo_Obj() == OBJ_BALIZA) {
        contenedor = seleccion->GetContenedor(0);
    }
    if (contenedor == nullptr || contenedor->Count() == 0) return false;
    // The value -1 asks for all entries and remains when the text is empty or matches nothing.
    int indice = -1;
    if (texto != nullptr && *texto != '\0') {
        // The text is tried as a file name first, so an attachment really called "-2" is found
        // before the number is read as a request for the first sound.
        const TFitxCont* elegido = contenedor->Busca_Fichero(texto);
        if (elegido == nullptr && DString(texto).atoi() == kIndicePrimerSonido)
            elegido = contenedor->Busca_Tipo(ADJ_SONIDO, false);
        // The player wants a position, not a pointer, so the chosen entry is looked up by
        // identity: the third attachment gives 2.
        for (int i = 0; elegido != nullptr && i < contenedor->Count(); ++i)
            if ((*contenedor)[i] == elegido) indice = i;
    }
    DString mensaje;
    if (visor.Reproduce_Contenedor(contenedor, kModoReproduceUsuario, mensaje, indice, nullptr, nullptr, false))
        return true;
    if (!mensaje.IsEmpty())
        datos->MessageBox(mensaje.c_str(), IdiomaGPS().gps[kTextoTituloError].c_str(), MENSAJE_AVISO_SISTEMA);
    return false;
}

} // namespace

bool TVisor_Orvandal_Comun::OrdenadoPor(TElementoGPS* elemento, const char* texto) {
    if (texto == nullptr || elemento == nullptr) return false;
    // Stays -1 for an element that belongs to no sortable list. The same value is what
    // Campo_Orden_Tracks gives for unsorted tracks, so the text "-1" asks whether no order is in
    // force.
    int esperado = -1;
    const int tipo = int(elemento->Tipo_Obj());
    // A waypoint or a friend is judged by the list that holds it, other elements by themselves. A
    // waypoint whose parent is not a waypoint list finds no field here.
    TElementoGPS* lista = tipo == OBJ_BALIZA || tipo == kTipoAmigoEdicion ? elemento->GetPadre() : elemento;
    if (tipo == OBJ_TRACK || tipo == OBJ_TRACKS || dynamic_cast<TManagerFiles*>(elemento) != nullptr)
        esperado = Campo_Orden_Tracks(Datos());
    else if (lista != nullptr && lista->Tipo_Obj() == OBJ_LISTA_BALIZAS)
        esperado = int(Config().Wpts_Ordenar.Campo);
    else if (lista != nullptr && int(lista->Tipo_Obj()) == kTipoAmigosEdicion)
        esperado = int(Config().Amigos_Ordenar.Campo);
    // Compares field numbers: the text "3" answers true for a waypoint list while the stored
    // waypoint field is 3.
    return DString(texto).atoi() == esperado;
}

// For nearly all commands, true means that the command belongs to this group, not that it changed
// something: a join refused for lack of a neighbour still answers true. The waypoint mark is the
// exception.
bool TVisorEdicion::Ejecuta_Comanda_Edicion(TCommandOrvandaladv& r) {
    switch (r.comanda) {
    case COMANDA_UNIR_TRAMO_ANTERIOR:
    case COMANDA_UNIR_TRAMO_SIGUIENTE: {
        auto* tramo = dynamic_cast<TTramoTrack*>(r.elemento);
        // The track is read before the join, while the segment element still exists.
        TTrack* track = tramo != nullptr ? tramo->track : nullptr;
        const bool unido =
            r.comanda == COMANDA_UNIR_TRAMO_ANTERIOR ? Une_Tramo(r.elemento) : Une_Tramo_Siguiente(r.elemento);
        // The joined segment element is gone: what reads the record after (the command state) reads its track.
        if (unido) r.elemento = track;
        return true;
    }
    case COMANDA_RELLENAR_ALTITUDES:
    case COMANDA_ALTITUDES_TRACK:
        Rellena_Alturas(r.elemento, r.argumento.c_str());
        return true;
    case COMANDA_ALTITUDES_BALIZAS:
        Alturas_Balizas();
        return true;
    case COMANDA_PARTIR_TRACK:
        Divide_Tramo_Seleccion(r.elemento);
        return true;
    case COMANDA_INVERTIR_TRACK:
        Invierte_Track(r.elemento);
        return true;
    case COMANDA_RECORTAR_EXTREMOS:
        Operacion_Track_A(r.elemento);
        return true;
    case COMANDA_LIMPIAR_TRACK:
        Operacion_Track_B(visor_, r.elemento);
        return true;
    case COMANDA_MARCAR_BALIZA:
    case COMANDA_MARCA_CON_SONIDO:
        // The new waypoint goes back in the record (none when nothing was made); the mark answers
        // whether it made one.
        r.elemento = Nueva_Baliza_GPS(visor_, r.argumento.c_str());
        // The mark with sound counts as handled in either case; the plain mark answers false when
        // there was no position or no current waypoint file.
        return r.comanda != COMANDA_MARCAR_BALIZA || r.elemento != nullptr;
    case COMANDA_ORDENAR_LISTA:
        Ordena_Lista(visor_, r.elemento, r.argumento.c_str());
        return true;
    case COMANDA_ABRIR_ADJUNTO:
        Reproduce_Adjuntos_Seleccion(visor_, r.argumento.c_str());
        return true;
    case COMANDA_SELECCIONAR_PUNTO_RUTA:
        Selecciona_Punto_Ruta_Senyalado(visor_, r.elemento);
        return true;
    case COMANDA_VACIAR_ELEMENTO:
        Vacia_Elemento(r.elemento);
        return true;
    case COMANDA_RECIBIR_TRACKS:
        visor_.Recibe_Tracks_GPS();
        return true;
    case COMANDA_RECIBIR_BALIZAS:
        visor_.Recibe_Balizas_GPS();
        return true;
    case COMANDA_RECIBIR_RUTAS:
        visor_.Recibe_Rutas_GPS();
        return true;
    case COMANDA_SUBIR_EN_LISTA:
    case COMANDA_BAJAR_EN_LISTA:
        if (r.comanda == COMANDA_SUBIR_EN_LISTA)
            visor_.Sube_Elemento(r.elemento, r.argumento.c_str());
        else
            visor_.Baja_Elemento(r.elemento, r.argumento.c_str());
        return true;
    case COMANDA_BORRAR_TRAMO:
        Borra_Tramo_Track(r.elemento, r.argumento.c_str());
        return true;
    default:
        return false;
    }
}
