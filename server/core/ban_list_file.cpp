#include "core/ban_list_file.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

const char kListName[] = "ostl-svr.banlist";
const char kOldListName[] = "ostl-svr.banlist.old";
const char kNewListName[] = "ostl-svr.banlist.new";

// RakNet's ban texts hold at most 15 characters.
constexpr size_t kMaxAddressLength = 15;

// Reads the words of an open list as the loader always has: at most 19
// characters each, so a longer word reads as several. False on a read error.
bool ReadWords(FILE* file, const std::function<void(const char*)>& onWord)
{
    char word[20];
    while (fscanf(file, "%19s", word) == 1)
        onWord(word);
    return ferror(file) == 0;
}

bool WriteLine(FILE* file, const char* address) { return fprintf(file, "%s\n", address) >= 0; }

// Writes the words of the list other than address into a new file and puts
// it on disk; false, with the new file gone, on any failure.
bool WriteFilteredCopy(FILE* list, const char* address)
{
    FILE* copy = fopen(kNewListName, "w");
    if (!copy)
        return false;
    bool written = true;
    bool read = ReadWords(list, [&](const char* word) {
        if (strcmp(word, address) != 0)
            written = written && WriteLine(copy, word);
    });
    bool onDisk = platform::FlushToDisk(copy);
    bool closed = fclose(copy) == 0;
    if (read && written && onDisk && closed)
        return true;
    remove(kNewListName);
    return false;
}

// The current list becomes the .old file and the new one takes its place;
// when the second step fails the current list is put back.
bool ReplaceList()
{
    if (rename(kListName, kOldListName) != 0)
        return false;
    if (rename(kNewListName, kListName) == 0)
        return true;
    rename(kOldListName, kListName);
    return false;
}

}  // namespace

bool CBanListFile::IsStorable(const char* address)
{
    if (!address)
        return false;
    size_t length = strspn(address, "0123456789.*");
    return length > 0 && length <= kMaxAddressLength && address[length] == '\0';
}

bool CBanListFile::ForEach(const std::function<void(const char*)>& onAddress)
{
    FILE* list = fopen(kListName, "r");
    if (!list)
        return false;
    bool read = ReadWords(list, onAddress);
    fclose(list);
    return read;
}

bool CBanListFile::Append(const char* address)
{
    FILE* list = fopen(kListName, "a");
    if (!list)
        return false;
    bool written = WriteLine(list, address);
    return fclose(list) == 0 && written;
}

bool CBanListFile::Remove(const char* address)
{
    FILE* list = fopen(kListName, "r");
    if (!list)
        return false;
    bool copied = WriteFilteredCopy(list, address);
    fclose(list);
    if (!copied)
        return false;
    if (ReplaceList())
        return true;
    remove(kNewListName);
    return false;
}
