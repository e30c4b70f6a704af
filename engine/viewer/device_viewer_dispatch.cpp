// Commands of the device viewer that its dispatch passes on (device_viewer.h).
#include "viewer/device_viewer.h"

bool TVisor_OrvandalDuvari::Ejecuta_Comanda_Dispositivo(TCommandOrvandaladv& comanda) {
    switch (comanda.comanda) {
    default:
        return false;
    }
}
