// TPageChat: the conversation with one friend of the friends service (or, in expenses mode, the friend's
// shared-expenses list): the messages drawn by the friend-chat control, an input line that sends on Enter,
// a context menu on a message and, when the service offers expenses, a badge tool to switch. The lists
// callback with the chat flag makes it (one at a time: the application keeps it as its chat page); owned by
// the page stack; UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/uiengine/element_base/page.h"
#include "base/dstring.h"
#include "model/interfaces/system_numbers.h"

class TCommandOrvandaladv;
class TElementoGPS;
class TFriendChat;
class TFrMessage;
class TFuncEvent;
class TSarvikApp;
class TUserControlFriendChat;

// What the chat page asks of the engine. The default table answers through the application's viewer and
// friends service; tests set their own (null restores the default).
struct TServiciosChat {
    // The viewer still holds the element (it may have been deleted: it is only compared, never read).
    bool (*existe)(TSarvikApp& app, const TElementoGPS* element) = nullptr;
    // Sends the text to the friend as a message of kind 1 (the engine reports its own failures).
    void (*enviaMensaje)(TSarvikApp& app, TElementoGPS* amigo, const char* texto) = nullptr;
    // The count a badge tool shows for the command and element.
    int (*badge)(TSarvikApp& app, TElementoGPS* element, int command) = nullptr;
    // Ends the engine's list request (owner, not accepted, nothing chosen, the event).
    void (*endLists)(TSarvikApp& app, TElementoGPS* owner, TFuncEvent* event) = nullptr;
    // Runs an element command through the viewer.
    void (*ejecuta)(TSarvikApp& app, TCommandOrvandaladv& command) = nullptr;
    // The friends list's option bits (bit 0: shared expenses).
    uint32_t (*opciones)(TSarvikApp& app, TFriendChat* chat) = nullptr;
    // Makes the element the data set's selected element.
    void (*selecciona)(TSarvikApp& app, TElementoGPS* element) = nullptr;
};
void SetServiciosChat(const TServiciosChat* servicios);
const TServiciosChat& ServiciosChat();

class TPageChat : public TPDAUIEngineElementPage {
public:
    enum Modo : int32_t { kChat = 0, kGastos = 1 };
    // The message kind of a typed message.
    static constexpr int kTipoTexto = 1;
    static constexpr uint32_t kOpcionGastos = 0x01;
    static constexpr int kTeclaEnter = 13;

    // element: a TFriendChat (chat mode) or a TListaGastos (expenses mode, the chat its parent); reply: the
    // lists callback's event (copied; may be null).
    TPageChat(TSarvikApp& app, TElementoGPS* element, const DString& title, const TFuncEvent* reply);
    ~TPageChat() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    // Enter sends; no key moves the focus.
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // Leaving the engine keeps the unsent text with the chat and ends the list request; a rebuild does
    // neither (Reload).
    void Unload() override;
    void Reload() override;

    TSarvikApp& app;
    TFriendChat* chat = nullptr; // the engine's
    int32_t mode = kChat;
    DString title;
    std::unique_ptr<TFuncEvent> replyEvent;
    TFrMessage* selectedMessage = nullptr;
    bool closingChat = false;
    bool reloading = false;
    TUserControlFriendChat* usercontrolFriendChat = nullptr;
    TPDAUIEngineElement *lblTitle = nullptr, *lblInfo = nullptr, *textBox = nullptr, *ctmContextMenu = nullptr,
                        *usercontrolBottomBar = nullptr;

private:
    void Envia();
    void MenuContextual(const TPDAUIEngineCommand& command);
    void MenuItem(TPDAUIEngineCommand& command);
    void DatosModificados();
    void Rellena();
};
