// Glider polar curves: the sinking speed of a glider as a function of its horizontal speed, read from a
// small text file of measured points ("pol"), fitted by least squares and asked for the speed of minimum
// sink, the best glide and the speed to fly. The data set and the flight fields ask GetDefaultPolar.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "model/elements/element.h"

// A formula of sink against speed. Owned by its polar through a pointer to this base.
class TFuncionMat {
public:
    virtual ~TFuncionMat() = default;
    // The sink at speed x.
    virtual double Valor(double x) const = 0;
};

// A formula that also answers the speed to fly.
class TFuncionMatP : public TFuncionMat {
public:
    // The speed at which the line through (-q, -p) touches the curve: the speed to fly for a vertical
    // offset p (say, the air mass's sink) and a horizontal offset q (say, a head wind).
    virtual double Velocidad_Vuelo(double p, double q) const = 0;
};

// s(x) = a*x^2 + b*x + c.
class TFormulaParabolica : public TFuncionMatP {
public:
    TFormulaParabolica(double a, double b, double c) : a(a), b(b), c(c) {}
    double Valor(double x) const override { return (a * x + b) * x + c; }
    // 0.0 when the line cannot touch the curve (negative root).
    double Velocidad_Vuelo(double p, double q) const override;

    double a, b, c;
};

// s(x) = a*x^3 + b/x; -100.0 near x = 0.
class TFormulaCubica : public TFuncionMatP {
public:
    TFormulaCubica(double a, double b) : a(a), b(b) {}
    double Valor(double x) const override;
    double Velocidad_Vuelo(double /*p*/, double /*q*/) const override { return 0.0; }

    double a, b;
};

// One measured point of a polar.
struct TPuntPolar {
    double sink = 0.0;  // vertical speed (negative when sinking)
    double speed = 0.0; // horizontal speed
    uint8_t flag = 0;   // carried through the file, 0 or 1
};

// A polar curve element (type 13, made without a parent). Owned by whoever made it; the default polar
// is owned by this module until the process ends. One thread at a time.
class TPolar : public TElementoGPS {
public:
    static constexpr int kModoParabolico = 1;
    static constexpr int kModoCubico = 2;
    // Derived values not computed yet.
    static constexpr double kSinValor = -1.0;

    TPolar();
    ~TPolar() override;

    // Reads the file's points (appended to those held), sorts and fits them. A name that cannot be
    // opened is looked for in the "polars" folder of the program folder. False with the reason.
    bool Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) override;
    // Writes the points through a temporary copy that replaces the file only when all was written.
    bool GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                     const char* opciones) override;
    // "polars/polar<n>.pol" in the program folder with the first free number.
    void Set_Default_New_Name() override;

    // Sorts the points by speed, ascending.
    void Ordena_Puntos();
    // Fits the formula of the fit mode and computes the derived values (see polar.cpp).
    void Calcula_Formula();

    const std::vector<TPuntPolar>& Puntos() const { return puntos_; }
    void Anyade_Punto(const TPuntPolar& p) { puntos_.push_back(p); }
    // The fitted formula, null until a fit succeeds.
    const TFuncionMatP* Formula() const { return formula_.get(); }

    int modo_ajuste = kModoParabolico;
    double velocidad_minima_caida = kSinValor;
    double velocidad_mejor_planeo = kSinValor;
    double minima_caida = kSinValor;
    double reservado = kSinValor; // never computed
    double mejor_planeo = kSinValor;
    double parametros[3] = {1024.0, 15.0, 1500.0}; // kept with the polar; nothing reads them

private:
    bool LeePuntos(TFicheroZVK& f);

    std::vector<TPuntPolar> puntos_;
    std::unique_ptr<TFuncionMatP> formula_;
};

// The process-wide default polar, read on the first request with crea set from the file of the setting
// "Tracks"/"Default_Polar"; null when none exists and crea is clear, or when the file cannot be read (a
// later call tries again). Never replaced once read; any thread.
TPolar* GetDefaultPolar(bool crea);
