// SIGTERM and SIGINT end the game wherever it is: between frames the loop sees
// the stop and ends as usual; stuck where no loop runs (an open that waits for a
// reader) the game ends by itself after its grace; a second signal ends it at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "app/signals.h"
#include "tests/test_support.h"

using namespace plk;

namespace {

struct Child {
    pid_t pid = -1;
    int status = 0;
    bool ended = false;
    explicit Child(const std::function<int()>& body) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            installStopSignals();
            (void)!::write(ready[1], "r", 1);
            ::_exit(body());
        }
        ::close(ready[1]);
        char c;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
    }
    // Waits up to a minute, far past any grace: longer counts as hung.
    bool waitEnd() {
        for (int i = 0; i < 600 && !ended; ++i) {
            if (::waitpid(pid, &status, WNOHANG) == pid) ended = true;
            else ::usleep(100000);
        }
        if (!ended) ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
        return ended;
    }
    bool running() {
        if (!ended && ::waitpid(pid, &status, WNOHANG) == pid) ended = true;
        return !ended;
    }
    int exitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

TEST(StopSignals, EachSignalEndsTheLoopBetweenFrames) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        Child game([] {
            for (long frame = 0; frame < 100000000; ++frame) {
                if (stopRequested()) return 7;  // the loop's own way out: saves, pictures, reports
                ::usleep(1000);
            }
            return 1;
        });
        ::usleep(50000);
        ::kill(game.pid, sig);
        ASSERT_TRUE(game.waitEnd());
        EXPECT_EQ(game.exitCode(), 7);
    }
}

TEST(StopSignals, AGameStuckOutsideTheLoopEndsAfterItsGraceOrAtOnceOnASecondSignal) {
    test::TempDir dir{"plk-signals"};
    const std::string fifo = (dir.path / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Opening a pipe no one reads waits for ever; a signal handler that only sets a
    // flag would leave it waiting.
    auto stuck = [&] {
        for (;;) ::open(fifo.c_str(), O_WRONLY);
        return 1;
    };
    // Both signals, once and twice, at the same time: the graces run side by side.
    struct Run {
        int sig;
        Child once, twice;
    };
    std::vector<Run> runs;
    for (int sig : {SIGTERM, SIGINT}) {
        runs.push_back({sig, Child(stuck), Child(stuck)});
        ::kill(runs.back().once.pid, sig);
        ::kill(runs.back().twice.pid, sig);
    }
    ::usleep(20000);
    for (Run& r : runs) ::kill(r.twice.pid, r.sig);
    // Every child is waited for, so none is left stuck when one check fails. The
    // second signal ends its game while the one signalled once still waits out its grace.
    for (Run& r : runs) {
        SCOPED_TRACE(r.sig);
        EXPECT_TRUE(r.twice.waitEnd());
        EXPECT_EQ(r.twice.exitCode(), 128 + r.sig);
        EXPECT_TRUE(r.once.running()) << "the second signal did not end the game at once";
    }
    for (Run& r : runs) {
        SCOPED_TRACE(r.sig);
        EXPECT_TRUE(r.once.waitEnd()) << "still running a minute after the signal";
        EXPECT_EQ(r.once.exitCode(), 128 + r.sig);
    }
}

}  // namespace
