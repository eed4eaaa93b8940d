// Where a bot walks: a slow circle around its own centre, so that every
// record it sends moves it a little, like a player strolling about.
#pragma once

#include <cstdint>
#include <random>

#include "entities/vector.h"
#include "load_options.h"

struct BotPath {
    CVector m_vecCentre;
    float m_fRadius = 0.0f;
    float m_fPhase = 0.0f;  // radians, so bots do not move in step

    // Centres of in-range bots lie within this distance of the meeting
    // point; spread bots anywhere inside the world limits.
    static constexpr float kMeetingRadius = 20.0f;

    static BotPath Make(LoadPattern pattern, std::mt19937& random);

    // Position, speed and heading after seconds of walking.
    void At(double seconds, CVector& position, CVector& speed, float& heading) const;
};
