// The engine interface's services of languages and texts, the 3D view, global fields and the training
// pages' field lists (see engine_interface.h).
#include "base/codepages.h"
#include "base/program_log.h"
#include "base/program_language.h"
#include "facade/engine_interface.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"

namespace {

// The training modes of a mobile (its training alarm's field) and the settings of their data fields.
struct TCamposEntrenamiento {
    int modo;
    // A pointer to member, so the table can name a setting without a TConfig object;
    // GetTrainingConfig applies it to config_.
    TstringConfig TConfig::*ajuste;
};
constexpr TCamposEntrenamiento kCamposEntrenamiento[] = {
    {527, &TConfig::Campos_Training_Deruroredid},
    {528, &TConfig::Campos_Training_ByDistance},
    {529, &TConfig::Campos_Training_ByTime},
    {530, &TConfig::Campos_Training_ByCalories},
    // A mobile without training answers 0; -1 stands for the same.
    {-1, &TConfig::Campos_Training_Free},
    {0, &TConfig::Campos_Training_Free},
};

} // namespace

int TOrvandalEngineInterface::GetIdioma_Count() const {
    return IdiomaGPS().Numero_Idiomas();
}

// An index for which the language object returns null gives an empty text, so callers can use the
// result without a null test.
const char* TOrvandalEngineInterface::GetIdioma_Name(int n) const {
    const char* nombre = IdiomaGPS().Nombre_Idioma(n);
    return nombre ? nombre : "";
}

// The setting is stored first and without any condition, so the choice is kept even when there is
// no viewer to switch at once.
void TOrvandalEngineInterface::CambiaIdioma(int n) {
    config_->num_idioma = n;
    if (visor_) visor_->Cambia_Idioma(n);
}

int TOrvandalEngineInterface::IsCodePage_RigtToLeft(int codepage) const {
    return TGestorCodepages::EsRightToLeft(codepage) ? 1 : 0;
}

const char* TOrvandalEngineInterface::NomCurtIdioma2() const {
    const char* nombre = IdiomaGPS().NomCurtIdioma2(-1);
    return nombre ? nombre : "";
}

void TOrvandalEngineInterface::Sustituye_Id_Idioma(DString& texto) const {
    IdiomaGPS().Sustituye_Id_Idioma(texto);
}

// The mode travels as the decimal text of a view command, for example 2 as "2", so the change
// takes the viewer's command path. Without a viewer the request is dropped.
void TOrvandalEngineInterface::Set3DMode(int modo) {
    if (!visor_) return;
    DString texto;
    texto << modo;
    TCommandOrvandaladv c(COMANDA_VISTA_3D, texto.c_str());
    visor_->ExecuteCommand(c);
}

bool TOrvandalEngineInterface::IsReal3DPosible() const {
    return visor_ && visor_->Permite_Modo_3D_Relieve();
}

void TOrvandalEngineInterface::RegistraGPS2(DString texto, bool marca) {
    RegistraComun(texto.c_str(), marca);
}

bool TOrvandalEngineInterface::SpeedRadarBar_Visible() {
    return visor_ && visor_->Barra_Velocidad_Visible();
}

// With no viewer the result is false and valor is left as the caller passed it.
bool TOrvandalEngineInterface::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool si, bool con_unidad) {
    return visor_ && visor_->Retorna_Val_Campo_Global2(campo, valor, TParamsRetValCampo(si, con_unidad, 0, 1, 0));
}

TElementoGPS* TOrvandalEngineInterface::ElementoGPS_Siguiente_Elem(TElementoGPS* elemento, int paso) {
    return elemento ? elemento->Siguiente_Elem(paso) : nullptr;
}

// Reports whether the element has a neighbour on either side. True needs both a successful query
// and at least one of the two flags.
bool TOrvandalEngineInterface::ElementoGPS_Siguientes_Info(TElementoGPS* elemento, DString& texto, bool& anterior,
                                                           bool& siguiente) {
    // Cleared before the test because a null element skips the query, and the caller must still
    // read two defined flags.
    anterior = siguiente = false;
    if (!elemento || !elemento->Siguientes_Info(texto, anterior, siguiente)) {
        // Cleared again since the query received both flags by reference and may have changed them
        // before it failed.
        anterior = siguiente = false;
        return false;
    }
    return anterior || siguiente;
}

// A null element gives false without touching error, so a caller can't count on a text for every
// failure.
bool TOrvandalEngineInterface::Modifica_Campo_Global3(TElementoGPS* elemento, TEnumCampo campo, const TValCampo& valor,
                                                      DString& error) {
    return elemento && elemento->Modifica_Campo_Global2(campo, valor, error);
}

// The result points into config_, which keeps ownership: callers must not delete it, and writing
// through it changes the setting itself. Null means no data set, no mode obtained from the fleet,
// or a mode the table lacks. Mode 529 gives Campos_Training_ByTime, while 531 would run through
// the table and give null.
TstringConfig* TOrvandalEngineInterface::GetTrainingConfig() const {
    int modo = 0;
    if (!datos_ || !datos_->Flota().ModoEntrenamiento(modo)) return nullptr;
    for (const TCamposEntrenamiento& c : kCamposEntrenamiento)
        if (c.modo == modo) return &(config_->*c.ajuste);
    return nullptr;
}
