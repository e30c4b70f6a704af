// A statistic of the road networks' cells: how many were loaded and decoded (TRedMapa::CargaCelda) since
// the process began, for measuring route searches.
#pragma once

#include <cstdint>

int64_t CargasCeldasRed();
