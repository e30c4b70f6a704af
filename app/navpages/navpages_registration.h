// The map pages' wiring: the root page's maker is handed to the application object here, once, when the
// program starts (and when a test asks). Running it again changes nothing.
#pragma once

void RegisterNavPages();
