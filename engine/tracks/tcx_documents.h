// TCX and CRS course files: the course point types, the pending course point of a reading and the
// writer of a track as a TCX course. The reading rules live with the loading context
// (xml_documents.cpp); the track's XML save calls the writer.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"
#include "model/elements/element.h"

class TMonitorProc;
class TPuntVol;
class TTrack;

// The course point types of the TCX schema, by index (0-15).
constexpr int kTiposCoursePoint = 16;
// The name of a type index, null outside 0-15.
const char* CoursePointTypeName(int indice);
// The index of the first type equal to the name (case-sensitive), 0 ("Generic") when none is.
int CoursePointTypeIndex(const char* nombre);

// The folder (a symbol pack in the symbols folder) of the course point pictures, named by type index.
constexpr const char* kPaqueteCoursePoints = "garmin_edge.zip";

// Whether a point is a course point (its mark is not empty and its symbol names a course point picture);
// then its type index (the number of the picture's file name) and name.
bool Tipo_CoursePoint(const TPuntVol& punto, int& tipo, DString& nombre);

// The course point a TCX/CRS reading collects until it is attached to its track point. Made by the
// loading context and owned by it; its parent is the track being read (not owned).
class TGarminCoursePoint : public TElementoGPS {
public:
    TGarminCoursePoint() : TElementoGPS(OBJ_SINGLETON, nullptr) {}
    ~TGarminCoursePoint() override = default;

    // When a point index is set, the track point there gets the mark (the picture of the type, the
    // name); then the course point is reset.
    void Vuelca();
    void Reinicia();

    DString nombre;
    int32_t tipo = 0;
    int32_t indice = -1;
    TTrack* track = nullptr;
};

// Writes the track as a TCX course (TrainingCenterDatabase v2) through a temporary copy; on success the
// track's file name becomes the path. False with the writer's message.
bool Guarda_TCX(TTrack& track, const TStringNomFitx& fichero, DString& mensaje, TMonitorProc* monitor);
