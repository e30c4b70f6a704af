// Tracks: the common base of tracks and routes TTrackRutaBase and TTrack (type 0) with its point records
// TPuntVol (track_point.h). Routes (TRuta, type 1) are in route.h and the data set's collections of
// tracks and routes (TCjtoVuelos / TVecVuelos, named "Tracks"; TVecRutas) in track_collections.h: the
// files that use them include those headers. Tracks open and save by extension (LeeEx, GravateComo): TRK,
// BTRK, IGC/IGZ, PLT (read only) and the XML exchange documents GPX, KML, KMZ, TCX and CRS.
//
// Files: tracks.cpp (makers, the points the base holds, the listing test and summary),
// track_route_base.cpp (durations, the alert table and locating a position, for tracks and routes),
// track_element.cpp (construction, inserting points, times and distances of the common interface),
// track_element_data.cpp (pilot, logger and time data, signature state), track_opening.cpp (LeeEx, the
// open dispatch) and track_saving.cpp (GravateComo, the save dispatch, the appending save and its
// thinning), track_element_files.cpp (flight-log save and reads, exchange-document elements, names),
// trk_file.cpp (the TRK text file), track_stream.cpp (the binary stream and BTRK), igc_writer.cpp and
// plt_reader.cpp (the IGC writer, the PLT reader), track_recording.cpp (fixes entering the track, the
// aberration cache, speeds and energy), track_recalculation.cpp (derived values and statistics),
// track_geometry.cpp (values derived from the points), track_summary.cpp (summary values and data by
// time), track_laps.cpp (the segment table and laps), track_legs.cpp (legs between marks for the live
// navigation), track_fields.cpp (whole-track field values and changes), track_point_fields.cpp (field
// values at a point), track_field_groups.cpp (display names, field groups and property lists),
// track_editing.cpp (whole-track edits), track_operations.cpp (viewer and data-tree operations),
// track_menu.cpp (the context menu), track_drawing.cpp (the painter) and track_painting_aids.cpp (its
// small drawing aids).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/color.h"
#include "graphics/vector_math.h"
#include "geodesy/rect_coord.h"

#include "base/time_values.h"
#include "base/vectors.h"
#include "geodesy/point.h"
#include "model/elements/attachments.h"
#include "model/elements/element.h"
#include "model/elements/element_set.h"
#include "model/interfaces/exchange_points.h"
#include "model/dataset/file_collection.h"
#include "model/interfaces/route_conversion.h"
#include "model/interfaces/track_point_access.h"
#include "tracks/flight_data.h"
#include "waypoints/waypoint_list.h"
#include "tracks/track_categories.h"
#include "tracks/track_point.h"
#include "tracks/track_position.h"
#include "tracks/track_recording_state.h"
#include "tracks/track_segments.h"
#include "tracks/track_summary.h"

class TDatos_Orvandal;
class TFicheroZVK;
class TItemXML;
class TTramosOnRoad;

// The common base of tracks and routes. As a waypoint list (a point sequence) it holds the line's list
// points: the route points of a route, the marks of a track. A track's own timed points are the TPuntVol
// records below. The virtual interface answers the charts, the viewer, the guidance and the file writers
// alike for both kinds of line. Owned by its collection or element set; user-interface thread, or one
// job thread for a temporary track.
class TTrackRutaBase : public TBalizasBase, public TPuntosIntercambio, public TConversionTrackRuta {
public:
    TTrackRutaBase(TTipoObjetoGPS tipo, TElementoGPS* padre) : TBalizasBase(tipo, padre, kListaSecuencia) {}
    ~TTrackRutaBase() override;
    // The number of points: a track's timed points (routes answer their route points).
    virtual int NumPuntos() const { return int(puntos_.size()); }
    bool EsRuta() const { return Tipo_Obj() == OBJ_RUTA; }
    // The timed point at an index; null outside the list (and always for a route).
    const TPuntVol* Punto(int indice) const {
        return indice >= 0 && size_t(indice) < puntos_.size() ? &puntos_[size_t(indice)] : nullptr;
    }
    // Inserts a timed point (appended when the index is negative).
    void Anyade_Punto(const TPuntVol& punto, int indice);
    // Takes the points of another track (exchanging them), or of a route (copied through its exchange
    // points; the route keeps its own).
    void IntercambiaPuntos(TTrackRutaBase& otro);
    // The timed points and the list points; name, file and flags stay in the element's own clear.
    void Vacia() override;
    // The timed points only: name, file and flags stay.
    void VaciaPuntos() override {
        puntos_.clear();
        nombres_puntos_.clear();
    }
    bool Incre_Extremos(TRectCoord& rect) override;
    // The waypoint-list fields shared by all list points; the element's own fields otherwise.
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;

    int NumPuntosIntercambio() const override { return NumPuntos(); }
    bool PuntoIntercambio(int indice, TPuntoIntercambio& punto) const override;
    void AnyadePuntoIntercambio(const TPuntoIntercambio& punto) override;
    bool PonAltitudIntercambio(int indice, float altitud) override {
        if (indice < 0 || size_t(indice) >= puntos_.size()) return false;
        puntos_[size_t(indice)].punto.altitude = altitud;
        return true;
    }

    // Writes the element as GPX (KML is the exchange writer's answer for a KML name). False with the
    // error text; the file is untouched then.
    bool GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                     const char* opciones) override;

    // ---- The interface charts, viewer, guidance and writers ask tracks and routes alike ----
    // Indexes are profile indexes (the points of a track; route points with the shape points of their
    // legs) unless "list position" is said: a position in the line's waypoint list (route points, or a
    // track's marks).
    virtual int Num_Puntos_Perfil() const { return 0; }
    // Fractional point index at a time; -1.0 when there is none.
    virtual float Indice_Fraccional_Por_Tiempo(double /*tiempo*/, bool /*extrapola*/) const { return -1.0f; }
    virtual float Distancia_Por_Tiempo(double& /*tiempo*/, bool /*extrapola*/) const { return -1.0f; }
    virtual bool Punto_Valido(int /*indice*/) const { return false; }
    virtual bool Retorna_Extremos_Campo(TEnumCampo /*campo*/, double& /*minimo*/, double& /*maximo*/, bool /*bruto*/,
                                        int /*primero*/, int /*ultimo*/) {
        return false;
    }
    virtual bool Sin_Tiempos() const { return true; }
    virtual void Tiempo_Inicio(TTempsUTC& t) const { t.Vacia(); }
    virtual void Tiempo_Fin(TTempsUTC& t) const { t.Vacia(); }
    virtual void Tiempo_Local_Punto(TTempsLocal& t, int /*indice*/) const { t.Vacia(); }
    virtual void Tiempo_Punto(TTempsUTC& t, int /*indice*/) const { t.Vacia(); }
    TTempsUTC& Tiempo_Punto_En(TTempsUTC& t, int indice) const {
        Tiempo_Punto(t, indice);
        return t;
    }
    virtual float Longitud_Total() const { return -1.0f; }
    virtual float Longitud_Total_3D() const { return -1.0f; }
    virtual float Distancia_En_Perfil(int /*indice*/) const { return 0.0f; }
    // Metres from the start to a list position and a point inside its group (ignored here).
    virtual float Distancia_En_Punto(int posicion, int /*en_grupo*/) const { return Distancia_En_Perfil(posicion); }
    virtual DString Nombre_Punto(int /*indice*/) const { return DString(); }
    // The icon code of a point; encontrado tells whether there was one.
    virtual int Icono_Punto(int /*indice*/, bool& encontrado) {
        encontrado = false;
        return 0;
    }
    virtual bool Tramos_Con_Nombre() const { return true; }
    virtual int Indice_Perfil_Por_Distancia(double /*distancia*/) const { return -1; }
    // Splits a profile index into a list position and the index inside that position's group.
    virtual bool Perfil_A_Punto(int /*indice*/, int& /*posicion*/, int& /*en_grupo*/) const { return false; }
    virtual bool Valor_Campo_Perfil(TEnumCampo /*campo*/, int /*posicion*/, int /*en_grupo*/, TValCampo& /*valor*/,
                                    const TParamsRetValCampo& /*params*/) {
        return false;
    }
    virtual bool Perfil_Con_Alturas() const { return true; }
    // The symbol file that stands for the line; null for none.
    virtual const char* Icono_Fichero() const { return nullptr; }
    virtual void Icono3D_Fichero(TStringNomFitx& /*fichero*/) const {}
    virtual bool Tiene_Tramos_OnRoad() const { return false; }
    // The on-road legs the routing left in a route; null for none.
    virtual TTramosOnRoad* Get_Tramos_OnRoad() const { return nullptr; }
    virtual bool Es_Ruta() const { return false; }
    bool Perfil_Disponible(int a, int b) const { return Perfil_Por_Puntos(a, b) || Tiene_Tramos_OnRoad(); }
    virtual bool Perfil_Por_Puntos(int /*a*/, int /*b*/) const { return false; }
    // Time to the next list point and to the end, in seconds, from list position posicion with
    // distancia metres left to its next point, at a speed (metres per second) and progress.
    virtual bool Tiempo_Restante(int /*posicion*/, double /*distancia*/, double& /*al_siguiente*/, double& /*al_final*/,
                                 float /*velocidad*/, float /*progreso*/) const {
        return false;
    }
    float Distancia_Desde_Inicio(int posicion) const { return Distancia_Entre_Puntos(0, posicion); }
    virtual float Distancia_Entre_Puntos(int /*a*/, int /*b*/) const { return 0.0f; }
    float Distancia_Hasta_Final(int posicion) const { return Distancia_Entre_Puntos(posicion, Count() - 1); }
    // Whether positions are located by evaluating legs (else by closeness to the list points).
    virtual bool Tiene_Forma_Inicio() const { return true; }
    virtual bool Tiene_Forma_Tramo(int /*posicion*/) const { return true; }
    // Locates a position on leg posicion..posicion+1 into the search record.
    virtual bool Localiza_En_Tramo(int /*posicion*/, const TPuntoCoord& /*punto*/, TDatosPosicionTrack& /*datos*/) {
        return false;
    }
    // The position and heading at a distance from the start, the leg taken from a fractional list index.
    virtual bool Posicion_Por_Distancia(float /*indice*/, float /*distancia*/, TPuntoCoord& /*punto*/,
                                        float& /*rumbo*/) {
        return false;
    }
    // The slopes from the progress (metres along the line) to list point posicion + 1 (al_marca metres
    // away), to the last list point (al_final metres away) and over the next stretch; false without them.
    virtual bool Pendientes_Restantes(int /*posicion*/, double /*al_marca*/, double /*al_final*/, double /*progreso*/,
                                      float& /*al_final_pend*/, float& /*a_marca_pend*/,
                                      float& /*adelante_pend*/) const {
        return false;
    }
    // The data at a time into the record; false when there is none.
    virtual bool Datos_Por_Tiempo(double /*tiempo*/, TDatosTiempoTrack& /*datos*/) { return false; }
    // Grows the rectangle by the list points a..b (and what hangs between them).
    virtual bool Extremos_Puntos(TRectCoord& /*rect*/, int /*primero*/, int /*ultimo*/) { return false; }
    virtual bool Nombre_Piloto(DString& /*nombre*/) const { return false; }
    // The time of the previous and the next stop around a time.
    virtual void Tiempo_Anterior(double& /*tiempo*/) const {}
    virtual void Tiempo_Siguiente(double& /*tiempo*/) const {}
    // Writes a one-picture HTML page beside the element's file (its name with the extension "html").
    // False with the reason when the page could not be written.
    virtual bool Genera_Html(TStringNomFitx& fichero, DString& error);

    // ---- Services built on that interface ----
    // End minus start time; an unset side gives -+268435455 s.
    TDifTemps Duracion() const;
    TDifTemps Duracion_Entre_Puntos(int a, int b) const;
    // The point index at a time: an exact index stays, anything past it goes to the next point; -1 below -0.5.
    int Indice_Por_Tiempo(double tiempo, bool extrapola) const;
    // The alert table (six entries), made on request when create is set.
    TEntradaTablaAux* GetTablaAux(bool crea);
    // Every entry back to "search again".
    void Limpia_Tabla_Aux();
    // Locates a position along the line (see track_route_base.cpp for the rules and the arguments).
    bool Localiza_Posicion(float& indice, float& progreso, uint32_t& tick, const TPuntoCoord& posicion,
                           uint8_t& encontrado, TPuntoCoord& cercano, int proyeccion, bool recurso_final, float& rumbo,
                           int ventana, float distancia_maxima, int desplazamiento);
    // The line through a list point by which passing it is decided; false with fewer than 2 list points.
    bool Bisectriz_Punto(int posicion, TLineaPlana& linea) const;

    int32_t codigo_estilo = 0; // routes only: the style code of their files
    uint8_t estado = 0;        // routes only: one state byte copied with the route

protected:
    // The position of list point k; null outside the list.
    const TPuntoCoord* Punto_Lista(int k) const {
        const TBaliza* b = At(k);
        return b != nullptr ? &b->punto : nullptr;
    }

    std::vector<TPuntVol> puntos_;        // a track's timed points (hides the list's waypoints: use At)
    std::vector<DString> nombres_puntos_; // names of timed points as readers give them; usually empty

private:
    std::unique_ptr<TEntradaTablaAux[]> tabla_aux_; // the alert table, made on first request

    // The steps of Localiza_Posicion (track_route_base.cpp): by the list points when the line has no
    // shape at its start, by the shaped legs otherwise; the nearest point on the straight leg from j.
    bool Localiza_Por_Puntos(float& indice, float& progreso, const TPuntoCoord& posicion, uint8_t& encontrado,
                             TPuntoCoord& cercano, int proyeccion, int desplazamiento);
    bool Localiza_Por_Tramos(float& indice, float& progreso, uint32_t& tick, const TPuntoCoord& posicion,
                             uint8_t& encontrado, TPuntoCoord& cercano, int proyeccion, bool recurso_final,
                             float& rumbo, int ventana, float distancia_maxima, int desplazamiento);
    void Cercano_En_Recta(int j, const TPuntoCoord& posicion, TPuntoCoord& cercano);
};

class TTrack : public TTrackRutaBase, public TAccesoPuntosTrack {
public:
    // The field that tells where the track came from (its activity category); the data set marks tracks
    // of other programs.
    static constexpr TEnumCampo kCampoOrigen = TEnumCampo(kCategoriaActividad);

    explicit TTrack(TElementoGPS* padre = nullptr);

    // The text of the failure for an extension no track reader knows; the path follows it.
    static constexpr const char* kErrorFormato = "Unknown file format opening track: ";

    // Whether its file is in one of the program's own track formats (TRK, BTRK).
    bool FormatoPropio() const;

    // The option of LeeEx that leaves a track as read, without the recalculation.
    static constexpr const char* kSinRecalculo = "/noRecalc";

    // Opens a track by the file's extension (track_opening.cpp): GPX, KML, KMZ, TCX and CRS (the first
    // track of the file; kErrorSinTrk when it holds none; the name's extension becomes "trk" when it holds
    // more elements), IGC and IGZ (igc_reader.h), PLT, TRK (trk_file.cpp; with probe only its header),
    // BTRK (Lee_BTRK; with probe only its first point); any other extension fails with kErrorFormato and
    // the path. On success the points, name (the file's when the file gives none) and extensions are
    // replaced, the track is recalculated in full (Recalcula_Tras_Cargar; not with probe, nor when the
    // options hold kSinRecalculo) and it is unmodified; on failure the track is left as it was.
    bool LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool probe,
               const char* opciones) override;
    bool Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) override {
        return LeeEx(fichero, error, monitor, false, "");
    }
    // Saves by the extension (track_saving.cpp): TRK (Guarda_TRK), IGC (Guarda_IGC_Temporal), BTRK (only a
    // BTRK track or an unmodified one), GPX, KML, KMZ, TCX and CRS (Guarda_XML_GPS); PLT is refused with
    // no text. A thinned track is saved by appending to its own file, copied to the name asked. The name
    // becomes the file's only when the file was written.
    bool GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                     const char* opciones) override;
    // The track listing test: false for a track in the recorded-tracks folder while those are hidden
    // ("Directorios"/"Hide_Recorded_Tracks") and for one in the moving-map backup folder.
    bool Visible_Modificable() override;
    // The summary of the points.
    void Resumen(TResumenTrack& resumen) const;
    // The time of the last timed point, 0 when none.
    double TiempoUltimo() const;

    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    // The track's own attachment container (the IGC reader fills it), made on demand.
    bool CreateContenedor(TElementoGPS* /*elemento*/) override;
    void DeleteContenedor() override { contenedor_.reset(); }

    // Marks the track as a track log of the live position (never listed for saving).
    void MarcaTrackLog() override { track_log_ = true; }
    bool EsTrackLog() const override { return track_log_; }

    // ---- Points ----
    using TTrackRutaBase::Anyade_Punto;
    // Inserts a point at the index (-1 appends): projected when the track has a stock projection; with
    // update the extent and the altitude extremes follow and the track is marked changed. Answers the
    // point's index.
    int Anyade_Punto(const TPuntVol& punto, int indice, bool actualiza);
    TPuntVol* PuntoMod(int indice) { return indice >= 0 && indice < NumPuntos() ? &puntos_[size_t(indice)] : nullptr; }
    // The index of the last point the track's times and recording end at.
    int Ultimo_Activo() const {
        return ultimo_activo >= 0 && ultimo_activo < NumPuntos() ? ultimo_activo : NumPuntos() - 1;
    }

    // ---- The common interface ----
    int Num_Puntos_Perfil() const override { return NumPuntos(); }
    float Indice_Fraccional_Por_Tiempo(double tiempo, bool extrapola) const override;
    float Distancia_Por_Tiempo(double& tiempo, bool extrapola) const override;
    bool Punto_Valido(int indice) const override { return Punto(indice) != nullptr; }
    bool Retorna_Extremos_Campo(TEnumCampo campo, double& minimo, double& maximo, bool bruto, int primero,
                                int ultimo) override;
    bool Sin_Tiempos() const override { return sin_tiempos != 0; }
    void Tiempo_Inicio(TTempsUTC& t) const override;
    void Tiempo_Fin(TTempsUTC& t) const override;
    void Tiempo_Punto(TTempsUTC& t, int indice) const override;
    float Distancia_En_Perfil(int indice) const override;
    int Indice_Perfil_Por_Distancia(double distancia) const override;
    bool Perfil_Por_Puntos(int /*a*/, int /*b*/) const override { return true; }
    // The text of the point's mark's attachments when the mark has a container, else the name of the
    // point's segment data; empty without either and for an index past the points.
    DString Nombre_Punto(int indice) const override;

    // ---- Element behaviour ----
    // PLT and CMP files are saved as TRK files of the same name.
    TStringNomFitx Get_Nom_Guardar_Como() const override;
    bool Aceptas_Drag(TElementoGPS* elemento, bool copia) override;
    // 1 when the track's point list is not editable; else 2 for request 2 unless saving is forbidden;
    // 0 otherwise.
    int PuedeCopiarCortarPegarBorrar(int peticion, int opcion) override;
    // Every change calls for a recalculation.
    void TeModifique(TeModifiqueParam param) override {
        TTrackRutaBase::TeModifique(param);
        recalcular = 1;
    }
    const TPuntoCoord* CoordPtr(int64_t indice) override;
    float Rumbo(int64_t indice) override { return Rumbo_Punto(int(indice) - 1); }
    // Tells the link table, then drops the points.
    void PreDelete() override;
    // Points, name and description go under the write block; style, categories and logger data stay.
    void Vacia() override;
    // The attachments of the point's mark; the track's own container for an index without a point.
    TContenedor* GetContenedor(int n) override;
    // The declared task, the segments, then the attachments (with segments: the marks are listed under
    // their segments; without: the marks, then the attachments).
    int TieneHijos() const override;
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    // Icon 3, 26 while recording.
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    // Drawings and plug-in formats do not name the element by its file.
    bool NombreElemNatural() const override;
    bool RequierePreguntarProy(const TStringNomFitx& fichero) const override;
    bool Desplaza_Orden_hijo(TElementoGPS* /*hijo*/, int /*paso*/) override { return false; }
    // A recording track stops being re-joined first; the data set then deletes the track.
    bool UnLoad() override;
    // Itself, its marks, its segments or the attachments of any of them.
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    bool Modificado() const override { return !sin_marca_modificado && TTrackRutaBase::Modificado(); }
    bool GetTitulo(DString& titulo) override;
    float GetHeightOnTreeView() override;
    bool GetElemTime(TTempsUTC& tiempo) override;
    // Field values at a point (the point's own fields and its local date and time); whole-track fields
    // for the rest.
    bool Retorna_Val_Campo_Punto(TEnumCampo campo, int64_t indice, TValCampo& valor,
                                 const TParamsRetValCampo& params) override;
    // This track's own answer (not a derived class's), the slope field read from pendientes when given
    // (Pendientes_Puntos of the points as they are): for whoever asks the slope of many points, which would
    // otherwise walk the slope window again for each.
    bool Val_Campo_Punto(TEnumCampo campo, int64_t indice, TValCampo& valor, const TParamsRetValCampo& params,
                         const std::vector<float>* pendientes);

    // ---- One point seen by the point property node ----
    int NumPuntosTrack() const override { return NumPuntos(); }
    TPuntoCoord* CoordPuntoTrack(int indice) override;
    TElementoGPS* TramoDePuntoTrack(int indice) override;
    bool ModificaCampoPuntoTrack(int indice, TEnumCampo campo, const TValCampo& valor, DString& error) override;

    // ---- Pilot, logger and time data (track_element_data.cpp) ----
    // Takes site, pilot, glider, competition and body data from the settings (a new recording track,
    // the engine facade).
    void Lee_Datos_IGC_Config();
    // Logger product ("name  version"), extension and identity; the pilot only when one is given.
    void SetDatos_IGC(const char* producto, const char* version, const char* extension, const char* piloto,
                      const char* identidad);
    // "mass,age,sex,VO2max,profile" with six decimals for the doubles (the TRK profile line).
    void Texto_Perfil(DString& texto) const;
    // The track's own UTC-to-local difference; a non-zero aviso is passed to TeModifique.
    void SetDifTemps(const TDifTemps& dif, int aviso);
    // The track's own difference, else the program-wide one.
    virtual TDifTemps GetDifTemps() const;
    virtual DString Get_Nombre_Piloto() const { return nombre_piloto; }
    // The pilot name into the text; true (the common interface's question).
    bool Nombre_Piloto(DString& texto) const override {
        texto = nombre_piloto;
        return true;
    }
    TTempsLocal Inicio_Local() const;
    TTempsLocal Fin_Local() const;
    // The point's time on the track's local clock; unset without points or time.
    void Tiempo_Local_Punto(TTempsLocal& t, int indice) const override;
    // The colour becomes the next of the default sequence (white skipped).
    void Nuevo_Color();
    // The line colour, handed over when tracks and routes are converted into each other.
    bool ColorLinea(TColorIG& c) const override {
        c = color;
        return true;
    }
    void PonColorLinea(TColorIG c) override { color = c; }

    // ---- Signature state of signed flight logs (track_element_data.cpp) ----
    bool Tiene_Firma() const;
    // Drops the kept file text and the security record (points deleted, moved or retimed).
    void Borra_Firma();
    // Starts a new signature (recording starts, the track is copied) unless signing is switched off.
    void Inicia_Firma();
    // Whether the security record begins with one of this program's signature tags (EsFirmaIGC).
    bool G_Es_Firma() const;
    // 0 unsigned; 1 signed and signing again on save; 2 signed as read.
    int Tipo_Firma() const override;
    bool Cancela_Firma(int modo) override;

    // ---- Answers to the common interface (track_element_data.cpp) ----
    // Whether the track has altitudes; a track that only lacks the flags learns it from its last point.
    bool Perfil_Con_Alturas() const override;
    // A profile index is list position 0 and the index inside it.
    bool Perfil_A_Punto(int indice, int& posicion, int& en_grupo) const override {
        posicion = 0;
        en_grupo = indice;
        return true;
    }
    bool Valor_Campo_Perfil(TEnumCampo campo, int posicion, int en_grupo, TValCampo& valor,
                            const TParamsRetValCampo& params) override;
    const char* Icono_Fichero() const override { return icono.c_str(); }
    void Icono3D_Fichero(TStringNomFitx& fichero) const override { fichero = icono_3d; }
    bool Extremos_Puntos(TRectCoord& rect, int primero, int ultimo) override {
        return Extension_Rango(rect, primero, ultimo);
    }

    // ---- Files and names (track_element_files.cpp) ----
    // Saves as IGC through "<name>.IGC.tmp", which replaces the file in one step once the whole log was
    // written: the previous file stays whole whatever fails, and a written log that cannot take the name
    // stays beside it.
    bool Guarda_IGC_Temporal(DString& error, bool fin, TMonitorProc* monitor);
    // Writes the flight log into an open file (igc_writer.cpp): with firma and a kept file text, that
    // text unchanged; else the records, and with firma and a security record, that record (a new
    // signature while signing). The track is marked saved; false with the reason.
    bool Guarda_IGC(TFicheroZVK& fichero, DString& error, bool firma);
    // Writes the track to its file name as BTRK (track_stream.cpp; see the binary element stream block).
    bool Guarda_BTRK(DString& error, TMonitorProc* monitor);
    // Reads a flight log held in memory (Lee_IGC_Texto); the text becomes the kept file text on success.
    bool Lee_IGC_Memoria(const char* texto, DString& error, TMonitorProc* monitor);
    // Reads a flight log file (Lee_IGC) under the given name (which becomes the element's); with
    // solo_primero only up to the first fix.
    bool Lee_IGC_Fichero(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_primero);
    // Reads an OziExplorer track file into the points (plt_reader.cpp); with solo_primero it stops
    // after the first point. No recalculation. False with the error text.
    bool Lee_PLT(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_primero);
    void Anyade_Sufijo_Nombre(int numero);
    void Nombre_Nuevo_Editando();
    // Names the file of a recording track that has none on disk yet (the naming setting, the source
    // name, the suffix and the format setting decide).
    void Nombre_Fichero_Grabacion(const char* sufijo);
    // The default flight-log names: eight characters, and the dated long form.
    DString Nombre_IGC_Corto(int vuelo) const;
    DString Nombre_IGC_Largo(int vuelo) const;
    // Track-level elements of exchange documents: "name" (while empty) and "desc" taken, true;
    // "link" takes its href, false.
    bool Lee_Elemento_XML(const char* nombre, const TItemXML* elemento, bool solo_copia);
    // Recording files named so far by this program run.
    static int Contador_Grabaciones();

    // ---- Geometry and derived values (track_geometry.cpp) ----
    float Rumbo_Punto(int indice) const;
    float Direccion_Punto(int indice) const;
    float Velocidad_Ventana(int a, int b) const;
    double Velocidad_Vertical_Ventana(int a, int b) const;
    float Pendiente_Punto(int indice) const;
    // Pendiente_Punto of every point, in one pass over the points where the cumulative distances are set
    // and never decrease (a sliding window), point by point otherwise; the answers are the same.
    void Pendientes_Puntos(std::vector<float>& pendientes) const;
    void Aceleraciones_Punto(int a, float& radio, float& lateral, float& longitudinal, bool ventana_fija,
                             vector3D& media) const;
    void Vector_Velocidad(int a, vector3D& v) const;
    float Ritmo_Valor_Auxiliar(int indice) const;
    float Acumulado_Altura(int primero, int ultimo, bool subida) const;
    float Potencia_Subida(int a, int b) const;
    bool Extension_Rango(TRectCoord& rect, int primero, int ultimo) const;
    void Recalcula_Extension();
    int Punto_Valido_Cercano(int indice, int paso) const;
    int Punto_Mas_Cercano(int primero, const TPuntoCoord& posicion, float limite, bool primero_dentro,
                          float& distancia) const;
    bool Funde_Punto(const TPuntVol& nuevo);
    void Interpola_Tiempos_Distancia(int a, int b);
    void Interpola_Posiciones();
    // The indexes of implausible points, ascending.
    void Lista_Aberrantes(std::vector<int>& lista) const;
    void Corrige_Tiempo_GPS();
    void Proyecta_Puntos(int proyeccion);
    void Cambia_Datum_Puntos(int desde, int hasta, bool avisa);
    bool Tiene_Pausa_Larga() const;

    // ---- TRK files (trk_file.cpp) ----
    // Writes the track under its name with the extension "TRK" through a temporary copy that replaces the
    // file only once it was written whole; then the name is the track's and the track is saved. False
    // with the reason: saving forbidden, the monitor stopped it, or the file could not be written.
    bool Guarda_TRK(DString& error, TMonitorProc* monitor);
    // The whole TRK text (header, the track's attachments, the points); attachment paths below the
    // folder of fichero_escrito become relative. False when the monitor stopped it.
    bool Texto_TRK(DString& texto, const char* fichero_escrito, TMonitorProc* monitor);
    // The 256-character summary of the "z" line (13 values each followed by ",", then blanks).
    void Resumen_TRK(DString& texto) const;
    // Takes a summary back: the number of values it held (fewer than 4 leave the distances unset).
    int Lee_Resumen_TRK(const char* texto);
    // Takes the profile of the "m" line back: mass, age, sex, VO2max and definition, comma-separated; the
    // values it does not hold stay.
    void Lee_Perfil_TRK(const char* texto);
    // The point's planar x/y in the track's stock projection; unchanged without one or when it fails.
    void Proyecta_Stock(TPuntVol& punto) const;
    // Reads a TRK file into this track (points appended; header members set as the file gives them).
    // cabecera: once the summary gave 4 values or more, stops at the first positioned point (or after
    // 20 points). False with the reason (unknown datum, cancelled, unreadable file); a point line whose
    // position cannot be read leaves an unset point and the text "There are some aberrant points in this
    // track" with true.
    bool Lee_TRK(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool cabecera);
    bool Lee_TRK_Texto(const char* texto, size_t largo, const char* fichero, DString& error, TMonitorProc* monitor,
                       bool cabecera);
    // Takes the style, profile, category and summary members a TRK read filled (LeeEx).
    void Toma_Cabecera_TRK(TTrack& leido);

    // ---- Recording and recalculation ----
    // Appends a point the track then owns; projected when the track has a stock projection. With
    // recalcula the track is marked modified and recalculated. Answers 1.
    int Anyade_Punt(std::unique_ptr<TPuntVol> punto, int ignorado, bool recalcula);
    // Inserts a copy of the point in time order: the index it took, or -1 for a fix that repeats the point
    // at its place (nothing changes then). With hueco_maximo above 0 a neighbour further away in time than
    // that stops being linked to it. Cumulative distances, summary distances and stopped time follow
    // incrementally; the caller holds the track's write block.
    int Anyade_Punto_Temps(const TPuntVol& punto, double hueco_maximo);
    // Rebuilds every derived value from the points when a recalculation is due (see
    // track_recalculation.cpp); the monitor counts points and may stop it.
    void Recalculate(bool rehace_tramos, bool todas_estadisticas, bool por_punto, TMonitorProc* monitor);
    // After opening: while the statistics are pending, a full recalculation (segments, all statistics,
    // per point) with the monitor.
    void Recalcula_Tras_Cargar(TMonitorProc* monitor);
    // Marks the track as due and recalculates it in full (a track made from a route, say).
    void RecalculateTodo() override;
    // Judges the link into point indice and feeds the aberration cache: the filtered speed (0 until the
    // cache is full, the reference speed for an aberrant link) and the aberration kind.
    void Cache_Aberracion_Calcula_Velocidad(float& velocidad, int indice, int& tipo, int modo);
    // Removes the implausible points, recalculates and, with the protection setting, averages shaky runs.
    void Filtra_Aberrantes();
    float Velocidad_Punto(int indice) const;
    double Velocidad_Vertical_Punto(int indice) const;
    bool Es_Parada(int indice) const;
    // Power and energy rate at a point, watts (never negative); metodo -1 is the configured method, a
    // pendiente of -10 or less is not given.
    double Potencia(int indice) const;
    double Energia(int indice, int metodo, double pendiente) const;
    // Joules between the points with the configured method.
    float Energia_Intervalo(int primero, int ultimo, double pendiente) const;
    void Interpola_Tiempos();
    void Marca_Tramos_Visibles();
    int Ultimo_Punto_Visible() const;
    // Point timed: measured and set.
    bool Punto_Con_Tiempo(int indice) const;

    // ---- Summary and data by time ----
    // The figures of the summary line into the summary (Resumen calls it): rectangle, distances,
    // maximum speed, climb and descent, average speeds, stopped time; the saved times when no point is timed.
    void Valores_Resumen(TResumenTrack& resumen) const;
    // Appends the summary line of the track (track_summary.h) to texto; nothing without points.
    void GeneraResumen_TRK(DString& texto) const;
    // Reads a summary line into the track; cuenta takes the number of values found. Answers 0.
    int Lee_Resumen(const char* texto, int& cuenta);
    // Writes a fresh summary line over the one saved at vuelo.pos_resumen in the track's file (the
    // appending save refreshes the figures so); nothing below position 1 or when the file cannot be
    // opened. False when nothing was written.
    bool Reescribe_Resumen();
    // The interpolated data at a time (track_summary.h); false for fewer than 2 points.
    bool Datos_Por_Tiempo(double tiempo, TDatosTiempoTrack& datos) override;
    bool Pendientes_Restantes(int posicion, double al_marca, double al_final, double progreso, float& al_final_pend,
                              float& a_marca_pend, float& adelante_pend) const override;
    // The average speed over the s seconds before a time (null: the last point's), m/s: s below 0 the
    // average moving speed, s 0 the point speed at the time; -1 without points.
    float Velocidad_Media_Ultimos(const TTempsUTC* tiempo, double s) const;
    // Seconds from the place at distance a to the place at distance b (metres along the track).
    double Tiempo_Entre_Distancias(double a, double b) const;
    // The time becomes that of the previous point (less 10 s) or the next point whose mark holds
    // attachments; 0 when there is none or the time lies outside the track.
    void Tiempo_Anterior(double& tiempo) const override;
    void Tiempo_Siguiente(double& tiempo) const override;
    // The figures read from a summary line that the points do not give back by themselves.
    float subida_total = TResumenTrack::kSinValor;         // m
    float bajada_total = TResumenTrack::kSinValor;         // m
    float velocidad_movimiento = TResumenTrack::kSinValor; // m/s
    float velocidad_media = TResumenTrack::kSinValor;      // m/s
    TTempsUTC fin_guardado;                                // end when the last point has no time

    // ---- Segments ----
    // Splits the segment after the point (linked to its next one): the new segment's element, null
    // when the point does not qualify or no element covers it.
    TTramoTrack* Divide_Tramo(int indice);
    // Deletes the segment that holds the point.
    void Borra_Tramo(int indice);
    // Joins the segment that starts at the point to the one before: 1 when the point had segment data.
    int Une_Tramo(int indice);
    // The segment table (track_laps.cpp).
    void Rehace_Tramos(bool incremental);
    void Calcula_Vueltas(bool incremental);
    TTramoTrack* Busca_O_Crea_Tramo(std::vector<std::unique_ptr<TTramoTrack>>& viejos, int a, int b, int numero);
    TTramoTrack* Tramo_De_Punto(int indice) const;
    int Inicio_Tramo(int indice) const;
    int Fin_Tramo(int indice) const;
    float Distancia_Fin_Tramo(double distancia) const;
    void Simplifica_Tramos();
    int Num_Tramos() const { return int(tramos.size()); }
    TTramoTrack* Tramo(int n) const { return n >= 0 && n < Num_Tramos() ? tramos[size_t(n)].get() : nullptr; }
    // The first segment whose range holds the point, -1 when none.
    int Busca_Tramo(int indice) const;
    // The segment whose times hold the time (true), else the nearest after it or before it (false).
    bool Busca_Tramo_Tiempo(double tiempo, int& indice) const;
    bool Tramo_Anterior_Tiempo(double& tiempo) const;
    bool Tramo_Siguiente_Tiempo(double& tiempo) const;
    // Calls every segment's drawing hook.
    void Pinta_Tramos();
    // The number of points that carry segment data.
    int Num_Datos_Tramo() const;
    // The point reduction removes points in place.
    friend class TReduccionTrack;

    // ---- Binary element stream ----
    // The track's own record (colour, width, categories, summary and profile lines) at the adapter's
    // version; the points are records of their own (TPuntVol::GravaStream).
    bool GravaStream(TFicheroStreamElementoGPS& contexto) override;
    // Reads the track's record; binary records only.
    bool LeeStream(TFicheroStreamElementoGPS& contexto) override;
    // Reads a BTRK file: header, the track's record, then point records appended to the points up to
    // the end mark (with solo_cabecera only the first). False with the reader's message when the file
    // cannot be opened or its header or track record is bad, or "Stop"; a damaged point block keeps the
    // points read before it and answers true with the message as an "@" warning. The track takes the
    // file's name and is left saved (not recalculated: the dispatch does that).
    bool Lee_BTRK(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_cabecera = false);
    // (Guarda_BTRK, declared with the other files, writes the track to its file name through a temporary
    // copy that replaces the file only when the whole stream was written; a record too large for a block
    // fails it with bwpt::kErrorBloqueGrande.)
    // (end of binary element stream)

    // ---- File dispatch and appending save ----
    // (track_saving.cpp; LeeEx and GravateComo above are the dispatch itself)
    // The open of an exchange document that holds no track.
    static constexpr const char* kErrorSinTrk = "No trk sections in this file!";
    // Saves as GPX, KML, KMZ, TCX or CRS through the exchange writers; the name becomes the file's only
    // when the file was written.
    bool Guarda_XML_GPS(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor);
    // The GPX document of the track as the appending save writes it: one trk, one trkseg per line piece,
    // ending in kCierreGPX (which an append replaces).
    void Guarda_GPX_Fichero(std::string& texto) const;
    // The saving of a recording track: the points since the last one are appended to its TRK, IGC or GPX
    // file (the whole file is written the first time, through a temporary copy), the signature line is
    // written after them, and then older points are thinned out in memory ("Track_Reduction"), the
    // newest mantener points left alone. Any other kind of file is saved whole (GravateI) unless the
    // track was already thinned. False with the error text; true when there was nothing to write.
    bool GravateAppendReduciendo(DString& error, int mantener);
    // The in-memory thinning of the appending save (see track_saving.cpp): the number of points removed.
    int Reduce_Puntos_Memoria(int mantener);
    // The file name of a new recording in the folder, "YYYY-MM-DD-NN" by the given local date with the
    // first free NN from 01 to 98 (98 when all are taken) and the name text (with "Default_Naming_Track"
    // 5). False (with the previous file's name) when the last recording of the day is continued:
    // "AppendPreviousTrackTime" above 0 and the date less than that many seconds after its last point.
    static bool Nombre_Track_Automatico(TStringNomFitx& nombre, const char* carpeta, const TTempsLocal& fecha,
                                        const char* texto);
    // The end of the GPX document the appending save writes; appended points go in its place.
    static constexpr const char* kCierreGPX = "    </trkseg>\r\n  </trk>\r\n</gpx>\r\n";
    // The thinning of the appending save: points up to limite_reducido are thinned already, those up to
    // limite_reducible may be; puntos_reducidos counts the points removed so far (then the track can only
    // be saved by appending to its own file).
    int32_t limite_reducible = -1;
    int32_t limite_reducido = -1;
    int32_t puntos_reducidos = 0;
    // The time of the last point the appending save wrote; unset until the file was written once.
    TTempsUTC tiempo_ultimo_append;
    // The summary figures of every point the appending save wrote (thinned ones too), which the summary
    // it rewrites in the file after an append is made of (Reescribe_Resumen); invalid when the file is
    // not being appended to.
    TResumenAppend resumen_append;
    // The summary of an appended file: the figures kept of its points and the track's running distances
    // and stopped time.
    void Resumen_Append(const TResumenAppend& cifras, TResumenTrack& resumen) const;
    // The signature of a flight log whose summary is written again: the digest of the file's first
    // hasta bytes with the new summary in place. False when the file cannot be read; the digest stays
    // when the file has no summary there.
    bool Firma_Con_Resumen(const TResumenAppend& cifras, int64_t hasta, TFirmaIGC& firma) const;
    // The figures of a summary that come from the track's members (saved times when no point gave one,
    // distances, maximum speed, stopped time, average speeds), for Valores_Resumen and Resumen_Append.
    void Cifras_Resumen(TResumenTrack& resumen) const;
    // The threshold below which a climb or descent is not summed ("Minumum_Altitude_Acumulation").
    static double UmbralAcumulado();
    // The TRK lines of one point (trk_file.cpp): its T line, its segment data and its mark, each ended by
    // CR LF. Degrees are written as the middle of the point's cell, so that saving and reading again
    // keeps the point's units.
    static void Lineas_Punto_TRK(const TPuntVol& punto, int sistema, const char* fichero_escrito, DString& salida);
    // Room for this many points in all: a file reader's announced count, which the reader bounds by the
    // bytes its file has left.
    void Reserva_Puntos(int64_t n);
    // (end of file dispatch and appending save)

    // ---- Data fields, point values, menus and painting aids ----
    // Whole-track fields (track_fields.cpp). Reading answers identification texts, times, statistics,
    // style, pilot data and categories; any failure inside gives "Undef. error in
    // TTrack::Retorna_Val_Campo_Global2" and false. Changing takes the editable texts, style, pilot data,
    // categories and, on a two-point track with editable statistics, the statistics themselves; a change
    // that is refused or only warned of answers false with the reason in the message.
    // (Retorna_Val_Campo_Global2 and Modifica_Campo_Global2 are declared with the element behaviour above.)
    // The signed enclosed area in square metres: a transverse Mercator plane centred on the first point,
    // trapezoids closing back on the first point; 0 with fewer than 3 points.
    double Area() const;
    // The summary's projected distance and distance with height.
    float Longitud_Total() const override { return distancia_2d; }
    float Longitud_Total_3D() const override { return distancia_3d; }
    // The user limits of the colour scale as the TRK "V" line carries them (positions 1, 2, 3, 6, 7, 8;
    // position 4 is altitud_maxima_fija).
    struct TEscalaColor {
        float vz_minima = 0.0f;       // 1: vertical-speed scale minimum, m/s
        float vz_maxima = 0.0f;       // 2: vertical-speed scale maximum, m/s
        int32_t entero = 0;           // 3: a stored integer shown by field 132
        int32_t entero_2 = 0;         // 5: a second stored integer, kept as read
        int32_t altitud_minima = 0;   // 6: minimum-altitude override, m
        float distancia_recta = 0.0f; // 7: stored straight distance, m (0.5 or less: none)
        float energia = 0.0f;         // 8: stored energy, J (0 or less: none)
    } escala_color;
    // A track that stands for a summary: editable statistics on its first and last point only.
    bool Es_Resumen() const { return estadisticas_editables != 0 && NumPuntos() == 2; }
    // Accumulated climb and descent, computed on first request; below -1.0 not computed yet.
    float subida_cache = -2.0f;
    float bajada_cache = -2.0f;

    // Field values at a point (track_point_fields.cpp).
    // Glide ratio at a point: speed over sink (a descent is positive); 0 when the vertical speed is
    // below 0.01 m/s either way.
    float Planeo_Punto(int indice) const;
    // The weighted average of a field over points primero .. fin - 1 added into valor's number: weights are
    // the time steps (por_tiempo, unless every point shares one time) or the distance steps. Field 376
    // counts only values above 10, field 377 only values above -0.5. False when the weights sum to less
    // than 0.000001.
    bool Promedio_Campo(int primero, int fin, TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params,
                        bool por_tiempo);
    // The lines "name: value" of the fields at point a, joined by CR LF; field 78 is the distance from a
    // to b (left out when b is not another existing point).
    void Texto_Campos_Punto(const TCampos& campos, int a, DString& texto, int b);
    bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
    // The fields of "Campos_Hint_Track" at the hinted point.
    void Hint_Elemento(THintElementoParams& params) override;

    // Presentation (track_field_groups.cpp).
    // The file name, or the track's name when it has one; " *" follows for a recording track that
    // shows its modified mark.
    void Nom__Elemento(DString& texto) const override;
    // The key under which a field is exported; empty for a field without one.
    static const char* Clave_Campo(TEnumCampo campo);
    bool AnyadeSubCampos(TCampos& campos, TEnumCampo campo) override;
    void Obten_Campos_Props(TCampos& campos) override;
    void Obten_Campos_Listas(TCampos& campos) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    // The fields of "Campos_Resumen_Track_" as one line of text.
    bool Retorna_Descripcion_Listas(DString& texto, bool bandera) override;
    // The same fields painted in the rectangle, transparent; field 185 stands for a sample of the line
    // (30 screen-scaled pixels from the left edge, the track's colour, width up to 16, type and pattern)
    // painted before the texts.
    bool Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) override;
    // Commands 750, 752, 753, 762, 786 and 2202 answered by the track; the rest by the element.
    bool Obten_Estado_Boton(const TItemComanda& comando, int& tipo, int& valor, bool& visible,
                            bool& habilitado) override;
    // A field of a summary record as a value; "n/a" for a figure the summary does not hold. False for a
    // field the summary does not answer.
    bool Valor_Resumen(const TResumenTrack& resumen, TEnumCampo campo, TValCampo& valor,
                       const TParamsRetValCampo& params) const;
    // Metres per second over the duration (less the stopped time when moving); 0 for a duration of
    // 1 s or less.
    double Velocidad_Media(bool movimiento) const;
    // The colour scale's vertical-speed limits when set (a whole part of 1 to 9999 m/s), else the
    // track's own.
    void Limites_Velocidad_Vertical(double& maximo, double& minimo) const;
    // The colour scale's altitude limits when set (1 m or more), else the track's own.
    void Limites_Altitud(double& maximo, double& minimo) const;
    // A profile needs altitudes and a valid position.
    bool Puede_Perfil() const { return Perfil_Con_Alturas() && con_posicion_valida != 0; }
    float Velocidad_Maxima() const { return velocidad_maxima; }
    // The recording track: the live position records into it.
    bool Es_Grabacion() const { return EsTrackLog() || propietario_log != nullptr; }
    // The sort submenu of track lists.
    void Menu_Ordenar(TVectorComandas& comandas) const;
    // The track tools submenu (flags 0x80 and read-only: none; flags 0x02: only command 787).
    void Menu_Track(TVectorComandas& comandas, int flags) const;
    // The colouring submenu: no colouring, then every field tracks can be coloured by.
    void Menu_Colorear(TVectorComandas& comandas) const;
    // Asks before times change; true without asking for an untimed track or one of 1 s or less.
    bool Confirma_Cambio_Tiempos() const;
    // (end of data fields, point values, menus and painting aids)

    // ---- Element and editing operations, context menu, legs between marks ----
    // Element operations the viewer and the data tree call (track_operations.cpp).
    // More than one point: the valid points; otherwise the stored extent when it is set.
    bool Incre_Extremos(TRectCoord& rect) override;
    // A click in edit mode inserts a point after indice (moved on to the new point); true when the point
    // went after an existing one that was not the last.
    bool Click_Edit(const TPuntoCoord& punto, int64_t indice, TElementoGPS* elemento, DString& texto,
                    uint16_t palabra) override;
    // Moves point indice (or hands its mark to a point without one within 10 m); with flag 2 nothing moves.
    bool Desplaza_a(const TPuntoCoord& punto, int64_t indice, EFlagsDesplazaObj flags) override;
    void Cambia_Datums_Todo(int desde, int hasta) override { Cambia_Datum_Puntos(desde, hasta, true); }
    // Attached files go to the track's container; waypoints (alone or a whole file) become the marks of
    // their nearest points within the attach distance. The answer is the mark (or the container's
    // answer, or the track for a file it took whole and freed); null when nothing was attached, with the
    // reason in the text, and null too when a file keeps waypoints too far to attach (the file stays the
    // caller's, holding those).
    TElementoGPS* Inserta_Hijo(TElementoGPS* hijo, const TParamsInsertaHijo& params, DString& error) override;
    // A mark that goes leaves the list of marks (its point owned it).
    void Saca_Hijo_Destr(TElementoGPS* hijo) override;
    // Removes point indice; false when it does not exist.
    bool Elimina_SubObjeto(int indice) override;
    unsigned MemoriaUsada() override;
    // The point nearest to the waypoint within its attach distance (written out), -1 when none.
    int Distancia_Enganche(const TBaliza& baliza, float& distancia) const;
    // Whether every waypoint of the list has a point within its attach distance.
    bool Balizas_Enganchables(const TBalizasBase& lista) const;
    // The entry of the list of marks that belongs to the point, null when it has no mark.
    TRkBaliza* Baliza_De_Punto(int indice) const;

    // Editing operations (track_editing.cpp). Each one works on a copy or prepares everything it needs
    // before it touches the points, so a failure leaves the track as it was; the points change under the
    // track's write block. Anything that changes times or points ends the flight-log signature.
    void Invierte();
    // Times from a constant speed (m/s) from the start time; measured-time flag on the ends only.
    void Asigna_Tiempos_Velocidad(const TTempsUTC& inicio, double velocidad);
    // The same over a range (-1, -1: the whole track) after the user confirmed it; points after the range
    // shift with its end.
    void Asigna_Velocidad_Tramo(int primero, int ultimo, float velocidad);
    // Points and attributes of another track (first..last, clamped; negative last: to the end).
    void Copia_Puntos(const TTrack& fuente, int primero, int ultimo, bool recalcula);
    bool Clonate(TParamsClonate& params) const override;
    // Deletes one point; its segment data moves to the next point. With termina the track is marked
    // modified and recalculated.
    void Borra_Punto(int indice, bool termina, bool compacta);
    void Borra_Primeros(int cuantos);
    void Borra_Desde(int indice);
    // Inserts copies of the points of another track in time order; points whose time is there already
    // are skipped.
    void Anyade_Puntos_Por_Tiempo(const TTrack& fuente);
    // Drops segment boundaries (with solo_cerca only those less than 25 m from the previous point).
    bool Une_Tramos(bool solo_cerca);
    // Moves the start of the segment at point a to point b (the part a..b joins the previous segment).
    bool Mueve_Inicio_Tramo(int a, int b);
    // Gives the point a mark (symbol "1", no name): its entry in the list of marks.
    TRkBaliza* Marca_Punto(int indice);
    bool Saca_Hijo(TElementoGPS* hijo) override;
    // Cuts the stationary start and end off a flight; with consulta only tells whether there is any.
    bool Recorta_Vuelo(bool consulta);
    // Splits the track into new tracks appended to salida (the caller owns them): kind 0 at time gaps
    // over 600 s, 1 by size (pieces overlap by one point), 2 by segment, 3 by day. False for a kind or
    // size it cannot split by.
    bool Divide(int tipo, std::vector<std::unique_ptr<TTrack>>& salida, int tamanyo);
    // Whether point i starts a new piece when splitting by time gaps: the previous point is not linked to
    // it, it is neither the first point nor one of the last two, and its time is more than 600 s from the
    // previous point's.
    bool Empieza_Tras_Hueco(int i) const;
    // Whether splitting by time gaps would cut the track anywhere.
    bool Tiene_Hueco() const;

    // The context menu (track_menu.cpp): indice is the point under the pointer, -1 none.
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int indice) override;
    // "+share" in the options adds the share submenus; other options get the element's extra menu.
    bool SetMenuRaro(TVectorComandas& comandas, const char* menu, const char* opciones, bool flag) const override;

    // Sharing with web track providers. The share commands come from the track upload code, which fills
    // this hook when the engine starts (the tracks do not link the online services it needs): it adds the
    // commands to the main list, or with the submenu flag the upload and provider submenus into it
    // (without the flag the provider commands go to the second list), and answers whether a provider list
    // was found. Unset: no share commands. Any thread may build a menu once it is set.
    using TComandasCompartir = bool (*)(const TTrack& track, TVectorComandas& principal, TVectorComandas& segunda,
                                        bool submenu);
    static void SetComandasCompartir(TComandasCompartir funcion);
    static TComandasCompartir ComandasCompartir();
    // The share commands through the hook; false without it.
    bool Anyade_Comandas_Compartir(TVectorComandas& principal, TVectorComandas& segunda, bool submenu) const;

    // Legs between marks (track_legs.cpp): leg L runs from mark L's point to mark L + 1's (the last
    // active point for the last mark).
    bool Localiza_En_Tramo(int posicion, const TPuntoCoord& punto, TDatosPosicionTrack& datos) override;
    float Distancia_Entre_Puntos(int a, int b) const override;
    bool Tiempo_Restante(int posicion, double distancia, double& al_siguiente, double& al_final, float velocidad,
                         float progreso) const override;
    // (end of element and editing operations, context menu, legs between marks)

    // ---- Drawing ----
    // The painting parameters the map viewer fills for every track it draws (track_drawing.cpp); the
    // member initialisers are the defaults Inicia_Parametros_Pintado gives.
    struct TParamsPintaTrack {
        static constexpr uint32_t kFlagNavegado = 0x10; // the track being navigated; other bits are the caller's
        int32_t ancho_extra = 0;                        // pixels added to the width when 1 or more
        int32_t ancho_forzado = -1;                     // replaces the width when 1 or more
        float ancho_metros = -1.0f;                     // replaces the width in metres when 0 or more
        float primero = -1.0f;                          // first fractional index drawn, -1 no limit
        float ultimo = -1.0f;                           // last fractional index drawn, -1 no limit
        const TColorIG* color_forzado = nullptr;        // the whole line in this colour, no colouring by value
        uint8_t guarda_pantalla = 1;                    // projected points keep their screen position
        int32_t tipo_linea = -1;                        // replaces the line type when 0 or more
        uint8_t libre1 = 0;
        uint8_t marcadores = 0; // set by the painter: draw point markers
        uint8_t pinta_marcas = 1;
        uint32_t flags = 0;
        int32_t punto_marcado = -1;    // point shown with the marker icon
        int32_t rango_primero = -1;    // points shown with the selection icon
        int32_t rango_ultimo = -1;     // -1 with a first of 0 or more: that point alone
        float resalte_primero = -1.0f; // highlighted stretch, -1 none
        float resalte_ultimo = -1.0f;
        int32_t alfa = 255; // 1..255, anything else opaque
        uint8_t antialias = 0;
        uint8_t libre2 = 0;
    };
    // Painting aids (track_painting_aids.cpp).
    static void Inicia_Parametros_Pintado(TParamsPintaTrack& params) { params = TParamsPintaTrack(); }
    // The recording track's rules: false when it is not to be drawn; may narrow the drawn range and set
    // the width in metres.
    bool Parametros_Grabacion(TParamsPintaTrack& params);
    // Point symbols (or squares in the points' colours) at the screen points; seleccion (or null: all)
    // says which points get one.
    void Pinta_Marcadores(IDCcoord& dc, const TPointIG* puntos, int n, const uint8_t* seleccion,
                          const TColorIG* colores);
    // Direction arrows along points primero..ultimo, spaced by the view's scale.
    void Pinta_Flechas(IDCcoord& dc, TColorIG color, int pluma, int primero, int ultimo, int ancho);
    // Start and end circles (an index below 0 draws none) of sizes c and d pixels.
    void Pinta_Inicio_Fin(IDCcoord& dc, int a, int b, float c, float d);
    // The marks of the points primero..ultimo, their names shown over a transparent background.
    void Pinta_Marcas(IDCcoord& dc, int primero, int ultimo);
    // Every point's screen x becomes kFueraPantalla.
    void Olvida_Pantalla();
    static constexpr int32_t kFueraPantalla = -10000;
    // The painter (track_drawing.cpp), on the drawing thread under the track's read block.
    void Pinta(IDCcoord& dc, TParamsPintaTrack& params);
    void Pinta_Navegado(IDCcoord& dc, TParamsPintaTrack& params);
    void Pinta_Tramos_Continuos(IDCcoord& dc, TParamsPintaTrack& params);
    // Draws the run of points i..end of i's segment, styled by the segment that starts at s: the first
    // point after it, or -1 when it ended on the last point or nothing could be drawn.
    int Pinta_Tramo_Continuo(int s, int i, IDCcoord& dc, TParamsPintaTrack& params);
    // The line width in pixels at a point.
    int Ancho_Pintado(IDCcoord& dc, int indice, const TParamsPintaTrack& params);
    // Refreshes the colour words of the last n points (all for 0) by the colour scale or alternating legs.
    void Colorea_Puntos(int n);
    // The choices of the setting "Colorear": -1 (none), then the fields tracks can be coloured by.
    static void Opciones_Colorear(std::vector<TValCampo>& opciones);
    // The rubber-band lines while point a is moved (modo 1) or a point is inserted after it.
    void Pinta_Drag(IDCcoord& dc, const TPointIG& p, int a, int modo) override;
    // The paint of the track alone (paint kind 4 of the sub-bitmap parameters; other kinds draw nothing):
    // the track with default parameters, and a black dot on the parameters' point when it exists.
    void Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* sub, TTElementoGPS_Sels* sels) override;
    // The colour scale the map viewer sets while "Colorear" names a field; not owned.
    class TColorVariableParams* rampa_color = nullptr;
    // (end of drawing)

    // ---- Members of the track record ----
    // Texts of the track, its pilot, logger and flight-log header.
    DString nombre_piloto;               // pilot (flight-log header)
    DString segundo_piloto;              // kept for the display-name rules
    DString enlace;                      // web link
    TStringNomFitx icono;                // 2D icon file
    TStringNomFitx icono_3d;             // 3D icon file
    TColorIG color;                      // line colour: the next of the default sequence
    uint8_t mostrado = 1;                // shown flag
    TDifTemps dif_temps;                 // UTC to the track's local time
    uint8_t con_dif_temps = 0;           // 0: the program-wide difference applies
    DString despegue;                    // take-off site
    DString aterrizaje;                  // landing site
    DString segundo_tripulante;          // second crew member
    DString producto_logger;             // "product  version" of the recording device
    DString id_logger;                   // identity of the recording device
    DString extension_logger;            // extension text of the recording device
    DString sensor_presion;              // pressure sensor text
    uint8_t estado_firma[3] = {0, 0, 0}; // the log carries a G record / this program signs it on save /
                                         // signing switched off
    DString tipo_planeador;
    DString id_planeador;
    DString id_competicion;
    DString clase_competicion;
    int32_t edad = 0;                                // pilot age
    int32_t sexo = 0;                                // pilot sex, 0/1
    double vo2max = 0.0;                             // pilot VO2max
    DString definicion_perfil;                       // activity profile definition
    DString texto_igc;                               // the flight-log text as read (signature checks, verbatim save)
    DString cabeceras_igc[6];                        // further flight-log header values
    DString nombre_polar;                            // glider polar
    std::unique_ptr<TTrackRutaBase> tarea_declarada; // task declared in the flight log (a route); owned
    DString email;                                   // owner data of the flight-log L records
    DString id_usuario;
    DString registro_g;                  // flight-log security record
    std::unique_ptr<TFirmaIGC> firmando; // running signature of a log being signed; owned
    int32_t pintado_como_grabacion = 0;  // painted with the recording track's width rule
    DString nombre_patron;               // line pattern bitmap name
    DString nombre_origen;               // name on the source device ("ACTIVE LOG")
    uint8_t sin_marca_modificado = 0;    // the display name shows no modified mark
    TTempsUTC tiempo_grabacion;
    uint8_t flag_linea_e = 1;           // written with the no-times flag on the TRK "E" line
    uint8_t estadisticas_editables = 0; // the statistics fields may be edited
    int32_t palabra_stream = 0;         // set by the binary element stream reader
    int32_t palabra_flota = 0;          // used by fleet tracking
    int32_t tipo_track_plt = -1;        // values of the OziExplorer track line
    int32_t estilo_relleno_plt = -1;
    int32_t color_relleno_plt = 0;
    // What the flight-log reader keeps that no member above holds: the A and I record lines, the
    // extension columns, the B record lengths, the summary's file position (flight_data.h).
    TDatosVuelo vuelo;

    DString nombre_track;                 // the track's own name
    DString descripcion;                  // free text of several lines
    uint32_t color_relleno = 0xFFFFFFFFu; // -1: none
    double masa = 0.0;                    // pilot and equipment, kg
    uint8_t sin_tiempos = 0;              // the track is treated as untimed
    TTempsUTC inicio_guardado;            // start when the first point has no time
    int32_t ancho = 2;                    // line width, pixels
    float ancho_real = -1.0f;             // line width in metres; -1 not used
    int32_t tipo_linea = 0;
    std::vector<TCategoriaTrack> categorias; // seven, sorted by field
    uint16_t proyeccion_stock = 0;           // projection of the points' planar x/y; 0 none
    TRectCoord extension;
    mutable uint8_t con_altitud[2] = {0, 0}; // [1] is learnt from the last point when asked
    uint8_t con_posicion_valida = 0;
    float altitud_minima = 0.0f;
    float altitud_maxima = 0.0f;
    int32_t ultimo_activo = -1; // -1: the last point
    uint8_t recalcular = 1;     // a recalculation is due
    uint8_t estadisticas_pendientes = 1;

private:
    // A track that only receives what a reader reads, to be taken over by another: it leaves the
    // default colour sequence alone, so that every track opened gets the next colour.
    struct TSoloLectura {};
    TTrack(TElementoGPS* padre, TSoloLectura);

    bool track_log_ = false;
    // Takes the points, marks and container of a track just read; the result is unmodified.
    void Adopta_Leido(TTrack& leido);

    // The steps of the TRK reader (trk_file.cpp): the state carried from line to line; the lines of
    // points, attachments, datum and summary (false with the error; termina once what is to be read was
    // read); the header lines that set the track's members, with their longer forms.
    struct TLecturaTRK;
    bool Lee_Linea_Datos_TRK(char tag, const std::string& linea, size_t inicio, bool cabecera, TLecturaTRK& estado,
                             DString& error, bool& termina);
    void Lee_Linea_Cabecera_TRK(char tag, const std::string& linea, TLecturaTRK& estado);
    void Lee_Estilo_TRK(const std::string& linea, const char* fichero);
    void Lee_Escala_TRK(const std::string& linea);
    void Lee_Estado_TRK(const std::string& linea, size_t restante);
    void Lee_Registro_I_TRK(const std::string& linea);
    void Lee_Categorias_TRK(const std::string& linea);

    // The steps of Recalculate (track_recalculation.cpp), in their order; the two passes answer false when
    // the monitor stopped them.
    struct TSumasRecalculo;
    bool Reinicia_Recalculo(bool por_punto, bool completa);
    void Prepara_Enlaces();
    bool Pasada_Puntos(bool por_punto, bool vivo, TMonitorProc* monitor, int& etapa, TSumasRecalculo& sumas);
    bool Pasada_Energia(TMonitorProc* monitor);
    void Medias_Recalculo(bool por_punto, const TSumasRecalculo& sumas);
    void Final_Recalculo(bool rehace_tramos, bool vivo, bool con_cadencia);

    // A live recording's settled points (track_recalculation.cpp): what the recalculation of a track log
    // found over its points before the newest one, which the recording's later steps (the tip replaced,
    // points appended at the end) leave as they are. A point appended at the end is then recalculated
    // from these sums and the new points alone, with the results of the whole recalculation. Points
    // inserted or removed before the settled end drop the sums (puntos -1), and so does any edit
    // that asks for a recalculation; the next whole recalculation settles the points again.
    struct TPuntosAsentados {
        int puntos = -1; // the points 0..puntos-1 are settled; -1 none
        // Their fingerprint: the last settled point as it was.
        double tiempo_ultimo = 0.0;
        TPuntoCoord punto_ultimo;
        TRectCoord extension;                      // grown over them in order from empty
        int con_tiempo = 0, sin_tiempo = 0;        // as the recalculation's pass counts them
        int cronometrados = 0, sin_cronometro = 0; // Punto_Con_Tiempo
        int enlaces = 0;                           // linked points among 0..puntos-2
        int datos_tramo = 0;
        bool tramo_con_nombre = false;
        size_t marcas = 0; // marks on them (the first entries of marcas)
        // The last segment (from the last point with segment data after the first, else 0): the
        // extremes of the vertical speeds of its points up to puntos-2 (the speed of puntos-1 needs the
        // next point), and the climb and descent sums over its points up to puntos-1.
        int inicio_tramo = 0;
        double vz_maxima = -1000.0, vz_minima = 1000.0;
        TAcumuladoAltura subida{true}, bajada{false};
        double umbral = 0.0;
    };
    TPuntosAsentados asentados_;
    // Settles the points from the settled end up to hasta (excluded); with marcas_nuevas their marks
    // are listed as the recalculation's pass lists them.
    void Asienta_Puntos(int hasta, bool marcas_nuevas);
    // The whole settling after a recalculation of a track log (none for other tracks).
    void Asienta_Tras_Recalculo();
    // The recalculation of a track log after points were appended at its end, from the settled sums;
    // false (nothing changed) when it cannot stand for the whole recalculation.
    bool Recalcula_Anyadidos();
    void Olvida_Asentados(int desde) {
        if (desde < asentados_.puntos) asentados_.puntos = -1;
    }

    // The steps of Pinta_Tramo_Continuo (track_drawing.cpp): the run's shared values, its drawing in the
    // 3D view or in 2D, and the selection and marker icons over it.
    struct TTramoPintado;
    void Pinta_Tramo_3D(IDCcoord& dc, const TParamsPintaTrack& params, const TTramoPintado& t);
    void Pinta_Tramo_2D(IDCcoord& dc, TParamsPintaTrack& params, const TTramoPintado& t);
    void Pinta_Iconos_Tramo(IDCcoord& dc, const TParamsPintaTrack& params, int marcado);
    // Takes the pilot, logger, flight-log, signature and style members a reader filled.
    void Toma_Datos_Vuelo(TTrack& leido);
    std::unique_ptr<TContenedor> contenedor_;

public:
    // ---- Recording and recalculation state ----
    // One automatic or user mark of a point, as the recalculation lists them.
    struct TMarcaTrack {
        int32_t indice;
        TRkBaliza* baliza; // owned by its point
    };
    TPropietarioTrackLog* propietario_log = nullptr; // the live position object recording here; not owned
    uint8_t mantener_distancias = 0;                 // file readers keep the cumulative distances they read
    uint8_t mismo_tiempo = 0;                        // every point shares one time
    uint8_t tramo_con_nombre = 0;                    // some segment data is named
    uint8_t varios_datos_tramo = 0;                  // more than one point carries segment data
    uint8_t flags_copia[2] = {0, 0};                 // set by copies only
    int32_t altitud_maxima_fija = 0;                 // above 0: seeds the maximum altitude
    float velocidad_vertical_minima = 0.0f;
    float velocidad_vertical_maxima = 0.0f;
    float pendiente_minima = 0.0f;
    float pendiente_maxima = 0.0f;
    float distancia_2d = 0.0f; // summary distances, m
    float distancia_3d = 0.0f;
    float velocidad_maxima = 0.0f; // summary maximum speed, m/s
    double tiempo_parado = 0.0;    // s
    double tiempo_subiendo = 0.0;  // s
    double energia_total = 0.0;    // J, physical model
    double energia_subiendo = 0.0;
    double energia_metodo_total = 0.0; // J, configured method
    double energia_metodo_subiendo = 0.0;
    double coeficiente_arrastre = 0.0; // air drag of the power model
    float tiempo_medio_puntos = -1.0f;
    float distancia_media_puntos = 0.0f;
    float estadisticas_sensor[6] = {0, 0, 0, 0, 0, 0};
    int32_t ultimo_visible = -1;
    std::vector<TMarcaTrack> marcas;                  // the points' marks in point order
    std::vector<std::unique_ptr<TTramoTrack>> tramos; // the segment table, in point order
    TCacheAberracion cache_aberracion;
};
