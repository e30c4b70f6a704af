// The external programming interface at its pace: a query packet ("F|0") from a client program to its
// "G|" reply read by that client, the way another program drives the running navigator: the packet into
// the client's "_tx" queue, its announcement (code 15) through the running instance's socket, the
// instance's thread posting it to the user-interface queue, whose waiting loop hands it to the viewer,
// which reads the packet and replies on the "_rx" queue. Against a bare POSIX message-queue round trip in
// the same run (a packet to an echoing thread and its reply back): aim within 2x of it and under 1 ms.
// Two rows of ours: packets on the client's own channel (the navigator opens its queue pair again for
// each one) and on channel 3 (the pair it has open).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <mqueue.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "bench_pairs.h"
#include "model/dataset/device_data_set.h"
#include "platform/api_channels.h"
#include "platform/instance_socket.h"
#include "platform/ui_message_queue.h"
#include "test_support/api_client.h"
#include "viewer/device_viewer.h"
#include "viewer/external_api.h"

namespace {

constexpr const char* kQuery = "F|0";
constexpr const char* kReply = "G|hello world!";

class Visor : public TVisor_OrvandalDuvari {
public:
    Visor() : datos(this) { SetDatos(&datos); }
    TDatos_Orvandal_Duvari datos;
};

// The running navigator's side: its instance socket, its user-interface queue with the loop that waits on
// it, its viewer; and one client program.
class Navigator {
public:
    Navigator() {
        nombre_ = "OrvanApiBench" + std::to_string(::getpid());
        cola_.SetDespertador(&Navigator::Despierta, this);
        ok_ = instancia_.Toma(nombre_, &cola_);
        cliente_ = std::make_unique<test_support::ClienteApi>(nombre_, test_support::ClienteApi::ParPropio());
        ok_ = ok_ && cliente_->Abierto();
        IDC_RazudiRAZ& dc = visor_.Contexto();
        dc.width = 320;
        dc.height = 240;
        dc.BindWindow(nullptr, nullptr);
    }
    ~Navigator() {
        TTransporteApi::Inst().Cierra();
        cliente_.reset();
        instancia_.Libera();
    }
    bool Ok() const { return ok_; }

    // One query from the client to its reply; empty when none came.
    std::string Query(bool par_abierto = false) {
        if (!cliente_->Paquete(kQuery, par_abierto)) return std::string();
        orvan_platform::MensajeUI m;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!despierto_.wait_for(lock, std::chrono::seconds(5), [&] { return cola_.Toma(m); }))
                return std::string();
        }
        const auto* texto = reinterpret_cast<const std::string*>(m.lparam);
        visor_.Ejec_Orvandal_API(uint32_t(m.wparam), uint32_t(m.wparam >> 32), texto ? texto->c_str() : "");
        orvan_platform::ColaMensajesUI::Libera(m);
        return cliente_->Respuesta(5000);
    }

private:
    static void Despierta(void* contexto) {
        auto* n = static_cast<Navigator*>(contexto);
        std::lock_guard<std::mutex> lock(n->mutex_);
        n->despierto_.notify_one();
    }

    std::string nombre_;
    orvan_platform::ColaMensajesUI cola_;
    orvan_platform::InstanciaUnica instancia_;
    std::unique_ptr<test_support::ClienteApi> cliente_;
    Visor visor_;
    std::mutex mutex_;
    std::condition_variable despierto_;
    bool ok_ = false;
};

Navigator& TheNavigator() {
    static Navigator navigator;
    return navigator;
}

// Two bare POSIX queues and a thread that sends back every message it reads.
class EchoQueues {
public:
    EchoQueues() {
        const std::string base = "/OrvanBareEcho" + std::to_string(::getpid());
        ida_ = base + "_a";
        vuelta_ = base + "_b";
        mq_attr attr{};
        attr.mq_maxmsg = 10;
        attr.mq_msgsize = 1024;
        a_ = ::mq_open(ida_.c_str(), O_RDWR | O_CREAT, 0600, &attr);
        b_ = ::mq_open(vuelta_.c_str(), O_RDWR | O_CREAT, 0600, &attr);
        if (a_ == mqd_t(-1) || b_ == mqd_t(-1)) return;
        eco_ = std::thread([this] {
            char buffer[1024];
            for (;;) {
                const ssize_t n = ::mq_receive(a_, buffer, sizeof buffer, nullptr);
                if (n <= 0 || std::string(buffer, size_t(n)) == "quit") return;
                const std::string reply = "G|" + std::string(buffer + 2, size_t(n) - 2);
                ::mq_send(b_, reply.data(), reply.size(), 0);
            }
        });
    }
    ~EchoQueues() {
        if (eco_.joinable()) {
            ::mq_send(a_, "quit", 4, 0);
            eco_.join();
        }
        if (a_ != mqd_t(-1)) ::mq_close(a_);
        if (b_ != mqd_t(-1)) ::mq_close(b_);
        ::mq_unlink(ida_.c_str());
        ::mq_unlink(vuelta_.c_str());
    }
    bool Ok() const { return eco_.joinable(); }
    std::string RoundTrip(const std::string& packet) {
        if (::mq_send(a_, packet.data(), packet.size(), 0) != 0) return std::string();
        char buffer[1024];
        const ssize_t n = ::mq_receive(b_, buffer, sizeof buffer, nullptr);
        return n > 0 ? std::string(buffer, size_t(n)) : std::string();
    }

private:
    std::string ida_, vuelta_;
    mqd_t a_ = mqd_t(-1), b_ = mqd_t(-1);
    std::thread eco_;
};

EchoQueues& TheEcho() {
    static EchoQueues echo;
    return echo;
}

void BM_ApiQuery_Ours(benchmark::State& state) {
    Navigator& n = TheNavigator();
    if (!n.Ok()) {
        state.SkipWithError("the instance or the client's queues could not be opened");
        return;
    }
    for (auto _ : state) {
        if (n.Query() != kReply) {
            state.SkipWithError("no reply");
            return;
        }
    }
}
BENCHMARK(BM_ApiQuery_Ours)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ApiQuery_Ours_OpenPair(benchmark::State& state) {
    Navigator& n = TheNavigator();
    // The first packet on the client's own channel opens its pair.
    if (!n.Ok() || n.Query() != kReply) {
        state.SkipWithError("the instance or the client's queues could not be opened");
        return;
    }
    for (auto _ : state) {
        if (n.Query(true) != kReply) {
            state.SkipWithError("no reply");
            return;
        }
    }
}
BENCHMARK(BM_ApiQuery_Ours_OpenPair)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ApiQuery_BareQueues(benchmark::State& state) {
    EchoQueues& e = TheEcho();
    if (!e.Ok()) {
        state.SkipWithError("the queues could not be opened");
        return;
    }
    for (auto _ : state) {
        if (e.RoundTrip(kQuery).empty()) {
            state.SkipWithError("no reply");
            return;
        }
    }
}
BENCHMARK(BM_ApiQuery_BareQueues)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Both sides answer a query with the reply its client reads; the bare echo's reply is made to match.
orvan_bench::Verdict SameReply() {
    const std::string ours = TheNavigator().Ok() ? TheNavigator().Query() : "(no instance)";
    std::string peer = TheEcho().Ok() ? TheEcho().RoundTrip(std::string("F|hello world!")) : "(no queues)";
    return orvan_bench::SameBytes("reply", ours, peer);
}

const bool kPair = orvan_bench::Pair("API query packet to its reply", "BM_ApiQuery_Ours", "BM_ApiQuery_BareQueues",
                                     "POSIX mq round trip", SameReply);
const bool kPairOpen = orvan_bench::Pair("API query packet to its reply, channel 3", "BM_ApiQuery_Ours_OpenPair",
                                         "BM_ApiQuery_BareQueues", "POSIX mq round trip", SameReply);

} // namespace
