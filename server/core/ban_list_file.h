// The ban list's record across runs: "ostl-svr.banlist" in the working
// folder, one address text a line, read back as words of at most 19
// characters. Every unban leaves the list as it was before as
// "ostl-svr.banlist.old".
#pragma once

#include <functional>

class CBanListFile {
public:
    // Whether an address text survives being written and read back, and so
    // may go into the file: 1 to 15 characters, each a digit, '.' or '*'
    // (RakNet's longest ban text and its wildcard).
    static bool IsStorable(const char* address);

    // Calls onAddress with each word of the file in order; false when there
    // is no file or it cannot be read to its end.
    static bool ForEach(const std::function<void(const char*)>& onAddress);
    // Appends one line; false when the file cannot be opened or written.
    static bool Append(const char* address);
    // Rewrites the file without any line equal to address (exactly, case
    // included). The new list is written to a temporary file and checked
    // before it replaces the old one, which stays as the .old file; on any
    // failure the list is left as it was and false is returned.
    static bool Remove(const char* address);
};
