// Shared expenses of a chat: the settlement that the expense page and the data tree list (who owes whom
// in a two-person chat, each member's difference from the fair share in a group), the expense rows and
// the settlement lines they paint (friend_chat.h). User-interface or data-tree loading thread.
//
// Method: amounts are single-precision floats as the expense messages carry them ("val", two decimals);
// total = sum of |amount| of the counted expenses; in a two-person chat the balance is the sum of the
// user's shares (half of each split expense, the whole of a loan, positive when the user paid); in a
// group each member's difference is total / members - what the member paid. A balance within 0.0001 of
// zero is even. Amounts that are not finite numbers within +-1e12 count as 0: they come from peers.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "base/program_log.h"
#include "geodesy/units.h"
#include "graphics/color.h"
#include "graphics/idc.h"
#include "graphics/image_url.h"
#include "model/commands/commands.h"
#include "online/friend.h"
#include "online/friend_chat.h"
#include "online/friends_list.h"

namespace {

// A balance within this of zero is even.
constexpr float kSaldoPar = 0.0001f;
// Texts of the settlement.
constexpr const char* kTotal = "TOTAL  ";
constexpr const char* kNosDebe = "Te debe:  ";
constexpr const char* kDebemos = "Le debes: ";
constexpr const char* kEnPaz = "EN PACES!  ";
constexpr const char* kDif = "  dif = ";
constexpr const char* kGrupo = "GRUPO";
constexpr const char* kPrestamo = "Prestamo! ";
constexpr const char* kTot = "  tot: ";
// "rept" of a loan.
constexpr int kReparteNada = 2;
// DrawText flags.
constexpr int kDtCentroExpenses = 0x1, kDtDerechaExpenses = 0x2, kDtCentroVExpenses = 0x4, kDtAbajo = 0x8,
              kDtUnaLineaExpenses = 0x20;
// Expense rows: the first line's font height factor and the gaps after the picture, line, icon and date.
constexpr float kFactorLinea1 = 0.7f;
constexpr int kHuecoFoto = 3, kHuecoIcono = 10, kHuecoFecha = 4, kHuecoVersion = 10;
// Group lines: the left margin at scale 1.
constexpr int kMargenGrupo = 20;

// The euro unit's name that amounts carry.
const char* Moneda() {
    const char* u = Unidades().Nombre_Unidad(UNI_EURO);
    return u ? u : "";
}

// A number with the euro unit's display decimals.
DString Importe(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", Unidades().Decimales_Display(UNI_EURO, MAG_MONEDA), v);
    return DString(b);
}

DString ConDosDecimales(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", v);
    return DString(b);
}

} // namespace

// ---- Amounts ----

float TFrMessage::ValorImporte(bool& valido) const {
    const DString val = Param("val");
    char* fin = nullptr;
    const double v = std::strtod(val.c_str(), &fin);
    valido = fin != val.c_str() && std::isfinite(v) && std::fabs(v) <= TListaGastos::kImporteMaximo;
    return valido ? float(v) : 0.0f;
}

const TFrMessage* TFrMessage::PrimeraVersion() const {
    std::set<const TFrMessage*> vistos{this};
    const TFrMessage* m = this;
    while (m->answerTo && vistos.insert(m->answerTo).second)
        m = m->answerTo;
    return m;
}

// ---- Settlement ----

TLiqGastos* TListaGastos::LineaDe(int32_t clave) {
    for (int i = 0; i < lines.Count(); ++i)
        if (lines.Existe(i) && lines[i]->key == clave) return lines[i];
    auto* linea = new TLiqGastos(this);
    linea->key = clave;
    lines.Inserta(linea);
    return linea;
}

int TListaGastos::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    if (chat && chat->IsLoadingMessages()) {
        hijos.Inserta(chat->LoadingItem());
        return 1;
    }
    lines.Vacia(true);
    const char* u = Moneda();
    float total = 0.0f, mio = 0.0f;
    int personas = 2;
    TFriend* amigo = chat ? chat->GetParentFriend() : nullptr;
    auto* grupo = dynamic_cast<TFriendGroup*>(amigo);
    if (grupo) {
        personas = int(grupo->members.size());
        for (const TFriendGroup::TMember& miembro : grupo->members)
            LineaDe(miembro.mid);
    }
    for (int i = 0; i < gastos.Count(); ++i) {
        if (!gastos.Existe(i) || !gastos[i]->counts) continue;
        TGasto* g = gastos[i];
        bool valido = false;
        g->ValorImporte(valido);
        if (!valido && !g->Param("val").IsEmpty()) {
            DString linea("Expense ");
            linea << g->idmsg << ": the amount \"" << g->Param("val").c_str() << "\" counts as 0";
            RegistraComun(linea.c_str(), true);
        }
        hijos.Inserta(g);
        const float importe = std::fabs(g->SignedAmount());
        total += importe;
        mio += g->Share();
        if (grupo) LineaDe(g->from)->paid += importe;
    }
    // A group whose members are not known yet has its senders' lines at least.
    if (grupo && personas < 1) personas = std::max(1, lines.Count());
    const float porPersona = total / float(personas);

    DString texto(kTotal);
    texto << "   " << ConDosDecimales(total).c_str() << u;
    totalLine.SetNombre(TStringNomFitx(texto.c_str()));

    if (!grupo) {
        if (amigo) amigo->saldo = mio;
        TColorIG color(0u);
        if (mio > kSaldoPar) {
            texto = kNosDebe;
            color = TColoresIG::F_LtGreen();
        } else if (mio < -kSaldoPar) {
            texto = kDebemos;
            color = TColoresIG::F_LtRed();
            mio = -mio;
        } else {
            texto = kEnPaz;
            mio = 0.0f;
        }
        texto << ConDosDecimales(mio).c_str() << u;
        auto* linea = new TLiqGastos(this);
        linea->SetNombre(TStringNomFitx(texto.c_str()));
        linea->colour = color.col;
        lines.Inserta(linea);
    } else {
        TFriends* lista = grupo->GetFriends();
        for (int i = 0; i < lines.Count(); ++i) {
            if (!lines.Existe(i)) continue;
            TLiqGastos* linea = lines[i];
            TFriend* miembro = lista ? lista->FindFriend(linea->key) : nullptr;
            DString nombre;
            if (miembro)
                nombre = miembro->GetDisplayName();
            else
                grupo->GetMemberName(linea->key, nombre);
            linea->dif = porPersona - linea->paid;
            linea->colour = (linea->dif > 0.0f ? TColoresIG::F_LtRed() : TColoresIG::F_LtGreen()).col;
            texto = nombre.c_str();
            texto << kDif << ConDosDecimales(linea->dif).c_str() << u;
            linea->SetNombre(TStringNomFitx(texto.c_str()));
            linea->memberName = nombre.c_str();
            linea->member = miembro;
            linea->group = grupo;
        }
    }
    hijos.Inserta(&totalLine);
    for (int i = 0; i < lines.Count(); ++i)
        if (lines.Existe(i)) hijos.Inserta(lines[i]);
    if (params && selectLast) {
        params->ultima = hijos.Count() - 1;
        selectLast = false;
    }
    return hijos.Count();
}

bool TLiqGastos::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int /*n*/) {
    if (TieneFlagMenu(flags, MENU_EN_LISTA)) comandas << COMANDA_LIQUIDAR;
    return true;
}

// ---- Painting ----

bool TLiqGastos::Pinta_Item_Lista(IDC& dc, const TRectIG& rect, const TFontIG* font) {
    if (font) dc.SetFont(*const_cast<TFontIG*>(font));
    if (colour != 0) dc.SetTextColor(TColorIG(colour));
    dc.SetBkMode(1);
    const DString texto = Nombre().c_str();
    if (!group) {
        TRectIG r = rect;
        dc.DrawTextA(texto.c_str(), -1, r, kDtAbajo | kDtDerechaExpenses, 0);
        return true;
    }
    const int x0 = rect.left + int(float(kMargenGrupo) * dc.screen_scale);
    const int tercio = (rect.right - x0) / 3;
    TRectIG primero(x0, rect.top, x0 + tercio, rect.bottom);
    dc.DrawTextA(memberName.c_str(), -1, primero, kDtAbajo, 0);
    TRectIG medio(x0 + tercio, rect.top, x0 + 2 * tercio, rect.bottom);
    const int y = (rect.top + rect.bottom) / 2;
    const TPointIG izquierda(medio.left, y), derecha(medio.right, y);
    if (dif < 0.0f)
        dc.Flecha(derecha, izquierda, tercio / 4, tercio / 4 / 3, true, 0, -1, 0.25f);
    else
        dc.Flecha(izquierda, derecha, tercio / 4, tercio / 4 / 3, true, 0, -1, 0.25f);
    dc.DrawTextA(ConDosDecimales(dif).c_str(), -1, medio, kDtCentroExpenses, 0);
    TRectIG ultimo(x0 + 2 * tercio, rect.top, rect.right, rect.bottom);
    dc.DrawTextA(kGrupo, -1, ultimo, kDtCentroExpenses | kDtCentroVExpenses, 0);
    return true;
}

bool TFrMessage::Pinta_Item_Lista(IDC& dc, const TRectIG& rect, const TFontIG* font) {
    if (!IsGasto()) return false;
    const char* u = Moneda();
    TRectIG fila = rect;
    TFontIG pequena; // selected for a while: it lives as long as the painting
    dc.SetBkMode(1);
    dc.SetTextColor(TColorIG(0u));

    // The receipt photo, fitted from the row's top-left corner.
    if (TDibIGurl* foto = AttachmentPicture()) {
        foto->Refresh();
        if (foto->Width() > 0 && foto->AHeight() > 0) {
            const TRectIG destino = fila.PasteRectAspect_Left(foto->RectRot());
            TAdvStetchDIBitsData datos;
            datos.flags = TAdvStetchDIBitsData::kOrientacion;
            datos.alpha = 255;
            dc.StretchDIBits_Adv(destino, foto->Rect(), *foto, &datos);
            fila.left = destino.right + kHuecoFoto;
        }
    }
    const int mitad = fila.left + fila.Width() / 2;

    // Line 1: who paid and the amount, in a smaller list font.
    TFriend* pagador = Payer();
    DString linea1;
    if (pagador)
        linea1 = pagador->GetDisplayName();
    else
        SenderName(linea1);
    linea1 << kTot << Importe(SignedAmount()).c_str() << u;
    if (font) {
        pequena = *font;
        pequena.lf.lfHeight = int32_t(float(pequena.lf.lfHeight) * kFactorLinea1);
        pequena.lf.lfWeight = 0;
        dc.SetFont(pequena);
    }
    TRectIG r(fila.left, fila.top, mitad, fila.bottom);
    dc.DrawTextA(linea1.c_str(), -1, r, kDtUnaLineaExpenses | kDtAbajo, 0);
    int x = fila.left + dc.GetTextExtent(linea1.c_str(), -1, 0).cx + kHuecoIcono;

    // The status of the user's own expenses, then the date and the first version's date.
    if (chat) chat->PreparaRecursos();
    if (mine && chat && chat->statusIcons) {
        const int c = chat->statusIcons->AHeight();
        const int lado = int(float(c) * dc.screen_scale * 0.5f);
        const int y = (fila.top + fila.bottom - lado) / 2;
        const int32_t k = status == kEstadoFallo      ? 3
                          : status <= kEstadoCreado   ? 0
                          : status <= kEstadoNuevoMin ? 1
                          : status < kEstadoLeido     ? 4
                                                      : 2;
        dc.StretchDIBits(TRectIG(x, y, x + lado, y + lado), TRectIG(k * c, 0, (k + 1) * c, c), *chat->statusIcons,
                         IDC::kRopCopia);
        x += lado + kHuecoFecha;
    }
    DString fecha;
    DateText(fecha);
    r = TRectIG(x, fila.top, std::max(x, mitad), fila.bottom);
    dc.DrawTextA(fecha.c_str(), -1, r, kDtUnaLineaExpenses | kDtAbajo, 0);
    x += dc.GetTextExtent(fecha.c_str(), -1, 0).cx;
    if (answerTo) {
        DString primera;
        PrimeraVersion()->DateText(primera);
        DString entre("(");
        entre << primera.c_str() << ")";
        x += kHuecoVersion;
        r = TRectIG(x, fila.top, std::max(x, mitad), fila.bottom);
        dc.DrawTextA(entre.c_str(), -1, r, kDtUnaLineaExpenses | kDtAbajo, 0);
    }

    // The message text, then the share.
    if (font) dc.SetFont(*const_cast<TFontIG*>(font));
    DString texto;
    if (std::atoi(Param("rept").c_str()) == kReparteNada) texto = kPrestamo;
    texto << text.c_str();
    r = fila;
    dc.DrawTextA(texto.c_str(), -1, r, 0, 0);
    DString parte = Importe(Share());
    parte << u;
    const TFriends* lista = friends;
    const bool pagueYo = pagador && lista && pagador->mid == lista->OwnId();
    dc.SetTextColor(pagueYo ? TColoresIG::F_LtGreen() : TColoresIG::F_LtRed());
    r = rect;
    dc.DrawTextA(parte.c_str(), -1, r, kDtUnaLineaExpenses | kDtAbajo | kDtDerechaExpenses, 0);
    dc.SetTextColor(TColorIG(0u));
    dc.RestoreFont();
    if (dc.GetClientRect().Contains(rect)) seenOnScreen = true;
    return true;
}
