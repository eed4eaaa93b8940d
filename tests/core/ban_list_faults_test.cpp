// The ban list through every failure of its file calls, in the server
// binary: a plugin bans or unbans while a preloaded library makes the Nth
// call on the list's files fail, write half its bytes, or kill the server
// before it, with hard links allowed or refused as on filesystems without
// them. After each run the list on disk is the whole list before the
// change or the whole list after it, and the server restarted on the files
// the run left bans exactly the addresses of that list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <MessageIdentifiers.h>

#include "support/test_plugins.h"
#include "support/test_server.h"
#include "testclient/test_client.h"

namespace {

const char kList[] = "ostl-svr.banlist";
const char kOldList[] = "ostl-svr.banlist.old";
const char kNewList[] = "ostl-svr.banlist.new";
// The list's files and their folder, which an unban syncs.
const char kWatched[] = "ostl-svr.banlist:ostl-svr.banlist.old:ostl-svr.banlist.new:.";
const char kScript[] = "ban_script.txt";
const char kDone[] = "ban_script: done\n";
constexpr int kRunMs = 20000;

// One watched call of a run, as the preloaded library traced it.
struct Call {
    std::string name;
    std::string path;
};

enum class Action { Fail, Short, Kill };

struct Fault {
    int number;  // of the call, from 1
    Call call;
    Action action;

    std::string Describe() const
    {
        static const char* const kActions[] = {"fails", "writes half", "is killed"};
        return "call " + std::to_string(number) + " (" + call.name + " " + call.path + ") " +
               kActions[static_cast<int>(action)];
    }
};

// What a run left: each file's contents, when it is there.
struct Files {
    std::optional<std::string> list, oldList, newList;
};

struct ServerRun {
    int exitCode;
    std::string output;
    Files files;
};

std::optional<std::string> ReadIfThere(const TempDir& dir, const char* name)
{
    if (!std::filesystem::is_regular_file(dir.File(name)))
        return std::nullopt;
    return dir.Read(name);
}

void WriteIfThere(const TempDir& dir, const char* name, const std::optional<std::string>& text)
{
    if (text)
        dir.Write(name, *text);
}

std::set<std::string> Words(const std::string& text)
{
    std::set<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.insert(word);
    return words;
}

// The settings that preload the fault library onto the list's files, with
// the extra ones.
std::vector<std::string> Preloaded(std::vector<std::string> extra)
{
    // A preloaded library does not come before AddressSanitizer's runtime.
    const char* asan = getenv("ASAN_OPTIONS");
    extra.push_back(std::string("LD_PRELOAD=") + SANDRETH_FILE_FAULTS_LIBRARY);
    extra.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                    ":verify_asan_link_order=0");
    extra.push_back(std::string("FILE_FAULTS_PATHS=") + kWatched);
    return extra;
}

std::vector<std::string> FaultSettings(const Fault& fault)
{
    static const char* const kNames[] = {"fail", "short", "kill"};
    return Preloaded(
        {"FILE_FAULTS_AT=" + std::to_string(fault.number),
         std::string("FILE_FAULTS_DO=") + kNames[static_cast<int>(fault.action)],
         "FILE_FAULTS_ERRNO=" + std::to_string(fault.action == Action::Short ? ENOSPC : EIO)});
}

// The files before a run and the plugin's commands, which end in "stop".
struct Scenario {
    std::string list;
    std::string oldList;
    std::string commands;
    // Every address the restarted server is asked about.
    std::vector<std::string> addresses;
};

class BanListFaults : public testing::Test {
protected:
    // Runs the server with the ban_script plugin on a fresh copy of the
    // scenario's files until it ends, with the extra settings.
    ServerRun RunScenario(const Scenario& scenario, std::vector<std::string> settings)
    {
        if (m_nLinkErrno != 0)
            settings.push_back("FILE_FAULTS_LINK_ERRNO=" + std::to_string(m_nLinkErrno));
        TempDir dir;
        dir.Write(kList, scenario.list);
        dir.Write(kOldList, scenario.oldList);
        dir.Write(kScript, scenario.commands);
        dir.Write("server.cfg", "plugins ban_script\n");
        InstallTestPlugin(dir, "ban_script");
        ChildProcess server;
        server.SetEnvironment(std::move(settings));
        int port = testclient::FindFreeUdpPort();
        EXPECT_TRUE(server.Start(ServerBinary(), {"-port", std::to_string(port)}, dir.Path()));
        int code = server.WaitForExit(kRunMs);
        return {code, server.Output(),
                {ReadIfThere(dir, kList), ReadIfThere(dir, kOldList), ReadIfThere(dir, kNewList)}};
    }

    // Every fault worth injecting into the scenario: a failure and a kill at
    // each watched call of an undisturbed run, and half a write at each write.
    std::vector<Fault> FaultsOf(const Scenario& scenario)
    {
        TempDir traceDir;
        const std::string trace = traceDir.File("calls");
        ServerRun run = RunScenario(scenario, Preloaded({"FILE_FAULTS_TRACE=" + trace}));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::vector<Fault> faults;
        std::istringstream lines(traceDir.Read("calls"));
        int number = 0;
        for (Call call; lines >> number >> call.name >> call.path;) {
            faults.push_back({number, call, Action::Fail});
            faults.push_back({number, call, Action::Kill});
            if (call.name == "write")
                faults.push_back({number, call, Action::Short});
        }
        return faults;
    }

    // Starts the server on the files a run left and checks that it bans
    // exactly the list's words among the scenario's addresses, and refuses
    // the test client's own address exactly when the list holds it.
    void ExpectRestartBansTheList(const Scenario& scenario, const Files& files,
                                  const std::string& context)
    {
        CServerProcess server;
        WriteIfThere(server.Dir(), kList, files.list);
        WriteIfThere(server.Dir(), kOldList, files.oldList);
        WriteIfThere(server.Dir(), kNewList, files.newList);
        std::string checks;
        for (const std::string& address : scenario.addresses)
            checks += "check " + address + "\n";
        server.Dir().Write(kScript, checks);
        InstallTestPlugin(server.Dir(), "ban_script");
        ASSERT_TRUE(server.Start({}, "plugins ban_script\n")) << server.Process().Output();
        ASSERT_TRUE(server.Process().WaitForOutput(kDone, kRunMs)) << context;
        const std::set<std::string> banned = Words(files.list.value_or(""));
        for (const std::string& address : scenario.addresses) {
            std::string line = "ban_script: check " + address + " " +
                               (banned.count(address) ? "1" : "0") + "\n";
            EXPECT_NE(server.Process().Output().find(line), std::string::npos)
                << context << ": " << line << server.Process().Output();
        }
        testclient::CTestClient client;
        EXPECT_EQ(client.Connect(server.Port()), banned.count("127.0.0.1")
                                                     ? ID_CONNECTION_BANNED
                                                     : ID_CONNECTION_REQUEST_ACCEPTED)
            << context;
    }

    // Runs the scenario with every fault, checks what each run left with
    // check, then the restart on it.
    template <typename Check>
    void ForEveryFault(const Scenario& scenario, Check check)
    {
        std::vector<Fault> faults = FaultsOf(scenario);
        // A library that never saw a write would make every run pass.
        ASSERT_TRUE(std::any_of(faults.begin(), faults.end(),
                                [](const Fault& fault) { return fault.action == Action::Short; }));
        for (const Fault& fault : faults) {
            ServerRun run = RunScenario(scenario, FaultSettings(fault));
            const std::string context = fault.Describe();
            if (fault.action == Action::Kill) {
                EXPECT_EQ(run.exitCode, 128 + SIGKILL) << context << "\n" << run.output;
            } else {
                // The server runs on through any failure of its files.
                EXPECT_EQ(run.exitCode, 0) << context << "\n" << run.output;
                EXPECT_NE(run.output.find(kDone), std::string::npos) << context;
                EXPECT_FALSE(run.files.newList) << context;
            }
            check(fault, run, context);
            ExpectRestartBansTheList(scenario, run.files, context);
        }
    }

    // With which errno every link on the list's files fails; 0 lets them be.
    int m_nLinkErrno = 0;
};

// Runs with hard links allowed (0) or refused with the errno, as on a
// filesystem without them, where the unban copies the list to .old.
class UnbanFaults : public BanListFaults, public testing::WithParamInterface<int> {
protected:
    void SetUp() override { m_nLinkErrno = GetParam(); }
};

bool Logged(const ServerRun& run, const std::string& line)
{
    return run.output.find(line + "\n") != std::string::npos;
}

// Two bans: whichever of them fails or is cut short, the list holds the
// addresses before it and the bans that went through, each a whole line;
// a ban that did not is logged, unless the list could not even be opened.
TEST_F(BanListFaults, EveryBanLeavesWholeLines)
{
    const std::string before = "10.0.0.1\n10.0.0.2\n";
    const Scenario scenario = {before, "9.9.9.9\n", "ban 127.0.0.1\nban 10.0.0.3\nstop\n",
                               {"10.0.0.1", "10.0.0.2", "127.0.0.1", "10.0.0.3", "9.9.9.9"}};
    const std::set<std::string> whole = {before, before + "127.0.0.1\n", before + "10.0.0.3\n",
                                         before + "127.0.0.1\n10.0.0.3\n"};
    ForEveryFault(scenario, [&](const Fault& fault, const ServerRun& run,
                                const std::string& context) {
        ASSERT_TRUE(run.files.list) << context;
        EXPECT_TRUE(whole.count(*run.files.list)) << context << ": " << *run.files.list;
        EXPECT_EQ(run.files.oldList, "9.9.9.9\n") << context;
        if (fault.action == Action::Kill)
            return;
        for (const char* address : {"127.0.0.1", "10.0.0.3"}) {
            bool saved = Words(*run.files.list).count(address) > 0;
            bool logged = Logged(run, std::string("Failed to write the ban of address ") +
                                          address +
                                          " to the ban list; it holds until the server stops.");
            EXPECT_EQ(logged, !saved && fault.call.name != "open") << context << ": " << address;
        }
    });
}

// An unban: whichever step fails or is the last before a kill, the list is
// the whole list before or the whole list after, and once it is the list
// after, the .old file holds the list before. A failure is logged, and so
// is a folder that could not be synced after the list was replaced.
TEST_P(UnbanFaults, EveryUnbanLeavesTheListBeforeOrAfter)
{
    const std::string before = "10.0.0.1\n127.0.0.1\n10.0.0.2\n127.0.0.1\n";
    const std::string after = "10.0.0.1\n10.0.0.2\n";
    const Scenario scenario = {before, "9.9.9.9\n", "unban 127.0.0.1\nstop\n",
                               {"10.0.0.1", "10.0.0.2", "127.0.0.1", "9.9.9.9"}};
    int unbannedRuns = 0;
    ForEveryFault(scenario, [&](const Fault& fault, const ServerRun& run,
                                const std::string& context) {
        ASSERT_TRUE(run.files.list) << context;
        const bool unbanned = *run.files.list == after;
        EXPECT_TRUE(unbanned || *run.files.list == before) << context << ": " << *run.files.list;
        if (unbanned) {
            EXPECT_EQ(run.files.oldList, before) << context;
            ++unbannedRuns;
        }
        if (fault.action == Action::Kill)
            return;
        EXPECT_EQ(Logged(run, "Failed to unban address 127.0.0.1 due to failure to rename "
                              "banlist.\n"),
                  !unbanned)
            << context;
        EXPECT_EQ(Logged(run, "Unbanned address 127.0.0.1, but the ban list's folder could not "
                              "be synced to disk."),
                  fault.call.path == "." && fault.call.name != "close")
            << context;
    });
    // Faults after the list was replaced leave the unban standing.
    EXPECT_GT(unbannedRuns, 0);
}

INSTANTIATE_TEST_SUITE_P(Links, UnbanFaults, testing::Values(0, EPERM),
                         [](const testing::TestParamInfo<int>& links) {
                             return links.param == 0 ? "Allowed" : "Refused";
                         });

// Hard links refused and no other fault: every unban of a run applies, and
// .old holds the list before the last one byte for byte, also one written
// by hand.
TEST_F(BanListFaults, WithoutHardLinksEveryUnbanApplies)
{
    m_nLinkErrno = EPERM;
    struct Run {
        Scenario scenario;
        std::string list, oldList;
    };
    const std::string byHand = "10.0.0.1\t10.0.0.2\n\n  127.0.0.1";
    const Run runs[] = {
        {{"10.0.0.1\n10.0.0.2\n", "9.9.9.9\n",
          "ban 127.0.0.1\nunban 10.0.0.1\nban 10.0.0.3\nunban 127.0.0.1\nunban 10.0.0.2\nstop\n",
          {"10.0.0.1", "10.0.0.2", "10.0.0.3", "127.0.0.1", "9.9.9.9"}},
         "10.0.0.3\n",
         "10.0.0.2\n10.0.0.3\n"},
        {{byHand, "", "unban 10.0.0.2\nstop\n", {"10.0.0.1", "10.0.0.2", "127.0.0.1"}},
         "10.0.0.1\n127.0.0.1\n",
         byHand},
    };
    for (const Run& expected : runs) {
        ServerRun run = RunScenario(expected.scenario, Preloaded({}));
        const std::string context = expected.scenario.commands;
        EXPECT_EQ(run.exitCode, 0) << context << "\n" << run.output;
        EXPECT_EQ(run.output.find("Failed to unban"), std::string::npos) << run.output;
        EXPECT_EQ(run.files.list, expected.list) << context;
        EXPECT_EQ(run.files.oldList, expected.oldList) << context;
        EXPECT_FALSE(run.files.newList) << context;
        ExpectRestartBansTheList(expected.scenario, run.files, context);
    }
}

}  // namespace
