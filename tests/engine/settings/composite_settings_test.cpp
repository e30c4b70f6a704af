// Composite settings: folder lists, word lists, coordinates, sort groups, the recent-file list, and the
// table's map background and service hosts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "geodesy/point.h"
#include "settings/config.h"
#include "settings_home.h"

namespace {

using settings_test::CapturedWarnings;
using settings_test::Raw;

// Checks settings that hold more than one plain value by assigning or storing them and comparing
// the parsed view with the text kept under their section and key, which Raw reads back. The
// smaller tests bind one setting object to a bare TConfiguracion, which has to be built first
// because the setting takes it in its constructor. The others use a whole TConfig, where one
// setting affects another: the temporary folder filters recent files, night vision overrides the
// map colour, and two codes together switch the hosts.
class CompositeSettings : public settings_test::SettingsHome {};

TEST_F(CompositeSettings, FolderListsDropEmptyEntriesAndTrimBlanks) {
    // Text is split at ';', blanks around a piece are trimmed and empty pieces dropped: " \A ;;\B"
    // gives " \A ", "" and "\B", so two folders remain. Quotes shield a ';' and stay part of the
    // name, so "C;D" counts as one folder.
    struct Case {
        const char* text;
        std::vector<std::string> folders;
        const char* stored;
    } cases[] = {
        {" \\A ;;\\B", {"\\A", "\\B"}, "\\A;\\B"},
        {";\\A;", {"\\A"}, "\\A"},
        {" ; \t;", {}, ""},
        {"\"C;D\";E", {"\"C;D\"", "E"}, "\"C;D\";E"},
    };
    for (const Case& k : cases) {
        TConfiguracion c("gps.ini", 0);
        TFolderListConfig lista(c, "Maps2", "");
        // Written through the table after the list was bound to it, so Parse has to pick up the
        // new text by itself.
        c.WritePrivateProfileString2("Directorios", "Maps2", k.text);
        lista.Parse(false);
        // Fatal on a mismatch, because the loop below indexes the list by the expected size.
        ASSERT_EQ(lista.Numero(), static_cast<int>(k.folders.size())) << k.text;
        for (size_t i = 0; i < k.folders.size(); ++i)
            EXPECT_EQ(std::string(lista.Carpeta(static_cast<int>(i)).c_str()), k.folders[i]) << k.text;
        // Adding an empty name must leave no trace in what Store writes, even when the list itself
        // is empty.
        lista.Anyade(DString(""));
        lista.Store();
        EXPECT_EQ(Raw(c, "Directorios", "Maps2"), k.stored) << k.text;
    }
}

TEST_F(CompositeSettings, AFilledFolderListIsParsedAgainOnlyWhenForced) {
    TConfiguracion c("gps.ini", 0);
    TFolderListConfig lista(c, "Data", ".");
    lista.Parse(false);
    EXPECT_EQ(lista.Carpeta(0), ".");
    // This changes the text but not the parsed entries. Parse(false) therefore still leaves the
    // single ".", and only Parse(true) rebuilds the list as "/x" and "/y".
    lista.texto = "/x;/y";
    lista.Parse(false);
    EXPECT_EQ(lista.Numero(), 1);
    lista.Parse(true);
    EXPECT_EQ(lista.Numero(), 2);
    EXPECT_EQ(lista.Carpeta(1), "/y");
}

TEST_F(CompositeSettings, WordLists) {
    TConfiguracion c("gps.ini", 0);
    TVecStringConfig tipos(true, "TiempoReal", "DistToNext_Poi_Types", &c, "");
    tipos.Parse();
    EXPECT_EQ(tipos.Numero(), 0);
    tipos = "fuel,,parking,";
    tipos.Parse();
    // Of the four pieces in "fuel,,parking,", the two empty ones are dropped, which moves
    // "parking" to index 1. Index 2 is then one past the end and yields an empty text.
    ASSERT_EQ(tipos.Numero(), 2);
    EXPECT_EQ(tipos.Palabra(1), "parking");
    EXPECT_EQ(tipos.Palabra(2), "");
}

TEST_F(CompositeSettings, CoordinateTexts) {
    auto c = std::make_unique<TConfig>();
    TPuntoCoord p;
    c->LastGPSPosition.AsTPuntoCoord(p);
    EXPECT_NEAR(p.Latitud(), 41.579224, 1e-6);
    EXPECT_NEAR(p.Longitud(), 2.538300, 1e-6);
    EXPECT_EQ(p.altitude, -9999.0f);
    TPuntoCoord q;
    // Longitude comes first, then latitude.
    q.De_Doubles(-3.70379, 40.41678);
    q.altitude = 650.0f;
    c->LastGPSPosition.SetPoint(q);
    const std::string texto = Raw(*c, "TiempoReal", "LastGPSPosition");
    // The sign is stored as a hemisphere letter: latitude 40.41678 gives N, and longitude -3.70379
    // gives a text ending in W.
    EXPECT_NE(texto.find("N,"), std::string::npos) << texto;
    EXPECT_EQ(texto.back(), 'W') << texto;
    TPuntoCoord r;
    c->LastGPSPosition.AsTPuntoCoord(r);
    EXPECT_NEAR(r.Latitud(), 40.41678, 1e-6);
    EXPECT_NEAR(r.Longitud(), -3.70379, 1e-6);
    // The stored text carries no altitude, so the 650 set above is lost and reading gives -9999.
    EXPECT_EQ(r.altitude, -9999.0f);
}

TEST_F(CompositeSettings, SortGroupsKeepTheirPointWhenNoneIsGiven) {
    TConfiguracion c("gps.ini", 0);
    TSortConfig orden("GPRS", "Campo_Ordenar", "Sentido_Ordenar", "Coords_Ordenar", "KindPos_Ordenar", c, 3201);
    // Nothing is stored yet, so these are the defaults: 3201 comes from the constructor argument,
    // 1 and -1 from the group itself.
    EXPECT_EQ(orden.Campo.GetValor(), 3201);
    EXPECT_EQ(orden.Sentido.GetValor(), 1);
    EXPECT_EQ(orden.KindPos.GetValor(), -1);
    TPuntoCoord p;
    p.De_Doubles(1.5, 42.25);
    orden.Set(713, 0, &p, 2);
    const std::string punto = Raw(c, "GPRS", "Coords_Ordenar");
    // Without this check, the comparison after the second Set could pass with both texts missing.
    EXPECT_NE(punto, "<missing>");
    // A null point leaves the stored coordinates alone while the field and the kind are still
    // replaced.
    orden.Set(100, 1, nullptr, 3);
    EXPECT_EQ(Raw(c, "GPRS", "Coords_Ordenar"), punto);
    EXPECT_EQ(Raw(c, "GPRS", "Campo_Ordenar"), "100");
    EXPECT_EQ(Raw(c, "GPRS", "KindPos_Ordenar"), "3");
}

TEST_F(CompositeSettings, RecentFilesRecordTracksAndMapsAndSkipWhatIsFilteredOut) {
    auto c = std::make_unique<TConfig>();
    // Set before any AddFile, since files under this folder are refused.
    c->Temporal = "/tmp/orvan-temp";
    c->RecentFiles.AddFile("/data/a.trk", true);
    EXPECT_EQ(c->RecentFiles.Recent.Item(0), "/data/a.trk");
    EXPECT_STREQ(c->RecentFiles.Last_Track.c_str(), "/data/a.trk");
    c->RecentFiles.AddFile("/maps/m.IMP", true);
    EXPECT_STREQ(c->RecentFiles.Last_Maps.c_str(), "/maps/m.IMP");
    // Four refusals, each for its own reason: an extension outside the filter, no extension, an
    // empty name, and a path inside Temporal. The last two pass false, so they are refused even
    // with the filter off.
    c->RecentFiles.AddFile("/data/b.png", true); // filtered out
    c->RecentFiles.AddFile("/data/noext", true);
    c->RecentFiles.AddFile("", false);
    c->RecentFiles.AddFile("/tmp/orvan-temp/c.trk", false); // in the temporary folder
    EXPECT_EQ(c->RecentFiles.Recent.Item(0), "/maps/m.IMP");
    // Newest comes first, so the map is item 0 and the track item 1; an empty item 2 shows that
    // none of the four calls got in.
    EXPECT_EQ(c->RecentFiles.Recent.Item(2), "");
    EXPECT_STREQ(c->RecentFiles.Last_Track.c_str(), "/data/a.trk");
    c->RecentFiles.AddFile("/data/b.png", false); // without the filter it is recorded
    EXPECT_EQ(c->RecentFiles.Recent.Item(0), "/data/b.png");
    c->Recent_Cities.Nuevo_Archivo(DString("Vic"));
    c->ClearRecents();
    EXPECT_FALSE(c->Recent_Cities.ItemVisible(0));
    EXPECT_FALSE(c->RecentFiles.Recent.ItemVisible(0));
}

TEST_F(CompositeSettings, MapBackgroundIsBlackAtNight) {
    auto c = std::make_unique<TConfig>();
    TColorIG color;
    EXPECT_EQ(c->MapBackgroundColor(color).col, 0xFFFFFFu);
    c->Color_Fondo_Mapa_zq = TColorIG(0x123456u);
    EXPECT_EQ(c->MapBackgroundColor(color).col, 0x123456u);
    c->Vision_Nocturna = 1;
    // Night vision wins over the configured 0x123456, both in the returned colour and in the one
    // passed in.
    EXPECT_EQ(c->MapBackgroundColor(color).col, 0u);
    EXPECT_EQ(color.col, 0u);
}

TEST_F(CompositeSettings, TheLocalTestHostIsWarnedOncePerRun) {
    // Capture starts before any host is asked for, so the count below misses no warning.
    CapturedWarnings warnings;
    auto c = std::make_unique<TConfig>();
    const std::string web = c->ServidorWeb(), hal = c->ServidorHal();
    EXPECT_FALSE(c->EsModoLocal());
    c->Modo_Local = TConfig::kCodigoModoLocal;
    EXPECT_FALSE(c->EsModoLocal()); // both codes are needed
    c->Modo_Proto = TConfig::kCodigoModoProto;
    EXPECT_TRUE(c->EsModoLocal());
    const std::string local = c->ServidorWeb();
    EXPECT_NE(local, web);
    EXPECT_EQ(c->ServidorWeb(), local);
    // In local mode both services share one host, while outside it they differ, as the last check
    // shows.
    EXPECT_EQ(std::string(c->ServidorHal()), local);
    // Three host requests were made in local mode, yet only one warning may have been raised.
    const auto raised = warnings.Of(TConfig::kWarningModoLocal);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_NE(raised[0].text.find("Using Local Connection ----- Using Local Connection ----- Using Local Connection "
                                  "----- Using Local Connection "),
              std::string::npos);
    EXPECT_NE(hal, web);
}

} // namespace
