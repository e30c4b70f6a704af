// The network position sources' readers: a live tracking answer of 1,000 vehicles (an F record, then an A
// record and a B position record per vehicle) read into GPS state records, and a friends answer of 500
// friends read into records by the friends' server source. Aims: under 20 ms each. No peer: no other
// library reads these formats. The hand-over of the records to the fleet is not part of the timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/xml.h"
#include "gps/gps_state.h"
#include "gps/protocols/friends_server_protocol.h"
#include "gps/protocols/tracking_protocol.h"
#include "online/friends_client.h"
#include "online/friends_client_port.h"

namespace {

constexpr int kVehiculos = 1000;
constexpr int kAmigos = 500;

const std::string& RespuestaSeguimiento() {
    static const std::string texto = [] {
        std::string s = "STATUS=OK\r\nF700000000\r\n";
        char pieza[96];
        for (int i = 0; i < kVehiculos; ++i) {
            std::snprintf(pieza, sizeof pieza, "A%d\r\nB0123456789%010dN%07dE%08d%05d\r\n", 1000 + i, 699685600 + i,
                          4370000 + i * 7, 740000 + i * 11, i % 900);
            s += pieza;
        }
        return s;
    }();
    return texto;
}

const std::string& RespuestaAmigos() {
    static const std::string texto = [] {
        std::string s = "<rx><Friends posCounter=\"3\">";
        char amigo[256];
        for (int i = 0; i < kAmigos; ++i) {
            std::snprintf(amigo, sizeof amigo,
                          "<Friend tel=\"+34600%06d\" pos=\"%.6f,%.6f,%d\" name=\"Friend %d\" mid=\"%d\" "
                          "time=\"2024-05-01T10:%02d:00Z\"/>",
                          i, 7.4 + i * 1e-4, 43.7 + i * 1e-4, i % 500, i, 100 + i, i % 60);
            s += amigo;
        }
        s += "</Friends></rx>";
        return s;
    }();
    return texto;
}

void BM_RespuestaSeguimiento1000Vehiculos(benchmark::State& state) {
    TProtocolo_QWL protocolo;
    int64_t registros = 0;
    for (auto _ : state) {
        VectorP<TDatosGPSActual> lista(kVehiculos + 5, 100, true);
        lista.Inserta(new TDatosGPSActual());
        DString error;
        const std::vector<std::string> piezas = TProtocolo_QWL::Separa(RespuestaSeguimiento(), "&\r\n");
        if (!protocolo.Lee_Respuesta(piezas, lista, error)) state.SkipWithError(error.c_str());
        registros = lista.Count();
    }
    if (registros != kVehiculos) state.SkipWithError("not one record per vehicle");
    state.counters["vehicles"] = double(registros);
}
BENCHMARK(BM_RespuestaSeguimiento1000Vehiculos)->Unit(benchmark::kMillisecond);

void BM_RespuestaAmigos500(benchmark::State& state) {
    TProtocolo_zPosServer fuente(CreaClienteAmigosZPos());
    int64_t registros = 0;
    for (auto _ : state) {
        TItemXML rx("rx");
        TParserXML lector;
        DString error;
        if (!lector.Lee_String(RespuestaAmigos().c_str(), rx, &error)) state.SkipWithError(error.c_str());
        fuente.Cliente()->ParseCommonAnswer(rx);
        VectorP<TDatosGPSActual> lista(kAmigos + 5, 100, true);
        fuente.Lee_Registros_Amigos(lista);
        registros = lista.Count();
    }
    if (registros != kAmigos) state.SkipWithError("not one record per friend");
    state.counters["friends"] = double(registros);
}
BENCHMARK(BM_RespuestaAmigos500)->Unit(benchmark::kMillisecond);

} // namespace
