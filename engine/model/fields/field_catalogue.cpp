// Lookups of the fixed field catalogue: names, abbreviations, hints, magnitudes, units, icons and IGC
// codes. The lists of field_catalogue_table.cpp are read once into one table indexed by identifier.
//
// Names that are translated live in the language file: the full name of field n is text 1000 + n of
// section "MovingMap", its own abbreviation text 5000 + n of the same section, its own hint text
// 5000 + n of section "DezorOZI". A text may give several lengths separated by "|".
#include "model/fields/field_catalogue.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/program_language.h"
#include "model/fields/field_catalogue_internal.h"
#include "model/fields/field_ids.h"
#include "settings/config.h"

using namespace campos_internos;

namespace {

constexpr int kBaseTextoNombre = 1000;      // section MovingMap: full name (all lengths) of field n
constexpr int kBaseTextoAbreviacion = 5000; // section MovingMap: own abbreviation of field n
constexpr int kBaseTextoHint = 5000;        // section DezorOZI: own hint of field n

enum : uint8_t { kNombreIdioma = 0, kNombreFijo = 1 };

struct TInfoCampo {
    bool en_uso = false;
    bool hint_propio = false;
    bool abreviacion_propia = false;
    uint8_t tipo_nombre = kNombreIdioma;
    uint8_t magnitud = 0;
    int8_t icono = 0;
    int16_t nombre_fijo = -1; // index in kNombresFijos
};

// Calls f for every number of a list such as "14,18,63-65".
template <class F> void RecorreLista(const char* lista, F f) {
    const char* p = lista;
    while (*p) {
        char* fin = nullptr;
        const long a = std::strtol(p, &fin, 10);
        long b = a;
        p = fin;
        if (*p == '-') {
            b = std::strtol(p + 1, &fin, 10);
            p = fin;
        }
        for (long i = a; i <= b; ++i)
            f(int(i));
        if (*p == ',') ++p;
    }
}

const std::vector<TInfoCampo>& Tabla() {
    static const std::vector<TInfoCampo> tabla = [] {
        std::vector<TInfoCampo> t(size_t(kUltimoCampoFijo) + 1);
        RecorreLista(kCamposEnUso, [&](int i) { t[size_t(i)].en_uso = true; });
        RecorreLista(kCamposConHint, [&](int i) { t[size_t(i)].hint_propio = true; });
        RecorreLista(kCamposConAbreviacion, [&](int i) { t[size_t(i)].abreviacion_propia = true; });
        for (int m = 0; m < kNumMagnitudes; ++m)
            RecorreLista(kMagnitudes[m].campos, [&](int i) { t[size_t(i)].magnitud = uint8_t(kMagnitudes[m].valor); });
        for (int m = 0; m < kNumIconos; ++m)
            RecorreLista(kIconos[m].campos, [&](int i) { t[size_t(i)].icono = int8_t(kIconos[m].valor); });
        t[39].icono = -1;
        for (int n = 0; n < kNumNombresFijos; ++n) {
            TInfoCampo& c = t[size_t(kNombresFijos[n].campo)];
            c.tipo_nombre = kNombreFijo;
            c.nombre_fijo = int16_t(n);
        }
        return t;
    }();
    return tabla;
}

const TInfoCampo* Info(TEnumCampo campo) {
    if (campo < 0 || campo > kUltimoCampoFijo) return nullptr;
    const TInfoCampo& c = Tabla()[size_t(campo)];
    return c.en_uso ? &c : nullptr;
}

// A language text, null when the file has none (no warning: a missing name falls back to the error name).
const char* TextoIdioma(const TIdiomaSeccion& seccion, int numero) {
    const char* t = seccion.Texto(numero);
    return t && *t ? t : nullptr;
}

// Part `forma` of a text of up to three lengths separated by "|".
void EligeForma(DString& texto, int forma) {
    const int p1 = texto.strchr('|');
    if (p1 < 0) return;
    const int p2 = texto.strchr(p1 + 1, '|');
    DString r;
    if (p2 < 0) {
        r = forma >= 2 ? texto.SubString(p1 + 1) : texto.SubString(0, p1);
    } else if (forma <= 0) {
        r = texto.SubString(0, p1);
    } else if (forma == 1) {
        r = texto.SubString(p1 + 1, p2);
    } else {
        const int p3 = texto.strchr(p2 + 1, '|');
        r = p3 < 0 ? texto.SubString(p2 + 1) : texto.SubString(p2 + 1, p3);
    }
    texto = r;
}

// Entry n of the comma-separated list setting, empty when it has fewer entries.
DString TipoPoi(int n) {
    const DString lista = Config().DistToNext_Poi_Types.d_str();
    VectorS<DString> palabras;
    lista.Separa_En_Palabras(",", palabras);
    return n < palabras.Count() ? *palabras[n + palabras.Base()] : DString();
}

} // namespace

bool Es_Campo_Fijo(TEnumCampo campo) {
    return Info(campo) != nullptr;
}

void Nombre_Campo(TEnumCampo campo, DString& texto, int forma) {
    texto.Vacia();
    bool dado = false;
    if (const TInfoCampo* c = Info(campo)) {
        if (c->tipo_nombre == kNombreFijo) {
            texto = kNombresFijos[c->nombre_fijo].nombre;
            dado = true;
        } else if (c->tipo_nombre == kNombreIdioma) {
            if (const char* t = TextoIdioma(IdiomaGPS().movingmap, kBaseTextoNombre + campo)) {
                texto = t;
                if (campo == 1 || campo == 2) texto << " (UTC)";
                dado = true;
            }
        }
    }
    // A configured point-of-interest type names its distance field; without one the field keeps its own name.
    if (campo >= CAMPO_PRIMER_TIPO_POI && campo <= CAMPO_ULTIMO_TIPO_POI) {
        const DString tipo = TipoPoi(campo - CAMPO_PRIMER_TIPO_POI);
        if (!tipo.IsEmpty()) {
            texto = "DistTo: ";
            texto << tipo;
            dado = true;
        }
    }
    if (!dado) {
        if (campo >= CAMPO_PRIMERA_ENTRADA && campo <= CAMPO_ULTIMA_ENTRADA) {
            texto = int(campo - CAMPO_PRIMERA_ENTRADA + 1);
        } else if (!Registro_Nombre(campo, texto)) {
            texto = "Error (";
            texto << int(campo) << ")";
        }
    }
    texto.Elimina_Caracter_Todos('&');
    EligeForma(texto, forma);
}

void Abreviacion_Campo(TEnumCampo campo, DString& texto) {
    switch (int(campo)) {
    case CAMPO_COORDENADAS_RATON:
        texto = " ";
        return;
    case CAMPO_VELOCIDAD_PERMITIDA:
        texto = "Perm.Sp";
        return;
    case CAMPO_TRAMO_NUMERO:
        texto = "#";
        return;
    case CAMPO_ALARMA_SUPERIOR:
        texto = "Max";
        return;
    case CAMPO_ALARMA_INFERIOR:
        texto = "Min";
        return;
    default:
        break;
    }
    const TInfoCampo* c = Info(campo);
    if (c && c->abreviacion_propia) {
        if (const char* t = TextoIdioma(IdiomaGPS().movingmap, kBaseTextoAbreviacion + campo)) {
            texto = t;
            texto.Elimina_Caracter_Todos('&');
            return;
        }
    }
    Nombre_Campo(campo, texto, 1);
}

void Hint_Campo(TEnumCampo campo, DString& texto) {
    const TInfoCampo* c = Info(campo);
    if (c && c->hint_propio) {
        if (const char* t = TextoIdioma(IdiomaGPS().gps, kBaseTextoHint + campo)) {
            texto = t;
            return;
        }
    }
    Hint_Campo_Registrado(campo, texto);
}

TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) {
    if (const TInfoCampo* c = Info(campo)) return TEnumTipoMagnitudes(c->magnitud);
    TEnumTipoMagnitudes m = MAG_NULA;
    Registro_Magnitud(campo, m);
    return m;
}

TEnumUnidades Unidad_Campo(TEnumCampo campo) {
    switch (int(campo)) {
    case CAMPO_RITMO:
        return UNI_MIN_KM;
    case CAMPO_RUMBO_OBJETIVO:
        return UNI_NULA;
    case CAMPO_TIEMPO_RECARGA:
        return UNI_MINUTOS;
    default:
        return Unidades().Unidad_Por_Defecto(Magnitud_Campo(campo));
    }
}

const char* Str_Unidad_Campo(TEnumCampo campo) {
    return Unidades().Nombre_Unidad(Unidad_Campo(campo), true);
}

int IDicon_Campo(TEnumCampo campo) {
    const TInfoCampo* c = Info(campo);
    return c ? c->icono : 0;
}

TEnumCampo Codigo_IGC_Campo(const char* codigo) {
    if (!codigo) return CAMPO_NINGUNO;
    for (int i = 0; i < kNumCodigosIGCLectura; ++i)
        if (std::strcmp(kCodigosIGCLectura[i].codigo, codigo) == 0) return TEnumCampo(kCodigosIGCLectura[i].campo);
    return CAMPO_NINGUNO;
}

void Campo_Codigo_IGC(TEnumCampo campo, DString& codigo) {
    for (int i = 0; i < kNumCodigosIGCEscritura; ++i)
        if (kCodigosIGCEscritura[i].campo == campo) {
            codigo = kCodigosIGCEscritura[i].codigo;
            return;
        }
    codigo = "XXX";
}

int Tipo_Fichero_Campo(TEnumCampo campo) {
    constexpr int kFicherosAdjuntos = 56;
    constexpr int kFicherosSonido = 46;
    constexpr int kTodosFicheros = 43;
    if (campo >= CAMPO_PRIMERA_ENTRADA && campo <= CAMPO_ULTIMA_ENTRADA) return kFicherosAdjuntos;
    if (campo == CAMPO_ALARMA_SONIDO) return kFicherosSonido;
    if (const char* clave = Nombre_Campo_Registrado(campo)) {
        // The two alarm-sound settings, each named by its section and key somewhere after the first character.
        static const char* const kAjustesSonido[2][2] = {{"TiempoReal", "Nombre_Fitx_Alarma2"},
                                                         {"Tracks", "TrackLegChangeAlarmFitx"}};
        const CDString k(clave);
        for (const auto& a : kAjustesSonido)
            if (k.strstr(a[0]) > 0 && k.strstr(a[1]) > 0) return kFicherosSonido;
    }
    return kTodosFicheros;
}
