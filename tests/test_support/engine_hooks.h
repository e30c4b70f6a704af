// Tests reach the engine's wiring list (startup/engine_hooks.h) through here: the same list the engine
// library runs when it loads fills every hook again, so a test that replaced hooks puts back what the
// shipped program has, by calling RegistraHooksMotor or holding a THooksMotorAlSalir.
#pragma once

#include "startup/engine_hooks.h"

namespace test_support {

// Held by a test around the hooks it replaces: runs the wiring list again when it leaves scope.
class THooksMotorAlSalir {
public:
    THooksMotorAlSalir() = default;
    ~THooksMotorAlSalir() { ::RegistraHooksMotor(); }
    THooksMotorAlSalir(const THooksMotorAlSalir&) = delete;
    THooksMotorAlSalir& operator=(const THooksMotorAlSalir&) = delete;
};

} // namespace test_support
