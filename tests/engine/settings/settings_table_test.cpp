// The settings table against tests/data/settings/settings_table.tsv: every setting of "gps.ini" bound in
// its order with its class, default, per-profile flag and pinning, no other key, and the settings that
// live in memory only never reaching the file.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "settings/config.h"
#include "settings_home.h"
#include "test_support/fixture_table.h"

namespace {

using test_support::Slurp;

// One line of the table with its five columns still as text; def is turned into a number, date or
// flag in ExpectDefault, by the class of the setting it is compared with.
struct Row {
    std::string section, key, cls, def, notes;
    // Both sides are padded with spaces so that a token matches as a whole word: notes of "P
    // pinned" hold "P" and "pinned", while notes of "pinned" alone do not hold a shorter piece
    // such as "pin".
    bool Has(const std::string& token) const {
        return (" " + notes + " ").find(" " + token + " ") != std::string::npos;
    }
    std::string Name() const { return section + "/" + key; }
};

std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (const auto& line : test_support::ReadTable("settings/settings_table.tsv", '\t')) {
        if (line.text.empty() || line.text[0] == '#') continue;
        std::vector<std::string> f = line.fields;
        // A line with fewer than five columns gets empty strings for the rest, so that the
        // indexing below stays in range; a row without notes then answers false to Has for each
        // token asked.
        f.resize(5);
        rows.push_back({f[0], f[1], f[2], f[3], f[4]});
    }
    return rows;
}

// typeid on a reference to a polymorphic object gives its dynamic class, and demangling turns a
// name such as "10TintConfig" into the "TintConfig" that the table's class column holds. The
// mangled name is kept when demangling fails.
std::string ClassOf(const TvarConfig& v) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(v).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(v).name();
    // The demangler allocates its result with malloc, so it is freed here once copied into out;
    // freeing null after a failure does nothing.
    std::free(name);
    return out;
}

// Compares the setting's default (and its value before anything is read) with the table's text.
void ExpectDefault(TvarConfig& v, const Row& row) {
    const std::string& d = row.def;
    // The first cast that succeeds decides the comparison, so a class derived from one of these is
    // compared in the way of its base.
    if (auto* color = dynamic_cast<TcolorConfig*>(&v)) {
        EXPECT_EQ(static_cast<uint32_t>(color->Defecto()), static_cast<uint32_t>(std::strtoul(d.c_str(), nullptr, 16)))
            << row.Name();
    } else if (auto* entero = dynamic_cast<TintConfig*>(&v)) {
        EXPECT_EQ(entero->Defecto(), std::stoi(d)) << row.Name();
    } else if (auto* real = dynamic_cast<TfloatConfig*>(&v)) {
        // Exact equality holds because strtof rounds the text to a float as the compiler rounds a
        // float literal: "0.48" gives 0.48f.
        EXPECT_EQ(real->Defecto(), std::strtof(d.c_str(), nullptr)) << row.Name();
    } else if (auto* booleano = dynamic_cast<TboolConfig*>(&v)) {
        // Without this check a misspelt text would count as false in the next comparison and pass
        // for a setting that defaults to false.
        EXPECT_TRUE(d == "true" || d == "false") << row.Name();
        EXPECT_EQ(booleano->Defecto(), d == "true") << row.Name();
    } else if (auto* fecha = dynamic_cast<TTempsConfig*>(&v)) {
        TTemps t = fecha->As_TTemps();
        char texto[32];
        std::snprintf(texto, sizeof texto, "%04d-%02d-%02d %02d:%02d:%02d", t.anyo, t.mes, t.dia, t.hora, t.minuto,
                      static_cast<int>(t.segundos));
        EXPECT_EQ(texto, d) << row.Name();
    } else if (auto* lapso = dynamic_cast<TDifTempsConfig*>(&v)) {
        EXPECT_EQ(static_cast<TDifTemps>(*lapso).Segundos(), std::stod(d)) << row.Name();
    } else if (auto* texto = dynamic_cast<TstringConfig*>(&v)) {
        EXPECT_EQ(std::string(texto->Defecto()), d) << row.Name();
        EXPECT_EQ(std::string(texto->d_str().c_str()), d) << row.Name();
    } else {
        ADD_FAILURE() << row.Name() << " has an unknown class";
    }
}

void ExpectRow(TvarConfig& v, const Row& row, bool bound) {
    EXPECT_EQ(ClassOf(v), row.cls) << row.Name();
    // A setting outside the file has no section pointer, so the other branch must not build a
    // string from it.
    if (bound) {
        EXPECT_EQ(std::string(v.GetSeccion()), row.section) << row.Name();
        EXPECT_EQ(std::string(v.GetClau()), row.key) << row.Name();
    } else {
        EXPECT_EQ(v.GetSeccion(), nullptr) << row.Name() << " must not be bound";
        EXPECT_EQ(v.Propietario(), nullptr) << row.Name();
    }
    EXPECT_EQ(v.PorPerfil(), row.Has("P")) << row.Name();
    // Nothing is read at construction but the pinned settings.
    EXPECT_EQ(v.Leido(), row.Has("pinned")) << row.Name();
    // Comes last because asking a setting for its value is what starts its first read, and the
    // read mark has to be checked before that.
    ExpectDefault(v, row);
}

TEST(SettingsTable, TheTableHoldsTheWholeFile) {
    const std::vector<Row> rows = Rows();
    // Adding or removing a setting means changing its row and this count together.
    EXPECT_EQ(rows.size(), 667u);
    std::set<std::string> sections;
    for (const Row& r : rows)
        sections.insert(r.section);
    EXPECT_EQ(sections.size(), 27u);
}

TEST(SettingsTable, EveryRowIsBoundInOrderWithItsClassDefaultAndNotes) {
    // A table of its own, not the shared Config(), so that values assigned by other code do not
    // show as wrong defaults.
    auto c = std::make_unique<TConfig>();
    const std::vector<Row> rows = Rows();
    // The settings in memory only, and the recent lists, which are not typed settings.
    const std::vector<std::pair<std::string, TvarConfig*>> unbound = {
        {"Mapa/Draw_Map_File_Tiles", &c->Draw_Map_File_Tiles},
        {"Directorios/dir_icons_movingmap_3", &c->dir_icons_movingmap_3},
        {"Directorios/IconosBalizas_Tot_2", &c->IconosBalizas_Tot_2},
        {"Directorios/IconosBalizas_Combo_2", &c->IconosBalizas_Combo_2},
        {"Directorios/CouseTrackIcons_3", &c->CouseTrackIcons_3},
        {"GPRS/GPRS_Sending_Enabled", &c->GPRS_Sending_Enabled},
    };
    const std::vector<std::pair<std::string, TConfigRecent*>> recents = {
        {"Files/Recent_Cities", &c->Recent_Cities},
        {"Files/Recent", &c->RecentFiles.Recent},
        {"Files/Recent_Datums", &c->Recent_Datums},
    };
    const std::vector<TvarConfig*>& bound = c->Vinculados();
    const std::vector<TvarConfig*>& in_memory = c->memoria.Vinculados();
    // Position in bound of the next setting expected. It moves on once for each row that reaches
    // the end of the loop; rows handled by a continue leave it where it is, so one setting bound
    // out of order makes the rows after it fail too.
    size_t next = 0;
    for (const Row& row : rows) {
        if (row.Has("M")) {
            bool found = false;
            for (const auto& [name, v] : unbound)
                if (name == row.Name()) {
                    ExpectRow(*v, row, false);
                    found = true;
                }
            EXPECT_TRUE(found) << row.Name() << " has no member";
            continue;
        }
        if (row.cls == "TConfigRecent") {
            bool found = false;
            for (const auto& [name, list] : recents)
                if (name == row.Name()) {
                    EXPECT_STREQ(list->GetClave(), row.key.c_str());
                    EXPECT_EQ(std::string(list->Item(0).c_str()), row.def) << row.Name();
                    EXPECT_EQ(list->Numero(), TConfigRecent::kEntradas);
                    found = true;
                }
            EXPECT_TRUE(found) << row.Name() << " has no member";
            continue;
        }
        if (row.Has("memory")) {
            // Stops the test unless there is exactly one such setting, since the next line takes
            // the first.
            ASSERT_EQ(in_memory.size(), 1u);
            ExpectRow(*in_memory[0], row, true);
            continue;
        }
        ASSERT_LT(next, bound.size()) << row.Name() << " is not bound";
        ExpectRow(*bound[next++], row, true);
    }
    // The keys of the program's ciphers and the bounds of downloads and archives, settings of our own,
    // are all that follows.
    // clang-format off
    const std::vector<std::string> own = {"Seguridad/ClaveAjustes",
                                          "Seguridad/ClaveServicio",
                                          "Limites/Descarga_Max_Memoria_MB",
                                          "Limites/Descarga_Plazo_Memoria_s",
                                          "Limites/Descarga_Plazo_Fichero_s",
                                          "Limites/Descarga_Velocidad_Minima",
                                          "Limites/Descarga_Segundos_Lentos",
                                          "Limites/Zip_Max_Total_MB",
                                          "Limites/Zip_Max_Ratio",
                                          "Limites/Zip_Ratio_Desde_MB"};
    // clang-format on
    ASSERT_EQ(bound.size(), next + own.size());
    for (size_t i = 0; i < own.size(); ++i)
        EXPECT_EQ(std::string(bound[next + i]->GetSeccion()) + "/" + bound[next + i]->GetClau(), own[i]);

    // No key is bound twice.
    std::set<std::string> keys;
    for (TvarConfig* v : bound)
        EXPECT_TRUE(keys.insert(std::string(v->GetSeccion()) + "/" + v->GetClau()).second)
            << v->GetSeccion() << "/" << v->GetClau();
    EXPECT_EQ(c->Maximum_MegaRAM_Cache_Maps_v25.Minimo(), 0);
    EXPECT_EQ(c->Maximum_MegaRAM_Cache_Maps_v25.Maximo(), 1000);
}

class SettingsTableFile : public settings_test::SettingsHome {};

TEST_F(SettingsTableFile, SettingsInMemoryOnlyNeverReachTheFile) {
    {
        // The inner scope destroys the table before the file is read, so anything written at its
        // end is looked at too.
        auto c = std::make_unique<TConfig>();
        c->Init();
        c->Draw_Map_File_Tiles = true;
        c->dir_icons_movingmap_3 = "mine.zip";
        c->IconosBalizas_Tot_2 = "/some/folder";
        c->IconosBalizas_Combo_2 = "other.zip";
        c->CouseTrackIcons_3 = "icons.zip";
        c->GPRS_Sending_Enabled = true;
        c->Path_EXE = "/opt/program/";
        // A reset is tried as well as assignments, because resetting a bound setting writes its
        // default to the file.
        c->Draw_Map_File_Tiles.ResetValor();
        EXPECT_TRUE(c->SetValorStr("Directorios", "num_temp", "5")); // a stored one, for contrast
        ASSERT_TRUE(c->Flush());
        EXPECT_TRUE(static_cast<bool>(c->GPRS_Sending_Enabled));
        EXPECT_STREQ(c->Path_EXE.c_str(), "/opt/program/");
        EXPECT_FALSE(c->SetValorStr("General", "Path_EXE", "x")); // not a setting of the file
    }
    const std::string file = Slurp(Home("gps.ini"));
    // Shows that the file was written at all; an empty file would pass each of the absence checks
    // below.
    EXPECT_NE(file.find("num_temp=5"), std::string::npos);
    for (const char* key : {"Draw_Map_File_Tiles", "dir_icons_movingmap_3", "IconosBalizas_Tot_2",
                            "IconosBalizas_Combo_2", "CouseTrackIcons_3", "GPRS_Sending_Enabled", "Path_EXE"})
        EXPECT_EQ(file.find(key), std::string::npos) << key;
}

} // namespace
