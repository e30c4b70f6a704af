// A client of the external programming interface, as another program of the same user drives the running
// navigator: numbered messages through the running instance's socket, packets into queue pair k's "_tx"
// queue and replies out of its "_rx" queue (the packet channel is k + 3, which has the navigator open the
// pair again for each packet; channel 3 reads the pair it has open). The numbered messages share one
// connection to the instance. The queues are removed when the client ends. One thread.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/api_channels.h"
#include "platform/instance_socket.h"
#include "viewer/external_api.h"

namespace test_support {

class ClienteApi {
public:
    // A pair number no other test process uses at the same time.
    static uint32_t ParPropio() { return 1000 + uint32_t(::getpid()) % 100000; }

    ClienteApi(std::string instancia, uint32_t par)
        : instancia_(std::move(instancia)), par_(par), conexion_(instancia_) {
        int e = 0;
        tx_.Abre(TTransporteApi::NombreColaTx(par_), false, e);
        rx_.Abre(TTransporteApi::NombreColaRx(par_), true, e);
    }
    ~ClienteApi() {
        tx_.Cierra();
        rx_.Cierra();
        orvan_platform::ColaApi::Borra(TTransporteApi::NombreColaTx(par_));
        orvan_platform::ColaApi::Borra(TTransporteApi::NombreColaRx(par_));
    }
    ClienteApi(const ClienteApi&) = delete;
    ClienteApi& operator=(const ClienteApi&) = delete;

    bool Abierto() const { return tx_.Abierta() && rx_.Abierta(); }
    uint32_t Canal() const { return par_ + TTransporteApi::kCanalColaAbierta; }
    // A numbered message with its text; its replies come on this client's channel.
    bool Mensaje(uint32_t codigo, const std::string& texto) { return Mensaje(codigo, Canal(), texto); }
    bool Mensaje(uint32_t codigo, uint32_t parametro, const std::string& texto) {
        return conexion_.EnviaApi(codigo, parametro, texto);
    }
    // A packet: queued first, then announced by code 15 on this client's channel, or on channel 3 (the
    // pair the navigator has open: this client's once one packet came on its channel).
    bool Paquete(const std::string& bytes, bool par_abierto = false) {
        int e = 0;
        return tx_.Escribe(bytes, 1000, e) &&
               Mensaje(15, par_abierto ? TTransporteApi::kCanalColaAbierta : Canal(), std::string());
    }
    // The next reply, waiting at most espera_ms; empty when none came.
    std::string Respuesta(int espera_ms = 5000) {
        std::string r;
        int e = 0;
        if (!rx_.Lee(r, orvan_platform::ColaApi::kMaxBytesMensaje, espera_ms, e)) r.clear();
        return r;
    }

private:
    std::string instancia_;
    uint32_t par_;
    orvan_platform::ConexionInstancia conexion_;
    orvan_platform::ColaApi tx_, rx_;
};

} // namespace test_support
