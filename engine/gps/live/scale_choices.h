// The values a map-scale field offers (metres per screen pixel, shown also as a map scale 1:N with
// N = metres per pixel x 10000) and their labels. The field lists reach them through the hook of
// model/interfaces/scale_choices_hook.h, registered by gps_hooks.cpp.
#pragma once

#include "base/dstring.h"
#include "base/vectors.h"

class IDCcoord;
class TValCampo;

// The label of the scale 1:N. With native set it names the map's own scale; otherwise a reference scale
// above 0.00001 adds whether N is larger or smaller than it (inverted exchanges the two words).
void EtiquetaEscala(int denominador, DString& texto, float referencia, bool invertido, bool nativa);
// Fills the list: the automatic entry, the current value (anyadido set), the map's own scale, the fixed
// scales. The view context may be null.
void ListaValoresEscala(IDCcoord* dc, VectorP<TValCampo>& lista, bool& anyadido, float actual, bool invertido);
