// What the track point node (track_point_properties.h) reads and changes of one point of a track, seen
// from below the track subsystem: engine/tracks' TTrack implements it, the node finds it by dynamic_cast
// on the track it is attached to.
#pragma once

#include "base/dstring.h"
#include "geodesy/point.h"
#include "model/interfaces/element_forward.h"

class TElementoGPS;

// The points of a track, by index. Owned by the track that implements it; user-interface thread. The
// pointers answered stay good until the track's points change.
class TAccesoPuntosTrack {
public:
    virtual ~TAccesoPuntosTrack() = default;
    virtual int NumPuntosTrack() const = 0;
    // The position that begins the point record at the index, in the program's datum; null outside the
    // track. The coordinate form edits the point through it.
    virtual TPuntoCoord* CoordPuntoTrack(int indice) = 0;
    // The segment element that the point at the index starts (the track's child that carries the
    // segment's data and attachments; owned by the track, good until its segment table is rebuilt); null
    // when the point holds no segment data or lies outside the track.
    virtual TElementoGPS* TramoDePuntoTrack(int indice) = 0;
    // The point record's field setter: stores an edited value of one of the point's fields (icon 331,
    // comment 97, position 24); false with the error text when the value is refused.
    virtual bool ModificaCampoPuntoTrack(int indice, TEnumCampo campo, const TValCampo& valor, DString& error) = 0;
};
