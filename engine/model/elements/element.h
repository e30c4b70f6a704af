// TElementoGPS: the base of every data object of the engine (waypoints and their files, routes, tracks,
// maps, layers, photos, attachments, friends, the manager nodes, the data set's nodes and the map viewer),
// with its small header, its tree through parent pointers and the virtual operations whose defaults are
// here. The read/write block over an element is element_block.h; saving elements with name choice is
// element_saver.h; the root of the shown trees is element_root.h.
//
// Requests climb the tree: many defaults ask the parent the same question, so that the viewer, root of
// every shown tree, answers last. A parent does not learn of a child through the child's constructor;
// collections insert and remove their children through their own Inserta_Hijo and Saca_Hijo.
//
// Files: element.cpp (header, default answers, upward requests, modification marks, paths, siblings,
// icons, sorting by name), element_fields.cpp (the field operations every element shares: base field
// values, display texts, choices, sub-fields, sorting by a field), element_block.cpp (the block counts
// and DeleteGlobals), element_saver.cpp (SetNewNameAutoNumeric) and, beside the field catalogue,
// model/elements/field_painting.cpp (PintaPropiedad and Pinta_Lista_Campos). Element types answer the
// virtual operations in their own subsystems.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"
#include "geodesy/units.h"
#include "graphics/screen_types.h"
#include "model/interfaces/element_forward.h"
#include "model/interfaces/element_types.h"

class TElementoGPS;
class TVectorElementosGPS;
class TThreadBlockElem;

// The context that GravaStream and LeeStream receive from the binary element stream; everything about it
// but its construction is the stream's business. Lives for one call on the caller's stack.
class TFicheroStreamElementoGPS {
public:
    explicit TFicheroStreamElementoGPS(TFicheroZVK* fichero) : fichero(fichero) {}
    virtual ~TFicheroStreamElementoGPS() = default;

    // Told by an element that writes a record of each file its record refers to; nothing here.
    virtual void RegisterFile(const TStringNomFitx& /*fichero*/) {}

    TFicheroZVK* fichero; // the memory file written to or read from; not owned
    int32_t modo = 1;     // the stream's reader and writer set 2 before calling the element
    int32_t palabras[3] = {};
    int32_t version = 0;   // the stream's version: what each element's record holds depends on it
    TStringNomFitx origen; // the data being read (a package's folder holds its attached files)
    DString error;         // receives the element's error text
    DString texto2;
    int32_t ultima = 0;
    int32_t datum = 0; // the datum of the records' coordinates (0: the exchange datum)
};

// Where Inserta_Hijo puts a child. ChangeParent passes position -1 and the rest cleared; collections
// that get the flag set refuse the insertion.
struct TParamsInsertaHijo {
    int32_t posicion = -1; // -1 appends
    bool bandera = false;
    int32_t palabra1 = 0;
    int32_t palabra2 = 0;
};

// What ObtenHijos_Adv is asked for; a null pointer means all defaults.
struct TObtenHijosParams {
    // Byte 6 is set by default; byte 7 asks a collection for the children of its children too; bytes 3
    // to 6 are switches that particular collections read.
    bool bytes[8] = {false, false, false, false, false, false, true, false};
    int32_t tipo = -1;               // type filter, -1 every type
    TMonitorProc* monitor = nullptr; // may be null
    int32_t campo_orden = -1;        // the collection fills in the field it keeps its children sorted by
    int32_t ultima = -1;
};

// The hint shown over an element; the viewer's own fields follow the text.
struct THintElementoParams {
    DString texto;
    int64_t indice = -1;  // the point of the element under the pointer, -1 none
    int64_t indice2 = -1; // a second point (a measured stretch ends there), -1 none
};

// The base of every data element. Owned by the collection that created it (or by whoever holds it, for
// nodes without a collection); deleted through the virtual destructor, or late through GarbageDelete when
// it may still be painted. The header is plain bytes without a lock of its own: threads that share an
// element hold its read or write block (TThreadBlockElem) around their access.
class TElementoGPS {
public:
    // Flag bits of the header.
    static constexpr uint8_t kFlagNuevo = 0x01;       // never saved under a name of its own
    static constexpr uint8_t kFlagGuardarAuto = 0x02; // the data set's autosave saves it
    static constexpr uint8_t kFlagVisible = 0x04;     // loaded and shown; ticked in lists
    static constexpr uint8_t kFlagExpandido = 0x08;   // expanded in the data tree
    static constexpr uint8_t kFlagSoloLectura = 0x10; // it and everything below it cannot change
    static constexpr uint8_t kFlagModificado = 0x20;  // changed since the last save
    static constexpr uint8_t kFlagMarcado = 0x40;     // handed out in one of the viewer's lists
    // Bit of the block byte: saving is forbidden.
    static constexpr uint8_t kBloqueSaveProhibido = 0x40;

    // The hint that GetIconEx fills.
    struct TParamsGetIcon {
        TDibIG* dib = nullptr; // not owned
        TRectIG rect;
        TRectIG rect_rotado;
        int32_t indice = -1; // -1 none
        // The screen rectangle of the icon centred on punto: half the rotated width and height each way,
        // in whole pixels, times the scale (truncated).
        void RectEnPunto(TRectIG& out, const TPointIG& punto, float escala) const;
    };
    // Defined by the subsystems that paint rows of fields and clone elements.
    struct TParamsPintaDescr;
    struct TParamsClonate;

    // Visible, not modified, not new, no blocks; the parent is stored but not told.
    TElementoGPS(TTipoObjetoGPS tipo, TElementoGPS* padre);
    // Same copy as the assignment.
    TElementoGPS(const TElementoGPS& otro);
    // Copies the name, flags, type, save-forbidden bit, spare byte and parent as they are. The blocks held
    // belong to each object and are not copied.
    TElementoGPS& operator=(const TElementoGPS& otro);
    // Tells the parent (Destroying) when there still is one.
    virtual ~TElementoGPS();

    // ---- Virtual operations, in the order of the system's table ----
    // Tells the tree that the element goes (Destroying), then drops the parent.
    virtual void PreDelete();
    // Parks an element for late deletion; parent chain, else false (nothing parked it).
    virtual bool GarbageDelete(TElementoGPS* elemento);
    // The element stored as a file that holds this one: itself when IsFile, else the parent's.
    virtual const TElementoGPS* GetPersistentElem() const;
    virtual bool IsFile() const { return false; }
    virtual bool CanShowCloseX() const { return IsFile(); }
    virtual bool PermisoBorrarArchivo() { return false; }
    virtual void Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* sub, TTElementoGPS_Sels* sels);
    // Grows the rectangle to the element's own position (CoordPtr(-1)); false without one.
    virtual bool Incre_Extremos(TRectCoord& rect);
    virtual void Pinta_Drag(IDCcoord& dc, const TPointIG& punto, int a, int b);
    // Empties the text; false.
    virtual bool Click_Edit(const TPuntoCoord& punto, int64_t indice, TElementoGPS* elemento, DString& texto,
                            uint16_t palabra);
    virtual bool Localiza_SubObjeto(const TPointIG& punto, IDCcoord& dc, int& indice);
    virtual bool GetProyeccion(TProyeccion& proyeccion);
    // The position of point indice (-1: the element's own); none by default.
    virtual const TPuntoCoord* CoordPtr(int64_t indice);
    virtual float Rumbo(int64_t /*indice*/) { return -1.0f; }
    virtual void Hint_Elemento(THintElementoParams& params);
    virtual bool Desplaza_a(const TPuntoCoord& punto, int64_t indice, EFlagsDesplazaObj flags);
    virtual bool Desplaza_Todo(const vector2D& desplazamiento, float a, float b, const TDifTemps& tiempo);
    virtual bool GetCoordsView(int a, TPuntoCoord& centro, float& escala, bool& b, float& angulo,
                               EPreferedPosView& posicion, int c, float& d);
    virtual void SetViewedPos(const TPuntoCoord& punto);
    // Parent chain, else false.
    virtual bool GetCoordProximityCenter(TPuntoCoord& centro);
    virtual void ApoyaSuelo(TAltServer* servidor, int* valor);
    virtual bool Asocia_Icono(TDibIGyMask* icono, int64_t valor, const TPuntoCoord& punto);
    // The name without folder, unless the element is not a file and its name is a URL.
    virtual void Nom__Elemento(DString& texto) const;
    virtual TContenedor* GetContenedor(int /*n*/) { return nullptr; }
    virtual bool CreateContenedor(TElementoGPS* /*elemento*/) { return false; }
    virtual void DeleteContenedor() {}
    // Back to new and not modified.
    virtual void Vacia();
    // GravateComo under the element's own name, without options.
    virtual bool GravateI(DString& error, TMonitorProc* monitor);
    // "Save: Command not implemented", false.
    virtual bool GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                             const char* opciones);
    // "Load: Command not implemented", false.
    virtual bool Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor);
    // Lee with the file, the error and the monitor.
    virtual bool LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool bandera,
                       const char* opciones);
    virtual bool GravaStream(TFicheroStreamElementoGPS& /*contexto*/) { return false; }
    virtual bool LeeStream(TFicheroStreamElementoGPS& /*contexto*/) { return false; }
    virtual bool Es_Vacio() const { return false; }
    virtual bool Valida(DString& /*error*/) { return true; }
    virtual TStringNomFitx Get_Nom_Guardar_Como() const { return nom_; }
    // The element's place inside its file: "file#group#waypoint".
    virtual TStringNomFitx GetFullPath() const;
    virtual void Cambia_Datums_Todo(int /*desde*/, int /*hasta*/) {}
    virtual bool Retorna_Val_Campo_Punto(TEnumCampo campo, int64_t indice, TValCampo& valor,
                                         const TParamsRetValCampo& params);
    // ---- Field operations (element_fields.cpp) ----
    // Appends the choices of a field; false when it has none. The drawing context may be null.
    virtual bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista);
    // Global2 with SI and the unit flag, bytes 2 to 4 set to 0, 1, 0.
    virtual bool Retorna_Val_Campo_Global1(TEnumCampo campo, TValCampo& valor, bool si, bool con_unidad);
    // The field's value: the base answers the distance (713), bearing (741), relative bearing (743) and
    // the names (2701, 2707); false for any other field.
    virtual bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params);
    // The sub-fields node showing the field's sub-fields, none when it has none.
    virtual TElementoGPS* Retorna_Val_Campo_Elemento(TEnumCampo campo);
    // Fills the sub-lists of every entry of the list, recursively.
    virtual void InflaSubCampos(TCampos& campos);
    // Whether the field's value is painted as a property cell (colours, icons, styles, images).
    virtual bool HayPintaPropiedad(TEnumCampo campo);
    // Paints the field's value as a property cell in rect (the value given, else the element's own);
    // with_text writes its name where the kind of cell has one. Answers true for the cells that painted
    // the whole value (colours, icons, images).
    virtual bool PintaPropiedad(IDC& dc, const TRectIG& rect, TColorIG fondo, TColorIG texto, TEnumCampo campo,
                                const TValCampo* valor, bool con_texto);
    // Paints a row of the fields of the list from rect's left edge: each field's icon from the field-icon
    // strip (or its abbreviation) and its text, the title field first in bold (field_painting.cpp).
    void Pinta_Lista_Campos(IDC& dc, const TRectIG& rect, TCampos& campos, const TParamsPintaDescr& params);
    // 1 for command fields and groups of sub-fields, else 0.
    virtual int Campo_Global_Editable(TEnumCampo campo) const;
    virtual bool Hay_Lista_Campo(TEnumCampo campo);
    // The catalogue's magnitude of the field.
    virtual TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) const;
    // The command registered for the field, -1 none; the text is not touched.
    virtual int GetComandaCampo(TEnumCampo campo, DString& texto);
    virtual bool AnyadeSubCampos(TCampos& campos, TEnumCampo campo);
    virtual bool Retorna_Descripcion_Listas(DString& texto, bool bandera);
    virtual bool Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params);
    // False: the data tree paints the item itself.
    virtual bool Pinta_TreeItem(IDC& dc, TDatosPintaElem& datos);
    virtual bool PintaDetalle(IDC& dc, TDatosPintaElem& datos);
    virtual bool PropiedadDeleteable(TEnumCampo campo);
    virtual bool PropsGotoParentOk() { return false; }
    virtual float GetScaleMPixZooms() const { return -1.0f; }
    // The position of a child among the element's children; -1 when absent.
    virtual int Indice_Subobjeto(const TElementoGPS* /*hijo*/) const { return -1; }
    virtual TElementoGPS* GetSubObjeto(int /*indice*/) { return nullptr; }
    virtual bool Clonate(TParamsClonate& params) const;
    virtual bool CanDoObtenHijos_Adv_Delayed() { return false; }
    // Appends the children to the vector and returns its new count; -1: no children to give.
    virtual int ObtenHijos_Adv(TVectorElementosGPS& /*hijos*/, TObtenHijosParams* /*params*/) { return -1; }
    virtual TElementoGPS* ObtenHijoSelect() { return nullptr; }
    virtual int TieneHijos() const { return 0; }
    // GetIcon into the parameters; false without a bitmap.
    virtual bool GetIconEx(TParamsGetIcon& params);
    // Index -1, empty name, no bitmap.
    virtual TDibIG* GetIcon(int& indice, TStringNomFitx& fichero);
    virtual bool NombreElemNatural() const { return true; }
    virtual bool RequierePreguntarProy(const TStringNomFitx& /*fichero*/) const { return false; }
    virtual void Obten_Campos_Props(TCampos& /*campos*/) {}
    virtual void Obten_Campos_Listas(TCampos& campos) { Obten_Campos_Props(campos); }
    virtual bool Campo_Global_Visible(TEnumCampo /*campo*/) const { return true; }
    virtual bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error);
    // 0: no signature.
    virtual int Tipo_Firma() const { return 0; }
    virtual bool Cancela_Firma(int /*modo*/) { return true; }
    virtual bool Desplaza_Orden_hijo(TElementoGPS* /*hijo*/, int /*paso*/) { return false; }
    virtual bool Color_Campo_en_Lista(TEnumCampo campo, TColorIG& fondo, TColorIG& texto);
    virtual bool Mantiene_Archivos_Abiertos(const TStringNomFitx& /*fichero*/) const { return false; }
    virtual bool HideElement() { return false; }
    virtual void VectorQ_ReAllocked() {}
    virtual void VectorQ_Destroying() { Destroying(this); }
    // A linked element dies (TTablaLinksElemGPS::Deleted); mismo is set when the element was linked to
    // itself and this is its second telling.
    virtual void DesvinculaLink(TElementoGPS* /*otro*/, bool /*mismo*/) {}
    // An element of the tree dies; parent chain.
    virtual void Destroying(TElementoGPS* elemento);

private:
    virtual bool Visible_Modificable() { return false; }
    virtual void Visible_Modificado() {}
    virtual void Modifica_Visible(bool visible);

public:
    virtual bool IsLoadChecked() const { return TieneFlag(kFlagVisible); }
    virtual bool IsVisible() { return TieneFlag(kFlagVisible); }
    virtual bool Load_Modificable() { return Visible_Modificable(); }
    virtual bool Load();
    virtual bool Refresh() { return false; }
    virtual bool UnLoad();
    virtual void Set_Default_New_Name() {}
    // Whether the element is this one or lies inside it.
    virtual bool Busca_Elemento_GPS(const TElementoGPS* /*elemento*/) const { return false; }
    // Parent chain, else false.
    virtual bool SaveElement(TElementoGPS* elemento);
    virtual bool DeleteElement(TElementoGPS* elemento, int modo);
    virtual TElementoGPS* LoadElement(const TStringNomFitx& fichero, TElementoGPS* padre, const char* opciones,
                                      TElementoGPS* elemento);
    virtual TElementoGPS* Busca_Elemento_GPS_nom(const TStringNomFitx& /*fichero*/) { return nullptr; }
    // Marks this element and its ancestors modified, up to the first read-only one.
    virtual void TeModifique(TeModifiqueParam param);
    virtual bool Modificado() const { return TieneFlag(kFlagModificado); }
    // After a successful save: neither new nor modified.
    virtual void TeGuarde();
    virtual void Deselecciona() {}
    virtual int Dragable(int /*a*/, int /*b*/) const { return 0; }
    virtual bool Aceptas_Drag(TElementoGPS* /*elemento*/, bool /*bandera*/) { return false; }
    virtual TElementoGPS* Inserta_Hijo(TElementoGPS* hijo, const TParamsInsertaHijo& params, DString& error);
    virtual bool Saca_Hijo(TElementoGPS* /*hijo*/) { return false; }
    virtual void Saca_Hijo_Destr(TElementoGPS* /*hijo*/) {}
    virtual bool Elimina_SubObjeto(int /*indice*/) { return false; }
    virtual TTipoObjetoGPS Tipo_Obj_Hijo() { return OBJ_NINGUNO; }
    // Which clipboard operations (copy, cut, paste, delete) the element allows for a request: each kind of
    // element answers its own codes for the request and its option (the viewer's object dragging asks
    // with request 1 and option -1). None by default.
    virtual int PuedeCopiarCortarPegarBorrar(int /*peticion*/, int /*opcion*/) { return 0; }
    virtual bool PuedePredeterminar() const { return false; }
    virtual void Predeterminar() {}
    virtual bool LeeImagen(bool /*bandera*/, DString& /*error*/, TMonitorProc* /*monitor*/, const char* /*opciones*/) {
        return true;
    }
    // Parent chain, else false.
    virtual bool GetCurrentBearing(float& rumbo);
    // Announces changed data; parent chain, dropped at a root that does not answer it.
    virtual void Post_DatosModificados(TElementoGPS* elemento, EFlgaDatosModificados tipo);
    virtual bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n);
    // With "+gpx" in the options and when this is not a file, appends (with the flag) a list named after
    // the menu holding the submenu of the file that stores the element; true when something was added.
    virtual bool SetMenuRaro(TVectorComandas& comandas, const char* menu, const char* opciones, bool flag) const;
    // The element's own state of a command as menus and buttons show it: the kind of check (0 none), the
    // checked value, and whether it is visible and enabled. False (outputs untouched) when the element has
    // no answer of its own; the base answers commands 598 (delete the element's file: enabled with a file
    // argument, else for a file element whose saving is not forbidden) and 599 (rename the element's
    // file: enabled unless saving is forbidden).
    virtual bool Obten_Estado_Boton(const TItemComanda& comando, int& tipo, int& valor, bool& visible,
                                    bool& habilitado);
    virtual bool Get_DataField_List(TEnumCampo campo, TstringConfig** primero, TstringConfig** segundo);
    virtual TElementoGPS* CreaElementoToCopy(const char* /*opciones*/) { return nullptr; }
    virtual int BuscaPosHijo(const TElementoGPS* /*hijo*/) const { return -1; }
    // Parent chain, else an empty name.
    virtual TStringNomFitx GetPathIcons();
    virtual bool BitsLoaded() { return true; }
    virtual bool OpenBits(DString& /*error*/, TMonitorProc* /*monitor*/, const char* /*opciones*/) { return false; }
    virtual void CloseBits() {}
    // Appends "position/count" among the siblings ("3/7"); false without a parent, with fewer than two
    // siblings or when the element is not among them.
    virtual bool Siguientes_Info(DString& texto, bool& anterior, bool& siguiente);
    virtual const char* StrForComparations() const { return nom_.c_str(); }
    // Parent chain, else false.
    virtual bool IsActiveElem(const TElementoGPS* elemento) const;
    virtual bool IsRadar();
    virtual void SortBy(TEnumCampo /*campo*/, int /*sentido*/, const TPuntoCoord* /*punto*/) {}
    virtual bool IsReorderNeeded() const;
    virtual bool GetTitulo(DString& titulo);
    virtual float GetHeightOnTreeView() { return -1.0f; }
    virtual unsigned MemoriaUsada() { return 0; }
    virtual bool GetElemTime(TTempsUTC& /*tiempo*/) { return false; }
    virtual bool SetElemTime(const TTempsUTC& /*tiempo*/, int /*modo*/) { return false; }
    virtual void RecalculateTodo() {}
    virtual TTipoObjetoGPS Tipo_Obj2() { return Tipo_Obj(); }
    virtual TElementoGPS* GetPadre() { return padre_; }
    virtual void SetPadre(TElementoGPS* padre) { padre_ = padre; }

protected:
    virtual void Modifica_Campo_Global(TEnumCampo /*campo*/, int /*valor*/, const char* /*texto*/, double /*numero*/) {}

public:
    // ---- Header ----
    TTipoObjetoGPS Tipo_Obj() const { return static_cast<TTipoObjetoGPS>(tipo_); }
    bool operator==(TTipoObjetoGPS tipo) const { return Tipo_Obj() == tipo; }
    // The parent, read directly (the virtual GetPadre may answer otherwise).
    TElementoGPS* GetPadre() const { return padre_; }
    const TStringNomFitx& Nombre() const { return nom_; }
    void SetNombre(const TStringNomFitx& nombre) { nom_ = nombre; }
    uint8_t Flags() const { return flags_; }
    bool TieneFlag(uint8_t flag) const { return (flags_ & flag) != 0; }
    void PonFlag(uint8_t flag, bool valor) { flags_ = valor ? (flags_ | flag) : (flags_ & ~flag); }
    void SetBitExpanded(bool expandido) { PonFlag(kFlagExpandido, expandido); }
    bool SaveProhibido() const { return (bloque_ & kBloqueSaveProhibido) != 0; }
    void SetSaveProhibido(bool prohibido) {
        bloque_ = prohibido ? (bloque_ | kBloqueSaveProhibido) : (bloque_ & ~kBloqueSaveProhibido);
    }
    uint8_t Libre() const { return libre_; }

    // ---- Blocks (element_block.h) ----
    // Whether any read or write block is held.
    bool Blockeado() const;
    // The read and write blocks held now, by all threads together.
    int NumBloqueosLectura() const;
    int NumBloqueosEscritura() const;

    // ---- The tree ----
    // From this element up (through the virtual GetPadre), the first of that type; none.
    TElementoGPS* GetPadreTipo(TTipoObjetoGPS tipo);
    // The topmost element above this one (itself without a parent).
    TElementoGPS* GetMain();
    // This element or one above it is read-only.
    bool EsSoloLectura() const;
    // Moves the element from its parent to another: false (nothing changed) without a parent or when the
    // parent refuses to let it go; the new parent's answer to the insertion is not waited for.
    bool ChangeParent(TElementoGPS* nuevo);
    // A file element, not modified, whose file exists on disk.
    bool SavedOk();
    // The sibling paso (-1 or +1) places away, wrapping at both ends; none for any other step, without
    // a parent or without siblings.
    TElementoGPS* Siguiente_Elem(int paso);
    // Whether a signed element may be edited: false when read-only; asks the user (yes cancels the
    // signature) unless the element carries none, or all is false and the signature is of type 1.
    bool Pregunta_Firma_Editable(bool todo);
    // Appends the submenu of the file that stores the element (titled with its name without folder):
    // save, rename and delete that file; nothing when the element is stored in no file.
    void Anyade_Submenu_SubItem_Conjunto(TVectorComandas& comandas) const;
    // Adds the send-to-friends commands (2626 to the first list, 2631 to the second) when a sending
    // e-mail of the friends service is set; nothing otherwise.
    static void AddSentToFriends(TVectorComandas& primera, TVectorComandas& segunda);
    // Gives the element a numbered file name from a pattern with "%d" (element_saver.cpp).
    bool SetNewNameAutoNumeric(const char* patron);

    // ---- Field values (element_fields.cpp) ----
    // The field's value asked in SI without unit text; a copy, so that threads never share one.
    TValCampo operator[](TEnumCampo campo);
    // Writes the value's text with the element's magnitude of the field.
    void Prepara_String_Campo(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) const;
    // Writes the value's text in the user's units (or SI) with the magnitude's decimals.
    static void Prepara_String_Campo_S(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params,
                                       TEnumTipoMagnitudes magnitud);
    // Gives the value the text of its choice; false (the number appended) when no choice matches.
    bool GetValorStringCampo(TEnumCampo campo, TValCampo& valor);
    // "name: value  " for every field of the list (abbreviations when abreviado).
    void Obten_String_Campos(DString& texto, const TCampos& campos, bool abreviado);
    // Sorts elements by a field (sentido 1 ascending, -1 descending); field 713 with a point measures
    // from that point, and elements without a position go last ascending.
    static void Ordena_Por_Campo(TVectorElementosGPS& v, TEnumCampo campo, int sentido, const TPuntoCoord* punto);

    // Sort elements i..j of a vector (negative: 0 / the last) by StrForComparations, letter case
    // ignored; the second puts the visible ones first.
    static void Ordena_Por_Nombre(TVectorElementosGPS& v, int primero, int ultimo);
    static void Ordena_Por_Visible_Nombre(TVectorElementosGPS& v, int primero, int ultimo);
    // Engine shutdown: no block may be taken afterwards.
    static void DeleteGlobals();

private:
    friend class TThreadBlockElem;

    // The header's parent, none when it names the element itself (every upward request stops there).
    TElementoGPS* Padre() const;

    TStringNomFitx nom_;
    uint8_t flags_ = 0;
    uint8_t tipo_ = 0;
    uint8_t bloque_ = 0; // bit 6: saving forbidden; the counts of held blocks live in bloqueos_
    uint8_t libre_ = 0;
    // The blocks held on this element (element_block.cpp): read count, write count and a waiter bit.
    std::atomic<uint32_t> bloqueos_{0};
    TElementoGPS* padre_ = nullptr;
};

// A null element is of no type.
inline bool operator==(const TElementoGPS* elemento, TTipoObjetoGPS tipo) {
    return elemento != nullptr && elemento->Tipo_Obj() == tipo;
}

// A list of elements; it owns them only when made owning. Used on one thread at a time.
class TVectorElementosGPS : public VectorP<TElementoGPS> {
public:
    explicit TVectorElementosGPS(int capacidad = 10, int paso = 10, bool propietario = false)
        : VectorP<TElementoGPS>(capacidad, paso, propietario) {}
};
