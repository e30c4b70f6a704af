// The friends service client behind the friends position source's door (gps/friends_service_port.h):
// online_hooks.cpp registers CreaClienteAmigosZPos as the maker.
#pragma once

#include <memory>

#include "gps/friends_service_port.h"

std::unique_ptr<TClienteAmigos> CreaClienteAmigosZPos();
