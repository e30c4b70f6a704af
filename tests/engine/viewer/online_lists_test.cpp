// The texts of the online features: the broadcast channel list, the demonstration-data lists and file
// lines, friend notifications and the update request's parameters, each with its damaged forms.
#include "viewer/online_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The readers take the current time as an argument, so this fixed value stands in for the clock
// and the date checks give the same result on every run.
constexpr int64_t kAhora = 1700000000;

// Builds a reply whose version line is good, so a test varies only the server time and whatever
// follows. With nothing in resto the list has no channels, and it is still accepted.
std::string Canales(int64_t servidor, const std::string& resto = "") {
    return "channel_list_version=2\r\nfecha=" + std::to_string(servidor) + "\r\n" + resto;
}

TEST(OnlineLists, ChannelListGivesItsChannelsAndSkipsShortLines) {
    std::vector<TCanalBroadcast> c;
    std::string error;
    // The line without a bar is dropped without failing the list, the third field of the last line
    // is ignored, and that line needs no line break after it.
    ASSERT_TRUE(Lee_Lista_Canales(Canales(kAhora, "7|Hikers\r\nbroken\r\n9|Pilots|extra"), kAhora, c, error)) << error;
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].id, "7");
    EXPECT_EQ(c[0].nombre, "Hikers");
    EXPECT_EQ(c[1].nombre, "Pilots");
    // The private channel is added by the caller, not by the reply. The request then starts with
    // 3, matching the three entries, and 2, the argument, and a comma follows each id, the last
    // one too.
    c.push_back({kIdCanalPrivado, kNombreCanalPrivado});
    EXPECT_EQ(Texto_Peticion_Canales(c, 2), "3,2,7,9,privatelogin,");
}

TEST(OnlineLists, ChannelListServerTimeMayDifferBy600Seconds) {
    std::vector<TCanalBroadcast> c;
    std::string error;
    // The limit is inclusive in both directions: 600 seconds early or late passes, 601 fails.
    EXPECT_TRUE(Lee_Lista_Canales(Canales(kAhora + 600), kAhora, c, error));
    EXPECT_TRUE(Lee_Lista_Canales(Canales(kAhora - 600), kAhora, c, error));
    EXPECT_FALSE(Lee_Lista_Canales(Canales(kAhora + 601), kAhora, c, error));
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test; the size check after it shows that more text follows the prefix.
    EXPECT_EQ(error.rfind(kErrorHoraCanales, 0), 0u);
    EXPECT_GT(error.size(), std::string(kErrorHoraCanales).size());
    EXPECT_FALSE(Lee_Lista_Canales(Canales(kAhora - 601), kAhora, c, error));
    EXPECT_EQ(error.rfind(kErrorHoraCanales, 0), 0u);
}

TEST(OnlineLists, DamagedChannelListsSayWhatIsWrong) {
    const std::string base = kErrorListaCanales;
    // The version is judged before the date, so an empty reply or an HTML page reports the
    // version. A good version with no second line gives the bare base text, while a second line
    // with the wrong key, or a value that is empty or not a number, reports the date.
    struct {
        std::string respuesta;
        std::string error;
    } casos[] = {
        {"", base + " wrong version"},
        {"channel_list_version=1\r\nfecha=1700000000\r\n", base + " wrong version"},
        {"<html>500</html>", base + " wrong version"},
        {"channel_list_version=2", base},
        {"channel_list_version=2\r\ndate=1700000000", base + " wrong date"},
        {"channel_list_version=2\r\nfecha=tomorrow", base + " wrong date"},
        {"channel_list_version=2\r\nfecha=", base + " wrong date"},
    };
    for (const auto& c : casos) {
        // A new vector for each case: its staying empty shows that a refused reply adds no
        // channels.
        std::vector<TCanalBroadcast> canales;
        std::string error;
        EXPECT_FALSE(Lee_Lista_Canales(c.respuesta, kAhora, canales, error)) << c.respuesta;
        EXPECT_EQ(error, c.error) << c.respuesta;
        EXPECT_TRUE(canales.empty());
    }
}

TEST(OnlineLists, DemoSizesChangeUnitAbove16384) {
    EXPECT_EQ(Texto_Tamanyo_Demo(16384), "16384 bytes");
    // Units divide by 1024 and drop the remainder: 16385 / 1024 gives 16. The same limit applies
    // again to the Kb figure, so 16384 Kb stays as it is and 16385 Kb becomes 16 Mb.
    EXPECT_EQ(Texto_Tamanyo_Demo(16385), "16 Kb");
    EXPECT_EQ(Texto_Tamanyo_Demo(16384 * 1024 + 1023), "16384 Kb");
    EXPECT_EQ(Texto_Tamanyo_Demo(int64_t(16385) * 1024), "16 Mb");
    // A negative size is shown as zero, and so is a size field that is not a number, as in the
    // last check.
    EXPECT_EQ(Texto_Tamanyo_Demo(-5), "0 bytes");
    EXPECT_EQ(Texto_Entrada_Demo("1=maps|Monaco maps|16385"), "Monaco maps (16 Kb)");
    EXPECT_EQ(Texto_Entrada_Demo("1=maps|Monaco maps|lots"), "Monaco maps (0 bytes)");
}

TEST(OnlineLists, DemoListChecksAndTheChosenKind) {
    const std::string lista =
        "START=Orvandal SarvikData\r\n1=maps|Maps|100\r\n2=radars|Radars|200\r\nEND=Orvandal SarvikData\r\n";
    EXPECT_EQ(Comprueba_Lista_Demo(Lineas_Demo(lista)), 0);
    EXPECT_EQ(Comprueba_Lista_Demo(Lineas_Demo("START=Orvandal SarvikData\nEND=Orvandal SarvikData")), 5);
    // Both lists here have three lines, enough to get past the length check that gives 5, so the 6
    // comes from the missing start or end mark.
    EXPECT_EQ(Comprueba_Lista_Demo(Lineas_Demo("1=a|b|1\n2=c|d|2\nEND=Orvandal SarvikData")), 6);
    EXPECT_EQ(Comprueba_Lista_Demo(Lineas_Demo("START=Orvandal SarvikData\n1=a|b|1\n2=c|d|2")), 6);
    std::string tipo;
    // The index counts entries from 0 after the start line, so 1 picks the line numbered 2, and
    // the kind is the text between its equals sign and the first bar.
    EXPECT_EQ(Tipo_Elegido_Demo(lista, 1, tipo), 0);
    EXPECT_EQ(tipo, "radars");
    EXPECT_EQ(Tipo_Elegido_Demo(lista, 2, tipo), kErrorDemoEleccion); // the end line
    EXPECT_EQ(Tipo_Elegido_Demo(lista, -1, tipo), kErrorDemoEleccion);
    // The line's own number has to agree with its place: index 0 expects 1, and 5 is refused.
    EXPECT_EQ(Tipo_Elegido_Demo("START=Orvandal SarvikData\n5=maps|x|1\nEND=Orvandal SarvikData", 0, tipo),
              kErrorDemoEleccion);
    // A second equals sign inside the kind makes the entry unusable.
    EXPECT_EQ(Tipo_Elegido_Demo("START=Orvandal SarvikData\n1=a=b|x|1\nEND=Orvandal SarvikData", 0, tipo),
              kErrorDemoEleccion);
}

TEST(OnlineLists, DemoFilesRepliesAndTheirDamage) {
    std::vector<TFicheroDemo> f;
    std::string error;
    bool mala = false;
    // A reply that is an error message gives -1 and hands over the text after the equals sign.
    EXPECT_EQ(Lee_Ficheros_Demo("ERROR=No such kind", f, error, mala), -1);
    EXPECT_EQ(error, "No such kind");
    EXPECT_EQ(Lee_Ficheros_Demo("START=Orvandal SarvikData\nEND=Orvandal SarvikData", f, error, mala),
              kErrorDemoFicherosCorto);
    EXPECT_EQ(Lee_Ficheros_Demo("START=Orvandal SarvikData\n1=a|b|c\nEND", f, error, mala), kErrorDemoFicherosMarcas);
    // One damaged line does not fail the whole reply: the result is still 0 and both entries are
    // kept, so a caller has to look at the flag and at partes as well as the result. The second
    // line yields three pieces: number, folder and address.
    ASSERT_EQ(Lee_Ficheros_Demo("START=Orvandal SarvikData\n1=/documents/Maps/|http://h/m.rmap|m.rmap\n"
                                "2|/documents/Data/x/|http://h/d.gpx\nEND=Orvandal SarvikData",
                                f, error, mala),
              0);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].ruta, "/documents/Maps/");
    EXPECT_EQ(f[0].nombre, "m.rmap");
    EXPECT_EQ(f[1].partes, 3);
    EXPECT_TRUE(mala); // the second line lacks its name: error 3, kept as far as it goes
}

TEST(OnlineLists, DemoFoldersByPrefixRefuseEscapingPaths) {
    // A folder matches only with its closing slash, and the remainder comes back without one, as
    // in trips/2024. Parent steps, empty steps, backslashes and colons refuse the whole path and
    // leave the subfolder empty.
    struct {
        const char* ruta;
        TCarpetaDemo carpeta;
        const char* sub;
    } casos[] = {
        {"/documents/Maps/", TCarpetaDemo::kMapas, ""},
        {"/documents/Radars/", TCarpetaDemo::kRadares, ""},
        {"/documents/Data/trips/2024/", TCarpetaDemo::kDatos, "trips/2024"},
        {"/documents/Photos/", TCarpetaDemo::kNinguna, ""},
        {"/documents/Maps", TCarpetaDemo::kNinguna, ""},
        {"/documents/Maps/../../etc/", TCarpetaDemo::kNinguna, ""},
        {"/documents/Maps//etc/", TCarpetaDemo::kNinguna, ""},
        {"/documents/Maps/a\\..\\..\\b", TCarpetaDemo::kNinguna, ""},
        {"/documents/Data/C:/x", TCarpetaDemo::kNinguna, ""},
    };
    for (const auto& c : casos) {
        std::string sub;
        EXPECT_EQ(Carpeta_Demo(c.ruta, sub), c.carpeta) << c.ruta;
        EXPECT_EQ(sub, c.sub) << c.ruta;
    }
    for (const char* bueno : {"m.rmap", "a b.gpx"})
        EXPECT_TRUE(Nombre_Fichero_Demo_Valido(bueno)) << bueno;
    // A file name must be a single plain component, so separators, a colon, the dot names and the
    // empty string are refused, while a blank inside a name is accepted.
    for (const char* malo : {"", ".", "..", "../x", "a/b", "a\\b", "/etc/passwd", "c:x"})
        EXPECT_FALSE(Nombre_Fichero_Demo_Valido(malo)) << malo;
}

TEST(OnlineLists, DemoRequestParametersKeepValuesInTheirPlace) {
    EXPECT_EQ(Parametros_Demo(300, 2, "LISTA", "AB1-2", "0123456789ABCDEFGH"),
              "/?version=300&Device_product=Sarvik_iphone&lang=2&tipo=LISTA&devid=AB1-2&iphoneproduct=&"
              "0123456789ABCDEFGH");
    // The ampersand and equals sign inside the kind are percent-encoded; left raw, they would add
    // a second devid ahead of the real one. The last argument is appended with no key of its own.
    EXPECT_EQ(Parametros_Demo(300, 0, "maps&devid=x", "d", "r"),
              "/?version=300&Device_product=Sarvik_iphone&lang=0&tipo=maps%26devid%3Dx&devid=d&iphoneproduct=&r");
}

TEST(OnlineLists, FriendNotificationsSplitLetterIdMessageAndOption) {
    TNotificacionAmigo n;
    // Only the first comma separates the id from the message, so later commas stay in the text,
    // which ends at the bar.
    ASSERT_TRUE(Lee_Notificacion_Amigo("B42,hello, there|actv=1", n));
    EXPECT_EQ(n.letra, 'B');
    EXPECT_EQ(n.id, 42);
    EXPECT_EQ(n.mensaje, "hello, there");
    EXPECT_EQ(n.opcion, "actv=1");
    // The same object is reused on purpose: the empty message and option show that the previous
    // notification's values are cleared.
    ASSERT_TRUE(Lee_Notificacion_Amigo("C7", n));
    EXPECT_EQ(n.id, 7);
    EXPECT_TRUE(n.mensaje.empty());
    EXPECT_TRUE(n.opcion.empty());
    EXPECT_FALSE(Lee_Notificacion_Amigo("C", n));
    EXPECT_FALSE(Lee_Notificacion_Amigo("", n));
    EXPECT_FALSE(Lee_Notificacion_Amigo("|actv=1", n));
    EXPECT_FALSE(Lee_Notificacion_Amigo(",hre|actv=17%", n)); // a message with no letter before it
    // Text after the letter that is not a number is accepted with id 0, whereas a letter with
    // nothing after it is refused.
    ASSERT_TRUE(Lee_Notificacion_Amigo("Dxyz", n));
    EXPECT_EQ(n.id, 0);
}

TEST(OnlineLists, UpdateRequestTokenLosesBlanksAndAngleBrackets) {
    EXPECT_EQ(Limpia_Token_Push("<740f4707 bebcf74f 9b7c25d4>"), "740f4707bebcf74f9b7c25d4");
    // The token is cleaned while the parameters are built, so callers pass it as received. The
    // empty bdn keeps its key and its place.
    EXPECT_EQ(Parametros_Actualizacion("AB1", "3.0", 1, "OrvanDuvari", "wince", "<a b>"),
              "devid=AB1&ver=3.0&lang=1&soft=OrvanDuvari&ptf=wince&bdn=&tkpush=ab");
}

} // namespace
