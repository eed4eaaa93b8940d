// The C plugins built for the tests (tests/plugins/), installed where the
// server looks for them.
#pragma once

#include <string>

#include "support/temp_dir.h"

// Copies the built test plugin `built` (e.g. "probe") into dir's plugins/
// folder as <name>.so.
void InstallTestPlugin(const TempDir& dir, const std::string& built, const std::string& name);
inline void InstallTestPlugin(const TempDir& dir, const std::string& built)
{
    InstallTestPlugin(dir, built, built);
}
