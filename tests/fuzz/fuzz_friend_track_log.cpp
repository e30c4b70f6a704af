// Feeds a friend mobile's track log reader: the input is the text the friends service sends (TRK point
// lines joined by ";|"). A text that reads appends its points to the friend's track; one that does not
// leaves the track as it was.
#include <string>

#include "fuzz_support.h"
#include "gps/live/friend_replay_mobiles.h"
#include "tracks/tracks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    TDatosMovilMovingMapFriend movil(nullptr, nullptr, nullptr);
    TTrack track;
    movil.track_grabacion = &track;
    const bool leido = movil.AppendTrackLog(texto.c_str());
    FUZZ_CHECK(leido || track.NumPuntos() == 0, "a text that did not read changed the track");
    movil.track_grabacion = nullptr;
    return 0;
}
