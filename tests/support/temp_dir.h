// A temporary folder, removed with everything in it when the object goes.
#pragma once

#include <string>

class TempDir {
public:
    TempDir();
    // Inside base rather than the system's temporary folder.
    explicit TempDir(const std::string& base);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    void Write(const std::string& name, const std::string& contents) const;
    std::string Read(const std::string& name) const;

private:
    std::string m_path;
};

// The whole contents of a file, empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Runs the body with the working folder set to path, then restores it.
class ScopedWorkingDir {
public:
    explicit ScopedWorkingDir(const std::string& path);
    ~ScopedWorkingDir();

private:
    std::string m_previous;
};
