// The satellites page on real receivers' logs of several systems (tests/data/receivers: GPS with GLONASS,
// with BeiDou): every sentence goes through the NMEA protocol's decoder as the GPS reader sends it, with the
// shipped chip setting, the live record's satellite texts reach the page as field 49, and at each of the
// peer's sky reports (the .chk beside the log: the gpsd project's decoder output for the same file) the
// page's satellites (number, elevation, azimuth, in-use flag) and bars (twice the SNR, at most 100) equal
// the peer's, every system's.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>

#include "app/navpages/satellites_page.h"
#include "app/navpages/status_common.h"
#include "base/time_values.h"
#include "gps/gps_state.h"
#include "gps/protocols/terminal_protocol.h"
#include "test_support/build_paths.h"
#include "tests/app/navpages/status_fixture.h"

namespace {

using statustest::Label;

uint32_t g_tick = 0;
uint32_t Tick() {
    return g_tick;
}

// A number of a JSON object's text; false when the key is missing.
bool Valor(const std::string& texto, const char* clave, double& v) {
    const std::string k = std::string("\"") + clave + "\":";
    const size_t i = texto.find(k);
    if (i == std::string::npos) return false;
    v = std::strtod(texto.c_str() + i + k.size(), nullptr);
    return true;
}

struct SatPeer {
    int prn;
    double el, az, ss;
    bool used;
};

// The peer numbers SBAS satellites from 120 where NMEA numbers them from 33.
constexpr int kSbasPeer = 120, kSbasNmea = 33, kUltimoSbasPeer = 158;

class SatellitesLog : public statustest::StatusPages, public ::testing::WithParamInterface<const char*> {};

TEST_P(SatellitesLog, EveryEpochEqualsThePeersSky) {
    std::ifstream chk(std::string(ORVAN_TEST_DATA) + "/receivers/" + GetParam() + ".chk");
    ASSERT_TRUE(chk.good());
    Config().ChipGPS = 0; // as shipped: every system's group stays beside the others
    GetTickCountAdv_SetSource(&Tick);
    struct Restaura {
        ~Restaura() { GetTickCountAdv_SetSource(nullptr); }
    } restaura;
    g_tick = 100000;
    TProtocoloNMEA nmea;
    TDatosGPSActual datos;
    int noPosicion = 0;
    DString tipo;
    TErrorPr error;
    Field(330, 5);
    Field(49, 0, "");
    TPageSatellites* page = Show(new TPageSatellites(maptest::App()));
    int epochs = 0;
    for (std::string l; std::getline(chk, l);) {
        if (!l.empty() && l[0] == '$') {
            // A new second: sentences of the same epoch come together, the next epoch a second later.
            if (l.compare(3, 3, "GGA") == 0) g_tick += 1000;
            nmea.Trata_Sentencia_NMEA(l.c_str(), datos, noPosicion, tipo, nullptr, error);
            continue;
        }
        if (l.find("\"class\":\"SKY\"") == std::string::npos || l.find("\"satellites\"") == std::string::npos) continue;
        std::vector<SatPeer> peer;
        for (size_t i = l.find("{\"PRN\""); i != std::string::npos; i = l.find("{\"PRN\"", i + 1)) {
            const std::string s = l.substr(i, l.find('}', i) - i);
            SatPeer p{};
            double prn = 0;
            ASSERT_TRUE(Valor(s, "PRN", prn) && Valor(s, "el", p.el) && Valor(s, "az", p.az) && Valor(s, "ss", p.ss));
            p.prn = int(prn) >= kSbasPeer && int(prn) <= kUltimoSbasPeer ? int(prn) - kSbasPeer + kSbasNmea : int(prn);
            p.used = s.find("\"used\":true") != std::string::npos;
            peer.push_back(p);
        }
        std::sort(peer.begin(), peer.end(), [](const SatPeer& a, const SatPeer& b) { return a.prn < b.prn; });
        DString texto(datos.frasesSatelites);
        texto << datos.frasesGSA.c_str();
        maptest::App().fieldTexts[49] = texto.c_str();
        page->Refresh();
        // The peer also reports the piece of a group a log begins inside; we wait for a whole group.
        if (page->plotted.empty()) continue;
        ++epochs;
        ASSERT_EQ(page->plotted.size(), peer.size()) << l;
        for (size_t i = 0; i < peer.size(); ++i) {
            const SatPeer& p = peer[i];
            const TSateliteCielo& ours = page->plotted[i];
            EXPECT_EQ(ours.numero, p.prn) << epochs;
            EXPECT_NEAR(ours.elevacion, p.el, 0.5) << p.prn;
            EXPECT_NEAR(ours.azimut, p.az, 0.5) << p.prn;
            EXPECT_EQ(ours.usado, p.used) << "epoch " << epochs << " PRN " << p.prn;
            if (int(i) >= page->levels) continue;
            const int signal = int(std::min(2.0 * std::round(p.ss), 100.0));
            EXPECT_EQ(status_pages::ValorBarra(*page->bars[int(i)]), signal) << p.prn;
            EXPECT_EQ(std::string(Label(*page->labels[int(i)])), std::to_string(p.prn));
        }
    }
    EXPECT_GT(epochs, 1);
}

INSTANTIATE_TEST_SUITE_P(Receivers, SatellitesLog,
                         ::testing::Values("bu353-glonass.log", "neo-m8n.log", "beidou-gb.log", "rx210.log",
                                           "sirfstarv-nmea.log"),
                         [](const auto& i) {
                             std::string n = i.param;
                             for (char& c : n)
                                 if (c == '-' || c == '.') c = '_';
                             return n;
                         });

} // namespace
