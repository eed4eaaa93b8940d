/*
 * Publishes the fixture's network manager, server and store through the globals and connects one
 * client; TearDown clears the globals before the members behind them are destroyed.
 */
#include "support/store_client_test.h"

#include "core/globals.h"
#include "shared/network_manager.h"
#include "support/plugin_host.h"

void StoreClientTest::SetUp()
{
    ASSERT_TRUE(m_loopback.Started());
    g_pNetworkManager = &m_loopback.Net();
    g_pServer = &m_server;
    m_nIndex = m_loopback.Connect(m_client);
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_NE(m_nIndex, kNoPlayerIndex);
}

void StoreClientTest::TearDown()
{
    g_pServerFileList = nullptr;
    g_pServer = nullptr;
    g_pNetworkManager = nullptr;
}

void StoreClientTest::Store(const std::string& name, const std::string& content) const
{
    m_dir.Write("store/" + name, content);
}

void StoreClientTest::BuildStore()
{
    OutputCapture quiet;
    m_store = std::make_unique<CServerFileList>(m_dir.File("store").c_str());
    g_pServerFileList = m_store.get();
}
