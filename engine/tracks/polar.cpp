// Polar curves: the "pol" file, the least-squares fit and the default polar of the settings.
//
// File layout (text, lines end CR LF when written):
//   version=1                  first line, skipped whatever it holds
//   Point=<speed>,<sink>,<flag>  one measured point; speed and sink decimal, flag an integer (0x: hex)
// Blank lines and leading blanks are skipped, ";" starts a comment, lines of other names and "Point"
// lines of fewer than three values are ignored.
//
// The fit. Parabolic mode: s(x) = a x^2 + b x + c by least squares over every point, solved from the
// three normal equations. The speed of minimum sink is the vertex -b/2a; the best glide is where the
// tangent from the origin touches the curve, sqrt(c/a) (only when c/a is not negative). Cubic mode:
// s(x) = a x^3 + b/x, two normal equations by Cramer's rule; minimum sink at (b/3a)^(1/4), best glide
// at (b/a)^(1/4). Units do not matter (the file's own). A fit whose normal equations are singular (all
// points at one speed, say) keeps no formula; derived values a fit cannot compute keep their old values.
#include "tracks/polar.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "base/buffered_file.h"
#include "base/known_folders.h"
#include "settings/config.h"

namespace {

constexpr const char* kLineaVersion = "version=1";
constexpr const char* kNombrePunto = "Point";
constexpr const char* kCarpetaPolares = "polars";   // beside the installed program
constexpr const char* kPatronNuevo = "polar%d.pol"; // names of new polars in that folder
constexpr double kCeroCubica = 0.0001;              // |x| below this: the cubic answers kValorCeroCubica
constexpr double kValorCeroCubica = -100.0;
constexpr double kMinimoCubica = 1e-7; // b/3a and b/a must exceed this for derived values

// A decimal number of the whole text (blanks around allowed); 0 when nothing reads.
double Numero(const std::string& t) {
    return std::strtod(t.c_str(), nullptr);
}

// An integer, hexadecimal after "0x"; 0 when nothing reads.
long EnteroPolar(std::string t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    t.erase(0, i);
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return std::strtol(t.c_str() + 2, nullptr, 16);
    return std::strtol(t.c_str(), nullptr, 10);
}

std::string RecortaPolar(const std::string& t) {
    size_t a = 0, z = t.size();
    while (a < z && (t[a] == ' ' || t[a] == '\t'))
        ++a;
    while (z > a && (t[z - 1] == ' ' || t[z - 1] == '\t'))
        --z;
    return t.substr(a, z - a);
}

std::mutex g_cerrojo_defecto;
std::unique_ptr<TPolar> g_defecto;

} // namespace

double TFormulaParabolica::Velocidad_Vuelo(double p, double q) const {
    const double r = q * q - (b * q - c - p) / a;
    if (!(r >= 0.0)) return 0.0;
    return std::sqrt(r) - q;
}

double TFormulaCubica::Valor(double x) const {
    if (std::fabs(x) < kCeroCubica) return kValorCeroCubica;
    return a * x * x * x + b / x;
}

TPolar::TPolar() : TElementoGPS(OBJ_POLAR, nullptr) {
    puntos_.reserve(10);
}

TPolar::~TPolar() = default;

bool TPolar::LeePuntos(TFicheroZVK& f) {
    DString linea;
    f.get_linea(linea); // the version line, whatever it says
    for (;;) {
        linea.Vacia();
        f.get_linea(linea);
        if (linea.IsEmpty()) break; // the line reader skips blank lines: empty means the end
        const std::string l = linea.c_str();
        const size_t igual = l.find('=');
        if (igual == std::string::npos || l.compare(0, igual, kNombrePunto) != 0 || igual != std::strlen(kNombrePunto))
            continue;
        std::vector<std::string> valores;
        size_t desde = igual + 1;
        for (;;) {
            const size_t coma = l.find(',', desde);
            valores.push_back(l.substr(desde, coma == std::string::npos ? std::string::npos : coma - desde));
            if (coma == std::string::npos) break;
            desde = coma + 1;
        }
        if (valores.size() < 3) continue;
        TPuntPolar p;
        p.speed = Numero(valores[0]);
        p.sink = Numero(valores[1]);
        p.flag = EnteroPolar(RecortaPolar(valores[2])) != 0 ? 1 : 0;
        puntos_.push_back(p);
    }
    return true;
}

bool TPolar::Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* /*monitor*/) {
    TFicheroZVK f;
    SetNombre(fichero);
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kTexto)) {
        TStringNomFitx en_carpeta(fichero);
        TCarpetasConocidas::Set_Path_ExeD(en_carpeta, kCarpetaPolares); // keeps the file name
        SetNombre(en_carpeta);
        if (!f.Abre(en_carpeta, TFicheroZVK::kLee | TFicheroZVK::kTexto, &error)) return false;
    }
    LeePuntos(f);
    f.Cierra();
    Ordena_Puntos();
    Calcula_Formula();
    PonFlag(kFlagNuevo, false);
    return true;
}

bool TPolar::GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* /*monitor*/,
                         const char* /*opciones*/) {
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kEscribe | TFicheroZVK::kTexto | TFicheroZVK::kSinBOM | TFicheroZVK::kTemporal,
                &error))
        return false;
    f.separador = 0;
    f << kLineaVersion << "\r\n";
    std::string linea;
    for (const TPuntPolar& p : puntos_) {
        // Sized for the longest fixed-point double (over 300 digits).
        const int n = std::snprintf(nullptr, 0, "Point=%.6f,%.6f,%d\r\n", p.speed, p.sink, p.flag ? 1 : 0);
        linea.resize(size_t(n) + 1);
        std::snprintf(linea.data(), linea.size(), "Point=%.6f,%.6f,%d\r\n", p.speed, p.sink, p.flag ? 1 : 0);
        linea.resize(size_t(n));
        f << linea.c_str();
    }
    if (!f.CierraEx(true, &error)) return false;
    SetNombre(fichero);
    TeGuarde();
    PonFlag(kFlagNuevo, false);
    return true;
}

void TPolar::Set_Default_New_Name() {
    TStringNomFitx patron(kPatronNuevo);
    TCarpetasConocidas::Set_Path_ExeD(patron, kCarpetaPolares);
    SetNewNameAutoNumeric(patron.c_str());
}

void TPolar::Ordena_Puntos() {
    const size_t n = puntos_.size();
    for (size_t i = 0; i < n; ++i) {
        size_t menor = i;
        for (size_t j = i + 1; j < n; ++j)
            if (puntos_[j].speed < puntos_[menor].speed) menor = j;
        if (menor != i) std::swap(puntos_[i], puntos_[menor]);
    }
}

void TPolar::Calcula_Formula() {
    formula_.reset();
    if (puntos_.size() < 3) return;
    if (modo_ajuste == kModoParabolico) {
        double n = 0, sx = 0, sx2 = 0, sx3 = 0, sx4 = 0, sy = 0, sxy = 0, sx2y = 0;
        for (const TPuntPolar& p : puntos_) {
            const double x = p.speed, y = p.sink, x2 = x * x;
            n += 1;
            sx += x;
            sx2 += x2;
            sx3 += x2 * x;
            sx4 += x2 * x2;
            sy += y;
            sxy += x * y;
            sx2y += x2 * y;
        }
        // Normal equations:  a sx4 + b sx3 + c sx2 = sx2y;  a sx3 + b sx2 + c sx = sxy;  a sx2 + b sx + c n = sy.
        const double det = sx4 * (sx2 * n - sx * sx) - sx3 * (sx3 * n - sx * sx2) + sx2 * (sx3 * sx - sx2 * sx2);
        if (!std::isfinite(det) || std::fabs(det) <= 1e-12 * std::fabs(sx4 * sx2 * n)) return;
        const double a = (sx2y * (sx2 * n - sx * sx) - sx3 * (sxy * n - sx * sy) + sx2 * (sxy * sx - sx2 * sy)) / det;
        const double b = (sx4 * (sxy * n - sx * sy) - sx2y * (sx3 * n - sx * sx2) + sx2 * (sx3 * sy - sxy * sx2)) / det;
        const double c = (sy - a * sx2 - b * sx) / n;
        if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || a == 0.0) return;
        auto formula = std::make_unique<TFormulaParabolica>(a, b, c);
        velocidad_minima_caida = -b / (2.0 * a);
        minima_caida = formula->Valor(velocidad_minima_caida);
        if (!(c / a > 0.0)) return; // no tangent from the origin (c = 0 would divide 0 by 0)
        velocidad_mejor_planeo = std::sqrt(c / a);
        mejor_planeo = velocidad_mejor_planeo / formula->Valor(velocidad_mejor_planeo);
        formula_ = std::move(formula);
    } else if (modo_ajuste == kModoCubico) {
        double sx6 = 0, sx2 = 0, sxm2 = 0, syx3 = 0, sydx = 0;
        for (const TPuntPolar& p : puntos_) {
            const double x = p.speed, y = p.sink, x2 = x * x;
            sx6 += x2 * x2 * x2;
            sx2 += x2;
            sxm2 += 1.0 / x2;
            syx3 += y * x2 * x;
            sydx += y / x;
        }
        const double det = sx6 * sxm2 - sx2 * sx2;
        if (!std::isfinite(det) || det == 0.0) return;
        const double a = (syx3 * sxm2 - sx2 * sydx) / det;
        const double b = (sx6 * sydx - sx2 * syx3) / det;
        if (!std::isfinite(a) || !std::isfinite(b)) return;
        auto formula = std::make_unique<TFormulaCubica>(a, b);
        if (b / (3.0 * a) > kMinimoCubica && b / a > kMinimoCubica) {
            velocidad_minima_caida = std::pow(b / (3.0 * a), 0.25);
            minima_caida = std::fabs(formula->Valor(velocidad_minima_caida));
            velocidad_mejor_planeo = std::pow(b / a, 0.25);
            mejor_planeo = velocidad_mejor_planeo / formula->Valor(velocidad_mejor_planeo);
        }
        formula_ = std::move(formula);
    }
}

TPolar* GetDefaultPolar(bool crea) {
    std::lock_guard<std::mutex> g(g_cerrojo_defecto);
    if (g_defecto || !crea) return g_defecto.get();
    auto polar = std::make_unique<TPolar>();
    DString error;
    const TStringNomFitx fichero(Config().Default_Polar.d_str().c_str());
    if (!polar->Lee(fichero, error, nullptr)) return nullptr;
    g_defecto = std::move(polar);
    return g_defecto.get();
}
