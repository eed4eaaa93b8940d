/*
 * Loads a check plugin into a test host and captures what it logs, first at load and then for each
 * group command. ExpectPassed judges such a log by its text alone, so a group that logged nothing
 * fails.
 */
#include "support/check_plugin.h"

#include <gtest/gtest.h>

#include <regex>

CCheckPlugin::CCheckPlugin(const std::string& name) : m_name(name)
{
    m_host.Install(name, {name.c_str()});
    OutputCapture capture;
    m_host.Manager().LoadPluginList(name.c_str());
    m_entryLog = capture.Log();
}

std::string CCheckPlugin::Run(const std::string& group)
{
    OutputCapture capture;
    m_host.Functions().SendPluginCommand(0, "%s", group.c_str());
    return capture.Log();
}

void CCheckPlugin::ExpectPassed(const std::string& log, const std::string& group) const
{
    EXPECT_EQ(log.find("FAIL"), std::string::npos) << log;
    std::regex passed(m_name + ": " + group + ": [1-9][0-9]* checks, 0 failed\n");
    EXPECT_TRUE(std::regex_search(log, passed)) << log;
}
