// The program's small user controls: composite widgets whose look is a fragment of the skin
// ("usercontrolTYPE.xml") and whose behaviour binds some of its elements by id and fills them from the
// engine's values each time the control paints (values are pulled, never pushed): the ANT+, sound and
// Bluetooth status icons, the battery gauges, the distance to the next speed camera, the page dots of a
// slider, and the activity icon and name of the current profile. TUserControlOrvan is their common base.
// The bottom bar, compass and map scale controls have files of their own. Made by the application's
// user-control factory or in code; owned by their parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/elements/user_control_host.h"
#include "app/uiengine/element_base/user_control.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"

class TPDAUIEngineElementProgressBar;

// Common base: keeps the application object, sets the type name, binds children and reads field values.
class TUserControlOrvan : public TPDAUIEngineElementUserControl {
public:
    // type: the control's type name after "usercontrol/" ("usercontrolBattery").
    TUserControlOrvan(TUserControlHost& app, const char* type);

    // Whether the skin is one of the new-style skins (vector images; the UI engine's flag).
    bool NewStyleSkin() const;
    // Sets an element's image to a skin bitmap (none when the skin lacks it).
    void SetSkinImage(TPDAUIEngineElement* element, const char* name);
    // Shows or hides a child; true when its visibility changed.
    static bool Show(TPDAUIEngineElement* element, bool visible);

    TUserControlHost& app;

protected:
    // A child bound by id; a missing one is reported by the box (the engine stops) and gives null.
    TPDAUIEngineElement* Bind(const char* id);
    // The field's value (its defaults when the engine gives none); valid tells whether it gave one.
    TValCampo Field(int field, bool* valid = nullptr);
    // The image element takes the control's height, so that the icon fills it.
    void IconHeight(TPDAUIEngineElement* image);
    // Paints a status icon control: the icon takes the control's height, hides when off, shows the skin
    // image when on and stays as it was otherwise; the control is laid out again when the icon's
    // visibility changed.
    void PaintStatusIcon(IDC& dc, int x, int y, TPDAUIEngineElement* icon, bool off, bool on, const char* image);
};

// ANT+ sensor status: fields 554 to 556 all 0 hide the icon, any of them 1 shows it.
class TUserControlANT : public TUserControlOrvan {
public:
    explicit TUserControlANT(TUserControlHost& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    TPDAUIEngineElement* imgANT = nullptr;
};

// The sound-mute icon.
class TUserControlAudio : public TUserControlOrvan {
public:
    explicit TUserControlAudio(TUserControlHost& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void Refresh();
    TPDAUIEngineElement* imgAudio = nullptr;
};

// The battery level (field 98, percent, negative on external power): a level bar and an AC image on classic
// skins, one level icon on new-style skins. A level that cannot be read shows no level.
class TUserControlBattery : public TUserControlOrvan {
public:
    explicit TUserControlBattery(TUserControlHost& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    // The level icon's name for a value of field 98.
    static const char* LevelIcon(double value);
    // Whether field 98 holds a level (the engine gives "--" with number 0 when no battery can be read).
    static bool LevelKnown(bool valid, const TValCampo& value);
    TPDAUIEngineElement* imgBatteryAC = nullptr;
    TPDAUIEngineElementProgressBar* pgbLevelBattery = nullptr;
};

// The battery level as one icon (new-style skins); other skins keep the fragment's image.
class TUserControlBattery3 : public TUserControlOrvan {
public:
    explicit TUserControlBattery3(TUserControlHost& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void Refresh();
    TPDAUIEngineElement* imgBattery3 = nullptr;
    TPDAUIEngineElement* pgbLevelBattery = nullptr;
};

// Bluetooth status: field 560 0 hides the icon, 1 shows it.
class TUserControlBluetooth : public TUserControlOrvan {
public:
    explicit TUserControlBluetooth(TUserControlHost& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    TPDAUIEngineElement* imgBluetooth = nullptr;
};

// The distance to the next speed camera (field 351, metres): a bar that fills as the camera comes nearer,
// red below 200, yellow below 500, green from there on; nothing while there is no camera (negative).
class TUserControlDistNextRadar : public TUserControlOrvan {
public:
    explicit TUserControlDistNextRadar(TUserControlHost& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    TPDAUIEngineElement* lblTitle = nullptr;
    TPDAUIEngineElementProgressBar* pgbProgressbar = nullptr;
};

// One dot per page of a slider, the current one highlighted; its host sets index and count.
class TUserControlPageIndicator : public TUserControlOrvan {
public:
    static constexpr uint32_t kColorActual = 0xFF9800; // Windows byte order
    static constexpr uint32_t kColorOtra = 0x72706F;
    explicit TUserControlPageIndicator(TUserControlHost& app);
    void Paint(IDC& dc, int x, int y) override;
    void SetPages(int current, int count);
    int32_t current = 0;
    int32_t count = 0;
};

// The activity icon of the current profile ("sports-activity/activity" and TiempoReal/ProfileActivity).
class TUserControlProfile : public TUserControlOrvan {
public:
    explicit TUserControlProfile(TUserControlHost& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    // The icon's skin name for the current profile.
    static DString ActivityImage();
    TPDAUIEngineElement* imgProfile = nullptr;
};

// The activity icon and the name of the current profile; "goToProfilePage" opens the profile page and no
// other command of its buttons reaches the page.
class TUserControlProfileMain : public TUserControlOrvan {
public:
    explicit TUserControlProfileMain(TUserControlHost& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    TPDAUIEngineElement* imgProfile = nullptr;
    TPDAUIEngineElement* lblLabel = nullptr;
};
