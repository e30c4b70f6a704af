// TPageInputSaveFiles: asks which modified objects (waypoint, track and route files, maps) to save before the
// program closes them or quits. It lets the data set save what it saves by itself, lists the rest as ticked
// check boxes and saves the ticked ones on "yes"; its mode says what runs next: nothing, the engine's close
// command (2613) or the quit command (675). Opened by the numbered commands 502 and 503 and by the quit
// question of the message box. The objects are the data set's: the page keeps their addresses only to
// match them, by address and name, against the data set's list again when it saves, so an object deleted
// meanwhile is skipped and never reached. The answer covers only what was shown: an object that needs saving
// and was not listed (it changed after the list was made) makes the page list again instead of running the
// follow-up, and an object listed without a check box (a page file without "chkTemplate") is saved on "yes",
// since the user could not untick it. After a save that runs no quit, a short notice names the files written
// (with folder and extension). Owned by the page stack; UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"

class TElementoGPS;
class TSarvikApp;

class TPageInputSaveFiles : public TPaginaDialogo {
public:
    // Modes: save only; save, then close the engine's data (2613); save, then quit (675).
    static constexpr int kSoloGuardar = 0, kGuardarYCerrar = 1, kGuardarYSalir = 2;

    // Title and message: empty leaves the page file's texts.
    TPageInputSaveFiles(TSarvikApp& app, int mode, const DString& title, const DString& message);
    ~TPageInputSaveFiles() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Relayout() override;

    TSarvikApp& app;
    int32_t mode = kSoloGuardar;
    DString title, message;
    // The objects listed, in the data set's order, with the names shown and their check boxes (children of
    // "boxOptions", none when the page file has no template); not owned.
    struct TObjeto {
        TElementoGPS* elemento = nullptr;
        std::string nombre;
        TPDAUIEngineElement* casilla = nullptr;
    };
    std::vector<TObjeto> objects;
    // The data set's last save failed: the page stayed open.
    bool saveFailed = false;
    // The files the last "yes" wrote, as the notice names them (paths separated by ", ").
    std::string written;

    TPDAUIEngineElement *imgIcon = nullptr, *lblTitle = nullptr, *lblMessage = nullptr, *boxOptions = nullptr,
                        *chkTemplate = nullptr, *usercontrolBottomBar = nullptr, *boxBody = nullptr;
    TPDAUIEngineElement *btnCancel = nullptr, *btnNo = nullptr, *btnYes = nullptr, *btnScrollUp = nullptr,
                        *btnScrollDown = nullptr;

private:
    void Lista();
    // Runs the mode's follow-up and closes with 1; a mode other than 0, 1 or 2 does nothing.
    void Sigue();
    void Guarda();
    // Whether the data set now holds an object needing a save that the list does not show; the page then
    // lists again and answers nothing, so the follow-up never drops an object the user has not seen.
    bool HayObjetosSinMostrar() const;
};
