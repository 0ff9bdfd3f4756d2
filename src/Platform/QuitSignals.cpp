#include "Platform/QuitSignals.h"

#include <atomic>
#include <csignal>

#include <signal.h>

namespace Platform
{
namespace
{
constexpr int kSignals[] = {SIGINT, SIGTERM};
struct sigaction previous[2];
std::atomic<int> received{0};

void Install(int index);

int IndexOf(int signalNumber)
{
    return signalNumber == SIGINT ? 0 : 1;
}

void OnQuitSignal(int signalNumber)
{
    int index = IndexOf(signalNumber);
    if (received.fetch_add(1) == 0)
    {
        // The first goes to the window layer's own handler, which may put itself back in our place.
        const struct sigaction& before = previous[index];
        if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler != SIG_DFL &&
            before.sa_handler != SIG_IGN)
        {
            before.sa_handler(signalNumber);
            Install(index);
            return;
        }
        if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN)
            return;
    }
    // The second, or a first one nobody else takes: the default action, which ends the process.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signalNumber, &fallback, nullptr);
    raise(signalNumber);
}

void Install(int index)
{
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(kSignals[index], &action, nullptr);
}
} // namespace

void EndOnSecondQuitSignal()
{
    for (int index = 0; index < 2; ++index)
    {
        struct sigaction action = {};
        action.sa_handler = OnQuitSignal;
        sigemptyset(&action.sa_mask);
        sigaction(kSignals[index], &action, &previous[index]);
    }
}
} // namespace Platform
