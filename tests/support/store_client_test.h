// A fixture for the content store's exchange: a core object (g_pServer) with
// a loopback network manager (g_pNetworkManager), a store built from a temp
// folder (g_pServerFileList) and one test client connected to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/server.h"
#include "shared/server_file_list.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "testclient/test_client.h"

class StoreClientTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file below the store's folder.
    void Store(const std::string& name, const std::string& content) const;
    // Builds the store from the folder as start-up does (its log lines kept
    // off the output).
    void BuildStore();

    TempDir m_dir;
    std::unique_ptr<CServerFileList> m_store;
    CLoopbackServer m_loopback{4, 4, ""};
    CServer m_server{CServer::DefaultsOnly{}};
    testclient::CTestClient m_client;
    uint32_t m_nIndex = kNoPlayerIndex;
};
