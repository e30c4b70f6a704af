// The mark a track point carries: made, copied, handed over and dropped with the point; its fields
// through the point; its attachment lines and those of the segment data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/elements/attachments.h"
#include "model/fields/field_values.h"
#include "test_support/temp_folder.h"
#include "tracks/track_point.h"
#include "engine/tracks/track_point_fixture.h"

namespace {

// A track element stand-in that records the children taken out of it.
class PadreQueAnota : public TElementoGPS {
public:
    PadreQueAnota() : TElementoGPS(OBJ_TRACK, nullptr) {}
    void Saca_Hijo_Destr(TElementoGPS* hijo) override { sacados.push_back(hijo); }
    std::vector<TElementoGPS*> sacados;
};

using tracktest::Punto;

std::vector<std::string> Lineas(const DString& texto) {
    std::vector<std::string> v;
    std::string s(texto.c_str());
    size_t i = 0;
    while (i <= s.size()) {
        const size_t f = s.find("\r\n", i);
        v.push_back(s.substr(i, f == std::string::npos ? std::string::npos : f - i));
        if (f == std::string::npos) break;
        i = f + 2;
    }
    return v;
}

TEST(TrackPointMark, ANewMarkTakesThePointsPositionAndTimeAndAnEmptyContainer) {
    PadreQueAnota padre;
    TPuntVol p = Punto(2.5, 41.25, 812.0f, 1.6e9);
    TRkBaliza* b = p.Crea_Baliza(&padre);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(p.Crea_Baliza(&padre), b); // a second call keeps the mark
    EXPECT_EQ(b->GetPadre(), &padre);
    EXPECT_EQ(b->punto.lon, p.punto.lon);
    EXPECT_EQ(b->punto.lat, p.punto.lat);
    EXPECT_FLOAT_EQ(b->punto.altitude, 812.0f);
    EXPECT_DOUBLE_EQ(b->tiempo, 1.6e9);
    EXPECT_EQ(b->tipo_bandera, TRkBaliza::kMarca);
    ASSERT_NE(p.Contenedor_Baliza(), nullptr);
    EXPECT_EQ(p.Contenedor_Baliza()->Count(), 0);
    EXPECT_TRUE(p.Datos_Extra()); // a mark with a container is kept by point reduction
    EXPECT_GT(p.MemoriaUsada(), unsigned(sizeof(TPuntVol)));

    // Moving the point moves its mark.
    TPuntoCoord otro;
    otro.De_Doubles(-1.0, 39.0);
    otro.altitude = 5.0f;
    p.Asigna_Posicion(otro);
    EXPECT_EQ(b->punto.lon, otro.lon);
    EXPECT_EQ(b->punto.lat, otro.lat);
    EXPECT_FLOAT_EQ(b->punto.altitude, 5.0f);
}

TEST(TrackPointMark, CopyingAPointCopiesItsMarkOrDropsTheTargets) {
    PadreQueAnota padre;
    TPuntVol fuente = Punto(1.0, 2.0, 3.0f, 4e8);
    fuente.Pon_Simbolo_Nombre("Flag_red", "Summit", &padre);
    fuente.baliza->tipo_bandera = TRkBaliza::kFin;
    fuente.Contenedor_Baliza()->Anyade_Fichero("view.jpg", "the view", 0);

    TPuntVol copia;
    copia = fuente;
    ASSERT_NE(copia.baliza, nullptr);
    EXPECT_NE(copia.baliza.get(), fuente.baliza.get()); // its own mark, not a shared one
    EXPECT_EQ(copia.baliza->GetPadre(), &padre);
    EXPECT_EQ(copia.baliza->tipo_bandera, TRkBaliza::kFin);
    EXPECT_STREQ(copia.baliza->GetSubString(TBaliza::kNombre).c_str(), "Summit");
    EXPECT_STREQ(copia.baliza->GetSubString(TBaliza::kSimbolo).c_str(), "Flag_red");
    ASSERT_NE(copia.Contenedor_Baliza(), nullptr);
    EXPECT_EQ(copia.Contenedor_Baliza()->Count(), 1);

    // Changing the copy leaves the original alone.
    copia.baliza->SetSubString(TBaliza::kNombre, "Col");
    EXPECT_STREQ(fuente.baliza->GetSubString(TBaliza::kNombre).c_str(), "Summit");

    // A point without a mark copied over one with a mark takes the mark out of its parent.
    const TElementoGPS* quitada = copia.baliza.get();
    copia = Punto(0.0, 0.0, 0.0f, 0.0);
    EXPECT_EQ(copia.baliza, nullptr);
    ASSERT_EQ(padre.sacados.size(), 1u);
    EXPECT_EQ(padre.sacados[0], quitada);

    // The copy constructor and a move carry the mark too; a point moved over one with a mark drops it.
    TPuntVol construida(fuente);
    ASSERT_NE(construida.baliza, nullptr);
    TPuntVol destino = Punto(5.0, 5.0, 0.0f, 0.0);
    destino.Crea_Baliza(&padre);
    const TRkBaliza* llevada = construida.baliza.get();
    destino = std::move(construida);
    EXPECT_EQ(destino.baliza.get(), llevada);
    EXPECT_EQ(padre.sacados.size(), 2u);
}

TEST(TrackPointMark, ForgettingAndHandingOverKeepOneOwner) {
    PadreQueAnota padre;
    TPuntVol a, b;
    TRkBaliza* m = a.Crea_Baliza(&padre);
    EXPECT_FALSE(a.Olvida_Baliza(&padre)); // not its mark
    a.Pasa_Baliza(b);
    EXPECT_EQ(a.baliza, nullptr);
    EXPECT_EQ(b.baliza.get(), m);
    a.Crea_Baliza(&padre);
    a.Pasa_Baliza(b); // b has a mark already: nothing moves
    EXPECT_NE(a.baliza, nullptr);
    EXPECT_EQ(b.baliza.get(), m);

    EXPECT_TRUE(b.Olvida_Baliza(m));
    EXPECT_EQ(b.baliza, nullptr);
    delete m; // the parent owned it after taking it out
    EXPECT_TRUE(padre.sacados.empty());
}

TEST(TrackPointMark, SymbolAndNameMakeOrRemoveTheMark) {
    PadreQueAnota padre;
    TPuntVol p;
    p.Pon_Simbolo_Nombre("", "", &padre);
    EXPECT_NE(p.baliza, nullptr); // made even for two empty texts
    p.Pon_Simbolo_Nombre("", "", &padre);
    EXPECT_EQ(p.baliza, nullptr); // an empty mark without files goes

    p.Pon_Simbolo_Nombre("Flag_green", "Start", &padre);
    p.Contenedor_Baliza()->Anyade_Fichero("note.txt", nullptr, 0);
    p.Pon_Simbolo_Nombre("", "", &padre);
    ASSERT_NE(p.baliza, nullptr); // kept for its attached file
    EXPECT_STREQ(p.baliza->GetSubString(TBaliza::kNombre).c_str(), "");

    test_support::ScopedEnv datos("ORVAN_DATA_DIR", std::string("/data/od"));
    TPuntVol q;
    q.Pon_Simbolo_Carpeta("trail", "bridge", "Old bridge", &padre);
    ASSERT_NE(q.baliza, nullptr);
    EXPECT_STREQ(q.baliza->GetSubString(TBaliza::kSimbolo).c_str(), "/data/od/symbols/trail/bridge.bmp");
    EXPECT_STREQ(q.baliza->GetSubString(TBaliza::kNombre).c_str(), "Old bridge");
    q.Pon_Simbolo_Carpeta("trail", "", "Old bridge", &padre);
    EXPECT_STREQ(q.baliza->GetSubString(TBaliza::kSimbolo).c_str(), "");
}

TEST(TrackPointMark, MarkFieldsReadAndChangeThroughThePoint) {
    const TParamsRetValCampo params;
    TPuntVol p;
    TValCampo v;

    // Without a mark: the icon field shows the no-icon text, the others nothing.
    EXPECT_TRUE(p.Retorna_Val_Campo(TEnumCampo(97), v, params));
    EXPECT_STREQ(v.texto.c_str(), "");

    TValCampo nombre;
    nombre.SetString("Refuge");
    EXPECT_TRUE(p.Modifica_Campo(TEnumCampo(97), nombre, nullptr));
    ASSERT_NE(p.baliza, nullptr);
    EXPECT_TRUE(p.Retorna_Val_Campo(TEnumCampo(97), v, params));
    EXPECT_STREQ(v.texto.c_str(), "Refuge");

    TValCampo simbolo;
    simbolo.SetString("Lodge.bmp");
    EXPECT_TRUE(p.Modifica_Campo(TEnumCampo(331), simbolo, nullptr));
    EXPECT_STREQ(p.baliza->GetSubString(TBaliza::kSimbolo).c_str(), "Lodge");

    p.Contenedor_Baliza()->Anyade_Fichero("hut.jpg", nullptr, 0);
    EXPECT_TRUE(p.Retorna_Val_Campo(TEnumCampo(717), v, params));
    EXPECT_NE(std::string(v.texto.c_str()).find("hut.jpg"), std::string::npos);

    // A change that leaves the mark empty removes it; on a point without a mark nothing stays made.
    TPuntVol q;
    TValCampo vacio;
    vacio.SetString("");
    EXPECT_TRUE(q.Modifica_Campo(TEnumCampo(97), vacio, nullptr));
    EXPECT_EQ(q.baliza, nullptr);
    q.Modifica_Campo(TEnumCampo(97), nombre, nullptr);
    ASSERT_NE(q.baliza, nullptr);
    q.Modifica_Campo(TEnumCampo(97), vacio, nullptr);
    EXPECT_EQ(q.baliza, nullptr);
}

TEST(TrackPointMark, MarkAttachmentLinesRoundTrip) {
    PadreQueAnota padre;
    TPuntVol p = Punto(1.0, 2.0, 3.0f, 4e8);
    DString nada;
    p.Guarda_TRK_Baliza(nada);
    EXPECT_STREQ(nada.c_str(), ""); // no mark, no lines
    p.Crea_Baliza(&padre);
    p.Guarda_TRK_Baliza(nada);
    EXPECT_STREQ(nada.c_str(), ""); // an empty mark writes nothing

    p.Pon_Simbolo_Nombre("Flag_red", "Summit, north", &padre);
    p.Contenedor_Baliza()->Anyade_Fichero("photo.jpg", nullptr, 0);
    DString texto;
    p.Guarda_TRK_Baliza(texto);
    const std::vector<std::string> lineas = Lineas(texto);
    ASSERT_EQ(lineas.size(), 3u);
    EXPECT_EQ(lineas[0], ""); // the block starts with a line break after the point's line
    EXPECT_EQ(lineas[1], "a Flag_red,1,3,0,Summit%2C north");
    EXPECT_EQ(lineas[2], "a photo.jpg,0");

    TPuntVol q = Punto(1.0, 2.0, 3.0f, 4e8);
    EXPECT_TRUE(q.Lee_Linea_Adjunto(lineas[1].c_str(), &padre, false));
    EXPECT_TRUE(q.Lee_Linea_Adjunto(lineas[2].c_str(), &padre, false));
    ASSERT_NE(q.baliza, nullptr);
    EXPECT_EQ(q.baliza->GetPadre(), &padre);
    EXPECT_STREQ(q.baliza->GetSubString(TBaliza::kSimbolo).c_str(), "Flag_red");
    EXPECT_STREQ(q.baliza->GetSubString(TBaliza::kNombre).c_str(), "Summit, north");
    ASSERT_EQ(q.Contenedor_Baliza()->Count(), 1); // the symbol record became symbol and name
    EXPECT_STREQ((*q.Contenedor_Baliza())[0]->Nombre().c_str(), "photo.jpg");

    DString otra_vez;
    q.Guarda_TRK_Baliza(otra_vez);
    EXPECT_STREQ(otra_vez.c_str(), texto.c_str());

    // A mark without a container writes its symbol record alone.
    q.baliza->DeleteContenedor();
    DString solo;
    q.Guarda_TRK_Baliza(solo);
    EXPECT_STREQ(solo.c_str(), "\r\na Flag_red,1,3,0,Summit%2C north");

    // A line that is not an attachment leaves no mark behind, nor a container on a mark without one.
    TPuntVol r;
    EXPECT_FALSE(r.Lee_Linea_Adjunto("x not an attachment", &padre, false));
    EXPECT_EQ(r.baliza, nullptr);
    r.Crea_Baliza(&padre)->DeleteContenedor();
    EXPECT_FALSE(r.Lee_Linea_Adjunto("T  not an attachment", &padre, false));
    ASSERT_NE(r.baliza, nullptr);
    EXPECT_EQ(r.Contenedor_Baliza(), nullptr);
    EXPECT_FALSE(r.Datos_Extra());
}

TEST(TrackPointMark, SegmentAttachmentLinesRoundTrip) {
    PadreQueAnota padre;
    TPuntVol p;
    EXPECT_FALSE(p.Lee_Linea_Adjunto("A guide.pdf,0", &padre, true)); // no segment data: nothing happens
    EXPECT_EQ(p.tramo, nullptr);
    EXPECT_EQ(p.baliza, nullptr);

    p.Crea_Datos_Tramo();
    EXPECT_FALSE(p.Lee_Linea_Adjunto("t 1|x", &padre, true));
    EXPECT_EQ(p.tramo->contenedor, nullptr); // not kept for a refused line
    EXPECT_TRUE(p.Lee_Linea_Adjunto("A guide.pdf,0", &padre, true));
    EXPECT_TRUE(p.Lee_Linea_Adjunto("A map.png,1,2,0,Map%2C 1:25000", &padre, true));
    EXPECT_EQ(p.baliza, nullptr);
    ASSERT_NE(p.tramo->contenedor, nullptr);
    EXPECT_EQ(p.tramo->contenedor->Count(), 2);
    EXPECT_FALSE(p.tramo->Es_Defecto()); // attachments alone make the record worth writing

    DString texto;
    p.Guarda_TRK_Tramo(texto);
    const std::vector<std::string> lineas = Lineas(texto);
    ASSERT_EQ(lineas.size(), 3u);
    EXPECT_EQ(lineas[0], "t -1||-1|-1|-1.0|1");
    EXPECT_EQ(lineas[1], "A guide.pdf,0");
    EXPECT_EQ(lineas[2], "A map.png,1,2,0,Map%2C 1:25000");

    TPuntVol q;
    q.Lee_TRK_Tramo(lineas[0].c_str() + 2);
    for (size_t i = 1; i < lineas.size(); ++i)
        EXPECT_TRUE(q.Lee_Linea_Adjunto(lineas[i].c_str(), &padre, true));
    DString otra_vez;
    q.Guarda_TRK_Tramo(otra_vez);
    EXPECT_STREQ(otra_vez.c_str(), texto.c_str());
    EXPECT_STREQ((*q.tramo->contenedor)[1]->texto.c_str(), "Map, 1:25000");
}

} // namespace
