// Keeps the console lines of a benchmark's set-up (joins, leaves) out of
// its results: stdout goes to /dev/null while one lives.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

class QuietStdout {
public:
    QuietStdout() : m_nSaved(dup(1))
    {
        fflush(stdout);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout()
    {
        fflush(stdout);
        dup2(m_nSaved, 1);
        close(m_nSaved);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int m_nSaved;
};
