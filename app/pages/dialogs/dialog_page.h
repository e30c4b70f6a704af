// TPaginaDialogo: the base of the dialog pages. It holds what every such page used to write out for itself:
// a bind table (each element id of the page file into the member that keeps it), a tool table (each command
// of the bottom bar with its label and icon, into the member that keeps the tool) and the scroll pair (the
// up and down tools that follow a scrolling box's bar). The frame's free functions (dialog_frame.h) do the
// work. Made and owned like any page; UI thread only.
#pragma once

#include <initializer_list>

#include "app/uiengine/element_base/page.h"

class TPaginaDialogo : public TPDAUIEngineElementPage {
public:
    using TPDAUIEngineElementPage::TPDAUIEngineElementPage;

    // With a scroll pair: the up and down tools enabled by the box bar's position, then the page.
    void Paint(IDC& dc, int x, int y) override;
    // With a scroll pair: its rule (dialog_frame.h); without one, the page's own layout.
    void Relayout() override;

    // How a scroll pair's tools show after a layout: while the box's bar shows (a page with a scrolling
    // container, ReglaContenedor), or while the popup does not fit its content (ReglaPopup).
    enum class TReglaScroll { Contenedor, Popup };

protected:
    // A row of a bind table: the element of that id into the member, typed as the member is (an element of
    // another type binds null, as a missing one does).
    class TEnlace {
    public:
        template <class T>
        TEnlace(const char* id, T*& member)
            : id(id), member(&member),
              asigna([](void* m, TPDAUIEngineElement* e) { *static_cast<T**>(m) = dynamic_cast<T*>(e); }) {}

        const char* id;
        void* member;
        void (*asigna)(void* member, TPDAUIEngineElement* element);
    };
    // A row of a tool table: the tool added to the bar (AnyadeHerramienta) into the member (none: null).
    struct THerramienta {
        TPDAUIEngineElement** member;
        const char* label;
        const char* command;
        const char* image;
    };

    // Binds every row, in order, to the element of its id in the loaded page (a missing one is reported).
    void Enlaza(std::initializer_list<TEnlace> tabla);
    // Adds the tools to the bar in order (each member null without a bar).
    void AnyadeHerramientas(std::initializer_list<THerramienta> tabla, TPDAUIEngineElement* bar);
    // The scroll pair, given as the page's members (read at each paint and layout, so a reload that binds
    // them again needs no new call).
    void BotonesScroll(TPDAUIEngineElement* const& box, TPDAUIEngineElement* const& up,
                       TPDAUIEngineElement* const& down, TReglaScroll rule = TReglaScroll::Contenedor);

private:
    TPDAUIEngineElement* const* scrollBox = nullptr;
    TPDAUIEngineElement* const* scrollUp = nullptr;
    TPDAUIEngineElement* const* scrollDown = nullptr;
    TReglaScroll scrollRule = TReglaScroll::Contenedor;
};
