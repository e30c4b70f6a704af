// The map page's road information bars: TUserControlMapInfoCurrent (type "usercontrol/usercontrolMapInfoCurrent")
// names the object at the current position, the current street while routing on road, or the file being
// navigated, with a button to the object's attachments; TUserControlMapInfoNext (type
// "usercontrol/usercontrolMapInfoNext") shows the next street (field 318, a leading ":" for plain text, else a
// signpost code; field 308 otherwise) in one or more lines that grow and shrink on taps, and opens long texts
// in the text viewer. Both refresh at most once a second while painting. Made by the user-control factory (or
// by the data-field value control, in data-field mode); owned by their parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/elements/user_controls.h"

class IDC;
class TSarvikApp;
class TPDAUIEngineElementLabel;
class TUserControlSignpost;

class TUserControlMapInfoCurrent : public TUserControlOrvan {
public:
    static constexpr int64_t kIntervaloRefresco = 1000; // ms between refreshes while painting

    explicit TUserControlMapInfoCurrent(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // Brings label and button up to date with the engine; lays the bar out when either changed visibility.
    void Refresh();

    TSarvikApp& sarvik;
    TPDAUIEngineElement* lblValue = nullptr;
    TPDAUIEngineElement* btnMore = nullptr;
    TPDAUIEngineElement* compass = nullptr;
    int64_t lastRefresh = 0;
};

class TUserControlMapInfoNext : public TUserControlOrvan {
public:
    static constexpr int64_t kIntervaloRefresco = 1000;
    // Modes: nothing, field 318 (text or signpost), field 308 text.
    static constexpr int kModoVacio = 0, kModoSiguiente = 1, kModoTexto = 3;
    // A field 318 text that starts with it is plain text, not a signpost code.
    static constexpr char kMarcaTexto = ':';
    // Longer texts count as this many lines: more than any bar shows.
    static constexpr int kMaxLineasMedidas = 200;

    explicit TUserControlMapInfoNext(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // Reads fields 318 and 308 and shows them; dc (may be null) rebuilds a changed signpost's drawing.
    void Refresh(IDC* dc);

    TSarvikApp& sarvik;
    TPDAUIEngineElementLabel* lblText = nullptr;
    TPDAUIEngineElement* signpost = nullptr;
    // The same element when the skin places the signpost control there (else null: no drawing).
    TUserControlSignpost* signpostControl = nullptr;
    TPDAUIEngineElement* boxbtnShowAttachments = nullptr;
    TPDAUIEngineElement* btnShowAttachments = nullptr;
    TPDAUIEngineElement* imbMore = nullptr;
    TPDAUIEngineElement* imbLess = nullptr;
    TPDAUIEngineElement* boxMoreLess = nullptr;
    int32_t mode = kModoVacio;
    int32_t collapsedLines = 1;
    int32_t lines = 1;
    int32_t neededLines = 1;
    bool expanded = false;
    bool dataFieldMode = false; // set by the creator
    int32_t rememberedMode = -1, rememberedLines = -1;
    bool rememberedBox = false;
    int64_t lastRefresh = 0;
    int32_t maxLines = 3; // "UIInfoNextMaxLines", read at construction

private:
    void EmptyState();
    void TextState(const DString& text);
    void NextState(const DString& text, IDC* dc);
    // Lines shown for the needed lines, as the field 318 states choose them.
    int ChooseLines(int previousMode) const;
    int InnerWidth() const;
    // The lines a text takes wrapped at the label's inner width (1 to kMaxLineasMedidas).
    int WrappedLines(const DString& text) const;
};
