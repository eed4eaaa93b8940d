#include "bot_path.h"

#include <cmath>

namespace {

// The first class's spawn point when a game mode adds none.
const CVector kMeetingPoint(-657.786f, 762.576f, 11.601f);

// Inside the limits the server holds positions to.
constexpr float kMinX = -2300.0f;
constexpr float kMaxX = 1500.0f;
constexpr float kMinY = -1900.0f;
constexpr float kMaxY = 1900.0f;
constexpr float kGroundZ = 12.0f;

constexpr float kWalkRadius = 3.0f;
constexpr float kWalkSpeed = 1.5f;  // world units per second along the circle
constexpr float kTwoPi = 6.2831853f;

}  // namespace

BotPath BotPath::Make(LoadPattern pattern, std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    BotPath path;
    path.m_fRadius = kWalkRadius;
    path.m_fPhase = unit(random) * kTwoPi;
    if (pattern == LoadPattern::Spread) {
        path.m_vecCentre = CVector(kMinX + unit(random) * (kMaxX - kMinX),
                                   kMinY + unit(random) * (kMaxY - kMinY), kGroundZ);
        return path;
    }
    // Uniform over the disc, not crowded at its middle.
    float distance = std::sqrt(unit(random)) * (kMeetingRadius - kWalkRadius);
    float angle = unit(random) * kTwoPi;
    path.m_vecCentre = kMeetingPoint + CVector(std::cos(angle) * distance,
                                               std::sin(angle) * distance, 0.0f);
    return path;
}

void BotPath::At(double seconds, CVector& position, CVector& speed, float& heading) const
{
    float angularSpeed = kWalkSpeed / m_fRadius;
    float angle = std::fmod(static_cast<float>(seconds) * angularSpeed + m_fPhase, kTwoPi);
    float c = std::cos(angle);
    float s = std::sin(angle);
    position = m_vecCentre + CVector(c * m_fRadius, s * m_fRadius, 0.0f);
    speed = CVector(-s * kWalkSpeed, c * kWalkSpeed, 0.0f);
    heading = angle + kTwoPi / 4.0f;
}
