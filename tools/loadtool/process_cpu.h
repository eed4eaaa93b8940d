// Processor time of another process, as the kernel counts it.
#pragma once

#include <cstdint>
#include <optional>

// User plus system time of the process in seconds, from /proc/<pid>/stat;
// nullopt when the process is gone or the file cannot be read.
std::optional<double> ReadProcessCpuSeconds(int32_t pid);
