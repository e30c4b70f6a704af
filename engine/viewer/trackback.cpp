// Trackback (the navigation part, viewer_navigation.h): the track that the current mobile records is copied reversed
// and navigated, to lead back along the way travelled. Command 2485, user-interface thread.
//
// The copy is the GPX document of the track as its appending save writes it, taken under a read block of
// the track (the GPS reader appends to it meanwhile) and written through a temporary file. Only GPX track
// logs are copied.
#include <string>

#include "base/file_utils.h"
#include "base/program_log.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_block.h"
#include "model/dataset/data_set_neighbours.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "viewer/viewer.h"
#include "viewer/viewer_navigation.h"

namespace {

constexpr const char* kExtensionGPX = "GPX";
constexpr const char* kBloqueGPX = "TVisor::TrackBack GPX";
// Bit of the reopened track's state byte that marks a trackback copy.
constexpr uint8_t kEstadoTrackBack = 2;

// Writes the text through a temporary file renamed over the target; false when it could not.
bool EscribeFichero(const std::string& destino, const std::string& texto) {
    // A fresh name of its own beside the target, made exclusively: nothing planted there is written through.
    std::string temporal;
    orvan_platform::RemoveStaleTempsBeside(destino.c_str());
    if (!orvan_platform::CreateTempBeside(destino.c_str(), false, temporal)) return false;
    FILE* f = std::fopen(temporal.c_str(), "wb");
    if (f == nullptr) {
        std::remove(temporal.c_str());
        return false;
    }
    const bool escrito = std::fwrite(texto.data(), 1, texto.size(), f) == texto.size();
    const bool cerrado = std::fclose(f) == 0;
    if (!escrito || !cerrado || !orvan_platform::ReplaceFile(temporal.c_str(), destino.c_str())) {
        std::remove(temporal.c_str());
        return false;
    }
    return true;
}

} // namespace

TElementoGPS* TNavegacionVisor::TrackBack() {
    if (visor_.Datos() == nullptr) return nullptr;
    TControlFlotaBase& flota = visor_.Datos()->Flota();
    auto* log = dynamic_cast<TTrack*>(flota.TrackDeMovil(flota.MovilActual()));
    if (log == nullptr || log->NumPuntos() < 1) return nullptr;
    if (int(Config().GravarTrack_MovingMap) == 0) return nullptr;
    visor_.Reporta_Inicio_Navegacion("GoBackTrack");
    if (!log->Nombre().es_extension(kExtensionGPX) || Config().Data.Numero() < 1) return nullptr;
    TStringNomFitx fichero;
    fichero.Set_Path_y_Fitx(Config().Data.Carpeta(0).c_str(),
                            (std::string(kNombreTrackBack) + "." + kExtensionGPX).c_str());
    std::string texto;
    {
        TThreadBlockElem bloque(log, false, kBloqueGPX);
        log->Guarda_GPX_Fichero(texto);
    }
    if (!EscribeFichero(fichero.c_str(), texto)) {
        RegistraComun((std::string("TrackBack: cannot write ") + fichero.c_str()).c_str(), true);
        return nullptr;
    }
    if (TElementoGPS* anterior = visor_.Datos()->Busca_Por_Fichero(fichero))
        visor_.Elimina_Objeto(anterior, nullptr, true);
    TElementoGPS* abierto = visor_.Abre_Archivo(fichero.c_str(), nullptr, "", 0, -1);
    auto* track = dynamic_cast<TTrack*>(abierto);
    if (track == nullptr) return abierto;
    track->estado |= kEstadoTrackBack;
    track->Invierte();
    DString error;
    if (!track->GravateComo(track->Nombre(), error, nullptr, "")) {
        RegistraComun((std::string("TrackBack: ") + error.c_str()).c_str(), true);
    }
    flota.ParaNavegacion();
    flota.IniciaNavegacion(track, 0);
    return track;
}
