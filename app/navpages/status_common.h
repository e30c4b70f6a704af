// What the status, satellites, recording-control and trip pages share: reading a global data field, the GPS
// state and recording state texts, the battery field's meaning, and small element setters (images, button
// backgrounds, clamped progress values). UI thread only.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "model/interfaces/system_numbers.h"

class TPDAUIEngine;
class TPDAUIEngineCommand;
class TPDAUIEngineElement;
class TPDAUIEngineElementPage;
class TPDAUIEngineScrollBarBase;
class TSarvikApp;
class TValCampo;

namespace status_pages {

// "Modo_Intervalo_Grabacion" with this value does not record.
constexpr int kModoSinGrabacion = 3;

// The field's value through the application (the engine's global fields); false when it has none.
bool LeeCampo(TSarvikApp& app, int field, TValCampo& value);

// The battery as field 98 gives it: the number is the percentage, negated on external power (0 % there
// gives -1); an unreadable battery gives the text "--" and the number 0.
struct TBateria {
    bool legible = false; // a level was read
    bool externa = false; // on external power (charging)
    int nivel = 0;        // 0 to 100, or 255 for "no reading" as some sources send it
};
TBateria LeeBateria(TSarvikApp& app);

// The whole part of v inside [lo, hi]; NaN gives lo.
int Recorta(double v, int lo, int hi);

// The text id of a GPS state (0 to 6); null for any other value.
const char* IdEstadoGPS(int state);
// The translated text of a GPS state; false (text untouched) outside 0 to 6.
bool TextoEstadoGPS(TPDAUIEngine* engine, int state, DString& text);

// What the pages show for a recording state ("GravarTrack_MovingMap": 0 stopped, -1 paused, 1 recording).
struct TVistaGrabacion {
    const char* estado; // status text id
    const char* pausa;  // the pause button's text id
    const char* color;  // "Green" or "Yellow": the pause button's backgrounds
    const char* icono;  // the status row's icon
};
// Null for a value other than 0, -1 and 1.
const TVistaGrabacion* VistaGrabacion(int state);

// The track log commands "trackRecord", "trackPause" and "trackStop" (record and stop only when the log is
// not already in that state); false, with nothing run, for any other name.
bool EjecutaComandoGrabacion(TSarvikApp& app, const DString& name);

// The track log's row of a page: its box, the record, pause and stop buttons and the status text.
struct TFilaGrabacion {
    TPDAUIEngineElement* box;
    TPDAUIEngineElement* record;
    TPDAUIEngineElement* pause;
    TPDAUIEngineElement* stop;
    TPDAUIEngineElement* status;
};
// Hides the row with "UIPageStatusHideTrackLogButtons" and answers false. Otherwise shows it: the stop button
// enabled unless the log is stopped, the recording state's status text, pause text and pause backgrounds, the
// record and pause buttons enabled unless the recording mode records nothing; vista (when given) gets the
// state's view (null for an unknown state).
bool RefrescaFilaGrabacion(TSarvikApp& app, TPDAUIEngine* engine, const TFilaGrabacion& row,
                           const TVistaGrabacion** vista = nullptr);

// The element's image from its page's (or the engine's) skin resources; an empty name clears it.
void PonImagen(TPDAUIEngineElement* element, const char* name);
// The button's backgrounds of "commonButton" + colour: normal, focused and hovered, pressed, disabled.
void PonFondosBoton(TPDAUIEngineElement* element, const char* colour);
// The progress bar's value (nothing for another element).
void PonValorBarra(TPDAUIEngineElement* element, int value);
int ValorBarra(TPDAUIEngineElement* element);
void Muestra(TPDAUIEngineElement* element, bool visible);
void PonTexto(TPDAUIEngineElement* element, const DString& text);
// The text with its language identifiers replaced (as it stands without an engine).
DString Traduce(TPDAUIEngine* engine, const char* text);
// n followed by the suffix (" %", "%").
DString ConSufijo(int n, const char* suffix);

// The scroll bar of a scrolling box; null for anything else.
TPDAUIEngineScrollBarBase* BarraDe(TPDAUIEngineElement* box);
// Hands a "scroll..." command to the box's scroll bar.
void PasaABarra(TPDAUIEngineElement* box, TPDAUIEngineCommand& command);
// Lays the page out, shows the scroll buttons exactly when the box's bar is shown, lays it out again.
void ReglaConBarra(TPDAUIEngineElementPage& page, TPDAUIEngineElement* box, TPDAUIEngineElement* up,
                   TPDAUIEngineElement* down);
// Brings the scroll buttons up to date with the box's bar before a paint.
void BotonesScroll(TPDAUIEngineElementPage& page, TPDAUIEngineElement* box, TPDAUIEngineElement* up,
                   TPDAUIEngineElement* down);
// Closes every page above the root page.
void CierraHastaRaiz(TPDAUIEngine* engine);
// A "scroll..." command of the bottom bar.
bool EsComandoScroll(const DString& name);

} // namespace status_pages
