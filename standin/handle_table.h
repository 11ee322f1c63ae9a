#pragma once
// A table of the handles a stand-in library has given out and still holds
// (logins, streams, playbacks, decoder ports), each with its value. The
// table counts its resource for zvsim_openCount: one more for every entry
// added, one less for every entry removed.
//
// Numbers come from the caller (a script's result or the table's own count,
// 0, 1, 2, ...) or are the lowest number not in use, under a limit. A
// script may hand out one number twice; the table then holds two entries
// of it, and each removal takes one.
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "standin/zvsim_internal.h"

namespace zvsim {

// The value of a table that holds numbers only.
struct NoValue {};

template <typename Value = NoValue>
class HandleTable {
public:
    explicit HandleTable(const char* resourceName) : resource(resourceName) {}
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // The next number of the table's count, whether it is then used or not.
    std::int32_t nextNumber() {
        std::lock_guard<std::mutex> lock(mutex);
        return next++;
    }

    void add(std::int32_t handle, Value value = Value{}) {
        std::lock_guard<std::mutex> lock(mutex);
        insert(handle, std::move(value));
    }

    // Adds make(number) under the lowest number not in use while fewer than
    // `limit` entries are held; -1 (and nothing made) once the limit is reached.
    template <typename Make>
    std::int32_t addLowest(int limit, Make&& make) {
        std::lock_guard<std::mutex> lock(mutex);
        if (static_cast<long long>(entries.size()) >= limit) return -1;
        std::int32_t handle = 0;
        while (entries.count(handle) != 0) ++handle;
        insert(handle, make(handle));
        return handle;
    }

    bool contains(std::int32_t handle) {
        std::lock_guard<std::mutex> lock(mutex);
        return entries.count(handle) != 0;
    }

    // A copy of the value (an empty one when the number is not held); a
    // shared pointer found here stays usable while it is removed meanwhile.
    Value find(std::int32_t handle) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = entries.find(handle);
        return found != entries.end() ? found->second : Value{};
    }

    // Runs action(value) under the table's lock; false when the number is not held.
    template <typename Action>
    bool with(std::int32_t handle, Action&& action) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = entries.find(handle);
        if (found == entries.end()) return false;
        action(found->second);
        return true;
    }

    // Removes one entry of the number. finish(value) runs outside the lock
    // (it may join a thread whose callback calls into the same library);
    // only then does the resource count one less. False when none was held.
    template <typename Finish>
    bool remove(std::int32_t handle, Finish&& finish) {
        typename Entries::node_type removed;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const auto found = entries.find(handle);
            if (found == entries.end()) return false;
            removed = entries.extract(found);
        }
        finish(removed.mapped());
        zvsim_resourceChanged(resource, -1);
        return true;
    }

    bool remove(std::int32_t handle) {
        return remove(handle, [](Value&) {});
    }

private:
    void insert(std::int32_t handle, Value value) {
        entries.emplace(handle, std::move(value));
        zvsim_resourceChanged(resource, 1);
    }

    using Entries = std::multimap<std::int32_t, Value>;

    const char* const resource;
    std::mutex mutex;
    Entries entries;
    std::int32_t next = 0;
};

}  // namespace zvsim
