#include "load_run.h"

#include <random>
#include <string>
#include <thread>

#include <unistd.h>

#include "process_cpu.h"

namespace {

constexpr auto kTurnPause = std::chrono::milliseconds(1);
constexpr auto kSettlePause = std::chrono::milliseconds(500);
// The longest the bots' disconnection notices may take to be acknowledged.
constexpr auto kFarewellWait = std::chrono::milliseconds(2000);
// Threads that start and end the bots' clients.
constexpr unsigned kPeerThreads = 8;
// The same walk for the same options, run after run.
constexpr uint32_t kPathSeed = 20261219;

// Gives fractional seconds, so 1500 ms between the two points is 1.5.
double SecondsBetween(CLoadBot::Clock::time_point from, CLoadBot::Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// A stretch of no length gives 0 instead of a division by zero; 50 records in 0.5 s give 100.
double PerSecond(uint64_t count, double seconds)
{
    return seconds > 0.0 ? static_cast<double>(count) / seconds : 0.0;
}

}  // namespace

// The options are held by reference and must outlive the run. The worker's threads start here,
// before Run is called.
CLoadRun::CLoadRun(const LoadOptions& options, FILE* out, const std::atomic<bool>* stop)
    : m_Options(options), m_pOut(out), m_pStop(stop), m_Worker(kPeerThreads)
{
}

// All bots say goodbye at once, so the server frees their slots without
// waiting for RakNet's timeout, and the tool does not wait for each in turn.
CLoadRun::~CLoadRun()
{
    for (std::unique_ptr<CLoadBot>& bot : m_Bots)
        bot->Stop();
    // One deadline serves all bots together, so the wait is about 2 s at most however many there
    // are. Bots not stopped by then are destroyed as they are.
    Clock::time_point deadline = Clock::now() + kFarewellWait;
    while (Clock::now() < deadline && !AllStopped())
        std::this_thread::sleep_for(kTurnPause);
}

// Also true with no bots at all, so after a relay that failed to start the destructor does not
// wait.
bool CLoadRun::AllStopped() const
{
    for (const std::unique_ptr<CLoadBot>& bot : m_Bots) {
        if (!bot->Stopped())
            return false;
    }
    return true;
}

int CLoadRun::Run()
{
    fprintf(m_pOut, "load: %u bots, %s, %.1f records/s", m_Options.m_nBots,
            PatternName(m_Options.m_nPattern), m_Options.m_fRate);
    if (m_Options.Reports())
        fprintf(m_pOut, " and %.1f reports/s", m_Options.m_fReportRate);
    fprintf(m_pOut, " each, %.1f s against %s:%u\n", m_Options.m_fSeconds,
            m_Options.m_Host.c_str(), m_Options.m_nPort);
    if (!StartRelay())
        return 1;
    StartBots();
    JoinBots();
    if (CountIn(BotState::InWorld) == 0) {
        fprintf(m_pOut, "no bot joined; nothing measured\n");
        PrintFailures(SumTallies());
        return 1;
    }
    Drive();
    return 0;
}

bool CLoadRun::StartRelay()
{
    if (!m_Options.Relays())
        return true;
    RelayOptions relay;
    // The options hold percent and the relay wants shares of one: 5 percent becomes 0.05.
    relay.m_fDropShare = m_Options.m_fDropPercent / 100.0;
    relay.m_fDelayShare = m_Options.m_fDelayPercent / 100.0;
    // A fixed seed repeats the sequence of draws, though timing decides which datagram meets which
    // draw.
    relay.m_nSeed = kPathSeed;
    m_pRelay = std::make_unique<CUdpRelay>(relay, m_Options.m_Host, m_Options.m_nPort);
    std::string error;
    if (m_pRelay->Start(error)) {
        fprintf(m_pOut, "relay: %.1f%% dropped and %.1f%% held back %u-%u ms, each way\n",
                m_Options.m_fDropPercent, m_Options.m_fDelayPercent, CUdpRelay::kMinDelayMs,
                CUdpRelay::kMaxDelayMs);
        return true;
    }
    fprintf(m_pOut, "relay: %s\n", error.c_str());
    return false;
}

void CLoadRun::StartBots()
{
    std::mt19937 random(kPathSeed);
    // With a relay the bots connect to it on loopback, and only the relay is given the real server
    // address.
    std::string host = m_pRelay ? "127.0.0.1" : m_Options.m_Host;
    uint16_t port = m_pRelay ? m_pRelay->Port() : m_Options.m_nPort;
    std::vector<std::future<std::unique_ptr<testclient::CTestClient>>> clients;
    // All clients are asked for before the first is waited for, so the worker's threads start
    // several at a time. Asking and waiting in the same loop would start them one after another.
    for (uint32_t i = 0; i < m_Options.m_nBots; ++i)
        clients.push_back(m_Worker.Make());
    for (uint32_t i = 0; i < m_Options.m_nBots; ++i) {
        // Paths are drawn in the order of the bots' numbers, not as clients become ready, so
        // thread timing cannot change who walks where.
        BotPath path = BotPath::Make(m_Options.m_nPattern, random);
        m_Bots.push_back(std::make_unique<CLoadBot>(i, m_Options, path, host, port, m_Worker,
                                                    clients[i].get()));
    }
    // Only once every peer is up: starting a peer takes a while, and a
    // connection accepted meanwhile must send its join before the server's
    // deadline runs out.
    for (std::unique_ptr<CLoadBot>& bot : m_Bots)
        bot->Start();
}

void CLoadRun::JoinBots()
{
    Clock::time_point start = Clock::now();
    Clock::time_point deadline = start + std::chrono::milliseconds(m_Options.m_nJoinTimeoutMs);
    // Ends when no bot can still join, when a stop is asked for, or at the deadline below. Failed
    // bots are not counted as joining, so they do not hold up the run.
    while (CountJoining() > 0 && !StopAsked()) {
        if (Clock::now() >= deadline) {
            for (std::unique_ptr<CLoadBot>& bot : m_Bots)
                bot->GiveUpJoining();
            break;
        }
        PollAll();
    }
    // Taken before the settling pause, which would otherwise add half a second to the printed join
    // time.
    double joinSeconds = SecondsBetween(start, Clock::now());
    // The announcements of the last joins are still on their way to the
    // first bots; neither they nor the join sequences are measured load.
    Clock::time_point settled = Clock::now() + kSettlePause;
    while (Clock::now() < settled && !StopAsked())
        PollAll();
    // The results are thrown away on purpose, as whatever is taken from here on goes into the
    // tallies.
    for (std::unique_ptr<CLoadBot>& bot : m_Bots)
        bot->TakeTraffic();
    // Failed here means every bot not in the world at this moment: with 97 of 100 in, it prints 3,
    // whatever state those three are in.
    fprintf(m_pOut, "join: %u of %u joined in %.2f s, %u failed\n", CountIn(BotState::InWorld),
            m_Options.m_nBots, joinSeconds, m_Options.m_nBots - CountIn(BotState::InWorld));
    fflush(m_pOut);
}

void CLoadRun::PollAll()
{
    // One reading of the clock serves all bots in the round.
    Clock::time_point now = Clock::now();
    for (std::unique_ptr<CLoadBot>& bot : m_Bots)
        bot->Poll(now);
    std::this_thread::sleep_for(kTurnPause);
}

void CLoadRun::Drive()
{
    Clock::time_point start = Clock::now();
    // Both meters read their start here, after the joins, so the processor time spent on joining
    // stays out of the figures.
    CCpuMeter server(m_Options.m_nServerPid);
    CCpuMeter own(getpid());
    Clock::time_point lastPrint = start;
    Tally second;
    uint32_t printed = 0;
    // Churning bots may all be between connections at once.
    while (!StopAsked() && CountIn(BotState::InWorld) + CountIn(BotState::Resting) > 0) {
        Clock::time_point now = Clock::now();
        double elapsed = SecondsBetween(start, now);
        if (elapsed >= m_Options.m_fSeconds)
            break;
        Turn(now, elapsed, second);
        // Lines are due at whole seconds from the start, not one second after the last line, so
        // lateness does not add up. A line printed at 1.03 s is followed by one at about 2.0 s,
        // whose rates are taken over the real 0.97 s.
        if (elapsed >= printed + 1.0) {
            ++printed;
            PrintSecond(printed, second, server.TakeStretch(), SecondsBetween(lastPrint, now));
            lastPrint = now;
            second = Tally{};
        }
        std::this_thread::sleep_for(kTurnPause);
    }
    Clock::time_point end = Clock::now();
    double elapsed = SecondsBetween(start, end);
    // The last, shorter stretch.
    std::optional<double> lastStretch = server.TakeStretch();
    double rest = SecondsBetween(lastPrint, end);
    // A 30 s run leaves the loop before its 30th line, so the stretch from 29 s on is printed
    // here. Below 0.05 s the rates would mean little, as one record in 0.01 s reads as 100 per
    // second; such counts are still in the total.
    if (rest >= 0.05)
        PrintSecond(elapsed, second, lastStretch, rest);
    // Total goes by the last good reading, which without this call would still be the one from the
    // start, giving 0.
    own.TakeStretch();
    PrintSummary(elapsed, server, own.Total());
}

void CLoadRun::Turn(Clock::time_point now, double secondsInRun, Tally& tally)
{
    for (std::unique_ptr<CLoadBot>& bot : m_Bots) {
        bot->Poll(now);
        bot->Churn(now);
        BotSends sends = bot->SendDue(now, secondsInRun);
        BotTraffic traffic = bot->TakeTraffic();
        tally.Add(sends, traffic);
        m_Total.Add(sends, traffic);
    }
}

void CLoadRun::Tally::Add(const BotSends& sends, const BotTraffic& traffic)
{
    m_nSent += sends.m_nRecords;
    m_nReports += sends.m_nReports;
    m_nReceived += traffic.m_nReceived;
    m_nOnFootRelays += traffic.m_nOnFootRelays;
}

void CLoadRun::PrintSecond(double second, const Tally& tally, std::optional<double> cpu,
                           double wallSeconds)
{
    fprintf(m_pOut, "%5.1f s  sent %6.0f/s", second, PerSecond(tally.m_nSent, wallSeconds));
    if (m_Options.Reports())
        fprintf(m_pOut, "  reports %5.0f/s", PerSecond(tally.m_nReports, wallSeconds));
    fprintf(m_pOut, "  received %8.0f/s (on foot %8.0f/s)  in world %u  spawned %u",
            PerSecond(tally.m_nReceived, wallSeconds),
            PerSecond(tally.m_nOnFootRelays, wallSeconds), CountIn(BotState::InWorld),
            CountSpawned());
    if (cpu)
        fprintf(m_pOut, "  server cpu %5.1f%%", 100.0 * *cpu / wallSeconds);
    fprintf(m_pOut, "\n");
    fflush(m_pOut);
}

void CLoadRun::PrintSummary(double wallSeconds, const CCpuMeter& server,
                            std::optional<double> ownCpuSeconds)
{
    PrintTotals(wallSeconds);
    if (std::optional<double> cpu = server.Total())
        fprintf(m_pOut, "server cpu: %.2f s in %.2f s (%.1f%% of one core)%s\n", *cpu,
                wallSeconds, 100.0 * *cpu / wallSeconds,
                server.Lost() ? ", up to the last reading before the process went" : "");
    else if (m_Options.m_nServerPid)
        fprintf(m_pOut, "server cpu: process %d could not be read\n", m_Options.m_nServerPid);
    else
        fprintf(m_pOut, "server cpu: not measured (no -pid)\n");
    // A tool near a full core of its own is what limits the run.
    if (ownCpuSeconds)
        fprintf(m_pOut, "load tool cpu: %.2f s (%.1f%% of one core)\n", *ownCpuSeconds,
                100.0 * *ownCpuSeconds / wallSeconds);
    fprintf(m_pOut, "bots: %u in world, %u spawned, %u failed\n", CountIn(BotState::InWorld),
            CountSpawned(), CountIn(BotState::Failed));
    BotTally tally = SumTallies();
    PrintChurn(tally);
    PrintFailures(tally);
}

void CLoadRun::PrintTotals(double wallSeconds)
{
    fprintf(m_pOut, "total: %.2f s  sent %llu (%.1f/s)", wallSeconds,
            static_cast<unsigned long long>(m_Total.m_nSent),
            PerSecond(m_Total.m_nSent, wallSeconds));
    if (m_Options.Reports())
        fprintf(m_pOut, "  reports %llu (%.1f/s)",
                static_cast<unsigned long long>(m_Total.m_nReports),
                PerSecond(m_Total.m_nReports, wallSeconds));
    fprintf(m_pOut, "  received %llu (%.1f/s), on foot %llu (%.1f/s)\n",
            static_cast<unsigned long long>(m_Total.m_nReceived),
            PerSecond(m_Total.m_nReceived, wallSeconds),
            static_cast<unsigned long long>(m_Total.m_nOnFootRelays),
            PerSecond(m_Total.m_nOnFootRelays, wallSeconds));
}

void CLoadRun::PrintChurn(const BotTally& tally)
{
    if (!m_Options.Churns())
        return;
    // The indexes are paired by hand with Quit, Notice and Vanish, so a change to the order of the
    // leave counts must be followed here.
    fprintf(m_pOut, "churn: %u connections, %u joined; left: %u %s, %u %s, %u %s\n",
            tally.m_nConnections, tally.m_nJoined, tally.m_anLeaves[0],
            LeaveName(LeaveKind::Quit), tally.m_anLeaves[1], LeaveName(LeaveKind::Notice),
            tally.m_anLeaves[2], LeaveName(LeaveKind::Vanish));
    if (m_pRelay) {
        RelayCounts counts = m_pRelay->Counts();
        fprintf(m_pOut, "relay: %llu datagrams passed, %llu dropped, %llu held back\n",
                static_cast<unsigned long long>(counts.m_nPassed),
                static_cast<unsigned long long>(counts.m_nDropped),
                static_cast<unsigned long long>(counts.m_nDelayed));
    }
}

// Every failed connection by its reason; without churn a bot has at most one.
void CLoadRun::PrintFailures(const BotTally& tally)
{
    for (const auto& [reason, count] : tally.m_Failures)
        fprintf(m_pOut, "  failed: %u %s\n", count, reason.c_str());
    // This is the last output on both ways through Run, so it is flushed before the destructor
    // starts its wait.
    fflush(m_pOut);
}

BotTally CLoadRun::SumTallies() const
{
    BotTally sum;
    for (const std::unique_ptr<CLoadBot>& bot : m_Bots)
        sum.Add(bot->Tally());
    return sum;
}

// Counted afresh on each call, so the answer fits the bots' states right after a poll.
uint32_t CLoadRun::CountIn(BotState state) const
{
    uint32_t count = 0;
    for (const std::unique_ptr<CLoadBot>& bot : m_Bots)
        count += bot->State() == state ? 1 : 0;
    return count;
}

// A resting bot counts as well, since it is to connect again; JoinBots therefore keeps polling it
// until the deadline.
uint32_t CLoadRun::CountJoining() const
{
    return CountIn(BotState::Connecting) + CountIn(BotState::Joining) +
           CountIn(BotState::Resting);
}

uint32_t CLoadRun::CountSpawned() const
{
    uint32_t count = 0;
    for (const std::unique_ptr<CLoadBot>& bot : m_Bots)
        count += bot->State() == BotState::InWorld && bot->Spawned() ? 1 : 0;
    return count;
}
