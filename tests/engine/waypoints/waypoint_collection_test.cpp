// Tests of the data set's waypoint-file collection: the default file and its language variant, the file
// that takes new waypoints, lookups by file name, adding only new files, and the proximity search over
// every file.
#include "waypoints/waypoints.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/program_language.h"
#include "model/commands/commands.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::TempFolderTest;

// Longitude comes first in De_Doubles, so (2.0, 41.0) is 2 east, 41 north. The waypoint goes into
// the list before it is returned, so callers use the pointer but never delete it. The extents are
// not recomputed here: callers that save or search the list do that once, after the last
// insertion.
TBaliza* Nueva(TBalizas& lista, double lon, double lat, const char* nombre, float radio = 0.0f) {
    auto* b = new TBaliza(&lista);
    b->punto.De_Doubles(lon, lat);
    b->SetSubString(TBaliza::kNombre, nombre);
    b->SetRadio(radio);
    lista.Inserta(b, -1, false);
    return b;
}

// Writes a WPT file of n waypoints.
void Escribe(const std::string& ruta, int n) {
    TBalizas lista;
    // Each point lies 0.001 degrees north of the one before: n = 3 gives P0 at 41.0, P1 at 41.001
    // and P2 at 41.002. Tests recognise the file they loaded by this count.
    for (int i = 0; i < n; ++i)
        Nueva(lista, 2.0, 41.0 + 0.001 * i, ("P" + std::to_string(i)).c_str());
    lista.Recalcula_Extremos();
    DString error;
    // A fatal assertion returns only from this helper, which must therefore stay void; the calling
    // test carries on and fails later on the missing file.
    ASSERT_TRUE(lista.GravateComo(TStringNomFitx(ruta.c_str()), error, nullptr, "")) << error.c_str();
}

// Sets only the name in memory and writes nothing to disk. The caller owns the result until a
// collection accepts it.
TBalizas* Fichero(const char* nombre) {
    auto* f = new TBalizas;
    f->SetNombre(TStringNomFitx(nombre));
    return f;
}

// The configuration and the language are shared by the whole process, so each test must start from
// known values and hand back those it found. Tests may then change any setting saved here without
// restoring it themselves.
class WaypointCollection : public TempFolderTest {
protected:
    void SetUp() override {
        datos_antes = Config().Data.texto.d_str();
        Config().Data.texto = dir.c_str();
        // The folder text is parsed again after every change, here and in TearDown, so that the
        // data folders in use follow the new text.
        Config().Data.Parse(true);
        nombre_antes = Config().Name_Active_WPT_File.d_str();
        Config().Name_Active_WPT_File = "";
        activo_antes = bool(Config().Use_Active_WPT_File);
        multiple_antes = bool(Config().InfoCurrentMultiple);
        alarma_antes = bool(Config().Waypoint_Alarm);
        idioma_antes = IdiomaGPS().idiomas.nombre_corto;
        // Built last, so that the collection never sees the settings that were in force before the
        // test.
        coleccion = std::make_unique<TVecBalizas>(nullptr);
    }
    void TearDown() override {
        // The collection goes first, while the settings still point at the temporary folder;
        // restoring them earlier would let its destructor run against the real data folder.
        // GoogleTest calls TearDown even after a fatal assertion in the test body.
        coleccion.reset();
        Config().Data.texto = datos_antes;
        Config().Data.Parse(true);
        Config().Name_Active_WPT_File = nombre_antes;
        Config().Use_Active_WPT_File = activo_antes;
        Config().InfoCurrentMultiple = multiple_antes;
        Config().Waypoint_Alarm = alarma_antes;
        IdiomaGPS().idiomas.nombre_corto = idioma_antes;
    }

    DString datos_antes, nombre_antes, idioma_antes;
    bool activo_antes = true, multiple_antes = true, alarma_antes = false;
    std::unique_ptr<TVecBalizas> coleccion;
};

TEST_F(WaypointCollection, DefaultFileIsWaypointsWptOfTheFirstDataFolder) {
    EXPECT_STREQ(coleccion->Nombre_Fichero_Defecto().c_str(), P("Waypoints.wpt").c_str());
    // An empty setting is given the default name.
    EXPECT_STREQ(Config().Name_Active_WPT_File.d_str().c_str(), "Waypoints.wpt");

    // Written only now, so the checks above show that the default name is worked out without the
    // file having to exist.
    Escribe(P("Waypoints.wpt"), 2);
    TBalizas* f = coleccion->GetBalizasActual();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(coleccion->Count(), 1);
    EXPECT_STREQ(f->Nombre().c_str(), P("Waypoints.wpt").c_str());
    EXPECT_EQ(f->Count(), 2);
    EXPECT_EQ(coleccion->Actual(), f);
    EXPECT_TRUE(f->TieneFlag(TElementoGPS::kFlagGuardarAuto));
    EXPECT_FALSE(f->TieneFlag(TElementoGPS::kFlagNuevo));
    // Asked again, the same file.
    EXPECT_EQ(coleccion->GetBalizasActual(), f);
    EXPECT_EQ(coleccion->Count(), 1);
}

TEST_F(WaypointCollection, LanguageVariantOfTheDefaultFileWinsWhenItExists) {
    IdiomaGPS().idiomas.nombre_corto = "es";
    EXPECT_STREQ(coleccion->Nombre_Fichero_Defecto().c_str(), P("Waypoints.wpt").c_str());
    Escribe(P("Waypoints_es.wpt"), 3);
    // The same collection now gives another answer, so the name is worked out on each call and not
    // kept from the first one.
    EXPECT_STREQ(coleccion->Nombre_Fichero_Defecto().c_str(), P("Waypoints_es.wpt").c_str());
    TBalizas* f = coleccion->GetBalizasActual();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Count(), 3);
}

TEST_F(WaypointCollection, MissingDefaultFileGivesAnEmptyFileWithoutData) {
    TBalizas* f = coleccion->GetBalizasActual();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Count(), 0);
    // The empty file still counts as a member, so a count above zero does not mean that there is
    // data.
    EXPECT_EQ(coleccion->Count(), 1);
    EXPECT_FALSE(coleccion->HayDatos());
}

TEST_F(WaypointCollection, NewWaypointsGoToTheDefaultFileOnceTheCurrentOneIsTakenOut) {
    Config().Use_Active_WPT_File = true;
    TBalizas* propio = Fichero(P("camp.wpt").c_str());
    TBalizas* otro = Fichero(P("other.wpt").c_str());
    coleccion->Anyade(propio, -1, true);
    coleccion->Anyade(otro, -1, true);
    coleccion->Set_Actual(propio);
    DString mensaje;
    EXPECT_EQ(coleccion->Fichero_Para_Nuevas(mensaje), propio);
    EXPECT_STREQ(mensaje.c_str(), "");

    ASSERT_TRUE(coleccion->Saca_Hijo(propio));
    // Taking a file out does not delete it, so the test must own it from here. The assertion
    // before this line matters: had the removal failed, both the collection and this pointer would
    // own the file.
    std::unique_ptr<TBalizas> fuera(propio);
    TBalizas* f = coleccion->Fichero_Para_Nuevas(mensaje);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f, propio);
    EXPECT_NE(f, otro);
    EXPECT_EQ(coleccion->Actual(), f);
    // The two are the other file, which was passed over although it was loaded, and the default
    // file added by the call.
    EXPECT_EQ(coleccion->Count(), 2);
    EXPECT_NE(std::string(mensaje.c_str()).find("Waypoints.wpt"), std::string::npos) << mensaje.c_str();
}

TEST_F(WaypointCollection, WithoutTheActiveFileSettingTheFirstWritableFileTakesNewWaypoints) {
    Config().Use_Active_WPT_File = false;
    TBalizas* solo_lectura = Fichero(P("ro.wpt").c_str());
    solo_lectura->PonFlag(TElementoGPS::kFlagSoloLectura, true);
    TBalizas* escribible = Fichero(P("rw.wpt").c_str());
    escribible->PonFlag(TElementoGPS::kFlagNuevo, false);
    coleccion->Anyade(solo_lectura, -1, true);
    coleccion->Anyade(escribible, -1, true);
    DString mensaje;
    // The read-only file at index 0 is skipped and the one at index 1 is chosen, which also makes
    // it the current file.
    EXPECT_EQ(coleccion->Fichero_Para_Nuevas(mensaje), escribible);
    EXPECT_STREQ(mensaje.c_str(), "");
    EXPECT_EQ(coleccion->Actual(), escribible);
    EXPECT_TRUE(escribible->TieneFlag(TElementoGPS::kFlagGuardarAuto));
    // Removing the current file leaves no current file behind.
    coleccion->Elimina(1);
    EXPECT_EQ(coleccion->Actual(), nullptr);
}

TEST_F(WaypointCollection, FileLookupIgnoresLetterCaseAndNewFilesAreAddedOnce) {
    TBalizas* a = Fichero("/data/Camp.WPT");
    ASSERT_TRUE(coleccion->Anyade_Si_Nuevo(a));
    // The result is an index, so 0 is a hit and only -1 means not found; it must not be tested as
    // a boolean.
    EXPECT_EQ(coleccion->Busca_Fichero(TStringNomFitx("/DATA/camp.wpt")), 0);
    EXPECT_EQ(coleccion->Busca_Fichero(TStringNomFitx("/data/other.wpt")), -1);
    EXPECT_EQ(a->GetPadre(), coleccion.get());

    // A refused file stays with the caller, hence the smart pointer; the null parent checked below
    // confirms that the collection did not adopt it.
    std::unique_ptr<TBalizas> repetido(Fichero("/data/camp.wpt"));
    EXPECT_FALSE(coleccion->Anyade_Si_Nuevo(repetido.get()));
    EXPECT_EQ(coleccion->Count(), 1);
    EXPECT_EQ(coleccion->Fichero(0), a);
    EXPECT_EQ(repetido->GetPadre(), nullptr);
    EXPECT_FALSE(coleccion->Anyade_Si_Nuevo(nullptr));
}

TEST_F(WaypointCollection, ProximitySearchStopsAtTheFirstFileUnlessEveryFileIsAsked) {
    Config().Waypoint_Alarm = true;
    TPuntoCoord aqui;
    aqui.De_Doubles(2.0, 41.0);
    for (const char* nombre : {"a.wpt", "b.wpt"}) {
        TBalizas* f = Fichero(nombre);
        Nueva(*f, 2.0, 41.0, nombre, 100.0f);
        f->Recalcula_Extremos();
        coleccion->Anyade(f, -1, true);
    }
    struct Caso {
        bool multiple;
        // The answer is not "something was found": with both files searched there are two hits and
        // the result is false. It is true when the search ended at the first file with a hit.
        bool respuesta;
        int hallados;
    } casos[] = {{true, false, 2}, {false, true, 1}};
    for (const Caso& c : casos) {
        Config().InfoCurrentMultiple = c.multiple;
        // The waypoints found still belong to their files, and the second case searches those same
        // files again.
        VectorP<TBaliza> hallados(4, 4, false);
        float d = 0.0f;
        EXPECT_EQ(coleccion->BuscaProximidades(aqui, -1.0f, d, hallados), c.respuesta) << c.multiple;
        EXPECT_EQ(hallados.Count(), c.hallados) << c.multiple;
    }
}

TEST_F(WaypointCollection, FolderFilesAreListedOnlyWhenAskedFor) {
    // This file exists only on disk, while camp.wpt exists only in memory, so each entry listed
    // can have come from one source alone.
    Escribe(P("peaks.wpt"), 1);
    TBalizas* cargado = Fichero(P("camp.wpt").c_str());
    Nueva(*cargado, 2.0, 41.0, "tent");
    coleccion->Anyade(cargado, -1, true);
    // An unnamed empty file is not listed.
    coleccion->Anyade(new TBalizas, -1, true);
    TVectorElementosGPS solo_cargados(4, 4, false);
    EXPECT_EQ(coleccion->ObtenHijos_Adv(solo_cargados, nullptr), 1);
    TObtenHijosParams params;
    params.bytes[3] = true;
    TVectorElementosGPS todos(4, 4, false);
    // Fatal because the lines below index both entries. Loaded files come before folder files, and
    // the unchecked cast of the second entry relies on that order.
    ASSERT_EQ(coleccion->ObtenHijos_Adv(todos, &params), 2);
    EXPECT_EQ(todos[0], cargado);
    EXPECT_STREQ(static_cast<TManagerFiles*>(todos[1])->Nombre().c_str(), P("peaks.wpt").c_str());
    params.tipo = OBJ_TRACK;
    TVectorElementosGPS ninguno(4, 4, false);
    EXPECT_EQ(coleccion->ObtenHijos_Adv(ninguno, &params), 0);
    EXPECT_EQ(coleccion->TieneHijos(), 1);

    // The POI collection lists no folder, and has children only by its files.
    TVecBalizasPOIs pois(nullptr);
    // Lifts the track filter set above; otherwise a result of zero would say nothing about the POI
    // collection itself.
    params.tipo = -1;
    TVectorElementosGPS de_pois(4, 4, false);
    EXPECT_EQ(pois.ObtenHijos_Adv(de_pois, &params), 0);
    EXPECT_EQ(pois.TieneHijos(), 0);
}

TEST_F(WaypointCollection, MenusAndFieldsOfTheCollection) {
    TVectorComandas menu;
    EXPECT_TRUE(coleccion->SetMenuPopup(menu, EFlagsContextMenuElemGPS(0x40), 0));
    ASSERT_EQ(menu.Count(), 2);
    EXPECT_EQ(menu[0].command, 413);
    EXPECT_EQ(menu[1].command, 408);
    TVectorComandas nada;
    EXPECT_FALSE(coleccion->SetMenuPopup(nada, EFlagsContextMenuElemGPS(0x08), 0));
    EXPECT_EQ(nada.Count(), 0);
    TValCampo v;
    EXPECT_FALSE(coleccion->Retorna_Val_Campo_Global2(TEnumCampo(1901), v, TParamsRetValCampo()));
    EXPECT_TRUE(coleccion->Retorna_Val_Campo_Global2(TEnumCampo(2706), v, TParamsRetValCampo()));
    // No file has been added here, so the lookup must recognise the collection's own go-to
    // waypoint and not just the contents of its files.
    EXPECT_TRUE(coleccion->Busca_Elemento_GPS(&coleccion->Baliza_Ir()));
}

} // namespace
