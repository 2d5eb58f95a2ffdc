#include "cli/interrupt.h"

#include "platform/temporary_files.h"

#include <csignal>

namespace quillaby::cli {
namespace {

CancelFlag g_interrupt;
volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnInterrupt(int signal)
{
    g_signal = signal;
    g_interrupt.Request();
    // A second signal does not wait for the work to notice: it removes the temporary files the
    // work has listed and ends the program.
    RemoveTemporaryFilesOnSignals();
}

} // namespace

void CatchInterrupts()
{
#if defined(_WIN32)
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
#else
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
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
