// The registry of fields created at run time: identifiers from 10000 in order of registration, found
// again by their key, so that one key always gives the same identifier within a run. Files and settings
// store such a field with its key, name, magnitude and object type, and registering by key recreates it.
//
// Readers (names, magnitudes on the GPS and drawing threads) and writers (registration while loading on
// the user-interface thread) meet under one shared lock. Records are never removed before
// Borra_Campos_Registrados, and a record's key never changes, so a key handed out stays good.
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/program_language.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_catalogue_internal.h"
#include "model/interfaces/element_types.h"
#include "model/fields/field_lists.h"

namespace {

struct TCampoRegistrado {
    int32_t id;
    DString clave;
    DString nombre;       // language references already replaced
    DString nombre_crudo; // kept when the name is a language reference, to translate it again
    TEnumTipoMagnitudes magnitud;
    int tipo_objeto;
    int comanda;
    int mostrar;
};

// The object type that a key's prefix imposes ("TrkPnt:speed"), or the given one.
int TipoPorPrefijo(const std::string& clave, int tipo) {
    const size_t dos_puntos = clave.find(':');
    if (dos_puntos == std::string::npos || dos_puntos == 0) return tipo;
    const std::string prefijo = clave.substr(0, dos_puntos);
    constexpr int kTipoPuntoTrack = 33;
    if (prefijo == "TrkPnt") return kTipoPuntoTrack;
    if (prefijo == "Wpt") return OBJ_BALIZA;
    if (prefijo == "Trk") return OBJ_TRACK;
    return tipo;
}

class TRegistroCampos {
public:
    std::shared_mutex cerrojo;
    std::vector<std::unique_ptr<TCampoRegistrado>> registros;
    std::unordered_map<std::string, int32_t> por_clave;

    // The record of a registered identifier, null otherwise; under the lock.
    TCampoRegistrado* Busca(int32_t campo) const {
        if (campo < kPrimerCampoRegistrado) return nullptr;
        const size_t i = size_t(campo - kPrimerCampoRegistrado);
        return i < registros.size() ? registros[i].get() : nullptr;
    }
};

TRegistroCampos& Registro() {
    static TRegistroCampos registro;
    return registro;
}

TNombreComanda nombre_comanda = nullptr;

} // namespace

bool campos_internos::Registro_Magnitud(int32_t campo, TEnumTipoMagnitudes& magnitud) {
    TRegistroCampos& r = Registro();
    std::shared_lock g(r.cerrojo);
    const TCampoRegistrado* c = r.Busca(campo);
    if (!c) return false;
    magnitud = c->magnitud;
    return true;
}

bool campos_internos::Registro_Nombre(int32_t campo, DString& nombre) {
    TRegistroCampos& r = Registro();
    int comanda = -1;
    {
        std::shared_lock g(r.cerrojo);
        const TCampoRegistrado* c = r.Busca(campo);
        if (!c) return false;
        nombre = c->nombre;
        if (!nombre.IsEmpty() || c->magnitud != MAG_COMANDO || c->comanda <= 0) return true;
        comanda = c->comanda;
    }
    if (nombre_comanda) nombre_comanda(comanda, nombre);
    return true;
}

TEnumCampo RegistraCampo(const char* clave, const char* nombre, TEnumTipoMagnitudes magnitud, int tipo_objeto,
                         int comanda, int mostrar) {
    const std::string k = clave ? clave : "";
    TRegistroCampos& r = Registro();
    {
        std::shared_lock g(r.cerrojo);
        auto it = r.por_clave.find(k);
        if (it != r.por_clave.end() && r.Busca(it->second)->magnitud == magnitud) return TEnumCampo(it->second);
    }
    // Translate outside the lock: the language lookups take locks of their own.
    auto nuevo = std::make_unique<TCampoRegistrado>();
    nuevo->clave = k.c_str();
    nuevo->nombre = nombre ? nombre : "";
    if (nuevo->nombre[0] == '{') {
        nuevo->nombre_crudo = nuevo->nombre;
        IdiomaGPS().Sustituye_Id_Idioma(nuevo->nombre);
    }
    nuevo->magnitud = magnitud;
    nuevo->tipo_objeto = TipoPorPrefijo(k, tipo_objeto);
    nuevo->comanda = comanda;
    nuevo->mostrar = mostrar;

    std::unique_lock g(r.cerrojo);
    auto it = r.por_clave.find(k);
    if (it != r.por_clave.end()) {
        r.Busca(it->second)->magnitud = magnitud;
        return TEnumCampo(it->second);
    }
    nuevo->id = kPrimerCampoRegistrado + int32_t(r.registros.size());
    const int32_t id = nuevo->id;
    r.registros.push_back(std::move(nuevo));
    r.por_clave.emplace(k, id);
    return TEnumCampo(id);
}

int GetCommandCampoReg(TEnumCampo campo) {
    TRegistroCampos& r = Registro();
    std::shared_lock g(r.cerrojo);
    const TCampoRegistrado* c = r.Busca(campo);
    return c ? c->comanda : -1;
}

int GetShowCampoReg(TEnumCampo campo) {
    TRegistroCampos& r = Registro();
    std::shared_lock g(r.cerrojo);
    const TCampoRegistrado* c = r.Busca(campo);
    return c ? c->mostrar : 1;
}

TEnumCampo Campo_Por_Nombre(const char* texto) {
    if (!texto) return CAMPO_NINGUNO;
    if (*texto >= '0' && *texto <= '9') return TEnumCampo(CDString(texto).atoi());
    TRegistroCampos& r = Registro();
    std::shared_lock g(r.cerrojo);
    auto it = r.por_clave.find(texto);
    return it == r.por_clave.end() ? CAMPO_NINGUNO : TEnumCampo(it->second);
}

const char* Nombre_Campo_Registrado(TEnumCampo campo) {
    TRegistroCampos& r = Registro();
    std::shared_lock g(r.cerrojo);
    const TCampoRegistrado* c = r.Busca(campo);
    return c ? c->clave.c_str() : nullptr;
}

bool Tipo_Campo_Registrado(TEnumCampo campo, int& tipo_objeto) {
    TRegistroCampos& r = Registro();
    std::shared_lock g(r.cerrojo);
    const TCampoRegistrado* c = r.Busca(campo);
    if (!c) return false;
    tipo_objeto = c->tipo_objeto;
    return true;
}

void Texto_Campo_Registrado(TEnumCampo campo, DString& texto) {
    campos_internos::Registro_Nombre(campo, texto);
}

void Hint_Campo_Registrado(TEnumCampo campo, DString& texto) {
    Nombre_Campo(campo, texto, 0);
    if (const char* clave = Nombre_Campo_Registrado(campo)) texto << "  [" << clave << "]";
}

void Campos_Registrados_Por_Tipo(TCampos& campos, int tipo_objeto) {
    std::vector<int32_t> ids;
    {
        TRegistroCampos& r = Registro();
        std::shared_lock g(r.cerrojo);
        for (const auto& c : r.registros)
            if (c->tipo_objeto == tipo_objeto) ids.push_back(c->id);
    }
    for (int32_t id : ids)
        campos.Anyade(TEnumCampo(id), nullptr, -1);
}

void Retraduce_Campos_Registrados() {
    TRegistroCampos& r = Registro();
    std::unique_lock g(r.cerrojo);
    for (auto& c : r.registros)
        if (!c->nombre_crudo.IsEmpty()) {
            DString nombre = c->nombre_crudo;
            IdiomaGPS().Sustituye_Id_Idioma(nombre);
            c->nombre = nombre;
        }
}

void Borra_Campos_Registrados() {
    TRegistroCampos& r = Registro();
    std::unique_lock g(r.cerrojo);
    r.registros.clear();
    r.por_clave.clear();
}

void SetNombreComandaCampos(TNombreComanda funcion) {
    nombre_comanda = funcion;
}

void Linea_IGC_Campo(TEnumCampo campo, DString& linea) {
    const char* clave = Nombre_Campo_Registrado(campo);
    DString nombre;
    Nombre_Campo(campo, nombre, 0);
    linea = "LXOV FIELD:";
    linea << (clave ? clave : "") << "," << nombre << "," << int(Magnitud_Campo(campo));
}

TEnumCampo Lee_Linea_IGC_Campo(const char* linea) {
    constexpr size_t kLargoPrefijo = 11; // "LXOV FIELD:"
    if (!linea) return CAMPO_NINGUNO;
    const std::string texto(linea);
    if (texto.size() < kLargoPrefijo) return CAMPO_NINGUNO;
    std::vector<std::string> partes;
    size_t desde = kLargoPrefijo;
    for (;;) {
        const size_t coma = texto.find(',', desde);
        partes.push_back(texto.substr(desde, coma == std::string::npos ? std::string::npos : coma - desde));
        if (coma == std::string::npos) break;
        desde = coma + 1;
    }
    if (partes.size() < 3) return CAMPO_NINGUNO;
    const TEnumTipoMagnitudes magnitud = TEnumTipoMagnitudes(CDString(partes[2].c_str()).atoi());
    return RegistraCampo(partes[0].c_str(), partes[1].c_str(), magnitud, -1, -1, 1);
}
