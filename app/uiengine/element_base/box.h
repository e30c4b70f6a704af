// TPDAUIEngineElementBox: the element that holds other elements. Pages, user controls and every container
// widget derive from it. A box owns its children in order, loads them from a description through the
// element factory, finds elements in its subtree, paints them, routes the pointer to them and lays them out
// in one of seventeen layouts; a VerticalScroll box also owns its scroll bar. With an onCommand it behaves
// as a button (Enter, Space and the pointer raise it).
//
// Files: box.cpp (children, attributes, loading, copies, searches), box_input.cpp (painting, hit tests,
// pointer and keys), box_layout.cpp (common frame, vertical and horizontal families, measuring),
// box_layout_grid.cpp (flow, absolute, stack, scroll, table, card and auto layouts).
// Owned by its parent box (a page by whoever showed it); UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/element.h"
#include "base/vectors.h"

class TPDAUIEngineScrollBarBase;

// The "layout" words in code order; the codes are stored in compiled pages.
enum BoxLayout : int32_t {
    kLayoutVertical = 0,
    kLayoutVerticalInverted = 1,
    kLayoutHorizontal = 2,
    kLayoutHorizontalInverted = 3,
    kLayoutHorizontalAutoLeftToRight = 4,
    kLayoutFlow = 5,
    kLayoutAbsolute = 6,
    kLayoutStack = 7,
    kLayoutStackInverted = 8,
    kLayoutVerticalScroll = 9,
    kLayoutTable = 10,
    kLayoutCardVertical = 11,
    kLayoutCardHorizontal = 12,
    kLayoutAuto = 13,
    kLayoutHorizontalSpaced = 14,
    kLayoutVerticalSpaced = 15,
    kLayoutHorizontalInvertedSpaced = 16,
    kLayoutCount = 17,
};

// The child that absorbs missing (overflow) or spare (underflow) room.
enum BoxOverflow : int32_t {
    kOverflowNone = 0,
    kOverflowFlexLastChild = 1,
    kOverflowFlexFirstChild = 2,
    kOverflowFlexSecondChild = 3, // overflow only
};

class TPDAUIEngineElementBox : public TPDAUIEngineElement {
public:
    TPDAUIEngineElementBox();
    ~TPDAUIEngineElementBox() override;

    // The element's load, then the children of the node in document order (tags the factory does not know
    // are skipped), then, for VerticalScroll, the scroll bar with every box attribute whose name contains
    // "scroll" in any case. A box built by code gets a touch-mode bar.
    // From a compiled page's stream the children come from the box record instead (LoadRecord).
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // The box record (layout values, boxScale, the child count, the scroll bar's settings for
    // VerticalScroll) and every child's record in list order. A VerticalInverted box is stored as Vertical
    // with its children in their reversed order, as they lie in the list.
    bool SaveRecord(TFicheroZVK& file) override;
    // Reads the box record and makes each child through the element factory from its marker and typeName.
    // False, with the reason in a record reader, for a cut record, a child count larger than the bytes
    // left, boxes nested deeper than the reader allows or a typeName the factory cannot make (records carry
    // no length, so nothing after it can be read).
    bool LoadRecord(TFicheroZVK& file) override;
    int GetPreferredHeight(int availableWidth) override;
    int GetPreferredWidth(int availableHeight) override;
    // Stores the bounds, then lays the children out.
    void SetBounds(int x, int y, int w, int h) override;
    void Paint(IDC& dc, int x, int y) override;
    TPDAUIEngineElement* HitTest(int x, int y) override;
    TPDAUIEngineElement* FindByNumber(int32_t number) override;
    TPDAUIEngineElement* FindByClass(const char* classText) override;
    TPDAUIEngineElement* FindByTag(const char* tag) override;
    void CollectDescendants(VectorP<TPDAUIEngineElement>& out, bool onlyActive) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    TRectIG GetScreenRect() override;
    TRectIG GetPaintRect() override;
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    int OnMouseMove(int x, int y, int button, int d, int e) override;
    int OnMouseWheel(int x, int y, int amount) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnKeyUp(int key, bool& handled, bool& suppressed) override;
    void Detach() override;
    // The element's copy, the layout values and boxScale, and clones of the other box's children.
    void CopyFrom(const TPDAUIEngineElement& other) override;
    void TranslateLabel() override;
    // The box's font, then every child's.
    void GetFont() override;
    void ClearSizeCache() override;
    int64_t MemoryUsed() const override;
    bool IsScrolling() override;

    // Appends the child (VerticalInverted puts it first) and loads it into this box with the node.
    virtual void AddChild(TPDAUIEngineElement* child, const TPDAUIEngineXml* node = nullptr);
    // Inserts at index (-1 appends) and loads it when the box has an engine.
    virtual void InsertChild(TPDAUIEngineElement* child, int index, const TPDAUIEngineXml* node = nullptr);
    // Detaches and deletes a child of this box; others are ignored.
    virtual void RemoveChild(TPDAUIEngineElement* child);
    // This box or the first element of its subtree with that id. Not found with report set: the failure is
    // logged with the page's name and the engine is asked to stop in order; null either way.
    virtual TPDAUIEngineElement* FindElementById(const char* elementId, bool report);
    virtual TPDAUIEngineElement* FindElementByName(const char* elementName);
    void RemoveAllChildren();
    int CountVisibleChildren() const;
    int IndexOfChild(const TPDAUIEngineElement* child) const { return children.Busca(child); }
    int VisibleIndexOfChild(const TPDAUIEngineElement* child) const;
    int GetChildCount() const { return children.Count(); }
    TPDAUIEngineElement* ChildAt(int index) const { return children[index]; }
    // Places the children in a W x H box (the layout step of SetBounds).
    void Layout(int W, int H);

    int32_t layout = kLayoutVertical;
    int32_t layoutColumns = 4;
    int32_t layoutRows = 4;
    int32_t layoutCardIndex = 0;
    int32_t layoutTableSkipCells = 0;
    uint8_t layoutTableOnCellOverflowYResizeCell = 0;
    VectorP<TPDAUIEngineElement> children{10, 10, true};
    TPDAUIEngineScrollBarBase* scrollBar = nullptr; // VerticalScroll only; owned
    uint8_t scrollBarOverlay = 0;                   // the bar lies over the children instead of narrowing them
    float boxScale = 0.0f;                          // skin scale for the children; 0.0 for none
    uint8_t drawInInvertOrder = 0;
    uint8_t ownBackgroundHidden = 0;
    int32_t overflowY = kOverflowNone;
    int32_t overflowX = kOverflowNone;
    int32_t underflowY = kOverflowNone;
    int32_t underflowX = kOverflowNone;
    uint8_t commandOnMouseDown = 0; // onCommand is raised on the press instead of the release

private:
    void CreateScrollBar(const TPDAUIEngineXml* node);
    void LayoutVertical(int W, int H);
    void LayoutHorizontal(int W, int H);
    void LayoutFlow(int W, int H);
    void LayoutAbsolute();
    void LayoutStack(int W, int H);
    void LayoutVerticalScroll(int W, int H);
    void LayoutTable(int W, int H);
    void LayoutCardVertical(int W, int H);
    void LayoutCardHorizontal(int W, int H);
    void LayoutAuto(int W, int H);
    int MeasureHeight(int width);
    int MeasureWidth(int height);
    int BorderWidth() const;
    // The visible child at the card index, none without one.
    TPDAUIEngineElement* CurrentCard() const;
};

// Replaces the skin scale by a box's scale for the life of the holder (nothing for 0.0, or while skins
// compile) and restores it.
class TBoxScaleScope {
public:
    TBoxScaleScope(const TPDAUIEngineElementBox& box);
    ~TBoxScaleScope();
    TBoxScaleScope(const TBoxScaleScope&) = delete;
    TBoxScaleScope& operator=(const TBoxScaleScope&) = delete;

private:
    float saved = 0.0f;
    bool replaced = false;
};
