// The friends status icon and the chat view (see friends_controls.h).
#include "app/navpages/friends_controls.h"

#include <cmath>

#include "app/application/sarvik_app.h"
#include "app/navpages/map_controls_services.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/text/font_manager.h"
#include "graphics/app_icon.h"
#include "graphics/idc.h"
#include "model/elements/element.h"
#include "model/fields/field_values.h"
#include "online/friend_chat.h"

namespace {

// The bubble stand-in: its inner padding, corner radius, the share of the width it takes and its colours.
constexpr int kRellenoGlobo = 6;
constexpr int kRadioGlobo = 6;
constexpr int kAnchoGloboPorCien = 80;
constexpr uint32_t kColorGloboMio = 0xC6F0DC, kColorGloboOtro = 0xFFFFFF, kColorMarco = 0x808080;
constexpr uint32_t kColorResalte = 0x4EC1F2;

bool Entero(TSarvikApp& app, int field, int& out) {
    TValCampo v;
    if (!ServiciosControlesMapa().Campo(app, field, v, false) || !std::isfinite(v.valor)) return false;
    if (v.valor > 2147483647.0 || v.valor < -2147483647.0) return false;
    out = v.AsInteger();
    return true;
}

void PintaItem(void* user, TPDAUIEngineElementRepeaterItem* item, IDC& dc, int left, int top, int right, int bottom,
               int flags) {
    auto* control = static_cast<TUserControlFriendChat*>(user);
    TFrMessage* mensaje = control ? control->MessageOf(item) : nullptr;
    if (mensaje) control->PaintBubble(*mensaje, dc, TRectIG(left, top, right, bottom), flags != 0);
}

bool MideItem(void* user, TPDAUIEngineElementRepeaterItem* item, int width, int& height) {
    auto* control = static_cast<TUserControlFriendChat*>(user);
    TFrMessage* mensaje = control ? control->MessageOf(item) : nullptr;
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
    if (!Entero(sarvik, kCampoEstado, estado)) estado = 0;
    if (estado != 0) {
        DString nombre(kImagenEstado);
        nombre << estado;
        SetSkinImage(imlFriends, nombre.c_str());
        if (Show(imlFriends, true)) RequestRelayout();
        unread = 0;
        int n = 0;
        if (Entero(sarvik, kCampoNoLeidos, n)) unread = n;
    } else if (Show(imlFriends, false)) {
        RequestRelayout();
    }
}

TRectIG TUserControlFriends::BadgeRect(int x, int y) const {
    const int w = width / 2 > kBadgeMinimo ? width / 2 : kBadgeMinimo;
    const int h = height / 2 > kBadgeMinimo ? height / 2 : kBadgeMinimo;
    return TRectIG(x + left, y + top, x + left + w, y + top + h);
}

void TUserControlFriends::Paint(IDC& dc, int x, int y) {
    Refresh();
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
    rptRepeater = dynamic_cast<TPDAUIEngineElementRepeater*>(Bind("rptRepeater"));
    rpiRepeaterItem = Bind("rpiRepeaterItem");
    return true;
}

void TUserControlFriendChat::OnCommand(TPDAUIEngineCommand& command) {
    if (command.name == "loquesea2") return;
    TUserControlOrvan::OnCommand(command);
}

void TUserControlFriendChat::FillMessages(TFriendChat* newChat, bool) {
    if (engine && engine->compilingSkins) return;
    if (!rptRepeater) return;
    rptRepeater->RemoveAllChildren();
    messages.clear();
    chat = newChat;
    if (chat && rpiRepeaterItem) {
        // The chat answers its messages through its data-object base either way.
        TVectorElementosGPS hijos;
        chat->ObtenHijos_Adv(hijos, nullptr);
        for (int i = 0; i < hijos.Count(); ++i) {
            auto* mensaje = dynamic_cast<TFrMessage*>(hijos[i]);
            if (!mensaje) continue;
            auto* item = dynamic_cast<TPDAUIEngineElementRepeaterItem*>(rpiRepeaterItem->Clone());
            if (!item) continue;
            DString nombre;
            mensaje->Nom__Elemento(nombre);
            item->label = nombre;
            item->visible = 1;
            item->tagValue = int32_t(messages.size());
            messages.push_back(mensaje);
            item->paintHook = &PintaItem;
            item->paintUserData = this;
            item->measureHook = &MideItem;
            item->measureUserData = this;
            rptRepeater->AddChild(item);
        }
    }
    RequestRelayout();
    rptRepeater->ScrollToEnd();
}

void TUserControlFriendChat::ClickAttachment(int index, int x, int y) {
    if (!chat || index < 0 || index >= chat->getNumMessages(0)) return;
    TFrMessage* mensaje = chat->getMessage(0, index);
    if (!mensaje) return;
    for (const TRectIG& r : mensaje->linkRects) {
        if (r.left <= kSinEnlace) continue;
        if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) {
            ServiciosControlesMapa().DescargaAdjuntoMensaje(sarvik, mensaje);
            return;
        }
    }
}

TFrMessage* TUserControlFriendChat::MessageOf(const TPDAUIEngineElement* item) const {
    if (!item || item->tagValue < 0 || size_t(item->tagValue) >= messages.size()) return nullptr;
    return messages[size_t(item->tagValue)];
}

int TUserControlFriendChat::MeasureBubble(TFrMessage& message, int width) {
    if (!engine) return 0;
    const int ancho = width * kAnchoGloboPorCien / 100 - 2 * kRellenoGlobo;
    const DString texto(message.TextoMensaje());
    const int alto =
        engine->MeasureText(font, texto.IsEmpty() ? DString("A") : texto, ancho > 1 ? ancho : 1, kTextWordBreak).cy;
    return alto + 3 * kRellenoGlobo;
}

void TUserControlFriendChat::PaintBubble(TFrMessage& message, IDC& dc, const TRectIG& rect, bool highlighted) {
    if (!engine) return;
    const int ancho = (rect.right - rect.left) * kAnchoGloboPorCien / 100;
    TRectIG globo(rect.left, rect.top + kRellenoGlobo / 2, rect.left + ancho, rect.bottom - kRellenoGlobo / 2);
    if (message.mine) {
        globo.left = rect.right - ancho;
        globo.right = rect.right;
    }
    dc.SetPen(TColorIG(highlighted ? kColorResalte : kColorMarco), 1);
    dc.SetBrush(TColorIG(message.mine ? kColorGloboMio : kColorGloboOtro));
    dc.Rectangle_Arrodonit(globo, kRadioGlobo);
    TRectIG texto(globo.left + kRellenoGlobo, globo.top + kRellenoGlobo, globo.right - kRellenoGlobo,
                  globo.bottom - kRellenoGlobo);
    engine->DrawText(dc, font, foreground[kStateNormal], nullptr, DString(message.TextoMensaje()), texto,
                     kTextWordBreak, -1);
}
