#include "app/signals.h"

#include <signal.h>
#include <unistd.h>

namespace plk {

namespace {

// A handler can reach only this: the one place the game keeps state for the
// whole process, because a signal belongs to the process.
volatile sig_atomic_t g_signal = 0;

void onAlarm(int) {
    if (g_signal) ::_exit(128 + g_signal);
}

void onStop(int sig) {
    if (g_signal) ::_exit(128 + sig);  // the second: at once
    g_signal = sig;
    ::alarm(kGraceSeconds);
}

void install(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a blocking read or open returns and the loop sees the stop
    ::sigaction(sig, &sa, nullptr);
}

}  // namespace

void installStopSignals() {
    install(SIGTERM, onStop);
    install(SIGINT, onStop);
    install(SIGALRM, onAlarm);
}

bool stopRequested() { return g_signal != 0; }

}  // namespace plk
