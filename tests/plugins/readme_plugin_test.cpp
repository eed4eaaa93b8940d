// The README's plugin build, run as written: each of its build commands
// makes a plugin from the public header and the plugin's source alone,
// without a warning, and the server started with the README's server.cfg
// line shows the README's console lines.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "testclient/test_client.h"

namespace {

namespace fs = std::filesystem;

// A compile on a loaded machine may take long.
constexpr int kBuildWaitMs = 100000;
constexpr int kServerWaitMs = 20000;

// What the README's Plugins section says about building one.
struct PluginSetUp {
    std::vector<std::string> builds;   // each ```sh block: one complete build
    std::vector<std::string> console;  // the lines of the ```text blocks
    std::string config;                // the inline `plugins ...` line
};

// The inline code span of prose that starts with "plugins ", if any.
std::string ConfigLine(const std::string& prose)
{
    size_t start = prose.find("`plugins ");
    if (start == std::string::npos)
        return "";
    size_t end = prose.find('`', start + 1);
    return end == std::string::npos ? "" : prose.substr(start + 1, end - start - 1);
}

// Reads the section from "## Plugins" to the next heading of its level.
PluginSetUp ReadPluginSetUp()
{
    std::istringstream readme(ReadWholeFile(std::string(SANDRETH_SOURCE_DIR) + "/README.md"));
    PluginSetUp setUp;
    std::string line, fence, block, prose;
    bool inSection = false;
    while (std::getline(readme, line)) {
        if (fence.empty() && line.rfind("## ", 0) == 0) {
            inSection = line == "## Plugins";
            continue;
        }
        if (!inSection)
            continue;
        if (line.rfind("```", 0) == 0) {
            if (fence.empty()) {
                fence = line.substr(3);
                block.clear();
                continue;
            }
            if (fence == "sh")
                setUp.builds.push_back(block);
            fence.clear();
        } else if (fence == "text") {
            setUp.console.push_back(line);
        } else if (!fence.empty()) {
            block += line + "\n";
        } else {
            prose += line + " ";
        }
    }
    setUp.config = ConfigLine(prose);
    return setUp;
}

// A fresh folder that stands for the repository root: the public header and
// the plugin sources reachable as in the tree, and nothing of the server.
void MakeRoot(const TempDir& root)
{
    fs::path source(SANDRETH_SOURCE_DIR);
    fs::create_directory_symlink(source / "include", fs::path(root.File("include")));
    fs::create_directories(root.File("tests"));
    fs::create_directory_symlink(source / "tests/plugins", fs::path(root.File("tests/plugins")));
}

// True when every line stands in output, each after the one before.
bool InOrder(const std::string& output, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines) {
        at = output.find(line + "\n", at);
        if (at == std::string::npos)
            return false;
        at += line.size();
    }
    return true;
}

TEST(ReadmePlugin, EachBuildCommandMakesAPluginTheServerLoads)
{
    PluginSetUp setUp = ReadPluginSetUp();
    ASSERT_FALSE(setUp.builds.empty()) << "no ```sh block in the README's Plugins section";
    ASSERT_FALSE(setUp.console.empty()) << "no ```text block in the README's Plugins section";
    ASSERT_FALSE(setUp.config.empty()) << "no `plugins ...` line in the README's Plugins section";

    for (const std::string& build : setUp.builds) {
        SCOPED_TRACE(build);
        TempDir root;
        MakeRoot(root);
        ChildProcess shell;
        ASSERT_TRUE(shell.Start("/bin/sh", {"-e", "-c", build}, root.Path()));
        ASSERT_EQ(shell.WaitForExit(kBuildWaitMs), 0) << shell.Output();
        EXPECT_EQ(shell.Output(), "") << "the build warned";

        // run/ is the working folder of scripts/run-server.
        root.Write("run/server.cfg", setUp.config + "\n");
        ChildProcess server;
        uint16_t port = testclient::FindFreeUdpPort();
        ASSERT_TRUE(server.Start(ServerBinary(), {"-port", std::to_string(port)},
                                 root.File("run")));
        EXPECT_TRUE(server.WaitForOutput(setUp.console.back() + "\n", kServerWaitMs))
            << server.Output();
        EXPECT_TRUE(InOrder(server.Output(), setUp.console)) << server.Output();
        server.Signal(SIGTERM);
        EXPECT_EQ(server.WaitForExit(kServerWaitMs), 0) << server.Output();
    }
}

}  // namespace
