// A disk that stops answering while a test holds it (a network folder whose server has gone, a
// memory card busy with photos): the journal's appends wait until it is let go, then append as
// ever. One for the whole test program, since the journal takes a plain function.
#pragma once

#include "journal/durable_append.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace cassivo::testing {

class HeldDisk {
public:
    static void Hold() {
        std::lock_guard<std::mutex> guard(lock);
        held = true;
    }
    static void LetGo() {
        std::lock_guard<std::mutex> guard(lock);
        held = false;
        released.notify_all();
    }
    static bool Append(const std::filesystem::path& file, std::string_view start, std::string_view bytes) {
        std::unique_lock<std::mutex> guard(lock);
        released.wait(guard, [] { return !held; });
        guard.unlock();
        return AppendDurably(file, start, bytes);
    }

private:
    static inline std::mutex lock;
    static inline std::condition_variable released;
    static inline bool held = false;
};

// Holds the disk for as long as it lives.
struct DiskHeld {
    DiskHeld() { HeldDisk::Hold(); }
    ~DiskHeld() { HeldDisk::LetGo(); }
};

} // namespace cassivo::testing
