// The stand-ins' delivery thread: order, idle waits and the stop guarantee.
#include "standin/delivery_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(DeliveryThreadTest, HandsItemsOverInOrderAndRepeats) {
    std::vector<int> seen;  // written on the thread, read after waitIdle
    zvsim::DeliveryThread<int> thread([&](int& item) {
        EXPECT_EQ(zvsim_inStandin(), 1);  // stand-in code unless a handler says otherwise
        seen.push_back(item);
    });
    thread.post(1);
    thread.post(2, 3);
    thread.post(4);
    thread.waitIdle();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2, 2, 4}));
}

TEST(DeliveryThreadTest, StopWaitsForTheRunningHandlerAndDiscardsTheRest) {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool release = false;
    std::atomic<int> handled{0};
    std::atomic<bool> stopReturned{false};
    zvsim::DeliveryThread<int> thread([&](int&) {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        EXPECT_FALSE(stopReturned.load());  // the handler never outlives stop()
        ++handled;
    });
    thread.post(0, 1000);
    thread.post(1);
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
    std::thread stopper([&] {
        thread.stop();
        stopReturned = true;
    });
    while (thread.post(2)) std::this_thread::yield();  // refused once the stop began
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    stopper.join();
    EXPECT_EQ(handled.load(), 1);
    thread.waitIdle();  // returns at once once stopped
}

}  // namespace
