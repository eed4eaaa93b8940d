/*
 * Reads a process's user and system time from the kernel's stat file and turns successive readings
 * into differences. The meter keeps the start, the previous reading and the last good one apart,
 * so a failed reading spoils the stretches around it but not the total.
 */
#include "process_cpu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// Fields of /proc/<pid>/stat counted from the state (field 3), which
// follows the command name in parentheses.
constexpr int kUserTimeField = 14 - 3;
constexpr int kSystemTimeField = 15 - 3;

}  // namespace

std::optional<double> ReadProcessCpuSeconds(int32_t pid)
{
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* file = fopen(path.c_str(), "r");
    if (!file)
        return std::nullopt;
    char line[1024];
    size_t length = fread(line, 1, sizeof(line) - 1, file);
    fclose(file);
    line[length] = '\0';
    // The command name may hold spaces and parentheses itself.
    const char* cursor = strrchr(line, ')');
    if (!cursor)
        return std::nullopt;
    // From here index 0 is the state letter, 11 the user time and 12 the system time.
    ++cursor;
    unsigned long long user = 0;
    unsigned long long system = 0;
    for (int field = 0; field <= kSystemTimeField; ++field) {
        char* end = nullptr;
        while (*cursor == ' ')
            ++cursor;
        // The line ended before both times were found.
        if (!*cursor)
            return std::nullopt;
        if (field == kUserTimeField || field == kSystemTimeField) {
            unsigned long long value = strtoull(cursor, &end, 10);
            if (end == cursor)
                return std::nullopt;
            (field == kUserTimeField ? user : system) = value;
            cursor = end;
        } else {
            cursor += strcspn(cursor, " ");
        }
    }
    long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0)
        return std::nullopt;
    // With 100 ticks per second, 250 user and 50 system ticks give 3.0 s.
    return static_cast<double>(user + system) / static_cast<double>(ticksPerSecond);
}

CCpuMeter::CCpuMeter(int32_t pid) : m_nPid(pid)
{
    if (pid)
        m_fStart = ReadProcessCpuSeconds(pid);
    m_fLast = m_fStart;
    m_fLastGood = m_fStart;
}

// Readings of 2.0, 2.5 and then a failure give 0.5, then nothing, while Total stays at 0.5.
// Without a good start no further reading is tried.
std::optional<double> CCpuMeter::TakeStretch()
{
    if (!m_fStart)
        return std::nullopt;
    std::optional<double> now = ReadProcessCpuSeconds(m_nPid);
    std::optional<double> stretch;
    if (now && m_fLast)
        stretch = *now - *m_fLast;
    if (now)
        m_fLastGood = now;
    else
        m_bLost = true;
    m_fLast = now;
    return stretch;
}

std::optional<double> CCpuMeter::Total() const
{
    if (!m_fStart || !m_fLastGood)
        return std::nullopt;
    return *m_fLastGood - *m_fStart;
}
