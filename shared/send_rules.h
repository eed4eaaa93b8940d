// How each server-to-client message travels: priority, reliability and
// ordering channel by identifier. The table is data (send_rules.cpp); the
// network manager's rule-driven sends look the rule up by the identifier at
// the head of the message.
#pragma once

#include <cstdint>

#include <PacketPriority.h>

struct SendRule {
    PacketPriority priority;
    PacketReliability reliability;
    uint8_t channel;
};

// The rule of a message identifier. Identifiers the server does not send get
// the common rule (HIGH_PRIORITY, RELIABLE_ORDERED, channel 0).
SendRule GetSendRule(int32_t messageId);
