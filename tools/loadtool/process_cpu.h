// Processor time of another process, as the kernel counts it.
#pragma once

#include <cstdint>
#include <optional>

// User plus system time of the process in seconds, from /proc/<pid>/stat;
// nullopt when the process is gone or the file cannot be read.
std::optional<double> ReadProcessCpuSeconds(int32_t pid);

// Processor time of one process over a run, read at its start and at the
// end of each stretch. Once the process is gone the last good reading
// stands, so a server that dies mid-run still shows what it used.
class CCpuMeter {
public:
    // Reads the start; pid 0 measures nothing.
    explicit CCpuMeter(int32_t pid);

    // Seconds used since the previous call (or the start); nullopt when
    // this reading or the one before failed.
    std::optional<double> TakeStretch();
    // Seconds from the start to the last good reading.
    std::optional<double> Total() const;
    // A reading failed after a good start.
    bool Lost() const { return m_bLost; }

private:
    int32_t m_nPid;
    std::optional<double> m_fStart;
    std::optional<double> m_fLast;  // the previous reading, good or not
    std::optional<double> m_fLastGood;
    bool m_bLost = false;
};
