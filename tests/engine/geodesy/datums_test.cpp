// The datum table: the file reader and its errors, name lookups, the Molodensky shift against PROJ
// and the geoid grid.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "datum_table.h"
#include "test_support/fixture_table.h"
#include "geodesy/datums.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"

namespace {
// Writes a datum file from its fields, little-endian.
class Escritor {
public:
    // The shift works on the unsigned value, so -1 gives four FF bytes, and the order is low byte
    // first whatever the byte order of the machine.
    Escritor& I32(int32_t v) {
        for (int i = 0; i < 4; ++i)
            b_.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    // memcpy takes the bit pattern of the double without breaking the aliasing rules; the bytes
    // then go out low first, as in I32.
    Escritor& F64(double d) {
        uint64_t u;
        std::memcpy(&u, &d, 8);
        for (int i = 0; i < 8; ++i)
            b_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
        return *this;
    }
    // A text is a two-byte length, low byte first, then the characters and a zero that the length
    // does not count: "Uno" is 03 00, three letters and 00.
    Escritor& Txt(const std::string& s) {
        b_.push_back(static_cast<char>(s.size() & 0xFF));
        b_.push_back(static_cast<char>(s.size() >> 8));
        b_.insert(b_.end(), s.begin(), s.end());
        b_.push_back(0);
        return *this;
    }
    // The order of the fields is the file's record layout. The code 7 and the shifts 1, 2, 3 are
    // fixed, and VersionOneHasNoAlternativeNameAndDerivesEllipsoid checks for them. con_alt must
    // follow the version written before: version 1 has no alternative name, and an extra text
    // would be read as the start of the next record.
    Escritor& Registro(const std::string& nombre, double inv_f, double a, const std::string& alt, bool con_alt) {
        Txt(nombre).I32(7).F64(inv_f).F64(a).F64(1).F64(2).F64(3).Txt("elipsoide");
        if (con_alt) Txt(alt);
        return *this;
    }
    std::string Graba(const char* nombre) const {
        std::string ruta = test_support::ProcessTempFolder().Path(nombre);
        // The length is passed explicitly because the data is full of zero bytes, at which a C
        // string would end.
        test_support::Spit(ruta, std::string_view(b_.data(), b_.size()));
        return ruta;
    }

private:
    std::vector<char> b_;
};
} // namespace

TEST(Datums, ReaderErrorsAreExact) {
    struct Caso {
        const char* fichero;
        // The row keeps its own copy of the writer, made while the temporary that the chained
        // calls refer to is still alive.
        Escritor datos;
        const char* error;
    } casos[] = {
        {"v4.dat", Escritor().I32(4).I32(0), "Version error in datumsb.dat"},
        {"n1001.dat", Escritor().I32(3).I32(1001), "n error in datumsb.dat"},
        {"nneg.dat", Escritor().I32(3).I32(-1), "n error in datumsb.dat"},
        {"short.dat", Escritor().I32(3).I32(2).Registro("A", 298, 6378000, "", true), "n error in datumsb.dat"},
        {"empty.dat", Escritor(), "Version error in datumsb.dat"},
    };
    for (auto& c : casos) {
        TListaDatums t;
        DString error;
        EXPECT_FALSE(t.Lee_Fichero(c.datos.Graba(c.fichero).c_str(), error)) << c.fichero;
        EXPECT_STREQ(error.c_str(), c.error) << c.fichero;
    }
    TListaDatums t;
    DString error;
    EXPECT_FALSE(t.Lee_Fichero((test_support::ProcessTempFolder().Path("no_such_dir/datumsbp.dat")).c_str(), error));
    // Errors about the content name datumsb.dat whatever the file is called, but the opening error
    // carries the name of the file that was asked for.
    EXPECT_STREQ(error.c_str(), "Error opening datumsbp.dat");
}

TEST(Datums, CountZeroSucceedsEmpty) {
    TListaDatums t;
    DString error;
    EXPECT_TRUE(t.Lee_Fichero(Escritor().I32(3).I32(0).Graba("n0.dat").c_str(), error));
    EXPECT_EQ(t.Numero(), 0);
}

TEST(Datums, NegativeInverseFlatteningStopsAfterAppendingTheRecord) {
    Escritor e;
    e.I32(2)
        .I32(3)
        .Registro("A", 298, 6378000, "x", true)
        .Registro("B", -5, 6378000, "y", true)
        .Registro("C", 298, 6378000, "z", true);
    TListaDatums t;
    DString error;
    EXPECT_FALSE(t.Lee_Fichero(e.Graba("invf.dat").c_str(), error));
    EXPECT_STREQ(error.c_str(), "inv_v error in datumsb.dat");
    // B, the record with the negative value, is already in the list when the reader stops, and C
    // is never reached: two records remain.
    EXPECT_EQ(t.Numero(), 2);
}

TEST(Datums, VersionOneHasNoAlternativeNameAndDerivesEllipsoid) {
    Escritor e;
    e.I32(1).I32(1).Registro("Uno;Otro", 298.257223563, 6378137, "", false);
    TListaDatums t;
    DString error;
    ASSERT_TRUE(t.Lee_Fichero(e.Graba("v1.dat").c_str(), error)) << error.c_str();
    const TDatum& d = t.Datum(0);
    EXPECT_STREQ(d.nombre.c_str(), "Uno;Otro");
    // The name is split at the semicolon for lookups, while nombre keeps the whole text.
    ASSERT_EQ(d.nombres.size(), 2u);
    EXPECT_STREQ(d.nombres[1].c_str(), "Otro");
    EXPECT_EQ(d.codigo, 7);
    // Derived from a and 1/f: b = a (1 - f), e2 = (a2 - b2) / a2, ep2 = (a2 - b2) / b2 and c = a2
    // / b, where a2 and b2 are the squares.
    EXPECT_NEAR(d.b, 6356752.314245, 1e-6);
    EXPECT_NEAR(d.e2, 0.00669437999014, 1e-14);
    EXPECT_NEAR(d.ep2, 0.00673949674228, 1e-14);
    EXPECT_NEAR(d.c, 6399593.625758, 1e-6);
    EXPECT_EQ(d.dZ, 3.0);
}

TEST(Datums, ProgramFileErrorIsPrefixed) {
    TListaDatums t;
    DString error;
    // The program's own table is required, so Lee fails without it, unlike the user's file in the
    // next test.
    EXPECT_FALSE(t.Lee(error, (test_support::ProcessTempFolder().Path("nowhere")).c_str()));
    EXPECT_STREQ(error.c_str(), "Error reading file DATUMSB.DAT Error opening datumsb.dat");
}

TEST(Datums, UserFileErrorsAreReportedButLoadingSucceeds) {
    std::string carpeta = test_support::ProcessTempFolder().MakeFolder("usuario/");
    Escritor().I32(3).I32(1).Registro("Mio", 297, 6378388, "", true).Graba("usuario/datumsbp.dat");
    TListaDatums t;
    DString error;
    ASSERT_TRUE(t.Lee(error, ORVAN_DATA_DIR, carpeta.c_str()));
    // User datums go after the built-in ones, so the built-in indexes stay as they are and the
    // first user datum has the index Numero_Incorporados().
    EXPECT_EQ(t.Numero(), t.Numero_Incorporados() + 1);
    EXPECT_EQ(t.IndicePorNombre("mio"), t.Numero_Incorporados());
    // The same user file is overwritten with an unknown version. Lee still returns true and only
    // the error text tells of it.
    Escritor().I32(9).Graba("usuario/datumsbp.dat");
    TListaDatums u;
    DString error2;
    EXPECT_TRUE(u.Lee(error2, ORVAN_DATA_DIR, carpeta.c_str()));
    EXPECT_STREQ(error2.c_str(), "Version error in datumsb.dat");
}

TEST(Datums, ShippedTableHasWGS84FirstAndTheNamesOtherPartsUse) {
    Carga_Tabla_Datums();
    EXPECT_STREQ(DatumPorIndice(0).nombre.c_str(), "WGS 84");
    // The index must be above 0, because 0 is WGS 84 and -1 means not found.
    for (const char* n : {"NTF France", "Ord Srvy Grt Britn", "Ireland 1965", "CH-1903", "European 1979",
                          "European 1950", "NAD27 CONUS", "Tokyo"})
        EXPECT_GT(DatumIndicePorNombre(n), 0) << n;
}

TEST(Datums, NameLookupAliasesAndOrder) {
    TListaDatums t;
    auto nuevo = [&](const char* nombre, const char* alt) {
        auto d = std::make_unique<TDatum>();
        d->nombre = nombre;
        d->nombre_alternativo = alt;
        d->inv_f = 298.257223563;
        d->a = 6378137;
        // A datum built by hand needs its derived values calculated here; for records read from a
        // file the reader sees to it.
        d->Calcula_Derivados();
        t.Anyade(std::move(d));
    };
    nuevo("WGS 84", "World Geodetic System 1984 (alt)");
    nuevo("Primero", "Compartido");
    nuevo("European 1979", "");
    nuevo("Segundo;Compartido", "");
    // Case, outer spaces and the characters between words do not matter for a datum's own names.
    // "Compartido" is the alternative name of 1 and a proper name of 3, and 3 wins although it
    // comes later. The alias "Europeo 1979" is matched with its exact case, and "Auto Shift" needs
    // only to begin the text.
    struct Caso {
        const char* nombre;
        int indice;
    } casos[] = {
        {"wgs_84", 0},     {" WGS-84 ", 0},     {"World Geodetic System 1984", 0},
        {"WGS84", 0},      {"Europeo 1979", 2}, {"europeo 1979", -1},
        {"Compartido", 3}, {"segundo", 3},      {"SEGUNDO;COMPARTIDO", 3},
        {"", -1},          {"Nada", -1},        {"Auto Shift plus more", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(t.IndicePorNombre(c.nombre), c.indice) << c.nombre;
    EXPECT_EQ(t.IndicePorNombre(nullptr), -1);
}

TEST(Datums, MissingIndexRaisesTheContainerError) {
    Carga_Tabla_Datums();
    EXPECT_FALSE(DatumExiste(5000));
    // -1 stands for the configured datum, so it counts as existing.
    EXPECT_TRUE(DatumExiste(-1));
    EXPECT_ANY_THROW(DatumPorIndice(5000));
}

TEST(Datums, MolodenskyAgreesWithPROJ) {
    Carga_Tabla_Datums();
    int n = 0;
    for (const test_support::TableLine& l : test_support::ReadTable("geodesy/molodensky.txt", ';')) {
        const std::vector<std::string>& c = l.fields;
        const std::string& linea = l.text;
        ASSERT_EQ(c.size(), 6u) << linea;
        int desde = DatumIndicePorNombre(c[0].c_str()), hasta = DatumIndicePorNombre(c[1].c_str());
        ASSERT_GE(desde, 0) << c[0];
        ASSERT_GE(hasta, 0) << c[1];
        TPuntoReal p;
        p.x = std::stod(c[2]);
        p.y = std::stod(c[3]);
        p.altitude = 12.5f;
        DString error;
        ASSERT_TRUE(Transforma_Grados_Datum(p, desde, hasta, error));
        // 1e-9 degree is about 0.1 mm.
        EXPECT_NEAR(p.x, std::stod(c[4]), 1e-9) << linea;
        EXPECT_NEAR(p.y, std::stod(c[5]), 1e-9) << linea;
        // The transformation moves only longitude and latitude. 12.5 is exact in a float, so plain
        // equality holds.
        EXPECT_EQ(p.altitude, 12.5f);
        ++n;
    }
    // A fixture that lost its rows would otherwise pass without comparing anything.
    EXPECT_GE(n, 20);
}

TEST(Datums, MolodenskyLeavesEqualDatumsAndPolesUnchanged) {
    Carga_Tabla_Datums();
    int ed50 = DatumIndicePorNombre("European 1950");
    TPuntoReal p;
    p.x = 10;
    // The longitude shift divides by the cosine of the latitude, which goes to 0 at the pole. This
    // close to it the point is left as it is and the call still succeeds.
    p.y = 89.99995;
    DString error;
    EXPECT_TRUE(Transforma_Grados_Datum(p, 0, ed50, error));
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 89.99995);
    p.y = 45;
    EXPECT_TRUE(Transforma_Grados_Datum(p, ed50, ed50, error));
    EXPECT_EQ(p.y, 45);
    // This needs a configured datum with no shift from WGS 84, so tests that change Config().Datum
    // must leave it at 0.
    EXPECT_TRUE(Transforma_Grados_Datum(p, -1, 0, error));
    EXPECT_EQ(p.y, 45);
    EXPECT_TRUE(error.IsEmpty());
}

TEST(Datums, ConfiguredDatumOutsideTheTableIsRepairedToZero) {
    Carga_Tabla_Datums();
    Config().Datum = 4000;
    TPuntoReal p;
    p.x = 1;
    p.y = 2;
    DString error;
    EXPECT_TRUE(Transforma_Grados_Datum(p, -1, 0, error));
    // The repair is written back to the settings, not just used for this one call.
    EXPECT_EQ(static_cast<int>(Config().Datum), 0);
}

TEST(Datums, GeoidSeparationAtSamplePoints) {
    struct Caso {
        // Points between grid nodes expect the mean of the four around them: at (-5, 45) the pairs
        // average 53 and 51.5, which gives 52.25. Longitudes 180 and -180 are the same place and
        // must give the same value.
        double lon, lat, metros;
    } casos[] = {
        {0.0, 0.0, 18.0},   {5.0, 45.0, 48.75},    {-5.0, 45.0, (0.5 * (47 + 59) + 0.5 * (52 + 51)) / 2},
        {180.0, 0.0, 22.0}, {-180.0, 0.0, 22.0},   {10.0, -80.0, -1.0},
        {0.0, 85.0, 33.0},  {100.0, -10.0, -26.0}, {-65.0, 15.0, (0.5 * (-48 - 45) + 0.5 * (-41 - 11)) / 2},
    };
    for (const auto& c : casos) {
        TPuntoCoord p;
        p.De_Doubles(c.lon, c.lat);
        EXPECT_NEAR(GeoidSeparation(p), c.metros, 0.01) << c.lon << "," << c.lat;
    }
}

TEST(Datums, DatumLineOfTextFiles) {
    Carga_Tabla_Datums();
    std::string ruta = test_support::ProcessTempFolder().Path("linea_datum.txt");
    {
        TFicheroZVK f;
        ASSERT_TRUE(
            f.Abre(TStringNomFitx(ruta.c_str()), TFicheroZVK::kEscribe | TFicheroZVK::kTexto | TFicheroZVK::kSinBOM));
        EXPECT_TRUE(EscribeLineaDatum(f));
        // The file is closed before it is read back, so that buffered text has reached the disk.
        f.Cierra();
    }
    EXPECT_EQ(test_support::Slurp(ruta), "G  WGS 84\r\n");
}

TEST(Datums, DefaultFolderIsTheProgramDataFolder) {
    TListaDatums t;
    DString error;
    ASSERT_TRUE(t.Lee(error)) << error.c_str();
    EXPECT_GT(t.Numero(), 50);
    // No user folder is given, so every datum in the list is a built-in one.
    EXPECT_EQ(t.Numero_Incorporados(), t.Numero());
}

TEST(Datums, ConfiguredDatumIsReadSafelyWhileAnotherThreadChangesIt) {
    Carga_Tabla_Datums();
    int ed50 = DatumIndicePorNombre("European 1950");
    std::atomic<bool> mal{false};
    std::vector<std::thread> hilos;
    for (int i = 0; i < 4; ++i) {
        // Thread 0 keeps switching the setting while the other three convert. i is captured by
        // value because the loop goes on changing it; the rest is by reference, which holds
        // because the threads are joined before the locals go away.
        hilos.emplace_back([&, i] {
            for (int k = 0; k < 2000; ++k) {
                if (i == 0) {
                    Config().Datum = (k % 2) ? ed50 : 0;
                    continue;
                }
                TPuntoReal p;
                p.x = -3.7;
                p.y = 40.4;
                DString error;
                // From the configured datum to WGS 84: either no shift or the ED50 one.
                if (!Transforma_Grados_Datum(p, -1, 0, error)) mal = true;
                // Exact comparison is right here: without a shift the doubles are not touched. A
                // mix of two datums would match neither this nor the ED50 result.
                bool sin_cambio = p.x == -3.7 && p.y == 40.4;
                bool ed50_a_wgs = std::fabs(p.x - -3.701218059720) < 1e-6 && std::fabs(p.y - 40.398828196360) < 1e-6;
                if (!sin_cambio && !ed50_a_wgs) mal = true;
            }
        });
    }
    for (auto& h : hilos)
        h.join();
    // The setting is global, so it goes back to 0 for the tests that run afterwards.
    Config().Datum = 0;
    EXPECT_FALSE(mal);
}
