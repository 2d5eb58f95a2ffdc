#include "cli/interrupt.h"

#include <csignal>

namespace quillaby::cli {
namespace {

CancelFlag g_interrupt;
volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnInterrupt(int signal)
{
    g_signal = signal;
    g_interrupt.Request();
}

} // namespace

void CatchInterrupts()
{
#if defined(_WIN32)
    std::signal(SIGINT, OnInterrupt); // reset to the default before the handler runs
    std::signal(SIGTERM, OnInterrupt);
#else
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // The default comes back at once, so a second Ctrl+C is never ignored.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

const CancelFlag& InterruptFlag()
{
    return g_interrupt;
}

int InterruptSignal()
{
    return g_signal;
}

int InterruptExitCode()
{
    return 128 + (g_signal != 0 ? static_cast<int>(g_signal) : SIGINT);
}

} // namespace quillaby::cli
