// TPDAUIEngineElementIFrame (tag "iframe"): a box that hosts one whole page as its child, so that a page
// embeds another (the root page hosts the map page and the data tree page this way). innerPageName names
// the page the application creates once the hosting page has loaded; the application shows it with
// TPDAUIEngine::ShowPage and the frame as container. A page hosted here lives until it closes (removed at
// the frame's next paint), until another page is added, or until the frame is destroyed.
// Owned by its parent box; the hosted page is owned by the frame's child list. UI thread only.
#pragma once

#include "app/uiengine/element_base/box.h"
#include "base/dstring.h"

class TPDAUIEngineElementPage;

class TPDAUIEngineElementIFrame : public TPDAUIEngineElementBox {
public:
    TPDAUIEngineElementIFrame();
    ~TPDAUIEngineElementIFrame() override;

    // The box's paint, then a hosted page that asked to close is removed and a repaint requested.
    void Paint(IDC& dc, int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;
    // The hosted page (and any other child) leaves first; a page added becomes the inner page.
    void AddChild(TPDAUIEngineElement* child, const TPDAUIEngineXml* node = nullptr) override;
    // The box's insert; a page inserted becomes the inner page, the children already there stay.
    void InsertChild(TPDAUIEngineElement* child, int index, const TPDAUIEngineXml* node = nullptr) override;
    // The inner page leaves: its close command (when named) reaches the frame's OnCommand, and so the
    // frame's parents, with the page as sender and its result in the handled flag; then it is detached and
    // deleted and the frame's page forgets every element reference it held. Another child leaves as from a
    // box. A child that is not the frame's is ignored.
    void RemoveChild(TPDAUIEngineElement* child) override;
    // Removes every child, the inner page included.
    virtual void RemoveInnerPages();

    TPDAUIEngineElementPage* InnerPage() const { return innerPage; }

    DString innerPageName;

private:
    TPDAUIEngineElementPage* innerPage = nullptr; // one of the children; not a separate owner
};
