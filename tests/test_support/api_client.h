// A client of the external programming interface, as another program of the same user drives the running
// navigator: numbered messages through the running instance's socket, packets into queue pair k's "_tx"
// queue and replies out of its "_rx" queue (the packet channel is k + 3). The queues are removed when
// the client ends. One thread.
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

    ClienteApi(std::string instancia, uint32_t par) : instancia_(std::move(instancia)), par_(par) {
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
    bool Mensaje(uint32_t codigo, const std::string& texto) {
        return orvan_platform::EnviaMensajeApi(instancia_, codigo, Canal(), texto);
    }
    // A packet: queued first, then announced by code 15.
    bool Paquete(const std::string& bytes) {
        int e = 0;
        return tx_.Escribe(bytes, 1000, e) && Mensaje(15, std::string());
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
    orvan_platform::ColaApi tx_, rx_;
};

} // namespace test_support
