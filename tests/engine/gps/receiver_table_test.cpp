// Real receivers' logs against the values a mature decoder reports for them (tests/data/receivers: each
// log's ".expected", written from its ".chk" by make_expected.py), as the live reader decodes them: NMEA
// sentences through the NMEA protocol's decoder with the shipped chip setting, the satellite view read from
// the record as the satellites page reads it; SiRF frames through the SiRF decoders. Compared: satellites
// in view and used per system, the fix's 2D or 3D, speed and course (none where the receiver sends none),
// the altitude above the geoid, and the satellites a SiRF fix used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "gps/gps_state.h"
#include "gps/protocols/sirf_protocol.h"
#include "gps/protocols/terminal_protocol.h"
#include "gps/sky_view.h"
#include "settings/config.h"
#include "test_support/receiver_link.h"

namespace {

// The systems of the table, in its order, and the numbers of each in our list.
struct SistemaTabla {
    const char* nombre;
    int desde, hasta, desde2, hasta2;
};
constexpr SistemaTabla kSistemasTabla[] = {
    {"gps", 1, 32, 0, -1},        {"sbas", 33, 64, 120, 158},  {"glonass", 65, 96, 0, -1},
    {"galileo", 301, 336, 0, -1}, {"beidou", 401, 463, 0, -1}, {"qzss", 193, 202, 0, -1},
};
constexpr double kRadGradTabla = 180.0 / 3.14159265358979323846;
// The reference prints speeds and altitudes with 3 decimals, courses with 4.
constexpr double kToleranciaTabla = 1.5e-3;
// Our geoid model and the reference's (a coarse grid) differ by up to this, and the receiver's own height
// above the geoid wanders as much from its earth-centred solution; the ellipsoid lies 20 to 50 m away.
constexpr double kToleranciaGeoideTabla = 3.0;
constexpr long kCentesimasSegundo = 100;
constexpr double kSemanaTabla = 604800.0;
constexpr double kInicioGpsTabla = 315964800.0;
// The reference dates every log with the leap seconds of its own day.
constexpr double kSaltosReferencia = 18.0;

uint32_t g_tickTabla = 0;
uint32_t TickTabla() {
    return g_tickTabla;
}

// The lines of an ".expected" file by kind and key.
std::multimap<std::string, std::vector<std::string>> EsperadosTabla(const std::string& log) {
    std::multimap<std::string, std::vector<std::string>> r;
    std::ifstream f(log + ".expected");
    for (std::string l; std::getline(f, l);) {
        if (l.empty() || l[0] == '#') continue;
        std::istringstream p(l);
        std::vector<std::string> w;
        for (std::string x; p >> x;)
            w.push_back(x);
        if (w.size() >= 2) r.emplace(w[0] + " " + w[1], w);
    }
    return r;
}

// "gps=13/9" of the table for our list.
std::string CuentaSistema(const TMapaSatelites& m, const SistemaTabla& s) {
    int vistos = 0, usados = 0;
    for (int i = 0; i < m.Satelites().Count(); ++i) {
        const int n = m.Satelites()[i]->numero;
        if ((n >= s.desde && n <= s.hasta) || (n >= s.desde2 && n <= s.hasta2)) {
            ++vistos;
            usados += m.Satelites()[i]->usado ? 1 : 0;
        }
    }
    return std::string(s.nombre) + "=" + std::to_string(vistos) + "/" + std::to_string(usados);
}

std::vector<std::string> LogsTabla(const std::string& carpeta) {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::directory_iterator(std::string(ORVAN_TEST_DATA) + carpeta))
        if (e.path().extension() == ".log") r.push_back(e.path().string());
    std::sort(r.begin(), r.end());
    return r;
}

std::string NombreTabla(const std::string& ruta) {
    std::string n = std::filesystem::path(ruta).stem().string();
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

class NmeaTable : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { Carga_Tabla_Datums(); }
    void SetUp() override {
        Config().ChipGPS = 0; // as shipped
        GetTickCountAdv_SetSource(&TickTabla);
    }
    void TearDown() override { GetTickCountAdv_SetSource(nullptr); }
};

TEST_P(NmeaTable, EveryReportOfTheReferenceHoldsForOurDecoding) {
    const auto esperados = EsperadosTabla(GetParam());
    if (esperados.empty()) GTEST_SKIP() << "the reference reports nothing to compare for this log";
    std::ifstream chk(GetParam() + ".chk");
    ASSERT_TRUE(chk.good());
    TProtocoloNMEA nmea;
    TDatosGPSActual d;
    int no_posicion = 0, n = 0, comparados = 0;
    DString tipo;
    std::string hora;
    g_tickTabla = 1000000;
    for (std::string l; std::getline(chk, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.empty() || l[0] != '$') continue;
        ++n;
        // A new second of the receiver: its sentences come together, the next second's a second later.
        const std::string nombre = l.substr(3, 3);
        if (nombre == "GGA" || nombre == "RMC") {
            const std::string h = l.substr(7, l.find(',', 7) - 7);
            if (!h.empty() && h != hora) g_tickTabla += 1000;
            if (!h.empty()) hora = h;
        }
        TErrorPr error;
        nmea.Trata_Sentencia_NMEA(l.c_str(), d, no_posicion, tipo, nullptr, error);
        const std::string clave = std::to_string(n);
        for (const char* kind : {"sky", "mode", "rmc", "gga"}) {
            const auto rango = esperados.equal_range(std::string(kind) + " " + clave);
            for (auto it = rango.first; it != rango.second; ++it) {
                const std::vector<std::string>& w = it->second;
                ++comparados;
                const std::string donde = GetParam() + " sentence " + clave + ": " + l;
                TMapaSatelites m;
                DString texto(d.frasesSatelites);
                texto << d.frasesGSA.c_str();
                m.Lee_Satelites(texto, d.fixValido, true, 0.0f);
                if (w[0] == "sky") {
                    ASSERT_EQ(w.size(), 2 + std::size(kSistemasTabla));
                    for (size_t i = 0; i < std::size(kSistemasTabla); ++i)
                        EXPECT_EQ(CuentaSistema(m, kSistemasTabla[i]), w[2 + i]) << donde;
                } else if (w[0] == "mode") {
                    // The satellites page shows the GSA's fix type: where the receiver's GSA says 2D or no
                    // fix while its GGA gives a height, the reference reports 3D and we keep the GSA's.
                    const int modo = !m.FixValido() ? 1 : m.Fix3D() ? 3 : 2;
                    const int referencia = std::stoi(w[2]), gsa = std::stoi(w[3]);
                    EXPECT_EQ(modo, referencia == gsa ? referencia : gsa) << donde;
                } else if (w[0] == "rmc") {
                    EXPECT_NEAR(d.velocidad, std::stod(w[2]), kToleranciaTabla) << donde;
                    if (w[3] == "-") {
                        EXPECT_LT(d.rumbo, 0.0f) << "no course is none, not north: " << donde;
                    } else if (w[3] != "?") {
                        EXPECT_NEAR(d.rumbo * kRadGradTabla, std::stod(w[3]), kToleranciaTabla) << donde;
                    }
                } else if (w[0] == "gga") {
                    EXPECT_NEAR(d.posicion.altitude, std::stod(w[2]), kToleranciaTabla) << donde;
                }
            }
        }
    }
    EXPECT_GT(comparados, 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, NmeaTable, ::testing::ValuesIn(LogsTabla("/receivers")),
                         [](const auto& i) { return NombreTabla(i.param); });

// ---- SiRF binary ----

// The frames of a log after its "#" comment lines.
std::vector<std::string> TramasTabla(const std::string& ruta) {
    std::string b = test_support::Slurp(ruta);
    size_t i = 0;
    while (i < b.size() && b[i] == '#')
        i = b.find('\n', i) + 1;
    std::vector<std::string> r;
    for (i = b.find("\xA0\xA2", i); i != std::string::npos && i + 4 < b.size(); i = b.find("\xA0\xA2", i + 1)) {
        const size_t largo = size_t(uint8_t(b[i + 2])) << 8 | uint8_t(b[i + 3]);
        if (largo == 0 || i + 8 + largo > b.size() || b[i + 4 + largo + 2] != '\xB0') continue;
        r.push_back(b.substr(i + 4, largo));
        i += 7 + largo;
    }
    return r;
}

// The GPS time of week of a reference time, in hundredths of a second.
long TowReferencia(const std::string& iso) {
    int y = 0, mo = 0, dd = 0, h = 0, mi = 0;
    double s = 0;
    EXPECT_EQ(std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%lfZ", &y, &mo, &dd, &h, &mi, &s), 6) << iso;
    const double gps = TTempsUTC(y, mo, dd, h, mi, 0).Segs1970() + s + kSaltosReferencia - kInicioGpsTabla;
    return std::lround(std::fmod(gps, kSemanaTabla) * 100);
}

long TowTrama(const std::string& p, size_t o) {
    return long(uint32_t(uint8_t(p[o])) << 24 | uint32_t(uint8_t(p[o + 1])) << 16 | uint32_t(uint8_t(p[o + 2])) << 8 |
                uint32_t(uint8_t(p[o + 3])));
}

class SirfTable : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { Carga_Tabla_Datums(); }
};

TEST_P(SirfTable, HeightsAboveTheGeoidSpeedsCoursesAndUsedSatellitesAreTheReferences) {
    std::map<long, std::vector<std::string>> nav, usados, msl;
    for (const auto& [clave, w] : EsperadosTabla(GetParam())) {
        if (w[0] == "nav") nav[TowReferencia(w[1])] = w;
        if (w[0] == "used") usados[TowReferencia(w[1])] = w;
        if (w[0] == "msl") msl[TowReferencia(w[1])] = w;
    }
    TProtocolo_Sirf sirf;
    TListaDatosGPS lista;
    int fixes = 0, cielos = 0, iguales = 0, alturas = 0;
    for (const std::string& p : TramasTabla(GetParam())) {
        TPaqueteSirf paquete;
        paquete.datos = p;
        if (!sirf.Trata_Paquete_Sirf(paquete, lista, nullptr)) continue;
        const TDatosGPSActual& d = *lista.Actual();
        const long tow = TowTrama(p, 24);
        // The satellites of this fix among the channels of the last tracker message; GPS only, as the
        // receiver numbers GLONASS channels by frequency and the reference by slot. The reference marks a
        // second's sky by its own rules: by that second's fix, by the fix before, or (older chips) every
        // fully tracked channel. So ours, the fix's own list, lies within its sky of this second or the
        // next, and equals one of them in most seconds.
        const auto u = usados.find(tow);
        TMapaSatelites m;
        m.Lee_Satelites(d.frasesSatelites, true, true, 0.0f);
        if (u != usados.end() && m.Satelites().Count() > 0) {
            ++cielos;
            std::set<int> nuestros;
            for (int i = 0; i < m.Satelites().Count(); ++i)
                if (m.Satelites()[i]->usado && m.Satelites()[i]->GetTipoSatelite() == kSateliteGPS)
                    nuestros.insert(m.Satelites()[i]->numero);
            const auto gps = [](const std::vector<std::string>& w) {
                std::set<int> r;
                for (size_t i = 2; i < w.size(); ++i)
                    if (std::stoi(w[i]) <= 32) r.insert(std::stoi(w[i]));
                return r;
            };
            const auto siguiente = usados.find(tow + kCentesimasSegundo);
            const std::set<int> suyos = gps(u->second);
            const std::set<int> despues = siguiente != usados.end() ? gps(siguiente->second) : suyos;
            std::set<int> alguno = suyos;
            alguno.insert(despues.begin(), despues.end());
            EXPECT_TRUE(std::includes(alguno.begin(), alguno.end(), nuestros.begin(), nuestros.end()))
                << u->second[1] << ": " << ::testing::PrintToString(nuestros) << " vs "
                << ::testing::PrintToString(suyos);
            iguales += nuestros == suyos || nuestros == despues ? 1 : 0;
        }
        const auto it = nav.find(tow);
        if (it == nav.end() || !d.fixValido) continue;
        ++fixes;
        const std::vector<std::string>& w = it->second;
        EXPECT_NEAR(d.posicion.altitude, std::stod(w[2]), kToleranciaGeoideTabla) << w[1];
        EXPECT_NEAR(d.velocidad, std::stod(w[3]), kToleranciaTabla) << w[1];
        if (w[4] == "-") {
            EXPECT_LT(d.rumbo, 0.0f) << w[1];
        } else {
            EXPECT_NEAR(d.rumbo * kRadGradTabla, std::stod(w[4]), 0.01) << w[1];
        }
        // The receiver's own height above the geoid of the same second, where it sends one.
        if (const auto h = msl.find(tow); h != msl.end()) {
            ++alturas;
            EXPECT_NEAR(d.posicion.altitude, std::stod(h->second[2]), kToleranciaGeoideTabla) << w[1];
        }
    }
    if (!nav.empty()) {
        EXPECT_GT(fixes, int(nav.size()) / 2);
    }
    if (!usados.empty()) {
        EXPECT_GT(cielos, 0);
        EXPECT_GE(4 * iguales, 3 * cielos) << iguales << " of " << cielos << " skies equal the reference's";
    }
    if (!msl.empty()) {
        EXPECT_GT(alturas, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, SirfTable, ::testing::ValuesIn(LogsTabla("/receivers/sirf")),
                         [](const auto& i) { return NombreTabla(i.param); });

} // namespace
