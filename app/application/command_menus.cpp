// Menus and tool bars built from the engine's command lists (see sarvik_app.h): FillCommandMenu turns a
// list into menu items, separators and submenus with their icons and states; RefreshCommandMenu brings the
// states, the variable images and the recent-files submenus up to date. The map pages run the refresh on
// every map refresh, one command-state query per item.
//
// Icons: "commonCommand" and the command number ("tools/commonCommand" with a new-style skin), or the name
// the command item gives, with "Pressed" and "Disabled" beside it; a skin without that bitmap gives the
// command's 16 x 16 cell of the strip "toolbar_orvan_sv" ("tools/commonAttachments" with a new-style skin).
#include <algorithm>
#include <cstdio>

#include "app/application/sarvik_app.h"
#include "app/elements/menu.h"
#include "app/elements/separator.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "base/program_language.h"
#include "model/commands/command_catalogue.h"
#include "model/commands/commands.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/viewer.h"

namespace {

// Commands with a meaning of their own here: the separator; the recent files, a submenu filled by the
// refresh; the 3D switch, whose pressed image follows the 3D mode; the track log's pause, whose image
// follows TiempoReal/GravarTrack_MovingMap; "Debug", which falls back to "commonCheckBoxSmall".
constexpr int32_t kComandaRecientes = COMANDA_FICHEROS_RECIENTES;
constexpr int32_t kComandaVista3D = COMANDA_VISTA_3D;
constexpr int32_t kComandaGrabarTrack = COMANDA_TRACKLOG_PAUSAR;

constexpr const char* kPrefijoIcono = "commonCommand";
constexpr const char* kPrefijoIconoNuevo = "tools/commonCommand";
constexpr const char* kIconoNuevoSinBitmap = "tools/commonAttachments";
constexpr const char* kTiraIconos = "toolbar_orvan_sv";
constexpr int kLadoCeldaTira = 16;
constexpr const char* kIconoDebug = "commonCheckBoxSmall";
constexpr const char* kEtiquetaDebug = "Debug";
constexpr const char* kComandoReciente = "openRecentFile";
// Submenus nested deeper than this are left out (their items with them).
constexpr int kProfundidadMaxima = 128;
// A submenu lower than this takes the menu's size limits.
constexpr int kAlturaMinimaSubmenu = 10;

// Grey levels of the "Debug" submenu.
constexpr int kGrisNormal = 125, kGrisHover = 255, kGrisFoco = 100, kGrisPulsado = 50, kGrisInactivo = 150;
constexpr int kGrisTexto = 255, kGrisTextoInactivo = 200;

TColorIG Gris(int level) {
    return TColorIG(level, level, level);
}

// A skin bitmap from the menu's page, else from the engine's cache.
TDibIG* BitmapSkin(TPDAUIEngine* engine, TPDAUIEngineElement* menu, const DString& name) {
    if (name.IsEmpty()) return nullptr;
    if (TPDAUIEngineResourceCache* r = menu->ResourceContext()) return r->GetBitmap(name.c_str());
    return engine ? engine->resources.GetBitmap(name.c_str()) : nullptr;
}

// The label of an entry: language references replaced, "&" removed, the first letter in upper case.
DString Etiqueta(const DString& texto) {
    DString label(texto);
    IdiomaGPS().Sustituye_Id_Idioma(label);
    label.Elimina_Caracter_Todos('&');
    label.Primera_Letra_Mayusculas();
    return label;
}

// The look items take from their menu: text colours, font and the pressed, disabled and hover backgrounds.
void EstiloItem(TPDAUIEngineElementMenuItem& item, const TPDAUIEngineElementMenu& menu) {
    for (int s = 0; s < kStateCount; ++s)
        item.foreground[s] = menu.foreground[s];
    item.font = menu.font;
    for (int s : {kStatePressed, kStateDisabled, kStateHover}) {
        item.background[s] = menu.background[s];
        item.background[s].bitmap = menu.background[s].bitmap;
    }
}

// A submenu in the style of its menu: colours, backgrounds, borders, font and paddings.
void EstiloSubmenu(TPDAUIEngineElementMenu& sub, const TPDAUIEngineElementMenu& menu) {
    for (int s = 0; s < kStateCount; ++s) {
        sub.foreground[s] = menu.foreground[s];
        sub.background[s] = menu.background[s];
        sub.background[s].bitmap = menu.background[s].bitmap;
        sub.border[s] = menu.border[s];
    }
    sub.font = menu.font;
    sub.padding = menu.padding;
    sub.showImages = menu.showImages;
}

void Coloca(TPDAUIEngineElementMenu& menu, TPDAUIEngineElement* e, bool insert) {
    menu.InsertChild(e, insert ? 0 : -1);
}

// The icon name of a command: the command item's own, else the prefix and the number.
DString NombreIcono(bool nuevoEstilo, const TItemComanda& item) {
    if (!item.icon.IsEmpty()) return item.icon;
    DString name(nuevoEstilo ? kPrefijoIconoNuevo : kPrefijoIcono);
    name << item.command;
    return name;
}

void PonImagen(TPDAUIEngineElementMenuItem& item, const DString& name, TDibIG* bitmap) {
    item.image = name;
    item.imageBitmap = bitmap;
    item.ClearSizeCache();
}

void PonIconos(TPDAUIEngine* engine, TPDAUIEngineElementMenu& menu, TPDAUIEngineElementMenuItem& item,
               const TItemComanda& comanda, bool nuevoEstilo) {
    const DString name = NombreIcono(nuevoEstilo, comanda);
    if (TDibIG* bitmap = BitmapSkin(engine, &menu, name)) {
        PonImagen(item, name, bitmap);
        DString pressed(name);
        pressed << "Pressed";
        item.imagePressed = pressed;
        item.pressedBitmap = BitmapSkin(engine, &menu, pressed);
        DString disabled(name);
        if (!nuevoEstilo) disabled << "Disabled";
        item.imageDisabled = disabled;
        item.disabledBitmap = BitmapSkin(engine, &menu, disabled);
        return;
    }
    if (nuevoEstilo) {
        const DString attachments(kIconoNuevoSinBitmap);
        PonImagen(item, attachments, BitmapSkin(engine, &menu, attachments));
        return;
    }
    const int cell = IDiconComanda(comanda.command, false, false);
    TDibIG* bitmap = nullptr;
    if (cell >= 0) {
        TPDAUIEngineResourceCache* r = menu.ResourceContext();
        if (!r && engine) r = &engine->resources;
        if (r) bitmap = r->GetBitmapCell(kTiraIconos, cell, kLadoCeldaTira, kLadoCeldaTira);
    }
    if (bitmap) {
        item.imageBitmap = bitmap;
        item.ClearSizeCache();
    } else if (comanda.command == COMANDA_DEBUG) {
        const DString check(kIconoDebug);
        PonImagen(item, check, BitmapSkin(engine, &menu, check));
    }
}

bool EsSeparador(const TPDAUIEngineElement* e) {
    return dynamic_cast<const TPDAUIEngineElementSeparator*>(e) != nullptr;
}

// Whether some entry other than a separator is visible.
bool MuestraEntradas(const TPDAUIEngineElementMenu& menu) {
    for (int i = 0; i < menu.GetChildCount(); ++i)
        if (menu.ChildAt(i)->visible && !EsSeparador(menu.ChildAt(i))) return true;
    return false;
}

// Hides a visible separator after a visible separator and a trailing one; answers the visible children
// counted before the trailing separator is hidden.
int OrdenaSeparadores(TPDAUIEngineElementMenu& menu) {
    int visibles = 0;
    bool anteriorSeparador = false;
    TPDAUIEngineElement* ultimo = nullptr;
    for (int i = 0; i < menu.GetChildCount(); ++i) {
        TPDAUIEngineElement* e = menu.ChildAt(i);
        if (!e->visible) continue;
        if (EsSeparador(e) && anteriorSeparador) {
            e->visible = 0;
            continue;
        }
        anteriorSeparador = EsSeparador(e);
        ++visibles;
        ultimo = e;
    }
    if (ultimo && EsSeparador(ultimo)) ultimo->visible = 0;
    return visibles;
}

} // namespace

bool TSarvikApp::QueryCommandState(const TCommandOrvandaladv& command, int& kind, int& value, bool& visible,
                                   bool& enabled) {
    TVisor_OrvandalDuvari* visor = engineInterface.Visor();
    return visor && visor->GetCommandState(command, kind, value, visible, enabled);
}

int TSarvikApp::Get3DMode() {
    // The map view has no 3D mode yet: it is always the plan view.
    return 0;
}

namespace {

// Asks the state of the item's command and stores it; answers whether the visibility changed.
bool AplicaEstado(TSarvikApp& app, TPDAUIEngineElementMenuItem& item, const TItemComanda& comanda) {
    TCommandOrvandaladv query(comanda.command, comanda.param.c_str());
    int kind = 0, value = 0;
    bool visible = true, enabled = true;
    if (!app.QueryCommandState(query, kind, value, visible, enabled)) {
        kind = value = 0;
        visible = enabled = true;
    }
    int checked = kind != 0 ? value : 0;
    if (comanda.inverse) checked = checked ? 0 : 1;
    const uint8_t wasVisible = item.visible;
    item.checked = checked;
    item.visible = visible ? 1 : 0;
    item.enabled = enabled ? 1 : 0;
    return wasVisible != item.visible;
}

} // namespace

int TSarvikApp::FillMenuElement(TPDAUIEngineElementMenu* menu, TPDAUIEngineElementMenuItem* templateItem,
                                const TVectorComandas& list, int depth, const char* commandName, intptr_t value1,
                                intptr_t value2, intptr_t value3, uint32_t, bool images) {
    return FillCommandMenu(menu, templateItem, list, depth, commandName, value1, value2, value3, false, !images);
}

int TSarvikApp::FillCommandMenu(TPDAUIEngineElementMenu* menu, TPDAUIEngineElementMenuItem* templateItem,
                                const TVectorComandas& list, int depth, const char* commandText, intptr_t value1,
                                intptr_t value2, intptr_t value3, bool insert, bool noIcons) {
    if (!menu) return 0;
    const DString command(commandText ? commandText : "");
    for (int i = 0; i < list.Count(); ++i) {
        const TItemComanda& comanda = list[i];
        if (comanda.command == COMANDA_SEPARADOR) {
            Coloca(*menu, new TPDAUIEngineElementSeparator, insert);
            continue;
        }
        TPDAUIEngineElementMenuItem* item = nullptr;
        if (templateItem) {
            item = dynamic_cast<TPDAUIEngineElementMenuItem*>(templateItem->Clone());
            if (!item) item = new TPDAUIEngineElementMenuItem;
        } else {
            item = new TPDAUIEngineElementMenuItem;
            EstiloItem(*item, *menu);
        }
        item->label = Etiqueta(comanda.Nombre());
        item->onCommand = command;
        item->value1 = value1;
        item->value2 = value2;
        item->value3 = value3;
        item->showImage = menu->showImages;
        item->raiseMultipleCommandsWhenPressed = ComandaRepetitiva(comanda.command) ? 1 : 0;
        item->SetCommandItem(&comanda);
        Coloca(*menu, item, insert);
        if (item->label != TPDAUIEngineElementMenuItem::kOverflowLabel && !noIcons)
            PonIconos(engine, *menu, *item, comanda, newStyleSkin);

        if (comanda.command == kComandaRecientes) {
            auto* recientes = new TPDAUIEngineElementMenu;
            EstiloSubmenu(*recientes, *menu);
            item->AddChild(recientes);
            recientes->visible = 0;
        }
        AplicaEstado(*this, *item, comanda);

        if (comanda.submenu && !comanda.submenu->Vacio()) {
            if (depth >= kProfundidadMaxima) {
                menu->RemoveChild(item);
                continue;
            }
            auto* sub = new TPDAUIEngineElementMenu;
            EstiloSubmenu(*sub, *menu);
            if (item->label == kEtiquetaDebug) {
                sub->background[kStateNormal].kind = kBackgroundColour;
                sub->background[kStateNormal].colour = Gris(kGrisNormal);
                sub->background[kStateHover].kind = kBackgroundColour;
                sub->background[kStateHover].colour = Gris(kGrisHover);
                sub->background[kStateFocus].kind = kBackgroundColour;
                sub->background[kStateFocus].colour = Gris(kGrisFoco);
                sub->background[kStatePressed].kind = kBackgroundColour;
                sub->background[kStatePressed].colour = Gris(kGrisPulsado);
                sub->background[kStateDisabled].kind = kBackgroundColour;
                sub->background[kStateDisabled].colour = Gris(kGrisInactivo);
                sub->foreground[kStateNormal] = Gris(kGrisTexto);
                sub->foreground[kStateDisabled] = Gris(kGrisTextoInactivo);
            }
            if (sub->height < kAlturaMinimaSubmenu) {
                sub->minimumWidth = menu->minimumWidth;
                sub->minimumHeight = menu->minimumHeight;
                sub->maximumWidth = menu->maximumWidth;
                sub->maximumHeight = menu->maximumHeight;
            }
            item->AddChild(sub);
            sub->visible = 0;
            // A submenu that shows no entry (separators alone show nothing) takes its item with it.
            FillCommandMenu(sub, nullptr, *comanda.submenu, depth + 1, command.c_str(), 0, 0, 0, insert, true);
            if (!MuestraEntradas(*sub)) menu->RemoveChild(item);
        }
    }
    return OrdenaSeparadores(*menu);
}

void TSarvikApp::RefreshCommandMenu(TPDAUIEngineElementMenu* menu, bool& changed) {
    if (!menu) return;
    for (int i = 0; i < menu->GetChildCount(); ++i) {
        auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(menu->ChildAt(i));
        if (!item) continue;
        const TItemComanda* comanda = item->GetCommandItem();
        if (!comanda) {
            if (TPDAUIEngineElementMenu* sub = item->SubMenu()) RefreshCommandMenu(sub, changed);
            continue;
        }
        if (AplicaEstado(*this, *item, *comanda)) changed = true;
        const int32_t number = comanda->command;
        if (number == kComandaRecientes) {
            TPDAUIEngineElementMenu* sub = item->SubMenu();
            if (!sub) continue;
            sub->RemoveAllChildren();
            TConfigRecent& recientes = Config().RecentFiles.Recent;
            recientes.ReadRecents();
            for (int r = 0; r < TConfigRecent::kEntradas; ++r) {
                if (!recientes.ItemVisible(r)) continue;
                TStringNomFitx fichero(recientes.Item(r).c_str());
                DString text("&");
                text << (r + 1) << " " << fichero.nom_fitx_ext();
                auto* entrada = new TPDAUIEngineElementMenuItem;
                EstiloItem(*entrada, *sub);
                entrada->label = Etiqueta(text);
                entrada->onCommand = kComandoReciente;
                entrada->onCommand << r;
                entrada->checked = 0;
                sub->AddChild(entrada);
            }
            sub->ClearSizeCache();
            sub->SetBounds(sub->left, sub->top, sub->width, sub->height);
        } else if (number == kComandaVista3D) {
            const int mode = Get3DMode();
            if (mode == 1 || mode == 2) {
                DString name(newStyleSkin ? kPrefijoIconoNuevo : kPrefijoIcono);
                name << kComandaVista3D << (mode == 1 ? "Pressed" : "Pressed2");
                item->imagePressed = name;
                item->pressedBitmap = BitmapSkin(engine, menu, name);
            }
        } else if (number == kComandaGrabarTrack) {
            DString name = NombreIcono(newStyleSkin, *comanda);
            if (int(Config().GravarTrack_MovingMap) == 0) name << "Pressed2";
            PonImagen(*item, name, BitmapSkin(engine, menu, name));
        } else if (TPDAUIEngineElementMenu* sub = item->SubMenu()) {
            RefreshCommandMenu(sub, changed);
        }
    }
}
