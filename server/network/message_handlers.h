// Registration of the client-message handlers with the network manager,
// once at start-up after the network has started and the ban list is loaded.
#pragma once

class CNetworkManager;

// Fills the network manager's handler table with every client-message
// handler. The libFuzzer target registers through this too, so each handler
// is fuzzed once it is listed here.
void RegisterMessageHandlers(CNetworkManager* network);
