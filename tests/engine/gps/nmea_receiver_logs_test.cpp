// Real receivers' NMEA logs decoded sentence by sentence, against the fixes an independent decoder reports
// for the same sentences (the ".chk" files beside the logs): every position it reports appears among ours,
// with the same time of day, date, speed, track (none where the sentence leaves it out) and altitude.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/geodesy/datum_table.h"
#include "geodesy/point.h"
#include "gps/gps_state.h"
#include "gps/protocols/nmea_toolkit.h"
#include "gps/protocols/protocol.h"
#include "settings/config.h"

namespace {

// Positions are compared in the words a point stores (2^31/360 units a degree, about 1.7e-7 degree, cut
// toward zero): the peer's degrees made into words the same way must give ours, give or take the one unit
// the peer's own rounding to 1e-9 degree may cross.
constexpr int kToleranciaUnidades = 1;
constexpr double kNudosAms = 1852.0 / 3600.0;
constexpr double kRadAGrados = 180.0 / 3.14159265358979323846;
// The peer moves dates of old logs forward by whole GPS week rollovers of 1024 weeks.
constexpr long kDiasRollover = 1024 * 7;

// A number of a JSON object line; false when the key is missing.
bool Valor(const std::string& linea, const char* clave, double& v) {
    const std::string k = std::string("\"") + clave + "\":";
    const size_t i = linea.find(k);
    if (i == std::string::npos) return false;
    v = std::strtod(linea.c_str() + i + k.size(), nullptr);
    return true;
}

// A fix the peer reported: its values and the sentence after which it came.
struct FixPeer {
    std::string frase;
    std::string linea;
    double lat = 0, lon = 0;
    bool declaraSinFix = false; // the sentence itself says it holds no fix
};

bool MismoSitio(const TPuntoCoord& nuestro, double lat, double lon) {
    TPuntoCoord suyo;
    suyo.De_Doubles(lon, lat);
    return std::abs(int64_t(suyo.lat) - nuestro.lat) <= kToleranciaUnidades &&
           std::abs(int64_t(suyo.lon) - nuestro.lon) <= kToleranciaUnidades;
}

// A fix of ours: the record after a position sentence that gave one.
struct FixNuestro {
    std::string frase;
    std::string tipo;
    TDatosGPSActual d;
};

long DiasCivil(int y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
}

std::vector<std::string> Logs() {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::directory_iterator(std::string(ORVAN_TEST_DATA) + "/receivers"))
        if (e.path().extension() == ".log") r.push_back(e.path().string());
    std::sort(r.begin(), r.end());
    return r;
}

class ReceiverLogs : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { Carga_Tabla_Datums(); }
};

TEST_P(ReceiverLogs, EveryPeerFixAppearsAmongOursWithItsTimeMotionAndAltitude) {
    std::ifstream chk(GetParam() + ".chk");
    ASSERT_TRUE(chk.good()) << GetParam();
    TDatosGPSActual d;
    NmeaParserState s;
    std::vector<FixNuestro> nuestros;
    std::vector<FixPeer> suyos;
    std::string frase, tipo_anterior, linea;
    bool ultima_con_fix = false;
    bool declara_sin_fix = false;
    int comparados = 0;
    while (std::getline(chk, linea)) {
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        if (!linea.empty() && linea[0] == '$') {
            frase = linea;
            TErrorPr error;
            ultima_con_fix = false;
            if (!NmeaCheckSentence(s, (linea + "\r\n").c_str(), error)) continue;
            int r = NmeaParseDispatch(s, d, nullptr, tipo_anterior.c_str());
            if (s.tipo == "GLL") r = Lee_GLL(s, d, nullptr); // the NMEA receiver takes GLL too
            const std::string tipo = s.tipo.c_str();
            tipo_anterior = tipo;
            declara_sin_fix = (tipo == "GGA" && std::strcmp(s.Palabra(6), "0") == 0) ||
                              (tipo == "RMC" && std::strcmp(s.Palabra(2), "A") != 0) ||
                              (tipo == "GLL" && s.Palabra(6)[0] != 'A');
            if (r != 0 && d.fixValido) {
                nuestros.push_back({frase, tipo, d});
                ultima_con_fix = true;
            }
            continue;
        }
        if (linea.find("\"class\":\"TPV\"") == std::string::npos) continue;
        double modo = 0;
        FixPeer p{frase, linea};
        p.declaraSinFix = declara_sin_fix;
        if (!Valor(linea, "mode", modo) || modo < 2 || !Valor(linea, "lat", p.lat) || !Valor(linea, "lon", p.lon))
            continue;
        suyos.push_back(p);
        // The fix the peer made from the sentence we decoded just now: compare the values it carries.
        if (!ultima_con_fix || nuestros.back().frase != frase) continue;
        const FixNuestro& n = nuestros.back();
        if (!MismoSitio(n.d.posicion, p.lat, p.lon)) continue; // a fix the peer kept from another sentence
        ++comparados;
        const size_t t = linea.find("\"time\":\"");
        if (t != std::string::npos && (n.tipo == "GGA" || n.tipo == "RMC")) {
            int Y, M, D, h, m;
            double sg;
            ASSERT_EQ(std::sscanf(linea.c_str() + t + 8, "%d-%d-%dT%d:%d:%lfZ", &Y, &M, &D, &h, &m, &sg), 6);
            EXPECT_EQ(n.d.hora.hora, h) << frase;
            EXPECT_EQ(n.d.hora.minuto, m) << frase;
            EXPECT_NEAR(n.d.hora.segundos, sg, 1.5e-3) << frase;
            if (n.tipo == "RMC" && n.d.fechaValida) {
                const long dias = DiasCivil(Y, M, D) - DiasCivil(n.d.hora.anyo, n.d.hora.mes, n.d.hora.dia);
                EXPECT_EQ(dias % kDiasRollover, 0) << frase << "\n" << linea;
            }
        }
        double v;
        if (n.tipo == "RMC" && Valor(linea, "speed", v)) {
            EXPECT_NEAR(n.d.velocidad, v, 1e-3) << frase;
        }
        if (n.tipo == "RMC" && Valor(linea, "track", v)) {
            EXPECT_NEAR(n.d.rumbo * kRadAGrados, v, 1e-3) << frase;
        } else if (n.tipo == "RMC" && std::strlen(s.Palabra(8)) == 0) {
            EXPECT_LT(n.d.rumbo, 0.0f) << "an unknown course is none, not north: " << frase;
        }
        // The altitude above the geoid as sent, with or without the geoid separation after it (an
        // altitude word of 0, a receiver's 2D fix, is no altitude to us).
        if (n.tipo == "GGA" && std::atof(s.Palabra(9)) != 0.0 && Valor(linea, "altMSL", v)) {
            EXPECT_NEAR(n.d.posicion.altitude, v, 1e-3) << frase;
        }
    }
    // Every distinct position of the peer is one of ours.
    for (const FixPeer& p : suyos) {
        bool esta = false;
        for (const FixNuestro& n : nuestros)
            if (MismoSitio(n.d.posicion, p.lat, p.lon)) {
                esta = true;
                break;
            }
        if (!esta && p.declaraSinFix)
            std::cout << "  only the peer's (the sentence declares no fix): " << p.frase << "\n";
        else
            EXPECT_TRUE(esta) << "position of the peer missing after " << p.frase << "\n" << p.linea;
    }
    // Ours that the peer lacks: listed, with why (the peer keeps no fix from them).
    for (const FixNuestro& n : nuestros) {
        bool esta = false;
        for (const FixPeer& p : suyos)
            if (MismoSitio(n.d.posicion, p.lat, p.lon)) {
                esta = true;
                break;
            }
        if (!esta) std::cout << "  only ours (the peer kept no fix from it): " << n.frase << "\n";
    }
    if (!suyos.empty()) {
        EXPECT_GT(comparados, 0) << "no fix of the peer was compared value by value";
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ReceiverLogs, ::testing::ValuesIn(Logs()), [](const auto& info) {
    std::string n = std::filesystem::path(info.param).stem().string();
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

} // namespace
