// TPDAUIEngineElementRepeater (tag "repeater"): a vertically scrolling list whose items its owner builds at
// run time from template elements (usually TPDAUIEngineElementRepeaterItem, tag "repeateritem", a box
// with optional paint and measure hooks set in code). The repeater keeps a selected index that follows the
// focused item, marks that item so it paints with its focus look, scrolls to its end on request, and hands
// a release to the control around it when that control takes them (TRepeaterReleaseTarget, which the
// chat user control implements). Each is owned by its parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/box.h"

// A control around a repeater that takes the releases on its items (the chat control opens the attachment
// of the message). Implemented by the control, found as the repeater's parent.
class TRepeaterReleaseTarget {
public:
    virtual ~TRepeaterReleaseTarget() = default;
    // index: the selected item; x, y: the release in list content coordinates.
    virtual void ClickAttachment(int index, int x, int y) = 0;
};

class TPDAUIEngineElementRepeater : public TPDAUIEngineElementBox {
public:
    // ScrollToEnd's position: past any content, so the bar's clamp puts the end in view.
    static constexpr float kEndPosition = 999999.0f;

    TPDAUIEngineElementRepeater();
    // Follows the focus into selectedIndex, marks the selected item, then paints as a box.
    void Paint(IDC& dc, int x, int y) override;
    // The press selects the focused item; it is not handed on.
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    // The box record and children, then selectedIndex (int32).
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;

    // selectedIndex, or -1 when it lies outside the children.
    int GetSelectedIndex() const;
    // An index outside the children becomes -1 when it is 0 or below, the last index otherwise.
    void SetSelectedIndex(int index);
    // With a scroll bar: to the end when the bar shows, else to 0; repaints.
    void ScrollToEnd();

    int32_t selectedIndex = -1;
    int32_t lastPaintY = 0;

private:
    // The index of the last child that has the focus; -1 for none.
    int LastFocusedChild();
};

class TPDAUIEngineElementRepeaterItem : public TPDAUIEngineElementBox {
public:
    using TPaintHook = void (*)(void* user, TPDAUIEngineElementRepeaterItem* item, IDC& dc, int left, int top,
                                int right, int bottom, int flags);
    using TMeasureHook = bool (*)(void* user, TPDAUIEngineElementRepeaterItem* item, int width, int& height);

    TPDAUIEngineElementRepeaterItem();
    int GetPreferredHeight(int availableWidth) override;
    void Paint(IDC& dc, int x, int y) override;
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    void OnMouseUp(int x, int y, int button, bool& handled) override;

    // Set in code by the item's owner; not copied or saved.
    TPaintHook paintHook = nullptr;
    void* paintUserData = nullptr;
    TMeasureHook measureHook = nullptr;
    void* measureUserData = nullptr;
};
