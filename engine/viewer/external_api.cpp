// The external programming interface's packets and replies (external_api.h).
#include "viewer/external_api.h"

#include <cerrno>
#include <cstring>

#include "base/program_log.h"
#include "base/system_helpers.h"
#include "platform/file_system.h"

// Carries packets in and replies out, over exchange files or a queue pair, through one shared
// object. Lee_Paquete picks the source by channel number and hands the raw bytes to Parte_Paquete;
// Rechaza and Responde add their prefix and end in Envia. Reading and replying share tx_, rx_ and
// par_, so opening another pair for a reply closes the one packets were read from. Channel 3 opens
// nothing itself: it works on whatever pair an earlier call left open.
TTransporteApi& TTransporteApi::Inst() {
    static TTransporteApi transporte;
    return transporte;
}

std::string TTransporteApi::NombreColaTx(uint32_t k) {
    return std::string(kPrefijoCola) + std::to_string(k) + "_tx";
}

std::string TTransporteApi::NombreColaRx(uint32_t k) {
    return std::string(kPrefijoCola) + std::to_string(k) + "_rx";
}

// "3221|B|7" gives command "3221" and argument "B|7". Without a bar, comando and argumento keep
// their old contents.
bool TTransporteApi::Parte_Paquete(const std::string& bytes, DString& comando, DString& argumento, DString& error) {
    // The cut comes before the search, so a bar beyond byte 200 counts as missing.
    std::string texto = bytes.substr(0, kMaxPaquete);
    // The packet is a C text: it ends at a NUL, and only its first line counts.
    const size_t fin = texto.find_first_of(std::string("\n\0", 2));
    if (fin != std::string::npos) texto.resize(fin);
    const size_t barra = texto.find('|');
    if (barra == std::string::npos) {
        error = kErrorFormato;
        return false;
    }
    comando = texto.substr(0, barra).c_str();
    argumento = texto.substr(barra + 1).c_str();
    return true;
}

bool TTransporteApi::Abre_Par(uint32_t k, DString& error) {
    if (ParAbierto() && par_ == k) return true;
    Cierra();
    int e = 0;
    if (!tx_.Abre(NombreColaTx(k), true, e) || !rx_.Abre(NombreColaRx(k), false, e)) {
        // Closes the half that did open. par_ may keep an old number, which counts only while both
        // queues are open.
        Cierra();
        error = kErrorCreaCola;
        error << " " << e;
        return false;
    }
    par_ = k;
    return true;
}

void TTransporteApi::Cierra() {
    tx_.Cierra();
    rx_.Cierra();
}

bool TTransporteApi::Lee_Cola(uint32_t n, std::string& bytes, DString& error) {
    int e = 0;
    if (tx_.Lee(bytes, kMaxPaquete, kEsperaMs, e)) return true;
    // Channel 7 asks for pair 4 here; channels 4 to 6 just get the second try. The opening error
    // is dropped because the second read decides the result.
    if (e == EBADF && n > kCanalReabreInvalido) {
        DString ignorado;
        Abre_Par(n - kCanalColaAbierta, ignorado);
    }
    if (tx_.Lee(bytes, kMaxPaquete, kEsperaMs, e)) return true;
    error = kErrorLeeCola;
    error << e;
    DString linea(error);
    linea << "\n";
    RegistraComun(linea.c_str(), true);
    return false;
}

bool TTransporteApi::Lee_Paquete(uint32_t n, DString& comando, DString& argumento, DString& error) {
    std::string bytes;
    if (n < kCanalColaAbierta) {
        const std::string ruta = orvan_platform::RutaCanalApi(kFicheroTx);
        orvan_platform::SystemFile f;
        if (ruta.empty() ||
            !f.Open(ruta.c_str(), orvan_platform::SystemFile::kRead, orvan_platform::SystemFile::kOpenExisting))
            return false;
        char buffer[kMaxPaquete];
        const int64_t leidos = f.Read(buffer, int64_t(sizeof buffer));
        f.Close();
        if (leidos < 0) {
            error = kErrorLeeFichero;
            error << "lp=" << n;
            return false;
        }
        bytes.assign(buffer, size_t(leidos));
    } else {
        if (n > kCanalColaAbierta) {
            // Closing first defeats the early return in Abre_Par, so channel 5 gets a fresh pair 2
            // even if pair 2 was open.
            Cierra();
            if (!Abre_Par(n - kCanalColaAbierta, error)) return false;
        }
        if (!Lee_Cola(n, bytes, error)) return false;
    }
    return Parte_Paquete(bytes, comando, argumento, error);
}

bool TTransporteApi::Envia(const char* texto, uint32_t n) {
    const std::string datos = texto ? texto : "";
    if (n >= kCanalColaAbierta) {
        // A numbered message answers on its own pair too, even before any packet opened it.
        DString error;
        // No Cierra here, unlike in Lee_Paquete: the pair the packet came from stays open and
        // carries the reply.
        if (n > kCanalColaAbierta && !Abre_Par(n - kCanalColaAbierta, error)) return false;
        int e = 0;
        return rx_.Escribe(datos, kEsperaMs, e);
    }
    const std::string ruta = orvan_platform::RutaCanalApi(kFicheroRx);
    // Written whole under a temporary name, then renamed: a client never reads half a reply.
    // The temporary name is fresh and made exclusively, for the owner alone.
    std::string temporal;
    bool ok = !ruta.empty() && orvan_platform::CreateTempBeside(ruta.c_str(), true, temporal);
    if (ok) {
        orvan_platform::SystemFile f;
        ok = f.Open(temporal.c_str(), orvan_platform::SystemFile::kWrite, orvan_platform::SystemFile::kCreateAlways) &&
             f.Write(datos.data(), int64_t(datos.size())) == int64_t(datos.size());
        // Close stands first so that it runs even after a failed write; a failed close also stops
        // the rename.
        ok = f.Close() && ok;
        ok = ok && orvan_platform::ReplaceFile(temporal.c_str(), ruta.c_str());
    }
    if (!ok) {
        if (!temporal.empty()) orvan_platform::RemoveFile(temporal.c_str());
        MessageBoxStr(nullptr, ruta.empty() ? kFicheroRx : ruta.c_str(), kTituloFallaFichero, 0);
        return false;
    }
    // Signalled only after the rename, so a client that wakes up finds the new reply in place.
    return orvan_platform::SenyalaEventoApi(kEvento);
}

bool TTransporteApi::Rechaza(int numero, uint32_t n) {
    DString t("B|");
    t << numero;
    return Envia(t.c_str(), n);
}

bool TTransporteApi::Responde(const char* texto, uint32_t n) {
    DString t("G|");
    t << (texto ? texto : "");
    return Envia(t.c_str(), n);
}
