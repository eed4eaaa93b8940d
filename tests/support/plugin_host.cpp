/*
 * Hosts a plugin manager inside the test process and captures what that process prints. The host
 * enters its temporary folder before creating the manager, then publishes the manager and its
 * function table through globals. A capture redirects the log and stdout when built; the first
 * Finish, from an accessor or the destructor, puts both back.
 */
#include "support/plugin_host.h"

#include <gtest/gtest.h>

#include "core/log.h"
#include "support/test_plugins.h"

TestPluginHost::TestPluginHost() : m_cwd(m_dir.Path()), m_pManager(new CPluginManager)
{
    g_pPluginManager = m_pManager.get();
    g_pFunctionTable = m_pManager->GetFunctionTable();
}

TestPluginHost::~TestPluginHost()
{
    // Cleared in the body, so both globals are null by the time the manager member is destroyed.
    g_pPluginManager = nullptr;
    g_pFunctionTable = nullptr;
}

void TestPluginHost::Install(const std::string& built, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        InstallTestPlugin(m_dir, built, name);
}

ProbeControl& TestPluginHost::Probe(int32_t pluginId)
{
    uint32_t size = 0;
    void* exports = m_pManager->GetExports(pluginId, &size);
    EXPECT_EQ(size, sizeof(ProbeControl)) << "plugin " << pluginId << " is no probe";
    return *static_cast<ProbeControl*>(exports);
}

OutputCapture::OutputCapture() : m_pLog(tmpfile()), m_pPreviousLog(g_pLogFile)
{
    g_pLogFile = m_pLog;
    testing::internal::CaptureStdout();
}

OutputCapture::~OutputCapture() { Finish(); }

void OutputCapture::Finish()
{
    if (m_bDone)
        return;
    m_bDone = true;
    m_console = testing::internal::GetCapturedStdout();
    g_pLogFile = m_pPreviousLog;
    // Without a temporary file there is nothing to read, and the log text stays empty.
    if (!m_pLog)
        return;
    rewind(m_pLog);
    int c;
    while ((c = fgetc(m_pLog)) != EOF)
        m_log.push_back(static_cast<char>(c));
    fclose(m_pLog);
}

const std::string& OutputCapture::Console()
{
    Finish();
    return m_console;
}

const std::string& OutputCapture::Log()
{
    Finish();
    return m_log;
}
