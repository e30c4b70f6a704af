// The layout chooser and the field chooser of the data-field editors (see page_data_choosers.h), and the
// makers of the editors' pages.
#include "app/pages/data/page_data_choosers.h"

#include <string>

#include "app/application/data_page_list.h"
#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/list_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/start/page_choose_language.h"
#include "app/pages/data/page_data_selector.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "graphics/dib.h"
#include "model/fields/field_lists.h"
#include "settings/config.h"

namespace {

using TItem = TPDAUIEngineElementListBox::TListBoxItem;

// Accepts null because the scroll buttons exist only when a new-style skin supplied a bottom bar,
// so callers can pass the members unchecked.
void MuestraPageDataChoosers(TPDAUIEngineElement* e, bool v) {
    if (e) e->visible = v ? 1 : 0;
}

void Activa(TPDAUIEngineElement* e, bool v) {
    if (e) e->enabled = v ? 1 : 0;
}

// A missing argument and one of another type both give def, so a maker never throws on a short or
// mixed argument list.
int64_t Int(const TArgsPagina& a, size_t i, int64_t def = 0) {
    return i < a.size() && std::holds_alternative<int64_t>(a[i]) ? std::get<int64_t>(a[i]) : def;
}

// Clamps instead of wrapping: 3000000000 becomes INT32_MAX, not a negative number that would later
// be read as another form or panel.
int32_t Int32(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

// Gives an empty string for a missing or non-text argument; CreaEditor relies on this to tell its
// two forms apart.
std::string TxtPageDataChoosers(const TArgsPagina& a, size_t i) {
    return i < a.size() && std::holds_alternative<std::string>(a[i]) ? std::get<std::string>(a[i]) : std::string();
}

// The settings of the caller form of command 2634: the available fields and the chosen ones, by key.
TstringConfig* AjustePorNombre(const std::string& clave) {
    // Keys match exactly and any other key gives null. The pointers lead into the global
    // configuration, so a page that writes through one changes the setting itself.
    TConfig& c = Config();
    if (clave == "Fields_List_Waypoint") return &c.Fields_List_Waypoint;
    if (clave == "Fields_List_Track") return &c.Fields_List_Track;
    if (clave == "Fields_List_Leg") return &c.Fields_List_Leg;
    if (clave == "Campos_Resumen_Waypoint") return &c.Campos_Resumen_Waypoint;
    if (clave == "Campos_Resumen_Track_") return &c.Campos_Resumen_Track_;
    if (clave == "Campos_Resumen_Tramo_") return &c.Campos_Resumen_Tramo_;
    return nullptr;
}

// Arguments: the panel shown first (direct form); or the available-fields and chosen-fields keys (caller form).
TPDAUIEngineElementPage* CreaEditor(TSarvikApp& app, const TArgsPagina& a) {
    // The argument types choose the form: a number in first place reads as empty text here and
    // falls through to the direct form. An unknown chosen-fields key does the same, since there
    // would be no setting to write to.
    const std::string disponibles = TxtPageDataChoosers(a, 0);
    TstringConfig* elegidos = AjustePorNombre(TxtPageDataChoosers(a, 1));
    if (!disponibles.empty() && elegidos) {
        TstringConfig* oferta = AjustePorNombre(disponibles);
        // The provider holds the setting's pointer, not its text, so each call offers what the
        // setting contains at that moment. With an unknown available-fields key it adds nothing
        // and the offer stays empty.
        auto proveedor = [oferta](TCampos& c) {
            if (oferta) c << oferta->c_str();
        };
        return new TPagePolivalentDataSelector(app, proveedor, elegidos);
    }
    const int64_t panel = Int(a, 0);
    // A negative panel number opens panel 0.
    return new TPagePolivalentDataSelector(app, panel < 0 ? 0 : Int32(panel));
}

// Arguments: the position code and the current field.
TPDAUIEngineElementPage* CreaElegirCampo(TSarvikApp& app, const TArgsPagina& a) {
    // With no arguments this is position code 0 and field -1, which is still the data-page list
    // form because only a negative code means the caller's form.
    return new TPagePolivalentDataSelectorField(app, Int32(Int(a, 0)), Int32(Int(a, 1, -1)));
}

// Arguments: the initial layout.
TPDAUIEngineElementPage* CreaElegirLayout(TSarvikApp& app, const TArgsPagina& a) {
    return new TPagePolivalentDataSelectorTemplate(app, Int32(Int(a, 0)));
}

TPDAUIEngineElementPage* CreaIdioma(TSarvikApp& app, const TArgsPagina&) {
    return new TPageChooseLanguage(app);
}

} // namespace

// ---- Layout chooser

TPagePolivalentDataSelectorTemplate::TPagePolivalentDataSelectorTemplate(TSarvikApp& app, int initial)
    : TPDAUIEngineElementPage(kPagina), app(app), chosen(initial) {}

// The page's own button and the bottom bar's tool are kept in the same state; either may be null,
// depending on the skin.
void TPagePolivalentDataSelectorTemplate::EnableOk(bool on) {
    Activa(btnOk, on);
    Activa(barOk, on);
}

bool TPagePolivalentDataSelectorTemplate::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                               TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                               TFicheroZVK* stream) {
    // With a node or stream the base class does the reading, and none of the lookups or list
    // filling below take place.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPagina);
    lstItems = dynamic_cast<TPDAUIEngineElementListBox*>(FindElementById("lstItems", true));
    btnOk = FindElementById("btnOk", true);
    if (app.newStyleSkin) {
        bottomBar = dynamic_cast<TUserControlBottomBar*>(FindElementById("usercontrolBottomBar", true));
        boxContainer = dynamic_cast<TPDAUIEngineElementBox*>(FindElementById("boxContainer", true));
        if (bottomBar) {
            bottomBar->AddTool("", "cancel", "commonCancel");
            barOk = bottomBar->AddTool("{B0}", "ok", "commonOKgreen");
            btnScrollUp = bottomBar->AddTool("{L19}", "scrollUp", "commonScrollUp");
            btnScrollDown = bottomBar->AddTool("{L20}", "scrollDown", "commonScrollDown");
        }
    }
    if (lstItems) {
        // Without an engine the untranslated key stays as the label's text.
        const DString campos = engine ? engine->TranslateText(DString("{H165}")) : DString("{H165}");
        for (int layout : kLayoutsOfrecidos) {
            DString etiqueta;
            etiqueta << CamposDeLayout(layout) << " " << campos;
            // The bitmap's name ends in the layout number, for example
            // pagePolivalentDataTemplate12. A layout without a bitmap is still offered, with its
            // label alone.
            DString imagen("pagePolivalentDataTemplate");
            imagen << layout;
            TDibIG* bmp = ResourceContext() ? ResourceContext()->GetBitmap(imagen.c_str()) : nullptr;
            if (bmp) bmp->SetForegroundColor(TColoresIG::F_White());
            auto* item = new TItem(etiqueta.c_str(), bmp, nullptr);
            // The layout number travels in the item's id because the row does not give it: the
            // fifth row holds layout 12 and the sixth layout 6.
            item->id = layout;
            lstItems->items.Inserta(item, -1);
        }
        lstItems->selectedIndex = chosen - 1 >= 0 && chosen - 1 < lstItems->items.Count() ? chosen - 1 : -1;
        EnableOk(lstItems->selectedIndex >= 0);
    }
    return loaded;
}

void TPagePolivalentDataSelectorTemplate::Relayout() {
    TPDAUIEngineElementPage::Relayout();
    if (!boxContainer) return;
    // The first layout pass settles whether the container needs its scroll bar. The buttons then
    // follow the bar, and a second pass places the elements with the buttons shown or hidden.
    const bool barra = boxContainer->scrollBar && boxContainer->scrollBar->visible;
    MuestraPageDataChoosers(btnScrollUp, barra);
    MuestraPageDataChoosers(btnScrollDown, barra);
    TPDAUIEngineElementPage::Relayout();
}

void TPagePolivalentDataSelectorTemplate::Paint(IDC& dc, int x, int y) {
    // The buttons are brought up to date at each paint, so they follow the scroll position however
    // it was changed.
    if (boxContainer) UpdateScrollButtons(btnScrollUp, btnScrollDown, boxContainer->scrollBar);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

void TPagePolivalentDataSelectorTemplate::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load" || n == "pageSizeChanged") {
        Relayout();
    } else if (n == "listboxSelectedIndexChanged") {
        EnableOk(lstItems && lstItems->selectedIndex >= 0);
        RequestRepaint();
    } else if (n == "ok") {
        TItem* item = lstItems ? lstItems->SelectedItem() : nullptr;
        // Without a selected item the page stays open and the command still counts as handled.
        if (!item) return;
        // Stored before closing, because the opener reads chosen once the page has closed with 1.
        chosen = item->id;
        Close(1);
    } else if (n == "cancel") {
        Close(0);
    } else if (EsComandaScroll(n)) {
        if (boxContainer && boxContainer->scrollBar) boxContainer->scrollBar->OnCommand(command);
    } else {
        // Marks the command as not taken by this page.
        command.handled = 0;
    }
}

// ---- Field chooser

TPagePolivalentDataSelectorField::TPagePolivalentDataSelectorField(TSarvikApp& app, int positionCode, int currentField)
    : TPDAUIEngineElementPage(kPagina), app(app), positionCode(positionCode), currentField(currentField) {}

// Position code -1 marks the caller's form; Setting, Fill and Replace all test its sign to choose
// between the forms.
TPagePolivalentDataSelectorField::TPagePolivalentDataSelectorField(TSarvikApp& app, int currentField,
                                                                   TProveedorCampos provider, TstringConfig* setting)
    : TPDAUIEngineElementPage(kPagina), app(app), positionCode(-1), currentField(currentField),
      provider(std::move(provider)), setting(setting) {}

TPagePolivalentDataSelectorField::~TPagePolivalentDataSelectorField() = default;

TstringConfig& TPagePolivalentDataSelectorField::Setting() const {
    // The caller's setting is used only with a negative position code. If that form was given no
    // setting, the data-page list is read and written instead.
    return positionCode >= 0 || !setting ? AjusteListaPaginasDatos() : *setting;
}

void TPagePolivalentDataSelectorField::EnableOk(bool on) {
    Activa(btnOk, on);
    Activa(barOk, on);
}

bool TPagePolivalentDataSelectorField::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                            TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                            TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPagina);
    lstItems = dynamic_cast<TPDAUIEngineElementListBox*>(FindElementById("lstItems", true));
    if (app.newStyleSkin) {
        bottomBar = dynamic_cast<TUserControlBottomBar*>(FindElementById("usercontrolBottomBar", true));
        boxContainer = FindElementById("boxContainer", true);
        if (bottomBar) {
            bottomBar->AddTool("{B1}", "cancel", "commonCancel");
            barOk = bottomBar->AddTool("{B0}", "ok", "commonOKgreen");
            btnScrollUp = bottomBar->AddTool("{L19}", "scrollUp", "commonScrollUp");
            btnScrollDown = bottomBar->AddTool("{L20}", "scrollDown", "commonScrollDown");
        }
    }
    btnOk = FindElementById("btnOk", false);
    // Done after the bar's tools are added so that both OK buttons start disabled; they stay so
    // until a field row is picked.
    EnableOk(false);
    // This is the command name under which OnCommand opens or closes a group, or accepts a field
    // row.
    if (lstItems) lstItems->onCommand = "listBoxElementImageSelected";
    // Fill ends in Relayout, which uses the bottom bar and its scroll buttons, so those must
    // already have been looked up.
    Fill();
    if (lstItems) SetFocus(lstItems, true);
    return loaded;
}

void TPagePolivalentDataSelectorField::Fill() {
    if (!lstItems) return;
    TCampos oferta;
    if (positionCode >= 0)
        oferta.Set_Campos_Disponibles_MovingMap(3);
    else if (provider)
        provider(oferta);
    // This pass finds whether the offer has groups at all and the highest group number. If no
    // field has a group, maximo stays -1, no headers are made and every field is listed.
    bool conGrupos = false;
    int maximo = -1;
    for (int i = 0; i < oferta.Count(); ++i) {
        conGrupos = conGrupos || oferta.Dato(i).grupo >= 0;
        maximo = std::max(maximo, oferta.Dato(i).grupo);
    }
    // The open flags are sized once, all closed, and then kept, so refilling the list does not
    // fold groups the user has opened.
    if (firstFill) {
        groups.assign(size_t(maximo + 1), false);
        firstFill = false;
    }
    const int sel = lstItems->selectedIndex;
    // Read before entries is cleared below. A selected field stays the one to select again, and
    // with no selection the current field is used. A selected header gives 0, which selects
    // nothing.
    const int elegir = sel >= 0 && sel < int(entries.size()) ? entries[size_t(sel)].value : currentField;
    lstItems->items.Vacia();
    lstItems->selectedIndex = -1;
    entries.clear();
    int ultimo = -1;
    bool cabecera = false;
    for (int i = 0; i < oferta.Count(); ++i) {
        const TDatosCampo& d = oferta.Dato(i);
        const int g = d.grupo;
        const bool abierto = g >= 0 && size_t(g) < groups.size() && groups[size_t(g)];
        // A header is made wherever the group differs from the previous field's, so the offer must
        // keep a group's fields together: groups 0, 0, 1, 0 would give three headers, two of them
        // sharing one open flag.
        if (g != ultimo) {
            ultimo = g;
            cabecera = true;
            DString desc;
            TDatosCampo::GetDescripcionGrupo(g, desc);
            lstItems->items.Inserta(
                new TItem(desc.c_str(), app.GetElementTypeIcon(abierto ? kIconoAbierto : kIconoCerrado), nullptr), -1);
            // Each inserted item needs its entry here, since rows are translated to fields by
            // index. Value 0 marks a header.
            entries.push_back({0, g, false});
        }
        // A closed group shows only its header. With fields 10 and 11 in group 0, field 20 in
        // group 1 and only group 1 open, the rows are header 0, header 1 and field 20.
        if (!abierto && conGrupos) continue;
        DString nombre;
        Nombre_Campo(d.campo, nombre);
        lstItems->items.Inserta(new TItem(nombre.c_str(), nullptr, nullptr), -1);
        entries.push_back({int(d.campo), g, cabecera});
        if (int(d.campo) == elegir && elegir != 0) lstItems->selectedIndex = lstItems->items.Count() - 1;
    }
    Relayout();
    // The selected row is scrolled into view only after the new rows have been laid out.
    if (lstItems->selectedIndex >= 0) lstItems->EnsureItemVisible(lstItems->selectedIndex);
}

bool TPagePolivalentDataSelectorField::Replace(std::string& list, int g) const {
    std::vector<std::string> items = PartesListaDatos(list, ';');
    // The low byte is the one-based position and the rest the zero-based card: code 514 is 2 × 256
    // + 2, the second field of the third card.
    const int posicion = positionCode & 0xFF;
    const size_t tarjeta = positionCode < 0 ? 0 : size_t(positionCode / kFactorPosicion);
    const std::string actual = std::to_string(currentField);
    for (size_t i = 0; i < items.size(); ++i) {
        TItemPaginaDatos item = LeeItemPaginaDatos(items[i]);
        bool cambiado = false;
        // Search form: entries are compared as text with the current field's number, and only the
        // first match in the whole list is replaced.
        if (positionCode < 0 || posicion == 0) {
            for (std::string& e : item.entradas) {
                if (e == actual) {
                    e = std::to_string(g);
                    cambiado = true;
                    break;
                }
            }
        } else if (i == tarjeta) {
            // A card may list fewer fields than the position asks for. With two entries and
            // position 4, two empty fields are appended and the last one is then overwritten. Here
            // the position is at least 1, so the index below cannot go negative.
            while (int(item.entradas.size()) < posicion)
                item.entradas.push_back(std::to_string(kCampoVacio));
            item.entradas[size_t(posicion - 1)] = std::to_string(g);
            cambiado = true;
        }
        // Items without a change are passed over; if the card lies beyond the list's end, the loop
        // runs out and the list stays untouched.
        if (!cambiado) continue;
        item.conPrefijo = !item.prefijo.empty();
        // Only the changed item is written anew; the others are joined back from their original
        // text.
        items[i] = item.Texto();
        std::string t;
        for (size_t k = 0; k < items.size(); ++k)
            t += (k ? ";" : "") + items[k];
        list = t;
        return true;
    }
    return false;
}

void TPagePolivalentDataSelectorField::Relayout() {
    TPDAUIEngineElementPage::Relayout();
    if (!bottomBar) return;
    // The height is fitted only for a popup, and the scroll buttons appear only when that fails.
    // The last pass then lays the page out with the buttons' new visibility.
    const bool noCabe = IsPopup() && !FitPopupHeight();
    MuestraPageDataChoosers(btnScrollUp, noCabe);
    MuestraPageDataChoosers(btnScrollDown, noCabe);
    TPDAUIEngineElementPage::Relayout();
}

void TPagePolivalentDataSelectorField::Paint(IDC& dc, int x, int y) {
    // Here the list's own scroll bar drives the buttons, not the container's as in the layout
    // chooser.
    if (bottomBar && lstItems) UpdateScrollButtons(btnScrollUp, btnScrollDown, &lstItems->scrollBar);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

void TPagePolivalentDataSelectorField::OnKeyDown(int key, bool& handled, bool& suppressed) {
    // Only skins whose name contains this text have keys 194 and 195 turned into the list's up and
    // down arrow codes; strstr gives a position, so 0 is a match too. Any other key is reported as
    // not handled.
    if (engine && (key == kTeclaBajar || key == kTeclaSubir) &&
        CDString(engine->skin.name.c_str()).strstr("zunda") >= 0 && lstItems) {
        lstItems->OnKeyDown(key == kTeclaBajar ? kFlechaAbajo : kFlechaArriba, handled, suppressed);
        return;
    }
    handled = false;
}

void TPagePolivalentDataSelectorField::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    const int sel = lstItems ? lstItems->selectedIndex : -1;
    // Points into entries, so it is invalid once Fill has rebuilt the vector; no branch may use it
    // after calling Fill.
    const TEntrada* entrada = sel >= 0 && sel < int(entries.size()) ? &entries[size_t(sel)] : nullptr;
    if (n == "load") {
        Relayout();
    } else if (n == "showHideall") {
        Fill();
        RequestRepaint();
    } else if (n == "ok") {
        // OK on a header or without a selection closes like a cancel and changes nothing.
        if (!entrada || entrada->value == 0) {
            Close(0);
            return;
        }
        // The replacement works on a copy of the text; the setting is written only if something
        // was replaced, and the broadcast comes after it so that listeners read the new list.
        std::string lista = Setting().c_str();
        const bool hecho = Replace(lista, entrada->value);
        if (hecho) {
            Setting() = lista.c_str();
            app.BroadcastDataModified(nullptr, 0);
        }
        Close(hecho ? 1 : 0);
    } else if (n == "cancel") {
        Close(0);
    } else if (n == "listboxSelectedIndexChanged") {
        if (!entrada) return;
        // Only indented rows enable OK on selection alone. In an offer without groups the rows are
        // not indented, and OK waits for listBoxElementImageSelected.
        if (entrada->value == 0)
            EnableOk(false);
        else if (entrada->indent)
            EnableOk(true);
    } else if (n == "listBoxElementImageSelected") {
        if (entrada && entrada->value == 0) {
            // The group and the scroll position are copied before Fill, which empties the list and
            // destroys the entry.
            const int g = entrada->group;
            if (g >= 0 && size_t(g) < groups.size()) groups[size_t(g)] = !groups[size_t(g)];
            const float desplazamiento = lstItems->scrollBar.position;
            Fill();
            // Fill leaves no selection after a header. The group's rows open or close below its
            // header, so the header keeps its row number and can be selected again, with the old
            // scroll position restored.
            lstItems->selectedIndex = sel;
            lstItems->scrollBar.position = desplazamiento;
            EnableOk(false);
            if (engine) engine->Repaint(1);
        } else if (entrada) {
            EnableOk(true);
        }
    } else if (EsComandaScroll(n)) {
        if (lstItems) lstItems->scrollBar.OnCommand(command);
    } else {
        command.handled = 0;
    }
}

void RegistraEditoresDatos() {
    // The names are the keys by which pages are requested, so they must match the callers' text
    // exactly, and this must run before the first such request.
    RegistraCreadorPagina("TPagePolivalentDataSelector", &CreaEditor);
    RegistraCreadorPagina("TPagePolivalentDataSelectorField", &CreaElegirCampo);
    RegistraCreadorPagina("TPagePolivalentDataSelectorTemplate", &CreaElegirLayout);
    RegistraCreadorPagina("TPageChooseLanguage", &CreaIdioma);
}
