// Fields of the comma-separated records the model stores (attachment lists, field alarms): a field that
// holds a comma or a quote is written between quotes with its quotes doubled, which the word splitter
// keeps as one word; other fields are written as they are, as records always held them.
#pragma once

#include <string>

inline std::string CampoEntrecomillado(const std::string& campo) {
    if (campo.find_first_of(",\"") == std::string::npos) return campo;
    std::string t = "\"";
    for (char c : campo) {
        t += c;
        if (c == '"') t += '"';
    }
    return t + "\"";
}

// The field back from a word written by CampoEntrecomillado.
inline std::string CampoSinComillas(const std::string& palabra) {
    if (palabra.size() < 2 || palabra.front() != '"' || palabra.back() != '"') return palabra;
    std::string t;
    for (size_t i = 1; i + 1 < palabra.size(); ++i) {
        t += palabra[i];
        if (palabra[i] == '"' && i + 2 < palabra.size() && palabra[i + 1] == '"') ++i;
    }
    return t;
}
