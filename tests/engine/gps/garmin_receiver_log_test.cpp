// A real Garmin receiver's binary log (PVT and satellite records, from a unit with the week-number
// fault) read through the link layer over a pseudo-terminal and decoded: positions, altitude above mean
// sea level, speed, course and time equal what an independent decoder reports (the ".chk" file), and
// the satellites its sky reports.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "gps/garmin/garmin_protocol.h"
#include "gps/garmin/garmin_records.h"
#include "gps/gps_state.h"
#include "gps/protocols/serial_link.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/pseudo_terminal.h"
#include "test_support/temp_folder.h"

namespace {

constexpr double kRad = 180.0 / 3.14159265358979323846;

std::string Fichero(const std::string& nombre) {
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/receivers/garmin/" + nombre, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct Satelite {
    int prn;
    int elevacion, azimut;
    bool usado;
    bool operator==(const Satelite& o) const {
        return prn == o.prn && elevacion == o.elevacion && azimut == o.azimut && usado == o.usado;
    }
};

// The satellites of the program's own list "$ZVKSIRFGSV,0,12,n,el,az,ratio,used,...", number 0 left out.
std::vector<Satelite> Satelites(const std::string& frases) {
    std::vector<std::string> campos;
    std::stringstream s(frases);
    for (std::string c; std::getline(s, c, ',');)
        campos.push_back(c);
    std::vector<Satelite> r;
    for (size_t i = 3; i + 4 < campos.size(); i += 5)
        if (std::stoi(campos[i]) != 0)
            r.push_back({std::stoi(campos[i]), int(std::lround(std::stod(campos[i + 1]))),
                         int(std::lround(std::stod(campos[i + 2]))), campos[i + 4] == "1"});
    return r;
}

// The value after "key": in a flat piece of a JSON line.
std::string Valor(const std::string& json, const std::string& clave) {
    const size_t i = json.find("\"" + clave + "\":");
    if (i == std::string::npos) return "";
    size_t a = i + clave.size() + 3;
    if (json[a] == '"') return json.substr(a + 1, json.find('"', a + 1) - a - 1);
    return json.substr(a, json.find_first_of(",}]", a) - a);
}
double Numero(const std::string& json, const std::string& clave) {
    return std::stod(Valor(json, clave));
}

// The satellites of a sky report, in its order.
std::vector<Satelite> Satelites_Sky(const std::string& linea) {
    std::vector<Satelite> r;
    size_t i = linea.find("\"satellites\":[");
    while (i != std::string::npos && (i = linea.find('{', i)) != std::string::npos) {
        const size_t fin = linea.find('}', i);
        const std::string s = linea.substr(i, fin - i + 1);
        r.push_back({int(Numero(s, "PRN")), int(Numero(s, "el")), int(Numero(s, "az")), Valor(s, "used") == "true"});
        i = fin;
    }
    return r;
}

class GarminReceiverLog : public test_support::TempFolderTest {};

TEST_F(GarminReceiverLog, PvtAndSatellitesEqualTheIndependentDecoder) {
    std::string log = Fichero("garmin18x-bin.log");
    while (!log.empty() && log[0] == '#')
        log.erase(0, log.find('\n') + 1);
    ASSERT_GT(log.size(), 1000u);

    // What the independent decoder reported: {"class":"TPV",...} and {"class":"SKY",...} lines.
    std::vector<std::string> tpv, sky;
    std::stringstream chk(Fichero("garmin18x-bin.log.chk"));
    for (std::string linea; std::getline(chk, linea);) {
        if (linea.rfind("{\"class\":\"TPV\"", 0) == 0) tpv.push_back(linea);
        if (linea.rfind("{\"class\":\"SKY\"", 0) == 0) sky.push_back(linea);
    }
    ASSERT_EQ(tpv.size(), 29u);

    test_support::PseudoTerminal pty(dir);
    ASSERT_TRUE(pty.Ok());
    TPuertoCom enlace;
    ASSERT_TRUE(enlace.TRscombase::Abre(0, 9600, true));
    pty.Envia(log);
    TProtocoloGarmin garmin;
    size_t n_tpv = 0, n_sky = 0;
    for (;;) {
        TPaqueteRx p;
        TErrorPr error;
        if (!garmin.Recibe(&enlace, p, error, 300)) break;
        TDatosGPSActual d;
        if (p.id == kPidPVT) {
            ASSERT_LT(n_tpv, tpv.size());
            // The receiver's clock is that of the log's day: its dates come 1024 weeks early.
            Lee_PVT_Garmin(TRegistroGarmin(800, p.datos), d, 1576443000.0);
            const std::string& j = tpv[n_tpv];
            // Positions are kept to about 2 cm (the program's coordinate units).
            EXPECT_NEAR(d.posicion.Latitud(), Numero(j, "lat"), 3e-7) << n_tpv;
            EXPECT_NEAR(d.posicion.Longitud(), Numero(j, "lon"), 3e-7) << n_tpv;
            EXPECT_NEAR(d.posicion.altitude, Numero(j, "altMSL"), 1e-3) << n_tpv;
            EXPECT_NEAR(d.velocidad, Numero(j, "speed"), 1e-3) << n_tpv;
            EXPECT_NEAR(d.rumbo * kRad, Numero(j, "track"), 1e-2) << n_tpv;
            DString hora;
            d.hora.A_str_ISO8601(hora);
            EXPECT_EQ(std::string(hora.c_str()), Valor(j, "time").substr(0, 19) + "Z") << n_tpv;
            EXPECT_TRUE(d.fixValido);
            ++n_tpv;
        } else if (p.id == kPidSatelites) {
            Lee_PVT_Garmin(TRegistroGarmin(kTipoSatelitesGarmin, p.datos), d);
            // The decoder reports the sky only when it changed: the lists match in order.
            if (n_sky < sky.size()) {
                if (Satelites(d.frasesSatelites.c_str()) == Satelites_Sky(sky[n_sky])) ++n_sky;
            }
        }
    }
    EXPECT_EQ(n_tpv, tpv.size());
    EXPECT_EQ(n_sky, sky.size());
}

} // namespace
