#include "core/ban_list_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

const char kListName[] = "ostl-svr.banlist";
const char kOldListName[] = "ostl-svr.banlist.old";
const char kNewListName[] = "ostl-svr.banlist.new";
// The folder that holds all three names.
const char kListFolder[] = ".";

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

// The list's words other than address, a line each; false when the list
// cannot be opened or read to its end.
bool ReadListWithout(const char* address, std::string* kept)
{
    FILE* list = fopen(kListName, "r");
    if (!list)
        return false;
    bool read = ReadWords(list, [&](const char* word) {
        if (strcmp(word, address) != 0)
            kept->append(word).push_back('\n');
    });
    fclose(list);
    return read;
}

// Puts contents on disk under name, which must be free; false, with the
// name gone, on any failure.
bool WriteNewFile(const char* name, const std::string& contents)
{
    platform::File* file = platform::CreateNewFile(name);
    if (!file)
        return false;
    bool written = platform::WriteToFile(file, contents.data(), contents.size()) &&
                   platform::SyncFile(file);
    if (platform::CloseFile(file) && written)
        return true;
    platform::RemoveFile(name);
    return false;
}

// The same, replacing whatever an earlier run left under name.
bool WriteWholeFile(const char* name, const std::string& contents)
{
    platform::RemoveFile(name);
    return WriteNewFile(name, contents);
}

// The file's bytes as they are on disk; false when it cannot be opened or
// read to its end.
bool ReadFileBytes(const char* name, std::string* contents)
{
    uint64_t size = 0;
    platform::File* file = platform::OpenRegularFile(name, &size);
    if (!file)
        return false;
    contents->resize(size);
    bool read = platform::ReadFileAt(file, 0, contents->data(), contents->size()) == size;
    platform::CloseFile(file);
    return read;
}

// Puts the list as it is now under the .old name, which must be free: as a
// second name, or where the filesystem refuses those, as a copy of its
// bytes on disk whole before the list's name may move on.
bool KeepListAsOld()
{
    platform::LinkResult linked = platform::LinkFile(kListName, kOldListName);
    if (linked != platform::LinkResult::Refused)
        return linked == platform::LinkResult::Linked;
    std::string contents;
    return ReadFileBytes(kListName, &contents) && WriteNewFile(kOldListName, contents);
}

// A list that does not end in a line end (cut short by a crash, or edited
// by hand) gets one first, so its last word stays a word of its own.
bool EndsInLineEnd(platform::File* file, uint64_t size)
{
    char last = '\n';
    return size == 0 || (platform::ReadFileAt(file, size - 1, &last, 1) == 1 && last == '\n');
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

CBanListFile::Result CBanListFile::Append(const char* address)
{
    uint64_t size = 0;
    platform::File* list = platform::OpenFileForAppend(kListName, &size);
    if (!list)
        return Result::NotOpened;
    std::string line = EndsInLineEnd(list, size) ? "" : "\n";
    line.append(address).push_back('\n');
    bool written =
        platform::WriteToFile(list, line.data(), line.size()) && platform::SyncFile(list);
    if (platform::CloseFile(list) && written)
        return Result::Saved;
    // A part of the line left behind would join the next one.
    platform::TruncateFile(kListName, size);
    return Result::Failed;
}

CBanListFile::Result CBanListFile::Remove(const char* address)
{
    std::string kept;
    if (!ReadListWithout(address, &kept))
        return Result::NotOpened;
    if (!WriteWholeFile(kNewListName, kept))
        return Result::Failed;
    // .old must be free; a failure to free it shows when the list goes there.
    platform::RemoveFile(kOldListName);
    if (!KeepListAsOld() || !platform::ReplaceFile(kNewListName, kListName)) {
        platform::RemoveFile(kNewListName);
        return Result::Failed;
    }
    return platform::SyncFolder(kListFolder) ? Result::Saved : Result::NotSynced;
}
