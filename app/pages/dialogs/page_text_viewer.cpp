// The text viewer page (see page_text_viewer.h).
#include "app/pages/dialogs/page_text_viewer.h"

#include "app/application/sarvik_app.h"
#include "app/pages/dialogs/dialog_frame.h"

namespace {

// Shows a text given by the opener in a page that can be scrolled and has a single way out,
// "cancel". Load puts the text into one of two elements, picked by signpost, and hides the other.
// Wheel movements and the remaining commands are handed on with boxContainer, the part that
// scrolls.
constexpr char kPaginaPageTextViewer[] = "pageTextViewer";

} // namespace

TPageTextViewer::TPageTextViewer(TSarvikApp& app, const DString& title, const DString& text, bool signpost)
    : TPaginaDialogo(kPaginaPageTextViewer), app(app), title(title), text(text), signpost(signpost) {
    BotonesScroll(boxContainer, btnScrollUp, btnScrollDown);
}

TPageTextViewer::~TPageTextViewer() = default;

bool TPageTextViewer::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                           const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageTextViewer);
    Enlaza({
        {"boxContainer", boxContainer},
        {"lblTitle", lblTitle},
        {"lblText", lblText},
        {"usercontrolSignpost", usercontrolSignpost},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {nullptr, "{B1}", "cancel", "commonGoBack"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    // An empty title keeps the one from the page's own definition.
    if (lblTitle && !title.IsEmpty()) lblTitle->label = title;
    TPDAUIEngineElement* destino = signpost ? usercontrolSignpost : lblText;
    // The element not in use is hidden, so the text never shares the page with the other one.
    Muestra(signpost ? lblText : usercontrolSignpost, false);
    if (destino) {
        destino->label = text;
        destino->visible = 1;
    }
    return loaded;
}

int TPageTextViewer::OnMouseWheel(int x, int y, int amount) {
    // The wheel scrolls the text wherever the pointer is on the page, not only over the container.
    if (boxContainer) return boxContainer->OnMouseWheel(x, y, amount);
    return TPDAUIEngineElementPage::OnMouseWheel(x, y, amount);
}

void TPageTextViewer::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    // Taken here and left as handled, so it does not reach the shared dialog handling below.
    if (n == "load") return;
    if (n == "cancel") {
        Close(0);
        return;
    }
    OnCommandDialogo(*this, boxContainer, command);
}
