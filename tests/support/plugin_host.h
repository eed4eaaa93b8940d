// In-process plugin hosting for tests: a plugin manager of the test's own,
// installed as g_pPluginManager, working in a fresh folder into which the
// test installs the C test plugins it loads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include "plugins/plugin_manager.h"
#include "plugins/probe_control.h"
#include "support/temp_dir.h"

class TestPluginHost {
public:
    TestPluginHost();
    ~TestPluginHost();
    TestPluginHost(const TestPluginHost&) = delete;
    TestPluginHost& operator=(const TestPluginHost&) = delete;

    CPluginManager& Manager() { return *m_pManager; }
    PluginFunctionTable& Functions() { return *m_pManager->GetFunctionTable(); }
    // Copies the built plugin into plugins/ under each of the names.
    void Install(const std::string& built, std::initializer_list<const char*> names);
    // The block of the probe plugin loaded with this id.
    ProbeControl& Probe(int32_t pluginId);

private:
    TempDir m_dir;
    ScopedWorkingDir m_cwd;
    std::unique_ptr<CPluginManager> m_pManager;
};

// Collects what reaches the console and the log while it lives.
class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    // Ends the capture (on first call) and returns each output.
    const std::string& Console();
    const std::string& Log();

private:
    void Finish();

    FILE* m_pLog;
    FILE* m_pPreviousLog;
    bool m_bDone = false;
    std::string m_console;
    std::string m_log;
};
