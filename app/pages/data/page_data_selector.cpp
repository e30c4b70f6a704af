// The data page editor (see page_data_selector.h).
#include "app/pages/data/page_data_selector.h"

#include <algorithm>

#include "app/application/data_page_list.h"
#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/check_box.h"
#include "app/elements/combo_box.h"
#include "app/elements/list_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/data/page_data_choosers.h"
#include "app/pages/dialogs/page_input_box.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "model/fields/field_lists.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"

namespace {

// The layout number is appended to form a bitmap name, so layout 2 asks for
// "pagePolivalentDataTemplate2". ReadList and AddPanel both build it this way for the panel list.
constexpr char kImagenLayout[] = "pagePolivalentDataTemplate";
// Prefix of the row ids. A field row ends in its field number ("boxElement12") and a group header
// in -1000 minus its group ("boxElement-1002" for group 2), which lets MoveField and PanelChanged
// find a field's row by id.
constexpr char kFila[] = "boxElement";

// Null elements are ignored, so callers can pass the result of a failed lookup straight in.
void MuestraPageDataSelector(TPDAUIEngineElement* e, bool v) {
    if (e) e->visible = v ? 1 : 0;
}

// Null for a null element as well as for one that is not a box, so a single check after the call
// covers both.
TPDAUIEngineElementBox* Caja(TPDAUIEngineElement* e) {
    return dynamic_cast<TPDAUIEngineElementBox*>(e);
}

// The offer of the direct form: the moving-map fields, grouped.
void OfertaMapa(TCampos& c) {
    c.Set_Campos_Disponibles_MovingMap(3);
}

// Gives -1 for an empty offer. Load adds one to size the group flags, so -1 becomes no flags and a
// highest group of 4 becomes five flags, 0 to 4.
int GrupoMaximo(const TCampos& c) {
    int g = -1;
    for (int i = 0; i < c.Count(); ++i)
        g = std::max(g, c.Dato(i).grupo);
    return g;
}

} // namespace

// A negative panel becomes 0. This keeps editedPanel at 0 or more in the direct form, which is how
// Setting tells the two forms apart.
TPagePolivalentDataSelector::TPagePolivalentDataSelector(TSarvikApp& app, int firstPanel)
    : TPDAUIEngineElementPage(kPagina), app(app), editedPanel(firstPanel < 0 ? 0 : firstPanel), direct(true) {}

// The -1 in editedPanel marks the caller form. The setting is held as a bare pointer and written
// in Save, so it must outlive the page.
TPagePolivalentDataSelector::TPagePolivalentDataSelector(TSarvikApp& app, TProveedorCampos provider,
                                                         TstringConfig* setting)
    : TPDAUIEngineElementPage(kPagina), app(app), editedPanel(-1), direct(false), provider(std::move(provider)),
      setting(setting) {}

TPagePolivalentDataSelector::~TPagePolivalentDataSelector() = default;

// A caller form made with a null setting falls back to the data-page list setting, so both
// ReadList and Save then work on that one.
TstringConfig& TPagePolivalentDataSelector::Setting() const {
    return editedPanel >= 0 || !setting ? AjusteListaPaginasDatos() : *setting;
}

int TPagePolivalentDataSelector::Selected() const {
    return cbbPanels ? cbbPanels->GetSelectedIndex() : -1;
}

// The layout is not stored on its own: it is read back from the panel's prefix by way of a
// temporary item. An index out of range gives layout 1, and an empty prefix is passed on as an
// item without one.
int TPagePolivalentDataSelector::LayoutOf(int panel) const {
    if (panel < 0 || panel >= int(panelPrefixes.size())) return 1;
    TItemPaginaDatos item;
    item.prefijo = panelPrefixes[size_t(panel)];
    item.conPrefijo = !item.prefijo.empty();
    return item.Layout();
}

bool TPagePolivalentDataSelector::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                       TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                       TFicheroZVK* stream) {
    // Loading from a node or stream goes wholly to the base class. The lookups and the list
    // reading below run just for the plain load by page name.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPagina);
    cbbPanels = dynamic_cast<TPDAUIEngineElementComboBox*>(FindElementById("cbbPanels", true));
    boxType = FindElementById("boxType", true);
    boxElements = Caja(FindElementById("boxElements", true));
    boxElementTemplate = FindElementById("boxElementTemplate", true);
    boxContainer = Caja(FindElementById("boxContainer", true));
    btnAddPage = FindElementById("btnAddPage", true);
    btnRemovePage = FindElementById("btnRemovePage", true);
    bottomBar = dynamic_cast<TUserControlBottomBar*>(FindElementById("usercontrolBottomBar", true));
    // Tools are added in the order they should stand in the bar. Without a bar the button pointers
    // stay null, which the code that uses them has to allow for.
    if (bottomBar) {
        bottomBar->AddTool("", "cancel", "commonCancel");
        btnOk = bottomBar->AddTool("", "ok", "commonOKgreen");
        btnScrollUp = bottomBar->AddTool("", "scrollUp", "commonScrollUp");
        btnScrollDown = bottomBar->AddTool("", "scrollDown", "commonScrollDown");
    }
    if (cbbPanels) cbbPanels->mode = TPDAUIEngineElementComboBox::kModeWindow;
    // The template stays hidden and serves as the source of clones; AddRow turns each clone
    // visible.
    MuestraPageDataSelector(boxElementTemplate, false);
    MuestraPageDataSelector(boxType, true);
    // This has to come before the panel is selected, because PanelChanged reads panelFields and
    // panelPrefixes, which are filled here.
    ReadList();
    TCampos oferta;
    OfertaMapa(oferta);
    // One flag per group, all collapsed at first. The flags live on the page and not in the rows,
    // so they survive the row rebuild in PanelChanged.
    groups.assign(size_t(GrupoMaximo(oferta) + 1), false);
    if (cbbPanels && cbbPanels->list->items.Count() > 0) {
        const int n = cbbPanels->list->items.Count();
        // A starting panel beyond the end, or the -1 of the caller form, selects panel 0. With 3
        // panels a request for 5 shows the first.
        cbbPanels->SetSelectedIndex(editedPanel >= 0 && editedPanel < n ? editedPanel : 0);
        PanelChanged();
    }
    // The caller form hides the panel list, so its user stays on the panel selected above.
    MuestraPageDataSelector(cbbPanels, direct);
    return loaded;
}

// Splits the setting at ';' and fills three lists that share one index: the combo box items,
// panelFields and panelPrefixes. Code that adds or removes a panel must change all three at the
// same position, or titles and fields no longer belong together.
void TPagePolivalentDataSelector::ReadList() {
    const std::vector<std::string> items = PartesListaDatos(Setting().c_str(), ';');
    std::vector<std::string> leidos = items;
    // An empty caller setting still gets one blank panel, since otherwise there would be no panel
    // for AddField to work on. The direct form is left with no panels in that case.
    if (!direct && leidos.empty()) leidos.push_back("");
    panelFields.clear();
    panelPrefixes.clear();
    laterItems.clear();
    if (cbbPanels) cbbPanels->list->items.Vacia();
    for (size_t i = 0; i < leidos.size(); ++i) {
        // With 12 stored items, 0 to 9 become panels and items 10 and 11 go to laterItems as raw
        // text, without being parsed, so that ListText can write them back exactly.
        if (i >= size_t(kPanelesEditables)) {
            laterItems.push_back(leidos[i]);
            continue;
        }
        const TItemPaginaDatos item = LeeItemPaginaDatos(leidos[i]);
        DString titulo(item.Titulo().c_str());
        // A title that starts with '{' is treated as a text key and translated for display. The
        // stored prefix is untouched, so the key and not its translation is saved.
        if (engine && titulo.c_str()[0] == '{') engine->TranslateTextInPlace(titulo, 0);
        if (cbbPanels) {
            DString imagen(kImagenLayout);
            imagen << item.Layout();
            TDibIG* bmp = ResourceContext() ? ResourceContext()->GetBitmap(imagen.c_str()) : nullptr;
            cbbPanels->list->items.Inserta(new TPDAUIEngineElementListBox::TListBoxItem(titulo.c_str(), bmp, nullptr),
                                           -1);
        }
        panelFields.push_back(item.TextoCampos());
        // An item without a prefix is stored as an empty string, which LayoutOf in turn reads as
        // "no prefix".
        panelPrefixes.push_back(item.conPrefijo ? item.prefijo : std::string());
    }
}

std::vector<TPDAUIEngineElementBox*> TPagePolivalentDataSelector::Rows() const {
    std::vector<TPDAUIEngineElementBox*> filas;
    if (!boxElements) return filas;
    for (int i = 0; i < boxElements->GetChildCount(); ++i)
        if (auto* b = Caja(boxElements->ChildAt(i))) filas.push_back(b);
    return filas;
}

// Clones the hidden template, names the clone after the field and appends it to the list. Null
// comes back when the template or the list box is absent; the loops in PanelChanged stop at that
// point, as later rows would fail the same way.
TPDAUIEngineElementBox* TPagePolivalentDataSelector::AddRow(int field, const char* label, const char* command) {
    auto* fila = boxElementTemplate ? Caja(boxElementTemplate->Clone()) : nullptr;
    if (!fila || !boxElements) return nullptr;
    fila->visible = 1;
    DString id(kFila);
    id << field;
    fila->id = id;
    boxElements->AddChild(fila);
    if (TPDAUIEngineElement* chk = fila->FindElementById("chkElement", false)) {
        chk->label = label;
        chk->onCommand = command;
        // The tag is how the field number travels back: OnCommand takes it from the sender when
        // the box is ticked or unticked.
        chk->tagValue = field;
    }
    return fila;
}

// Rebuilds all rows from panelFields, first the chosen fields in their stored order, then the
// offered ones. The rows hold no state of their own worth keeping, so the edit methods change the
// text and call this to show the result.
void TPagePolivalentDataSelector::PanelChanged() {
    const int s = Selected();
    if (s < 0 || s >= int(panelFields.size())) return;
    // The leading ':' stands for an empty prefix, so a bare field list can go through the same
    // item parser that ReadList uses.
    const TItemPaginaDatos lista = LeeItemPaginaDatos(":" + panelFields[size_t(s)]);
    const std::vector<int> campos = lista.Campos();
    const int layout = LayoutOf(s);
    int recordado = 0;
    // Climbs from the focused element to the row that is a direct child of the list and remembers
    // its tag. This must happen before the rows are removed below, because afterwards the focused
    // element can no longer lead to its row.
    for (TPDAUIEngineElement* f = focused; f; f = f->parent) {
        if (f->parent == boxElements) {
            if (auto* b = Caja(f))
                if (TPDAUIEngineElement* chk = b->FindElementById("chkElement", false)) recordado = chk->tagValue;
            break;
        }
    }
    if (boxElements) boxElements->RemoveAllChildren();
    const int principal = CampoPrincipalDeLayout(layout);
    for (size_t i = 0; i < campos.size(); ++i) {
        const int f = campos[i];
        // Field 0 gets no row but still takes up its index, so the important mark and the arrow
        // states below count it as a position.
        if (f == 0) continue;
        DString nombre;
        Nombre_Campo(TEnumCampo(f), nombre);
        TPDAUIEngineElementBox* fila = AddRow(f, nombre.c_str(), "fieldUnchecked");
        if (!fila) break;
        if (auto* chk = dynamic_cast<TPDAUIEngineElementCheckBox*>(fila->FindElementById("chkElement", false)))
            chk->checked = 1;
        TPDAUIEngineElement* arriba = fila->FindElementById("boxMoveUp", false);
        TPDAUIEngineElement* abajo = fila->FindElementById("boxMoveDown", false);
        // Both arrows carry the field number for MoveField and are kept out of focus travel.
        // Layout 1 hides them.
        for (TPDAUIEngineElement* m : {arriba, abajo}) {
            if (!m) continue;
            m->tagValue = f;
            m->isFocusable = 0;
            if (layout == 1) m->visible = 0;
        }
        // The ends of the list cannot move further out: with three fields, index 0 has its up
        // arrow disabled and index 2 its down arrow.
        if (arriba) arriba->enabled = i > 0 ? 1 : 0;
        if (abajo) abajo->enabled = i + 1 < campos.size() ? 1 : 0;
        MuestraPageDataSelector(fila->FindElementById("imgImportant", false), int(i) == principal);
    }
    fieldCount = int(campos.size());
    TCampos oferta;
    if (direct)
        OfertaMapa(oferta);
    else if (provider)
        provider(oferta);
    int ultimoGrupo = -1;
    for (int i = 0; i < oferta.Count(); ++i) {
        const TDatosCampo& d = oferta.Dato(i);
        const int f = int(d.campo);
        // Fields already chosen are skipped before the header test below, so a group whose fields
        // are all in use shows no header.
        if (std::find(campos.begin(), campos.end(), f) != campos.end()) continue;
        const int g = direct ? d.grupo : -1;
        // A header is added when the group number changes, which relies on the offer keeping each
        // group together. Groups 0, 0, 1, 1 give two headers, while 0, 1, 0 would give group 0 a
        // second one.
        if (direct && g != ultimoGrupo && g >= 0) {
            ultimoGrupo = g;
            DString desc;
            TDatosCampo::GetDescripcionGrupo(g, desc);
            // The negative number keeps the header's id apart from those of field rows, which use
            // the field number itself.
            TPDAUIEngineElementBox* cab = AddRow(-1000 - g, desc.c_str(), "groupChecked");
            if (cab) {
                const bool abierto = size_t(g) < groups.size() && groups[size_t(g)];
                if (auto* chk = dynamic_cast<TPDAUIEngineElementCheckBox*>(cab->FindElementById("chkElement", false))) {
                    // Replaces the negative number AddRow put in the tag, because "groupChecked"
                    // uses the tag as an index into the group flags.
                    chk->tagValue = g;
                    TDibIG* icono = app.GetElementTypeIcon(abierto ? kIconoAbierto : kIconoCerrado);
                    // One icon is set for all four states, so the header shows open or closed
                    // whatever the check, focus or hover state of its box.
                    chk->imageBitmap = chk->checkBitmap = chk->focusBitmap = chk->hoverBitmap = icono;
                }
                MuestraPageDataSelector(cab->FindElementById("boxMoveUp", false), false);
                MuestraPageDataSelector(cab->FindElementById("boxMoveDown", false), false);
                MuestraPageDataSelector(cab->FindElementById("imgImportant", false), false);
            }
        }
        // In the direct form a field appears only under an open group, and a field with a negative
        // group is left out. The caller form has no groups and lists its whole offer.
        if (direct && !(g >= 0 && size_t(g) < groups.size() && groups[size_t(g)])) continue;
        DString nombre;
        Nombre_Campo(TEnumCampo(f), nombre);
        TPDAUIEngineElementBox* fila = AddRow(f, nombre.c_str(), "fieldChecked");
        if (!fila) break;
        if (direct) {
            fila->margin.leftPixels += kSangria;
            fila->margin.leftWritten += kSangria;
        }
        MuestraPageDataSelector(fila->FindElementById("boxMoveUp", false), false);
        MuestraPageDataSelector(fila->FindElementById("boxMoveDown", false), false);
        MuestraPageDataSelector(fila->FindElementById("imgImportant", false), false);
    }
    // The layout comes before the focus is restored, since EnsureVisible needs the new rows in
    // their places.
    Relayout();
    if (recordado != 0) {
        DString id(kFila);
        id << recordado;
        // The lookup is by field number, so focus follows a field that has just changed from
        // offered to chosen or back. If its row is gone, for instance inside a collapsed group,
        // focus is left alone.
        if (auto* fila = boxElements ? Caja(boxElements->FindElementById(id.c_str(), false)) : nullptr) {
            if (TPDAUIEngineElement* chk = fila->FindElementById("chkElement", false)) {
                SetFocus(chk, true);
                chk->EnsureVisible(0, 0);
            }
        }
    }
    if (btnAddPage) btnAddPage->enabled = 1;
    // Panel 0 can't be removed, and at least two panels must remain: with three panels, 1 and 2
    // are removable; with two, none is.
    if (btnRemovePage) btnRemovePage->enabled = s >= 1 && panelFields.size() >= 3 ? 1 : 0;
    RequestRepaint();
}

// Appends the field to the selected panel unless the layout is full. With a limit of 3, "12,15"
// plus 20 becomes "12,15,20", and a fourth field brings up the message instead.
void TPagePolivalentDataSelector::AddField(int field) {
    const int s = Selected();
    if (s < 0 || s >= int(panelFields.size())) return;
    modified = true;
    const int limite = CamposDeLayout(LayoutOf(s));
    std::string& lista = panelFields[size_t(s)];
    // The marker for an empty list is dropped first, otherwise it would be counted as a field and
    // stay in front of the new one.
    if (lista == kListaPaginasVacia) lista.clear();
    const int actuales = int(PartesListaDatos(lista, ',').size());
    if (actuales < limite) {
        if (!lista.empty()) lista += ",";
        lista += std::to_string(field);
    } else {
        DString aviso = engine ? engine->TranslateText(DString("{R160}")) : DString("{R160}");
        const char digito = char('0' + (limite % 10));
        // The '3' in the text gives way to the layout's limit, so a limit of 4 puts a '4' there. A
        // single digit is made, which suits limits up to 9.
        aviso.Sustituye('3', digito, 0);
        app.ShowMessageBox(aviso.c_str(), "", CAJA_EMPUJADA, 0, nullptr);
    }
    // This also runs after a refusal, so that the box the user ticked goes back to what
    // panelFields says.
    PanelChanged();
}

void TPagePolivalentDataSelector::RemoveField(int field) {
    const int s = Selected();
    if (s < 0 || s >= int(panelFields.size())) return;
    modified = true;
    // Commas are put around the list so that whole numbers match: removing 2 from ",12,2,7,"
    // leaves ",12,7," and does not touch the 12.
    std::string lista = "," + panelFields[size_t(s)] + ",";
    const std::string buscado = "," + std::to_string(field) + ",";
    // The search resumes at the same position because the comma left there may open the next
    // match. In ",2,2," this finds the second 2 as well.
    for (size_t p = lista.find(buscado); p != std::string::npos; p = lista.find(buscado, p))
        lista.replace(p, buscado.size(), ",");
    // The added commas come off again at both ends. Removing the last field leaves an empty
    // string.
    while (!lista.empty() && lista.front() == ',')
        lista.erase(0, 1);
    while (!lista.empty() && lista.back() == ',')
        lista.pop_back();
    panelFields[size_t(s)] = lista;
    PanelChanged();
}

// The sender is an arrow of a row or, by way of OnKeyDown, the focused check box; both carry the
// field number in their tag.
void TPagePolivalentDataSelector::MoveField(TPDAUIEngineElement* sender, bool up) {
    const int s = Selected();
    if (!sender || s < 0 || s >= int(panelFields.size())) return;
    modified = true;
    const int f = sender->tagValue;
    if (f > 0) {
        DString id(kFila);
        id << f;
        auto* fila = boxElements ? Caja(boxElements->FindElementById(id.c_str(), false)) : nullptr;
        auto* chk =
            fila ? dynamic_cast<TPDAUIEngineElementCheckBox*>(fila->FindElementById("chkElement", false)) : nullptr;
        // A row that is not checked has no place in the order, so the keys leave the list instead:
        // up goes to the panel list and down to the OK button.
        if (!chk || !chk->checked) {
            SetFocus(up ? static_cast<TPDAUIEngineElement*>(cbbPanels) : btnOk, true);
            return;
        }
        // Focus goes to the row's check box before the rebuild, so that PanelChanged remembers
        // this field and focuses it again at its new position.
        SetFocus(chk, true);
        std::vector<std::string> entradas = PartesListaDatos(panelFields[size_t(s)], ',');
        int pos = -1;
        for (int i = 0; i < int(entradas.size()); ++i)
            if (EnteroInicial(entradas[size_t(i)]) == f) pos = i;
        // In "12,15,20", moving 15 up swaps positions 1 and 0 and gives "15,12,20". Moving 12 up
        // would need position -1, so the list stays as it is.
        const int otro = up ? pos - 1 : pos + 1;
        if (pos >= 0 && otro >= 0 && otro < int(entradas.size())) {
            std::swap(entradas[size_t(pos)], entradas[size_t(otro)]);
            std::string t;
            for (size_t i = 0; i < entradas.size(); ++i)
                t += (i ? "," : "") + entradas[i];
            panelFields[size_t(s)] = t;
            PanelChanged();
        }
    }
    if (engine) engine->PlaySound("soundClick", 1, 1);
}

// Takes the name from pendingName, where "addPageEnd" left it. A name that is blank after trimming
// adds no panel.
void TPagePolivalentDataSelector::AddPanel(int layout) {
    modified = true;
    std::string nombre = pendingName;
    const size_t a = nombre.find_first_not_of(" \t");
    const size_t b = nombre.find_last_not_of(" \t");
    nombre = a == std::string::npos ? std::string() : nombre.substr(a, b - a + 1);
    if (nombre.empty()) return;
    // These characters separate the parts of the stored list, so inside a name they would split it
    // when read back. They become spaces, and "A:B" is stored as "A B".
    for (char& c : nombre)
        if (c == ':' || c == ';' || c == ',' || c == '=' || c == '_') c = ' ';
    // Name and layout are joined with '_', the form LayoutOf reads: "Town" with layout 3 becomes
    // "Town_3". The name has lost its own underscores above, so the one here is the sole
    // separator.
    panelPrefixes.push_back(nombre + "_" + std::to_string(layout));
    panelFields.push_back(std::to_string(kCampoPaginaNueva));
    if (cbbPanels) {
        DString imagen(kImagenLayout);
        imagen << layout;
        TDibIG* bmp = ResourceContext() ? ResourceContext()->GetBitmap(imagen.c_str()) : nullptr;
        cbbPanels->list->items.Inserta(new TPDAUIEngineElementListBox::TListBoxItem(nombre.c_str(), bmp, nullptr), -1);
        // The new panel was added at the end, so the last index selects it and PanelChanged then
        // shows its fields.
        cbbPanels->SetSelectedIndex(cbbPanels->list->items.Count() - 1);
    }
    PanelChanged();
}

// Joins the panels with ';'. The direct form writes prefix and fields, as in "Town_3:12,15", and
// the caller form writes the fields alone. A caller list with one panel that holds just the
// new-page field counts as empty, and an empty result is replaced by the empty-list marker.
std::string TPagePolivalentDataSelector::ListText() const {
    std::string t;
    for (size_t i = 0; i < panelFields.size(); ++i) {
        if (i > 0) t += ";";
        if (direct) {
            t += panelPrefixes[i] + ":" + panelFields[i];
        } else if (!(panelFields.size() == 1 && panelFields[i] == std::to_string(kCampoPaginaNueva))) {
            t += panelFields[i];
        }
    }
    for (const std::string& resto : laterItems)
        t += (t.empty() ? "" : ";") + resto;
    return t.empty() ? std::string(kListaPaginasVacia) : t;
}

// The setting is written before the broadcast so that those who react to it read the new list.
// Closing with 1 comes last.
void TPagePolivalentDataSelector::Save() {
    Setting() = ListText().c_str();
    app.BroadcastDataModified(nullptr, 0);
    Close(1);
}

// Two layout passes are needed: the first decides whether the scroll bar shows, the scroll buttons
// follow it, and the second places everything with the buttons shown or hidden.
void TPagePolivalentDataSelector::Relayout() {
    TPDAUIEngineElementPage::Relayout();
    const bool barra = boxContainer && boxContainer->scrollBar && boxContainer->scrollBar->visible;
    MuestraPageDataSelector(btnScrollUp, barra);
    MuestraPageDataSelector(btnScrollDown, barra);
    TPDAUIEngineElementPage::Relayout();
}

void TPagePolivalentDataSelector::Paint(IDC& dc, int x, int y) {
    // The buttons are brought up to date at each paint, which also covers scrolling that did not
    // come from a command.
    if (boxContainer) UpdateScrollButtons(btnScrollUp, btnScrollDown, boxContainer->scrollBar);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

void TPagePolivalentDataSelector::OnKeyDown(int key, bool& handled, bool& suppressed) {
    // Left and right move the focused check box's field up and down in the order. With focus
    // elsewhere the keys keep their base behaviour.
    if ((key == kTeclaIzquierda || key == kTeclaDerecha) && dynamic_cast<TPDAUIEngineElementCheckBox*>(focused)) {
        TPDAUIEngineCommand c(focused, key == kTeclaIzquierda ? "moveUp" : "moveDown");
        OnCommand(c);
        handled = true;
        return;
    }
    TPDAUIEngineElementPage::OnKeyDown(key, handled, suppressed);
}

// Adding a panel runs through several commands: "addPage" asks for the name, "addPageEnd" keeps it
// and opens the layout chooser, and "addPageSelectTemplateEnd" calls AddPanel. Each dialog answers
// with the next name, so renaming one of them breaks the chain.
void TPagePolivalentDataSelector::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load" || n == "pageSizeChanged") {
        Relayout();
    } else if (n == "showHideall" || n == "panelChanged") {
        PanelChanged();
    } else if (n == "groupChecked") {
        const int g = command.sender ? command.sender->tagValue : -1;
        if (g >= 0 && size_t(g) < groups.size()) groups[size_t(g)] = !groups[size_t(g)];
        PanelChanged();
    } else if (n == "fieldChecked") {
        if (command.sender && command.sender->tagValue > 0) AddField(command.sender->tagValue);
    } else if (n == "fieldUnchecked") {
        if (command.sender && command.sender->tagValue > 0) RemoveField(command.sender->tagValue);
    } else if (n == "moveUp" || n == "moveDown") {
        MoveField(command.sender, n == "moveUp");
    } else if (n == "addPage") {
        DString prompt = engine ? engine->TranslateText(DString("{R227}:")) : DString("{R227}:");
        TPDAUIEngineCommand reply(this, "addPageEnd");
        app.MuestraPagina(CreaPagina(app, "TPageInputBox",
                                     {std::string(prompt.c_str()), std::string(), std::string(), std::string()}),
                          &reply, nullptr, false, false);
    } else if (n == "addPageEnd") {
        auto* caja = dynamic_cast<TPageInputBox*>(command.sender);
        // A cancelled name dialog ends the chain here, before the layout chooser opens.
        if (!command.result || !caja) return;
        pendingName = caja->resultText.c_str();
        TPDAUIEngineCommand reply(this, "addPageSelectTemplateEnd");
        app.MuestraPagina(new TPagePolivalentDataSelectorTemplate(app, 0), &reply, nullptr, false, false);
    } else if (n == "addPageSelectTemplateEnd") {
        auto* elegido = dynamic_cast<TPagePolivalentDataSelectorTemplate*>(command.sender);
        if (command.result && elegido) AddPanel(elegido->chosen);
    } else if (n == "removePage") {
        DString texto = engine ? engine->TranslateText(DString("{H247}")) : DString("{H247}");
        TPDAUIEngineCommand reply(this, "removePageEnd");
        app.MuestraPagina(CreaPagina(app, "TPageMessageBox", ArgsCajaMensaje(3, texto.c_str())), &reply, nullptr, false,
                          false);
    } else if (n == "removePageEnd") {
        const int s = Selected();
        // Panel 0 is refused here too, not just by the disabled button, as is a selection that no
        // longer fits the list.
        if (!command.result || s < 1 || s >= int(panelFields.size())) return;
        modified = true;
        panelFields.erase(panelFields.begin() + s);
        panelPrefixes.erase(panelPrefixes.begin() + s);
        if (cbbPanels) {
            cbbPanels->list->items.Elimina(s);
            // The panel that moves into the gap is selected, or the new last one. Removing index 3
            // of four selects 2, and removing index 1 keeps 1.
            cbbPanels->SetSelectedIndex(std::min(s, cbbPanels->list->items.Count() - 1));
        }
        PanelChanged();
    } else if (n == "ok") {
        Save();
    } else if (n == "cancel") {
        // Without changes the page closes at once. Otherwise the user is asked first, and closing
        // waits for "showCancelAdviceEnd".
        if (!modified) {
            Close(0);
            return;
        }
        TPDAUIEngineCommand c(nullptr, "showCancelAdvice");
        OnCommand(c);
    } else if (n == "showCancelAdvice") {
        DString texto = engine ? engine->TranslateText(DString("{E318}")) : DString("{E318}");
        app.ShowMessageBox(texto.c_str(), "", CAJA_EMPUJADA_SI_NO, 0, nullptr, "showCancelAdviceEnd");
    } else if (n == "showCancelAdviceEnd") {
        // The yes can arrive as the command's result or in the sender's "button" attribute. With
        // neither, the page stays open and keeps its edits.
        if (command.result == RESPUESTA_SI || (command.sender && command.sender->GetAttribute("button") == "6"))
            Close(0);
    } else if (EsComandaScroll(n)) {
        if (boxContainer && boxContainer->scrollBar) boxContainer->scrollBar->OnCommand(command);
    } else {
        // Tells the sender that this page did not take the command.
        command.handled = 0;
    }
}
