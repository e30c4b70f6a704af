// Waypoint lists: TBalizasBase owns an ordered list of waypoints with its extents and attachments (the
// base of waypoint files, and later of tracks and routes), TBalizas is one waypoint file as the data set
// holds it (load and save dispatch in waypoint_files.cpp, proximity search, sorting, unique names; menus
// and property lists in waypoint_menus.cpp).
// Used on the thread that owns the data set.
#pragma once

#include <cstdint>

#include "base/vectors.h"
#include "geodesy/rect_coord.h"
#include "model/elements/element_set.h"
#include "model/interfaces/waypoint_access.h"
#include "waypoints/waypoint.h"

class TLectorPlugInBalizas;

// The waypoints of a list (VectorQ): grouped, one block of waypoints built in place, or one heap waypoint
// per slot. Inserting, taking out or deleting in the middle turns a grouped vector to slots first, which
// moves every waypoint: a waypoint pointer taken from a grouped vector is not valid across such a change
// (call A_Punteros before taking pointers that must outlive it).
class TVectorBalizas : public VectorQ<TBaliza> {
public:
    using VectorQ<TBaliza>::VectorQ;
    using VectorQ<TBaliza>::Reserve;
    // Takes the slot out without deleting its waypoint.
    void Extrae(int indice) { RemoveAt(indice); }
    // Room for n waypoints in slots.
    void Reserve(int n) { VectorQ<TBaliza>::Reserve(n, false); }
};

// An element owning its waypoints. Positions are 0-based. Every change through its operations marks it
// modified unless told otherwise.
class TBalizasBase : public TElementoGPS, public TMiembroFichero, public TAccesoBalizas {
public:
    // List kinds: waypoint files, and point sequences (tracks and routes: never sorted by the settings).
    static constexpr int kListaFichero = 0;
    static constexpr int kListaSecuencia = 2;

    TBalizasBase(TTipoObjetoGPS tipo, TElementoGPS* padre, int tipo_lista = kListaFichero);
    ~TBalizasBase() override;

    int Count() const { return puntos_.Count(); }
    // The waypoint at the position, null when there is none.
    TBaliza* At(int i) const { return puntos_.Existe(i) ? puntos_[i] : nullptr; }
    int Busca(const TBaliza* baliza) const;
    // Inserts a waypoint at the position (-1 appends); the list owns it and is its parent. Answers the
    // position, -1 for a null waypoint.
    int Inserta(TBaliza* baliza, int indice, bool modifica);
    TBaliza* Anyade_Nueva();
    // The first waypoint whose name equals the text ignoring case, -1 when none.
    int Busca_Nombre(const char* nombre) const;
    // The waypoint nearest to the point, -1 for an empty list.
    int Mas_Cercana(const TPuntoCoord& punto) const;
    // Takes every waypoint of the other list (and its container when this list has none).
    void Absorbe(TBalizasBase& otra);
    void Anyade_Copias(const TBalizasBase& otra);
    void Intercambia(TBalizasBase& otra);
    // Moves every waypoint into one block (kept in order, holes dropped), with its shape, attachments
    // and links, each parented to the list. Nothing when the block would be too large, when the list does
    // not own its waypoints or holds waypoints of a derived kind (they would be cut to plain waypoints).
    void Agrupa();
    // Back to one heap waypoint per slot (moving every waypoint once more); nothing when not grouped.
    void Desagrupa() { puntos_.A_Punteros(); }
    bool Agrupada() const { return puntos_.IsBlock(); }
    // Sorts with a three-way comparison, stable; every waypoint's parent becomes the first one's.
    void Ordena(int (*comparar)(const TBaliza* a, const TBaliza* b));
    static int CompararLatitud(const TBaliza* a, const TBaliza* b);
    // A file's "a" line into the list's container (made, or dropped again when the line is refused).
    bool LineaAdjunto(const char* linea);
    // Takes the waypoint at the position out of the list without deleting it (the caller owns it then).
    void Suelta(int indice);
    int TipoLista() const { return tipo_lista_; }
    const TRectCoord& Rectangulo() const { return rect_; }
    void SetRectangulo(const TRectCoord& r) { rect_ = r; }
    // Clears the stored extents and grows them by every waypoint.
    void Recalcula_Extremos();
    bool SimboloDefecto() const { return simbolo_defecto_; }
    void SetSimboloDefecto(bool s) { simbolo_defecto_ = s; }
    bool Editable() const { return editable_; }

    bool IsFile() const override { return es_fichero_; }
    void SetIsFile(bool fichero) override { es_fichero_ = fichero; }
    // A list file of its own may be deleted (and so renamed) on disk.
    bool PermisoBorrarArchivo() override { return es_fichero_; }
    void PreDelete() override;
    bool Incre_Extremos(TRectCoord& rect) override;
    bool Desplaza_a(const TPuntoCoord& punto, int64_t indice, EFlagsDesplazaObj flags) override;
    TContenedor* GetContenedor(int n) override;
    bool CreateContenedor(TElementoGPS* elemento) override;
    void DeleteContenedor() override;
    void Vacia() override;
    void Cambia_Datums_Todo(int desde, int hasta) override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    bool AnyadeSubCampos(TCampos& campos, TEnumCampo campo) override;
    int Indice_Subobjeto(const TElementoGPS* hijo) const override;
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return puntos_.Count(); }
    bool Desplaza_Orden_hijo(TElementoGPS* hijo, int paso) override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    void TeGuarde() override;
    TElementoGPS* Inserta_Hijo(TElementoGPS* hijo, const TParamsInsertaHijo& params, DString& error) override;
    // Lets a waypoint go without deleting it. Refused while the list is grouped: the waypoint's address
    // is a place in the block, which leaving the block frees.
    bool Saca_Hijo(TElementoGPS* hijo) override;
    bool Elimina_SubObjeto(int indice) override;
    void SortBy(TEnumCampo campo, int sentido, const TPuntoCoord* punto) override;
    // Gives the waypoints without an altitude (and those with a shape, with every point of it) the
    // ground's, and raises the others to the ground; at most every kEsperaAltitudMs while the source
    // still waits for data, never again once it does not.
    void ApoyaSuelo(TAltServer* servidor, int* nivel) override;
    static constexpr uint32_t kEsperaAltitudMs = 3000;

    // ---- TAccesoBalizas ----
    int NumBalizas() const override { return Count(); }
    bool LeeBaliza(int indice, TDatosBaliza& baliza) const override;
    bool LeeAlarma(int indice, TPuntoCoord& punto, uint16_t& radio_alarma) const override;
    void AnyadeBaliza(const TDatosBaliza& baliza) override;
    int BuscaBaliza(const char* nombre) const override { return Busca_Nombre(nombre); }
    bool MueveBaliza(int indice, const TPuntoCoord& punto, float altitud) override;
    TElementoGPS* SueltaBaliza(int indice) override;
    TElementoGPS* ElementoBaliza(int indice) const override { return At(indice); }

protected:
    // Deletes every waypoint.
    void BorraPuntos();
    // The waypoints a data-tree listing shows: every one.
    virtual void AnyadeBalizasHijas(TVectorElementosGPS& hijos, TObtenHijosParams* params);

    TVectorBalizas puntos_{true};
    TRectCoord rect_;
    int tipo_lista_ = kListaFichero;
    bool simbolo_defecto_ = false;
    bool editable_ = true;
    uint32_t plazo_altitud_ = 1;        // tick before which the altitude fill waits; 0 once it is done
    TContenedor* contenedor_ = nullptr; // owned

private:
    bool es_fichero_ = true;
};

// A waypoint file or list (type 3). Its name is its file path. tipo_fichero is the data set's file kind
// (kind 3 lists are never the working list).
class TBalizas : public TBalizasBase {
public:
    // New lists are named in the first data folder after a translated base name ({L88}, else this one)
    // and the first free number: "<folder>/Waypoints<n>.wpt".
    static constexpr const char* kNombreNuevoBase = "Waypoints";
    static constexpr int kTextoNombreNuevo = 88;
    // Lists above this many waypoints are not searched for proximity; above kVentanaLatitud the search
    // scans a latitude band of a list sorted by latitude.
    static constexpr int kMaximoProximidad = 15000;
    static constexpr int kVentanaLatitud = 200;
    static constexpr double kMedioBandaGrados = 0.009;

    explicit TBalizas(TElementoGPS* padre = nullptr, int tipo_fichero = 0);
    void Set_Default_New_Name() override;
    int TipoFicheroLista() const override { return tipo_fichero; }

    // ---- Files (waypoint_files.cpp) ----
    bool LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool cabecera,
               const char* opciones) override;
    bool Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) override {
        return LeeEx(fichero, error, monitor, false, "");
    }
    bool GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                     const char* opciones) override;
    bool LoadByExtension(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool cabecera);
    bool SaveByExtension(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, const char* opciones);
    bool LeeWpt(TFicheroZVK& f, DString& error, TMonitorProc* monitor, bool cabecera);
    // A file a format plug-in reads: its waypoints through the callback, or its waypoint text.
    bool LeePlugIn(TLectorPlugInBalizas& lector, const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor);
    bool LeeOzi(TFicheroZVK& f, const DString& primera, DString& error);
    bool LeeLoc(const TStringNomFitx& fichero, DString& error);
    bool GuardaWpt(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor);
    // Binary waypoint files (waypoint_stream.cpp). The load replaces the waypoints only when the whole
    // file was read (a file holding fewer records than its header says is read whole); with cabecera
    // only the extent is taken. A file read is locked and read-only, as are its waypoints.
    bool Lee_BWPT(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool cabecera);
    // Writes through a temporary copy that replaces the file only when every record was written;
    // "/version=N" in the options writes records of version N.
    bool Guarda_BWPT(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, const char* opciones);
    // The WPT text of the whole file.
    bool TextoWpt(DString& texto, const char* fichero_escrito, TMonitorProc* monitor) const;
    static bool EsFicheroGeocaches(const TStringNomFitx& fichero);
    TStringNomFitx Get_Nom_Guardar_Como() const override;
    bool EsOzi() const { return ozi_; }
    // Forgets that the list was read from a foreign waypoint file, so that it may be written as our own.
    void QuitaMarcaOzi() { ozi_ = false; }

    // ---- Operations ----
    // Gives the waypoint a name prefix + counter ("%s%03d") that no waypoint of the list has.
    void Nombre_Unico(TBaliza& baliza, const char* prefijo);
    void Ordena_Config(const TPuntoCoord* referencia);
    TBaliza* BuscaProximidad(const TPuntoCoord& punto, float rumbo, float& distancia);
    bool BuscaProximidades(const TPuntoCoord& punto, float rumbo, float& distancia, VectorP<TBaliza>& resultado);
    void Copia(const TBalizas& otra);
    void Copia_Balizas(const TBalizas& otra);
    bool EsGeocaches() const;
    void Post_Carga(int bandera);
    void Simbolo_Fichero(const TStringNomFitx& fichero);
    int UltimaCercana() const { return ultima_cercana_; }
    float EscalaMaxima() const { return escala_maxima_; }
    // Lists of speed cameras search with the radar radius and only ahead of the traveller.
    void SetRadar(bool radar) { radar_ = radar; }

    bool IsFile() const override { return TBalizasBase::IsFile(); }
    // A waypoint file is loaded and unloaded from the data tree's check box.
    bool Visible_Modificable() override { return true; }
    // Unloading a file deletes it (the element that owns it does, through DeleteElement).
    bool UnLoad() override;
    void Vacia() override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    void TeModifique(TeModifiqueParam param) override;
    bool Modificado() const override;
    int PuedeCopiarCortarPegarBorrar(int /*peticion*/, int /*opcion*/) override { return editable_ ? 3 : 1; }
    bool Aceptas_Drag(TElementoGPS* elemento, bool bandera) override;
    int Dragable(int, int) const override { return 15; }
    bool Siguientes_Info(DString&, bool&, bool&) override { return false; }
    unsigned MemoriaUsada() override;
    bool IsRadar() override { return radar_; }
    // A clone of type 3 replaces the target list's waypoints by copies of these and gives it this path.
    bool Clonate(TParamsClonate& params) const override;

    // ---- Editing on the map ----
    // A new waypoint after the one at the position (clamped to the last): a clone of the dragged
    // waypoint, or one at the point with a unique name and the route or waypoint symbol. True when the
    // new waypoint is not the first and the position was not past the end.
    bool Click_Edit(const TPuntoCoord& punto, int64_t indice, TElementoGPS* arrastrado, DString& mensaje,
                    uint16_t palabra) override;
    // A new waypoint at the point with a unique name and the symbol (when given), appended and drawn
    // once with its name and description when a drawing context is given.
    TBaliza* Anyade_En_Punto(IDCcoord* dc, const TPuntoCoord& punto, const char* simbolo);
    // Whether the proximity search looks at this list at all: lists of points of interest answer
    // whether their layer is shown.
    virtual bool Proximidad_Visible() { return true; }

    // ---- Menus and property lists (waypoint_menus.cpp) ----
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    // "+sortby" in the options appends the sort submenu titled with the caption.
    bool SetMenuRaro(TVectorComandas& comandas, const char* menu, const char* opciones, bool flag) const override;
    // The sort submenu: name, description, symbol, distance, date, altitude, then the sortable fields the
    // property definitions give the first waypoint that has any.
    void Menu_Ordenar(TVectorComandas& comandas) const;
    void Obten_Campos_Props(TCampos& campos) override;
    bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
    TElementoGPS* Retorna_Val_Campo_Elemento(TEnumCampo campo) override;
    TStringNomFitx GetPathIcons() override;
    TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) const override;

    // ---- Drawing (waypoint_drawing.cpp) ----
    // Files of more waypoints than these are not drawn while panning, lose their labels while panning,
    // are not drawn in quick mode, and become points on screen. Labels are always decluttered.
    static constexpr int kMaxPanning = 500;
    static constexpr int kMaxEtiquetasPanning = 100;
    static constexpr int kMaxRapido = 20;
    static constexpr int kMaxIconos = 5000;
    void Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* sub, TTElementoGPS_Sels* sels) override;
    void Pinta(IDCcoord& dc, bool solo_nombradas, TTElementoGPS_Sels* sels);
    // Takes among the context's labels the places of the icons that Pinta would draw now (TBaliza::Rect_Icono,
    // each whatever it overlaps, as the icon is drawn anyway), so that the labels placed before the file is
    // drawn keep off them: the viewer calls it before it draws the maps, whose names then give way to the
    // user's waypoints. Nothing in point mode or in 3D.
    void Reserva_Iconos(IDCcoord& dc);
    bool Visible_Escala(float escala) const;
    // What the last Pinta decided (for the tests and the viewer's statistics).
    int UltimasContadas() const { return ultimas_contadas_; }

    int tipo_fichero;
    DString texto1; // owned texts of the file; the second is copied with the file
    DString texto2;

protected:
    // Sorted again first when kept by the distance to the proximity centre; found geocaches of a
    // geocache file left out while the settings hide them.
    void AnyadeBalizasHijas(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;

private:
    // The culling of Pinta: the screen points of the waypoints that count now in the context's point
    // buffer (pts; the others at a row far off the screen), their number, and whether labels are drawn.
    // -1 when the file draws nothing now.
    int Puntos_Contados(IDCcoord& dc, TPointIG*& pts, bool& etiquetas);
    // The one search behind BuscaProximidad and BuscaProximidades (resultado may be null).
    TBaliza* Proximidad(const TPuntoCoord& punto, float rumbo, float& distancia, VectorP<TBaliza>* resultado);

    bool ozi_ = false;
    bool radar_ = false;
    float escala_maxima_ = -1.0f;
    int ultima_cercana_ = -1;
    int ultimas_contadas_ = -1;
};
