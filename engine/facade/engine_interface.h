// TOrvandalEngineInterface: the one object through which the program (app/) starts and drives the engine.
// So far it holds the start-up stage that loads the format plug-ins of the program folder.
#pragma once

// The program embeds one instance for the life of the process and calls it on its user-interface thread.
class TOrvandalEngineInterface {
public:
    // Loads every "OrvanPlugIn_*" library of the program folder into the plug-in list (a later call loads
    // them afresh). Libraries that cannot be loaded are named in one system message box, titled with the
    // program's name and shown as an error; start-up goes on without them.
    void InitPlugIns();
};
