// A whole load run: the bots join, then report on foot (and send client
// reports) for the set time while the run prints, once a second, the
// records and reports sent, the messages received and the server's
// processor use; a summary closes it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "load_bot.h"
#include "load_options.h"
#include "peer_worker.h"
#include "process_cpu.h"
#include "udp_relay.h"

class CLoadRun {
public:
    using Clock = CLoadBot::Clock;

    // Output goes to out. stop, when set by another thread or a signal
    // handler, ends the run early (the summary still follows).
    CLoadRun(const LoadOptions& options, FILE* out, const std::atomic<bool>* stop = nullptr);
    ~CLoadRun();

    // 0 once a run has been measured, also when some bots failed; 1 when no
    // bot joined at all or the relay could not start.
    int Run();

private:
    // Totals of one stretch of the run.
    struct Tally {
        uint64_t m_nSent = 0;  // on-foot records
        uint64_t m_nReports = 0;
        uint64_t m_nReceived = 0;
        uint64_t m_nOnFootRelays = 0;

        void Add(const BotSends& sends, const BotTraffic& traffic);
    };

    bool StartRelay();
    void StartBots();
    void JoinBots();
    // Every bot takes what has arrived; then a short pause.
    void PollAll();
    void Drive();
    // Every bot polls and sends what is due; adds to tally.
    void Turn(Clock::time_point now, double secondsInRun, Tally& tally);
    void PrintSecond(double second, const Tally& tally, std::optional<double> cpu,
                     double wallSeconds);
    void PrintSummary(double wallSeconds, const CCpuMeter& server,
                      std::optional<double> ownCpuSeconds);
    // Records, reports and messages over the whole run.
    void PrintTotals(double wallSeconds);
    void PrintChurn(const BotTally& tally);
    void PrintFailures(const BotTally& tally);
    BotTally SumTallies() const;
    uint32_t CountIn(BotState state) const;
    uint32_t CountSpawned() const;
    // Bots that have not joined yet, and may still.
    uint32_t CountJoining() const;
    bool AllStopped() const;
    bool StopAsked() const { return m_pStop && m_pStop->load(); }

    const LoadOptions& m_Options;
    FILE* m_pOut;
    const std::atomic<bool>* m_pStop;
    // The bots go first, then the worker frees their clients, then the
    // relay that carried their farewells.
    std::unique_ptr<CUdpRelay> m_pRelay;
    CPeerWorker m_Worker;
    std::vector<std::unique_ptr<CLoadBot>> m_Bots;
    Tally m_Total;
};
