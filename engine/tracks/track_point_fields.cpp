// The field values of a track at one of its points, which charts, profiles, the colouring, the hover
// text, the segment statistics and the point lists read (Retorna_Val_Campo_Punto), and the small
// computations behind them: the glide ratio at a point, the weighted average of a field over a range,
// the hover lines of a point and the choice lists of the track's fields.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "base/program_language.h"
#include "model/elements/attachments.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/forms/symbol_lists.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// Fields a point answers from its own record.
// 12 and 36 are altitudes that the catalogue lists without a name.
constexpr int kCamposDelPunto[] = {CAMPO_VELOCIDAD_AIRE,
                                   CAMPO_ENLACE_PUNTO,
                                   CAMPO_ALTITUD,
                                   12,
                                   CAMPO_SATELITES,
                                   CAMPO_DISTANCIA_RECORRIDA,
                                   CAMPO_COORDENADAS,
                                   36,
                                   CAMPO_PUNTO_VALIDO,
                                   CAMPO_ALTITUD_GPS,
                                   CAMPO_ALTITUD_BAROMETRICA,
                                   CAMPO_ACELERACION_X,
                                   CAMPO_ACELERACION_Y,
                                   CAMPO_ACELERACION_Z,
                                   CAMPO_TEMPERATURA,
                                   CAMPO_COMENTARIO,
                                   CAMPO_ICONO_PUNTO,
                                   CAMPO_IMAGEN_PUNTO,
                                   CAMPO_PULSO,
                                   CAMPO_CADENCIA};
// Heart rate and cadence: values at or below these are no reading.
constexpr double kPulsoMinimo = 10.0;
// A cadence of 0 passes this limit and counts in an average, while a negative reading such as -1
// is dropped. The heart rate limit works the same way, with 10 itself dropped.
constexpr double kCadenciaMinima = -0.5;
// Language text (section "Menu") shown as the date of a point of an untimed track.
constexpr int kTextoSinTiempos = 1269;
// Language texts of section "Opciones": the two sexes.
constexpr int kTextoSexo0 = 92;
constexpr int kTextoSexo1 = 235;
// Validity states of a field value.
constexpr int32_t kValorMedido = 1;
constexpr int32_t kValorDerivado = 2;
// Below this vertical speed (m/s) there is no glide ratio.
constexpr double kVzMinimaPlaneo = 0.01;
// Weights that sum to less than this give no average.
constexpr float kPesoMinimo = 0.000001f;

// Decides in Val_Campo_Punto whether the point or the whole track answers a field that has no case
// of its own there.
bool EsCampoDelPunto(int campo) {
    return std::find(std::begin(kCamposDelPunto), std::end(kCamposDelPunto), campo) != std::end(kCamposDelPunto);
}

} // namespace

// Reads one value with no prepared slopes, so a slope field is worked out for this point alone.
bool TTrack::Retorna_Val_Campo_Punto(TEnumCampo campo, int64_t indice, TValCampo& valor,
                                     const TParamsRetValCampo& params) {
    return Val_Campo_Punto(campo, indice, valor, params, nullptr);
}

// Answers in three stages: fields that need the track or neighbouring points have a case in the
// switch, fields in kCamposDelPunto come from the point, and the rest are asked of the track as a
// whole. The optional slope list must be indexed like the points. An empty track gives false, with
// number and text cleared.
bool TTrack::Val_Campo_Punto(TEnumCampo campo, int64_t indice, TValCampo& valor, const TParamsRetValCampo& params,
                             const std::vector<float>* pendientes) {
    valor.texto.Vacia();
    valor.valor = 0.0;
    const int n = NumPuntos();
    if (n == 0) return false;
    // An index outside the track reads the nearest end: with 10 points, 15 reads point 9 and -3
    // reads point 0. The empty track has to be ruled out first, or the upper bound would be -1.
    const int j = int(std::clamp<int64_t>(indice, 0, n - 1));
    const TPuntVol& p = puntos_[size_t(j)];
    // Stores the number before formatting, because the text is made from valor, and returns true
    // so that a case can end with this call.
    auto numero = [&](double v) {
        valor.valor = v;
        Prepara_String_Campo(campo, valor, params);
        return true;
    };
    // Distances are cumulative from the start, so the length between two points is a subtraction:
    // 1500 m here and 1420 m at the earlier point give 80 m.
    auto distancia = [&](int a) { return double(p.distancia) - double(puntos_[size_t(a)].distancia); };
    switch (int(campo)) {
    case CAMPO_FECHA_UTC:
    case CAMPO_FECHA:
    case CAMPO_HORA_UTC:
    case CAMPO_HORA: {
        const bool local = campo == CAMPO_FECHA || campo == CAMPO_HORA;
        const bool fecha = campo == CAMPO_FECHA_UTC || campo == CAMPO_FECHA;
        TTempsUTC utc;
        Tiempo_Punto(utc, j);
        TTemps t = utc;
        if (local) {
            TTempsLocal l;
            Tiempo_Local_Punto(l, j);
            t = l;
        }
        // The flag alone is not enough: a stored time of 1.0 or less is unset, and such a point
        // reports its date and time as derived.
        const bool medido = p.Tiene_Flag(kPuntoTiempoMedido) && p.Tiempo_Valido();
        // Only the date fields get the replacement text; a time-of-day field of the same point
        // goes on to the formatting below.
        if (fecha && Sin_Tiempos() && !t.Es_Valido()) {
            valor.valor = 0.0;
            valor.texto = IdiomaGPS().menu[kTextoSinTiempos];
            valor.valido = kValorDerivado;
            return true;
        }
        valor.valor = t.Es_Vacio() ? 0.0 : t.Segs1970();
        if (fecha) {
            t.A_str_dd_mm_aaaa(valor.texto);
            valor.valido = medido ? kValorMedido : kValorDerivado;
        } else {
            t.A_str_Hora(valor.texto, true, true, true);
            // Unlike the date, a time of day counts as measured only if the converted time is
            // valid too.
            valor.valido = medido && t.Es_Valido() ? kValorMedido : kValorDerivado;
        }
        return true;
    }
    case CAMPO_VELOCIDAD_SUELO:
        return numero(Velocidad_Punto(j));
    case CAMPO_VARIO:
        return numero(Velocidad_Vertical_Punto(j));
    case CAMPO_COLOR_PUNTO:
        // The colour word only means something while tracks are coloured by a field.
        if (int(Config().Colorear) == -1) return false;
        // The raw colour word is returned without passing through the formatter, so the text stays
        // empty.
        valor.valor = double(p.color);
        return true;
    case CAMPO_NUMERO_PUNTO:
        // Points are numbered from 0 here, so the first point of the track shows 0.
        valor.texto << j;
        return numero(j);
    case CAMPO_RUMBO_PUNTO:
        return numero(Direccion_Punto(j));
    case CAMPO_RADIO_GIRO:
    case CAMPO_ACELERACION_LONGITUDINAL:
    case CAMPO_ACELERACION_LATERAL_PUNTO: {
        float radio = 0.0f, lateral = 0.0f, longitudinal = 0.0f;
        vector3D media;
        Aceleraciones_Punto(j, radio, lateral, longitudinal, false, media);
        // One call yields all three quantities, and the field only selects which of them is
        // returned.
        return numero(campo == CAMPO_RADIO_GIRO                 ? radio
                      : campo == CAMPO_ACELERACION_LONGITUDINAL ? longitudinal
                                                                : lateral);
    }
    case CAMPO_POTENCIA:
        return numero(Potencia(j));
    case CAMPO_DISTANCIA_PUNTO_ANTERIOR:
        // The first point has no predecessor and reports 0.
        return numero(j > 0 ? distancia(j - 1) : 0.0);
    case CAMPO_PLANEO_PUNTO:
        return numero(Planeo_Punto(j));
    case CAMPO_PENDIENTE_PUNTO:
        // The prepared slope is used when the list reaches this point; otherwise the slope is
        // computed for it alone.
        return numero(pendientes && size_t(j) < pendientes->size() ? (*pendientes)[size_t(j)] : Pendiente_Punto(j));
    case CAMPO_NOMBRE_SEGMENTO_PUNTO: {
        // Segment data sits on the first point of the segment, so the name is looked up there and
        // not on the point asked for. A segment without data gives an empty name.
        const TPuntVol* inicio = Punto(Inicio_Tramo(j));
        if (inicio != nullptr && inicio->tramo) valor.texto = inicio->tramo->nombre;
        Prepara_String_Campo(campo, valor, params);
        return true;
    }
    case CAMPO_MARCAS_HASTA_PUNTO: {
        int marcas = 0;
        // The point itself is included. The count restarts from point 0 on each call, so its cost
        // grows with the index.
        for (int i = 0; i <= j; ++i)
            if (puntos_[size_t(i)].baliza) ++marcas;
        valor.valor = marcas;
        valor.texto << marcas;
        return true;
    }
    case CAMPO_TRAMO_LONGITUD: {
        // From the nearest mark below that holds attached files, or from the start.
        int k = 0;
        // The search starts before the point itself, so a point with such a mark reports the
        // stretch that ends at it. With marks at 3 and 7, point 7 measures from 3 and point 8 from
        // 7. Point 0 needs no test because k already defaults to it.
        for (int i = j - 1; i > 0; --i) {
            if (puntos_[size_t(i)].Contenedor_Baliza() != nullptr) {
                k = i;
                break;
            }
        }
        return numero(j > 0 ? distancia(k) : 0.0);
    }
    default:
        break;
    }
    if (EsCampoDelPunto(int(campo))) {
        p.Retorna_Val_Campo(campo, valor, params);
        Prepara_String_Campo(campo, valor, params);
        return true;
    }
    return Retorna_Val_Campo_Global2(campo, valor, params);
}

// Horizontal speed over sink rate: 20 m/s while sinking at 2 m/s gives 10, and climbing at 2 m/s
// gives -10. Near-level flight returns 0, which also avoids dividing by zero.
float TTrack::Planeo_Punto(int indice) const {
    const float vz = float(Velocidad_Vertical_Punto(indice));
    if (std::fabs(vz) < kVzMinimaPlaneo) return 0.0f;
    return Velocidad_Punto(indice) * (-1.0f / vz);
}

// Averages the points from primero up to but not including fin, each weighted by the step to the
// next point. Values 10 and 20 over steps of 100 m and 300 m give 7000 / 400 = 17.5. The number
// already in valor is added to the sum without weight, so it must be 0 for a plain average. On
// false, valor holds the undivided sum.
bool TTrack::Promedio_Campo(int primero, int fin, TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params,
                            bool por_tiempo) {
    const int n = NumPuntos();
    primero = std::clamp(primero, 0, n);
    // Using primero as the lower bound turns a reversed range into an empty one, which ends in
    // false.
    fin = std::clamp(fin, primero, n);
    TParamsRetValCampo si = params;
    // Only the copy used for reading single points is changed; the final text is formatted with
    // the caller's own parameters.
    si.bytes[0] = 1;
    double suma = valor.valor;
    float pesos = 0.0f;
    // Over a good part of the track the slopes come from one pass.
    std::vector<float> pendientes;
    // The single pass pays from a quarter of the track upwards: 250 of 1000 points. The 64-bit
    // product cannot overflow.
    const bool pasada = int(campo) == CAMPO_PENDIENTE_PUNTO && int64_t(fin - primero) * 4 >= n;
    if (pasada) Pendientes_Puntos(pendientes);
    for (int i = primero; i < fin; ++i) {
        // The last point of the track has no step after it and weighs nothing.
        float peso = 0.0f;
        if (i + 1 < n) {
            const TPuntVol& a = puntos_[size_t(i)];
            const TPuntVol& b = puntos_[size_t(i + 1)];
            // Time weights fall back to distance when mismo_tiempo is set, even if the caller
            // asked for time.
            peso = por_tiempo && !mismo_tiempo ? float(b.tiempo - a.tiempo) : b.distancia - a.distancia;
        }
        TValCampo v;
        if (!(pasada ? Val_Campo_Punto(campo, i, v, si, &pendientes) : Retorna_Val_Campo_Punto(campo, i, v, si)))
            continue;
        // A skipped reading adds neither value nor weight, so sensor gaps do not pull the average
        // down. The negated comparison also drops a NaN.
        if (int(campo) == CAMPO_PULSO && !(v.valor > kPulsoMinimo)) continue;
        if (int(campo) == CAMPO_CADENCIA && !(v.valor > kCadenciaMinima)) continue;
        suma += double(peso) * v.valor;
        pesos += peso;
    }
    valor.valor = suma;
    // Catches an empty range, one where every reading was skipped, and one whose steps add up to
    // nothing, before the division.
    if (pesos < kPesoMinimo) return false;
    valor.valor = suma / double(pesos);
    Prepara_String_Campo(campo, valor, params);
    return true;
}

// Appends one "name: value" line per field to whatever texto already holds; b matters only for the
// distance between two points.
void TTrack::Texto_Campos_Punto(const TCampos& campos, int a, DString& texto, int b) {
    const TParamsRetValCampo params;
    bool primera = true;
    for (int i = 0; i < campos.Count(); ++i) {
        const TEnumCampo campo = campos.Dato(i).campo;
        TValCampo v;
        if (int(campo) == CAMPO_DISTANCIA_ENTRE_PUNTOS) {
            const TPuntVol* pa = Punto(a);
            const TPuntVol* pb = Punto(b);
            // Without two different existing points the field is left out entirely. The line break
            // is written only ahead of a later line, so no blank line remains.
            if (pa == nullptr || pb == nullptr || a == b) continue;
            // The absolute value makes the order of the two points irrelevant; the result is
            // formatted like a travelled distance.
            v.valor = std::fabs(double(pb->distancia) - double(pa->distancia));
            Prepara_String_Campo(CAMPO_DISTANCIA_RECORRIDA, v, params);
        } else {
            Retorna_Val_Campo_Punto(campo, a, v, params);
        }
        DString nombre;
        Nombre_Campo(campo, nombre);
        if (!nombre.EndsWith(":")) nombre << ":";
        if (!primera) texto << "\r\n";
        texto << nombre << " " << v.texto;
        primera = false;
    }
}

bool TTrack::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
    const int c = int(campo);
    if (c == CAMPO_TIPO_LINEA) {
        TListasSimbolos::FillLineStyleList(lista, false);
        return true;
    }
    if (c == CAMPO_SEXO) {
        lista.Vacia();
        // The numbers 0 and 1 are the field's values and the language texts are only their labels.
        // The release call passes the bare pointer to the list, so it is not freed here.
        lista.Inserta(std::make_unique<TValCampo>(0.0, IdiomaGPS().opciones[kTextoSexo0].c_str(), nullptr).release());
        lista.Inserta(std::make_unique<TValCampo>(1.0, IdiomaGPS().opciones[kTextoSexo1].c_str(), nullptr).release());
        return true;
    }
    if (c >= kPrimeraCategoria && c <= kUltimaCategoria) {
        TCategoriaTrack::Lista_Valores(c, lista);
        return true;
    }
    return TTrackRutaBase::Get_Lista_Campo(dc, campo, lista);
}

void TTrack::Hint_Elemento(THintElementoParams& params) {
    // Clamping to one step outside either end keeps a huge 64-bit index from wrapping into a valid
    // one when narrowed to int. The plain cast of the same index further down relies on this
    // check.
    if (Punto(int(std::clamp<int64_t>(params.indice, -1, NumPuntos()))) == nullptr) return;
    TCampos campos;
    campos << Config().Campos_Hint_Track.d_str().c_str();
    params.texto.Vacia();
    // A negative second index becomes -1, which stands for no second point.
    Texto_Campos_Punto(campos, int(params.indice), params.texto,
                       int(std::clamp<int64_t>(params.indice2, -1, INT32_MAX)));
}
