// An object's placement and its timed moves and rotations. The server
// holds a motion as its start, target and ticks and computes where the
// object is whenever it is read; the object pass only keeps the grid cell
// of a moving object roughly current and finishes motions that are due.
#include "core/globals.h"
#include "core/server.h"
#include "entities/object.h"
#include "platform/tick.h"
#include "streaming/spatial_grid.h"
#include "streaming/streamer.h"

namespace {

constexpr uint32_t kNegativeDuration = 0x80000000u;

uint32_t Now() { return g_pServer->GetTick(); }

}  // namespace

template <class T>
bool CObject::TimedMotion<T>::IsDue(uint32_t now) const
{
    return TickReached(now, m_nStart, GetDuration());
}

template <class T>
uint32_t CObject::TimedMotion<T>::GetTimeLeft(uint32_t now) const
{
    return IsDue(now) ? 0 : GetDuration() - TickElapsed(now, m_nStart);
}

template <class T>
float CObject::TimedMotion<T>::GetProgress(uint32_t now) const
{
    return static_cast<float>(TickElapsed(now, m_nStart)) / static_cast<float>(GetDuration());
}

template <class T>
void CObject::TimedMotion<T>::Start(const T& from, uint32_t now, uint32_t ms)
{
    m_From = from;
    m_nStart = now;
    m_nLast = now;
    m_nEnd = now + ((ms & kNegativeDuration) ? 0 : ms);
}

template <class T>
template <class Interpolate>
bool CObject::TimedMotion<T>::Step(uint32_t now, T& value, Interpolate interpolate)
{
    if (!IsRunning())
        return false;
    if (IsDue(now)) {
        value = m_To;
        Stop();
    } else {
        value = interpolate(m_From, m_To, GetProgress(now));
        m_nLast = now;
    }
    return true;
}

CVector CObject::UpdatePosition()
{
    auto lerp = [](const CVector& from, const CVector& to, float t) {
        return from + (to - from) * t;
    };
    // The streamer is not told: its pass picks the new position up.
    if (!IsPendingDelete() && m_Move.Step(Now(), m_vecPosition, lerp))
        MoveInGrid();
    return m_vecPosition;
}

CQuaternion CObject::UpdateRotation()
{
    auto slerp = [](const CQuaternion& from, const CQuaternion& to, float t) {
        CQuaternion between;
        between.Slerp(from, to, t);
        return between;
    };
    if (!IsPendingDelete())
        m_Rotate.Step(Now(), m_quatRotation, slerp);
    return m_quatRotation;
}

CVector CObject::GetRotationEuler() { return UpdateRotation().GetEuler(); }

// A running rotation takes no steps here: readers interpolate it.
void CObject::Process()
{
    if (IsPendingDelete())
        return;
    uint32_t now = Now();
    if (m_Move.IsRunning() &&
        (TickPassed(now, m_Move.m_nLast, kGridRefreshMs) || m_Move.IsDue(now)))
        UpdatePosition();
    if (m_Rotate.IsRunning() && m_Rotate.IsDue(now))
        UpdateRotation();
}

void CObject::SetPosition(float x, float y, float z)
{
    if (IsPendingDelete())
        return;
    m_vecPosition = CVector(x, y, z);
    m_Move.Stop();
    CServer::ClampToWorld(&m_vecPosition);
    MoveInGrid();
    if (CStreamer* streamer = g_pServer->GetStreamer())
        streamer->UpdateObject(this);
    // Those who have just streamed it in get it too.
    SendPosition();
}

// A new move replaces a running one, from where the object is now.
void CObject::MoveTo(float x, float y, float z, uint32_t ms)
{
    if (IsPendingDelete())
        return;
    m_Move.Start(UpdatePosition(), Now(), ms);
    StartMove(CVector(x, y, z));
}

// Relative moves issued during one motion add up.
void CObject::MoveBy(float dx, float dy, float dz, uint32_t ms)
{
    if (IsPendingDelete())
        return;
    CVector from = UpdatePosition();
    CVector base = m_Move.IsRunning() ? m_Move.m_To : from;
    m_Move.Start(from, Now(), ms);
    StartMove(base + CVector(dx, dy, dz));
}

void CObject::StartMove(const CVector& target)
{
    m_Move.m_To = target;
    CServer::ClampToWorld(&m_Move.m_To);
    if (!m_Move.IsRunning()) {
        SetPosition(m_Move.m_To.x, m_Move.m_To.y, m_Move.m_To.z);
        return;
    }
    SendMove();
}

void CObject::SetRotation(const CQuaternion& rotation)
{
    if (IsPendingDelete())
        return;
    m_Rotate.Stop();
    m_quatRotation = rotation;
    SendRotation();
}

void CObject::RotateTo(const CQuaternion& target, uint32_t ms)
{
    if (IsPendingDelete())
        return;
    m_Rotate.Start(UpdateRotation(), Now(), ms);
    StartRotation(target);
}

// The step acts after the current target.
void CObject::RotateBy(const CQuaternion& delta, uint32_t ms)
{
    if (IsPendingDelete())
        return;
    CQuaternion from = UpdateRotation();
    CQuaternion target = m_Rotate.IsRunning() ? m_Rotate.m_To : from;
    m_Rotate.Start(from, Now(), ms);
    target.Multiply(delta);
    StartRotation(target);
}

void CObject::RotateToEuler(const CVector& angles, uint32_t ms)
{
    RotateTo(CQuaternion(angles), ms);
}

void CObject::RotateByEuler(const CVector& angles, uint32_t ms)
{
    RotateBy(CQuaternion(angles), ms);
}

void CObject::StartRotation(const CQuaternion& target)
{
    m_Rotate.m_To = target;
    if (!m_Rotate.IsRunning()) {
        SetRotation(target);
        return;
    }
    SendRotate();
}

void CObject::MoveInGrid()
{
    if (m_pGrid)
        m_pGrid->Move(this, m_GridLink, m_vecPosition.x, m_vecPosition.y);
}

template struct CObject::TimedMotion<CVector>;
template struct CObject::TimedMotion<CQuaternion>;
