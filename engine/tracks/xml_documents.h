// The common loading and saving of the XML exchange documents (GPX, KML and KMZ, TCX and CRS): the
// streaming loading context whose callbacks build waypoint lists, tracks and routes while the file is
// read, the merging of what was read, the writer dispatch and the cheap looks into a file. The waypoint
// and track file dispatches, the route files and the data set (through the hooks registered here) call it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"
#include "waypoints/xml_gps_state.h"

class TBaliza;
class TElementoGPS;
class TVectorElementosGPS;
class TGarminCoursePoint;
class TItemXML;
class TMonitorProc;
class TRuta;
class TTrack;
class TBalizas;

// Formats of a streaming reading.
constexpr int kFormatoGPX = 0;
constexpr int kFormatoTCX = 2; // TCX and CRS

// The element kinds a file is asked for (element type codes).
constexpr int kTipoXMLTrack = 0;
constexpr int kTipoXMLRuta = 1;
constexpr int kTipoXMLBalizas = 3;

// The loading context of one GPX, TCX or CRS reading: a local of the reading. The XML reader hands it
// every element as soon as its name is read (Abre_Elemento answers the element's object as a handle),
// the attributes and completed children of elements that have an object (Hijo_Elemento), and the
// completed elements that have an object under one that has none (Cierra_Elemento). One thread.
class TElementosGPSLoading {
public:
    TElementosGPSLoading(TDatosXMLGPS& estado, int formato, TVectorElementosGPS& elementos, const char* opciones);
    ~TElementosGPSLoading();
    TElementosGPSLoading(const TElementosGPSLoading&) = delete;
    TElementosGPSLoading& operator=(const TElementosGPSLoading&) = delete;

    // Puts the three callbacks with this context as their user data into the parser options.
    void Instala(TParserXML& parser);

    static int32_t Abre_Elemento(void* contexto, int32_t padre, TItemXML* nodo);
    static void Hijo_Elemento(void* contexto, int32_t objeto, TItemXML* nodo, bool* mantener, int32_t inicio,
                              int32_t fin);
    static void Cierra_Elemento(void* contexto, int32_t objeto);

    int formato;
    TVectorElementosGPS& elementos;                // the caller's result list; new top-level elements are appended
    TBalizas* balizas = nullptr;                   // the one list of the document's wpt elements
    bool nuevo_tramo = false;                      // the next track point starts a segment
    const char* opciones;                          // the caller's options text (may be null)
    std::unique_ptr<TGarminCoursePoint> pendiente; // the TCX/CRS course point being read

private:
    // The objects behind the handles. The current track point, the current waypoint (or route point),
    // the extensions element of that waypoint and the pending course point have fixed handles; tracks
    // and routes get one each.
    static constexpr int32_t kHandlePunto = 1;
    static constexpr int32_t kHandleBaliza = 2;
    static constexpr int32_t kHandleExtensiones = 3;
    static constexpr int32_t kHandleCurso = 4;
    static constexpr int32_t kPrimerHandle = 16;

    // An extension element of the current waypoint, with the byte range of its text in the file.
    struct TExtensionPendiente {
        std::unique_ptr<TItemXML> nodo;
        int32_t inicio;
        int32_t fin;
    };

    TElementoGPS* Objeto(int32_t handle) const;
    int32_t NuevoHandle(TElementoGPS* e);
    int32_t AbreGPX(int32_t padre, const TItemXML& nodo);
    int32_t AbreTCX(int32_t padre, const TItemXML& nodo);
    int32_t NuevoPuntoTrack(TTrack& track);
    void HijoPunto(TItemXML& nodo);
    void HijoBaliza(TItemXML* nodo, bool* mantener, int32_t inicio, int32_t fin);
    void HijoCurso(const TItemXML& nodo);
    // The waypoint's kept extension elements go into its attachments container.
    void CierraBaliza();
    void CierraTrack(TTrack& track);
    // Room for the points of the rest of the file, estimated when a track reaches its sample size.
    void Reserva_Resto(TTrack& track, int32_t fin);

    TDatosXMLGPS& estado_;
    std::vector<TElementoGPS*> objetos_; // tracks and routes, by handle - kPrimerHandle
    TTrack* track_punto_ = nullptr;      // the track of the current point (its last point)
    TBaliza* baliza_ = nullptr;          // the current waypoint or route point
    std::vector<TExtensionPendiente> extensiones_;
    bool con_rangos_ = false; // offsets are those of a file that stays on disk
    // The current point or waypoint had a coordinate outside the world (or no number): it is left unset
    // when it ends, and the reading drops it.
    bool fuera_del_mundo_ = false;
    // The current TCX track point had a Position: one without is a moment without a place (a pause, a
    // reading of the heart rate alone) and is dropped quietly when it ends.
    bool con_posicion_ = false;

    friend bool Lee_Documento_XML_GPS(TElementosGPSLoading& contexto, const TStringNomFitx* fichero, const char* texto,
                                      DString& mensaje, TMonitorProc* monitor);
};

// Reads a GPX, KML, KMZ, TCX or CRS file and appends the elements made to the result list (the format
// comes from the extension: KML, KMZ, TCX or CRS, anything else is GPX). contenedor names the waypoint
// list a KML document or folder makes; extension, when given, is appended to the path with a "." for
// the choice of format only; opciones may hold "/noRecalc". False with the reader's message when the
// file cannot be read: what the list held before is kept. Nothing usable in a GPX, TCX or CRS file is
// a success with the warning "@Orvandal could not read any usefull data from " and the path.
bool Lee_Fichero_XML_GPS(TDatosXMLGPS& estado, const TStringNomFitx& fichero, const char* contenedor,
                         TVectorElementosGPS& elementos, DString& mensaje, TMonitorProc* monitor = nullptr,
                         const char* extension = nullptr, const char* opciones = nullptr);
// The same streaming reading (GPX or TCX by formato) over a document held in memory; extension elements
// of waypoints are then kept whole. The fuzz targets and the tests come here.
bool Lee_Texto_XML_GPS(TDatosXMLGPS& estado, const char* texto, int formato, TVectorElementosGPS& elementos,
                       DString& mensaje, const char* opciones = nullptr);

// Writes the elements as GPX (the list writer), KML or KMZ ("doc.kml" packed into the archive through a
// temporary copy), by the path's extension; any other extension answers false with no message.
bool Guarda_Fichero_XML_GPS(TDatosXMLGPS& estado, const TStringNomFitx& fichero, const TVectorElementosGPS& elementos,
                            DString& mensaje, TMonitorProc* monitor = nullptr);

// The 1-based index of the first of the "|"-separated patterns found in the file, 0 when none is or the
// file cannot be read. A KMZ is searched in its "kml" members for the whole pattern text. Other files
// are read in chunks that overlap by the longest pattern less one byte, so that a pattern across two
// chunks is found.
int Busca_Textos_Fichero(const TStringNomFitx& fichero, const char* patrones);
// Whether a GPX, KML or KMZ file holds an element of the type (0 track, 1 route, 3 waypoint list).
bool Fichero_XML_Contiene_Tipo(const TStringNomFitx& fichero, int tipo);
// For a GPX file, adds the kind of the first of "<trk", "<wpt", "<rte" found; true when the list is not
// empty afterwards.
bool Tipos_Fichero_GPX(const TStringNomFitx& fichero, VectorS<int>& tipos);

// The merging after a GPX, TCX or CRS reading: a waypoint list that only repeats the one route's points
// goes, and a waypoint list whose every waypoint lies near the one track becomes the track's marks.
void Fusiona_Elementos_Leidos(TDatosXMLGPS& estado, TVectorElementosGPS& elementos);
