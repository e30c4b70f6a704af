// The registration of the upper folders' start-up and shutdown stages (upper_layers.h).
#include "facade/upper_layers.h"

#include "base/dstring.h"
#include "base/program_log.h"

namespace {

// Holds the single table of start-up and shutdown stages, which begins with functions that only
// log that their stage is not registered. Registration overwrites the entries in place, so a
// caller can invoke a stage without testing it for null.
void NoRegistrada(const char* etapa) {
    DString s(etapa);
    s << ": not registered";
    RegistraComun(s.c_str(), true);
}

void IniciaDescargas() {
    NoRegistrada("download thread");
}
void LlenaProtocolos() {
    NoRegistrada("GPS protocols");
}
void InternetAlInicio(TDatos_Orvandal*) {
    NoRegistrada("online start-up requests");
}
void BorraDescargas() {
    NoRegistrada("download thread end");
}

// A static local is built on first use, so registering while the library loads works whatever the
// order of static initialization.
TEtapasCapasSuperiores& Etapas() {
    static TEtapasCapasSuperiores etapas{&IniciaDescargas, &LlenaProtocolos, &InternetAlInicio, &BorraDescargas};
    return etapas;
}

} // namespace

void SetEtapasCapasSuperiores(const TEtapasCapasSuperiores& etapas) {
    TEtapasCapasSuperiores& e = Etapas();
    // Null is replaced entry by entry, so registering only one stage resets the other three to
    // their logging defaults.
    e.inicia_descargas = etapas.inicia_descargas ? etapas.inicia_descargas : &IniciaDescargas;
    e.llena_protocolos = etapas.llena_protocolos ? etapas.llena_protocolos : &LlenaProtocolos;
    e.internet_al_inicio = etapas.internet_al_inicio ? etapas.internet_al_inicio : &InternetAlInicio;
    e.borra_descargas = etapas.borra_descargas ? etapas.borra_descargas : &BorraDescargas;
}

const TEtapasCapasSuperiores& EtapasCapasSuperiores() {
    return Etapas();
}
