// The element library's wiring: every widget class of this folder registers its maker with the UI engine's
// element factory here, once, when the program starts (and when a test asks). A page description naming a
// tag whose maker is not registered makes no element.
#pragma once

// Registers the maker of every widget of the element library under its tag; running it again changes nothing.
void RegisterElementMakers();
