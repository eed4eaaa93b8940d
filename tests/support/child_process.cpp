#include "support/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

const char* ServerBinary() { return SANDRETH_SERVER_BINARY; }

ChildProcess::~ChildProcess()
{
    // A child already reaped by WaitForExit is left alone, as its pid may by then belong to
    // another process.
    if (m_pid > 0 && m_exitCode < 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_fd >= 0)
        close(m_fd);
}

namespace {

// The most an unprivileged process may ask of a pipe by default.
constexpr int kPipeBytes = 1024 * 1024;

// The inherited environment with settings added or put in place of the
// same name's, prepared before the fork.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings)
{
    std::vector<std::string> all;
    for (char** entry = environ; *entry; ++entry) {
        std::string inherited = *entry;
        // The name keeps its equals sign, so a setting for PATH= replaces PATH=/bin but not
        // PATHS=/bin.
        std::string name = inherited.substr(0, inherited.find('=') + 1);
        bool replaced = false;
        for (const std::string& setting : settings)
            replaced = replaced || setting.compare(0, name.size(), name) == 0;
        if (!replaced)
            all.push_back(inherited);
    }
    all.insert(all.end(), settings.begin(), settings.end());
    return all;
}

}  // namespace

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::string& cwd)
{
    std::vector<std::string> environment = EnvironmentWith(m_environment);
    std::vector<char*> envp;
    // These pointers lead into environment's strings, so that vector must stay unchanged until
    // execve has used them.
    for (std::string& setting : environment)
        envp.push_back(setting.data());
    envp.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // The output is taken in only while the test waits on the child; a test
    // that drives traffic meanwhile must not leave a server blocked on its
    // console (a pipe holds 64 KiB by default).
    fcntl(fds[0], F_SETPIPE_SZ, kPipeBytes);
    m_pid = fork();
    if (m_pid < 0)
        return false;
    if (m_pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        // Failures in the child show only as exit codes: 126 when the folder or memory limit can't
        // be set, 127 when the program can't be run. _exit skips the exit handlers and stdio
        // buffers copied from the test process.
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        if (m_nAddressSpaceLimit > 0) {
            rlimit limit{m_nAddressSpaceLimit, m_nAddressSpaceLimit};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(126);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held a write end of its own, read would never report the end of output, and
    // m_bOutputClosed would stay false.
    close(fds[1]);
    m_fd = fds[0];
    // Lets Drain read until the pipe is empty: read then returns -1 instead of blocking, and 0 is
    // left to mean closed.
    fcntl(m_fd, F_SETFL, O_NONBLOCK);
    return true;
}

void ChildProcess::Drain(int timeoutMs)
{
    pollfd p{m_fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return;
    char buf[4096];
    ssize_t n;
    while ((n = read(m_fd, buf, sizeof(buf))) > 0)
        m_output.append(buf, static_cast<size_t>(n));
    if (n == 0)
        m_bOutputClosed = true;
}

// Reads what is waiting at least once, so a wait of 0 ms sees what the
// program has written so far.
bool ChildProcess::WaitForOutput(const std::string& text, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (bool first = true; m_output.find(text) == std::string::npos; first = false) {
        if (m_bOutputClosed || (!first && std::chrono::steady_clock::now() >= end))
            return false;
        Drain(first ? 0 : 20);
    }
    return true;
}

void ChildProcess::Signal(int sig)
{
    if (m_pid > 0)
        kill(m_pid, sig);
}

int ChildProcess::WaitForExit(int timeoutMs)
{
    // A child can be reaped only once, so later calls answer from the stored code.
    if (m_exitCode >= 0)
        return m_exitCode;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        Drain(10);
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // Picks up what the child wrote between the last Drain and its exit.
            Drain(0);
            // A child killed by SIGKILL, signal 9, gives 137.
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_exitCode;
        }
    }
    return -1;
}

long ChildProcess::ResidentKb() const { return StatusKb("VmRSS:"); }

long ChildProcess::PeakResidentKb() const { return StatusKb("VmHWM:"); }

long ChildProcess::StatusKb(const std::string& field) const
{
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    }
    return -1;
}
