// The user-control factory: page descriptions name the program's widgets by an element "usercontrol" with a
// "type"; the UI engine asks the application for "usercontrol/" followed by the type, and
// TSarvikApp::CreateUserControlByName answers with the control of its table (31 names, compared exactly).
// Controls built in folders above this one register their makers here at start (RegistraCreadorUserControl);
// until a name has its class, it makes a plain user control that loads its fragment. UI thread only.
#pragma once

class TPDAUIEngine;
class TPDAUIEngineApplication;
class TPDAUIEngineElement;
class TPDAUIEngineElementUserControl;
class TSarvikApp;

using TCreadorUserControl = TPDAUIEngineElementUserControl* (*)(TSarvikApp& app);

// Gives a name of the table its maker; false for a name outside the table (nothing changes).
bool RegistraCreadorUserControl(const char* name, TCreadorUserControl creador);

// The names of the table, in the order they are compared.
int NumeroUserControls();
const char* NombreUserControl(int index);

// The UI engine's user-control factory hook (the context is the application): installed by
// TSarvikApp::InitializeApplication.
TPDAUIEngineElement* HookCreaUserControl(TPDAUIEngineApplication* context, const char* name);
// Installs that hook and the sound-mute answer the controls ask for on the application's UI engine.
void InstalaFactoriaUserControls(TSarvikApp& app, TPDAUIEngine& engine);
