// The reduction of a track to about a wanted number of points. The viewer's reduction job and the
// building of routes from tracks make one for a track and call Reduce_Puntos; track_reduction.cpp.
#pragma once

class TTrack;

// One reduction of one track. Lives on the stack of the job that reduces; the track is not owned and
// is blocked for writing (and hidden) while points go.
class TReduccionTrack {
public:
    explicit TReduccionTrack(TTrack* t) : track(t) {}

    // Merges points within 0.2 m of their predecessor, then removes in passes the points where the line
    // turns least and those between the shortest legs, never two neighbours in one pass, never more than
    // a quarter of the points per criterion, never the ends, and never a point with segment data or a
    // mark with attached files unless the target is below their number. False when nothing beyond the
    // merge was done (fewer than 3 points, a target under 3, or the track already at or under it).
    bool Reduce_Puntos(int objetivo);

    TTrack* track;             // not owned
    bool respeta_fijos = true; // points that carry data are kept
};
