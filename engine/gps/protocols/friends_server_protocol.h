// TProtocolo_zPosServer, the friends' position server as a position source: each cycle of its real-time
// reader logs in when needed, sends the user's latest own position, fetches the friends' positions as GPS
// state records and runs the friends-service requests the friends pages queued; it is also the one door
// through which the friends list runs every other request of the service (TPeticionesAmigos). The
// requests themselves are the friends client's (gps/friends_service_port.h), which this object owns.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "base/dstring.h"
#include "base/threads.h"
#include "base/time_values.h"
#include "base/vectors.h"
#include "gps/friends_service_port.h"
#include "gps/live/real_time_links.h"
#include "gps/protocols/protocol.h"
#include "model/interfaces/friends_access.h"

class TItemXML;
class TListaAmigosPosicion;
class TMonitorProc;
class TPuntVol;
class TStringNomFitx;

// The request codes of the friends service, as the client port runs them (TClienteAmigos::Ejecuta).
enum TCodigoPeticionAmigos : int32_t {
    kPeticionLogin = 1,
    kPeticionRemoveFriend = 2,
    kPeticionCreateNewFriend = 3,
    kPeticionCommitFriendsChanges = 4,
    kPeticionCommitMyData = 5,
    kPeticionSendMessage = 6,
    kPeticionRegister = 7,
    kPeticionGetMessages = 8,
    kPeticionSetMessagesStatusB = 9,
    kPeticionUnregister = 10,
    kPeticionCreateInvitation = 11,
    kPeticionShareFile = 12,
    kPeticionGetSharedFilesList = 13,
    kPeticionCommitMyIcon = 14,
    kPeticionDeleteMessages = 15,
    kPeticionShareFileDelete = 17,
    kPeticionCreateNewGroup = 19,
    kPeticionDeleteMessage = 20,
    kPeticionActuActivity = 21,
};

class TProtocolo_zPosServer;

// One request of the friends service, built for a single run or queued; the client port reads the
// arguments its code uses and writes the outputs. Owns its texts; the objects it points to belong to
// the friends list.
struct TDatosProcLento_zPos {
    DString titulo;
    DString texto;       // text argument (user, identifier, invitation addresses, url)
    DString texto2;      // the validation code of a registration
    int32_t valor = 0;   // value argument
    int32_t bandera = 0; // flag argument, or output value
    int32_t valor2 = 0;  // further values
    int32_t valor3 = 0;
    int32_t banderas = 0; // flags
    TFriend* amigo = nullptr;
    TFrMessage* mensaje = nullptr;
    int32_t estado = 0; // state value
    TFriend* conversacion = nullptr;
    int32_t codigoSalida = 0;
    DString salida[3];
    TStringNomFitx* fichero = nullptr; // owned when set
    void* lista = nullptr;             // list argument (new friends, or the node of shared files)
    TFriendGroup* grupo = nullptr;
    TFriendsActivity* actividad = nullptr;
    TProtocolo_zPosServer* protocolo = nullptr;
    TClienteAmigos* cliente = nullptr;
    int32_t codigo = 0;

    TDatosProcLento_zPos() = default;
    TDatosProcLento_zPos(const TDatosProcLento_zPos&) = delete;
    TDatosProcLento_zPos& operator=(const TDatosProcLento_zPos&) = delete;
    ~TDatosProcLento_zPos();
};

// The friends' server source. Built once with the protocol list, which owns it; its cycle runs on the
// reader thread of its device slot, its requests on the caller's thread (the friends pages, on the
// user-interface thread) or behind a progress window. The pending own position and the job queue have a
// lock each, held only for a copy or a queue operation; the state words are atomics and the status text
// is built from them on the caller's thread.
class TProtocolo_zPosServer : public TProtocolo, public TPeticionesAmigos, public TEmisorPosicionPropia {
public:
    static constexpr const char* kNombre = "Orvan-Friends-zPosServer";
    static constexpr const char* kNombreCorto = "Friends-z";
    // States.
    static constexpr int32_t kEstadoNinguno = 0;
    static constexpr int32_t kEstadoOff = 1;
    static constexpr int32_t kEstadoConectando = 2;
    static constexpr int32_t kEstadoEsperando = 3;
    static constexpr int32_t kEstadoError = 4;
    // Warnings: a failed exchange, a failed queued request, the end of a login.
    static constexpr int kAvisoIntercambio = 41001;
    static constexpr int kAvisoPeticion = 41002;
    static constexpr int kAvisoLogin = 41003;
    // The longest wait on the wake event between exchanges, ms.
    static constexpr uint32_t kEsperaMs = 1000;
    static constexpr const char* kErrorCodigo = "func_zPosS datos.com";
    // The property list prefix of a friend's name (field 904).
    static constexpr const char* kPrefijoNombre = "vvvvvvX904=";

    // client null: one from the registered maker (CreaClienteAmigos).
    explicit TProtocolo_zPosServer(std::unique_ptr<TClienteAmigos> cliente = nullptr);
    ~TProtocolo_zPosServer() override;

    // ---- Protocol interface ----
    int Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int reservado, TErrorPr& error,
                              TProgresoComm* monitor) override;
    void Para_Stream(TPuertoCom* enlace) override;
    bool Stream_Continuo() override { return false; }
    bool Capacidad(int consulta) override;
    bool Consulta_Velocidades() override { return true; }

    // ---- Own position and status ----
    void Actualiza_Mi_Posicion(const TPuntVol& punto);
    int32_t Estado() const { return estado_; }
    void Texto_Estado(DString& texto) const;
    // State off, the client logged out, first exchange forgotten, the list's monitor unlinked.
    void Desconecta() override;
    // The next cycle exchanges at once and fetches the messages.
    void Refresca();
    void Lee_Amigos();
    // Removes blanks and tabs, then classifies the identifier (0 refused with the error text); a refused
    // all-digit text beginning "00" is checked again with "+" in place of the zeros.
    int Normaliza_Telefono(DString& texto, DString& error);

    // The friends list the cycle fills; not owned. The viewer attaches it before starting the source.
    void SetAmigos(TListaAmigosPosicion* amigos) { amigos_ = amigos; }
    TListaAmigosPosicion* Amigos() const { return amigos_; }
    TClienteAmigos* Cliente_Amigos() const { return cliente_.get(); }

    // ---- Requests (each a TDatosProcLento_zPos run at once or queued) ----
    bool Login(const DString& usuario, DString& error, int& codigo);
    bool Register(const DString& usuario, DString& error, int& codigo, const char* valor);
    // Queued (a_la_vez false): the wake event is signalled and the message's local number returned; at
    // once: that number on success, 0 on failure.
    int32_t Envia_Mensaje(TFrMessage* mensaje, bool a_la_vez, DString& error);
    // Queued (a_la_vez false) without waking the cycle: answers true.
    bool GetMessages(int32_t valor1, int32_t valor2, DString& error, bool a_la_vez);
    // Queued requests waiting for the next cycle.
    int Pendientes() const;

    // ---- TPeticionesAmigos: the friends list's requests ----
    TZPosClient* Cliente() override;
    int32_t NuevoNumeroMensaje() override { return ++contadorMensajes_; }
    bool RemoveFriend(TFriend* amigo, DString& error) override;
    bool CreateNewFriend(VectorP<TNewFriend>& nuevos, DString& error) override;
    bool CommitFriendsChanges(DString& error) override;
    bool CommitMyData(DString& error) override;
    bool Unregister(int tipo, DString& error) override;
    bool CreateInvitation(const DString& identidades, int& tipo, DString& texto1, DString& texto2, DString& mensaje,
                          DString& error) override;
    bool ShareFile(const TStringNomFitx& fichero, DString& error) override;
    bool ShareFileDelete(const DString& url, DString& error) override;
    bool CommitMyIcon(const TStringNomFitx& fichero, DString& error) override;
    bool DeleteMessages(int32_t mid, DString& error) override;
    bool DeleteMessage(int32_t idmsg, DString& error) override;
    bool CreateNewGroup(TFriendGroup* grupo, DString& error) override;
    bool ActuActivity(TFriendsActivity* actividad, DString& error) override;
    // A message that goes with a file or to the service itself runs at once behind a progress window;
    // any other is queued for the next cycle.
    bool SendMessage(TFrMessage* mensaje, bool subir, DString& error) override;
    bool GetMessages(int32_t mid, int nmax, DString& error) override;
    bool GetSharedFilesList(int32_t mid, TItemXML& nodo, DString& error) override;
    // Always queued (answers true); the chat's messages are marked first. modo: 1 chat messages, 2 expenses.
    bool SetMessagesStatusB(TFriend* amigo, int status, int modo) override;
    void RefreshFriends() override { Lee_Amigos(); }
    DString StatusText() override;

    // ---- TEmisorPosicionPropia: the fleet's own fixes ----
    void PosicionPropia(const TPuntVol& punto) override { Actualiza_Mi_Posicion(punto); }
    int Estado(DString& texto) const override;

    // The friends' records of the client's last answer, appended to the list.
    void Lee_Registros_Amigos(VectorP<TDatosGPSActual>& lista);

    // The time of the last exchange (seconds since 1970); the tests set it to place a cycle in time.
    std::atomic<double> ultimoIntercambio{0.0};

private:
    // Runs a request at once behind a progress window: the client operation's result.
    bool Ejecuta_Ya(TDatosProcLento_zPos& datos, DString& error);
    void Encola(std::unique_ptr<TDatosProcLento_zPos> datos);
    std::unique_ptr<TDatosProcLento_zPos> Nuevo(int32_t codigo, const char* sufijo);
    void CambiaEstado(int32_t estado);

    std::unique_ptr<TClienteAmigos> cliente_;
    TListaAmigosPosicion* amigos_ = nullptr;
    mutable std::mutex cerrojoPosicion_;
    std::unique_ptr<TPuntVol> posicion_;
    mutable std::mutex cerrojoCola_;
    VectorP<TDatosProcLento_zPos> cola_{5, 5, true};
    std::atomic<int32_t> estado_{kEstadoOff};
    std::atomic<uint32_t> tiempoEstado_{0};
    std::atomic<uint32_t> tiempoExito_{0};
    std::atomic<bool> primerIntercambio_{false};
    std::atomic<int32_t> contadorMensajes_{0};
    TEventZVK despierta_;
};
