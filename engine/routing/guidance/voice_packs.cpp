// Voice pack check and installer (see voice_packs.h).
//
// Marker file "current.ini": its first line names the installed pack as language short name, "\" and
// voice number ("en\1"). A failed installation leaves no marker, so the next check installs again.
#include "routing/guidance/voice_packs.h"

#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/threads.h"
#include "base/zip_utils.h"
#include "model/interfaces/shell_services.h"
#include "model/fields/ogg_wav.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace {

// Keeps the current voice folder in step with the chosen language and voice. Comprueba_Voz_Actual
// compares the marker file with the wanted text and, when they differ, hands Proceso_Voz_Actual to
// the slow-process service, which runs Instala_Paquete_Voz. That empties the folder, picks and
// unpacks a store pack, converts its sounds and writes the marker as the last step, so a matching
// marker stands for a finished run. The folder on disk is the state the check and the installer
// share; messages travel back through mensaje.
constexpr int kPasosMonitor = 78;
constexpr int kPrioridadInstalador = 2;
constexpr int kTextoTitulo = 228; // "DezorOZI" texts of the progress window
constexpr int kTextoProgreso = 1;
constexpr int64_t kMaxMarca = 256;

// An empty folder gives the bare name, not a path from the root, and an existing final slash is
// not doubled.
std::string Une(const std::string& carpeta, const std::string& nombre) {
    if (carpeta.empty()) return nombre;
    return carpeta.back() == '/' ? carpeta + nombre : carpeta + "/" + nombre;
}

std::string Raiz() {
    return TCarpetasConocidas::Ret_Path_AppData().c_str();
}

bool Existe(const std::string& f) {
    return orvan_platform::IsRegularFile(f.c_str());
}

// The store file of a pack name, in the data root, then in the program folder; empty when absent.
std::string EnAlmacen(const std::string& nombre) {
    const std::string fichero = nombre + ".tar";
    // A pack in the data root wins over one of the same name in the program folder: "en1" looks
    // for "en1.tar" in both, in that order.
    const std::string en_raiz = Une(Une(Raiz(), kCarpetaVozAlmacen), fichero);
    if (Existe(en_raiz)) return en_raiz;
    TStringNomFitx en_programa(fichero.c_str());
    TCarpetasConocidas::Set_Path_ExeD(en_programa, kCarpetaVozAlmacen);
    if (Existe(en_programa.c_str())) return en_programa.c_str();
    return std::string();
}

// The ending must be passed in lower case, because just the characters of s are lowered; ".OGG"
// then matches ".ogg". The length test keeps the index from wrapping below zero.
bool TerminaEn(const std::string& s, const char* fin) {
    const std::string f = fin;
    if (s.size() < f.size()) return false;
    for (size_t i = 0; i < f.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - f.size() + i])) != f[i]) return false;
    return true;
}

DString IdiomaActual() {
    return DString(IdiomaGPS().NomCurtIdioma2(-1));
}

} // namespace

TStringNomFitx Carpeta_Voz_Actual() {
    // This has to stay the same path as kCarpetaVozActual, from which RutaSonidoVoz builds the
    // files to play.
    return TStringNomFitx(Une(Raiz(), "symbols/sounds/current").c_str());
}

DString Texto_Voz(const char* idioma, int voz) {
    DString t;
    t.Dsprintf("%s\\%d", idioma ? idioma : "", voz);
    return t;
}

// For "fr" and 0 the order is "fr0", "fr1", "en1"; for "fr" and 3 it is "fr3", "fr0", "en1". On
// false, paquete is left unchanged.
bool Elige_Paquete_Voz(const char* idioma, int voz, TStringNomFitx& paquete) {
    const std::string base = idioma ? idioma : "";
    std::string f = EnAlmacen(base + std::to_string(voz));
    if (f.empty()) f = EnAlmacen(base + (voz == 0 ? "1" : "0"));
    if (f.empty()) f = EnAlmacen(kPaqueteVozUltimo);
    if (f.empty()) return false;
    paquete = TStringNomFitx(f.c_str());
    return true;
}

bool Instala_Paquete_Voz(const char* idioma, int voz, DString& mensaje, TMonitorProc* monitor) {
    RegistraComun("init_Process_Current_Sound", true);
    const std::string carpeta = Carpeta_Voz_Actual().c_str();
    // The marker will hold the wanted pack, not the one Elige_Paquete_Voz falls back to. If "fr" 0
    // ends up with "en1", the marker still says "fr\0", so the next check finds a match and does
    // not install again.
    const DString deseado = Texto_Voz(idioma, voz);
    TThreadZVK::SetCurrentThreadPriority(kPrioridadInstalador);
    TMonitorProc::Start(monitor, kPasosMonitor);
    orvan_platform::MakeFolders(carpeta.c_str());
    std::vector<std::string> ficheros;
    // The names are collected first and the files removed afterwards, so the folder does not
    // change while it is being listed. The old marker goes with them.
    orvan_platform::ListFolderFiles(carpeta.c_str(), [&](const char* n) { ficheros.emplace_back(n); });
    for (const std::string& n : ficheros) {
        orvan_platform::RemoveFile(Une(carpeta, n).c_str());
        TMonitorProc::Incre(monitor, 1);
    }
    TStringNomFitx paquete;
    // The old sounds are already gone here, so a missing pack leaves no voice files from the
    // former one.
    if (!Elige_Paquete_Voz(idioma, voz, paquete)) {
        mensaje = kErrorSinSonidos;
        return false;
    }
    if (!ExtraeTar(paquete, TStringNomFitx(carpeta.c_str()))) {
        mensaje = kErrorTarSonidos;
        return false;
    }
    TMonitorProc::Incre(monitor, 1);
    ficheros.clear();
    // Listed again because the names now come from the pack; collecting them first also keeps the
    // new WAV files out of the walk.
    orvan_platform::ListFolderFiles(carpeta.c_str(), [&](const char* n) { ficheros.emplace_back(n); });
    for (const std::string& n : ficheros) {
        if (!TerminaEn(n, ".ogg")) continue;
        const std::string ogg = Une(carpeta, n);
        // The four characters cut are the ending TerminaEn has just confirmed: "left.ogg" becomes
        // "left.wav", the ending RutaSonidoVoz asks for.
        const std::string wav = ogg.substr(0, ogg.size() - 4) + ".wav";
        // An Ogg file that does not decode stays as it is; the rest of the pack goes on.
        if (OggAWav(TStringNomFitx(ogg.c_str()), TStringNomFitx(wav.c_str()))) orvan_platform::RemoveFile(ogg.c_str());
        TMonitorProc::Incre(monitor, 1);
    }
    const std::string marca = Une(carpeta, kMarcaVoz);
    FILE* f = orvan_platform::OpenStream(marca.c_str(), "wb");
    bool ok = f != nullptr;
    if (f) {
        ok = std::fwrite(deseado.c_str(), 1, size_t(deseado.strlen()), f) == size_t(deseado.strlen());
        // Closing comes first in the expression so that it also happens after a short write. Its
        // result counts because buffered bytes may fail to reach the disk just then.
        ok = orvan_platform::CloseStream(f) && ok;
    }
    if (!ok) {
        // A partly written marker is removed so that it cannot be read as a finished installation.
        orvan_platform::RemoveFile(marca.c_str());
        mensaje = "Cannot write ";
        mensaje << marca.c_str();
        return false;
    }
    RegistraComun("fin_Process_Current_Sound", true);
    return true;
}

bool Proceso_Voz_Actual(void*, DString& mensaje, TMonitorProc* monitor) {
    // Language and voice are read when the process runs, not handed over by the check. The
    // temporary language text lives until the call returns, so its pointer stays valid throughout.
    return Instala_Paquete_Voz(IdiomaActual().c_str(), int(Config().voice), mensaje, monitor);
}

bool Comprueba_Voz_Actual() {
    const int voz = int(Config().voice);
    // With the voice off the check leaves at once and the folder stays as it is.
    if (voz == kVozApagada) return false;
    const DString idioma = IdiomaActual();
    const DString deseado = Texto_Voz(idioma.c_str(), voz);
    const std::string carpeta = Carpeta_Voz_Actual().c_str();
    const std::string blanco = Une(carpeta, kFicheroBlanco);
    if (orvan_platform::PathExists(blanco.c_str())) orvan_platform::RemoveFile(blanco.c_str());
    std::string marca;
    // An unreadable marker counts as a mismatch and leads to an installation. The text is cut at
    // the first line end, so a marker with a trailing newline still matches.
    if (orvan_platform::ReadWholeFile(Une(carpeta, kMarcaVoz).c_str(), marca, kMaxMarca)) {
        const size_t fin = marca.find_first_of("\r\n");
        if (fin != std::string::npos) marca.resize(fin);
        if (marca == deseado.c_str()) return false;
    }
    DString mensaje;
    const DString titulo = IdiomaGPS().gps[kTextoTitulo];
    const DString texto = IdiomaGPS().gps[kTextoProgreso];
    if (!ServiciosFachada().Ejecuta_Proceso_Lento(Proceso_Voz_Actual, nullptr, mensaje, texto.c_str(),
                                                  titulo.c_str())) {
        Warning_Orvandal(kWarningVoz, mensaje.c_str(), 0);
        // False covers three outcomes: voice off, pack already right and installation failed; the
        // last one is told apart by the warning.
        return false;
    }
    return true;
}
