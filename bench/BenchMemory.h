#pragma once

// The process's memory as the kernel counts it, for the benchmarks that report peaks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

/** A value of /proc/self/status in kB ("VmRSS:", "VmHWM:"), or -1. */
[[maybe_unused]] int64_t statusKb(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0)
            return std::atoll(line.c_str() + n + 1);
    return -1;
}

/** Starts a new peak: the kernel sets the high-water mark back to the current size. */
[[maybe_unused]] void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace
