// The binary element stream and the binary waypoint files: the header and block layout read back byte by
// byte, waypoint records of older versions written by hand, records too large for a block, the stream
// inside a folder or a pack, round trips of waypoint lists, and damaged or lying files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/memory_file.h"
#include "base/pack_file.h"
#include "base/xml.h"
#include "model/elements/attachments.h"
#include "model/elements/gpx_extensions.h"
#include "test_support/pack_file_builder.h"
#include "test_support/temp_folder.h"
#include "waypoints/binary_stream.h"
#include "waypoints/waypoint_list.h"

namespace {

using test_support::Slurp;
using test_support::Spit;
using test_support::TempFolderTest;

// Checks the binary waypoint format from both sides: lists are saved to a temporary folder and
// their bytes read by offset, and bytes built or altered by hand are loaded through the reader. A
// stream is a 48-byte header, then blocks of a 24-byte head and compressed records, then an end
// mark. The offset constants, U32 and SetU32 are the shared means of looking at a saved stream and
// of planting a false value in it. Most tests save first, since the saved bytes are their raw
// material.
uint32_t U32(const std::string& s, size_t at) {
    uint32_t v = 0;
    // Goes from the highest byte down, so the stored order is lowest byte first whatever the
    // machine: 0A 00 00 00 gives 10. The caller must make sure that four bytes exist at the
    // offset.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}

float F32(const std::string& s, size_t at) {
    const uint32_t u = U32(s, at);
    float f;
    // Copies the bits, not the value; a cast of the pointer would break the aliasing rules.
    std::memcpy(&f, &u, 4);
    return f;
}

void SetU32(std::string& s, size_t at, uint32_t v) {
    pack_test::SetAt(s, at, v, 4);
}

// Offsets of the header's fields (the magic text is 2 + 13 + 1 bytes).
constexpr size_t kVersionAt = 16;
// Four floats fill bytes 20 to 35, which is why the count follows at 36.
constexpr size_t kExtentAt = 20;
constexpr size_t kCountAt = 36;
constexpr size_t kKeyAt = 40;
// The last header word: 44 + 4 gives the 48 bytes after which the first block starts.
constexpr size_t kCapacityAt = 44;
constexpr size_t kHeaderBytes = 48;

// The head of a block as far as the tests need it: c is the compressed size, u the size once
// inflated and k the number of records. The two words between the tag and c are not kept.
struct Block {
    size_t at; // of the tag
    uint32_t c, u, k;
};

// The blocks of a stream, walked by their compressed sizes up to the end mark.
std::vector<Block> Blocks(const std::string& s) {
    std::vector<Block> out;
    size_t at = kHeaderBytes;
    while (at + 4 <= s.size() && U32(s, at) == 2) {
        Block b{at, U32(s, at + 12), U32(s, at + 16), U32(s, at + 20)};
        out.push_back(b);
        // The head is six words, 24 bytes, and c counts only the compressed bytes after it. A
        // first block at 48 with c = 60 puts the next tag at 48 + 24 + 60 = 132.
        at += 24 + b.c;
    }
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this function
    // returns one. The size is tested again before the tag is read, so a stream that ends too soon
    // is reported without reading past it.
    EXPECT_EQ(at + 4, s.size()) << "the end mark closes the stream";
    if (at + 4 <= s.size()) {
        EXPECT_EQ(U32(s, at), 1u);
    }
    return out;
}

// A stream of raw records written through the writer at a version (the records are the caller's bytes).
bool WriteRaw(const std::string& path, int version, const std::vector<std::string>& records, DString& error) {
    TFicheroZVK f;
    if (!f.Abre(TStringNomFitx(path.c_str()), TFicheroZVK::kEscribe | TFicheroZVK::kBinario, &error)) return false;
    BwptWriter w(f);
    // Open wants a list, but the records do not come from one, so an empty list is given and the
    // number of records is passed separately.
    TBalizas vacia;
    const std::string options = "/version=" + std::to_string(version);
    bool ok = w.Open(vacia, error, options.c_str(), int32_t(records.size()));
    for (const std::string& r : records)
        ok = ok &&
             w.AddRecord(
                 [&r](TFicheroStreamElementoGPS& a) { return a.fichero->PonTokenBin(r.data(), int32_t(r.size())); },
                 error);
    ok = ok && w.Close();
    // CierraEx stands on the left of the && so that the file is closed even when writing failed;
    // it is told through ok how the writing went.
    return f.CierraEx(ok) && ok;
}

// Record fields by hand.
void I32(std::string& r, int32_t v) {
    pack_test::Put(r, uint32_t(v), 4);
}
void U8(std::string& r, uint8_t v) {
    r.push_back(char(v));
}
void U16(std::string& r, uint16_t v) {
    pack_test::Put(r, v, 2);
}
// A text is its length in two bytes, the characters, then a zero byte that the length does not
// count: "desc" takes 2 + 4 + 1 = 7 bytes. The length field limits a text to 65535 bytes.
void Text(std::string& r, const std::string& t) {
    U16(r, uint16_t(t.size()));
    r += t;
    r.push_back('\0');
}

class BinaryStream : public TempFolderTest {
protected:
    bool Load(TBalizas& lista, const std::string& path, DString& error) {
        return lista.LeeEx(TStringNomFitx(path.c_str()), error, nullptr, false, "");
    }
    bool Save(TBalizas& lista, const std::string& path, DString& error, const char* options = "") {
        return lista.GravateComo(TStringNomFitx(path.c_str()), error, nullptr, options);
    }
    // Longitude comes first, as in De_Doubles. The pointer returned is the list's own waypoint, so
    // what a caller sets through it is saved with the list.
    static TBaliza* Add(TBalizas& lista, double lon, double lat, const char* name) {
        TBaliza* b = lista.Anyade_Nueva();
        b->punto.De_Doubles(lon, lat);
        b->SetSubString(TBaliza::kNombre, name);
        return b;
    }
};

TEST_F(BinaryStream, HeaderHoldsMagicVersionExtentCountAndCapacity) {
    TBalizas lista;
    Add(lista, 2.0, 41.0, "A")->punto.altitude = 100.0f;
    Add(lista, 3.5, 42.25, "B");
    DString error;
    ASSERT_TRUE(Save(lista, P("a.bwpt"), error)) << error.c_str();
    const std::string s = Slurp(P("a.bwpt"));
    ASSERT_GT(s.size(), kHeaderBytes);
    // The length 16 must be given: the text holds zero bytes, and without it the string would end
    // after the first character.
    EXPECT_EQ(s.substr(0, 16), std::string("\x0d\x00Orvandal.BWPT\x00", 16));
    EXPECT_EQ(U32(s, kVersionAt), 10u);
    // The list's extent (with the small margin its Incre_Extremos gives), west, south, east, north.
    EXPECT_NEAR(F32(s, kExtentAt), 2.0, 1e-3);
    EXPECT_NEAR(F32(s, kExtentAt + 4), 41.0, 1e-3);
    EXPECT_NEAR(F32(s, kExtentAt + 8), 3.5, 1e-3);
    EXPECT_NEAR(F32(s, kExtentAt + 12), 42.25, 1e-3);
    // The margin may only widen the extent. A west edge rounded above 2.0 or a north edge below
    // 42.25 would leave a waypoint outside its own list's rectangle.
    EXPECT_LE(F32(s, kExtentAt), 2.0f);
    EXPECT_GE(F32(s, kExtentAt + 12), 42.25f);
    EXPECT_EQ(U32(s, kCountAt), 2u);
    EXPECT_EQ(U32(s, kKeyAt), 0u);
    EXPECT_EQ(U32(s, kCapacityAt), 65535u);
    const std::vector<Block> b = Blocks(s);
    // Two short records fit well within the capacity, so they share one block, and k must count
    // both.
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].k, 2u);
    EXPECT_EQ(U32(s, b[0].at + 4), 1u) << "the first skipped word";
    // The header-only load takes the extent and no waypoint.
    TBalizas cabecera;
    ASSERT_TRUE(cabecera.LeeEx(TStringNomFitx(P("a.bwpt").c_str()), error, nullptr, true, "")) << error.c_str();
    EXPECT_EQ(cabecera.Count(), 0);
    ASSERT_TRUE(cabecera.Rectangulo().Rellenado());
    double x1, y1, x2, y2;
    cabecera.Rectangulo().Obten_Grados(x1, y1, x2, y2);
    EXPECT_NEAR(y2, 42.25, 1e-3);
}

TEST_F(BinaryStream, AnEmptyListIsTheHeaderAndTheEndMark) {
    TBalizas lista;
    DString error;
    ASSERT_TRUE(Save(lista, P("e.bwpt"), error)) << error.c_str();
    const std::string s = Slurp(P("e.bwpt"));
    ASSERT_EQ(s.size(), kHeaderBytes + 4);
    EXPECT_EQ(U32(s, kHeaderBytes), 1u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(F32(s, kExtentAt + 4 * i), 0.0f) << "no extent";
    BwptReader r;
    TBalizas leida;
    TRectCoord ext;
    // Starts at -1 so that a 0 afterwards proves ReadHeader set it.
    int32_t n = -1;
    ASSERT_TRUE(r.Open(TStringNomFitx(P("e.bwpt").c_str()), error));
    ASSERT_TRUE(r.ReadHeader(leida, error, ext, n));
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(ext.Rellenado());
    TBaliza b;
    // ReadElement returns false both at the end and on a failure; the error text tells them apart,
    // so it must stay empty here.
    EXPECT_FALSE(r.ReadElement(b, error));
    EXPECT_TRUE(error.IsEmpty()) << "the end mark is no error: " << error.c_str();
    TBalizas cargada;
    EXPECT_TRUE(Load(cargada, P("e.bwpt"), error)) << error.c_str();
    EXPECT_EQ(cargada.Count(), 0);
}

TEST_F(BinaryStream, VersionsAndMagicAreChecked) {
    TBalizas lista;
    Add(lista, 2.0, 41.0, "A");
    DString error;
    ASSERT_TRUE(Save(lista, P("ok.bwpt"), error));
    const std::string good = Slurp(P("ok.bwpt"));
    struct Case {
        const char* name;
        uint32_t version;
        bool bad_magic;
        const char* message; // null: accepted
    } cases[] = {
        {"v11", 11, false, nullptr},
        {"v12", 12, false, "Orvandal Binary file: version error."},
        {"magic", 10, true, "Orvandal Binary file: File is corrupted"},
    };
    // Each case changes a fresh copy of one good stream, so the version or the magic is the only
    // difference. Version 11 is accepted although a plain save writes 10; 12 is the first one
    // refused.
    for (const Case& c : cases) {
        std::string s = good;
        SetU32(s, kVersionAt, c.version);
        if (c.bad_magic) s[2] = 'X';
        const std::string path = P(std::string(c.name) + ".bwpt");
        Spit(path, s);
        TBalizas leida;
        BwptReader r;
        TRectCoord ext;
        int32_t n = 0;
        // Opening succeeds even for the bad streams, because version and magic are judged by
        // ReadHeader.
        ASSERT_TRUE(r.Open(TStringNomFitx(path.c_str()), error));
        const bool ok = r.ReadHeader(leida, error, ext, n);
        EXPECT_EQ(ok, c.message == nullptr) << c.name;
        if (c.message) {
            EXPECT_STREQ(error.c_str(), c.message) << c.name;
        }
    }
}

TEST_F(BinaryStream, WaypointRecordsOfOlderVersionsAreRead) {
    // "Çà" in code page 1252 and in UTF-8.
    const std::string cp1252 = "\xC7\xE0";
    const std::string utf8 = "\xC3\x87\xC3\xA0";
    // Builds a record as version v lays it out. Newer versions only append: the alert byte from 2,
    // altitude and symbol from 3, the radius code from 4 and the link from 7, so a version 1
    // record ends after the speed.
    auto record = [&](int v, const std::string& name) {
        std::string r;
        I32(r, 0x01000000); // about 2.8125 degrees
        I32(r, 0x10000000); // 22.5 degrees
        Text(r, name);
        Text(r, "desc");
        U8(r, 45);   // direction
        // The high four bits are set on purpose. The speed is expected to be 3, so they must not
        // reach it.
        U8(r, 0xF3); // speed: low bits only
        if (v >= 2) U8(r, 1);
        if (v >= 3) {
            U16(r, 1234);
            Text(r, "Flag, Blue");
            U8(r, 0);
        }
        if (v >= 4) U16(r, 0x1005); // 5 x 10^-1... a packed radius code
        if (v >= 7) Text(r, "example.com/x");
        return r;
    };
    // Text encoding changes between versions 4 and 5. The same name is C7 E0 in the first two
    // cases and C3 87 C3 A0 in the third, and all three must load as the same text.
    struct Case {
        int version;
        std::string name;
    } cases[] = {{1, cp1252}, {4, cp1252}, {5, utf8}};
    for (const Case& c : cases) {
        const std::string path = P("v" + std::to_string(c.version) + ".bwpt");
        DString error;
        ASSERT_TRUE(WriteRaw(path, c.version, {record(c.version, c.name)}, error)) << error.c_str();
        TBalizas lista;
        ASSERT_TRUE(Load(lista, path, error)) << c.version << " " << error.c_str();
        ASSERT_EQ(lista.Count(), 1) << c.version;
        TBaliza* b = lista.At(0);
        // The expected name starts as UTF-8 and is converted to the program's default code page,
        // so the comparison does not assume which page that is.
        DString esperado(utf8.c_str());
        esperado.SetCodepage(65001);
        esperado.ChangeCodepage(DString::GetDefaultCodepage());
        EXPECT_STREQ(b->GetSubString(TBaliza::kNombre).c_str(), esperado.c_str()) << c.version;
        EXPECT_STREQ(b->GetSubString(TBaliza::kDescripcion).c_str(), "desc");
        EXPECT_EQ(b->Direccion(), 45);
        EXPECT_EQ(b->Velocidad(), 3);
        EXPECT_EQ(b->TieneBit(TBaliza::kAtrPropio), c.version >= 2) << "the alert byte";
        if (c.version == 1) {
            // A version 1 record carries no altitude, and the waypoint must say "unknown" instead
            // of claiming sea level.
            EXPECT_EQ(b->punto.altitude, TBaliza::kAltitudDesconocida);
            EXPECT_TRUE(b->GetSubString(TBaliza::kSimbolo).IsEmpty());
            EXPECT_EQ(b->CodigoRadio(), 0);
        } else {
            EXPECT_EQ(b->punto.altitude, 1234.0f);
            EXPECT_STREQ(b->GetSubString(TBaliza::kSimbolo).c_str(), "Flag, Blue");
            EXPECT_EQ(b->CodigoRadio(), 0x1005);
        }
        EXPECT_TRUE(b->GetSubString(TBaliza::kEnlace).IsEmpty()) << "no link before version 7";
        EXPECT_TRUE(lista.TieneFlag(TElementoGPS::kFlagSoloLectura));
    }
}

TEST_F(BinaryStream, WaypointsComeBackWhole) {
    TBalizas lista;
    TBaliza* a = Add(lista, -3.703790, 40.416775, "Plaza Mayor");
    a->SetSubString(TBaliza::kDescripcion, "the square");
    a->SetSimbolo("Flag, Green");
    a->SetSubString(TBaliza::kEnlace, "https://example.com/p");
    a->punto.altitude = 657.0f;
    a->SetDireccion(90);
    a->SetVelocidad(5);
    a->PonBit(TBaliza::kAtrPropio, true);
    a->SetRadio(50.0f);
    // The container has to be created before GetContenedor(0) can be used to add attachments and
    // extensions to it.
    a->CreateContenedor(a);
    // The path lies in the folder the stream is saved to, and the loaded attachment must name that
    // same path. No photo is written to disk, so it is the reference that is tested, not a
    // picture.
    a->GetContenedor(0)->Anyade_Fichero(P("photo.jpg").c_str(), "a photo", ADJ_IMAGEN)->aux = 7;
    TItemXML ext;
    TParserXML parser;
    ASSERT_TRUE(parser.Lee_String("<gs:cache xmlns:gs=\"x\"><gs:type>Multi</gs:type></gs:cache>", ext, nullptr));
    DString icono;
    a->GetContenedor(0)->Anyade_Extension(ext, -1, -1, icono);
    Add(lista, 151.2093, -33.8688, "Second");
    DString error;
    ASSERT_TRUE(Save(lista, P("r.bwpt"), error)) << error.c_str();
    // A successful save must also clear the list's mark of unsaved changes.
    EXPECT_FALSE(lista.Modificado());
    TBalizas leida;
    ASSERT_TRUE(Load(leida, P("r.bwpt"), error)) << error.c_str();
    ASSERT_EQ(leida.Count(), 2);
    const TBaliza* b = leida.At(0);
    // Positions are stored as 32-bit integers. With 0x01000000 standing for about 2.8125 degrees,
    // one step is about 1.7e-7 degrees, so 1e-6 leaves room for a few steps of rounding.
    EXPECT_NEAR(b->punto.Longitud(), -3.703790, 1e-6);
    EXPECT_NEAR(b->punto.Latitud(), 40.416775, 1e-6);
    EXPECT_STREQ(b->GetSubString(TBaliza::kNombre).c_str(), "Plaza Mayor");
    EXPECT_STREQ(b->GetSubString(TBaliza::kDescripcion).c_str(), "the square");
    EXPECT_STREQ(b->GetSubString(TBaliza::kSimbolo).c_str(), "Flag, Green");
    EXPECT_STREQ(b->GetSubString(TBaliza::kEnlace).c_str(), "https://example.com/p");
    EXPECT_EQ(b->punto.altitude, 657.0f);
    EXPECT_EQ(b->Direccion(), 90);
    EXPECT_EQ(b->Velocidad(), 5);
    EXPECT_TRUE(b->TieneBit(TBaliza::kAtrPropio));
    // The radius is stored as a packed code, so the codes are compared and not the 50 metres,
    // which packing may round.
    EXPECT_EQ(b->CodigoRadio(), a->CodigoRadio());
    TBaliza* bb = leida.At(0);
    TContenedor* c = bb->GetContenedor(0);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Count(), 1);
    EXPECT_STREQ((*c)[0]->texto.c_str(), "a photo");
    EXPECT_STREQ((*c)[0]->Nombre().c_str(), P("photo.jpg").c_str()) << "placed beside the stream";
    EXPECT_EQ((*c)[0]->tipo, ADJ_IMAGEN);
    EXPECT_EQ((*c)[0]->aux, 7);
    ASSERT_EQ(c->Numero_Extensiones(), 1);
    EXPECT_STREQ(c->Extension(0)->nombre.c_str(), "gs:cache");
    EXPECT_STREQ(leida.At(1)->GetSubString(TBaliza::kNombre).c_str(), "Second");
    EXPECT_NEAR(leida.At(1)->punto.Latitud(), -33.8688, 1e-6);
    EXPECT_TRUE(leida.TieneFlag(0x80)) << "a binary file loads locked";
    EXPECT_TRUE(leida.At(1)->TieneFlag(TElementoGPS::kFlagSoloLectura));
}

TEST_F(BinaryStream, ARecordLargerThanABlockGoesAloneAfterTheGatheredOne) {
    TBalizas lista;
    Add(lista, 1.0, 1.0, "first");
    // The two texts alone make 65534 characters, one less than the block capacity of 65535, so the
    // position and other fields push the record over it.
    TBaliza* grande = Add(lista, 2.0, 2.0, std::string(32767, 'n').c_str());
    grande->SetSubString(TBaliza::kDescripcion, std::string(32767, 'd').c_str());
    Add(lista, 3.0, 3.0, "last");
    DString error;
    ASSERT_TRUE(Save(lista, P("big.bwpt"), error)) << error.c_str();
    const std::vector<Block> b = Blocks(Slurp(P("big.bwpt")));
    // The waiting "first" has to be written out before the large record, or the order of the list
    // would change. "last" then begins a block of its own, which gives three blocks of one record
    // each.
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].k, 1u);
    EXPECT_GT(b[1].u, 65535u);
    EXPECT_EQ(b[1].k, 1u);
    EXPECT_EQ(b[2].k, 1u);
    TBalizas leida;
    ASSERT_TRUE(Load(leida, P("big.bwpt"), error)) << error.c_str();
    ASSERT_EQ(leida.Count(), 3);
    EXPECT_STREQ(leida.At(0)->GetSubString(TBaliza::kNombre).c_str(), "first");
    EXPECT_EQ(leida.At(1)->GetSubString(TBaliza::kDescripcion).strlen(), 32767);
    EXPECT_STREQ(leida.At(2)->GetSubString(TBaliza::kNombre).c_str(), "last");
}

TEST_F(BinaryStream, ARecordNoBlockCanHoldFailsTheSaveAndKeepsTheOldFile) {
    TBalizas lista;
    TBaliza* b = Add(lista, 1.0, 1.0, "noise");
    b->CreateContenedor(b);
    // A fixed seed gives the same noise on every run, so the outcome does not vary.
    std::mt19937 azar(7);
    for (int i = 0; i < 20; ++i) {
        // Twenty texts of 32000 random characters make 640000. With 90 possible values each
        // carries about 6.5 bits, so compression cannot bring them much below 519000 bytes;
        // repeated text would shrink to almost nothing and not provoke the error.
        std::string ruido(32000, ' ');
        for (char& ch : ruido)
            ch = char('!' + azar() % 90);
        b->GetContenedor(0)->Anyade_Fichero(("f" + std::to_string(i)).c_str(), ruido.c_str(), 0);
    }
    // Something must already stand under the name, to show that a failed save does not replace or
    // cut it.
    Spit(P("keep.bwpt"), "old content");
    DString error;
    EXPECT_FALSE(Save(lista, P("keep.bwpt"), error));
    EXPECT_STREQ(error.c_str(), bwpt::kErrorBloqueGrande);
    EXPECT_EQ(Slurp(P("keep.bwpt")), "old content");
}

TEST_F(BinaryStream, TheStreamIsReadFromMainDataInAFolderOrAPack) {
    TBalizas lista;
    Add(lista, 5.0, 45.0, "inside");
    DString error;
    ASSERT_TRUE(Save(lista, P("plain.bwpt"), error)) << error.c_str();
    const std::string stream = Slurp(P("plain.bwpt"));
    auto reader = std::make_unique<TArchivoMultipleReadR>();
    // A folder that holds "main.data", and a pack holding it.
    folder.MakeFolder("dir");
    // The same bytes are offered in three wrappings, so a difference in the result can only come
    // from how the stream is found. The pack and the plain stream share the extension bwpt, so the
    // name cannot decide between them.
    Spit(P("dir/main.data"), stream);
    Spit(P("pack.bwpt"), pack_test::MakePack({{"main.data", stream, ""}}));
    for (const char* name : {"plain.bwpt", "dir", "pack.bwpt"}) {
        BwptReader r;
        TBalizas leida;
        TRectCoord ext;
        int32_t n = 0;
        ASSERT_TRUE(r.Open(TStringNomFitx(P(name).c_str()), error)) << name << " " << error.c_str();
        ASSERT_TRUE(r.ReadHeader(leida, error, ext, n)) << name << " " << error.c_str();
        EXPECT_EQ(n, 1) << name;
        TBaliza b;
        ASSERT_TRUE(r.ReadElement(b, error)) << name << " " << error.c_str();
        EXPECT_STREQ(b.GetSubString(TBaliza::kNombre).c_str(), "inside") << name;
    }
    BwptReader r;
    EXPECT_FALSE(r.Open(TStringNomFitx(P("missing.bwpt").c_str()), error));
    // The message must name the file that could not be opened.
    EXPECT_NE(std::string(error.c_str()).find("missing.bwpt"), std::string::npos) << error.c_str();
}

// Damaged and lying streams: a clear message, the list loaded before left whole, no huge allocation.
TEST_F(BinaryStream, DamagedAndLyingFilesAreRefused) {
    TBalizas lista;
    Add(lista, 1.0, 1.0, "one");
    Add(lista, 2.0, 2.0, "two");
    DString error;
    ASSERT_TRUE(Save(lista, P("good.bwpt"), error));
    const std::string good = Slurp(P("good.bwpt"));
    const size_t block = kHeaderBytes;
    // Each case damages a copy of the same good stream, whose single block starts at 48: c is at
    // 60, u at 64 and k at 68. The first two cases still load, since the header's count is only an
    // upper limit: a huge one gives the 2 waypoints present, while 1 stops after the first.
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* message; // null: loads; "" any message
        int count;           // waypoints after a successful load
    } cases[] = {
        {"lying count", [](std::string& s) { SetU32(s, kCountAt, 0x7FFFFFFF); }, nullptr, 2},
        {"count of one", [](std::string& s) { SetU32(s, kCountAt, 1); }, nullptr, 1},
        {"compressed 300001", [&](std::string& s) { SetU32(s, block + 12, 300001); }, "Error reading BWPT file", 0},
        {"compressed past the end", [&](std::string& s) { SetU32(s, block + 12, 5000); }, "Error reading BWPT file", 0},
        {"inflated larger than u", [&](std::string& s) { SetU32(s, block + 16, U32(s, block + 16) - 1); },
         "Error reading BWPT file", 0},
        {"inflated smaller than u", [&](std::string& s) { SetU32(s, block + 16, U32(s, block + 16) + 1); },
         "Error reading BWPT file", 0},
        {"u of 2 GB", [&](std::string& s) { SetU32(s, block + 16, 0x7FFFFFFF); }, "Error reading BWPT file", 0},
        {"k 0", [&](std::string& s) { SetU32(s, block + 20, 0); }, "Error reading BWPT file", 0},
        {"k negative", [&](std::string& s) { SetU32(s, block + 20, 0xFFFFFFFF); }, "Error reading BWPT file", 0},
        {"k larger than the records",
         [&](std::string& s) {
             // Both numbers are raised to 3. With the header's count left at 2, reading would stop
             // after the second record and never ask the block for the third.
             SetU32(s, block + 20, 3);
             SetU32(s, kCountAt, 3);
         },
         bwpt::kErrorRegistro, 0},
        {"unknown tag", [&](std::string& s) { SetU32(s, block, 7); }, "Error reading BWPT file", 0},
        {"cut in the block", [&](std::string& s) { s.resize(block + 30); }, "Error reading BWPT file", 0},
        {"cut in the header", [](std::string& s) { s.resize(kCountAt); }, "Orvandal Binary file: File is corrupted", 0},
        {"compressed bytes garbled", [&](std::string& s) { s[block + 26] ^= 0x55; }, "", 0},
    };
    for (const Case& c : cases) {
        std::string s = good;
        c.damage(s);
        const std::string path = P("bad.bwpt");
        Spit(path, s);
        TBalizas cargada;
        // The list holds a waypoint before the load. A failure must leave it there alone, while a
        // success replaces it, as the expected counts do not include it.
        Add(cargada, 9.0, 9.0, "before");
        const bool ok = Load(cargada, path, error);
        EXPECT_EQ(ok, c.message == nullptr) << c.name << ": " << error.c_str();
        // An empty expected message means that any text will do, because garbled compressed bytes
        // may be noticed at different stages.
        if (c.message && c.message[0]) {
            EXPECT_STREQ(error.c_str(), c.message) << c.name;
        }
        if (c.message) {
            EXPECT_FALSE(error.IsEmpty()) << c.name;
            ASSERT_EQ(cargada.Count(), 1) << c.name << ": nothing already loaded is lost";
            EXPECT_STREQ(cargada.At(0)->GetSubString(TBaliza::kNombre).c_str(), "before");
        } else {
            EXPECT_EQ(cargada.Count(), c.count) << c.name;
        }
    }
}

TEST_F(BinaryStream, RecordsOfAnotherVersionAreWrittenOnRequest) {
    TBalizas lista;
    TBaliza* b = Add(lista, 1.0, 1.0, "v");
    b->SetSubString(TBaliza::kEnlace, "https://example.com");
    // One bit is set and the other cleared, so a load that gave both the same value would fail one
    // of the two checks.
    b->PonBit(TBaliza::kAtrDescripcion, true);
    b->PonBit(TBaliza::kAtrIcono, false);
    DString error;
    // Out of the versions the reader knows, the nearest one is written.
    ASSERT_TRUE(Save(lista, P("v99.bwpt"), error, "/version=99"));
    EXPECT_EQ(U32(Slurp(P("v99.bwpt")), kVersionAt), 11u);
    // 3 lies below version 7, where records gain the link, and 10 and 11 above it. The link must
    // therefore be lost in the first file and kept in the others, without the load failing.
    for (int v : {3, 10, 11}) {
        const std::string path = P("v" + std::to_string(v) + ".bwpt");
        ASSERT_TRUE(Save(lista, path, error, ("/version=" + std::to_string(v)).c_str())) << error.c_str();
        EXPECT_EQ(U32(Slurp(path), kVersionAt), uint32_t(v));
        TBalizas leida;
        ASSERT_TRUE(Load(leida, path, error)) << v << " " << error.c_str();
        ASSERT_EQ(leida.Count(), 1);
        EXPECT_EQ(leida.At(0)->GetSubString(TBaliza::kEnlace).IsEmpty(), v < 7) << v;
        // The two attribute bits are expected back only from version 11 records.
        if (v == 11) {
            EXPECT_TRUE(leida.At(0)->TieneBit(TBaliza::kAtrDescripcion));
            EXPECT_FALSE(leida.At(0)->TieneBit(TBaliza::kAtrIcono));
        }
    }
}

// The text form of a waypoint's record: WPT lines up to the first empty line.
TEST_F(BinaryStream, TheTextFormOfAWaypointIsReadUpToAnEmptyLine) {
    TBaliza a;
    a.punto.De_Doubles(2.5, 41.5);
    a.SetSubString(TBaliza::kNombre, "Texto");
    DString t;
    a.WriteWptLines(t, 0, -1, false); // positions of the default system, as a file without a "U" line
    // Adds the empty line that ends the record and, after it, another W line. A reader that ran on
    // would meet that line too.
    t << "\r\nW  not this one\r\n";
    TFicheroZVKdatos memoria(TFicheroZVK::kLee | TFicheroZVK::kTexto, t.c_str(), t.strlen());
    TFicheroStreamElementoGPS contexto(&memoria);
    // Matches the -1 given to WriteWptLines, so the position is read in the system it was written
    // in.
    contexto.datum = -1;
    TBaliza b;
    ASSERT_TRUE(b.LeeStream(contexto)) << contexto.error.c_str();
    EXPECT_STREQ(b.GetSubString(TBaliza::kNombre).c_str(), "Texto");
    EXPECT_NEAR(b.punto.Latitud(), 41.5, 1e-6);
}

} // namespace
