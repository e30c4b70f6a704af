// The online services of the viewer's transfer, sharing and account commands (viewer/service_commands.h)
// and the viewer's web account login, registered with the online services' hooks (online_hooks.cpp).
#pragma once

class TServiciosOnlineVisor;

// Registers the services and the login with the viewer; Quita takes them back.
void RegistraServiciosComandasVisor();
void QuitaServiciosComandasVisor();
// The registered implementation itself, for tests that reach it whatever is registered.
TServiciosOnlineVisor& ServiciosComandasVisorOnline();
