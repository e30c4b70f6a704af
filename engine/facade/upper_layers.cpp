// The registration of the upper folders' start-up and shutdown stages (upper_layers.h).
#include "facade/upper_layers.h"

#include "base/dstring.h"
#include "base/program_log.h"

namespace {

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

TEtapasCapasSuperiores& Etapas() {
    static TEtapasCapasSuperiores etapas{&IniciaDescargas, &LlenaProtocolos, &InternetAlInicio, &BorraDescargas};
    return etapas;
}

} // namespace

void SetEtapasCapasSuperiores(const TEtapasCapasSuperiores& etapas) {
    TEtapasCapasSuperiores& e = Etapas();
    if (etapas.inicia_descargas) e.inicia_descargas = etapas.inicia_descargas;
    if (etapas.llena_protocolos) e.llena_protocolos = etapas.llena_protocolos;
    if (etapas.internet_al_inicio) e.internet_al_inicio = etapas.internet_al_inicio;
    if (etapas.borra_descargas) e.borra_descargas = etapas.borra_descargas;
}

const TEtapasCapasSuperiores& EtapasCapasSuperiores() {
    return Etapas();
}
