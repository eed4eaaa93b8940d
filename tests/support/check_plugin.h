// A C test plugin that runs its checks of the server functions in groups,
// one per plugin command whose text names the group, and logs
// "<plugin>: <group>: <n> checks, <m> failed" after each group and
// "<plugin>: FAIL line <n>: <check>" for each failed check.
#pragma once

#include <string>

#include "support/plugin_host.h"

class CCheckPlugin {
public:
    // Installs and loads the built plugin before any core exists, as the
    // server loads its plugins, keeping what its entry point logged.
    explicit CCheckPlugin(const std::string& name);

    const std::string& EntryLog() const { return m_entryLog; }
    // What the group logged.
    std::string Run(const std::string& group);
    // The log holds the group's line with at least one check and none
    // failed, and no failed check.
    void ExpectPassed(const std::string& log, const std::string& group) const;

private:
    std::string m_name;
    TestPluginHost m_host;
    std::string m_entryLog;
};
