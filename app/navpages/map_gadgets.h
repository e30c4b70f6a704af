// The gadgets the moving-map page makes in code: the data-field item (data_field_item.h) and the
// next-manoeuvre gadget of the element library (app/elements/guidance_gadgets.h).
#pragma once

#include "app/elements/guidance_gadgets.h"
#include "app/navpages/data_field_item.h"
