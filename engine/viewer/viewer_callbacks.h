// The callbacks through which the engine asks the program (pages, questions, refreshes) and the command
// record that crosses between them. Each callback is a pair {function, program word}; the program word is
// the function's first argument. The engine interface's setters fill the pairs after its start; a pair
// whose function is null is not registered, and every caller says what it does instead.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/vectors.h"
#include "model/interfaces/element_forward.h"
#include "model/interfaces/element_types.h"

class TElementoGPS;
class TFuncEvent;
class TCallbackOrvan;
class TGeoCode;
class TOpenFileNameOrvan;
class TStringNomFitx;
enum EFlagsTools : int32_t;

// A command for the program's or the engine's executor. Either side may make and free it.
class TCommandOrvandaladv {
public:
    explicit TCommandOrvandaladv(int32_t id = -1, const char* texto = nullptr, TElementoGPS* elemento = nullptr,
                                 int32_t valor2 = 0, int32_t valor3 = 0)
        : comanda(id), argumento(texto ? texto : ""), elemento(elemento), valor2(valor2), valor3(valor3) {}

    int32_t comanda; // -1: unset
    DString argumento;
    TElementoGPS* elemento; // the command's target; null when none
    int32_t reservado = 0;
    int32_t valor2; // passed on untouched
    int32_t valor3;
    float valor_numero = -1.0f; // numeric input of view commands; -1 none
};

// One callback pair.
template <class F> struct TParCallback {
    F funcion = nullptr;
    void* app = nullptr;
    void Set(F f, void* a) {
        funcion = f;
        app = a;
    }
    explicit operator bool() const { return funcion != nullptr; }
};

// Signatures (after the program word).
using TCbFileOpen = int (*)(void* app, TOpenFileNameOrvan& peticion);
using TCbInputText = int (*)(void* app, const char* titulo, const char* texto, const char* inicial, const char* otro,
                             int tipo, bool flag, TFuncEvent* continuacion);
using TCbInputTime = int (*)(void* app, const char* a, const char* b, const char* c);
using TCbVoid = void (*)(void* app);
using TCbClosePage = void (*)(void* app, int pagina, const char* nombre, TElementoGPS* elemento);
using TCbAskGeoCode = int (*)(void* app, const char* texto, int tipo, const char* otro);
using TCbZoomToItModal = void (*)(void* app, bool& modal);
using TCbBool = bool (*)(void* app);
using TCbListas = int (*)(void* app, TElementoGPS* raiz, int tipo, const TTipoObjetoGPS* tipos,
                          EFlagsContextMenuElemGPS flags, const char* titulo, TFuncEvent* continuacion);
using TCbAskRadio = int (*)(void* app, const char* titulo, const char* texto, VectorS<DString>* opciones, int elegida,
                            bool flag, TFuncEvent* continuacion);
using TCbAttachment = void (*)(void* app, TElementoGPS* elemento, TStringNomFitx& fichero, const char* texto,
                               int numero);
using TCbShowTools = void (*)(void* app, TElementoGPS* elemento, EFlagsTools flags);
using TCbAlertDownload = int (*)(void* app, const char* a, const char* b);
using TCbProperties = int (*)(void* app, TElementoGPS* elemento, int modo, const char* texto, TFuncEvent* continuacion);
using TCbDatosModif = void (*)(void* app, TElementoGPS* elemento, EFlgaDatosModificados tipo);
using TCbMemoria = int (*)(void* app);
using TCbTema = void (*)(void* app, const char* tema);
using TCbEjecutaComanda = void (*)(void* app, TCommandOrvandaladv& comanda, bool inmediato);
using TCbCPU100 = void (*)(void* app, bool activo);
using TCbFotoViews = bool (*)(void* app, TStringNomFitx& fichero, const char* texto, int modo);
using TCbTextViews = bool (*)(void* app, const char* texto, const char* titulo, int modo);
using TCbInvalidate = void (*)(void* app, bool todo);

// The common viewer's pairs, in the order of the object.
struct TCallbacksVisorComun {
    TParCallback<TCbFileOpen> file_open;
    TParCallback<TCbInputText> input_text;
    TParCallback<TCbInputTime> input_time;
    TParCallback<TCbVoid> quit;
    TParCallback<TCbClosePage> close_page;
    TParCallback<TCbAskGeoCode> ask_geocode;
    TParCallback<TCbZoomToItModal> zoom_modal;
    TParCallback<TCbBool> wake_up;
    TParCallback<TCbBool> app_visible;
    TParCallback<TCbBool> main_map_visible;
    TParCallback<TCbListas> listas;
    TParCallback<TCbAskRadio> ask_radio;
    TParCallback<TCbAttachment> attachment;
    TParCallback<TCbVoid> update_graph;
    TParCallback<TCbShowTools> show_tools;
    TParCallback<TCbAlertDownload> alert_download;
    TParCallback<TCbVoid> skin_changed;
    TParCallback<TCbVoid> language_changed;
};

// The device viewer's own pairs.
struct TCallbacksVisorDevice {
    TParCallback<TCbProperties> properties;
    TParCallback<TCbVoid> objeto_selecc;
    TParCallback<TCbVoid> actu_checks;
    TParCallback<TCbVoid> actu_screen;
    TParCallback<TCbDatosModif> datos_modif;
    TParCallback<TCbMemoria> memoria_ui;
    TParCallback<TCbTema> tema_ui;
    TParCallback<TCbEjecutaComanda> ejecuta_comanda;
    TParCallback<TCbCPU100> cpu100;
    TParCallback<TCbFotoViews> foto_views;
    TParCallback<TCbTextViews> text_views;
    // Kept for the map view's drawing context, which invalidates the window itself.
    TParCallback<TCbInvalidate> invalidate;
};
