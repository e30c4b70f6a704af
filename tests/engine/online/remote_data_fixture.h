// What the remote-data tests share: a loopback "/downloaddata" service answering provider lists and data
// lists written in the tests, the user's folders in a temporary folder, and a recorder in place of the
// viewer's services (opened files, messages, usage events, refreshes).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/known_folders.h"
#include "base/program_log.h"
#include "model/elements/element.h"
#include "model/elements/element_lifetime.h"
#include "model/interfaces/element_types.h"
#include "online/remote_elements.h"
#include "online/track_upload.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/loopback_http_server.h"
#include "test_support/temp_folder.h"
#include "viewer/device_viewer.h"

namespace remote_test {

// An element opened from a downloaded file; like the system's file elements it drops its links when it goes.
class TElementoAbierto : public TElementoGPS {
public:
    TElementoAbierto() : TElementoGPS(OBJ_SINGLETON, nullptr) {}
    // Must run so that no link to the element outlives it.
    ~TElementoAbierto() override { TTablaLinksElemGPS::Deleted(this); }
};

// Records what the client asks of the viewer.
class TServiciosGrabados : public TServiciosVisorRemoto {
public:
    // Without corners it returns false and leaves the four values untouched. The fixed numbers are
    // ones a test can recognise in the request's address.
    bool EsquinasVisibles(TVisor_Orvandal_Comun&, double& lat1, double& lon1, double& lat2, double& lon2) override {
        if (!esquinas) return false;
        lat1 = 43.75;
        lon1 = 7.4;
        lat2 = 43.72;
        lon2 = 7.44;
        return true;
    }
    void Refresca(TVisor_Orvandal_Comun&) override {
        ++refrescos;
        // Lets a test prove which thread the refresh came from.
        hilo_refresco = std::this_thread::get_id();
    }
    void RecargaMapas(TVisor_Orvandal_Comun&) override { ++recargas; }
    void CentraSinMapa(TVisor_Orvandal_Comun&) override {}
    // The caller gets a bare pointer while the recorder keeps ownership, so the element lives
    // until the recorder goes. Each call makes a new element, even for the same file.
    TElementoGPS* AbreYVincula(TVisor_Orvandal_Comun&, const char* fichero, TElementoGPS*, const char*) override {
        vinculados.emplace_back(fichero);
        abiertos_elementos.push_back(std::make_unique<TElementoAbierto>());
        return abiertos_elementos.back().get();
    }
    void AbreArchivos(TVisor_Orvandal_Comun&, const VectorS<DString>& ficheros) override {
        // Goes to the same list as AbreArchivo, so a test need not care which of the two calls the
        // client chose.
        for (int i = 0; i < ficheros.Count(); ++i)
            abiertos.emplace_back(ficheros[i]->c_str());
    }
    bool AbreArchivo(TVisor_Orvandal_Comun&, const char* fichero) override {
        abiertos.emplace_back(fichero);
        return true;
    }
    void Mensaje(TVisor_Orvandal_Comun&, const char* texto, const char*) override { mensajes.emplace_back(texto); }
    void ReportaUso(TVisor_Orvandal_Comun*, const char* evento, const char* datos) override {
        usos.emplace_back(evento, datos);
    }

    bool esquinas = false;
    int refrescos = 0;
    int recargas = 0;
    // Holds the id of no thread until the first refresh.
    std::thread::id hilo_refresco;
    std::vector<std::string> abiertos;   // opened unlinked
    std::vector<std::string> vinculados; // opened linked to an item
    std::vector<std::unique_ptr<TElementoGPS>> abiertos_elementos;
    std::vector<std::string> mensajes;
    std::vector<std::pair<std::string, std::string>> usos;
};

// One warning as it reached the receiver: its code and its text.
struct TAviso {
    int codigo;
    std::string texto;
};

// Replaces process-wide state for the length of a test: the service's base address, folder
// settings, viewer services, warning receiver and clock. Whatever SetUp swaps, TearDown must put
// back or clear, or later tests would reach into a destroyed fixture.
class RemoteDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(servidor.Ok());
        servidor.SetHandler("/downloaddata",
                            [this](const test_support::LoopbackHttpServer::Request& r) { return Responde(r); });
        SetBaseUrlOrvanWeb(servidor.Base().c_str());
        TConfig& c = Config();
        // The folder settings are saved as text before Vacia empties them.
        data_viejo = c.Data.texto.d_str().c_str();
        maps_viejo = c.Maps2.texto.d_str().c_str();
        cams_viejo = c.SpeedCams.d_str().c_str();
        // Emptied first so that the temporary folder is the one entry and downloads land where the
        // tests look for them.
        c.Data.Vacia();
        c.Data.Anyade(DString(Ruta("data").c_str()));
        c.Maps2.Vacia();
        c.Maps2.Anyade(DString(Ruta("maps").c_str()));
        std::filesystem::create_directories(Ruta("cams"));
        c.SpeedCams = Ruta("cams").c_str();
        TCarpetasConocidas::Set_this_Path_de_AppData(Ruta("root").c_str());
        std::filesystem::create_directories(Ruta("root"));
        // A pointer to a member, so TearDown has to withdraw it before the fixture is destroyed.
        SetServiciosVisorRemoto(&servicios);
        // Start-up data is fetched once per process; without this reset only the first test could
        // see it happen.
        TDownloadRemoteData::ReiniciaDatosInicio();
        // Has to be read before the next line replaces it.
        receptor_viejo = Warning_Orvandal_GetReceiver();
        Warning_Orvandal_SetReceiver(&RecibeAviso, this);
        // Every warning is passed on: the clock moves past the repeat filter's 10 s at each one.
        Warning_Orvandal_SetClock([] {
            // Static, so the time runs on from test to test: 100, 200, 300 and so forth, never
            // back.
            static double t = 0;
            return t += 100;
        });
    }
    void TearDown() override {
        // The recorder is withdrawn first, because its context pointer is this fixture.
        Warning_Orvandal_SetReceiver(receptor_viejo, nullptr);
        Warning_Orvandal_SetClock(nullptr);
        SetServiciosVisorRemoto(nullptr);
        SetBaseUrlOrvanWeb(nullptr);
        TConfig& c = Config();
        c.Data.texto = data_viejo.c_str();
        // Assigning the text alone would leave the folder list as the test set it; parsing
        // rebuilds the list from the text.
        c.Data.Parse(true);
        c.Maps2.texto = maps_viejo.c_str();
        c.Maps2.Parse(true);
        c.SpeedCams = cams_viejo.c_str();
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }

    // A plain function cannot carry the fixture, so it arrives as the context pointer given at
    // registration. Warnings can come from a download thread, hence the lock, and a null text is
    // kept as an empty one.
    static void RecibeAviso(void* yo, int codigo, const char* texto, int /*tipo*/) {
        auto* t = static_cast<RemoteDataTest*>(yo);
        std::lock_guard<std::mutex> l(t->cerrojo);
        t->avisos.push_back({codigo, texto ? texto : ""});
    }
    // Returns copies taken under the lock, so the caller can read them while more warnings arrive.
    std::vector<TAviso> Avisos(int codigo) {
        std::lock_guard<std::mutex> l(cerrojo);
        std::vector<TAviso> v;
        for (const TAviso& a : avisos)
            if (a.codigo == codigo) v.push_back(a);
        return v;
    }

    // Answers on the server's side while the test runs, so the lock covers both the counters and
    // the lookup. Requests are counted before the answer is chosen, which means that failed ones
    // count too.
    test_support::LoopbackHttpServer::Answer Responde(const test_support::LoopbackHttpServer::Request& r) {
        std::lock_guard<std::mutex> l(cerrojo);
        test_support::LoopbackHttpServer::Answer a;
        if (r.path.find("type=providers") != std::string::npos) {
            ++pedidos_proveedores;
            a.status = estado_proveedores;
            a.body = proveedores;
            return a;
        }
        ++pedidos_datos;
        for (const auto& [clave, cuerpo] : datos) {
            // The closing "&" makes the folder id match whole: "f1" does not match a request for
            // "f10", and an empty id matches just the top level. The ids are compared as they
            // stand in the address, so a key must be written in its encoded form if it has special
            // characters.
            if (r.path.find("providerId=" + clave.first + "&providerDetailId=" + clave.second + "&") !=
                std::string::npos) {
                a.body = cuerpo;
                return a;
            }
        }
        // A pair the test did not list is how a failing data request is produced.
        a.status = 404;
        return a;
    }
    // Paths asked of the service, in order.
    std::vector<std::string> Pedidos() {
        std::vector<std::string> v;
        // rfind with position 0 tests for a prefix, which leaves out file and icon downloads.
        for (const std::string& p : servidor.Paths())
            if (p.rfind("/downloaddata", 0) == 0) v.push_back(p);
        return v;
    }
    std::string Ruta(const std::string& sub) const { return tmp.Root() + "/" + sub; }
    std::string Url(const std::string& path) const { return servidor.Url(path); }
    // Serves a file of the test data folder at "/files/<name>".
    void Sirve(const std::string& nombre) {
        servidor.SetDocument("/files/" + nombre,
                             test_support::Slurp(std::string(ORVAN_TEST_DATA) + "/online/remote/" + nombre));
    }
    // For content written in the test itself instead of read from the data folder.
    void Sirve(const std::string& nombre, const std::string& cuerpo) {
        servidor.SetDocument("/files/" + nombre, cuerpo);
    }

    test_support::TempFolder tmp;
    TServiciosGrabados servicios;
    std::mutex cerrojo;
    std::string proveedores;
    int estado_proveedores = 200;
    std::map<std::pair<std::string, std::string>, std::string> datos; // (provider id, folder id) -> answer
    int pedidos_proveedores = 0;
    // Counts data requests, so a test can tell a reused list from a new request.
    int pedidos_datos = 0;
    std::vector<TAviso> avisos;
    TFuncWarningOrvandal receptor_viejo = nullptr;
    std::string data_viejo, maps_viejo, cams_viejo;
    // Last, so that it goes first: its thread may still be answering (through the members above) when a test ends.
    test_support::LoopbackHttpServer servidor{{}};
};

} // namespace remote_test
