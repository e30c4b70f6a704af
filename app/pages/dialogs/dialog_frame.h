// The common frame of the dialog pages: their bottom-bar tools, the hand-over of "scroll..." commands to the
// scrolling container's bar, the three relayout rules with scroll buttons, translated texts, and the
// answers the pages give the engine (a table that tests replace). Used by every page of this folder, most
// through their base's tables (dialog_page.h); UI thread only.
#pragma once

#include "base/dstring.h"

class TDatos_Orvandal;
class TFuncEvent;
class TPDAUIEngineCommand;
class TPDAUIEngineElement;
class TPDAUIEngineElementPage;
class TPDAUIEngineScrollBarBase;
class TSarvikApp;

// Adds one tool to the page's bottom bar (a plain box of the skin until the bar control lands, which then
// takes the same call): a button whose id and command are command, showing the skin image of that name when
// the skin has one, else the translated label. Null without a bar (the page file lacks it).
TPDAUIEngineElement* AnyadeHerramienta(TPDAUIEngineElementPage& page, TPDAUIEngineElement* bar, const char* label,
                                       const char* command, const char* image);
// Shows or hides an element that may be missing.
void Muestra(TPDAUIEngineElement* element, bool show);
// The text with its language identifiers translated by the page's engine (as given without one).
DString Traduce(TPDAUIEngineElementPage& page, const char* text);
// The vertical scroll bar of a scrolling box, or null.
TPDAUIEngineScrollBarBase* BarraDe(TPDAUIEngineElement* box);
// Hands a "scroll..." command on unchanged to the box's scroll bar (nothing without one).
void PasaABarra(TPDAUIEngineElement* box, TPDAUIEngineCommand& command);
// Whether a command name begins with "scroll".
bool EsComandaScroll(const DString& name);
// The tail every dialog page's command handler ends with: "scroll..." commands go to the box's scroll bar,
// "pageSizeChanged" lays the page out again (through its own Relayout), anything else is left unhandled
// (handled = 0) for the engine to pass on.
void OnCommandDialogo(TPDAUIEngineElementPage& page, TPDAUIEngineElement* scrollBox, TPDAUIEngineCommand& command);
// The container rule: lay out, show the scroll buttons only while the container's bar is visible, lay out
// again.
void ReglaContenedor(TPDAUIEngineElementPage& page, TPDAUIEngineElement* box, TPDAUIEngineElement* up,
                     TPDAUIEngineElement* down);
// The popup rule: lay out, fit the popup height (85% of the screen at most), show the scroll buttons only
// when the content did not fit, lay out again.
void ReglaPopup(TPDAUIEngineElementPage& page, TPDAUIEngineElement* up, TPDAUIEngineElement* down);
// The plain popup rule: fit the popup height, then lay out.
void ReglaPopupSimple(TPDAUIEngineElementPage& page);
// Before painting: the up and down buttons enabled by the container bar's position.
void EstadoBotonesScroll(TPDAUIEngineElementPage& page, TPDAUIEngineElement* box, TPDAUIEngineElement* up,
                         TPDAUIEngineElement* down);

// What the dialog pages ask of the engine. The default table answers through the application's engine
// interface; tests set their own (null restores the default).
struct TServiciosDialogos {
    void (*endMessageBox)(TSarvikApp& app, int button) = nullptr;
    void (*endInputText)(TSarvikApp& app, int accepted, const char* text, TFuncEvent* next) = nullptr;
    // The engine's data set, or null while there is none.
    TDatos_Orvandal* (*datos)(TSarvikApp& app) = nullptr;
};
void SetServiciosDialogos(const TServiciosDialogos* servicios);
const TServiciosDialogos& ServiciosDialogos();
