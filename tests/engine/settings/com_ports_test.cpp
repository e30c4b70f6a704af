// Serial-port records: loading the list, reading damaged and older records, saving, describing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/serial_devices.h"
#include "settings/config.h"
#include "settings/serial_port_table.h"
#include "settings_home.h"

namespace {

using settings_test::Raw;
using test_support::Spit;

// Loads serial-port records from the [Com] section, changes them and compares the stored texts and
// the descriptions shown to the user. Each record is one comma-separated text under configN, with
// the number of places in total_puertos. Places may be empty: GetComPort creates a default record
// in an empty place, so tests that want to see the gap ask Existe first. Descriptions depend on
// the serial-port table, which must be refreshed after its folder or entries change.
class ComPorts : public settings_test::SettingsHome {
protected:
    std::unique_ptr<TConfig> Start(const std::string& com) {
        if (!com.empty()) Spit(Home("gps.ini"), "[Com]\r\n" + com);
        auto c = std::make_unique<TConfig>();
        c->Init();
        return c;
    }
    // The machine's serial-port table holds these entries and no device of theirs is present, so that a
    // port reads as the path the table keeps for it.
    void Dispositivos(const char* tabla) {
        orvan_platform::SetSerialDeviceFolder(folder.MakeFolder("dev").c_str());
        Config().Dispositivos_Puertos = tabla;
        TTablaPuertosSerie::Refresca();
    }
    void TearDown() override {
        orvan_platform::SetSerialDeviceFolder("");
        Config().Dispositivos_Puertos = "";
        settings_test::SettingsHome::TearDown();
    }
};

TEST_F(ComPorts, NoComSectionGivesOneNmeaRecordOnCom1) {
    Dispositivos("0=/dev/orvan-absent/ttyUSB0");
    auto c = Start("");
    EXPECT_EQ(c->ComPortCount(), 1);
    ASSERT_EQ(c->Puertos.Posiciones(), 1);
    TConfigPuerto* p = c->GetComPort(0);
    EXPECT_EQ(p->puerto, 0);
    EXPECT_STREQ(p->nombre_protocolo.c_str(), "NMEA");
    EXPECT_EQ(p->velocidad, -1);
    DString d;
    p->Description(d);
    EXPECT_STREQ(d.c_str(), "NMEA on /dev/orvan-absent/ttyUSB0");
    // The defaults written out: port 0, protocol index 0, speed -1, both auxiliary ports -2, datum
    // 0, name NMEA and flag 1.
    EXPECT_STREQ(p->Texto().c_str(), "1,0,0,-1,-2,-2,0,0.0,NMEA,1");
}

TEST_F(ComPorts, RecordTexts) {
    // After the leading 1 a record holds port, protocol index, speed, auxiliary input and output
    // port, datum, a number not checked here, protocol name, flag and, optionally, the auxiliary
    // speed. Eight pieces are enough to load; name and flag count only from ten pieces on.
    struct Case {
        const char* text;
        // Rows that do not load list the defaults, since a refused text must leave the record as
        // it was built.
        bool loads;
        int port, index, speed, aux_in, aux_out, datum;
        const char* protocol;
        bool flag;
        int aux_speed;
    } cases[] = {
        {"1,2,0,4800,-2,-2,0,0,NMEA,1", true, 2, 0, 4800, -2, -2, 0, "NMEA", true, -1},
        {"1,0,3,9600,1,2,7,0.5,Garmin,0,38400", true, 0, 0, 9600, 1, 2, 7, "Garmin", false, 38400},
        {"1,4,3,9600,-2,-2,0,0", true, 4, 3, 9600, -2, -2, 0, "NMEA", true, -1},         // an older record
        {"1,4,3,9600,-2,-2,0,0,x", true, 4, 3, 9600, -2, -2, 0, "NMEA", true, -1},       // nine pieces: no name taken
        {"1,1,2,4800,-2,-2,0,0,,1,19200", true, 1, 0, 4800, -2, -2, 0, "", true, 19200}, // empty name keeps places
        {"1,-101,0,-1,-2,-2,0,0,SiRF,1", true, -101, 0, -1, -2, -2, 0, "SiRF", true, -1},
        {"1,2,0,4800,-2", false, 0, 0, -1, -2, -2, 0, "NMEA", true, -1}, // too short: not loaded
        {"", false, 0, 0, -1, -2, -2, 0, "NMEA", true, -1},
        {"junk", false, 0, 0, -1, -2, -2, 0, "NMEA", true, -1},
    };
    for (const Case& k : cases) {
        TConfiguracion c("gps.ini", 0);
        c.WritePrivateProfileString2("Com", "config0", k.text);
        // A new record for each case, so no value from the row before can pass for a default.
        TConfigPuerto p(&c);
        EXPECT_EQ(p.Read(0), k.loads) << k.text;
        EXPECT_EQ(p.puerto, k.port) << k.text;
        EXPECT_EQ(p.indice_protocolo, k.index) << k.text;
        EXPECT_EQ(p.velocidad, k.speed) << k.text;
        EXPECT_EQ(p.puerto_aux_entrada, k.aux_in) << k.text;
        EXPECT_EQ(p.puerto_aux_salida, k.aux_out) << k.text;
        EXPECT_EQ(p.datum, k.datum) << k.text;
        EXPECT_STREQ(p.nombre_protocolo.c_str(), k.protocol) << k.text;
        EXPECT_EQ(p.flag, k.flag) << k.text;
        EXPECT_EQ(p.velocidad_aux_entrada, k.aux_speed) << k.text;
        if (k.loads) {
            EXPECT_EQ(p.puerto_actual, k.port) << k.text;
        }
    }
}

// A serial port reads as its device, as the user knows it; a number that names no device says so.
TEST_F(ComPorts, DescriptionsNameTheProtocolAndThePort) {
    // Entries are "number=path" joined by semicolons. Port 2 is left out on purpose and so reads
    // as "No device"; the negative numbers have fixed names that need no entry.
    Dispositivos("0=/dev/orvan-absent/ttyUSB0;11=/dev/orvan-absent/ttyACM3");
    struct Case {
        int port;
        const char* protocol;
        int index;
        const char* text;
    } cases[] = {
        {0, "NMEA", 0, "NMEA on /dev/orvan-absent/ttyUSB0"},
        {11, "Garmin", 0, "Garmin on /dev/orvan-absent/ttyACM3"},
        {-102, "NMEA", 0, "NMEA on USB"},
        {-101, "NMEA", 0, "NMEA on Internal GPS"},
        {-103, "NMEA", 0, "NMEA on Internet"},
        {2, "", 1, "Garmin on No device"}, // the name from the protocol list
    };
    for (const Case& k : cases) {
        TConfigPuerto p(nullptr);
        p.puerto = k.port;
        // A name in the record wins over the index; only the last row, with an empty name, falls
        // back to the list.
        p.nombre_protocolo = k.protocol;
        p.indice_protocolo = k.index;
        DString d;
        EXPECT_STREQ(p.Description(d).c_str(), k.text);
    }
    // A registered function comes before the built-in list: index 1 now gives "Registered" where
    // it gave "Garmin" above.
    SetNombresProtocolos([](int i) -> const char* { return i == 1 ? "Registered" : nullptr; });
    TConfigPuerto p(nullptr);
    p.nombre_protocolo = "";
    p.indice_protocolo = 1;
    DString d;
    EXPECT_STREQ(p.Description(d).c_str(), "Registered on /dev/orvan-absent/ttyUSB0");
    // The function is registered for the whole program, so it is taken out again before other
    // tests run.
    SetNombresProtocolos(nullptr);
}

TEST_F(ComPorts, MoreThanTwelvePortsAreCutToTwelve) {
    auto c = Start("total_puertos=40\r\nconfig0=1,2,0,4800,-2,-2,0,0,NMEA,1\r\n");
    EXPECT_EQ(c->ComPortCount(), 12);
    // The corrected count also replaces the 40 in the stored settings, not just the one in memory.
    EXPECT_EQ(Raw(*c, "Com", "total_puertos"), "12");
    EXPECT_EQ(c->GetComPort(0)->puerto, 2);
    EXPECT_EQ(c->GetComPort(0)->velocidad, 4800);
}

TEST_F(ComPorts, ShortRecordsLeaveTheirPlaceEmptyUntilAskedFor) {
    // The middle record has five pieces and is refused, but keeps its place, so the third does not
    // move up to position 1.
    auto c = Start("total_puertos=3\r\nconfig0=1,0,0,4800,-2,-2,0,0,NMEA,1\r\nconfig1=1,2,3,4,5\r\n"
                   "config2=1,5,0,9600,-2,-2,0,0,Garmin,1\r\n");
    EXPECT_TRUE(c->Puertos.Existe(0));
    EXPECT_FALSE(c->Puertos.Existe(1));
    EXPECT_TRUE(c->Puertos.Existe(2));
    // Saved before anyone asks for position 1, because GetComPort would fill the gap and the empty
    // text could not be seen.
    c->SaveComPorts();
    EXPECT_EQ(Raw(*c, "Com", "config1"), ""); // an empty place is stored empty
    EXPECT_EQ(c->GetComPort(1)->puerto, 0);   // made with the defaults when asked for
    c->SaveComPorts();
    EXPECT_EQ(Raw(*c, "Com", "config1"), "1,0,0,-1,-2,-2,0,0.0,NMEA,1");
    EXPECT_EQ(Raw(*c, "Com", "config2"), "1,5,0,9600,-2,-2,0,0.0,Garmin,1");
}

TEST_F(ComPorts, AskingForAFarPositionMakesOnlyThatRecord) {
    auto c = Start("");
    TConfigPuerto* p = c->GetComPort(5);
    ASSERT_NE(p, nullptr);
    // Position 5 needs six places, 0 to 5. The four between are checked with Existe, since
    // GetComPort would create them.
    EXPECT_EQ(c->Puertos.Posiciones(), 6);
    for (int n = 1; n <= 4; ++n)
        EXPECT_FALSE(c->Puertos.Existe(n)) << n;
    p->puerto = 3;
    c->SaveComPorts();
    EXPECT_EQ(c->ComPortCount(), 6);
    for (const char* key : {"config1", "config2", "config3", "config4"})
        EXPECT_EQ(Raw(*c, "Com", key), "<missing>") << key; // empty places write nothing new
    EXPECT_EQ(Raw(*c, "Com", "config5"), "1,3,0,-1,-2,-2,0,0.0,NMEA,1");
}

TEST_F(ComPorts, SetTakesTheRecordAndSavesAll) {
    auto c = Start("");
    // SetComPort takes the record over and makes the configuration its owner, so the test does not
    // delete it.
    auto* r = new TConfigPuerto(nullptr);
    r->puerto = 7;
    r->velocidad = 115200;
    r->velocidad_aux_entrada = 9600; // never written
    c->SetComPort(r, 1);
    EXPECT_EQ(c->GetComPort(1), r);
    EXPECT_EQ(r->propietario, c.get());
    // No SaveComPorts call is needed: setting a record stores the list at once.
    EXPECT_EQ(Raw(*c, "Com", "config1"), "1,7,0,115200,-2,-2,0,0.0,NMEA,1");
    EXPECT_EQ(c->ComPortCount(), 2);
    auto* s = new TConfigPuerto(nullptr);
    s->puerto = 8;
    // The first record is gone after this, so its pointer must not be used any more.
    c->SetComPort(s, 1); // replaces (and deletes) the record there
    EXPECT_EQ(Raw(*c, "Com", "config1"), "1,8,0,-1,-2,-2,0,0.0,NMEA,1");
    // Reads the list back from the stored texts, which shows that the replacement was saved and
    // not only held in memory.
    c->LoadComPorts();
    EXPECT_EQ(c->GetComPort(1)->puerto, 8);
}

} // namespace
