// The request of TElementoGPS::Clonate: copy an element's own data into another element of the type
// asked for. The caller makes the target and owns it; an element answers only requests for its type.
#pragma once

#include <cstdint>

#include "model/elements/element.h"

struct TElementoGPS::TParamsClonate {
    int32_t tipo = -1;               // the type code of the target
    TElementoGPS* destino = nullptr; // receives the copy; not owned
};
