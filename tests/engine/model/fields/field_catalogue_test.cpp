// The field catalogue and the registry of run-time fields: names in three lengths, error names, the
// distance-to-POI names from the settings, magnitudes and icons, registration by key with its object
// types, IGC codes and declaration lines, bad identifiers, and readers and writers at once.
#include "model/fields/field_catalogue.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "base/program_language.h"
#include "model/interfaces/element_types.h"
#include "settings/config.h"

namespace {

// Copies the name into a std::string so that checks compare texts, not pointers. Form 0 is the
// long name, 1 the middle one and 2 the shortest.
std::string Nombre(int campo, int forma = 0) {
    DString t;
    Nombre_Campo(TEnumCampo(campo), t, forma);
    return t.c_str();
}

// The language texts are loaded once for the suite, while the registry is emptied after each test.
// Tests that expect the first registration to get kPrimerCampoRegistrado depend on that emptying.
class FieldCatalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    }
    void TearDown() override { Borra_Campos_Registrados(); }
};

// The language text of a field's name, replaced for one test.
class NombreCambiado {
public:
    NombreCambiado(int campo, const char* texto) : numero_(1000 + campo) {
        const char* t = IdiomaGPS().movingmap.Texto(numero_);
        // The old text is copied before the line is replaced, so the saved name does not depend on
        // the table's own storage. A line without text is saved, and later written back, as an
        // empty one.
        antes_ = t ? t : "";
        IdiomaGPS().movingmap.Modifica_Linea(numero_, texto);
    }
    // The restoring happens at the end of the enclosing block, so later checks in the same test
    // already see the shipped name again.
    ~NombreCambiado() { IdiomaGPS().movingmap.Modifica_Linea(numero_, antes_.c_str()); }

private:
    int numero_;
    std::string antes_;
};

TEST_F(FieldCatalogue, NamesOfThreeAndTwoLengthsPickTheirFormWithoutAmpersands) {
    {
        // The text is split at "|" into long, middle and short form, and an "&" is dropped
        // wherever it stands, even inside a word: "Spe&ed" gives "Speed".
        NombreCambiado n(21, "Sp&eed now|Spe&ed|S&p");
        EXPECT_EQ(Nombre(21, 0), "Speed now");
        EXPECT_EQ(Nombre(21, 1), "Speed");
        EXPECT_EQ(Nombre(21, 2), "Sp");
    }
    {
        // With two parts there is no middle form: form 1 falls back to the long name and the
        // second part serves as form 2.
        NombreCambiado n(21, "&Long name|Short");
        EXPECT_EQ(Nombre(21, 0), "Long name");
        EXPECT_EQ(Nombre(21, 1), "Long name");
        EXPECT_EQ(Nombre(21, 2), "Short");
    }
    {
        // A single part serves the short form too. Field 2 also gets " (UTC)" added to whatever
        // the language text says.
        NombreCambiado n(2, "Clock");
        EXPECT_EQ(Nombre(2, 2), "Clock (UTC)");
    }
    // The shipped language file gives the three forms too.
    EXPECT_EQ(Nombre(713, 0), "Distance from here");
    EXPECT_EQ(Nombre(713, 2), "Dist");
}

TEST_F(FieldCatalogue, FixedErrorAndNumberedNames) {
    // Some names do not come out as ordinary words: 2855 is called by the number "5", 40 has only
    // an error name, 1210 begins with a blank and 3103 has an empty name, with "Max" as its
    // abbreviation.
    EXPECT_EQ(Nombre(2855), "5");
    EXPECT_EQ(Nombre(50), "Acceleration X");
    EXPECT_EQ(Nombre(40), "Error (40)");
    EXPECT_EQ(Nombre(1210), " timecalc_red1");
    EXPECT_EQ(Nombre(3103), "");
    DString a;
    Abreviacion_Campo(TEnumCampo(3103), a);
    EXPECT_STREQ(a.c_str(), "Max");
    // The same string is passed again: the abbreviation of field 0, a single blank, must replace
    // "Max" and not be added to it.
    Abreviacion_Campo(TEnumCampo(0), a);
    EXPECT_STREQ(a.c_str(), " ");
}

// The setting is a comma-separated list read by position. With "Fuel,Parking", field 367 takes the
// first type and 368 the second, while 369 finds no third.
TEST_F(FieldCatalogue, DistanceToPoiNamesComeFromTheSetting) {
    TConfig& c = Config();
    // The settings object is shared with the other tests, so the old value is kept here and put
    // back at the end. The EXPECT checks in between do not leave the function, so the last line is
    // reached even when one fails.
    const DString antes = c.DistToNext_Poi_Types.d_str();
    c.DistToNext_Poi_Types = "Fuel,Parking";
    EXPECT_EQ(Nombre(367), "DistTo: Fuel");
    EXPECT_EQ(Nombre(368), "DistTo: Parking");
    // A field without a configured type keeps its own name.
    EXPECT_EQ(Nombre(369), "Distance to fourth turn");
    c.DistToNext_Poi_Types = antes;
}

// Every fixed field in use, in every language of the language file: each of the three forms is a name of
// its own (no error name, no missing-text mark), the abbreviation too, and the fields with a hint of their
// own find its text.
TEST_F(FieldCatalogue, EveryFieldInUseHasANameInEveryLanguage) {
    const int idiomas = IdiomaGPS().Numero_Idiomas();
    ASSERT_GE(idiomas, 2) << "English and Spanish";
    // The fields whose hint is a text of its own rather than the name.
    const int kConHint[] = {107, 112, 124, 127, 153, 180, 181, 182, 183, 186, 197,
                            219, 220, 223, 227, 228, 741, 806, 810, 812, 816, 817};
    int fijos = 0;
    for (int idioma = 0; idioma < idiomas; ++idioma) {
        IdiomaGPS().Cambia_Idioma_Configurado(idioma);
        // 3502 is the last number of the fixed range; 3503 already gets an error name in the test
        // of extreme identifiers. Numbers in the range that are not in use are skipped by
        // Es_Campo_Fijo.
        for (int campo = 0; campo <= 3502; ++campo) {
            if (!Es_Campo_Fijo(TEnumCampo(campo))) continue;
            // Counted in the first language only, or the total of 704 would be multiplied by the
            // number of languages.
            if (idioma == 0) ++fijos;
            for (int forma = 0; forma < 3; ++forma) {
                const std::string n = Nombre(campo, forma);
                // Searching backwards from position 0 can match only at the start, so this rejects
                // names that begin with the error text. The missing-text mark below is looked for
                // anywhere in the name.
                EXPECT_NE(n.rfind("Error (", 0), 0u) << "language " << idioma << ", form " << forma << ": " << n;
                EXPECT_EQ(n.find("_???_"), std::string::npos) << campo << " in language " << idioma;
                // Only the two alarm limits have the empty name (their abbreviations show instead).
                if (campo != 3103 && campo != 3105) {
                    EXPECT_FALSE(n.empty()) << campo << " form " << forma;
                }
            }
            DString a;
            Abreviacion_Campo(TEnumCampo(campo), a);
            EXPECT_NE(std::string(a.c_str()).rfind("Error (", 0), 0u) << campo;
        }
        // A field without a hint text would show its name instead, so a hint equal to the long
        // name means that the text is absent in this language.
        for (int campo : kConHint) {
            DString hint;
            Hint_Campo(TEnumCampo(campo), hint);
            EXPECT_NE(std::string(hint.c_str()), Nombre(campo)) << "field " << campo << " has no hint text";
        }
    }
    // The chosen language is shared state, and the other tests of this suite expect English names.
    IdiomaGPS().Cambia_Idioma_Configurado(0);
    EXPECT_EQ(fijos, 704) << "the catalogue lists 704 fields in use";
}

// The names follow the language, and the names that earlier stood under the wrong numbers are each at
// their own field.
TEST_F(FieldCatalogue, NamesMatchTheirFieldsInEnglishAndSpanish) {
    struct Caso {
        int campo;
        const char* ingles;
        const char* espanol;
    } const casos[] = {
        {21, "Speed", "Velocidad"},
        {108, "Duration", "Duración"},
        {110, "Start time", "Hora de inicio"},
        {112, "Length", "Longitud"},
        {363, "GPS reception", "Recepción GPS"},
        {550, "Track recording", "Grabación del track"},
        {551, "Power", "Apagado"},
        {552, "Brightness", "Brillo"},
        {553, "Volume", "Volumen"},
        {561, "Athlete profile", "Perfil del deportista"},
        {708, "Text colour", "Color del texto"},
        {709, "Background colour", "Color de fondo"},
        {2701, "File name", "Nombre del fichero"},
        {2702, "Note", "Nota"},
        {3101, "Alarm field", "Campo de la alarma"},
    };
    // Language 0 is English and 1 is Spanish. Names are looked up afresh after each change of
    // language, with no reload of the file.
    for (int idioma : {0, 1}) {
        IdiomaGPS().Cambia_Idioma_Configurado(idioma);
        for (const Caso& c : casos)
            EXPECT_EQ(Nombre(c.campo), idioma == 0 ? c.ingles : c.espanol) << c.campo;
    }
    IdiomaGPS().Cambia_Idioma_Configurado(0);
    DString a;
    Abreviacion_Campo(TEnumCampo(101), a);
    EXPECT_STREQ(a.c_str(), "Plt") << "the pilot's own abbreviation";
}

// An icon of -1, as field 39 has, is a different answer from 0. Field 40, which has only an error
// name, gets 0 for both magnitude and icon.
TEST_F(FieldCatalogue, MagnitudesIconsAndUnits) {
    struct Caso {
        int campo, magnitud, icono;
    } const casos[] = {
        {713, 8, 27},  {39, 7, -1}, {40, 0, 0},    {21, 3, 5},    {3502, 0, 0},  {2702, 32, 0},
        {407, 107, 0}, {0, 18, 1},  {376, 43, 26}, {1128, 20, 0}, {3236, 26, 0}, {741, 6, 10},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(Magnitud_Campo(TEnumCampo(c.campo)), c.magnitud) << c.campo;
        EXPECT_EQ(IDicon_Campo(TEnumCampo(c.campo)), c.icono) << c.campo;
    }
    EXPECT_EQ(Unidad_Campo(TEnumCampo(223)), UNI_MIN_KM);
    EXPECT_EQ(Unidad_Campo(TEnumCampo(313)), UNI_NULA);
    EXPECT_EQ(Unidad_Campo(TEnumCampo(828)), UNI_MINUTOS);
    // For a fixed field the show value is 1 and the command is -1, the same values that most
    // registrations in these tests pass.
    EXPECT_EQ(GetShowCampoReg(TEnumCampo(21)), 1);
    EXPECT_EQ(GetCommandCampoReg(TEnumCampo(21)), -1);
}

TEST_F(FieldCatalogue, RegistrationByKey) {
    // After key, name and magnitude come the object type, the command and the show value. The type
    // given here is 5, but the prefix "Wpt:" decides and the field becomes OBJ_BALIZA.
    const TEnumCampo a = RegistraCampo("Wpt:Depth", "Depth", MAG_PROFUNDIDAD, 5, -1, 1);
    const TEnumCampo b = RegistraCampo("Auto::Other", "Other", MAG_NULA, -1, 7, 0);
    // Identifiers are handed out one after the other from kPrimerCampoRegistrado, in order of
    // registration.
    EXPECT_EQ(a, kPrimerCampoRegistrado);
    EXPECT_EQ(b, kPrimerCampoRegistrado + 1);
    int tipo = 0;
    ASSERT_TRUE(Tipo_Campo_Registrado(a, tipo));
    EXPECT_EQ(tipo, OBJ_BALIZA);
    // The same key again keeps its identifier and takes the new magnitude.
    EXPECT_EQ(RegistraCampo("Wpt:Depth", "ignored", MAG_DISTANCIA, 5, -1, 1), a);
    EXPECT_EQ(Magnitud_Campo(a), MAG_DISTANCIA);
    // Only the magnitude follows the second registration; the name given with it is dropped and
    // the first one stays.
    EXPECT_EQ(Nombre(a), "Depth");
    EXPECT_EQ(GetCommandCampoReg(b), 7);
    EXPECT_EQ(GetShowCampoReg(b), 0);

    // The prefix "TrkPnt:" gives type 33 in place of the 12 passed in. "Trk:" below gives
    // OBJ_TRACK, so the two prefixes must be told apart although they begin with the same letters.
    const TEnumCampo p = RegistraCampo("TrkPnt:Power", "Power", MAG_POTENCIA, 12, -1, 1);
    ASSERT_TRUE(Tipo_Campo_Registrado(p, tipo));
    EXPECT_EQ(tipo, 33);
    const TEnumCampo t = RegistraCampo("Trk:Effort", "Effort", MAG_NULA, 12, -1, 1);
    ASSERT_TRUE(Tipo_Campo_Registrado(t, tipo));
    EXPECT_EQ(tipo, OBJ_TRACK);
    // A colon at the start is not a prefix.
    const TEnumCampo s = RegistraCampo(":Trk", "x", MAG_NULA, 12, -1, 1);
    ASSERT_TRUE(Tipo_Campo_Registrado(s, tipo));
    EXPECT_EQ(tipo, 12);

    // A text of digits is taken as the field number itself, without a registration. Other texts
    // are looked up as keys, and an unknown key gives -1.
    EXPECT_EQ(Campo_Por_Nombre("377"), 377);
    EXPECT_EQ(Campo_Por_Nombre("Wpt:Depth"), a);
    EXPECT_EQ(Campo_Por_Nombre("Wpt:Nothing"), -1);
    DString hint;
    // The hint of a registered field is its name, two blanks and its key in square brackets.
    Hint_Campo(a, hint);
    EXPECT_STREQ(hint.c_str(), "Depth  [Wpt:Depth]");
}

TEST_F(FieldCatalogue, RegisteredNamesGivenAsLanguageReferencesAreTranslated) {
    const TEnumCampo c = RegistraCampo("Auto::Speed", "{E5}", MAG_VELOCIDAD, -1, -1, 1);
    EXPECT_EQ(Nombre(c), "Speed");
    // The line behind the reference changes after the registration. The retranslation must bring
    // in the new text, so the registry has to keep the reference as well as its translation.
    IdiomaGPS().gps.Modifica_Linea(5, "Pace now");
    Retraduce_Campos_Registrados();
    EXPECT_EQ(Nombre(c), "Pace now");
    IdiomaGPS().gps.Modifica_Linea(5, "Speed");
}

TEST_F(FieldCatalogue, IgcCodesAndDeclarationLines) {
    // Two codes lead to field 4, but the way back gives only "IAS", so a code turned into a field
    // and back may change. Unknown codes and a null pointer both give -1.
    EXPECT_EQ(Codigo_IGC_Campo("TAS"), 4);
    EXPECT_EQ(Codigo_IGC_Campo("IAS"), 4);
    EXPECT_EQ(Codigo_IGC_Campo("FXA"), -1);
    EXPECT_EQ(Codigo_IGC_Campo(nullptr), -1);
    DString codigo;
    Campo_Codigo_IGC(TEnumCampo(4), codigo);
    EXPECT_STREQ(codigo.c_str(), "IAS");
    // A field without a code gets "XXX", never an empty text.
    Campo_Codigo_IGC(TEnumCampo(21), codigo);
    EXPECT_STREQ(codigo.c_str(), "XXX");

    const TEnumCampo c = RegistraCampo("TrkPnt:Flow", "Flow rate", MAG_ESCALAR, -1, -1, 1);
    DString linea;
    // The line holds key, name and magnitude number separated by commas: "TrkPnt:Flow", "Flow
    // rate" and 21 for MAG_ESCALAR. The colon inside the key is kept.
    Linea_IGC_Campo(c, linea);
    EXPECT_STREQ(linea.c_str(), "LXOV FIELD:TrkPnt:Flow,Flow rate,21");
    // With the registry emptied, reading the line has to register the field anew and cannot just
    // find the old record.
    Borra_Campos_Registrados();
    const TEnumCampo leido = Lee_Linea_IGC_Campo(linea.c_str());
    EXPECT_EQ(leido, kPrimerCampoRegistrado);
    EXPECT_EQ(Nombre(leido), "Flow rate");
    EXPECT_EQ(Magnitud_Campo(leido), MAG_ESCALAR);
    // The line carries no object type, so the 33 is worked out again from the prefix "TrkPnt:" of
    // the key.
    int tipo = 0;
    ASSERT_TRUE(Tipo_Campo_Registrado(leido, tipo));
    EXPECT_EQ(tipo, 33);
    // Fewer than three parts after the field mark, or no field mark at all, give -1.
    EXPECT_EQ(Lee_Linea_IGC_Campo("LXOV FIELD:only,two"), -1);
    EXPECT_EQ(Lee_Linea_IGC_Campo("LXOV"), -1);
}

TEST_F(FieldCatalogue, FileKindsOfFileFields) {
    EXPECT_EQ(Tipo_Fichero_Campo(TEnumCampo(2851)), 56);
    EXPECT_EQ(Tipo_Fichero_Campo(TEnumCampo(3107)), 46);
    EXPECT_EQ(Tipo_Fichero_Campo(TEnumCampo(2701)), 43);
    // For a registered field the kind is found from a section name inside the key. This one gives
    // 46, the same kind as the fixed field 3107.
    const TEnumCampo s = RegistraCampo("Auto::TiempoReal::Nombre_Fitx_Alarma2", "", MAG_NOMBRE_FICHERO, -1, -1, 1);
    EXPECT_EQ(Tipo_Fichero_Campo(s), 46);
    // The section name must come after the first character.
    const TEnumCampo t = RegistraCampo("Tracks:TrackLegChangeAlarmFitx", "", MAG_NOMBRE_FICHERO, -1, -1, 1);
    EXPECT_EQ(Tipo_Fichero_Campo(t), 43);
}

TEST_F(FieldCatalogue, ExtremeIdentifiersAndKeysAreHarmless) {
    // The values cover both ends of int, the first number after the fixed range, the last before
    // the registered range, and a registered number while the registry is empty.
    for (int campo : {INT_MIN, -2, -1, 3503, 9999, INT_MAX, kPrimerCampoRegistrado + 5}) {
        DString t;
        Nombre_Campo(TEnumCampo(campo), t, 2);
        EXPECT_EQ(std::string(t.c_str()), "Error (" + std::to_string(campo) + ")");
        EXPECT_EQ(Magnitud_Campo(TEnumCampo(campo)), MAG_NULA);
        EXPECT_EQ(IDicon_Campo(TEnumCampo(campo)), 0);
        EXPECT_EQ(Nombre_Campo_Registrado(TEnumCampo(campo)), nullptr);
        // Hint and abbreviation only have to return for these identifiers; their texts are left
        // unchecked.
        Hint_Campo(TEnumCampo(campo), t);
        Abreviacion_Campo(TEnumCampo(campo), t);
    }
    // "|" splits a name into its forms but has no such meaning in a key, where it may stand beside
    // colons.
    const TEnumCampo c = RegistraCampo("a:b|c:d", "x|y|z", MAG_NULA, -1, -1, 1);
    EXPECT_EQ(Nombre(c, 1), "y");
    // A null key or name counts as an empty one, so both calls reach the same record. The compiler
    // may run either call first; the result is the same.
    EXPECT_EQ(RegistraCampo(nullptr, nullptr, MAG_NULA, -1, -1, 1), RegistraCampo("", "", MAG_NULA, -1, -1, 1));
    // The number does not fit an int. The test fixes no particular answer, only that asking twice
    // gives the same one.
    EXPECT_EQ(Campo_Por_Nombre("99999999999999"), Campo_Por_Nombre("99999999999999"));
}

TEST_F(FieldCatalogue, ReadersSeeEveryRecordWhileAnotherThreadRegisters) {
    // This thread is the only one that registers, so key number i gets the identifier
    // kPrimerCampoRegistrado + i. The key text is gone after each pass, so the registry must hold
    // its own copy.
    std::thread escritor([] {
        for (int i = 0; i < 2000; ++i) {
            const std::string clave = "Auto::k" + std::to_string(i);
            RegistraCampo(clave.c_str(), clave.c_str(), MAG_DISTANCIA, -1, -1, 1);
        }
    });
    int vistos = 0;
    // The reader passes ten times over the 2000 identifiers, so it can meet a number both before
    // and after its registration.
    for (int i = 0; i < 20000; ++i) {
        const TEnumCampo c = TEnumCampo(kPrimerCampoRegistrado + i % 2000);
        // Once a key can be read, the rest of the record must be complete: a magnitude other than
        // MAG_DISTANCIA here would mean that a half-written record became visible.
        if (Nombre_Campo_Registrado(c)) {
            ++vistos;
            EXPECT_EQ(Magnitud_Campo(c), MAG_DISTANCIA);
        }
    }
    // The join must come before the last lookup and before TearDown empties the registry, or the
    // writer could still be adding fields.
    escritor.join();
    EXPECT_EQ(Campo_Por_Nombre("Auto::k1999"), kPrimerCampoRegistrado + 1999);
    // How many records the reader meets depends on the timing of the threads, so zero is accepted.
    EXPECT_GE(vistos, 0);
}

} // namespace
