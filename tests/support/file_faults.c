/* file_faults: preloaded into a program under test (LD_PRELOAD), it counts
 * the program's file calls on a few watched paths and acts on the Nth one,
 * so a test can stop a sequence of file steps at every point without any
 * hook in the program itself. Set through the environment:
 *
 *   FILE_FAULTS_PATHS  the watched paths, as the program names them,
 *                      separated by ':'
 *   FILE_FAULTS_AT     the number of the call to act on, from 1 (none when
 *                      unset)
 *   FILE_FAULTS_DO     "fail": that call fails with FILE_FAULTS_ERRNO (EIO
 *                      when unset); a close or fclose still closes, as the
 *                      system's do. "short": that call, a write, puts half
 *                      its bytes, and every later watched write fails with
 *                      FILE_FAULTS_ERRNO, as on a disk that just filled up.
 *                      "kill": the program gets SIGKILL before that call.
 *   FILE_FAULTS_TRACE  a file to which each watched call is appended as
 *                      "<number> <call> <path>\n"
 *   FILE_FAULTS_LINK_ERRNO  when set, every link on a watched path fails
 *                      with that errno, as on a filesystem without hard
 *                      links; the call is still counted and traced, so the
 *                      Nth call may still be one of them
 *
 * The calls counted: open (and its variants), fopen, write, fsync, truncate,
 * link, unlink, rename, close and fclose, on a watched path or on a
 * descriptor opened from one. Built without sanitizers: a sanitizer's own
 * interceptors in the program reach these through the next definition, as
 * they reach the C library's. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

enum { MAX_PATHS = 8, MAX_PATH_TEXT = 1024, MAX_FDS = 4096 };
enum Action { ACT_NONE, ACT_FAIL, ACT_SHORT, ACT_KILL };

static pthread_once_t g_once = PTHREAD_ONCE_INIT;
static char g_pathText[MAX_PATH_TEXT];
static const char* g_paths[MAX_PATHS];
static int g_pathCount;
static long g_at;
static enum Action g_action = ACT_NONE;
static int g_errno = EIO;
static const char* g_trace;
static int g_linkErrno;

static long g_calls;
static int g_diskFull;
/* Per descriptor: 1 + the index of the watched path it was opened from, or
 * 0. */
static unsigned char g_watchedFd[MAX_FDS];

static void* Real(const char* name)
{
    return dlsym(RTLD_NEXT, name);
}

#define REAL(type, name) ((type)Real(#name))

static void ReadPaths(const char* text)
{
    strncpy(g_pathText, text, MAX_PATH_TEXT - 1);
    for (char* p = g_pathText; *p && g_pathCount < MAX_PATHS;) {
        g_paths[g_pathCount++] = p;
        char* end = strchr(p, ':');
        if (!end)
            break;
        *end = '\0';
        p = end + 1;
    }
}

static void ReadSettings(void)
{
    const char* paths = getenv("FILE_FAULTS_PATHS");
    const char* at = getenv("FILE_FAULTS_AT");
    const char* act = getenv("FILE_FAULTS_DO");
    const char* err = getenv("FILE_FAULTS_ERRNO");
    if (paths)
        ReadPaths(paths);
    g_at = at ? strtol(at, NULL, 10) : 0;
    static const char* const kActions[] = {"none", "fail", "short", "kill"};
    for (int i = 0; act && i < 4; ++i)
        if (strcmp(act, kActions[i]) == 0)
            g_action = (enum Action)i;
    if (err)
        g_errno = (int)strtol(err, NULL, 10);
    g_trace = getenv("FILE_FAULTS_TRACE");
    const char* linkErr = getenv("FILE_FAULTS_LINK_ERRNO");
    if (linkErr)
        g_linkErrno = (int)strtol(linkErr, NULL, 10);
}

static void Setup(void)
{
    pthread_once(&g_once, ReadSettings);
}

/* 1 + the index of path among the watched ones, or 0. */
static int WatchedPath(const char* path)
{
    Setup();
    for (int i = 0; path && i < g_pathCount; ++i)
        if (strcmp(path, g_paths[i]) == 0)
            return i + 1;
    return 0;
}

static int WatchedFd(int fd)
{
    return fd >= 0 && fd < MAX_FDS ? g_watchedFd[fd] : 0;
}

static void SetWatchedFd(int fd, int watched)
{
    if (fd >= 0 && fd < MAX_FDS)
        g_watchedFd[fd] = (unsigned char)watched;
}

static void Trace(long number, const char* call, int watched)
{
    if (!g_trace)
        return;
    int fd = REAL(int (*)(const char*, int, ...), open)(g_trace, O_WRONLY | O_CREAT | O_APPEND,
                                                        0644);
    if (fd < 0)
        return;
    char line[MAX_PATH_TEXT + 64];
    int n = snprintf(line, sizeof(line), "%ld %s %s\n", number, call, g_paths[watched - 1]);
    if (n > 0)
        REAL(ssize_t (*)(int, const void*, size_t), write)(fd, line, (size_t)n);
    REAL(int (*)(int), close)(fd);
}

/* Counts a call on a watched path and says what to do with it. */
static enum Action Step(const char* call, int watched)
{
    Setup();
    long number = __atomic_add_fetch(&g_calls, 1, __ATOMIC_SEQ_CST);
    Trace(number, call, watched);
    if (number != g_at)
        return ACT_NONE;
    if (g_action == ACT_KILL)
        kill(getpid(), SIGKILL);
    return g_action;
}

static int Fail(void)
{
    errno = g_errno;
    return -1;
}

/* Before an open of path: what WatchedPath says, or -1 when the call is to
 * fail. */
static int BeforeOpen(const char* path)
{
    int watched = WatchedPath(path);
    return watched && Step("open", watched) != ACT_NONE ? -1 : watched;
}

static int AfterOpen(int fd, int watched)
{
    if (fd >= 0)
        SetWatchedFd(fd, watched);
    return fd;
}

static mode_t ModeOf(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
}

/* An open with a mode behind its flags, params its parameter list and args
 * the arguments it passes on. */
#define OPEN_FUNCTION(name, params, args)                                          \
    int name params                                                                \
    {                                                                              \
        va_list more;                                                              \
        va_start(more, flags);                                                     \
        mode_t mode = ModeOf(flags, more);                                         \
        va_end(more);                                                              \
        int watched = BeforeOpen(path);                                            \
        if (watched < 0)                                                           \
            return Fail();                                                         \
        return AfterOpen(((int(*) params)Real(#name))args, watched);               \
    }
/* What the fortified headers call in place of open. */
#define CHECKED_OPEN_FUNCTION(name)                                                \
    int name(const char* path, int flags)                                          \
    {                                                                              \
        int watched = BeforeOpen(path);                                            \
        if (watched < 0)                                                           \
            return Fail();                                                         \
        int (*real)(const char*, int) = (int (*)(const char*, int))Real(#name);     \
        return AfterOpen(real(path, flags), watched);                              \
    }

#define PATH_PARAMS (const char* path, int flags, ...)
#define AT_PARAMS (int dirfd, const char* path, int flags, ...)
OPEN_FUNCTION(open, PATH_PARAMS, (path, flags, mode))
OPEN_FUNCTION(open64, PATH_PARAMS, (path, flags, mode))
OPEN_FUNCTION(openat, AT_PARAMS, (dirfd, path, flags, mode))
OPEN_FUNCTION(openat64, AT_PARAMS, (dirfd, path, flags, mode))
CHECKED_OPEN_FUNCTION(__open_2)
CHECKED_OPEN_FUNCTION(__open64_2)

static FILE* FopenWith(const char* name, const char* path, const char* mode)
{
    int watched = WatchedPath(path);
    if (watched && Step("fopen", watched) != ACT_NONE) {
        errno = g_errno;
        return NULL;
    }
    FILE* file = ((FILE * (*)(const char*, const char*)) Real(name))(path, mode);
    if (file)
        SetWatchedFd(fileno(file), watched);
    return file;
}

FILE* fopen(const char* path, const char* mode) { return FopenWith("fopen", path, mode); }
FILE* fopen64(const char* path, const char* mode) { return FopenWith("fopen64", path, mode); }

ssize_t write(int fd, const void* data, size_t n)
{
    ssize_t (*real)(int, const void*, size_t) = REAL(ssize_t (*)(int, const void*, size_t), write);
    int watched = WatchedFd(fd);
    if (!watched)
        return real(fd, data, n);
    enum Action action = Step("write", watched);
    if (action == ACT_FAIL || g_diskFull)
        return Fail();
    if (action == ACT_SHORT) {
        g_diskFull = 1;
        if (n < 2)
            return Fail();
        return real(fd, data, n / 2);
    }
    return real(fd, data, n);
}

int fsync(int fd)
{
    int watched = WatchedFd(fd);
    if (watched && Step("fsync", watched) != ACT_NONE)
        return Fail();
    return REAL(int (*)(int), fsync)(fd);
}

int close(int fd)
{
    int watched = WatchedFd(fd);
    SetWatchedFd(fd, 0);
    enum Action action = watched ? Step("close", watched) : ACT_NONE;
    int result = REAL(int (*)(int), close)(fd);
    return action != ACT_NONE ? Fail() : result;
}

int fclose(FILE* file)
{
    int fd = fileno(file);
    int watched = WatchedFd(fd);
    SetWatchedFd(fd, 0);
    enum Action action = watched ? Step("fclose", watched) : ACT_NONE;
    int result = REAL(int (*)(FILE*), fclose)(file);
    if (action == ACT_NONE)
        return result;
    errno = g_errno;
    return EOF;
}

#define PATH_FUNCTION(name, call, type)                                            \
    int name(const char* path, type value)                                         \
    {                                                                              \
        int watched = WatchedPath(path);                                           \
        if (watched && Step(call, watched) != ACT_NONE)                            \
            return Fail();                                                         \
        return ((int (*)(const char*, type))Real(#name))(path, value);             \
    }
/* refusal: the errno with which every watched call fails after it has been
 * counted, or 0. */
#define TWO_PATH_FUNCTION(name, refusal)                                           \
    int name(const char* from, const char* to)                                     \
    {                                                                              \
        int watched = WatchedPath(from) ? WatchedPath(from) : WatchedPath(to);     \
        if (watched && Step(#name, watched) != ACT_NONE)                           \
            return Fail();                                                         \
        if (watched && (refusal) != 0) {                                           \
            errno = (refusal);                                                     \
            return -1;                                                             \
        }                                                                          \
        return ((int (*)(const char*, const char*))Real(#name))(from, to);         \
    }

PATH_FUNCTION(truncate, "truncate", off_t)
PATH_FUNCTION(truncate64, "truncate", off_t)
TWO_PATH_FUNCTION(link, g_linkErrno)
TWO_PATH_FUNCTION(rename, 0)

int unlink(const char* path)
{
    int watched = WatchedPath(path);
    if (watched && Step("unlink", watched) != ACT_NONE)
        return Fail();
    return REAL(int (*)(const char*), unlink)(path);
}
