// The operating-system services the server needs, behind one header. The
// POSIX implementation is platform_posix.cpp; another system gets a sibling
// file with the same functions.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Millisecond tick, wrapping at 2^32. Tests may replace the source; nullptr
// restores the system's monotonic clock.
using TickSource = uint32_t (*)();
uint32_t GetTickMs();
void SetTickSource(TickSource source);

// High-resolution counter and its ticks per second.
uint64_t GetHighResCounter();
uint64_t GetHighResFrequency();

// Microseconds of a monotonic clock, for timing statistics.
uint64_t GetMonotonicMicroseconds();

void SleepMs(uint32_t ms);

// Flushes and closes every open C runtime file, then ends the process with
// the exit code at once: no static destructors run and no other thread (such
// as RakNet's) gets to run on into a half torn-down process.
[[noreturn]] void ExitImmediately(int code);

// Makes SIGINT, SIGTERM and SIGHUP set *flag to 1 and nothing else.
void InstallQuitHandlers(std::atomic<uint8_t>* flag);

// Dynamic libraries. On failure LoadLibrary and FindSymbol return nullptr
// and set *error to the system's error number (0 when there is none).
struct Library;
Library* LoadLibrary(const char* path, int* error);
void* FindSymbol(Library* library, const char* name, int* error = nullptr);
void FreeLibrary(Library* library);
// The file name of a plugin library: "plugins/<name>.so" here.
std::string PluginLibraryPath(const char* name);

// One directory entry; names are sorted bytewise, "." and ".." left out.
enum class EntryType : uint8_t { File, Directory, Other };
struct DirEntry {
    std::string name;
    EntryType type;    // of the entry itself: a symbolic link is Other
    EntryType target;  // what a symbolic link points to, else the same as type
};
// False when the folder cannot be opened.
bool ListDirectory(const std::string& path, std::vector<DirEntry>* entries);

// Regular files for reading. OpenRegularFile follows symbolic links but opens
// only a regular file, so it never waits on a FIFO or touches a device; it
// reports the size at opening. nullptr when the path names anything else or
// cannot be opened.
struct File;
File* OpenRegularFile(const char* path, uint64_t* size);
// Reads up to n bytes from offset; fewer only at the end of the file or on a
// read error.
size_t ReadFileAt(File* file, uint64_t offset, void* buffer, size_t n);
// False when the system reports an error for the file's last writes; the
// file is closed either way.
bool CloseFile(File* file);

// Files written with every step checked, for records that must never be
// left half written. OpenFileForAppend opens for reading and appending,
// creating the file when missing, and reports its size; CreateNewFile
// fails when the name is taken. Both nullptr on failure.
File* OpenFileForAppend(const char* path, uint64_t* size);
File* CreateNewFile(const char* path);
// Writes all n bytes at the file's end or position; false when the system
// stops part way (a disk that is full), with an unknown part written.
bool WriteToFile(File* file, const void* data, size_t n);
// Waits until the system has the file's contents on disk.
bool SyncFile(File* file);
// Cuts the file at path back to size.
bool TruncateFile(const char* path, uint64_t size);

// Names in a folder. LinkFile gives the file at existing a second name,
// failing when that name is taken, and tells apart a filesystem that
// refuses second names there (FAT and exFAT volumes, many network shares,
// some container mounts) from other failures; ReplaceFile moves from onto
// to in one step, so to names either the file it named before or the moved
// one; SyncFolder waits until the folder's names are on disk.
enum class LinkResult : uint8_t { Linked, Refused, Failed };
LinkResult LinkFile(const char* existing, const char* name);
bool RemoveFile(const char* path);
bool ReplaceFile(const char* from, const char* to);
bool SyncFolder(const char* path);

}  // namespace platform
