// The map view's services for the map pages: each passes the page's request to the viewer or the engine
// interface (see sarvik_app.h). The viewer's parts that are not there yet answer with their stated defaults:
// no point editing, no selection under the pointer, no fleet demo to cancel, no remote API.
#include "app/application/sarvik_app.h"
#include "app/uiengine/core/engine.h"

#include "base/program_log.h"
#include "model/commands/commands.h"
#include "model/interfaces/system_numbers.h"

namespace {

// The start-up notice's title: what the notice is about.
constexpr char kTituloAvisoInicio[] = "Data folder";

} // namespace

bool TSarvikApp::PaintMapView(IDC& target, const TRectIG& rect, bool quick) {
    TVisor_OrvandalDuvari* visor = engineInterface.Visor();
    if (!visor) return false;
    visor->RepintateI(target, &rect, quick);
    return true;
}

void TSarvikApp::MapMouseDown(int x, int y, int flags, uint32_t time) {
    if (TVisor_OrvandalDuvari* visor = engineInterface.Visor()) visor->MouseDown(x, y, flags, time);
}

void TSarvikApp::MapMouseMove(int x, int y, int flags, uint32_t time) {
    if (TVisor_OrvandalDuvari* visor = engineInterface.Visor()) visor->MouseMove(x, y, flags, time);
}

void TSarvikApp::MapMouseUp(int x, int y, int flags) {
    if (TVisor_OrvandalDuvari* visor = engineInterface.Visor()) visor->MouseUp(x, y, flags);
}

void TSarvikApp::MapDoubleClick(int x, int y) {
    if (TVisor_OrvandalDuvari* visor = engineInterface.Visor()) visor->MouseDblClick(x, y);
}

void TSarvikApp::MapPointerEnded() {
    // The map drawing context keeps no state of the pointer interaction between paints yet.
}

void TSarvikApp::MapZoomWheel(int steps, const TPointIG& point) {
    engineInterface.ZoomWheel(steps, point);
}

bool TSarvikApp::OpenDroppedFiles(const std::vector<std::string>& files, const TPointIG&) {
    return OpenFiles(files, false);
}

void TSarvikApp::SetMobileAnchors(const TPointIG& normal, const TPointIG& ahead) {
    engineInterface.SetPixelPosMobile(normal, ahead);
}

int TSarvikApp::MapWindowState() {
    TVisor_OrvandalDuvari* visor = engineInterface.Visor();
    return visor ? visor->EstadoWinMapa() : 0;
}

bool TSarvikApp::EngineMessage(uint32_t message, uint64_t wParam, int64_t lParam, bool& viewChanged) {
    return engineInterface.MensajeMotor(message, wParam, lParam, viewChanged);
}

void TSarvikApp::NotifyViewChanged() {
    if (mapPage) mapPage->OnViewChanged();
}

bool TSarvikApp::EditingPoints() {
    // The viewer's point editing is not there yet: never editing.
    return false;
}

bool TSarvikApp::Navigating() {
    return engineInterface.Navegacion_Activada();
}

bool TSarvikApp::FleetControlActive() {
    return engineInterface.ControlFlota_EsActivo();
}

bool TSarvikApp::OkToRepaint() {
    return engineInterface.Visor() ? engineInterface.IsOkToRepaint() : true;
}

void TSarvikApp::PauseMapCentering(bool pause) {
    engineInterface.PauseMovingMapCentering(pause);
}

void TSarvikApp::ReloadCommandLists() {
    engineInterface.ReloadMenus();
    // The notice that lets open menus leave the replaced main list, which is freed once it has gone round.
    if (engine) engine->PostEngineCommand(TPDAUIEngineCommand(nullptr, "orvanEngine_datosModificados"));
}

int TSarvikApp::MapNeedsOpenGL() {
    return engineInterface.Visor() ? engineInterface.RequieresOpenGL() : -1;
}

void TSarvikApp::StartupStage2() {
    ++startupStage2Runs;
    // The viewer's start-up files and start-up work come with its start-up stages; until then the stage is
    // only logged, so that the end of the start-up shows in the log.
    RegistraComun("Start-up stage 2: the map page is ready", true);
    if (!startupNotice.IsEmpty()) {
        // Over the map and whatever start-up page the root page opened, like the program's other notices; the
        // call returns at once.
        const DString texto = startupNotice;
        startupNotice = "";
        ShowMessageBox(texto.c_str(), kTituloAvisoInicio, CAJA_EMPUJADA, 0, nullptr);
    }
}

bool TSarvikApp::RunOnViewer(int command, const char* text) {
    TVisor_OrvandalDuvari* visor = engineInterface.Visor();
    return visor && visor->Ejecuta_Comanda(command, nullptr, text ? text : "");
}

// The point is in the coordinates the viewer's mouse handlers take (the map's last pointer position); the
// flag is off, as for every focus that a long press or a context menu asks for.
void TSarvikApp::FocusObjectAt(int x, int y) {
    if (TVisor_OrvandalDuvari* visor = engineInterface.Visor()) visor->SetFocus_Objeto_Coords(TPointIG(x, y), false);
}

void TSarvikApp::CancelMovingMap() {
    // The fleet's moving-map demonstration is not there yet: nothing runs to cancel.
}

void TSarvikApp::RunOrvandalApi(int first, int second) {
    DString line("Orvandal API request not served: ");
    line << first << ", " << second;
    RegistraComun(line.c_str(), true);
}

bool TSarvikApp::CommandChecked(int command, const char* text) {
    TCommandOrvandaladv query(command, text ? text : "");
    int kind = 0, value = 0;
    bool visible = true, enabled = true;
    if (!QueryCommandState(query, kind, value, visible, enabled)) return false;
    return kind != 0 && value != 0;
}
