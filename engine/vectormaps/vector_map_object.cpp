// The fast vector map as a map object: its maximum zoom, identity, style files, language of the region
// names, the info text of a selected object, the field values its map's property page shows and the memory it
// holds. Its levels drop their cells from the cell cache.
#include <memory>

#include "base/buffered_file.h"
#include "base/program_language.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "vectormaps/address_index.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"
#include "layers/layer_files.h"
#include "layers/layer_set.h"
#include "layers/polyline_layer.h"

namespace {

constexpr int kMinNivelesSinMaximo = 4;      // maps of this many levels or more ...
constexpr float kEscalaUltimoNivel = 900.0f; // ... whose last level is this coarse have no level maximum
constexpr int32_t kIdCapaMaximo = 16383;     // layer ids are 14 bits in cells
constexpr const char* kErrorIdsCapas = "Wrong QLAY file: some layer ids are bigger than 14 bits";

} // namespace

TLevelVectorialFast::~TLevelVectorialFast() {
    CacheCeldasMPVF::Borra_Nivel(*this);
}

float TMapaVectorialFast::EscalaMaxima() const {
    if (niveles.empty()) return -1.0f;
    float n = niveles.back()->escala;
    if (int(niveles.size()) >= kMinNivelesSinMaximo && n >= kEscalaUltimoNivel) n = -1.0f;
    const float c = capas ? capas->Escala_Maxima() : -1.0f;
    if (n < 0) return c;
    if (c < 0) return n;
    return n > c ? n : c;
}

bool TMapaVectorialFast::GetIdentidad(int32_t& id, DString& codigo) const {
    if (id_mapa < 1) {
        id = 0;
        return false;
    }
    id = id_mapa;
    codigo = codigo_mapa;
    return true;
}

bool TMapaVectorialFast::Carga_Estilos(const TStringNomFitx& estilos, DString& error) {
    TFicheroZVK f;
    if (!f.Abre(estilos, TFicheroZVK::kLee | TFicheroZVK::kTexto | TFicheroZVK::kSistema, &error)) {
        if (error.IsEmpty()) error << "Cannot open " << estilos.nom_total();
        return false;
    }
    // Read into a set of the map's own, so that a rejected file leaves the map's layers as they were and a
    // set shared with other maps is never changed.
    auto nuevas = std::make_unique<TCapasPolilineasMain>(nullptr);
    if (capas) nuevas->carpeta_imagenes = capas->carpeta_imagenes;
    nuevas->Lee_Stream(f, 0);
    if (!nuevas->Ids_En_Rango(0, kIdCapaMaximo)) {
        error = kErrorIdsCapas;
        return false;
    }
    // Decoded cells point at the old layers: drop them before the old set goes.
    for (auto& n : niveles)
        CacheCeldasMPVF::Borra_Nivel(*n);
    if (capas && !(capas_compartidas && Libera_Capas_Compartidas(Capas_Compartidas(), capas))) delete capas;
    capas = nuevas.release();
    capas_compartidas = false;
    return true;
}

bool TMapaVectorialFast::ActualizaIdioma() {
    const DString& actual = IdiomaGPS().idiomas.nombre_corto;
    int32_t nuevo = 0;
    bool encontrado = false;
    for (size_t k = 0; k < idiomas.size(); ++k)
        if (idiomas[k] == actual) {
            nuevo = int32_t(k);
            encontrado = true;
            break;
        }
    if (nuevo != idioma) {
        idioma = nuevo;
        regiones.clear();
        if (pos_regiones > 0) {
            TCriticalSectionZVKEntra entra(&fichero.seccion);
            const int64_t pos = fichero.PosActual64();
            DString error;
            if (fichero.Posicionate64(pos_regiones)) Lee_Regiones(error);
            fichero.Posicionate64(pos);
        }
    }
    return encontrado;
}

void TMapaVectorialFast::Texto_Objeto(int32_t nivel, int32_t objeto, int32_t fila, int32_t columna, DString& texto) {
    texto = "";
    if (nivel < 0 || nivel >= int32_t(niveles.size())) return;
    TBlockerCelda holder;
    TCeldaMPVF* c = CacheCeldasMPVF::Busca(*niveles[size_t(nivel)], fila, columna, holder);
    if (!c || objeto < 0 || objeto >= c->dib.NumObjetos()) return;
    const TDibVect& d = c->dib;
    // Names are kept up to the first "|" of their entry; the further fields follow on their own lines.
    auto campo = [](const char* s) {
        DString t;
        if (!s) return t;
        for (; *s && *s != '|'; ++s)
            t << *s;
        t.Trim();
        return t;
    };
    texto = campo(d.GetNombre(objeto));
    if (!texto.IsEmpty()) {
        for (const char* extra : {d.GetNombre2(objeto), d.GetNombre3(objeto), d.GetNombre4(objeto)}) {
            const DString t = campo(extra);
            if (!t.IsEmpty()) texto << "\r\n" << t;
        }
    }
    const TCapaPolilineas* capa = d.Objeto(objeto).capa;
    if ((texto.IsEmpty() || modo_diagnostico) && capa) {
        DString nombre;
        capa->Nom__Elemento(nombre);
        if (!texto.IsEmpty()) texto << "\r\n";
        texto << nombre;
    }
    if (modo_diagnostico && d.Objeto(objeto).Velocidad() != 0)
        texto << "  " << 5 * d.Objeto(objeto).Velocidad() << "Km/h";
}

bool TMapaVectorialFast::ListaPaises(std::vector<DString>& nombres, std::vector<DString>& nombres2,
                                     int32_t claves[2]) const {
    if (regiones.empty()) return false;
    bool segundos = false;
    for (const TRegionMapa& r : regiones) {
        nombres.push_back(r.nombre);
        nombres2.push_back(r.nombre_usuario);
        if (!r.nombre_usuario.IsEmpty()) segundos = true;
    }
    if (!segundos) nombres2.clear();
    claves[0] = id_mapa;
    claves[1] = tipo;
    return true;
}

int64_t TMapaVectorialFast::MemoriaUsadaMapa() {
    int64_t m = int64_t(sizeof(*this)) + int64_t(niveles.size() * sizeof(TLevelVectorialFast));
    if (redes) m += redes->MemoriaUsada();
    if (indice) m += indice->MemoriaUsada();
    return m;
}

bool TMapaVectorialFast::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor,
                                                   const TParamsRetValCampo& params) {
    valor.texto = "";
    valor.valor = 0.0;
    switch (int(campo)) {
    case CAMPO_MAPA_CODEPAGE:
        valor.SetInteger(codepage);
        break;
    case CAMPO_MAPA_IMAGEN_VECTORIAL:
        valor.SetInteger(tiene_imagen ? 1 : 0);
        break;
    case CAMPO_MAPA_VECTORIAL_A:
    case CAMPO_MAPA_VECTORIAL_B:
        valor.SetInteger(0);
        break;
    case CAMPO_MAPA_RED_UTILIZABLE:
        valor.SetInteger(TieneRedUtilizable() ? 1 : 0);
        break;
    case CAMPO_MAPA_VERSION:
        valor.SetInteger(version);
        break;
    default:
        valor.SetString("Internal Error");
        return false;
    }
    Prepara_String_Campo(campo, valor, params);
    return true;
}
