/*
 * Loads the probe plugin as id 0 and routes its events through a callback into an ordered list,
 * which tests read, filter or extend with an action of their own.
 */
#include "support/probe_log.h"

#include "entities/entity_pool_change.h"

ProbeLog::ProbeLog()
{
    m_host.Install("probe", {"probe"});
    {
        OutputCapture quiet;
        m_host.Manager().LoadPluginList("probe");
    }
    ProbeControl& probe = m_host.Probe(0);
    probe.context = this;
    probe.onEvent = [](void* context, ProbeControl* control) {
        ProbeLog& log = *static_cast<ProbeLog*>(context);
        // Copied: the action may raise events of its own.
        ProbeEvent event = control->last;
        // Logged before the action runs, so events the action raises stand after their cause.
        log.m_events.push_back(event);
        if (log.m_action)
            log.m_action(event);
    };
    ConnectPluginEvents();
}

// Unhooked before the members, the event list and the host among them, are destroyed.
ProbeLog::~ProbeLog() { SetEntityPoolChangeHook(nullptr); }

std::vector<PoolChange> ProbeLog::PoolChanges() const
{
    std::vector<PoolChange> changes;
    for (const ProbeEvent& event : m_events) {
        if (event.slot == kPoolChangeSlot)
            changes.push_back({event.args[0], event.args[1], event.args[2]});
    }
    return changes;
}
