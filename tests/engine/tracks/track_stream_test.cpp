// The track's binary element stream: the 21-byte point record, BTRK files written and read back with their
// style, categories, summary, profile and marks, a track without points, the header-only read, damaged
// point blocks, and saves that fail without touching the old file.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "base/memory_file.h"
#include "model/elements/attachments.h"
#include "test_support/temp_folder.h"
#include "tracks/tracks.h"
#include "waypoints/binary_stream.h"

namespace {

using test_support::Slurp;
using test_support::Spit;

// Builds the value from the highest byte down, so the bytes 2C 01 00 00 read as 300. The cast to
// uint8_t stops a byte of 0x80 or more from being sign-extended over the others. There is no range
// check: the caller must leave four bytes after the offset.
uint32_t U32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}

constexpr size_t kHeaderBytes = 48; // of the stream header: the magic text, six words and four floats

class TrackStream : public test_support::TempFolderTest {
protected:
    // Longitude comes first. The time is in seconds as a double, since a float near 1.6e9 steps by
    // 128 s and would lose the quarter second tested below.
    static TPuntVol Point(double lon, double lat, float alt, double t) {
        TPuntVol p;
        p.punto.De_Doubles(lon, lat);
        p.punto.altitude = alt;
        p.tiempo = t;
        return p;
    }
    // Every point differs from its neighbours in all four values, so a swapped or shifted point
    // shows. Point 17, for example, gets altitude 117 and time 1600000017.
    static void Fill(TTrack& t, int n) {
        for (int i = 0; i < n; ++i)
            t.Anyade_Punto(Point(2.0 + i * 1e-4, 41.0 + i * 2e-4, 100.0f + float(i), 1.6e9 + i), -1, false);
    }
};

TEST_F(TrackStream, APointWithoutAMarkIsTwentyOneBytes) {
    TPuntVol p = Point(2.5, 41.5, 321.5f, 1.6e9 + 0.25);
    TFicheroZVKdatos memoria(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
    TFicheroStreamElementoGPS_BFP a(&memoria, 10, nullptr);
    ASSERT_TRUE(p.GravaStream(a));
    EXPECT_EQ(memoria.Len(), 21);
    int32_t n = 0;
    // The full read and all the shortened reads use this one buffer, so it must stay valid until
    // the loop ends.
    uint8_t* bytes = memoria.Vacia_Retornando_Ptr(n);
    TFicheroZVKdatos lectura(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes, n);
    TFicheroStreamElementoGPS_BFP b(&lectura, 10, nullptr);
    TPuntVol q;
    ASSERT_TRUE(q.LeeStream(b, nullptr));
    // Compared with the stored coordinates of p, not with 2.5 and 41.5, so only the stream is
    // tested and not the conversion from degrees. The altitude and time literals are exact in
    // binary and can be compared directly.
    EXPECT_EQ(q.punto.lon, p.punto.lon);
    EXPECT_EQ(q.punto.lat, p.punto.lat);
    EXPECT_EQ(q.punto.altitude, 321.5f);
    EXPECT_EQ(q.tiempo, 1.6e9 + 0.25);
    EXPECT_FALSE(q.baliza);
    // Every shorter record is refused.
    for (int32_t corto = 0; corto < 21; ++corto) {
        TFicheroZVKdatos cortado(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes, corto);
        // A new reader for each length, so that neither the position nor the error text of an
        // earlier attempt carries over.
        TFicheroStreamElementoGPS_BFP c(&cortado, 10, nullptr);
        TPuntVol r;
        EXPECT_FALSE(r.LeeStream(c, nullptr)) << corto;
        EXPECT_FALSE(c.error.IsEmpty());
    }
}

TEST_F(TrackStream, ATrackComesBackWithItsStyleCategoriesProfileAndMarks) {
    TTrack t;
    Fill(t, 300);
    t.color = TColorIG(10, 20, 30);
    t.ancho = 4;
    ASSERT_FALSE(t.categorias.empty());
    t.categorias[0].valor = 3;
    t.masa = 82.5;
    t.edad = 41;
    t.definicion_perfil = "bike";
    // Punto gives const access; the cast lets the mark be set on the point held by the track
    // rather than on a copy.
    TPuntVol& marcado = const_cast<TPuntVol&>(*t.Punto(17));
    // The mark has to exist before the next line, which dereferences its attachment container.
    marcado.Pon_Simbolo_Nombre("Flag", "Bridge", &t);
    marcado.Contenedor_Baliza()->Anyade_Fichero(P("bridge.jpg").c_str(), "the bridge", ADJ_IMAGEN);
    t.SetNombre(TStringNomFitx(P("t.btrk").c_str()));
    DString error;
    ASSERT_TRUE(t.Guarda_BTRK(error, nullptr)) << error.c_str();
    // The header counts the points alone, although the first block also counts the track record
    // among its elements.
    EXPECT_EQ(U32(Slurp(P("t.btrk")), 36), 300u) << "the element count of the header";

    TTrack leido;
    ASSERT_TRUE(leido.Lee_BTRK(TStringNomFitx(P("t.btrk").c_str()), error, nullptr)) << error.c_str();
    EXPECT_TRUE(error.IsEmpty()) << error.c_str();
    ASSERT_EQ(leido.NumPuntos(), 300);
    // Steps of 37 sample nine points, from 0 to 296, across the whole track.
    for (int i = 0; i < 300; i += 37) {
        EXPECT_EQ(leido.Punto(i)->punto.lon, t.Punto(i)->punto.lon) << i;
        EXPECT_EQ(leido.Punto(i)->punto.lat, t.Punto(i)->punto.lat) << i;
        EXPECT_EQ(leido.Punto(i)->tiempo, t.Punto(i)->tiempo) << i;
        EXPECT_EQ(leido.Punto(i)->punto.altitude, t.Punto(i)->punto.altitude) << i;
    }
    // Only the low 24 bits, the colour itself, are compared; the top byte may differ.
    EXPECT_EQ(leido.color.col & 0xFFFFFFu, TColorIG(10, 20, 30).col);
    EXPECT_EQ(leido.ancho, 4);
    ASSERT_FALSE(leido.categorias.empty());
    EXPECT_EQ(leido.categorias[0].campo, t.categorias[0].campo);
    EXPECT_EQ(leido.categorias[0].valor, 3);
    EXPECT_DOUBLE_EQ(leido.masa, 82.5);
    EXPECT_EQ(leido.edad, 41);
    EXPECT_STREQ(leido.definicion_perfil.c_str(), "bike");
    const TPuntVol* m = leido.Punto(17);
    ASSERT_TRUE(m->baliza);
    EXPECT_STREQ(m->baliza->GetSubString(TBaliza::kNombre).c_str(), "Bridge");
    // The symbol's file is placed in the stream's folder, as every file a record names.
    EXPECT_STREQ(m->baliza->GetSubString(TBaliza::kSimbolo).c_str(), P("Flag").c_str());
    ASSERT_NE(m->Contenedor_Baliza(), nullptr);
    ASSERT_EQ(m->Contenedor_Baliza()->Count(), 1) << "the symbol record is taken out";
    EXPECT_STREQ((*m->Contenedor_Baliza())[0]->texto.c_str(), "the bridge");
    // The mark must belong to the track it was read into, not to the one that was saved.
    EXPECT_EQ(m->baliza->GetPadre(), &leido);
    EXPECT_FALSE(leido.Punto(16)->baliza);
    EXPECT_FALSE(leido.Modificado());
}

TEST_F(TrackStream, ATrackWithoutPointsAndTheHeaderOnlyRead) {
    TTrack vacio;
    vacio.SetNombre(TStringNomFitx(P("e.btrk").c_str()));
    DString error;
    ASSERT_TRUE(vacio.Guarda_BTRK(error, nullptr)) << error.c_str();
    TTrack leido;
    ASSERT_TRUE(leido.Lee_BTRK(TStringNomFitx(P("e.btrk").c_str()), error, nullptr)) << error.c_str();
    EXPECT_EQ(leido.NumPuntos(), 0);

    TTrack t;
    Fill(t, 10);
    t.SetNombre(TStringNomFitx(P("h.btrk").c_str()));
    ASSERT_TRUE(t.Guarda_BTRK(error, nullptr)) << error.c_str();
    TTrack cabecera;
    EXPECT_TRUE(cabecera.Lee_BTRK(TStringNomFitx(P("h.btrk").c_str()), error, nullptr, true)) << error.c_str();
    // Even the header-only read leaves one point in the track, so the point count tells neither
    // that the file is empty nor how many points it has.
    EXPECT_EQ(cabecera.NumPuntos(), 1);
}

TEST_F(TrackStream, DamagedFilesFailOrKeepThePointsBeforeTheDamage) {
    TTrack t;
    // Enough points for several blocks.
    Fill(t, 8000);
    t.SetNombre(TStringNomFitx(P("d.btrk").c_str()));
    DString error;
    ASSERT_TRUE(t.Guarda_BTRK(error, nullptr)) << error.c_str();
    const std::string good = Slurp(P("d.btrk"));
    // A block starts with a 24-byte header: the stored size at 12, the inflated size at 16 and the
    // element count at 20. With a stored size of 1000 the second block would start at 48 + 24 +
    // 1000 = 1072.
    const uint32_t c1 = U32(good, kHeaderBytes + 12);
    const size_t second = kHeaderBytes + 24 + c1;
    // If everything fitted in one block, the end mark 1 would stand here and there would be no
    // second block to damage.
    ASSERT_EQ(U32(good, second), 2u) << "a second block";
    const uint32_t k1 = U32(good, kHeaderBytes + 20);

    {
        // The second block's inflated size lies: the points of the first block stay, with a warning.
        std::string s = good;
        // All four bytes are written back, low byte first as U32 reads them, because adding one
        // can carry: FF 00 becomes 00 01.
        const uint32_t u = U32(s, second + 16) + 1;
        for (int i = 0; i < 4; ++i)
            s[second + 16 + size_t(i)] = char(u >> (8 * i));
        Spit(P("lying.btrk"), s);
        TTrack leido;
        // A partial read still returns true. The leading @ in the text sets this warning apart
        // from the same message without it, which comes with false when no track could be read.
        EXPECT_TRUE(leido.Lee_BTRK(TStringNomFitx(P("lying.btrk").c_str()), error, nullptr));
        EXPECT_STREQ(error.c_str(), "@Error reading BWPT file");
        EXPECT_EQ(leido.NumPuntos(), int(k1) - 1) << "the first block holds the track record too";
    }
    {
        // Cut inside the track record's block: no track.
        std::string s = good.substr(0, kHeaderBytes + 30);
        Spit(P("cut.btrk"), s);
        TTrack leido;
        EXPECT_FALSE(leido.Lee_BTRK(TStringNomFitx(P("cut.btrk").c_str()), error, nullptr));
        EXPECT_STREQ(error.c_str(), "Error reading BWPT file");
    }
    {
        // The header and the end mark only: no track record.
        std::string s = good.substr(0, kHeaderBytes) + std::string("\x01\x00\x00\x00", 4);
        Spit(P("norecord.btrk"), s);
        TTrack leido;
        EXPECT_FALSE(leido.Lee_BTRK(TStringNomFitx(P("norecord.btrk").c_str()), error, nullptr));
        EXPECT_FALSE(error.IsEmpty());
    }
}

TEST_F(TrackStream, AFailedSaveKeepsTheOldFile) {
    TTrack t;
    Fill(t, 3);
    TPuntVol& p = const_cast<TPuntVol&>(*t.Punto(1));
    p.Pon_Simbolo_Nombre("Flag", "noise", &t);
    std::mt19937 azar(3);
    for (int i = 0; i < 20; ++i) {
        std::string ruido(32000, ' ');
        // Characters from '!' to 'z' contain no zero that would cut the text short at c_str().
        // Being random, they compress little: 20 texts of 32000 characters still need about half a
        // megabyte, all on one point, which exceeds what a block takes. The fixed seed gives the
        // same text on every run.
        for (char& ch : ruido)
            ch = char('!' + azar() % 90);
        p.Contenedor_Baliza()->Anyade_Fichero(("f" + std::to_string(i)).c_str(), ruido.c_str(), 0);
    }
    // The old file stands at the very path the save targets. Its content need not be a valid
    // track, since it is only compared byte for byte afterwards.
    Spit(P("keep.btrk"), "BTRK data");
    t.SetNombre(TStringNomFitx(P("keep.btrk").c_str()));
    DString error;
    EXPECT_FALSE(t.Guarda_BTRK(error, nullptr));
    EXPECT_STREQ(error.c_str(), bwpt::kErrorBloqueGrande);
    EXPECT_EQ(Slurp(P("keep.btrk")), "BTRK data");
}

} // namespace
