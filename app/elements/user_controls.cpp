// The small user controls (see user_controls.h): binding, and the refresh each does before it paints as a
// box.
#include "app/elements/user_controls.h"

#include <cmath>
#include <cstring>
#include <string>

#include "app/elements/progress_bar.h"
#include "app/elements/widget_common.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/skin/resource_cache.h"
#include "graphics/idc.h"
#include "model/fields/field_ids.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"

namespace {

// Small status controls that pull their state instead of being told of changes. Load first lets
// the base build the children, then keeps pointers to those found by id. The painting controls
// read a field or a setting, adjust the children's image, visibility or value, and then let the
// base paint them. Show reports real changes of visibility, and only those lead to a new layout.
// The page dots are drawn directly, and the main profile control fills its children at load.
constexpr char kTypePrefix[] = "usercontrol/";

// The text field 98 holds when no battery can be read.
constexpr char kSinBateria[] = "--";

constexpr char kImagenAnt[] = "Other_Status/pagemainANTStatus1";
constexpr char kImagenMute[] = "Other_Status/pagemainAudioStatus1";
constexpr char kImagenSonidoNuevo[] = "buttons_campos/buttonsCampo553";
constexpr char kImagenBluetooth[] = "Other_Status/pagemainBluetoothStatus1";
constexpr char kPaginaEstado3[] = "pagestatus3";
constexpr char kPrefijoActividad[] = "sports-activity/activity";

// Camera distance bar: range and colours (Windows byte order: red, yellow, green).
constexpr int kRadarMaximo = 1000;
// The lowest byte is red: 0x1402FD is red 253, green 2 and blue 20.
constexpr uint32_t kRadarRojo = 0x1402FD, kRadarAmarillo = 0x00E2FD, kRadarVerde = 0x06FD05;
// Both limits are exclusive: exactly 200 is already yellow and exactly 500 already green.
constexpr double kRadarCerca = 200.0, kRadarMedio = 500.0;

// Page dots: radius at font scale 1.
constexpr float kRadioPunto = 6.0f;

// An exact comparison: 0.5 equals neither 0 nor 1, so a status icon driven by it keeps its last
// state.
bool Iguala(const TValCampo& v, int n) {
    return std::isfinite(v.valor) && v.valor == double(n);
}

} // namespace

// ---- Common base

TUserControlOrvan::TUserControlOrvan(TUserControlHost& app, const char* type) : app(app) {
    typeName = kTypePrefix;
    // Appends to the prefix, giving for example "usercontrol/usercontrolANT".
    typeName << type;
}

bool TUserControlOrvan::NewStyleSkin() const {
    // Without an engine the answer is false, so the controls take the older skin's path.
    return engine && engine->skin.svgImages != 0;
}

void TUserControlOrvan::SetSkinImage(TPDAUIEngineElement* element, const char* name) {
    if (!element) return;
    TPDAUIEngineResourceCache* cache = element->ResourceContext();
    // The element's own cache comes first and the engine's is the fallback. With neither, the name
    // is still stored and the bitmap becomes null.
    if (!cache && engine) cache = &engine->resources;
    element->image = name;
    element->imageBitmap = cache ? cache->GetBitmap(name) : nullptr;
}

bool TUserControlOrvan::Show(TPDAUIEngineElement* element, bool visible) {
    // False for a missing element or an unchanged state. Callers rely on this to skip null checks
    // and to request a layout only on a real change; otherwise each paint would ask for another
    // layout.
    if (!element || (element->visible != 0) == visible) return false;
    element->visible = visible ? 1 : 0;
    return true;
}

TPDAUIEngineElement* TUserControlOrvan::Bind(const char* id) {
    return FindElementById(id, true);
}

TValCampo TUserControlOrvan::Field(int field, bool* valid) {
    TValCampo value;
    // When the read fails the record keeps number 0, so a caller that does not pass valid cannot
    // tell a failure from a real 0.
    const bool ok = app.ReadGlobalField(field, value);
    if (valid) *valid = ok;
    return value;
}

void TUserControlOrvan::IconHeight(TPDAUIEngineElement* image) {
    if (!image) return;
    image->height = height;
    // The minimum is set along with the height, so that the icon is not measured smaller than the
    // control at the next layout.
    image->minimumHeight = height;
}

void TUserControlOrvan::PaintStatusIcon(IDC& dc, int x, int y, TPDAUIEngineElement* icon, bool off, bool on,
                                        const char* image) {
    IconHeight(icon);
    bool changed = false;
    // Off wins over on. When neither holds, image and visibility stay as they were.
    if (off) {
        changed = Show(icon, false);
    } else if (on) {
        SetSkinImage(icon, image);
        changed = Show(icon, true);
    }
    if (changed) RequestRelayout();
    // The qualified call goes straight to the base; a virtual call would come back to the derived
    // Paint that called this method and never end.
    TUserControlOrvan::Paint(dc, x, y);
}

// ---- ANT+

TUserControlANT::TUserControlANT(TUserControlHost& app) : TUserControlOrvan(app, "usercontrolANT") {}

bool TUserControlANT::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                           const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    // Must follow the base load, as the children are searched by id.
    imgANT = Bind("imgANT");
    return true;
}

void TUserControlANT::Paint(IDC& dc, int x, int y) {
    // The three values set from outside the engine, 554 to 556.
    const TValCampo a = Field(CAMPO_VALOR_EXTERNO_1), b = Field(CAMPO_VALOR_EXTERNO_1 + 1),
                    c = Field(CAMPO_VALOR_EXTERNO_3);
    // Hidden only when all three are 0, shown as soon as one is 1. With 0, 0 and 2 neither holds
    // and the icon stays as it is. A failed read counts as 0.
    PaintStatusIcon(dc, x, y, imgANT, Iguala(a, 0) && Iguala(b, 0) && Iguala(c, 0),
                    Iguala(a, 1) || Iguala(b, 1) || Iguala(c, 1), kImagenAnt);
}

// ---- Sound

TUserControlAudio::TUserControlAudio(TUserControlHost& app) : TUserControlOrvan(app, "usercontrolAudio") {}

bool TUserControlAudio::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                             const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    imgAudio = Bind("imgAudio");
    // Sets image and visibility before the first paint, so the first layout can already use them.
    Refresh();
    return true;
}

void TUserControlAudio::Refresh() {
    if (!engine || !imgAudio) return;
    bool changed;
    // Mute has priority on every page and skin. With sound on, an icon appears only with the newer
    // skin on one particular page.
    if (engine->GetSoundMute()) {
        SetSkinImage(imgAudio, kImagenMute);
        changed = Show(imgAudio, true);
    } else {
        TPDAUIEngineElementPage* p = GetPage();
        DString name = p ? p->pageName : DString();
        // The page name is lowered so that its spelling in capitals does not matter; the constant
        // must therefore stay in lower case.
        name.A_Minusculas();
        if (NewStyleSkin() && name == kPaginaEstado3) {
            SetSkinImage(imgAudio, kImagenSonidoNuevo);
            changed = Show(imgAudio, true);
        } else {
            changed = Show(imgAudio, false);
        }
    }
    if (changed) RequestRelayout();
}

void TUserControlAudio::Paint(IDC& dc, int x, int y) {
    IconHeight(imgAudio);
    Refresh();
    TUserControlOrvan::Paint(dc, x, y);
}

// ---- Battery

TUserControlBattery::TUserControlBattery(TUserControlHost& app) : TUserControlOrvan(app, "usercontrolBattery") {}

const char* TUserControlBattery::LevelIcon(double v) {
    // Negative levels mean charging. The upper bounds are inclusive: 20 gives the 25 percent icon,
    // 20.5 the 50 percent one and 96 the charged one. Callers check LevelKnown first, since a
    // value that is not a number would fall through to the last icon.
    if (v < 0) return "pageMainBatteryLevelCharging";
    if (v <= 10) return "pageMainBatteryLevelEmpty";
    if (v <= 20) return "pageMainBatteryLevel25percent";
    if (v <= 40) return "pageMainBatteryLevel50percent";
    if (v <= 70) return "pageMainBatteryLevel75percent";
    if (v <= 95) return "pageMainBatteryLevel100percent";
    return "pageMainBatteryLevelCharged";
}

bool TUserControlBattery::LevelKnown(bool valid, const TValCampo& value) {
    // The text is tested as well as the number, because a field without a battery reading can
    // still carry a finite number.
    return valid && std::isfinite(value.valor) && value.texto != kSinBateria;
}

bool TUserControlBattery::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                               const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    imgBatteryAC = Bind("imgBatteryAC");
    // Null when the child is missing or is no progress bar; Show accepts that, and Paint checks
    // before writing the value.
    pgbLevelBattery = dynamic_cast<TPDAUIEngineElementProgressBar*>(Bind("pgbLevelBattery"));
    Show(imgBatteryAC, false);
    // The newer skin uses the icon alone for all levels, so the bar is hidden here and Paint does
    // not show it again on that path.
    if (NewStyleSkin()) {
        Show(imgBatteryAC, true);
        Show(pgbLevelBattery, false);
    }
    return true;
}

void TUserControlBattery::Paint(IDC& dc, int x, int y) {
    bool valid = false;
    const TValCampo v = Field(CAMPO_BATERIA, &valid);
    const bool known = LevelKnown(valid, v);
    bool changed = false;
    if (NewStyleSkin()) {
        IconHeight(imgBatteryAC);
        if (known) SetSkinImage(imgBatteryAC, LevelIcon(v.valor));
        changed = Show(imgBatteryAC, known);
    } else {
        // With another battery type the control draws nothing at all, not even its base.
        if (int(Config().BatteryType) != 0) return;
        if (!known) {
            changed = Show(imgBatteryAC, false);
            // Show stands before the || on purpose: with changed first, a true value would skip
            // the call and leave the bar visible.
            changed = Show(pgbLevelBattery, false) || changed;
        } else if (v.valor < 0) {
            changed = Show(imgBatteryAC, true);
            changed = Show(pgbLevelBattery, false) || changed;
        } else {
            changed = Show(imgBatteryAC, false);
            changed = Show(pgbLevelBattery, true) || changed;
        }
        if (known && pgbLevelBattery) {
            // A charging level is negative, and its size is kept for the hidden bar: -45 stores
            // 45. The cap comes before the conversion, because converting a double outside the
            // int32 range is undefined.
            const double level = std::fabs(v.valor);
            pgbLevelBattery->value = level > 1e9 ? 1000000000 : int32_t(level);
        }
    }
    if (changed) RequestRelayout();
    TUserControlOrvan::Paint(dc, x, y);
}

// ---- Battery as one icon

TUserControlBattery3::TUserControlBattery3(TUserControlHost& app) : TUserControlOrvan(app, "usercontrolBattery3") {}

bool TUserControlBattery3::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    imgBattery3 = Bind("imgBattery3");
    pgbLevelBattery = Bind("pgbLevelBattery");
    // This control shows the level by its icon only, and Refresh does not bring the bar back.
    Show(pgbLevelBattery, false);
    Refresh();
    return true;
}

void TUserControlBattery3::Refresh() {
    // With the older skin the icon keeps the image and visibility the page gave it.
    if (!NewStyleSkin()) return;
    IconHeight(imgBattery3);
    bool valid = false;
    const TValCampo v = Field(CAMPO_BATERIA, &valid);
    const bool known = TUserControlBattery::LevelKnown(valid, v);
    // The image changes only for a known level; an unknown one hides the icon with its old image
    // still set.
    if (known) SetSkinImage(imgBattery3, TUserControlBattery::LevelIcon(v.valor));
    if (Show(imgBattery3, known)) RequestRelayout();
}

void TUserControlBattery3::Paint(IDC& dc, int x, int y) {
    Refresh();
    TUserControlOrvan::Paint(dc, x, y);
}

// ---- Bluetooth

TUserControlBluetooth::TUserControlBluetooth(TUserControlHost& app) : TUserControlOrvan(app, "usercontrolBluetooth") {}

bool TUserControlBluetooth::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                 const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    imgBluetooth = Bind("imgBluetooth");
    return true;
}

void TUserControlBluetooth::Paint(IDC& dc, int x, int y) {
    const TValCampo v = Field(CAMPO_BLUETOOTH);
    // 0 or a failed read hides the icon, 1 shows it, and other values leave it unchanged.
    PaintStatusIcon(dc, x, y, imgBluetooth, Iguala(v, 0), Iguala(v, 1), kImagenBluetooth);
}

// ---- Camera distance

TUserControlDistNextRadar::TUserControlDistNextRadar(TUserControlHost& app)
    : TUserControlOrvan(app, "usercontrolDistNextRadar") {}

bool TUserControlDistNextRadar::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                     const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    lblTitle = Bind("lblTitle");
    pgbProgressbar = dynamic_cast<TPDAUIEngineElementProgressBar*>(Bind("pgbProgressbar"));
    return true;
}

void TUserControlDistNextRadar::Paint(IDC& dc, int x, int y) {
    TValCampo v;
    app.ReadGlobalFieldFormatted(CAMPO_DISTANCIA_RADAR, v, false, true);
    // No camera ahead (negative), or a value that is no distance at all.
    if (!std::isfinite(v.valor) || v.valor < 0) return;
    if (pgbProgressbar) {
        // The bar fills as the camera gets nearer: distance 300 gives 700, and 1500 gives -500,
        // which becomes an empty bar.
        double fill = double(kRadarMaximo) - v.valor;
        if (fill < 0) fill = 0;
        if (fill > kRadarMaximo) fill = kRadarMaximo;
        pgbProgressbar->minimumValue = 0;
        pgbProgressbar->maximumValue = kRadarMaximo;
        pgbProgressbar->value = int32_t(fill);
        const uint32_t colour = v.valor < kRadarCerca   ? kRadarRojo
                                : v.valor < kRadarMedio ? kRadarAmarillo
                                                        : kRadarVerde;
        pgbProgressbar->foreground[kStateNormal] = TColorIG(colour);
    }
    // The label takes the record's own text form, so number and bar come from the same read.
    if (lblTitle) lblTitle->label = v.AsString();
    TUserControlOrvan::Paint(dc, x, y);
}

// ---- Page dots

TUserControlPageIndicator::TUserControlPageIndicator(TUserControlHost& app)
    : TUserControlOrvan(app, "usercontrolPageIndicator") {}

void TUserControlPageIndicator::SetPages(int currentPage, int pageCount) {
    current = currentPage;
    // A negative count becomes 0, which draws no dots. The current page is not limited: outside 0
    // to count - 1, no dot gets the current colour.
    count = pageCount < 0 ? 0 : pageCount;
}

void TUserControlPageIndicator::Paint(IDC& dc, int x, int y) {
    TUserControlOrvan::Paint(dc, x, y);
    // Also guards the division by count below.
    if (count <= 0) return;
    const int radius = int(kRadioPunto * dc.GetFontScreenScale());
    const int slot = width / count;
    // The paint's origin is the parent's: the dots sit at the parent's vertical middle.
    const int cy = y + (parent ? parent->height : 2 * top + height) / 2;
    for (int i = 0; i < count; ++i) {
        // Each dot sits in the middle of its slot: width 320 with 3 pages gives slots of 106 and
        // centres at 53, 159 and 265 from the left edge. The 2 pixels lost in the division stay at
        // the right.
        const int cx = x + left - slot / 2 + slot * (i + 1);
        const TColorIG colour(i == current ? kColorActual : kColorOtra);
        dc.SetPen(colour, 1);
        dc.SetBrush(colour);
        dc.CircleSolid(TPointIG(cx, cy), float(radius));
    }
}

// ---- Profile

TUserControlProfile::TUserControlProfile(TUserControlHost& app) : TUserControlOrvan(app, "usercontrolProfile") {}

DString TUserControlProfile::ActivityImage() {
    DString name(kPrefijoActividad);
    // The setting's number completes the image name: 3 gives "sports-activity/activity3".
    name << int(Config().ProfileActivity);
    return name;
}

bool TUserControlProfile::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                               const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    imgProfile = Bind("imgProfile");
    SetSkinImage(imgProfile, ActivityImage().c_str());
    return true;
}

void TUserControlProfile::Paint(IDC& dc, int x, int y) {
    IconHeight(imgProfile);
    // Read again at each paint, so a changed activity shows at the next one without a reload.
    SetSkinImage(imgProfile, ActivityImage().c_str());
    TUserControlOrvan::Paint(dc, x, y);
}

TUserControlProfileMain::TUserControlProfileMain(TUserControlHost& app)
    : TUserControlOrvan(app, "usercontrolProfileMain") {}

bool TUserControlProfileMain::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                   const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // Filled in before the base load, so that the load already sees it; a class name set earlier
    // is kept.
    if (className.IsEmpty()) className = TypeName();
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    imgProfile = Bind("imgProfile");
    lblLabel = Bind("lblLabel");
    // The image and label are taken from the settings at load, unlike TUserControlProfile, which
    // reads the activity at each paint.
    SetSkinImage(imgProfile, TUserControlProfile::ActivityImage().c_str());
    IconHeight(imgProfile);
    if (lblLabel) {
        DString text(Config().ProfileDefinition.c_str());
        // Without an engine there is no translation, and the stored text is shown as it is.
        lblLabel->label = engine ? engine->TranslateText(text) : text;
    }
    return true;
}

void TUserControlProfileMain::OnCommand(TPDAUIEngineCommand& command) {
    // Handles this one name and does nothing for others. The result is ignored, so a command that
    // did not run goes unreported.
    if (command.name == "goToProfilePage") app.RunCommandNumber(COMANDA_ARBOL_PERFILES);
}
