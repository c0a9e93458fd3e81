// Logging what escaped a host callback, and the main thread's identity.
#include "kolv/src/guard.h"

#include "kolv/src/xplog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

namespace kolv {

namespace {
std::atomic<std::thread::id> MAIN_THREAD{};
}

const char* current_exception_text() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return nullptr;
    }
}

void log_escaped(const char* where, const char* text) noexcept {
    try {
        if (text != nullptr)
            TWK_ERROR("Unexpected error in ", where, ": ", text);
        else
            TWK_ERROR("Unexpected error in ", where);
    } catch (...) {
        // Out of memory while logging: there is nothing left to tell the host with.
    }
}

void note_main_thread() noexcept {
    MAIN_THREAD.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

#if !defined(NDEBUG)
void assert_main_thread() noexcept {
    const std::thread::id main = MAIN_THREAD.load(std::memory_order_relaxed);
    if (main != std::thread::id{} && main != std::this_thread::get_id()) {
        std::fputs("SDK call off the simulator's main thread\n", stderr);
        std::abort();
    }
}
#endif

} // namespace kolv
