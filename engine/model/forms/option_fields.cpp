// The option field base and the general option field (option_fields.h): registration keys, filtering,
// and the reading, writing and choices of a setting of the settings table by type and magnitude.
#include "model/fields/field_ids.h"
#include "model/forms/option_fields.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/program_language.h"
#include "base/time_values.h"
#include "base/xml.h"
#include "geodesy/units.h"
#include "model/elements/element.h"
#include "model/fields/field_catalogue.h"
#include "model/interfaces/option_services.h"
#include "settings/config.h"
#include "settings/time_settings.h"

namespace {

// Magnitudes that the general field reads or writes in a way of its own.
constexpr int kMagColor = 14;
constexpr int kMagDuracion = 15;
constexpr int kMagFechaOptionFields = 16;
constexpr int kMagNumero = 20;
constexpr int kMagBooleano = 22;
constexpr int kMagTipoLetra = 37;
constexpr int kMagValorLista = 53; // a value of the list field 403
constexpr int kMagOpcion5 = 54;    // one of five fixed choices
constexpr int kMagHipsometrico = 102;
// Value kind of a font value.
constexpr int kTipoValorFuente = 4;
// Two numbers are the same choice when this close.
constexpr double kTolerancia = 1e-6;

// A null text counts as empty. The cast to unsigned char is needed because tolower is undefined
// for negative char values, which bytes above 127 can give.
std::string Minusculas(const char* t) {
    std::string s(t ? t : "");
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void Sustituye(DString& texto) {
    IdiomaGPS().Sustituye_Id_Idioma(texto);
}

// The text of a language reference such as "R118".
DString TextoIdioma(const char* referencia) {
    // "R118" becomes "{R118}", the braced form that Sustituye then replaces in place.
    DString t("{");
    t << referencia << "}";
    Sustituye(t);
    return t;
}

// A number without trailing zeros ("2.5", "3").
DString SinCeros(double x) {
    char buf[64];
    // Ten decimals are printed first and trimmed afterwards: 2.5 gives "2.5000000000" and ends as
    // "2.5", while 3 gives "3.0000000000", then "3." and, once the point goes too, "3".
    std::snprintf(buf, sizeof buf, "%.10f", x);
    std::string s(buf);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A tiny negative such as -1e-12 prints as "-0.0000000000" and is trimmed to "-0"; the sign is
    // dropped so that it reads as plain zero.
    if (s == "-0") s = "0";
    return DString(s.c_str());
}

// Unlike SinCeros it keeps trailing zeros: 1.5 with 7 decimals gives "1.5000000".
DString ConDecimales(double x, int decimales) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimales, x);
    return DString(buf);
}

// The five fixed choices of magnitude 54.
const char* const kOpciones54[] = {"R118", "R121", "R122", "H454", "P2"};

} // namespace

// ---- Base ----

TEnumTipoMagnitudes TCampoConfigBase::Magnitud() {
    return Magnitud_Campo(campo);
}

int TCampoConfigBase::GetComanda(DString& arg) {
    arg = argumento;
    return comanda;
}

bool TCampoConfigBase::NombreContiene(const char* busqueda) const {
    DString nombre;
    Nombre_Campo(campo, nombre, 0);
    // Only the name is lowered here, so a search text holding a capital letter would not match.
    return Minusculas(nombre.c_str()).find(busqueda) != std::string::npos;
}

bool TCampoConfigBase::Filtra(const char* busqueda) {
    coincide_filtro = busqueda == nullptr || *busqueda == 0 || NombreContiene(busqueda);
    return coincide_filtro;
}

// ---- General field ----

int TCampoConfigAdv::Magnitud_Por_Defecto(int tipo) {
    // A type without a case gets 0, a magnitude that SetValor stores as plain text.
    switch (tipo) {
    case 1:
    case 4:
        return kMagNumero;
    case 6:
        return kMagBooleano;
    case 8:
        return 28; // folder
    case 9:
        return 29; // file name
    case 10:
        return 36; // percentage
    case 11:
        return kMagColor;
    case 13:
        return kMagHipsometrico;
    default:
        return 0;
    }
}

TCampoConfigAdv::TCampoConfigAdv(const char* nombre, int tipo, const char* seccion, const char* clave, const char* c3,
                                 int magnitud, const char* texto_comanda, TElementoGPS* visor, int mostrar)
    : TCampoConfigBase(visor), tipo(tipo), seccion(seccion), clave(clave), magnitud(magnitud) {
    // The parameter hides the member of the same name, hence this->. From here on the member holds
    // the effective magnitude, which the key and the registration below both use.
    if (magnitud == 0) this->magnitud = Magnitud_Por_Defecto(tipo);
    const std::string comando = texto_comanda ? texto_comanda : "";
    if (!comando.empty()) {
        const size_t coma = comando.find(',');
        // Only the first comma splits: "12,a,b" gives command 12 with argument "a,b". Without a
        // comma, substr takes the whole text and the argument stays empty.
        comanda = std::atoi(comando.substr(0, coma).c_str());
        if (coma != std::string::npos) argumento = comando.substr(coma + 1).c_str();
    }
    DString registro;
    if (tipo == kTipoUnidad) {
        registro << "CnfU::" << this->magnitud;
    } else {
        registro << "CnfA::" << seccion << "/" << clave;
        if (c3 && *c3) registro << "/" << c3;
    }
    // The command is part of the key, so two entries on the same setting with different commands
    // are registered under different keys.
    if (!comando.empty()) registro << "/c=" << comando.c_str();
    campo = RegistraCampo(registro.c_str(), nombre, TEnumTipoMagnitudes(this->magnitud), -1, comanda, mostrar);
}

void TCampoConfigAdv::Anyade_Valor(const TItemXML& item) {
    CDString id = item.Atributo("id");
    CDString texto = item.Atributo("Text");
    if (id.IsEmpty() || texto.IsEmpty()) return;
    valores.Inserta(new TValCampo(id.atof(), texto.c_str(), nullptr));
}

// Reads the stored text, derives a number from it and then refines both. The list and fixed-choice
// magnitudes return early; the others are compared with the choices of the definition, and only
// when none matches does the magnitude decide the final form.
bool TCampoConfigAdv::GetValor(TValCampo& valor, bool formato) {
    const TUnidades u;
    const TEnumTipoMagnitudes mag = TEnumTipoMagnitudes(magnitud);
    if (tipo == kTipoUnidad) {
        valor.texto = u.Nombre_Unidad(u.Unidad_Por_Defecto(mag), true);
        return true;
    }
    valor.texto.Vacia();
    Config().GetValorStr(seccion.c_str(), clave.c_str(), valor.texto);
    valor.valor = valor.texto.atof();
    if (tipo == 2) valor.texto = SinCeros(valor.valor);
    if (tipo == 3) Sustituye(valor.texto);

    if (magnitud == kMagValorLista) {
        DString nombre;
        valor.texto.Vacia();
        if (ServiciosOpciones().Nombre_Valor_Campo(CAMPO_CATEGORIA_ACTIVIDAD, int(valor.valor), nombre))
            valor.texto = nombre;
        return true;
    }
    if (magnitud == kMagOpcion5) {
        // The stored number must be whole within the tolerance: 2.0 gives n = 2 and the text of
        // "R122", while 2.4 also rounds to 2 but is 0.4 away, so the text stays empty.
        const int n = int(std::lround(valor.valor));
        valor.texto.Vacia();
        if (n >= 0 && n < 5 && std::fabs(valor.valor - n) < kTolerancia) valor.texto = TextoIdioma(kOpciones54[n]);
        return true;
    }
    if (magnitud == kMagDuracion) {
        // "hh:mm:ss", "-" first when negative; a text without ":" leaves the span 0.
        TDifTempsConfig d(TDifTemps(0.0));
        d.SetValorStr(valor.texto.c_str(), false);
        valor.valor = TDifTemps(d).Segundos();
    } else if (magnitud == kMagFechaOptionFields) {
        TTemps t;
        // A text that cannot be read as a date keeps its stored form and gets the value 0.
        if (TTempsConfig::Lee(valor.texto.c_str(), t)) {
            valor.valor = t.Segs1970();
            valor.texto.Vacia();
            t.A_str_dd_mmm_aaaa_Hora(valor.texto);
        } else {
            valor.valor = 0;
        }
    }
    // This runs after the duration and date conversions, so the "id" of a choice is compared in
    // seconds for those magnitudes. The first choice within the tolerance wins, and its text
    // replaces the stored one.
    for (int i = 0; i < valores.Count(); ++i) {
        const TValCampo* v = valores[i];
        if (v != nullptr && std::fabs(v->valor - valor.valor) < kTolerancia) {
            valor.texto = v->texto;
            Sustituye(valor.texto);
            return true;
        }
    }
    switch (magnitud) {
    case kMagNumero:
        valor.valor = valor.texto.atof();
        valor.texto.Vacia();
        break;
    case kMagBooleano:
        valor.valor = valor.texto.atoi();
        valor.texto.Vacia();
        break;
    case kMagTipoLetra:
        valor.tipo = kTipoValorFuente;
        break;
    case kMagHipsometrico:
        valor.texto = " ";
        break;
    default: {
        if (magnitud == kMagColor) {
            valor.valor = valor.texto.atoi();
            valor.texto.Vacia();
        }
        TParamsRetValCampo params;
        params.bytes[0] = formato ? 1 : 0;
        TElementoGPS::Prepara_String_Campo_S(campo, valor, params, mag);
        break;
    }
    }
    return true;
}

bool TCampoConfigAdv::SetValor(TValCampo& valor, DString& /*error*/) {
    const TUnidades u;
    const TEnumTipoMagnitudes mag = TEnumTipoMagnitudes(magnitud);
    if (tipo == kTipoUnidad) {
        // The unit is found by its text, not by the value, because the values GetLista gives are
        // only positions in its list.
        const TEnumUnidades unidad = u.Busca_Unidad(valor.texto.c_str());
        u.Cambia_Default_Unit(mag, unidad);
        return true;
    }
    // A unit of 0 or -1 means that the caller named none, so the number is taken to be in the
    // user's default unit for the magnitude.
    if (valor.unidad == 0 || valor.unidad == -1) valor.unidad = u.Unidad_Por_Defecto(mag);
    DString texto;
    switch (magnitud) {
    case 0:
    case 28:
    case 29:
    case 101:
        texto = valor.texto;
        break;
    case 1:
    case 2:
    case 3:
    case 6:
    case 13:
    case 24:
    case 46: {
        // The setting is stored in the international unit whatever unit was typed. Value and unit
        // are changed together in the caller's object, so the pair stays consistent after the
        // call.
        const TEnumUnidades si = u.Unidad_Internacional(mag);
        if (valor.unidad != si) {
            valor.valor = u.Convierte_a_Metrico(valor.valor, mag, valor.unidad);
            valor.unidad = si;
        }
        texto = ConDecimales(valor.valor, 7);
        break;
    }
    case 8:
    case 31:
        if (valor.unidad != u.Unidad_Internacional(mag))
            valor.valor = u.Convierte_a_Metrico(valor.valor, mag, valor.unidad);
        texto = ConDecimales(valor.valor, 6);
        break;
    case kMagColor: {
        char buf[16];
        // Going through a 64-bit integer keeps the low 32 bits even for negative values: 255 gives
        // "0x000000FF" and -1 gives "0xFFFFFFFF".
        std::snprintf(buf, sizeof buf, "0x%08X", unsigned(int64_t(std::llround(valor.valor))));
        texto = buf;
        break;
    }
    case kMagDuracion:
        texto = TDifTempsConfig::Texto(TDifTemps(valor.valor));
        break;
    case kMagFechaOptionFields: {
        TTemps t;
        t.SetSegs1970(valor.valor);
        texto = TTempsConfig::Texto(t);
        break;
    }
    case kMagNumero:
    case kMagBooleano:
    case 36:
    case 52:
        texto = SinCeros(valor.valor);
        break;
    // Choice 2 is stored as "2.0"; GetValor turns it back into a number before looking up the
    // text.
    case kMagValorLista:
    case kMagOpcion5:
        texto = ConDecimales(valor.valor, 1);
        break;
    // Any other magnitude is refused before anything is written.
    default:
        return false;
    }
    return ServiciosOpciones().Modifica_Config(visor, seccion.c_str(), clave.c_str(), texto.c_str());
}

// Appends the choices to the caller's list. The result is false when the list is still empty at
// the end, which tells the caller that there is nothing to choose from.
bool TCampoConfigAdv::GetLista(VectorP<TValCampo>& lista) {
    const TUnidades u;
    if (tipo == kTipoUnidad) {
        VectorS<DString> nombres;
        u.Rellena_Lista_Combo(nombres, TEnumTipoMagnitudes(magnitud));
        for (int i = 0; i < nombres.Count(); ++i)
            lista.Inserta(new TValCampo(i, nombres[i]->c_str(), nullptr));
    } else if (magnitud == kMagValorLista) {
        ServiciosOpciones().Valores_Campo(CAMPO_CATEGORIA_ACTIVIDAD, lista);
    } else if (magnitud == kMagOpcion5) {
        for (int i = 0; i < 5; ++i)
            lista.Inserta(new TValCampo(i, TextoIdioma(kOpciones54[i]).c_str(), nullptr));
    } else {
        for (int i = 0; i < valores.Count(); ++i) {
            // A copy is translated, not the stored choice: valores keeps its language references,
            // so each call resolves them afresh.
            TValCampo* v = new TValCampo(*valores[i]);
            Sustituye(v->texto);
            lista.Inserta(v);
        }
    }
    return lista.Count() > 0;
}

void TCampoConfigAdv::PonDefecto() {
    Config().SetValorDefault(seccion.c_str(), clave.c_str());
}

bool TCampoConfigAdv::Filtra(const char* busqueda) {
    // The tests for null and empty come first and short-circuit the rest, since find must not
    // receive a null pointer. Section and key are searched as well as the name, so a setting can
    // be found by its stored identifiers.
    coincide_filtro = busqueda == nullptr || *busqueda == 0 || NombreContiene(busqueda) ||
                      Minusculas(seccion.c_str()).find(busqueda) != std::string::npos ||
                      Minusculas(clave.c_str()).find(busqueda) != std::string::npos;
    return coincide_filtro;
}
