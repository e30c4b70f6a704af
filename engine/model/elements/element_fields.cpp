// The field operations that every element shares: the base answers of field values, the display text
// of a value in the user's units, the choices of a field, the sub-fields node and the sorting of
// elements by a field. Element types answer their own fields in their own files and call these for
// the text. Runs on the thread that asks; nothing here keeps state but the symbol cache's swatches.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "geodesy/point.h"
#include "graphics/dib.h"
#include "graphics/symbol_cache.h"
#include "model/elements/element.h"
#include "model/elements/element_lifetime.h"
#include "model/interfaces/scale_choices_hook.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"

namespace {

constexpr int kDistanciaMetodo = 3;    // ellipsoid distance from the proximity centre
constexpr int kLadoMuestraColor = 24;  // side of a colour swatch in pixels
constexpr double kSinPosicion = 4.0e7; // sort key of elements without a position (beyond any distance)
constexpr int kTextoColorBlanco = 54;  // {E54}: the "white / none" choice of a waypoint's background
constexpr uint32_t kColorBlanco = 16777215u;

// Prepara_String_Campo_S moves the fields named here from metres to kilometres above 1000 and
// rounds them coarsely. The range test includes both ends, so codes placed between the two limits
// of the enum get the same treatment.
bool EsCampoDistanciaObjetivo(TEnumCampo campo) {
    if (campo >= CAMPO_PRIMER_TIPO_POI && campo <= CAMPO_ULTIMO_TIPO_POI) return true;
    switch (campo) {
    case CAMPO_DISTANCIA_SIGUIENTE:
    case CAMPO_DISTANCIA_FINAL:
    case CAMPO_DISTANCIA_FUERA_LINEA:
    case CAMPO_DISTANCIA_SIMULACION:
    case CAMPO_DISTANCIA_RADAR:
    case CAMPO_DISTANCIA:
        return true;
    default:
        return false;
    }
}

// Digits of the integer part of a number above 1.
int DigitosParteEntera(double x) {
    const double e = std::floor(std::fabs(x));
    // An integer part of 0 still counts as one digit, so 0.7 gives 1.
    if (e <= 0.01) return 1;
    int n = 0;
    // 250 passes through 250, 25 and 2.5 and gives 3. The cap of 400 ends the loop for an infinite
    // value, which division never brings down; finite doubles have at most 309 digits.
    for (double v = e; v >= 1.0 && n < 400; v /= 10.0)
        ++n;
    return n;
}

void Escribe(DString& texto, double x, int decimales) {
    char buf[64];
    // NaN and infinity are written as 0. With the %f branch kept below 1e15 and the decimals held
    // to 0-9, the longest text stays well inside the 64 bytes.
    if (!std::isfinite(x)) x = 0.0;
    // Numbers beyond the range %f prints sensibly are written in full by %g.
    if (std::fabs(x) >= 1e15)
        std::snprintf(buf, sizeof buf, "%.15g", x);
    else
        std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimales, 0, 9), x);
    texto << buf;
}

// The colour swatch of a colour value, made once and kept by the symbol cache.
TDibIG* MuestraColor(uint32_t color) {
    char nombre[48];
    // The name is the cache key and uses the whole 32-bit value, while the pixels use only the low
    // 24 bits. Two values that differ in the top byte therefore get separate swatches of the same
    // colour.
    std::snprintf(nombre, sizeof nombre, "CacheBMP_MAGN_color_%u", color);
    if (TDibIG* d = CacheBMP::GetCommonBitmap(nombre)) return d;
    auto dib = std::make_unique<TDibIG>();
    // On failure nothing enters the cache, so the next request for this colour tries again; the
    // caller gets a null bitmap beside its text.
    if (!dib->Crea(kLadoMuestraColor, kLadoMuestraColor, 24)) return nullptr;
    const TColorIG c(color & 0x00FFFFFFu);
    for (int y = 0; y < kLadoMuestraColor; ++y)
        for (int x = 0; x < kLadoMuestraColor; ++x)
            dib->SetPixel(x, y, c, 255);
    return CacheBMP::SetDIB(nombre, std::move(dib));
}

// Rounds to the nearest integer, with halves going down: 2.6 gives 3, 2.5 gives 2 and -2.5 gives
// -3. NaN has to be caught first because clamp lets it through, and the clamp is needed because
// converting an out-of-range double to int32_t is undefined.
int32_t AEntero(double x) {
    if (!(x == x)) return 0;
    const double r = std::ceil(x - 0.5);
    return int32_t(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

// ---- TValCampo -------------------------------------------------------------------------------------

int32_t TValCampo::AsInteger() const {
    return AEntero(valor);
}

// A stored text wins over the number. A value of 0 without text gives an empty string, not "0".
DString TValCampo::AsString() const {
    if (!texto.IsEmpty() || valor == 0.0) return texto;
    DString t;
    t << valor;
    return t;
}

// Changes only the number and its unit. A text already prepared stays as it was and still reads in
// the former unit.
void TValCampo::Cambia_Unidades_SI(TEnumCampo campo) {
    const TEnumTipoMagnitudes mag = ::Magnitud_Campo(campo);
    const TEnumUnidades si = Unidades().Unidad_Internacional(mag);
    if (unidad == si) return;
    valor = Unidades().Convierte_a_Metrico(valor, mag, -1);
    unidad = si;
}

// Folds the values of several elements into one: call it once for each further value, and valido
// stays set only while they agree. The first difference clears it for good, since later calls
// return at once. This object's tipo picks the comparison, and types without a case here are not
// compared.
bool TValCampo::Acumula_Comun(const TValCampo& otro) {
    if (!valido) return false;
    switch (tipo) {
    case kEntero:
        // Compared after rounding, so 2.6 and 3.0 count as equal.
        if (AsInteger() != otro.AsInteger()) valido = 0;
        break;
    case kTextoBitmap:
        if (texto != otro.texto) {
            valido = 0;
            texto.Vacia();
            bitmap = nullptr;
        }
        break;
    case kReal:
        // Each value is compared with the one held here, which is never updated, so small
        // differences cannot add up along a series.
        if (std::fabs(valor - otro.valor) > 0.000001) {
            valido = 0;
            texto.Vacia();
        }
        break;
    default:
        break;
    }
    return valido != 0;
}

void TValCampo::OrdenaValCampo(VectorP<TValCampo>& valores) {
    std::vector<TValCampo*> v;
    for (int i = 0; i < valores.Count(); ++i)
        v.push_back(valores[i]);
    // Values with equal texts keep the order they had in the list.
    std::stable_sort(v.begin(), v.end(), [](const TValCampo* a, const TValCampo* b) { return a->texto < b->texto; });
    // Taken out from the end so that the remaining indices do not shift. The same objects go back
    // in below through the pointers in v, so extraction must not destroy them.
    for (int i = valores.Count() - 1; i >= 0; --i)
        valores.Extrae(i);
    for (TValCampo* p : v)
        valores.Inserta(p);
}

// ---- Values of the base element --------------------------------------------------------------------

TValCampo TElementoGPS::operator[](TEnumCampo campo) {
    // The answer of the call is dropped: a field the element does not know comes back as a default
    // TValCampo, with no sign of failure.
    TValCampo valor;
    Retorna_Val_Campo_Global2(campo, valor, TParamsRetValCampo(true, false, 0, 0, 0));
    return valor;
}

bool TElementoGPS::Retorna_Val_Campo_Global1(TEnumCampo campo, TValCampo& valor, bool si, bool con_unidad) {
    return Retorna_Val_Campo_Global2(campo, valor, TParamsRetValCampo(si, con_unidad, 0, 1, 0));
}

// Returns whether the field was answered. Distance and bearings need both a filled position of the
// element and a proximity centre; without either the answer is false and valor is untouched.
bool TElementoGPS::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    switch (int(campo)) {
    case CAMPO_DISTANCIA:
    case CAMPO_RUMBO:
    case CAMPO_RUMBO_RELATIVO: {
        const TPuntoCoord* p = CoordPtr(-1);
        TPuntoCoord centro;
        if (!p || !p->Rellenado() || !GetCoordProximityCenter(centro)) return false;
        if (campo == CAMPO_DISTANCIA) {
            const double d = centro.Distancia(*p, kDistanciaMetodo);
            // A negative distance means that none could be computed. The field still counts as
            // answered, with "?" as its text and no number set.
            if (d < 0) {
                valor.texto = "?";
                return true;
            }
            valor.SetDouble(d);
            Prepara_String_Campo(campo, valor, params);
            return true;
        }
        double rumbo = centro.Rumbo(*p, false);
        bool dado = true;
        if (campo == CAMPO_RUMBO_RELATIVO) {
            float actual = 0.0f;
            // Without a current bearing the value is still computed and formatted, but the final
            // return reports false for it.
            dado = GetCurrentBearing(actual);
            // The remainder brings the difference into -pi to pi, the shorter way round: 0.1 - 6.2
            // = -6.1 becomes about 0.18.
            rumbo = std::remainder(double(actual) - rumbo, 2.0 * std::numbers::pi);
        }
        valor.SetDouble(rumbo);
        Prepara_String_Campo(campo, valor, params);
        return campo == CAMPO_RUMBO ? true : dado;
    }
    case CAMPO_NOMBRE_FICHERO:
        valor.SetString(Nombre().c_str());
        return true;
    case CAMPO_NOMBRE_CORTO:
        valor.SetString(Nombre().nom_fitx_ext());
        return true;
    default:
        return false;
    }
}

void TElementoGPS::Prepara_String_Campo(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) const {
    Prepara_String_Campo_S(campo, valor, params, Magnitud_Campo(campo));
}

// Expects valor.valor in the international unit and valor.unidad as the unit wanted for display.
// Both are overwritten with the converted number and the unit used, so a second call on the same
// value would convert it again. The rules for decimals below run in order, and a later one
// overrides those before it.
void TElementoGPS::Prepara_String_Campo_S(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params,
                                          TEnumTipoMagnitudes mag) {
    const TUnidades& u = Unidades();
    switch (int(mag)) {
    case MAG_TIEMPO:
    case MAG_FECHA:
    case MAG_COORDENADA:
    case MAG_ICONO:
    case MAG_COMANDO:
    case MAG_TIPO_PROYECCION:
        return;
    case MAG_COLOR: {
        // The step through int64_t keeps values above INT32_MAX intact and lets a negative one
        // wrap (-1 becomes 4294967295); converting a negative double straight to uint32_t is
        // undefined.
        const uint32_t c = uint32_t(int64_t(valor.valor));
        const TColorIG color(c);
        valor.texto = "rgb=";
        valor.texto << color.Red() << "," << color.Green() << "," << color.Blue();
        valor.bitmap = MuestraColor(c);
        return;
    }
    case MAG_BOOLEANO:
        valor.texto = IdiomaGPS().windows.Boton(valor.valor > 0.5 ? 7 : 8);
        // Button captions mark their shortcut key with '&', which must not show up in a field's
        // text.
        valor.texto.Elimina_Caracter_Todos('&');
        return;
    default:
        if (TUnidades::IsMagnitudeString(mag)) return;
        break;
    }

    const bool objetivo = EsCampoDistanciaObjetivo(campo);
    double x = valor.valor;
    TEnumUnidades unidad = u.Unidad_Internacional(mag);
    if (!params.SI()) {
        // Prepares the truncation to hundreds further down so that it acts as rounding: 560
        // becomes 609 and shows 600, while 540 becomes 589 and shows 500. It must come before the
        // kilometre test, where 960 becomes 1009 and is shown as 1 km.
        if (objetivo && valor.unidad == UNI_METROS) {
            if (x > 500)
                x += 49;
            else if (x < -500)
                x -= 49;
        }
        // A unit of 0 or -1 means that none was chosen, and the user's default for the magnitude
        // applies.
        unidad = valor.unidad == 0 || valor.unidad == -1 ? u.Unidad_Por_Defecto(mag) : TEnumUnidades(valor.unidad);
        if (unidad == UNI_METROS && objetivo && std::fabs(x) > 1000) unidad = UNI_KM;
        // x is not converted yet, so the limits are in seconds: 90 stays in seconds, 3600 shows as
        // 60 minutes and 7200 as 2 hours.
        if (unidad == UNI_HORAS) {
            if (std::fabs(x) < 120)
                unidad = UNI_SEGUNDOS;
            else if (std::fabs(x) < 4000)
                unidad = UNI_MINUTOS;
        }
        x = u.Convierte(x, mag, u.Unidad_Internacional(mag), unidad);
    }
    valor.valor = x;
    valor.unidad = unidad;
    const char* nombre_unidad = u.Nombre_Unidad(unidad, false);

    valor.texto.Vacia();
    if (mag == MAG_ESCALA_MAPA && u.Unidad_Por_Defecto(mag) == UNI_ESCALA) valor.texto = "1:";
    int decimales = u.Decimales_Display(mag);
    if (mag == MAG_VELOCIDAD && std::fabs(x) > 10) decimales = 0;
    if (campo == CAMPO_DIFERENCIA_SIMULACION && unidad == UNI_SEGUNDOS) decimales = 0;
    if ((mag == MAG_DISTANCIA || mag == MAG_ANILLO) && x > 1) {
        // Aims at four significant digits: 3.257 keeps three decimals, 25.31 two and 12345 none.
        // Metres never get more than one.
        decimales = std::clamp(4 - DigitosParteEntera(x), 0, 3);
        if (unidad == UNI_METROS) decimales = std::min(decimales, 1);
    }
    // Replaces the decimals chosen above. In metres, 347 shows as 340 and anything beyond 500 in
    // whole hundreds; valor.valor is already stored, so only the text is cut.
    if (objetivo) {
        if (unidad == UNI_METROS) {
            decimales = 0;
            if (std::fabs(x) > 500)
                x = std::trunc(x / 100) * 100;
            else if (std::fabs(x) > 99)
                x = std::trunc(x / 10) * 10;
        } else {
            // 4.26 shows as 4.3 and 7.8 as 8.
            decimales = std::fabs(x) < 5 ? 1 : 0;
        }
    }
    if (campo == CAMPO_ERROR_HORIZONTAL || campo == CAMPO_SENSOR_PORCENTAJE || campo == CAMPO_SENSOR_PORCENTAJE2)
        decimales = 0;

    const int cifras = u.Cifras_Display(mag);
    if (cifras == 0) {
        // Zero shows as "0" without decimals, except for a map scale, whose rule comes after and
        // gives it two.
        if (std::fabs(x) < 0.000001) decimales = 0;
        if (mag == MAG_ESCALA_MAPA) {
            if (x < 1)
                decimales = 2;
            else if (x < 10)
                decimales = 1;
        }
        // The text may already hold the "1:" prefix, so the length of the number is measured from
        // here.
        const int inicio = valor.texto.strlen();
        Escribe(valor.texto, x, decimales);
        if (decimales == 1 && valor.texto.strlen() - inicio > 2 && valor.texto.EndsWith(".0")) valor.texto.SkipLasts(2);
    } else {
        char buf[48];
        // Fixed-width numbers are truncated, not rounded: with three digits, 7.9 gives "007". The
        // clamp keeps the conversion to int defined.
        const double t = std::clamp(std::trunc(x), double(INT32_MIN), double(INT32_MAX));
        std::snprintf(buf, sizeof buf, "%0*d", std::clamp(cifras, 1, 20), int(t));
        valor.texto << buf;
    }
    if (params.ConUnidad()) valor.texto << " " << (params.SI() ? u.Nombre_Unidad_Mag(mag, true) : nombre_unidad);
}

// ---- Choices ---------------------------------------------------------------------------------------

namespace {
// Stays null until SetListaValoresEscala is called; until then map scale fields have no choices.
std::atomic<TListaValoresEscala> g_lista_escalas{nullptr};
} // namespace

void SetListaValoresEscala(TListaValoresEscala lista) {
    g_lista_escalas = lista;
}

TListaValoresEscala GetListaValoresEscala() {
    return g_lista_escalas;
}

// Fills lista with the choices of a field and returns false if it has none. The entries are made
// with new and handed to lista, which must be a list that frees them. dc may be null, as in the
// calls from GetValorStringCampo and Hay_Lista_Campo, and the scale function receives it as it is.
bool TElementoGPS::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
    const TEnumTipoMagnitudes mag = Magnitud_Campo(campo);
    if (mag == MAG_ESCALA_MAPA) {
        // Read once, so that the test and the call use the same function even if another thread
        // replaces it in between.
        const TListaValoresEscala escalas = g_lista_escalas;
        if (escalas == nullptr) return false;
        TValCampo actual;
        if (!Retorna_Val_Campo_Global2(campo, actual, TParamsRetValCampo(true, false, 0, 0, 0))) actual.valor = 0.0;
        bool anyadido = false;
        escalas(dc, lista, anyadido, float(actual.valor), false);
        return true;
    }
    if (mag == MAG_COLOR) {
        if (campo == CAMPO_COLOR_FONDO_BALIZA)
            lista.Inserta(new TValCampo(kColorBlanco, IdiomaGPS().gps[kTextoColorBlanco].c_str(), nullptr));
        // These choices carry no text; a colour is recognised by its value alone.
        for (int i = 0; i < TColoresIG::num_colores_predeterminados; ++i)
            lista.Inserta(new TValCampo(TColoresIG::predeterminados[i].col, "", nullptr));
        return true;
    }
    switch (int(campo)) {
    case CAMPO_ANCHO_LINEA:
    case CAMPO_RUTA_ANCHO:
        // Odd widths only, 1 to 29, which makes 15 choices.
        for (int n = 1; n <= 29; n += 2) {
            DString t;
            t << n;
            lista.Inserta(new TValCampo(n, t.c_str(), nullptr));
        }
        return true;
    case CAMPO_ANCHO_METROS:
        // The values 0 and 6 are open ends, not widths: they read "<1 m" and ">5 m", and 1 to 5
        // stand for themselves.
        for (int n = 0; n <= 6; ++n) {
            DString t;
            if (n == 0)
                t = "<1";
            else if (n == 6)
                t = ">5";
            else
                t << n;
            t << " m";
            lista.Inserta(new TValCampo(n, t.c_str(), nullptr));
        }
        return true;
    // Offers the elements that could be the parent: the grandparent's children of the parent's own
    // type, the present parent among them. An element without a grandparent has no such choice.
    case CAMPO_FICHERO_PADRE: {
        TElementoGPS* padre = GetPadre();
        TElementoGPS* abuelo = padre ? padre->GetPadre() : nullptr;
        if (!abuelo) return false;
        TVectorElementosGPS hijos;
        abuelo->ObtenHijos_Adv(hijos, nullptr);
        for (int i = 0; i < hijos.Count(); ++i) {
            TElementoGPS* h = hijos[i];
            if (h->Tipo_Obj() != padre->Tipo_Obj()) continue;
            DString nombre;
            h->Nom__Elemento(nombre);
            // The identity only goes back to this element, which knows it as the child's address.
            lista.Inserta(new TValCampo(double(reinterpret_cast<uintptr_t>(h)), nombre.c_str(), nullptr));
        }
        return true;
    }
    default:
        return false;
    }
}

// Looks the number up among the field's choices and takes the text of the first match, which may
// be empty, as for most colours.
bool TElementoGPS::GetValorStringCampo(TEnumCampo campo, TValCampo& valor) {
    VectorP<TValCampo> lista(100, 100, true);
    if (Get_Lista_Campo(nullptr, campo, lista)) {
        for (int i = 0; i < lista.Count(); ++i)
            if (std::fabs(float(lista[i]->valor) - float(valor.valor)) < 0.001f) {
                valor.texto = lista[i]->texto;
                return true;
            }
    }
    // Without a match the rounded number is appended to whatever text valor already holds, and
    // false tells the caller that it is no choice.
    valor.texto << int(valor.AsInteger());
    return false;
}

int TElementoGPS::Campo_Global_Editable(TEnumCampo campo) const {
    const TEnumTipoMagnitudes m = Magnitud_Campo(campo);
    return m == MAG_COMANDO || m == MAG_GRUPO_CAMPOS ? 1 : 0;
}

bool TElementoGPS::Hay_Lista_Campo(TEnumCampo campo) {
    if (Campo_Global_Editable(campo) == 0) return false;
    // The whole list is built and thrown away just to learn whether there is one, so this costs as
    // much as asking for the choices.
    VectorP<TValCampo> lista(10, 10, true);
    return Get_Lista_Campo(nullptr, campo, lista);
}

// Opacity paints its grey like transparency; without it here its cell would never be drawn.
bool TElementoGPS::HayPintaPropiedad(TEnumCampo campo) {
    switch (Magnitud_Campo(campo)) {
    case MAG_COLOR:
    case MAG_ICONO:
    case MAG_TIPO_RELLENO:
    case MAG_TIPO_LINEA:
    case MAG_TRANSPARENCIA:
    case MAG_IMAGEN:
    case MAG_ICONO_3D:
    case MAG_OPACIDAD:
    case MAG_HIPSOMETRICO:
        return true;
    default:
        return false;
    }
}

TEnumTipoMagnitudes TElementoGPS::Magnitud_Campo(TEnumCampo campo) const {
    // The leading :: is essential: without it the method would call itself without end.
    return ::Magnitud_Campo(campo);
}

int TElementoGPS::GetComandaCampo(TEnumCampo campo, DString& /*texto*/) {
    return GetCommandCampoReg(campo);
}

// ---- Sub-fields ------------------------------------------------------------------------------------

TElementoGPS* TElementoGPS::Retorna_Val_Campo_Elemento(TEnumCampo campo) {
    TCampos campos;
    // Leaves before a node is asked for, so null means that the field has no sub-fields.
    if (!AnyadeSubCampos(campos, campo)) return nullptr;
    TElementoSubCampos* nodo = TElementoSubCampos::Muestra(this, campo);
    nodo->campos = campos;
    return nodo;
}

// Expands the tree of fields in depth. Fields that already have sub-fields are not filled again,
// but their branches are still visited. The recursion ends only where AnyadeSubCampos adds
// nothing, so a field must not list itself among its descendants.
void TElementoGPS::InflaSubCampos(TCampos& campos) {
    for (int i = 0; i < campos.Count(); ++i) {
        TDatosCampo& d = campos.Dato(i);
        if (!d.SubCampos()) {
            // Asking for the list to fill can leave an empty one behind. It is removed so that a
            // null SubCampos() keeps marking a field without children.
            if (!AnyadeSubCampos(d.GetCampos(), d.campo) && d.SubCampos()->Count() == 0) d.BorraSubCampos();
        }
        if (d.SubCampos()) InflaSubCampos(*d.SubCampos());
    }
}

// ---- Text of several fields and sorting ------------------------------------------------------------

void TElementoGPS::Obten_String_Campos(DString& texto, const TCampos& campos, bool abreviado) {
    texto.Vacia();
    for (int i = 0; i < campos.Count(); ++i) {
        const TEnumCampo c = campos.Dato(i).campo;
        DString nombre;
        if (abreviado)
            Abreviacion_Campo(c, nombre);
        else
            Nombre_Campo(c, nombre, 0);
        TValCampo v;
        // The answer is ignored, so a field the element does not know still appears, with its name
        // and an empty text.
        Retorna_Val_Campo_Global1(c, v, false, true);
        texto << nombre << ": " << v.texto << "  ";
    }
}

// Sorts in two stages: every element's key is worked out once, then only the keys are compared.
// Asking the elements during the sort would be slower, and a value that changed meanwhile could
// break the consistent order std::stable_sort requires.
void TElementoGPS::Ordena_Por_Campo(TVectorElementosGPS& v, TEnumCampo campo, int sentido, const TPuntoCoord* punto) {
    struct TPar {
        TElementoGPS* elemento;
        double numero;
        std::string texto;
    };
    std::vector<TPar> pares;
    pares.reserve(size_t(v.Count()));
    // Without a point, the distance field goes through the element's own answer, measured from the
    // proximity centre.
    const bool por_distancia = campo == CAMPO_DISTANCIA && punto != nullptr;
    for (int i = 0; i < v.Count(); ++i) {
        TElementoGPS* e = v[i];
        TPar par{e, 0.0, {}};
        if (por_distancia) {
            const TPuntoCoord* p = e->CoordPtr(-1);
            par.numero = p ? punto->Distancia(*p, kDistanciaMetodo) : -1.0;
            // Elements without a usable position end up last in ascending order and first in
            // descending order.
            if (par.numero < -0.5) par.numero = kSinPosicion;
        } else {
            TValCampo val;
            // International units make the numbers comparable between elements. An unanswered
            // field sorts by the default value.
            e->Retorna_Val_Campo_Global1(campo, val, true, false);
            val.texto.A_Mayusculas();
            par.numero = val.valor;
            par.texto = val.texto.c_str();
        }
        pares.push_back(std::move(par));
    }
    const TEnumTipoMagnitudes m = ::Magnitud_Campo(campo);
    const bool por_texto =
        !por_distancia && (m == MAG_NULA || m == MAG_ANGULO || m == MAG_COORDENADA || m == MAG_ICONO);
    std::stable_sort(pares.begin(), pares.end(), [&](const TPar& a, const TPar& b) {
        int c = 0;
        if (por_texto)
            c = a.texto.compare(b.texto);
        else
            c = a.numero < b.numero ? -1 : (a.numero > b.numero ? 1 : 0);
        // Equal keys fall back to the name, compared with case, and sentido reverses this order
        // too. Elements that also share the name keep their former order in both directions.
        if (c == 0) c = std::strcmp(a.elemento->Nombre().c_str(), b.elemento->Nombre().c_str());
        return sentido >= 0 ? c < 0 : c > 0;
    });
    // The elements themselves must survive the emptying, since the same pointers are inserted
    // again in their new order.
    v.Vacia(false);
    for (const TPar& p : pares)
        v.Inserta(p.elemento);
}
