// The trip counters of a mobile: what each recorded step adds by counter kind, the ascent threshold, resets
// by whole steps, saving to and loading from the settings, stopwatches, and the stopped-position average.
// Changed by the intake under the mobile's block; read by the data fields.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gps/live/mobile.h"
#include "settings/config.h"

namespace {

// Altitudes at or below this are missing when a climb is measured.
constexpr float kSinAltitudPaso = -555.0f;
// A step longer than this (m) is not counted.
constexpr double kPasoMaximo = 10000.0;
// Averages need this much accumulated distance (m) and time (s).
constexpr float kMinimoAcumuladoMedia = 10.0f;
constexpr float kMinimoTiempoMedia = 1.0f;
// Samples before the stopped-position average stands.
constexpr int kMuestrasMedia = 10;
// Grams per kilometre times metres into kilograms.
constexpr double kGramosKmAKg = 0.000001;

// The float setting that also keeps a counter; null for the others.
TfloatConfig* Ajuste_Contador(int tipo) {
    // The pointer leads into the live configuration, so Guarda_Contador changes the setting itself
    // when it writes through it. A null result means that the counter lives just in the text of
    // Append_Odometros, and both callers test for it.
    switch (tipo) {
    case TContadorViaje::kOdometroTotal:
        return &Config().Total_Odometer;
    case TContadorViaje::kOdometroB:
        return &Config().Total_Odometro_B;
    case TContadorViaje::kCO2:
        return &Config().Counter_CO2;
    case TContadorViaje::kOdometroPerfil:
        return &Config().Total_Odometer_Profile;
    default:
        return nullptr;
    }
}

// Splits at the separator and keeps empty pieces, so the position of a piece stays its number:
// "a;;b;" gives "a", "", "b" and "". An empty text gives one empty piece.
std::vector<std::string> Parte(const std::string& texto, char separador) {
    std::vector<std::string> partes;
    size_t inicio = 0;
    for (;;) {
        const size_t fin = texto.find(separador, inicio);
        partes.push_back(texto.substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio));
        if (fin == std::string::npos) break;
        inicio = fin + 1;
    }
    return partes;
}

// A number of the saved counters; what is not a finite float (a damaged settings file) counts as 0, so that
// one bad item never stops the counters from adding up again.
double Numero(const std::string& texto) {
    // atof answers 0 for text without a number. The bound lies just under the largest float, so
    // the later conversion to float cannot become infinite.
    const double v = std::atof(texto.c_str());
    return std::isfinite(v) && std::fabs(v) < 3.0e38 ? v : 0.0;
}

} // namespace

// One flag for the whole process, shared by the mobiles. Reinicia_Contador sets it, and until then
// Valor_Contador and Tiempo_Total answer 0 for the counter kParcialUnaVez.
std::atomic<bool>& TDatosMovilMovingMap::Contador5Reiniciado() {
    static std::atomic<bool> reiniciado{false};
    return reiniciado;
}

// Measures the step between the last two points of the recording track and hands it to the
// counters. Nothing marks a step as counted, so a second call without a new point adds the same
// step again.
void TDatosMovilMovingMap::Cuenta_Ultimo_Paso() {
    TTrack* t = track_grabacion;
    if (t == nullptr || t->NumPuntos() < 2) return;
    const int ia = t->NumPuntos() - 1;
    TPuntVol* a = t->PuntoMod(ia);
    const TPuntVol* b = t->Punto(ia - 1);
    const double distancia = a->punto.Distancia(b->punto, 1);
    // Written as a negated comparison so that a NaN distance is refused too. The flag is read from
    // the earlier point: without it the two points are not joined and the gap between them adds
    // nothing.
    if (!(distancia >= 0.0) || distancia > kPasoMaximo || !b->Tiene_Flag(kPuntoEnlazado)) return;
    const float v = t->Velocidad_Punto(ia);
    // With one altitude missing the climb is 0, as the missing-value number would otherwise enter
    // as a huge climb or fall.
    const float subida = a->punto.altitude > kSinAltitudPaso && b->punto.altitude > kSinAltitudPaso
                             ? a->punto.altitude - b->punto.altitude
                             : 0.0f;
    const float minima = Config().MinSpeed_Moving2;
    const bool moviendo = v >= minima;
    float energia = t->Energia_Intervalo(ia - 1, ia, double(t->Pendiente_Punto(ia)));
    if (!std::isfinite(energia)) energia = 0.0f;
    // A NaN added once to a counter would stay in it for good, so a speed or energy that is not
    // finite goes in as 0. Energy counts just while moving.
    Actualiza_Contadores(float(distancia), subida, std::isfinite(v) ? v : 0.0f, moviendo ? energia : 0.0f);
}

void TDatosMovilMovingMap::Actualiza_Contadores(float distancia, float subida, float v, float energia) {
    for (TContadorViaje& c : contadores)
        Actualiza_Contador(c, distancia, subida, v, energia);
    // Keeps the step as it was offered, whether or not a counter took it.
    ultimos = {v, distancia, subida, energia};
}

// Adds one step to one counter and returns true when that led to a save. The stopwatches are
// updated before the early returns below, so time is kept even for a step that adds no distance.
bool TDatosMovilMovingMap::Actualiza_Contador(TContadorViaje& c, float distancia, float subida, float v,
                                              float energia) {
    const float minima = Config().MinSpeed_Moving2;
    if (!c.total.EnMarcha()) c.total.Start();
    if (v >= minima) {
        if (!c.movimiento.EnMarcha()) c.movimiento.Start();
    } else {
        c.movimiento.Stop();
    }
    c.total.Mark();
    c.movimiento.Mark();
    float incremento = 0.0f;
    int paso_guardado = TContadorViaje::kPasoGuardado;
    if (TContadorViaje::EsDesnivel(c.tipo)) {
        // Turns the climb into the counter's own direction: kinds 3 and 14 add up ascents, the
        // others here descents, which so come out positive.
        const float s = c.tipo == 3 || c.tipo == 14 ? 1.0f : -1.0f;
        const float umbral = Config().Minumum_Altitude_Acumulation;
        if (subida > -umbral) {
            c.subida_pendiente += s * subida;
            if (subida < 0.0f)
                c.caida -= s * subida;
            else
                c.caida = 0.0f;
        }
        // Small steps wait here until together they exceed the threshold, and then count whole.
        // With a threshold of 5 m, ascents of 3 m and 3 m leave 3 pending, then add 6 at once.
        if (c.subida_pendiente > umbral) {
            incremento = c.subida_pendiente;
            c.subida_pendiente = 0.0f;
        }
        // A clear fall ends the climb in progress. For an ascent counter with threshold 5, steps
        // of +4, -3 and -3 leave -2 pending and a fall of 6, so pending returns to 0 and the next
        // climb starts without that debt.
        if (subida < -umbral || c.caida > umbral || c.subida_pendiente < -umbral) c.subida_pendiente = 0.0f;
        if (incremento < 0.0f) incremento = 0.0f;
    } else {
        // Unlike the ascent and descent kinds above, these take nothing from a step below the
        // moving speed.
        if (v < minima) return false;
        switch (c.tipo) {
        case 7:
        case 8:
        case 9:
            incremento = energia;
            break;
        case 11:
        case 12: {
            const int vehiculo = Config().Vehicle_Type;
            if (vehiculo == 0 || vehiculo == 1) return false;
            // The setting is cut to whole grams per kilometre: 150 g/km over 2000 m gives 0.3 kg.
            // Such small amounts need their own save step.
            incremento = float(double(int(Config().Comsumo_CO2_g_per_km)) * distancia * kGramosKmAKg);
            paso_guardado = TContadorViaje::kPasoGuardadoCO2;
            break;
        }
        case 5:
        case 10:
            incremento = distancia;
            break;
        // The remaining kinds measure along the slope: 40 m forward with 30 m of climb count as 50
        // m. The root loses the sign, so that of the distance is put back.
        default: {
            const float d3 = std::sqrt(distancia * distancia + subida * subida);
            incremento = distancia < 0.0f ? -d3 : d3;
            break;
        }
        }
    }
    // acumulado grows in both counting directions while valor falls in a countdown, which lets
    // Velocidad_Media_Contador work for both.
    c.acumulado += incremento;
    if (c.cuenta_atras)
        c.valor -= incremento;
    else
        c.valor += incremento;
    // Compares whole units, so the setting is not rewritten at each step: with a save step of 10,
    // a difference of 10.9 is cut to 10 and waits, while 11 saves.
    if (std::fabs(std::trunc(double(c.guardado) - double(c.valor))) > double(paso_guardado)) {
        Guarda_Contador(c);
        return true;
    }
    return false;
}

void TDatosMovilMovingMap::Reinicia_Contador(TContadorViaje& c, double paso_distancia, double paso_ms) {
    // exchange sets the flag and tells its former state in one atomic operation, so a single
    // caller gets through per program run and later resets of this counter are ignored.
    if (c.tipo == TContadorViaje::kParcialUnaVez && Contador5Reiniciado().exchange(true)) return;
    if (paso_distancia == 0.0) {
        c.valor = 0.0f;
        c.acumulado = 0.0f;
    } else {
        // Removes whole steps and keeps the rest: 2350 m with a step of 1000 gives k = 2, takes
        // off 2000 and leaves 350. A countdown gets the 2000 added back instead.
        const double k = std::fabs(double(int(c.acumulado / paso_distancia)));
        const double quita = k * paso_distancia;
        c.valor = float(c.cuenta_atras ? c.valor + quita : c.valor - quita);
        c.acumulado = float(c.acumulado - quita);
    }
    c.subida_pendiente = 0.0f;
    c.caida = 0.0f;
    if (paso_ms != 0.0) {
        const double pasado = c.total.TiempoPasadoMs();
        // The time is cut in the same way: 125000 ms with a step of 60000 loses 120000 and goes on
        // from 5000.
        c.total.AnyadeMs(-paso_ms * std::fabs(double(int(pasado / paso_ms))));
    } else {
        c.total.Reset();
    }
    c.movimiento.Reset();
    // Cleared after the value was corrected, since the sign of that correction depends on it.
    c.cuenta_atras = false;
    Guarda_Contador(c);
}

void TDatosMovilMovingMap::Inicializa_Contadores(bool carga) {
    ultimos = TUltimosIncrementos();
    for (int i = 0; i < TContadorViaje::kNumContadores; ++i)
        Inicializa_Contador(contadores[i], i, carga);
}

// Puts the counter at zero and then, when loading, fills in what the settings hold. The number is
// both the kind and the position of its item in the saved text.
void TDatosMovilMovingMap::Inicializa_Contador(TContadorViaje& c, int numero, bool carga) {
    c.valor = c.acumulado = c.subida_pendiente = c.caida = 0.0f;
    c.total = TCronometro(false);
    c.movimiento = TCronometro(false);
    c.cuenta_atras = false;
    c.tipo = numero;
    if (carga) {
        const std::vector<std::string> items = Parte(Config().Append_Odometros.c_str(), ';');
        if (size_t(numero) < items.size()) {
            const std::vector<std::string> partes = Parte(items[size_t(numero)], ',');
            // An item without its three parts is passed over and the counter stays at zero, as it
            // does when the text has too few items.
            if (partes.size() > 2) {
                c.valor = c.acumulado = float(Numero(partes[0]));
                c.total.AnyadeMs(Numero(partes[1]));
                c.movimiento.AnyadeMs(Numero(partes[2]));
            }
        }
        // A counter with its own setting takes its value from there, over the one in the text;
        // acumulado and the times still come from the text.
        if (TfloatConfig* ajuste = Ajuste_Contador(numero)) {
            const float v = *ajuste;
            if (std::isfinite(v)) c.valor = v;
        }
    }
    // The distance to the next save is measured from the loaded value.
    c.guardado = c.valor;
}

void TDatosMovilMovingMap::Guarda_Contador(TContadorViaje& c) {
    c.guardado = c.valor;
    if (TfloatConfig* ajuste = Ajuste_Contador(c.tipo)) *ajuste = c.valor;
}

void TDatosMovilMovingMap::Guarda_Contadores() {
    std::string texto;
    char item[96];
    for (TContadorViaje& c : contadores) {
        Guarda_Contador(c);
        // The order value, total time, moving time is the one Inicializa_Contador reads, and the
        // items must follow the counter numbers.
        std::snprintf(item, sizeof item, "%g,%.0f,%.0f;", double(c.valor), double(c.total.TiempoPasadoMs()),
                      double(c.movimiento.TiempoPasadoMs()));
        texto += item;
    }
    Config().Append_Odometros = texto.c_str();
}

void TDatosMovilMovingMap::Para_Cronometros(bool solo_movimiento) {
    for (TContadorViaje& c : contadores) {
        c.movimiento.Stop();
        // kTiempoTotalFijo keeps its total time running. The stopped ones start again with the
        // next step in Actualiza_Contador.
        if (!solo_movimiento && c.tipo != TContadorViaje::kTiempoTotalFijo) c.total.Stop();
    }
}

float TDatosMovilMovingMap::Valor_Contador(int n) const {
    if (n < 0 || n >= TContadorViaje::kNumContadores) return 0.0f;
    const TContadorViaje& c = contadores[n];
    if (n == TContadorViaje::kParcialUnaVez && !Contador5Reiniciado()) return 0.0f;
    if (!TContadorViaje::EsDesnivel(c.tipo)) return c.valor;
    // The pending part is shown before it passes the threshold, so the field moves with the climb.
    // A negative sum shows as 0 unless the counter counts down.
    const float v = c.valor + c.subida_pendiente;
    return v < 0.0f && !c.cuenta_atras ? 0.0f : v;
}

float TDatosMovilMovingMap::Tiempo_Total(int n) const {
    if (n < 0 || n >= TContadorViaje::kNumContadores) return 0.0f;
    if (n == TContadorViaje::kParcialUnaVez && (!Contador5Reiniciado() || !contadores[n].total.EnMarcha())) return 0.0f;
    return contadores[n].total.TiempoPasadoMs(true) / 1000.0f;
}

float TDatosMovilMovingMap::Tiempo_Parado(int n) const {
    if (n < 0 || n >= TContadorViaje::kNumContadores) return 0.0f;
    return Tiempo_Total(n) - contadores[n].movimiento.TiempoPasadoMs(true) / 1000.0f;
}

float TDatosMovilMovingMap::Velocidad_Media_Contador(int n, bool solo_movimiento) const {
    if (n < 0 || n >= TContadorViaje::kNumContadores) return 0.0f;
    const TContadorViaje& c = contadores[n];
    // Too short a distance, or a stopped total stopwatch, answers 0 rather than a wild mean.
    // Otherwise 1500 m in 300 s give 5 m/s.
    if (c.acumulado < kMinimoAcumuladoMedia || !c.total.EnMarcha()) return 0.0f;
    const float t = solo_movimiento ? c.movimiento.TiempoPasadoMs(true) / 1000.0f : Tiempo_Total(n);
    return t < kMinimoTiempoMedia ? 0.0f : c.acumulado / t;
}

bool TDatosMovilMovingMap::Get_Contador(int n, float& valor, bool& cuenta_atras) const {
    if (n < 0 || n >= TContadorViaje::kNumContadores) return false;
    valor = Valor_Contador(n);
    cuenta_atras = contadores[n].cuenta_atras;
    return true;
}

bool TDatosMovilMovingMap::Set_Contador(int n, float valor, bool cuenta_atras) {
    if (n < 0 || n >= TContadorViaje::kNumContadores) return false;
    // acumulado and guardado stay as they were: means are not disturbed, and a large change
    // reaches the settings with a later counted step or a full save.
    contadores[n].valor = valor;
    contadores[n].cuenta_atras = cuenta_atras;
    return true;
}

void TDatosMovilMovingMap::Acumula_Posicion_Parado(const TPuntVol& punto, float v) {
    // One moving or empty sample throws the sums away, so the average covers a single unbroken
    // stop.
    if (v >= float(Config().MinSpeed_Moving2) || !punto.punto.Rellenado()) {
        suma_lon_parado = suma_lat_parado = 0.0;
        muestras_parado = 0;
        return;
    }
    suma_lon_parado += punto.punto.Longitud();
    suma_lat_parado += punto.punto.Latitud();
    ++muestras_parado;
}

bool TDatosMovilMovingMap::Posicion_Media(TPuntoCoord& punto) const {
    // The minimum also keeps the division below from a zero count; punto is left untouched on
    // false.
    if (muestras_parado < kMuestrasMedia) return false;
    punto.De_Doubles(suma_lon_parado / muestras_parado, suma_lat_parado / muestras_parado);
    return true;
}
