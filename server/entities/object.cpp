// The object's lifecycle, what it hands the streamer, its messages and the
// players' reports about it. Its motions are in object_motion.cpp.
#include "entities/object.h"

#include <BitStream.h>

#include "core/globals.h"
#include "core/server.h"
#include "entities/object_pool.h"
#include "entities/player.h"
#include "plugins/plugin_manager.h"
#include "shared/message_ids.h"
#include "shared/msg_object.h"
#include "shared/send_record.h"
#include "streaming/receiver_send.h"
#include "streaming/streamer.h"

namespace {

CStreamer* Streamer() { return g_pServer ? g_pServer->GetStreamer() : nullptr; }

CObject* AsObject(const IRefCounter* entity)
{
    return static_cast<CObject*>(const_cast<IRefCounter*>(entity));
}

}  // namespace

// The position entry calls UpdatePosition instead of reading the stored field, so that a moving
// object is filed by where it is now. The null after the world entry is the owner's place, as
// objects belong to nobody.
const StreamKindOps CObject::kStreamOps = {
    [](uint32_t id) -> IRefCounter* {
        CObjectPool* pool = g_pServer ? g_pServer->GetObjectPool() : nullptr;
        return pool ? pool->Get(id) : nullptr;
    },
    [](const IRefCounter* object) -> uint32_t { return AsObject(object)->GetId(); },
    [](IRefCounter* object) -> CVector { return AsObject(object)->UpdatePosition(); },
    [](const IRefCounter* object) -> uint32_t { return AsObject(object)->GetWorld(); },
    nullptr,
    [](IRefCounter* object, const CPlayer* viewer) { AsObject(object)->SendCreate(viewer); },
    [](IRefCounter* object, const CPlayer* viewer) { AsObject(object)->SendDestroy(viewer); },
    nullptr,
};

// The wide arguments are cut to the width of the fields: model and world keep their low 16 bits
// and alpha its low 8, so an alpha of 300 would be kept as 44. The caller has to pass values that
// fit.
CObject::CObject(ObjectSlots& slots, uint32_t id, int32_t model, int32_t world, float x, float y,
                 float z, int32_t alpha)
    : m_pSlots(&slots),
      m_nId(static_cast<uint16_t>(id)),
      m_nWorld(static_cast<uint16_t>(world)),
      m_nModel(static_cast<uint16_t>(model)),
      m_nAlpha(static_cast<uint8_t>(alpha)),
      m_nFlags(0),
      m_pGrid(nullptr),
      m_vecPosition(x, y, z)
{
    slots.AddToList(this, m_PoolLink);
    CStreamer* streamer = Streamer();
    // Without a streamer the object still exists in its pool, but m_pGrid stays null, which the
    // destructor tests for.
    if (!streamer)
        return;
    m_pGrid = streamer->GetObjectGrid();
    m_pGrid->Insert(this, m_GridLink, x, y);
    streamer->UpdateObject(this);
}

CObject::~CObject()
{
    // The object leaves the streamer first, while its data is whole. The deleted event comes
    // before the slot is cleared, so plugins can still find the object by its id and the id cannot
    // be given out again during the event.
    if (CStreamer* streamer = Streamer())
        streamer->RemoveObject(this);
    m_pSlots->RaiseChange(m_nId, true);
    if (m_pGrid)
        m_pGrid->Remove(m_GridLink);
    m_pSlots->RemoveFromList(m_PoolLink);
    m_pSlots->ClearSlot(m_nId);
}

void CObject::SetAlpha(uint8_t alpha, uint32_t fadeTime)
{
    if (IsPendingDelete())
        return;
    m_nAlpha = alpha;
    // Sent even when the alpha is unchanged, unlike flags and world, whose setters return early on
    // an equal value.
    SendAlpha(fadeTime);
}

void CObject::SetFlags(uint8_t flags)
{
    if (IsPendingDelete() || flags == m_nFlags)
        return;
    m_nFlags = flags;
    SendFlags();
}

void CObject::SetWorld(uint16_t world)
{
    if (IsPendingDelete() || world == m_nWorld)
        return;
    // The streamer reads the world back through the object's table entry, so the new value must be
    // in place before the update.
    m_nWorld = world;
    if (CStreamer* streamer = Streamer())
        streamer->UpdateObject(this);
}

// A player who streams it in during a motion continues it in step with
// those who saw it start.
void CObject::SendCreate(const CPlayer* player)
{
    if (IsPendingDelete())
        return;
    // The braces give every field a defined value. That matters because m_nMotion is built up with
    // |= and the times and targets are filled in only for a motion that is running.
    MsgObjectStreamIn msg{};
    msg.m_nObjectId = m_nId;
    msg.m_nModel = m_nModel;
    msg.m_nAlpha = m_nAlpha;
    msg.m_vecPosition = UpdatePosition();
    msg.m_quatRotation = UpdateRotation();
    msg.m_nFlags = m_nFlags;
    uint32_t now = g_pServer->GetTick();
    // The viewer gets the current position, the time left and the target, where SendMove gives the
    // original start and the whole duration. Moving and rotating are tested separately, since both
    // can run at once and end at different times.
    if (m_Move.IsRunning()) {
        msg.m_nMotion |= MsgObjectStreamIn::kMoving;
        msg.m_nMoveTimeLeft = m_Move.GetTimeLeft(now);
        msg.m_vecMoveTarget = m_Move.m_To;
    }
    if (m_Rotate.IsRunning()) {
        msg.m_nMotion |= MsgObjectStreamIn::kRotating;
        msg.m_nRotateTimeLeft = m_Rotate.GetTimeLeft(now);
        msg.m_quatRotateTarget = m_Rotate.m_To;
    }
    SendRecord(player->GetId(), MSG_OBJECT_STREAM_IN, msg);
}

void CObject::SendDestroy(const CPlayer* player) const
{
    // Has no test for pending delete, so an object that is on its way out can still be removed
    // from a client.
    SendRecord(player->GetId(), MSG_OBJECT_STREAM_OUT, MsgObjectId{m_nId});
}

void CObject::HandleShotReport(CPlayer* player, uint8_t weapon)
{
    // The event comes last because a plugin may delete this object from it; nothing of the object
    // is read afterwards.
    if (AcceptsReportFrom(player))
        g_pPluginManager->OnObjectShot(m_nId, player->GetId(), weapon);
}

void CObject::HandleTouchReport(CPlayer* player)
{
    if (AcceptsReportFrom(player))
        g_pPluginManager->OnObjectTouched(m_nId, player->GetId());
}

// Only a player whose client holds the object can have shot or touched it;
// where the report places him is not compared with the object.
bool CObject::AcceptsReportFrom(const CPlayer* player) const
{
    // The plugin manager is tested here on behalf of both report handlers, which use it without a
    // test of their own. A report about an object pending delete is dropped as well.
    CStreamer* streamer = Streamer();
    return !IsPendingDelete() && streamer && streamer->IsObjectStreamed(player, this) &&
           g_pPluginManager;
}

void CObject::SendAlpha(uint32_t fadeTime)
{
    // The fade time is cut to its low 16 bits, so 70000 travels as 4464 and 65536 as 0.
    SendToStreaming(MSG_OBJECT_ALPHA,
                    MsgObjectAlpha{m_nId, m_nAlpha, static_cast<uint16_t>(fadeTime & 0xFFFF)});
}

void CObject::SendFlags() { SendToStreaming(MSG_OBJECT_FLAGS, MsgObjectFlags{m_nId, m_nFlags}); }

// Durations travel as their low 16 bits; a viewer who streams the object in
// later gets the whole time left in his 206.
void CObject::SendRotate()
{
    // Both ends of the turn are sent, so a client need not rely on the rotation it last held.
    SendToStreaming(MSG_OBJECT_ROTATE_TO,
                    MsgObjectRotateTo{m_nId, static_cast<uint16_t>(m_Rotate.GetDuration()),
                                      m_Rotate.m_From, m_Rotate.m_To});
}

void CObject::SendMove()
{
    SendToStreaming(MSG_OBJECT_MOVE_TO,
                    MsgObjectMoveTo{m_nId, static_cast<uint16_t>(m_Move.GetDuration()),
                                    m_Move.m_From, m_Move.m_To});
}

void CObject::SendRotation()
{
    // Sends the stored rotation as it stands, without working out a running motion, so the caller
    // must have stored the new value first. SendPosition does the same with the position.
    SendToStreaming(MSG_OBJECT_ROTATION, MsgObjectRotation{m_nId, m_quatRotation});
}

void CObject::SendPosition()
{
    SendToStreaming(MSG_OBJECT_POSITION, MsgObjectPosition{m_nId, m_vecPosition});
}

// Built once, one message per player that holds the object.
template <class Record>
void CObject::SendToStreaming(int32_t messageId, const Record& record)
{
    // This template's body is in this source file only, so functions that send through it belong
    // here too; another file could not instantiate it for a new record type.
    SendToStreamingPlayers(this, messageId, record);
}
