// The live position's field alarms as the fleet and its mobiles reach them: the engine's one list (made and
// loaded at its first use), which the engine's wiring list gives through this hook. While nothing fills it
// the fleet and its mobiles check no field alarm and find none, and the program log says so once.
#pragma once

class TListaAlarmas;

// The program log's line while the hook is empty.
constexpr const char* kSinListaAlarmas = "No alarm list is registered: the fleet checks no field alarms";

// The list, or null while the engine has none (outside its interface's life).
using TListaAlarmasFlota = TListaAlarmas* (*)();

// Registers the list's source (null: none; the log's line is said again once). Process-wide; any thread.
void SetListaAlarmasFlota(TListaAlarmasFlota lista);
TListaAlarmasFlota ListaAlarmasFlota();
// The engine's list through the hook: null while the source has none, and null with kSinListaAlarmas in the
// program log (the first time) while nothing fills the hook.
TListaAlarmas* AlarmasFlota();
