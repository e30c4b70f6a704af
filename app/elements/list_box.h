// TPDAUIEngineElementListBox (tag "listbox"): the scrolling list of menus, search results and settings
// pages: one column, a grid (minimumItemWidth) or a horizontal strip (showHorizontal) of items, each with an
// optional check box, image, label, description, indentation, tree expander and more-items arrow. Pages
// fill its item vector, set and read selectedIndex directly and react to the commands it raises; the combo
// box embeds one as its drop-down.
//
// Files: list_box.cpp (items, attributes, copy, compiled record), list_box_layout.cpp (item height, grid
// columns, cells, scroll bar, EnsureItemVisible, painting), list_box_input.cpp (pointer and keys).
//
// The list owns its items and its embedded scroll bar; the bitmaps belong to the page's resource cache (an
// item's image to the item's owner). UI thread only.
#pragma once

#include <cstdint>

#include "app/elements/vscrollbar.h"
#include "app/uiengine/element_base/element.h"
#include "app/uiengine/text/font_descriptor.h"
#include "base/dstring.h"
#include "base/vectors.h"
#include "graphics/screen_types.h"

class IDC;
class TDibIG;

class TPDAUIEngineElementListBox : public TPDAUIEngineElement {
public:
    // One row of the list. Made by the owner on the heap and handed to the list's item vector, which
    // deletes it through the virtual destructor.
    class TListBoxItem {
    public:
        explicit TListBoxItem(int32_t itemId = 0) : id(itemId) {}
        TListBoxItem(const char* text, TDibIG* itemImage, void* data) : image(itemImage), label(text), userData(data) {}
        virtual ~TListBoxItem() = default;
        // Called just before the list draws the item's image; derived items fill their image here.
        virtual void Prepare(bool) {}

        int32_t id = 0;
        bool checked = false;
        TDibIG* image = nullptr; // not owned
        uint32_t reserved1 = 0;
        // Where the last paint drew the image: left and right on the screen, top and bottom relative to the
        // list's parent.
        TRectIG imageRect{0, 0, 0, 0};
        TRectIG itemRect{0, 0, 0, 0}; // the cell of the last paint, screen coordinates
        DString label;
        DString description;
        void* userData = nullptr;
        uint32_t reserved2 = uint32_t(-1);
        int32_t level = 0;   // indentation steps
        int32_t height = -1; // own height in pixels; -1: the list's item height
        bool enabled = true;
        bool visible = true;
        bool expanded = false;
        bool hasChildren = false;
        bool showCheckBox = false;
        bool showDescription = false;
        bool showMoreItems = false;
        bool showContent = true;
        int32_t alignment = 4; // 2: texts at the right; 4: as the list
    };

    // A paint hook: (context, dc, rect, phase, index, selected, hovered, disabled, show label, font). The label
    // and description hooks answer non-zero when they drew the text themselves.
    using TPaintHook = int (*)(void* context, IDC& dc, const TRectIG& rect, int phase, int index, bool selected,
                               bool hovered, bool disabled, bool showLabel, TFontIG* font);

    TPDAUIEngineElementListBox();
    ~TPDAUIEngineElementListBox() override;

    // The element's load (and from a stream the list's record), then the scroll bar without node or stream,
    // then the common images from the page's cache.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    int GetPreferredHeight(int availableWidth) override;
    void SetBounds(int x, int y, int w, int h) override;
    void Paint(IDC& dc, int x, int y) override;
    TPDAUIEngineElement* FindByNumber(int32_t number) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    int OnMouseMove(int x, int y, int button, int d, int e) override;
    int OnMouseWheel(int x, int y, int amount) override;
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    void OnMouseLeave(int x, int y, int c) override;
    void OnContextMenu(int x, int y, bool& handled) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnKeyUp(int key, bool& handled, bool& suppressed) override;
    // The scroll bar leaves the page and every item is deleted.
    void Detach() override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;
    bool IsScrolling() override;
    // The element's, then the minimum item height from its written number and unit.
    void RecomputeMarginsPaddings() override;

    int CountVisibleItems() const;
    // The item's place among the visible items; -1 for an index outside the vector or an invisible item.
    int VisibleIndexOf(int index) const;
    // Scrolls so that the item is in view (-1: to the top). Does not repaint.
    void EnsureItemVisible(int index);
    void PaintItem(IDC& dc, int x, int y, TListBoxItem& item, int index, int extra);
    // Paints the item's background and border; the state's label colour goes to colour.
    void PaintItemFrame(IDC& dc, TListBoxItem& item, int index, TRectIG& rect, TColorIG& colour, int extra);

    // The selected item, none when the selected index is outside the vector (pages set it directly).
    TListBoxItem* SelectedItem() const;
    // Grid columns for a content width (1 without minimumItemWidth).
    int Columns(int contentWidth) const;
    // Item height plus the inner padding, never below 1.
    int RowHeight() const;
    bool IsHorizontal() const { return showHorizontal != 0; }
    bool IsGrid() const;
    // The scroll bar is shown in a kinetic mode.
    bool KineticBar() const;

    VectorP<TListBoxItem> items{10, 10, true};
    TPDAUIEngineElementVScrollBar scrollBar;
    int32_t itemHeight = 22;
    int32_t itemWidth = 80;
    int32_t indentStep = 22;
    int32_t checkBoxSize = 22;
    int32_t selectedIndex = -1;
    int32_t hoveredIndex = -1;
    TColorIG itemForeground[kStateCount];        // normal, focus, hover, pressed, disabled (field order)
    TColorIG descriptionForeground[kStateCount]; // description, pressed, focus, hover, disabled
    TPDAUIEngineBackground itemBackground[10];   // item, focus, hover, pressed, disabled, then the H set
    TPDAUIEngineBorder itemBorder[kStateCount];  // item, focus, hover, pressed, disabled
    TPDAUIEnginePadding itemPadding;
    TPDAUIEnginePadding itemMargin; // the padding record: left, top, right, bottom (inner unused)
    int32_t minimumItemHeight = 0;
    int32_t minimumItemHeightWritten = 0;
    int32_t minimumItemHeightUnit = 0;
    int32_t minimumItemWidth = 0;
    uint8_t scrollBarCaptured = 0;
    uint8_t showDescription = 0;
    int32_t showLabelMultilines = -1;
    uint8_t showImage = 1;
    uint8_t showCheckBox = 0;
    uint8_t showHorizontal = 0;
    uint8_t showLabel = 1;
    uint8_t showCheckBoxAtRight = 0;
    DString onSelectedIndexChangedCommand;
    DString onSelectedCheckedUncheckedCommand;
    TDibIG* checkBoxBitmap = nullptr;
    TDibIG* checkBitmap = nullptr;
    TDibIG* moreItemsBitmap = nullptr;
    TDibIG* moreItemsInverseBitmap = nullptr;
    TDibIG* expanderBitmap = nullptr;
    uint8_t hideImages = 0;
    uint8_t raiseCommandOnMouseDown = 1;
    uint8_t focusSelectedItemAlways = 1;
    uint8_t raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey = 0;
    TPaintHook labelHook = nullptr;
    TPaintHook descriptionHook = nullptr;
    TPaintHook overlayHook = nullptr;
    void* hookContext = nullptr;
    float listScale = 1.0f;
    TPDAUIEngineFontDescriptor descriptionFont;
    uint8_t mirrorImageSide = 0;
    uint8_t dragged = 0;
    int32_t pointerDownX = 0;
    int32_t pointerDownY = 0;
    uint8_t pointerDownRecorded = 0;
    int32_t effectiveAlign = kAlignStart;
    int32_t imageSide = 4; // 2: images at the right
    uint8_t commandSoundPending = 1;

    // Indices of the item colour and background arrays.
    enum ItemStyle : int { kItemNormal = 0, kItemFocus = 1, kItemHover = 2, kItemPressed = 3, kItemDisabled = 4 };
    // Description colours are in another order.
    enum DescriptionStyle : int {
        kDescNormal = 0,
        kDescPressed = 1,
        kDescFocus = 2,
        kDescHover = 3,
        kDescDisabled = 4
    };

private:
    // The content rectangle in the list's own coordinates.
    TRectIG ContentRect() const;
    // Width of one grid cell for a content width.
    int CellWidth(int contentWidth, int columns) const;
    // The cell of the item at visible position v with the default height, in the list's coordinates.
    TRectIG HitCell(int v, int columns) const;
    // The item under (x, y) of the list (enabled, visible; the horizontal test takes any visible item), -1.
    int HitItem(int x, int y) const;
    void ComputeEffectiveAlign();
    TDibIG* LookUp(const DString& name) const;
    // Raises the command with the pending sound, which is then used up. Empty names are not raised.
    void RaiseWithSound(const DString& commandName, int x, int y);
    // After a keyboard move: in view, the selection command and a repaint.
    void AfterKeyMove();
    bool PageHasPopups();
    bool KeyUp(int columns);
    bool KeyDown(int columns);
};
