// Tests of the typed layer of TFicheroZVK: text tokens and lines on every back end, binary values and
// strings, byte-order marks, corrupt input, and the memory file.
#include "base/buffered_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/memory_file.h"
#include "base/time_values.h"
#include "test_support/loopback_http_server.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Slurp;
using test_support::Spit;

// Checks that typed reads and writes give the expected values and the exact bytes on disk. Reading
// tests mostly pass one byte string through a table of openers, so the same checks run on a plain
// file, two other file modes, a memory buffer and a local HTTP server. Writing tests close the
// file first, then compare its raw bytes and read the values back through a second object. Two
// larger tests generate repeatable pseudo-random text and compare line reading with a reference
// list.
class FileValues : public test_support::TempFolderTest {};

// Opens the same bytes on one back end for reading text.
struct BackEnd {
    const char* name;
    // Every opener receives the path, the bytes and the server, and uses just the one its source
    // needs.
    std::function<std::unique_ptr<TFicheroZVK>(const std::string& path, const std::string& bytes,
                                               test_support::LoopbackHttpServer& server)>
        open;
};

// A failed open becomes a null pointer, which lets the caller's assertion report which back end
// did not open.
std::unique_ptr<TFicheroZVK> OpenFile(const std::string& path, uint32_t mode) {
    auto f = std::make_unique<TFicheroZVK>();
    if (!f->Abre(path.c_str(), mode)) return nullptr;
    return f;
}

// The first three entries differ only in the mode bits. The HTTP entry passes the same 0x9 as the
// stream entry, so there the URL in place of a path makes the difference.
const BackEnd kBackEnds[] = {
    {"stream", [](const std::string& p, const std::string&, auto&) { return OpenFile(p, 0x9); }},
    {"system", [](const std::string& p, const std::string&, auto&) { return OpenFile(p, 0x409); }},
    {"window", [](const std::string& p, const std::string&, auto&) { return OpenFile(p, 0x1009); }},
    {"memory",
     [](const std::string&, const std::string& bytes, auto&) -> std::unique_ptr<TFicheroZVK> {
         // The memory file reads the caller's bytes: keep them alive with the file.
         struct Owning : TFicheroZVKdatos {
             // The base is constructed before the member string exists, so it starts with no data.
             // The body hands over the pointer once the bytes have moved into their final place.
             explicit Owning(std::string b) : TFicheroZVKdatos(0x9, nullptr, 0), bytes(std::move(b)) {
                 Set_Datos_Lectura(bytes.data(), static_cast<int32_t>(bytes.size()), false);
             }
             std::string bytes;
         };
         return std::make_unique<Owning>(bytes);
     }},
    {"http", [](const std::string&, const std::string&,
                test_support::LoopbackHttpServer& s) { return OpenFile(s.Url("/doc.txt"), 0x9); }},
};

// Runs the check on a newly opened file per back end, so the reading position never carries over
// from one to the next. A fatal assertion leaves only this helper or the check itself, and the
// calling test goes on with its next statement.
template <class Check> void ForEveryBackEnd(const std::string& dir, const std::string& bytes, Check check) {
    std::string path = dir + "/doc.txt";
    Spit(path, bytes);
    // The server outlives each file opened in the loop, so an HTTP reader can still fetch while
    // the check runs.
    test_support::LoopbackHttpServer server({{"/doc.txt", bytes}});
    ASSERT_TRUE(server.Ok());
    for (const BackEnd& b : kBackEnds) {
        std::unique_ptr<TFicheroZVK> f = b.open(path, bytes, server);
        ASSERT_TRUE(f) << b.name;
        check(*f, b.name);
    }
}

TEST_F(FileValues, SameTokensFromEveryBackEndWithoutFinalLineEnd) {
    ForEveryBackEnd(dir, "12 34", [](TFicheroZVK& f, const char* name) {
        int a = 0, b = 0;
        f >> a >> b;
        EXPECT_EQ(a, 12) << name;
        EXPECT_EQ(b, 34) << name;
        // Either answer is accepted after the last token: the end is already known, or it shows
        // once one more read returns 0.
        EXPECT_TRUE(f.eof() || (f.fgetc() == 0 && f.eof())) << name;
    });
    ForEveryBackEnd(dir, " word\tnext\r\n-7 2.5\r\nlast", [](TFicheroZVK& f, const char* name) {
        DString w1, w2, w3;
        int n = 0;
        double d = 0;
        f >> w1 >> w2 >> n >> d >> w3;
        EXPECT_STREQ(w1.c_str(), "word") << name;
        EXPECT_STREQ(w2.c_str(), "next") << name;
        EXPECT_EQ(n, -7) << name;
        EXPECT_DOUBLE_EQ(d, 2.5) << name;
        EXPECT_STREQ(w3.c_str(), "last") << name;
    });
}

TEST_F(FileValues, LinesWithCommentsVoidAndLineNumbers) {
    const std::string text = "  ; a comment\r\n\r\nabc ;x\r\nVOID\r\nlast line";
    ForEveryBackEnd(dir, text, [](TFicheroZVK& f, const char* name) {
        DString line;
        EXPECT_EQ(f.get_linea(line), 2) << name;
        EXPECT_STREQ(line.c_str(), "abc") << name;
        EXPECT_EQ(f.get_linea(line), 3) << name;
        EXPECT_STREQ(line.c_str(), "") << name;
        f.get_linea(line);
        EXPECT_STREQ(line.c_str(), "last line") << name;
    });
}

TEST_F(FileValues, LineLimitDropsTheRestOfTheLine) {
    ForEveryBackEnd(dir, "abcdefgh\nxy\n", [](TFicheroZVK& f, const char* name) {
        DString line;
        // A limit of 4 leaves three characters, "abc". The rest, "defgh", is consumed too, so the
        // next call starts at "xy".
        f.get_linea(line, 4);
        EXPECT_STREQ(line.c_str(), "abc") << name;
        f.get_linea(line, 4);
        EXPECT_STREQ(line.c_str(), "xy") << name;
    });
}

TEST_F(FileValues, RawLinesPairTheirLineEnds) {
    // A line end takes at most one more end character with it. "a\r\n\r\nb" therefore keeps its
    // empty middle line, while in "a\r\rb" the second CR belongs to the first and no empty line
    // appears.
    struct Case {
        const char* bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "b"}},
        {"a\n\rb\n", {"a", "b"}},
        {"  pad \t\nx", {"pad", "x"}},
    };
    for (const Case& c : cases) {
        ForEveryBackEnd(dir, c.bytes, [&](TFicheroZVK& f, const char* name) {
            DString line;
            for (const std::string& want : c.lines) {
                ASSERT_TRUE(f.get_linea_CR(line)) << name << " " << want;
                EXPECT_EQ(std::string(line.c_str()), want) << name;
            }
            // A final line end closes the last line without starting another, so "a\n\rb\n" gives
            // two lines and then false.
            EXPECT_FALSE(f.get_linea_CR(line)) << name;
        });
    }
}

TEST_F(FileValues, ByteOrderMarksSetTheCodePage) {
    // The three-byte mark gives 65001, both two-byte marks give 65000, and a file without a mark
    // gives 1. Cases with an empty token check the code page only, apart from the lone 0xEF.
    struct Case {
        std::string bytes;
        int32_t codepage;
        std::string first_token;
    } cases[] = {
        {"\xEF\xBB\xBFhello x", 65001, "hello"},
        {"\xFF\xFEh", 65000, ""},
        {"\xFE\xFFh", 65000, ""},
        {"\xEF\x41 b", 1, ""},
        {"plain text", 1, "plain"},
    };
    for (const Case& c : cases) {
        std::string p = P("bom.txt");
        Spit(p, c.bytes);
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(p.c_str(), 0x9));
        EXPECT_EQ(f.codepage, c.codepage);
        // 0xEF followed by 0x41 is only the beginning of a mark. The bytes looked at while testing
        // for one must be readable again.
        if (c.codepage == 1 && c.bytes[0] == '\xEF') {
            EXPECT_EQ(static_cast<unsigned char>(f.fgetc()), 0xEF); // read from the first byte
        } else if (!c.first_token.empty()) {
            DString token;
            f >> token;
            EXPECT_EQ(std::string(token.c_str()), c.first_token);
        }
        f.Cierra();
        // Closing resets the code page, so a value from the previous file cannot be taken for that
        // of the next.
        EXPECT_EQ(f.codepage, -1);
    }
}

TEST_F(FileValues, TextWritingMarksAndNumbers) {
    std::string p = P("out.txt");
    {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(p.c_str(), 0xA));
        // The separator follows each value, the last one included, which is why the expected text
        // ends in a blank.
        f.separador = ' ';
        f << 3.14159 << 42 << -1234567890123456789LL << static_cast<long>(1) << 5000000000LL << "end";
        ASSERT_TRUE(f.Cierra());
    }
    // The double is written with one decimal, so 3.14159 comes back as 3.1 below. The mark goes in
    // front of the first token, and the reader opened next has to step over it.
    EXPECT_EQ(Slurp(p), "\xEF\xBB\xBF"
                        "3.1 42 -1234567890123456789 1 5000000000 end ");
    TFicheroZVK r;
    ASSERT_TRUE(r.Abre(p.c_str(), 0x9));
    double d = 0;
    int i = 0;
    long long big = 0, five = 0;
    long one = 0;
    r >> d >> i >> big >> one >> five;
    EXPECT_DOUBLE_EQ(d, 3.1);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(big, -1234567890123456789LL);
    EXPECT_EQ(one, 1);
    EXPECT_EQ(five, 5000000000LL);

    // Without a mark (0x4000) the file starts with the first token.
    TFicheroZVK n;
    // Opening for writing discards the earlier contents. No separator is set on this object, so
    // the file holds the single byte "x".
    ASSERT_TRUE(n.Abre(p.c_str(), 0x400A));
    n << "x";
    ASSERT_TRUE(n.Cierra());
    EXPECT_EQ(Slurp(p), "x");
}

TEST_F(FileValues, TokenReadOnAFileOpenForWritingThrows) {
    TFicheroZVK f;
    ASSERT_TRUE(f.Abre(P("w.txt").c_str(), 0xA));
    int v = 0;
    // The exception is a plain character pointer, not a std::exception, so the handler must name
    // that type and compare the text by content.
    try {
        f >> v;
        FAIL() << "no exception";
    } catch (const char* text) {
        EXPECT_STREQ(text, "Error en get_dato_texto");
    }
}

TEST_F(FileValues, BinaryValuesRoundTripLittleEndian) {
    std::string p = P("v.bin");
    {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(p.c_str(), 0x52)); // binary, version number
        f.SetVersion(7);
        f << static_cast<short>(-2) << 0x01020304 << static_cast<long long>(-5) << 1.5 << 2.25f << true << 'z' << "hi";
        ASSERT_TRUE(f.Cierra());
    }
    std::string bytes = Slurp(p);
    // In writing order: version 4, short 2, int 4, long long 8, double 8, float 4, bool 1, char 1,
    // then the string as a 2-byte length and "hi" with its terminator. That makes 37 bytes.
    ASSERT_EQ(bytes.size(), 4u + 2 + 4 + 8 + 8 + 4 + 1 + 1 + 2 + 3);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x07\x00\x00\x00", 4));
    // The int starts at 6, after the 4-byte version and the 2-byte short, with its lowest byte
    // first.
    EXPECT_EQ(bytes.substr(6, 4), "\x04\x03\x02\x01");
    // The stored length is 2: it leaves out the terminator, although the terminator is written.
    EXPECT_EQ(bytes.substr(bytes.size() - 5), std::string("\x02\x00hi\x00", 5));

    TFicheroZVK r;
    ASSERT_TRUE(r.Abre(p.c_str(), 0x51));
    // The version is available right after opening, so the first typed read already starts at the
    // short.
    EXPECT_EQ(r.version, 7);
    short s = 0;
    int i = 0;
    long long ll = 0;
    double d = 0;
    float fl = 0;
    bool b = false;
    char c = 0;
    DString text;
    r >> s >> i >> ll >> d >> fl >> b >> c >> text;
    EXPECT_EQ(s, -2);
    EXPECT_EQ(i, 0x01020304);
    EXPECT_EQ(ll, -5);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(fl, 2.25f);
    EXPECT_TRUE(b);
    EXPECT_EQ(c, 'z');
    EXPECT_STREQ(text.c_str(), "hi");
}

// The 2-byte length holds 32767 at most here, stored as FF 7F. Of the 40000 characters, 32767 are
// written plus a terminator, so the file has 2 + 32768 bytes.
TEST_F(FileValues, LongBinaryStringIsCutAt32767) {
    std::string p = P("long.bin");
    std::string text(40000, 'q');
    {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(p.c_str(), 0x12));
        f << text.c_str();
        ASSERT_TRUE(f.Cierra());
    }
    std::string bytes = Slurp(p);
    ASSERT_EQ(bytes.size(), 2u + 32768);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\x7F");
    TFicheroZVK r;
    ASSERT_TRUE(r.Abre(p.c_str(), 0x11));
    DString back;
    r >> back;
    EXPECT_EQ(back.strlen(), 32767);
}

TEST_F(FileValues, CorruptBinaryInputIsBounded) {
    // The byte strings carry explicit sizes because several contain NULs, which would end a plain
    // literal early.
    struct Case {
        const char* what;
        std::string bytes;
        int32_t width;
    } cases[] = {
        {"length beyond the file",
         std::string("\xFF\xFF"
                     "abc",
                     5),
         2},
        {"huge 32-bit length",
         std::string("\xFF\xFF\xFF\x7F"
                     "abc",
                     7),
         4},
        {"negative 32-bit length",
         std::string("\x00\x00\x00\x80"
                     "abc",
                     7),
         4},
        {"truncated length", std::string("\x05", 1), 2},
        {"missing terminator",
         std::string("\x03\x00"
                     "abc",
                     5),
         2},
    };
    for (const Case& c : cases) {
        std::string p = P("bad.bin");
        Spit(p, c.bytes);
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(p.c_str(), 0x11));
        // Selects how many bytes the length prefix takes. With 4, the bytes 00 00 00 80 form a
        // negative length; with 2, FF FF announces far more than the three bytes that follow.
        f.ancho_longitud = c.width;
        // The earlier text proves that a failed read clears the string instead of leaving it
        // alone.
        DString s("previous");
        f >> s;
        EXPECT_STREQ(s.c_str(), "") << c.what;
    }
    // A truncated number leaves the value as it was.
    std::string p = P("short.bin");
    Spit(p, std::string("\x01\x02", 2));
    TFicheroZVK f;
    ASSERT_TRUE(f.Abre(p.c_str(), 0x11));
    // An int needs four bytes and the file has two. Unlike a string, the number keeps its old
    // value, so callers can preset a default.
    int v = 99;
    f >> v;
    EXPECT_EQ(v, 99);
    // A zero length consumes its terminator only.
    Spit(p, std::string("\x00\x00\x00\x07", 4));
    TFicheroZVK z;
    ASSERT_TRUE(z.Abre(p.c_str(), 0x11));
    DString empty("x");
    z >> empty;
    EXPECT_STREQ(empty.c_str(), "");
    // Two length bytes and one terminator have been read, which leaves the 07 for the next read.
    EXPECT_EQ(z.PosActual64(), 3);
}

// Given-back characters are the next bytes of every read, byte reads too, and belong to the position
// where they were given back: a move drops them.
TEST_F(FileValues, PushedBackCharactersComeFirstInByteReadsAndGoWithAMove) {
    ForEveryBackEnd(dir, "0123456789", [](TFicheroZVK& f, const char* name) {
        char c = f.fgetc();
        char d = f.fgetc();
        // Single characters come back last in, first out, so the later one must be given back
        // first to restore the order "01".
        f.Unget(d);
        f.Unget(c);
        char buf[4] = {};
        // Two bytes come from the given-back characters and two from the file, and the position
        // ends at 4 as if nothing had been given back.
        EXPECT_TRUE(f.LeeBytes(buf, 4)) << name;
        EXPECT_EQ(std::string(buf, 4), "0123") << name;
        EXPECT_EQ(f.PosActual64(), 4) << name;
        // All of a read from the given-back characters.
        f.Unget("ab");
        char two[2] = {};
        EXPECT_TRUE(f.LeeBytes(two, 2)) << name;
        EXPECT_EQ(std::string(two, 2), "ab") << name;
        // The file itself has not moved while "ab" was read, so reading resumes at the fourth
        // offset.
        EXPECT_EQ(f.fgetc(), '4') << name;
        // A move drops them.
        f.Unget('x');
        EXPECT_TRUE(f.Posicionate(7)) << name;
        EXPECT_EQ(f.PosActual64(), 7) << name;
        EXPECT_EQ(f.fgetc(), '7') << name;
        f.Unget('y');
        EXPECT_TRUE(f.Posicionate(2)) << name;
        char rest[3] = {};
        EXPECT_TRUE(f.LeeBytes(rest, 3)) << name;
        EXPECT_EQ(std::string(rest, 3), "234") << name;
    });
}

// Going back to the position a reader reported, given-back characters included, reads them again once.
TEST_F(FileValues, ReturningToTheReportedPositionReadsGivenBackBytesOnce) {
    std::string p = P("pos.txt");
    Spit(p, "abcdef");
    for (uint32_t mode : {0x9u, 0x409u, 0x1009u}) {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(p.c_str(), mode)) << mode;
        f.fgetc();
        char b = f.fgetc();
        f.Unget(b);
        // Two bytes were read and one given back, so the reported position is 1, the place of "b".
        int64_t pos = f.PosActual64();
        EXPECT_EQ(pos, 1) << mode;
        EXPECT_TRUE(f.Posicionate64(pos)) << mode;
        char buf[3] = {};
        EXPECT_TRUE(f.LeeBytes(buf, 3)) << mode;
        EXPECT_EQ(std::string(buf, 3), "bcd") << mode;
        // The position goes from 4 to 2, and giving back "z" then puts it at 1.
        EXPECT_TRUE(f.Skip(-2)) << mode;
        f.Unget('z');
        // The given-back character stands at 1, so one further is "c", read once.
        EXPECT_TRUE(f.Skip(1)) << mode;
        EXPECT_EQ(f.fgetc(), 'c') << mode;
        EXPECT_EQ(f.fgetc(), 'd') << mode;
    }
}

TEST_F(FileValues, PushedBackCharactersAndReadingUpTo) {
    ForEveryBackEnd(dir, "key=value;rest", [](TFicheroZVK& f, const char* name) {
        DString key;
        EXPECT_TRUE(f.Lee_Str_Hasta(key, '=')) << name;
        EXPECT_STREQ(key.c_str(), "key") << name;
        // The "=" was consumed by the previous call, so the given-back "va" joins directly with
        // "value".
        f.Unget("va");
        DString value;
        char found = 0;
        EXPECT_TRUE(f.Lee_Str_Hasta_alguno(value, ";,", found)) << name;
        EXPECT_STREQ(value.c_str(), "vavalue") << name;
        EXPECT_EQ(found, ';') << name;
        DString rest;
        // When the wanted character never comes, the result is false, yet the text up to the end
        // of the file is still delivered.
        EXPECT_FALSE(f.Lee_Str_Hasta(rest, '#')) << name;
        EXPECT_STREQ(rest.c_str(), "rest") << name;
    });
}

TEST_F(FileValues, ReadWholeFileAfterTheMark) {
    std::string p = P("all.txt");
    Spit(p, "\xEF\xBB\xBF"
            "line one\r\nline two");
    DString text;
    // The error argument may be null. The returned text leaves out the mark and keeps its CR LF
    // pair unchanged.
    ASSERT_TRUE(TFicheroZVK::LeeTodoAString(p.c_str(), text, nullptr));
    EXPECT_STREQ(text.c_str(), "line one\r\nline two");
    DString error;
    EXPECT_FALSE(TFicheroZVK::LeeTodoAString(P("none.txt").c_str(), text, &error));
    EXPECT_GT(error.strlen(), 0);
}

TEST_F(FileValues, FprintfFormatsAnyLength) {
    std::string p = P("fmt.txt");
    std::string longtext(5000, 'w');
    {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(p.c_str(), 0x400A));
        EXPECT_EQ(f.fprintf("%d-%s", 12, "ab"), 5);
        // The return value is the number of characters written, and 5000 of them must arrive
        // uncut.
        EXPECT_EQ(f.fprintf("%s", longtext.c_str()), 5000);
        ASSERT_TRUE(f.Cierra());
    }
    EXPECT_EQ(Slurp(p), "12-ab" + longtext);
}

// ---- The memory file ----

TEST(MemoryFile, GrowsFromItsFirstThousandBytes) {
    TFicheroZVKdatos m(0x12, 0);
    // Asking for size 0 still reserves 1000 bytes. Writing 5000 raises the capacity to 6000, while
    // the length counts only what was written.
    EXPECT_EQ(m.Capacidad(), 1000);
    std::string data(5000, 'm');
    ASSERT_TRUE(m.GuardaBytes(data.data(), 5000));
    EXPECT_EQ(m.Capacidad(), 6000);
    EXPECT_EQ(m.Len(), 5000);
    int32_t len = 0;
    // Ownership of the buffer passes to the caller, who releases it with std::free, and the file
    // is left empty.
    uint8_t* p = m.Cierra_Retornando_Ptr(len);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(len, 5000);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 5000), data);
    std::free(p);
    EXPECT_EQ(m.Len(), 0);
}

TEST(MemoryFile, ReadsPastTheEndFailWithZeros) {
    const char bytes[] = {'a', 'b', 'c', 'd'};
    TFicheroZVKdatos m(0x11, bytes, 4);
    ASSERT_TRUE(m.Posicionate(2));
    char out[4] = {'x', 'x', 'x', 'x'};
    // Four bytes are wanted but only two remain. The whole output is zeroed, not partly filled,
    // and the position stays at 2, so "c" and "d" can still be read.
    EXPECT_FALSE(m.LeeTokenBin(out, 4));
    EXPECT_EQ(std::string(out, 4), std::string(4, '\0'));
    EXPECT_EQ(m.PosActual(), 2);
    EXPECT_FALSE(m.Posicionate(-1));
    EXPECT_EQ(m.PosActual(), 2);
    EXPECT_EQ(m.fgetc_dir(), 'c');
    EXPECT_EQ(m.fgetc_dir(), 'd');
    // Reading the last byte does not set the end state; only the attempt after it does, and that
    // returns 0.
    EXPECT_FALSE(m.eof());
    EXPECT_EQ(m.fgetc_dir(), 0);
    EXPECT_TRUE(m.eof());
    // A buffer the file does not own cannot grow.
    EXPECT_THROW(m.GuardaBytes("0123456789", 10), const char*);
}

TEST(MemoryFile, TypedValuesAndMarkOnlyAtTheStart) {
    TFicheroZVKdatos m(0x12, 0);
    m.Guarda_BOM(65001);
    EXPECT_EQ(m.Len(), 3);
    // The target is clamped to the length, so this moves to 3, just behind the mark.
    m.Posicionate(10 > m.Len() ? m.Len() : 10);
    m << 7 << "abc";
    int32_t len = 0;
    m.Guarda_BOM(65001); // not at the start: nothing
    // The buffer is only lent here: nothing frees it, and m has to stay alive while r reads from
    // it.
    const uint8_t* p = m.Vacia_Retornando_Ptr(len);
    EXPECT_EQ(len, 3 + 4 + 2 + 4);
    TFicheroZVKdatos r(0x11, p, len);
    r.Posicionate(3);
    int v = 0;
    DString s;
    r >> v >> s;
    EXPECT_EQ(v, 7);
    EXPECT_STREQ(s.c_str(), "abc");
}

} // namespace

namespace {

// The raw line rule written out plainly: pieces end at CR or LF, a following CR, LF or NUL is taken
// with the end, NUL and 0xFF are dropped, blanks and tabs are trimmed.
std::vector<std::string> ReferenceRawLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < bytes.size()) {
        std::string line;
        bool ended = false;
        // Set by any character that is kept, line ends included. An empty line therefore counts,
        // but a tail made only of NUL and 0xFF bytes adds no line.
        bool stored = false;
        while (i < bytes.size()) {
            char c = bytes[i++];
            if (c == '\0' || c == '\xFF') continue;
            stored = true;
            if (c == '\r' || c == '\n') {
                ended = true;
                break;
            }
            line += c;
        }
        // Takes one character at most, so in "\r\n\r\n" the second CR starts the end of a new,
        // empty line.
        if (ended && i < bytes.size() && (bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\0')) ++i;
        size_t a = line.find_first_not_of(" \t");
        // For "  pad \t" the first kept index is 2 and the last 4, so the length is 4 - 2 + 1 = 3.
        // A line of blanks alone has no such index and becomes empty.
        line = a == std::string::npos ? "" : line.substr(a, line.find_last_not_of(" \t") - a + 1);
        if (stored) lines.push_back(line);
    }
    return lines;
}

TEST_F(FileValues, RawLinesAcrossWindowBoundaries) {
    std::string bytes;
    // A fixed seed and wrapping 32-bit arithmetic produce the same bytes on each run, so a
    // reported line number can be reproduced.
    uint32_t seed = 7;
    const char* ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\r", "\n\n"};
    while (bytes.size() < 200000) {
        seed = seed * 1103515245u + 12345u;
        size_t len = (seed >> 8) % 300;
        for (size_t k = 0; k < len; ++k) {
            seed = seed * 1103515245u + 12345u;
            uint32_t r = (seed >> 16) % 100;
            // Out of 100 values, one gives NUL, one 0xFF, eight a blank and the others a letter,
            // so dropped bytes and trimmed edges occur throughout.
            bytes += r == 0 ? '\0' : (r == 1 ? '\xFF' : (r < 10 ? ' ' : static_cast<char>('a' + r % 26)));
        }
        bytes += ends[(seed >> 4) % 6];
    }
    bytes += "tail without end";
    std::string p = P("lines.txt");
    Spit(p, bytes);
    // The expected lines are derived from the finished bytes, not from the pieces added above. A
    // piece of length 0 puts two ends side by side, and they may pair up differently.
    std::vector<std::string> want = ReferenceRawLines(bytes);
    for (uint32_t mode : {0x9u, 0x1009u}) {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(p.c_str(), mode));
        DString line;
        size_t k = 0;
        while (f.get_linea_CR(line)) {
            // Stops before indexing past the reference if the reader returns too many lines; the
            // count after the loop catches too few.
            ASSERT_LT(k, want.size()) << mode;
            ASSERT_EQ(std::string(line.c_str()), want[k]) << mode << " line " << k;
            ++k;
        }
        EXPECT_EQ(k, want.size()) << mode;
    }
}

} // namespace

namespace {

TEST_F(FileValues, TimesAsTextAndAs28Bytes) {
    TTemps t(2009, 7, 4, 8, 5, 3);
    std::string p = P("t.bin");
    {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(p.c_str(), 0x12));
        f << t << TDifTemps(90.5);
        ASSERT_TRUE(f.Cierra());
    }
    std::string bytes = Slurp(p);
    // The time takes 28 bytes and the difference 8. The day lies at offset 4 and the year at 12,
    // where 2009 is 0x07D9 and so starts with D9 07.
    ASSERT_EQ(bytes.size(), 28u + 8);
    EXPECT_EQ(bytes.substr(4, 4), std::string("\x04\x00\x00\x00", 4));  // day
    EXPECT_EQ(bytes.substr(12, 4), std::string("\xD9\x07\x00\x00", 4)); // year 2009
    TFicheroZVK r;
    ASSERT_TRUE(r.Abre(p.c_str(), 0x11));
    TTemps back;
    TDifTemps d;
    r >> back >> d;
    EXPECT_EQ(back.dia, 4);
    EXPECT_EQ(back.mes, 7);
    EXPECT_EQ(back.anyo, 2009);
    EXPECT_EQ(back.hora, 8);
    EXPECT_EQ(back.minuto, 5);
    EXPECT_FLOAT_EQ(back.segundos, 3.0f);
    EXPECT_DOUBLE_EQ(d.segs, 90.5);

    std::string q = P("t.txt");
    {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(q.c_str(), 0x400A));
        f.separador = ' ';
        // The same operator writes text here because the file was opened in a text mode, and the
        // fields must survive being formatted and parsed again.
        f << t;
        ASSERT_TRUE(f.Cierra());
    }
    TFicheroZVK rt;
    ASSERT_TRUE(rt.Abre(q.c_str(), 0x9));
    TTemps text_back;
    rt >> text_back;
    EXPECT_EQ(text_back.dia, 4);
    EXPECT_EQ(text_back.mes, 7);
    EXPECT_EQ(text_back.anyo, 2009);
    EXPECT_EQ(text_back.hora, 8);
    EXPECT_EQ(text_back.minuto, 5);
}

} // namespace

namespace {

TEST_F(FileValues, CommentedLinesAgreeOnEveryBackEndAcrossWindowBoundaries) {
    std::string bytes;
    uint32_t seed = 11;
    const char* ends[] = {"\r\n", "\n", "\r", "\n\r"};
    while (bytes.size() < 200000) {
        seed = seed * 1103515245u + 12345u;
        size_t len = (seed >> 8) % 400;
        // VOID is only put in front of some lines. Unless the random part is empty or trims away,
        // the line is ordinary text and must not read as empty.
        if ((seed >> 3) % 17 == 0) bytes += "VOID";
        for (size_t k = 0; k < len; ++k) {
            seed = seed * 1103515245u + 12345u;
            uint32_t r = (seed >> 16) % 100;
            bytes += r == 0 ? ';' : (r == 1 ? '\t' : (r < 12 ? ' ' : static_cast<char>('a' + r % 26)));
        }
        bytes += ends[(seed >> 4) % 4];
    }
    bytes += "last";
    std::string p = P("commented.txt");
    Spit(p, bytes);
    // The memory file supplies the expected lines and numbers, so this test proves agreement
    // between back ends, not the line rule itself.
    std::vector<std::pair<std::string, int32_t>> reference;
    {
        TFicheroZVKdatos m(0x9, bytes.data(), static_cast<int32_t>(bytes.size()));
        DString line;
        // The loop asks for the end of the file because get_linea returns a line number and not a
        // success flag.
        while (!m.eof()) {
            // Generated lines run to about 400 characters, so a limit of 300 also exercises the
            // cutting. The readers below must use the same limit to match.
            int32_t n = m.get_linea(line, 300);
            reference.emplace_back(line.c_str(), n);
        }
    }
    // Guards against a reference that ended early, which would let the comparison pass after
    // checking very little.
    ASSERT_GT(reference.size(), 500u);
    for (uint32_t mode : {0x9u, 0x1009u}) {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(p.c_str(), mode));
        DString line;
        for (size_t k = 0; k < reference.size(); ++k) {
            int32_t n = f.get_linea(line, 300);
            ASSERT_EQ(std::string(line.c_str()), reference[k].first) << mode << " line " << k;
            ASSERT_EQ(n, reference[k].second) << mode << " line " << k;
        }
        // After exactly as many calls as the memory file needed, the other readers must be at
        // their end too.
        EXPECT_TRUE(f.eof()) << mode;
    }
}

} // namespace
