// The engine interface's callback setters and completions. Each setter stores the program's pair where
// the engine asks it (the common viewer, the device viewer or the data set); each completion hands the
// program's answer to the device viewer. Called after Inicializa1; before it nothing exists to hold a pair
// or take an answer and the call is logged.
#include "model/dataset/file_types_table.h"
#include "base/program_log.h"
#include "facade/engine_interface.h"

namespace {

// Returning void lets the callers write "return SinVisor(...)", which logs and leaves before a
// null pointer is used. The name passed in starts the line, as in "SetCallbackQuit: no viewer
// yet". The refused pair is not kept for later, so the program has to call the setter again once
// the viewer exists.
void SinVisor(const char* setter) {
    DString s(setter);
    s << ": no viewer yet";
    RegistraComun(s.c_str(), true);
}

} // namespace

// This pair goes to the data set, so the test is on datos_ and the setter works even while there
// is no viewer. The answer takes another way: EndMessageBox needs the viewer.
void TOrvandalEngineInterface::SetCallbackMessageBox(TDatos_Orvandal::TFuncMessageBox f, void* app) {
    if (!datos_) return SinVisor("SetCallbackMessageBox");
    datos_->SetCallbackMessageBox(f, app);
}

// Like the message box pair, this one is held by the data set and does not depend on visor_.
void TOrvandalEngineInterface::SetCallBackAlertPopup(TDatos_Orvandal::TFuncAlertPopup f, void* app) {
    if (!datos_) return SinVisor("SetCallBackAlertPopup");
    datos_->SetCallBackAlertPopup(f, app);
}

// The viewer has two groups of pairs, CallbacksDevice() for the device viewer and Callbacks() for
// the common one. A setter must write to the group whose code asks for the pair, since a pair
// stored elsewhere is not found there.
void TOrvandalEngineInterface::SetCallbackProperties(TCbProperties f, void* app) {
    if (!visor_) return SinVisor("SetCallbackProperties");
    visor_->CallbacksDevice().properties.Set(f, app);
}

void TOrvandalEngineInterface::SetCallbackListas(TCbListas f, void* app) {
    if (!visor_) return SinVisor("SetCallbackListas");
    visor_->Callbacks().listas.Set(f, app);
}

void TOrvandalEngineInterface::SetCallbackFileOpen(TCbFileOpen f, void* app) {
    // Leaving here also skips the bridge below, so a refused call changes neither of the two
    // places that hold this pair.
    if (!visor_) return SinVisor("SetCallbackFileOpen");
    visor_->Callbacks().file_open.Set(f, app);
    // The model's synchronous file requests (save as, pick a file) go to the same page.
    SetCallbackFileOpen_Bridge(f, app);
}

void TOrvandalEngineInterface::SetCallbackInputText(TCbInputText f, void* app) {
    if (!visor_) return SinVisor("SetCallbackInputText");
    visor_->Callbacks().input_text.Set(f, app);
}

void TOrvandalEngineInterface::SetCallbackInputTime(TCbInputTime f, void* app) {
    if (!visor_) return SinVisor("SetCallbackInputTime");
    visor_->Callbacks().input_time.Set(f, app);
}

void TOrvandalEngineInterface::SetCallbackAskRadio(TCbAskRadio f, void* app) {
    if (!visor_) return SinVisor("SetCallbackAskRadio");
    visor_->Callbacks().ask_radio.Set(f, app);
}

void TOrvandalEngineInterface::SetCallbackAskGeoCode(TCbAskGeoCode f, void* app) {
    if (!visor_) return SinVisor("SetCallbackAskGeoCode");
    visor_->Callbacks().ask_geocode.Set(f, app);
}

// Several setters share the type TCbVoid, so storing the pair in another field of that type would
// still compile; the field name is the only thing that tells them apart.
void TOrvandalEngineInterface::SetCallbackActuChecks(TCbVoid f, void* app) {
    if (!visor_) return SinVisor("SetCallbackActuChecks");
    visor_->CallbacksDevice().actu_checks.Set(f, app);
}

void TOrvandalEngineInterface::SetCallbackObjetoSelecc(TCbVoid f, void* app) {
    if (!visor_) return SinVisor("SetCallbackObjetoSelecc");
    visor_->CallbacksDevice().objeto_selecc.Set(f, app);
}

void TOrvandalEngineInterface::SetCallbackActuScreen(TCbVoid f, void* app) {
    if (!visor_) return SinVisor("SetCallbackActuScreen");
    visor_->CallbacksDevice().actu_screen.Set(f, app);
}

void TOrvandalEngineInterface::SetCallbackInvalidate(TCbInvalidate f, void* app) {
    if (!visor_) return SinVisor("SetCallbackInvalidate");
    visor_->CallbacksDevice().invalidate.Set(f, app);
}

void TOrvandalEngineInterface::SetCallbackDatosModif(TCbDatosModif f, void* app) {
    if (!visor_) return SinVisor("SetCallbackDatosModif");
    visor_->CallbacksDevice().datos_modif.Set(f, app);
}

// This pair has the same type as the one for SetCallbackActuScreen but lives in the common group,
// not the device one.
void TOrvandalEngineInterface::SetCallbackUpdateGraph(TCbVoid f, void* app) {
    if (!visor_) return SinVisor("SetCallbackUpdateGraph");
    visor_->Callbacks().update_graph.Set(f, app);
}

void TOrvandalEngineInterface::SetCallbackShowTools(TCbShowTools f, void* app) {
    if (!visor_) return SinVisor("SetCallbackShowTools");
    visor_->Callbacks().show_tools.Set(f, app);
}

void TOrvandalEngineInterface::SetCallbackQuit(TCbVoid f, void* app) {
    if (!visor_) return SinVisor("SetCallbackQuit");
    visor_->Callbacks().quit.Set(f, app);
}

void TOrvandalEngineInterface::SetCallbackClosePage(TCbClosePage f, void* app) {
    if (!visor_) return SinVisor("SetCallbackClosePage");
    visor_->Callbacks().close_page.Set(f, app);
}

void TOrvandalEngineInterface::SetCallbackFotoViews(TCbFotoViews f, void* app) {
    if (!visor_) return SinVisor("SetCallbackFotoViews");
    visor_->CallbacksDevice().foto_views.Set(f, app);
}

void TOrvandalEngineInterface::SetCallbackTextViews(TCbTextViews f, void* app) {
    if (!visor_) return SinVisor("SetCallbackTextViews");
    visor_->CallbacksDevice().text_views.Set(f, app);
}

void TOrvandalEngineInterface::SetCallbackSkinChanged(TCbVoid f, void* app) {
    if (!visor_) return SinVisor("SetCallbackSkinChanged");
    visor_->Callbacks().skin_changed.Set(f, app);
}

void TOrvandalEngineInterface::SetCallbackLanguageChanged(TCbVoid f, void* app) {
    if (!visor_) return SinVisor("SetCallbackLanguageChanged");
    visor_->Callbacks().language_changed.Set(f, app);
}

// The pair is only stored here; the function is not called at registration, and f is passed on
// without a null test.
void TOrvandalEngineInterface::SetCallbackGetUIEngineMemoryUsed(TCbMemoria f, void* app) {
    if (!visor_) return SinVisor("SetCallbackGetUIEngineMemoryUsed");
    visor_->CallbacksDevice().memoria_ui.Set(f, app);
}

void TOrvandalEngineInterface::SetCallBackChangeUITheme(TCbTema f, void* app) {
    if (!visor_) return SinVisor("SetCallBackChangeUITheme");
    visor_->CallbacksDevice().tema_ui.Set(f, app);
}

void TOrvandalEngineInterface::SetCallBackEjecutaComanda(TCbEjecutaComanda f, void* app) {
    if (!visor_) return SinVisor("SetCallBackEjecutaComanda");
    visor_->CallbacksDevice().ejecuta_comanda.Set(f, app);
}

void TOrvandalEngineInterface::SetCallBackEqueueAttachment(TCbAttachment f, void* app) {
    if (!visor_) return SinVisor("SetCallBackEqueueAttachment");
    visor_->Callbacks().attachment.Set(f, app);
}

void TOrvandalEngineInterface::SetCallBackCPU100mode(TCbCPU100 f, void* app) {
    if (!visor_) return SinVisor("SetCallBackCPU100mode");
    visor_->CallbacksDevice().cpu100.Set(f, app);
}

void TOrvandalEngineInterface::SetCallBackZoomToItModal(TCbZoomToItModal f, void* app) {
    if (!visor_) return SinVisor("SetCallBackZoomToItModal");
    visor_->Callbacks().zoom_modal.Set(f, app);
}

void TOrvandalEngineInterface::SetCallBackWakeUp(TCbBool f, void* app) {
    if (!visor_) return SinVisor("SetCallBackWakeUp");
    visor_->Callbacks().wake_up.Set(f, app);
}

// This setter and SetCallBack_IsMainMapVisible take the same type and keep separate fields, so the
// program can answer differently for the whole application and for its main map.
void TOrvandalEngineInterface::SetCallBack_IsAppVisible(TCbBool f, void* app) {
    if (!visor_) return SinVisor("SetCallBack_IsAppVisible");
    visor_->Callbacks().app_visible.Set(f, app);
}

void TOrvandalEngineInterface::SetCallBack_IsMainMapVisible(TCbBool f, void* app) {
    if (!visor_) return SinVisor("SetCallBack_IsMainMapVisible");
    visor_->Callbacks().main_map_visible.Set(f, app);
}

void TOrvandalEngineInterface::SetCallBackAlertDownload(TCbAlertDownload f, void* app) {
    if (!visor_) return SinVisor("SetCallBackAlertDownload");
    visor_->Callbacks().alert_download.Set(f, app);
}

// ---- Completions ----------------------------------------------------------------------------------

void TOrvandalEngineInterface::EndProperties(TElementoGPS* elemento, int resultado, TFuncEvent* continuacion) {
    // On this early return continuacion is neither run nor deleted, so it remains with the caller.
    // The same holds for the other completions that take one.
    if (!visor_) return SinVisor("EndProperties");
    visor_->Respuesta_Propiedades_UI(elemento, resultado, continuacion);
}

void TOrvandalEngineInterface::EndLists(TElementoGPS* raiz, int resultado, TElementoGPS* elegido, bool& cerrar_pagina,
                                        TFuncEvent* continuacion) {
    // The output is set before the viewer is tested, so the caller reads false, and not an unset
    // value, when there is no viewer to decide.
    cerrar_pagina = false;
    if (!visor_) return SinVisor("EndLists");
    visor_->Respuesta_Listas(raiz, resultado, elegido, cerrar_pagina, continuacion);
}

void TOrvandalEngineInterface::EndFileOpen(int resultado, const char* fichero, int tipo) {
    if (!visor_) return SinVisor("EndFileOpen");
    visor_->Respuesta_Fichero(resultado, fichero, tipo);
}

// Only the button number comes back, with nothing to say which message box it belongs to; matching
// it to the question is left to the viewer.
void TOrvandalEngineInterface::EndMessageBox(int boton) {
    if (!visor_) return SinVisor("EndMessageBox");
    visor_->Respuesta_MessageBox(boton);
}

void TOrvandalEngineInterface::EndInputText(int resultado, const char* texto, TFuncEvent* continuacion) {
    if (!visor_) return SinVisor("EndInputText");
    visor_->Respuesta_Texto(resultado, texto, continuacion);
}

// Both arguments are integers, so swapping them would compile: resultado goes first, then the
// chosen option. Neither is checked for range here.
void TOrvandalEngineInterface::EndAskRadio(int resultado, int elegida, TFuncEvent* continuacion) {
    if (!visor_) return SinVisor("EndAskRadio");
    visor_->Respuesta_Opcion(resultado, elegida, continuacion);
}

// With no viewer the caller's geocode is left untouched.
void TOrvandalEngineInterface::EndAskGeoCode(int resultado, TGeoCode& geocode) {
    if (!visor_) return SinVisor("EndAskGeoCode");
    visor_->Respuesta_GeoCode(resultado, geocode);
}
