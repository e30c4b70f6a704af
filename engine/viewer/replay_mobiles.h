// What the viewer's track replay (replay_commands.cpp) needs of the fleet's mobiles beyond the fleet's own
// interface. The GPS input subsystem fills it at start (gps_hooks.cpp); until then a replayed fix is not
// added to its mobile (false), no mobile has a distance along a navigation (-1) and no shown position moves
// between fixes.
#pragma once

class TElementoGPS;
struct TPosicionTrack;

struct TEnlaceMovilesReplay {
    // Adds the replayed position to the mobile as a live fix (acepta: even close in time to the last one);
    // true when it became a new position.
    bool (*anyade_fix)(TElementoGPS* movil, const TPosicionTrack& fix, bool acepta) = nullptr;
    // The distance (metres) the mobile has travelled along the element it navigates; -1 when unknown.
    float (*distancia_navegada)(const TElementoGPS* movil) = nullptr;
    // The element the mobile navigates along (not owned); null for none.
    TElementoGPS* (*elemento_navegado)(const TElementoGPS* movil) = nullptr;
    // Gives the mobile a distance travelled along its navigation.
    void (*fija_distancia_navegada)(TElementoGPS* movil, float distancia) = nullptr;
    // Moves the mobile's shown position on between fixes (its keep-course flag takes the answer); true when
    // it moved.
    bool (*paso_extrapolacion)(TElementoGPS* movil) = nullptr;
};

// User-interface thread: set once at start, read by the replay. While none is set, a command that starts a
// replay tells the user kSinEnlaceMovilesReplay and starts none.
void SetEnlaceMovilesReplay(const TEnlaceMovilesReplay& enlace);
constexpr const char* kSinEnlaceMovilesReplay = "Replaying is not available: no GPS input moves the mobiles";
const TEnlaceMovilesReplay& EnlaceMovilesReplay();
