// TPageProperties3: the page that shows and edits the properties of one data object or one settings group.
// A thin frame: it loads "pageProperties3", makes the property grid for the object and the kind of request
// and hands it every command it does not handle itself; the grid ends the request and closes the page. A
// reload (a new screen orientation) keeps the grid's place. Made by the executor and the engine request
// bridge through the page makers; owned by the engine's page stack (or by ShowProperties when modal). UI
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/user_control.h"
#include "base/deferred_calls.h"
#include "base/dstring.h"
#include "model/fields/field_lists.h"

class TElementoGPS;
class TSarvikApp;

// The property grid's place: the object it shows now, the field record and the stack of visited records.
struct TLugarPropiedades {
    const void* currentObject = nullptr;
    TDatosCampo record;
    std::vector<TDatosCampo> stack;
};

// The property grid the page hosts. The grid's own page folder registers its maker
// (RegistraCreadorRejillaPropiedades); until then TRejillaPropiedadesProvisional stands in.
class TRejillaPropiedades : public TPDAUIEngineElementUserControl {
public:
    // Its place, to be saved across a reload, and given back after one.
    virtual TLugarPropiedades GetLugar() const = 0;
    virtual void SetLugar(const TLugarPropiedades& lugar) = 0;
    // The continuation the grid ends the request with (owned by the page).
    TFuncEvent* continuation = nullptr;
};
using TCreadorRejillaPropiedades = TRejillaPropiedades* (*)(TSarvikApp& app, TElementoGPS* object, int kind);
void RegistraCreadorRejillaPropiedades(TCreadorRejillaPropiedades creador);

// Stands in for the grid: it keeps its place, and ends the request on "ok" (1) and "cancel" (0).
class TRejillaPropiedadesProvisional : public TRejillaPropiedades {
public:
    TRejillaPropiedadesProvisional(TElementoGPS* object, int kind) : object(object), kind(kind) {}
    // A plain box: the stand-in has no fragment of its own.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override {
        return TPDAUIEngineElementBox::Load(engine, page, parent, node, stream);
    }
    void OnCommand(TPDAUIEngineCommand& command) override;
    TLugarPropiedades GetLugar() const override { return lugar; }
    void SetLugar(const TLugarPropiedades& l) override { lugar = l; }
    TElementoGPS* object;
    int kind;
    TLugarPropiedades lugar;
};

class TPageProperties3 : public TPDAUIEngineElementPage {
public:
    TPageProperties3(TSarvikApp& app, TElementoGPS* object, int kind);

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Unload() override;
    // The grid rebuilds its rows.
    void RefreshProperties();
    // The current-element line: the translated "Element:" and the name, shown only when the name is not
    // already the title (a settings group, an object named in the title bar).
    void ShowCurrentElement(const DString& name);
    TPageInstanceKey GetInstanceKey() override;

    TSarvikApp& app;
    TPDAUIEngineElement* lblTitle = nullptr;
    TPDAUIEngineElement* lblCurrentElement = nullptr;
    TPDAUIEngineElement* btnTitleOk = nullptr;
    TPDAUIEngineElement* sliderTabs = nullptr;
    TPDAUIEngineElement* boxTabButtons = nullptr;
    TRejillaPropiedades* grid = nullptr; // a child of the page
    TElementoGPS* object;                // not owned; may be null
    int32_t kind;
    TLugarPropiedades saved;
    DString requestText;
    bool restore = false;
    TFuncEvent continuation;
};
