// The friends status icon and the chat view (see friends_controls.h).
#include "app/navpages/friends_controls.h"

#include <cmath>

#include "app/application/sarvik_app.h"
#include "app/navpages/map_controls_services.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_command.h"
#include "graphics/app_icon.h"
#include "graphics/idc.h"
#include "model/elements/element.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "online/friend_chat.h"

namespace {

// While a message is drawn or measured the drawing context's screen scale, which sizes the bubble and its
// fonts, is the UI's; the context gets its own back afterwards.
class EscalaUI {
public:
    // The old scale is saved in the initialiser, before the body overwrites it. Without an engine
    // the scale stays as it is and the destructor writes the same value back.
    EscalaUI(IDC& dc, const TPDAUIEngine* engine) : dc(dc), antes(dc.screen_scale) {
        if (engine) dc.screen_scale = engine->skin.scale;
    }
    ~EscalaUI() { dc.screen_scale = antes; }
    // A copy would write the saved scale back a second time, at the end of its own life.
    EscalaUI(const EscalaUI&) = delete;
    EscalaUI& operator=(const EscalaUI&) = delete;

private:
    IDC& dc;
    const float antes;
};

// Leaves out untouched on failure, so callers set their own default first. The finite test is
// needed besides the range test, since both comparisons are false for a NaN and would let it
// through to the integer conversion.
bool Entero(TSarvikApp& app, int field, int& out) {
    TValCampo v;
    if (!ServiciosControlesMapa().Campo(app, field, v, false) || !std::isfinite(v.valor)) return false;
    if (v.valor > 2147483647.0 || v.valor < -2147483647.0) return false;
    out = v.AsInteger();
    return true;
}

void PintaItem(void* user, TPDAUIEngineElementRepeaterItem* item, IDC& dc, int left, int top, int right, int bottom,
               int flags) {
    // The pointer is the one FillMessages stored from this. The class has two bases, so the cast
    // back from void must name exactly this type; storing a pointer to either base instead could
    // give a wrong address.
    auto* control = static_cast<TUserControlFriendChat*>(user);
    TFrMessage* mensaje = control ? control->MessageOf(item) : nullptr;
    if (mensaje) control->PaintBubble(*mensaje, dc, TRectIG(left, top, right, bottom), flags != 0);
}

bool MideItem(void* user, TPDAUIEngineElementRepeaterItem* item, int width, int& height) {
    auto* control = static_cast<TUserControlFriendChat*>(user);
    TFrMessage* mensaje = control ? control->MessageOf(item) : nullptr;
    // On false the height is left unwritten.
    if (!mensaje) return false;
    height = control->MeasureBubble(*mensaje, width);
    return true;
}

} // namespace

// ---- Status icon

TUserControlFriends::TUserControlFriends(TSarvikApp& app) : TUserControlOrvan(app, "usercontrolFriends"), sarvik(app) {}

bool TUserControlFriends::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                               const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    imlFriends = Bind("imlFriends");
    return true;
}

void TUserControlFriends::Refresh() {
    int estado = 0;
    // A status that cannot be read counts as 0, which hides the icon.
    if (!Entero(sarvik, CAMPO_ESTADO_AMIGOS, estado)) estado = 0;
    if (estado != 0) {
        DString nombre(kImagenEstado);
        nombre << estado;
        SetSkinImage(imlFriends, nombre.c_str());
        // Refresh runs on every paint, so the relayout hangs on the result of Show; an
        // unconditional request would ask for a new layout at each paint.
        if (Show(imlFriends, true)) RequestRelayout();
        // Cleared before the read, so a failed read shows no badge rather than the old number.
        unread = 0;
        int n = 0;
        if (Entero(sarvik, CAMPO_MENSAJES_AMIGOS, n)) unread = n;
    } else if (Show(imlFriends, false)) {
        RequestRelayout();
    }
}

TRectIG TUserControlFriends::BadgeRect(int x, int y) const {
    // Half the control on each side, but never below the minimum, and anchored at the top-left
    // corner: a control of 50 by 30 gets a badge of 25 by 18, since half of 30 is only 15.
    const int w = width / 2 > kBadgeMinimo ? width / 2 : kBadgeMinimo;
    const int h = height / 2 > kBadgeMinimo ? height / 2 : kBadgeMinimo;
    return TRectIG(x + left, y + top, x + left + w, y + top + h);
}

void TUserControlFriends::Paint(IDC& dc, int x, int y) {
    Refresh();
    // The badge is drawn after the base's paint so that it lies over the icon.
    TUserControlOrvan::Paint(dc, x, y);
    if (unread > 0) {
        DString texto;
        texto << unread;
        TAppIcon::GetThis().Pinta_IconoBadgeNumber(dc, BadgeRect(x, y), texto.c_str(), TColorIG(kColorBadge), true);
    }
}

// ---- Chat view

TUserControlFriendChat::TUserControlFriendChat(TSarvikApp& app)
    : TUserControlOrvan(app, "usercontrolFriendChat"), sarvik(app) {}

bool TUserControlFriendChat::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                  const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    // An element of another type under this name gives null, and FillMessages then does nothing.
    rptRepeater = dynamic_cast<TPDAUIEngineElementRepeater*>(Bind("rptRepeater"));
    rpiRepeaterItem = Bind("rpiRepeaterItem");
    return true;
}

void TUserControlFriendChat::OnCommand(TPDAUIEngineCommand& command) {
    // This command ends here and does not reach the base.
    if (command.name == "loquesea2") return;
    TUserControlOrvan::OnCommand(command);
}

void TUserControlFriendChat::FillMessages(TFriendChat* newChat, bool) {
    if (engine && engine->compilingSkins) return;
    if (!rptRepeater) return;
    // The rows go before the vector that their tags index.
    rptRepeater->RemoveAllChildren();
    messages.clear();
    chat = newChat;
    if (chat && rpiRepeaterItem) {
        // The chat answers its messages through its data-object base either way.
        TVectorElementosGPS hijos;
        chat->ObtenHijos_Adv(hijos, nullptr);
        for (int i = 0; i < hijos.Count(); ++i) {
            auto* mensaje = dynamic_cast<TFrMessage*>(hijos[i]);
            // Children that are not messages get no row, so a row's number can differ from the
            // child's position in hijos.
            if (!mensaje) continue;
            auto* item = dynamic_cast<TPDAUIEngineElementRepeaterItem*>(rpiRepeaterItem->Clone());
            if (!item) continue;
            DString nombre;
            mensaje->Nom__Elemento(nombre);
            item->label = nombre;
            item->visible = 1;
            // Taken before the push, so it is the index the message is about to get: with three
            // children of which the second is no message, the tags are 0 and 1.
            item->tagValue = int32_t(messages.size());
            messages.push_back(mensaje);
            item->paintHook = &PintaItem;
            // Both hooks carry this control as a raw pointer, so the control must outlive the
            // rows.
            item->paintUserData = this;
            item->measureHook = &MideItem;
            item->measureUserData = this;
            rptRepeater->AddChild(item);
        }
    }
    // Also reached with a null chat, so an emptied list is laid out again.
    RequestRelayout();
    rptRepeater->ScrollToEnd();
}

void TUserControlFriendChat::ClickAttachment(int index, int x, int y) {
    if (!chat || index < 0 || index >= chat->getNumMessages(0)) return;
    TFrMessage* mensaje = chat->getMessage(0, index);
    if (!mensaje) return;
    for (const TRectIG& r : mensaje->linkRects) {
        if (r.left <= kSinEnlace) continue;
        // For a link from 10 to 60 a tap at 10 hits and one at 60 does not. The first hit returns,
        // so overlapping rectangles start a single download.
        if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) {
            ServiciosControlesMapa().DescargaAdjuntoMensaje(sarvik, mensaje);
            return;
        }
    }
}

TFrMessage* TUserControlFriendChat::MessageOf(const TPDAUIEngineElement* item) const {
    // Tags are resolved against the current vector: after a refill an old tag past the end gives
    // null, and one still in range gives the new message at that place.
    if (!item || item->tagValue < 0 || size_t(item->tagValue) >= messages.size()) return nullptr;
    return messages[size_t(item->tagValue)];
}

int TUserControlFriendChat::MeasureBubble(TFrMessage& message, int width) {
    if (!engine) return 0;
    EscalaUI escala(engine->dc, engine);
    // The rectangle has no height because the height is the result; the last argument asks for
    // measuring, where PaintBubble passes false. Both use the same scale, otherwise the row and
    // its bubble would differ in size.
    return message.PintaGloboChat(engine->dc, TRectIG(0, 0, width, 0), false, true);
}

void TUserControlFriendChat::PaintBubble(TFrMessage& message, IDC& dc, const TRectIG& rect, bool highlighted) {
    // It needs a name: an unnamed object would be destroyed at once and the bubble drawn at the
    // context's own scale.
    EscalaUI escala(dc, engine);
    message.PintaGloboChat(dc, rect, highlighted, false);
}
