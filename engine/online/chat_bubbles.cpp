// A chat message drawn as a row of the chat view, and the chat's artwork and fonts (friend_chat.h). The
// chat page measures rows with PintaGloboChat before it places them and paints the visible ones; the
// chat's Pinta paints them all. User-interface thread only.
//
// A row, own message (the other side's mirror it, with the time column on the right):
//   | time  |  [ bubble: text, attachment line, sender name ] |picture|
//   | status|                                                  |       |
// Sizes follow the drawing context's screen scale s: picture a = 32 s, its column d = 1.1 a, the time
// column tw = the width of "0000000000" in the small font, bubble margin e = 4 s, tail f = 12 s.
#include <algorithm>
#include <cstring>

#include "base/file_utils.h"
#include "base/known_folders.h"
#include "graphics/color.h"
#include "graphics/idc.h"
#include "graphics/image_mask.h"
#include "graphics/symbol_cache.h"
#include "graphics/text_cursor.h"
#include "online/friend.h"
#include "online/friend_chat.h"
#include "online/friends_list.h"

namespace {

// Bubble margins of "chat_bubble" (tail on the left), and of its mirror.
constexpr int kMargenCola = 20, kMargenArriba = 8, kMargenLado = 8, kMargenAbajo = 15;
// The fonts: face, heights, how fully each follows the screen scale.
constexpr const char* kCara = "Arial";
constexpr int kAltoTexto = 16, kAltoPequeno = 10;
// The bubble's colour when its picture is missing (0x00BBGGRR).
constexpr uint32_t kColorSinBurbuja = 0xDCE6F0;
// The time's colour.
constexpr uint32_t kColorHora = 0x9B9C9E;
// DrawText flags.
constexpr int kDtCentro = 0x1, kDtDerecha = 0x2, kDtCentroV = 0x4, kDtPartePalabras = 0x10, kDtUnaLinea = 0x20,
              kDtMide = 0x400;
// The text renderer records the boxes of the underlined part when asked with this flag.
constexpr int kDtCursor = 0x1000000;
// The rich-text codes around a link.
constexpr const char* kSubraya = "\\u;";
constexpr const char* kFinSubraya = "\\-u;";
// Rows of the hand-held's height unit: the time column and the smallest row are measured in these.
constexpr const char* kMuestraHora = "0000000000";
constexpr int kFilaMinimaPixeles = 16;
// The picture attachments show while they load.
constexpr const char* kCargandoImagen = "loadingImg.png";
// Narrower rows are not measured.
constexpr int kAnchoMinimo = 10;

// The height of a text word-wrapped to a width, in the context's current font.
int AltoTexto(IDC& dc, const char* texto, int ancho) {
    if (!texto || !*texto) return 0;
    TRectIG r(0, 0, ancho, 1000);
    dc.DrawTextA(texto, -1, r, kDtPartePalabras | kDtMide, 0);
    return r.Height();
}

// The status strip's cell of a status.
int CeldaEstado(int32_t estado) {
    if (estado == TFrMessage::kEstadoFallo) return 3;
    if (estado <= TFrMessage::kEstadoCreado) return 0;
    if (estado <= TFrMessage::kEstadoNuevoMin) return 1;
    if (estado < TFrMessage::kEstadoLeido) return 4;
    return 2;
}

} // namespace

// ---- The chat's resources ----

void TFriendChat::PreparaRecursos() {
    if (!bubbleTried) {
        bubbleTried = true;
        TStringNomFitx f(kBurbuja);
        TCarpetasConocidas::Set_Path_ExeD(f, CacheBMP::kCarpetaInternos);
        TDibIG* burbuja = CacheBMP::Carga_DIB_nomfitx(f, false, false);
        // The mirror is read from the file: the cache's picture is changed in place by its first drawing
        // (premultiplied, its plane) and a copy of it then draws wrongly.
        TDibIGyMask espejo;
        DString error;
        if (burbuja && burbuja->Width() > kMargenCola + kMargenLado &&
            burbuja->AHeight() > kMargenArriba + kMargenAbajo && espejo.Lee(f, error)) {
            bubbleMirror.Swap(espejo);
            bubbleMirror.FlipX();
            bubbleFriend.image = burbuja;
            bubbleFriend.SetBordes(TRectIG(kMargenCola, kMargenArriba, kMargenLado, kMargenAbajo));
            bubbleOwn.image = &bubbleMirror;
            bubbleOwn.SetBordes(TRectIG(kMargenLado, kMargenArriba, kMargenCola, kMargenAbajo));
        } else {
            bubbleFailed = true;
        }
    }
    if (!statusIconsTried) {
        statusIconsTried = true;
        TStringNomFitx f(kEstados);
        TCarpetasConocidas::Set_Path_ExeD(f, CacheBMP::kCarpetaInternos);
        TDibIG* tira = CacheBMP::Carga_DIB_nomfitx(f, false, false);
        statusIcons = tira && tira->AHeight() > 0 ? tira : nullptr;
        // The symbol pictures are stored without alpha: their bottom-right colour is the clear one, which
        // the cache finds by itself only for pictures as narrow as an icon.
        if (statusIcons && !statusIcons->Tiene_Alphas()) statusIcons->Crea_Alphas_RightBottom(statusIcons->Width());
        // The placeholder of attachment pictures is asked for by name (AttachmentPicture).
        TStringNomFitx reloj(kCargandoImagen);
        TCarpetasConocidas::Set_Path_ExeD(reloj, CacheBMP::kCarpetaInternos);
        CacheBMP::Carga_DIB_nomfitx(reloj, false, false);
    }
    if (!fontsReady) {
        fontsReady = true;
        fontText.Create(kCara, kAltoTexto, 1.0f, false, 1.0f, false);
        fontFile.Create(kCara, kAltoTexto, 1.0f, false, 0.0f, true);
        fontSmall.Create(kCara, kAltoPequeno, 1.0f, false, 1.0f, false);
    }
}

void TFriendChat::Pinta(IDC& dc, const TRectIG& rect, int minHeight, int& y) {
    PreparaRecursos();
    for (int i = 0; i < messages.Count(); ++i) {
        if (!messages.Existe(i)) continue;
        const TRectIG fila(rect.left, y, rect.right, y + minHeight);
        y += messages[i]->PintaGloboChat(dc, fila, false, false);
    }
}

// ---- One row ----

int TFrMessage::PintaGloboChat(IDC& dc, const TRectIG& rect, bool /*flag*/, bool measureOnly) {
    PreparaTexto();
    const int W = rect.Width();
    if ((measureOnly && W < kAnchoMinimo) || !chat) return 0;
    yTop = rect.top;
    chat->PreparaRecursos();
    const bool propio = mine;
    const float s = dc.screen_scale;
    dc.SetFont(chat->fontSmall);
    const TSizeIG muestra = dc.GetTextExtent(kMuestraHora, -1, 0);
    const int tw = muestra.cx, lh = muestra.cy;
    const int a = int(32.0f * s);
    const int d = int(double(a) * 1.1);
    const int e = int(4.0f * s);
    const int f = int(12.0f * s);
    const int m = std::max(d, tw);

    TRectIG burbuja = propio ? TRectIG(rect.left + m, rect.top, rect.right - d, rect.bottom)
                             : TRectIG(rect.left + d, rect.top, rect.right - m, rect.bottom);
    burbuja.Inflate(-e, -e);
    TRectIG caja = burbuja;
    const bool hayBurbuja = chat->HayBurbuja();
    if (hayBurbuja) {
        if (propio)
            caja.right -= f;
        else
            caja.left += f;
    }
    caja.Inflate(-2 * e, 0);
    caja.Inflate(0, -e);
    const int tw2 = caja.Width();

    const DString& mostrado = textShown.IsEmpty() ? text : textShown;
    dc.SetFont(chat->fontText);
    const int th = AltoTexto(dc, mostrado.c_str(), tw2);
    int extra = 0;
    if (!fileName.IsEmpty()) extra += AltoTexto(dc, fileName.c_str(), tw2);
    DString remitente;
    if (inGroup && !propio && SenderName(remitente) && remitente.strlen() > 1)
        extra += AltoTexto(dc, remitente.c_str(), tw2);
    else
        remitente = "";
    const int contenido = th + extra;
    const int alto =
        std::max({contenido + 4 * e, rect.Height(), int(2.0f * float(lh) + float(kFilaMinimaPixeles) * s)});
    if (measureOnly) {
        dc.RestoreFont();
        return alto;
    }

    const int crece = caja.top + contenido - caja.bottom;
    caja.bottom = caja.top + contenido;
    burbuja.bottom += crece;

    Pinta_Foto_Autor(dc, rect, alto, a, e);
    if (hayBurbuja) {
        (propio ? chat->bubbleOwn : chat->bubbleFriend).Pinta(dc, burbuja, false);
    } else {
        dc.SetBrush(TColorIG(kColorSinBurbuja));
        dc.SetPen(TColorIG(kColorSinBurbuja), 1);
        dc.Rectangle(burbuja);
    }

    // The delivery status of the user's own messages.
    const int c = chat->statusIcons ? chat->statusIcons->AHeight() : 0;
    const int i = int(float(c) * s * 0.5f);
    const int xe = rect.left + tw / 2;
    const TRectIG estado(xe - i / 2, caja.top, xe + i / 2, caja.top + i);
    if (propio && chat->statusIcons) {
        const int k = CeldaEstado(status);
        dc.StretchDIBits(estado, TRectIG(k * c, 0, (k + 1) * c, c), *chat->statusIcons, IDC::kRopCopia);
    }

    Pinta_Texto_Globo(dc, caja, mostrado);
    const int debajo = fileName.IsEmpty() ? caja.top + th : Pinta_Adjunto_Globo(dc, caja, caja.top + th);

    // The sender of a group message.
    if (!remitente.IsEmpty()) {
        dc.SetTextColor(TColoresIG::F_LtRed());
        TRectIG r(caja.left, debajo, caja.right, caja.bottom);
        dc.DrawTextA(remitente.c_str(), -1, r, kDtPartePalabras | (propio ? kDtDerecha : 0), 0);
        dc.SetTextColor(TColorIG(0u));
    }

    // The time: under the status for the user's messages, in the time column for the others'.
    if (tCreat.Es_Valido()) {
        DString hora;
        DateText(hora);
        dc.SetFont(chat->fontSmall);
        dc.SetTextColor(TColorIG(kColorHora));
        TRectIG r = propio ? TRectIG(rect.left, estado.bottom, burbuja.left, estado.bottom + 2 * lh)
                           : TRectIG(rect.right - tw, caja.top, rect.right, caja.top + 2 * lh);
        dc.DrawTextA(hora.c_str(), -1, r, kDtCentro | kDtCentroV | kDtPartePalabras, 0);
        dc.SetTextColor(TColorIG(0u));
    }

    // The chat's fonts stay selected in no context: the chat may go before it.
    dc.RestoreFont();
    yBottom = yTop + alto;
    if (!seenOnScreen) {
        const TRectIG cliente = dc.GetClientRect();
        seenOnScreen = cliente.top <= yTop && yBottom <= cliente.bottom;
    }
    return alto;
}

// The author's picture (a x a, its aspect kept) on a white square at the foot of the row, beside the bubble.
void TFrMessage::Pinta_Foto_Autor(IDC& dc, const TRectIG& rect, int alto, int a, int e) {
    TDibIG* foto = GetIconoAutor();
    if (!foto || foto->Width() <= 0 || foto->AHeight() <= 0) return;
    const int x = mine ? rect.right - a : rect.left;
    const int y = rect.top + alto - a + e;
    TRectIG cuadro(x, y, x + a, y + a);
    cuadro.Reduce_Copiando_Aspecto(foto->RectRot());
    dc.SetBrush(TColoresIG::F_White());
    dc.SetPen(TColoresIG::F_White(), 1);
    dc.Rectangle(cuadro);
    TAdvStetchDIBitsData datos;
    datos.flags = TAdvStetchDIBitsData::kOrientacion;
    datos.alpha = 255;
    dc.StretchDIBits_Adv(cuadro, foto->Rect(), *foto, &datos);
}

// The message's text in the bubble's box; the text renderer records the boxes of a rich text's link, which
// become the row's link boxes.
void TFrMessage::Pinta_Texto_Globo(IDC& dc, const TRectIG& caja, const DString& mostrado) {
    const bool rica = textKind == 2;
    dc.SetBkMode(1);
    dc.SetTextColor(TColorIG(0u));
    int banderasTexto = kDtPartePalabras | (mine ? kDtDerecha : 0);
    TCursorTTF& cursor = TCursorTTF::Get();
    if (rica) {
        cursor.caja_primera.left = TCursorTTF::kCajaVacia;
        const char* t = mostrado.c_str();
        const char* u = *t ? std::strstr(t + 1, kSubraya) : nullptr;
        if (u) {
            const char* fin = std::strstr(u, kFinSubraya);
            const int32_t pa = int32_t(u - t);
            const int32_t pb = fin ? int32_t(fin - t) : int32_t(std::strlen(t));
            cursor.indiceA = pa;
            cursor.indiceB = pb;
            cursor.inicio = std::min(pa, pb);
            cursor.fin = std::max(pa, pb);
            cursor.modo = 0;
            banderasTexto |= kDtCursor;
        }
    }
    TRectIG rt = caja;
    dc.DrawTextA(mostrado.c_str(), -1, rt, banderasTexto, 0);
    for (TRectIG& r : linkRects)
        r.left = kSinRect;
    if (rica && cursor.caja_primera.left > 0) {
        linkRects[0] = cursor.caja_primera;
        linkRects[1] = cursor.caja_media;
        linkRects[2] = cursor.caja_ultima;
    }
}

// The attachment line from debajo down: its name in the file font, light blue, then its size, against the
// bubble's text side when it fits in the box. The line is the row's link box; the line's bottom.
int TFrMessage::Pinta_Adjunto_Globo(IDC& dc, const TRectIG& caja, int debajo) {
    DString tamanyo;
    TFitxUtils::Texto_Tamanyo(fileSize, tamanyo);
    DString textoTamanyo("  ");
    textoTamanyo << tamanyo.c_str();
    dc.SetFont(chat->fontFile);
    const TSizeIG en = dc.GetTextExtent(fileName.c_str(), -1, 0);
    const TSizeIG et = dc.GetTextExtent(textoTamanyo.c_str(), -1, 0);
    TRectIG linea(caja.left, debajo, caja.right, debajo + en.cy);
    if (en.cx + et.cx < caja.Width()) {
        if (mine)
            linea.left = linea.right - (en.cx + et.cx);
        else
            linea.right = linea.left + en.cx + et.cx;
    }
    TRectIG r = linea;
    r.left += en.cx;
    dc.DrawTextA(textoTamanyo.c_str(), -1, r, kDtUnaLinea, 0);
    dc.SetTextColor(TColoresIG::F_LtBlue());
    r = linea;
    dc.DrawTextA(fileName.c_str(), -1, r, kDtUnaLinea, 0);
    linkRects[0] = linea;
    dc.SetTextColor(TColorIG(0u));
    return linea.bottom;
}
