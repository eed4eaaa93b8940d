// The probe plugin loaded through the real loader, with every event it
// receives logged in order, and the pool-change events of the pools and
// world tables connected to it. Tests call the server functions through
// the table the probe received.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "support/plugin_host.h"

// The probe's slot of the pool-change event.
constexpr int32_t kPoolChangeSlot = 34;
// (kind, id, deleted) of one pool-change event.
using PoolChange = std::array<int32_t, 3>;

class ProbeLog {
public:
    ProbeLog();
    ~ProbeLog();
    ProbeLog(const ProbeLog&) = delete;
    ProbeLog& operator=(const ProbeLog&) = delete;

    PluginFunctionTable& Functions() { return *m_host.Probe(0).functions; }
    // What the probe answers, among the rest.
    ProbeControl& Probe() { return m_host.Probe(0); }
    const std::vector<ProbeEvent>& Events() const { return m_events; }
    // The pool-change events since the last Clear, in order.
    std::vector<PoolChange> PoolChanges() const;
    void Clear() { m_events.clear(); }
    // Runs inside every event, after it is logged: the test's part of the
    // plugin. Null removes it.
    void SetAction(std::function<void(const ProbeEvent&)> action) { m_action = std::move(action); }

private:
    TestPluginHost m_host;
    std::vector<ProbeEvent> m_events;
    std::function<void(const ProbeEvent&)> m_action;
};
