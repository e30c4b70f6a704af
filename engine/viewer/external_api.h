// The external programming interface's transport: the packets another program of the same user sends
// the running navigator and the navigator's replies. The device viewer's Ejec_Orvandal_API
// (device_viewer_api.cpp) reads packets and sends replies through it, on the user-interface thread.
//
// Channel number n (the parameter word of a packet message) chooses the transport:
//   0, 1, 2   exchange files "PACKETTX.DAT" (client to navigator) and "PACKETRX.DAT" (navigator to client)
//             with the named event "EventOrvanAPI", all in the user's private runtime folder
//   3         the queue pair that is open now (no reopening)
//   4 ...     queue pair n - 3, reopened at every packet read
// Queue pair k: "/OrvanApiMsgQ<k>_tx" (client to navigator, read here) and "/OrvanApiMsgQ<k>_rx"
// (navigator to client, written here), owner-only.
//
// Packet (at most kMaxPaquete bytes are kept): the command, "|", the argument; cut at the first line
// feed (or NUL), split at the first "|" only. Replies, without terminator: "A|" acknowledged, "B|" and a
// decimal error number refused, "G|" and a text the answer to a query.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/dstring.h"
#include "platform/api_channels.h"

class TTransporteApi {
public:
    // Bytes kept of a packet; waits of a queue read or write.
    static constexpr size_t kMaxPaquete = 200;
    static constexpr int kEsperaMs = 50;
    // Channels below this use the exchange files; this one the open pair; above it pair n - 3.
    static constexpr uint32_t kCanalColaAbierta = 3;
    // Above this channel a read that finds an invalid handle reopens its pair before the second try.
    static constexpr uint32_t kCanalReabreInvalido = 6;
    static constexpr const char* kPrefijoCola = "/OrvanApiMsgQ";
    static constexpr const char* kFicheroTx = "PACKETTX.DAT";
    static constexpr const char* kFicheroRx = "PACKETRX.DAT";
    static constexpr const char* kEvento = "EventOrvanAPI";
    static constexpr const char* kErrorFormato = "Error in TX format";
    static constexpr const char* kErrorLeeCola = "Err ReadMsgQueue ";
    static constexpr const char* kErrorCreaCola = "Error CreateMsgQueue";
    static constexpr const char* kErrorLeeFichero = "Cannot read file tx API ";
    static constexpr const char* kTituloFallaFichero = "Falla abriendo...";

    // The process's one transport (closed at exit).
    static TTransporteApi& Inst();

    // The names of queue pair k.
    static std::string NombreColaTx(uint32_t k);
    static std::string NombreColaRx(uint32_t k);
    // Splits a packet's bytes (the first kMaxPaquete of them) into command and argument; false with
    // kErrorFormato when there is no "|".
    static bool Parte_Paquete(const std::string& bytes, DString& comando, DString& argumento, DString& error);

    // Opens queue pair k; a pair already open stays open. False with kErrorCreaCola and the error number.
    bool Abre_Par(uint32_t k, DString& error);
    void Cierra();
    bool ParAbierto() const { return tx_.Abierta() && rx_.Abierta(); }
    // Reads one packet of channel n. False with the error text (none when the exchange file is missing).
    bool Lee_Paquete(uint32_t n, DString& comando, DString& argumento, DString& error);
    // Sends a reply on channel n; false when it could not be delivered.
    bool Envia(const char* texto, uint32_t n);
    bool Confirma(uint32_t n) { return Envia("A|", n); }
    bool Rechaza(int numero, uint32_t n);
    bool Responde(const char* texto, uint32_t n);

private:
    TTransporteApi() = default;
    bool Lee_Cola(uint32_t n, std::string& bytes, DString& error);

    orvan_platform::ColaApi tx_; // the client's packets (read)
    orvan_platform::ColaApi rx_; // the replies (written)
    uint32_t par_ = 0;
};
