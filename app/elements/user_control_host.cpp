// The answers of TUserControlHost when the application gives none (see user_control_host.h).
#include "app/elements/user_control_host.h"

// Supplies the fallback answers: the formatted read drops both flags and forwards to
// ReadGlobalField, which the derived class must provide, while the rest leave their output
// arguments untouched and report false, nothing or 0.
bool TUserControlHost::ReadGlobalFieldFormatted(int field, TValCampo& value, bool, bool) {
    return ReadGlobalField(field, value);
}

bool TUserControlHost::ScaleData(const TPointIG&, TPointIG&, DString&) {
    return false;
}

bool TUserControlHost::GetElementTools(TVectorComandas&, TElementoGPS*, uint32_t) {
    return false;
}

bool TUserControlHost::GetMapContextMenu(TVectorComandas&, uint32_t, TElementoGPS*) {
    return false;
}

void TUserControlHost::SelectObject(TElementoGPS*) {}

int TUserControlHost::BadgeNumber(TElementoGPS*, int) {
    return 0;
}
