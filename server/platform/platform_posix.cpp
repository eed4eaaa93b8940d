#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <dlfcn.h>
#include <sys/stat.h>

namespace platform {

namespace {

std::atomic<TickSource> g_tickSource{nullptr};
std::atomic<uint8_t>* g_quitFlag = nullptr;

uint64_t MonotonicNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

extern "C" void OnQuitSignal(int)
{
    // Only an atomic store: anything more is not async-signal-safe.
    if (g_quitFlag)
        g_quitFlag->store(1);
}

}  // namespace

uint32_t GetTickMs()
{
    if (TickSource source = g_tickSource.load())
        return source();
    return static_cast<uint32_t>(MonotonicNanoseconds() / 1000000ull);
}

void SetTickSource(TickSource source) { g_tickSource.store(source); }

uint64_t GetHighResCounter() { return MonotonicNanoseconds(); }
uint64_t GetHighResFrequency() { return 1000000000ull; }
uint64_t GetMonotonicMicroseconds() { return MonotonicNanoseconds() / 1000ull; }

void SleepMs(uint32_t ms)
{
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void InstallQuitHandlers(std::atomic<uint8_t>* flag)
{
    g_quitFlag = flag;
    struct sigaction action{};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
}

Library* LoadLibrary(const char* path, int* error)
{
    errno = 0;
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle && error)
        *error = errno;
    return static_cast<Library*>(handle);
}

void* FindSymbol(Library* library, const char* name) { return dlsym(library, name); }

void FreeLibrary(Library* library)
{
    if (library)
        dlclose(library);
}

std::string PluginLibraryPath(const char* name) { return std::string("plugins/") + name + ".so"; }

bool ListDirectory(const std::string& path, std::vector<DirEntry>* entries)
{
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    while (dirent* ent = readdir(dir)) {
        std::string name = ent->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st{};
        EntryType type = EntryType::Other;
        if (fstatat(dirfd(dir), ent->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISREG(st.st_mode))
                type = EntryType::File;
            else if (S_ISDIR(st.st_mode))
                type = EntryType::Directory;
        }
        entries->push_back({std::move(name), type});
    }
    closedir(dir);
    std::sort(entries->begin(), entries->end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return true;
}

}  // namespace platform
