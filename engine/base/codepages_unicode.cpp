// Lookups in the Unicode letter data and Arabic shaping (see codepages_unicode.h).
#include "base/codepages_unicode.h"

#include <algorithm>
#include <vector>

namespace {

const TLetraUnicode* Busca_Letra(uint32_t codigo) {
    if (codigo > 0xFFFF) return nullptr;
    const TLetraUnicode* fin = kLetrasUnicode + kNumLetrasUnicode;
    const TLetraUnicode* it =
        std::lower_bound(kLetrasUnicode, fin, codigo, [](const TLetraUnicode& l, uint32_t c) { return l.codigo < c; });
    return (it != fin && it->codigo == codigo) ? it : nullptr;
}

// Arabic Presentation Forms-B range whose units go back to their base letters.
constexpr char16_t kPrimeraFormaB = 0xFE80;
constexpr char16_t kUltimaFormaB = 0xFEF4;

constexpr char16_t kLetrasDuales[] = {0x062C, 0x062D, 0x062E, 0x0647, 0x0639, 0x063A, 0x0641, 0x0642,
                                      0x062B, 0x0635, 0x0636, 0x0637, 0x0643, 0x0645, 0x0646, 0x062A,
                                      0x0644, 0x0628, 0x064A, 0x0633, 0x0634, 0x0638};
constexpr char16_t kLetrasDerecha[] = {0x0627, 0x0623, 0x0625, 0x0622, 0x062F, 0x0630,
                                       0x0631, 0x0632, 0x0648, 0x0624, 0x0629, 0x0649};

constexpr char16_t kLam = 0x0644;
constexpr char16_t kAlef = 0x0627;
// Isolated lam-alef ligature of Arabic Presentation Forms-B.
constexpr char16_t kLamAlefAislada = 0xFEFB;

bool Es_Letra_Arabe_Formable(uint32_t c) {
    return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A);
}

} // namespace

uint32_t Unicode_Mayuscula(uint32_t codigo) {
    const TLetraUnicode* l = Busca_Letra(codigo);
    return (l && l->mayuscula) ? l->mayuscula : codigo;
}

uint32_t Unicode_Minuscula(uint32_t codigo) {
    const TLetraUnicode* l = Busca_Letra(codigo);
    return (l && l->minuscula) ? l->minuscula : codigo;
}

uint32_t Unicode_Base(uint32_t codigo) {
    const TLetraUnicode* l = Busca_Letra(codigo);
    return l ? l->base : 0;
}

bool Arabe_Une_Ambos(uint32_t codigo) {
    return std::find(std::begin(kLetrasDuales), std::end(kLetrasDuales), codigo) != std::end(kLetrasDuales);
}

bool Arabe_Une_Derecha(uint32_t codigo) {
    return Arabe_Une_Ambos(codigo) ||
           std::find(std::begin(kLetrasDerecha), std::end(kLetrasDerecha), codigo) != std::end(kLetrasDerecha);
}

// A letter takes the initial or medial form only when it joins forward itself: a right-joining letter
// (alef, dal, waw ...) has no such forms, and its neighbour's joining must not invent one.
int Arabe_Forma_Contextual(uint32_t anterior, uint32_t letra, uint32_t siguiente) {
    bool con_anterior = Arabe_Une_Ambos(anterior) && Arabe_Une_Derecha(letra);
    bool con_siguiente = Arabe_Une_Ambos(letra) && Arabe_Une_Derecha(siguiente);
    if (con_anterior && con_siguiente) return 3;
    if (con_anterior) return 1;
    if (con_siguiente) return 2;
    return 0;
}

void Normaliza_Arabe(char16_t* texto, int n) {
    for (int i = 0; i < n; i++) {
        char16_t c = texto[i];
        if (c == 0xFBE8 || c == 0xFBE9) {
            texto[i] = 0x0649;
        } else if (c >= kPrimeraFormaB && c <= kUltimaFormaB) {
            for (int k = 0; k < kNumLetrasArabes; k++) {
                const TFormasArabes& f = kFormasArabes[k];
                if (c == f.aislada || c == f.final || c == f.inicial || c == f.medial) {
                    texto[i] = static_cast<char16_t>(kPrimeraLetraArabe + k);
                    break;
                }
            }
        }
    }
}

// The form follows the letters around it in the input: after a dual-joining letter the medial form when
// the next letter joins at all, else the final one; elsewhere the initial form when the next letter joins,
// else the isolated one. A letter without the chosen form in the table takes its nearest one (medial to
// final, initial and final to isolated), so right-joining letters and hamza never show a joined side they
// lack. Lam in the initial position before alef becomes the lam-alef ligature and takes the alef with it;
// the unit it saves is made up by a blank at the end, so the text keeps its length.
void Forma_Arabe(char16_t* texto, int n) {
    if (!texto || n <= 0) return;
    bool alguna = false;
    for (int i = 0; i < n && !alguna; i++)
        alguna = Es_Letra_Arabe_Formable(texto[i]);
    if (!alguna) return;
    std::vector<char16_t> salida;
    salida.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        const char16_t c = texto[i];
        if (!Es_Letra_Arabe_Formable(c)) {
            salida.push_back(c);
            continue;
        }
        const uint32_t siguiente = i + 1 < n ? texto[i + 1] : 0;
        const bool une_anterior = i > 0 && Arabe_Une_Ambos(texto[i - 1]);
        const bool une_siguiente = Arabe_Une_Derecha(siguiente);
        if (!une_anterior && une_siguiente && c == kLam && siguiente == kAlef) {
            salida.push_back(kLamAlefAislada);
            i++;
            continue;
        }
        const TFormasArabes& f = kFormasArabes[c - kPrimeraLetraArabe];
        char16_t forma;
        if (une_anterior)
            forma = une_siguiente && f.medial ? f.medial : f.final;
        else
            forma = une_siguiente ? f.inicial : 0;
        salida.push_back(forma ? forma : f.aislada);
    }
    for (int i = 0; i < n; i++)
        texto[i] = i < static_cast<int>(salida.size()) ? salida[i] : u' ';
}
