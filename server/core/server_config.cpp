// Settings: built-in defaults, the command line, server.cfg and the
// server-name suffix, applied in that order by the constructor.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <BitStream.h>

#include "core/log.h"
#include "core/safe_str.h"
#include "core/server.h"
#include "shared/network_manager.h"
#include "shared/wire_text.h"

namespace {

// Serves twice: as the cap when -maxplayers is absent and as the replacement for a value outside 1
// to 100.
constexpr uint32_t kDefaultPlayerCap = 100;
// fgets takes at most 511 characters per read, newline included; the rest of a longer line comes
// back as the next line and is parsed on its own.
constexpr int kConfigLineSize = 512;

// Text without leading digits gives 0, so "-port abc" stores 0 rather than failing.
int ParseInt(const char* text) { return static_cast<int>(strtol(text, nullptr, 10)); }

// The size is tested while still signed, since a negative one would turn into a huge length in the
// cast. A null buffer or a size below 1 leaves the caller's memory untouched.
void CopyOut(char* buffer, int32_t size, const char* field)
{
    if (!buffer || size < 1)
        return;
    SafeStrCopy(buffer, field, static_cast<uint32_t>(size));
}

}  // namespace

// Has to run before the command line and the config file are read: both overwrite only what they
// mention, and ParseConfigLine consults the command-line fields cleared here.
void CServer::SetDefaults()
{
    m_nMaxPlayers = 50;
    m_nPort = 8192;
    m_szPassword[0] = '\0';
    SafeStrCopy(m_szServerName, "Ostrel Server", sizeof(m_szServerName));
    SafeStrCopy(m_szMapName, "Sandreth", sizeof(m_szMapName));
    SafeStrCopy(m_szGameModeText, "Default", sizeof(m_szGameModeText));
    m_szAdminPassword[0] = '\0';
    m_szPlugins[0] = '\0';
    m_szBindHost[0] = '\0';
    SafeStrCopy(m_szVersion, "04rel002", sizeof(m_szVersion));
    m_nPlayerCap = kDefaultPlayerCap;
    m_nCmdLinePort = 0;
    m_bCmdLineBindIp = 0;
    m_bCmdLineAppendName = 0;
    m_szCmdLineBindIp[0] = '\0';
    m_szNameSuffix[0] = '\0';
    m_bCmdLineNoAntiCheat = 0;
    m_bAllowRunAsRoot = 0;
    m_bAntiCheatOff = 0;
}

void CServer::ParseCommandLine(int argc, char** argv)
{
    // A value is read from the argument after the option, which is then
    // examined as an option of its own in the next step.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // The two options without a value are tested before the check for a missing one, so they
        // also work as the last argument.
        if (strcmp(arg, "-noanticheat") == 0) {
            m_bCmdLineNoAntiCheat = 1;
            m_bAntiCheatOff = 1;
        } else if (strcmp(arg, "-allow-server-runas-root") == 0) {
            m_bAllowRunAsRoot = 1;
        } else if (!value) {
            continue;
        } else if (strcmp(arg, "-port") == 0) {
            // Kept apart from m_nPort because a positive value here makes ParseConfigLine skip the
            // "port" key. With 0 or less the file may still set the port.
            m_nCmdLinePort = ParseInt(value);
            m_nPort = static_cast<uint32_t>(m_nCmdLinePort);
        } else if (strcmp(arg, "-bindip") == 0) {
            m_bCmdLineBindIp = 1;
            SafeStrCopy(m_szCmdLineBindIp, value, sizeof(m_szCmdLineBindIp));
            SafeStrCopy(m_szBindHost, m_szCmdLineBindIp, sizeof(m_szBindHost));
        } else if (strcmp(arg, "-maxplayers") == 0) {
            int cap = ParseInt(value);
            // Out-of-range caps are not moved to the nearest bound: 0 and 500 both give 100. A cap
            // of 20 then pulls the default limit of 50 down to 20, while a cap of 80 leaves it at
            // 50.
            m_nPlayerCap = (cap < 1 || cap > 100) ? kDefaultPlayerCap : static_cast<uint32_t>(cap);
            if (m_nMaxPlayers > m_nPlayerCap)
                m_nMaxPlayers = m_nPlayerCap;
        } else if (strcmp(arg, "-appendname") == 0) {
            // The suffix is only stored here; joining it to the name now would be undone by a
            // "servername" line read later.
            m_bCmdLineAppendName = 1;
            SafeStrCopy(m_szNameSuffix, value, sizeof(m_szNameSuffix));
        }
    }
}

// A file that cannot be opened leaves the defaults and command-line values in force, without a log
// line.
void CServer::LoadConfig(const char* fileName)
{
    FILE* file = fopen(fileName, "r");
    if (!file)
        return;
    char line[kConfigLineSize];
    while (fgets(line, sizeof(line), file)) {
        // Files edited on Windows end their lines in "\r\n"; the '\r' must
        // not become part of a password or a plugin name.
        size_t len = strlen(line);
        // The newline goes first because the '\r' sits before it; a last line without a newline
        // passes through unchanged.
        if (len > 0 && line[len - 1] == '\n')
            line[--len] = '\0';
        if (len > 0 && line[len - 1] == '\r')
            line[--len] = '\0';
        ParseConfigLine(line);
    }
    fclose(file);
}

// Reads a text key's value straight into its field; false (and the key's
// warning) when the line has no value.
bool CServer::ParseTextKey(const char* line, const char* key, const char* format, char* field,
                           uint32_t size)
{
    char word[64];
    // The formats come from the fixed key table, never from the file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int read = sscanf(line, format, word, field);
#pragma GCC diagnostic pop
    // Both the key and a value must convert. A bare "password" line gives 1, and the field keeps
    // what it held before.
    if (read != 2) {
        LogPrintf("Warning: parameters for '%s' in config were not as expected\n", key);
        return false;
    }
    field[size - 1] = '\0';
    return true;
}

// Returns the number of fields read (2 when the value is there); logs the
// key's warning otherwise.
int CServer::ParseNumberKey(const char* line, const char* key, int* value)
{
    char word[64];
    // On a missing or non-numeric value the caller's variable is not written, so callers preset it
    // with their fallback.
    int read = sscanf(line, "%63s %d", word, value);
    if (read != 2)
        LogPrintf("Warning: parameters for '%s' in config were not as expected\n", key);
    return read;
}

void CServer::ParseConfigLine(char* line)
{
    char key[64];
    // A blank line yields no word and ends here. A key that matches nothing below is ignored
    // silently.
    if (sscanf(line, "%63s", key) != 1)
        return;

    struct TextKey {
        const char* name;
        const char* format;
        char* field;
        uint32_t size;
    };
    // Each width is one less than its field's size, leaving room for the terminator: 127 for the
    // 128 bytes of the server name. Change the two together. A value runs to the end of the line,
    // inner spaces included.
    const TextKey textKeys[] = {
        {"servername", "%63s %127[^\n]s", m_szServerName, sizeof(m_szServerName)},
        {"mapname", "%63s %63[^\n]s", m_szMapName, sizeof(m_szMapName)},
        {"gamemode", "%63s %63[^\n]s", m_szGameModeText, sizeof(m_szGameModeText)},
        {"password", "%63s %63[^\n]s", m_szPassword, sizeof(m_szPassword)},
        {"plugins", "%63s %255[^\n]s", m_szPlugins, sizeof(m_szPlugins)},
        {"bindhost", "%63s %63[^\n]s", m_szBindHost, sizeof(m_szBindHost)},
        {"adminpass", "%63s %63[^\n]s", m_szAdminPassword, sizeof(m_szAdminPassword)},
        {"version", "%63s %11[^\n]s", m_szVersion, sizeof(m_szVersion)},
    };
    for (const TextKey& k : textKeys) {
        if (strcasecmp(key, k.name) != 0)
            continue;
        // The field pointer identifies the "bindhost" row; an address from -bindip wins over the
        // file.
        if (k.field == m_szBindHost && m_bCmdLineBindIp)
            return;
        ParseTextKey(line, k.name, k.format, k.field, k.size);
        return;
    }

    if (strcasecmp(key, "maxplayers") == 0) {
        // Starting from the current limit makes a malformed line keep it. Otherwise the value is
        // clamped: with a cap of 20, "maxplayers 50" gives 20 and "maxplayers 0" gives 1.
        int value = static_cast<int>(m_nMaxPlayers);
        ParseNumberKey(line, "maxplayers", &value);
        if (value < 1)
            value = 1;
        if (static_cast<uint32_t>(value) > m_nPlayerCap)
            value = static_cast<int>(m_nPlayerCap);
        m_nMaxPlayers = static_cast<uint32_t>(value);
    } else if (strcasecmp(key, "port") == 0) {
        if (m_nCmdLinePort > 0)
            return;
        int value = static_cast<int>(m_nPort);
        if (ParseNumberKey(line, "port", &value) == 2)
            m_nPort = static_cast<uint32_t>(value);
    } else if (strcasecmp(key, "anticheat") == 0) {
        if (m_bCmdLineNoAntiCheat)
            return;
        int value = 0;
        // A line without a readable number counts as 0 and so switches the anti-cheat off, as
        // "anticheat 0" does.
        if (ParseNumberKey(line, "anticheat", &value) != 2)
            value = 0;
        m_bAntiCheatOff = value == 0 ? 1 : 0;
    }
}

// Appends to whatever name is stored, so it must follow a fresh copy of the name; a second call
// would add the suffix again.
void CServer::ApplyNameSuffix()
{
    size_t suffixLen = strlen(m_szNameSuffix);
    if (suffixLen == 0)
        return;
    constexpr size_t kMaxName = sizeof(m_szServerName) - 1;
    size_t nameLen = strlen(m_szServerName);
    // The name gives way, not the suffix: 120 characters plus a suffix of 10 exceed 127, so the
    // name is cut to 117. The suffix holds at most 63, so the subtraction cannot wrap.
    if (nameLen + suffixLen > kMaxName)
        nameLen = kMaxName - suffixLen;
    // The extra byte is the suffix's terminator, which ends the joined name.
    memcpy(m_szServerName + nameLen, m_szNameSuffix, suffixLen + 1);
}

void CServer::SetServerName(const char* name)
{
    // The suffix is joined before sending because SendServerName reads the stored field, so
    // clients get the full name.
    SafeStrCopy(m_szServerName, name, sizeof(m_szServerName));
    ApplyNameSuffix();
    SendServerName();
}

void CServer::SendServerName()
{
    if (!g_pNetworkManager)
        return;
    RakNet::BitStream message;
    CNetworkManager::WriteMessageId(message, MSG_SERVER_NAME);
    WriteText(message, TEXT_LENGTH_8, m_szServerName);
    g_pNetworkManager->Broadcast(message);
}

void CServer::GetServerName(char* buffer, int32_t size) const
{
    if (!buffer || size < 1)
        return;
    buffer[0] = '\0';
    buffer[size - 1] = '\0';
    SafeStrCopy(buffer, m_szServerName, static_cast<uint32_t>(size));
}

void CServer::SetServerPassword(const char* password)
{
    SafeStrCopy(m_szPassword, password, sizeof(m_szPassword));
    // RakNet's side is given the stored copy rather than the argument, so both hold the same text
    // even when it was cut to fit.
    if (g_pNetworkManager)
        g_pNetworkManager->SetPassword(m_szPassword);
}

void CServer::GetServerPassword(char* buffer, int32_t size) const
{
    CopyOut(buffer, size, m_szPassword);
}

void CServer::SetMaxPlayers(int32_t n)
{
    // Raising low values first keeps a negative number from becoming a huge unsigned one in the
    // comparison below.
    if (n < 1)
        n = 1;
    if (static_cast<uint32_t>(n) > m_nPlayerCap)
        n = static_cast<int32_t>(m_nPlayerCap);
    m_nMaxPlayers = static_cast<uint32_t>(n);
    // The narrowing loses nothing, as the limit never exceeds the cap, itself at most 100.
    if (g_pNetworkManager)
        g_pNetworkManager->SetMaxConnections(static_cast<uint16_t>(m_nMaxPlayers));
}

// Unlike the server name, a new text is only stored; nothing is broadcast.
void CServer::SetGameModeText(const char* text)
{
    SafeStrCopy(m_szGameModeText, text, sizeof(m_szGameModeText));
}

void CServer::GetGameModeText(char* buffer, int32_t size) const
{
    CopyOut(buffer, size, m_szGameModeText);
}

void CServer::GetMapName(char* buffer, int32_t size) const { CopyOut(buffer, size, m_szMapName); }

void CServer::GetAdminPassword(char* buffer, int32_t size) const
{
    CopyOut(buffer, size, m_szAdminPassword);
}
