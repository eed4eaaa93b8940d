// What a load run does: how many bots join which server, how often each
// reports its player on foot and sends a client report, where they walk,
// for how long, and which process to watch for its processor time.
#pragma once

#include <cstdint>
#include <string>

enum class LoadPattern : uint8_t {
    InRange,  // all near one point, so each sees every other
    Spread,   // scattered over the whole map
};

struct LoadOptions {
    std::string m_Host = "127.0.0.1";
    uint16_t m_nPort = 8192;
    std::string m_Password;  // the connection password, if the server has one
    uint32_t m_nBots = 100;
    double m_fRate = 10.0;  // on-foot records per second and bot
    LoadPattern m_nPattern = LoadPattern::InRange;
    double m_fSeconds = 30.0;
    int32_t m_nServerPid = 0;  // 0: no processor figures
    uint32_t m_nJoinTimeoutMs = 15000;
    std::string m_NamePrefix = "LoadBot";
    // Mean seconds a bot stays in the world before it leaves and comes back
    // as a new connection; 0: bots stay.
    double m_fChurnSeconds = 0.0;
    // Percent of the datagrams, each way, that a relay in the tool drops,
    // and that it holds back 20 to 250 ms; both 0: no relay.
    double m_fDropPercent = 0.0;
    double m_fDelayPercent = 0.0;
    // Client reports of the largest length per second and bot in the
    // world, sent as the game client sends them: the largest message a
    // real client sends, split across many datagrams. 0: none.
    double m_fReportRate = 0.0;

    bool Churns() const { return m_fChurnSeconds > 0.0; }
    bool Reports() const { return m_fReportRate > 0.0; }
    bool Relays() const { return m_fDropPercent > 0.0 || m_fDelayPercent > 0.0; }
};

const char* PatternName(LoadPattern pattern);

// Reads the command line (argv[0] is the program). False with the reason in
// error for an unknown option, a missing or out-of-range value; help is set
// (and true returned) for -h or --help.
bool ParseLoadOptions(int argc, const char* const* argv, LoadOptions& options, bool& help,
                      std::string& error);

const char* LoadUsage();
