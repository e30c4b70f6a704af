// Writes small tar archives for the voice pack tests: plain ustar headers with any name, type and data,
// including the damaged and hostile ones a pack from outside may hold.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tar_test {

struct Miembro {
    Miembro(std::string n, std::string d, char t = '0', std::string e = {})
        : nombre(std::move(n)), datos(std::move(d)), tipo(t), enlace(std::move(e)) {}
    std::string nombre;
    std::string datos;
    char tipo;
    std::string enlace; // target of a link
};

inline std::string Cabecera(const Miembro& m) {
    std::string h(512, '\0');
    std::memcpy(&h[0], m.nombre.data(), std::min<size_t>(m.nombre.size(), 100));
    std::snprintf(&h[100], 8, "%07o", 0644);
    std::snprintf(&h[108], 8, "%07o", 0);
    std::snprintf(&h[116], 8, "%07o", 0);
    std::snprintf(&h[124], 12, "%011o", unsigned(m.tipo == '0' ? m.datos.size() : 0));
    std::snprintf(&h[136], 12, "%011o", 0);
    h[156] = m.tipo;
    std::memcpy(&h[157], m.enlace.data(), std::min<size_t>(m.enlace.size(), 100));
    std::memcpy(&h[257], "ustar", 5);
    std::memcpy(&h[263], "00", 2);
    std::memset(&h[148], ' ', 8);
    unsigned suma = 0;
    for (unsigned char c : h)
        suma += c;
    std::snprintf(&h[148], 8, "%06o", suma);
    return h;
}

// The archive of the members, ended by two zero blocks.
inline std::string Tar(const std::vector<Miembro>& miembros) {
    std::string t;
    for (const Miembro& m : miembros) {
        t += Cabecera(m);
        if (m.tipo == '0') {
            t += m.datos;
            t.append((512 - m.datos.size() % 512) % 512, '\0');
        }
    }
    t.append(1024, '\0');
    return t;
}

} // namespace tar_test
