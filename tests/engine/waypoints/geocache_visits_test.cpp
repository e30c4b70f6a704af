// The geocache visit log: written as UTF-16LE, one line per geocache at the end, the same geocache again
// replacing its line, exact code matching, and non-ASCII comments read back whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "model/fields/field_values.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"
#include "base/vectors.h"
#include "waypoints/geocache_visits.h"

namespace {

using test_support::Slurp;
using test_support::Spit;

// Runs the visit log against a geocache_visits.txt in a temporary folder. The fixture points the
// data folder setting there before each test and back afterwards. Tests store visits with
// Pon_Campo or Anota_Visita, or plant a log with Spit, then look at its raw bytes or ask
// Valor_Campo. The log code keeps state between calls, so Olvida is called wherever the next
// answer has to come from the file on disk.
class GeocacheVisitLog : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        antes = Config().Data.texto.c_str();
        Config().Data.texto = dir.c_str();
        // Parse comes after the new text, and Olvida last, so the next access looks for the log in
        // the temporary folder.
        Config().Data.Parse(true);
        TVisitasGeocache::Olvida();
    }
    void TearDown() override {
        Config().Data.texto = antes.c_str();
        Config().Data.Parse(true);
        // Drops this test's visits from memory as well, or they could show up in a later test that
        // uses another folder.
        TVisitasGeocache::Olvida();
    }
    std::string Log() const { return Slurp(P("geocache_visits.txt")); }
    // The log's bytes as UTF-16LE decoded for ASCII checks (every odd byte zero).
    static std::string Ascii(const std::string& bytes) {
        std::string s;
        // Keeps the low byte of each pair, 47 00 43 00 giving "GC", and ignores an odd byte at the
        // end. Only ASCII text comes out right.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            s += bytes[i];
        return s;
    }
    DString antes;
};

TEST_F(GeocacheVisitLog, LinesAreUtf16AndTheSameCacheReplacesItsLine) {
    TVisitasGeocache::Pon_Campo("GC123", CAMPO_VISITA_COMENTARIO, "first");
    TVisitasGeocache::Pon_Campo("GC123", CAMPO_VISITA_COMENTARIO, "second");
    std::string bytes = Log();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.size() % 2, 0u);
    // 'G' is 47 00 in UTF-16LE. A byte order mark, FF FE, would fail here, so the log must begin
    // directly with the code.
    EXPECT_EQ(bytes[1], 0);
    std::string texto = Ascii(bytes);
    EXPECT_EQ(texto.find("first"), std::string::npos);
    EXPECT_EQ(texto.rfind("GC123,", 0), 0u);
    EXPECT_NE(texto.find(",Didn't find it,\"second\"\r\n"), std::string::npos);
    // The search starts at 1 to pass over the code at the start of the text; any other hit would
    // be a second line.
    EXPECT_EQ(texto.find("GC123", 1), std::string::npos); // one line
    TVisitasGeocache::Pon_Campo("GC999", CAMPO_VISITA_TIPO, "Found it");
    // The line of GC999 now stands last, so this visit is added after it and the older line with
    // "second" stays. Replacement concerns the line at the end of the log, not earlier ones.
    TVisitasGeocache::Pon_Campo("GC123", CAMPO_VISITA_COMENTARIO, "third");
    texto = Ascii(Log());
    EXPECT_NE(texto.find("\"second\""), std::string::npos);
    EXPECT_NE(texto.find("GC999,"), std::string::npos);
    EXPECT_NE(texto.find("\"third\""), std::string::npos);
}

TEST_F(GeocacheVisitLog, ReadsTheLastLineOfTheExactCode) {
    std::string t = "GC12,2020-01-01,Found it,\"short code\"\r\nGC1234,2021-01-01,Unattempted,\"other, with comma\"\r\n"
                    "GC12,2022-02-02,Needs maintenance,\"later\"\r\n";
    std::string utf16;
    for (char c : t) {
        utf16 += c;
        utf16 += '\0';
    }
    Spit(P("geocache_visits.txt"), utf16);
    TValCampo v;
    // GC123 begins with GC12 and is itself the beginning of GC1234, so a comparison by prefix
    // would wrongly find a visit in this log.
    TVisitasGeocache::Valor_Campo("GC123", CAMPO_VISITA_TIPO, v);
    EXPECT_STREQ(v.texto.c_str(), "Didn't find it"); // no visit
    TVisitasGeocache::Valor_Campo("GC12", CAMPO_VISITA_TIPO, v);
    EXPECT_STREQ(v.texto.c_str(), "Needs maintenance");
    // The value is the type's place in the list of visit types, counted from 0: "Needs
    // maintenance" is the fourth, so 3.
    EXPECT_EQ(int(v.valor), 3);
    TVisitasGeocache::Valor_Campo("GC12", CAMPO_VISITA_FECHA, v);
    EXPECT_STREQ(v.texto.c_str(), "2022-02-02");
    // The comma inside the quotes belongs to the comment and must not end the field.
    TVisitasGeocache::Valor_Campo("GC1234", CAMPO_VISITA_COMENTARIO, v);
    EXPECT_STREQ(v.texto.c_str(), "other, with comma");
}

TEST_F(GeocacheVisitLog, NonAsciiCommentsSurviveAReload) {
    const char* comentario = "Caché trouvée près du pont — ß ✓";
    TVisitasGeocache::Pon_Campo("GCABC", CAMPO_VISITA_COMENTARIO, comentario);
    // Without this the comment could be answered from memory, and its way through the file would
    // go untested.
    TVisitasGeocache::Olvida();
    TValCampo v;
    TVisitasGeocache::Valor_Campo("GCABC", CAMPO_VISITA_COMENTARIO, v);
    EXPECT_STREQ(v.texto.c_str(), comentario);
}

TEST_F(GeocacheVisitLog, MissingLogReadsAsNoVisit) {
    TValCampo v;
    // A log that does not exist counts as one without visits: nothing is selected, and the comment
    // reads as empty.
    EXPECT_FALSE(TVisitasGeocache::Selecciona("GCNONE"));
    TVisitasGeocache::Valor_Campo("GCNONE", CAMPO_VISITA_COMENTARIO, v);
    EXPECT_STREQ(v.texto.c_str(), "");
}

} // namespace

namespace {

// A UTF-16LE copy of an ASCII text.
std::string Utf16(const std::string& ascii) {
    std::string s;
    // Adding a zero byte is the right encoding for ASCII only.
    for (char c : ascii) {
        s += c;
        s += '\0';
    }
    return s;
}

TEST_F(GeocacheVisitLog, TimeFieldStampsTheVisitAndWritesItsLine) {
    // The text is a marker: the date field must take the time of the visit and drop whatever value
    // is passed.
    TValCampo valor(0, "ignored", nullptr);
    Anota_Visita(VisitasGeocache(), "GC739", CAMPO_VISITA_FECHA, valor);
    const std::string texto = Ascii(Log());
    // The date field changes neither type nor text: the default type and an empty comment are written,
    // with a time stamp between the code and the type.
    ASSERT_EQ(texto.rfind("GC739,", 0), 0u) << texto;
    EXPECT_NE(texto.find(",Didn't find it,\"\"\r\n"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("ignored"), std::string::npos);
    TValCampo fecha;
    TVisitasGeocache::Valor_Campo("GC739", CAMPO_VISITA_FECHA, fecha);
    // "2020-01-01T10:00:00" has 19 characters; a zone mark after it makes the text longer.
    EXPECT_GE(fecha.texto.strlen(), 19) << fecha.texto.c_str(); // ISO 8601 date and time
}

TEST_F(GeocacheVisitLog, TypeChoicesAreTheFourVisitTypesInOrder) {
    VectorP<TValCampo> lista;
    Lista_Tipos_Visita(VisitasGeocache(), lista);
    const char* const tipos[] = {"Found it", "Didn't find it", "Unattempted", "Needs maintenance"};
    ASSERT_EQ(lista.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        // The value equals the position in the list, the same number that Valor_Campo gives for a
        // visit's type.
        EXPECT_EQ(lista[i]->valor, double(i));
        EXPECT_STREQ(lista[i]->texto.c_str(), tipos[i]);
    }
}

// A link planted under the log's old fixed temporary name is not written through: the save takes a fresh
// name of its own and leaves no copy behind.
TEST_F(GeocacheVisitLog, APlantedLinkAtTheOldTemporaryNameIsNotFollowed) {
    Spit(P("victim.txt"), "keep me");
    // An ASSERT, because without the link in place the checks below would pass and prove nothing.
    ASSERT_EQ(::symlink(P("victim.txt").c_str(), P("geocache_visits.txt.$$$").c_str()), 0);
    TVisitasGeocache::Pon_Campo("GC777", CAMPO_VISITA_COMENTARIO, "saved");
    // A save that wrote through the link would have replaced this text with the log.
    EXPECT_EQ(Slurp(P("victim.txt")), "keep me");
    EXPECT_NE(Ascii(Log()).find("\"saved\""), std::string::npos);
    // Only the planted link is left, which is no file of ours.
    EXPECT_EQ(test_support::TempCopiesBeside(P("geocache_visits.txt")),
              std::vector<std::string>{"geocache_visits.txt.$$$"});
}

} // namespace

TEST_F(GeocacheVisitLog, ANewVisitKeepsTheLogsEncodingAndItsLastLine) {
    // The logs differ in encoding and in how they end. Without a line end, the new visit would run
    // on into the line of GC1 unless one is added first. With an odd byte count, the stray byte
    // would shift each later UTF-16 unit by one byte unless it is dealt with.
    const struct {
        const char* caso;
        std::string antes;
    } kCasos[] = {
        {"8-bit log", "GC1,2020-01-01T10:00:00Z,Found it,\"old one\"\r\n"},
        {"8-bit log, last line not ended", "GC1,2020-01-01T10:00:00Z,Found it,\"old one\""},
        {"UTF-16 log, last line not ended", Utf16("GC1,2020-01-01T10:00:00Z,Found it,\"old one\"")},
        {"UTF-16 log of an odd byte count", Utf16("GC1,2020-01-01T10:00:00Z,Found it,\"old one\"\r\n") + "x"},
    };
    for (const auto& c : kCasos) {
        Spit(P("geocache_visits.txt"), c.antes);
        // The case before left its own log in memory; it must be dropped so that the planted one
        // is read.
        TVisitasGeocache::Olvida();
        TVisitasGeocache::Pon_Campo("GC2", CAMPO_VISITA_COMENTARIO, "new one");
        TVisitasGeocache::Olvida();
        TValCampo valor;
        TVisitasGeocache::Valor_Campo("GC1", CAMPO_VISITA_COMENTARIO, valor);
        EXPECT_STREQ(valor.texto.c_str(), "old one") << c.caso;
        TVisitasGeocache::Olvida();
        TVisitasGeocache::Valor_Campo("GC2", CAMPO_VISITA_COMENTARIO, valor);
        EXPECT_STREQ(valor.texto.c_str(), "new one") << c.caso;
        // ASCII text holds a zero byte only when stored as UTF-16, so this tells the two encodings
        // apart. The log written must give the same answer as the one planted.
        const bool utf16 = c.antes.find('\0') != std::string::npos;
        EXPECT_EQ(Log().find('\0') != std::string::npos, utf16) << c.caso;
    }
}
