// TUserControlProperties ("usercontrol/usercontrolProperties"): the property grid. It shows the property fields of
// one data object (a waypoint, a track, a route, a map, or a group of the settings model), one row per field with
// an editor chosen by the field's magnitude; it writes edited values back through the object, steps to the
// previous or next object, into sub-field groups and linked objects and back, runs the object's commands, and
// ends the editing of the object with the engine. It is the body of the properties page TPageProperties3, which
// makes it through RegistraCreadorRejillaPropiedades; the user-control factory makes it too, with no object.
//
// Files: properties_control.cpp (load, rows, editors, layout, paint, keys), properties_editing.cpp (the command
// handler: edits, choosers, navigation, closing), properties_commands.cpp (the object's commands: tools row and
// command column). Owned by its page's element tree; UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/application/page_properties.h"
#include "base/dstring.h"
#include "model/commands/commands.h"
#include "model/fields/field_lists.h"

class TDibIG;
class TElementoGPS;
class TSarvikApp;
class TValCampo;
class TCommandOrvandaladv;
class TPDAUIEngineElementBox;
class TUserControlBottomBar;

// The description of a row: the format with "%s" replaced by the value (cut to its first 990 characters, on
// a character boundary) and "%%" by "%"; every other "%" stays as it is. The format is the engine's text and is
// never handed to printf.
DString FormatoDescripcionPropiedad(const DString& formato, const DString& valor);

class TUserControlProperties : public TRejillaPropiedades {
public:
    static constexpr int kCampoHerramientas = 2716; // the tools row (or its separator)
    static constexpr int kMaxDescripcion = 990;     // characters of a value shown in a description
    static constexpr int kModoSinScroll = 8;

    TUserControlProperties(TSarvikApp& app, TElementoGPS* object, int mode);
    ~TUserControlProperties() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void UpdateLayout();

    // Rebuilds header, rows, bottom bar and title; the field only names the title of a sub-field group.
    void BuildRows(int field);
    void Refresh() { BuildRows(-1); }
    void StyleActionButton(const TDatosCampo& entry, TPDAUIEngineElement* button, int magnitude, int command);

    TLugarPropiedades GetLugar() const override;
    void SetLugar(const TLugarPropiedades& lugar) override;

    // ---- What the grid asks of the engine, one virtual each so that tests answer for it.
    // Whether the viewer still holds the object (true without a viewer: nothing can be told).
    virtual bool ObjetoVivo(TElementoGPS* object);
    // The viewer's state of a command: false without an answer (the defaults then stand).
    virtual bool EstadoComanda(int command, const char* text, TElementoGPS* target, int& kind, int& value,
                               bool& visible, bool& enabled);
    // Ends the editing of the object with the engine.
    virtual void TerminaPropiedades(TElementoGPS* object, int result);
    // Reads and clears the viewer's flag that the menus changed.
    virtual bool MenusCambiados();
    // The object's tools (list null: only whether it has any), its context menu and the map's context menu.
    virtual bool Herramientas(TVectorComandas* list, TElementoGPS* object, uint32_t flags);
    virtual bool MenuContexto(TVectorComandas& list, uint32_t flags, TElementoGPS* object);
    virtual void MenuContextoMapa(TVectorComandas& list, uint32_t flags, TElementoGPS* object);
    // Makes the object the viewer's selection.
    virtual void Selecciona(TElementoGPS* object);
    // Asks a modal OK/cancel question; the message box's answer.
    virtual int Pregunta(const char* text);

    TSarvikApp& app;
    TElementoGPS* current;
    TElementoGPS* initial;
    int32_t mode;
    TCampos fields;
    TVectorComandas commands;
    TDatosCampo startField{TEnumCampo(-1)};
    std::vector<TDatosCampo> history;
    bool historyFlag = false;
    // How far the rows were scrolled on each page the user went into a group or a linked object from,
    // innermost last: going back shows that page where the user left it.
    std::vector<int> placesLeft;
    int32_t languageAtLoad = 0;
    TPDAUIEngineElement* firstFocus = nullptr;
    bool scrollStopSent = false;
    bool dataModifiedPending = false;
    bool closing = false;
    TPDAUIEngineElementBox* tileGrid = nullptr;
    // The back caption (classic skins) and the value text of the encrypted row shown on request.
    DString backCaption;

    // Element references of the fragment.
    TPDAUIEngineElement* lblTitle = nullptr;
    TPDAUIEngineElement* boxHead = nullptr;
    TPDAUIEngineElement* btnElementPrevious = nullptr;
    TPDAUIEngineElement* lblElementTitle = nullptr;
    TPDAUIEngineElement* btnElementNext = nullptr;
    TPDAUIEngineElementBox* boxFields = nullptr;
    TPDAUIEngineElement* boxFieldTemplate = nullptr;
    TPDAUIEngineElement* btnItemButtonTemplate = nullptr;
    TPDAUIEngineElement* btnTemplate = nullptr;
    TPDAUIEngineElement* btnGrey = nullptr;
    TPDAUIEngineElement* cbbTemplate = nullptr;
    TPDAUIEngineElement* cbbTemplateAutoPintable = nullptr;
    TPDAUIEngineElement* cbbTemplateIconized = nullptr;
    TPDAUIEngineElement* lblTemplate = nullptr;
    TPDAUIEngineElement* txtTemplate = nullptr;
    TPDAUIEngineElement* chkTemplate = nullptr;
    TPDAUIEngineElement* btnStringEncryptTemplate = nullptr;
    TPDAUIEngineElement* sliderProperties = nullptr;
    TUserControlBottomBar* bottomBar = nullptr;
    TPDAUIEngineElement* boxButtonsToolsTemplate = nullptr;
    TPDAUIEngineElement* boxToolTemplate = nullptr;
    TPDAUIEngineElementBox* boxButtons3 = nullptr;
    // The bottom bar's buttons.
    TPDAUIEngineElement* btnBack = nullptr;
    TPDAUIEngineElement* btnCancel = nullptr;
    TPDAUIEngineElement* btnSpacer = nullptr;
    TPDAUIEngineElement* btnTools = nullptr;
    TPDAUIEngineElement* btnOk = nullptr;
    TPDAUIEngineElement* btnScrollUp = nullptr;
    TPDAUIEngineElement* btnScrollDown = nullptr;

    // The field entries of the rows' editors (an editor's tagValue is its index + 1), rebuilt by every rebuild.
    std::vector<TDatosCampo> rowEntries;
    // The chooser page open for a field, and that field; the page is the sender of its close command.
    TPDAUIEngineElementPage* chooserPage = nullptr;
    TDatosCampo chooserEntry;

protected:
    // The field entry an editor carries; null for an element without one.
    const TDatosCampo* EntradaDe(const TPDAUIEngineElement* element) const;
    // The command item a tool or a command button carries; null without one.
    const TItemComanda* ComandaDe(const TPDAUIEngineElement* element) const;
    TPDAUIEngineElement* Busca(const char* id, bool report);
    // The picture of the field's choice whose name (without folder and extension, in any case) is the
    // given one; none when no choice of that name has a picture.
    TDibIG* ImagenDeEleccion(TEnumCampo campo, const std::string& nombre);
    bool TercerDiseno() const;
    int Magnitud(int field) const;
    // One row (false when the field is left out); i is the entry's index in the field set and moves past a
    // label pair's second entry.
    bool Fila(int& i);
    // The steps of a row (properties_control.cpp): its data, its clone of the row template, and one maker for
    // each kind of editor.
    struct TFila;
    bool DatosFila(TFila& r, const TDatosCampo& entry);
    bool ClonaFila(TFila& r);
    void FilaEleccion(TFila& r);
    void FilaPorcentaje(TFila& r);
    void FilaEnlace(TFila& r);
    void FilaAccion(TFila& r);
    void FilaBooleano(TFila& r);
    void FilaIcono(TFila& r);
    void FilaAutoPintable(TFila& r);
    void FilaLista(TFila& r);
    void FilaTema(TFila& r);
    void FilaCifrado(TFila& r);
    void FilaEtiqueta(TFila& r, int& i);
    void FilaTexto(TFila& r);
    void FilaSoloLectura(TFila& r);
    void FilaHerramientas(TPDAUIEngineElementBox* row, TPDAUIEngineElement* boxFieldValue,
                          TPDAUIEngineElement* boxTitleDesc, TPDAUIEngineElement* btnButton,
                          TPDAUIEngineElement* boxFieldBody);
    void BotonesPorModo();
    void Titulo(int field);
    void ColumnaComandas();
    int Etiqueta(const TDatosCampo& entry);
    void Escribe(int field, const TValCampo& value, bool showError, bool alwaysShow);
    bool EscribeValor(int field, const TValCampo& value, DString& error);
    void CajaError(const DString& text);
    void Navega(const TDatosCampo& entry);
    // The rows' scroll position, in pixels from the top; ScrollRowsTo lays the rows out and moves there
    // (within the rows).
    int RowsScroll() const;
    void ScrollRowsTo(int position);
    void OkCancel(bool ok);
    void DatosModificados();
    void ComandoTerminado(TPDAUIEngineCommand& command);
    void EjecutaComanda(const TPDAUIEngineElement* sender);
    void AbreSelector(TPDAUIEngineCommand& command);
    void CierraSelector(TPDAUIEngineCommand& command);
    void RellenaLista(TPDAUIEngineCommand& command, bool autoPintable);
    void ValorCombo(TPDAUIEngineCommand& command);
    void ValorTema(TPDAUIEngineCommand& command);
    void CierraPagina(int result);
    void HostCopia(const TDatosCampo& entry);
    // The command handler's two groups, each true when it knew the name: the edits of a row's value and the
    // lists and choosers of a row.
    bool ComandaValor(const DString& n, TPDAUIEngineCommand& command);
    bool ComandaLista(const DString& n, TPDAUIEngineCommand& command);
    // The rows of the handler that take more than a line (field: the row's field).
    void OtroElemento(bool previous);
    void TextoEditado(TPDAUIEngineCommand& command, int field);
    void CasillaCambiada(TPDAUIEngineCommand& command, int field);
    void AccionCampo(int field);
    void MuestraValorCifrado(int field);
    void PaginaAjuste(const DString& n, int field);

    // Forgets the command items of the tools and buttons a rebuild removes.
    void ClearCommandItems() { commandItems.clear(); }

private:
    std::vector<std::unique_ptr<TItemComanda>> commandItems; // the items tools and buttons carry
};
