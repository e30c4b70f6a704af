// The dialog pages' base (see dialog_page.h).
#include "app/pages/dialogs/dialog_page.h"

#include "app/pages/dialogs/dialog_frame.h"

// Gives the dialog pages their shared binding, tool bar and scroll tool handling. BotonesScroll
// keeps the addresses of the page's member pointers, not their values, and Paint and Relayout read
// through them on each pass, so elements bound later are picked up. Without that call both fall
// back to the plain page.
void TPaginaDialogo::Paint(IDC& dc, int x, int y) {
    if (scrollBox) EstadoBotonesScroll(*this, *scrollBox, *scrollUp, *scrollDown);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

void TPaginaDialogo::Relayout() {
    if (!scrollBox)
        TPDAUIEngineElementPage::Relayout();
    else if (scrollRule == TReglaScroll::Popup)
        ReglaPopup(*this, *scrollUp, *scrollDown);
    else
        ReglaContenedor(*this, *scrollBox, *scrollUp, *scrollDown);
}

void TPaginaDialogo::Enlaza(std::initializer_list<TEnlace> tabla) {
    for (const TEnlace& fila : tabla)
        fila.asigna(fila.member, FindElementById(fila.id, true));
}

void TPaginaDialogo::AnyadeHerramientas(std::initializer_list<THerramienta> tabla, TPDAUIEngineElement* bar) {
    for (const THerramienta& fila : tabla) {
        TPDAUIEngineElement* tool = AnyadeHerramienta(*this, bar, fila.label, fila.command, fila.image);
        if (fila.member) *fila.member = tool;
    }
}

// Pass real members of exactly this pointer type: a pointer to a derived type would convert into a
// temporary and leave a dangling address.
void TPaginaDialogo::BotonesScroll(TPDAUIEngineElement* const& box, TPDAUIEngineElement* const& up,
                                   TPDAUIEngineElement* const& down, TReglaScroll rule) {
    scrollBox = &box;
    scrollUp = &up;
    scrollDown = &down;
    scrollRule = rule;
}
