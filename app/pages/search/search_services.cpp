// The engine's answers to the search pages and their shared pieces (see search_services.h).
#include "app/pages/search/search_services.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/application/sarvik_app.h"
#include "app/pages/planning/planning_services.h"
#include "app/uiengine/core/engine.h"
#include "base/buffered_file.h"
#include "facade/engine_interface.h"
#include "geodesy/units.h"
#include "model/dataset/geocode_results.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"

namespace {

// The parts of a recent-city entry, in order.
enum ParteReciente { kPais = 0, kCiudad, kIndice, kPostal, kDistrito, kRegion, kPartes };
// EntradaReciente writes this separator as its own literal, so the two have to change together or
// stored entries no longer split.
constexpr char kSeparadorReciente = '\\';
// The largest code point a keyboard command may type.
constexpr long kMaxCodigoSearchServices = 0x10FFFF;
// Arguments of the reverse geocoding the pages ask for: radius 0, flag 16 (the address at the point).
constexpr float kRadioDireccion = 0.0f;
constexpr int kFlagDireccion = 16;

int GeocodeACoordsMotor(TSarvikApp& app, TGeoCode& q, VectorP<TGeoCode>& r, int flags, int n, DString& next) {
    return app.engineInterface.Geocode_a_Coords(q, r, flags, n, next);
}
bool ReCalculaMotor(TSarvikApp& app, TGeoCode& g) {
    return app.engineInterface.ReCalcula_Coord_Geocode(g);
}
bool CoordsAGeocodeMotor(TSarvikApp& app, const TPuntoCoord& p, TGeoCode& out) {
    return app.engineInterface.Coords_a_Geocode(p, kRadioDireccion, out, kFlagDireccion, 0, 0.0, -1.0);
}
bool PaisMotor(TSarvikApp& app, const char* pais) {
    return app.engineInterface.SetDefaultCountry(pais);
}
// The engine gives UTF-16 while the pages expect UTF-8, so the text is rebuilt one character at a
// time. The code page is set before the text is assigned.
DString TecladoMotor(TSarvikApp& app) {
    const std::u16string t = app.engineInterface.GetCountryMapKeyboard();
    DString s;
    s.SetCodepage(TFicheroZVK::kCpUtf8);
    std::string u;
    for (size_t i = 0; i < t.size(); ++i) {
        uint32_t c = t[i];
        // A high and low surrogate pair becomes one code point: D83D DE00 gives 10000 + F400 + 200
        // = 1F600 (hex). An unpaired surrogate falls through and is dropped, because TextoDeCodigo
        // returns nothing for it.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
            ++i;
        }
        u += TextoDeCodigo(long(c));
    }
    s = u.c_str();
    return s;
}
int CapacidadesMotor(TSarvikApp& app) {
    return app.engineInterface.GetAdvGeocodingCaps();
}
bool PaisesMotor(TSarvikApp& app, std::vector<DString>& v, int& i) {
    return app.engineInterface.GetCountryList(v, i);
}
void NavegaMotorSearchServices(TSarvikApp& app, const TGeoCode& g) {
    app.engineInterface.Moving_Map_Goto_Geocode(g);
}
void CasaMotor(TSarvikApp& app, const TGeoCode& g) {
    app.engineInterface.SetHomePosition(g, true);
}
void RespondeMotor(TSarvikApp& app, int r, TGeoCode& g) {
    app.engineInterface.EndAskGeoCode(r, g);
}
void RasterMotor(TSarvikApp& app) {
    app.engineInterface.ClearRasterCache();
}
void GeocodesMotor(TSarvikApp& app) {
    app.engineInterface.ClearGeocodeCache();
}
// This and PoisNumeroMotor reach the same engine call; the type of the category argument, element
// pointer or 32-bit number, picks the overload.
bool PoisMotor(TSarvikApp& app, int f, TElementoGPS* c, int k, const TGeoCode& g, const char* m,
               std::vector<TElementoGPS*>& e, VectorP<TGeoCode>& r) {
    return app.engineInterface.GetProximityPOIS(f, c, k, g, m, e, r);
}
bool PoisNumeroMotor(TSarvikApp& app, int f, int32_t c, int k, const TGeoCode& g, const char* m,
                     std::vector<TElementoGPS*>& e, VectorP<TGeoCode>& r) {
    return app.engineInterface.GetProximityPOIS(f, c, k, g, m, e, r);
}
bool TipoMotor(TSarvikApp& app, TGeoCode& g, int tipo) {
    return app.engineInterface.GetGeocode(g, TGeoCodeKind(tipo));
}

// The copy of the last place selected on the map: the viewer keeps pointing at it after the page that
// chose it is gone. A newer selection takes its place only after the viewer has let the old one go.
std::unique_ptr<TGeoCode>& CopiaSeleccionada() {
    static std::unique_ptr<TGeoCode> copia;
    return copia;
}

// Without a viewer nothing is selected and the copy kept from an earlier selection stays as it is.
void SeleccionaMotorSearchServices(TSarvikApp& app, const TGeoCode& g) {
    if (TVisor_OrvandalDuvari* visor = app.engineInterface.Visor()) SeleccionaCopiaEnVisor(*visor, g);
}

const TGeoCode* SinLugar(TPDAUIEngineElementPage* chooser) {
    return LugarDePagina(chooser);
}

bool VistaGeneralMotor(TSarvikApp&) {
    return Config().Show_Route_Overview != 0;
}

// The entries are matched to the fields of TServiciosBusqueda by position. Several neighbours
// share a signature (the raster and geocode cache calls, navigate and set home), so swapping them
// would still compile and run the wrong action. A field added at the end of the struct without an
// entry here stays null.
const TServiciosBusqueda kServiciosMotorSearchServices{&GeocodeACoordsMotor,
                                                       &ReCalculaMotor,
                                                       &CoordsAGeocodeMotor,
                                                       &PaisMotor,
                                                       &TecladoMotor,
                                                       &CapacidadesMotor,
                                                       &PaisesMotor,
                                                       &NavegaMotorSearchServices,
                                                       &CasaMotor,
                                                       &RespondeMotor,
                                                       &RasterMotor,
                                                       &GeocodesMotor,
                                                       &PoisMotor,
                                                       &PoisNumeroMotor,
                                                       &TipoMotor,
                                                       &SeleccionaMotorSearchServices,
                                                       &SinLugar,
                                                       &VistaGeneralMotor};
// The table in use. SetServiciosBusqueda turns null into the default table, so ServiciosBusqueda
// can dereference this without a check.
const TServiciosBusqueda* serviciosSearchServices = &kServiciosMotorSearchServices;

// A decimal city index; -1 for anything that is not a whole number within 32 bits.
int32_t Indice(const std::string& t) {
    if (t.empty()) return -1;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    char* fin = nullptr;
    const long long v = std::strtoll(t.c_str(), &fin, 10);
    // The end pointer rejects trailing text such as "12a". The 32-bit limits are needed as well:
    // 3000000000 parses into a long long but would not fit the result.
    if (errno != 0 || !fin || *fin != '\0' || v < INT32_MIN || v > INT32_MAX) return -1;
    return int32_t(v);
}

} // namespace

// Only the pointer is kept, so a replacement table must outlive its use here.
void SetServiciosBusqueda(const TServiciosBusqueda* nuevos) {
    serviciosSearchServices = nuevos ? nuevos : &kServiciosMotorSearchServices;
}

const TServiciosBusqueda& ServiciosBusqueda() {
    return *serviciosSearchServices;
}

void SeleccionaCopiaEnVisor(TVisor_OrvandalDuvari& visor, const TGeoCode& g) {
    // The copy is made first, so the place passed in may even be the one kept from the last
    // selection. The viewer is then moved to the new copy, and only the assignment after that
    // destroys the old one; assigning earlier would leave the viewer pointing at freed memory.
    // Moving the unique_ptr does not change the address the viewer holds.
    auto nueva = std::make_unique<TGeoCode>(g);
    visor.SetObjetoSeleccionado(nueva.get(), -1, true);
    CopiaSeleccionada() = std::move(nueva);
}

// Splits the entry at each separator, so "France\Lyon\3\69001" gives four parts: country, city,
// index 3 and postcode. An empty entry leaves the geocode untouched.
bool GeocodeDeEntradaReciente(const DString& entry, TGeoCode& g) {
    const char* s = entry.c_str();
    if (!s || !*s) return false;
    std::vector<std::string> partes(1);
    for (; *s; ++s) {
        if (*s == kSeparadorReciente) {
            partes.emplace_back();
        } else {
            partes.back() += *s;
        }
    }
    const int cp = entry.GetCodepage();
    // A part the entry doesn't have comes back as an empty text, so short entries clear the later
    // text fields instead of leaving old values in them.
    auto texto = [&](int i) {
        DString d;
        d.SetCodepage(cp);
        if (i < int(partes.size())) d = partes[size_t(i)].c_str();
        return d;
    };
    // A city alone sets just the city; the country and the other fields keep what the caller had
    // in them.
    if (partes.size() == 1) {
        g.ciudad = texto(0);
        return true;
    }
    g.pais = texto(kPais);
    g.ciudad = texto(kCiudad);
    // With fewer than three parts the index is left alone, whereas a part that is present but
    // empty or malformed sets it to -1.
    if (partes.size() > kIndice) g.num_ciudad = Indice(partes[kIndice]);
    g.codigo_postal = texto(kPostal);
    g.distrito = texto(kDistrito);
    g.ruta_zonas = texto(kRegion);
    return true;
}

DString EntradaReciente(const TGeoCode& c) {
    DString e;
    e.SetCodepage(c.ciudad.GetCodepage());
    if (c.pais.IsEmpty()) {
        e = c.ciudad;
        return e;
    }
    // Empty fields still get their separators, which keeps every part at its position: without
    // district and region the entry is "France\Lyon\3\69001\\", which GeocodeDeEntradaReciente
    // splits back into six parts.
    e << c.pais << "\\" << c.ciudad << "\\" << int(c.num_ciudad) << "\\" << c.codigo_postal << "\\" << c.distrito
      << "\\" << c.ruta_zonas;
    return e;
}

DString TextoDistancia(double metres) {
    DString texto;
    if (metres == -1.0) return texto;
    double valor = metres;
    TEnumUnidades unidad{};
    // The text comes back through the third argument; the converted value and the unit are not
    // used further.
    Unidades().Convierte_a_Longitud_Oportuna(valor, unidad, texto, true, 0, true);
    return texto;
}

DString SegundaLinea(const TGeoCode& r, bool withMatchCount) {
    DString linea;
    // Adds the separator only between parts that have text: an unknown distance, the description
    // "Parking" and 3 matches give "Parking, (3)".
    auto anyade = [&](const DString& parte) {
        if (parte.IsEmpty()) return;
        if (!linea.IsEmpty()) linea << ", ";
        linea << parte;
    };
    if (r.distancia > -1.0) anyade(TextoDistancia(r.distancia));
    anyade(r.descripcion);
    if (withMatchCount && r.puntos > 1) {
        DString n;
        n << "(" << int(r.puntos) << ")";
        anyade(n);
    }
    return linea;
}

std::string TextoDeCodigo(long c) {
    std::string s;
    // Refusing 0 also keeps a NUL out of the result, which would cut the text short where callers
    // pass it on through c_str().
    if (c <= 0 || c > kMaxCodigoSearchServices || (c >= 0xD800 && c < 0xE000)) return s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        // Two bytes: E9 (hex) becomes C3 A9, the top bits in the lead byte and the low six in the
        // next.
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes: 20AC (hex) becomes E2 82 AC.
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        // Four bytes: 1F600 (hex) becomes F0 9F 98 80.
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

long CodigoDeTecla(const DString& command) {
    const char* d = command.c_str();
    if (!d || std::strncmp(d, "key", 3) != 0) return -1;
    d += 3;
    // strtol would accept leading spaces and a sign, so the first character must be a digit:
    // "key65" gives 65, while "key", "key-5" and "keyboard" give -1.
    if (*d < '0' || *d > '9') return -1;
    errno = 0;
    char* fin = nullptr;
    const long v = std::strtol(d, &fin, 10);
    // Rejects overflow and trailing text such as "key65x". Codes beyond Unicode are not refused
    // here; TextoDeCodigo turns those into an empty text.
    if (errno != 0 || !fin || *fin != '\0') return -1;
    return v;
}

bool TercerDisenyo(const TPDAUIEngine* engine) {
    // A null engine or a null skin name counts as not being one of these skins.
    const char* nombre = engine ? engine->skin.name.c_str() : nullptr;
    if (!nombre) return false;
    // The match is a case-sensitive substring search, so a longer skin name containing one of
    // these also counts, and "zunda" and "Zunda" need separate entries.
    for (const char* n : {"zirudazu", "zunda", "Zunda", "vazavodez", "lunetria", "kerso", "morlecca"})
        if (std::strstr(nombre, n)) return true;
    return false;
}
