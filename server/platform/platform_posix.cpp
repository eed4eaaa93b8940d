/*
 * Wraps Linux system calls for time, signals, plugin libraries, folders and files behind plain
 * functions that report failure by their return value. The clock functions draw on one monotonic
 * nanosecond reading, except that an installed tick source takes over the millisecond tick. A File
 * comes from one of the open functions, carries its descriptor through reads, writes and syncs,
 * and ends in CloseFile. Shared state is limited to the tick source and the quit flag pointer,
 * which the signal handler reads.
 */
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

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

EntryType TypeOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryType::File;
    if (S_ISDIR(mode))
        return EntryType::Directory;
    return EntryType::Other;
}

}  // namespace

// Owns one open descriptor; CloseFile both closes it and frees this object, so the pointer is dead
// afterwards.
struct File {
    int fd;
};

uint32_t GetTickMs()
{
    // Loaded once, so the null test and the call use the same pointer even if SetTickSource runs
    // in between.
    if (TickSource source = g_tickSource.load())
        return source();
    // Divided before it is narrowed, so the tick wraps cleanly at 2^32: 4294967301 ms reads as 5.
    return static_cast<uint32_t>(MonotonicNanoseconds() / 1000000ull);
}

void SetTickSource(TickSource source) { g_tickSource.store(source); }

uint64_t GetHighResCounter() { return MonotonicNanoseconds(); }
uint64_t GetHighResFrequency() { return 1000000000ull; }
uint64_t GetMonotonicMicroseconds() { return MonotonicNanoseconds() / 1000ull; }

void SleepMs(uint32_t ms)
{
    // 2500 ms becomes 2 s and 500000000 ns; the nanosecond part has to stay below one second.
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep writes the unslept time back into ts, so a signal resumes the sleep instead of
    // restarting or shortening it.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void ExitImmediately(int code)
{
    // _exit does not flush C streams, so buffered output would be lost without this.
    fflush(nullptr);
    fcloseall();
    _exit(code);
}

void InstallQuitHandlers(std::atomic<uint8_t>* flag)
{
    // Set before the handlers are installed, so the first signal already finds the flag.
    g_quitFlag = flag;
    struct sigaction action{};
    // sa_flags stays 0, without SA_RESTART, so a signal can break off a blocking call with EINTR;
    // the read and write loops below retry for that reason.
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
}

namespace {

// dlopen and dlsym keep their failure for dlerror, which also sets errno to
// the system's error code of that failure (0 when there is none).
int LastLibraryError()
{
    errno = 0;
    dlerror();
    return errno;
}

}  // namespace

Library* LoadLibrary(const char* path, int* error)
{
    // RTLD_NOW makes a library with an unresolved symbol fail here rather than at a later call;
    // RTLD_LOCAL keeps its symbols from resolving those of libraries loaded later.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle && error)
        *error = LastLibraryError();
    return static_cast<Library*>(handle);
}

void* FindSymbol(Library* library, const char* name, int* error)
{
    void* symbol = dlsym(library, name);
    if (!symbol && error)
        *error = LastLibraryError();
    return symbol;
}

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
        EntryType target = EntryType::Other;
        // An entry that cannot be examined, perhaps removed since readdir, is still listed, as
        // Other for both types.
        if (fstatat(dirfd(dir), ent->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            type = target = TypeOfMode(st.st_mode);
            // The second call follows the link. A dangling link fails it and keeps Other as its
            // target.
            if (S_ISLNK(st.st_mode) && fstatat(dirfd(dir), ent->d_name, &st, 0) == 0)
                target = TypeOfMode(st.st_mode);
        }
        entries->push_back({std::move(name), type, target});
    }
    closedir(dir);
    // Sorts the whole vector, including entries the caller already had in it.
    std::sort(entries->begin(), entries->end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return true;
}

File* OpenRegularFile(const char* path, uint64_t* size)
{
    // The check before opening keeps open() away from devices; the one after
    // catches a file swapped in between. O_NONBLOCK lets a FIFO open at once.
    struct stat st{};
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    *size = static_cast<uint64_t>(st.st_size);
    return new File{fd};
}

size_t ReadFileAt(File* file, uint64_t offset, void* buffer, size_t n)
{
    size_t done = 0;
    while (done < n) {
        // pread leaves the file position alone. After 4 of 10 bytes from offset 100, the next
        // round asks for 6 at 104.
        ssize_t got = pread(file->fd, static_cast<char*>(buffer) + done, n - done,
                            static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

bool CloseFile(File* file)
{
    if (!file)
        return true;
    // The descriptor is gone after close even when it fails, also on EINTR.
    bool closed = close(file->fd) == 0;
    delete file;
    return closed;
}

namespace {

File* OpenForWriting(const char* path, int flags)
{
    int fd = open(path, flags | O_CLOEXEC | O_NOCTTY, 0666);
    return fd < 0 ? nullptr : new File{fd};
}

}  // namespace

File* OpenFileForAppend(const char* path, uint64_t* size)
{
    File* file = OpenForWriting(path, O_RDWR | O_APPEND | O_CREAT);
    if (!file)
        return nullptr;
    struct stat st{};
    // The size is written only once the file has proved regular; on failure the caller's value
    // stays untouched.
    if (fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        CloseFile(file);
        return nullptr;
    }
    *size = static_cast<uint64_t>(st.st_size);
    return file;
}

// O_EXCL joins the test for the name and the creation in one step, so two callers cannot both
// create it.
File* CreateNewFile(const char* path) { return OpenForWriting(path, O_WRONLY | O_CREAT | O_EXCL); }

bool WriteToFile(File* file, const void* data, size_t n)
{
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < n) {
        // A short write is continued from where it stopped; with n at 0 nothing is written and the
        // result is true.
        ssize_t put = write(file->fd, bytes + done, n - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A write that takes nothing would take nothing again.
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

bool SyncFile(File* file) { return fsync(file->fd) == 0; }

bool TruncateFile(const char* path, uint64_t size)
{
    return truncate(path, static_cast<off_t>(size)) == 0;
}

namespace {

// What link() answers where the filesystem has no hard links, or none
// between these names, or none more for this file.
bool RefusesLinks(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS ||
           error == EXDEV || error == EMLINK;
}

}  // namespace

LinkResult LinkFile(const char* existing, const char* name)
{
    if (link(existing, name) == 0)
        return LinkResult::Linked;
    // A taken name gives EEXIST, which is Failed, while a link across filesystems gives EXDEV,
    // which is Refused.
    return RefusesLinks(errno) ? LinkResult::Refused : LinkResult::Failed;
}

bool RemoveFile(const char* path) { return unlink(path) == 0; }
// rename works only within one filesystem; across two it fails and gives false.
bool ReplaceFile(const char* from, const char* to) { return rename(from, to) == 0; }

bool SyncFolder(const char* path)
{
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The result is kept before close, so only the sync decides the answer.
    bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

}  // namespace platform
