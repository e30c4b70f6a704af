// The fleet's side of the viewer's navigation-command hook (viewer/navigation_targets.h); gps_hooks.cpp
// registers one instance at start.
#pragma once

#include "viewer/navigation_targets.h"

// Stateless; answers for mobiles of the fleet (TDatosMovilMovingMap), nothing for any other element.
class TNavegacionMovilesFlota : public TNavegacionMoviles {
public:
    bool Navegando(TElementoGPS* movil) const override;
    bool PuedeSaltar(TElementoGPS* movil, int paso) const override;
    TElementoGPS* Salta(TElementoGPS* movil, int paso, int& indice) override;
    void FuerzaRecalculo(TElementoGPS* movil) override;
    void RepiteAviso(TElementoGPS* movil) override;
    void CambiaModoGrabacion(TElementoGPS* movil, int modo) override;
    bool UltimaPosicion(TElementoGPS* movil, TPuntoCoord& punto) const override;
    bool TieneFix(TElementoGPS* movil) const override;
    TElementoGPS* MovilDeAmigo(const TControlFlotaBase& flota, const TElementoGPS* amigo) const override;
    TElementoGPS* ElementoNavegado(TElementoGPS* movil) const override;
    TBaliza* BalizaDestino(TElementoGPS* movil) const override;
    int IndiceDestino(TElementoGPS* movil) const override;
    bool PosicionEnElemento(TElementoGPS* movil, float& indice, float& recorrido) const override;
};
