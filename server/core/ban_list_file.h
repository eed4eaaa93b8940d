// The ban list's record across runs: "ostl-svr.banlist" in the working
// folder, one address text a line, read back as words of at most 19
// characters. Every unban leaves the list as it was before as
// "ostl-svr.banlist.old". The list's name alone is the record: whatever
// fails or stops the server part way, it names the whole list as it was
// before a change or the whole list after it.
#pragma once

#include <cstdint>
#include <functional>

class CBanListFile {
public:
    enum class Result : uint8_t {
        Saved,
        // The list could not be opened (or, to unban, read); nothing changed.
        NotOpened,
        // The change could not be written; the list is as it was.
        Failed,
        // The list holds the change, but its folder could not be synced, so
        // a power cut may still bring the previous list back.
        NotSynced,
    };

    // Whether an address text survives being written and read back, and so
    // may go into the file: 1 to 15 characters, each a digit, '.' or '*'
    // (RakNet's longest ban text and its wildcard).
    static bool IsStorable(const char* address);

    // Calls onAddress with each word of the file in order; false when there
    // is no file or it cannot be read to its end.
    static bool ForEach(const std::function<void(const char*)>& onAddress);
    // Appends one line and waits until it is on disk; when that fails part
    // way, the file is cut back to what it held before.
    static Result Append(const char* address);
    // Rewrites the file without any line equal to address (exactly, case
    // included). The new list is written and put on disk under a name of
    // its own, the current list gets the .old name as a second name (where
    // the filesystem refuses those, .old gets a copy of it, put on disk
    // whole), and the new list then takes the list's name in one step.
    static Result Remove(const char* address);
};
