// Typed settings: lazy reading, parsing, writing only on change, per-profile defaults, the pinned
// datum and reading from many threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "settings/config.h"

namespace {
std::string Texto(const TConfiguracion& c, const char* seccion, const char* clave) {
    DString t;
    return c.GetPrivateProfileString2(t, seccion, clave) ? std::string(t.c_str()) : std::string("<missing>");
}
} // namespace

TEST(TypedSettings, ReadsTheFileOnFirstUseOnly) {
    TConfiguracion c("prueba.ini", 0);
    TintConfig v(true, "S", "K", &c, 7);
    c.WritePrivateProfileString2("S", "K", "0x1F");
    EXPECT_EQ(v.GetValor(), 31);
    c.WritePrivateProfileString2("S", "K", "12");
    EXPECT_EQ(static_cast<int>(v), 31); // read already
    v.ReInit();
    EXPECT_EQ(static_cast<int>(v), 12);
    c.WritePrivateProfileString2("S", "K", "-4");
    c.ReInitElems(false);
    EXPECT_EQ(static_cast<int>(v), -4);
}

TEST(TypedSettings, AssignmentWritesOnlyWhenTheValueChanges) {
    TConfiguracion c("prueba.ini", 0);
    TintConfig v(true, "S", "K", &c, 7);
    v = 7; // equal to the default: nothing written
    EXPECT_EQ(Texto(c, "S", "K"), "<missing>");
    v = 9;
    EXPECT_EQ(Texto(c, "S", "K"), "9");
    c.WritePrivateProfileString2("S", "K", "marca");
    v = 9;
    EXPECT_EQ(Texto(c, "S", "K"), "marca");
    DString t;
    v.GetValorStr(t);
    EXPECT_STREQ(t.c_str(), "9");
}

TEST(TypedSettings, FloatTextForms) {
    TConfiguracion c("prueba.ini", 0);
    TfloatConfig f(true, "Mapa", "R", &c, 0.48f);
    EXPECT_EQ(static_cast<float>(f), 0.48f);
    f = 0.2f;
    EXPECT_EQ(Texto(c, "Mapa", "R"), "0.2000000030");
    DString t;
    f.GetValorStr(t);
    EXPECT_STREQ(t.c_str(), "0.20000000");
}

TEST(TypedSettings, PerProfileSettingWithoutKeyTakesAndWritesItsDefault) {
    TConfiguracion c("prueba.ini", 0);
    TintConfig p(true, "Units", "U", &c, -1, true);
    TintConfig q(true, "Units", "Q", &c, 3, false);
    p.SetValorStr("4", false); // a value in memory that the missing key must reset
    q.SetValorStr("4", false);
    EXPECT_EQ(static_cast<int>(p), -1);
    EXPECT_EQ(static_cast<int>(q), 4);
    q.ResetValor();
    EXPECT_EQ(Texto(c, "Units", "U"), "-1");
    EXPECT_EQ(Texto(c, "Units", "Q"), "3");
}

TEST(TypedSettings, MemoryOnlyFilesKeepValuesInMemory) {
    TConfiguracion c("", 1);
    TintConfig v(true, "S", "K", &c, 1);
    v = 5;
    EXPECT_EQ(static_cast<int>(v), 5);
    EXPECT_EQ(Texto(c, "S", "K"), "<missing>");
    TintConfig suelto(8);
    suelto = 9;
    EXPECT_EQ(static_cast<int>(suelto), 9);
}

TEST(TypedSettings, BindingFollowsTheSettingsLifetime) {
    TConfiguracion c("prueba.ini", 0);
    {
        TintConfig a(true, "S", "A", &c, 1);
        TintConfig b(false, "S", "B", &c, 1);
        EXPECT_EQ(c.Vinculados().size(), 1u);
    }
    EXPECT_TRUE(c.Vinculados().empty());
}

TEST(Config, DefaultsOfTheCoordinateSettingsAndThePinnedDatum) {
    TConfig& c = Config();
    EXPECT_EQ(static_cast<int>(c.Sistema), 1);
    EXPECT_EQ(static_cast<int>(c.Default_UTM_Zone), 30);
    EXPECT_EQ(static_cast<int>(c.Modo_Grados_Min_Seg), 2);
    EXPECT_EQ(static_cast<float>(c.Resolucion_Pant_mmPIX), 0.48f);
    c.WritePrivateProfileString2("Coordenadas", "Datum", "5");
    EXPECT_EQ(static_cast<int>(c.Datum), 0); // pinned at construction: the file is not consulted
    EXPECT_EQ(c.codepage_textos, 65001);
}

TEST(Config, SettingsCanBeReadAndAssignedFromManyThreads) {
    TConfiguracion c("hilos.ini", 0);
    TintConfig v(true, "S", "K", &c, 0);
    TfloatConfig f(true, "S", "F", &c, 1.0f);
    std::atomic<bool> fuera_de_rango{false};
    std::vector<std::thread> hilos;
    for (int i = 0; i < 6; ++i) {
        hilos.emplace_back([&, i] {
            for (int k = 0; k < 5000; ++k) {
                if (i == 0) {
                    v = k % 2;
                    f = (k % 2) ? 2.0f : 1.0f;
                } else {
                    int x = v;
                    float y = f;
                    if (x < 0 || x > 1 || (y != 1.0f && y != 2.0f)) fuera_de_rango = true;
                }
                if (k % 1000 == 0) c.ReInitElems(false);
            }
        });
    }
    for (auto& h : hilos)
        h.join();
    EXPECT_FALSE(fuera_de_rango);
}

// A setting read for the first time on several threads at once: none of them may get the default while
// another is still storing the file's text (the read mark went up before the value, so a thread that saw
// it took the default: the program's start-up steps were once read as the default list that way).
TEST(Config, ASettingReadFirstOnManyThreadsAtOnceNeverGivesTheDefault) {
    TConfiguracion c("primera.ini", 0);
    TstringConfig pasos(true, "Windows", "Pasos", &c, "the default steps");
    TintConfig numero(true, "Windows", "Numero", &c, 7);
    c.WritePrivateProfileString2("Windows", "Pasos", "");
    c.WritePrivateProfileString2("Windows", "Numero", "3");
    constexpr int kHilos = 4;
    std::atomic<int> por_salir{0};
    std::atomic<int> defectos{0};
    for (int ronda = 0; ronda < 300 && defectos == 0; ++ronda) {
        pasos.ReInit();
        numero.ReInit();
        por_salir = kHilos;
        std::vector<std::thread> hilos;
        for (int i = 0; i < kHilos; ++i)
            hilos.emplace_back([&] {
                // All leave together, so that the first reads meet.
                --por_salir;
                while (por_salir.load() > 0) {
                }
                if (!pasos.d_str().IsEmpty() || numero.GetValor() != 3) ++defectos;
            });
        for (auto& h : hilos)
            h.join();
    }
    EXPECT_EQ(defectos, 0);
}
