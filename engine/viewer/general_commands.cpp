// Commands of the common viewer that the command executors pass on (viewer.h).
#include "viewer/viewer.h"

bool TVisor_Orvandal_Comun::Ejecuta_Comanda_General(TCommandOrvandaladv& comanda) {
    switch (comanda.comanda) {
    default:
        return false;
    }
}
