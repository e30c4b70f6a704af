// The parameter text a format plug-in returns when it opens a raster, read into TParamsPlugIn.
//
// | part        | form                                                        |
// |-------------|-------------------------------------------------------------|
// | text        | lines separated by "\r\n"; at most kLargoParametrosMax bytes |
// | line        | key "=" value; a line without "=" is ignored                 |
// | flags       | atoi(value) != 0                                             |
// | numbers     | atoi (atof for "cache_quality")                              |
// | layer_scales| comma-separated numbers                                      |
// | palette     | comma-separated hexadecimal values of up to 8 digits         |
//
// Keys compare with their letter case; a key given twice takes its last value.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "maps/format_plugins.h"

namespace {

// One palette entry: 1 to 8 hexadecimal digits, blanks around them allowed.
bool LeeHexadecimal(std::string_view campo, uint32_t& valor) {
    // The cast to unsigned char matters: isspace, isxdigit and isdigit have undefined behaviour
    // for a negative char, which a byte above 127 can be.
    while (!campo.empty() && std::isspace(static_cast<unsigned char>(campo.front())))
        campo.remove_prefix(1);
    while (!campo.empty() && std::isspace(static_cast<unsigned char>(campo.back())))
        campo.remove_suffix(1);
    // The prefix goes only when something follows it: "0xFF8040" leaves six digits, while a bare
    // "0x" keeps its x and fails the digit test below. The length is measured afterwards, so "0x"
    // plus eight digits still passes.
    if (campo.size() > 2 && campo[0] == '0' && (campo[1] == 'x' || campo[1] == 'X')) campo.remove_prefix(2);
    // An empty or blank field is refused here. Eight digits of four bits each are as much as valor
    // can hold without losing the first ones.
    if (campo.empty() || campo.size() > 8) return false;
    valor = 0;
    for (char c : campo) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        // For "1F" valor goes from 0 to 1 and then to 1 * 16 + 15 = 31.
        valor = (valor << 4) | uint32_t(d);
    }
    return true;
}

// Calls f on each field between commas, empty ones included: "1,,2" gives "1", "" and "2", and an
// empty text gives one empty field. The views point into texto, so f must copy what it keeps.
template <typename F> void PorComas(std::string_view texto, F&& f) {
    size_t inicio = 0;
    for (;;) {
        const size_t coma = texto.find(',', inicio);
        f(texto.substr(inicio, coma == std::string_view::npos ? std::string_view::npos : coma - inicio));
        if (coma == std::string_view::npos) break;
        inicio = coma + 1;
    }
}

} // namespace

// Works on a copy of params and assigns it back only at the end, so a refused text leaves params
// as it was. A null or empty text succeeds and changes nothing.
bool TFormatMapaPlugIn::LeeParametros(const char* texto, TParamsPlugIn& params, DString& error) {
    if (texto == nullptr || *texto == 0) return true;
    // Looking one byte past the limit tells a text of exactly the limit from a longer one, without
    // scanning any further.
    const size_t largo = strnlen(texto, size_t(kLargoParametrosMax) + 1);
    if (largo > size_t(kLargoParametrosMax)) {
        error.Dsprintf("The plug-in's parameter text is longer than %d bytes", kLargoParametrosMax);
        return false;
    }
    // Starting from the caller's values makes a key that is absent keep its setting. The layer
    // scales are the exception: they begin empty, so a text without them leaves none.
    TParamsPlugIn leidos = params;
    leidos.layer_scales.clear();
    const std::string_view todo(texto, largo);
    size_t inicio = 0;
    // When no separator is left, fin is the text's size and inicio ends two past it, which stops
    // the loop. A text ending in "\r\n" gives one last empty line, ignored for lack of "=".
    while (inicio <= todo.size()) {
        size_t fin = todo.find("\r\n", inicio);
        if (fin == std::string_view::npos) fin = todo.size();
        const std::string_view linea = todo.substr(inicio, fin - inicio);
        inicio = fin + 2;
        // Only the first "=" divides the line, so a value may contain others. Blanks around the
        // key are not trimmed and would keep it from matching.
        const size_t igual = linea.find('=');
        if (igual == std::string_view::npos) continue;
        const std::string clave(linea.substr(0, igual));
        const std::string valor(linea.substr(igual + 1));
        // Computed for every line, whatever its key; atoi gives 0 for a value that does not start
        // with a number, so "true" reads as a flag that is off.
        const int entero = std::atoi(valor.c_str());
        const bool bandera = entero != 0;
        if (clave == "constant_palete")
            leidos.constant_palete = bandera;
        else if (clave == "cache_it")
            leidos.cache_it = bandera;
        else if (clave == "cache_dx")
            leidos.cache_dx = entero;
        else if (clave == "cache_dy")
            leidos.cache_dy = entero;
        else if (clave == "cache_canRecell")
            leidos.cache_canRecell = bandera;
        else if (clave == "cache_quality")
            leidos.cache_quality = std::atof(valor.c_str());
        else if (clave == "cache_multithread")
            leidos.cache_multithread = bandera;
        else if (clave == "reload")
            leidos.reload = bandera;
        else if (clave == "barritas")
            leidos.barritas = bandera;
        else if (clave == "cutsburder")
            leidos.cutsburder = bandera;
        else if (clave == "cache_disk")
            leidos.cache_disk = bandera;
        else if (clave == "copyright")
            leidos.copyright = bandera;
        else if (clave == "show_dib_error")
            leidos.show_dib_error = bandera;
        else if (clave == "pixelformat")
            leidos.pixelformat = entero;
        else if (clave == "numcolors")
            leidos.numcolors = entero;
        else if (clave == "copyrightdata")
            leidos.copyrightdata = valor.c_str();
        else if (clave == "num_levels")
            leidos.num_levels = entero;
        else if (clave == "layer_scales") {
            // A field that is not a number is stored as 0 and keeps its place, so later scales do
            // not shift.
            PorComas(valor, [&leidos](std::string_view v) {
                leidos.layer_scales.push_back(std::atof(std::string(v).c_str()));
            });
        } else if (clave == "palette") {
            std::vector<uint32_t> paleta;
            bool mala = false;
            // The callback cannot stop PorComas, so a bad field is only noted in mala and judged
            // after the whole list is read.
            PorComas(valor, [&](std::string_view v) {
                uint32_t c = 0;
                if (!LeeHexadecimal(v, c)) mala = true;
                paleta.push_back(c);
            });
            // An empty value is refused too, because its single empty field is not a hexadecimal
            // number. The message quotes at most 40 characters of the value.
            if (mala || paleta.size() > kColoresPaletaMax) {
                error = "The plug-in's palette is not a list of at most 256 hexadecimal colours: ";
                error << std::string(valor.substr(0, 40)).c_str();
                return false;
            }
            leidos.palette = std::move(paleta);
        }
    }
    params = std::move(leidos);
    return true;
}
