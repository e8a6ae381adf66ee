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
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        Child once(stuck);
        ::kill(once.pid, sig);
        ASSERT_TRUE(once.waitEnd()) << "still running a minute after the signal";
        EXPECT_EQ(once.exitCode(), 128 + sig);

        Child twice(stuck);
        ::kill(twice.pid, sig);
        ::usleep(20000);
        ::kill(twice.pid, sig);
        ASSERT_TRUE(twice.waitEnd());
        EXPECT_EQ(twice.exitCode(), 128 + sig);
    }
}

}  // namespace
