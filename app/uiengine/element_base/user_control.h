// TPDAUIEngineElementUserControl: a box whose content comes from a page file of its own, named after its
// type: a reusable piece of a page (a bottom bar, a battery gauge, a speed display) written once in the
// skin as "TYPE.qpage" (compiled) or "TYPE.xml", and placed in pages with a node "usercontrol" whose
// attribute "type" names it. The application derives a class for each type, made by its factory hook from
// the typeName "usercontrol/TYPE"; this base only loads the content, once.
//
// The content comes from the page that grafted the file into the control's node (marked
// "usercontrolexpanded"), from the control's record in a compiled page, or from its own file when it is
// loaded without content. Owned by its parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/box.h"
#include "base/dstring.h"

class TPDAUIEngineElementUserControl : public TPDAUIEngineElementBox {
public:
    TPDAUIEngineElementUserControl();

    // The box's load, then expanded from the stream (or the node's "usercontrolexpanded"); without content
    // the control reads its compiled file (landscape variant first), else its description, whose root takes
    // the control's id (the type name when it has none) and class and is restyled. Either way the element
    // part is loaded again from the file (a new unique number). A control with neither file shows and logs
    // "Error loading FILE: REASON" ("Open userControl") and stays empty; its page goes on. A damaged
    // compiled file is logged and the description serves instead; while skins compile, compiled files are
    // not consulted.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // The box's copy (children cloned), then expanded, so a copy does not read its file again.
    void CopyFrom(const TPDAUIEngineElement& other) override;
    // The box record and children, then expanded (bool).
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;
    // Loads the whole user-control record (expanded flag included) of the compiled page "name" of the skin;
    // nothing when there is none. False when none was read.
    virtual bool LoadCompiled(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
                              const char* name);

    // The typeName after its first "/" (the whole typeName without one).
    DString TypeName() const;

    uint8_t expanded = 0; // the content has been loaded

private:
    // Reads the control's own compiled file or description; false when neither could be read (why in error).
    bool LoadOwnFile(DString& fileName, DString& error);

    // Set while the control's own compiled file is read: it ends after the children, without the flag.
    bool readingOwnFile = false;
};
