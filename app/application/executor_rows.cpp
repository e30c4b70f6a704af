// The executor's commands with logic of their own: conditions on the page stack, the key lock, the loaded
// maps or the settings; message boxes; settings changes; commands sent to open pages (see sarvik_app.h).
// UI thread only.
#include <algorithm>
#include <cstdio>
#include <string>
#include <type_traits>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "base/file_name.h"
#include "base/program_log.h"
#include "model/commands/command_catalogue.h"
#include "model/dataset/geocode_results.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "viewer/map_view_context.h"

namespace {

// Kinds of TPageMessageBox used by the rows.
constexpr int kCajaMensaje = 0, kCajaAvisoExecutorRows = 1, kCajaPregunta = 3, kCajaSalir = 5, kCajaEspera = 6;
// Language texts: GPS 1 (title), GPS 2 (exit question), MM 105 (no routing map), MM 202 (no home).
constexpr int kTituloGps = 1, kPreguntaSalir = 2, kSinMapaRouting = 105, kSinCasa = 202;
// These numbers are read through Get_Idioma_GPS, so they index the same table as kTituloGps and
// not the one behind Get_Idioma_Movingmap.
constexpr int kTextoBateriaFuera = 260, kTextoBateria268 = 268, kTextoBateria270 = 270;
constexpr int kTextoResetMenus = 243, kTextoMenusReseteados = 317;
constexpr char kPrefijoComandaExecutorRows[] = "OrvanEngCommand:";
// The field a group without prefix left empty by 240 is given.
constexpr char kCampoRelleno[] = "86";
// The POI database map that has a page of its own.
constexpr char kMapaBdTulvExecutorRows[] = "Noms de lieux IGN.vmap";
constexpr int kLimiteCapturas = 100000; // screenshot numbers tried before giving up

// Writes a command number as text, the prefix followed by the decimal number, so 367 gives
// "OrvanEngCommand:367". The login page takes such a text as its close command, and the battery
// notices hand one to ShowMessageBox.
std::string ComandaTexto(int numero) {
    return std::string(kPrefijoComandaExecutorRows) + std::to_string(numero);
}

// NomComanda fills the text through its second parameter. The result serves as the title of the
// data tree page and as the question asked before COMANDA_CAPTURA_AL_MURO.
DString NombreComandaExecutorRows(int numero) {
    DString texto;
    NomComanda(numero, texto, nullptr);
    return texto;
}

// Page arguments carry elements as untyped pointers, so the pointer is first turned into a
// TElementoGPS* and only then loses its type. With multiple inheritance the base part can sit at
// another address than the whole object, and a receiver casting back to TElementoGPS* would
// otherwise read the wrong place. Null stays null, and a type that does not convert is passed with
// its address unchanged.
template <class T> const void* Elem(T* p) {
    if constexpr (std::is_convertible_v<T*, TElementoGPS*>)
        return static_cast<const void*>(static_cast<TElementoGPS*>(p));
    else
        return static_cast<const void*>(p);
}

// Hands a reply its result and gives it to its sender (the page on top when it has no page).
void Responde(TSarvikApp& app, TPDAUIEngineCommand* reply, bool result) {
    // Commands may arrive without a reply, so callers can answer without testing for one first.
    if (!reply) return;
    // The result is stored before OnCommand because the receiver gets the reply object itself and
    // reads the value from it. With neither a sender nor an open page, the value just stays in the
    // reply.
    reply->result = result ? 1 : 0;
    if (reply->sender)
        reply->sender->OnCommand(*reply);
    else if (app.engine && app.engine->TopPage())
        app.engine->TopPage()->OnCommand(*reply);
}

// Bundles the arguments of one EjecutaFilaPropia call for the helper functions. It holds
// references and raw pointers and owns nothing, so it must not outlive that call. The engine may
// be null: the accessors then give 0 pages, no top page and no lock, which is why code that has
// tested pages() or lockActive() can use engine() without a further test.
struct TContexto {
    TSarvikApp& app;
    TCommandOrvandaladv& command;
    TPDAUIEngineCommand* reply;
    intptr_t data, option;
    TPDAUIEngineElement* host;
    intptr_t context;
    TPDAUIEngine* engine() const { return app.engine; }
    int pages() const { return app.engine ? app.engine->pages.Count() : 0; }
    TPDAUIEngineElementPage* top() const { return app.engine ? app.engine->TopPage() : nullptr; }
    std::string text() const { return command.argumento.c_str(); }
    // Two flags make up the lock state. inputBlocked alone means the keys are locked, while
    // inputBlockMode is what screenOff reports; either one counts as an active lock. With
    // inputBlocked false and inputBlockMode true, lockActive is true although locked is false.
    bool lockActive() const { return app.engine && (app.engine->inputBlocked || app.engine->inputBlockMode); }
    bool screenOff() const { return app.engine && app.engine->inputBlockMode; }
    bool locked() const { return app.engine && app.engine->inputBlocked; }
    // Creates a page by class name and shows it at once. The arguments are positional, so their
    // order and types must match what the page class expects. Rows that have to change the page
    // before it is shown, or that need the last argument of MuestraPagina to be true, call
    // CreaPagina and MuestraPagina themselves.
    int Push(const char* clase, TArgsPagina args, bool withReply, bool onHost, bool replace = false) {
        return app.MuestraPagina(CreaPagina(app, clase, std::move(args)), withReply ? reply : nullptr,
                                 onHost ? host : nullptr, replace, false);
    }
    // The box is not tied to the host. yesCommand is a command number: the question about the home
    // place passes 367, and the boxes that only inform pass 0.
    void MessageBoxPage(int kind, const char* text, int yesCommand, bool withReply) {
        Push("TPageMessageBox", ArgsCajaMensaje(kind, text, yesCommand), withReply, false);
    }
};

// The map cursor's point: the key cursor's while it is on, else the point under the centre of the map view,
// where the map cursor stands. False without a map view.
bool PuntoCursorMapa(TSarvikApp& app, TPuntoCoord& punto) {
    TVisor_OrvandalDuvari* visor = app.engineInterface.Visor();
    if (!visor) return false;
    // While the key cursor is on, its point decides alone: if it is not filled in, the answer is
    // false and the centre of the map is not tried instead. punto has been overwritten by then, so
    // callers must go by the return value.
    if (visor->CursorTeclas().activo) {
        punto = visor->CursorTeclas().punto;
        return punto.Rellenado();
    }
    IDC_Orvandal* dc = visor->ContextoMapa();
    if (!dc) return false;
    // The centre is taken in screen units and then converted: a rectangle from 0 to 800 and from 0
    // to 480 gives the point 400, 240. Both the conversion and the check that the point is filled
    // in must succeed.
    const TRectIG r = dc->GetDrawRect();
    return dc->ScreenToGeo(TPointIG((r.left + r.right) / 2, (r.top + r.bottom) / 2), punto) && punto.Rellenado();
}

// A new favourite at the map cursor: its address when the maps know one, else the bare point (save mode 1:
// the page adds and saves it itself).
void NuevoFavoritoEnCursor(TContexto& c) {
    TPuntoCoord punto;
    if (!PuntoCursorMapa(c.app, punto)) return;
    // The page receives the address of this local object, which is valid only until the function
    // returns.
    TGeoCode lugar;
    // Radius 0 and kind 16 ask for the address at the very point; no scale or heading.
    if (!c.app.engineInterface.Coords_a_Geocode(punto, 0.0f, lugar, 16, 0, 0.0, -1.0)) {
        // The object is built anew so that nothing a failed lookup may have written stays beside
        // the bare coordinates.
        lugar = TGeoCode();
        lugar.coord = punto;
    }
    c.Push("TPageMenuMyDestinationsManagerNew", {static_cast<const void*>(&lugar), int64_t(1)}, true, false);
}

// Shared start of the notices that must be noticed on an idle device: wake first, then the sound,
// then the caller shows its box. COMANDA_BATERIA_BAJA does these steps itself because it limits
// the brightness between them.
void WakeAndSound(TContexto& c) {
    c.app.engineInterface.WakeUpClick();
    if (c.engine()) c.engine()->PlaySound("soundMessageBox.wav", 0, 0);
}

// Chooses what a menu command does from the page stack. The first two commands act on whatever
// page is on top and report true even when nothing opens; the other menus need the root page at
// the bottom and report false either way.
bool FilaMenu(TContexto& c, int n) {
    auto abre = [&](int kind) {
        if (c.app.newStyleSkin) {
            TPDAUIEngineElementPage* page = CreaPagina(c.app, "TPageMenu3", {int64_t(kind)});
            page->closeCommand.name = "refresh";
            c.app.MuestraPagina(page, nullptr, nullptr, false, false);
        } else {
            c.Push("TPageMenu", {int64_t(kind)}, true, false);
        }
    };
    // The page count is tested first because it is 0 without an engine, which keeps the access to
    // pages[0] from running on a null engine or an empty stack. The last test keeps a null entry
    // from matching a root page that does not exist yet.
    const bool rootFirst = c.pages() > 0 && c.engine()->pages[0] == c.app.rootPage && c.app.rootPage;
    if (n == COMANDA_NUEVA_BALIZA_AQUI || n == COMANDA_MENU_PRINCIPAL) {
        // With the root page alone, the menu opens, its kind being the command number or -1 for
        // COMANDA_NUEVA_BALIZA_AQUI. With more pages open, the key belongs to the top page: a
        // TPageShowInMap is told "ok", any other page gets its context menu. An empty stack, or a
        // single page that is not the root, does nothing.
        if (c.pages() == 1 && rootFirst) {
            abre(n == COMANDA_NUEVA_BALIZA_AQUI ? -1 : n);
        } else if (c.pages() > 1) {
            if (EsPaginaDeClase(c.top(), "TPageShowInMap")) {
                TSarvikApp::EnviaComando(c.top(), "ok");
            } else {
                bool handled = false;
                c.top()->OnContextMenu(0, 0, handled);
            }
        }
        return true;
    }
    // The root page must be at the bottom but need not be alone, so these menus also open over
    // other pages.
    if (rootFirst) abre(n);
    return false;
}

// Without a selected element no page opens. The false returned in both cases is the command's
// result and does not mean that the command was left unhandled.
bool FilaPropiedades(TContexto& c) {
    TElementoGPS* sel = c.app.SelectedElement();
    if (!sel) return false;
    c.app.MuestraPagina(CreaPagina(c.app, "TPageProperties3", {Elem(sel), int64_t(0)}), c.reply, nullptr, false, false);
    return false;
}

// All these commands open the same tree page and differ in the root element, two flags and the
// title. The title starts as the command's own name, and COMANDA_ARBOL_DATOS clears it. When the
// viewer or the data set is missing, or the command has no case of its own, the root stays null
// and the page is opened all the same.
bool FilaArbol(TContexto& c, int n) {
    TDatos_Orvandal_Duvari* d = c.app.engineInterface.Datos();
    TVisor_OrvandalDuvari* v = c.app.engineInterface.Visor();
    const void* raiz = nullptr;
    int64_t op1 = 0, ultimo = 0;
    std::string titulo = NombreComandaExecutorRows(n).c_str();
    switch (n) {
    case COMANDA_ARBOL_DATOS:
        raiz = v ? Elem(v) : nullptr, ultimo = 1, titulo.clear();
        break;
    case COMANDA_CENTRAR_MOVIL:
        raiz = d ? Elem(&d->Flota()) : nullptr, op1 = 1;
        break;
    case COMANDA_ARBOL_BALIZAS:
        raiz = d ? Elem(&d->Balizas()) : nullptr;
        break;
    case COMANDA_ARBOL_ABIERTOS:
        raiz = d ? Elem(d->LoadedElements()) : nullptr;
        break;
    case COMANDA_ARBOL_TRACKS:
        raiz = d ? Elem(&d->Tracks()) : nullptr;
        break;
    case COMANDA_ARBOL_RUTAS:
        raiz = d ? Elem(&d->Rutas()) : nullptr;
        break;
    case COMANDA_ARBOL_FOTOS:
        // The photo folder is opened first; a set of one item shows that item.
        if (v) v->OpenPhotoFolder();
        // One child becomes the root itself; with none, or with two or more, the set is the root.
        // Without a data set or a photo set the root stays null.
        if (TElementoGPS* fotos = d ? d->Fotos() : nullptr) {
            TVectorElementosGPS items(2, 2, false);
            fotos->ObtenHijos_Adv(items, nullptr);
            raiz = Elem(items.Count() == 1 ? items[0] : fotos);
        }
        break;
    case COMANDA_ARBOL_PERFILES:
        raiz = v ? Elem(&v->Perfiles()) : nullptr;
        break;
    default:
        break; // 2438: the alarm list comes with the live position's fleet
    }
    c.Push("TPageArbolDeDatos", {raiz, op1, int64_t(0), int64_t(0), titulo, ultimo}, true, true);
    return false;
}

// The pages that need a routing map; a map that does not load gives the MM 105 box instead.
bool FilaRouting(TContexto& c, int n) {
    // The box is shown without the command's reply. Address search, itinerary and simulator use
    // the warning kind, the layer list and the two place searches the plain one.
    auto falla = [&](int kind) {
        c.MessageBoxPage(kind, c.app.engineInterface.Get_Idioma_Movingmap(kSinMapaRouting), 0, false);
    };
    switch (n) {
    case COMANDA_BUSCAR_DIRECCION:
    case COMANDA_BUSCAR_DIRECCION_2:
        // The comma runs the box first and then returns the value after it, so the page below is
        // not opened when the map fails to load.
        if (!c.app.LoadRoutingMap(3, "")) return falla(kCajaAvisoExecutorRows), false;
        // Both address commands share this page. The second one sets the flag to 1 and is not tied
        // to the host.
        c.Push("TPageMenuAddress", {std::string(), int64_t(n == COMANDA_BUSCAR_DIRECCION_2 ? 1 : 0)}, true,
               n == COMANDA_BUSCAR_DIRECCION);
        return false;
    case COMANDA_ITINERARIO:
        if (!c.app.LoadRoutingMap(3, "")) return falla(kCajaAvisoExecutorRows), false;
        // An empty itinerary starts with the destination of the current navigation.
        c.app.engineInterface.PrepareItinerary();
        c.Push("TPageMenuItinerary", {int64_t(1)}, true, true);
        return false;
    case COMANDA_SIMULADOR_RUTA:
        // The map is needed only when automatic routing is on; with it off, the first test ends
        // the condition, no map is loaded and the simulator opens directly.
        if (Config().AutoRouting && !c.app.LoadRoutingMap(1, "")) return falla(kCajaAvisoExecutorRows), true;
        c.Push("TPageRouteSimulator", {}, true, true);
        return true;
    case COMANDA_LISTA_CAPAS_POLILINEA:
        if (!c.app.LoadRoutingMap(0, "")) return falla(kCajaMensaje), false;
        // The viewer works on the element stored in the command, so the selection has to be
        // written there before the command is passed on. The viewer's answer becomes the result.
        c.command.elemento = c.app.SelectedElement();
        return c.app.RunViewerCommand(c.command);
    case COMANDA_PDI_POR_MAPA: {
        if (!c.app.LoadRoutingMap(2, c.text().c_str())) return falla(kCajaMensaje), false;
        // The title joins two translated texts with a slash. Without an engine the untranslated
        // marks are used, giving "{E223} / {Y9}".
        DString titulo = c.engine() ? c.engine()->TranslateText("{E223}") : DString("{E223}");
        titulo << " / " << (c.engine() ? c.engine()->TranslateText("{Y9}") : DString("{Y9}"));
        c.Push("TPageMenuPOIS", {std::string(titulo.c_str()), int64_t(0), c.text(), std::string()}, true, false);
        return false;
    }
    case COMANDA_PDI_POR_NOMBRE: {
        if (!c.app.LoadRoutingMap(4, c.text().c_str())) return falla(kCajaMensaje), false;
        // The comparison is exact, including case and extension; any variation of the name opens
        // the general page. The special page gets an empty title.
        if (c.text() == kMapaBdTulvExecutorRows) {
            c.Push("TPageMenuPOISBdTulv", {std::string(), int64_t(0), c.text()}, true, false);
        } else {
            DString titulo = c.engine() ? c.engine()->TranslateText("{E223}") : DString("{E223}");
            titulo << " / " << (c.engine() ? c.engine()->TranslateText("{Y10}") : DString("{Y10}"));
            c.Push("TPageMenuPOISByName", {std::string(titulo.c_str()), int64_t(0), c.text()}, true, false);
        }
        return false;
    }
    }
    return false;
}

bool FilaGrupoAjustes(TContexto& c, int n) {
    DString error;
    // These three commands have a fixed group name and show it through ShowProperties. The
    // remaining commands take the group name from the command's text, so
    // COMANDA_OPCIONES_ELEMENTOS_MAPA can reach its group by sending COMANDA_CAMPO_AJUSTE with
    // "mapelements".
    if (n == COMANDA_BRILLO_PANTALLA || n == COMANDA_OPCIONES_AUDIO || n == COMANDA_OPCIONES_BATERIA) {
        const char* grupo = n == COMANDA_BRILLO_PANTALLA  ? "brightness"
                            : n == COMANDA_OPCIONES_AUDIO ? "audio"
                                                          : "autonomy";
        TElementoGPS* manager = c.app.GetConfigManager(n, grupo, error);
        if (manager) {
            c.app.ShowProperties(manager, 2, c.reply, nullptr, nullptr);
            return false;
        }
        // A null manager means the group could not be had, and the error text filled by
        // GetConfigManager is shown. Without an engine the result is false and nothing is shown.
        return c.engine() && c.engine()->ShowErrorMessage(error.c_str(), c.engine()->skin.productName.c_str());
    }
    // 501, 561, 1013: the group named by the text.
    if (c.engine()) c.engine()->ShowWaitCursor(true, 0);
    TElementoGPS* manager = c.app.GetConfigManager(n, c.text().c_str(), error);
    // The wait cursor is taken off before the branch, so neither the page nor the error box opens
    // under it.
    if (c.engine()) c.engine()->ShowWaitCursor(false, 0);
    if (manager) {
        // The page is opened in kind 7 for the text "create_profile_template" and in kind 0 for
        // any other group.
        c.Push("TPageProperties3", {Elem(manager), int64_t(c.text() == "create_profile_template" ? 7 : 0)}, true, true);
        return false;
    }
    const char* caption = c.engine() ? c.engine()->skin.productName.c_str() : "";
    return c.app.ShowMessageBox(error.c_str(), caption, CAJA_EMPUJADA, 0, nullptr, "") != 0;
}

// Key lock (548, 549, 551) and its toggle 547.
bool FilaBloqueo(TContexto& c, int n) {
    // For the lock commands data is the address of a text ending in zero, or 0 for none. Other
    // commands use the same parameter as a plain number or another kind of pointer, so whoever
    // sends a lock command must not put a number there.
    const std::string texto = reinterpret_cast<const char*>(c.data) ? reinterpret_cast<const char*>(c.data) : "";
    // The mode tells the blocker page what it is opened for. Modes 0 and 1 are used when no lock
    // is active, for the key lock and for the lock with the screen off; modes 3 and 4 are their
    // counterparts when one is. Mode 2 puts the page back over a lock that still stands.
    auto blocker = [&](int mode, const std::string& lockText) {
        c.Push("TPageBlocker", {int64_t(mode), c.text(), lockText, int64_t(c.option), int64_t(c.context)}, true, true);
    };
    switch (n) {
    case COMANDA_BLOQUEO:
        // The toggle picks the command that matches the lock in force. With the screen off, the
        // first command reaches mode 4; with only the keys locked, the other one reaches mode 3.
        // With no lock it just wakes the device and starts none.
        if (c.screenOff()) {
            c.app.ExecuteCommandById(COMANDA_BLOQUEO_PANTALLA_APAGADA);
            c.app.engineInterface.WakeUpClick();
        } else if (!c.lockActive()) {
            c.app.engineInterface.WakeUpClick();
        } else {
            c.app.ExecuteCommandById(COMANDA_BLOQUEO_TECLAS_PANTALLA);
            c.app.engineInterface.WakeUpClick();
        }
        return false;
    case COMANDA_BLOQUEO_TECLAS:
        // Nothing happens when no lock is active or the blocker page is already on top, so
        // repeated commands do not stack pages. An active lock implies an engine, hence the direct
        // access to its text.
        if (c.lockActive() && !EsPaginaDeClase(c.top(), "TPageBlocker")) blocker(2, c.engine()->screenLockText.c_str());
        return false;
    case COMANDA_BLOQUEO_PANTALLA_APAGADA:
        // A plain key lock is left alone here. Past this line an active lock therefore means that
        // the screen is off, which is what separates mode 4 from mode 1.
        if (c.locked() && !c.screenOff()) return false;
        blocker(c.lockActive() ? 4 : 1, texto);
        return false;
    case COMANDA_BLOQUEO_TECLAS_PANTALLA:
        // The mirror of the previous command: with the screen off it does nothing, so an active
        // lock past this line is the plain key lock.
        if (c.screenOff()) return false;
        if (c.lockActive()) {
            blocker(3, texto);
            // The engine's copy of the lock text is what COMANDA_BLOQUEO_TECLAS gives to the
            // blocker page when it puts it back. It is cleared here with mode 3 and stored with
            // mode 0 below, so it follows the key lock.
            if (c.engine()) c.engine()->screenLockText = "";
        } else {
            blocker(0, texto);
            if (c.engine()) c.engine()->screenLockText = texto.c_str();
        }
        return false;
    }
    return false;
}

bool FilaCaptura(TContexto& c) {
    TConfig& cfg = Config();
    // The first data folder is used. With none configured the name has no folder and is relative
    // to the current directory.
    DString carpeta = cfg.Data.Numero() > 0 ? cfg.Data.Carpeta(0) : DString();
    DString fichero;
    // Takes the lowest free number: with screenshot-1.png and screenshot-3.png present the next
    // file is screenshot-2.png. Gaps left by deleted files are filled, so the numbers do not tell
    // the order in time.
    for (int n = 1; n < kLimiteCapturas; ++n) {
        fichero = carpeta;
        if (!fichero.IsEmpty()) fichero << "/";
        fichero << "screenshot-" << n << ".png";
        if (!orvan_platform::PathExists(fichero.c_str())) break;
    }
    const bool written = c.engine() && c.engine()->SaveScreenshot(fichero.c_str(), 0);
    if (cfg.Attach_Screenshot_WPT) {
        // The waypoint command goes straight to the viewer with the picture's path. The row for
        // COMANDA_MARCAR_BALIZA in this executor would replace that argument by an empty one and
        // show a box of its own. It is sent even when no picture was written, then with an empty
        // path.
        TCommandOrvandaladv photo(COMANDA_MARCAR_BALIZA, written ? fichero.c_str() : "");
        c.app.RunViewerCommand(photo);
    }
    if (written) {
        const DString texto = c.engine()->TranslateText("{R209}");
        c.app.ShowMessageBox(texto.c_str(), "", CAJA_EMPUJADA, 1, nullptr, "");
    }
    // A failed capture clears the remembered name, so an earlier picture is not taken for the
    // latest one.
    c.app.lastScreenshot = written ? fichero : DString();
    return false;
}

// Runs a viewer command that can take a while under a waiting box. It serves both the night mode
// and the change to a numbered profile, since the command itself is passed on with just its
// element filled in.
bool FilaDiaNoche(TContexto& c) {
    TPDAUIEngineElementPage* box =
        CreaPagina(c.app, "TPageMessageBox", ArgsCajaMensaje(kCajaEspera, "{E283}", 0, "{E1}"));
    c.app.MuestraPagina(box, nullptr, nullptr, false, false);
    // The box is drawn now because the viewer command below runs on this same UI thread, and
    // nothing would be painted until it returned.
    if (c.engine()) c.engine()->Repaint(1);
    TConfig& cfg = Config();
    // The old value is kept because the viewer command may change the settings. cfg is a
    // reference, so the later reads, the screen rotation among them, see the values in force after
    // the command.
    const int estatica = cfg.UseStaticNavigation_p;
    c.command.elemento = c.app.SelectedElement();
    const bool result = c.app.RunViewerCommand(c.command);
    if (c.engine()) {
        int orientation = cfg.WindowsScreenRotation, current = 0;
        c.engine()->SetDisplayOrientation(&orientation, &current);
    }
    if (estatica != int(cfg.UseStaticNavigation_p)) c.app.engineInterface.Log("SaveGPSParams", true);
    // The stack may have changed while the command ran, so the box is first looked up by its
    // address and touched only if it is still there.
    if (c.engine() && c.engine()->pages.Busca(box) >= 0) {
        box->Close(1);
        c.engine()->CloseMarkedPages(false);
    }
    Responde(c.app, c.reply, result);
    return result;
}

bool FilaQuitaCampo(TContexto& c) {
    TConfig& cfg = Config();
    // The setting edited depends on whether ANT+ is on. lista is a reference into the settings, so
    // the assignment below changes the setting itself.
    TstringConfig& lista =
        cfg.IsANTPlus ? cfg.Campos_Status_MovingMap_OnOffRoadANTPlus11 : cfg.Campos_Status_MovingMap_OnOffRoad11;
    const std::string antes = lista.d_str().c_str();
    // The option carries the number of the field to remove. The open pages are told afterwards, so
    // they read the list without it.
    lista = TSarvikApp::QuitaCampoDeLista(antes, int(c.option)).c_str();
    c.app.BroadcastDataModified(nullptr, 0);
    Responde(c.app, c.reply, true);
    return true;
}

bool Fila2634(TContexto& c) {
    int kind = 2;
    // The kind comes from the command's text, else from the selected element, else it is 2. A text
    // that is not a number gives 0 through atoi.
    if (!c.text().empty()) {
        kind = std::atoi(c.text().c_str());
    } else if (TElementoGPS* sel = c.app.SelectedElement()) {
        kind = sel->Tipo_Obj();
    }
    TConfig& cfg = Config();
    const char* campos = "Fields_List_Waypoint";
    const char* resumen = "Campos_Resumen_Waypoint";
    TstringConfig* disponibles = &cfg.Fields_List_Waypoint;
    TstringConfig* elegidos = &cfg.Campos_Resumen_Waypoint;
    // Track sets share the lists of a single track, and legs have their own; any other kind keeps
    // the waypoint lists chosen above. The page is given the names of the two settings, not their
    // contents.
    if (kind == OBJ_TRACK || kind == OBJ_TRACKS) {
        campos = "Fields_List_Track", resumen = "Campos_Resumen_Track_";
        disponibles = &cfg.Fields_List_Track, elegidos = &cfg.Campos_Resumen_Track_;
    } else if (kind == OBJ_TRAMO_TRACK) {
        campos = "Fields_List_Leg", resumen = "Campos_Resumen_Tramo_";
        disponibles = &cfg.Fields_List_Leg, elegidos = &cfg.Campos_Resumen_Tramo_;
    }
    (void)disponibles, (void)elegidos;
    c.Push("TPagePolivalentDataSelector", {std::string(campos), std::string(resumen)}, false, true);
    return false;
}

} // namespace

// Runs a command that has a case here. The return value tells whether the command was dealt with,
// while result carries its outcome, so a handled command can well have a false result. A return of
// false leaves the command to the caller, as for COMANDA_IR_A_CASA when a home place exists.
bool EjecutaFilaPropia(TSarvikApp& app, TCommandOrvandaladv& command, TPDAUIEngineCommand* reply, intptr_t data,
                       intptr_t option, TPDAUIEngineElement* host, intptr_t context, bool& result) {
    TContexto c{app, command, reply, data, option, host, context};
    TConfig& cfg = Config();
    const int n = command.comanda;
    // Set before the switch because many rows only open a page and do not touch it; those report
    // false.
    result = false;
    switch (n) {
    case COMANDA_NUEVA_BALIZA:
        if (c.top()) TSarvikApp::EnviaComando(c.top(), "cancel");
        result = true;
        return true;
    case COMANDA_NUEVA_BALIZA_AQUI:
    case COMANDA_MENU_PRINCIPAL:
    case COMANDA_MENU_NAVEGAR:
    case COMANDA_MENU_ACERCAR:
        result = FilaMenu(c, n);
        return true;
    case COMANDA_BARRA_DATOS:
        if (app.mapPage) TSarvikApp::EnviaComando(app.mapPage, "changeView");
        return true;
    case COMANDA_CAMBIAR_VISTA_MAPA:
        TSarvikApp::EnviaComando(app.rootPage, "switchMapView");
        return true;
    case COMANDA_ATRAS:
        // The full screen message is sent only when the root page is at the bottom of the stack.
        // The reply is answered with false in either case, so its sender is not left waiting.
        if (c.pages() > 0 && app.rootPage && c.engine()->pages[0] == app.rootPage)
            TSarvikApp::EnviaComando(app.rootPage, "showFullScreenSoft");
        Responde(app, reply, false);
        return true;
    case COMANDA_MENU_HERRAMIENTAS:
        TSarvikApp::EnviaComando(c.top(), "showToolsMenu");
        return true;
    case COMANDA_CENTRAR_O_DATOS:
        TSarvikApp::EnviaComando(c.top(), "centerOrShowDataPage");
        return true;
    case COMANDA_FILTRO_ARBOL:
        // The tree page may lie anywhere in the stack, so it is searched by class. The filter
        // command has no sender and takes the target of the reply, if there is one. The result is
        // true even when no tree is open.
        if (TPDAUIEngineElementPage* tree = app.BuscaPaginaClase("TPageArbolDeDatos")) {
            TPDAUIEngineCommand filter(nullptr, "filterSelect", reply ? reply->target : nullptr);
            tree->OnCommand(filter);
        }
        result = true;
        return true;
    case COMANDA_ARBOL_DATOS:
    case COMANDA_CENTRAR_MOVIL:
    case COMANDA_ARBOL_BALIZAS:
    case COMANDA_ARBOL_ABIERTOS:
    case COMANDA_ARBOL_TRACKS:
    case COMANDA_ARBOL_RUTAS:
    case COMANDA_ARBOL_FOTOS:
    case COMANDA_ARBOL_AUDIO:
    case COMANDA_ARBOL_PERFILES:
        result = FilaArbol(c, n);
        return true;
    case COMANDA_BUSCAR_DIRECCION:
    case COMANDA_BUSCAR_DIRECCION_2:
    case COMANDA_ITINERARIO:
    case COMANDA_SIMULADOR_RUTA:
    case COMANDA_LISTA_CAPAS_POLILINEA:
    case COMANDA_PDI_POR_MAPA:
    case COMANDA_PDI_POR_NOMBRE:
        result = FilaRouting(c, n);
        return true;
    case COMANDA_PDI_POR_CATEGORIA:
        // The text goes in the fourth place here, whereas COMANDA_PDI_POR_MAPA passes its text in
        // the third. No routing map is loaded beforehand.
        c.Push("TPageMenuPOIS", {std::string(), int64_t(4), std::string(), c.text()}, true, false);
        return true;
    case COMANDA_CASA_EN_MAPA:
        // The home place on its own map; without one, the question whether to set it.
        if (TGeoCode* casa = app.engineInterface.GetHomeGeocode()) {
            TElementoGPS* elemento = casa;
            c.app.MuestraPagina(CreaPagina(c.app, "TPageShowInMap", {Elem(elemento)}), c.reply, nullptr, false, false);
            return true;
        }
        [[fallthrough]];
    case COMANDA_IR_A_CASA: {
        // With a home place the viewer goes there; without one, the question whether to set it (367).
        if (n == COMANDA_IR_A_CASA && app.engineInterface.GetHomeGeocode()) return false;
        // Both commands arrive here only without a home place. The reply travels with the box, and
        // 367 is its yes command.
        c.MessageBoxPage(kCajaPregunta, app.engineInterface.Get_Idioma_Movingmap(kSinCasa), 367, true);
        return true;
    }
    case COMANDA_NUEVO_FAVORITO:
        NuevoFavoritoEnCursor(c);
        return true;
    case COMANDA_BRILLO_PANTALLA:
    case COMANDA_OPCIONES_AUDIO:
    case COMANDA_OPCIONES_BATERIA:
    case COMANDA_OPCIONES:
    case COMANDA_CAMPO_AJUSTE:
    case COMANDA_AJUSTES_GPS:
        result = FilaGrupoAjustes(c, n);
        return true;
    case COMANDA_OPCIONES_ELEMENTOS_MAPA:
        app.ExecuteCommandById(COMANDA_CAMPO_AJUSTE, nullptr, -1.0, "mapelements");
        return true;
    case COMANDA_PROPIEDADES:
    case COMANDA_PROPIEDADES_MAPA:
    case COMANDA_PROPIEDADES_BALIZA:
    case COMANDA_PROPIEDADES_TRACK:
    case COMANDA_PROPIEDADES_RUTA:
        result = FilaPropiedades(c);
        return true;
    case COMANDA_PAGINA_DATOS:
        // Three cases: no page open does nothing, a data page already on top changes its view, and
        // otherwise the page is opened with data and option reduced to 0 or 1. The result is true
        // in all of them.
        if (c.pages() == 0) {
        } else if (EsPaginaDeClase(c.top(), "TPagePolivalentData")) {
            TSarvikApp::EnviaComando(c.top(), "changeView");
        } else {
            c.Push("TPagePolivalentData", {int64_t(data != 0), int64_t(option != 0)}, true, true);
        }
        result = true;
        return true;
    case COMANDA_TEXTO_ELEMENTO:
        return Fila2634(c), true;
    case COMANDA_MENU_TRACKLOG:
        // In the new style the page does not get the reply; when there is one, the close command
        // "refresh" is set instead, and this must happen before the page is shown.
        if (app.newStyleSkin) {
            TPDAUIEngineElementPage* page = CreaPagina(app, "TPageStatus3");
            if (reply) page->closeCommand.name = "refresh";
            app.MuestraPagina(page, nullptr, host, false, false);
        } else {
            c.Push("TPageStatus", {}, true, true);
        }
        return true;
    case COMANDA_PAGINA_CONTROL:
        c.Push(app.newStyleSkin ? "TPageControl3" : "TPageStatus", {}, true, true);
        return true;
    case COMANDA_MOSTRAR_EN_LISTA:
    case COMANDA_PERFIL_RUTA: {
        TElementoGPS* sel = app.SelectedElement();
        // The graph needs a track or a route. The cast gives null for other elements and also for
        // an empty selection, so no page opens then.
        if (dynamic_cast<TTrackRutaBase*>(sel)) c.Push("TPageTrackGraph", {Elem(sel)}, true, true);
        return true;
    }
    case COMANDA_GUARDAR_FICHEROS:
        // The text selects the mode: "saveAndQuit" gives 2, "saveAndClose" gives 1, anything else
        // 0. COMANDA_CERRAR_TODO opens the same page directly with 1.
        c.Push("TPageInputSaveFiles",
               {int64_t(c.text() == "saveAndQuit"    ? 2
                        : c.text() == "saveAndClose" ? 1
                                                     : 0),
                int64_t(0), int64_t(0)},
               true, true);
        return true;
    case COMANDA_CERRAR_TODO:
        c.Push("TPageInputSaveFiles", {int64_t(1), int64_t(0), int64_t(0)}, true, true);
        return true;
    case COMANDA_SALIR: {
        TPDAUIEngineElementPage* top = c.top();
        bool exitShown = false;
        // Detects that the exit question is already on top, so that a second exit command does not
        // stack another. A provisional page is recognised by its recorded class and first
        // argument; get_if gives null when that argument holds another type, which then counts as
        // no match.
        if (auto* p = dynamic_cast<TPaginaProvisional*>(top)) {
            const auto& r = RegistroPaginasProvisionales()[p->registro];
            exitShown = r.clase == "TPageMessageBox" && !r.args.empty() && std::get_if<int64_t>(&r.args[0]) &&
                        *std::get_if<int64_t>(&r.args[0]) == kCajaSalir;
        } else if (EsPaginaDeClase(top, "TPageMessageBox")) {
            // The message box answers its kind by name.
            exitShown = top->GetAttribute("kind") == DString(std::to_string(kCajaSalir).c_str());
        }
        // An active lock also suppresses the question. The command still counts as handled.
        if (exitShown || c.lockActive()) return true;
        c.MessageBoxPage(kCajaSalir, app.engineInterface.Get_Idioma_GPS(kPreguntaSalir), 0, false);
        return true;
    }
    case COMANDA_LOGIN: {
        TPDAUIEngineElementPage* page = CreaPagina(app, "TPageLoginPasswordInputBox", {c.text()});
        page->closeCommand.name = ComandaTexto(COMANDA_SALIR_YA).c_str();
        app.MuestraPagina(page, nullptr, host, false, false);
        return true;
    }
    case COMANDA_VOLUMEN_MAS:
    case COMANDA_VOLUMEN_MENOS: {
        DString error;
        TElementoGPS* manager = app.GetConfigManager(562, "audio", error);
        // A volume page already on top is reused, so repeated presses act on the same page.
        // Otherwise one is opened first, and the press that opened it changes the volume too.
        TPDAUIEngineElementPage* volume = EsPaginaDeClase(c.top(), "TPageVolume") ? c.top() : nullptr;
        if (!volume) {
            volume = CreaPagina(app, "TPageVolume", {int64_t(1), static_cast<const void*>(nullptr), Elem(manager)});
            app.MuestraPagina(volume, reply, host, false, false);
        }
        // The page is looked up in the stack before it is used, because showing it does not
        // guarantee that it is still open afterwards.
        if (app.engine && app.engine->pages.Busca(volume) >= 0)
            TSarvikApp::EnviaComando(volume, n == COMANDA_VOLUMEN_MAS ? "volumeUp" : "volumeDown");
        if (c.engine()) c.engine()->PlaySound("soundClick", 0, 0);
        return true;
    }
    case COMANDA_PAGINA_APAGADO:
        // Under a lock the shutdown page is closed and the lock toggle runs instead. Otherwise the
        // page opens with replace set, unlike the other pages opened through Push.
        if (c.lockActive()) {
            if (c.engine()) c.engine()->ClosePageById("pageShutdown", 0);
            app.ExecuteCommandById(COMANDA_BLOQUEO);
        } else {
            c.Push("TPageShutdown", {}, false, false, true);
        }
        return true;
    case COMANDA_ALERTA_DESCARGA: {
        // The download alert shows the names the engine gives; here it has none.
        result = app.MuestraPagina(CreaPagina(app, "TPageAlertDownload", {std::string(), std::string()}), nullptr,
                                   nullptr, false, true) != 0;
        return true;
    }
    case COMANDA_BLOQUEO:
    case COMANDA_BLOQUEO_TECLAS:
    case COMANDA_BLOQUEO_PANTALLA_APAGADA:
    case COMANDA_BLOQUEO_TECLAS_PANTALLA:
        result = FilaBloqueo(c, n);
        return true;
    case COMANDA_BATERIA_BAJA: {
        app.engineInterface.WakeUpClick();
        // Caps the brightness at 30: a value of 80 drops to 30, and a value of 20 stays.
        if (c.engine() && c.engine()->GetBrightness() > 30) c.engine()->SetBrightness(30);
        if (c.engine()) c.engine()->PlaySound("soundMessageBox.wav", 0, 0);
        c.Push("TPageBatteryLow", {}, true, true);
        return true;
    }
    case COMANDA_DESENCHUFAR:
        // The notice needs both battery management on and battery type 0. COMANDA_BATERIA_CARGADA
        // tests just the type, and COMANDA_BATERIA_AVISO tests neither.
        if (!cfg.BatteryManagementON || int(cfg.BatteryType) != 0) return true;
        WakeAndSound(c);
        app.ShowMessageBox(app.engineInterface.Get_Idioma_GPS(kTextoBateriaFuera),
                           app.engineInterface.Get_Idioma_GPS(kTituloGps), CAJA_EMPUJADA_CIERRA_CON_CARGA, 1800,
                           nullptr, nullptr, 0, nullptr, ComandaTexto(COMANDA_SALIR_YA).c_str());
        return true;
    case COMANDA_BATERIA_AVISO:
        WakeAndSound(c);
        app.ShowMessageBox(app.engineInterface.Get_Idioma_GPS(kTextoBateria268),
                           app.engineInterface.Get_Idioma_GPS(kTituloGps), CAJA_EMPUJADA, 10, nullptr,
                           ComandaTexto(COMANDA_SALIR_YA).c_str());
        return true;
    case COMANDA_BATERIA_CARGADA:
        if (int(cfg.BatteryType) != 0) return true;
        WakeAndSound(c);
        app.ShowMessageBox(app.engineInterface.Get_Idioma_GPS(kTextoBateria270),
                           app.engineInterface.Get_Idioma_GPS(kTituloGps), CAJA_EMPUJADA_CIERRA_CON_CARGA, 10, nullptr,
                           ComandaTexto(COMANDA_SALIR_YA).c_str());
        return true;
    case COMANDA_AVISO_TEXTO:
        WakeAndSound(c);
        app.ShowMessageBox(command.argumento.c_str(), app.engineInterface.Get_Idioma_GPS(kTituloGps), CAJA_EMPUJADA, 0,
                           nullptr);
        return true;
    case COMANDA_SALIR_YA:
        if (c.engine()) c.engine()->ClosePagesAbove(0, "");
        // The real-time work has to stop before the engine quits; if StopRealTime reports false,
        // the program keeps running, with the pages already closed.
        if (app.StopRealTime() && c.engine()) c.engine()->Quit();
        return true;
    case COMANDA_ALMACENAMIENTO_CAMBIADO:
        // The flag is true just for the value 32772. The open pages are told after the change has
        // been processed, so they refresh from the new state.
        app.StorageChanged(data == 32772);
        app.BroadcastDataModified(nullptr, 0);
        return true;
    case COMANDA_PANTALLA_COMPLETA: {
        // Switches between modes 1 and 3: a stored 3 gives 1, and any other stored value gives 3.
        // The new mode is kept in the settings, unlike the minimised state of COMANDA_MINIMIZAR.
        const int mode = int(cfg.WindowsMaximizeMode) == 3 ? 1 : 3;
        if (c.engine()) c.engine()->SetWindowStatus(mode, false);
        cfg.WindowsMaximizeMode = mode;
        Responde(app, reply, true);
        return true;
    }
    case COMANDA_MINIMIZAR:
        if (c.engine()) c.engine()->SetWindowStatus(4, false);
        Responde(app, reply, true);
        return true;
    case COMANDA_GIRAR_PANTALLA: {
        // An empty text asks with -1. The orientation is passed by address, so the value stored in
        // the settings is the one the call leaves there, and it is stored only when the call
        // succeeds.
        int orientation = c.text().empty() ? -1 : std::atoi(c.text().c_str()), current = 0;
        if (c.engine() && c.engine()->SetDisplayOrientation(&orientation, &current))
            cfg.WindowsScreenRotation = orientation;
        return true;
    }
    case COMANDA_ESCALA_INTERFAZ:
        if (c.engine()) c.engine()->SetScreenScale(float(cfg.WindowsScale3));
        return true;
    case COMANDA_TECLADO_LETRAS:
        if (c.engine()) c.engine()->skin.keyboardLetterLayout = cfg.UIKeyboardlayout;
        return true;
    case COMANDA_APLICAR_TEMA:
        app.ApplyTheme();
        return true;
    case COMANDA_CALIBRAR_PANTALLA: {
        // Works in two passes: without the text "force" it asks, giving the box a command number
        // and that text; a command arriving with "force" skips the question.
        if (c.text() != "force") {
            app.ShowMessageBox("{H296}", app.engineInterface.Get_Idioma_GPS(kTituloGps), CAJA_EMPUJADA_OK_CANCELAR, 0,
                               nullptr, nullptr, 183, "force");
            return true;
        }
        bool calibrated = false;
        if (c.engine() && c.engine()->CanCalibrateTouchScreen()) {
            // The screen saver timer is set to 0 during the calibration so that it does not
            // interrupt it, and the saved value is put back afterwards. A screen that cannot be
            // calibrated is answered with false.
            const int saved = cfg.ScreenSaveBatsTimer;
            cfg.ScreenSaveBatsTimer = 0;
            calibrated = c.engine()->CalibrateTouchScreen();
            app.engineInterface.WakeUpClick();
            cfg.ScreenSaveBatsTimer = saved;
        }
        Responde(app, reply, calibrated);
        return true;
    }
    case COMANDA_PERFILES:
        // The menus' "Profiles" entry names no profile: it opens the profile chooser (the data tree on the
        // profiles, where a tap switches to the profile tapped); with a profile number it switches at once.
        if (c.text().empty()) {
            // The tree command is passed instead of n because FilaArbol takes both the root and
            // the title from the number it is given.
            result = FilaArbol(c, COMANDA_ARBOL_PERFILES);
            return true;
        }
        result = FilaDiaNoche(c);
        return true;
    case COMANDA_MODO_NOCTURNO:
        result = FilaDiaNoche(c);
        return true;
    case COMANDA_AVISO_ROADBOOK: {
        DString texto;
        if (c.engine()) {
            DString nombre("roadbookAlarm_"), error;
            nombre << c.app.ShortLanguageName() << ".txt";
            std::string leido = c.engine()->resources.ReadSkinTextFile(nombre, error);
            // An empty text counts as a missing file, and the English one is read instead.
            if (leido.empty()) {
                nombre = "roadbookAlarm_en.txt";
                leido = c.engine()->resources.ReadSkinTextFile(nombre, error);
            }
            texto = leido.c_str();
            texto << "\n" << c.engine()->TranslateText("{H180}") << ":\n";
        }
        TValCampo valor;
        // If the field cannot be read the message ends after its label, and the box is shown
        // anyway.
        if (app.ReadGlobalField(19, valor)) texto << valor.AsString();
        c.Push("TPageMessageBox", ArgsCajaMensaje(kCajaMensaje, texto.c_str(), 0, "{E1}"), false, false);
        return true;
    }
    case COMANDA_MARCAR_BALIZA: {
        // A fresh command with an empty argument is sent, so the text of the incoming one is not
        // used. The viewer reports the new element through the command, and the box appears only
        // if it ran and left one there.
        TCommandOrvandaladv photo(COMANDA_MARCAR_BALIZA, "");
        if (app.RunViewerCommand(photo) && photo.elemento) {
            DString nombre;
            photo.elemento->GetTitulo(nombre);
            DString formato = c.engine() ? c.engine()->TranslateText("{R212}") : DString("{R212}");
            // The translated text is a format with one text placeholder; any other directive stays literal.
            std::string f = formato.c_str();
            // The name is inserted by plain text replacement and not by a printf call, so percent
            // signs in the name or in the translation are shown as they are. "Saved %s" with
            // "Peak" becomes "Saved Peak"; without a placeholder the text is shown unchanged.
            const size_t at = f.find("%s");
            if (at != std::string::npos) f.replace(at, 2, nombre.c_str());
            app.ShowMessageBox(f.c_str(), "", CAJA_EMPUJADA, 1, nullptr, "");
        }
        return true;
    }
    case COMANDA_CAPTURA_PANTALLA:
        return FilaCaptura(c), true;
    case COMANDA_CAPTURA_AL_MURO: {
        // Posting to a social network is the user's choice: ask first, and post no text of ours.
        DString pregunta = NombreComandaExecutorRows(n);
        pregunta << "?";
        if (app.ShowMessageBox(pregunta.c_str(), app.engineInterface.Get_Idioma_GPS(kTituloGps), MENSAJE_OK_CANCELAR, 0,
                               nullptr) != RESPUESTA_OK)
            return true;
        // The top page is closed and the screen repainted before the viewer runs the command, so
        // that what is on screen by then is the page beneath it.
        if (c.pages() > 1) {
            c.top()->Close(1);
            c.engine()->CloseMarkedPages(false);
        }
        if (c.engine()) c.engine()->Repaint(1);
        app.RunViewerCommand(command);
        return true;
    }
    case COMANDA_CAMPO_MENU_240:
        result = FilaQuitaCampo(c);
        return true;
    case COMANDA_RESETEAR_MENUS:
    case COMANDA_RESETEAR_MENUS_2: {
        // Asks first and acts on the second pass, like the calibration. The box is given n, so
        // each of the two commands comes back as itself.
        if (c.text() != "force") {
            app.ShowMessageBox(app.engineInterface.Get_Idioma_GPS(kTextoResetMenus),
                               app.engineInterface.Get_Idioma_GPS(kTituloGps), CAJA_EMPUJADA_OK_CANCELAR, 0, nullptr,
                               nullptr, n, "force");
            return true;
        }
        // The first command also goes to the viewer; the second one does only the steps below. The
        // pages above the root are closed before the root page is told that its data changed.
        if (n == COMANDA_RESETEAR_MENUS) app.RunViewerCommand(command);
        if (c.engine()) c.engine()->ClosePagesAbove(0, "");
        TSarvikApp::EnviaComando(app.rootPage, "orvanEngine_datosModificados");
        app.ShowMessageBox(app.engineInterface.Get_Idioma_GPS(kTextoMenusReseteados),
                           app.engineInterface.Get_Idioma_GPS(kTituloGps), CAJA_EMPUJADA, 0, nullptr, "");
        return true;
    }
    case COMANDA_TICK_TIEMPO_REAL: {
        TCommandOrvandaladv tick(COMANDA_TICK_TIEMPO_REAL);
        app.RunViewerCommand(tick);
        return true;
    }
    case COMANDA_PROPIEDADES_CAMPO_356: {
        TValCampo valor;
        // The field must hold an element, since the static cast checks nothing at run time. With
        // no value or a null object nothing opens.
        if (app.ReadGlobalField(356, valor) && valor.objeto)
            app.ShowProperties(static_cast<TElementoGPS*>(valor.objeto), 0, reply,
                               app.engineInterface.Get_Idioma_Menu(1011), nullptr);
        return true;
    }
    case COMANDA_LISTA_AMIGOS: {
        const bool active = app.FriendsActive();
        // The advice page comes up when friends are inactive and their sending is not set up.
        // Closing it with 0 ends the command there; any other answer, an active state or a
        // finished setup lets the viewer run it.
        if (!active && !cfg.GPRS_Sending_Config_Ok) {
            if (app.MuestraPagina(CreaPagina(app, "TPageAdviceFriends", {int64_t(16)}), nullptr, nullptr, false,
                                  true) == 0)
                return true;
        }
        app.RunViewerCommand(command);
        return true;
    }
    case COMANDA_AMIGOS_DESCONECTAR:
        app.RunViewerCommand(command);
        return true;
    case COMANDA_PAGINA_VOLUMEN: {
        DString error;
        // data is an address here, not a number. The first argument is 0, while the volume keys
        // open the same page with 1 and no address.
        c.Push("TPageVolume",
               {int64_t(0), static_cast<const void*>(reinterpret_cast<void*>(data)),
                Elem(app.GetConfigManager(562, "audio", error))},
               true, true);
        return true;
    }
    case COMANDA_PAGINA_BRILLO: {
        DString error;
        c.Push("TPageBrightness",
               {static_cast<const void*>(reinterpret_cast<void*>(data)),
                Elem(app.GetConfigManager(187, "brightness", error))},
               true, true);
        return true;
    }
    case COMANDA_PAGINA_TRANSPARENCIA:
        // Both data and context are taken as addresses here, and option is reduced to 0 or 1.
        c.Push("TPageTranspOpacity",
               {static_cast<const void*>(reinterpret_cast<void*>(data)),
                static_cast<const void*>(reinterpret_cast<void*>(context)), int64_t(option != 0)},
               true, true);
        return true;
    }
    return false;
}

// Removes a field number from a list of groups and keeps the rest as it was. Removing 7 from
// "5,7;7;a:7,9" gives "5;86;a:9": the first group loses an element, the middle one would be empty
// and gets the filler, and the last keeps its prefix. An empty list comes back empty.
std::string TSarvikApp::QuitaCampoDeLista(const std::string& lista, int field) {
    const std::string id = std::to_string(field);
    // Groups at ";"; each an optional prefix ending in ":" and elements at ",".
    std::vector<std::string> grupos;
    size_t start = 0;
    for (;;) {
        // Empty groups are kept by the split, so the number of groups and their positions survive;
        // an empty text gives one empty group.
        const size_t end = lista.find(';', start);
        grupos.push_back(lista.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::string out;
    for (size_t g = 0; g < grupos.size(); ++g) {
        const std::string& grupo = grupos[g];
        // The last colon ends the prefix, so a prefix may contain colons itself.
        const size_t colon = grupo.rfind(':');
        const std::string prefijo = colon == std::string::npos ? std::string() : grupo.substr(0, colon + 1);
        const std::string cuerpo = colon == std::string::npos ? grupo : grupo.substr(colon + 1);
        std::vector<std::string> quedan;
        bool quitado = false;
        size_t s = 0;
        for (;;) {
            const size_t e = cuerpo.find(',', s);
            std::string elemento = cuerpo.substr(s, e == std::string::npos ? std::string::npos : e - s);
            // Whole elements are compared as text: 12 does not match 121, nor an element with a
            // space around it. Every occurrence in the group is dropped.
            if (elemento == id)
                quitado = true;
            else
                quedan.push_back(std::move(elemento));
            if (e == std::string::npos) break;
            s = e + 1;
        }
        std::string nuevo;
        for (size_t i = 0; i < quedan.size(); ++i) {
            if (i > 0) nuevo += ',';
            nuevo += quedan[i];
        }
        std::string resultado = prefijo + nuevo;
        // A middle group without prefix that held only the field gets the filler, so ";;" never appears.
        if (quitado && prefijo.empty() && nuevo.empty() && g > 0 && g + 1 < grupos.size()) resultado = kCampoRelleno;
        // A group without the field is copied as it stood, so an empty group already in the list
        // stays empty. The filler is meant for middle groups: an emptied first or last group
        // remains empty, as "5;7" without 7 gives "5;".
        if (!quitado) resultado = grupo;
        if (g > 0) out += ';';
        out += resultado;
    }
    return out;
}
