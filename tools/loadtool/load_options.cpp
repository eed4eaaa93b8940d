#include "load_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Bot names are the prefix, three digits and, for a churning bot's later
// connections, one more character; the server takes 2 to 23 characters.
constexpr size_t kMaxNamePrefix = 19;
constexpr uint32_t kMaxBots = 1000;
// 100 reports a second are 1.5 MB a second from one bot.
constexpr double kMaxReportRate = 100.0;

// Accepts text only if all of it is one finite number within the bounds, both included; out is
// left alone otherwise.
bool ParseNumber(const char* text, double low, double high, double& out)
{
    if (!text || !*text)
        return false;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    char* end = nullptr;
    double value = strtod(text, &end);
    // Text such as 10x, or without any digits, stops strtod before the terminator. The finite
    // check matters for nan, which would pass both range comparisons because they are false for
    // it.
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < low || value > high)
        return false;
    out = value;
    return true;
}

// Judges the value, not the spelling, so 1e3 and 8192.0 pass. On a fraction out has already been
// written, so callers may use it only after true.
bool ParseWhole(const char* text, double low, double high, double& out)
{
    return ParseNumber(text, low, high, out) && out == std::floor(out);
}

bool ParsePattern(const char* text, LoadPattern& out)
{
    if (strcmp(text, "in-range") == 0)
        out = LoadPattern::InRange;
    else if (strcmp(text, "spread") == 0)
        out = LoadPattern::Spread;
    else
        return false;
    return true;
}

// One option with its value; false when the value is not acceptable.
bool ApplyOption(const std::string& name, const char* value, LoadOptions& options)
{
    double number = 0.0;
    if (name == "-host") {
        options.m_Host = value;
        return !options.m_Host.empty();
    }
    if (name == "-password") {
        options.m_Password = value;
        return true;
    }
    if (name == "-name") {
        options.m_NamePrefix = value;
        return !options.m_NamePrefix.empty() && options.m_NamePrefix.size() <= kMaxNamePrefix;
    }
    if (name == "-pattern")
        return ParsePattern(value, options.m_nPattern);
    if (name == "-rate" && ParseNumber(value, 0.1, 1000.0, number)) {
        options.m_fRate = number;
        return true;
    }
    if (name == "-seconds" && ParseNumber(value, 0.1, 86400.0, number)) {
        options.m_fSeconds = number;
        return true;
    }
    if (name == "-port" && ParseWhole(value, 1, 65535, number)) {
        options.m_nPort = static_cast<uint16_t>(number);
        return true;
    }
    if (name == "-bots" && ParseWhole(value, 1, kMaxBots, number)) {
        options.m_nBots = static_cast<uint32_t>(number);
        return true;
    }
    if (name == "-pid" && ParseWhole(value, 1, INT32_MAX, number)) {
        options.m_nServerPid = static_cast<int32_t>(number);
        return true;
    }
    if (name == "-join-timeout" && ParseWhole(value, 100, 600000, number)) {
        options.m_nJoinTimeoutMs = static_cast<uint32_t>(number);
        return true;
    }
    if (name == "-churn" && ParseNumber(value, 0.0, 86400.0, number)) {
        options.m_fChurnSeconds = number;
        return true;
    }
    if (name == "-drop" && ParseNumber(value, 0.0, 100.0, number)) {
        options.m_fDropPercent = number;
        return options.m_fDropPercent + options.m_fDelayPercent <= 100.0;
    }
    if (name == "-delay" && ParseNumber(value, 0.0, 100.0, number)) {
        options.m_fDelayPercent = number;
        return options.m_fDropPercent + options.m_fDelayPercent <= 100.0;
    }
    if (name == "-reports" && ParseNumber(value, 0.0, kMaxReportRate, number)) {
        options.m_fReportRate = number;
        return true;
    }
    return false;
}

bool IsKnownOption(const std::string& name)
{
    static const char* const kNames[] = {"-host", "-port",         "-password", "-bots",
                                         "-rate", "-pattern",      "-seconds",  "-pid",
                                         "-name", "-join-timeout", "-churn",    "-drop",
                                         "-delay", "-reports"};
    for (const char* known : kNames) {
        if (name == known)
            return true;
    }
    return false;
}

}  // namespace

// Gives the same spellings that ParsePattern accepts.
const char* PatternName(LoadPattern pattern)
{
    return pattern == LoadPattern::Spread ? "spread" : "in-range";
}

bool ParseLoadOptions(int argc, const char* const* argv, LoadOptions& options, bool& help,
                      std::string& error)
{
    help = false;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        // Help ends parsing at once with success, so the caller must look at help before using the
        // options. It counts only where a name is expected: in -name -h, the -h is the prefix.
        if (name == "-h" || name == "--help") {
            help = true;
            return true;
        }
        if (!IsKnownOption(name)) {
            error = "unknown option " + name;
            return false;
        }
        if (i + 1 >= argc) {
            error = "option " + name + " needs a value";
            return false;
        }
        // Steps over the value, whatever it looks like; the loop's own increment then reaches the
        // next name.
        const char* value = argv[++i];
        if (!ApplyOption(name, value, options)) {
            error = "bad value '" + std::string(value) + "' for " + name;
            return false;
        }
    }
    return true;
}

const char* LoadUsage()
{
    return "usage: sandreth-load [options]\n"
           "  -host ADDRESS      server address (127.0.0.1)\n"
           "  -port N            server port (8192)\n"
           "  -password TEXT     connection password (none)\n"
           "  -bots N            bots that join, 1 to 1000 (100)\n"
           "  -rate R            on-foot records per second and bot (10)\n"
           "  -pattern P         in-range: all near one point; spread: over the map (in-range)\n"
           "  -seconds S         length of the run after joining (30)\n"
           "  -pid PID           server process whose processor time is reported\n"
           "  -name PREFIX       bot name prefix, up to 19 characters (LoadBot)\n"
           "  -join-timeout MS   how long bots may take to join (15000)\n"
           "  -churn S           bots leave after S seconds on average (quit, notice or\n"
           "                     vanish) and come back as new connections (0: they stay)\n"
           "  -drop P            a relay in the tool drops P percent of datagrams each way\n"
           "  -delay P           and holds back P percent 20-250 ms (0 and 0: no relay)\n"
           "  -reports R         client reports of the largest length per second and bot,\n"
           "                     0 to 100 (0)\n";
}
