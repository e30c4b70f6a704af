// Tests of the layer files: the binary file at version 18 and the older versions made by
// tools/layerfiles/make_layer_fixtures.py, the text layer block, sharing one layer file between
// containers, saving through a temporary copy, and damaged or lying files.
#include "layers/layer_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/byte_order.h"
#include "base/program_language.h"
#include "graphics/dib.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Spit;
using test_support::TempFolderTest;

// The path ends with a slash, so a fixture's file name is appended to it directly.
const std::string kDatos = std::string(ORVAN_TEST_DATA) + "/layers/";

// Appends a layer and links it to its set by hand; Capa_Padre and the other walks up the tree
// depend on that link. The set owns the layer, so the pointer returned must not be deleted.
TCapaPolilineas* Capa(TCapasPolilineas& s, int32_t id, const char* nombre = "") {
    TCapaPolilineas* c = s.capas.AppendNew();
    c->SetPadre(&s);
    c->id = id;
    c->SetNombre(TStringNomFitx(nombre));
    return c;
}

// Feeds the lines of a text block one by one.
TLineasTexto Lineas(const std::vector<std::string>& lineas) {
    // The position sits in a shared_ptr so that copies of the reader go on from the same line
    // instead of starting again.
    auto i = std::make_shared<size_t>(0);
    // The vector is captured by reference and must outlive the reader, so callers pass a named
    // vector and not a temporary.
    return [&lineas, i](std::string& l) {
        if (*i >= lineas.size()) return false;
        l = lineas[(*i)++];
        return true;
    };
}

// The cursor points into the string's own memory, so the bytes must stay alive and unchanged until
// the read is over.
bool LeeBytes(TCapasPolilineasMain& s, const std::string& bytes, DString& error) {
    ByteCursor c(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return s.Lee_Fichero_Bytes(c, error, true);
}

class LayerFiles : public TempFolderTest {};

// Builds a small tree, saves it, reads it into a fresh set and compares. The values given to the
// first layer differ from those of a new layer, so a field dropped on the way shows up.
TEST_F(LayerFiles, Version18KeepsEveryFieldOfTheRecord) {
    TCapasPolilineasMain s;
    s.selector.lista = "QQ,ZZ";
    TCapaPolilineas* a = Capa(s, 7, "Roads");
    // The raw name holds one piece per language, split by '|', while the displayed name is a
    // single piece. Both have to come back.
    a->nombre_bruto = "Roads|Carreteras";
    a->estilo_dia.color_linea = TColorIG(0x00112233u);
    a->estilo_dia.color_relleno = TColorIG(0x00445566u);
    // Hiding works here only because another layer is selected below: selecting a layer makes it
    // visible again.
    a->PonFlag(TElementoGPS::kFlagVisible, false);
    a->escala_maxima = 0.5f;
    a->escala_minima = 0.01f;
    a->estilo_dia.alfa = 33;
    a->estilo_dia.estilo_relleno = 1;
    a->estilo_dia.ancho_pixels = 3;
    a->estilo_dia.ancho_metros = 2.5f;
    a->estilo_dia.estilo_linea = 4;
    a->clase_ruta = 2;
    a->velocidad_ruta = 27.5f;
    a->tipo_global = 3001;
    a->mostrar_nombres = 0;
    a->subcapas_como_hijos = 0;
    a->opciones_relleno = -3;
    a->num_elementos = 42;
    a->altitud = 1234.5f;
    a->estilo_noche.color_linea = TColorIG(0x00AABBCCu);
    a->estilo_noche.color_relleno = TColorIG(0x00DDEEFFu);
    // Of the night style only the colours are stored.
    a->estilo_noche.ancho_pixels = 9;
    TCapaPolilineas* b = Capa(*a->Crea_Subcapas(), 8, "Lanes");
    b->estilo_dia.alfa = 255;
    Capa(s, 9, "Paths");
    // Makes the nested layer the current one. The root set then has no current layer among its
    // own, which the checks at the end tell apart.
    s.Selecciona_Capa(b);

    DString error;
    ASSERT_TRUE(s.GravateComo(TStringNomFitx(P("t.qlayb").c_str()), error, nullptr, "")) << error.c_str();
    // A new set is read into, so nothing can be left over from the one that was saved.
    TCapasPolilineasMain r;
    ASSERT_TRUE(r.Lee(TStringNomFitx(P("t.qlayb").c_str()), error, nullptr)) << error.c_str();

    EXPECT_STREQ(r.selector.lista.c_str(), "QQ,ZZ");
    ASSERT_EQ(r.capas.Count(), 2);
    const TCapaPolilineas* x = r.capas[0];
    EXPECT_EQ(x->id, 7);
    EXPECT_STREQ(x->Nombre().c_str(), "Roads");
    EXPECT_STREQ(x->nombre_bruto.c_str(), "Roads|Carreteras");
    EXPECT_EQ(x->estilo_dia.color_linea.col, 0x00112233u);
    EXPECT_EQ(x->estilo_dia.color_relleno.col, 0x00445566u);
    EXPECT_FALSE(x->TieneFlag(TElementoGPS::kFlagVisible));
    EXPECT_FLOAT_EQ(x->escala_maxima, 0.5f);
    EXPECT_FLOAT_EQ(x->escala_minima, 0.01f);
    // The test never set these two before saving. They are derived from the minimum scale when the
    // layer is read: 1 / 0.01 = 100.
    EXPECT_TRUE(x->tiene_minima);
    EXPECT_FLOAT_EQ(x->inversa_minima, 100.0f);
    EXPECT_EQ(x->estilo_dia.alfa, 32); // 33 only survives through the double as 32
    EXPECT_EQ(x->estilo_dia.estilo_relleno, 1);
    EXPECT_EQ(x->estilo_dia.ancho_pixels, 3);
    EXPECT_FLOAT_EQ(x->estilo_dia.ancho_metros, 2.5f);
    EXPECT_EQ(x->estilo_dia.estilo_linea, 4);
    EXPECT_EQ(x->clase_ruta, 2);
    EXPECT_FLOAT_EQ(x->velocidad_ruta, 27.5f);
    EXPECT_EQ(x->tipo_global, 3001);
    EXPECT_EQ(x->mostrar_nombres, 0);
    EXPECT_EQ(x->subcapas_como_hijos, 0);
    EXPECT_EQ(x->opciones_relleno, -3);
    EXPECT_EQ(x->num_elementos, 42);
    EXPECT_FLOAT_EQ(x->altitud, 1234.5f);
    EXPECT_EQ(x->estilo_noche.color_linea.col, 0x00AABBCCu);
    EXPECT_EQ(x->estilo_noche.color_relleno.col, 0x00DDEEFFu);
    // The night width was 9 before saving but comes back as 3, the day width: apart from its
    // colours, the night style is filled from the day style. The opacity of 32 below arrives the
    // same way.
    EXPECT_EQ(x->estilo_noche.ancho_pixels, 3);
    EXPECT_EQ(x->estilo_noche.alfa, 32);
    ASSERT_NE(x->Subcapas(), nullptr);
    ASSERT_EQ(x->Subcapas()->capas.Count(), 1);
    const TCapaPolilineas* y = x->Subcapas()->capas[0];
    EXPECT_EQ(y->estilo_dia.alfa, 255);
    // The direct parent of a nested layer is its set; Capa_Padre goes one step further, to the
    // layer that encloses that set.
    EXPECT_EQ(y->GetPadre(), x->Subcapas());
    EXPECT_EQ(y->Capa_Padre(), x);
    // The current layer of the nested set is stored with that set.
    EXPECT_EQ(y->actual, 1);
    // The second argument says whether nested sets are searched too. With false only the root's
    // own layers count, and neither of them is current, hence -1.
    EXPECT_EQ(r.Id_Capa_Actual(false, false), -1);
    EXPECT_EQ(r.capas[1]->id, 9);
}

// The opacity goes through a double in the file and is turned back into a whole number, which
// costs 33 one step. The ends 0 and 255, the middle value 128 and the default -1 come back
// unchanged.
TEST_F(LayerFiles, OpacitySurvivesOnlyThroughTheDouble) {
    // One opacity as set on the layer, and the value expected after writing and reading it.
    struct Caso {
        int16_t alfa;
        int16_t leido;
    };
    const Caso casos[] = {{255, 255}, {33, 32}, {0, 0}, {128, 128}, {-1, -1}};
    for (const Caso& k : casos) {
        TCapasPolilineasMain s;
        Capa(s, 1)->estilo_dia.alfa = k.alfa;
        std::string b;
        s.Graba_Fichero(b, 18, "");
        TCapasPolilineasMain r;
        DString error;
        ASSERT_TRUE(LeeBytes(r, b, error));
        EXPECT_EQ(r.capas[0]->estilo_dia.alfa, k.leido) << k.alfa;
    }
}

// The fixtures hold the same two layers in each older version. In a check of the form "v >= n ? x
// : y", n is the first version that stores the field, x the stored value and y what a layer keeps
// when the file lacks it.
TEST_F(LayerFiles, OlderVersionsReadTheFieldsTheyHold) {
    for (int v = 1; v <= 17; ++v) {
        // Adds the version number to the message of a check that fails inside the loop.
        SCOPED_TRACE(v);
        char nombre[16];
        // Two digits with a leading zero match the fixture names, so version 1 is v01.qlayb.
        std::snprintf(nombre, sizeof nombre, "v%02d.qlayb", v);
        TCapasPolilineasMain s;
        DString error;
        ASSERT_TRUE(s.Lee(TStringNomFitx((kDatos + nombre).c_str()), error, nullptr)) << error.c_str();
        ASSERT_EQ(s.capas.Count(), 2);
        const TCapaPolilineas* a = s.capas[0];
        const TCapaPolilineas* b = s.capas[1];
        EXPECT_EQ(a->id, 7);
        EXPECT_EQ(a->estilo_dia.color_linea.col, 0x00112233u);
        EXPECT_TRUE(a->TieneFlag(TElementoGPS::kFlagVisible));
        // From version 10 the hidden layer is the current one, and selecting it shows it.
        EXPECT_EQ(b->TieneFlag(TElementoGPS::kFlagVisible), v >= 10);
        EXPECT_FLOAT_EQ(a->escala_maxima, 0.5f);
        EXPECT_STREQ(a->Nombre().c_str(), v >= 2 ? "Roads" : "");
        EXPECT_STREQ(a->nombre_bruto.c_str(), v >= 2 ? "Roads|Carreteras" : "");
        // Without a stored opacity the layer keeps -1, the value of a new layer, and not 0, which
        // would be a real opacity.
        EXPECT_EQ(a->estilo_dia.alfa, v >= 3 ? 128 : -1);
        EXPECT_EQ(a->estilo_dia.estilo_relleno, v >= 4 ? 1 : -1);
        EXPECT_EQ(a->estilo_dia.ancho_pixels, v >= 5 ? 3 : 1);
        EXPECT_EQ(a->estilo_dia.estilo_linea, v >= 6 ? 2 : 0);
        // A minimum scale of 0 means that there is no limit, so layers from versions before 7 are
        // not cut off at small scales.
        EXPECT_FLOAT_EQ(a->escala_minima, v >= 7 ? 0.01f : 0.0f);
        EXPECT_EQ(a->clase_ruta, v >= 8 ? 2 : 0);
        EXPECT_FLOAT_EQ(a->velocidad_ruta, v >= 9 ? 27.5f : 0.0f);
        // A version 9 block has no current-layer id: no layer is current.
        EXPECT_EQ(b->actual, v >= 10 ? 1 : 0);
        EXPECT_EQ(a->tipo_global, v >= 11 ? 3001 : -1);
        // Sub-layers exist from version 12 on. The pointer is null before that, so the block below
        // must test it before looking inside.
        ASSERT_EQ(a->Subcapas() != nullptr, v >= 12);
        if (a->Subcapas()) {
            ASSERT_EQ(a->Subcapas()->capas.Count(), 1);
            EXPECT_STREQ(a->Subcapas()->capas[0]->Nombre().c_str(), "Lanes");
        }
        EXPECT_EQ(a->mostrar_nombres, v >= 13 ? 0 : 1);
        EXPECT_EQ(a->subcapas_como_hijos, v >= 14 ? 0 : 1);
        EXPECT_EQ(a->opciones_relleno, v >= 15 ? -3 : 0);
        EXPECT_EQ(a->num_elementos, v >= 17 ? 42 : 0);
        EXPECT_STREQ(s.selector.lista.c_str(), v >= 16 ? "XX,YY" : "");
        // Before version 18 the night style is the day style.
        EXPECT_EQ(a->estilo_noche.color_linea.col, a->estilo_dia.color_linea.col);
    }
}

// The writer can produce the older versions too. A version without room for a field drops it
// silently: below 12 the sub-layer "Lanes" is lost, yet the write and the read still succeed.
TEST_F(LayerFiles, WrittenOlderVersionsReadBack) {
    TCapasPolilineasMain s;
    TCapaPolilineas* a = Capa(s, 7, "Roads");
    Capa(*a->Crea_Subcapas(), 8, "Lanes");
    a->num_elementos = 5;
    for (int v = 1; v <= 18; ++v) {
        std::string b;
        s.Graba_Fichero(b, v, "");
        TCapasPolilineasMain r;
        DString error;
        ASSERT_TRUE(LeeBytes(r, b, error)) << v;
        EXPECT_EQ(r.capas.Count(), 1) << v;
        EXPECT_EQ(r.capas[0]->Subcapas() != nullptr, v >= 12) << v;
    }
}

// Covers a wrong extension, a folder standing where the file should go, and a folder that does not
// exist. In the first case nothing may be created, and the error has to name the file.
TEST_F(LayerFiles, SavingNeedsTheLayerExtensionAndReportsWriteFailures) {
    TCapasPolilineasMain s;
    Capa(s, 1, "a");
    DString error;
    EXPECT_FALSE(s.GravateComo(TStringNomFitx(P("t.txt").c_str()), error, nullptr, ""));
    EXPECT_NE(std::strstr(error.c_str(), "t.txt"), nullptr);
    EXPECT_FALSE(test_support::Exists(P("t.txt")));
    // A folder in the way of the file: the save fails and says so, the folder stays.
    folder.MakeFolder("dir.qlayb/inside");
    // The error still holds the text of the save before. Unless it is emptied, the length check
    // below would pass even if this save said nothing.
    error.Vacia();
    EXPECT_FALSE(s.GravateComo(TStringNomFitx(P("dir.qlayb").c_str()), error, nullptr, ""));
    EXPECT_GT(error.strlen(), 0);
    EXPECT_TRUE(test_support::Exists(P("dir.qlayb/inside")));
    // Saving does not create the folders of its path, so a missing one makes it fail.
    EXPECT_FALSE(s.GravateComo(TStringNomFitx(P("missing/t.qlayb").c_str()), error, nullptr, ""));
    // Reading a missing file names it.
    TCapasPolilineasMain r;
    error.Vacia();
    EXPECT_FALSE(r.Lee(TStringNomFitx(P("none.qlayb").c_str()), error, nullptr));
    EXPECT_NE(std::strstr(error.c_str(), "none.qlayb"), nullptr);
}

// If a save wrote straight into the target, opening it would already have emptied the old file
// before the first failed write. Comparing the bytes before and after rules that out.
TEST_F(LayerFiles, FailedSaveKeepsTheOldFile) {
    TCapasPolilineasMain s;
    Capa(s, 1, "old");
    DString error;
    const TStringNomFitx f(P("k.qlayb").c_str());
    ASSERT_TRUE(s.GravateComo(f, error, nullptr, ""));
    const std::string antes = test_support::Slurp(P("k.qlayb"));
    // The disk is full: nothing can be written.
    Capa(s, 2, "new");
    {
        // The limit lasts only for this block, so it is lifted again before the file is read back.
        test_support::ScopedFileSizeLimit full(0);
        EXPECT_FALSE(s.GravateComo(f, error, nullptr, ""));
    }
    EXPECT_EQ(test_support::Slurp(P("k.qlayb")), antes);
}

// ---- Damaged and lying files ----

// A valid version 18 file of three layers, one with a sub-layer.
std::string FicheroValido() {
    // The lengths of "EN" and "ref.qlayb" are part of the offsets that the damage test computes.
    // Changing either text moves the set block, and those offsets must change with it.
    TCapasPolilineasMain s;
    s.selector.lista = "EN";
    TCapaPolilineas* a = Capa(s, 1, "a");
    Capa(*a->Crea_Subcapas(), 2, "b");
    Capa(s, 3, "c");
    std::string b;
    s.Graba_Fichero(b, 18, "ref.qlayb");
    return b;
}

// A version 18 file whose one layer nests another, profundidad times.
std::string Anidado(int profundidad) {
    // Puts the file together by hand, since each outer record has to be split around the set
    // nested in it. With a depth of 1 the layout is: set header, prefix, mark 1, set header,
    // prefix, mark 0, suffix, current id, suffix, current id.
    TCapaPolilineas c;
    std::string prefijo, completo;
    // A version 11 record ends where the sub-layer mark of version 12 begins. Cutting it and one
    // mark byte off the version 18 record leaves the fields that follow the sub-layers.
    c.Graba_Stream(prefijo, 11);
    c.Graba_Stream(completo, 18);
    const std::string sufijo = completo.substr(prefijo.size() + 1);
    std::string cabecera;
    uint8_t p[4];
    StoreLE32(p, 18);
    cabecera.append(reinterpret_cast<char*>(p), 4);
    StoreLE32(p, 1);
    cabecera.append(reinterpret_cast<char*>(p), 4);
    // Four 0xFF bytes are the id -1, which means that the set has no current layer.
    std::string actual(4, '\xFF');
    std::string b;
    // Opens the outer sets one inside the other; the innermost layer follows with mark 0, and the
    // last loop closes the outer ones. A depth of 0 gives a single layer without sub-layers.
    for (int i = 0; i < profundidad; ++i)
        b += cabecera + prefijo + '\1';
    b += cabecera + prefijo + '\0' + sufijo + actual;
    for (int i = 0; i < profundidad; ++i)
        b += sufijo + actual;
    // The file header: version, block length, empty reference and language list.
    std::string f = cabecera.substr(0, 4);
    // The block length counts what follows the length field: two empty texts of three bytes each
    // (a two-byte length and a closing zero) and then the set.
    StoreLE32(p, uint32_t(b.size() + 6));
    f.append(reinterpret_cast<char*>(p), 4);
    // The length is given explicitly because a string built from the bare literal would stop at
    // its first zero byte.
    f.append(std::string("\0\0\0\0\0\0", 6));
    return f + b;
}

TEST_F(LayerFiles, DamagedFilesFailWithAClearError) {
    const std::string valido = FicheroValido();
    // Offsets: version 0, length 4, reference 8 (2 + 9 + 1), languages 20 (2 + 2 + 1), set block 25.
    const size_t bloque = 4 + 4 + 12 + 5;
    // Copies the valid file and overwrites four bytes at pos in little-endian order. At bloque
    // lies the version of the set and at bloque + 4 its number of layers; pos must leave four
    // bytes before the end.
    auto con = [&](size_t pos, uint32_t v) {
        std::string b = valido;
        StoreLE32(reinterpret_cast<uint8_t*>(&b[pos]), v);
        return b;
    };
    struct Caso {
        const char* que;
        std::string bytes;
        bool corrupto; // the text is the corruption message, else it is empty or the version text
    };
    // The counts fail in two ways. 100001 is refused by the limit at once, while 5000 passes the
    // limit and is found corrupt because the file has far fewer bytes.
    const Caso casos[] = {
        {"set version 0", con(bloque, 0), true},
        {"set version -5", con(bloque, uint32_t(-5)), true},
        {"set version 19", con(bloque, 19), false},
        {"count above the limit", con(bloque + 4, 100001), false},
        {"negative count", con(bloque + 4, 0xFFFFFFFFu), false},
        {"count beyond the bytes", con(bloque + 4, 5000), true},
        {"empty file", std::string(), true},
        {"nested 10000 deep", Anidado(10000), true},
    };
    for (const Caso& k : casos) {
        TCapasPolilineasMain s;
        DString error;
        EXPECT_FALSE(LeeBytes(s, k.bytes, error)) << k.que;
        // The cases that are not marked corrupt leave other texts, which are checked one by one
        // after the loop.
        if (k.corrupto) {
            EXPECT_STREQ(error.c_str(), capas_ficheros::kErrorCorrupto) << k.que;
        }
    }
    // A version above 18 appends the language's text; a count above the limit says nothing.
    TCapasPolilineasMain s;
    // The error starts as "x" to show that the version text is added after what was there and does
    // not replace it.
    DString error("x");
    EXPECT_FALSE(LeeBytes(s, con(bloque, 19), error));
    EXPECT_EQ(std::string(error.c_str()), std::string("x") + IdiomaGPS().gps[49].c_str());
    error.Vacia();
    EXPECT_FALSE(LeeBytes(s, con(bloque + 4, 100001), error));
    // The read fails with an empty error, so a caller has to go by the return value and not by the
    // text.
    EXPECT_STREQ(error.c_str(), "");
    // A nesting within the limit reads.
    for (int n : {0, 1, capas_ficheros::kProfundidadMaxima}) {
        TCapasPolilineasMain t;
        const std::string b = Anidado(n);
        ByteCursor c(reinterpret_cast<const uint8_t*>(b.data()), b.size());
        EXPECT_TRUE(t.Lee_Fichero_Bytes(c, error, true)) << n << error.c_str();
        // The read must end exactly at the last byte. This also confirms that the hand-made layout
        // agrees with the real format.
        EXPECT_EQ(c.Remaining(), 0u) << n;
    }
}

// Cuts the file at each possible length, from nothing to one byte short. The whole file is read at
// the end to prove that the failures come from the cut and not from the data.
TEST_F(LayerFiles, EveryTruncationFailsWithoutHarm) {
    const std::string valido = FicheroValido();
    for (size_t n = 0; n < valido.size(); ++n) {
        TCapasPolilineasMain s;
        DString error;
        EXPECT_FALSE(LeeBytes(s, valido.substr(0, n), error)) << n;
        EXPECT_GT(error.strlen(), 0) << n;
    }
    TCapasPolilineasMain s;
    DString error;
    EXPECT_TRUE(LeeBytes(s, valido, error));
    EXPECT_EQ(s.capas.Count(), 2);
}

TEST_F(LayerFiles, LyingBlockLengthStillReadsOrFails) {
    // The block length of a file is read and passed over; a stream stops at the real end.
    std::string b = FicheroValido();
    // Offset 4 is the block length, right after the version. The value is the largest signed
    // 32-bit number, far beyond the real size.
    StoreLE32(reinterpret_cast<uint8_t*>(&b[4]), 0x7FFFFFFF);
    Spit(P("l.qlayb"), b);
    TCapasPolilineasMain s;
    DString error;
    EXPECT_TRUE(s.Lee(TStringNomFitx(P("l.qlayb").c_str()), error, nullptr)) << error.c_str();
    EXPECT_EQ(s.capas.Count(), 2);
}

// ---- Sharing ----

// A container file: a prefix, an embedded layer block, and a marker after it.
std::string Contenedor(const std::string& bloque) {
    // The block starts at offset 4. The marker after it lets a test see where the file position
    // stands once the block has been read or skipped.
    return std::string("HEAD") + bloque + "TAIL";
}

// The set pointer is passed by reference because loading may replace it with a set that is already
// in the list. Callers must go on with the pointer they get back.
bool LeeContenedor(TListaCapasCompartidas& lista, const std::string& ruta, TCapasPolilineasMain*& s,
                   std::string& resto) {
    TFicheroZVK f;
    if (!f.Abre(TStringNomFitx(ruta.c_str()), TFicheroZVK::kLee | TFicheroZVK::kBinario, nullptr)) return false;
    // Passes over "HEAD", so the load starts on the first byte of the block.
    f.Posicionate64(4);
    DString error;
    const bool ok = Carga_Capas_Compartidas(lista, f, TStringNomFitx(ruta.c_str()), s, error, "", nullptr);
    // The buffer starts as zeros, so a read that fails cannot be taken for the marker. It has no
    // closing zero, hence the explicit length when it is copied.
    char cola[4] = {};
    f.LeeTokenBin(cola, 4, nullptr, 0, nullptr);
    resto.assign(cola, 4);
    f.Cierra();
    return ok;
}

// The shared file and the embedded block hold different layers, so the name found at the end tells
// which was used: "shared" means that the file on disk won over the block.
TEST_F(LayerFiles, TwoContainersNamingOneFileShareOneSet) {
    TCapasPolilineasMain estilos;
    Capa(estilos, 1, "shared");
    DString error;
    ASSERT_TRUE(estilos.GravateComo(TStringNomFitx(P("shared.qlayb").c_str()), error, nullptr, ""));

    TCapasPolilineasMain embebido;
    Capa(embebido, 5, "embedded");
    std::string bloque;
    embebido.Graba_Fichero(bloque, 18, "shared.qlayb");
    Spit(P("map1.bin"), Contenedor(bloque));
    // The second container's block is damaged inside: skipped by its length, it is never read.
    std::string roto = bloque;
    // Start of the set inside the block: version 4, block length 4, reference 2 + 12 + 1, language
    // list 2 + 0 + 1, which makes 26. Writing 0 there gives a set version that is refused.
    const size_t conjunto = 4 + 4 + (2 + 12 + 1) + (2 + 0 + 1);
    StoreLE32(reinterpret_cast<uint8_t*>(&roto[conjunto]), 0);
    {
        // Makes sure that the damaged block really cannot be read; otherwise the second load would
        // prove nothing.
        TCapasPolilineasMain prueba;
        DString e;
        ASSERT_FALSE(LeeBytes(prueba, roto, e));
    }
    Spit(P("map2.bin"), Contenedor(roto));

    TListaCapasCompartidas lista(4, 4, true);
    // Both sets are made on the heap and not deleted here, because the list takes over the shared
    // one.
    auto* s1 = new TCapasPolilineasMain;
    auto* s2 = new TCapasPolilineasMain;
    std::string resto;
    ASSERT_TRUE(LeeContenedor(lista, P("map1.bin"), s1, resto));
    EXPECT_EQ(resto, "TAIL");
    ASSERT_TRUE(LeeContenedor(lista, P("map2.bin"), s2, resto));
    EXPECT_EQ(resto, "TAIL");
    EXPECT_EQ(s1, s2);
    ASSERT_EQ(lista.Count(), 1);
    // One set with two users. It has to stay until both have released it.
    EXPECT_EQ(s1->num_referencias, 2);
    ASSERT_EQ(s1->capas.Count(), 1);
    EXPECT_STREQ(s1->capas[0]->Nombre().c_str(), "shared");
    EXPECT_STREQ(s1->fichero_referencia.c_str(), "shared.qlayb");

    // Releasing only lowers the count; purging removes the sets that nobody uses. The first round
    // therefore leaves the set in the list and the second removes it, after which s1 must not be
    // used.
    EXPECT_TRUE(Libera_Capas_Compartidas(lista, s1));
    Purga_Capas_Compartidas(lista);
    EXPECT_EQ(lista.Count(), 1);
    EXPECT_TRUE(Libera_Capas_Compartidas(lista, s1));
    Purga_Capas_Compartidas(lista);
    EXPECT_EQ(lista.Count(), 0);
    TCapasPolilineasMain ajeno;
    // A set that is not in the list is refused.
    EXPECT_FALSE(Libera_Capas_Compartidas(lista, &ajeno));
}

TEST_F(LayerFiles, MissingReferenceFileReadsTheEmbeddedBlock) {
    TCapasPolilineasMain embebido;
    Capa(embebido, 5, "embedded");
    std::string bloque;
    embebido.Graba_Fichero(bloque, 18, "../../elsewhere.qlayb");
    Spit(P("map.bin"), Contenedor(bloque));
    TListaCapasCompartidas lista(4, 4, true);
    auto* s = new TCapasPolilineasMain;
    std::string resto;
    ASSERT_TRUE(LeeContenedor(lista, P("map.bin"), s, resto));
    EXPECT_EQ(resto, "TAIL");
    // A set read from the embedded block is not put in the list, so it still belongs to the
    // caller, who deletes it at the end.
    EXPECT_EQ(lista.Count(), 0);
    ASSERT_EQ(s->capas.Count(), 1);
    EXPECT_STREQ(s->capas[0]->Nombre().c_str(), "embedded");
    // Only the file name of the reference counts: it is looked for beside the container.
    EXPECT_STREQ(s->fichero_referencia.c_str(), P("elsewhere.qlayb").c_str());
    delete s;
}

// The personal set is written to disk but kept out of the list, so the test deletes it. The styles
// set enters the list and is removed by releasing and purging.
TEST_F(LayerFiles, PersonalPoiLayersAreSavedButNotShared) {
    TListaCapasCompartidas lista(4, 4, true);
    auto* poi = new TCapasPolilineasMain;
    Capa(*poi, 1, "poi");
    poi->fichero_referencia = P("PersonalPOIs.qlayb").c_str();
    EXPECT_TRUE(Graba_Capas_Compartidas(lista, poi, 18));
    EXPECT_TRUE(test_support::Exists(P("PersonalPOIs.qlayb")));
    EXPECT_EQ(lista.Count(), 0);
    delete poi;

    auto* estilos = new TCapasPolilineasMain;
    estilos->fichero_referencia = P("Styles.qlayb").c_str();
    EXPECT_TRUE(Graba_Capas_Compartidas(lista, estilos, 18));
    // Saving the same set again neither lists it twice nor raises its count: one entry with one
    // reference remains.
    EXPECT_TRUE(Graba_Capas_Compartidas(lista, estilos, 18));
    ASSERT_EQ(lista.Count(), 1);
    EXPECT_EQ(estilos->num_referencias, 1);
    EXPECT_STREQ(estilos->Nombre().c_str(), P("Styles.qlayb").c_str());
    Libera_Capas_Compartidas(lista, estilos);
    Purga_Capas_Compartidas(lista);
    EXPECT_EQ(lista.Count(), 0);

    // A set without a file of its own is stored inside its container.
    TCapasPolilineasMain dentro;
    EXPECT_TRUE(Graba_Capas_Compartidas(lista, &dentro, 18));
}

// ---- Icons ----

// The icon pack of a POI image folder ("<folder>.qbmp") gives the layers their icons by name.
TEST_F(LayerFiles, LayerIconsComeFromTheImageFolderPack) {
    TDibIG tira;
    ASSERT_TRUE(tira.Crea(8, -8, 16, kFormato565));
    tira.CreaAlphaBuffer();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tira.SetPixel(x, y, TColorIG(200, 0, 0), 0);
    {
        TFicheroZVK f;
        // The text describes the bitmap to the pack: 8|8 repeats its size, and the last piece is
        // the name by which layers find the icon.
        DString error, texto("1|Shops|8|8|cafe.png");
        ASSERT_TRUE(
            f.Abre(TStringNomFitx(P("Shops.qbmp").c_str()), TFicheroZVK::kEscribe | TFicheroZVK::kBinario, &error));
        ASSERT_TRUE(tira.Guarda_QBMP(f, error, &texto)) << error.c_str();
        // The pack has to be closed before a layer looks for its icon in it.
        ASSERT_TRUE(f.Cierra());
    }
    TCapasPolilineasMain s;
    s.Set_Carpeta_Imagenes(P("Shops").c_str());
    EXPECT_STREQ(s.carpeta_imagenes.c_str(), P("Shops").c_str());
    TCapaPolilineas* a = Capa(s, 1, "Cafes");
    // The spaces around the name and the different extension must not matter: " cafe.bmp " finds
    // the pack's "cafe.png".
    a->nombre_icono = " cafe.bmp ";
    a->Carga_Icono();
    EXPECT_NE(a->estilo_dia.icono, nullptr);
    EXPECT_EQ(a->estilo_noche.icono, a->estilo_dia.icono);
    TCapaPolilineas* b = Capa(s, 2, "Bars");
    b->nombre_icono = "bar.bmp";
    b->Carga_Icono();
    // A name that the pack lacks leaves the icon null.
    EXPECT_EQ(b->estilo_dia.icono, nullptr);
}

// ---- Text layer blocks ----

TEST(LayerText, LinesFillTheFieldsTheirValuesReach) {
    // The values of a layer line go by position: id, name, line colour, fill colour, visible,
    // largest scale, opacity and so on. A line may stop early, and the fields it does not reach
    // keep their defaults.
    const std::vector<std::string> lineas = {
        "  <Style>",
        "Languages=QQ,ZZ",
        "Other=1",
        "</Style>",
        "L1=3,Roads^ main ,255,65280,1,0.5,0.5,1,3,2.5,0.01",
        "L2=,Paths,1,2,0,0.25,1.0,0,2,0.5,0.001,,4,2,30.5,3001,0,42,0,0000000A0000000B,5,812.5,7,8",
        "<Layers>",
        "L3=10,Lanes",
        "L4=11",
        "</Layers>",
        "junk line",
        "L5=12,Late,1,2,3,4,5,6,7,8,9,10,11,12,13",
        "</Layers>",
        "L6=13,After",
    };
    TCapasPolilineasMain s;
    // Night vision is switched off for the read so that the result does not depend on the
    // configuration, and put back for the tests that follow.
    const int noche = Config().Vision_Nocturna;
    Config().Vision_Nocturna = 0;
    s.Lee_Texto(Lineas(lineas), 0, &s.selector);
    Config().Vision_Nocturna = noche;
    EXPECT_STREQ(s.selector.lista.c_str(), "QQ,ZZ");
    ASSERT_EQ(s.capas.Count(), 3);
    const TCapaPolilineas* a = s.capas[0];
    EXPECT_EQ(a->id, 3);
    // A '^' in a name stands for a comma, which would otherwise end the value, and the space at
    // the end is trimmed.
    EXPECT_STREQ(a->Nombre().c_str(), "Roads, main");
    EXPECT_EQ(a->estilo_dia.color_linea.col, 255u);
    EXPECT_EQ(a->estilo_dia.color_relleno.col, 65280u);
    EXPECT_FLOAT_EQ(a->escala_maxima, 0.5f);
    // The text gives the opacity as a fraction of 255: 0.5 makes 127.5, which is cut to 127.
    EXPECT_EQ(a->estilo_dia.alfa, 127);
    EXPECT_EQ(a->estilo_dia.ancho_pixels, 3);
    EXPECT_FLOAT_EQ(a->estilo_dia.ancho_metros, 2.5f);
    // Eleven values stop before the minimum scale.
    EXPECT_FLOAT_EQ(a->escala_minima, 0.0f);

    const TCapaPolilineas* b = s.capas[1];
    // An empty id leaves the default of a new layer.
    EXPECT_EQ(b->id, 9000);
    EXPECT_FALSE(b->TieneFlag(TElementoGPS::kFlagVisible));
    EXPECT_FLOAT_EQ(b->escala_minima, 0.001f);
    EXPECT_EQ(b->estilo_dia.estilo_linea, 4);
    EXPECT_EQ(b->clase_ruta, 2);
    EXPECT_FLOAT_EQ(b->velocidad_ruta, 30.5f);
    EXPECT_EQ(b->tipo_global, 3001);
    EXPECT_EQ(b->mostrar_nombres, 0);
    EXPECT_EQ(b->num_elementos, 42);
    EXPECT_EQ(b->subcapas_como_hijos, 0);
    // The sixteen hex digits are two numbers of eight digits each: 0000000A is 10 and 0000000B is
    // 11.
    EXPECT_EQ(b->palabra_extra1, 10);
    EXPECT_EQ(b->palabra_extra2, 11);
    EXPECT_EQ(b->opciones_relleno, 5);
    EXPECT_FLOAT_EQ(b->altitud, 812.5f);
    EXPECT_EQ(b->estilo_noche.color_linea.col, 7u);
    EXPECT_EQ(b->estilo_noche.color_relleno.col, 8u);
    EXPECT_EQ(b->estilo_noche.estilo_linea, 4);
    // A <Layers> block belongs to the layer read just before it, here "Paths".
    ASSERT_NE(b->Subcapas(), nullptr);
    // "L4=11" has one value only and is skipped.
    ASSERT_EQ(b->Subcapas()->capas.Count(), 1);
    EXPECT_STREQ(b->Subcapas()->capas[0]->Nombre().c_str(), "Lanes");
    EXPECT_EQ(s.capas[2]->id, 12);
}

TEST(LayerText, NamesArePickedByLanguageAndDeepBlocksArePassedOver) {
    std::vector<std::string> lineas = {"<Style>", "Languages=QQ", "</Style>", "L1=1,a|b"};
    // Opens 200 nested blocks and closes none, so the reader must cope both with the depth and
    // with lines that end inside open blocks.
    for (int i = 0; i < 200; ++i) {
        lineas.push_back("<Layers>");
        lineas.push_back("L1=" + std::to_string(i + 2) + ",n");
    }
    lineas.push_back("L9=999,last");
    TCapasPolilineasMain s;
    // Starts on the second piece, so the language list has to set the index back to 0; otherwise
    // the name would be "b".
    s.selector.indice = 1;
    s.Lee_Texto(Lineas(lineas), 0, &s.selector);
    ASSERT_GE(s.capas.Count(), 1);
    // The list names no code of the current language: the first piece.
    EXPECT_STREQ(s.capas[0]->Nombre().c_str(), "a");
    EXPECT_STREQ(s.capas[0]->nombre_bruto.c_str(), "a|b");
    int profundidad = 0;
    // Follows the first layer of each set downwards and counts the sets that hold layers. The root
    // counts as well, hence the + 1 in the bound.
    for (const TCapasPolilineas* c = &s; c != nullptr && c->capas.Count() > 0; c = c->capas[0]->Subcapas())
        ++profundidad;
    EXPECT_LE(profundidad, capas_ficheros::kProfundidadMaxima + 1);
}

} // namespace
