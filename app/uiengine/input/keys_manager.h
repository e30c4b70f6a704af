// TPDAUIEngineKeysManager: turns hardware keys into page actions by the key definition file. Until key
// definitions are read it handles no key: every key goes on to the page unchanged (answer 0) and there is
// nothing to repeat. Embedded in the engine; UI thread.
#pragma once

class TPDAUIEngine;

class TPDAUIEngineKeysManager {
public:
    explicit TPDAUIEngineKeysManager(TPDAUIEngine* engine) : engine(engine) {}
    TPDAUIEngineKeysManager(const TPDAUIEngineKeysManager&) = delete;
    TPDAUIEngineKeysManager& operator=(const TPDAUIEngineKeysManager&) = delete;

    // Key messages; the manager may change the key it is given. Non-zero when it handled the key.
    int OnKeyDown(int&) { return 0; }
    int OnChar(int&) { return 0; }
    int OnKeyUp(int&) { return 0; }
    // Key repeats and long key presses, run by every timer tick.
    void EvaluateKeyDefinitions() {}

    TPDAUIEngine* Engine() const { return engine; }

private:
    TPDAUIEngine* engine;
};
