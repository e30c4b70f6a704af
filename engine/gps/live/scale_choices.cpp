// The scale values of a map-scale field and their labels; the field lists call them through their hook.
#include "gps/live/scale_choices.h"

#include <cstdio>

#include "base/program_language.h"
#include "geodesy/idc_coord.h"
#include "model/fields/field_values.h"

namespace {

// The fixed scales offered, as denominators of 1:N (25000 comes before 30000).
constexpr int kEscalasFijas[] = {2000000, 1000000, 500000, 250000, 125000, 100000, 80000, 60000,
                                 50000,   40000,   25000,  30000,  20000,  15000,  12000, 10000,
                                 9000,    6000,    5000,   2500,   2000,   1200,   1000};
// Metres per pixel of a denominator N.
constexpr float kMetrosPorDenominador = 0.0001f;
// Language texts of section "DezorOZI": automatic, larger, smaller, the map's own scale.
constexpr const char* kSeccion = "DezorOZI";
constexpr int kTextoAutomatica = 143, kTextoMenor = 144, kTextoMayor = 145, kTextoNativa = 185;
// Below these the reference, a current value and a map scale count as none.
constexpr float kReferenciaMinima = 0.00001f;
constexpr float kActualMinimo = 0.00000001f;
constexpr float kNativaMinima = 0.0000001f;
constexpr float kEscalaMapaMinima = 0.000001f;

const char* TextoIdioma(int numero, const char* defecto) {
    const char* t = Texto_Idioma_Seccion(kSeccion, numero);
    return t != nullptr && t[0] != 0 ? t : defecto;
}

void Anyade(VectorP<TValCampo>& lista, double valor, const DString& texto) {
    lista.Inserta(new TValCampo(valor, texto.c_str(), nullptr));
}

} // namespace

void EtiquetaEscala(int n, DString& texto, float referencia, bool invertido, bool nativa) {
    const float m = float(n) * kMetrosPorDenominador;
    const int decimales = m > 4.0f ? 0 : m > 1.0f ? 1 : 2;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f m/pix   ", decimales, double(m));
    texto = buf;
    if (nativa) {
        texto << TextoIdioma(kTextoNativa, "map");
        return;
    }
    texto << "1:" << n;
    if (referencia > kReferenciaMinima) {
        bool mayor = referencia > m;
        if (invertido) mayor = !mayor;
        texto << " (" << TextoIdioma(mayor ? kTextoMayor : kTextoMenor, mayor ? "+" : "-") << ")";
    }
}

void ListaValoresEscala(IDCcoord* dc, VectorP<TValCampo>& lista, bool& anyadido, float actual, bool invertido) {
    float referencia = -1.0f;
    if (dc != nullptr) {
        referencia = dc->GetScale();
        if (referencia > kEscalaMapaMinima) referencia = 1.0f / referencia;
    }
    lista.Vacia();
    Anyade(lista, 0.0, DString(TextoIdioma(kTextoAutomatica, "Auto")));
    anyadido = false;
    DString texto;
    if (actual > kActualMinimo) {
        EtiquetaEscala(int(actual * 10000.0f), texto, referencia, invertido, false);
        Anyade(lista, actual, texto);
        anyadido = true;
    }
    if (referencia > kNativaMinima) {
        EtiquetaEscala(int(referencia * 10000.0f), texto, referencia, invertido, true);
        Anyade(lista, referencia, texto);
    }
    for (int n : kEscalasFijas) {
        EtiquetaEscala(n, texto, referencia, invertido, false);
        Anyade(lista, double(float(n) * kMetrosPorDenominador), texto);
    }
}
