// TVisor_OrvandalDuvari: the device viewer, the one viewer the engine makes (engine/facade's Inicializa1)
// and destroys at shutdown. It binds the common viewer (viewer.h) to the device data set and the main
// window, and answers what the device data set and the element trees ask of the viewer.
#pragma once

#include "base/file_name.h"
#include "model/dataset/device_data_set.h"
#include "viewer/viewer.h"

// Owned by the engine interface; user-interface thread, but for the element notices of the common
// viewer. While it lives it is the registered root of the element trees (SetVisorRaiz).
class TVisor_OrvandalDuvari : public TVisor_Orvandal_Comun, public TVisorDatos {
public:
    // The workspace file kept in the application-data folder.
    static constexpr const char* kFicheroWorkspace = "default.cjt";
    // Language text {E1}, the program's name: the viewer's element name.
    static constexpr int kTextoNombre = 1;
    // The theme asked for with an empty name.
    static constexpr const char* kTemaPorDefecto = "green";

    TVisor_OrvandalDuvari();
    ~TVisor_OrvandalDuvari() override;

    // Attaches the device data set (not owned): the viewer answers its questions from then on.
    void SetDatos(TDatos_Orvandal* datos) override;
    TDatos_Orvandal_Duvari* DatosDevice() const { return datos_device_; }
    // The application window (not owned).
    void SetWindow(void* ventana) { ventana_ = ventana; }
    void* Window() const { return ventana_; }

    const TStringNomFitx& FicheroWorkspace() const { return workspace_; }
    int ModoVistaGuardado() const { return modo_vista_guardado_; }

    // ---- The device viewer's callbacks into the program ----
    TCallbacksVisorDevice& CallbacksDevice() { return callbacks_device_; }
    // Switches the program's theme by name; an empty name asks for "green". Nothing unregistered.
    void CambiaTemaUI(const char* tema);
    // Bytes the program's user-interface engine uses; 0 unregistered.
    int MemoriaUIEngine();
    // Hands a command to the program's executor: at once when asked on the user-interface thread, else
    // queued there by the program. False unregistered.
    bool Ejecuta_Comanda_UI(TCommandOrvandaladv& comanda, bool inmediato);
    // Data changed: the program's handler (which queues calls from other threads).
    void Post_DatosModificados(TElementoGPS* elemento, EFlgaDatosModificados tipo) override;

    void Repinta_Visor() override { Repinta(1, 0); }
    // Repaint requests since construction.
    int PeticionesRepintado() const { return peticiones_repintado_; }

    // ---- TVisorDatos ----
    int Actu_Rect_Datos(int a, int b, int c) override;
    void Repinta(int a, int b) override;
    bool SinPosicionViva() const override { return true; }
    float FactorZoom() const override { return 1.0f; }
    float EscalaMetros() const override { return 1.0f; }
    TElementoGPS* ElementoVisor() override { return this; }

private:
    TDatos_Orvandal_Duvari* datos_device_ = nullptr; // not owned
    void* ventana_ = nullptr;                        // not owned
    TStringNomFitx workspace_;
    int modo_vista_guardado_ = -1;
    int peticiones_repintado_ = 0;
    TCallbacksVisorDevice callbacks_device_;
};
