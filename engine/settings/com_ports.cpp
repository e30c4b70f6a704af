// Serial-port records: reading, writing and describing them, and the list the settings table keeps.
#include "settings/com_ports.h"

#include <atomic>
#include <iterator>
#include <memory>
#include <mutex>
#include <cstring>
#include <string>

#include "base/program_language.h"
#include "settings/serial_port_table.h"
#include "settings/settings_file.h"

namespace {

constexpr const char* kSeccion = "Com";
constexpr const char* kPrefijoClave = "config";

// The protocols of every build, in the order of the GPS input's list, until it registers the list.
constexpr const char* kProtocolosBase[] = {"NMEA", "Garmin", "Magellan", "MLR", "Kenwood", "SiRF", "APRS"};

// Atomic, so the list can be registered while another thread asks for a name. Null means that none
// is registered and the base table answers.
std::atomic<TNombreProtocolo> g_nombres{nullptr};

// Texts of the description: the format ("%s" is the protocol) and the built-in receiver's name.
constexpr const char* kSeccionTextos = "Comunicaciones";
constexpr int kTextoFormato = 120;
constexpr int kTextoInterno = 121;

// A missing text and an empty one are treated alike: both give the default, so a description keeps
// its wording without a translation.
const char* TextoIdioma(int numero, const char* defecto) {
    const char* t = Texto_Idioma_Seccion(kSeccionTextos, numero);
    return t && *t ? t : defecto;
}

std::string Clave(int n) {
    return kPrefijoClave + std::to_string(n);
}

} // namespace

// Passing null goes back to the base table.
void SetNombresProtocolos(TNombreProtocolo nombres) {
    g_nombres.store(nombres);
}

TNombreProtocolo NombresProtocolos() {
    return g_nombres.load();
}

const char* NombreProtocolo(int indice) {
    // Loaded once into a local, so the function tested for null is the one called even if another
    // is registered in between. A registered list replaces the base table completely: an index it
    // does not know gives "" and is not looked up below.
    if (TNombreProtocolo f = g_nombres.load()) {
        const char* n = f(indice);
        return n ? n : "";
    }
    if (indice < 0 || indice >= static_cast<int>(std::size(kProtocolosBase))) return "";
    return kProtocolosBase[indice];
}

// ---- TConfigPuerto ------------------------------------------------------------------------------

TConfigPuerto::TConfigPuerto(TConfiguracion* p) : propietario(p) {}

bool TConfigPuerto::Read(int n) {
    if (!propietario) return false;
    const std::string clave = Clave(n);
    // The default is "", so a key that does not exist ends at the same test as an empty one.
    TstringConfig ajuste(true, kSeccion, clave.c_str(), propietario, "");
    const DString texto = ajuste.d_str();
    if (texto.IsEmpty()) return false;
    // Empty pieces keep their places: a record without a protocol name must not shift the flag.
    VectorS<DString> piezas;
    texto.Separa_En_Palabras(",", piezas, -1, true);
    const int numero = piezas.Count();
    // Checked before the first field is assigned, which is what leaves the record unchanged on
    // failure.
    if (numero < kPiezasMinimas) return false;
    // Positions are counted from 0 here, while the vector starts at Base(), so the offset is added
    // in one place.
    auto pieza = [&](int i) -> const DString& { return *piezas[i + piezas.Base()]; };
    puerto = pieza(1).atoi();
    indice_protocolo = pieza(2).atoi();
    velocidad = pieza(3).atoi();
    puerto_actual = puerto;
    puerto_aux_entrada = pieza(4).atoi();
    puerto_aux_salida = pieza(5).atoi();
    datum = pieza(6).atoi();
    valor = pieza(7).atof();
    // For "1,3,0,4800,-2,-2,0,0.0,Garmin,1" the ten pieces give port 3, speed 4800, the name
    // Garmin and a true flag. The name then decides the protocol, so the index is set to 0. With
    // nine pieces this step is skipped and the index from piece 2 stays.
    if (numero >= kPiezasConNombre) {
        nombre_protocolo = pieza(8);
        flag = pieza(9).atoi() != 0;
        indice_protocolo = 0;
    }
    // A text without the eleventh piece leaves the present value as it is.
    if (numero >= kPiezasConVelocidadAux) velocidad_aux_entrada = pieza(10).atoi();
    return true;
}

// A fresh record gives "1,0,0,-1,-2,-2,0,0.0,NMEA,1". These are ten pieces in the order Read
// expects, so a change here needs the same change there.
DString TConfigPuerto::Texto() const {
    DString t;
    t.SetPrecision_Floats(1);
    t << "1," << puerto << "," << indice_protocolo << "," << velocidad << "," << puerto_aux_entrada << ","
      << puerto_aux_salida << "," << datum << "," << valor << "," << nombre_protocolo.c_str() << "," << (flag ? 1 : 0);
    return t;
}

void TConfigPuerto::Write(int n) {
    if (!propietario) return;
    const std::string clave = Clave(n);
    TstringConfig ajuste(true, kSeccion, clave.c_str(), propietario, "");
    // Assigning to the temporary setting is what stores the text under the record's key.
    ajuste = Texto().c_str();
}

DString TConfigPuerto::Description(DString& texto) const {
    // A stored name wins over the index, which serves records without one.
    const char* nombre = !nombre_protocolo.IsEmpty() ? nombre_protocolo.c_str() : NombreProtocolo(indice_protocolo);
    // The translated format is filled by hand: a text from the language file never drives printf.
    std::string formato = TextoIdioma(kTextoFormato, "%s on");
    const size_t lugar = formato.find("%s");
    // The first "%s" is replaced and a format without it is used as it stands. With the default
    // format, Garmin on the USB port gives "Garmin on USB".
    if (lugar != std::string::npos) formato.replace(lugar, 2, nombre);
    DString t(formato.c_str());
    t << " ";
    if (puerto == kPuertoUSB)
        t << "USB";
    else if (puerto == kPuertoInterno)
        t << TextoIdioma(kTextoInterno, "Internal GPS");
    else if (puerto == kPuertoInternet)
        t << "Internet";
    else
        t << TTablaPuertosSerie::Texto_Puerto(puerto).c_str();
    texto = t;
    return t;
}

// ---- TConfigPuertos -----------------------------------------------------------------------------

TConfigPuertos::TConfigPuertos(TConfiguracion& p)
    : ConfigReadOnly(true, kSeccion, "ConfigReadOnly", &p, false), propietario(&p),
      total_puertos(true, kSeccion, "total_puertos", &p, 1) {}

// The records go before the two settings, as they came after them.
TConfigPuertos::~TConfigPuertos() {
    registros_.Vacia();
}

void TConfigPuertos::Load() {
    std::lock_guard<std::recursive_mutex> g(propietario->Cerrojo());
    // The stored count is corrected to at most 12 before use, so a larger number in the file
    // cannot lengthen the loop.
    if (total_puertos > kMaxPuertos) total_puertos = kMaxPuertos;
    registros_.Vacia();
    const int total = total_puertos;
    for (int n = 0; n < total; ++n) {
        auto registro = std::make_unique<TConfigPuerto>(propietario);
        // The list takes ownership when the reading succeeds; otherwise the unique_ptr deletes the
        // record and position n remains empty. Records after a gap thus keep their numbers.
        if (registro->Read(n)) registros_.Inserta(registro.release(), n);
    }
    // Position 0 is filled with a default record, so the list is not empty after loading.
    if (!Existe(0)) registros_.Inserta(new TConfigPuerto(propietario), 0);
}

bool TConfigPuertos::Existe(int n) {
    // Get, Set, Load and Save call this while already holding the lock, which works because the
    // mutex is recursive.
    std::lock_guard<std::recursive_mutex> g(propietario->Cerrojo());
    return n >= 0 && registros_.Existe(n + registros_.Base());
}

int TConfigPuertos::Posiciones() {
    std::lock_guard<std::recursive_mutex> g(propietario->Cerrojo());
    return registros_.Count();
}

// Does not return null: a negative position is taken as 0 and an empty one gets a default record.
// That record exists in memory until Save writes it.
TConfigPuerto* TConfigPuertos::Get(int n) {
    std::lock_guard<std::recursive_mutex> g(propietario->Cerrojo());
    if (n < 0) n = 0;
    if (!Existe(n)) registros_.Inserta(new TConfigPuerto(propietario), n);
    return registros_[n + registros_.Base()];
}

// The list becomes the owner of the record and saves at once. With a null record or a negative
// position nothing happens and the caller still owns what it passed.
void TConfigPuertos::Set(TConfigPuerto* registro, int n) {
    if (!registro || n < 0) return;
    {
        std::lock_guard<std::recursive_mutex> g(propietario->Cerrojo());
        if (Existe(n)) {
            // Setting the record that is already at this position must not delete it; it stays in
            // place and is just saved.
            if (registros_[n + registros_.Base()] != registro) registros_.DeleteAt(n + registros_.Base());
        }
        if (!Existe(n)) registros_.Inserta(registro, n);
    }
    Save();
}

void TConfigPuertos::Save() {
    std::lock_guard<std::recursive_mutex> g(propietario->Cerrojo());
    // Count takes in the gaps: records at 0 and 2 store a total of 3, without which Load would
    // stop before the last one.
    total_puertos = registros_.Count();
    if (total_puertos > kMaxPuertos) total_puertos = kMaxPuertos;
    const int total = total_puertos;
    for (int n = 0; n < total; ++n) {
        if (Existe(n)) {
            TConfigPuerto* r = registros_[n + registros_.Base()];
            // A record copied from another table still points to that table, and Write stores
            // through this pointer.
            r->propietario = propietario;
            r->Write(n);
        } else {
            const std::string clave = Clave(n);
            TstringConfig ajuste(true, kSeccion, clave.c_str(), propietario, "");
            // An emptied position has its old text overwritten, or the next Load would bring the
            // deleted record back.
            ajuste = "";
        }
    }
}
