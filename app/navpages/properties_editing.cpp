// The property grid's command handler: edits written back, choosers, navigation between objects and groups,
// and closing (see properties_control.h).
#include <cstdlib>
#include <string>

#include "app/application/chooser_result.h"
#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/check_box.h"
#include "app/elements/combo_box.h"
#include "app/elements/slider_box.h"
#include "app/elements/text_box.h"
#include "app/elements/value_combo.h"
#include "app/navpages/properties_control.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "base/time_values.h"
#include "facade/engine_interface.h"
#include "model/dataset/file_types_table.h"
#include "model/elements/element.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"

namespace {

// Magnitudes that the branches below compare with Magnitud_Campo's answer. They decide how typed
// text is parsed in TextoEditado, which entries get a picture in RellenaLista, and how a choice is
// written in ValorCombo. A magnitude that is not listed falls into the last branch of each, so
// typed text, for example, is read as a number.
constexpr int kMagHoraPropertiesEditing = 10, kMagFechaPropertiesEditing = 16, kMagIconoPropertiesEditing = 19,
              kMagContenedorPropertiesEditing = 25, kMagCarpetaPropertiesEditing = 28,
              kMagFicheroPropertiesEditing = 29, kMagMemoPropertiesEditing = 32, kMagTextoPropertiesEditing = 49,
              kMagIdioma = 50, kMagTransparenciaPropertiesEditing = 40, kMagListaDoblePropertiesEditing = 107;
// The field whose list shows the language flags in the self-drawing list.
constexpr int kCampoIdioma = 10021;
// Cells of the language-flag strip.
constexpr char kBanderas[] = "languageFlags";
// Cell width and height in the strip. The cell itself is picked by the entry's numeric value, so
// the order of the flags has to follow the language numbers.
constexpr int kCeldaBandera = 32;
constexpr int kAnchoItemIdioma = 140;
// The value kind a check box writes.
constexpr int kTipoNumerico = 16;
// Modes with closing rules of their own.
constexpr int kModoPreguntaCancelar = 9, kModoCoordenadas = 5;
// The setting that chooses the single-field data chooser.
constexpr char kListaUnCampo[] = "Fields_List_TrackLegChangeAlarm";

// A DString can hand out a null c_str(), and building a std::string from null is undefined, so
// null becomes an empty string here.
std::string SPropertiesEditing(const DString& d) {
    return d.c_str() ? d.c_str() : "";
}

// Cuts blanks and tabs from both ends and keeps inner ones. Text made only of them returns early,
// because substr would throw at npos. For two blanks, "a b" and a tab, the first kept index is 2
// and the last 4, so 4 - 2 + 1 = 3 characters remain.
std::string RecortaPropertiesEditing(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Lowers only the ASCII letters A to Z, independent of the locale. Bytes of other characters pass
// unchanged, so accented letters still compare by case.
std::string Minusculas(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

} // namespace

// ---- What the grid asks of the engine

bool TUserControlProperties::ObjetoVivo(TElementoGPS* object) {
    // The pointer is only passed on, not read, so callers can ask about an object that may have
    // gone. They have to ask before they touch current, as ValorCombo, CierraSelector and
    // DatosModificados do.
    TVisor_OrvandalDuvari* visor = app.engineInterface.Visor();
    return !visor || visor->Es_Elemento_Vivo(object, -1);
}

bool TUserControlProperties::EstadoComanda(int command, const char* text, TElementoGPS* target, int& kind, int& value,
                                           bool& visible, bool& enabled) {
    TCommandOrvandaladv c(command, text, target);
    return app.QueryCommandState(c, kind, value, visible, enabled);
}

void TUserControlProperties::TerminaPropiedades(TElementoGPS* object, int result) {
    // The continuation goes along because its flag carries the outcome back: OkCancel sets it to 1
    // before this call and stops the closing when it finds 0 afterwards.
    app.engineInterface.EndProperties(object, result, continuation);
}

bool TUserControlProperties::MenusCambiados() {
    TVisor_OrvandalDuvari* visor = app.engineInterface.Visor();
    return visor && visor->RefreshMenu();
}

bool TUserControlProperties::Herramientas(TVectorComandas* list, TElementoGPS* object, uint32_t flags) {
    return app.engineInterface.Visor() && app.engineInterface.GetTools(list, object, EFlagsTools(flags));
}

bool TUserControlProperties::MenuContexto(TVectorComandas& list, uint32_t flags, TElementoGPS* object) {
    return app.engineInterface.Visor() &&
           app.engineInterface.GetContextMenu(list, EFlagsContextMenuElemGPS(flags), object);
}

void TUserControlProperties::MenuContextoMapa(TVectorComandas& list, uint32_t flags, TElementoGPS* object) {
    if (app.engineInterface.Visor())
        app.engineInterface.GetContextMenuMapa(list, EFlagsContextMenuElemGPS(flags), object);
}

void TUserControlProperties::Selecciona(TElementoGPS* object) {
    app.SelectObject(object);
}

int TUserControlProperties::Pregunta(const char* text) {
    return app.ShowMessageBox(text, "", MENSAJE_OK_CANCELAR, 0, nullptr);
}

// ---- Writing values

bool TUserControlProperties::EscribeValor(int field, const TValCampo& value, DString& error) {
    // With no object this fails and leaves the error text untouched, which Escribe treats as a
    // silent refusal unless alwaysShow is set.
    return current && current->Modifica_Campo_Global2(TEnumCampo(field), value, error);
}

void TUserControlProperties::CajaError(const DString& text) {
    // The box gets no reply command, so no command comes back to the grid when the user dismisses
    // it.
    app.MuestraPagina(CreaPagina(app, "TPageMessageBox", ArgsCajaMensaje(1, text.c_str())), nullptr, nullptr, false,
                      false);
}

// Writes a value and reports a refusal only as a message: one without text is shown only with
// alwaysShow. The outcome is not returned, so callers rebuild the rows afterwards to show what the
// object really holds.
void TUserControlProperties::Escribe(int field, const TValCampo& value, bool showError, bool alwaysShow) {
    DString error;
    if (!EscribeValor(field, value, error) && showError && (alwaysShow || !error.IsEmpty())) CajaError(error);
}

void TUserControlProperties::CierraPagina(int result) {
    if (TPDAUIEngineElementPage* p = GetPage()) p->Close(result);
}

// ---- The command handler

void TUserControlProperties::OtroElemento(bool previous) {
    // The neighbour is asked for with step -1 or 1. Only current moves; initial keeps the object
    // the grid was opened with, and OkCancel later compares the two to decide between going back
    // and closing.
    TElementoGPS* other =
        current ? app.engineInterface.ElementoGPS_Siguiente_Elem(current, previous ? -1 : 1) : nullptr;
    if (!other) return;
    current = other;
    BuildRows(-1);
    TPDAUIEngineElementPage* p = GetPage();
    TPDAUIEngineElement* button = previous ? btnElementPrevious : btnElementNext;
    // The focus returns to the button just used so that it can be pressed again. The rebuild may
    // have hidden it, for instance at the end of a sequence, so visibility is checked after
    // BuildRows.
    if (p && button && button->visible) p->SetFocus(button, false);
}

// Turns the typed text into a TValCampo according to the field's magnitude: texto for the text
// kinds, seconds for times and dates, a plain number for the rest. The write goes through the
// engine interface, not through Escribe.
void TUserControlProperties::TextoEditado(TPDAUIEngineCommand& command, int field) {
    auto* box = dynamic_cast<TPDAUIEngineElementTextBox*>(command.sender);
    if (!box || !current) return;
    const std::string text = SPropertiesEditing(box->value);
    const int mag = int(current->Magnitud_Campo(TEnumCampo(field)));
    TValCampo value;
    if (mag == 0 || mag == kMagContenedorPropertiesEditing || mag == kMagCarpetaPropertiesEditing ||
        mag == kMagFicheroPropertiesEditing || mag == kMagMemoPropertiesEditing || mag == kMagTextoPropertiesEditing) {
        value.texto = text.c_str();
    } else if (mag == kMagHoraPropertiesEditing) {
        // The date is fixed at 1 January 1970 before the time is read, so Segs1970 yields just the
        // seconds since midnight: 01:30 becomes 1 * 3600 + 30 * 60 = 5400.
        TTemps t(1970, 1, 1, 0, 0, 0);
        t.Lee_Hora(text.c_str());
        value.valor = t.Segs1970();
    } else if (mag == kMagFechaPropertiesEditing) {
        // Day comes first, then month, then a four-digit year. The result is stored in the same
        // unit as a time, seconds counted from 1970.
        TTemps t;
        t.Lee_Fecha_dd_mm_aaaa(text.c_str());
        value.valor = t.Segs1970();
    } else {
        value.valor = CDString(text.c_str()).atof(true);
    }
    DString error;
    // A refusal without a text stays silent; the rebuild below then puts the object's own value
    // back into the row.
    if (!app.engineInterface.Modifica_Campo_Global3(current, TEnumCampo(field), value, error) && !error.IsEmpty())
        CajaError(error);
    TPDAUIEngineElementPage* p = GetPage();
    // A rebuild replaces the row editors, so it is held back while an input page is open over the
    // text box being edited.
    if (!p || !p->inputPageOpen) BuildRows(field);
}

// The order matters: the value is written first, then the command tied to the field runs and finds
// the new value, and only then are the rows rebuilt, which replaces the check box that sent the
// command.
void TUserControlProperties::CasillaCambiada(TPDAUIEngineCommand& command, int field) {
    auto* check = dynamic_cast<TPDAUIEngineElementCheckBox*>(command.sender);
    if (!check) return;
    TValCampo value;
    value.valor = check->checked ? 1 : 0;
    value.tipo = kTipoNumerico;
    Escribe(field, value, true, false);
    DString argument;
    const int id = current ? current->GetComandaCampo(TEnumCampo(field), argument) : -1;
    // An id of -1 means that the field has no command of its own.
    if (id != -1) app.ExecuteCommandById(id, nullptr, -1.0, argument.c_str());
    BuildRows(field);
    TPDAUIEngineElementPage* p = GetPage();
    // The change or its command can outdate the page as a whole, not just the rows; then the page
    // is asked to rebuild itself too.
    if (p && p->IsOutOfDate()) p->RequestRebuild();
}

void TUserControlProperties::AccionCampo(int field) {
    if (!current) return;
    DString argument;
    const int id = current->GetComandaCampo(TEnumCampo(field), argument);
    // The id and argument travel inside the command's name: id 120 with argument "abc" gives
    // "OrvanEngCommand:120,abc", and without an argument the comma is left out. It is posted
    // without a sender, since the rebuild below replaces the button that was pressed.
    std::string name = "OrvanEngCommand:" + std::to_string(id);
    if (!argument.IsEmpty()) name += "," + SPropertiesEditing(argument);
    if (engine) engine->PostEngineCommand(TPDAUIEngineCommand(nullptr, name.c_str()));
    BuildRows(field);
}

void TUserControlProperties::MuestraValorCifrado(int field) {
    if (!current) return;
    // Shown on the user's request only; the value goes to the page, never to the log.
    TValCampo value;
    current->Retorna_Val_Campo_Global1(TEnumCampo(field), value, false, false);
    DString title;
    Nombre_Campo(TEnumCampo(field), title, 0);
    app.MuestraPagina(
        CreaPagina(app, "TPageTextViewer", {SPropertiesEditing(title), SPropertiesEditing(value.texto), int64_t(0)}),
        nullptr, nullptr, false, false);
}

void TUserControlProperties::PaginaAjuste(const DString& n, int field) {
    if (!current) return;
    // All three setting pages answer with "refresh", which OnCommand turns into a rebuild, so the
    // row shows the value chosen there.
    TPDAUIEngineCommand reply(nullptr, "refresh");
    if (n == "showPageVolume") {
        app.ExecuteCommandById(COMANDA_PAGINA_VOLUMEN, &reply, -1.0, "");
    } else if (n == "showPageBrightness") {
        app.ExecuteCommandById(COMANDA_PAGINA_BRILLO, &reply, -1.0, "");
    } else {
        // One page serves two kinds of field: 0 goes with a transparency magnitude, 1 with any
        // other, which is treated as opacity.
        const int opacity =
            int(current->Magnitud_Campo(TEnumCampo(field))) == kMagTransparenciaPropertiesEditing ? 0 : 1;
        // The object is passed along as an integer because this page adjusts a property of that
        // object; the volume and brightness commands carry none.
        app.ExecuteCommandById(COMANDA_PAGINA_TRANSPARENCIA, &reply, -1.0, "", intptr_t(opacity), 0, nullptr,
                               reinterpret_cast<intptr_t>(current));
    }
}

// The return value says that the name was recognised, not that something was done: a known name
// whose sender carries no field still gives true. Only an unknown name gives false and lets
// OnCommand try the next group.
bool TUserControlProperties::ComandaValor(const DString& n, TPDAUIEngineCommand& command) {
    const TDatosCampo* entry = EntradaDe(command.sender);
    // The entry points into rowEntries, which each BuildRows makes anew. The field number is
    // copied here so that the handlers can still use it after a rebuild; the pointer must not be
    // read after one.
    const int field = entry ? int(entry->campo) : -1;
    if (n == "textBoxValueChanged") {
        if (entry) TextoEditado(command, field);
    } else if (n == "checkBoxValueChanged") {
        if (entry) CasillaCambiada(command, field);
    } else if (n == "dragDrop") {
        auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(command.sender);
        if (!entry || !combo) return true;
        TValCampo value;
        value.texto = combo->value;
        // A dropped value that is refused gives no message; the rebuild simply shows the old value
        // again.
        Escribe(field, value, false, false);
        BuildRows(field);
    } else if (n == "eliminaPropiedad") {
        if (!entry) return true;
        // Removing a property means writing a default-constructed value to its field. The row is
        // rebuilt whether or not the object accepts that.
        TValCampo value;
        Escribe(field, value, true, false);
        BuildRows(field);
    } else if (n == "ejecutaAccion") {
        if (entry) AccionCampo(field);
    } else if (n == "showStringEncriptValue") {
        if (entry) MuestraValorCifrado(field);
    } else if (n == "showPageVolume" || n == "showPageBrightness" || n == "showPageTranspOpacity") {
        if (entry) PaginaAjuste(n, field);
    } else {
        return false;
    }
    return true;
}

// Has the same return rule as ComandaValor. The empty branch for "comboBoxCancelled" is needed: it
// claims the name, so that OnCommand does not mark the command as unhandled.
bool TUserControlProperties::ComandaLista(const DString& n, TPDAUIEngineCommand& command) {
    if (n == "fillElementFieldOptionsCombo" || n == "fillElementFieldOptionsComboAutoPintable") {
        RellenaLista(command, n == "fillElementFieldOptionsComboAutoPintable");
    } else if (n == "comboBoxOrientationChanged") {
        // The combo is looked up in the page by the name in the argument, not taken from the
        // sender, and its list is then opened.
        if (TPDAUIEngineElementPage* p = GetPage())
            if (auto* combo =
                    dynamic_cast<TPDAUIEngineElementComboBox*>(p->FindElementByName(command.argument.c_str())))
                combo->ShowList();
    } else if (n == "comboBoxCancelled") {
    } else if (n == "comboBoxValueChanged") {
        ValorCombo(command);
    } else if (n == "comboBoxValueUIThemeChanged") {
        ValorTema(command);
    } else if (n == "showFileOpen" || n == "showFolderOpen" || n == "showCoordinatesInputBox" ||
               n == "showDataFieldChooser" || n == "showEjecutaDialogPropiedad") {
        AbreSelector(command);
    } else if (n == "showFileOpenEnd" || n == "showFolderOpenEnd" || n == "showCoordinatesInputBoxEnd" ||
               n == "showDataFieldChooserEnd" || n == "showDataFieldChooser1End") {
        CierraSelector(command);
    } else {
        return false;
    }
    return true;
}

// Tries the row edits first, then the lists and choosers, then the commands of the grid as a
// whole. A name that none of them knows sets handled to 0, which is how the caller learns that the
// grid did not take it.
void TUserControlProperties::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (ComandaValor(n, command) || ComandaLista(n, command)) return;
    if (n == "load" || n == "pageSizeChanged") {
        UpdateLayout();
    } else if (n == "refresh" || n == "refill") {
        BuildRows(-1);
        RequestRepaint();
    } else if (n == "showElementPrevious" || n == "showElementNext") {
        OtroElemento(n == "showElementPrevious");
    } else if (n == "showElementParent") {
        // Going up needs both the object's permission and an actual parent; otherwise the command
        // is taken and nothing changes.
        if (current && current->PropsGotoParentOk() && current->GetPadre()) {
            current = current->GetPadre();
            BuildRows(-1);
        }
    } else if (n == "showElement") {
        if (const TDatosCampo* entry = EntradaDe(command.sender)) Navega(*entry);
    } else if (n == "zoomto") {
        TerminaPropiedades(current, 1);
        // The centring command below is given no object, so the object has to be made the
        // selection first. Its editing was ended just before with result 1, the same value that
        // "ok" uses.
        Selecciona(current);
        app.ExecuteCommandById(COMANDA_CENTRAR);
    } else if (n == "showToolsMenu") {
        app.MuestraPagina(CreaPagina(app, "TPageToolsMenu", {static_cast<const void*>(current), int64_t(0)}), nullptr,
                          nullptr, false, false);
    } else if (n == "okEndAndClosePageUntilFirst") {
        // Reached when the closing has found changed menus, either directly from OkCancel or as
        // the reply of its message box. The data notice goes out before the pages are closed, and
        // the menus are reloaded last.
        app.BroadcastDataModified(nullptr, 0);
        if (engine) engine->ClosePagesAbove(0, nullptr);
        app.engineInterface.ReloadMenus();
    } else if (n == "ok" || n == "cancel") {
        OkCancel(n == "ok");
    } else if (n == "orvanEngine_datosModificados") {
        DatosModificados();
    } else if (n == "showContextMenuAsButtons") {
        ColumnaComandas();
    } else if (n == "menuItemClicked") {
        EjecutaComanda(command.sender);
    } else if (n == "menuItemClickedEnd") {
        ComandoTerminado(command);
    } else if (n.StartsWith("scroll")) {
        // Any name beginning with "scroll" is passed to the scroll bar of the rows. Without a bar
        // the command still counts as taken.
        if (boxFields && boxFields->scrollBar) boxFields->scrollBar->OnCommand(command);
    } else {
        command.handled = 0;
    }
}

// Goes into what a row leads to. A sub-field group keeps the object and is pushed on history; a
// link replaces current by the linked object and leaves history alone. A link with no object
// behind it rebuilds nothing, and only the focus moves.
void TUserControlProperties::Navega(const TDatosCampo& entry) {
    bool rebuild = true;
    if (entry.SubCampos()) {
        history.push_back(entry);
    } else {
        TElementoGPS* linked = current ? current->Retorna_Val_Campo_Elemento(entry.campo) : nullptr;
        if (linked)
            current = linked;
        else
            rebuild = false;
    }
    if (rebuild) {
        // The place a rebuilt page reopens the grid at.
        startField = entry;
        HostCopia(entry);
        // Sets the slide direction for going deeper; OkCancel uses the inverted kind for the way
        // back.
        if (auto* slider = dynamic_cast<TPDAUIEngineElementSliderBox*>(sliderProperties)) {
            slider->SetAttribute("sliderKind", "Horizontal");
            slider->SetSelectedIndex(0);
        }
        // Must be read before BuildRows, while the rows of the page being left are still there.
        // OkCancel takes it off again when the user goes back.
        placesLeft.push_back(RowsScroll());
        // The entry may refer into rowEntries, which this call rebuilds. Its last use is in this
        // argument, which is worked out before the rebuild starts, so nothing after this line may
        // read it.
        BuildRows(entry.SubCampos() ? int(entry.campo) : -1);
        // The page gone into starts at its top, whatever the page left was scrolled to.
        ScrollRowsTo(0);
    }
    if (TPDAUIEngineElementPage* p = GetPage(); p && boxFields) {
        p->SetFocus(boxFields, false);
        if (boxFields->GetChildCount() > 0) boxFields->ChildAt(0)->EnsureVisible(0, 0);
    }
}

// Fills the combo's list when it is about to open and reports through command.result: 0 when there
// is nothing to show or the sender does not fit, 1 when the list is ready. A self-drawing combo is
// filled once, an ordinary one anew at each call.
void TUserControlProperties::RellenaLista(TPDAUIEngineCommand& command, bool autoPintable) {
    auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(command.sender);
    const TDatosCampo* entry = EntradaDe(command.sender);
    command.result = 0;
    if (!combo || !entry || !current) return;
    const TEnumCampo campo = entry->campo;
    TPDAUIEngineResourceCache* cache = combo->ResourceContext();
    if (autoPintable) {
        auto* gadget = dynamic_cast<TGadgetElementoGPSAutoPintable*>(combo);
        if (!gadget) return;
        // The gadget draws each entry from its own copy of the values, filled once: without them its list
        // showed as many blank entries.
        if (gadget->values.Count() == 0) {
            gadget->list->items.Vacia();
            VectorP<TValCampo> values(10, 10, true);
            current->Get_Lista_Campo(nullptr, campo, values);
            for (int i = 0; i < values.Count(); ++i) {
                // These vectors count from Base(), so a loop counter that starts at 0 has to be
                // shifted by it.
                const TValCampo* v = values[i + values.Base()];
                if (!v) continue;
                // The vector is local, so the gadget receives a copy of its own. Value and list
                // item are added in the same pass and null entries skip both, which keeps the two
                // lists parallel: position i means the same choice in each.
                gadget->values.Inserta(new TValCampo(*v));
                TDibIG* image = int(campo) == kCampoIdioma && cache
                                    ? cache->GetBitmapCell(kBanderas, int(v->valor), kCeldaBandera, kCeldaBandera)
                                    : nullptr;
                combo->list->items.Inserta(
                    new TPDAUIEngineElementListBox::TListBoxItem(v->texto.c_str(), image, nullptr));
                // The item was just added, so Count() - 1 is its position.
                if (v->texto == combo->value) combo->list->selectedIndex = combo->list->items.Count() - 1;
            }
            // A drawn value whose text no entry shares (a colour is shown by its components, its entries by
            // their names) is found by its number.
            TValCampo actual;
            if (combo->list->selectedIndex < 0 && current->Retorna_Val_Campo_Global1(campo, actual, false, false))
                for (int i = 0; i < gadget->values.Count(); ++i)
                    if (gadget->values[i + gadget->values.Base()]->valor == actual.valor) {
                        combo->list->selectedIndex = i;
                        break;
                    }
        }
        command.result = gadget->values.Count() > 0 ? 1 : 0;
        return;
    }
    const int mag = int(current->Magnitud_Campo(campo));
    combo->list->items.Vacia();
    VectorP<TValCampo> values(10, 10, true);
    current->Get_Lista_Campo(nullptr, campo, values);
    // Lower-cased for the icon comparison only; other magnitudes compare their text exactly as it
    // stands.
    const std::string comboValue = Minusculas(SPropertiesEditing(combo->value));
    bool selected = false;
    for (int i = 0; i < values.Count(); ++i) {
        const TValCampo* v = values[i + values.Base()];
        if (!v) continue;
        TDibIG* image = nullptr;
        if (mag == kMagIconoPropertiesEditing) image = v->bitmap;
        if (mag == kMagIdioma && cache)
            image = cache->GetBitmapCell(kBanderas, int(v->valor), kCeldaBandera, kCeldaBandera);
        combo->list->items.Inserta(new TPDAUIEngineElementListBox::TListBoxItem(v->texto.c_str(), image, nullptr));
        if (mag == kMagIconoPropertiesEditing) {
            // An icon's text is a path, while the combo holds the bare name after one blank.
            // "Icons\Flag.PNG" is cut after its last backslash to "Flag.PNG", lowered, and given a
            // leading blank, so it matches a combo value of " Flag.png". Without that blank no
            // icon would ever be preselected.
            std::string t = RecortaPropertiesEditing(SPropertiesEditing(v->texto));
            const size_t slash = t.rfind('\\');
            if (slash != std::string::npos) t = t.substr(slash + 1, 999);
            if (" " + Minusculas(t) == comboValue) combo->SetSelectedIndex(i);
        } else if (!selected && v->texto == combo->value) {
            combo->SetSelectedIndex(i);
            selected = true;
        }
    }
    if (mag == kMagIdioma) {
        combo->list->showImage = 1;
        combo->list->minimumItemWidth = kAnchoItemIdioma;
    }
    // The icons are known by their pictures: their names (file names) are shown only while an icon has
    // no picture to show, such as the choice of none.
    if (mag == kMagIconoPropertiesEditing) {
        // An empty list counts as having no pictures, and a single entry without one is enough to
        // show the names for the whole list.
        bool pictures = combo->list->items.Count() > 0;
        for (int i = 0; i < combo->list->items.Count(); ++i)
            if (!combo->list->items[i]->image) pictures = false;
        combo->list->showLabel = pictures ? 0 : 1;
    }
    command.result = 1;
}

// Writes the choice made in a combo, then lets the page take data notices again. If the object has
// gone, nothing is written, but control still reaches the end, where a pending notice makes
// DatosModificados close the page.
void TUserControlProperties::ValorCombo(TPDAUIEngineCommand& command) {
    auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(command.sender);
    const TDatosCampo* entry = EntradaDe(command.sender);
    if (current && ObjetoVivo(current) && entry && combo) {
        const int field = int(entry->campo);
        // The choices are fetched again because the list items hold only a label and a picture,
        // not the number to be written.
        VectorP<TValCampo> values(10, 10, true);
        current->Get_Lista_Campo(nullptr, entry->campo, values);
        bool write = false;
        TValCampo value;
        if (int(current->Magnitud_Campo(entry->campo)) == kMagListaDoblePropertiesEditing) {
            // For a double list the choice travels as text alone, and -1 stands in the number's
            // place.
            value.valor = -1;
            value.texto = combo->choiceText;
            write = true;
        } else {
            const int index = combo->GetSelectedIndex();
            // The position is checked against both the fresh choices and the items on display,
            // since the number comes from the first and the text from the second, and the two may
            // differ in length.
            if (index >= 0 && index < values.Count() && index < combo->list->items.Count()) {
                const TValCampo* v = values[index + values.Base()];
                value.valor = v ? v->valor : 0;
                value.texto = combo->list->items[index + combo->list->items.Base()]->label;
                write = true;
            }
        }
        if (write) {
            DString error;
            // The field's command and the rebuild follow only an accepted value. Unlike Escribe, a
            // refusal opens the message box even when it has no text.
            if (EscribeValor(field, value, error)) {
                DString argument;
                const int id = current->GetComandaCampo(entry->campo, argument);
                if (id != -1) app.ExecuteCommandById(id, nullptr, -1.0, argument.c_str());
                BuildRows(field);
            } else {
                CajaError(error);
            }
        }
    } else if (current && ObjetoVivo(current) && !entry) {
        return;
    }
    // The flag has to be cleared before the notice is repeated, because DatosModificados would
    // otherwise only postpone it again.
    if (TPDAUIEngineElementPage* p = GetPage()) p->inputPageOpen = 0;
    if (dataModifiedPending) {
        TPDAUIEngineCommand notice(this, "orvanEngine_datosModificados");
        OnCommand(notice);
    }
}

// Finds the chosen theme by its position in the skin's list, whose pieces are "key=name" separated
// by semicolons, and writes its key. With "a=Alpha;b=Beta" and index 1, the second piece starts at
// 8 and gives the key "b".
void TUserControlProperties::ValorTema(TPDAUIEngineCommand& command) {
    auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(command.sender);
    const TDatosCampo* entry = EntradaDe(command.sender);
    if (!combo || !entry || !current || !engine) return;
    const int j = combo->GetSelectedIndex();
    const std::string themes = SPropertiesEditing(engine->skin.themeList);
    std::string item;
    size_t start = 0;
    // After the last piece, start becomes size + 1 and ends the loop. An index that is out of
    // range or negative matches no piece, so item stays empty, has no "=" and nothing is written.
    for (int k = 0; start <= themes.size(); ++k) {
        size_t end = themes.find(';', start);
        if (end == std::string::npos) end = themes.size();
        if (k == j) {
            item = themes.substr(start, end - start);
            break;
        }
        start = end + 1;
    }
    const size_t eq = item.find('=');
    if (eq == std::string::npos) return;
    const std::string key = item.substr(0, eq);
    TValCampo now;
    current->Retorna_Val_Campo_Global1(entry->campo, now, false, false);
    // Choosing the theme already in use ends here, without a write or a new application of the
    // theme.
    if (SPropertiesEditing(now.texto) == key) return;
    TValCampo value;
    value.valor = j;
    value.texto = key.c_str();
    DString error;
    if (EscribeValor(int(entry->campo), value, error)) {
        BuildRows(int(entry->campo));
        app.ApplyTheme();
    } else {
        CajaError(error);
    }
}

// Opens the chooser that fits the command and remembers the page and the field. The answer arrives
// later as a separate command named by closeName, which CierraSelector handles.
void TUserControlProperties::AbreSelector(TPDAUIEngineCommand& command) {
    command.result = 0;
    auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(command.sender);
    const TDatosCampo* entry = EntradaDe(command.sender);
    if (!entry || !current) return;
    const DString& n = command.name;
    const TEnumCampo campo = entry->campo;
    DString title;
    Nombre_Campo(campo, title, 0);
    const std::string comboValue = combo ? SPropertiesEditing(combo->value) : std::string();
    TPDAUIEngineElementPage* page = nullptr;
    const char* closeName = nullptr;
    if (n == "showFileOpen") {
        TOpenFileNameOrvan request;
        request.filtro = "*.*|*.*";
        request.tipo = 0;
        request.solo_carpeta = true;
        request.titulo = title;
        TValCampo value;
        current->Retorna_Val_Campo_Global1(campo, value, true, true);
        request.nombre = value.texto;
        // The chooser starts in the folder of the current file; when the value has no folder part,
        // the request keeps its default.
        const DString folder = TStringNomFitx(value.texto.c_str()).npath();
        if (!folder.IsEmpty()) request.carpeta = folder;
        // The page copies the request when it is made.
        page = CreaPagina(app, "TPageFileOpen", {static_cast<const void*>(&request)});
        closeName = "showFileOpenEnd";
    } else if (n == "showFolderOpen") {
        page = CreaPagina(app, "TPageFolderOpen", {comboValue, SPropertiesEditing(Config().Carpetas_Visibles.d_str())});
        closeName = "showFolderOpenEnd";
    } else if (n == "showCoordinatesInputBox") {
        page = CreaPagina(app, "TPageCoordinatesInputBox", {SPropertiesEditing(title), comboValue});
        closeName = "showCoordinatesInputBoxEnd";
    } else if (n == "showDataFieldChooser") {
        TstringConfig* list = nullptr;
        TstringConfig* choice = nullptr;
        // This chooser works on two settings, the list and the choice, and does not open unless
        // the object supplies both.
        if (!current->Get_DataField_List(campo, &list, &choice) || !list || !choice) return;
        const std::string listKey = list->GetClau() ? list->GetClau() : "";
        const std::string choiceKey = choice->GetClau() ? choice->GetClau() : "";
        if (listKey == kListaUnCampo) {
            // Reads the number at the start of the setting: "12" gives 12, while "0" or text
            // without a leading number gives 0 and is passed on as -1, meaning no field is chosen
            // yet.
            const int first = std::atoi(SPropertiesEditing(choice->d_str()).c_str());
            page = CreaPagina(app, "TPagePolivalentDataSelectorField",
                              {int64_t(first > 0 ? first : -1), listKey, choiceKey});
            closeName = "showDataFieldChooser1End";
        } else {
            page = CreaPagina(app, "TPagePolivalentDataSelector", {listKey, choiceKey});
            closeName = "showDataFieldChooserEnd";
        }
    } else {
        // This branch opens no chooser of the grid: it runs the field's own command and returns,
        // so chooserPage is left as it was.
        DString argument;
        const int id = current->GetComandaCampo(campo, argument);
        if (id != -1) app.ExecuteCommandById(id, nullptr, -1.0, argument.c_str());
        return;
    }
    if (!page) return;
    // Both are stored before the page is shown, so they are in place whenever its answer comes.
    // The entry is copied because rowEntries may be rebuilt while the chooser is open.
    chooserPage = page;
    chooserEntry = *entry;
    TPDAUIEngineCommand reply(nullptr, closeName);
    app.MuestraPagina(page, &reply, nullptr, false, false);
}

void TUserControlProperties::CierraSelector(TPDAUIEngineCommand& command) {
    // Only the answer of the chooser this grid opened is taken.
    if (!chooserPage || command.sender != chooserPage) return;
    // Cleared before the checks that can return early, so a cancelled chooser is forgotten as well
    // and a repeated answer from the same page is ignored.
    chooserPage = nullptr;
    const TDatosCampo entry = chooserEntry;
    const int field = int(entry.campo);
    // The object may have gone while the chooser was open.
    if (!current || !ObjetoVivo(current) || command.result == 0) return;
    auto* answer = dynamic_cast<TResultadoSelector*>(command.sender);
    const DString& n = command.name;
    // These choosers were given the keys of the settings they work on, so no value is taken from
    // them here; the rows are only read again.
    if (n == "showDataFieldChooserEnd" || n == "showDataFieldChooser1End") {
        BuildRows(field);
        return;
    }
    const DString text = answer ? answer->TextoElegido() : DString();
    TValCampo value;
    value.texto = text;
    if (n == "showCoordinatesInputBoxEnd") {
        // An empty coordinate is dropped, whereas an empty file or folder text goes on and is
        // written.
        if (text.IsEmpty()) return;
        value.valor = text.atof(false);
    }
    Escribe(field, value, true, false);
    BuildRows(field);
    if (n == "showFileOpenEnd") command.result = 0;
}

// ---- Going back and closing

void TUserControlProperties::OkCancel(bool ok) {
    TPDAUIEngineElementPage* p = GetPage();
    // While text is being entered, the first press only leaves the input; a second one is needed
    // to act on the grid.
    if (p && p->textInputElement && (p->inputPageOpen || (engine && engine->inputPanelShown))) {
        p->textInputElement = nullptr;
        return;
    }
    if (!ok && mode == kModoPreguntaCancelar && engine) {
        const int answer = Pregunta(engine->TranslateText("{E318}").c_str());
        // Any answer other than these two lets the cancelling go on.
        if (answer == RESPUESTA_NO || answer == RESPUESTA_CANCELAR) return;
    }
    if (mode == kModoCoordenadas) {
        // The coordinates are taken only on "ok": a cancelled location chooser answers 0.
        CierraPagina(ok ? 1 : 0);
        return;
    }
    // After a change of language the steps back are skipped and the editing ends at once, even
    // from inside a group.
    const bool sameLanguage = int(Config().num_idioma) == languageAtLoad;
    if (sameLanguage && (current != initial || !history.empty())) {
        const bool parent = current && current->PropsGotoParentOk() && current->GetPadre();
        if (history.empty() && !parent) {
            TerminaPropiedades(current, 0);
            CierraPagina(0);
            return;
        }
        if (auto* slider = dynamic_cast<TPDAUIEngineElementSliderBox*>(sliderProperties)) {
            slider->SetAttribute("sliderKind", "HorizontalInverted");
            slider->SetSelectedIndex(0);
        }
        // Groups are left before objects: with two groups in history, two presses return to the
        // object's first page, and only a third can go to its parent.
        if (history.empty())
            current = current->GetPadre();
        else
            history.pop_back();
        if (p) p->textInputElement = nullptr;
        // Back where the user left the page (its top when it was reached otherwise, as after a rebuild of
        // the host page): the rebuild alone kept the scroll of the page left.
        int place = 0;
        if (!placesLeft.empty()) {
            place = placesLeft.back();
            placesLeft.pop_back();
        }
        BuildRows(-1);
        ScrollRowsTo(place);
        if (p && p->focusToFirstVisibleElementOnLoad && boxFields) {
            p->SetFocus(boxFields, false);
            p->FocusDown();
        }
        return;
    }
    if (!initial && !continuation) {
        // A grid made by type name edits no object: its page only closes.
        CierraPagina(ok ? 1 : 0);
        return;
    }
    // Set to 1 so that a 0 found after TerminaPropiedades can only come from that call. A 0 means
    // that the closing must stop, and the page stays open.
    if (continuation) continuation->flag = 1;
    TElementoGPS* object = current;
    TerminaPropiedades(object, ok ? 1 : 0);
    if (continuation && continuation->flag == 0) return;
    // From here on data notices are ignored: the object's editing has ended.
    closing = true;
    // Kept in a local because asking clears the viewer's flag; a second question in the branches
    // below would get a different answer.
    const bool menus = MenusCambiados();
    // Changed menus close all the pages above the first, not just this one: at once for an
    // advanced level below 1, otherwise through a message whose reply is the same command.
    if (menus && int(Config().Advanced_Level) < 1) {
        TPDAUIEngineCommand all(this, "okEndAndClosePageUntilFirst");
        OnCommand(all);
    } else if (menus) {
        if (engine)
            app.ShowMessageBox(engine->TranslateText("{E319}").c_str(), "", CAJA_EMPUJADA, 0, nullptr,
                               "okEndAndClosePageUntilFirst");
    } else if (p) {
        p->Close(ok ? 1 : 0);
    }
}

// Brings the grid up to date after a data notice. The order of checks counts: a page whose object
// has gone is closed even while an input page is open, and only a living object's update is
// postponed.
void TUserControlProperties::DatosModificados() {
    if (closing) return;
    const bool alive = current && ObjetoVivo(current);
    TPDAUIEngineElementPage* p = GetPage();
    if (!p || p->closing) return;
    if (!alive) {
        p->Close(0);
        return;
    }
    if (p->inputPageOpen || inputPageOpen) {
        // Several notices that arrive during an input merge into this one flag. ValorCombo repeats
        // the notice once its list is done, and one rebuild then covers them all.
        dataModifiedPending = true;
        return;
    }
    BuildRows(-1);
    RequestRepaint();
    dataModifiedPending = false;
}
