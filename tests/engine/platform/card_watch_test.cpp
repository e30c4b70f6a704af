// The watch of the mount table posts the card message when a card below the roots comes (1) or goes (0),
// and nothing for mounts elsewhere.
#include "platform/card_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/ui_message_queue.h"
#include "test_support/temp_folder.h"

namespace {

using orvan_platform::ColaMensajesUI;
using orvan_platform::MensajeUI;

// The next message within the bound; false when none came.
bool Siguiente(ColaMensajesUI& cola, MensajeUI& m, int ms) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < fin) {
        if (cola.Toma(m)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The table replaced whole, as the watch must never read half a table.
void Escribe(const std::string& tabla, const std::string& texto) {
    test_support::Spit(tabla + ".tmp", texto);
    std::filesystem::rename(tabla + ".tmp", tabla);
}

class CardWatch : public test_support::TempFolderTest {};

TEST_F(CardWatch, CardsComingAndGoingArePosted) {
    const std::string media = folder.MakeFolder("media");
    const std::string card = folder.MakeFolder("media/CARD");
    folder.MakeFolder("elsewhere");
    const std::string tabla = P("mounts");
    Escribe(tabla, "/dev/sda1 / ext4 rw 0 0\n");
    ColaMensajesUI cola;
    orvan_platform::VigilanteTarjetas vigilante;
    ASSERT_TRUE(vigilante.Inicia(&cola, tabla, {media}));

    Escribe(tabla, "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " + card + " vfat rw 0 0\n");
    MensajeUI m;
    ASSERT_TRUE(Siguiente(cola, m, 5000));
    EXPECT_EQ(m.mensaje, orvan_platform::kMensajeTarjetas);
    EXPECT_EQ(m.wparam, 1u);

    // A mount outside the roots is no card: nothing.
    Escribe(tabla, "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " + card + " vfat rw 0 0\n/dev/sdc1 " + P("elsewhere") +
                       " vfat rw 0 0\n");
    Escribe(tabla, "/dev/sda1 / ext4 rw 0 0\n");
    ASSERT_TRUE(Siguiente(cola, m, 5000));
    EXPECT_EQ(m.wparam, 0u) << "the card went";
    vigilante.Para();
    EXPECT_EQ(cola.Count(), 0u);
}

} // namespace
