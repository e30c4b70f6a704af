// The UI engine's construction, hooks, sounds, text input and small services (see engine.h).
#include "app/uiengine/core/engine.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "app/platform/ui_services.h"
#include "app/uiengine/core/engine_application.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/size_units.h"
#include "base/busy_indicator.h"
#include "base/deferred_calls.h"
#include "base/file_name.h"
#include "base/file_utils.h"
#include "base/program_log.h"
#include "graphics/dib.h"

// Sets up and tears down the UI engine and passes its requests on to application hooks, the font
// manager and the keys manager. Hook calls carry hookContext, and a hook that is not set leaves a
// neutral answer such as 0 or false. The constructor publishes the engine as the current one, in
// the list of live engines, in the skin settings and as the target of wake-ups; the destructor
// withdraws it from all four. The list and the wake target each have their own mutex.
TPDAUIEngine* TPDAUIEngine::current = nullptr;

namespace {

// The engines that exist, for the elements that are destroyed while commands naming them wait in a queue.
std::mutex liveEnginesLock;
// Built on first use, so it exists however early an engine is made. Callers must hold
// liveEnginesLock for as long as they use the reference.
std::vector<TPDAUIEngine*>& LiveEngines() {
    static std::vector<TPDAUIEngine*> engines;
    return engines;
}

} // namespace

namespace {

// The on-screen keyboard's five layouts joined by "|": alphabetical, QWERTY and AZERTY letters, digits, and
// symbols (0xBF: the inverted question mark of the code page).
constexpr char kKeyboardLayouts[] = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                    "|@QWERTYUIOP ASDFGHJKL ZXCVBNM"
                                    "|@AZERTYUIOP QSDFGHJKLM WXCVBN"
                                    "|#7894561230-+"
                                    "|!0123456789-.,;=?\xBF!\"()\\/%$#@_+";

// The code page of the layouts' bytes.
constexpr int kKeyboardLayoutsCodepage = 1252;

// Sound names that are the skin's interface sounds (played only while command sounds are on).
constexpr char kInterfaceSoundPrefix[] = "sound";

// The engine that deferred calls wake. The engine library may call the wake-up on any thread at any
// time, also while the engine is being destroyed: the call goes through this guarded pointer, which the
// engine clears first thing when it is destroyed.
std::mutex wakeLock;
TPDAUIEngine* wakeTarget = nullptr;

// The lock stays held while WakeTimer runs, so an engine being destroyed waits here until the wake
// is over. WakeTimer must therefore not lead back to code that takes wakeLock, since the mutex is
// not recursive.
void WakeOnDeferredCall(void*, int) {
    std::lock_guard<std::mutex> hold(wakeLock);
    if (wakeTarget) wakeTarget->WakeTimer();
}

void ShowWaitCursorCallback(void* engine, bool on) {
    static_cast<TPDAUIEngine*>(engine)->ShowWaitCursor(on, 0);
}

// The font manager's images by name: the top page's bitmaps first, then the engine's (owned by their
// caches).
TDibIG* ImageByName(void* userData, const char* name) {
    // The pointer is the one given to SetImageProvider in the constructor. A page image hides an
    // engine image of the same name, and null comes back when neither has it.
    auto* engine = static_cast<TPDAUIEngine*>(userData);
    if (TPDAUIEngineElementPage* page = engine->TopPage()) {
        if (TDibIG* bmp = page->resources.GetBitmap(name)) return bmp;
    }
    return engine->resources.GetBitmap(name);
}

} // namespace

TPDAUIEngine::TPDAUIEngine() : keyboardLayouts(kKeyboardLayouts) {
    keyboardLayouts.SetCodepage(kKeyboardLayoutsCodepage);
    // The newest engine takes over this pointer, and further down the skin settings and the wake
    // target too.
    current = this;
    {
        std::lock_guard<std::mutex> hold(liveEnginesLock);
        LiveEngines().push_back(this);
    }
    TPDAUIEngineSkinSettings::SetCurrent(&skin);
    // GetTime subtracts startTick, so this must come before the three time stamps below, which
    // then start close to 0.
    startTick = orvan_app_platform::MonotonicMilliseconds();
    lastPaintTime = GetTime();
    lastTimerTime = lastPaintTime;
    lastInputTime = lastPaintTime;
    fontManager.SetImageProvider(&ImageByName, this);
    {
        std::lock_guard<std::mutex> hold(wakeLock);
        // The target is set before the callback is installed, so the very first wake already finds
        // an engine.
        wakeTarget = this;
    }
    TBasePostExecute::SetCallbackPostBeatTimer(&WakeOnDeferredCall, nullptr);
}

TPDAUIEngine::~TPDAUIEngine() {
    {
        std::lock_guard<std::mutex> hold(liveEnginesLock);
        auto& engines = LiveEngines();
        // Leaving the list first keeps ForgetQueuedCommandsOf away from this queue: elements
        // destroyed from here on, including those that go with the engine's members, no longer
        // reach it.
        engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
    }
    // A transfer ending now would post into the command queue, which goes before the manager does.
    downloadManager.StopTransfers();
    StopDeferredCallWakeUps();
    SetMapTextRenderer(false);
    TRelojTierra::SetCallbackRelojTierra(nullptr, nullptr);
    TPDAUIEngineSkinSettings::SetCurrent(nullptr);
    // An engine made later may already have taken this place, and then it keeps it.
    if (current == this) current = nullptr;
}

// Commands sent by the element are removed, while commands from others aimed at it stay queued
// with a null target, so whoever runs them must accept null. Every live engine's queue is
// searched, because the element alone does not tell where it is named. The pointer is only
// compared, never followed.
void TPDAUIEngine::ForgetQueuedCommandsOf(const TPDAUIEngineElement* element) {
    if (!element) return;
    std::lock_guard<std::mutex> hold(liveEnginesLock);
    for (TPDAUIEngine* engine : LiveEngines()) {
        // The queue's lock is taken inside the list's lock. Code that needs both must keep this
        // order, or two threads could block each other.
        TCriticalSectionZVKEntra queued(&engine->queueLock);
        auto& queue = engine->commandQueue;
        for (auto it = queue.begin(); it != queue.end();) {
            if (it->sender == element) {
                // The count is lowered before the erase, because the command can no longer be read
                // afterwards.
                if (IsDataModifiedCommand(*it)) --engine->dataModifiedQueued;
                // Erasing already returns the following command, so only the other branch steps
                // forward.
                it = queue.erase(it);
            } else {
                if (it->target == element) it->target = nullptr;
                ++it;
            }
        }
    }
}

void TPDAUIEngine::StopDeferredCallWakeUps() {
    std::lock_guard<std::mutex> hold(wakeLock);
    // Another engine has taken over the wake-ups, and its callback must stay installed. This also
    // makes a second call harmless.
    if (wakeTarget != this) return;
    // Once this is null under the lock, a callback already on its way finds no engine and does
    // nothing.
    wakeTarget = nullptr;
    TBasePostExecute::SetCallbackPostBeatTimer(nullptr, nullptr);
}

bool TPDAUIEngine::OnRoadMode() {
    uint8_t result = 0;
    // The hook answers through the byte passed by address; it stays 0, meaning false, when no hook
    // is set.
    if (stringCommandHook) stringCommandHook(hookContext, DString(kOnRoadModeCommand), DString(), 0, &result, 0);
    return result != 0;
}

void TPDAUIEngine::Quit() {
    // Only the first call has an effect, so the fonts are reset and the repaint is asked for once.
    if (shutingDown) return;
    ResetFonts();
    shutingDown = 1;
    Repaint(0);
}

void TPDAUIEngine::Terminate(const char* reason) {
    DString line("UI engine stopped: ");
    // Null and empty reasons both get the substitute text, so the log line is never left without
    // an ending.
    line << (reason && *reason ? reason : "no reason given");
    RegistraComun(line.c_str(), true);
    Quit();
}

int TPDAUIEngine::ShowMenuWindow(TPDAUIEngineElement* menu, int x, int y) {
    return menuWindowHook ? menuWindowHook(hookContext, menu, x, y) : 0;
}

int64_t TPDAUIEngine::GetTime() {
    const int64_t now = orvan_app_platform::MonotonicMilliseconds() - startTick;
    // Clamped so that callers never see a negative time.
    return now < 0 ? 0 : now;
}

int TPDAUIEngine::GetSoundVolume() {
    return getVolumeHook ? getVolumeHook(hookContext) : 0;
}

void TPDAUIEngine::SetSoundVolume(int volume) {
    if (setVolumeHook) setVolumeHook(hookContext, volume);
}

bool TPDAUIEngine::GetSoundMute() {
    return getMuteHook ? getMuteHook(hookContext) : false;
}

void TPDAUIEngine::SetSoundMute(bool mute) {
    if (setMuteHook) setMuteHook(hookContext, mute);
}

void TPDAUIEngine::PlaySound(const char* name, int, int flags) {
    if (!name || !*name) return;
    const CDString soundName(name);
    if (soundName.StartsWith(kInterfaceSoundPrefix) && !commandSoundsEnabled) return;
    // Without a mute hook GetSoundMute answers false, so sounds still play.
    if (GetSoundMute() || !playSoundHook) return;
    TStringNomFitx path(name);
    // The name is first tried as a path of its own. Otherwise it is placed under soundsPath with
    // the skin's extension, and that second path goes to the hook without a check that the file
    // exists.
    if (!TFitxUtils::Verifica_Existencia_Archivo(path)) {
        path.Set_Path_y_Fitx(soundsPath.c_str(), name);
        path.Cambia_Ext(skin.soundExtension.c_str());
    }
    playSoundHook(hookContext, DString(path.c_str()), flags);
}

int TPDAUIEngine::RequestTextInput(TPDAUIEngineElement* textBox, int flag) {
    // A nonzero answer from the platform ends the request, and the hook is not asked.
    const int platform = ShowPlatformTextInput(textBox, flag);
    if (platform != 0) return platform;
    if (!textInputHook) return 0;
    const int answer = textInputHook(hookContext, textBox);
    // Set whatever the hook answered, but not when the platform took the request.
    textInputActive = 1;
    return answer;
}

int TPDAUIEngine::ShowComboList(intptr_t a, intptr_t b) {
    return comboListHook ? comboListHook(hookContext, a, b) : 0;
}

int TPDAUIEngine::ForwardInputEvent(intptr_t a, intptr_t b, intptr_t c) {
    return inputEventHook ? inputEventHook(hookContext, a, b, c) : 0;
}

void TPDAUIEngine::OnInputPanelChanged(bool shown, int, int, int, int panelHeight) {
    if (shown) {
        // Set before OnResize when the panel appears and cleared before it when the panel goes, so
        // OnResize can tell the two resizes apart.
        inputPanelResizing = 1;
        OnResize(0, 0, skin.width, skin.height - panelHeight);
        inputPanelShown = 1;
        textInputActive = 1;
    } else {
        inputPanelShown = 0;
        inputPanelResizing = 0;
        // Gives back what showing took away: a height of 640 with a panel of 200 becomes 440, then
        // 440 + 200 = 640. This relies on OnResize storing the new height in skin and on the same
        // panelHeight arriving in both calls.
        OnResize(0, 0, skin.width, skin.height + panelHeight);
        textInputActive = 0;
    }
}

bool TPDAUIEngine::SetDisplayOrientation(int*, int*) {
    return false;
}

int TPDAUIEngine::SetScreenRotation(int* angle, int value) {
    // A null angle is passed on as 0. The angle is read only, and the method's answer is 0 with or
    // without a hook.
    if (rotateScreenHook) rotateScreenHook(hookContext, angle ? *angle : 0, value);
    return 0;
}

int TPDAUIEngine::GetBrightness() {
    return getBrightnessHook ? getBrightnessHook(hookContext) : 0;
}

void TPDAUIEngine::SetBrightness(int level) {
    if (setBrightnessHook) setBrightnessHook(hookContext, level);
}

void TPDAUIEngine::OnMove() {
    if (saveWindowPlacementHook)
        saveWindowPlacementHook(hookContext, windowStatus, skin.left, skin.top, skin.width, skin.height);
}

void TPDAUIEngine::RegisterWaitCursor() {
    // The callback keeps this raw pointer, which the destructor withdraws by registering null.
    TRelojTierra::SetCallbackRelojTierra(&ShowWaitCursorCallback, this);
}

bool TPDAUIEngine::RegisterFontFile(const char* fileName) {
    return fontManager.RegisterFontFile(fileName, tempPath.c_str(), "");
}

int TPDAUIEngine::AdjustFont(TPDAUIEngineFontDescriptor& font) {
    return fontManager.AdjustFont(font);
}

TSizeIG TPDAUIEngine::MeasureText(const TPDAUIEngineFontDescriptor& font, const DString& text, int maxWidth,
                                  int flags) {
    return fontManager.MeasureText(font, text, maxWidth, flags);
}

int TPDAUIEngine::FitFontSize(const TPDAUIEngineFontDescriptor& font, const DString& text, const TRectIG& rect,
                              int flags, int maxLines) {
    return fontManager.FitFontSize(font, text, rect, flags, maxLines);
}

bool TPDAUIEngine::DrawText(IDC& context, const TPDAUIEngineFontDescriptor& font, TColorIG color,
                            const TColorIG* background, const DString& text, TRectIG& rect, int flags, int maxLines) {
    return fontManager.DrawText(context, font, color, background, text, rect, flags, maxLines);
}

int TPDAUIEngine::GetLinesHeight(const TPDAUIEngineFontDescriptor& font, const DString& text, int lines, int width) {
    return fontManager.GetLinesHeight(font, text, lines, width);
}

TDibIG* TPDAUIEngine::GetCharBitmap(const char* face, char16_t ch, int size, TRectIG* rect, int& advance, int& offset) {
    return fontManager.GetCharBitmap(face, ch, size, rect, advance, offset);
}

void TPDAUIEngine::ResetFonts() {
    fontManager.Reset();
}

DString TPDAUIEngine::TranslateText(const DString& text) {
    DString copy(text);
    // Works on the copy, so the caller's text stays as it was; without a hook the copy comes back
    // untranslated.
    TranslateTextInPlace(copy, 1);
    return copy;
}

void TPDAUIEngine::TranslateTextInPlace(DString& text, int flag) {
    if (translateTextHook) translateTextHook(hookContext, text, flag);
}

int TPDAUIEngine::OnKeyDown(int key) {
    return keysManager.OnKeyDown(key);
}

int TPDAUIEngine::OnChar(int key) {
    return keysManager.OnChar(key);
}

int TPDAUIEngine::OnKeyUp(int key) {
    return keysManager.OnKeyUp(key);
}

int64_t TPDAUIEngine::GetDebugMemoryUsed() {
    // The object's own size already covers its members, so the calls add what the fonts, resources
    // and pages report on top. The sum is 64-bit from the first term on.
    int64_t total = int64_t(sizeof *this) + fontManager.GetMemoryUsed() + resources.MemoryUsed();
    for (int i = 0; i < pages.Count(); ++i)
        total += pages[i]->MemoryUsed();
    return total;
}

void TPDAUIEngine::SetCPU100Mode(bool on) {
    for (int i = 0; i < pages.Count(); ++i)
        pages[i]->SetCPU100Mode(on);
}

int TPDAUIEngine::ConvertSize(int value, int unit, TPDAUIEngineElement* element) {
    TSizeReference reference;
    if (element) {
        reference = element->SizeReference();
    } else {
        // Without an element the whole skin area stands in as the parent, so sizes relative to a
        // parent are measured against the window.
        reference.parentWidth = skin.width;
        reference.parentHeight = skin.height;
    }
    return ConvertSizeValue(value, unit, skin, reference);
}

DString TPDAUIEngine::FormatSize(int value, int unit) {
    // Needs only the skin's scale, so no element or parent size plays a part, unlike in
    // ConvertSize.
    return FormatSizeText(value, unit, skin.scale);
}

int TPDAUIEngine::ConvertMillimetreUnits(int value, int unit) {
    // Uses the skin's pixels per inch instead of its scale, because a physical length depends on
    // the screen's density.
    return ConvertMillimetreSize(value, unit, skin.ppi);
}
