/*
 * Turns a list of plugin names into loaded libraries and keeps, per plugin, an info record, a
 * callback table, an export list and a module handle in parallel arrays that share one index, the
 * plugin id. LoadPluginList cuts the list into names and passes each to LoadPlugin, which opens
 * the library, prepares the arrays' entries at the next index and runs the entry point. The count
 * decides which ids are valid, so the export and info accessors check against it before they touch
 * an array. Entity lookups are kept apart, by entity kind, and stay null until installed.
 */
#include "plugins/plugin_manager.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/log.h"
#include "core/safe_str.h"
#include "plugins/function_table.h"

CPluginManager* g_pPluginManager = nullptr;
PluginFunctionTable* g_pFunctionTable = nullptr;

namespace {
constexpr const char kEntryPointName[] = "OstlPluginInit";
// PluginInfo::m_szName keeps one character less than a listed name.
constexpr uint32_t kInfoNameCopySize = 31;

bool IsNameSeparator(char c) { return c == '\0' || c == '\t' || c == ' '; }
}  // namespace

CPluginManager::CPluginManager() : m_nPluginCount(0)
{
    FillFunctionTable(m_FunctionTable);
    for (EventEntityLookup& lookup : m_apfnLookup)
        lookup = nullptr;
}

void CPluginManager::LoadPluginList(const char* list)
{
    if (!list)
        return;
    // One byte more than the longest kept name, for the terminator: a 40-character name fills
    // indexes 0 to 30 and the NUL goes to index 31.
    char name[kMaxPluginNameLength + 1];
    int length = 0;
    for (const char* p = list;; ++p) {
        if (!IsNameSeparator(*p)) {
            // A name longer than 31 characters is cut, not split.
            if (length < kMaxPluginNameLength)
                name[length++] = *p;
            continue;
        }
        // Zero between adjacent separators, so "a", two blanks and "b" load two plugins and no
        // empty name.
        if (length > 0) {
            name[length] = '\0';
            length = 0;
            if (LoadPlugin(name))
                LogPrintf("Loaded plugin: %s\n", name);
            else
                LogPrintf("Failed to load plugin: %s\n", name);
        }
        // Tested only after the pending name is handled, because the terminator also ends the last
        // name.
        if (*p == '\0')
            return;
    }
}

int32_t CPluginManager::LoadPlugin(const char* name)
{
    // Checked before the library is opened, so a full table leaves nothing to release and the
    // index below stays inside the arrays.
    if (m_nPluginCount >= kMaxPlugins)
        return 0;

    // The loader's messages reach the console only and end without a line
    // end, so the list's "Failed to load plugin" line continues them.
    std::string path = platform::PluginLibraryPath(name);
    int error = 0;
    platform::Library* module = platform::LoadLibrary(path.c_str(), &error);
    if (!module) {
        printf("Plugin error >> LoadLibrary() '%s' failed: Code %d", path.c_str(), error);
        return 0;
    }
    auto init = reinterpret_cast<OstlPluginInitFn>(
        platform::FindSymbol(module, kEntryPointName, &error));
    if (!init) {
        printf("Plugin error >> GetProcAddress() '%s' failed: Code %d", path.c_str(), error);
        // No array refers to the module yet, so it can be released at once.
        platform::FreeLibrary(module);
        return 0;
    }

    int32_t index = m_nPluginCount;
    PluginInfo& info = m_aInfo[index];
    // The entry may still hold what a plugin whose entry point returned 0 left at this index.
    memset(&info, 0, sizeof(info));
    info.m_nStructSize = sizeof(PluginInfo);
    info.m_nPluginId = index;
    SafeStrCopy(info.m_szName, name, kInfoNameCopySize);
    PluginCallbackTable& callbacks = m_aCallbacks[index];
    memset(&callbacks, 0, sizeof(callbacks));
    callbacks.m_nStructSize = sizeof(PluginCallbackTable);
    m_apExports[index] = nullptr;
    m_anExportSizes[index] = 0;
    m_ahModules[index] = module;
    // Counted before its entry point runs, so that the plugin sees itself.
    m_nPluginCount = index + 1;

    int32_t result = static_cast<int32_t>(init(&m_FunctionTable, &callbacks, &info));
    if (result == 0) {
        // The library stays loaded; the next plugin takes over the index.
        m_nPluginCount = index;
        printf("Plugin error >> OstlPluginInit in '%s' returned 0.\n", path.c_str());
    }
    return result;
}

const PluginInfo* CPluginManager::GetInfo(int32_t pluginId) const
{
    return IsValidId(pluginId) ? &m_aInfo[pluginId] : nullptr;
}

uint32_t CPluginManager::SetExports(int32_t pluginId, void* list, uint32_t size)
{
    if (!IsValidId(pluginId))
        return 0;
    m_apExports[pluginId] = list;
    m_anExportSizes[pluginId] = size;
    return 1;
}

void* CPluginManager::GetExports(int32_t pluginId, uint32_t* sizeOut) const
{
    bool valid = IsValidId(pluginId);
    // Written for an unknown id too, so the caller never reads an unset size.
    if (sizeOut)
        *sizeOut = valid ? m_anExportSizes[pluginId] : 0;
    return valid ? m_apExports[pluginId] : nullptr;
}

void CPluginManager::SetEntityLookup(EventEntityKind kind, EventEntityLookup lookup)
{
    m_apfnLookup[static_cast<int>(kind)] = lookup;
}

IRefCounter* CPluginManager::Find(EventEntityKind kind, int32_t id) const
{
    EventEntityLookup lookup = m_apfnLookup[static_cast<int>(kind)];
    return lookup ? lookup(id) : nullptr;
}
