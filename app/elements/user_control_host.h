// TUserControlHost: what the program's user controls and map gadgets ask of the application object (the
// engine's field values, numbered commands, the map scale, the tools of a data object and the viewer's
// selection and badges). The application object (app/application, TSarvikApp) derives from it and answers
// with the engine; tests answer with set values. Every answer below "when nothing else answers" is what the
// base gives. UI thread only.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "graphics/screen_types.h"

class TElementoGPS;
class TValCampo;
class TVectorComandas;

class TUserControlHost {
public:
    virtual ~TUserControlHost() = default;

    // The value of a global data field (the engine interface's Retorna_Val_Campo_Global); false when the
    // engine gives none (the record then keeps its defaults: number 0, empty text).
    virtual bool ReadGlobalField(int field, TValCampo& value) = 0;
    // The same with the two format flags; without an override the flags are not told apart.
    virtual bool ReadGlobalFieldFormatted(int field, TValCampo& value, bool first, bool second);
    // Runs a numbered command of the command executor; false when it did not run.
    virtual bool RunCommandNumber(int command) = 0;
    // The map scale between two screen points (DatosEscala): p2 moved horizontally to span the returned
    // distance, its text in the user's units. False (nothing to draw) when it cannot be told.
    virtual bool ScaleData(const TPointIG& p1, TPointIG& p2, DString& text);
    // The tools of a data object and, when it has none, the map context menu for it; false when nothing was
    // added to the list.
    virtual bool GetElementTools(TVectorComandas& list, TElementoGPS* object, uint32_t flags);
    virtual bool GetMapContextMenu(TVectorComandas& list, uint32_t flags, TElementoGPS* object);
    // Selects the object in the map viewer (nothing without a viewer).
    virtual void SelectObject(TElementoGPS* object);
    // The count shown on a command's badge for an object; 0 draws none.
    virtual int BadgeNumber(TElementoGPS* object, int command);
};
