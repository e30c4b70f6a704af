// The default profiles of the "DefaultProfiles" list, made from their activities' templates (user_profiles.cpp).
// A first start makes the active one with the engine (engine_startup.cpp) and the others once the map page shows
// (the device viewer's second start-up stage, auto_open.cpp); the profile commands make them all at once
// (TVisorPerfiles::InitDefaultProfiles). Called on the user-interface thread.
#pragma once

class TConfig;

// Which profiles of the list CreaPerfilesDefecto makes.
enum class EPerfilesDefecto { kTodos, kSoloActivo, kSalvoActivo };

// Makes each profile of the list whose defaults file is missing (position k, from 1, is profile k with the activity
// of its word), of those named by cuales. A profile's data file records its number; the profiles other than the
// active one are written without being loaded, so the settings in effect stay the active profile's. The active
// profile is loaded again from its new defaults when it was made, or always with carga_activo. The main settings
// file is written once when a profile was made. True when one was.
bool CreaPerfilesDefecto(TConfig& c, EPerfilesDefecto cuales, bool carga_activo);
