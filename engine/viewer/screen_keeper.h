// What the device viewer's screen policy drives: the display's keep-on and inactivity timeouts. The engine
// interface hands the viewer the process's backlight keeper; without one the policy only keeps its pace.
#pragma once

class TGuardaPantalla {
public:
    virtual ~TGuardaPantalla() = default;
    // true: the display stays on (activity noted); false: released.
    virtual void KeepOn(bool on) = 0;
    // The inactivity rule: screen timeout (s), stay on while plugged in, backlight timeout (s).
    virtual void Update(int pantalla_s, bool enchufado, int luz_s) = 0;
    // Whether the display is on; forzado asks the display itself.
    virtual bool DisplayOn(bool forzado) = 0;
};
