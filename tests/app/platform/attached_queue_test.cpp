// The main window's queue attached to the program window: messages posted by other threads come out of
// the window's message functions in order, a post wakes a waiting WaitUiMessage, a message's record lives
// until the next message is taken, and after detaching the queue is left alone.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/platform/ui_window.h"
#include "platform/ui_message_queue.h"

using namespace orvan_app_platform;

namespace {

std::atomic<int> g_liberados{0};

void Libera(intptr_t registro) {
    delete reinterpret_cast<std::string*>(registro);
    ++g_liberados;
}

class AttachedQueue : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window = CreateUiWindow("test", 240, 320, &error);
        ASSERT_NE(window, nullptr) << error;
        AttachMessageQueue(window, &cola);
        UiMessage m;
        while (PeekUiMessage(window, m))
            if (m.message == kWmPaint) ValidateUiWindow(window);
    }
    void TearDown() override { DestroyUiWindow(window); }

    orvan_platform::ColaMensajesUI cola;
    UiWindow* window = nullptr;
};

TEST_F(AttachedQueue, PostsOfAnotherThreadComeInOrderAndWakeTheWait) {
    std::thread worker([&] {
        for (uint32_t i = 0; i < 50; ++i)
            cola.Post(5202, i, 0);
    });
    for (uint32_t i = 0; i < 50; ++i) {
        UiMessage m;
        ASSERT_TRUE(WaitUiMessage(window, m));
        while (m.message != 5202) {
            if (m.message == kWmPaint) ValidateUiWindow(window);
            ASSERT_TRUE(WaitUiMessage(window, m));
        }
        EXPECT_EQ(m.wParam, i);
    }
    worker.join();
}

TEST_F(AttachedQueue, ARecordLivesUntilTheNextMessageAndDetachingFreesIt) {
    g_liberados = 0;
    auto* texto = new std::string("a.gpx");
    ASSERT_TRUE(cola.Post(0x004A, 0, reinterpret_cast<intptr_t>(texto), &Libera));
    ASSERT_TRUE(cola.Post(0x004A, 1, reinterpret_cast<intptr_t>(new std::string("b.gpx")), &Libera));
    UiMessage m;
    ASSERT_TRUE(PeekUiMessage(window, m));
    EXPECT_EQ(*reinterpret_cast<const std::string*>(m.lParam), "a.gpx");
    EXPECT_EQ(g_liberados, 0);
    ASSERT_TRUE(PeekUiMessage(window, m));
    EXPECT_EQ(*reinterpret_cast<const std::string*>(m.lParam), "b.gpx");
    EXPECT_EQ(g_liberados, 1);
    AttachMessageQueue(window, nullptr);
    EXPECT_EQ(g_liberados, 2);
    cola.Post(5202, 9, 0);
    while (PeekUiMessage(window, m)) {
        if (m.message == kWmPaint) {
            ValidateUiWindow(window);
            continue;
        }
        EXPECT_NE(m.message, 5202u) << "a detached queue was read";
    }
    EXPECT_EQ(cola.Count(), 1u);
}

} // namespace
