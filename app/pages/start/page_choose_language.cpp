// The language chooser page (see page_choose_language.h).
#include "app/pages/start/page_choose_language.h"

#include "app/application/sarvik_app.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/list_box.h"
#include "app/uiengine/core/engine.h"

// Fills a list with the engine's languages and turns the chosen row into a language switch. Load
// builds the bottom bar and the rows, Relayout and Paint keep the scroll tools in step with the
// list's scroll bar, and OnCommand answers the taps and tools. A row's position is its language
// index, so selectedIndex goes to ChangeLanguage as it is. The page closes with 1 after a switch
// and with 0 after "cancel".
TPageChooseLanguage::TPageChooseLanguage(TSarvikApp& app) : TPDAUIEngineElementPage(""), app(app) {}

int TPageChooseLanguage::LanguageCount() {
    return app.engineInterface.GetIdioma_Count();
}

DString TPageChooseLanguage::LanguageName(int index) {
    return DString(app.engineInterface.GetIdioma_Name(index));
}

void TPageChooseLanguage::ChangeLanguage(int index) {
    app.engineInterface.CambiaIdioma(index);
}

bool TPageChooseLanguage::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                               TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // With a node or a stream the base class does the whole load, and the lookups, tools and rows
    // below are not made.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPagina);
    boxBody = FindElementById("boxBody", true);
    lstItems = dynamic_cast<TPDAUIEngineElementListBox*>(FindElementById("lstItems", true));
    bottomBar = dynamic_cast<TUserControlBottomBar*>(FindElementById("usercontrolBottomBar", true));
    if (bottomBar) {
        btnBack = bottomBar->AddTool("", "cancel", "commonGoBack");
        btnSpacer = bottomBar->AddTool("", "", "");
        if (btnSpacer) btnSpacer->enabled = 0;
        btnOk = bottomBar->AddTool("", "ok", "commonOKgreen");
        btnScrollUp = bottomBar->AddTool("", "scrollUp", "commonScrollUp");
        btnScrollDown = bottomBar->AddTool("", "scrollDown", "commonScrollDown");
    }
    selectedLanguage = -1;
    const int n = LanguageCount();
    // Without an engine -1 matches no row, so nothing is preselected.
    const int actual = engine ? engine->skin.idLang : -1;
    for (int i = 0; i < n && lstItems; ++i) {
        const DString nombre = LanguageName(i);
        // The flag is taken by language index, so the strip's cells must stand in the order of the
        // languages.
        TDibIG* bandera =
            engine ? engine->resources.GetBitmapCell(kTiraBanderas, i, kLadoBandera, kLadoBandera) : nullptr;
        auto* item = new TPDAUIEngineElementListBox::TListBoxItem(nombre.c_str(), bandera, nullptr);
        // A nameless language still gets a row: if name 2 is empty, row 3 must remain language 3.
        item->showContent = !nombre.IsEmpty();
        if (i == actual) {
            lstItems->selectedIndex = i;
            selectedLanguage = i;
            item->checked = true;
        }
        lstItems->items.Inserta(item, -1);
    }
    if (btnOk) btnOk->visible = 0;
    if (lstItems && lstItems->selectedIndex >= 0) lstItems->EnsureItemVisible(lstItems->selectedIndex);
    if (CDString(closeCommand.name.c_str()).StartsWith(kRetornoPasos) && btnBack) btnBack->visible = 0;
    // The spacer shows only while an existing back tool is hidden, so the bar keeps an entry in
    // that place.
    if (btnSpacer) btnSpacer->visible = btnBack && !btnBack->visible ? 1 : 0;
    return loaded;
}

void TPageChooseLanguage::Relayout() {
    // The first pass settles whether the list needs its scroll bar; the second lays the page out
    // again with the scroll tools shown or hidden to match.
    TPDAUIEngineElementPage::Relayout();
    const bool barra = lstItems && lstItems->scrollBar.visible;
    if (btnScrollUp) btnScrollUp->visible = barra ? 1 : 0;
    if (btnScrollDown) btnScrollDown->visible = barra ? 1 : 0;
    TPDAUIEngineElementPage::Relayout();
}

void TPageChooseLanguage::Paint(IDC& dc, int x, int y) {
    if (lstItems) UpdateScrollButtons(btnScrollUp, btnScrollDown, &lstItems->scrollBar);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

void TPageChooseLanguage::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Relayout();
        if (lstItems && lstItems->selectedIndex >= 0) lstItems->EnsureItemVisible(lstItems->selectedIndex);
        RequestRepaint();
    } else if (n == "listBoxElementSelectedIndexChanged") {
        if (!lstItems) return;
        for (int i = 0; i < lstItems->items.Count(); ++i)
            lstItems->items[i]->checked = i == lstItems->selectedIndex;
        RequestRepaint();
    } else if (n == "ok" || n == "oksingleclick") {
        // Without a valid selection the page stays open and the language is unchanged.
        if (!lstItems || lstItems->selectedIndex < 0 || lstItems->selectedIndex >= lstItems->items.Count()) return;
        // The switch comes before Close, so it is done when the close command is handled.
        ChangeLanguage(lstItems->selectedIndex);
        Close(1);
    } else if (n == "cancel") {
        Close(0);
    } else if (n == "pageSizeChanged") {
        Relayout();
    } else if (CDString(n.c_str()).StartsWith("scroll")) {
        if (lstItems) lstItems->scrollBar.OnCommand(command);
    } else {
        command.handled = 0;
    }
}
