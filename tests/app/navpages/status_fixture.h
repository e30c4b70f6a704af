// The status family's pages in the program's own skin over the map pages' application: the root page is the
// main page, the device's volume, mute and brightness are the test's, and field values (number, text,
// object) are set through the application. NMEA satellite sentences are made from a list of satellites.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/navpages/navpages_registration.h"
#include "settings/config.h"
#include "tests/app/elements/device_fixture.h"
#include "tests/app/elements/widget_fixture.h"
#include "tests/app/navpages/map_fixture.h"

namespace statustest {

struct Satelite {
    int prn;
    int elevation, azimuth;
    int snr; // negative: left empty
    bool used;
};

// GSV sentences of four satellites each, then a GSA with the used ones and the HDOP, then a GGA so that
// the set always holds at least three sentences.
inline std::string Frases(const std::vector<Satelite>& sats, double hdop = 1.0) {
    std::string t;
    const int total = int(sats.size());
    const int frases = total == 0 ? 1 : (total + 3) / 4;
    char buf[96];
    for (int f = 0; f < frases; ++f) {
        std::snprintf(buf, sizeof buf, "$GPGSV,%d,%d,%02d", frases, f + 1, total);
        t += buf;
        for (int i = f * 4; i < total && i < f * 4 + 4; ++i) {
            const Satelite& s = sats[size_t(i)];
            if (s.snr < 0)
                std::snprintf(buf, sizeof buf, ",%02d,%02d,%03d,", s.prn, s.elevation, s.azimuth);
            else
                std::snprintf(buf, sizeof buf, ",%02d,%02d,%03d,%02d", s.prn, s.elevation, s.azimuth, s.snr);
            t += buf;
        }
        t += "*00\r\n";
    }
    t += "$GPGSA,A,3";
    int usados = 0;
    for (const Satelite& s : sats)
        if (s.used && usados < 12) {
            t += "," + std::to_string(s.prn);
            ++usados;
        }
    for (; usados < 12; ++usados)
        t += ",";
    std::snprintf(buf, sizeof buf, ",2.0,%.1f,1.5*00\r\n", hdop);
    t += buf;
    t += "$GPGGA,120000,4344.0,N,00725.0,E,1,08,1.0,50,M,0,M,,*00\r\n";
    return t;
}

class StatusPages : public maptest::MapPages, protected devicetest::DeviceState {
protected:
    void SetUp() override {
        MapPages::SetUp();
        RegisterNavPages();
        TConfig& c = Config();
        c.BatteryType = 0;
        c.UIBrightness = 0;
        c.UIPageStatusHideTrackLogButtons = false;
        c.GravarTrack_MovingMap = 0;
        c.Modo_Intervalo_Grabacion = 1;
        c.UIPageSatellitesUseSN = false;
        c.UIPageMenuHideExitButton = false;
        c.IsANTPlus = false;
        InstallDeviceHooks(*engine);
        EXPECT_TRUE(
            engine->fontManager.RegisterFontFile(widgettest::kDejaVu, "/usr/share/fonts/truetype/dejavu", "arial"));
        Start();
    }
    // Shows the page above the top page (it is loaded and receives "load").
    template <class P> P* Show(P* page) {
        engine->ShowPage(page, nullptr, false);
        return page;
    }
    void Field(int field, double number, const char* text = nullptr) {
        maptest::App().fields[field] = number;
        if (text) maptest::App().fieldTexts[field] = text;
    }
    int Command(TPDAUIEngineElementPage* page, const char* name, TPDAUIEngineElement* sender = nullptr) {
        TPDAUIEngineCommand c(sender, name);
        page->OnCommand(c);
        return c.handled;
    }
};

inline const char* Label(const TPDAUIEngineElement* e) {
    return e ? e->label.c_str() : "(none)";
}

} // namespace statustest
