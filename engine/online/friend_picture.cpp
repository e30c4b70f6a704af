// A friend's picture (from the service's picture address, downloaded on the download thread, or a symbol
// of the cache), the composed list icon that lays the status marks and the unread badge over it, and the
// balance header of the expense page (friend.h). The friends pages, the data tree, the map and the chat
// ask for them on the user-interface thread; only the download completion runs elsewhere.
//
// The list icon is made from the friends list's status strip ("FriendsStatus.png", ten square cells side
// by side) at the cell size times the default screen scale:
//   cell | drawn when
//   0    | no picture (not a group)       5 | the entry is loading
//   1    | modeM >= 2                     6 | the entry failed to load
//   2    | modeH >= 2                     7 | no picture, for a group
//   3    | connected                      8 | regSt == 5
//   4    | modeM == -1                    9 | favourite (every entry)
// It is composed again only when the state key (picture, its version and state, modes, marks, unread
// count) changes.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/known_folders.h"
#include "base/program_log.h"
#include "graphics/app_icon.h"
#include "graphics/color.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/image_format.h"
#include "graphics/imagen.h"
#include "graphics/symbol_cache.h"
#include "model/elements/element_block.h"
#include "online/file_download.h"
#include "online/friend.h"
#include "online/friends_client.h"
#include "online/friends_list.h"
#include "settings/config.h"

namespace {

// Cells of the status strip.
constexpr int kCeldasTira = 10;
constexpr int kCeldaSinFoto = 0, kCeldaModoM = 1, kCeldaModoH = 2, kCeldaConectado = 3, kCeldaModoMOff = 4,
              kCeldaCargando = 5, kCeldaError = 6, kCeldaGrupo = 7, kCeldaAlias = 8, kCeldaFavorito = 9;
// The picture fills the icon's square unless that leaves this little room above it; then it is fitted
// into the square shrunk by kMargenFoto on every side.
constexpr int kHuecoMinimoFoto = 2;
constexpr int kMargenFoto = 4;
// The badge's place in an icon of scale 1.
constexpr int kBadgeIzquierda = 32, kBadgeArriba = 10, kBadgeDerecha = 64, kBadgeAbajo = 42;
// Icons smaller than this ask for the track point on the map.
constexpr int kIconoPequeno = 32;
// What a graph-host picture address ends in, and the size asked for it.
constexpr const char* kFinFotoGrafo = "/picture";
constexpr const char* kTamanyoFotoGrafo = "?width=150&height=150";
// Balance header: colours (0x00BBGGRR words), the balance that counts as a debt, the gaps.
constexpr uint32_t kFondoNosDeben = 0x9BBB00;
constexpr uint32_t kFondoDebemos = 0x586CF7;
constexpr float kSaldoVisible = 0.001f;
constexpr int kMargenIconoCabecera = 2;
constexpr int kHuecoTextoCabecera = 3;

// A picture fitted, keeping its aspect, into a square.
TRectIG Ajusta(const TRectIG& cuadro, const TDibIG& foto) {
    TRectIG r = cuadro;
    r.Reduce_Copiando_Aspecto(foto.RectRot());
    return r;
}

void PintaFoto(IDC& dc, const TRectIG& destino, TDibIG& foto) {
    TAdvStetchDIBitsData datos;
    datos.flags = TAdvStetchDIBitsData::kOrientacion;
    datos.alpha = 255;
    dc.StretchDIBits_Adv(destino, foto.Rect(), foto, &datos);
}

} // namespace

// ---- The picture ----

void TFriend::PonFoto(TDibIG* foto, bool propia) {
    if (foto == picture && propia == pictureOwned) return;
    if (pictureOwned) delete picture;
    picture = foto;
    pictureOwned = propia;
    ++pictureVersion;
}

void TFriend::ProgresaFoto() {
    if (picture || icon.IsEmpty()) return;
    DString fuente = icon.c_str();
    if (pictureState == kFotoLeida) {
        // The download thread leaves the picture under the friend's block.
        TThreadBlockElem bloque(this, true, "TFriend::ProgresaFoto");
        if (pictureLoaded) {
            PonFoto(pictureLoaded.release(), true);
            pictureState = kFotoEnUso;
            return;
        }
    }
    if (pictureState == kFotoNada && TStringNomFitx(fuente.c_str()).Es_URL_http()) {
        pictureLoaded.reset();
        pictureState = kFotoPedida;
        std::string nombre = TStringNomFitx(fuente.c_str()).nom_fitx_ext();
        std::string limpio;
        for (char c : nombre)
            if (c != '?' && c != '=') limpio += c;
        DString fichero;
        fichero << mid << "-" << limpio.c_str();
        pictureFile = fichero.c_str();
        if (*pictureFile.extension() == '\0') pictureFile.Cambia_Ext("jpg");
        TCarpetasConocidas::Set_Path_Temp(pictureFile);
        DString url = fuente.c_str();
        const DString grafo = Config().Social_Picture_Host.d_str();
        const size_t fin = std::strlen(kFinFotoGrafo);
        if (!grafo.IsEmpty() && url.StartsWith(grafo.c_str()) && size_t(url.strlen()) >= fin &&
            std::strcmp(url.c_str() + url.strlen() - fin, kFinFotoGrafo) == 0)
            url << kTamanyoFotoGrafo;
        if (TThreadFileDownload* hilo = TThreadFileDownload::GetInst())
            hilo->DownLoadFile(pictureFile, url.c_str(), "", &TFriend::FinDescargaFoto, this);
        fuente = "";
    }
    // A symbol name: the cache's picture, looked for again at the next request while missing.
    if (!fuente.IsEmpty() && pictureState == kFotoNada)
        if (TDibIG* simbolo = CacheBMP::GetSymbol(fuente.c_str(), false)) PonFoto(simbolo, false);
}

void TFriend::FinDescargaFoto(void* usuario, TDownloadData& datos, const char* error, bool ok) {
    if (!ok) {
        DString texto = error ? error : "";
        texto << " " << datos.url.c_str();
        Warning_Orvandal(kAvisoDescargaFoto, texto.c_str(), 1);
        return;
    }
    // The friend may be gone: it is looked for in the current list before it is touched.
    TFriends* lista = TFriends::Current();
    if (!lista || !lista->IsConnected() || !lista->Busca_Elemento_GPS(static_cast<TElementoGPS*>(usuario))) return;
    auto* amigo = static_cast<TFriend*>(usuario);
    {
        TThreadBlockElem bloque(amigo, true, "TFriend::FinDescargaFoto");
        auto foto = std::make_unique<TDibIGformat>();
        DString errorLectura;
        // Read whole: a large picture would otherwise be kept as tiles to read later, without pixels.
        if (!foto->Lee(datos.file, errorLectura, nullptr, "/notiles") || foto->Width() <= 0 || foto->AHeight() <= 0) {
            if (errorLectura.IsEmpty()) errorLectura = "Error reading picture";
            Warning_Orvandal(kAvisoLeeFoto, errorLectura.c_str(), 1);
            return;
        }
        foto->ArreglaAlphaSiTodoZeros();
        amigo->pictureLoaded = std::move(foto);
        amigo->pictureState = kFotoLeida;
    }
    amigo->Post_DatosModificados(amigo, static_cast<EFlgaDatosModificados>(0));
}

TDibIG* TFriend::GetIcon(bool pequeno) {
    TFriends* lista = GetFriends();
    if (!lista) return nullptr;
    if (pequeno && lista->iconSize < kIconoPequeno) return CacheBMP::GetPuntTrackDib();
    ProgresaFoto();
    return picture ? picture : lista->GetStatusIcon();
}

// ---- The list icon ----

TDibIG* TFriend::GetIcon(int& indice, TStringNomFitx& fichero) {
    return ComponeIconoLista(indice, fichero);
}

TDibIG* TFriendMyself::GetIcon(int& indice, TStringNomFitx& fichero) {
    // The own picture is the one of the user's own data.
    if (TFriends* lista = GetFriends())
        if (TZPosClient* c = lista->Cliente()) {
            const DString propio = c->MyData().icon.c_str();
            if (std::strcmp(propio.c_str(), icon.c_str()) != 0) {
                DropPicture();
                icon = propio.c_str();
            }
        }
    return ComponeIconoLista(indice, fichero);
}

TDibIG* TFriend::ComponeIconoLista(int& indice, TStringNomFitx& fichero) {
    const bool soloIndice = indice == kSoloIndice;
    indice = kIconoAmigo;
    fichero = "";
    if (soloIndice) return nullptr;
    TFriends* lista = GetFriends();
    TDibIG* tira = lista ? lista->GetStatusStrip() : nullptr;
    if (!tira) return nullptr;
    const int celdaAncho = tira->Width() / kCeldasTira;
    const int celdaAlto = tira->AHeight();
    if (celdaAncho <= 0 || celdaAlto <= 0) return nullptr;
    const float escala = IDC::GetDefaultScreenScale();
    const int ancho = int(float(celdaAncho) * escala);
    const int alto = int(float(celdaAlto) * escala);
    if (ancho <= 0 || alto <= 0) return nullptr;

    ProgresaFoto();
    const bool grupo = IsGroup();
    const bool cargando = IsLoading();
    const bool errorCarga = IsLoadError();
    const bool conectado = IsConnected();
    char clave[160];
    std::snprintf(clave, sizeof clave, "%llu %u %d %d %d%s%s%s%s %d",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(picture)), pictureVersion, pictureState,
                  modeM, modeH, cargando ? "L" : "", errorCarga ? "E" : "", conectado ? "C" : "", favorite ? "F" : "",
                  nmsgC + nmsgG);
    if (listIcon && std::strcmp(listIconKey.c_str(), clave) == 0) return listIcon.get();
    if (!listIcon) listIcon = std::make_unique<TDibIGyMask>();
    listIconKey = clave;

    TDibIGrasterizable lienzo;
    if (!lienzo.Crea(ancho, alto)) return nullptr;
    IDC dc;
    dc.BeginPaint(lienzo);
    dc.SetHalftoneMode(true);
    dc.SetBrush(TColoresIG::F_White());
    dc.SetPen(TColoresIG::F_White(), 1);
    dc.Rectangle(TRectIG(0, 0, ancho, alto));
    auto celda = [&](int k) {
        dc.StretchDIBits(TRectIG(0, 0, ancho, alto), TRectIG(k * celdaAncho, 0, (k + 1) * celdaAncho, celdaAlto), *tira,
                         IDC::kRopCopia);
    };
    if (picture && picture->Width() > 0 && picture->AHeight() > 0) {
        TRectIG cuadro(0, 0, alto, alto);
        TRectIG destino = Ajusta(cuadro, *picture);
        if (destino.top - cuadro.top <= kHuecoMinimoFoto) {
            cuadro.Inflate(-kMargenFoto, -kMargenFoto);
            destino = Ajusta(cuadro, *picture);
        }
        PintaFoto(dc, destino, *picture);
    } else {
        celda(grupo ? kCeldaGrupo : kCeldaSinFoto);
    }
    if (!grupo) {
        if (modeM >= 2) celda(kCeldaModoM);
        if (modeH >= 2) celda(kCeldaModoH);
        if (modeM == -1) celda(kCeldaModoMOff);
        if (cargando) celda(kCeldaCargando);
        if (errorCarga) celda(kCeldaError);
        if (regSt == 5) celda(kCeldaAlias);
        if (conectado) celda(kCeldaConectado);
    }
    if (favorite) celda(kCeldaFavorito);
    if (nmsgC != 0 || nmsgG != 0) {
        DString numero;
        numero << (nmsgC + nmsgG);
        TRectIG badge(kBadgeIzquierda, kBadgeArriba, kBadgeDerecha, kBadgeAbajo);
        badge.MultiplicatePor(escala);
        TAppIcon::GetThis().Pinta_IconoBadgeNumber(dc, badge, numero.c_str(), TColoresIG::F_LtRed(), true);
    }
    dc.EndPaint();
    listIcon->Swap(lienzo);
    return listIcon.get();
}

// ---- The balance header ----

void TFriend::Pinta_Cabecera(IDC& dc) {
    const TRectIG r = dc.GetClientRect();
    TColorIG fondo = TColoresIG::F_White();
    if (saldo > kSaldoVisible)
        fondo = TColorIG(kFondoNosDeben);
    else if (saldo < -kSaldoVisible)
        fondo = TColorIG(kFondoDebemos);
    dc.SetBrush(fondo);
    dc.SetPen(fondo, 1);
    dc.Rectangle(r);
    dc.SetBkMode(1);
    int x = r.left;
    TParamsGetIcon icono;
    if (GetIconEx(icono) && icono.dib && icono.dib->Width() > 0 && icono.dib->AHeight() > 0) {
        TRectIG caja = icono.dib->RectRot();
        const int maximo = r.Height() - kMargenIconoCabecera;
        if (caja.Height() > maximo && maximo > 0) caja.Reduce_A(caja.Width(), maximo, false);
        caja.Desplaza(r.left - caja.left, r.top + (r.Height() - caja.Height()) / 2 - caja.top);
        PintaFoto(dc, caja, *icono.dib);
        x = caja.right + kHuecoTextoCabecera;
    }
    const int h = dc.GetTextExtent("A", -1, 0).cy;
    TRectIG linea(x, r.top + h / 2, r.right, r.top + h / 2 + h);
    dc.DrawTextA(saldo > 0.0f ? "te Debe" : "Le Debes", -1, linea, 0x20, 0);
    DString valor;
    valor << double(saldo);
    linea.Desplaza(0, h);
    dc.DrawTextA(valor.c_str(), -1, linea, 0x20, 0);
}
