// The friends chat page (see page_chat.h).
#include "app/pages/online/page_chat.h"

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/repeater.h"
#include "app/elements/text_box.h"
#include "app/navpages/friends_controls.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "base/deferred_calls.h"
#include "graphics/symbol_cache.h"
#include "model/commands/commands.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/system_numbers.h"
#include "online/friend_chat.h"
#include "online/friends_list.h"
#include "viewer/device_viewer.h"
#include "viewer/viewer_services.h"

namespace {

// Shows the messages of a friends chat or its expense list, sends typed lines and opens a menu on
// a message. The constructor picks the mode from the element's type, and both modes work on the
// same chat object. Sending, badge counts, selection and the existence test go through a
// replaceable service table. The page does not own the chat, so DatosModificados and Unload ask
// whether it still exists before they use it. Unload keeps the unsent text, ends the list request
// and drops the chat, except during Reload, which needs the chat again.
constexpr char kPaginaPageChat[] = "pageChat";
constexpr char kNombrePagina[] = "PageChat";
constexpr char kDatosModificados[] = "orvanEngine_datosModificados";
// The context menu of a message: its map menu for the selected element.
constexpr uint32_t kFlagsMenuMensaje = 2;
// The badge tools' labels ({H1410} "Expenses", {H1411} "Chat") and the send tool's ({Q1}).
constexpr char kEtiquetaGastos[] = "{H1410}";
constexpr char kEtiquetaChat[] = "{H1411}";
constexpr char kEtiquetaEnviar[] = "{Q1}";
// The inheritable value the input dialogs give their "ok" tool.
constexpr int kValorHerramientaOk = 2;

TVisor_OrvandalDuvari* Visor(TSarvikApp& app) {
    return app.engineInterface.Visor();
}

// The default table is built on the first call and lives until the program ends. Its functions
// cope with what is absent: without a viewer or data the existence test says no, without a friends
// service the badge count is 0, and without a parent friend or friends list the options are 0.
const TServiciosChat& DefectoPageChat() {
    static const TServiciosChat s{[](TSarvikApp& app, const TElementoGPS* e) {
                                      TVisor_OrvandalDuvari* v = Visor(app);
                                      return e && v && v->Datos() && v->Datos()->Busca_Elemento(e) != nullptr;
                                  },
                                  [](TSarvikApp& app, TElementoGPS* amigo, const char* texto) {
                                      if (TVisor_OrvandalDuvari* v = Visor(app))
                                          v->Friends_SendMessage(amigo, texto, TPageChat::kTipoTexto, nullptr, nullptr,
                                                                 nullptr);
                                  },
                                  [](TSarvikApp&, TElementoGPS* e, int comanda) {
                                      TServicioAmigosVisor* s = ServicioAmigosRegistrado();
                                      return s ? s->GetBadgeNumber(e, comanda) : 0;
                                  },
                                  [](TSarvikApp& app, TElementoGPS* owner, TFuncEvent* event) {
                                      bool cerrar = false;
                                      app.engineInterface.EndLists(owner, 0, nullptr, cerrar, event);
                                  },
                                  [](TSarvikApp& app, TCommandOrvandaladv& c) {
                                      if (TVisor_OrvandalDuvari* v = Visor(app)) v->Ejecuta_Comanda_Elemento(c);
                                  },
                                  [](TSarvikApp&, TFriendChat* chat) -> uint32_t {
                                      TFriend* amigo = chat ? chat->GetParentFriend() : nullptr;
                                      TFriends* lista = amigo ? amigo->GetFriends() : nullptr;
                                      return lista ? uint32_t(lista->ServerFlags()) : 0u;
                                  },
                                  [](TSarvikApp& app, TElementoGPS* e) {
                                      if (TVisor_OrvandalDuvari* v = Visor(app)) v->SetObjetoSeleccionado(e, -1);
                                  }};
    return s;
}

// Null selects the default table.
const TServiciosChat* g_serviciosPageChat = nullptr;

} // namespace

// Only the pointer is kept, so the table must outlive its use; null brings the defaults back.
void SetServiciosChat(const TServiciosChat* servicios) {
    g_serviciosPageChat = servicios;
}

const TServiciosChat& ServiciosChat() {
    return g_serviciosPageChat ? *g_serviciosPageChat : DefectoPageChat();
}

// A null element or one of another type matches neither cast, and the page then works without a
// chat. The reply event is copied, so the caller's own need not live as long as the page.
TPageChat::TPageChat(TSarvikApp& app, TElementoGPS* element, const DString& title, const TFuncEvent* reply)
    : TPDAUIEngineElementPage(kNombrePagina), app(app), title(title) {
    if (auto* c = dynamic_cast<TFriendChat*>(element)) {
        chat = c;
        mode = kChat;
    } else if (auto* g = dynamic_cast<TListaGastos*>(element)) {
        // An expense list whose parent is no chat gives a page without a chat.
        chat = g->chat;
        mode = kGastos;
    }
    if (reply) replyEvent = std::make_unique<TFuncEvent>(*reply);
}

TPageChat::~TPageChat() {
    // Only this page's own registration is cleared; if another chat page has taken the place, it
    // stays.
    if (app.chatPage == this) app.chatPage = nullptr;
    // The reply event is handed over only here, after any end of the list request made by Unload.
    ServiciosChat().endLists(app, nullptr, replyEvent.get());
}

bool TPageChat::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                     const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageChat);
    onContextMenuCommand = "showContextMenu";
    usercontrolFriendChat = dynamic_cast<TUserControlFriendChat*>(FindElementById("usercontrolFriendChat", true));
    lblTitle = FindElementById("lblTitle", true);
    lblInfo = FindElementById("lblInfo", true);
    textBox = FindElementById("textBox", true);
    ctmContextMenu = FindElementById("ctmContextMenu", true);
    usercontrolBottomBar = FindElementById("usercontrolBottomBar", true);

    const TServiciosChat& s = ServiciosChat();
    AnyadeHerramienta(*this, usercontrolBottomBar, "{B10}", "cancel", "commonGoBack");
    // The switch tool needs a chat whose friends list has the expenses option set. It names the
    // view not shown: in chat mode it is "gastos" with the expense count, in expense mode "chat"
    // with the chat count.
    if (chat && (s.opciones(app, chat) & kOpcionGastos)) {
        const bool gastos = mode == kChat;
        const char* etiqueta = gastos ? kEtiquetaGastos : kEtiquetaChat;
        const char* nombre = gastos ? "gastos" : "chat";
        const char* imagen = gastos ? "tools/commonCommand3226" : "";
        const int comanda = gastos ? COMANDA_LISTA_GASTOS : COMANDA_AMIGO_CHAT;
        if (auto* barra = dynamic_cast<TUserControlBottomBar*>(usercontrolBottomBar)) {
            barra->AddBadgeTool(Traduce(*this, etiqueta).c_str(), nombre, imagen, comanda, chat);
        } else if (TPDAUIEngineElement* b = AnyadeHerramienta(*this, usercontrolBottomBar, etiqueta, nombre, imagen)) {
            // A plain bar shows the count beside the label.
            const int cuenta = s.badge(app, chat, comanda);
            // A count of 3 turns the label "Expenses" into "Expenses (3)"; a count of 0 adds
            // nothing.
            if (cuenta > 0) b->label << " (" << cuenta << ")";
        }
    }
    if (TPDAUIEngineElement* enviar = AnyadeHerramienta(*this, usercontrolBottomBar,
                                                        Traduce(*this, kEtiquetaEnviar).c_str(), "send", "commonSend"))
        enviar->inputMode = kValorHerramientaOk;
    if (lblTitle) lblTitle->label = title;
    if (usercontrolFriendChat) {
        SetFocus(usercontrolFriendChat, true);
        usercontrolFriendChat->FillMessages(chat, mode == kGastos);
    }
    // The engine's chat drawing takes the skin's bubble and status pictures when the skin has them.
    for (const char* nombre : {"chat_bubble", "chat_messages_status"}) {
        // A picture the skin lacks or the cache already has is skipped. The cache takes ownership
        // of what it is given, so it gets a copy and the skin's bitmap stays with the resources.
        TDibIG* bmp = resources.GetBitmap(nombre);
        if (!bmp || CacheBMP::Existe(nombre)) continue;
        auto copia = std::make_unique<TDibIG>();
        if (copia->Asigna(*bmp)) CacheBMP::SetDIB(nombre, std::move(copia));
    }
    if (chat) {
        if (auto* t = dynamic_cast<TPDAUIEngineElementTextBox*>(textBox)) {
            // Brings back the line that Unload stored on the chat, so unsent text outlives the
            // page.
            const DString kept = chat->GetEditTextNotSent();
            t->SetValue(kept, kept.strlen(), false);
        }
    }
    return loaded;
}

void TPageChat::Paint(IDC& dc, int x, int y) {
    if (chat) chat->Reset_y_Items();
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

// Enter takes the same "send" path as the tool. Every key that arrives here is marked handled and
// suppressed, also those that do nothing.
void TPageChat::OnKeyDown(int key, bool& handled, bool& suppressed) {
    if (key == kTeclaEnter) TSarvikApp::EnviaComando(this, "send");
    handled = true;
    suppressed = true;
}

// The message goes to the chat's parent friend, not to the chat itself. The text is copied before
// the box is emptied, and the focus returns to the box for the next line. Without a text box an
// empty text is handed over.
void TPageChat::Envia() {
    auto* t = dynamic_cast<TPDAUIEngineElementTextBox*>(textBox);
    const DString texto = t ? t->value : DString();
    // An empty line is handed over too: the engine decides.
    ServiciosChat().enviaMensaje(app, chat ? static_cast<TElementoGPS*>(chat->GetParentFriend()) : nullptr,
                                 texto.c_str());
    if (t) {
        t->SetValue(DString(), 0, false);
        SetFocus(t, true);
    }
}

void TPageChat::MenuContextual(const TPDAUIEngineCommand& command) {
    if (!chat || !usercontrolFriendChat) return;
    int y = command.y;
    const TRectIG r = usercontrolFriendChat->rptRepeater ? usercontrolFriendChat->rptRepeater->GetScreenRect()
                                                         : usercontrolFriendChat->GetScreenRect();
    int desplazamiento = 0;
    if (TPDAUIEngineScrollBarBase* bar = BarraDe(usercontrolFriendChat->rptRepeater))
        desplazamiento = int(bar->position);
    // Turns the screen position into one inside the whole scrolled list: with y 300, a list top of
    // 100 and a scroll position of 250 the result is 450. Without a scroll bar the offset is 0.
    y = y - r.top + desplazamiento;
    int indice = -1, parte = -1;
    chat->GetMsgAt(command.x - r.left, y, indice, parte);
    // An index still at -1 means that no message was hit, and no menu opens. The first argument
    // picks the list: 1 for expenses, 0 for chat messages.
    TFrMessage* m = indice >= 0 ? chat->getMessage(mode == kGastos ? 1 : 0, indice) : nullptr;
    if (!m) return;
    selectedMessage = m;
    // The selection must come before the menu is made, because the menu's arguments do not name
    // the message.
    ServiciosChat().selecciona(app, m);
    TPDAUIEngineElementPage* menu =
        CreaPagina(app, "TPageContextMenu", {int64_t(kFlagsMenuMensaje), int64_t(-1), int64_t(0)});
    TPDAUIEngineCommand reply(this, "showToolsMenuEnd");
    app.MuestraPagina(menu, &reply, nullptr, false, false);
}

void TPageChat::MenuItem(TPDAUIEngineCommand& command) {
    const TItemComanda* entrada = TUserControlBottomBar::CommandItemOf(command.sender);
    if (!entrada) return;
    // The command acts on the message last hit by MenuContextual, which is why selectedMessage
    // outlives that call.
    TCommandOrvandaladv orden(entrada->command, entrada->param.c_str(), selectedMessage);
    TPDAUIEngineCommand reply(this, "menuItemClickedEnd", command.sender);
    const auto dato = reinterpret_cast<intptr_t>(entrada);
    app.ExecuteCommand(orden, &reply, dato, dato, nullptr, 0);
}

void TPageChat::Rellena() {
    if (usercontrolFriendChat) usercontrolFriendChat->FillMessages(chat, mode == kGastos);
}

// The page closes when its chat is gone, and also when it never had one. closingChat is set before
// the broadcast, so a data-modified command that comes back to this page is ignored instead of
// starting the same steps again.
void TPageChat::DatosModificados() {
    if (closingChat) return;
    if (chat && ServiciosChat().existe(app, chat)) {
        Rellena();
        return;
    }
    // The chat went with its friend: every page hears of it once, and this page goes.
    closingChat = true;
    // The pointer is dropped before Close, so that Unload does not ask about the vanished chat or
    // write the unsent text to it.
    chat = nullptr;
    if (usercontrolFriendChat) usercontrolFriendChat->FillMessages(nullptr, false);
    app.BroadcastDataModified(nullptr, 0);
    Close(0);
}

void TPageChat::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load" || n == "ok") return;
    if (n == "cancel") {
        Close(0);
    } else if (n == "listBoxElementSelected") {
        RequestRepaint();
    } else if (n == "showContextMenu") {
        MenuContextual(command);
    } else if (n == "menuItemClicked") {
        MenuItem(command);
    } else if (n == kDatosModificados) {
        DatosModificados();
    } else if (n == "orvanEngine_cambiadoObjetoSeleccionado" || n == "pageSizeChanged") {
        // After a change of selection or page size the list goes back to its end.
        if (usercontrolFriendChat && usercontrolFriendChat->rptRepeater)
            usercontrolFriendChat->rptRepeater->ScrollToEnd();
    } else if (n == "gastos") {
        // The command runs before Close because it needs the chat's friend, and Unload drops the
        // chat. Without a chat the page just closes.
        if (chat) {
            TCommandOrvandaladv orden(COMANDA_LISTA_GASTOS, nullptr, chat->GetParentFriend());
            ServiciosChat().ejecuta(app, orden);
        }
        Close(0);
    } else if (n == "send") {
        Envia();
    } else {
        // The replies "showToolsMenuEnd" and "menuItemClickedEnd" that this page asks for also end
        // here, as not handled.
        command.handled = 0;
    }
}

void TPageChat::Unload() {
    if (!reloading) {
        const bool existe = chat && ServiciosChat().existe(app, chat);
        // The text is written only to a chat that still exists, and not while the engine shuts
        // down. A page without an engine counts as not shutting down.
        if (existe && !(engine && engine->shutingDown)) {
            auto* t = dynamic_cast<TPDAUIEngineElementTextBox*>(textBox);
            chat->SetEditTextNotSent(t ? t->value.c_str() : "");
        }
        // The list request ends even when the chat is gone, but then with a null owner, so the
        // stale pointer is not passed on. The control's own chat pointer is cleared too, before
        // the base class unloads the page.
        if (chat) {
            // The list request ends once; the destructor's second call has no owner.
            ServiciosChat().endLists(app, existe ? chat : nullptr, nullptr);
            chat = nullptr;
            if (usercontrolFriendChat) usercontrolFriendChat->chat = nullptr;
        }
    }
    TPDAUIEngineElementPage::Unload();
    // The element pointers are cleared after the base unload, so that later code finds null and
    // skips them until Load looks them up again.
    usercontrolFriendChat = nullptr;
    lblTitle = lblInfo = textBox = ctmContextMenu = usercontrolBottomBar = nullptr;
}

void TPageChat::Reload() {
    // The flag covers just the base call: an Unload made inside it leaves the chat and its list
    // request alone, and the following Load can fill the page from the same chat.
    reloading = true;
    TPDAUIEngineElementPage::Reload();
    reloading = false;
}
