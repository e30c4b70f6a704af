// Tests of opening map files by their kind and of IMP files: the dispatch by extension, the sectioned
// form read and written back, its keys and sections, sub-maps and HiperMap layers (also ones that name
// the map itself), the plain form, the binary map record with its versions and damaged records, and the
// field values (the memory held and the image source's tiles among them) and saving rules of a map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/memory_file.h"
#include "engine/maps/raster_file_writer.h"
#include "base/program_language.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/datums.h"
#include "maps/map.h"
#include "graphics/image_format.h"
#include "maps/map_plugins.h"
#include "maps/raster_cache.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_properties.h"
#include "model/fields/field_values.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Exists;
using test_support::Slurp;
using test_support::Spit;
using test_support::TempFolderTest;

// A sectioned IMP of a 1000 x 800 image calibrated by three points in degrees.
std::string Imp(const std::string& cabecera_extra = "", const std::string& resto = "") {
    // Builds the text by plain concatenation, so cabecera_extra must be whole header lines that
    // end in CRLF, because it lands just before </Header>, and resto must be whole sections. The
    // points span one degree across 1000 columns and one down 800 rows: 0.001 degree a column and
    // 0.00125 a row, with the north-west corner at 7 E, 44 N.
    return "Orvandal MAP File\r\n<Header>\r\nVersion=2\r\nProjection=1,Lat/Long,\r\nCoordinates=1\r\n"
           "Datum=WGS 84\r\n" +
           cabecera_extra +
           "</Header>\r\n<Map>\r\nBitmap=m.png\r\nBitmapWidth=1000\r\nBitmapHeight=800\r\n</Map>\r\n"
           "<Calibration>\r\nP0=0,0,A,7.0,44.0\r\nP1=1000,800,A,8.0,43.0\r\nP2=1000,0,A,8.0,44.0\r\n"
           "</Calibration>\r\n" +
           resto;
}

// Shared fixture: a temporary folder, the datum table loaded before each test, and Abre to open a
// file of that folder by its bare name. The plug-in fixture below builds on it.
class MapFiles : public TempFolderTest {
protected:
    // The headers name their datum in text ("Datum=WGS 84"), and an unknown name fails the read,
    // so the table has to be loaded before any map is opened.
    void SetUp() override { Carga_Tabla_Datums(); }
    bool Abre(TMapa& m, const std::string& nombre, DString& error) {
        // The name is joined to the temporary folder by P, which is why expected error texts that
        // carry a path are built with P as well. The reader's text is left in error for the caller
        // to compare.
        return m.LeeEx(TStringNomFitx(P(nombre).c_str()), error, nullptr, true, nullptr);
    }
};

// Only map.Imp is written to disk. For the other names the error text shows which way the
// extension led: "File not found" means a reader was chosen and tried the file, while "Format not
// supported" and the language table's text mean that none was.
TEST_F(MapFiles, AMapFileOpensByItsExtensionWhateverItsCase) {
    Spit(P("map.Imp"), Imp());
    struct Caso {
        const char* fichero;
        bool ok;
        std::string error;
    } casos[] = {
        {"map.Imp", true, ""},
        {"MAP.RMAP", false, "Error: " + P("MAP.RMAP") + " File not found"},
        {"a.rTmAp", false, "Error: " + P("a.rTmAp") + " File not found"},
        {"a.mpv", false, "Format not supported: a.mpv"},
        {"a.mpvf", false, "Error: " + P("a.mpvf") + " File not found"},
        {"a.xyz", false, std::string(IdiomaGPS().mapas[24].c_str()) + " " + P("a.xyz")},
    };
    // Each row gets a new map and an empty error, so no text or state can carry over from the row
    // before. The successful row also checks that a good read leaves the error empty.
    for (const Caso& c : casos) {
        TMapa m;
        DString error;
        EXPECT_EQ(Abre(m, c.fichero, error), c.ok) << c.fichero << ": " << error.c_str();
        EXPECT_EQ(std::string(error.c_str()), c.error) << c.fichero;
    }
}

TEST_F(MapFiles, ASectionedImpIsCalibratedAndGetsItsDefaultBorder) {
    Spit(P("m.imp"), Imp("Name=Sea\r\nMaxZoomLevel=2.5\r\n"));
    TMapa m;
    DString error;
    ASSERT_TRUE(Abre(m, "m.imp", error)) << error.c_str();
    EXPECT_EQ(m.ancho, 1000);
    EXPECT_EQ(m.alto, 800);
    EXPECT_EQ(m.puntos.size(), 3u);
    EXPECT_FLOAT_EQ(m.zoom_maximo, 2.5f);
    DString nombre;
    m.Nom__Elemento(nombre);
    EXPECT_STREQ(nombre.c_str(), "Sea");
    TPuntoCoordE c;
    // The pixel is half the width and half the height, so the calibration must give half a degree
    // from the corner each way: 7.0 + 500 x 0.001 = 7.5 and 44.0 - 400 x 0.00125 = 43.5.
    ASSERT_TRUE(m.Pixel_A_Coord(500, 400, c, -1));
    EXPECT_NEAR(c.x, 7.5, 1e-9);
    EXPECT_NEAR(c.y, 43.5, 1e-9);
    // The file has no border section, so the reader supplies one point for each corner of the
    // image.
    EXPECT_EQ(m.borde_coords.puntos.size(), 4u);
    EXPECT_TRUE(m.EsDeTipo1(TMapa::kTipoImagen));
}

TEST_F(MapFiles, APointOnTheImagesRightEdgeIsOnTheMapAndHalfAPixelPastItIsNot) {
    // 0.0225 degree a pixel, so that the right edge (22.5 E) is a longitude the point words hold exactly.
    Spit(P("e.imp"), "Orvandal MAP File\r\n<Header>\r\nProjection=1,Lat/Long,\r\nCoordinates=1\r\nDatum=WGS 84\r\n"
                     "</Header>\r\n<Map>\r\nBitmap=m.png\r\nBitmapWidth=1000\r\nBitmapHeight=1000\r\n</Map>\r\n"
                     "<Calibration>\r\nP0=0,0,A,0,0\r\nP1=1000,1000,A,22.5,-22.5\r\n</Calibration>\r\n");
    TMapa m;
    DString error;
    ASSERT_TRUE(Abre(m, "e.imp", error)) << error.c_str();
    // The border given by default would otherwise take part in the answer. With both its
    // coordinate and pixel forms emptied, only the extent of the image is left to decide.
    m.borde_coords.puntos.clear();
    m.borde_pixels.clear();
    TPuntoCoord borde;
    borde.lon = (1 << 27) - 1; // 22.5 degrees
    borde.lat = -(1 << 26);    // -11.25 degrees
    EXPECT_TRUE(m.Cubre_Punto(borde, 0));
    TPuntoCoord fuera;
    // Half a pixel is 0.01125 degree, so this longitude of 22.51125 falls at column 1000.5 of an
    // image 1000 wide. The latitude is that of row 500, well inside, so the column alone must
    // cause the refusal.
    fuera.De_Doubles(22.5 + 0.5 * 0.0225, -11.25);
    EXPECT_FALSE(m.Cubre_Punto(fuera, 0));
}

TEST_F(MapFiles, AWrittenMapReadsBackFieldForField) {
    // The border has three points, one fewer than the default border, so a reader or writer that
    // dropped the section and fell back to the default would show up in the count checked at the
    // end.
    Spit(P("m.imp"), Imp("Description=Coast\r\nMinZoomLevel=0.5\r\n",
                         "<MainPolygonBitmap>\r\nM0=10,10\r\nM1=900,10\r\nM2=900,700\r\n</MainPolygonBitmap>\r\n"));
    TMapa m;
    DString error;
    ASSERT_TRUE(Abre(m, "m.imp", error)) << error.c_str();
    // These three values are set on the open map and are not in m.imp, so they can reach the copy
    // only if the writer takes them from the map's fields and the reader knows their keys.
    m.offset_x = 12.5;
    m.offset_y = -3.25;
    m.color_transparente = 0xFF00FF;
    ASSERT_TRUE(m.GravateComo(TStringNomFitx(P("copia.IMP").c_str()), error, nullptr, nullptr)) << error.c_str();
    // A successful save must leave nothing but the file itself: no temporary copy may remain
    // beside it.
    EXPECT_TRUE(test_support::TempCopiesBeside(P("copia.IMP")).empty());
    TMapa r;
    ASSERT_TRUE(Abre(r, "copia.IMP", error)) << error.c_str() << "\n" << Slurp(P("copia.IMP"));
    EXPECT_STREQ(r.fichero_bitmap.c_str(), "m.png");
    EXPECT_EQ(r.ancho, m.ancho);
    EXPECT_EQ(r.alto, m.alto);
    EXPECT_EQ(r.datum, m.datum);
    EXPECT_EQ(r.proyeccion.GetTipo(), m.proyeccion.GetTipo());
    EXPECT_STREQ(r.descripcion.c_str(), "Coast");
    EXPECT_FLOAT_EQ(r.zoom_minimo, 0.5f);
    EXPECT_EQ(r.color_transparente, 0xFF00FF);
    EXPECT_DOUBLE_EQ(r.offset_x, 12.5);
    EXPECT_DOUBLE_EQ(r.offset_y, -3.25);
    EXPECT_EQ(r.tipo, m.tipo);
    ASSERT_EQ(r.puntos.size(), m.puntos.size());
    for (size_t i = 0; i < m.puntos.size(); ++i) {
        EXPECT_FLOAT_EQ(r.puntos[i].pixel_x, m.puntos[i].pixel_x);
        EXPECT_FLOAT_EQ(r.puntos[i].pixel_y, m.puntos[i].pixel_y);
        // Coordinates are written as text with eight decimals, so rounding can move them by up to
        // 0.000000005. The tolerance allows for that and not for the loss of a digit.
        EXPECT_NEAR(r.puntos[i].coord.x, m.puntos[i].coord.x, 1e-8);
        EXPECT_NEAR(r.puntos[i].coord.y, m.puntos[i].coord.y, 1e-8);
    }
    ASSERT_EQ(r.borde_pixels.size(), 3u);
    EXPECT_EQ(r.borde_pixels[2].x, 900.0);
    EXPECT_TRUE(r.borde_dentro);
}

// The "<Properties>" section of an IMP file becomes the map's own property definitions, which answer its
// property fields; a map without one lists none; a broken section fails the read.
TEST_F(MapFiles, ThePropertiesSectionGivesTheMapItsOwnPropertyFields) {
    Spit(P("p.imp"), Imp("", "<Properties>\r\n<Property field=\"11\" main=\"1\"/>\r\n<Property field=\"2\"/>\r\n"
                             "</Properties>\r\n"));
    TMapa m;
    DString error;
    ASSERT_TRUE(Abre(m, "p.imp", error)) << error.c_str();
    // The definitions are held through a pointer that stays null for a map without the section, so
    // code that uses propiedades has to check it first, as the second map below shows.
    ASSERT_NE(m.propiedades, nullptr);
    EXPECT_EQ(m.propiedades->Campo_Principal(TCamposXML::kTipoMapa, 0, ""), 11);
    TCampos campos;
    m.Obten_Campos_Props(campos);
    // Busca gives the position of a field in the list, or -1 when it is absent. The positions 0
    // and 1 therefore check that the fields keep the order of the section as well as being there.
    EXPECT_EQ(campos.Busca(TEnumCampo(11)), 0);
    EXPECT_EQ(campos.Busca(TEnumCampo(2)), 1);
    EXPECT_EQ(campos.Count(), 2);

    Spit(P("sin.imp"), Imp());
    TMapa sin;
    ASSERT_TRUE(Abre(sin, "sin.imp", error)) << error.c_str();
    EXPECT_EQ(sin.propiedades, nullptr);
    TCampos defecto;
    sin.Obten_Campos_Props(defecto);
    EXPECT_EQ(defecto.Busca(TEnumCampo(11)), -1) << "a map without definitions shows the default fields";
    EXPECT_EQ(defecto.Busca(CAMPO_MAPA_NOMBRE), 0);

    // The last tag is never closed and the section has no end, so the XML cannot be parsed. The
    // calibration before it is complete, which leaves the section as the only cause of failure.
    Spit(P("roto.imp"), Imp("", "<Properties>\r\n<Property field=\"11\"\r\n"));
    TMapa roto;
    // The string was passed to the earlier reads as well. Emptying it makes the check below prove
    // that this read wrote the text.
    error = "";
    EXPECT_FALSE(Abre(roto, "roto.imp", error));
    EXPECT_FALSE(error.IsEmpty());
}

// The fields and their groups' sub-fields in order, each group followed by its own in braces.
std::vector<int> Aplana(const TCampos& campos) {
    // Turns the tree into one flat list that a single comparison can check for content, order and
    // nesting. A field 5 followed by a group 9 holding 1 and 2 becomes 5, 9, '{', 1, 2, '}'. The
    // braces are stored as their character codes among the field numbers.
    std::vector<int> v;
    for (int i = 0; i < campos.Count(); ++i) {
        const TDatosCampo& d = campos.Dato(i);
        v.push_back(int(d.campo));
        // A null list marks a plain field, which gets no braces. A group with an empty list would
        // still give '{' and '}', so the two stay distinguishable.
        if (d.SubCampos() == nullptr) continue;
        v.push_back('{');
        for (int c : Aplana(*d.SubCampos()))
            v.push_back(c);
        v.push_back('}');
    }
    return v;
}

// A raster map without property definitions of its own shows the default page: name and description, the
// general group, the image group (the reload time only for a web image, the source's notice only for a remote
// map), display and transparency, and whether it is the current map; the user may edit the groups, opacity,
// level and visibility, not the general values; a blank map shows nothing.
TEST_F(MapFiles, AMapWithoutDefinitionsShowsTheDefaultFieldsInTheirGroups) {
    Spit(P("sin.imp"), Imp());
    TMapa m;
    DString error;
    ASSERT_TRUE(Abre(m, "sin.imp", error)) << error.c_str();
    ASSERT_EQ(m.propiedades, nullptr);
    const std::vector<int> general = {
        CAMPO_MAPA_TIPO,      CAMPO_MAPA_METROS_PIXEL, CAMPO_MAPA_PROYECCION, CAMPO_MAPA_TAMANYO_TERRENO,
        CAMPO_MAPA_EXTENSION, CAMPO_MAPA_DATUM,        CAMPO_MAPA_MEMORIA,    CAMPO_MAPA_PUNTOS};
    // Only the image group differs between the cases, so it is the parameter; the other groups and
    // their order are fixed here. A field added to the default page has to be added here too, at
    // the same position.
    auto esperado = [&](std::vector<int> imagen) {
        std::vector<int> v = {CAMPO_MAPA_NOMBRE, CAMPO_MAPA_DESCRIPCION, CAMPO_GRUPO_MAPA_GENERAL, '{'};
        v.insert(v.end(), general.begin(), general.end());
        v.insert(v.end(), {'}', CAMPO_GRUPO_MAPA_IMAGEN, '{'});
        v.insert(v.end(), imagen.begin(), imagen.end());
        v.insert(v.end(),
                 {'}', CAMPO_GRUPO_MAPA_PANTALLA, '{', CAMPO_MAPA_ZOOM_MINIMO, CAMPO_MAPA_ZOOM_MAXIMO, CAMPO_VISIBLE,
                  '}', CAMPO_GRUPO_MAPA_TRANSPARENCIA, '{', CAMPO_MAPA_OPACIDAD, '}', CAMPO_MAPA_ES_ACTUAL});
        return v;
    };
    const std::vector<int> teselas = {CAMPO_MAPA_ORIENTACION,   CAMPO_MAPA_EJE_Y,
                                      CAMPO_MAPA_TESELA,        CAMPO_MAPA_NUMERO_TESELAS,
                                      CAMPO_MAPA_TESELA_GRANDE, CAMPO_MAPA_NUMERO_TESELAS_GRANDES};
    std::vector<int> imagen = {CAMPO_MAPA_BITMAP, CAMPO_MAPA_TAMANYO, CAMPO_MAPA_BITS};
    imagen.insert(imagen.end(), teselas.begin(), teselas.end());
    TCampos campos;
    m.Obten_Campos_Props(campos);
    EXPECT_EQ(Aplana(campos), esperado(imagen));

    // A web image that is also remote adds its reload time and its source's notice.
    m.fichero_bitmap = "https://tiles.example.org/coast.png";
    m.remoto = 1;
    // The reload time and the notice come after the bit depth and before the tile fields. The
    // whole list is compared in order, so their place matters as much as their presence.
    std::vector<int> web = {CAMPO_MAPA_BITMAP, CAMPO_MAPA_TAMANYO, CAMPO_MAPA_BITS, CAMPO_TIEMPO_RECARGA,
                            CAMPO_MAPA_AVISO};
    web.insert(web.end(), teselas.begin(), teselas.end());
    TCampos remotos;
    m.Obten_Campos_Props(remotos);
    EXPECT_EQ(Aplana(remotos), esperado(web));

    struct Editable {
        int campo;
        int editable;
    } editables[] = {{CAMPO_GRUPO_MAPA_GENERAL, 1},  {CAMPO_GRUPO_MAPA_IMAGEN, 1},
                     {CAMPO_GRUPO_MAPA_PANTALLA, 1}, {CAMPO_GRUPO_MAPA_TRANSPARENCIA, 1},
                     {CAMPO_GRUPO_TECNICO, 1},       {CAMPO_MAPA_OPACIDAD, 1},
                     {CAMPO_MAPA_NIVEL, 1},          {CAMPO_VISIBLE, 1},
                     {CAMPO_MAPA_METROS_PIXEL, 0},   {CAMPO_MAPA_PROYECCION, 0},
                     {CAMPO_MAPA_NOMBRE, 0},         {CAMPO_MAPA_TIPO, 0}};
    // CAMPO_GRUPO_TECNICO and CAMPO_MAPA_NIVEL are not on the default page and still answer 1:
    // whether a field may be edited is told by its number, not by whether the page lists it.
    for (const auto& e : editables)
        EXPECT_EQ(m.Campo_Global_Editable(TEnumCampo(e.campo)), e.editable) << e.campo;

    // An empty map with nothing but the blank flag set. The flag alone is enough to suppress the
    // whole page, the name and description included.
    TMapa blanco;
    blanco.mapa_blanco = 1;
    TCampos nada;
    blanco.Obten_Campos_Props(nada);
    EXPECT_EQ(nada.Count(), 0);
}

// The values of the default page: the kind, metres per pixel, the extent in degrees, the image's row order
// without an image, the projection's name, and 0 for "current map" without a parent that names it.
TEST_F(MapFiles, TheDefaultFieldsAnswerTheMapsOwnValues) {
    Spit(P("v.imp"), Imp());
    TMapa m;
    DString error;
    ASSERT_TRUE(Abre(m, "v.imp", error)) << error.c_str();
    // Reads one field and checks whether the map answered it. It uses EXPECT, so after a mismatch
    // the value is still returned and the later fields are still checked; the field number in the
    // message tells which one failed.
    auto valor = [&](int campo, bool esperado_ok = true) {
        TValCampo v;
        EXPECT_EQ(m.Retorna_Val_Campo_Global2(TEnumCampo(campo), v, TParamsRetValCampo()), esperado_ok) << campo;
        return v;
    };
    EXPECT_STREQ(valor(CAMPO_MAPA_TIPO).texto.c_str(), "Raster Map");
    // 1 degree of longitude over 1000 pixels at 43.5 N: about 80.8 m a pixel.
    EXPECT_NEAR(valor(CAMPO_MAPA_METROS_PIXEL).valor, double(m.MetrosPorPixel()), 1e-3);
    // The bounds also tell the two directions apart. A row is 1/800 of a degree of latitude, about
    // 139 m, and so lies above the upper limit, while the 80.8 m of a column lies between the two.
    EXPECT_GT(m.MetrosPorPixel(), 60.0f);
    EXPECT_LT(m.MetrosPorPixel(), 120.0f);
    // The order is west, south, east, north, the corners of the calibrated image, with one decimal
    // each.
    EXPECT_STREQ(valor(CAMPO_MAPA_EXTENSION).texto.c_str(), "7.0, 43.0, 8.0, 44.0");
    EXPECT_STREQ(valor(CAMPO_MAPA_EJE_Y).texto.c_str(), "--");
    DString proyeccion;
    m.proyeccion.Nombre_Completo(proyeccion);
    const TValCampo p = valor(CAMPO_MAPA_PROYECCION);
    EXPECT_STREQ(p.texto.c_str(), proyeccion.c_str());
    // The value carries a pointer to the projection inside the map, not to a copy, so it must not
    // be used after the map is gone.
    EXPECT_EQ(p.objeto, &m.proyeccion);
    EXPECT_EQ(valor(CAMPO_MAPA_ES_ACTUAL).valor, 0.0);
    // The vector map's own fields need a vector map.
    valor(CAMPO_MAPA_VERSION, false);
    valor(CAMPO_MAPA_RED_UTILIZABLE, false);
}

// A vector map that holds a fixed number of bytes.
class VectorialDeMemoriaFija : public TMapaVectorialBase {
public:
    // The figure is added unchanged to the map's own bytes, so a sum that counted it twice or left
    // it out would differ by exactly this much.
    static constexpr int64_t kBytes = 123457;
    using TMapaVectorialBase::TMapaVectorialBase;
    bool Abre(const TStringNomFitx&, DString&, TMonitorProc*, TPolilineaCoords&, const TProyeccion*) override {
        return true;
    }
    float MetrosPorPixel() const override { return 1.0f; }
    int32_t Tipo() const override { return 1; }
    int32_t Datum() const override { return 0; }
    int64_t MemoriaUsadaMapa() override { return kBytes; }
};

// For fields that must be answered: a refusal is recorded with the field number, and the value is
// returned all the same so that the caller's own checks still run.
TValCampo ValorDelMapa(TMapa& m, int campo) {
    TValCampo v;
    EXPECT_TRUE(m.Retorna_Val_Campo_Global2(TEnumCampo(campo), v, TParamsRetValCampo())) << campo;
    return v;
}

// The image a map would load counts by its size and depth, nothing for images read by cells (and for an
// estimate read wrong), the memory-use value when the map has one; field 807 shows the memory held in
// megabytes, field 2706 in bytes with the image the map would load; an image held and a vector map count.
TEST_F(MapFiles, TheMemoryFieldsCountWhatTheMapHolds) {
    // In the table below a memoria_uso of -1 means that no value was given, and a depth of 0
    // counts as 24 bits: 1000 x 800 x 3 = 2,400,000 bytes. With 5000 given, that value replaces
    // the product altogether.
    Spit(P("mem.imp"), Imp());
    struct CasoImagen {
        const char* bitmap;
        int32_t ancho, alto, bits, memoria_uso;
        int64_t esperado;
    } casos[] = {
        {"m.png", 1000, 800, 0, -1, 1000 * 800 * 3},
        {"m.png", 1000, 800, 8, -1, 1000 * 800},
        {"m.RMAP", 1000, 800, 24, -1, 0},
        {"m.ecw", 1000, 800, 24, -1, 0},
        {"m.png", 1000, 800, 24, 5000, 5000},
        {"m.png", -1, 800, 24, -1, 0},
        {"m.png", 16384, 16384, 8, -1, 0}, // 0x10000000 bytes: taken for a size read wrong
    };
    for (const CasoImagen& c : casos) {
        TMapa m;
        m.SetNombre(TStringNomFitx(P("mem.imp").c_str()));
        m.fichero_bitmap = c.bitmap;
        m.ancho = c.ancho;
        m.alto = c.alto;
        m.bits_por_pixel = c.bits;
        m.memoria_uso = c.memoria_uso;
        EXPECT_EQ(m.Memoria_Imagen(), c.esperado) << c.bitmap << " " << c.ancho << " " << c.bits;
    }
    EXPECT_EQ(TMapa().Memoria_Imagen(), 0) << "an empty map";

    TMapa m;
    DString error;
    ASSERT_TRUE(Abre(m, "mem.imp", error)) << error.c_str();
    // The argument chooses what is counted: false gives only what is held now, true adds the image
    // that would be loaded. The map's own share found here is the base for the sums that follow.
    const int64_t propia = m.Memoria_Usada(false);
    EXPECT_GE(propia, int64_t(sizeof(TMapa) + 3 * sizeof(TPuntoCalibracion)));
    EXPECT_LT(propia, 100000) << "no image is held";
    EXPECT_EQ(m.Memoria_Usada(true), propia + 1000 * 800 * 3);
    TValCampo bytes = ValorDelMapa(m, CAMPO_MEMORIA);
    EXPECT_EQ(bytes.valor, double(propia + 1000 * 800 * 3));
    EXPECT_STREQ(bytes.texto.c_str(), std::to_string(propia + 1000 * 800 * 3).c_str());
    // This field leaves out the image not yet loaded, which would make it 2.4 Mb. To round to 0.0
    // the map must hold fewer than 50,000 bytes, a tighter limit than the one checked above.
    EXPECT_STREQ(ValorDelMapa(m, CAMPO_MAPA_MEMORIA).texto.c_str(), "0.0 Mb");

    // An image held whole: its pixels count in both fields.
    m.imagen = std::make_unique<TDibIGformat>();
    ASSERT_TRUE(m.imagen->Crea(1000, 800, 24));
    const int64_t con_imagen = m.Memoria_Usada(false);
    // The bound asks for two bytes a pixel, 1,600,000 in all, although the image is created with
    // 24 bits. A change in how pixels are held passes as long as it stays above that.
    EXPECT_GE(con_imagen - propia, 1000 * 800 * 2);
    // Once an image is held, the estimate for loading one must no longer be added, or the same
    // pixels would be counted twice.
    EXPECT_EQ(m.Memoria_Usada(true), con_imagen);
    char mb[32];
    // A megabyte here is 1,000,000 bytes, not 1,048,576. The expected text is made from the byte
    // count of the same map, so the two fields cannot drift apart unnoticed.
    std::snprintf(mb, sizeof mb, "%.1f Mb", double(con_imagen) / 1e6);
    EXPECT_STREQ(ValorDelMapa(m, CAMPO_MAPA_MEMORIA).texto.c_str(), mb);
    EXPECT_GT(std::atof(mb), 1.5);
    // The image has to go before the vector map is set, so that the sums below start again from
    // the map's own bytes.
    m.Suelta_Imagen();

    // A vector map counts once, in place of the image an unloaded map would read.
    m.vectorial = std::make_unique<VectorialDeMemoriaFija>(&m);
    EXPECT_EQ(m.Memoria_Usada(false), propia + VectorialDeMemoriaFija::kBytes);
    EXPECT_EQ(m.Memoria_Usada(true), propia + VectorialDeMemoriaFija::kBytes);
}

// The tile fields of the image group: the cell size and the tile file size of the image's source, and the
// number of each over the full image; nothing without a source that serves cells.
TEST_F(MapFiles, TheTileFieldsShowTheSourcesCellsAndTileFiles) {
    // The raster cache is reached through a free function and belongs to no single map. It is
    // closed before and after the cases, so that sources opened elsewhere do not reach this test
    // and the files of this folder do not outlast it.
    CierraCacheRaster();
    Spit(P("set.rmapt"), "<?xml version=\"1.0\"?>\n<OrvandalRasterTiled pixelstotx=\"1536\" pixelstoty=\"768\">"
                         "<level nlevel=\"0\" filetilex=\"512\" filetiley=\"256\" tilex=\"128\" tiley=\"128\" "
                         "filename=\"t%03d_%03d.png\" dtx=\"1\" dty=\"1\"/></OrvandalRasterTiled>\n");
    rasterfile::Fichero piramide = rasterfile::Piramide();
    Spit(P("p.rmap"), piramide.Escribe());
    struct Caso {
        const char* fichero;
        const char *tesela, *teselas, *tesela_grande, *teselas_grandes;
    } casos[] = {
        // Tile files of 512 x 256 in cells of 128: 3 x 3 files, 12 x 6 cells.
        {"set.rmapt", "128 x 128", "12 x 6", "512 x 256", "3 x 3"},
        // One file of 16 x 16 pixels in cells of 8: no tile files.
        {"p.rmap", "8 x 8", "2 x 2", "", "0 x 0"},
        // No image: nothing.
        {nullptr, "", "", "", ""},
    };
    // The image is read straight into the map, which is never opened from a file, so the fields
    // can take their values only from the image's source. In the row without an image the fields
    // must still answer, with empty text, instead of refusing.
    for (const Caso& c : casos) {
        TMapa m;
        if (c.fichero) {
            m.imagen = std::make_unique<TDibIGformat>();
            DString error;
            ASSERT_TRUE(m.imagen->Lee(TStringNomFitx(P(c.fichero).c_str()), error)) << error.c_str();
        }
        const std::string que = c.fichero ? c.fichero : "none";
        EXPECT_STREQ(ValorDelMapa(m, CAMPO_MAPA_TESELA).texto.c_str(), c.tesela) << que;
        // The count is the full image divided by the cell size: 1536 / 128 = 12 by 768 / 128 = 6
        // for the tiled set, and 16 / 8 = 2 each way for the single file.
        EXPECT_STREQ(ValorDelMapa(m, CAMPO_MAPA_NUMERO_TESELAS).texto.c_str(), c.teselas) << que;
        EXPECT_STREQ(ValorDelMapa(m, CAMPO_MAPA_TESELA_GRANDE).texto.c_str(), c.tesela_grande) << que;
        EXPECT_STREQ(ValorDelMapa(m, CAMPO_MAPA_NUMERO_TESELAS_GRANDES).texto.c_str(), c.teselas_grandes) << que;
    }
    CierraCacheRaster();
}

TEST_F(MapFiles, KeysAndSectionsOfTheSectionedForm) {
    // The first column names the case in messages, and its "P5" prefix also selects an extra check
    // in the loop. A failing row with an empty error text, such as the unknown datum, asks only
    // that the read fail and leaves its text unchecked.
    struct Caso {
        const char* que;
        std::string texto;
        bool ok;
        std::string error;
    } casos[] = {
        {"P5 and P9 fill points 0 and 1",
         "Orvandal MAP File\r\n<Header>\r\nProjection=1,Lat/Long,\r\nCoordinates=1\r\nDatum=WGS 84\r\n</Header>\r\n"
         "<Map>\r\nBitmap=m.png\r\n</Map>\r\n<Calibration>\r\nP5=0,0,A,7,44\r\nP9=10,10,A,7.1,43.9\r\n</"
         "Calibration>\r\n",
         true, ""},
        {"ReqVersion 2.99", Imp("ReqVersion=2.99\r\n"), true, ""},
        {"ReqVersion 3.5", Imp("ReqVersion=3.5\r\n"), false, std::string("m2 ") + IdiomaGPS().gps[49].c_str()},
        {"two tiled descriptions", Imp("", "<BitmapData>\r\n<a/>\r\n<b/>\r\n</BitmapData>\r\n"), false,
         "Error, <BitmapData> elements is not 1"},
        {"context menu", Imp("", "<ContextMenu>\r\n"), false, "Err: <ContextMenu>"},
        {"short point",
         "Orvandal MAP File\r\n<Header>\r\nDatum=WGS 84\r\n</Header>\r\n<Map>\r\nBitmap=m.png\r\n</Map>\r\n"
         "<Calibration>\r\nP0=0,0,A,7\r\n</Calibration>\r\n",
         false, "Error reading calibration point IMP2"},
        {"border off the earth", Imp("", "<MainPolygonCoords>\r\nM0=400,10\r\n</MainPolygonCoords>\r\n"), false,
         "Wrong coordinates in <MainPolygonCoords>"},
        {"no image", "Orvandal MAP File\r\n<Header>\r\nDatum=WGS 84\r\n</Header>\r\n", false,
         "Map does not specify a image file name."},
        {"unknown datum",
         "Orvandal MAP File\r\n<Header>\r\nDatum=Nowhere 1900\r\n</Header>\r\n<Map>\r\nBitmap=m.png\r\n", false, ""},
        {"not numbers",
         "Orvandal MAP File\r\n<Header>\r\nProjection=1,Lat/Long,\r\nCoordinates=1\r\nDatum=WGS 84\r\n</Header>\r\n"
         "<Map>\r\nBitmap=m.png\r\nBitmapWidth=x\r\n</Map>\r\n<Calibration>\r\nP0=a,b,A,nan,c\r\nP1=x,y,A,inf,z\r\n"
         "</Calibration>\r\n",
         false, TMapa::kErrorMatriz},
    };
    for (const Caso& c : casos) {
        // The same file is overwritten for each row, so a row must be read before the next one is
        // written.
        Spit(P("k.imp"), c.texto);
        TMapa m;
        DString error;
        const bool ok = Abre(m, "k.imp", error);
        EXPECT_EQ(ok, c.ok) << c.que << ": " << error.c_str();
        if (!c.error.empty()) {
            EXPECT_EQ(std::string(error.c_str()), c.error) << c.que;
        }
        if (!c.ok) continue;
        // The number after P is only a label: points are stored in the order in which they are
        // found. P5 and P9 make two points, at indexes 0 and 1, and not ten with gaps. The rfind
        // at position 0 tests for a prefix.
        if (std::string(c.que).rfind("P5", 0) == 0) {
            ASSERT_EQ(m.puntos.size(), 2u);
            EXPECT_EQ(m.puntos[1].pixel_x, 10.0f);
        }
    }
}

TEST_F(MapFiles, ProjectedCoordinatesAreKeptAndWrittenBackAsMinusOne) {
    Spit(P("p.imp"), "Orvandal MAP File\r\n<Header>\r\nProjection=1,Lat/Long,\r\nCoordinates=-1\r\nDatum=WGS 84\r\n"
                     "</Header>\r\n<Map>\r\nBitmap=m.png\r\nBitmapWidth=100\r\nBitmapHeight=100\r\n</Map>\r\n"
                     "<Calibration>\r\nP0=0,0,A,7,44\r\nP1=100,100,A,8,43\r\n</Calibration>\r\n");
    TMapa m;
    DString error;
    ASSERT_TRUE(Abre(m, "p.imp", error)) << error.c_str();
    // The file says -1 and the map holds 1. The sign is turned back when the map is written, so
    // code that compares the field with the text of the file must allow for the change.
    EXPECT_EQ(m.modo_coordenadas, 1);
    // With a Lat/Long projection the projected coordinate is itself in degrees, so the value kept
    // from the file and the geographic one worked out from it must both be 8.
    EXPECT_EQ(m.puntos[1].proy_x, 8.0);
    EXPECT_NEAR(m.puntos[1].coord.x, 8.0, 1e-9);
    ASSERT_TRUE(m.GravateComo(TStringNomFitx(P("q.imp").c_str()), error, nullptr, nullptr)) << error.c_str();
    const std::string escrito = Slurp(P("q.imp"));
    EXPECT_NE(escrito.find("Coordinates=-1\r\n"), std::string::npos) << escrito;
    EXPECT_NE(escrito.find("P1=100.00000000,100.00000000,A,8.00000000,43.00000000\r\n"), std::string::npos) << escrito;
}

TEST_F(MapFiles, HiperMapLayersAddEveryMatchAndApplyTheirSettings) {
    for (const char* n : {"a.imp", "b.imp"})
        Spit(P(std::string("capas/") + n), Imp());
    // The main file sits among its layers: the pattern matches it too, and it must not read itself.
    Spit(P("capas/main.imp"), "Orvandal MAP File\r\n<Header>\r\nDatum=WGS 84\r\n</Header>\r\n"
                              "<HiperMapLayers>\r\n<HLayer><File>*.imp</File><visible>0</visible>"
                              "<MaxZoomLevel>3</MaxZoomLevel></HLayer>\r\n</HiperMapLayers>\r\n");
    TMapa m;
    DString error;
    ASSERT_TRUE(Abre(m, "capas/main.imp", error)) << error.c_str();
    // Three files in the folder match the pattern, a.imp, b.imp and main.imp itself. Leaving out
    // the main file gives two children.
    ASSERT_EQ(m.NumHijos(), 2);
    for (int i = 0; i < 2; ++i) {
        // The layer's settings override what the child file says or leaves at its default, and
        // they go to every file that the pattern matched, not only to the first.
        EXPECT_FALSE(m.Hijo(i)->TieneFlag(TElementoGPS::kFlagVisible));
        EXPECT_FLOAT_EQ(m.Hijo(i)->zoom_maximo, 3.0f);
    }
    EXPECT_TRUE(m.Desplaza_Orden_hijo(m.Hijo(0), 0));
    // A map with child maps is written with its header alone.
    ASSERT_TRUE(m.GravateComo(TStringNomFitx(P("capas/copia.imp").c_str()), error, nullptr, nullptr));
    const std::string escrito = Slurp(P("capas/copia.imp"));
    EXPECT_NE(escrito.find("</Header>"), std::string::npos);
    EXPECT_EQ(escrito.find("<Map>"), std::string::npos) << escrito;
}

// Covers a file that names itself and a ring of two files, uno to dos and back to uno. A check
// against the file's own name alone would catch the first and follow the second without end.
TEST_F(MapFiles, AFileNamingItselfFailsInsteadOfReadingWithoutEnd) {
    Spit(P("yo.imp"), "Orvandal MAP File\r\nFile=yo.imp\r\n");
    Spit(P("uno.imp"), "Orvandal MAP File\r\nFile=dos.imp\r\n");
    Spit(P("dos.imp"), "Orvandal MAP File\r\nFile=uno.imp\r\n");
    for (const char* f : {"yo.imp", "uno.imp"}) {
        TMapa m;
        DString error;
        EXPECT_FALSE(Abre(m, f, error)) << f;
        // Only the start of the text is compared; what follows it depends on how deep the chain
        // went before it was stopped.
        EXPECT_EQ(std::string(error.c_str()).rfind("Error reading submap: ", 0), 0u) << error.c_str();
    }
}

TEST_F(MapFiles, APlainImpOfNineLinesHasNoDatum) {
    // The nine lines are the image name and two points of four lines each: pixel column and row,
    // then easting and northing. Pixel 0,0 lies at 500000, 4500000 and pixel 100,100 at 500100,
    // 4499900, one metre a pixel.
    Spit(P("plano.imp"), "m.png\r\n0\r\n0\r\n500000\r\n4500000\r\n100\r\n100\r\n500100\r\n4499900\r\n");
    TMapa m;
    DString error;
    EXPECT_FALSE(Abre(m, "plano.imp", error));
    EXPECT_STREQ(error.c_str(), IdiomaGPS().gps[56].c_str());

    // The same nine lines with five more, among them the size of 100 x 100 and the UTM zone 31T.
    // With these the read succeeds, and the projection becomes UTM without any section naming it.
    Spit(P("plano2.imp"), "m.png\r\n0\r\n0\r\n500000\r\n4500000\r\n100\r\n100\r\n500100\r\n4499900\r\n0\r\n"
                          "100\r\n100\r\n31T\r\n0\r\n");
    TMapa b;
    ASSERT_TRUE(Abre(b, "plano2.imp", error)) << error.c_str();
    EXPECT_EQ(b.ancho, 100);
    EXPECT_EQ(b.proyeccion.GetTipo(), kProyUTM);
}

TEST_F(MapFiles, SavingRulesAndFieldValues) {
    // The tiled structure alone blocks the save, although the name ends in .imp. The empty map
    // after it is refused for another reason, the .map extension, which has its own text.
    TMapa tiles;
    tiles.texto_tiles = "<rtile/>";
    DString error;
    EXPECT_FALSE(tiles.GravateComo(TStringNomFitx(P("t.imp").c_str()), error, nullptr, nullptr));
    EXPECT_STREQ(error.c_str(), "Cannot saev maps with Tiled XML structure");
    TMapa otro;
    EXPECT_FALSE(otro.GravateComo(TStringNomFitx(P("t.map").c_str()), error, nullptr, nullptr));
    EXPECT_STREQ(error.c_str(), IdiomaGPS().mapas[50].c_str());

    // One number holds three states: kSinNivel means no level, a negative number an automatic
    // level and a positive one a forced level. The -3 shown as level 2 fits an automatic level n
    // stored as -n - 1.
    struct Caso {
        int32_t nivel;
        const char* texto;
    } casos[] = {{TMapa::kSinNivel, "N/A"}, {-3, "automatic: 2"}, {4, "forced 4"}};
    for (const Caso& c : casos) {
        TMapa m;
        m.nivel_forzado = c.nivel;
        TValCampo v;
        ASSERT_TRUE(m.Retorna_Val_Campo_Global2(CAMPO_MAPA_NIVEL, v, TParamsRetValCampo()));
        EXPECT_STREQ(v.texto.c_str(), c.texto);
    }
    // A map without a zoom limit refuses the field instead of answering with a number, so callers
    // must look at the result before using the value.
    TMapa m;
    TValCampo v;
    EXPECT_FALSE(m.Retorna_Val_Campo_Global2(CAMPO_MAPA_ZOOM_MINIMO, v, TParamsRetValCampo()));
    m.fichero_bitmap = TStringNomFitx("mapa.NV2");
    // Setting the image name does not set the kind by itself here; the call works it out from the
    // extension, which is in capitals in this case.
    m.Calcula_Tipo();
    EXPECT_EQ(m.tipo, TMapa::kTipoDirecciones);
}

TEST_F(MapFiles, AnAbsoluteBitmapPathIsFoundBesideTheMapFile) {
    TMapa m;
    m.SetNombre(TStringNomFitx(P("m.imp").c_str()));
    // No foto.png is written to the folder, so the answer comes from the names alone: the folder
    // of the absolute path is dropped and the last part is placed beside the map file. Success
    // therefore does not mean that the image exists.
    m.fichero_bitmap = TStringNomFitx("/nowhere/else/foto.png");
    TStringNomFitx ruta;
    ASSERT_TRUE(m.Ruta_Bitmap(ruta));
    EXPECT_EQ(std::string(ruta.c_str()), P("foto.png"));
}

TEST_F(MapFiles, AMainFileInAnHmapFolderIsNamedAfterTheFolder) {
    Spit(P("Alps.hmap/a.imp"), Imp());
    Spit(P("Alps.hmap/mainfile.imp"),
         "Orvandal MAP File\r\n<Header>\r\nDatum=WGS 84\r\n</Header>\r\n"
         "<HiperMapLayers>\r\n<HLayer><File>a.imp</File></HLayer>\r\n</HiperMapLayers>\r\n");
    TMapa m;
    DString error;
    // The name given is that of a folder. The reader finds mainfile.imp inside it and looks for
    // the layer a.imp there too. With no Name key in the header, the folder supplies the name,
    // extension included.
    ASSERT_TRUE(Abre(m, "Alps.hmap", error)) << error.c_str();
    DString nombre;
    m.Nom__Elemento(nombre);
    EXPECT_STREQ(nombre.c_str(), "Alps.hmap");
}

TEST_F(MapFiles, LoadingOptions) {
    TMapa m;
    DString error;
    m.fichero_bitmap = TStringNomFitx("nothing.png");
    // nothing.png does not exist, so the load can succeed only because the option keeps the image
    // from being read.
    EXPECT_TRUE(m.Carga_Datos(error, true, nullptr, "/noimage"));
    EXPECT_EQ(m.Imagen(), nullptr);
    TMapa v;
    // The flag is set first so that the check below shows a change made by the load and not the
    // state of a new map.
    v.PonFlag(TElementoGPS::kFlagVisible, true);
    EXPECT_TRUE(v.Carga_Datos(error, true, nullptr, "/novisible"));
    EXPECT_FALSE(v.TieneFlag(TElementoGPS::kFlagVisible));
}

// ---- Binary map record ----

std::vector<uint8_t> Registro(TMapa& m, int32_t version = TMapa::kVersionBinario) {
    // Writes the map into memory, in the current version unless another is given, and returns the
    // record as a vector. The bytes are copied out while f still exists, so the result does not
    // depend on the writer's buffer.
    TFicheroZVKdatos f(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 1000);
    EXPECT_TRUE(m.Guarda_IMP_Binario(f, version));
    int32_t n = 0;
    uint8_t* p = f.Vacia_Retornando_Ptr(n);
    return std::vector<uint8_t>(p, p + n);
}

bool Lee(TMapa& m, const std::vector<uint8_t>& bytes, DString& error) {
    // The reader gets the exact length of the vector, so a test can shorten or alter the bytes
    // beforehand to make a damaged record. An empty vector gives a length of 0.
    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes.data(), int32_t(bytes.size()));
    return m.Lee_IMP_Binario(f, error);
}

TEST_F(MapFiles, TheBinaryRecordReadsBackAndRefusesOtherVersions) {
    Spit(P("m.imp"), Imp());
    TMapa m;
    DString error;
    ASSERT_TRUE(Abre(m, "m.imp", error)) << error.c_str();
    m.es_mundo = 1;
    std::vector<uint8_t> bytes = Registro(m);
    TMapa r;
    ASSERT_TRUE(Lee(r, bytes, error)) << error.c_str();
    EXPECT_EQ(r.ancho, 1000);
    EXPECT_STREQ(r.fichero_bitmap.c_str(), "m.png");
    ASSERT_EQ(r.puntos.size(), 3u);
    EXPECT_NEAR(r.puntos[1].coord.x, 8.0, 1e-9);
    EXPECT_EQ(r.borde_coords.puntos.size(), m.borde_coords.puntos.size());
    EXPECT_TRUE(r.es_mundo);

    // The version word leads the record: 8 is refused without a text, 14 with one.
    for (int32_t v : {8, 14}) {
        std::vector<uint8_t> otro = bytes;
        // Overwrites the four leading bytes with the version in the machine's own byte order and
        // leaves the rest of the record valid, so only the version can cause the refusal.
        std::memcpy(otro.data(), &v, 4);
        TMapa x;
        DString e;
        EXPECT_FALSE(Lee(x, otro, e));
        EXPECT_EQ(std::string(e.c_str()), v == 8 ? "" : "Version Error 14");
    }
}

TEST_F(MapFiles, OlderRecordVersionsReadTheFieldsTheyHave) {
    Spit(P("m.imp"), Imp());
    TMapa m;
    DString error;
    ASSERT_TRUE(Abre(m, "m.imp", error));
    m.texto_tiles = "<rtile/>";
    m.es_mundo = 1;
    // Each row tells which optional fields a version carries: 9 has neither, 12 has the tiled text
    // and 13 also the world flag. Both are set in the source map, so a field that is missing after
    // the read was not in that version.
    struct Caso {
        int32_t version;
        bool tiles, mundo;
    } casos[] = {{9, false, false}, {12, true, false}, {13, true, true}};
    for (const Caso& c : casos) {
        TMapa r;
        ASSERT_TRUE(Lee(r, Registro(m, c.version), error)) << c.version << ": " << error.c_str();
        EXPECT_EQ(r.texto_tiles.IsEmpty(), !c.tiles) << c.version;
        EXPECT_EQ(r.es_mundo != 0, c.mundo) << c.version;
        EXPECT_EQ(r.puntos.size(), 3u) << c.version;
    }
    // The border marker is 0 or 1; it follows the version, size, datum, projection, kind and vector flag.
    std::vector<uint8_t> bytes = Registro(m);
    DString datum, def;
    ListaDatums().Nombre(datum, m.datum);
    m.proyeccion.Guarda_Definicion(def);
    // The offset counts 12 bytes for version, width and height, then each text with three bytes
    // beyond its characters, then 4 for the kind and 1 for the vector flag. A datum name of six
    // characters thus takes 9 bytes. A change to the start of the record has to be repeated here.
    const size_t marca = 12 + (3 + datum.strlen()) + (3 + def.strlen()) + 4 + 1;
    // Confirms that the offset really points at the marker before it is altered. If the layout
    // changes, the test stops here instead of spoiling some other byte.
    ASSERT_EQ(bytes[marca], 1u);
    bytes[marca] = 2;
    TMapa r;
    EXPECT_FALSE(Lee(r, bytes, error));
    EXPECT_STREQ(error.c_str(), "Error in Lee_IMP_Binario zona_util");
}

TEST_F(MapFiles, AFailedSaveKeepsTheOldFile) {
    Spit(P("m.imp"), Imp());
    TMapa m;
    DString error;
    ASSERT_TRUE(Abre(m, "m.imp", error));
    const std::string antes = Slurp(P("m.imp"));
    // The disk is full: the save fails and the file stays.
    m.titulo = "Changed";
    {
        // The limit of 0 bytes lasts only until the end of this block. The checks of the old
        // content come after it, when files can be written again.
        test_support::ScopedFileSizeLimit full(0);
        EXPECT_FALSE(m.GravateComo(TStringNomFitx(P("m.imp").c_str()), error, nullptr, nullptr));
    }
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(Slurp(P("m.imp")), antes);
    // The map must also keep its name after the failure, so that a later save still goes to the
    // same file.
    EXPECT_EQ(std::string(m.Nombre().c_str()), P("m.imp"));
}

TEST_F(MapFiles, AMapWithAVectorMapIsNotSavedAndSaysNothing) {
    struct Vectorial : TMapaVectorialBase {
        explicit Vectorial(TElementoGPS* p) : TMapaVectorialBase(p) {}
        bool Abre(const TStringNomFitx&, DString&, TMonitorProc*, TPolilineaCoords&, const TProyeccion*) override {
            return true;
        }
        float MetrosPorPixel() const override { return 10.0f; }
        // The kind is a set of bits, so one vector map can report both raster and vector at once.
        int32_t Tipo() const override { return TMapa::kTipoRaster | TMapa::kTipoVectorial; }
        int32_t Datum() const override { return 0; }
    };
    TMapa m;
    m.vectorial = std::make_unique<Vectorial>(&m);
    // The string starts with a known text because the refusal is silent: the save returns false
    // and does not touch it. Callers cannot count on an error text in this case.
    DString error("untouched");
    EXPECT_FALSE(m.GravateComo(TStringNomFitx(P("v.imp").c_str()), error, nullptr, nullptr));
    EXPECT_STREQ(error.c_str(), "untouched");
    EXPECT_FALSE(Exists(P("v.imp")));
    // With a vector map attached, the scale is the one it reports, and no calibration points are
    // needed.
    EXPECT_FLOAT_EQ(m.MetrosPorPixel(), 10.0f);
}

TEST_F(MapFiles, HugeLinesAreCutNotFollowed) {
    // The count is 2 x 2^20 = 2,097,152 characters. They are digits, so in the second file they
    // also stand where numbers are expected.
    const std::string largo(2 << 20, '7');
    Spit(P("l.imp"), Imp("Description=" + largo + "\r\n"));
    TMapa m;
    DString error;
    EXPECT_TRUE(Abre(m, "l.imp", error)) << error.c_str();
    // The description is cut, and the read goes on to the later lines: the map opens only if the
    // sections after the long line are still found.
    EXPECT_LT(m.descripcion.strlen(), 100000);
    Spit(P("l.map"), "OziExplorer Map Data File\r\n" + largo + "\r\n" + largo + ",x\r\nPoint01," + largo + "\r\n");
    TMapa o;
    EXPECT_FALSE(o.Lee_OziMap(TStringNomFitx(P("l.map").c_str()), error));
}

TEST_F(MapFiles, ADamagedBinaryRecordFailsWithoutCrashing) {
    Spit(P("m.imp"), Imp());
    TMapa m;
    DString error;
    ASSERT_TRUE(Abre(m, "m.imp", error));
    const std::vector<uint8_t> bytes = Registro(m);
    // Tries every length from 0 to one byte short of the whole record, and each must fail. The
    // reader may therefore treat no final field as optional; a new field at the end has to depend
    // on the version instead.
    for (size_t n = 0; n < bytes.size(); ++n) {
        TMapa x;
        DString e;
        EXPECT_FALSE(Lee(x, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)), e)) << n;
    }
    // Every byte replaced in turn by a large value: a clear answer either way, never a crash.
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::vector<uint8_t> roto = bytes;
        // As the high byte of a 32-bit length or count, 0x7F gives a number above 2,100 million
        // that is still positive, so a check for negative values alone would let it through to an
        // allocation or a loop.
        roto[i] = 0x7F;
        TMapa x;
        DString e;
        // The result is ignored on purpose: a changed byte in a text or a coordinate can still
        // leave a readable record, and a changed length cannot be relied on to fail in one
        // particular way.
        Lee(x, roto, e);
    }
}

} // namespace

namespace {

// ---- Plug-in formats ----

class MapPlugins : public MapFiles {
protected:
    void SetUp() override {
        // The datum table has to be loaded here as well, because this method replaces the one of
        // MapFiles. The plug-in comes after it, and a negative result from the load stops the test
        // before any map is opened.
        MapFiles::SetUp();
        DString error;
        ASSERT_GE(TListaMapasPlugIn::Inst().CargaPlugIn(ORVAN_MAP_PLUGIN, error), 0) << error.c_str();
    }
    // The list of plug-ins is a single shared instance, so one left loaded would change which
    // formats are accepted in the tests that run afterwards.
    void TearDown() override { TListaMapasPlugIn::Inst().DescargaTodos(); }
};

TEST_F(MapPlugins, ARasterOfAPlugInOpensThroughItsImpOrIsNotSupported) {
    // Neither x.ecw nor x.imp exists yet. The format needs a calibration file of the same name,
    // and without one the image is reported as not supported.
    TMapa sin_imp;
    DString error;
    EXPECT_FALSE(Abre(sin_imp, "x.ecw", error));
    EXPECT_STREQ(error.c_str(), "Format not supported: x.ecw");

    Spit(P("x.imp"), Imp());
    TMapa con_imp;
    ASSERT_TRUE(Abre(con_imp, "x.ecw", error)) << error.c_str();
    // The map takes the name of the calibration file and not that of the image asked for, so a
    // later save would go to x.imp.
    EXPECT_EQ(std::string(con_imp.Nombre().c_str()), P("x.imp"));
    EXPECT_EQ(con_imp.puntos.size(), 3u);
}

TEST_F(MapPlugins, ACalibrationOfAPlugInIsReadAsSectionedImp) {
    TMapa m;
    DString error;
    // No a.tca is written to the folder; the plug-in supplies the calibration text, including the
    // width of 100. Here the map keeps the name it was opened with, unlike the image above.
    ASSERT_TRUE(Abre(m, "a.tca", error)) << error.c_str();
    EXPECT_EQ(std::string(m.Nombre().c_str()), P("a.tca"));
    EXPECT_EQ(m.ancho, 100);
    TMapa roto;
    EXPECT_FALSE(Abre(roto, "unreadable.tca", error));
    // The text is the plug-in's own and reaches the caller unchanged.
    EXPECT_STREQ(error.c_str(), "Test plug-in: no calibration");
}

// ---- Composite maps ----

TEST_F(MapFiles, ACompositeMapWhoseChildrenLoadGetsATenThousandPixelFrame) {
    // Two tiled children corner to corner, each a square degree: the union is a square of 2 degrees.
    const std::string tiles = "<BitmapData>\r\n<rtile><OrvandalRasterTiled pixelstotx=\"1000\" pixelstoty=\"1000\">"
                              "<level nlevel=\"0\" filetilex=\"500\" filetiley=\"500\" filename=\"t%03d_%03d.png\" "
                              "dtx=\"1\" dty=\"1\"/></OrvandalRasterTiled></rtile>\r\n</BitmapData>\r\n";
    // Takes the north-west corner and puts the opposite one a degree east and a degree south. The
    // first child covers 7 to 8 E and 43 to 44 N, the second 8 to 9 E and 44 to 45 N, so they
    // touch only at 8 E, 44 N.
    auto hijo = [&](double lon, double lat) {
        return "Orvandal MAP File\r\n<Header>\r\nProjection=1,Lat/Long,\r\nCoordinates=1\r\nDatum=WGS "
               "84\r\n</Header>\r\n"
               "<Map>\r\nBitmap=t.png\r\nBitmapWidth=1000\r\nBitmapHeight=1000\r\n</"
               "Map>\r\n<Calibration>\r\nP0=0,0,A," +
               std::to_string(lon) + "," + std::to_string(lat) + "\r\nP1=1000,1000,A," + std::to_string(lon + 1) + "," +
               std::to_string(lat - 1) + "\r\n</Calibration>\r\n" + tiles;
    };
    Spit(P("c/a.imp"), hijo(7.0, 44.0));
    Spit(P("c/b.imp"), hijo(8.0, 45.0));
    Spit(P("c/todo.imp"),
         "Orvandal MAP File\r\n<Header>\r\nDatum=WGS 84\r\n</Header>\r\n<HiperMapLayers>\r\n"
         "<HLayer><File>a.imp</File></HLayer><HLayer><File>b.imp</File></HLayer>\r\n</HiperMapLayers>\r\n");
    TMapa m;
    DString error;
    ASSERT_TRUE(Abre(m, "c/todo.imp", error)) << error.c_str();
    ASSERT_EQ(m.NumHijos(), 2);
    // The composite file has no size or calibration of its own; the frame is made from the
    // children when they load. No tile image is written to the folder, so the load must succeed
    // without reading one.
    ASSERT_TRUE(m.Carga_Datos(error, false, nullptr, nullptr)) << error.c_str();
    EXPECT_EQ(m.ancho, 10000);
    EXPECT_EQ(m.alto, 10000);
    EXPECT_FALSE(m.mapa_blanco);
    EXPECT_FALSE(m.Es_Vacio());
    TPuntoCoordE c;
    // The frame spreads 2 degrees over 10000 pixels, 0.0002 degree each. From its corner at 7 E,
    // 45 N, pixel 5000 is one degree away in both directions, which is the point where the
    // children meet.
    ASSERT_TRUE(m.Pixel_A_Coord(5000, 5000, c, -1));
    EXPECT_NEAR(c.x, 8.0, 1e-6);
    EXPECT_NEAR(c.y, 44.0, 1e-6);
}

} // namespace
