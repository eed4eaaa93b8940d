// libFuzzer target over the parsers of local input, through the functions
// the server runs at start-up and on bans: the first byte picks one, the
// rest is its text.
//
//   0  the command line (blank-separated words before the first NUL, if
//      any) and server.cfg (the rest, as a file), then the name suffix:
//      every text setting stays terminated within its field, the player
//      limit within 1 and the cap, and the suffix stands at the end of the
//      name
//   1  the ban list file (all but the first line) loaded, and the address
//      of the first line banned and unbanned: the ban adds the address
//      (when it can be stored) after the words that were there, the unban
//      removes every copy of it and keeps the rest in order
//   2  a content store of the lines' files ([content byte][store path]
//      each): every listed name fits its field, names are unique without
//      regard to case, each first name reads back from disk with its
//      recorded size and digest, and the custom weapons registered from
//      the store are valid
//   3  a custom weapon file name: a name that parses names an id, slot and
//      base weapon within their ranges
//
// A broken property aborts, so libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/ban_list_file.h"
#include "core/globals.h"
#include "core/server.h"
#include "shared/network_manager.h"
#include "shared/server_file_list.h"
#include "shared/sha1.h"
#include "support/temp_dir.h"
#include "world/custom_weapons.h"

namespace {

namespace fs = std::filesystem;

enum Parser : uint8_t { PARSE_CONFIG, PARSE_BAN_LIST, PARSE_STORE, PARSE_WEAPON_NAME, kParsers };

const char kBanList[] = "ostl-svr.banlist";
const char kStoreFolder[] = "store";

// The folder the inputs work in, for the whole run: in memory where the
// system has it, since inputs write and flush files by the thousand.
const TempDir& FuzzFolder()
{
    static const TempDir folder(fs::is_directory("/dev/shm") ? "/dev/shm"
                                                             : fs::temp_directory_path().string());
    return folder;
}

void Check(bool property, const char* what)
{
    if (property)
        return;
    fprintf(stderr, "parser fuzzer: %s\n", what);
    abort();
}

void WriteFile(const fs::path& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

size_t TextLength(const char* text) { return strnlen(text, 4096); }

// A copy made by a getter: an unterminated field would run on into the
// fields after it.
template <class Getter>
size_t CopiedLength(const CServer& server, Getter getter)
{
    char buffer[1024];
    (server.*getter)(buffer, sizeof(buffer));
    return TextLength(buffer);
}

// What -appendname leaves to be appended: the last one's value, cut to 63.
std::string ExpectedSuffix(const std::vector<std::string>& words)
{
    std::string suffix;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == "-appendname")
            suffix = words[i + 1].substr(0, 63);
    }
    return suffix;
}

void FuzzConfig(const std::string& text)
{
    size_t split = text.find('\0');
    std::string line = split == std::string::npos ? "" : text.substr(0, split);
    WriteFile("server.cfg", split == std::string::npos ? text : text.substr(split + 1));
    std::vector<std::string> words = {"server"};
    for (const std::string& word : Split(line, ' '))
        if (!word.empty())
            words.push_back(word);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());

    CServer server(CServer::DefaultsOnly{});
    server.ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    server.LoadConfig("server.cfg");
    server.ApplyNameSuffix();

    char name[1024];
    server.GetServerName(name, sizeof(name));
    Check(TextLength(name) <= 127, "server name");
    Check(CopiedLength(server, &CServer::GetGameModeText) <= 63, "game mode");
    Check(CopiedLength(server, &CServer::GetMapName) <= 63, "map name");
    Check(CopiedLength(server, &CServer::GetAdminPassword) <= 63, "administrator password");
    Check(CopiedLength(server, &CServer::GetServerPassword) <= 63, "password");
    Check(TextLength(server.GetVersionText()) <= 11, "version");
    Check(TextLength(server.GetBindHost()) <= 63, "bind host");
    Check(TextLength(server.GetPluginList()) <= 255, "plugin list");
    Check(server.GetPlayerCap() >= 1 && server.GetPlayerCap() <= 100, "player cap");
    Check(server.GetMaxPlayers() >= 1 && server.GetMaxPlayers() <= server.GetPlayerCap(),
          "maximum players");
    std::string suffix = ExpectedSuffix(words);
    size_t length = TextLength(name);
    Check(length >= suffix.size() && suffix == name + (length - suffix.size()), "name suffix");
}

// A word that begins with a zero byte reads as empty and names nothing; a
// rewrite may drop it.
std::vector<std::string> BanListWords()
{
    std::vector<std::string> words;
    CBanListFile::ForEach([&](const char* word) {
        if (word[0] != '\0')
            words.emplace_back(word);
    });
    return words;
}

void FuzzBanList(const std::string& text)
{
    size_t split = text.find('\n');
    std::string address = text.substr(0, std::min(split, text.find('\0')));
    WriteFile(kBanList, split == std::string::npos ? "" : text.substr(split + 1));
    std::vector<std::string> expected = BanListWords();

    // Not started: RakNet's list is left alone, the file is the server's.
    g_pNetworkManager = new CNetworkManager;
    CServer server(CServer::DefaultsOnly{});  // deletes the network manager
    server.LoadBanList();
    server.BanIP(address.c_str());
    if (CBanListFile::IsStorable(address.c_str()))
        expected.push_back(address);
    Check(BanListWords() == expected, "the ban adds the address after the list");
    server.UnbanIP(address.c_str());
    std::erase(expected, address);
    Check(BanListWords() == expected, "the unban removes the address and keeps the rest");
}

// A path that stays inside the store: no empty, "." or ".." part.
bool StaysInside(const std::string& path)
{
    std::vector<std::string> parts = Split(path, '/');
    if (parts.empty() || path.back() == '/')
        return false;
    for (const std::string& part : parts)
        if (part.empty() || part == "." || part == ".." || part.size() > 255)
            return false;
    return true;
}

void WriteStoreFiles(const std::string& text)
{
    std::error_code ec;
    fs::remove_all(kStoreFolder, ec);
    fs::create_directory(kStoreFolder, ec);
    for (const std::string& line : Split(text, '\n')) {
        if (line.size() < 2 || !StaysInside(line.substr(1)))
            continue;
        fs::path path = fs::path(kStoreFolder) / line.substr(1);
        fs::create_directories(path.parent_path(), ec);
        WriteFile(path, line[0] == '\0' ? "" : line.substr(0, 1));
    }
}

void CheckStoredFile(const CServerFileList& store, const ServerFileEntry& entry)
{
    char path[4096];
    const char* name = nullptr;
    uint32_t size = 0;
    if (!store.GetFilePath(entry.pDigest, path, sizeof(path), &name, &size))
        return;
    // A name cut to its field names no file on disk.
    if (!fs::is_regular_file(path))
        return;
    std::string contents = ReadFile(path);
    uint8_t digest[kSha1Length];
    ComputeSHA1(digest, reinterpret_cast<const uint8_t*>(contents.data()),
                static_cast<uint32_t>(contents.size()));
    Check(contents.size() == size, "recorded size");
    Check(memcmp(digest, entry.pDigest, kSha1Length) == 0, "recorded digest");
}

void FuzzStore(const std::string& text)
{
    WriteStoreFiles(text);
    CServerFileList store((FuzzFolder().Path() + "/" + kStoreFolder).c_str());
    std::vector<ServerFileEntry> entries;
    store.CollectEntries(&entries);
    std::set<std::string> lowered;
    for (const ServerFileEntry& entry : entries) {
        std::string name = entry.pszName;
        Check(name.size() <= 127, "store name length");
        for (char& c : name)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        Check(lowered.insert(name).second, "store names unique without regard to case");
        CheckStoredFile(store, entry);
    }
    std::vector<const char*> weapons;
    store.ListByPrefix(&weapons, "weapons/");
    for (const char* name : weapons)
        Check(strncmp(name, "weapons/", 8) == 0, "weapon listing");
    LoadCustomWeapons(store);
    for (int32_t id = kFirstCustomWeapon; id <= kLastCustomWeapon; ++id) {
        if (GetSlotForWeapon(id) == kNoWeaponSlot)
            continue;
        int32_t base = GetBaseWeapon(id);
        Check(IsWeaponSlot(GetSlotForWeapon(id)), "custom weapon slot");
        Check((base >= 0 && base <= 33) || base == 80 || base == 81, "custom weapon base");
    }
}

void FuzzWeaponName(const std::string& text)
{
    int32_t id = -1;
    int32_t slot = -1;
    int32_t base = -1;
    if (!ParseCustomWeaponName(text.c_str(), &id, &slot, &base))
        return;
    Check(id >= kFirstCustomWeapon && id <= kLastCustomWeapon, "weapon id");
    Check(IsWeaponSlot(slot), "weapon slot");
    Check((base >= 0 && base <= 33) || base == 80 || base == 81, "base weapon");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ScopedWorkingDir inFolder(FuzzFolder().Path());
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % kParsers) {
    case PARSE_CONFIG:
        FuzzConfig(text);
        break;
    case PARSE_BAN_LIST:
        FuzzBanList(text);
        break;
    case PARSE_STORE:
        FuzzStore(text);
        break;
    default:
        FuzzWeaponName(text);
        break;
    }
    return 0;
}
