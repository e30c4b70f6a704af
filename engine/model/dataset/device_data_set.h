// TDatos_Orvandal_Duvari, the device data set: the data set (data_set.h) bound to the engine's one
// viewer and to the main window, so that data changes refresh the map view, scale questions are
// answered from the view, and the live GPS readers post their events to the user-interface thread
// through its event sink. Created by the engine interface's first initialisation step, which then sets
// its viewer; the second step installs the event window. Used on the user-interface thread, but for the
// sink, which reader threads call.
#pragma once

#include "model/dataset/data_set.h"

namespace orvan_platform {
class ColaMensajesUI;
}

// What the device data set asks of the map viewer. The viewer subsystem's TVisor_Orvandal_Comun
// implements it (engine/viewer fills it).
class TVisorDatos {
public:
    virtual ~TVisorDatos() = default;
    // Takes the rectangle of all data and refreshes the view with it.
    virtual int Actu_Rect_Datos(int a, int b, int c) = 0;
    virtual void Repinta(int a, int b) = 0;
    // No defined projection or no active live position source.
    virtual bool SinPosicionViva() const = 0;
    // The zoom factor of the view's drawing context.
    virtual float FactorZoom() const = 0;
    // The viewer's metre-scale value.
    virtual float EscalaMetros() const = 0;
    // The viewer's element part (global field 374 holds its current waypoint).
    virtual TElementoGPS* ElementoVisor() = 0;
};

class TDatos_Orvandal_Duvari : public TDatos_Orvandal {
public:
    // Metre products at or below this are returned as they are instead of inverted.
    static constexpr double kMinMetrosPixel = 0.00001;

    explicit TDatos_Orvandal_Duvari(TElementoGPS* padre) : TDatos_Orvandal(padre) {}
    // Stops every real-time reader before the sink goes.
    ~TDatos_Orvandal_Duvari() override;

    int Actu_Rect_Datos(int a, int b) override;
    void Repinta(int a, int b) override;
    void Repinta2(int a, int b) override { Repinta(a, b); }
    // 0 without a live position; else the view's zoom over the current map's resolution.
    double GetEscala() override;
    // 0 without a live position; else 1 / (metre scale x resolution), a tiny product unchanged.
    double GetMetrosPixel() override;
    // "c": the reply becomes the name of the viewer's current waypoint, when it has one; true.
    bool EjecutaComandoApiExtra(const char* comando, DString& respuesta) override;
    virtual void Reservado() {}

    // Stores the window and makes its event sink (once, by the engine's second initialisation step).
    void SetEventWindow(orvan_platform::ColaMensajesUI* ventana);
    orvan_platform::ColaMensajesUI* Ventana() const { return ventana_; }
    // Stops a position source kind (all when negative).
    void ParaFuente(int tipo) { Flota().ParaFuente(tipo); }

    void SetVisor(TVisorDatos* visor) { visor_ = visor; }
    TVisorDatos* Visor() const { return visor_; }

private:
    orvan_platform::ColaMensajesUI* ventana_ = nullptr; // not owned
    TVisorDatos* visor_ = nullptr;                      // not owned
};
