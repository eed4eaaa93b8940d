/*
 * Loads real plugin libraries through a host object inside the test process and compares the
 * console text, the log text and the plugin manager's state with exact expected values. A test
 * first installs built plugins under chosen names, then passes a list of names to the loader, then
 * looks at the entries that came out of it. Plugins built from the probe share a control block, so
 * a test can also read what the plugin saw and act from inside its callbacks. The fixture further
 * down starts with three loaded plugins and calls the function table the way a plugin would.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugins/function_table.h"
#include "support/plugin_host.h"

namespace {

// Both outputs of one load, kept apart because loader errors show up on the console and not in the
// log.
struct LoadResult {
    std::string console;
    std::string log;
};

// Runs the loader with the capture already in place, so that it covers the whole load. Both texts
// are copied into the result before the capture is destroyed. Plugins must be installed
// beforehand.
LoadResult LoadList(TestPluginHost& host, const char* list)
{
    OutputCapture capture;
    host.Manager().LoadPluginList(list);
    return {capture.Console(), capture.Log()};
}

TEST(PluginLoader, LoadsTheListInOrderAcrossItsSeparators)
{
    TestPluginHost host;
    host.Install("probe", {"first", "second", "third"});
    // Leading, doubled and trailing blanks and a tab must not produce empty names: the list yields
    // exactly three plugins.
    LoadResult out = LoadList(host, "  first  second\tthird ");

    const char* expected =
        "Loaded plugin: first\n\nLoaded plugin: second\n\nLoaded plugin: third\n\n";
    EXPECT_EQ(out.console, expected);
    EXPECT_EQ(out.log, expected);
    ASSERT_EQ(host.Manager().GetCount(), 3);
    const char* names[] = {"first", "second", "third"};
    for (int32_t id = 0; id < 3; ++id) {
        const PluginInfo* info = host.Manager().GetInfo(id);
        EXPECT_EQ(info->m_nStructSize, 44u);
        EXPECT_EQ(info->m_nPluginId, id);
        EXPECT_STREQ(info->m_szName, names[id]);
        // The probe only reads its id from the info record, so the value is still zero after
        // loading.
        EXPECT_EQ(info->m_nPluginValue, 0u);
        // Inside its entry point a plugin already counts itself.
        EXPECT_EQ(host.Probe(id).countAtInit, static_cast<uint32_t>(id + 1));
    }
    // With ids 0 to 2 in use, the first id past the end and a negative one both give null.
    EXPECT_EQ(host.Manager().GetInfo(3), nullptr);
    EXPECT_EQ(host.Manager().GetInfo(-1), nullptr);
}

TEST(PluginLoader, EmptyListLoadsAndLogsNothing)
{
    for (const char* list : {"", "   ", " \t \t"}) {
        TestPluginHost host;
        LoadResult out = LoadList(host, list);
        EXPECT_EQ(out.console, "") << '"' << list << '"';
        EXPECT_EQ(out.log, "");
        EXPECT_EQ(host.Manager().GetCount(), 0);
    }
}

TEST(PluginLoader, ReportsEachFailureAndGoesOn)
{
    // One way for a load to fail, with the exact text expected on each output. In the first two
    // cases the loader's console message has no line break, so the failure line follows directly
    // after its code.
    struct Case {
        const char* built;  // nullptr: no library at all
        const char* name;
        const char* console;
        const char* log;
    };
    const Case cases[] = {
        {nullptr, "missing",
         "Plugin error >> LoadLibrary() 'plugins/missing.so' failed: Code 2"
         "Failed to load plugin: missing\n\n",
         "Failed to load plugin: missing\n\n"},
        {"no_entry", "no_entry",
         "Plugin error >> GetProcAddress() 'plugins/no_entry.so' failed: Code 0"
         "Failed to load plugin: no_entry\n\n",
         "Failed to load plugin: no_entry\n\n"},
        // The refusing entry point logs through the table first.
        {"refuse_load", "refuse_load",
         "refuse_load: refusing to load\n"
         "Plugin error >> OstlPluginInit in 'plugins/refuse_load.so' returned 0.\n"
         "Failed to load plugin: refuse_load\n\n",
         "refuse_load: refusing to load\nFailed to load plugin: refuse_load\n\n"},
    };
    for (const Case& c : cases) {
        TestPluginHost host;
        if (c.built)
            host.Install(c.built, {c.name});
        // A working plugin stands behind the failing one to show that the loader carries on with
        // the list.
        host.Install("probe", {"after"});
        LoadResult out = LoadList(host, (std::string(c.name) + " after").c_str());
        EXPECT_EQ(out.console, std::string(c.console) + "Loaded plugin: after\n\n");
        EXPECT_EQ(out.log, std::string(c.log) + "Loaded plugin: after\n\n");
        // The failed plugin holds no index: the next one takes id 0.
        ASSERT_EQ(host.Manager().GetCount(), 1);
        EXPECT_STREQ(host.Manager().GetInfo(0)->m_szName, "after");
        EXPECT_EQ(host.Probe(0).pluginId, 0);
    }
}

// The two cuts happen at different places. Of the 40 characters, 31 (up to the digit 4) name the
// library and appear in the log, while the info record keeps 30 (up to the digit 3). Lookup
// compares with the stored name, so the 31-character form is not found.
TEST(PluginLoader, LongNamesAreCutTo31And30Characters)
{
    const std::string name40 = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    const std::string name31 = name40.substr(0, 31);
    const std::string name30 = name40.substr(0, 30);
    TestPluginHost host;
    host.Install("probe", {name31.c_str()});
    LoadResult out = LoadList(host, name40.c_str());

    EXPECT_EQ(out.log, "Loaded plugin: " + name31 + "\n\n");
    EXPECT_EQ(host.Manager().GetInfo(0)->m_szName, name30);
    EXPECT_EQ(host.Functions().FindPlugin(name31.c_str()), -1);
    EXPECT_EQ(host.Functions().FindPlugin(name30.c_str()), 0);
}

TEST(PluginLoader, RefusesTheFiftyFirstPlugin)
{
    TestPluginHost host;
    std::string list;
    // The inclusive bound makes one name more than the limit, p0 to p50. All of them are
    // installed, so p50 cannot fail for want of a library.
    for (int i = 0; i <= kMaxPlugins; ++i) {
        std::string name = std::to_string(i);
        name.insert(0, 1, 'p');
        host.Install("update_counter", {name.c_str()});
        list += name + " ";
    }
    LoadResult out = LoadList(host, list.c_str());

    EXPECT_EQ(host.Manager().GetCount(), kMaxPlugins);
    EXPECT_NE(out.log.find("Loaded plugin: p49\n\nFailed to load plugin: p50\n\n"),
              std::string::npos);
    // Refused before anything is loaded: no loader message.
    EXPECT_EQ(out.console.find("Plugin error"), std::string::npos);
}

// The table slots that deal with plugins themselves.
class PluginSlots : public testing::Test {
protected:
    // Ids follow the list: alpha is 0, beta is 1 and gamma is 2. Only alpha and beta are probes
    // with a control block.
    PluginSlots()
    {
        host.Install("probe", {"alpha", "beta"});
        host.Install("hello", {"gamma"});
        LoadList(host, "alpha beta gamma");
    }
    TestPluginHost host;
    // Must stay declared after host, because members are initialised in declaration order and this
    // reference is taken from host.
    PluginFunctionTable& fn = host.Functions();
};

// Lookup ignores case but needs the whole name: GAMMA finds gamma, bet does not find beta. A null
// name gives -1 like an unknown one.
TEST_F(PluginSlots, CountAndFind)
{
    EXPECT_EQ(fn.GetNumberOfPlugins(), 3u);
    EXPECT_EQ(fn.FindPlugin("beta"), 1);
    EXPECT_EQ(fn.FindPlugin("GAMMA"), 2);
    EXPECT_EQ(fn.FindPlugin("delta"), -1);
    EXPECT_EQ(fn.FindPlugin("bet"), -1);
    EXPECT_EQ(fn.FindPlugin(nullptr), -1);
}

TEST_F(PluginSlots, ExportsAreStoredPerPlugin)
{
    // Starts at a nonzero value so that the zero below proves the call wrote it.
    uint32_t size = 99;
    // gamma never exported anything.
    EXPECT_EQ(fn.GetPluginExports(2, &size), nullptr);
    EXPECT_EQ(size, 0u);

    int list[3] = {};
    // Any plugin may set any plugin's list.
    EXPECT_EQ(fn.ExportFunctions(2, list, sizeof(list)), 1u);
    EXPECT_EQ(fn.GetPluginExports(2, &size), list);
    EXPECT_EQ(size, sizeof(list));
    // The probe exported this block from its own entry point.
    EXPECT_EQ(fn.GetPluginExports(0, &size), &host.Probe(0));

    // Below the range, the first unused id, and the first id past the plugin limit.
    for (int32_t bad : {-1, 3, 50}) {
        size = 99;
        EXPECT_EQ(fn.ExportFunctions(bad, list, 1), 0u);
        EXPECT_EQ(fn.GetPluginExports(bad, &size), nullptr);
        EXPECT_EQ(size, 0u);
    }
}

TEST_F(PluginSlots, GetPluginInfoCopiesWhatTheCallerHasRoomFor)
{
    // Spare room behind the record, so that a copy running past its 44 bytes would show up in
    // rest.
    struct Padded {
        PluginInfo info;
        char rest[56];
    } out;
    memset(&out, 0x5A, sizeof(out));
    // Eight bytes cover the size and the id but not the name, whose first byte keeps the 0x5A
    // fill.
    out.info.m_nStructSize = 8;
    EXPECT_EQ(fn.GetPluginInfo(1, &out.info), 1u);
    EXPECT_EQ(out.info.m_nStructSize, 44u);
    EXPECT_EQ(out.info.m_nPluginId, 1);
    EXPECT_EQ(out.info.m_szName[0], 0x5A);

    // The previous call overwrote this field with 44, so the caller's room has to be set again. A
    // claim of 100 still copies no more than the record.
    out.info.m_nStructSize = 100;
    EXPECT_EQ(fn.GetPluginInfo(1, &out.info), 1u);
    EXPECT_STREQ(out.info.m_szName, "beta");
    EXPECT_EQ(out.rest[0], 0x5A);

    EXPECT_EQ(fn.GetPluginInfo(3, &out.info), 0u);
    EXPECT_EQ(fn.GetPluginInfo(-1, &out.info), 0u);
}

// The formatted text must not serve as a format a second time, or the %d inside the argument would
// be expanded. Each message gets one line break.
TEST_F(PluginSlots, LogMessageWritesItsTextUnchanged)
{
    OutputCapture capture;
    EXPECT_EQ(fn.LogMessage("%s", "100%d done"), 1u);
    EXPECT_EQ(fn.LogMessage("%d-%s", 7, "x"), 1u);
    EXPECT_EQ(capture.Log(), "100%d done\n7-x\n");
    EXPECT_EQ(capture.Console(), capture.Log());
}

// Two limits apply in turn: 5000 characters become 4095 in the shared format buffer, and the log
// line then keeps 511 of those plus its line break.
TEST_F(PluginSlots, FormattedTextIsCutTo4095Characters)
{
    std::string longText(5000, 'y');
    OutputCapture capture;
    fn.LogMessage("%s", longText.c_str());
    EXPECT_EQ(strlen(g_szFormatBuffer), 4095u);
    EXPECT_EQ(capture.Log(), std::string(511, 'y') + "\n");
}

TEST_F(PluginSlots, PluginCommandReachesEveryPluginWithTheSameText)
{
    // alpha formats again from inside its callback; beta must still see
    // the command's own text.
    ProbeControl& alpha = host.Probe(0);
    alpha.context = &fn;
    // The table travels through context because a lambda with captures could not become a plain
    // function pointer. The probe calls this after storing its own text, so it is beta's copy that
    // shows whether the shared buffer leaked through.
    alpha.onEvent = [](void* context, ProbeControl*) {
        static_cast<PluginFunctionTable*>(context)->LogMessage("overwritten");
    };
    {
        OutputCapture capture;
        EXPECT_EQ(fn.SendPluginCommand(77, "cmd %d", 5), 1u);
    }
    // gamma is not a probe, so only ids 0 and 1 have counters to check.
    for (int32_t id : {0, 1}) {
        ProbeControl& probe = host.Probe(id);
        EXPECT_EQ(probe.calls[32], 1u);
        EXPECT_EQ(probe.last.args[0], 77);
        EXPECT_STREQ(probe.last.texts[0], "cmd 5");
    }
}

}  // namespace
