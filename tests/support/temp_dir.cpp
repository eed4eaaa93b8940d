/*
 * Makes uniquely named folders, reads and writes files in them, and switches the working folder
 * for the length of a scope.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& base)
{
    std::string templ = (std::filesystem::path(base) / "sandreth-XXXXXX").string();
    // mkdtemp replaces the six X characters in the buffer itself and returns null on failure,
    // which leaves the path empty.
    char* made = mkdtemp(templ.data());
    m_path = made ? made : "";
}

TempDir::~TempDir()
{
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

void TempDir::Write(const std::string& name, const std::string& contents) const
{
    std::filesystem::path p = File(name);
    // Creates the folders in between, so a name such as "store/a.txt" works at once.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << contents;
}

std::string TempDir::Read(const std::string& name) const { return ReadWholeFile(File(name)); }

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

ScopedWorkingDir::ScopedWorkingDir(const std::string& path)
{
    // Remembered before the switch, for the destructor to return to.
    m_previous = std::filesystem::current_path().string();
    std::filesystem::current_path(path);
}

ScopedWorkingDir::~ScopedWorkingDir()
{
    std::error_code ec;
    std::filesystem::current_path(m_previous, ec);
}
