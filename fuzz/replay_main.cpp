// A fuzz target without libFuzzer, for the quick form in every test build (gcc,
// and there under the sanitizers): every seed of its corpus, then mutations of
// the seeds for a few seconds, drawn from a fixed seed so a run repeats. A
// finding stops the run with the sanitizer's report; `make fuzz` is the search.
//
//   fuzz_<target>_replay CORPUS_DIR [SECONDS]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

// One of a few simple edits: flip a bit, change a byte, insert or drop a run,
// repeat a piece, or cut the tail.
Bytes mutate(Bytes b, std::mt19937_64& rng) {
    auto pick = [&](std::size_t n) { return n == 0 ? std::size_t(0) : std::size_t(rng() % n); };
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        switch (rng() % 6) {
            case 0: if (!b.empty()) b[pick(b.size())] ^= std::uint8_t(1u << (rng() % 8)); break;
            case 1: if (!b.empty()) b[pick(b.size())] = std::uint8_t(rng()); break;
            case 2: b.insert(b.begin() + std::ptrdiff_t(pick(b.size() + 1)), 1 + pick(8), std::uint8_t(rng())); break;
            case 3: if (!b.empty()) { std::size_t at = pick(b.size()); b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(std::min(b.size(), at + 1 + pick(8)))); } break;
            case 4: if (!b.empty() && b.size() < 4096) { std::size_t at = pick(b.size()), n = 1 + pick(std::min<std::size_t>(16, b.size() - at)); Bytes piece(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n)); b.insert(b.begin() + std::ptrdiff_t(pick(b.size() + 1)), piece.begin(), piece.end()); } break;
            default: b.resize(pick(b.size() + 1)); break;
        }
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [SECONDS]\n", argv[0]);
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    std::vector<Bytes> seeds;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], ec)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (ec || seeds.empty()) {
        std::fprintf(stderr, "%s: no seeds in %s\n", argv[0], argv[1]);
        return 2;
    }
    std::uint64_t runs = 0;
    for (const Bytes& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size()), ++runs;
    std::mt19937_64 rng(1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        const Bytes input = mutate(seeds[rng() % seeds.size()], rng);
        LLVMFuzzerTestOneInput(input.data(), input.size());
        ++runs;
    }
    std::printf("%s: %llu inputs (%zu seeds) in %.0f s, no finding\n", std::filesystem::path(argv[0]).filename().c_str(),
                (unsigned long long)runs, seeds.size(), seconds);
    return 0;
}
