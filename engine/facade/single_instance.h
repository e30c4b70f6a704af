// One instance of the program at a time: the first thing the program's entry calls is Ejecuta_CmdLine,
// which hands the command line of a second start to the running instance and tells the new process to
// end. The running instance's side (the lock and the socket) lives until the engine interface ends.
#pragma once

#include <string>

#include "model/interfaces/system_numbers.h"

// The class name of the program's main window, which names the running instance.
constexpr const char* kClaseVentanaPrincipal = "DURUZIVERURUDORI";
// Private window messages the running instance receives for two command lines.
constexpr unsigned kMensajeRecargaTeclas = WM_ZVK_RELOADKEY; // "/reloadkey"
constexpr unsigned kMensajeRecargaMenu = WM_ZVK_RELOADMENU;  // "/reloadmenu"
// The port library of the program folder that delivers files to open to the running instance.
constexpr const char* kLibreriaPuerto = "OrvanPORT.so";

// True: no other instance runs (this process now is the running one), go on starting. False: the
// command line was handed to the running instance ("/reloadkey" and "/reloadmenu" as their messages,
// "/compileskins", "/compileSplashes" and "/PB" not at all, anything else through the port library),
// which is brought to the front; this process should end.
bool Ejecuta_CmdLine(const std::u16string& linea, const char* clase);
// Stops serving the socket and releases the lock (the engine interface's end).
void Libera_Instancia_Unica();
