// Tests of the layer element and the layer sets: scale limits and their walk up the tree, styles by
// night vision, names by language, field edits, and the queries of a set (free ids, names, current
// layer, largest scale).
#include "layers/polyline_layer.h"

#include <gtest/gtest.h>

#include "base/program_language.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "layers/layer_set.h"

namespace {

// Night vision switched for one scope.
class VisionNocturna {
public:
    // The old value is kept before the new one is set, because members are initialised before the
    // constructor's body runs.
    explicit VisionNocturna(int valor) : antes(Config().Vision_Nocturna) { Config().Vision_Nocturna = valor; }
    // Runs also when an ASSERT leaves the test early, so the global setting does not leak into the
    // next test.
    ~VisionNocturna() { Config().Vision_Nocturna = antes; }

private:
    int antes;
};

// A layer with a name and id appended to a set.
TCapaPolilineas* Capa(TCapasPolilineas& s, int32_t id, const char* nombre = "") {
    // The link to the set is made by hand; without it the scale test and the search for the root
    // could not climb from a layer to those around it.
    TCapaPolilineas* c = s.capas.AppendNew();
    c->SetPadre(&s);
    c->id = id;
    c->SetNombre(TStringNomFitx(nombre));
    return c;
}

TEST(PolylineLayer, CurrentStyleFollowsNightVision) {
    TCapaPolilineas capa;
    capa.estilo_dia.ancho_pixels = 2;
    capa.estilo_noche.ancho_pixels = 5;
    {
        VisionNocturna v(0);
        // The cast calls the method on a const layer, so the const form of Estilo_Actual is the
        // one tested.
        EXPECT_EQ(static_cast<const TCapaPolilineas&>(capa).Estilo_Actual()->ancho_pixels, 2);
    }
    {
        VisionNocturna v(1);
        EXPECT_EQ(static_cast<const TCapaPolilineas&>(capa).Estilo_Actual()->ancho_pixels, 5);
    }
    EXPECT_EQ(capa.MostrarNombres(), 1);
}

// Readers lean on these defaults: a field that a file or text line lacks keeps the value listed
// here, such as id 9000, opacity -1 or width 1.
TEST(PolylineLayer, NewLayerHasTheDefaults) {
    TCapaPolilineas c;
    EXPECT_EQ(c.Tipo_Obj(), OBJ_CAPA_POLILINEAS);
    EXPECT_EQ(c.id, 9000);
    EXPECT_TRUE(c.TieneFlag(TElementoGPS::kFlagVisible));
    EXPECT_EQ(c.estilo_dia.ancho_pixels, 1);
    EXPECT_EQ(c.estilo_dia.estilo_linea, 0);
    EXPECT_FLOAT_EQ(c.estilo_dia.ancho_metros, 0.0f);
    EXPECT_EQ(c.estilo_dia.color_linea.col, 0xFFFFFFFFu);
    EXPECT_EQ(c.estilo_dia.alfa, -1);
    EXPECT_EQ(c.estilo_noche.ancho_pixels, 1);
    EXPECT_EQ(c.tipo_global, -1);
    EXPECT_EQ(c.valor_1128, 11);
    EXPECT_EQ(c.habilitada, 1);
    EXPECT_EQ(c.palabra_extra1, -1);
    // A new layer has no scale limits, so even scale 0 shows it.
    EXPECT_TRUE(c.Visible_Escala(0.0f, 0));
}

// A limit at or below 0.00001 is no limit; below 0.0001 it reads back as a text instead of a number.
TEST(PolylineLayer, TinyScaleLimitsAreNoLimitAndReadAsText) {
    struct Caso {
        float escala;
        bool limite;
        bool como_texto;
    };
    // The values sit on and next to both thresholds. 0.00001 is still no limit but 0.000011 is
    // one, and 0.00009 reads as text while 0.0001 reads as a number.
    const Caso casos[] = {
        {0.0f, false, true},    {0.00001f, false, true}, {0.000011f, true, true},
        {0.00009f, true, true}, {0.0001f, true, false},  {0.5f, true, false},
    };
    for (const Caso& k : casos) {
        TCapaPolilineas c;
        c.escala_maxima = k.escala;
        c.escala_minima = k.escala;
        // The scales were written straight into the fields, so the flags derived from them have to
        // be brought up to date by hand.
        c.Prepara_Escalas();
        EXPECT_EQ(c.tiene_maxima != 0, k.limite) << k.escala;
        EXPECT_EQ(c.tiene_minima != 0, k.limite) << k.escala;
        EXPECT_EQ(c.tiene_limites != 0, k.limite) << k.escala;
        for (int campo : {1106, 1112}) {
            TValCampo v;
            // For these two fields, true means that the text is the final answer and false that
            // the number is to be used.
            const bool final = c.Retorna_Val_Campo_Global2(TEnumCampo(campo), v, TParamsRetValCampo());
            EXPECT_EQ(final, k.como_texto) << campo << " " << k.escala;
            if (k.como_texto) {
                EXPECT_STREQ(v.texto.c_str(), IdiomaGPS().gps[143].c_str());
            }
        }
    }
}

// The same limits, 0.01 to 1, are tested in three forms: as a scale, as its inverse and as a
// whole-number zoom.
TEST(PolylineLayer, ScaleTestsBoundTheMapScale) {
    TCapaPolilineas c;
    c.escala_minima = 0.01f;
    c.escala_maxima = 1.0f;
    c.Prepara_Escalas();
    EXPECT_FALSE(c.Visible_Escala(0.005f, 0));
    EXPECT_TRUE(c.Visible_Escala(0.5f, 0));
    EXPECT_FALSE(c.Visible_Escala(1.5f, 0));
    // Shift 1 doubles the limits.
    EXPECT_TRUE(c.Visible_Escala(1.5f, 1));
    // An inverse of 200 is the scale 0.005, below the minimum; 2 is 0.5, inside; 0.5 is the scale
    // 2, above the maximum.
    EXPECT_FALSE(c.Visible_Escala_Inversa(200.0f, 0));
    EXPECT_TRUE(c.Visible_Escala_Inversa(2.0f, 0));
    EXPECT_FALSE(c.Visible_Escala_Inversa(0.5f, 0));
    // Zoom limits: integer parts of inverse x 2^shift.
    EXPECT_TRUE(c.Visible_Zoom(2 * 65536, 16));
    // The inverse limits are 1 and 100. With shift 16 they become 65536 and 100 x 65536, so 101 x
    // 65536 is too large and 65535 is one too small.
    EXPECT_FALSE(c.Visible_Zoom(101 * 65536, 16));
    EXPECT_FALSE(c.Visible_Zoom(65535, 16));
    // With shift 0 the limits are 1 and 100. Against those of shift 16 a zoom of 50 would fail, so
    // the limits must be worked out again when the shift changes.
    EXPECT_TRUE(c.Visible_Zoom(50, 0));
    EXPECT_EQ(c.desplazamiento_zoom, 0);
    // A disabled layer is hidden even at a scale within its limits.
    c.habilitada = 0;
    EXPECT_FALSE(c.Visible_Escala(0.5f, 0));
}

// A layer shows only if the layers around it show too. The limit and the hidden flag are set on
// the parent, and the answer of the child changes.
TEST(PolylineLayer, ScaleTestWalksUpThroughEnclosingLayers) {
    TCapasPolilineasMain raiz;
    TCapaPolilineas* padre = Capa(raiz, 1, "Parent");
    TCapaPolilineas* hijo = Capa(*padre->Crea_Subcapas(), 2, "Child");
    EXPECT_TRUE(hijo->Visible_Escala(0.0f, 0));
    padre->escala_minima = 0.001f;
    padre->Prepara_Escalas();
    // The on/off question of the chain fails for a chain with a minimum scale.
    EXPECT_FALSE(hijo->Visible_Escala(0.0f, 0));
    EXPECT_TRUE(hijo->Visible_Escala(0.5f, 0));
    padre->PonFlag(TElementoGPS::kFlagVisible, false);
    EXPECT_FALSE(hijo->Visible_Escala(0.5f, 0));
    EXPECT_EQ(hijo->Capa_Padre(), padre);
    EXPECT_EQ(padre->Capa_Padre(), nullptr);
    EXPECT_EQ(hijo->Conjunto_Raiz(), &raiz);
    // The chain runs upwards from the layer itself: the child finds the id of its parent, but the
    // parent does not find that of its child.
    EXPECT_TRUE(hijo->Tiene_Id_En_Cadena(1));
    EXPECT_FALSE(padre->Tiene_Id_En_Cadena(2));
}

// The same edit of field 1107 is made twice. Night vision decides which of the two styles receives
// the width, and the other one stays as it was.
TEST(PolylineLayer, NightVisionEditsGoToTheNightStyle) {
    TCapaPolilineas c;
    DString error;
    TValCampo v;
    v.valor = 3.0;
    {
        VisionNocturna n(1);
        ASSERT_TRUE(c.Modifica_Campo_Global2(TEnumCampo(1107), v, error));
    }
    EXPECT_EQ(c.estilo_noche.ancho_pixels, 3);
    EXPECT_EQ(c.estilo_dia.ancho_pixels, 1);
    {
        VisionNocturna n(0);
        ASSERT_TRUE(c.Modifica_Campo_Global2(TEnumCampo(1107), v, error));
    }
    EXPECT_EQ(c.estilo_dia.ancho_pixels, 3);
}

TEST(PolylineLayer, LanguagePickChoosesTheSelectedPiece) {
    struct Caso {
        const char* texto;
        int indice;
        const char* esperado;
    };
    // An index beyond the pieces gives the first one. Empty pieces are skipped, so "a||b" has "b"
    // at index 1, but a text that begins with the separator is left whole. Spaces and tabs around
    // the chosen piece are trimmed.
    const Caso casos[] = {
        {"a|b", 1, "b"},       {"a|b", 0, "a"},  {"a|b", 5, "a"},         {"|b", 1, "|b"},
        {"plain", 1, "plain"}, {"a||b", 1, "b"}, {" a |\t b \t", 1, "b"}, {"a|", 0, "a"},
    };
    for (const Caso& k : casos) {
        TSelectorIdioma s;
        s.indice = k.indice;
        DString t(k.texto);
        s.Elige_Texto(t);
        EXPECT_STREQ(t.c_str(), k.esperado) << k.texto << " " << k.indice;
    }
}

TEST(PolylineLayer, LanguageListIndexIsTheLastMatchingCode) {
    const char* corto = IdiomaGPS().NomCurtIdioma2(-1);
    ASSERT_NE(corto, nullptr);
    std::string actual(corto);
    // The code is put in lower case to show that the comparison ignores case.
    for (char& ch : actual)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    TSelectorIdioma s;
    // The empty entry is not counted: QQ is 0, ZZ is 1 and the current language is 2.
    s.Asigna_Lista(("QQ,,ZZ," + actual + ",RR").c_str());
    EXPECT_EQ(s.indice, 2);
    s.Asigna_Lista("QQ,ZZ");
    // A list without the current language sets the index back to 0 and does not keep the 2 from
    // before.
    EXPECT_EQ(s.indice, 0);
}

TEST(PolylineLayer, FieldEditsStoreWhatEachFieldSays) {
    TCapaPolilineas c;
    DString error;
    TValCampo v;
    // Number and text differ on purpose, so the stored value shows which of them the field takes.
    v.valor = 55.0;
    v.texto = "1234";
    // 1117 takes the edited text as a decimal integer, not the edited number.
    ASSERT_TRUE(c.Modifica_Campo_Global2(TEnumCampo(1117), v, error));
    EXPECT_EQ(c.tipo_global, 1234);
    // 1101 and 1128 are not stored.
    EXPECT_FALSE(c.Modifica_Campo_Global2(TEnumCampo(1101), v, error));
    EXPECT_FALSE(c.Modifica_Campo_Global2(TEnumCampo(1128), v, error));
    EXPECT_EQ(c.id, 9000);
    EXPECT_EQ(c.valor_1128, 11);
    // The name edit clears the raw name; the raw name edit keeps the displayed name.
    c.nombre_bruto = "x|y";
    v.texto = "Roads";
    ASSERT_TRUE(c.Modifica_Campo_Global2(TEnumCampo(1102), v, error));
    EXPECT_STREQ(c.Nombre().c_str(), "Roads");
    EXPECT_TRUE(c.nombre_bruto.IsEmpty());
    v.texto = "Raw";
    ASSERT_TRUE(c.Modifica_Campo_Global2(TEnumCampo(1126), v, error));
    EXPECT_STREQ(c.Nombre().c_str(), "Roads");
    EXPECT_STREQ(c.nombre_bruto.c_str(), "Raw");
    // The value 2 hides the layer, so the field does not treat just any number other than zero as
    // visible.
    v.valor = 2.0;
    ASSERT_TRUE(c.Modifica_Campo_Global2(TEnumCampo(1105), v, error));
    EXPECT_FALSE(c.TieneFlag(TElementoGPS::kFlagVisible));
    v.valor = 0.25;
    ASSERT_TRUE(c.Modifica_Campo_Global2(TEnumCampo(1106), v, error));
    // The edit brings the derived values up to date by itself, without a call to Prepara_Escalas:
    // 1 / 0.25 = 4.
    EXPECT_TRUE(c.tiene_maxima);
    EXPECT_FLOAT_EQ(c.inversa_maxima, 4.0f);
    // An unknown field changes nothing and reads as "Internal Error".
    EXPECT_FALSE(c.Modifica_Campo_Global2(TEnumCampo(1113), v, error));
    TValCampo r;
    EXPECT_FALSE(c.Retorna_Val_Campo_Global2(TEnumCampo(1113), r, TParamsRetValCampo()));
    EXPECT_STREQ(r.texto.c_str(), "Internal Error");
    EXPECT_TRUE(c.Retorna_Val_Campo_Global2(TEnumCampo(1117), r, TParamsRetValCampo()));
    EXPECT_STREQ(r.texto.c_str(), "1234");
    EXPECT_EQ(c.Campo_Global_Editable(TEnumCampo(1115)), 0);
    EXPECT_EQ(c.Campo_Global_Editable(TEnumCampo(1117)), 1);
}

// The second constructor argument makes a reduced layer. Having sub-layers adds one property to
// the full list, so it grows from 21 to 22; a new property means new counts here.
TEST(PolylineLayer, ReducedLayerOffersTheShortPropertyList) {
    TCapaPolilineas completa(nullptr, 0);
    TCapaPolilineas reducida(nullptr, 1);
    TCampos a, b;
    completa.Obten_Campos_Props(a);
    reducida.Obten_Campos_Props(b);
    EXPECT_EQ(b.Count(), 5);
    EXPECT_EQ(a.Count(), 21);
    completa.Crea_Subcapas();
    TCampos c;
    completa.Obten_Campos_Props(c);
    EXPECT_EQ(c.Count(), 22);
}

TEST(PolylineLayer, WidthOnTheGroundInheritsFromTheEnclosingLayer) {
    TCapasPolilineasMain raiz;
    TCapaPolilineas* padre = Capa(raiz, 1);
    TCapaPolilineas* hijo = Capa(*padre->Crea_Subcapas(), 2);
    padre->estilo_dia.ancho_metros = 2.0f;
    hijo->estilo_dia.ancho_metros = 0.05f;
    // The widths above were set in the day style, so the day style must be the current one.
    VisionNocturna n(0);
    // A width of 0.05 is too small to count as the layer's own, while 0.1 below does count. With
    // true the width is taken from the enclosing layer, with false the answer is -1.
    EXPECT_FLOAT_EQ(hijo->Ancho_Metros(true), 2.0f);
    EXPECT_FLOAT_EQ(hijo->Ancho_Metros(false), -1.0f);
    hijo->estilo_dia.ancho_metros = 0.1f;
    EXPECT_FLOAT_EQ(hijo->Ancho_Metros(true), 0.1f);
}

TEST(PolylineLayer, EmptyNameTakesTheGlobalTypeName) {
    TCapaPolilineas c;
    c.id = 3001;
    DString n;
    c.Nom__Elemento(n);
    EXPECT_STREQ(n.c_str(), IdiomaGPS().capas[3].c_str());
    // An id without a type name must empty the text, which still holds the name from the first
    // call.
    c.id = 4242;
    c.Nom__Elemento(n);
    EXPECT_STREQ(n.c_str(), "");
    EXPECT_EQ(TCapaPolilineas::Nombre_Tipo_Global(4242), nullptr);
    EXPECT_STREQ(TCapaPolilineas::Nombre_Clase_Ruta(7), "Backroad");
}

TEST(PolylineLayer, TotalElementsAndEmptinessCountTheSubLayers) {
    TCapasPolilineasMain raiz;
    TCapaPolilineas* padre = Capa(raiz, 1);
    padre->num_elementos = 2;
    TCapasPolilineas* s = padre->Crea_Subcapas();
    Capa(*s, 2)->num_elementos = 0;
    TCapaPolilineas* b = Capa(*s, 3);
    // The parent has 2 elements of its own and still answers empty: once there are sub-layers,
    // they decide.
    EXPECT_TRUE(padre->Capa_Vacia());
    b->num_elementos = 5;
    // The total does include the layer's own elements: 2 + 0 + 5 = 7.
    EXPECT_EQ(padre->Total_Elementos(), 7);
    EXPECT_FALSE(padre->Capa_Vacia());
}

// ---- Layer sets ----

TEST(LayerSet, FreeIdIsTheSmallestUnusedOfTheWholeTree) {
    TCapasPolilineasMain raiz;
    Capa(raiz, 1);
    TCapaPolilineas* dos = Capa(raiz, 2);
    Capa(*dos->Crea_Subcapas(), 4);
    TCapasPolilineasMain otro;
    Capa(otro, 3);
    // Ids 1, 2 and 4 are taken in this tree, so 3 is the smallest free one. The 3 in the other set
    // does not count, because it hangs from a different root.
    EXPECT_EQ(raiz.Id_Libre(), 3);
    // Asked of a nested set, the whole tree counts.
    EXPECT_EQ(dos->Subcapas()->Id_Libre(), 3);
    EXPECT_EQ(raiz.Busca_Capa(4), dos->Subcapas()->capas[0]);
    EXPECT_EQ(raiz.Busca_Capa(3), nullptr);
}

TEST(LayerSet, AddingAnExistingNameAnswersItsId) {
    TCapasPolilineasMain s;
    const TColorIG rojo(0x000000FFu);
    // An id of -1 asks for the smallest free one, while the 12 in the next call is used as given.
    EXPECT_EQ(s.Anyade_Capa("Roads", true, 0.0f, &rojo, nullptr, 1.0f, -1), 1);
    EXPECT_EQ(s.Anyade_Capa("Paths", false, 0.5f, nullptr, nullptr, 0.5f, 12), 12);
    // Only the name is compared. The existing layer keeps its values and the other arguments are
    // ignored, including the id 50.
    EXPECT_EQ(s.Anyade_Capa("Roads", false, 9.0f, nullptr, nullptr, 0.1f, 50), 1);
    ASSERT_EQ(s.capas.Count(), 2);
    const TCapaPolilineas* r = s.capas[0];
    EXPECT_EQ(r->estilo_dia.color_linea.col, 0x000000FFu);
    // The colour given goes to both the day and the night style.
    EXPECT_EQ(r->estilo_noche.color_linea.col, 0x000000FFu);
    EXPECT_EQ(r->estilo_dia.alfa, 255);
    EXPECT_TRUE(r->TieneFlag(TElementoGPS::kFlagVisible));
    const TCapaPolilineas* p = s.capas[1];
    // The opacity is given as a fraction: 0.5 x 255 = 127.5, cut to 127.
    EXPECT_EQ(p->estilo_dia.alfa, 127);
    EXPECT_FALSE(p->TieneFlag(TElementoGPS::kFlagVisible));
    EXPECT_TRUE(p->tiene_maxima);
    EXPECT_TRUE(r->nombre_bruto.IsEmpty());
}

TEST(LayerSet, NameSearchIsExactAndSkipsNestedIdZero) {
    TCapasPolilineasMain s;
    TCapaPolilineas* a = Capa(s, 5, "Roads");
    TCapasPolilineas* sub = a->Crea_Subcapas();
    Capa(*sub, 0, "Zero");
    Capa(*sub, 6, "Lanes");
    // The second argument is the answer when nothing is found. -7 is used because no layer here
    // has that id.
    EXPECT_EQ(s.Busca_Id_Por_Nombre("Roads", -7), 5);
    EXPECT_EQ(s.Busca_Id_Por_Nombre("roads", -7), -7);
    EXPECT_EQ(s.Busca_Id_Por_Nombre("Lanes", -7), 6);
    EXPECT_EQ(s.Busca_Id_Por_Nombre("Zero", -7), -7);
}

TEST(LayerSet, CurrentLayerIdFallsBackAsAsked) {
    TCapasPolilineasMain vacio;
    EXPECT_EQ(vacio.Id_Capa_Actual(false, false), -1);
    // With true as first argument there is always a usable answer: the first layer's id, or 0 for
    // an empty set.
    EXPECT_EQ(vacio.Id_Capa_Actual(true, false), 0);
    TCapasPolilineasMain s;
    TCapaPolilineas* a = Capa(s, 5);
    TCapaPolilineas* b = Capa(*a->Crea_Subcapas(), 6);
    EXPECT_EQ(s.Id_Capa_Actual(false, true), -1);
    EXPECT_EQ(s.Id_Capa_Actual(true, true), 5);
    // Hidden first, to show that selecting the layer makes it visible.
    b->PonFlag(TElementoGPS::kFlagVisible, false);
    s.Selecciona_Capa(b);
    EXPECT_TRUE(b->TieneFlag(TElementoGPS::kFlagVisible));
    EXPECT_EQ(s.Id_Capa_Actual(false, false), -1);
    EXPECT_EQ(s.Id_Capa_Actual(false, true), 6);
    s.Selecciona_Capa(a);
    // Choosing a layer of the root takes the mark from the nested one, so the two are not current
    // together.
    EXPECT_EQ(b->actual, 0);
    EXPECT_EQ(s.Id_Capa_Actual(false, false), 5);
}

TEST(LayerSet, LargestScaleHasAFloorAndANegativeMarksUnknown) {
    TCapasPolilineasMain s;
    EXPECT_FLOAT_EQ(s.Escala_Maxima(), 0.0000001f);
    TCapaPolilineas* a = Capa(s, 1);
    // A layer without a largest scale adds nothing, and the floor remains.
    EXPECT_FLOAT_EQ(s.Escala_Maxima(), 0.0000001f);
    Capa(*a->Crea_Subcapas(), 2)->escala_maxima = 3.0f;
    a->escala_maxima = 2.0f;
    EXPECT_FLOAT_EQ(s.Escala_Maxima(), 3.0f);
    // One negative value outweighs the larger 2 and 3 in the tree, and the answer is -1.
    Capa(s, 3)->escala_maxima = -1.0f;
    EXPECT_FLOAT_EQ(s.Escala_Maxima(), -1.0f);
}

TEST(LayerSet, RemovingALayerKeepsTheOthers) {
    TCapasPolilineasMain s;
    // Room is made beforehand so that adding the third layer does not have to enlarge the list
    // while b still points into it.
    s.capas.Reserve(3, true);
    Capa(s, 1, "a");
    TCapaPolilineas* b = Capa(s, 2, "b");
    Capa(s, 3, "c");
    TCapaPolilineas ajena;
    EXPECT_FALSE(s.Elimina_Capa(&ajena));
    // From here on b points to a removed layer and must not be used.
    ASSERT_TRUE(s.Elimina_Capa(b));
    ASSERT_EQ(s.capas.Count(), 2);
    EXPECT_EQ(s.capas[0]->id, 1);
    EXPECT_EQ(s.capas[1]->id, 3);
    EXPECT_EQ(s.capas[1]->GetPadre(), &s);
}

TEST(LayerSet, RangeTransparencyAndEnablingWalkTheTree) {
    TCapasPolilineasMain s;
    TCapaPolilineas* a = Capa(s, 10);
    TCapaPolilineas* b = Capa(*a->Crea_Subcapas(), 25);
    // Both ends belong to the range. The nested 25 is what makes the second check fail.
    EXPECT_TRUE(s.Ids_En_Rango(10, 25));
    EXPECT_FALSE(s.Ids_En_Rango(10, 24));
    b->habilitada = 0;
    s.Habilita_Todas();
    EXPECT_EQ(b->habilitada, 1);
    TCapasPolilineasMain t;
    TCapaPolilineas* c = Capa(t, 1);
    // The night style of a single nested layer is enough to count. In the other set the opacities
    // are the default -1, which is not transparency.
    Capa(*c->Crea_Subcapas(), 2)->estilo_noche.alfa = 200;
    EXPECT_TRUE(t.Usa_Transparencia());
    EXPECT_FALSE(s.Usa_Transparencia());
}

TEST(LayerSet, SearchAndChildrenReachTheSubLayers) {
    TCapasPolilineasMain s;
    TCapaPolilineas* a = Capa(s, 1, "b");
    TCapaPolilineas* b = Capa(*a->Crea_Subcapas(), 2, "a");
    EXPECT_TRUE(s.Busca_Elemento_GPS(b));
    // The set itself counts as found, not only the layers in it.
    EXPECT_TRUE(s.Busca_Elemento_GPS(&s));
    TCapaPolilineas ajena;
    EXPECT_FALSE(s.Busca_Elemento_GPS(&ajena));
    TVectorElementosGPS hijos;
    EXPECT_EQ(s.ObtenHijos_Adv(hijos, nullptr), 1);
    TObtenHijosParams p;
    // Without parameters only the direct layers are listed; this switch adds the nested ones, so
    // the count goes from 1 to 2.
    p.bytes[7] = true;
    TVectorElementosGPS todos;
    EXPECT_EQ(s.ObtenHijos_Adv(todos, &p), 2);
    a->subcapas_como_hijos = 0;
    // The sub-layer still exists but is no longer presented as a child.
    EXPECT_EQ(a->TieneHijos(), 0);
}

} // namespace

TEST(PolylineLayer, FillEditsRebuildTheCachedBrush) {
    TCapaPolilineas c;
    c.estilo_dia.color_relleno = TColorIG(0x0000FFu);
    c.estilo_dia.estilo_relleno = 0;
    VisionNocturna n(0);
    // The first call prepares the brush that the edits below have to keep up to date.
    TBrushIG& b = c.Brocha();
    ASSERT_TRUE(b.prepared);
    EXPECT_EQ(b.color.col, 0x0000FFu);
    DString error;
    TValCampo v;
    v.valor = double(0x00FF00);
    ASSERT_TRUE(c.Modifica_Campo_Global2(TEnumCampo(1104), v, error));
    // The brush the drawing code holds follows the edit at once, its device brush made again.
    EXPECT_TRUE(c.brocha_cache.prepared);
    EXPECT_EQ(c.brocha_cache.color.col, 0x00FF00u);
    v.valor = 1.0;
    ASSERT_TRUE(c.Modifica_Campo_Global2(TEnumCampo(1110), v, error));
    EXPECT_EQ(c.brocha_cache.style, 1);
    ASSERT_NE(c.brocha_cache.device_brush, nullptr);
    // Fill style 1 is served by a stock device brush.
    EXPECT_TRUE(c.brocha_cache.device_brush->Stock());
}

// Nothing is edited between the two calls. Only night vision changes, so Pluma must notice that
// the cached pen belongs to the other style.
TEST(PolylineLayer, CachedPenFollowsTheCurrentStyle) {
    TCapaPolilineas c;
    c.estilo_dia.color_linea = TColorIG(0x112233u);
    c.estilo_noche.color_linea = TColorIG(0x445566u);
    c.estilo_noche.ancho_pixels = 4;
    {
        VisionNocturna n(0);
        TPenIG& p = c.Pluma();
        EXPECT_TRUE(p.prepared);
        EXPECT_EQ(p.color.col, 0x112233u);
        EXPECT_EQ(p.width, 1);
    }
    VisionNocturna n(1);
    TPenIG& p = c.Pluma();
    EXPECT_EQ(p.color.col, 0x445566u);
    EXPECT_EQ(p.width, 4);
}

TEST(LayerSet, GlobalSetLivesUntilDestroyed) {
    TCapasPolilineasGlobal& a = TCapasPolilineasGlobal::Instancia();
    EXPECT_EQ(&a, &TCapasPolilineasGlobal::Instancia());
    EXPECT_EQ(a.bandera1, 0);
    EXPECT_EQ(a.bandera2, 0);
    EXPECT_TRUE(TCapasPolilineasGlobal::Existe());
    // The reference taken above is dead after this call and must not be used again.
    TCapasPolilineasGlobal::Destruye();
    EXPECT_FALSE(TCapasPolilineasGlobal::Existe());
    TCapasPolilineasGlobal::Destruye(); // nothing left to destroy
    // Asking for the set again after its destruction makes a new one.
    TCapasPolilineasGlobal::Instancia();
    EXPECT_TRUE(TCapasPolilineasGlobal::Existe());
    // Leaves no global set behind for the tests that run later in the same process.
    TCapasPolilineasGlobal::Destruye();
}
