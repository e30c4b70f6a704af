// The program's language definition TIdiomaDefGPS: its sections, the start-up load with the configured
// language and mask, the two-letter language codes, and the translated message formats handed to the
// modules that keep them. Called by the engine's start-up and by the language choice of the settings.
#include "base/program_language.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "base/base_settings.h"
#include "base/buffered_file.h"
#include "base/file_utils.h"
#include "base/program_log.h"
#include "base/xml.h"

namespace {

constexpr const char* kFicheroIdioma = "idioma.def";
constexpr int kIdiomaChino = 11;

// Two-letter codes by language number; any other number is English.
constexpr const char* kCodigos[] = {"en", "es", "fr", "it", "de", "ja", "pt", "pl", "ca",
                                    "ar", "eu", "zh", "tk", "fi", "he", "gl", "hu", "nl"};
constexpr int kNumCodigos = static_cast<int>(sizeof(kCodigos) / sizeof(kCodigos[0]));

// The texts handed to other modules: (section, number) of each message format.
struct TTextoMensaje {
    char seccion;
    int numero;
};
constexpr TTextoMensaje kFicheroNoEncontrado{'E', 50};
constexpr TTextoMensaje kErrorEscribiendo{'E', 51};
constexpr TTextoMensaje kKbTransferidos{'E', 330};
constexpr TTextoMensaje kDeTransferidos{'E', 331};
constexpr TTextoMensaje kPalabraDe{'J', 39};
constexpr TTextoMensaje kPalabraA{'J', 40};
constexpr TTextoMensaje kXmlCancelado{'E', 81};
constexpr TTextoMensaje kXmlFinFichero{'H', 372};
constexpr TTextoMensaje kXmlFormato{'H', 373};
constexpr int kTextoProducto = 1;
constexpr int kTexto20 = 20;

// Copies of the texts handed to modules that keep the pointer (the file utilities, the XML reader). They
// must outlive every language definition and every later language change, so they are never freed:
// one small set per load.
const char* Copia_Permanente(const char* text) {
    static std::mutex cerrojo;
    static auto* copias = new std::vector<std::unique_ptr<DString>>();
    std::lock_guard<std::mutex> guard(cerrojo);
    copias->push_back(std::make_unique<DString>(text));
    return copias->back()->c_str();
}

constinit std::atomic<TReceptorTextosTransferencia> g_receptor_transferencia{nullptr};

int IdiomaConfigurado() {
    return AjustesBase().num_idioma();
}

} // namespace

TIdiomaDefGPS::TIdiomaDefGPS() : TIdiomaDef(kFicheroIdioma) {}

TIdiomaDefGPS::~TIdiomaDefGPS() {
    Fin();
}

std::vector<TIdiomaSeccion*> TIdiomaDefGPS::Todas() {
    return {&idiomas,   &windows,     &printer,   &macros,   &gps,
            &orvan,     &opciones,    &menu,      &vuelos,   &rutas,
            &mapas,     &balizas,     &comm,      &relieves, &race,
            &olc,       &trackserver, &movingmap, &graficas, &duvari_orvan_comm,
            &capas,     &tres_d,      &fotos,     &video,    &project1,
            &radirevare};
}

void TIdiomaDefGPS::Registra_Secciones() {
    Fin();
    for (TIdiomaSeccion* s : Todas())
        secciones_Anyade(*s);
}

void TIdiomaDefGPS::Reinicia() {
    Fin();
    for (TIdiomaSeccion* s : Todas())
        s->lineas.Vacia();
    const TIdiomaWindows incorporados;
    for (int i = 0; i < incorporados.Numero(); ++i)
        new TIdiomaLinea(incorporados.Texto(i), windows); // the section owns its lines
    gps.texto20 = nullptr;
}

bool TIdiomaDefGPS::Init2(int language, DString& error, int /*variant_a*/, int /*variant_b*/) {
    TIdiomaDef::Init2(language, error, kVarianteA, kVarianteB);
    Registra_Secciones();
    const DString mask = AjustesBase().ActivatedLanguages();
    if (!Lee(error, true)) return false;
    windows.SetCodepage(GetProgramDefaultCodepage());
    idiomas.Activa_Idiomas(mask.c_str());
    Instala_Textos();
    return true;
}

bool TIdiomaDefGPS::Lee(DString& error, bool /*first*/) {
    idiomas.codepage_forzada = AjustesBase().codepage_textos();
    const bool ok = TIdiomaDef::Lee(error, true);
    gps.Modifica_Linea(kTextoProducto, kNombreProducto);
    if (ok) gps.texto20 = gps.Texto(kTexto20);
    return ok;
}

void TIdiomaDefGPS::Cambia_Idioma_Configurado(int language) {
    const DString mask = AjustesBase().ActivatedLanguages();
    Cambia_Idioma(language, mask.c_str());
    if (Loaded()) Instala_Textos();
}

const char* TIdiomaDefGPS::NomCurtIdioma2(int language) {
    if (language < 0) language = IdiomaConfigurado();
    return language > 0 && language < kNumCodigos ? kCodigos[language] : kCodigos[0];
}

void TIdiomaDefGPS::Revisa_Macros(TMacrosIdiomaDef& /*macros*/) {
    // The program defines no text macros of its own.
}

void TIdiomaDefGPS::Error_Idioma(const char* text) {
    Warning_Orvandal(kWarningTextoIdioma, text, 1);
}

const char* TIdiomaDefGPS::ExtraFontsName(int language) {
    if (language < 0) language = IdiomaConfigurado();
    return language == kIdiomaChino ? "simhei" : "";
}

void TIdiomaDefGPS::Instala_Textos() {
    // A missing text keeps the receiver's built-in format.
    auto texto = [this](TTextoMensaje t) -> const char* {
        TIdiomaSeccion* s = Seccion(t.seccion);
        const char* p = s ? s->Texto(t.numero) : nullptr;
        return p && *p ? Copia_Permanente(p) : nullptr;
    };
    const char* no_encontrado = texto(kFicheroNoEncontrado);
    const char* escribiendo = texto(kErrorEscribiendo);
    if (no_encontrado && escribiendo) TFicheroZVK::SetErrMsgs(no_encontrado, escribiendo);
    const char* kb = texto(kKbTransferidos);
    const char* de_total = texto(kDeTransferidos);
    const TReceptorTextosTransferencia receptor = g_receptor_transferencia.load(std::memory_order_acquire);
    if (kb && de_total && receptor) receptor(kb, de_total);
    const char* de = texto(kPalabraDe);
    const char* a = texto(kPalabraA);
    if (de && a) TFitxUtils::Pon_Textos(de, a);
    Pon_Textos_Error_XML(texto(kXmlCancelado), texto(kXmlFinFichero), texto(kXmlFormato));
}

void SetReceptorTextosTransferencia(TReceptorTextosTransferencia receptor) {
    g_receptor_transferencia.store(receptor, std::memory_order_release);
}

TReceptorTextosTransferencia ReceptorTextosTransferencia() {
    return g_receptor_transferencia.load(std::memory_order_acquire);
}

TIdiomaDefGPS& IdiomaGPS() {
    static TIdiomaDefGPS idioma;
    return idioma;
}

const char* Texto_Idioma_Seccion(const char* seccion, int numero) {
    const TIdiomaSeccion* s = IdiomaGPS().Seccion(seccion);
    return s ? s->Texto(numero) : nullptr;
}
