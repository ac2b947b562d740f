#include "Interrupt.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void NoteSignal(int signal) { caught.store(signal); }

}  // namespace

void CatchInterrupts()
{
    struct sigaction action { };
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // a frame file in hand is finished, not cut off
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal that whoever started us ignores (nohup, a background job) stays ignored.
        struct sigaction previous { };
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

int InterruptSignal() { return caught.load(); }
