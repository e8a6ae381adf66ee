#pragma once
// Counts every heap block the process asks for, so a benchmark can read off what
// one piece of work allocates. Include it in exactly one source of a benchmark:
// it replaces the global operator new and delete of that program.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace plk::bench {
inline std::atomic<std::uint64_t> g_allocations{0};
inline std::uint64_t allocations() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace plk::bench

void* operator new(std::size_t n) {
    plk::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
