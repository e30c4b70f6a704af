// TPDAUIEngine: the centre of the page-based user interface. One exists per process; the application
// makes it (as the window engine TPDAUIEngineWinCE, engine_window.h) at start-up and deletes it last. It
// owns the skin settings, the drawing context with its double buffer, the skin bitmaps, the font and keys
// managers, the image downloads and the UI command queue, and keeps the page stack (without owning the
// pages). Window events reach it from the window engine as virtual calls; everything it needs from the
// rest of the program it asks through the hook table the application fills after construction.
//
// Files: engine.cpp (construction, hooks, sounds, text input, small services), engine_pages.cpp (page
// stack), page_transitions.cpp (opening and closing transitions), page_painting.cpp (painting,
// overlays, screenshot), pointer_input.cpp (pointer events), engine_timer.cpp (timer tick, command
// queue, resize), map_text_renderer.cpp (the engine's fonts as the drawing library's text functions),
// skin_loading.cpp (LoadSkin).
//
// Threads: everything runs on the UI thread, except PostEngineCommand and the wake-up that deferred calls
// of the engine library trigger (WakeTimer), which any thread may call.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/input/download_manager.h"
#include "app/uiengine/input/keys_manager.h"
#include "app/uiengine/skin/resource_cache.h"
#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/text/font_manager.h"
#include "base/dstring.h"
#include "base/threads.h"
#include "base/vectors.h"
#include "graphics/idc.h"

class TboolConfig;
class TDibIG;
class TPDAUIEngineApplication;
class TPDAUIEngineElement;
class TPDAUIEngineFontDescriptor;

namespace orvan_app_platform {
class UiWindow;
}

// The application's hooks. Every call passes the hook context (the application) first; a hook that is not
// set makes its operation do nothing and give the default noted with the engine operation.
using TTranslateTextHook = void (*)(TPDAUIEngineApplication* context, DString& text, int flag);
using TPlaySoundHook = void (*)(TPDAUIEngineApplication* context, const DString& path, int flags);
using TSetVolumeHook = void (*)(TPDAUIEngineApplication* context, int volume);
using TGetVolumeHook = int (*)(TPDAUIEngineApplication* context);
using TGetMuteHook = bool (*)(TPDAUIEngineApplication* context);
using TSetMuteHook = void (*)(TPDAUIEngineApplication* context, bool mute);
using TSkinChangedHook = void (*)(TPDAUIEngineApplication* context);
// True when the event only woke the device; kind is the key message number minus 256, or 513 for a press.
using TWakeUpHook = bool (*)(TPDAUIEngineApplication* context, orvan_app_platform::UiWindow* window, int kind);
using TQuitHook = void (*)(TPDAUIEngineApplication* context);
using TTextInputHook = int (*)(TPDAUIEngineApplication* context, TPDAUIEngineElement* textBox);
using TComboListHook = int (*)(TPDAUIEngineApplication* context, intptr_t a, intptr_t b);
using TMenuWindowHook = int (*)(TPDAUIEngineApplication* context, TPDAUIEngineElement* menu, int x, int y);
using TInputEventHook = int (*)(TPDAUIEngineApplication* context, intptr_t a, intptr_t b, intptr_t c);
using TSetBrightnessHook = void (*)(TPDAUIEngineApplication* context, int level);
using TGetBrightnessHook = int (*)(TPDAUIEngineApplication* context);
using TCreateElementHook = TPDAUIEngineElement* (*)(TPDAUIEngineApplication* context, const char* tag);
// (name, argument, value, result flag out, second value).
using TStringCommandHook = void (*)(TPDAUIEngineApplication* context, const DString& name, const DString& argument,
                                    int value, uint8_t* result, intptr_t value2);
using TBlockedTapHook = void (*)(TPDAUIEngineApplication* context);
using TSaveWindowPlacementHook = void (*)(TPDAUIEngineApplication* context, int status, int x, int y, int width,
                                          int height);
using TRotateScreenHook = void (*)(TPDAUIEngineApplication* context, int angle, int value);

class TPDAUIEngine {
public:
    // The application command of the screen lock and the engine's string commands use these names.
    static constexpr const char* kOnRoadModeCommand = "OrvanEngCommand:OnRoadMode";
    // At most one timer tick runs in this many milliseconds.
    static constexpr int64_t kTickGuardMs = 10;
    // The shortest time between two frames of an animation: about the display's rate.
    static constexpr int64_t kFrameMs = 16;

    // One point of the touch overlay.
    struct TTouchPoint {
        int32_t x = 0;
        int32_t y = 0;
    };

    TPDAUIEngine();
    TPDAUIEngine(const TPDAUIEngine&) = delete;
    TPDAUIEngine& operator=(const TPDAUIEngine&) = delete;
    virtual ~TPDAUIEngine();

    // The engine that exists, null while none does.
    static TPDAUIEngine* Current() { return current; }

    // ---- Page stack (engine_pages.cpp)
    // Pushes the page, loads it, sends it "load" and shows it; answers its result byte. The stack does not
    // own it: pages closed by the engine are deleted unless shown modally or kept.
    virtual int ShowModal(TPDAUIEngineElementPage* page, bool closeSame);
    virtual int ShowPage(TPDAUIEngineElementPage* page, TPDAUIEngineElement* container, bool closeSame);
    // Asks the application (stringCommandHook, "OrvanEngCommand:OnRoadMode") whether the program runs in
    // on-road mode; false without the hook.
    virtual bool OnRoadMode();
    // Removes the top page (it must be page); false when the stack is empty, the page handles input or is
    // not on top. Its close command goes to the new top page; deleteIt deletes it.
    virtual bool ClosePage(TPDAUIEngineElementPage* page, bool deleteIt);
    // Removes the pages marked closing from the top; with honourQuit, once quitting, all but the bottom.
    virtual void CloseMarkedPages(bool honourQuit);
    // Closes the pages above the bottom one from the top down to the first whose id is id (none for an
    // empty id): those loaded before loadedBefore (any for 0), except "pageinitialsteps".
    virtual void ClosePagesAbove(uint32_t loadedBefore, const char* id);
    // Closes the top page unless it is the only one.
    virtual void CloseTopPage();
    // Closes the topmost page of that id (and of that tag, unless tag is 0).
    virtual void ClosePageById(const char* id, int32_t tag);
    virtual void Paint();
    virtual void PaintPages();
    virtual void OnPageLoaded(TPDAUIEngineElementPage*) {}
    // Runs messages until the page count is down to pageCountBefore or the engine quits; at least one turn.
    virtual int MessageLoop(int pageCountBefore) = 0;
    // An error box with the text and caption; true when the box returned.
    virtual bool ShowErrorMessage(const char* text, const char* caption) = 0;
    // Invalidates the screen; modes 1 and 2 paint at once.
    virtual void Repaint(int mode) = 0;
    // Posts the timer message so the next tick runs at once. Any thread.
    virtual void WakeTimer() {}
    virtual void RepaintElement(TPDAUIEngineElement* element) = 0;
    // Ends the engine: the fonts are reset once, every loop ends and the screen is repainted.
    virtual void Quit();
    // Ends the engine after a failure it cannot go on from: the reason is logged, then the orderly Quit
    // runs (the loops end and the application's shutdown step runs), so nothing unsaved is lost.
    virtual void Terminate(const char* reason = nullptr);
    virtual bool HasFocus() { return hasFocus != 0; }
    // Shows a menu element as a window of its own through the application's menu-window hook; 0 without.
    virtual int ShowMenuWindow(TPDAUIEngineElement* menu, int x, int y);
    virtual int OnErrorMessage(const char*, const char*) { return 0; }
    // Milliseconds since the engine was made, on a monotonic 64-bit clock.
    virtual int64_t GetTime();
    // ---- Timer and queue (engine_timer.cpp)
    virtual void OnTimer();
    // Enters the element into its page's timer list (nothing without a page or when it is listed already):
    // its timer runs from now. The second argument is not used.
    virtual void StartElementTimer(TPDAUIEngineElement* element, int);
    // Takes the element out of its page's timer list and clears its timer state (nothing when not listed).
    virtual void StopElementTimer(TPDAUIEngineElement* element, int);
    virtual int GetSoundVolume();
    virtual void SetSoundVolume(int volume);
    virtual bool GetSoundMute();
    virtual void SetSoundMute(bool mute);
    // Plays a sound by name: a name beginning with "sound" only while command sounds are on; nothing while
    // muted or without playSoundHook. An existing file is played as given, else soundsPath + the name with
    // the skin's sound extension.
    virtual void PlaySound(const char* name, int unused, int flags);
    virtual void AddNativeMessageCommand(uint32_t, const char*, TPDAUIEngineElement*) {}
    virtual void RemoveNativeMessageCommand(uint32_t, TPDAUIEngineElement*) {}
    virtual void DebugLog(const char* text, int level) = 0;
    virtual int IsAutoTextInputEnabled() { return 0; }
    // Opens text input for a text box: the platform's first, else the application's textInputHook.
    virtual int RequestTextInput(TPDAUIEngineElement* textBox, int flag);
    virtual void EndTextInput() { textInputActive = 0; }
    // Withdraws the text-input request a text box made: marks it closed.
    virtual void HideTextInput(TPDAUIEngineElement*) { textInputActive = 0; }
    // Whether the platform lets a text box ask for its keyboard itself; the window engine never does.
    virtual bool CanRequestKeyboard() { return false; }
    // True while the main window has the keyboard focus (the window procedure keeps hasFocus).
    bool IsWindowFocused() const { return hasFocus != 0; }
    virtual int ShowComboList(intptr_t a, intptr_t b);
    virtual int ForwardInputEvent(intptr_t a, intptr_t b, intptr_t c);
    virtual bool HasHardwareKeyboard() = 0;
    virtual bool HasHardwareKeyboardMultiplexed() = 0;
    virtual int ShowPlatformTextInput(TPDAUIEngineElement* textBox, int flag) = 0;
    virtual bool HasHardwareMouse() = 0;
    virtual bool HasHardwareMouseTouchScreen() = 0;
    virtual bool HasHardwareMouseTouchScreenDouble() = 0;
    // The system input panel came up (shown) or went down; the page area shrinks or grows by its height.
    virtual void OnInputPanelChanged(bool shown, int, int, int, int panelHeight);
    virtual bool CalibrateTouchScreen() { return false; }
    virtual bool CanCalibrateTouchScreen() { return false; }
    virtual bool SetDisplayOrientation(int* orientation, int* current);
    virtual int SetScreenRotation(int* angle, int value);
    // Paints the screen at once and writes the buffer's pixels to the image file (the format follows from
    // the name); false when the buffer cannot be copied or the file not written.
    virtual bool SaveScreenshot(const char* fileName, int flags);
    virtual int GetBrightness();
    virtual void SetBrightness(int level);
    virtual void SetWindowStatus(int status, bool force) = 0;
    virtual void SetWindowRect(const TRectIG&) {}
    virtual void SetScreenScale(float) {}
    // Reports the window's placement to the application (saveWindowPlacementHook).
    virtual void OnMove();
    // Makes ShowWaitCursor the engine library's busy indicator.
    virtual void RegisterWaitCursor();
    virtual void ShowWaitCursor(bool show, int unused);
    virtual bool RegisterFontFile(const char* fileName);
    virtual int AdjustFont(TPDAUIEngineFontDescriptor& font);
    virtual TSizeIG MeasureText(const TPDAUIEngineFontDescriptor& font, const DString& text, int maxWidth, int flags);
    virtual int FitFontSize(const TPDAUIEngineFontDescriptor& font, const DString& text, const TRectIG& rect, int flags,
                            int maxLines);
    virtual bool DrawText(IDC& dc, const TPDAUIEngineFontDescriptor& font, TColorIG color, const TColorIG* background,
                          const DString& text, TRectIG& rect, int flags, int maxLines);
    virtual int GetLinesHeight(const TPDAUIEngineFontDescriptor& font, const DString& text, int lines, int width);
    virtual TDibIG* GetCharBitmap(const char* face, char16_t ch, int size, TRectIG* rect, int& advance, int& offset);
    virtual void ResetFonts();
    // on: the engine's fonts become the drawing library's text functions, so text the engine library draws
    // uses the UI fonts; off: those functions are withdrawn.
    virtual void SetMapTextRenderer(bool on);
    virtual void SetClipboardText(const DString&) {}
    virtual DString GetClipboardText() { return DString(); }
    // A copy of the text with its language identifiers replaced (translateTextHook, flag 1).
    virtual DString TranslateText(const DString& text);
    virtual void TranslateTextInPlace(DString& text, int flag);
    // ---- Pointer, resize and keys (engine_pages.cpp, engine_timer.cpp)
    virtual int OnMouseDown(int x, int y, int button, int, int);
    virtual int OnMouseMove(int x, int y, int button, int, int);
    virtual int OnMouseUp(int x, int y, int button);
    // time: ms between the two presses.
    virtual int OnDoubleClick(int x, int y, double time);
    // amount as the window gives it; elements receive it negated.
    virtual int OnMouseWheel(int x, int y, int amount);
    virtual void OnResize(int x, int y, int width, int height);
    virtual int OnKeyDown(int key);
    virtual int OnChar(int key);
    virtual int OnKeyUp(int key);
    // Bytes the engine, its fonts, its bitmaps and its pages hold.
    virtual int64_t GetDebugMemoryUsed();
    // Whether the screen must be painted with OpenGL: the top pages decide, else the application's setting.
    virtual bool IsOpenGlRequired();
    // Hands the full-CPU mode to every page, bottom first.
    virtual void SetCPU100Mode(bool on);
    virtual void OnInputHandled() {}
    // Queues a copy of the command for the UI thread and wakes the timer; answers 1. Any thread. A
    // "orvanEngine_datosModificados" is not queued while one waits.
    virtual int PostEngineCommand(const TPDAUIEngineCommand& command);
    virtual void DispatchCommands();
    // Takes the first queued command into out (its result, handled and fromPress kept); false when none.
    virtual bool PopCommand(TPDAUIEngineCommand& out);
    // Called as an element is destroyed: every live engine drops the queued commands it sent and forgets it
    // as the target of the others, so that no tick reaches it afterwards. Any thread.
    static void ForgetQueuedCommandsOf(const TPDAUIEngineElement* element);
    // A data-change notice, of which the queue holds at most one.
    static bool IsDataModifiedCommand(const TPDAUIEngineCommand& command);
    virtual void SetWindowTitle(const DString&) {}
    // Loads a skin with its two themes and the fallback theme; false with the reason in error. The skin is
    // the folder skinsPath/skinName or the pack skinsPath/skinName.qskin, else the skin "default" (folder or
    // pack); the record's name holds the skin as found. A skin of another version than the required one
    // is replaced by the default skin (once; the default of the wrong version fails, with the text asking
    // to update the skins or the program appended to error). On success the record holds the skin's
    // settings, themes (themeList, theme and theme2 in effect), style sheets and fonts, and the engine's
    // bitmaps show the new skin through the same pointers; on failure the record is unchanged.
    virtual bool LoadSkin(const char* skinName, const char* theme, const char* theme2, const char* fallbackTheme,
                          DString& error);

    // ---- Sizes with units (engine.cpp)
    // Pixels of a value in a size unit for an element (its own and its parent's sizes are the references of
    // "#" and "@"; the screen area stands in for a missing element or parent); -1 for an unknown unit.
    virtual int ConvertSize(int value, int unit, TPDAUIEngineElement* element);
    // The text of a size: without unit the value divided by the skin scale, else the number and suffix.
    virtual DString FormatSize(int value, int unit);
    // Pixels of a value in one of the three millimetre units at the screen's density; -1 for another unit.
    virtual int ConvertMillimetreUnits(int value, int unit);

    // True while a page animates or the pointer is down.
    bool IsBusy();
    // True while something on screen moves by itself: a page animates (a fling, a transition, the map's
    // live mode) or the long-press ring grows. The message loop then paints frames at the display's rate;
    // otherwise it paints only what was asked for, also while a finger rests on the screen.
    bool IsAnimatingFrames();
    // ---- Transitions (page_transitions.cpp)
    // Whether showing or closing the page plays its transition: transitions are on, a page lies below it
    // and it has one.
    bool TransitionWanted(const TPDAUIEngineElementPage* page) const;
    // Plays the page's transition from the screen as it is to the page on top of the stack; returns when it
    // ended, with the pictures gone.
    void RunOpeningTransition(TPDAUIEngineElementPage* page);
    // Plays the top page's transition from the screen as it is to the page below it.
    void RunClosingTransition(TPDAUIEngineElementPage* page);
    // The top page, none when the stack is empty.
    TPDAUIEngineElementPage* TopPage() const;
    // Commands waiting in the queue.
    int QueuedCommandCount();
    // Calls OnTimer of every running element timer whose interval has passed, pages from the top down.
    void FireElementTimers();
    // Starts or ends the long-press animation of a press held still on the top page's pointer target.
    void ArmLongPress();

    // ---- Fields, in the order of the engine's record
    TPDAUIEngineApplication* application = nullptr;
    TPDAUIEngineSkinSettings skin;
    TPDAUIEngineFontManager fontManager{this};
    TPDAUIEngineKeysManager keysManager{this};
    DString skinsPath;
    DString soundsPath;
    DString tempPath;
    uint8_t shutingDown = 0; // set once the engine quits; ends every message loop
    int64_t startTick = 0;   // monotonic ms at construction: the origin of engine time
    int32_t paintBufferOption = -1;
    int32_t windowStatus = 1;
    uint8_t commandSoundsEnabled = 1;
    int64_t lastPaintTime = 0;
    int64_t lastTimerTime = 0;
    int32_t forcedWidth = 0;
    int32_t forcedHeight = 0;
    int32_t forcedX = -1;
    int32_t forcedY = -1;
    int32_t hardwareKeyboardMode = 0; // 0: a 240 x 240 screen means a keyboard; 1: keyboard; other: none
    DString keyboardLayouts;
    uint8_t compilingSkins = 0;
    uint8_t popupsClosedByPress = 0;
    VectorP<TPDAUIEngineElementPage> pages{5, 5, false}; // the page stack, bottom first; not owned
    int32_t elementCounter = 0;
    uint8_t inputBlocked = 0;
    uint8_t inputBlockMode = 0;
    DString screenLockText;
    int32_t scrollDragOrigin = 0;
    uint8_t insidePaint = 0;
    uint8_t repaintSuspended = 0;
    uint8_t repaintPending = 0;
    int32_t paintCalls = 0;
    IDCdir dc;
    int32_t paintPagesCount = 0;
    TPDAUIEngineResourceCache resources{this};
    PDAUIEngineDownloadManager downloadManager{this};
    int32_t runMode = 0;                        // 1: the application's first page is shown modally
    TboolConfig* touchOverlaySetting = nullptr; // not owned
    VectorP<TTouchPoint> touchPoints{10, 10, true};
    TCriticalSectionZVK queueLock;
    // Guarded by queueLock. A deque, so that a burst from other threads is queued and taken in constant time.
    std::deque<TPDAUIEngineCommand> commandQueue;
    int32_t dataModifiedQueued = 0; // "orvanEngine_datosModificados" commands in the queue; queueLock
    int32_t longPressTime = 600;
    uint8_t hasFocus = 1;
    uint8_t inputPanelShown = 0;
    uint8_t inputPanelResizing = 0;
    uint8_t textInputActive = 0;
    uint8_t hoverTracking = 0;
    int64_t lastInputTime = 0;
    uint8_t resizeActive = 0;
    uint8_t pointerDown = 0;
    uint8_t pointerMoved = 0;
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    int32_t pressX = 0;
    int32_t pressY = 0;
    int32_t pressButton = 0; // 0 main, 1 second, 15 third
    int64_t pressTime = 0;
    int64_t lastTickTime = 0;
    uint8_t secondButtonEnabled = 1;
    uint8_t keysEnabled = 0;
    uint8_t longPressShown = 0;
    uint8_t longPressPending = 0;
    int64_t longPressStart = 0;
    TPDAUIEngineApplication* hookContext = nullptr;
    TTranslateTextHook translateTextHook = nullptr;
    TPlaySoundHook playSoundHook = nullptr;
    TSetVolumeHook setVolumeHook = nullptr;
    TGetVolumeHook getVolumeHook = nullptr;
    TGetMuteHook getMuteHook = nullptr;
    TSetMuteHook setMuteHook = nullptr;
    TSkinChangedHook skinChangedHook = nullptr;
    TWakeUpHook wakeUpHook = nullptr;
    TQuitHook quitHook = nullptr;
    TTextInputHook textInputHook = nullptr;
    TComboListHook comboListHook = nullptr;
    TMenuWindowHook menuWindowHook = nullptr;
    TInputEventHook inputEventHook = nullptr;
    TSetBrightnessHook setBrightnessHook = nullptr;
    TGetBrightnessHook getBrightnessHook = nullptr;
    TCreateElementHook createElementHook = nullptr;
    TStringCommandHook stringCommandHook = nullptr;
    TBlockedTapHook blockedTapHook = nullptr;
    TSaveWindowPlacementHook saveWindowPlacementHook = nullptr;
    TRotateScreenHook rotateScreenHook = nullptr;
    float sizeUnitBase = 7.0f; // millimetres of the "mpa" size unit
    uint8_t backgroundCacheOn = 0;
    std::unique_ptr<TDibIG> backgroundSnapshot; // the cached screen behind background-caching pages
    uint8_t waitCursorRequested = 0;
    uint8_t waitCursorShown = 0;

protected:
    // ---- Painting and pointer helpers (page_painting.cpp, pointer_input.cpp)
    // Paints the visible part of the stack: dimming, transition snapshots and the cached background.
    void PaintPageRange();
    void PaintLongPressOverlay(IDC& target);
    void PaintTouchOverlay(IDC& target);
    // The skin's "commonSandClock" centred, or a white square with a black frame.
    void PaintWaitSymbol(IDC& target);
    bool TouchOverlayOn();
    void RecordTouchPoint(int x, int y);
    // Hands a press to the scroll bar of start's scrolling box (kinetic modes only), unless it is pressed.
    void PressScrollBar(TPDAUIEngineElement* start, int x, int y, int a, int b, bool fromOwnLeft);

    // LoadSkin with the name to look for, which becomes the name as found; replacing is set while the
    // default skin stands in for a skin of the wrong version (skin_loading.cpp).
    bool LoadSkinFound(DString& name, const DString& theme, const DString& theme2, const DString& fallbackTheme,
                       DString& error, bool replacing);
    // Posts the timer message delayMs from now (the window engine); nothing in the base.
    virtual void WakeTimerLater(int) {}
    // Deferred calls of the engine library stop waking this engine (the first step of its destruction).
    void StopDeferredCallWakeUps();

private:
    static TPDAUIEngine* current;
    // The map text functions are installed with the drawing library.
    bool mapTextRendererOn = false;
};
