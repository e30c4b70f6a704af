/*
 * Checks a set of elements as a container and as a file. Members are created on the heap and
 * handed to the set, which then answers queries, sums and searches by asking them and going down
 * into nested sets. Reading and writing go through a global table of exchange functions; the last
 * test replaces it with fakes that choose their outcome by file name, and must put the old table
 * back at the end. A set marked as root behaves differently from an ordinary one, so both are
 * compared side by side.
 */
#include "model/elements/element_set.h"

#include <gtest/gtest.h>

#include <string>

#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"

namespace {

// A member that answers the count fields with a fixed number.
class TMiembro : public TElementoGPS {
public:
    TMiembro(TTipoObjetoGPS tipo, double cuenta) : TElementoGPS(tipo, nullptr), cuenta(cuenta) {}
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo&) override {
        // Other fields are refused with the value untouched, as for an element that doesn't know
        // them.
        if (campo != TEnumCampo(1803) && campo != TEnumCampo(1901) && campo != TEnumCampo(1902)) return false;
        valor.SetDouble(cuenta);
        return true;
    }
    // Finds only itself, so a hit deeper in the tree proves that the set asked its children.
    bool Busca_Elemento_GPS(const TElementoGPS* e) const override { return e == this; }
    double cuenta;
};

TEST(ElementSet, AcceptsTracksRoutesAndWaypointListsOnly) {
    TConjuntoElemsGPS set(nullptr), raiz(nullptr);
    // The root takes no dragged elements, is not a file and lacks field 2701, while an ordinary
    // set has all three.
    raiz.SetRaiz(true);
    struct Caso {
        TTipoObjetoGPS tipo;
        bool acepta;
    } casos[] = {{OBJ_TRACK, true},   {OBJ_RUTA, true},  {OBJ_LISTA_BALIZAS, true},
                 {OBJ_BALIZA, false}, {OBJ_MAPA, false}, {OBJ_CONJUNTO, false}};
    for (const Caso& c : casos) {
        TElementoGPS e(c.tipo, nullptr);
        EXPECT_EQ(set.Aceptas_Drag(&e, false), c.acepta) << c.tipo;
        EXPECT_FALSE(raiz.Aceptas_Drag(&e, false)) << c.tipo;
    }
    EXPECT_FALSE(set.Aceptas_Drag(nullptr, false));
    EXPECT_TRUE(set.IsFile());
    EXPECT_FALSE(raiz.IsFile());
    TCampos campos, campos_raiz;
    set.Obten_Campos_Props(campos);
    raiz.Obten_Campos_Props(campos_raiz);
    // Busca gives the position of the field, or a negative number when it is absent; position 0 is
    // therefore a hit.
    EXPECT_GE(campos.Busca(TEnumCampo(2701)), 0);
    EXPECT_LT(campos_raiz.Busca(TEnumCampo(2701)), 0);
    EXPECT_STREQ(set.Nombre().c_str(), "Profiles");
}

TEST(ElementSet, WaypointListQueryAlsoGivesRoutesAndDescends) {
    TConjuntoElemsGPS set(nullptr);
    auto* track = new TMiembro(OBJ_TRACK, 1);
    auto* ruta = new TMiembro(OBJ_RUTA, 2);
    auto* lista = new TMiembro(OBJ_LISTA_BALIZAS, 3);
    auto* anidado = new TConjuntoElemsGPS(nullptr);
    auto* lista2 = new TMiembro(OBJ_LISTA_BALIZAS, 4);
    // lista2 hangs one level lower, so it can only turn up if the query goes down into the nested
    // set.
    anidado->Anyade_Hijo(lista2);
    for (TElementoGPS* e : {static_cast<TElementoGPS*>(track), static_cast<TElementoGPS*>(ruta),
                            static_cast<TElementoGPS*>(lista), static_cast<TElementoGPS*>(anidado)})
        set.Anyade_Hijo(e);

    TVectorElementosGPS v;
    TObtenHijosParams p;
    p.tipo = OBJ_LISTA_BALIZAS;
    // Asking for waypoint lists also brings the route. The order is that of the children, and
    // lista2 comes last because the nested set was added last.
    EXPECT_EQ(set.ObtenHijos_Adv(v, &p), 3);
    EXPECT_EQ(v[0], ruta);
    EXPECT_EQ(v[1], lista);
    EXPECT_EQ(v[2], lista2);

    TVectorElementosGPS todos;
    todos.Inserta(track);
    p.tipo = -1;
    // Type -1 and null parameters are different queries: with track already in the vector, the
    // first answers 1 and the second 4.
    EXPECT_EQ(set.ObtenHijos_Adv(todos, &p), 1);
    EXPECT_EQ(set.ObtenHijos_Adv(todos, nullptr), 4);

    EXPECT_TRUE(set.Busca_Elemento_GPS(lista2));
    EXPECT_TRUE(set.Busca_Elemento_GPS(&set));
    TMiembro fuera(OBJ_TRACK, 0);
    EXPECT_FALSE(set.Busca_Elemento_GPS(&fuera));
}

TEST(ElementSet, CountFieldsAreSummedWithoutDecimals) {
    TConjuntoElemsGPS set(nullptr);
    set.Anyade_Hijo(new TMiembro(OBJ_TRACK, 2.75));
    set.Anyade_Hijo(new TMiembro(OBJ_RUTA, 4.5));
    set.Anyade_Hijo(new TElementoGPS(OBJ_LISTA_BALIZAS, nullptr)); // answers nothing
    for (int campo : {1803, 1901, 1902}) {
        TValCampo v;
        EXPECT_TRUE(set.Retorna_Val_Campo_Global2(TEnumCampo(campo), v, TParamsRetValCampo()));
        // 2.75 + 4.5 gives 7.25. The number keeps its fraction and only the text drops it. The
        // member that answers nothing adds nothing and doesn't make the sum fail.
        EXPECT_DOUBLE_EQ(v.valor, 7.25);
        EXPECT_STREQ(v.texto.c_str(), "7");
    }
    TValCampo v;
    EXPECT_FALSE(set.Retorna_Val_Campo_Global2(TEnumCampo(1), v, TParamsRetValCampo()));
}

TEST(ElementSet, TakingOverChildrenAndLettingOneGo) {
    TConjuntoElemsGPS set(nullptr);
    set.SetNombre(TStringNomFitx("/data/trip.gpx"));
    // Set beforehand, so that the unmodified state after Asigna_Hijos shows it was cleared:
    // children just read from a file are no change to it.
    set.PonFlag(TElementoGPS::kFlagModificado, true);
    TVectorElementosGPS leidos(10, 10, true);
    auto* sin_nombre = new TElementoGPS(OBJ_TRACK, nullptr);
    sin_nombre->PonFlag(TElementoGPS::kFlagModificado, true);
    auto* con_nombre = new TElementoGPS(OBJ_RUTA, nullptr);
    con_nombre->SetNombre(TStringNomFitx("Ride"));
    leidos.Inserta(sin_nombre);
    leidos.Inserta(con_nombre);
    set.Asigna_Hijos(leidos);
    // The children are moved, not copied. The vector must come back empty, or the same pointers
    // would have two holders.
    EXPECT_EQ(leidos.Count(), 0);
    EXPECT_EQ(set.TieneHijos(), 2);
    EXPECT_FALSE(set.Modificado());
    EXPECT_FALSE(sin_nombre->Modificado());
    EXPECT_EQ(sin_nombre->GetPadre(), &set);
    // A member without a name takes the set's file name without the folder; one that has a name
    // keeps it.
    EXPECT_STREQ(sin_nombre->Nombre().c_str(), "trip.gpx");
    EXPECT_STREQ(con_nombre->Nombre().c_str(), "Ride");

    EXPECT_TRUE(set.Saca_Hijo(con_nombre));
    EXPECT_FALSE(set.Saca_Hijo(con_nombre));
    EXPECT_TRUE(set.Modificado());
    EXPECT_EQ(set.TieneHijos(), 1);
    // A child that was taken out belongs to the caller again, so the set will not delete it.
    delete con_nombre;
}

// Exchange formats of the test: "good.*" holds a track and a route, "bad.*" fails, "empty.*" reads nothing.
struct TFormatosPrueba {
    static bool Tipos(const TStringNomFitx& f, VectorS<int>& tipos) {
        // Looks only at the name without its extension. "good.kml" would pass here, so its refusal
        // when probing comes from the set itself.
        if (std::string(f.nom_fitx_sinext().c_str()) != "good") return false;
        for (int t : {0, 1})
            tipos.Inserta(&t);
        return true;
    }
    static bool Lee(const TStringNomFitx& f, TVectorElementosGPS& v, DString& error, TMonitorProc*) {
        const std::string nombre = f.nom_fitx_sinext().c_str();
        if (nombre == "bad") {
            // Leaves an element behind in the vector on purpose: after a failed read the set must
            // not take over what was read so far.
            v.Inserta(new TMiembro(OBJ_TRACK, 1)); // read in part, then failed
            error = "broken file";
            return false;
        }
        if (nombre == "good") {
            v.Inserta(new TMiembro(OBJ_TRACK, 1));
            auto* ruta = new TMiembro(OBJ_RUTA, 2);
            ruta->SetNombre(TStringNomFitx("leg"));
            v.Inserta(ruta);
        }
        return true;
    }
    static bool Guarda(const TStringNomFitx& f, const TVectorElementosGPS& v, DString& error, TMonitorProc*) {
        // Counted before the outcome is decided, so it holds the size of the last write, failed or
        // not.
        escritos = v.Count();
        if (std::string(f.nom_fitx_sinext().c_str()) == "bad") {
            error = "disk full";
            return false;
        }
        return true;
    }
    static inline int escritos = 0;
};

TEST(ElementSet, ReadsAndWritesItsFileThroughTheExchangeFormats) {
    const TFormatosIntercambio antes = FormatosIntercambio();
    TConjuntoElemsGPS set(nullptr);
    DString error;
    // An empty table has no functions to call. Reading, probing and writing must then return
    // false, and reading still names the file in its error.
    SetFormatosIntercambio(TFormatosIntercambio{});
    EXPECT_FALSE(set.LeeEx(TStringNomFitx("good.gpx"), error, nullptr, false, ""));
    EXPECT_NE(std::string(error.c_str()).find("good.gpx"), std::string::npos);
    EXPECT_FALSE(set.GravateComo(TStringNomFitx("good.gpx"), error, nullptr, ""));
    EXPECT_FALSE(set.LeeEx(TStringNomFitx("good.gpx"), error, nullptr, true, ""));

    SetFormatosIntercambio({&TFormatosPrueba::Tipos, &TFormatosPrueba::Lee, &TFormatosPrueba::Guarda});
    // Probing reads nothing into the set and looks into GPX files only.
    EXPECT_TRUE(set.LeeEx(TStringNomFitx("good.gpx"), error, nullptr, true, ""));
    EXPECT_FALSE(set.LeeEx(TStringNomFitx("good.kml"), error, nullptr, true, ""));
    EXPECT_FALSE(set.LeeEx(TStringNomFitx("bad.gpx"), error, nullptr, true, ""));
    EXPECT_EQ(set.TieneHijos(), 0);

    error = "";
    EXPECT_FALSE(set.LeeEx(TStringNomFitx("bad.gpx"), error, nullptr, false, ""));
    EXPECT_STREQ(error.c_str(), "broken file");
    EXPECT_EQ(set.TieneHijos(), 0);
    // The reader reports success but delivers nothing, and the set turns that into a failure.
    EXPECT_FALSE(set.LeeEx(TStringNomFitx("empty.gpx"), error, nullptr, false, ""));
    ASSERT_TRUE(set.LeeEx(TStringNomFitx("dir/good.gpx"), error, nullptr, false, ""));
    ASSERT_EQ(set.TieneHijos(), 2);
    EXPECT_STREQ(set.Nombre().c_str(), "dir/good.gpx");
    EXPECT_STREQ(set.Hijos()[0]->Nombre().c_str(), "good.gpx"); // unnamed members take the file's name
    EXPECT_STREQ(set.Hijos()[1]->Nombre().c_str(), "leg");
    EXPECT_EQ(set.Hijos()[0]->GetPadre(), &set);
    EXPECT_FALSE(set.Modificado());

    // The set takes a new name only after a successful write, so here it keeps "dir/good.gpx".
    EXPECT_FALSE(set.GravateComo(TStringNomFitx("out/bad.kml"), error, nullptr, ""));
    EXPECT_STREQ(error.c_str(), "disk full");
    EXPECT_STREQ(set.Nombre().c_str(), "dir/good.gpx");
    EXPECT_TRUE(set.GravateComo(TStringNomFitx("out/all.kmz"), error, nullptr, ""));
    EXPECT_EQ(TFormatosPrueba::escritos, 2);
    EXPECT_STREQ(set.Nombre().c_str(), "out/all.kmz");
    // The table is global, and the fakes would otherwise serve later tests.
    SetFormatosIntercambio(antes);
}

} // namespace
