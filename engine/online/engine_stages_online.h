// The online services' part of the engine's start-up and shutdown, registered with the facade
// (facade/upper_layers.h) by the online folder's registration (online_hooks.cpp) when the engine library loads.
#pragma once

// Fills the facade's download and online start-up stages.
void RegistraEtapasOnline();

// Gives every exchange from now on the bounds of the settings' section "Limites" (TAjustesLimites); the
// download stage applies them before the download thread starts.
void AplicaLimitesDescarga();
