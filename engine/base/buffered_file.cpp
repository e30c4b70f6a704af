// TFicheroZVK: opening with its side effects (backups, temporary copy, pack members), the atomic
// commit on close, positions, the read window, raw byte transfers, copies and in-file moves.
#include "base/buffered_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/file_backends.h"
#include "base/progress_monitor.h"
#include "base/string_format.h"
#include "platform/file_system.h"

namespace {

constexpr int32_t kBloqueMonitor = 32000; // piece of a monitored write when none is given
constexpr int32_t kBloqueCopiaPeq = 4096; // copy buffer up to one million bytes
constexpr int32_t kBloqueCopiaGrande = 32768;
constexpr int64_t kCopiaGrande = 1000000;
constexpr int64_t kVentanaEnteraMax = 0x7FFFFFF0; // a whole-file window must fit a 32-bit capacity

std::mutex g_lock; // guards the process-wide hooks and formats below
std::string g_fmt_no_encontrado = "Error: %s File not found";
std::string g_fmt_escribiendo = "Error writing %s file.";
TVirtualFatMultipleFiles* g_paquetes = nullptr;
TZipBackendFactory g_zip_factory = nullptr;
TZipDeleteGlobals g_zip_delete = nullptr;

TVirtualFatMultipleFiles* Paquetes() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_paquetes;
}

// A replacement message format must hold exactly one "%s" and no other conversion.
bool FormatoConUnS(const char* f) {
    return FormatoConversiones(f, "s");
}

// The size text of a byte count: 2 decimals and b, Kb, Mb, Gb or Tb (1.50Mb).
std::string TextoTamanyo(int64_t value) {
    static const char* const kUnidades[] = {"b", "Kb", "Mb", "Gb", "Tb"};
    double v = static_cast<float>(value);
    int u = 0;
    while (u < 4 && v >= 1024.0) {
        v /= 1024.0;
        ++u;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f%s", v, kUnidades[u]);
    return buf;
}

void PonProgreso(TMonitorProc* monitor) {
    int64_t total = monitor->total;
    int64_t done = monitor->done;
    char buf[160];
    if (total < 2)
        std::snprintf(buf, sizeof buf, "%d Kb ", static_cast<int>(done));
    else
        std::snprintf(buf, sizeof buf, "%s %s / %s %s ", " ", TextoTamanyo(done).c_str(), " ",
                      TextoTamanyo(total).c_str());
    monitor->texto = buf;
}

bool EsZip(const TStringNomFitx& p) {
    TStringNomFitx contenedor(p.MainFile().c_str());
    return contenedor.es_extension("zip") || contenedor.es_extension("apk") || contenedor.es_extension("kmz");
}

} // namespace

// ---- Construction and process-wide settings ----

TFicheroZVK::TFicheroZVK() : separadores(" \t\n") {}

TFicheroZVK::TFicheroZVK(const TStringNomFitx& p, uint32_t m) : TFicheroZVK() {
    if (!Abre(p, m)) throw "Error al abrir archivo";
}

// A file still open here was never closed by its writer (an exception, an early return): its temporary
// copy is half written, so it is thrown away and the old file stays. Only an explicit close commits.
TFicheroZVK::~TFicheroZVK() {
    CierraEx(false, nullptr);
}

bool TFicheroZVK::SetErrMsgs(const char* not_found, const char* writing) {
    if (!not_found || !writing || !FormatoConUnS(not_found) || !FormatoConUnS(writing)) return false;
    std::lock_guard<std::mutex> guard(g_lock);
    g_fmt_no_encontrado = not_found;
    g_fmt_escribiendo = writing;
    return true;
}

void TFicheroZVK::ComposeStringError(DString* error, bool writing, const char* p, const char* extra) {
    if (!error) return;
    std::string f;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        f = writing ? g_fmt_escribiendo : g_fmt_no_encontrado;
    }
    size_t at = f.find("%s");
    if (at != std::string::npos) f.replace(at, 2, p ? p : "");
    if (extra) f += std::string(" ") + extra;
    *error = f.c_str();
}

void TFicheroZVK::DeleteGlobals() {
    TZipDeleteGlobals f;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        f = g_zip_delete;
    }
    if (f) f();
}

void TFicheroZVK::SetArchivoMultiple(TVirtualFatMultipleFiles* reader) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_paquetes = reader;
}

void TFicheroZVK::SetZipBackend(TZipBackendFactory factory, TZipDeleteGlobals delete_globals) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_zip_factory = factory;
    g_zip_delete = delete_globals;
}

TZipBackendFactory TFicheroZVK::ZipBackend() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_zip_factory;
}

// ---- Opening ----
//
// Abre goes in steps: a member of a pack file may be handed over whole by the pack reader
// (AbreMiembroPaquete); otherwise a back end is chosen (EligeBack) and opened, on the pack file when
// the member is then looked up in it (SituaMiembro); last come the read window, the text form
// (PreparaTexto) and the version number.

bool TFicheroZVK::Abre(const TStringNomFitx& p, uint32_t m, DString* error, TMonitorProc* monitor) {
    if (back) {
        // The open file keeps its path: its commit on close depends on it.
        if (error) *error << " file already oppened.";
        return false;
    }
    path = p;
    duplicado = false;
    anterior = 0;
    modo = m;

    TStringNomFitx trabajo(p);
    DString miembro;
    TVirtualFatMultipleFiles* paquetes = Paquetes();
    TAperturaPaquete paquete = AbreMiembroPaquete(paquetes, trabajo, miembro, error);
    if (paquete == TAperturaPaquete::kAbierto) return true;
    if (paquete == TAperturaPaquete::kFallido) return false;
    miembro_inicio = 0;
    miembro_longitud = 0;

    std::unique_ptr<TFicheroZVK_Base> nuevo = EligeBack(trabajo);
    if (!nuevo) {
        if (error) *error << " ptrFitx not created";
        return false;
    }
    if ((modo & (kEscribe | kTemporal)) && orvan_platform::IsRegularFile(trabajo.nom_total()) &&
        orvan_platform::IsReadOnly(trabajo.nom_total())) {
        ComposeStringError(error, true, p.nom_total(), "Error, file is ReadOnly.");
        return false;
    }
    if ((modo & kEscribe) && !(modo & kTemporal)) {
        if (modo & kBakExt) Crea_Bak(trabajo, false);
        if (modo & kBakAnyade) Crea_Bak(trabajo, true);
    }
    const bool temporal = (modo & kTemporal) != 0;
    const bool privado = (modo & kPrivado) && (modo & (kEscribe | kAnyade));
    std::string copia;
    if (temporal) {
        // The copy gets a fresh name of its own beside the target, made exclusively: an earlier save's
        // leftover or a planted link can never be written through. What killed saves of this target
        // left behind goes first.
        orvan_platform::RemoveStaleTempsBeside(trabajo.nom_total());
        if (!orvan_platform::CreateTempBeside(trabajo.nom_total(), privado, copia)) {
            ComposeStringError(error, true, p.nom_total());
            return false;
        }
        trabajo = copia.c_str();
    }
    if (privado) {
        // The replacement copy takes the old file's mode, so a wider old file is narrowed first.
        if (temporal && orvan_platform::IsRegularFile(p.nom_total())) orvan_platform::MakeOwnerOnly(p.nom_total());
        orvan_platform::MakeOwnerOnly(trabajo.nom_total());
    }
    if (!nuevo->Open(trabajo.nom_total(), modo, error, monitor)) {
        if (temporal) orvan_platform::RemoveFile(copia.c_str());
        return false;
    }
    back_propio = std::move(nuevo);
    back = back_propio.get();
    commit_pendiente = temporal;
    copia_temporal = copia;

    if (paquete == TAperturaPaquete::kBuscarMiembro && !SituaMiembro(paquetes, trabajo, miembro, error)) return false;
    if ((modo & kLee) && (modo & kSistema) && !(modo & kUpdate)) SetCache(true);
    if (modo & kTexto) PreparaTexto();
    if ((modo & kLee) && (modo & kVersion)) *this >> version;
    lineas = 0;
    return true;
}

// A path inside a pack file opened for reading goes to the pack reader first, which may open the
// member as a duplicate of the pack it holds open. When it leaves the member to this file, trabajo
// becomes the pack file and miembro the member to look up in it.
TFicheroZVK::TAperturaPaquete TFicheroZVK::AbreMiembroPaquete(TVirtualFatMultipleFiles* paquetes,
                                                              TStringNomFitx& trabajo, DString& miembro,
                                                              DString* error) {
    if (!paquetes || !(modo & kLee) || (modo & (kEscribe | kAnyade))) return TAperturaPaquete::kNoEsMiembro;
    TStringNomFitx principal(trabajo.MainFile().c_str());
    if (!paquetes->Smell(principal.nom_total())) return TAperturaPaquete::kNoEsMiembro;
    miembro = trabajo.SubFile();
    trabajo = principal;
    modo |= kPaquete;
    bool handled = false;
    bool other = false;
    if (paquetes->OpenCachedFile(principal.nom_total(), miembro.c_str(), *this, handled, other, error)) {
        Posicionate64(0);
        if ((modo & kTexto) && (modo & kLee) && !Lee_BOM()) codepage = kCpAnsi;
        lineas = 0;
        return TAperturaPaquete::kAbierto;
    }
    if (handled) return TAperturaPaquete::kFallido;
    if (error) *error = "";
    return TAperturaPaquete::kBuscarMiembro;
}

// The back end of a path: a zip member (made by the registered zip module; none without it), an
// "http://" document (never written through a temporary copy), the system file (also for pack
// files), or the runtime stream.
std::unique_ptr<TFicheroZVK_Base> TFicheroZVK::EligeBack(const TStringNomFitx& trabajo) {
    if ((modo & kLee) && EsZip(trabajo)) {
        TZipBackendFactory factory;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            factory = g_zip_factory;
        }
        return std::unique_ptr<TFicheroZVK_Base>(factory ? factory() : nullptr);
    }
    if (std::strncmp(trabajo.nom_total(), "http://", 7) == 0) {
        modo &= ~kTemporal;
        return std::make_unique<TFicheroZVK_http>();
    }
    if (modo & (kSistema | kPaquete)) return std::make_unique<TFicheroZVK_win64>();
    return std::make_unique<TFicheroZVK_stdio>();
}

// Finds the member in the pack file just opened and narrows this file to its bytes; the file is
// closed when the member is not there.
bool TFicheroZVK::SituaMiembro(TVirtualFatMultipleFiles* paquetes, const TStringNomFitx& paquete,
                               const DString& miembro, DString* error) {
    Posicionate64(0);
    uint32_t guardado = modo;
    modo = kPaquete | kBinario | kLee;
    bool flag = false;
    int64_t inicio = 0;
    int64_t longitud = 0;
    bool ok = paquetes->Lee_Posiciones(*this, paquete.nom_total(), miembro.c_str(), inicio, longitud, flag, error);
    modo = guardado;
    if (!ok) {
        CierraEx(true, nullptr);
        return false;
    }
    miembro_inicio = inicio;
    miembro_longitud = longitud;
    Posicionate64(0);
    return true;
}

// A text file read (or updated with contents) starts with its byte-order mark, if any; one written
// (or updated while empty) gets the mark of its code page unless the mode says otherwise.
void TFicheroZVK::PreparaTexto() {
    bool leer = (modo & kUpdate) ? FileSize64() != 0 : (modo & kLee) != 0;
    bool escribir = (modo & kUpdate) ? FileSize64() == 0 : (modo & kEscribe) != 0;
    if (leer) {
        if (!Lee_BOM()) codepage = kCpAnsi;
    } else if (escribir && !(modo & kSinBOM)) {
        int32_t cp = codepage == kCpUtf16 ? kCpUtf16 : GetProgramDefaultCodepage();
        Guarda_BOM(cp);
        codepage = cp;
    }
}

void TFicheroZVK::Crea_Bak(const TStringNomFitx& file, bool append) {
    TStringNomFitx bak(file);
    if (append) {
        DString t(file.nom_total());
        t << ".BAK";
        bak = t.c_str();
    } else {
        bak.Cambia_Ext("BAK");
    }
    if (orvan_platform::IsRegularFile(file.nom_total())) orvan_platform::CopyFileNew(file.nom_total(), bak.nom_total());
}

// ---- Closing ----

bool TFicheroZVK::CierraEx(bool commit, DString* error) {
    ventana.reset();
    if (duplicado) {
        duplicado = false;
        datos_duplicado = false;
        back = nullptr;
        if (TVirtualFatMultipleFiles* paquetes = Paquetes()) paquetes->CloseDuplicate(path.nom_total());
        return true;
    }
    bool result = back ? back->Close(error) : true;
    back = nullptr;
    back_propio.reset();
    if (!commit_pendiente) {
        codepage = kCpNoDeterminado;
        return result;
    }
    commit_pendiente = false;
    // A copy whose writing failed is thrown away: the old file stays as it was.
    return ComitaTemporal(commit && result, error) && result;
}

// The new contents replace the old file in one rename, so a failure at any point leaves either the
// old file or the new one whole; a temporary copy whose writing failed is never committed.
bool TFicheroZVK::ComitaTemporal(bool commit, DString* error) {
    std::string t;
    t.swap(copia_temporal);
    if (!orvan_platform::IsRegularFile(t.c_str())) {
        if (error) *error = "Error TFicheroZVK close 1";
        return false;
    }
    if (!commit) {
        orvan_platform::RemoveFile(t.c_str());
        return true;
    }
    int32_t estado = 0;
    if (orvan_platform::IsRegularFile(path.nom_total())) {
        if (modo & (kBakExt | kBakAnyade)) Crea_Bak(path, (modo & kBakAnyade) != 0);
        estado = 2; // the old file is still there until the rename succeeds
    }
    if (orvan_platform::ReplaceFile(t.c_str(), path.nom_total())) {
        codepage = kCpNoDeterminado;
        return true;
    }
    if (error) {
        DString e("Error TFicheroZVK close 2.");
        e << " err=" << orvan_platform::LastErrorNumber() << " ex=" << estado << " file=" << path.nom_total();
        *error = e;
    }
    return false;
}

bool TFicheroZVK::Abierto() const {
    return back && back->IsOpen();
}

void TFicheroZVK::SetOffsets(int64_t start, int64_t length) {
    miembro_inicio = start;
    miembro_longitud = length;
}

bool TFicheroZVK::SetKey(const void* key, int32_t length) {
    if (miembro_longitud > 0) {
        clave = key;
        clave_longitud = length;
        if (TVirtualFatMultipleFiles* paquetes = Paquetes()) paquetes->SetKey(path.nom_total(), key, length);
    }
    return true;
}

bool TFicheroZVK::CreateDuplicate(TFicheroZVK& other, const TStringNomFitx& p) {
    if (back_propio) {
        if (back_propio->IsOpen()) return false;
        back_propio.reset();
    }
    duplicado = true;
    datos_duplicado = false;
    path = p;
    back = other.back;
    posicion_propia = 0;
    return true;
}

bool TFicheroZVK::CreateDuplicateWithData(TFicheroZVK& other, const TStringNomFitx& p, uint8_t* data, int32_t length) {
    if (length < 0 || !CreateDuplicate(other, p)) return false;
    ventana.reset(data);
    ventana_tamano_fichero = length;
    ventana_capacidad = length;
    ventana_fin = length;
    ventana_limite = length;
    ventana_inicio = 0;
    ventana_pos = 0;
    ventana_fallo = false;
    miembro_longitud = length;
    datos_duplicado = true;
    miembro_inicio = 255; // a mark: FileSize64 and eof answer by the member length
    return true;
}

// ---- Positions ----

bool TFicheroZVK::Posicionate64(int64_t pos) {
    // Characters given back belong to the old position: read after the move they would stand in for
    // bytes that are not there.
    pendientes.clear();
    if (ventana) return PosicionateCache(pos);
    if (!back) return false;
    // Before a member's first byte lies its record in the pack, not its data.
    if (EsMiembro() && pos < 0) return false;
    if (duplicado) {
        posicion_propia = pos;
        return !datos_duplicado && back->Seek64(miembro_inicio + pos);
    }
    return back->Seek64(miembro_inicio + pos);
}

bool TFicheroZVK::Posicionate(int32_t pos) {
    return Posicionate64(pos);
}

int64_t TFicheroZVK::PosActual64() {
    int64_t raw = ventana ? ventana_pos : (back ? PosBack() : 0);
    return raw - static_cast<int64_t>(pendientes.size());
}

int32_t TFicheroZVK::PosActual() {
    return static_cast<int32_t>(PosActual64());
}

int64_t TFicheroZVK::FileSize64() {
    if (EsMiembro()) return miembro_longitud;
    return back ? back->Size64() : 0;
}

int32_t TFicheroZVK::FileSize() {
    return static_cast<int32_t>(FileSize64());
}

bool TFicheroZVK::eof() {
    if (EsMiembro()) return PosActual64() >= miembro_longitud;
    if (ventana) return ventana_fallo || ventana_pos >= ventana_limite;
    return back ? back->Eof() : true;
}

int64_t TFicheroZVK::PosBack() {
    return duplicado ? posicion_propia : back->Tell64() - miembro_inicio;
}

bool TFicheroZVK::Skip(int64_t n) {
    return Posicionate64(PosActual64() + n);
}

bool TFicheroZVK::LeeBytesPos(int64_t pos, void* buffer, int32_t n) {
    Posicionate64(pos);
    return LeeTokenBin(buffer, n, nullptr, 0, nullptr);
}

bool TFicheroZVK::Flush() {
    return back && back->Flush();
}

bool TFicheroZVK::SetEndOfFile() {
    return back && back->SetEndOfFile();
}

// ---- The read window ----

void TFicheroZVK::SetCache(bool on) {
    if (!on) {
        ventana.reset();
        return;
    }
    if (ventana || !back) return;
    int64_t pos = PosBack();
    int64_t size = FileSize64();
    ventana_limite = size;
    ventana_tamano_fichero = size;
    ventana_fallo = false;
    int64_t cap = std::min<int64_t>(size, kVentanaMax);
    if (!back->AceptasRandomPos() && size <= kVentanaEnteraMax) cap = size;
    if (cap < 0) cap = 0;
    ventana_capacidad = static_cast<int32_t>(cap);
    ventana.reset(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max<int64_t>(cap, 1)))));
    if (!ventana) return;
    ventana_inicio = ventana_fin = 0;
    LoadCache(pos);
}

bool TFicheroZVK::LoadCache(int64_t pos) {
    if (pos < 0) return false;
    if (datos_duplicado || !back) {
        ventana_fallo = true;
        return false;
    }
    ventana_inicio = pos;
    // Compared before adding: a position near the 64-bit limit must not wrap.
    ventana_fin = pos >= ventana_limite - ventana_capacidad ? ventana_limite : pos + ventana_capacidad;
    if (ventana_fin - ventana_inicio < 1) ventana_inicio = std::max<int64_t>(ventana_fin - ventana_capacidad, 0);
    int64_t n = ventana_fin - ventana_inicio;
    if (n < 1 || !back->Seek64(ventana_inicio + miembro_inicio)) {
        ventana_inicio = ventana_fin = 0;
        ventana_fallo = true;
        return false;
    }
    int32_t leidos = 0;
    if (!back->Read(ventana.get(), static_cast<int32_t>(n), &leidos)) {
        ventana_inicio = ventana_fin = 0;
        ventana_fallo = true;
        return false;
    }
    ventana_pos = pos;
    ventana_fallo = false;
    return true;
}

bool TFicheroZVK::PosicionateCache(int64_t pos) {
    if (ventana_inicio <= pos && pos <= ventana_fin && pos >= 0 && ventana_fin > ventana_inicio) {
        ventana_pos = pos;
        ventana_fallo = false;
        return true;
    }
    return LoadCache(pos);
}

// ---- Raw bytes ----

bool TFicheroZVK::LeeTokenBin(void* buffer, int32_t n, TMonitorProc* monitor, int32_t block, int32_t* count) {
    if (count) *count = 0;
    if (n < 0 || (n > 0 && !buffer)) return false;
    if (n == 0) return true;
    // Pushed-back characters are read first, as fgetc reads them (never into the window's own loads).
    if (!pendientes.empty() && buffer != ventana.get()) {
        int32_t tomados = TomaPendientes(buffer, n);
        if (count) *count = tomados;
        if (tomados == n) return true;
        int32_t resto = 0;
        bool ok = LeeTokenBin(static_cast<char*>(buffer) + tomados, n - tomados, monitor, block, &resto);
        if (count) *count = tomados + resto;
        return ok;
    }
    if (ventana && buffer != ventana.get()) {
        if (n > ventana_capacidad) {
            if (datos_duplicado || !back) return false;
            int32_t leidos = 0;
            bool ok = LeeBack(ventana_pos, true, buffer, n, &leidos);
            ventana_pos += leidos;
            if (count) *count = leidos;
            return ok;
        }
        if (ventana_tamano_fichero < 0) return false;
        // Compared by difference: a position far past the end must not wrap when n is added.
        if (n > ventana_fin - ventana_pos && !LoadCache(ventana_pos)) return false;
        if (ventana_pos >= ventana_inicio && n <= ventana_fin - ventana_pos) {
            std::memcpy(buffer, ventana.get() + (ventana_pos - ventana_inicio), static_cast<size_t>(n));
            ventana_pos += n;
            if (count) *count = n;
            return true;
        }
        return false;
    }
    if (monitor) {
        int32_t pieza = block > 0 ? block : kBloqueMonitor;
        monitor->total = n;
        monitor->SetNpasos(0);
        for (int32_t hecho = 0; hecho < n;) {
            int32_t k = std::min(pieza, n - hecho);
            int32_t leidos = 0;
            bool ok = LeeTokenBin(static_cast<char*>(buffer) + hecho, k, nullptr, 0, &leidos);
            hecho += leidos;
            if (count) *count = hecho;
            monitor->SetNpasos(hecho);
            if (!ok || monitor->HayStop()) return false;
        }
        return true;
    }
    // The bytes of a duplicate made with data live in its window only.
    if (!back || datos_duplicado) return false;
    // Only a member needs its position here; a plain file reads on where its back end stands.
    int64_t pos = duplicado || EsMiembro() ? PosBack() : 0;
    int32_t leidos = 0;
    bool ok = LeeBack(pos, duplicado, buffer, n, &leidos);
    if (duplicado) posicion_propia += leidos;
    if (count) *count = leidos;
    return ok;
}

bool TFicheroZVK::LeeBack(int64_t pos, bool mover, void* buffer, int32_t n, int32_t* count) {
    if (count) *count = 0;
    int32_t pedidos = n;
    if (EsMiembro()) {
        // A member never reads into the bytes of its neighbours: a read across its end reads what is
        // left and fails.
        int64_t queda = pos < 0 ? 0 : miembro_longitud - pos;
        if (queda < n) pedidos = static_cast<int32_t>(std::max<int64_t>(queda, 0));
    }
    if (pedidos < 1) return false;
    int64_t destino = miembro_inicio + pos;
    if (mover && back->Tell64() != destino && !back->Seek64(destino)) return false;
    return back->Read(buffer, pedidos, count) && pedidos == n;
}

bool TFicheroZVK::PonTokenBin(const void* buffer, int32_t n, TMonitorProc* monitor, int32_t block) {
    if (n < 0 || (n > 0 && !buffer)) return false;
    if (n == 0) return back != nullptr;
    if (monitor) {
        int32_t pieza = block > 0 ? block : kBloqueMonitor;
        monitor->total = n;
        monitor->SetNpasos(0);
        for (int32_t hecho = 0; hecho < n;) {
            int32_t k = std::min(pieza, n - hecho);
            bool ok = PonTokenBin(static_cast<const char*>(buffer) + hecho, k, nullptr, 0);
            hecho += k;
            monitor->SetNpasos(hecho);
            if (!ok || monitor->HayStop()) return false;
        }
        return true;
    }
    return back && back->Write(buffer, n);
}

int32_t TFicheroZVK::TomaPendientes(void* buffer, int32_t n) {
    int32_t k = static_cast<int32_t>(std::min<size_t>(pendientes.size(), static_cast<size_t>(n)));
    char* p = static_cast<char*>(buffer);
    for (int32_t i = 0; i < k; ++i) {
        p[i] = pendientes.back();
        pendientes.pop_back();
    }
    return k;
}

char TFicheroZVK::fgetc_dir() {
    char c = 0;
    LeeTokenBin(&c, 1, nullptr, 0, nullptr);
    return c;
}

bool TFicheroZVK::CopyFileData(TFicheroZVK& destination, int64_t count, DString* error, TMonitorProc* monitor) {
    if (!Abierto() || !destination.Abierto() || count < 0) {
        if (error) *error = "Error opening files in CopyFileData()";
        return false;
    }
    if (monitor) {
        monitor->SetNpasos(0);
        monitor->total = count;
        PonProgreso(monitor);
    }
    std::vector<char> buf(count <= kCopiaGrande ? kBloqueCopiaPeq : kBloqueCopiaGrande);
    for (int64_t queda = count; queda > 0;) {
        int32_t k = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(buf.size()), queda));
        if (!LeeTokenBin(buf.data(), k) || !destination.PonTokenBin(buf.data(), k)) {
            if (error) *error = "Error in CopyFileData()";
            return false;
        }
        queda -= k;
        if (monitor) {
            monitor->SetNpasos(count - queda);
            PonProgreso(monitor);
            if (monitor->HayStop()) {
                if (error) *error = "Operation canceled";
                return false;
            }
        }
    }
    return true;
}

bool TFicheroZVK::MoveBytesEnd(int64_t from, int64_t shift, int32_t block, int64_t end) {
    if (shift == 0) return true;
    if (end < 0) end = back ? FileSize64() : FileSize();
    if (block < 1) block = kBloqueCopiaGrande;
    if (from < 0 || from + shift < 0 || end < from) return false;
    auto pon = [this](int64_t p) { return p <= INT32_MAX ? Posicionate(static_cast<int32_t>(p)) : Posicionate64(p); };
    std::vector<char> buf(static_cast<size_t>(std::max<int64_t>(1, std::min<int64_t>(end - from, block))));
    bool ok = true;
    if (shift < 0) {
        int64_t s = -shift;
        for (int64_t p = from; p < end; p += block) {
            int32_t k = static_cast<int32_t>(std::min<int64_t>(block, end - p));
            ok = pon(p) && LeeTokenBin(buf.data(), k) && pon(p - s) && PonTokenBin(buf.data(), k) && ok;
            if (!ok) return false;
        }
        // The tail is zero-filled; the file keeps its length.
        std::vector<char> zeros(static_cast<size_t>(std::min<int64_t>(s, kBloqueCopiaGrande)), 0);
        if (!pon(end - s)) return false;
        for (int64_t left = s; left > 0;) {
            int32_t k = static_cast<int32_t>(std::min<int64_t>(left, static_cast<int64_t>(zeros.size())));
            if (k < 1 || !PonTokenBin(zeros.data(), k)) return false;
            left -= k;
        }
        return true;
    }
    // Blocks from the back, so that nothing is overwritten before it is read.
    while (end > from) {
        int64_t q = std::max<int64_t>(end - block, from);
        int32_t k = static_cast<int32_t>(end - q);
        if (!(pon(q) && LeeTokenBin(buf.data(), k) && pon(q + shift) && PonTokenBin(buf.data(), k))) return false;
        end = q;
    }
    return true;
}

// ---- Pack members ----

int64_t TFicheroZVK::GetMultipleFilePos(TStringNomFitx& p, int64_t& length) {
    TVirtualFatMultipleFiles* paquetes = Paquetes();
    if (!paquetes) return -1;
    TStringNomFitx principal(p.MainFile().c_str());
    if (!paquetes->Smell(principal.nom_total())) return -1;
    if (!Abre(p, kPaquete | kBinario | kLee)) return -1;
    p = principal;
    length = miembro_longitud;
    return miembro_inicio;
}

bool TFicheroZVK::GetMultipleFileList(const TStringNomFitx& p, VectorS<TStringNomFitx>& list) {
    TVirtualFatMultipleFiles* paquetes = Paquetes();
    if (!paquetes || !paquetes->Smell(p.nom_total())) return false;
    TFicheroZVK f;
    if (!f.Abre(p, kBinario | kLee)) return false;
    bool ok = paquetes->GetFileList(f, p.nom_total(), list);
    f.Cierra();
    return ok;
}

bool TFicheroZVK::LeeTodoAString(const TStringNomFitx& p, DString& text, DString* error) {
    TFicheroZVK f;
    if (!f.Abre(p, kTexto | kLee, error)) return false;
    f.Lee_Todo_Str(text);
    return true;
}
