// The panels shown under the moving map (TFramePoliv) and the altitude-profile panel
// TFrameGraficasInferior with its track and route variants: the profile of the element being followed,
// rendered by a TGraficaPerfil into a cached 16-bit bitmap that is stretched into the panel, zoomed
// around the current mobile with a marker on it. A host panel creates one, calls Init, then Repinta at
// each of its paints.
#pragma once

#include <cstdint>
#include <memory>

#include "base/time_values.h"
#include "graphics/color.h"
#include "graphics/imagen.h"
#include "graphics/screen_types.h"

class IDC;
class TDatos_Orvandal;
class TDatosMovilMovingMap;
class TGraficaPerfil;
class TTrackRutaBase;
class TVectorComandas;

// A panel under the map. Owned by its host; user-interface thread only.
class TFramePoliv {
public:
    virtual ~TFramePoliv() = default;
    // Paints the panel into r of dc at screen scale escala; the flag is not used.
    virtual void Repinta(IDC& dc, const TRectIG& r, bool bandera, float escala) = 0;
    virtual void Actualiza() = 0;
    virtual void Init(TDatos_Orvandal* datos) = 0;
    virtual int AlturaIdeal() const = 0;
    virtual bool ZoomDins() { return false; }
    virtual bool ZoomFora() { return false; }
    virtual bool Activado() { return true; }
    virtual void Retorna_Comandas_Popup(const TPointIG& /*punto*/, TVectorComandas& /*comandas*/) {}
    virtual bool Consulta() { return false; }
};

// The profile panel. Owns its painter and its bitmap, not the element shown.
class TFrameGraficasInferior : public TFramePoliv {
public:
    static constexpr int kAlturaIdeal = 60;
    // Without a mobile a zoomed window is centred at this distance.
    static constexpr float kPosicionSinMovil = 10000.0f;

    // Milliseconds of a monotonic clock that never wraps; tests put a stepping one in.
    using TReloj = int64_t (*)();
    static void SetReloj(TReloj reloj);
    static int64_t Ahora();
    // The progress of a mobile along its navigation target (metres from the target's start; negative when
    // unknown). The live position does not keep that progress yet: until it does, this function gives it;
    // the host (or a test) may set one; by default every mobile answers -1 (no marker, and a zoomed window
    // stays at the start).
    using TProgresoMovil = float (*)(const TDatosMovilMovingMap& movil);
    static void SetProgresoMovil(TProgresoMovil f);
    static float ProgresoMovil(const TDatosMovilMovingMap& movil);

    TFrameGraficasInferior();
    ~TFrameGraficasInferior() override;
    TFrameGraficasInferior(const TFrameGraficasInferior&) = delete;
    TFrameGraficasInferior& operator=(const TFrameGraficasInferior&) = delete;

    void Repinta(IDC& dc, const TRectIG& r, bool bandera, float escala) override;
    void Actualiza() override {}
    void Init(TDatos_Orvandal* d) override { datos = d; }
    int AlturaIdeal() const override { return kAlturaIdeal; }
    bool ZoomDins() override;
    bool ZoomFora() override;
    bool Activado() override;
    void Retorna_Comandas_Popup(const TPointIG& /*punto*/, TVectorComandas& /*comandas*/) override {}
    // Chooses the element and rebuilds the painter when needed; true when the bitmap must be rendered again.
    virtual bool Recalcula_Ruta_Grafica() = 0;

    bool CanZoomDins() const { return zoom < 10.0f; }
    bool CanZoomFora() const { return zoom > 1.3f; }
    bool Has_Current_Position() const { return posicion > 0.0f; }
    bool HayRuta();
    // The distances a..b of the zoomed window around posicion over an element of that length, pushed
    // inside it; alInicio and alFinal tell which ends it touches.
    static void Ventana_Zoom(float longitud, float posicion, float zoom, float& a, float& b, bool& alInicio,
                             bool& alFinal);

    TDatos_Orvandal* datos = nullptr;
    bool compacto = true;
    TColorIG colorFondo = TColoresIG::F_White();
    TColorIG colorEjes{0xFF0000u}, colorRejilla{0xFF0000u}, colorRelleno{0xFF0000u};
    TColorIG colorTexto{0xFF0000u};
    TColorIG colorLinea{0xFF0000u};
    float escala = 1.0f;
    TRectIG rectPanel{0, 0, 0, 0};
    TRectIG rectBitmap{0, 0, 0, 0};
    TTrackRutaBase* elemento = nullptr; // not owned
    int32_t puntosRuta = 0;
    std::unique_ptr<TGraficaPerfil> grafica;
    TTemps64_UTC ventanaComparacion[2];
    TDibIGrasterizable bitmap;
    TTemps64_UTC ventanaZoom[2];
    bool alInicio = false;
    bool alFinal = false;
    float longitud = 0.0f;
    float zoom = 1.0f;
    float posicion = 0.0f;
    int64_t ultimoPintado = 0;   // monotonic ms at the end of the last rendering
    int64_t duracionPintado = 0; // ms the last rendering took
    bool pintado = false;        // a bitmap was rendered

protected:
    void Pinta_Grafica_Bitmap();
    void Calcula_Zooms_Vista();
    void After_Paint(IDC& dc);
    void Pinta_Movil(IDC& dc, const TRectIG& r, float pos, TDatosMovilMovingMap* movil);
    bool Verifica_Topes(float x, const TRectIG& r) const;
    // The current mobile of the data set's fleet; null without one.
    TDatosMovilMovingMap* MovilActual() const;
    // A new painter for elemento (the old one goes).
    void Nueva_Grafica();
};

// Shows the current mobile's live track, else the first loaded track.
class TFrameGraficasInferior_Track : public TFrameGraficasInferior {
public:
    // A growing track is rendered again after this long at the soonest.
    static constexpr int64_t kMsEntreActualizaciones = 9000;
    bool Recalcula_Ruta_Grafica() override;

    int32_t puntosTrack = -1;
    int64_t ultimaActualizacion = 0; // monotonic ms of the last rebuild
};

// Shows the route the current mobile navigates, else the first loaded route.
class TFrameGraficasInferior_Ruta : public TFrameGraficasInferior {
public:
    void Actualiza() override { Recalcula_Ruta_Grafica(); }
    bool Recalcula_Ruta_Grafica() override;
};
