// The route TRuta (type 1); its collection TVecRutas is in track_collections.h. A route is an ordered list of
// route points (waypoints, held by the waypoint list it derives from); each leg from one point to the next
// is straight or has its own shape, a polyline hung on the leg's first point; a route computed over the
// road network also owns its on-road legs (route_legs.h).
//
// route.cpp holds the element, its editing, measures and field values; route_files.cpp the RTE files and
// the open/save dispatch; route_from_track.cpp the building of a route from a track.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/time_values.h"
#include "graphics/color.h"
#include "model/elements/polyline.h"
#include "tracks/route_legs.h"
#include "tracks/tracks.h"

class TFicheroZVK;

// A route. Owned by its collection (or by whoever made it while it is in none); the points are its
// own. User-interface thread; the routing thread fills the on-road legs of a route nobody else holds yet.
class TRuta : public TTrackRutaBase, public TRutaDesdeLinea {
public:
    // The error texts of the file dispatch; the name follows the first one.
    static constexpr const char* kErrorFormato = "Unknown file format: ";
    static constexpr const char* kErrorOzi = "Dazeze version does not read ozi routes";
    // A GPX document without a route; the name follows.
    static constexpr const char* kErrorSinRuta = "The file holds no route: ";
    // The pattern of the file name of a new route (after the folder and the language text).
    static constexpr const char* kPatronNombre = "%d.rte";
    // FAI task radii (metres) of the end points and of the other points.
    static constexpr float kRadioFaiExtremo = 2500.0f;
    static constexpr float kRadioFaiIntermedio = 400.0f;

    explicit TRuta(TElementoGPS* padre = nullptr);
    ~TRuta() override;

    // ---- Points ----
    int NumPuntos() const override { return Count(); }
    // A new route point at a position under the route (not inserted): named "r" plus a free number when
    // the name is empty, given the default route-point symbol (else the default waypoint symbol).
    TBaliza* Nuevo_Punto(const TPuntoCoord& punto, const char* nombre);
    // Appends a route point (the route owns it).
    void Anyade_Punto_Ruta(TBaliza* punto) { Inserta(punto, -1, false); }
    // The leg shape that leaves point k; null for a straight leg.
    TPolilineaCoords* Forma_Tramo(int k) const;
    // Hangs a shape on leg k (null clears): see route.cpp. With ajusta the ends of the leg move onto the
    // shape's ends.
    bool SetTramoOnRoad(int k, std::unique_ptr<TPolilineaCoords> forma, bool ajusta);
    // Removes an inner point, its leg merged into the previous one; false for the first and last points.
    bool Quita_Punto_Ruta(int i);
    // Points take times from the start along the on-road legs.
    void Asigna_Tiempos_OnRoad(double inicio);
    // Exchanges points and on-road legs with another route; every point gets its new owner as parent.
    void Intercambia_Contenido(TRuta& otra);
    // Copies another route's name, style code, state byte and points (not colour, width or legs).
    void Copia(const TRuta& otra);
    // Hands the on-road legs to the route (null removes them).
    void SetTramosOnRoad(std::unique_ptr<TTramosOnRoad> tramos) {
        tramos_ = std::move(tramos);
        Olvida_Distancias();
    }
    // Empties the route for the line: "Start" and "End" at its ends, width 5, a copy of the line on leg 0.
    bool Ruta_De_Linea(const TPolilineaCoords& linea) override;
    // The auxiliary polyline, made under the route on first request.
    TPolilineaCoords* Polilinea_Auxiliar();

    // ---- Measures ----
    // The leg lengths are kept as distances from the first point, worked out on the first request after a
    // change. The route's own edits drop them; code that changes a point's place, a leg's shape or an
    // on-road leg's distance in place, without TeModifique, calls this.
    void Olvida_Distancias() const;
    // Signed area of the polygon of the points in the configured plane, square metres.
    double Area() const;
    // Total length minus the task radii (end points once, the others twice).
    float Distancia_Optimizada() const;
    float Altura_Maxima() const;
    float Altura_Minima() const;
    float Desnivel_Positivo() const;
    // Bearing (radians, 0 to 2 pi) from point indice-1 to point indice; 0 for 0 or past the end.
    float Rumbo_Tramo(int indice) const;
    // The number of profile points of point k's group: 1, plus the shape's points.
    int Puntos_Grupo(int k) const;

    // ---- Editing (new virtuals of the route) ----
    virtual bool Retorna_Val_Campo_Baliza(int indice, TEnumCampo campo, TValCampo& valor,
                                          const TParamsRetValCampo& params);
    // Reverses the route; each shape stays on its pair of points, reversed.
    virtual void Invierte();
    virtual void Intercambia_Puntos(int a, int b);

    // ---- The common interface ----
    int Num_Puntos_Perfil() const override;
    bool Punto_Valido(int /*indice*/) const override { return true; }
    bool Retorna_Extremos_Campo(TEnumCampo campo, double& minimo, double& maximo, bool bruto, int primero,
                                int ultimo) override;
    void Tiempo_Inicio(TTempsUTC& t) const override;
    void Tiempo_Fin(TTempsUTC& t) const override;
    float Longitud_Total() const override { return Distancia_Entre_Puntos(0, Count() - 1); }
    float Distancia_En_Perfil(int indice) const override;
    float Distancia_En_Punto(int a, int b) const override;
    DString Nombre_Punto(int indice) const override;
    int Icono_Punto(int indice, bool& encontrado) override;
    int Indice_Perfil_Por_Distancia(double distancia) const override;
    bool Perfil_A_Punto(int indice, int& posicion, int& en_grupo) const override;
    bool Valor_Campo_Perfil(TEnumCampo campo, int posicion, int en_grupo, TValCampo& valor,
                            const TParamsRetValCampo& params) override;
    bool Perfil_Con_Alturas() const override { return !Tiene_Tramos_OnRoad(); }
    bool Tiene_Tramos_OnRoad() const override { return tramos_ != nullptr; }
    TTramosOnRoad* Get_Tramos_OnRoad() const override { return tramos_.get(); }
    bool Es_Ruta() const override { return true; }
    bool Tiempo_Restante(int posicion, double distancia, double& al_siguiente, double& al_final, float velocidad,
                         float progreso) const override;
    float Distancia_Entre_Puntos(int a, int b) const override;
    bool Tiene_Forma_Inicio() const override { return Count() > 0 && Forma_Tramo(0) != nullptr; }
    bool Tiene_Forma_Tramo(int k) const override { return Forma_Tramo(k) != nullptr; }
    bool Localiza_En_Tramo(int k, const TPuntoCoord& punto, TDatosPosicionTrack& datos) override;
    bool Posicion_Por_Distancia(float indice, float distancia, TPuntoCoord& punto, float& rumbo) override;
    // The place along the shape of the leg whose point times hold the time, at the shape's mean speed
    // (position, bearing and speed); false outside the legs, on a straight leg or one under 0.1 s.
    bool Datos_Por_Tiempo(double tiempo, TDatosTiempoTrack& datos) override;
    bool Extremos_Puntos(TRectCoord& rect, int primero, int ultimo) override;
    void Tiempo_Anterior(double& tiempo) const override;
    void Tiempo_Siguiente(double& tiempo) const override;

    // ---- Exchange points: the route points ----
    int NumPuntosIntercambio() const override { return Count(); }
    bool PuntoIntercambio(int indice, TPuntoIntercambio& punto) const override;
    void AnyadePuntoIntercambio(const TPuntoIntercambio& punto) override;
    bool PonAltitudIntercambio(int indice, float altitud) override;
    void VaciaPuntos() override;
    int NumTramos() const override;
    double VelocidadTramo(int tramo) const override;
    bool PolilineaCarretera(int punto, std::vector<TPuntoCoord>& puntos) const override;
    bool ColorLinea(TColorIG& c) const override {
        c = color;
        return true;
    }
    void PonColorLinea(TColorIG c) override { color = c; }

    // ---- Element behaviour ----
    // The extent of the points and their leg shapes.
    bool Incre_Extremos(TRectCoord& rect) override { return TBalizasBase::Incre_Extremos(rect); }
    void Vacia() override;
    bool GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                     const char* opciones) override;
    bool Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) override {
        return LeeEx(fichero, error, monitor, false, "");
    }
    // Opens an RTE file; with solo_extension the reading stops at the extent line.
    bool LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_extension,
               const char* opciones) override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool Retorna_Val_Campo_Punto(TEnumCampo campo, int64_t indice, TValCampo& valor,
                                 const TParamsRetValCampo& params) override {
        return Retorna_Val_Campo_Baliza(int(indice), campo, valor, params);
    }
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
    // The property list: the calculation statistics of an on-road route, else the route's own fields
    // with the fields common to its points under 1806.
    void Obten_Campos_Props(TCampos& campos) override;
    TElementoGPS* GetSubObjeto(int indice) override { return At(indice); }
    bool Clonate(TParamsClonate& params) const override;
    bool Click_Edit(const TPuntoCoord& punto, int64_t indice, TElementoGPS* elemento, DString& texto,
                    uint16_t palabra) override;
    // The file name; for a point or the whole route (index -30000) the total length in the user's unit;
    // for the complement of a leg index (~k) the distance and bearing of that leg on a second line.
    void Hint_Elemento(THintElementoParams& params) override;
    // Drapes the points, the leg shapes and the on-road geometry (2 m above it) on the terrain; retried
    // 3 s later while the server lacks data.
    void ApoyaSuelo(TAltServer* servidor, int* nivel) override;
    // With on-road legs only the points that show something (name, icon and symbol) are listed.
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    // A route is loaded and unloaded from the data tree's check box.
    bool Visible_Modificable() override { return true; }
    // Refused while the route has on-road legs.
    bool UnLoad() override;
    void TeModifique(TeModifiqueParam param) override;
    bool Modificado() const override;
    bool Aceptas_Drag(TElementoGPS* elemento, bool copia) override;
    TElementoGPS* Inserta_Hijo(TElementoGPS* hijo, const TParamsInsertaHijo& params, DString& error) override;
    bool Desplaza_Orden_hijo(TElementoGPS* hijo, int paso) override;
    int Dragable(int, int) const override { return 15; }
    bool Siguientes_Info(DString&, bool&, bool&) override { return false; }
    // A route is a file of its own until an element set takes it over (SetIsFile false).
    bool IsFile() const override { return TBalizasBase::IsFile(); }
    // 0 with element flag 0x80; else 1 when the point list cannot be edited; cutting (request 2) when it
    // can; 0 for any other request.
    int PuedeCopiarCortarPegarBorrar(int peticion, int opcion) override;

    // ---- Menus and the data tree (route_menu.cpp) ----
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    // Icon 5, no icon file.
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    // The sub-fields node of a field the point list groups (1806: the fields common to the points).
    TElementoGPS* Retorna_Val_Campo_Elemento(TEnumCampo campo) override;
    unsigned MemoriaUsada() override;
    bool GetElemTime(TTempsUTC& tiempo) override;

    // ---- Drawing (route_drawing.cpp), on the drawing thread ----
    // Points primero..ultimo (ultimo below 0: the last) with their legs; iconos draws the route points.
    void Pinta(IDCcoord& dc, int primero, int ultimo, bool iconos, TTElementoGPS_Sels* sels);
    void Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* sub, TTElementoGPS_Sels* sels) override;
    // Three light-red rings around point n; for an inner straight leg, that leg at width 3.
    void Marca_Punto(IDCcoord& dc, int n);
    // The rubber-band lines while point a is moved (modo 1) or a point is inserted after it.
    void Pinta_Drag(IDCcoord& dc, const TPointIG& p, int a, int modo) override;
    // Routes of more points than this draw straight legs as lines, not arrows.
    static constexpr int kPuntosMaximosFlechas = 20;

    // ---- Members ----
    int32_t ancho = 3;             // line width in pixels (field 1205), also every shape's
    float valor_estilo = -1.0f;    // second style value (field 1206), also every shape's
    TTempsUTC declaracion;         // task declaration time
    DString numero_tarea;          // four-character task number
    TColorIG color_superpuesto{0}; // nonzero: the triangle overlay is drawn
    int32_t fai = 0;               // field 1207: 0 no FAI route, 1 FAI triangle
    TPuntoCoord referencia;        // where the first point was, to see which end of a closed task moved
    TColorIG color;                // the route colour (setting "Colores"/"Rutas")

private:
    // The RTE text of the whole route (route_files.cpp); false when the monitor asked to stop.
    bool TextoRte(std::string& texto, const char* fichero, TMonitorProc* monitor) const;
    bool LeeRte(TFicheroZVK& f, DString& error, TMonitorProc* monitor, bool solo_extension);
    // The closing rule of a closed four-point FAI task; false when the reference is to stay.
    bool Cierra_Tarea_Fai();
    // The neighbours handed to the locator on leg k's shape: the second-last point of the previous shape
    // (else the previous point, else the leg's own start) and the second point of the next shape (else
    // the point after next, else the leg's end).
    void Vecinos_Tramo(int k, TPuntoCoord& antes, TPuntoCoord& despues) const;
    // Every shape's style follows the route's colour, width and style value.
    void Estilo_Formas();
    void Estilo_Forma(TPolilineaCoords& forma) const;

    // Fills acumuladas_ when it is stale; the caller holds cerrojo_distancias_.
    void Prepara_Distancias() const;

    std::unique_ptr<TPolilineaCoords> auxiliar_;
    std::unique_ptr<TTramosOnRoad> tramos_;
    // The distances from the first point to each point (Distancia_Entre_Puntos in O(1)). Readers on several
    // threads (navigation, drawing) may fill them at once, hence the lock. They are stale when dropped, and
    // also when the point count, the on-road legs or their count differ from what they were made with.
    mutable std::mutex cerrojo_distancias_;
    mutable std::vector<double> acumuladas_;
    mutable bool distancias_validas_ = false;
    mutable const TTramosOnRoad* tramos_distancias_ = nullptr;
    mutable int num_tramos_distancias_ = -1;
    uint32_t reintento_apoyo_ = 0; // tick before which the terrain draping waits; 0 none
};

// The line of a whole route into the target: every point followed by its leg's shape, in the route's colour
// and width. Nothing for fewer than 2 route points.
void De_Ruta(const TRuta& ruta, TPolilineaCoords& destino);

// Times equal within a millisecond, and less or equal with that tolerance (seconds since 1970).
bool Tiempo_Igual(double a, double b);
bool Tiempo_Menor_Igual(double a, double b);

// Fills the route from the track: "Start", the points where a reduced copy of the track keeps a point
// (wanted count n; none for 0) or where the track has attachments, and "End"; each leg keeps the track's
// path as its shape, unless modo is 5 (straight legs). False when the track has no point.
bool Ruta_Desde_Track(const TTrack& track, TRuta& ruta, int modo, double n);

// The data set's route builder (model/interfaces/route_conversion.h), registered with the element makers: a track
// becomes a route through Ruta_Desde_Track with the mode and the wanted count n; any other element gives
// its points as they are.
bool Construye_Ruta(TElementoGPS* ruta, TElementoGPS* elemento, int modo, int n, int otra, TMonitorProc* monitor);
