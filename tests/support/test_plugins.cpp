#include "support/test_plugins.h"

#include <filesystem>

void InstallTestPlugin(const TempDir& dir, const std::string& built, const std::string& name)
{
    std::filesystem::path folder = std::filesystem::path(dir.Path()) / "plugins";
    std::filesystem::create_directories(folder);
    // A copy, not a link: each name must be a library of its own, with its
    // own statics, when several are loaded into one process.
    std::filesystem::copy_file(std::string(SANDRETH_TEST_PLUGIN_DIR) + "/" + built + ".so",
                               folder / (name + ".so"),
                               std::filesystem::copy_options::overwrite_existing);
}
