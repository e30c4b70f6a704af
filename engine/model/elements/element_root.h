// The root of the shown element trees: the element where the requests that climb a tree (late deletion,
// data-modified notices, the proximity centre and the current bearing) end. The map viewer is that root;
// it lies above this subsystem, so it registers what it answers with SetVisorRaiz when it starts
// (engine/viewer fills it). Until then the root answers that there is no viewer: nothing is parked for
// late deletion, no notice is posted, and there is no centre and no bearing.
#pragma once

#include "model/elements/element.h"

// What the viewer answers for the elements below the root. Called on the thread that makes the request;
// the viewer moves notices to the user-interface thread itself.
class TVisorRaiz {
public:
    virtual ~TVisorRaiz() = default;
    // Takes the element out of the tree and parks it for deletion about 30 s later; false when it is
    // not parked (the caller then still owns it).
    virtual bool GarbageDelete(TElementoGPS* elemento) = 0;
    // An element of the tree dies: the viewer forgets it.
    virtual void Destroying(TElementoGPS* elemento) = 0;
    // Data changed: the application's handler runs on the user-interface thread.
    virtual void Post_DatosModificados(TElementoGPS* elemento, EFlgaDatosModificados tipo) = 0;
    // The current position and course; false without one.
    virtual bool GetCoordProximityCenter(TPuntoCoord& centro) = 0;
    virtual bool GetCurrentBearing(float& rumbo) = 0;
};

// Registers the viewer's answers (not owned; null: none, the built-in answers).
void SetVisorRaiz(TVisorRaiz* visor);
TVisorRaiz* GetVisorRaiz();

// The root element of a tree: no parent, type OBJ_VISOR; answers through the registered viewer. Owned by
// whoever builds the tree (the engine facade); its requests may come from any thread.
class TElementoRaiz : public TElementoGPS {
public:
    TElementoRaiz();

    bool GarbageDelete(TElementoGPS* elemento) override;
    void Destroying(TElementoGPS* elemento) override;
    void Post_DatosModificados(TElementoGPS* elemento, EFlgaDatosModificados tipo) override;
    bool GetCoordProximityCenter(TPuntoCoord& centro) override;
    bool GetCurrentBearing(float& rumbo) override;
};
