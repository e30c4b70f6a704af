// Writes the seeds of the address index, name tree and geocode list fuzz targets with the index writer:
// clang-format off
//   g++ -std=c++20 -I tools/vectormap -I tools/series tests/fuzz/seeds/make_index_seeds.cpp -lz && ./a.out tests/fuzz/seeds
// clang-format on
#include <fstream>
#include "vmap_index_writer.h"
using namespace vmap_indice;
// Binary mode keeps zero bytes and "\r\n" exactly as given. The stream creates or truncates the
// file but not its folder, so address_index, name_tree and geocode_list must already exist under
// dir.
static void Guarda(const std::string& p, const std::string& b) {
    std::ofstream(p, std::ios::binary) << b;
}
int main(int, char** argv) {
    std::string dir = argv[1];
    for (int v : {4, 6, 8}) {
        Indice x;
        x.version = v;
        x.rect[0] = 7;
        x.rect[1] = 43;
        x.rect[2] = 8;
        x.rect[3] = 44;
        x.areas = {Area{"", -1, -1, 7, 43, 8, 44, {}}, Area{"Monaco", 0, 0, 7.4f, 43.7f, 7.5f, 43.8f, {}},
                   Area{"Monaco", 8, 1, 7.4f, 43.7f, 7.5f, 43.8f, {"98000"}},
                   Area{"Fontvieille", 10, 2, 7.41f, 43.72f, 7.42f, 43.73f, {}}};
        x.prefijos = {"Avenue", "Rue"};
        x.sufijos = {"Nord"};
        Calle c;
        c.nombre = "des Papalins";
        c.area = 2;
        c.prefijo = 0;
        c.segmentos = {Segmento{100, 1000, 2, 10, 1, 9}};
        // Copied once c is complete, so both streets share the area and the segment; only the name
        // and the prefix (0 becomes 1) differ.
        Calle d = c;
        d.nombre = "Grimaldi";
        d.prefijo = 1;
        x.calles = {c, d};
        POI p;
        p.nombre = "Cafe de Paris";
        p.categoria = 0x1A05;
        p.puntos = {{7.4275, 43.7395}, {7.43, 43.74}};
        x.pois = {p};
        int64_t pois = -1;
        Guarda(dir + "/address_index/v" + std::to_string(v), EscribeIndice(x, 0, pois));
        // The trees take nothing from x, so one pass of the three is enough to write them.
        if (v == 8) {
            // "AB" begins both other names, and the last one ends in a two-byte UTF-8 letter, so
            // the branches part after a shared start.
            ArbolTST t({{"AB", {1}}, {"ABC", {2}}, {"AB\xC3\xA9", {3}}}, true, 16, 20);
            Guarda(dir + "/name_tree/packed", t.Escribe(0));
            ArbolTST u({{"AB", {1, 2}}, {"B", {3}}}, false, 16, 20);
            Guarda(dir + "/name_tree/plain", u.Escribe(0));
        }
    }
    // The length 9 is needed: without it the string would end at the first zero, after one byte.
    Guarda(dir + "/name_tree/cycle", std::string("\x04\0\0\0\x41\x02\0\0\0", 9));
    // The literal is split after the byte order mark because a hex escape takes every hex digit
    // that follows: "\xBF7" would be read as one escape.
    Guarda(dir + "/geocode_list/two",
           "\xEF\xBB\xBF"
           "7.42 43.73|1|Monaco|Monaco||Avenue|des Papalins||98000|||6|Stade|monaco.mpvf|WP1|\r\n; comment\r\n7.1 "
           "43.1|5|F|C|S||||||||Home|\r\n");
    Guarda(dir + "/geocode_list/short", "a|b|c|\r\n");
    Guarda(dir + "/geocode_list/empty", "");
}
