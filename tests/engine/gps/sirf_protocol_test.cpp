// The SiRF binary protocol: real receivers' logs replayed through a pseudo-terminal against the fixes an
// independent decoder reports for them, the frame reader's limits and errors, the decoding of the
// navigation and tracker messages, and the dating of GPS weeks and leap seconds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "gps/gps_state.h"
#include "geodesy/datums.h"
#include "gps/protocols/sirf_protocol.h"
#include "settings/com_ports.h"
#include "test_support/receiver_link.h"

namespace {

using test_support::Texto;

constexpr double kMetrosGrado = 111320.0;
constexpr double kToleranciaMetros = 2.0;
constexpr double kInicioGPS = 315964800.0;
constexpr double kSemana = 604800.0;

// A frame around the payload; a wrong checksum when asked.
std::string Trama(const std::string& payload, bool checksum_bueno = true) {
    uint32_t suma = 0;
    for (const char c : payload)
        suma += uint8_t(c);
    suma &= 0x7FFF;
    if (!checksum_bueno) suma ^= 1;
    std::string t = "\xA0\xA2";
    t += char(payload.size() >> 8);
    t += char(payload.size() & 0xFF);
    t += payload;
    t += char(suma >> 8);
    t += char(suma & 0xFF);
    t += "\xB0\xB3";
    return t;
}

void Pon32(std::string& p, size_t o, int32_t v) {
    for (int i = 0; i < 4; ++i)
        p[o + size_t(i)] = char(uint32_t(v) >> (24 - 8 * i));
}

// A navigation message at the point (metres ECEF), with the mode and HDOP bytes, week and time of week.
std::string Navegacion(int32_t x, int32_t y, int32_t z, uint8_t modo, uint8_t hdop, int semana, uint32_t tow) {
    std::string p(41, '\0');
    p[0] = 2;
    Pon32(p, 1, x);
    Pon32(p, 5, y);
    Pon32(p, 9, z);
    p[19] = char(modo);
    p[20] = char(hdop);
    p[22] = char(semana >> 8);
    p[23] = char(semana & 0xFF);
    Pon32(p, 24, int32_t(tow));
    return p;
}

// A number of a JSON object line; false when the key is missing.
bool Valor(const std::string& linea, const char* clave, double& v) {
    const std::string k = std::string("\"") + clave + "\":";
    const size_t i = linea.find(k);
    if (i == std::string::npos) return false;
    v = std::strtod(linea.c_str() + i + k.size(), nullptr);
    return true;
}

std::string Cadena(const std::string& linea, const char* clave) {
    const std::string k = std::string("\"") + clave + "\":\"";
    const size_t i = linea.find(k);
    if (i == std::string::npos) return "";
    return linea.substr(i + k.size(), linea.find('"', i + k.size()) - i - k.size());
}

// The bytes of a log after its opening "#" comment lines.
std::string Tramas(const std::string& log) {
    std::string b = test_support::Slurp(log);
    size_t i = 0;
    while (i < b.size() && b[i] == '#')
        i = b.find('\n', i) + 1;
    return b.substr(i);
}

// Navigation frames in the bytes, counted by walking the frames.
int Navegaciones(const std::string& b) {
    int n = 0;
    for (size_t i = b.find("\xA0\xA2"); i != std::string::npos && i + 4 < b.size(); i = b.find("\xA0\xA2", i + 1)) {
        const size_t largo = size_t(uint8_t(b[i + 2])) << 8 | uint8_t(b[i + 3]);
        if (i + 8 + largo > b.size() || b[i + 4 + largo + 2] != '\xB0') continue;
        if (b[i + 4] == 2 && largo >= 41) ++n;
        i += 7 + largo;
    }
    return n;
}

// "YYYY-MM-DDTHH:MM:SS.sssZ" as seconds since 1970, the fraction kept.
double Segundos(const std::string& iso) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    EXPECT_EQ(std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &s), 6) << iso;
    return TTempsUTC(y, mo, d, h, mi, 0).Segs1970() + s;
}

class SirfProtocol : public test_support::ReceptorEnPty {
protected:
    void SetUp() override {
        test_support::ReceptorEnPty::SetUp();
        Carga_Tabla_Datums();
        AbreEnlace(4800);
    }
    void TearDown() override {
        if (relojCambiado_) {
            // Back to the host's clock.
            TTempsUTC host;
            host.SetSegs1970(double(std::time(nullptr)));
            host.Set_Hora_PC();
        }
        test_support::ReceptorEnPty::TearDown();
    }
    void Reloj(int anyo, int mes, int dia) {
        relojCambiado_ = true;
        ASSERT_TRUE(TTempsUTC(anyo, mes, dia, 12, 0, 0).Set_Hora_PC());
    }
    bool Lee(TPaqueteSirf& p, TErrorPr& e) { return sirf.Lee_Paquete_Sirf(&enlace, p, e); }

    TProtocolo_Sirf sirf;
    bool relojCambiado_ = false;
};

struct LogSirf {
    const char* nombre;
    int anyo, mes, dia; // the clock while it is read: the log's own days
    double adelanto;    // our UTC minus the peer's time, seconds
};

class SirfLogs : public SirfProtocol, public ::testing::WithParamInterface<LogSirf> {};

TEST_P(SirfLogs, EveryNavigationFixAgreesWithThePeer) {
    const LogSirf& caso = GetParam();
    const std::string ruta = std::string(ORVAN_TEST_DATA) + "/receivers/sirf/" + caso.nombre;
    Reloj(caso.anyo, caso.mes, caso.dia);

    // The peer's reports by time, and the HDOP of its GGA sentences by time of day.
    std::map<long, std::vector<std::string>> tpv;
    std::map<std::string, double> hdop_gga;
    std::ifstream chk(ruta + ".chk");
    ASSERT_TRUE(chk.good());
    for (std::string l; std::getline(chk, l);) {
        if (l.rfind("$GPGGA,", 0) == 0) {
            std::vector<std::string> c;
            for (size_t i = 0, j; (j = l.find(',', i)) != std::string::npos || i <= l.size(); i = j + 1) {
                c.push_back(l.substr(i, j == std::string::npos ? std::string::npos : j - i));
                if (j == std::string::npos) break;
            }
            if (c.size() > 8 && !c[8].empty()) hdop_gga[c[1].substr(0, 6)] = std::stod(c[8]);
        }
        if (l.find("\"class\":\"TPV\"") == std::string::npos) continue;
        // Several messages report one time: the navigation message's fix carries its ECEF values, its
        // report without a solution has mode 1.
        const std::string t = Cadena(l, "time");
        if (!t.empty()) tpv[std::lround(Segundos(t) * 100)].push_back(l);
    }

    const std::string bytes = Tramas(ruta);
    const int total = Navegaciones(bytes);
    ASSERT_GT(total, 0);
    pty.Envia(bytes);
    TListaDatosGPS lista;
    int comparados = 0, con_fix = 0;
    for (int n = 0; n < total; ++n) {
        TErrorPr error;
        ASSERT_EQ(sirf.Pregunta_Datos_Actual(lista, &enlace, 0, error, nullptr), 1) << n << " " << Texto(error.mensaje);
        const TDatosGPSActual& d = *lista.Actual();
        const double hora = d.hora.Segs1970() - caso.adelanto;
        const auto it = tpv.find(std::lround(hora * 100));
        if (it == tpv.end()) continue;
        ++comparados;
        // Our fix must be within reach of one of the peer's fixes of that time; no fix, one of its reports
        // without a solution.
        double cerca = 1e30;
        bool sin_fix_peer = false;
        for (const std::string& l : it->second) {
            double modo = 0, lat = 0, lon = 0;
            if (!Valor(l, "mode", modo)) continue;
            if (modo < 2) sin_fix_peer = true;
            if (modo < 2 || !Valor(l, "lat", lat) || !Valor(l, "lon", lon)) continue;
            double nlon = 0, nlat = 0;
            d.posicion.A_Doubles(nlon, nlat);
            const double dn = (nlat - lat) * kMetrosGrado;
            const double de = (nlon - lon) * kMetrosGrado * std::cos(lat * M_PI / 180.0);
            cerca = std::min(cerca, std::hypot(dn, de));
        }
        if (!d.fixValido) {
            EXPECT_TRUE(sin_fix_peer) << it->second.front();
            continue;
        }
        ++con_fix;
        EXPECT_LT(cerca, kToleranciaMetros) << it->second.front();
        TTempsUTC gga;
        gga.SetSegs1970(hora);
        char clave[8];
        std::snprintf(clave, sizeof clave, "%02d%02d%02d", gga.hora, gga.minuto, int(gga.segundos));
        const auto h = hdop_gga.find(clave);
        if (h != hdop_gga.end() && d.hdop >= 0) {
            EXPECT_NEAR(d.hdop, h->second, 0.01) << clave;
        }
    }
    EXPECT_GT(comparados, total / 2);
    if (std::string(caso.nombre) != "bu303-nofix.log") {
        EXPECT_GT(con_fix, 0);
    }
    EXPECT_EQ(sirf.TramasDescartadas(), 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, SirfLogs,
                         ::testing::Values(LogSirf{"sirfstarv.log", 2026, 12, 15, 0.0},
                                           LogSirf{"bu303-moving.log", 2005, 6, 10, 5.0},
                                           LogSirf{"bu303-nofix.log", 2005, 6, 10, 5.0}),
                         [](const auto& i) {
                             std::string n = i.param.nombre;
                             n = n.substr(0, n.find('.'));
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

TEST_F(SirfProtocol, PayloadOf500IsReadAnd501Refused) {
    pty.Envia(Trama(std::string(500, '\x07')));
    TPaqueteSirf p;
    TErrorPr e;
    ASSERT_TRUE(Lee(p, e)) << Texto(e.mensaje);
    EXPECT_EQ(p.longitud, 500);
    EXPECT_EQ(p.datos.size(), 500u);
    pty.Envia(Trama(std::string(501, '\x07')));
    EXPECT_FALSE(Lee(p, e));
    EXPECT_EQ(Texto(e.mensaje), kErrorSirfTamanyo);
}

TEST_F(SirfProtocol, FiveHundredBytesWithoutStartAreAnotherProtocol) {
    pty.Envia(std::string(500, 'U'));
    TPaqueteSirf p;
    TErrorPr e;
    e.reintento = 1;
    EXPECT_FALSE(Lee(p, e));
    EXPECT_EQ(Texto(e.mensaje), kErrorSirfNoSirf);
    EXPECT_EQ(e.reintento, 0);
}

TEST_F(SirfProtocol, DamagedFramesGiveTheirErrorsAndTheNextFrameStillReads) {
    struct Caso {
        std::string bytes;
        const char* error;
    } casos[] = {
        {std::string("\xA0\xA2\x00\x03\x02\x01", 6), kErrorSirfDatos},              // payload cut short
        {std::string("\xA0\xA2\x00\x01\x02\x00\x02\xB0", 8), kErrorSirfFinal1},     // end cut short
        {std::string("\xA0\xA2\x00\x01\x02\x00\x02\xB3\xB0", 9), kErrorSirfFinal2}, // end bytes swapped
        {Trama(std::string(3, '\x02'), false), kErrorSirfChecksum},                 // damaged on the line
        {std::string("\xA0\xA2\xFF\xFF", 4), kErrorSirfTamanyo},                    // lying length
    };
    for (const Caso& c : casos) {
        enlace.Purge(false);
        pty.Envia(c.bytes);
        TPaqueteSirf p;
        TErrorPr e;
        EXPECT_FALSE(Lee(p, e)) << c.error;
        EXPECT_EQ(Texto(e.mensaje), c.error);
    }
    EXPECT_EQ(sirf.TramasDescartadas(), 1);
    enlace.Purge(false);
    pty.Envia(std::string("\xA0\xA0", 2) + Trama("\x04" + std::string(3, 'x')));
    TPaqueteSirf p;
    TErrorPr e;
    ASSERT_TRUE(Lee(p, e)) << Texto(e.mensaje);
    EXPECT_EQ(p.datos, "\x04xxx");
}

TEST_F(SirfProtocol, FiftyFramesWithoutNavigationEndTheRead) {
    std::string bytes;
    for (int i = 0; i < 50; ++i)
        bytes += Trama(std::string(5, '\x09'));
    bytes += Trama(Navegacion(4360953, 579351, 4604558, 4, 12, 302, 0));
    pty.Envia(bytes);
    TListaDatosGPS lista;
    TErrorPr e;
    EXPECT_EQ(sirf.Pregunta_Datos_Actual(lista, &enlace, 0, e, nullptr), 0);
    EXPECT_EQ(Texto(e.mensaje), kErrorSirfSinPosicion);
    // The navigation frame that follows is the next read's fix.
    EXPECT_EQ(sirf.Pregunta_Datos_Actual(lista, &enlace, 0, e, nullptr), 1);
    EXPECT_TRUE(lista.Actual()->fixValido);
}

// The velocity of a navigation message becomes speed and course over ground; the earth-centred point's
// height above the ellipsoid becomes a height above the geoid, unless the port asks for the ellipsoid.
TEST(SirfDecoding, SpeedCourseAndHeightAboveTheGeoid) {
    Carga_Tabla_Datums();
    // On the equator at longitude 0, 100 m above the ellipsoid: Y points east and Z north there.
    struct Caso {
        int16_t vx, vy, vz;            // eighths of a metre per second
        float velocidad, rumbo_grados; // rumbo < 0: none
    } casos[] = {{0, 24, 32, 5.0f, 36.8699f},
                 {0, 0, -8, 1.0f, 180.0f},
                 {0, -16, 0, 2.0f, 270.0f},
                 {40, 0, 0, 0.0f, -1.0f}, // straight up: no motion over ground, no course
                 {0, 0, 0, 0.0f, -1.0f}};
    for (const Caso& c : casos) {
        TListaDatosGPS lista;
        TPaqueteSirf p;
        p.datos = Navegacion(6378237, 0, 0, 4, 10, 302, 0);
        for (const auto& [o, v] : {std::pair{13, c.vx}, std::pair{15, c.vy}, std::pair{17, c.vz}}) {
            p.datos[size_t(o)] = char(uint16_t(v) >> 8);
            p.datos[size_t(o + 1)] = char(uint16_t(v) & 0xFF);
        }
        ASSERT_TRUE(TProtocolo_Sirf::Lee_Navegacion_Sirf(p, lista));
        const TDatosGPSActual& d = *lista.Actual();
        EXPECT_NEAR(d.velocidad, c.velocidad, 1e-4) << c.vx << " " << c.vy << " " << c.vz;
        if (c.rumbo_grados < 0) {
            EXPECT_LT(d.rumbo, 0.0f);
        } else {
            EXPECT_NEAR(d.rumbo * 180.0 / M_PI, c.rumbo_grados, 1e-3);
        }
        // 100 m above the ellipsoid is 100 m less the geoid's height above it (17 m there).
        EXPECT_NEAR(d.posicion.altitude, 100.0 - GeoidSeparation(d.posicion), 0.01);
        EXPECT_GT(std::fabs(GeoidSeparation(d.posicion)), 10.0);
    }
    TConfigPuerto elipsoide(nullptr);
    elipsoide.flag = false;
    TListaDatosGPS lista;
    TPaqueteSirf p;
    p.datos = Navegacion(6378237, 0, 0, 4, 10, 302, 0);
    ASSERT_TRUE(TProtocolo_Sirf::Lee_Navegacion_Sirf(p, lista, &elipsoide));
    EXPECT_NEAR(lista.Actual()->posicion.altitude, 100.0, 0.01);
}

// The frame that proves the connection is the receiver's first data: the first read of data takes it.
TEST_F(SirfProtocol, TheFirstFrameAfterConnectingIsNotLost) {
    pty.Envia(Trama(Navegacion(4360953, 579351, 4604558, 4, 12, 302, 100)) +
              Trama(Navegacion(4360953, 579351, 4604558, 4, 12, 302, 200)));
    TErrorPr e;
    ASSERT_TRUE(sirf.ConectaP(nullptr, &enlace, nullptr, TProtocolo::kOperacionTiempoReal, true, e));
    TListaDatosGPS lista;
    ASSERT_EQ(sirf.Pregunta_Datos_Actual(lista, &enlace, 0, e, nullptr), 1) << Texto(e.mensaje);
    const double primera = lista.Actual()->hora.Segs1970();
    ASSERT_EQ(sirf.Pregunta_Datos_Actual(lista, &enlace, 0, e, nullptr), 1) << Texto(e.mensaje);
    EXPECT_NEAR(lista.Actual()->hora.Segs1970() - primera, 1.0, 1e-3);
}

TEST(SirfDecoding, ModeAndHdopBytes) {
    Carga_Tabla_Datums();
    struct Caso {
        uint8_t modo, hdop;
        bool fix;
        float hdop_esperado;
    } casos[] = {{4, 10, true, 2.0f},    {0x80, 10, false, 2.0f},    {0, 12, false, 2.4f},
                 {1, 0xFB, true, -1.0f}, {0x40, 0xFA, false, -1.2f}, {0x13, 16, true, 3.2f}};
    for (const Caso& c : casos) {
        TListaDatosGPS lista;
        TPaqueteSirf p;
        p.datos = Navegacion(4360953, 579351, 4604558, c.modo, c.hdop, 302, 0);
        ASSERT_TRUE(TProtocolo_Sirf::Lee_Navegacion_Sirf(p, lista));
        EXPECT_EQ(lista.Actual()->fixValido, c.fix) << int(c.modo);
        EXPECT_FLOAT_EQ(lista.Actual()->hdop, c.hdop_esperado) << int(c.hdop);
    }
    // The earth's centre converts to nothing: no fix whatever the mode.
    TListaDatosGPS lista;
    TPaqueteSirf p;
    p.datos = Navegacion(0, 0, 0, 4, 10, 302, 0);
    ASSERT_TRUE(TProtocolo_Sirf::Lee_Navegacion_Sirf(p, lista));
    EXPECT_FALSE(lista.Actual()->fixValido);
    p.datos.resize(40);
    EXPECT_FALSE(TProtocolo_Sirf::Lee_Navegacion_Sirf(p, lista));
}

TEST(SirfDecoding, TrackerChannelsBecomeTheProgramsSatelliteList) {
    std::string p(185, '\0');
    p[0] = 4;
    p[7] = 12;
    for (int i = 0; i < 12; ++i) {
        const size_t o = 8 + size_t(i) * 15;
        p[o] = char(i + 1);
        p[o + 1] = char(60); // 90 degrees
        p[o + 2] = char(90); // 45 degrees
        p[o + 4] = char(i == 0 ? 0xBF : 0x3F);
    }
    TListaDatosGPS lista;
    lista.Actual()->frasesGSA = "$GPGSA,A,3";
    TPaqueteSirf paquete;
    paquete.datos = p;
    // Without a navigation message no tracked channel is a satellite of the fix.
    ASSERT_TRUE(TProtocolo_Sirf::Lee_Satelites_Sirf(paquete, lista));
    std::string t = Texto(lista.Actual()->frasesSatelites);
    EXPECT_EQ(t.rfind("$ZVKSIRFGSV,12,12,1,45.0,90.0,0.8,0,2,45.0,90.0,0.2,0,", 0), 0u) << t;
    EXPECT_TRUE(lista.Actual()->frasesGSA.IsEmpty());
    // The navigation message's satellites are the used ones, tracked fully or not.
    TUsadosSirf usados;
    usados.numeros[0] = 2;
    usados.numeros[5] = 12;
    ASSERT_TRUE(TProtocolo_Sirf::Lee_Satelites_Sirf(paquete, lista, &usados));
    t = Texto(lista.Actual()->frasesSatelites);
    EXPECT_EQ(t.rfind("$ZVKSIRFGSV,12,12,1,45.0,90.0,0.8,0,2,45.0,90.0,0.2,1,3,", 0), 0u) << t;
    EXPECT_NE(t.find(",12,45.0,90.0,0.2,1,"), std::string::npos) << t;
    paquete.datos.resize(184);
    EXPECT_FALSE(TProtocolo_Sirf::Lee_Satelites_Sirf(paquete, lista));
}

TEST(SirfTime, WeeksAreTheLatestNotAfterTheClockAndLeapSecondsAreTakenOff) {
    const double ahora2026 = TTempsUTC(2026, 12, 15, 0, 0, 0).Segs1970();
    struct Caso {
        int semana;
        double tow, ahora, esperado;
    } casos[] = {
        // sirfstarv.log: week 2 of the third cycle, 2019-04-24T02:17:14Z.
        {2, 267452.0, ahora2026, TTempsUTC(2019, 4, 24, 2, 17, 14).Segs1970()},
        // The same week read by a clock of that very day, and of the day before (one day of margin).
        {2, 267452.0, TTempsUTC(2019, 4, 24, 0, 0, 0).Segs1970(), TTempsUTC(2019, 4, 24, 2, 17, 14).Segs1970()},
        {2, 267452.0, TTempsUTC(2019, 4, 22, 0, 0, 0).Segs1970(), TTempsUTC(1999, 9, 8, 2, 17, 19).Segs1970()},
        // bu303 in 2005: 13 leap seconds then.
        {302, 398102.28, TTempsUTC(2005, 6, 10, 0, 0, 0).Segs1970(),
         TTempsUTC(2005, 6, 9, 14, 34, 49).Segs1970() + 0.28},
        // Week 500 of the first cycle, before any leap second but the first.
        {500, 0.0, TTempsUTC(1990, 1, 1, 0, 0, 0).Segs1970(), kInicioGPS + 500 * kSemana - 5},
        // A clock before 1980 still gives the first cycle.
        {10, 0.0, 0.0, kInicioGPS + 10 * kSemana},
    };
    for (const Caso& c : casos)
        EXPECT_NEAR(Sirf_Segundos_UTC(c.semana, c.tow, c.ahora), c.esperado, 1e-3) << c.semana << " " << c.ahora;
    EXPECT_EQ(Sirf_Segundos_Intercalares(TTempsUTC(2016, 12, 31, 23, 59, 59).Segs1970() + 17), 17);
    EXPECT_EQ(Sirf_Segundos_Intercalares(TTempsUTC(2017, 1, 1, 0, 0, 0).Segs1970() + 18), 18);
    EXPECT_EQ(Sirf_Segundos_Intercalares(kInicioGPS), 0);
}

TEST_F(SirfProtocol, AListOfRatesAndTheQueriesItAnswers) {
    VectorS<int> v;
    int defecto = 0;
    sirf.Lista_Velocidades(v, defecto);
    EXPECT_EQ(v.Count(), 6);
    EXPECT_EQ(defecto, 4800);
    EXPECT_TRUE(sirf.Capacidad(4));
    EXPECT_TRUE(sirf.Capacidad(18));
    EXPECT_FALSE(sirf.Capacidad(7));
    EXPECT_STREQ(sirf.GetNombreCorto().c_str(), "Sirf");
}

} // namespace
