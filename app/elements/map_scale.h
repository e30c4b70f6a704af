// The map page's corner controls: TUserControlMapScale draws the scale bar of the map view with its distance
// text; TUserControlMapStatus is a status line (a label and a progress bar) for engine messages such as
// loading progress; TUserControlMapScaleOrStatus holds both in a slider box and slides to the status line
// while there is a message and back to the scale bar when there is none. Made by the factory (and the scale
// bar by the data-field gadgets); owned by their parent box; UI thread only.
#pragma once

#include "app/elements/user_controls.h"

class TPDAUIEngineElementSliderBox;

class TUserControlMapScale : public TUserControlOrvan {
public:
    static constexpr uint32_t kGrisOscuro = 0x282828;
    static constexpr uint32_t kGrisClaro = 0xDAD9D8;
    explicit TUserControlMapScale(TUserControlHost& app);
    int GetPreferredHeight(int availableWidth) override;
    int GetPreferredWidth(int availableHeight) override;
    // Nothing while Vistas/Map_Scale_Roler is 0; else the background, border and the bar the engine's scale
    // gives (classic: a right-aligned checkerboard under its text; new-style: an open bracket on a dark
    // backdrop).
    void Paint(IDC& dc, int x, int y) override;

    // What the last paint showed: the distance text and the bar it spans, in screen pixels (the bar before
    // any shortening to the maximum width); empty when it drew no bar.
    DString shownText;
    TRectIG shownBar{0, 0, 0, 0};
};

class TUserControlMapStatus : public TUserControlOrvan {
public:
    // Status fields: CAMPO_ESTADO_VENTANA_MAPA, a set of bits; CAMPO_PROGRESO_CARGA, a message with a
    // percentage; CAMPO_PORCENTAJE_DESCARGA_MAPAS, a percentage with its text.
    // The bits that together mean the text "{J27}".
    static constexpr int kBitsJ27 = 0x02 | 0x04 | 0x10;
    explicit TUserControlMapStatus(TUserControlHost& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // Fills the label and the bar from the status fields; true when the label has a text.
    bool Update();
    TPDAUIEngineElement* lblValue = nullptr;
    TPDAUIEngineElement* pgbProgressBar = nullptr;
};

class TUserControlMapScaleOrStatus : public TUserControlOrvan {
public:
    explicit TUserControlMapScaleOrStatus(TUserControlHost& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // The status line's update; slides to it while it has a text and back when it has none; then the box.
    void Paint(IDC& dc, int x, int y) override;
    // The slider shows the scale bar (its first card).
    bool IsShowingScale() const;
    TPDAUIEngineElementSliderBox* boxSliderBox = nullptr;
    TUserControlMapScale* usercontrolMapScale = nullptr;
    TUserControlMapStatus* usercontrolMapStatus = nullptr;
};
