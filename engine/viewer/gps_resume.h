// The viewer's transfers with the GPS receiver stop its live reading first; TReanudaGPS resumes it when the
// transfer leaves, however it leaves (exceptions included).
#pragma once

#include "viewer/viewer.h"

class TReanudaGPS {
public:
    TReanudaGPS(TVisor_Orvandal_Comun& visor, bool activo) : visor_(visor), activo_(activo) {}
    ~TReanudaGPS() {
        if (activo_ && !hecho_) visor_.Reanuda_MovingMap();
    }
    TReanudaGPS(const TReanudaGPS&) = delete;
    TReanudaGPS& operator=(const TReanudaGPS&) = delete;
    // The answer of the transfer: the resumption's when the reading had run.
    bool Fin(bool resultado) {
        hecho_ = true;
        return activo_ ? visor_.Reanuda_MovingMap() : resultado;
    }

private:
    TVisor_Orvandal_Comun& visor_;
    bool activo_;
    bool hecho_ = false;
};
