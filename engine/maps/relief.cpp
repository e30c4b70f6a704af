// The relief layer (see relief.h): reading an elevation file into its model and answering the relief
// set's altitude questions.
#include "maps/relief.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/program_language.h"
#include "maps/map_plugins.h"
#include "model/elements/element_block.h"

namespace {

// Language text K24 of section "Mapas": a file of a kind that cannot be opened.
constexpr int kTextoTipoDesconocido = 24;
// Extensions of the elevation files a relief reads by itself.
constexpr const char* kExtensionesRelieve[] = {"HDR", "AUX", "PRJ", "GZ", "DAT", "FIL", "TIF", "USGS", "QDEM"};
// Relief files of the 3D viewer, refused without a message.
constexpr const char* kExtensionRechazada = "3DR";
// The altitude that counts as none.
constexpr float kSinAltura = -9999.0f;

bool ExtensionAceptada(const TStringNomFitx& fichero) {
    for (const char* e : kExtensionesRelieve)
        if (fichero.es_extension(e)) return true;
    const TListaMapasPlugIn& plugins = TListaMapasPlugIn::Inst();
    return plugins.AceptaFicheroDEM(fichero) || plugins.AceptaFicheroDEMImagen(fichero);
}

} // namespace

TRelieve::TRelieve(TElementoGPS* padre) : TMapa(padre, OBJ_RELIEVE) {}

TRelieve::~TRelieve() {
    TThreadBlockElem bloqueo(this, true, "TRelieve::~TRelieve");
    dem_.reset();
}

bool TRelieve::Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) {
    return LeeEx(fichero, error, monitor, false, nullptr);
}

bool TRelieve::LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_cabecera,
                     const char* opciones) {
    if (fichero.es_extension(kExtensionRechazada)) return false;
    if (!ExtensionAceptada(fichero)) {
        error = IdiomaGPS().mapas[kTextoTipoDesconocido];
        error << " " << fichero.nom_total();
        return false;
    }
    dem_ = std::make_unique<Tdem>(this, this);
    if (!dem_->LeeEx(fichero, error, monitor, solo_cabecera, opciones)) return false;
    SetNombre(fichero);
    return true;
}

void TRelieve::PonModelo(std::unique_ptr<Tdem> modelo) {
    dem_ = std::move(modelo);
    if (dem_) {
        dem_->SetPadre(this);
        dem_->relieve = this;
        SetNombre(dem_->Nombre());
    }
}

void TRelieve::Vacia() {
    dem_.reset();
    SetNombre(TStringNomFitx(""));
    TeGuarde();
}

TStringNomFitx TRelieve::Get_Nom_Guardar_Como() const {
    TStringNomFitx nombre = Nombre();
    if (dem_ && !nombre.es_extension("HDR") && !nombre.es_extension("QDEM")) nombre.Cambia_Ext("HDR");
    return nombre;
}

void TRelieve::Nom__Elemento(DString& texto) const {
    texto = Nombre().nom_fitx_ext();
    const char* t = texto.c_str();
    const char* barra = std::strrchr(t, '|');
    if (barra != nullptr && barra != t) texto = DString(barra + 1);
}

bool TRelieve::Incre_Extremos(TRectCoord& rect) {
    return dem_ && dem_->Incre_Extremos(rect);
}

void TRelieve::Cambia_Datums_Todo(int desde, int hasta) {
    if (dem_) dem_->Cambia_Datums_Todo(desde, hasta);
}

bool TRelieve::Carga_Datos(DString& /*error*/, bool /*abrir*/, TMonitorProc* monitor, const char* /*opciones*/) {
    if (dem_) dem_->Crea_Relieve(true, monitor);
    return true;
}

float TRelieve::AlturaEn(const TPuntoCoord& lugar, float defecto, int modo, int* niveles) {
    return dem_ ? dem_->Altitud(lugar, modo, defecto, niveles) : defecto;
}

bool TRelieve::TieneDatosEn(const TPuntoCoord& lugar, int modo, bool bandera) {
    if (dem_) return dem_->Tiene_Datos(lugar, modo != 0, bandera);
    TRectCoord r;
    return Incre_Extremos(r) && r.Contiene(lugar);
}

bool TRelieve::RangoAlturas(float& minimo, float& maximo, const TRectCoord& zona) {
    return dem_ && dem_->MinMax_Zona(minimo, maximo, zona);
}

void TRelieve::RefrescaRelieve() {
    if (dem_) dem_->Refresca_Relieve();
}

bool TRelieve::GetAltitude(TPuntoCoord& punto, int& nivel) {
    if (!dem_) return false;
    int niveles = 0;
    const float h = dem_->Altitud(punto, Tdem::kModoBilineal, kSinAltura, &niveles);
    if (!(h > kSinAltura)) return false;
    punto.altitude = h;
    nivel = std::max(nivel, niveles);
    return true;
}
