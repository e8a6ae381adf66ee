// Pictures and reports asked for by path: written whole or not at all, never to
// a pipe or a device, and a failure is reported instead of a truncated file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <functional>
#include <string>

#include "platform/draw/picture.h"
#include "platform/output_file.h"
#include "tests/test_support.h"

using namespace plk;
namespace fs = std::filesystem;

namespace {

std::string aPicturesBytes() { return std::string(200000, 'p'); }

Picture aPicture() {
    Picture pic;
    pic.width = 64;
    pic.height = 48;
    pic.rgba.resize(std::size_t(pic.width) * std::size_t(pic.height) * 4);
    for (std::size_t i = 0; i < pic.rgba.size(); ++i) pic.rgba[i] = static_cast<std::uint8_t>(i * 7);
    return pic;
}

// Runs `fn` in a child and answers its exit status; a child still running after
// a minute counts as hung and is killed.
int inChild(const std::function<int()>& fn) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(fn());
    for (int i = 0; i < 600; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
        ::usleep(100000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return 300;
}

TEST(OutputFile, WhatIsNotAPlainFileIsRefusedAtOnceAndLeftAsItIs) {
    test::TempDir dir{"plk-output"};
    const fs::path fifo = dir.path / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(dir.path / "folder");
    for (const std::string& path : {fifo.string(), std::string("/dev/full"), std::string("/dev/null"),
                                   (dir.path / "folder").string(), std::string("")}) {
        SCOPED_TRACE(path);
        // A pipe with no reader would block an open for writing forever: in a child.
        const int rc = inChild([&] {
            std::string why;
            const bool ok = writeWholeFile(path, "bytes", why);
            return ok ? 1 : why.empty() ? 2 : 0;
        });
        EXPECT_EQ(rc, 0);
        const int pictureRc = inChild([&] { return savePng(aPicture(), path) ? 1 : 0; });
        EXPECT_EQ(pictureRc, 0);
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    for (auto& e : fs::directory_iterator(dir.path))
        EXPECT_TRUE(e.path() == fifo || e.path() == dir.path / "folder") << "left behind: " << e.path();
}

TEST(OutputFile, AWholeWriteReplacesTheOldFileAndAFailedOneLeavesItAsItWas) {
    test::TempDir dir{"plk-output"};
    const fs::path out = dir.path / "report.json";
    std::string why;
    ASSERT_TRUE(writeWholeFile(out.string(), "old", why)) << why;
    EXPECT_EQ(test::readFile(out), "old");
    ASSERT_TRUE(writeWholeFile(out.string(), aPicturesBytes(), why)) << why;
    EXPECT_EQ(test::readFile(out), aPicturesBytes());
    ASSERT_TRUE(writeWholeFile(out.string(), "old", why));

    // A disk that fills up half way: the file-size limit fails the write as ENOSPC would.
    const int rc = inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit small{16384, 16384};
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::string childWhy;
        if (writeWholeFile(out.string(), aPicturesBytes(), childWhy)) return 1;
        return childWhy.empty() ? 3 : 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(test::readFile(out), "old") << "the earlier report is kept whole";
    for (auto& e : fs::directory_iterator(dir.path))
        EXPECT_EQ(e.path(), out) << "left behind";
}

TEST(OutputFile, APictureThatDoesNotFitIsReportedAndLeavesNoTruncatedPng) {
    test::TempDir dir{"plk-output"};
    const fs::path shot = dir.path / "shot.png";
    Picture big;
    big.width = 300;
    big.height = 300;
    big.rgba.resize(300 * 300 * 4);
    std::mt19937 noise(5);
    for (auto& byte : big.rgba) byte = static_cast<std::uint8_t>(noise());
    const int rc = inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit small{8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &small);
        return savePng(big, shot.string()) ? 1 : 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(fs::exists(shot));
    EXPECT_TRUE(fs::is_empty(dir.path));
    ASSERT_TRUE(savePng(big, shot.string()));
    auto back = loadPng(shot.string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgba, big.rgba);
}

}  // namespace
