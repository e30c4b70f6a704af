// The program's command line: main() joins its UTF-8 arguments into one line (as the handheld hands a
// program its line), and the application reads switches and file names from it as whole tokens, so a
// file named "BACKUP.gpx" is never taken for the switch "UP". Used by the entry (program_entry.cpp) and
// the application object; any thread.
#pragma once

#include <string>
#include <vector>

// Longer lines are refused whole (the longest line the handheld passes a program): they are logged and
// the program starts as without one.
constexpr size_t kMaxLineaComandos = 32767;

class TLineaComandos {
public:
    TLineaComandos() = default;
    // Splits the line at blanks and tabs; a double quote starts or ends a stretch in which blanks belong
    // to the token (the quotes themselves are dropped). A line over kMaxLineaComandos is read as empty
    // and marked demasiado_larga.
    explicit TLineaComandos(const std::string& linea);

    // Whether a token equals the switch exactly (case as written).
    bool TieneSwitch(const char* token) const;
    // The program's own switches: "/compileskins", "/inchversion", "UP" and "/UP", and the ones a second
    // start forwards ("/reloadkey", "/reloadmenu", "/compileSplashes", "/PB").
    static bool EsSwitch(const std::string& token);
    // The tokens that are not switches, in order: the files to open.
    std::vector<std::string> Ficheros() const;

    std::vector<std::string> tokens;
    bool demasiado_larga = false;
};

// The arguments after the program name as one line: blanks between them, an argument with a blank, a
// tab or nothing in it between double quotes (a double quote inside an argument cannot be carried and is
// dropped).
std::string UneArgumentos(int argc, const char* const* argv);
// UTF-8 to UTF-16; a byte that starts no valid sequence becomes U+FFFD.
std::u16string Utf8AUtf16(const std::string& texto);
