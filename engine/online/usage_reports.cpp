// The usage-event reporter (usage_reports.h): the record of events, or the client that sends them in
// batches.
#include "online/usage_reports.h"

#include "base/time_values.h"
#include "facade/program_log_gps.h"
#include "model/dataset/device_id.h"
#include "online/status_information.h"
#include "settings/config.h"
#include "viewer/web_addresses.h"

namespace {

// Takes usage events from any thread and, under one lock, either passes them to a client or keeps
// them in a bounded list; whether a client was given at construction settles which. Crea builds
// the client from the record of DatosCliente, the constructor opens the session, and the
// destructor flushes and closes it. No timer runs here, so pending events wait for a later event
// or for destruction.
constexpr const char* kProducto = "Sarvik";
constexpr const char* kVersionRegistro = "1.0";
constexpr const char* kEntorno = "Release";
constexpr const char* kMacroDescargas = "$(OrvandalDownloads)";

} // namespace

TReportadorUso::TReportadorUso(std::unique_ptr<StatusInformationClientBase> cliente) : cliente_(std::move(cliente)) {
    if (!cliente_) return;
    siguienteEnvio_ = StatusInformationClientBase::Ahora() + kIntervaloEnvioSegs;
    cliente_->BeginSession();
}

TReportadorUso::~TReportadorUso() {
    std::lock_guard<std::mutex> l(cerrojo_);
    if (!cliente_) return;
    cliente_->Flush(true);
    cliente_->EndSession();
    cliente_.reset();
}

StatusInformationData TReportadorUso::DatosCliente() {
    StatusInformationData d;
    GetDeviceId(d.deviceId);
    std::string plataforma = GetPlatformName();
    // Lowers the character code by 32 for an ASCII small letter, so "linux" becomes "Linux"; an
    // empty name or another first character is left as it is.
    if (!plataforma.empty() && plataforma[0] >= 'a' && plataforma[0] <= 'z') plataforma[0] = char(plataforma[0] - 32);
    d.platform = plataforma.c_str();
    d.osVersion = GetDeviceOSVersionText();
    d.appVersion = GetVersionDotted();
    d.versionNumber = GetVersionNumber();
    d.carrier = "";
    d.sdkVersion = kVersionRegistro;
    d.resolution = GetScreenSizeText();
    d.device = kProducto;
    d.application = kProducto;
    d.product = kProducto;
    d.environment = kEntorno;
    TStringNomFitx descargas(kMacroDescargas);
    Config().Decodifica_MacrosOrvandal(descargas);
    d.downloadsFolder = descargas.c_str();
    return d;
}

std::unique_ptr<TReportadorUso> TReportadorUso::Crea() {
    const DString url = GetUrlOrvanWeb(kUrlStatusInformation);
    return std::make_unique<TReportadorUso>(
        std::make_unique<OrvanStatusInformationClient>(DatosCliente(), url.c_str()));
}

void TReportadorUso::Reporta(const char* evento, const char* datos) {
    std::lock_guard<std::mutex> l(cerrojo_);
    if (cliente_) {
        cliente_->AddEvent(evento ? evento : "", 1, 0, datos && *datos ? datos : nullptr);
        const int64_t ahora = StatusInformationClientBase::Ahora();
        // With the next send due at 1300, an event at 1300 is only added, while one at 1301 sends
        // and moves the next time to 1601.
        if (ahora > siguienteEnvio_) {
            cliente_->Flush(false);
            siguienteEnvio_ = ahora + kIntervaloEnvioSegs;
        }
        return;
    }
    TTempsUTC ahora;
    ahora.Set_Ahora();
    TEvento e{evento ? evento : "", datos ? datos : "", ahora.Segs1970()};
    // Dropping the front before adding keeps the limit: the 101st event pushes out the first.
    if (eventos_.size() >= kMaxEventos) eventos_.pop_front();
    eventos_.push_back(std::move(e));
}

std::vector<TReportadorUso::TEvento> TReportadorUso::Toma() {
    std::lock_guard<std::mutex> l(cerrojo_);
    // Copying and clearing under one lock loses no event in between; with a client the list stays
    // empty, as Reporta returns before recording.
    std::vector<TEvento> r(eventos_.begin(), eventos_.end());
    eventos_.clear();
    return r;
}
