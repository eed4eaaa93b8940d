// sandreth-load: bots that join a running server and report on foot, to see
// what the server does under many players. See LoadUsage for the options.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

#include "load_options.h"
#include "load_run.h"

namespace {

std::atomic<bool> g_bStop{false};

void AskStop(int) { g_bStop = true; }

}  // namespace

int main(int argc, char** argv)
{
    LoadOptions options;
    bool help = false;
    std::string error;
    if (!ParseLoadOptions(argc, argv, options, help, error)) {
        fprintf(stderr, "sandreth-load: %s\n%s", error.c_str(), LoadUsage());
        return 2;
    }
    if (help) {
        fputs(LoadUsage(), stdout);
        return 0;
    }
    // Ctrl+C ends the run early with its summary.
    signal(SIGINT, AskStop);
    signal(SIGTERM, AskStop);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    CLoadRun run(options, stdout, &g_bStop);
    return run.Run();
}
