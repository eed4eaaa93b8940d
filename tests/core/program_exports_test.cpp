// The server binary exports nothing of its own, so a plugin's names stay its
// own: checked on the binary's dynamic symbol table, and from inside a
// plugin that the running server loads.
#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <cstring>
#include <cxxabi.h>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/test_plugins.h"
#include "support/test_server.h"

namespace {

// The names of the symbols an ELF file defines in its dynamic symbol table;
// empty for anything but a 64-bit ELF file with one.
std::vector<std::string> DefinedDynamicSymbols(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    Elf64_Ehdr header;
    if (file.size() < sizeof(header))
        return names;
    memcpy(&header, file.data(), sizeof(header));
    if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr) ||
        header.e_shoff + uint64_t{header.e_shnum} * sizeof(Elf64_Shdr) > file.size())
        return names;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    memcpy(sections.data(), file.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& table : sections) {
        if (table.sh_type != SHT_DYNSYM || table.sh_link >= sections.size())
            continue;
        const Elf64_Shdr& strings = sections[table.sh_link];
        if (table.sh_offset + table.sh_size > file.size() ||
            strings.sh_offset + strings.sh_size > file.size())
            return names;
        for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= table.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            memcpy(&symbol, file.data() + table.sh_offset + at, sizeof(symbol));
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_name >= strings.sh_size)
                continue;
            const char* name = file.data() + strings.sh_offset + symbol.st_name;
            names.emplace_back(name, strnlen(name, strings.sh_size - symbol.st_name));
        }
    }
    return names;
}

std::string Demangled(const std::string& name)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), free);
    return status == 0 && text ? std::string(text.get()) : name;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// Ours: a g_ global, or any C++ name (our classes and functions, RakNet's)
// but the standard library's and the allocation operators, which a
// sanitizer runtime replaces for the whole process. The C names left are
// the C runtime's, the sanitizer runtime's and the linker's own markers.
bool IsOurs(const std::string& name)
{
    if (StartsWith(name, "g_"))
        return true;
    if (!StartsWith(name, "_Z"))
        return false;
    for (const char* theirs : {"_ZSt", "_ZNSt", "_ZNKSt", "_ZN9__gnu_cxx", "_ZNK9__gnu_cxx",
                               "_ZTISt", "_ZTSSt", "_ZTVSt", "_Znw", "_Zna", "_Zdl", "_Zda"}) {
        if (StartsWith(name, theirs))
            return false;
    }
    return true;
}

TEST(ProgramExports, TheBinaryExportsNoneOfItsOwnNames)
{
    std::vector<std::string> symbols = DefinedDynamicSymbols(ServerBinary());
    // The table exists (the C runtime is reached through it) and the
    // parser read it.
    std::vector<std::string> all = DefinedDynamicSymbols(SANDRETH_TEST_PLUGIN_DIR "/probe.so");
    ASSERT_NE(std::find(all.begin(), all.end(), "OstlPluginInit"), all.end());
    std::vector<std::string> ours;
    for (const std::string& name : symbols) {
        if (IsOurs(name))
            ours.push_back(Demangled(name));
    }
    EXPECT_EQ(ours, std::vector<std::string>{});
}

// The plugin defines g_pServer, g_pFunctionTable, g_bQuit, g_szFormatBuffer
// and SafeStrCopy for itself, sees its own values in them, and the quit flag
// it sets is its own: the server runs on and stops as usual.
TEST(ProgramExports, APluginKeepsItsOwnGlobalsAndFunctions)
{
    CServerProcess server;
    InstallTestPlugin(server.Dir(), "own_symbols");
    ASSERT_TRUE(server.Start({}, "plugins own_symbols\n")) << server.Process().Output();
    EXPECT_TRUE(server.Process().WaitForOutput("own_symbols: frame 20, own quit flag 1\n", 10000))
        << server.Process().Output();
    server.Process().Signal(SIGINT);
    EXPECT_EQ(server.Process().WaitForExit(10000), 0);
    EXPECT_NE(server.Process().Output().find(
                  "own_symbols: g_pServer own, g_pFunctionTable own, g_bQuit own (90), "
                  "g_szFormatBuffer own, SafeStrCopy own\n"),
              std::string::npos)
        << server.Process().Output();
}

}  // namespace
