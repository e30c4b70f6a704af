// Projection parameters through their tables: the exact definition texts of every class with free
// parameters, refused short definitions, what each class takes from a definition record, and the
// descriptor lists the properties editor and the equality test see.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datum_table.h"
#include "geodesy/albers_azimuthal.h"
#include "geodesy/lambert.h"
#include "geodesy/other_projections.h"
#include "geodesy/projection_defs.h"
#include "geodesy/transverse_mercator.h"

namespace {
using TFabrica = std::function<std::unique_ptr<TProyeccionVirtual>()>;

// The lambda captures nothing and builds a new default-constructed C on each call, so a table of
// cases can name a class and every case starts from an untouched object. It only works for classes
// with a default constructor.
template <class C> TFabrica Fabrica() {
    return [] { return std::make_unique<C>(); };
}

// The definition text of a projection as a holder writes it.
std::string Definicion(const TProyeccionVirtual& p) {
    DString texto;
    texto << static_cast<int>(p.tipo) << "," << p.Nombre() << ",";
    // Set before the parameters are written, because the expected texts carry eight decimals: an
    // untouched polyconic gives "18,Polyconic,0.00000000,".
    texto.SetPrecision_Floats(8);
    p.Escribe_Parametros(texto);
    // Returned as std::string, so the text outlives the local DString and EXPECT_EQ compares
    // contents, not pointers.
    return texto.c_str();
}

// A clone of a projection defined from a file is the same projection from the same file.
void ExpectCloneKeepsIdentity(const TProyeccionVirtual& p) {
    auto copia = p.Clona();
    // The text covers only type number, name and parameter values. Source file, preferred datum
    // and the defined mark are not in it, which is why they are compared one by one below.
    EXPECT_EQ(Definicion(*copia), Definicion(p)) << p.Nombre();
    EXPECT_EQ(copia->tipo, p.tipo) << p.Nombre();
    EXPECT_STREQ(copia->Nombre(), p.Nombre());
    EXPECT_STREQ(copia->fichero.c_str(), p.fichero.c_str()) << p.Nombre();
    EXPECT_EQ(copia->datum_preferido, p.datum_preferido) << p.Nombre();
    EXPECT_EQ(copia->definida, p.definida) << p.Nombre();
    EXPECT_TRUE(TProyeccion::Iguales(&p, copia.get())) << p.Nombre();
}

// Joins the labels in list order, each closed by "|", so one string comparison checks names, order
// and count together. The polyconic, for example, gives "Lon Origin(lon)|".
std::string Etiquetas(TProyeccionVirtual& p, bool flag) {
    VectorP<TParamProy> lista(kCapacidadParametros, kCapacidadParametros);
    p.Anyade_Parametros(lista, flag);
    std::string s;
    for (int i = 0; i < lista.Count(); ++i) {
        const TParamProy& d = *lista[i];
        s += d.etiqueta.c_str();
        // Only angles get a suffix. A latitude built as a longitude then shows up as a text
        // mismatch even when its label is right.
        if (d.tipo == TParamProy::kAngulo) s += d.latitud ? "(lat)" : "(lon)";
        s += "|";
    }
    return s;
}
} // namespace

// Within each entry the values differ from one another, so two swapped parameters cannot pass. The
// order is not the same for all classes: Transversal Mercator has longitude, latitude, false
// northing, false easting (-2, 49, -100000, 400000), while Lambert 1SP has latitude, longitude,
// false easting, false northing.
TEST(ProjectionParams, DefinitionTextsReadAndWriteEveryParameterInItsPlace) {
    Carga_Tabla_Datums();
    struct Caso {
        const char* entrada;
        const char* escrita;
    } casos[] = {
        {"25,Albers,29.5,45.5,23,-96,1000000,200000",
         "25,Albers,29.50000000,45.50000000,23.00000000,-96.00000000,1000000.00000000,200000.00000000,"},
        {"26,Lambert AzimuthalEqualArea,52,10,4321000,3210000",
         "26,Lambert AzimuthalEqualArea,52.00000000,10.00000000,4321000.00000000,3210000.00000000,"},
        {"5,Lambert 1SP,18,-77,250000,150000,0.99",
         "5,Lambert 1SP,18.00000000,-77.00000000,250000.00000000,150000.00000000,0.99000000,"},
        {"4,Lambert 2SP,44,49,46.5,3,700000,6600000",
         "4,Lambert 2SP,44.00000000,49.00000000,46.50000000,3.00000000,700000.00000000,6600000.00000000,"},
        {"31,Oblique Stereographic,46,25,500000,-100,0.99975",
         "31,Oblique Stereographic,46.00000000,25.00000000,500000.00000000,-100.00000000,0.99975000,"},
        {"18,Polyconic,-60.125", "18,Polyconic,-60.12500000,"},
        {"3,Transversal Mercator,-2,49,-100000,400000,0.9996012717",
         "3,Transversal Mercator,-2.00000000,49.00000000,-100000.00000000,400000.00000000,0.99960127,"},
    };
    for (const auto& c : casos) {
        TProyeccion h;
        DString error;
        ASSERT_TRUE(h.Lee_IMP(DString(c.entrada), error)) << c.entrada << ": " << error.c_str();
        DString escrita;
        h.Guarda_Definicion(escrita);
        // Compared as exact text, including the closing comma and the rounding to eight decimals:
        // 0.9996012717 is written as 0.99960127.
        EXPECT_STREQ(escrita.c_str(), c.escrita) << c.entrada;
        // What was written reads back to the same projection.
        TProyeccion otra;
        ASSERT_TRUE(otra.Lee_IMP(DString(c.escrita), error)) << c.escrita;
        // Equality has to tolerate the rounding of the written text. The Transversal Mercator
        // scale comes back about 1.7e-9 away from the one first read, well inside the 1e-6 that
        // descriptors allow.
        EXPECT_TRUE(h.Igual(otra)) << c.escrita;
    }
}

// The words go straight to Lee_Parametros, without the holder, so finding the class by number or
// name plays no part. The first word is the name and there is no type number before it:
// Transversal Mercator needs five values after its name and gets four, and Polyconic gets none.
TEST(ProjectionParams, ShortDefinitionIsRefusedAndChangesNothing) {
    Carga_Tabla_Datums();
    struct Caso {
        TFabrica fabrica;
        const char* corta; // one word short
    } casos[] = {
        {Fabrica<TProyeccionAlbers>(), "Albers,1,2,3,4,5"},
        {Fabrica<TProyeccionLambert_AzimuthalEqualArea>(), "Lambert AzimuthalEqualArea,1,2,3"},
        {Fabrica<TProyeccionLambert_1SP>(), "Lambert 1SP,1,2,3,4"},
        {Fabrica<TProyeccionLambert_2SP>(), "Lambert 2SP,1,2,3,4,5"},
        {Fabrica<TProyeccionObliqueStereographic>(), "Oblique Stereographic,1,2,3,4"},
        {Fabrica<TProyeccionPolyconic>(), "Polyconic"},
        {Fabrica<TProyeccionTransversalMercator>(), "Transversal Mercator,1,2,3,4"},
    };
    for (const auto& c : casos) {
        auto p = c.fabrica();
        // Taken before the attempt, so the check needs no knowledge of the default values of each
        // class.
        std::string antes = Definicion(*p);
        VectorS<DString> palabras;
        DString(c.corta).Separa_En_Palabras(",", palabras);
        EXPECT_FALSE(p->Lee_Parametros(palabras)) << c.corta;
        // Catches a reader that stores values as it goes and notices the missing word too late:
        // the 1, 2, 3 of the short text would then appear here.
        EXPECT_EQ(Definicion(*p), antes) << c.corta;
    }
}

TEST(ProjectionParams, DefinitionRecordsGiveWhatEachClassTakes) {
    Carga_Tabla_Datums();
    // One record serves all cases and only its mask changes between them. The values 11 to 16 are
    // all different, so each number in an expected text points back to a single field.
    TDatosProyeccion d;
    d.nombre = "Mine";
    d.lon_origen = 11;
    d.lat_origen = 12;
    d.FN = 13;
    d.FE = 14;
    d.factor_escala = 0.5;
    d.lat1 = 15;
    d.lat2 = 16;
    d.datum_preferido = 3;
    struct Caso {
        TFabrica fabrica;
        int32_t mascara;     // the one the class needs
        const char* escrita; // definition text after taking the record
        // Expected state after the record is taken; it differs by class. Albers and the azimuthal
        // one do not mark themselves as defined, and Transversal Mercator does not take the
        // preferred datum, so its index stays at -1.
        bool definida, datum;
    } casos[] = {
        {Fabrica<TProyeccionLambert_1SP>(), TDatosProyeccion::kMascaraUnParalelo,
         "100,Mine,12.00000000,11.00000000,14.00000000,13.00000000,0.50000000,", true, true},
        {Fabrica<TProyeccionLambert_2SP>(), TDatosProyeccion::kMascaraDosParalelos,
         "100,Mine,15.00000000,16.00000000,12.00000000,11.00000000,14.00000000,13.00000000,", true, true},
        {Fabrica<TProyeccionLambert_AzimuthalEqualArea>(), TDatosProyeccion::kMascaraDosParalelos,
         "100,Mine,12.00000000,11.00000000,14.00000000,13.00000000,", false, true},
        {Fabrica<TProyeccionObliqueStereographic>(), TDatosProyeccion::kMascaraUnParalelo,
         "100,Mine,12.00000000,11.00000000,14.00000000,13.00000000,0.50000000,", true, true},
        {Fabrica<TProyeccionTransversalMercator>(), TDatosProyeccion::kMascaraUnParalelo,
         "100,Mine,11.00000000,12.00000000,13.00000000,14.00000000,0.50000000,", true, false},
        {Fabrica<TProyeccionAlbers>(), TDatosProyeccion::kMascaraDosParalelos,
         "100,Mine,15.00000000,16.00000000,12.00000000,11.00000000,14.00000000,13.00000000,", false, true},
    };
    for (const auto& c : casos) {
        auto p = c.fabrica();
        // Kept before SetParametros renames the projection to "Mine"; afterwards the failure
        // messages could no longer tell the cases apart.
        std::string nombre = p->Nombre();
        DString error;
        // One key short: refused with its message, nothing taken.
        std::string antes = Definicion(*p);
        // Clears the false easting bit and leaves the rest of the needed mask as it is, so the
        // refusal can only come from that one key.
        d.mascara = c.mascara & ~TDatosProyeccion::kFE;
        EXPECT_FALSE(p->SetParametros(d, 100, error)) << nombre;
        EXPECT_STREQ(error.c_str(), "parameter mask error") << nombre;
        EXPECT_EQ(Definicion(*p), antes) << nombre;
        EXPECT_EQ(p->datum_preferido, -1) << nombre;
        EXPECT_EQ(p->definida, 0) << nombre;

        // The same object is used again after its refusal, which also shows that a refused record
        // does not stop a complete one from being taken.
        d.mascara = c.mascara;
        // The text still holds "parameter mask error" from the refusal. Without clearing it, the
        // check that success leaves no message would fail.
        error = "";
        ASSERT_TRUE(p->SetParametros(d, 100, error)) << nombre << ": " << error.c_str();
        EXPECT_STREQ(error.c_str(), "") << nombre;
        // The 100 passed in becomes the type number and the record's name replaces the class name.
        // Lambert 1SP then writes latitude 12, longitude 11, easting 14, northing 13 and scale
        // 0.5.
        EXPECT_EQ(Definicion(*p), c.escrita) << nombre;
        EXPECT_EQ(p->definida, c.definida ? 1 : 0) << nombre;
        EXPECT_EQ(p->datum_preferido, c.datum ? 3 : -1) << nombre;
        // A projection defined from a file keeps its identity, values and source when cloned.
        p->fichero = "OrvanProy_mine.dat";
        ExpectCloneKeepsIdentity(*p);
    }
}

TEST(ProjectionParams, PolyconicRecordsGiveTheCentralMeridian) {
    Carga_Tabla_Datums();
    // The polyconic has a central meridian and nothing else: a record must name it, and one that moves
    // the origin, shifts or scales the grid is refused rather than drawn in the wrong place.
    constexpr int32_t kNecesaria = TDatosProyeccion::kVersion | TDatosProyeccion::kProjection |
                                   TDatosProyeccion::kName | TDatosProyeccion::kLonOrigin;
    // Extra keys alone are no reason to refuse: the two-parallel mask passes while the origin
    // latitude and shifts are 0 and the scale is 1. The last three cases each move away from those
    // neutral values, by shifts, by an origin latitude of 10 and by a scale of 0.9996.
    struct Caso {
        int32_t mascara;
        double lat0, FE, FN, k0;
        const char* error; // null: taken
    } casos[] = {
        {kNecesaria, 0, 0, 0, 1, nullptr},
        {TDatosProyeccion::kMascaraDosParalelos, 0, 0, 0, 1, nullptr},
        {kNecesaria & ~TDatosProyeccion::kLonOrigin, 0, 0, 0, 1, "parameter mask error"},
        {kNecesaria & ~TDatosProyeccion::kVersion, 0, 0, 0, 1, "parameter mask error"},
        {TDatosProyeccion::kMascaraUnParalelo, 0, 5000000, 10000000, 1, "parameter value not supported"},
        {TDatosProyeccion::kMascaraUnParalelo, 10, 0, 0, 1, "parameter value not supported"},
        {TDatosProyeccion::kMascaraUnParalelo, 0, 0, 0, 0.9996, "parameter value not supported"},
    };
    for (const auto& c : casos) {
        TDatosProyeccion d;
        d.nombre = "Brazil";
        d.lon_origen = -54;
        d.lat_origen = c.lat0;
        d.FE = c.FE;
        d.FN = c.FN;
        d.factor_escala = c.k0;
        d.datum_preferido = 3;
        d.mascara = c.mascara;
        // A fresh object for each case, so a refused record is compared with the defaults and not
        // with what an earlier case left behind.
        TProyeccionPolyconic p;
        DString error;
        const bool bien = p.SetParametros(d, 100, error);
        if (c.error) {
            EXPECT_FALSE(bien) << c.mascara;
            EXPECT_STREQ(error.c_str(), c.error) << c.mascara;
            // Type, name and meridian are all still the defaults: neither the 100, nor "Brazil",
            // nor -54 was taken before the refusal.
            EXPECT_EQ(Definicion(p), "18,Polyconic,0.00000000,") << c.mascara;
            EXPECT_EQ(p.datum_preferido, -1) << c.mascara;
            continue;
        }
        ASSERT_TRUE(bien) << c.mascara << ": " << error.c_str();
        EXPECT_EQ(Definicion(p), "100,Brazil,-54.00000000,") << c.mascara;
        EXPECT_EQ(p.datum_preferido, 3) << c.mascara;
        p.fichero = "OrvanProy_brazil.dat";
        ExpectCloneKeepsIdentity(p);
    }
}

TEST(ProjectionParams, DescriptorListsNameEveryParameter) {
    Carga_Tabla_Datums();
    // These four labels appear in the same order in several classes, so they are written once.
    // They are compared letter by letter and must follow the labels in the classes exactly.
    const std::string origen = "Latitude of Origin(lat)|Longitud of Origin(lon)|False Easting|False Northing|";
    const std::string paralelos = "Standard Parallel 1(lat)|Standard Parallel 2(lat)|";
    struct Caso {
        TFabrica fabrica;
        std::string etiquetas;
        bool oculta_definida; // lists nothing with the flag once defined from a file
    } casos[] = {
        {Fabrica<TProyeccionAlbers>(), paralelos + origen, false},
        {Fabrica<TProyeccionLambert_AzimuthalEqualArea>(), origen, false},
        {Fabrica<TProyeccionLambert_1SP>(), origen + "Scale Factor|", false},
        {Fabrica<TProyeccionLambert_2SP>(), paralelos + origen, false},
        {Fabrica<TProyeccionLambert_93>(), paralelos + origen, false},
        {Fabrica<TProyeccionObliqueStereographic>(), origen + "Scale Factor|", true},
        {Fabrica<TProyeccionPolyconic>(), "Lon Origin(lon)|", false},
        {Fabrica<TProyeccionTransversalMercator>(), origen + "Scale Factor|", true},
        {Fabrica<TProyeccion_TM_BNG>(), origen + "Scale Factor|", true},
    };
    for (const auto& c : casos) {
        auto p = c.fabrica();
        EXPECT_EQ(Etiquetas(*p, false), c.etiquetas) << p->Nombre();
        // The flag alone hides nothing: while the projection is not defined from a file, both
        // calls must give the full list.
        EXPECT_EQ(Etiquetas(*p, true), c.etiquetas) << p->Nombre();
        // Set by hand in place of reading a definition file, since this mark together with the
        // flag is what makes some classes hide their list.
        p->definida = 1;
        EXPECT_EQ(Etiquetas(*p, true), c.oculta_definida ? "" : c.etiquetas) << p->Nombre();
        // A clone lists the same values: the parameters travel with it.
        auto copia = p->Clona();
        EXPECT_TRUE(TProyeccion::Iguales(p.get(), copia.get())) << p->Nombre();
    }
}

namespace {

// Every projection class, each made as the program makes it.
std::vector<TFabrica> TodasLasClases() {
    // The default constructor is not used for the file-based type, UTM and ECEF, which get a type
    // id, a zone with its flag, and a flag from their own lambdas. A new projection class has to
    // be added here, or the copy test below will not cover it.
    return {
        Fabrica<TProyeccionTransversalMercator>(),
        Fabrica<TProyeccion_TM_BNG>(),
        Fabrica<TProyeccion_TM_Irish>(),
        [] { return std::make_unique<TProyeccion_TM_File>(kProyPrimeraDeFichero); },
        [] { return std::make_unique<TProyeccionUTM>(31, true); },
        Fabrica<TProyeccionMGRS>(),
        Fabrica<TProyeccionAlbers>(),
        Fabrica<TProyeccionLambert_AzimuthalEqualArea>(),
        [] { return std::make_unique<TProyeccionECEF>(true); },
        Fabrica<TProyeccionEquirectangular>(),
        Fabrica<TProyeccionDefault>(),
        Fabrica<TProyeccionLambert_1SP>(),
        Fabrica<TProyeccionLambert_2SP>(),
        Fabrica<TProyeccionLambert_93>(),
        Fabrica<TProyeccionLatLon>(),
        Fabrica<TProyeccionLatLonMetros>(),
        Fabrica<TProyeccionMercator>(),
        Fabrica<TProyeccionMercatorElliptical>(),
        Fabrica<TProyeccionObliqueStereographic>(),
        Fabrica<TProyeccionPolyconic>(),
        Fabrica<TProyeccionSuiza>(),
    };
}

} // namespace

TEST(ProjectionParams, EveryCopyKeepsTheProjectionsIdentity) {
    Carga_Tabla_Datums();
    // A projection read from a file carries a name, type id, aliases, source and preferred datum of its
    // own; a copy of any class (a map taking it, a holder copied) must be that same projection.
    for (const TFabrica& fabrica : TodasLasClases()) {
        auto p = fabrica();
        // Read before the name is overwritten below, so a failure message still says which class
        // broke.
        const std::string clase = p->Nombre();
        // The offset of 7 matters for the file-based class, whose factory already uses the first
        // file id: a clone built from the constructor value instead of the current one would show.
        p->tipo = kProyPrimeraDeFichero + 7;
        p->nombre = "Mine";
        p->alias = "Other;Third";
        p->fichero = "OrvanProy_mine.dat";
        p->definida = 1;
        p->datum_preferido = 5;
        p->metros = 0;
        auto copia = p->Clona();
        // Stops here on a null clone, because everything after it dereferences the copy.
        ASSERT_NE(copia, nullptr) << clase;
        EXPECT_EQ(copia->tipo, p->tipo) << clase;
        EXPECT_STREQ(copia->nombre.c_str(), "Mine") << clase;
        EXPECT_STREQ(copia->alias.c_str(), "Other;Third") << clase;
        EXPECT_STREQ(copia->fichero.c_str(), "OrvanProy_mine.dat") << clase;
        EXPECT_EQ(copia->definida, 1) << clase;
        EXPECT_EQ(copia->datum_preferido, 5) << clase;
        EXPECT_EQ(copia->metros, 0) << clase;
        // Adds the parameters particular to each class to the shared fields checked above.
        EXPECT_EQ(Definicion(*copia), Definicion(*p)) << clase;
    }
}

// Descriptors compare their values within 1e-6, and only when both have one; the builders give each its kind.
TEST(ProjectionParams, DescriptorsAreEqualWithinAMillionth) {
    // Against a, b is off by 5e-7, inside the tolerance, and c by 1e-5, outside it.
    double a = 1.0, b = 1.0000005, c = 1.00001;
    uint8_t si = 1, no = 0, limitado = 3;
    VectorP<TParamProy> lista(kCapacidadParametros, kCapacidadParametros, true);
    Anyade_Param_Angulo(lista, a, "a", true);
    Anyade_Param_Angulo(lista, b, "b", true);
    Anyade_Param_Angulo(lista, c, "c", true);
    Anyade_Param_Longitud(lista, a, "length");
    Anyade_Param_SiNo(lista, si, "yes");
    Anyade_Param_SiNo(lista, no, "no");
    Anyade_Param_Limitado(lista, limitado, "zone", 1, 60);
    // Asserted, not just expected, because the checks below index the list up to 6.
    ASSERT_EQ(lista.Count(), 7);
    EXPECT_TRUE(TParamProy::Igual(*lista[0], *lista[1]));
    EXPECT_FALSE(TParamProy::Igual(*lista[0], *lista[2]));
    // Both descriptors are built on the same variable, so the values agree and only the kind can
    // make them unequal.
    EXPECT_FALSE(TParamProy::Igual(*lista[0], *lista[3])) << "an angle is no length";
    EXPECT_EQ(lista[3]->tipo, TParamProy::kNumero);
    EXPECT_EQ(lista[4]->tipo, TParamProy::kFlag);
    EXPECT_FALSE(TParamProy::Igual(*lista[4], *lista[5]));
    EXPECT_EQ(lista[6]->tipo, TParamProy::kEnteroCorto);
    EXPECT_EQ(lista[6]->minimo, 1);
    EXPECT_EQ(lista[6]->maximo, 60);
    // The value is cleared in a copy, so the descriptor in the list keeps its own and exactly one
    // side lacks a value.
    TParamProy sin_valor = *lista[0];
    sin_valor.numero = nullptr;
    EXPECT_FALSE(TParamProy::Igual(sin_valor, *lista[0]));
}
