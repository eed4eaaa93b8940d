// Runs the server binary (or any program) as a child process with its
// output captured, for tests of the program as a whole.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Settings ("NAME=value") the next Start adds to, or changes in, the
    // environment the program inherits.
    void SetEnvironment(std::vector<std::string> settings) { m_environment = std::move(settings); }
    // Bounds the address space of the program the next Start runs, so one
    // that tries to take far more memory fails at once instead of taking it
    // from the machine. Not for sanitizer builds, whose reserved shadow
    // memory alone exceeds any such bound.
    void SetAddressSpaceLimit(size_t bytes) { m_nAddressSpaceLimit = bytes; }
    // Starts program with args in folder cwd; stdout and stderr both go to
    // the captured output.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::string& cwd);
    // Waits until the output contains text; false after timeoutMs or once
    // the program has closed its output without writing it. A timeout of 0
    // only reads what the program has written so far.
    bool WaitForOutput(const std::string& text, int timeoutMs);
    void Signal(int sig);
    // The exit code, 128 + signal when killed by one, or -1 on timeout.
    int WaitForExit(int timeoutMs);
    const std::string& Output() const { return m_output; }
    // Takes in what the program has written so far, without waiting; a test
    // that drives it through more logging than the pipe holds calls it on
    // the way.
    void CollectOutput() { Drain(0); }
    pid_t Pid() const { return m_pid; }
    // Resident memory of the running program in kB, from /proc; -1 when
    // unknown.
    long ResidentKb() const;
    // The most it has been resident so far, in kB; -1 when unknown.
    long PeakResidentKb() const;

private:
    long StatusKb(const std::string& field) const;
    void Drain(int timeoutMs);

    std::vector<std::string> m_environment;
    size_t m_nAddressSpaceLimit = 0;
    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_output;
    bool m_bOutputClosed = false;
    int m_exitCode = -1;
};

// Path of the server binary built beside the tests.
const char* ServerBinary();
