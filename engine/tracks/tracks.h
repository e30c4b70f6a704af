// Tracks and routes as far as the data set needs them today: the common base TTrackRutaBase, TTrack
// (type 0) with its point records TPuntVol, TRuta (type 1), and the data set's collections of tracks
// (TCjtoVuelos / TVecVuelos, named "Tracks") and routes (TVecRutas). Tracks open by extension (LeeEx):
// GPX, KML, KMZ, TCX and CRS through the exchange formats the waypoint subsystem registers, IGC through
// igc_reader.h; they save as GPX. Still to come from the track subsystem: the program's own TRK and BTRK
// formats, PLT and IGZ, statistics and recalculation, IGC header data and fix extensions, route legs,
// drawing, the track-colouring fields and the category filters of the track listing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/vector_math.h"
#include "geodesy/rect_coord.h"

#include "base/vectors.h"
#include "geodesy/point.h"
#include "model/attachments.h"
#include "model/element.h"
#include "model/element_set.h"
#include "model/exchange_points.h"
#include "model/file_collection.h"
#include "model/route_conversion.h"
#include "tracks/track_categories.h"
#include "tracks/track_point.h"
#include "tracks/track_position.h"
#include "tracks/track_recording_state.h"
#include "tracks/track_segments.h"
#include "tracks/track_summary.h"

class TDatos_Orvandal;

// The common base of tracks and routes: a list of timed points, read and written through the exchange
// formats. Owned by its collection or element set; user-interface thread, or one job thread for a
// temporary track.
class TTrackRutaBase : public TElementoGPS,
                       public TMiembroFichero,
                       public TPuntosIntercambio,
                       public TExtensionesGPX,
                       public TConversionTrackRuta {
public:
    TTrackRutaBase(TTipoObjetoGPS tipo, TElementoGPS* padre) : TElementoGPS(tipo, padre) {}
    ~TTrackRutaBase() override;
    bool IsFile() const override { return es_fichero_; }
    void SetIsFile(bool fichero) override { es_fichero_ = fichero; }
    // A track or route file of its own may be deleted (and so renamed) on disk.
    bool PermisoBorrarArchivo() override { return es_fichero_; }
    virtual int NumPuntos() const { return int(puntos_.size()); }
    bool EsRuta() const { return Tipo_Obj() == OBJ_RUTA; }
    // The point at an index; null outside the list.
    const TPuntVol* Punto(int indice) const {
        return indice >= 0 && indice < NumPuntos() ? &puntos_[size_t(indice)] : nullptr;
    }
    // Inserts a point (appended when the index is negative).
    void Anyade_Punto(const TPuntVol& punto, int indice);
    // Exchanges the points (and their names) with another track or route.
    void IntercambiaPuntos(TTrackRutaBase& otro) {
        puntos_.swap(otro.puntos_);
        nombres_puntos_.swap(otro.nombres_puntos_);
    }
    void Vacia() override;
    // The points only: name, file and flags stay.
    void VaciaPuntos() override {
        puntos_.clear();
        nombres_puntos_.clear();
    }
    bool Incre_Extremos(TRectCoord& rect) override;

    int NumPuntosIntercambio() const override { return NumPuntos(); }
    bool PuntoIntercambio(int indice, TPuntoIntercambio& punto) const override;
    void AnyadePuntoIntercambio(const TPuntoIntercambio& punto) override;
    bool PonAltitudIntercambio(int indice, float altitud) override {
        if (indice < 0 || indice >= NumPuntos()) return false;
        puntos_[size_t(indice)].punto.altitude = altitud;
        return true;
    }

    // Writes the element as GPX (the only format tracks and routes write so far; KML is the exchange
    // writer's answer for a KML name). False with the error text; the file is untouched then.
    bool GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                     const char* opciones) override;
    // Sets search down through the members they hold; a track or route is found as itself.
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override { return elemento == this; }

    // ---- The interface charts, viewer, guidance and writers ask tracks and routes alike ----
    // Indexes are profile indexes (the points of a track) unless "list position" is said: a position
    // in the line's point list (route points, or a track's marks).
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
    virtual void Tiempo_Punto(TTempsUTC& t, int /*indice*/) const { t.Vacia(); }
    TTempsUTC& Tiempo_Punto_En(TTempsUTC& t, int indice) const {
        Tiempo_Punto(t, indice);
        return t;
    }
    virtual float Longitud_Total() const { return -1.0f; }
    virtual float Longitud_Total_3D() const { return -1.0f; }
    virtual float Distancia_En_Perfil(int /*indice*/) const { return 0.0f; }
    virtual float Distancia_En_Punto(int posicion, int /*en_grupo*/) const { return Distancia_En_Perfil(posicion); }
    virtual int Indice_Perfil_Por_Distancia(double /*distancia*/) const { return -1; }
    virtual bool Tiene_Tramos_OnRoad() const { return false; }
    virtual bool Perfil_Por_Puntos(int /*a*/, int /*b*/) const { return false; }
    bool Perfil_Disponible(int a, int b) const { return Perfil_Por_Puntos(a, b) || Tiene_Tramos_OnRoad(); }
    float Distancia_Desde_Inicio(int posicion) const { return Distancia_Entre_Puntos(0, posicion); }
    virtual float Distancia_Entre_Puntos(int /*a*/, int /*b*/) const { return 0.0f; }
    float Distancia_Hasta_Final(int posicion) const { return Distancia_Entre_Puntos(posicion, Num_Puntos_Lista() - 1); }
    // Whether positions are located by evaluating legs (else by closeness to the list points).
    virtual bool Tiene_Forma_Inicio() const { return true; }
    virtual bool Tiene_Forma_Tramo(int /*posicion*/) const { return true; }
    // Locates a position on leg posicion..posicion+1 into the search record.
    virtual bool Localiza_En_Tramo(int /*posicion*/, const TPuntoCoord& /*punto*/, TDatosPosicionTrack& /*datos*/) {
        return false;
    }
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

    // The list positions: the points of the line's point list. Routes list their points; a track lists
    // its marks, which come with the waypoint classes.
    virtual int Num_Puntos_Lista() const { return 0; }
    virtual const TPuntoCoord* Punto_Lista(int /*posicion*/) const { return nullptr; }
    // The circle radius of a list point in metres (0: none).
    virtual float Radio_Punto_Lista(int /*posicion*/) const { return 0.0f; }

protected:
    std::vector<TPuntVol> puntos_;
    std::vector<DString> nombres_puntos_; // route point names, by index; empty for tracks

private:
    bool es_fichero_ = true;
    std::unique_ptr<TEntradaTablaAux[]> tabla_aux_; // the alert table, made on first request
};

class TTrack : public TTrackRutaBase {
public:
    // The field that tells where the track came from; the data set marks tracks of other programs.
    static constexpr TEnumCampo kCampoOrigen = TEnumCampo(403);

    explicit TTrack(TElementoGPS* padre = nullptr);

    // The text of the failure for an extension no track reader knows; the path follows it.
    static constexpr const char* kErrorFormato = "Unknown file format opening track: ";

    // Whether its file is in one of the program's own track formats (TRK, BTRK).
    bool FormatoPropio() const;

    // Opens a track by the file's extension: GPX, KML, KMZ, TCX and CRS (the first track of the file,
    // or the first route taken as a track when it holds none), IGC (B records). TRK, BTRK, PLT and IGZ
    // are known but not read yet; any other extension fails with kErrorFormato and the path. On success
    // the points, name (the file's when the file gives none) and extensions are replaced and the
    // track is unmodified; on failure the track is left as it was.
    bool LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool probe,
               const char* opciones) override;
    bool Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) override {
        return LeeEx(fichero, error, monitor, false, "");
    }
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
    TContenedor* GetContenedor(int /*n*/) override { return contenedor_.get(); }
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
    DString Nombre_Punto(int indice) const;

    // ---- Element behaviour ----
    // PLT and CMP files are saved as TRK files of the same name.
    TStringNomFitx Get_Nom_Guardar_Como() const override;
    bool Aceptas_Drag(TElementoGPS* elemento, bool copia) override;
    // Every change calls for a recalculation.
    void TeModifique(TeModifiqueParam param) override {
        TTrackRutaBase::TeModifique(param);
        recalcular = 1;
    }
    const TPuntoCoord* CoordPtr(int64_t indice) override;
    float Rumbo(int64_t indice) override { return Rumbo_Punto(int(indice) - 1); }

    // ---- Geometry and derived values (track_geometry.cpp) ----
    float Rumbo_Punto(int indice) const;
    float Direccion_Punto(int indice) const;
    float Velocidad_Ventana(int a, int b) const;
    double Velocidad_Vertical_Ventana(int a, int b) const;
    float Pendiente_Punto(int indice) const;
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

    // ---- Members of the track record ----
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
    uint8_t con_altitud[2] = {0, 0};
    uint8_t con_posicion_valida = 0;
    float altitud_minima = 0.0f;
    float altitud_maxima = 0.0f;
    int32_t ultimo_activo = -1; // -1: the last point
    uint8_t recalcular = 1;     // a recalculation is due
    uint8_t estadisticas_pendientes = 1;

private:
    double origen_ = 0.0;
    bool track_log_ = false;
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

class TRuta : public TTrackRutaBase {
public:
    explicit TRuta(TElementoGPS* padre = nullptr) : TTrackRutaBase(OBJ_RUTA, padre) {}
};

// The track collection: takes tracks only.
class TCjtoVuelos : public TListaFicheros {
public:
    TCjtoVuelos(TElementoGPS* padre, TDatos_Orvandal* datos);
    bool Acepta(const TElementoGPS* elemento) const override;

    TDatos_Orvandal* datos; // not owned
};

// The data set's track collection.
class TVecVuelos : public TCjtoVuelos {
public:
    TVecVuelos(TElementoGPS* padre, TDatos_Orvandal* datos) : TCjtoVuelos(padre, datos) {}
};

// The data set's route collection: takes routes only.
class TVecRutas : public TListaFicheros {
public:
    explicit TVecRutas(TElementoGPS* padre) : TListaFicheros(OBJ_FICHEROS_RUTAS, OBJ_RUTA, padre) {}
    bool Acepta(const TElementoGPS* elemento) const override;
};
