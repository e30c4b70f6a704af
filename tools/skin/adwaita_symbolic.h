// Reading the Adwaita symbolic icons (adwaita-icon-theme, scalable/*/NAME-symbolic.svg) as SVG drawings for
// the generators of the default skin (make_skin.cpp) and of the symbol packs (tools/symbols), which place them
// in pictures of their own. The icons are drawn on a 16 x 16 grid in a few greys.
#pragma once

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace adwaita {

inline constexpr char kCarpeta[] = "/usr/share/icons/Adwaita/scalable";
inline constexpr char kCopyright[] = "/usr/share/doc/adwaita-icon-theme/copyright";
// Symbolic icons are drawn on a 16 x 16 grid.
inline constexpr int kLado = 16;

// The drawing of an icon (its root's children), or empty when it cannot be read.
inline std::string Icono(const char* name) {
    static const char* const kCarpetas[] = {"actions", "status",     "places",  "mimetypes", "devices",
                                            "apps",    "categories", "emblems", "legacy",    "ui"};
    for (const char* carpeta : kCarpetas) {
        std::ifstream f(std::string(kCarpeta) + "/" + carpeta + "/" + name + "-symbolic.svg", std::ios::binary);
        if (!f) continue;
        std::stringstream text;
        text << f.rdbuf();
        const std::string svg = text.str();
        const size_t open = svg.find("<svg");
        const size_t start = open == std::string::npos ? open : svg.find('>', open);
        const size_t end = svg.rfind("</svg>");
        if (start == std::string::npos || end == std::string::npos || end <= start) return std::string();
        return svg.substr(start + 1, end - start - 1);
    }
    return std::string();
}

// The drawing of an icon with every fill and stroke colour made colour, or empty when it cannot be read.
// Opacities stay, so the icons' faint parts stay faint.
inline std::string Simbolo(const char* name, const std::string& colour) {
    static const std::regex kColor("(fill|stroke)(=\"|:)#[0-9a-fA-F]{3,6}");
    return std::regex_replace(Icono(name), kColor, "$1$2" + colour);
}

} // namespace adwaita
