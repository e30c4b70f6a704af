// The hook through which the field lists (TElementoGPS::Get_Lista_Campo) offer the values of a map-scale
// field. The scale choices live with the live position (engine/gps/live/scale_choices.cpp), which
// registers them at start (gps_hooks.cpp); until then a scale field offers no list.
#pragma once

#include "base/vectors.h"

class IDCcoord;
class TValCampo;

// Fills the list for a scale field with the view context (may be null) and the field's current value.
using TListaValoresEscala = void (*)(IDCcoord* dc, VectorP<TValCampo>& lista, bool& anyadido, float actual,
                                     bool invertido);

void SetListaValoresEscala(TListaValoresEscala lista);
TListaValoresEscala GetListaValoresEscala();
