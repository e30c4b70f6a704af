// The options model's services as the device viewer answers them (options_pages.cpp): made and
// registered by the device viewer's constructor, unregistered by its destructor. UI thread.
#pragma once

#include "model/interfaces/option_services.h"
#include "viewer/device_viewer.h"

// The options model's services: settings through the viewer's SetValorConfig, the restart requests and
// the commands it runs.
class TVisor_OrvandalDuvari::TServiciosOpcionesVisor : public TServiciosOpciones {
public:
    explicit TServiciosOpcionesVisor(TVisor_OrvandalDuvari* visor) : visor_(visor) {}
    bool Modifica_Config(TElementoGPS* visor, const char* seccion, const char* clave, const char* texto) override;
    void Reinicia_GPS(TElementoGPS* visor) override;
    void Aviso_Reinicio_Programa(TElementoGPS* visor) override;
    void Ejecuta_Comanda(TElementoGPS* visor, int comanda, const char* argumento) override;
    // The viewer options of kinds 104 and 106 read "Not available"; their changes do nothing.
    void Texto_Opcion_Visor(TElementoGPS* visor, int tipo, TValCampo& valor) override;
    // The file name the IGC naming gives a flight of 23 March 2002, 12:45:32, for the options' example.
    bool Nombre_IGC_Ejemplo(DString& nombre) override;
    // The track categories' value names and lists (fields 401-407); false for any other field.
    bool Nombre_Valor_Campo(TEnumCampo campo, int valor, DString& texto) override;
    bool Valores_Campo(TEnumCampo campo, VectorP<TValCampo>& lista) override;

private:
    TVisor_OrvandalDuvari* visor_;
};
