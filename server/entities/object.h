// A model that a plugin places in the world: its model number, world,
// alpha, two flag bits that only the clients interpret, its position and
// rotation. Plugins move and turn it over a given time; the clients get the
// start, the target and the duration and animate it themselves, while the
// server interpolates from the frame tick whenever it reads the position or
// rotation, so every answer, every player who streams it in during the
// motion and every player standing on it see where it is now.
//
// Objects are created and destroyed only through CObjectPool. While an
// object is pending delete its getters answer, and everything that would
// change it, send a message about it or raise an event does nothing.
#pragma once

#include <cstdint>

#include "entities/entity_link.h"
#include "entities/entity_pool.h"
#include "entities/quaternion.h"
#include "entities/refcounter.h"
#include "entities/vector.h"
#include "streaming/stream_kind.h"

namespace RakNet {
class BitStream;
}

class CObject;
class CPlayer;
class CSpatialGrid;

using ObjectSlots = CEntityPool<CObject, 0, 2999>;

class CObject : public IRefCounter {
public:
    static constexpr StreamKind kStreamKind = STREAM_KIND_OBJECT;
    // What the streamer asks of objects, installed by the core.
    static const StreamKindOps kStreamOps;
    // A pass step refreshes a moving object's grid cell after this long.
    static constexpr uint32_t kGridRefreshMs = 300;

    // Only through the pool's Create: model and world cut to 16 bits, alpha
    // to 8; the position is kept as given, even outside the world limits.
    // Linked into the pool's list and the object grid, then streamed in.
    CObject(ObjectSlots& slots, uint32_t id, int32_t model, int32_t world, float x, float y,
            float z, int32_t alpha);

    // Placement: held to the world limits, ends a running move, re-decided
    // by the streamer, then 213 to every player that holds it.
    void SetPosition(float x, float y, float z);
    // A timed move from where it is now to the target held to the world
    // limits (211); a duration of 0, or one with the top bit set, places it
    // at once. MoveBy's target is relative to the running move's target,
    // or to where it is when no move runs.
    void MoveTo(float x, float y, float z, uint32_t ms);
    void MoveBy(float dx, float dy, float dz, uint32_t ms);
    // The rotation as given, not normalised; ends a running rotation; 212.
    void SetRotation(const CQuaternion& rotation);
    // A timed rotation from the current one (210), at once for 0 ms (or the
    // top bit set). RotateBy's target is the running rotation's target, or
    // the current rotation, turned further by delta and normalised.
    void RotateTo(const CQuaternion& target, uint32_t ms);
    void RotateBy(const CQuaternion& delta, uint32_t ms);
    // The same with Euler angles in radians.
    void RotateToEuler(const CVector& angles, uint32_t ms);
    void RotateByEuler(const CVector& angles, uint32_t ms);
    // Stored even when unchanged; 208 with the fade time's low 16 bits.
    void SetAlpha(uint8_t alpha, uint32_t fadeTime);
    // 209 only when the byte changes.
    void SetFlags(uint8_t flags);
    // Re-decided by the streamer when it changes; no message of its own.
    void SetWorld(uint16_t world);

    // Where it is now: a running move is brought up to date (and finished
    // once its time is up), and the grid cell follows. Pending: the stored
    // position.
    CVector UpdatePosition();
    // The same for the rotation, slerped; the grid is not touched.
    CQuaternion UpdateRotation();
    CVector GetRotationEuler();

    uint16_t GetId() const { return m_nId; }
    uint16_t GetModel() const { return m_nModel; }
    uint16_t GetWorld() const { return m_nWorld; }
    uint8_t GetAlpha() const { return m_nAlpha; }
    uint8_t GetFlags() const { return m_nFlags; }
    bool IsMoving() const { return m_Move.IsRunning(); }
    bool IsRotating() const { return m_Rotate.IsRunning(); }

    // The object pass: the grid cell of a moving object about every 300 ms,
    // and a motion finished in the first frame at or after its end.
    void Process();

    // 206 with where it is, and the time left and target of each running
    // motion, to that player; pending: nothing. 207 to that player, always.
    void SendCreate(const CPlayer* player);
    void SendDestroy(const CPlayer* player) const;

    // A player's report that he shot (client message 181) or touched (182)
    // the object: OnObjectShot or OnObjectTouched, only from a player who
    // has it streamed in. The caller holds both.
    void HandleShotReport(CPlayer* player, uint8_t weapon);
    void HandleTouchReport(CPlayer* player);

private:
    // A timed change from m_From to m_To between two frame ticks. It runs
    // while its end differs from its start: durations are below 2^31 ms,
    // so that holds whatever the tick's wrap, and an idle motion has all
    // three ticks 0.
    template <class T>
    struct TimedMotion {
        uint32_t m_nStart = 0;
        uint32_t m_nEnd = 0;
        uint32_t m_nLast = 0;  // tick of the last interpolation step
        T m_From{};
        T m_To{};

        bool IsRunning() const { return m_nEnd != m_nStart; }
        uint32_t GetDuration() const { return m_nEnd - m_nStart; }
        // The end is reached; an idle motion is always due.
        bool IsDue(uint32_t now) const;
        uint32_t GetTimeLeft(uint32_t now) const;
        float GetProgress(uint32_t now) const;
        // From now on for ms (0 when its top bit is set: running only for a
        // positive duration).
        void Start(const T& from, uint32_t now, uint32_t ms);
        // Brings value up to now: interpolate(from, to, t) while the motion
        // runs, exactly its target once it is due, which ends it. False,
        // with value untouched, when no motion runs.
        template <class Interpolate>
        bool Step(uint32_t now, T& value, Interpolate interpolate);
        void Stop() { m_nStart = m_nEnd = m_nLast = 0; }
    };

    // Only through the virtual destructor: streamed out of every view, the
    // deleted event, then out of the grid, the list and the slot.
    ~CObject() override;

    // Sets the running move's target held to the world limits, then either
    // places the object there (no duration) or sends 211.
    void StartMove(const CVector& target);
    // The same for a rotation: at once (212) or 210.
    void StartRotation(const CQuaternion& target);
    void MoveInGrid();
    bool AcceptsReportFrom(const CPlayer* player) const;
    // The change messages, to every player that holds the object:
    // 208 alpha, 209 flags, 210 timed rotation, 211 timed move, 212
    // rotation, 213 position.
    void SendAlpha(uint32_t fadeTime);
    void SendFlags();
    void SendRotate();
    void SendMove();
    void SendRotation();
    void SendPosition();
    template <class Record>
    void SendToStreaming(int32_t messageId, const Record& record);

    ObjectSlots* m_pSlots;

    uint16_t m_nId;
    uint16_t m_nWorld;
    uint16_t m_nModel;
    uint8_t m_nAlpha;
    uint8_t m_nFlags;
    CSpatialGrid* m_pGrid;
    EntityLink m_GridLink;
    EntityLink m_PoolLink;
    CVector m_vecPosition;
    CQuaternion m_quatRotation;
    TimedMotion<CVector> m_Move;
    TimedMotion<CQuaternion> m_Rotate;
};
