// The choice pages (see page_choice.h).
#include "app/pages/dialogs/page_choice.h"

#include <cstdlib>

#include "app/application/sarvik_app.h"
#include "app/elements/button.h"
#include "app/elements/combo_box.h"
#include "app/elements/label.h"
#include "app/elements/list_box.h"
#include "app/elements/radio_button.h"
#include "app/elements/value_combo.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/dialogs/page_notices.h"
#include "app/uiengine/core/engine.h"

namespace {

// Runs two choice pages, a radio question and the full-screen list of a combo. Load binds the
// elements of the page file, adds the bottom tools and fills in the choices; after that OnCommand
// drives everything by command name. The question reports through endAskRadio with the
// continuation it holds, while the list writes into the combo it borrows and clears the combo's
// listWindowOpen before closing. A Load that is given a node or a stream goes straight to the
// engine's page and skips all this setup.
constexpr char kPaginaOpciones[] = "pageInputOptionsBox";
constexpr char kPaginaCombo[] = "pageInputComboBox";
// What a list raises for a tap on an item's image instead of its command.
constexpr char kImagenElegida[] = "listBoxElementImageSelected";
// The requested size of a large question: no limit, the screen less the page's margins.
constexpr int kSinLimite = 9999;

// Accepts null, since a bind leaves null for an element the page file lacks. The new text may need
// another size, hence the relayout.
void PonTexto(TPDAUIEngineElement* e, const DString& text) {
    if (!e) return;
    e->label = text;
    e->RequestRelayout();
}

// The first label or button under e that is "for" the element of that id and shows a text.
DString TextoPara(TPDAUIEngineElement* e, const DString& id) {
    if (!e) return DString();
    DString para, texto;
    if (auto* label = dynamic_cast<TPDAUIEngineElementLabel*>(e)) {
        para = label->forId;
        texto = label->label;
    } else if (auto* button = dynamic_cast<TPDAUIEngineElementButton*>(e)) {
        para = button->forId;
        texto = button->label;
    }
    // An empty "for" matches nothing, and a match without text does not end the search: it goes on
    // depth first through the children, then the siblings.
    if (!para.IsEmpty() && para == id && !texto.IsEmpty()) return texto;
    if (auto* box = dynamic_cast<TPDAUIEngineElementBox*>(e))
        for (int i = 0; i < box->GetChildCount(); ++i) {
            DString t = TextoPara(box->ChildAt(i), id);
            if (!t.IsEmpty()) return t;
        }
    return DString();
}

// The combo's own list painting, for the window list of a combo that draws its items.
int PintaEntradaCombo(void* context, IDC& dc, const TRectIG& rect, int, int index, bool selected, bool, bool, bool,
                      TFontIG*) {
    // The context is the page itself, stored as hookContext at the end of Load.
    auto* page = static_cast<TPageInputComboBox*>(context);
    auto* gadget = dynamic_cast<TGadgetElementoGPSAutoPintable*>(page->combo);
    return gadget ? gadget->PaintItem(dc, rect, index, selected, false) : 0;
}

} // namespace

// ---- Options question

TPageInputOptionsBox::TPageInputOptionsBox(TSarvikApp& app, const DString& title, const DString& message,
                                           std::vector<std::string> options, int selected, bool large, bool noIcon,
                                           const TFuncEvent* next)
    : TPaginaDialogo(kPaginaOpciones), app(app), title(title), message(message), options(std::move(options)),
      selected(selected), large(large), noIcon(noIcon) {
    // The three members are still null here; the base keeps their addresses and Load fills them
    // in.
    BotonesScroll(boxBody, btnScrollUp, btnScrollDown, TReglaScroll::Popup);
    if (next) continuation.Copia(next);
}

TPageInputOptionsBox::~TPageInputOptionsBox() = default;

// Both limits are inclusive: a message of length 50 with 4 options stays narrow, while length 51
// or a fifth option makes it large.
bool TPageInputOptionsBox::EsGrande(const DString& message, int options) {
    return size_t(message.strlen()) > kMaxMensajeEstrecho || options > kMaxOpcionesEstrecho;
}

bool TPageInputOptionsBox::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaOpciones);
    Enlaza({
        {"imgIcon", imgIcon},
        {"lblTitle", lblTitle},
        {"lblMessage", lblMessage},
        {"boxOptions", boxOptions},
        {"rbtTemplate", rbtTemplate},
        {"boxBody", boxBody},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {nullptr, "{B1}", "cancel", "commonCancel"},
            {&btnOk, "{B0}", "ok", "commonOKgreen"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    // The template serves just as the source of the clones below, so it stays hidden and each
    // clone is made visible again.
    Muestra(rbtTemplate, false);
    PonTexto(lblTitle, title);
    PonTexto(lblMessage, message);
    if (message.IsEmpty()) Muestra(lblMessage, false);
    if (large) {
        SetAttributeInt("maximumWidth", kSinLimite);
        SetAttributeInt("maximumHeight", kSinLimite);
        SetAttributeInt("minimumWidth", 0);
        SetAttributeInt("minimumHeight", 0);
    }
    // OK stays disabled until an option is ticked, either by the initial selection below or by a
    // later "optionSelected".
    if (btnOk) btnOk->enabled = 0;
    auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(boxOptions);
    // Emptied first so that the position of a child is the index of its option, which is what
    // IndiceElegido returns.
    if (caja) caja->RemoveAllChildren();
    for (size_t i = 0; i < options.size() && caja && rbtTemplate; ++i) {
        TPDAUIEngineElement* rbt = rbtTemplate->Clone();
        if (!rbt) continue;
        // Without this the clones would share the template's id and a search by id could find the
        // wrong element.
        rbt->id = "";
        rbt->label = options[i].c_str();
        rbt->onCommand = "optionSelected";
        rbt->visible = 1;
        caja->AddChild(rbt);
        if (i == 0 && focusToFirstVisibleElementOnLoad) SetFocus(rbt, true);
        // A selected of -1, or one past the last option, matches no button and leaves OK disabled.
        if (int64_t(i) == selected) {
            if (auto* r = dynamic_cast<TPDAUIEngineElementRadioButton*>(rbt)) r->checked = 1;
            if (btnOk) btnOk->enabled = 1;
        }
    }
    if (noIcon) {
        Muestra(imgIcon, false);
        SetAttributeInt("paddingTop", kRellenoSinIcono);
        SetAttributeInt("paddingBottom", kRellenoSinIcono);
    }
    Relayout();
    return loaded;
}

int TPageInputOptionsBox::IndiceElegido() const {
    auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(boxOptions);
    int elegido = -1;
    for (int i = 0; caja && i < caja->GetChildCount(); ++i) {
        auto* r = dynamic_cast<TPDAUIEngineElementRadioButton*>(caja->ChildAt(i));
        // There is no early exit, so a later ticked button wins over an earlier one.
        if (r && r->checked) elegido = i;
    }
    return elegido;
}

void TPageInputOptionsBox::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "optionSelected") {
        if (btnOk) btnOk->enabled = 1;
        return;
    }
    if (n == "ok") {
        if (answered) return;
        // Set before calling out, so that a second "ok" or "cancel", even one raised from inside
        // endAskRadio, cannot answer the question twice.
        answered = true;
        const int indice = IndiceElegido();
        visible = 0;
        answer = 1;
        // Reported before Close because the continuation belongs to this page. The index may be -1
        // if no button is ticked.
        ServiciosAvisos().endAskRadio(app, 1, indice, &continuation);
        Close(1);
        return;
    }
    if (EsComandaScroll(n)) {
        PasaABarra(boxBody, command);
        return;
    }
    if (n == "cancel") {
        if (answered) return;
        answered = true;
        answer = 0;
        // The index 0 sent here is a filler: the 0 before it is what tells a cancel from a choice
        // of the first option.
        ServiciosAvisos().endAskRadio(app, 0, 0, &continuation);
        Close(0);
        return;
    }
    command.handled = 0;
}

// ---- Combo box list

TPageInputComboBox::TPageInputComboBox(TSarvikApp& app, const DString& title, TPDAUIEngineElementComboBox* combo)
    : TPaginaDialogo(kPaginaCombo), app(app), title(title), combo(combo) {}

TPageInputComboBox::~TPageInputComboBox() = default;

// False without a combo, so code behind a true result may use combo without testing it again.
bool TPageInputComboBox::Varias() const {
    return combo && combo->multipleChoice;
}

DString TPageInputComboBox::NombreDelCampo(const TPDAUIEngineElementComboBox& combo) {
    if (combo.id.IsEmpty()) return DString();
    // The row's title may sit in another box of the page than the combo: look from the top.
    TPDAUIEngineElement* raiz = combo.parent;
    // Stops at the topmost ancestor. A combo without a parent leaves raiz null, for which
    // TextoPara returns an empty text.
    while (raiz && raiz->parent)
        raiz = raiz->parent;
    return TextoPara(raiz, combo.id);
}

// Splits at commas and keeps the parts that are valid numbers. With count 5, "2,x,9,4" gives 2 and
// 4: "x" is no number and 9 is past the end. Repeated numbers are kept as they come.
std::vector<int> TPageInputComboBox::NumerosElegidos(const DString& choice, int count) {
    std::vector<int> numeros;
    const char* s = choice.c_str();
    while (s && *s) {
        const char* fin = s;
        while (*fin && *fin != ',')
            ++fin;
        const std::string parte(s, size_t(fin - s));
        char* resto = nullptr;
        const long n = parte.empty() ? 0 : std::strtol(parte.c_str(), &resto, 10);
        // Only whole numbers that name an item; a number too long for a long is none.
        if (!parte.empty() && resto && *resto == '\0' && n >= 1 && n <= count) numeros.push_back(int(n));
        // Steps over a comma, but stays on the terminator so that the loop ends.
        s = *fin ? fin + 1 : fin;
    }
    return numeros;
}

bool TPageInputComboBox::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                              const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    // A page already shown is being loaded again; it then closes further down instead of filling
    // its list.
    const bool rebuilt = shown != 0;
    const bool loaded = LoadPage(newEngine, newParent, kPaginaCombo);
    Enlaza({
        {"lblTitle", lblTitle},
        {"lstItems", lstItems},
        {"boxContainer", boxContainer},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {nullptr, "{B1}", "cancel", "commonGoBack"},
            {&btnOk, "{B0}", "ok", "commonOKgreen"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    // The list is titled with what it chooses: the field's name when the opener gave no title.
    const DString titulo = !title.IsEmpty() ? title : combo ? NombreDelCampo(*combo) : DString();
    if (!titulo.IsEmpty()) PonTexto(lblTitle, titulo);
    if (rebuilt) {
        // The combo's page lays itself out again for the new orientation; the list does not stay.
        closeCommand.name = "comboBoxOrientationChanged";
        closeCommand.sender = nullptr;
        if (combo) closeCommand.argument = combo->value;
        // The combo outlives this window, so its flag must be cleared on each way out or it would
        // still count its list as open.
        if (combo) combo->listWindowOpen = 0;
        Close(0);
        return loaded;
    }
    if (!lstItems) return loaded;
    lstItems->items.Vacia();
    lstItems->selectedIndex = -1;
    lstItems->EnsureItemVisible(-1);
    if (combo && combo->list) {
        // The items are copied, so ticks made here do not reach the combo's own list and a cancel
        // has nothing to undo.
        const TPDAUIEngineElementListBox& fuente = *combo->list;
        for (int i = 0; i < fuente.items.Count(); ++i)
            if (fuente.items[i])
                lstItems->items.Inserta(new TPDAUIEngineElementListBox::TListBoxItem(*fuente.items[i]));
        lstItems->showImage = fuente.showImage;
        lstItems->showLabel = fuente.showLabel;
        // The source width is unscaled: 100 at a skin scale of 1.5 becomes 150. Without an engine
        // the scale is 1.
        lstItems->minimumItemWidth = int32_t(float(fuente.minimumItemWidth) * (engine ? engine->skin.scale : 1.0f));
    }
    if (Varias()) {
        lstItems->showCheckBox = 1;
        for (int i = 0; i < lstItems->items.Count(); ++i)
            lstItems->items[i]->checked = false;
        // The choice text counts from 1 and the list from 0. NumerosElegidos has already dropped
        // numbers outside the list, so the index is valid.
        for (int n : NumerosElegidos(combo->choiceText, lstItems->items.Count()))
            lstItems->items[n - 1]->checked = true;
        lstItems->onSelectedCheckedUncheckedCommand = "checkuncheck";
        lstItems->onCommand = "check";
    } else {
        const int actual = combo ? combo->GetSelectedIndex() : -1;
        // An index that does not fit the copied list becomes -1, no selection. With a single
        // choice, picking an item closes the page, so OK is hidden.
        lstItems->selectedIndex = actual >= 0 && actual < lstItems->items.Count() ? actual : -1;
        Muestra(btnOk, false);
    }
    SetFocus(lstItems, true);
    // Calls the handler directly, so the OK button matches the selection just set before the page
    // is first used.
    TPDAUIEngineCommand refresca(this, "refreshbuttons");
    OnCommand(refresca);
    lstItems->EnsureItemVisible(lstItems->selectedIndex);
    if (dynamic_cast<TGadgetElementoGPSAutoPintable*>(combo)) {
        lstItems->labelHook = &PintaEntradaCombo;
        lstItems->hookContext = this;
    }
    return loaded;
}

void TPageInputComboBox::Detach() {
    // The copied items share the combo's images, which stay the combo's.
    if (lstItems) {
        // The images must be detached before Vacia, or emptying the list would take the combo's
        // images with it.
        for (int i = 0; i < lstItems->items.Count(); ++i)
            if (lstItems->items[i]) lstItems->items[i]->image = nullptr;
        lstItems->items.Vacia();
    }
    TPDAUIEngineElementPage::Detach();
}

// This page never calls BotonesScroll, because what scrolls is the list's own bar and not a box.
// It therefore applies the popup rule itself, and Paint below updates the two tools from that bar.
void TPageInputComboBox::Relayout() {
    ReglaPopup(*this, btnScrollUp, btnScrollDown);
}

void TPageInputComboBox::Paint(IDC& dc, int x, int y) {
    if (btnScrollUp && btnScrollUp->visible && lstItems)
        UpdateScrollButtons(btnScrollUp, btnScrollDown, &lstItems->scrollBar);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

void TPageInputComboBox::OnKeyDown(int key, bool& handled, bool& suppressed) {
    if ((key == '&' || key == '(') && lstItems) {
        lstItems->OnKeyDown(key, handled, suppressed);
        return;
    }
    TPDAUIEngineElementPage::OnKeyDown(key, handled, suppressed);
}

// The combo must have its new index before Close. Unlike a cancel, this leaves closeCommand as it
// was.
void TPageInputComboBox::EligeYCierra() {
    if (combo && lstItems) combo->SetSelectedIndex(lstItems->selectedIndex);
    if (combo) combo->listWindowOpen = 0;
    Close(1);
}

void TPageInputComboBox::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Relayout();
        return;
    }
    if (n == "refreshbuttons") {
        const bool elegido = lstItems && lstItems->SelectedItem() != nullptr;
        // With several choices OK is enabled even if nothing is ticked, so an empty choice can be
        // confirmed.
        if (btnOk) btnOk->enabled = Varias() || elegido ? 1 : 0;
        return;
    }
    if (n == "check" || n == "checkuncheck") {
        if (lstItems && lstItems->SelectedItem()) {
            auto* item = lstItems->SelectedItem();
            // "check" sets the tick and may be repeated without effect; "checkuncheck" flips it.
            item->checked = n == "check" ? true : !item->checked;
            lstItems->RequestRepaint();
        }
        return;
    }
    if (n == "ok" || n == "oksingleclick") {
        if (Varias()) {
            if (n == "oksingleclick") return;
            DString elegidos;
            for (int i = 0; lstItems && i < lstItems->items.Count(); ++i) {
                if (!lstItems->items[i]->checked) continue;
                // Builds the text that NumerosElegidos reads back: ticks on the first and third
                // items give "1,3", and no ticks give an empty text.
                if (!elegidos.IsEmpty()) elegidos << ",";
                elegidos << (i + 1);
            }
            if (combo) {
                combo->choiceText = elegidos;
                combo->listWindowOpen = 0;
            }
            Close(1);
            return;
        }
        EligeYCierra();
        return;
    }
    if (n == "cancel") {
        // The combo's page hears of the cancel instead of receiving the combo's command.
        closeCommand.name = "comboBoxCancelled";
        closeCommand.sender = nullptr;
        if (combo) combo->listWindowOpen = 0;
        Close(0);
        return;
    }
    if (n == "orvanEngine_datosModificados") return;
    if (n == "pageSizeChanged") {
        TPDAUIEngineElementPage::OnCommand(command);
        return;
    }
    if (EsComandaScroll(n)) {
        if (lstItems) lstItems->scrollBar.OnCommand(command);
        return;
    }
    // Only the list's own choice takes the selection into the combo (a tap on an item's image is a choice
    // too: the icon lists are mostly images); anything else travels on.
    if (lstItems && command.sender == lstItems && !Varias() && (n == lstItems->onCommand || n == kImagenElegida)) {
        EligeYCierra();
        return;
    }
    command.handled = 0;
}
