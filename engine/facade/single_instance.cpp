// Single instance and command-line forwarding (single_instance.h), over the lock and socket of
// platform/instance_socket.h.
#include "facade/single_instance.h"

#include <memory>
#include <mutex>

#include "base/codepages.h"
#include "base/dstring.h"
#include "base/known_folders.h"
#include "base/program_log.h"
#include "base/system_helpers.h"
#include "platform/instance_socket.h"
#include "platform/system_services.h"
#include "platform/ui_message_queue.h"

namespace {

// Decides whether this process goes on starting or hands its command line to the one already
// running. Ejecuta_CmdLine tries to take the instance under the window's class name; when that
// fails, the line goes on as UTF-8, either as a message or through the port library, and the
// process is told to end. The object that holds the instance is shared state behind g_mutex and
// lives until Libera_Instancia_Unica drops it.
std::mutex g_mutex;
std::unique_ptr<orvan_platform::InstanciaUnica> g_instancia;

// The line as UTF-8, whatever the program's code page.
std::string Utf8(const std::u16string& linea) {
    std::string r;
    for (size_t i = 0; i < linea.size(); ++i) {
        uint32_t c = linea[i];
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. The ++i consumes the second half; a half without its partner is encoded on its
        // own.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < linea.size() && linea[i + 1] >= 0xDC00 && linea[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (linea[++i] - 0xDC00);
        char b[4];
        r.append(b, static_cast<size_t>(UTF8_Codifica(c, b)));
    }
    return r;
}

void Aviso(const char* texto) {
    RegistraComun(texto, true);
}

// Hands the line to the running instance through the port library; nothing when the library or one of
// its entries is missing.
void Reenvia_Por_Puerto(const std::string& linea) {
    DString ruta = TCarpetasConocidas::Busca_Path_Exe();
    ruta << "/" << kLibreriaPuerto;
    void* puerto = LoadLibraryStr(ruta.c_str());
    if (!puerto) return;
    using TInit = void (*)();
    using TOpenFile = void (*)(const char*);
    auto init = reinterpret_cast<TInit>(orvan_platform::LibrarySymbol(puerto, "OrvandalPort_Init_Sarvik"));
    auto abre = reinterpret_cast<TOpenFile>(orvan_platform::LibrarySymbol(puerto, "OrvandalPort_OpenFile"));
    // Both entries must resolve before either is called, since init has to run ahead of the open
    // call.
    if (init && abre) {
        init();
        abre(linea.c_str());
    }
    orvan_platform::FreeLibraryModule(puerto);
}

} // namespace

bool Ejecuta_CmdLine(const std::u16string& linea, const char* clase) {
    const std::string nombre = clase ? clase : "";
    {
        std::lock_guard<std::mutex> g(g_mutex);
        if (!g_instancia) {
            g_instancia = std::make_unique<orvan_platform::InstanciaUnica>();
            g_instancia->SetAviso(&Aviso);
        }
        if (g_instancia->Toma(nombre, &orvan_platform::ColaVentanaPrincipal())) return true;
    }
    const std::string l = Utf8(linea);
    if (l == "/reloadkey")
        orvan_platform::EnviaAInstancia(nombre, kMensajeRecargaTeclas, std::string());
    else if (l == "/reloadmenu")
        orvan_platform::EnviaAInstancia(nombre, kMensajeRecargaMenu, std::string());
    else if (l != "/compileskins" && l != "/compileSplashes" && l != "/PB")
        Reenvia_Por_Puerto(l);
    // Sent after every kind of line, including the three that are otherwise dropped, and outside
    // the mutex.
    orvan_platform::EnviaAInstancia(nombre, orvan_platform::kMensajeAlFrente, std::string());
    return false;
}

void Libera_Instancia_Unica() {
    std::lock_guard<std::mutex> g(g_mutex);
    g_instancia.reset();
}
