// The friend mobile and the replay mobile (friend_replay_mobiles.h).
//
// A friend's track log, as the friends service sends it, is the point lines of a TRK track file with
// ";|" between lines. It is read as a TRK text whose header this file supplies:
//
//   | line          | meaning                                    |
//   |---------------|--------------------------------------------|
//   | "B  UTF-8"    | code page of the texts                     |
//   | "G  WGS 84"   | datum of the coordinates                   |
//   | "U  1"        | coordinates in degrees                     |
//   | (given lines) | "T ..." point lines of the track           |
//   | "F"           | end of the file                            |
#include "gps/live/friend_replay_mobiles.h"

#include <string>

#include "graphics/dib.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_block.h"
#include "model/interfaces/exchange_points.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// These lines precede the received ones. The header ends in a line break so the first received
// line starts on its own line, and the closing part begins with one because the received text need
// not end in a line break.
constexpr const char* kCabeceraTrk = "B  UTF-8\r\nG  WGS 84\r\nU  1\r\n";
constexpr const char* kFinTrk = "\r\nF";
constexpr const char* kSeparadorAmigos = ";|";
constexpr const char* kFinLinea = "\r\n";

} // namespace

// ---- Friend ------------------------------------------------------------------------------------------

TDatosMovilMovingMapFriend::TDatosMovilMovingMapFriend(TDatos_Orvandal* datos, TElementoGPS* padre, TElementoGPS* amigo)
    : TDatosMovilMovingMap(datos, padre) {
    // A null friend, or an element that is not a TAmigoMovil, leaves both friend pointers null.
    // Otherwise both are set, so the other methods test one and may use the other.
    amigo_ = dynamic_cast<TAmigoMovil*>(amigo);
    if (amigo_ == nullptr) return;
    elemento_amigo_ = amigo;
    amigo_->SetMovil(this);
    icono_rotable = false;
}

TDatosMovilMovingMapFriend::~TDatosMovilMovingMapFriend() {
    // Kept in a local because the pointer is cleared below, while the removal from the parent
    // still depends on whether there was a link.
    const bool enlazado = amigo_ != nullptr;
    // The friend's link is cleared only if it still points here; if the friend has since been
    // given another mobile, that link survives.
    if (enlazado && amigo_->Movil() == this) amigo_->SetMovil(nullptr);
    amigo_ = nullptr;
    elemento_amigo_ = nullptr;
    // A friend's mobile leaves the fleet's list (which does not delete it) before it dies.
    if (enlazado)
        if (TElementoGPS* padre = GetPadre()) padre->Saca_Hijo(this);
}

// A friend's mobile shows only if the friend, the friend's direct parent when it has one, and the
// base rule all allow it. Higher ancestors are not asked here.
bool TDatosMovilMovingMapFriend::IsVisible() {
    if (elemento_amigo_ != nullptr) {
        if (!elemento_amigo_->IsVisible()) return false;
        if (TElementoGPS* grupo = elemento_amigo_->GetPadre(); grupo != nullptr && !grupo->IsVisible()) return false;
    }
    return TDatosMovilMovingMap::IsVisible();
}

void TDatosMovilMovingMapFriend::Nombre_Icono(DString& nombre) const {
    nombre = "";
    if (elemento_amigo_ == nullptr) return;
    int indice = -1;
    TStringNomFitx fichero;
    TDibIG* dib = elemento_amigo_->GetIcon(indice, fichero);
    // A picture without a file name is identified by the friend's name instead; without a picture
    // the name stays empty.
    if (dib != nullptr) nombre = fichero.strlen() > 0 ? DString(fichero.c_str()) : DString(amigo_->NombreAmigo());
}

// Clears the previous icon first, so every early return leaves the mobile with no picture and an
// empty loaded name, never a stale pair.
void TDatosMovilMovingMapFriend::Carga_Icono() {
    icono_bmp = nullptr;
    icono_cargado = "";
    icono_rotable = false;
    if (elemento_amigo_ == nullptr) return;
    int indice = -1;
    TStringNomFitx fichero;
    TDibIG* dib = elemento_amigo_->GetIcon(indice, fichero);
    if (dib == nullptr || dib->Width() <= 0) return;
    if (!icono_copia) icono_copia = std::make_unique<TDibIG>();
    // The mobile draws from its own copy, whose buffer is reused between loads; icono_bmp only
    // points into it and must not outlive or delete it.
    if (!dib->Copia_Trozo(*icono_copia, dib->Rect())) return;
    icono_bmp = icono_copia.get();
    // Recorded only once the copy succeeded, and through the same method that names the icon, so
    // the two names agree while the friend's picture is unchanged.
    Nombre_Icono(icono_cargado);
}

// Does nothing when a recording track already exists or there is no data set, so repeated calls do
// not create a second track.
void TDatosMovilMovingMapFriend::Crea_Track_Vivo() {
    if (track_grabacion != nullptr || datos == nullptr) return;
    TStringNomFitx nombre;
    DString texto;
    Nombre_Fichero_Track(nombre, texto);
    auto* track = dynamic_cast<TTrack*>(TDatos_Orvandal::CreaElementoGPS(OBJ_TRACK, nullptr));
    if (track == nullptr) return;
    track->SetNombre(nombre);
    DString error;
    // If the data set refuses the track it is still owned here and is deleted; track_grabacion is
    // set only after it was accepted.
    if (!datos->Anyade_Objeto(track, error)) {
        delete track;
        return;
    }
    track_grabacion = track;
}

bool TDatosMovilMovingMapFriend::AppendTrackLog(const char* texto) {
    if (track_grabacion == nullptr || texto == nullptr) return false;
    std::string s = kCabeceraTrk;
    s += texto;
    s += kFinTrk;
    // Separator and line break are both two characters, so the text keeps its length and the
    // search resumes just past each replacement: "T a;|T b" becomes two lines, "T a" and "T b".
    for (size_t i = 0; (i = s.find(kSeparadorAmigos, i)) != std::string::npos; i += 2)
        s.replace(i, 2, kFinLinea);
    // The text is parsed into a temporary track before the recording track is touched, so
    // unreadable or pointless input changes nothing and the block below lasts only for the
    // appending.
    TTrack leido;
    DString error;
    if (!leido.Lee_TRK_Texto(s.data(), s.size(), "tracklog", error, nullptr, false)) return false;
    if (leido.NumPuntos() == 0) return false;
    TThreadBlockElem bloqueo(track_grabacion, true, "TDatosMovilMovingMapFriend::AppendTrackLog");
    for (int i = 0; i < leido.NumPuntos(); ++i)
        if (const TPuntVol* p = leido.Punto(i)) track_grabacion->Anyade_Punto(*p, -1);
    return true;
}

// Null while there is no recording track.
TElementoGPS* TDatosMovilMovingMapFriend::TrackMovil() {
    return track_grabacion;
}

// ---- Replay ------------------------------------------------------------------------------------------

TDatosMovilMovingMapPlayTrack::TDatosMovilMovingMapPlayTrack(TDatos_Orvandal* datos, TElementoGPS* padre,
                                                             TElementoGPS* elemento, float factor)
    : TDatosMovilMovingMap(datos, padre), factor(factor) {
    tipo = kReplay;
    // May be null: each method that uses the element checks it and falls back.
    estado.elemento = elemento;
}

bool TDatosMovilMovingMapPlayTrack::Posicion_Replay(int ms, TPosicionTrack& posicion) const {
    if (estado.elemento == nullptr || datos == nullptr) return false;
    const auto* puntos = dynamic_cast<const TPuntosIntercambio*>(estado.elemento);
    if (puntos == nullptr) return false;
    // The offset is scaled by the replay rate: at rate 10, 500 ms adds 10 * 500 * 0.001 = 5 to the
    // replay time.
    const double tiempo = datos->replay.tiempo + double(datos->VelocidadAnimacion()) * double(ms) * 0.001;
    TPosicionTrack p;
    p.mascara = TPosicionTrack::kMascaraReplay;
    TThreadBlockElem bloqueo(estado.elemento, false, "TDatosMovilMovingMapPlayTrack::GetCoordsView");
    if (!PosicionEnTiempo(*puntos, tiempo, p)) return false;
    // Written only on success, so a caller's position is unchanged when the method returns false.
    posicion = p;
    return true;
}

bool TDatosMovilMovingMapPlayTrack::GetCoordsView(int a, TPuntoCoord& centro, float& escala, bool& b, float& angulo,
                                                  EPreferedPosView& posicion, int c, float& d) {
    TPosicionTrack p;
    // An offset of 0 skips the replay. When the replay has no position, the base still receives
    // the caller's parameters untouched, since only the local p was passed.
    if (a != 0 && Posicion_Replay(a, p)) {
        centro = p.punto;
        angulo = p.velocidad;
        escala = p.rumbo;
        b = true;
        return true;
    }
    return TDatosMovilMovingMap::GetCoordsView(a, centro, escala, b, angulo, posicion, c, d);
}

// Tries the element's own text, then its file name without extension, then the fixed animation
// name, so the result is never empty.
void TDatosMovilMovingMapPlayTrack::Nom__Elemento(DString& texto) const {
    texto = "";
    if (estado.elemento != nullptr) {
        estado.elemento->Nom__Elemento(texto);
        if (texto.IsEmpty()) texto = estado.elemento->Nombre().nom_fitx_sinext();
    }
    if (texto.IsEmpty()) texto = kNombreAnimacion;
}

void TDatosMovilMovingMapPlayTrack::Nombre_Icono(DString& nombre) const {
    nombre = "";
    if (estado.elemento != nullptr) {
        int indice = -1;
        TStringNomFitx fichero;
        // Unlike the friend's mobile, a picture counts here only if it has a file name; otherwise
        // the base chooses the icon.
        if (estado.elemento->GetIcon(indice, fichero) != nullptr && fichero.strlen() > 0) nombre = fichero.c_str();
    }
    if (nombre.IsEmpty()) TDatosMovilMovingMap::Nombre_Icono(nombre);
}

// Follows the same steps as Nom__Elemento, but the last resort is the base's displayed name
// instead of the fixed animation name.
void TDatosMovilMovingMapPlayTrack::Nombre_Mostrado(DString& texto) const {
    texto = "";
    if (estado.elemento != nullptr) {
        estado.elemento->Nom__Elemento(texto);
        if (texto.IsEmpty()) texto = estado.elemento->Nombre().nom_fitx_sinext();
    }
    if (texto.IsEmpty()) TDatosMovilMovingMap::Nombre_Mostrado(texto);
}
