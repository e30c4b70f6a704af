/*
 * Checks how GPS messages pass through a posting sink into a UI message queue: which posts are
 * held back while a like one waits, and who frees the heap record that a status message carries.
 * Each test builds a queue, gives its address to the sink, posts through the sink and then
 * inspects or drains the queue.
 */
#include "model/dataset/gps_events.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ui_message_queue.h"

namespace {

using orvan_platform::ColaMensajesUI;
using orvan_platform::MensajeUI;

// The record travels as an integer in lparam and ownership goes with it: Libera frees it after a
// take, and a suppressed or refused post frees it too. The caller must not touch it after posting.
intptr_t Estado(const char* texto) {
    auto* r = new TMensajeEstadoGPS;
    r->puerto = 3;
    r->texto = texto;
    return reinterpret_cast<intptr_t>(r);
}

// Takes every waiting message, freeing records as the consumer does.
std::vector<MensajeUI> Vacia(ColaMensajesUI& cola) {
    std::vector<MensajeUI> tomados;
    MensajeUI m;
    while (cola.Toma(m)) {
        tomados.push_back(m);
        // The copies in the returned vector keep the lparam of a freed record, so callers may use
        // the count and wparam but must not follow the pointer.
        ColaMensajesUI::Libera(m);
    }
    return tomados;
}

TEST(GpsEvents, PendingFixIsNotPostedTwice) {
    ColaMensajesUI cola;
    TEventoGPShWin sink(&cola);
    EXPECT_TRUE(sink.PostIfNotPending(WM_POSTIEMPOREAL, kTiempoRealFix, 3));
    // The repeat also returns true, so true means that a fix is waiting, not that a message was
    // added.
    EXPECT_TRUE(sink.PostIfNotPending(WM_POSTIEMPOREAL, kTiempoRealFix, 3));
    EXPECT_EQ(cola.Count(), 1u);
    // Another message number is not held back by the fix.
    EXPECT_TRUE(sink.PostIfNotPending(WM_POSTIEMPOREAL + 1, kTiempoRealFix, 3));
    EXPECT_EQ(Vacia(cola).size(), 2u);
    EXPECT_TRUE(sink.PostIfNotPending(WM_POSTIEMPOREAL, kTiempoRealFix, 3));
    EXPECT_EQ(cola.Count(), 1u);
}

TEST(GpsEvents, StatusAndStateChangeAreDeliveredDespiteAPendingFix) {
    ColaMensajesUI cola;
    TEventoGPShWin sink(&cola);
    sink.PostIfNotPending(WM_POSTIEMPOREAL, kTiempoRealFix, 3);
    sink.PostIfNotPending(WM_POSTIEMPOREAL, kTiempoRealEstado, Estado("No signal"));
    sink.PostIfNotPending(WM_POSTIEMPOREAL, kTiempoRealCambioEstado, 3);
    MensajeUI m;
    ASSERT_TRUE(cola.Toma(m));
    EXPECT_EQ(m.wparam, kTiempoRealFix);
    ASSERT_TRUE(cola.Toma(m));
    ASSERT_EQ(m.wparam, kTiempoRealEstado);
    EXPECT_STREQ(reinterpret_cast<TMensajeEstadoGPS*>(m.lparam)->texto.c_str(), "No signal");
    ColaMensajesUI::Libera(m);
    ASSERT_TRUE(cola.Toma(m));
    EXPECT_EQ(m.wparam, kTiempoRealCambioEstado);
    EXPECT_FALSE(cola.Toma(m));
}

// The leak checker of the sanitized build sees any record that neither side freed.
TEST(GpsEvents, EveryRecordIsFreedByExactlyOneSide) {
    ColaMensajesUI cola;
    TEventoGPShWin sink(&cola);
    EXPECT_TRUE(sink.PostIfNotPending(WM_POSTIEMPOREAL, kTiempoRealEstado, Estado("a")));
    EXPECT_TRUE(sink.PostIfNotPending(WM_POSTIEMPOREAL, kTiempoRealEstado, Estado("b"))); // suppressed, freed
    EXPECT_EQ(cola.Count(), 1u);
    cola.Cierra(); // frees "a"
    EXPECT_EQ(cola.Count(), 0u);
    EXPECT_FALSE(sink.Post(WM_POSTIEMPOREAL, kTiempoRealEstado, Estado("c"))); // refused, freed
    EXPECT_FALSE(sink.PostIfNotPending(WM_POSTIEMPOREAL, kTiempoRealFix, 3));
    TEventoGPShWin sin_ventana(nullptr);
    EXPECT_FALSE(sin_ventana.Post(WM_POSTIEMPOREAL, kTiempoRealEstado, Estado("d")));
    cola.Abre();
    EXPECT_TRUE(sink.Post(WM_POSTIEMPOREAL, kTiempoRealEstado, Estado("e")));
    // The queue's destructor frees "e".
}

TEST(GpsEvents, ReadersPostingFromManyThreads) {
    ColaMensajesUI cola;
    TEventoGPShWin sink(&cola);
    std::vector<std::thread> hilos;
    for (int t = 0; t < 4; ++t)
        hilos.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                sink.PostIfNotPending(WM_POSTIEMPOREAL, kTiempoRealFix, 1);
                sink.Post(WM_POSTIEMPOREAL, kTiempoRealEstado, Estado("s"));
            }
        });
    size_t estados = 0;
    // These passes do not wait for the readers and may end before them; the drain after the joins
    // takes the rest. Post does not merge duplicates, so 4 threads of 200 posts give exactly 800
    // status messages, while the number of fixes depends on timing.
    for (int i = 0; i < 2000; ++i)
        for (const MensajeUI& m : Vacia(cola))
            estados += m.wparam == kTiempoRealEstado;
    for (std::thread& h : hilos)
        h.join();
    for (const MensajeUI& m : Vacia(cola))
        estados += m.wparam == kTiempoRealEstado;
    EXPECT_EQ(estados, 800u);
}

} // namespace
