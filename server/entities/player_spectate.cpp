// Spectating: the player whose eyes this player's streaming follows, and
// the release of spectators when their target leaves or changes world.
#include <BitStream.h>

#include "core/globals.h"
#include "entities/player.h"
#include "entities/player_pool.h"
#include "plugins/plugin_manager.h"
#include "shared/msg_value.h"
#include "shared/send_record.h"

namespace {

constexpr uint32_t kNoTargetKey = 0xFFFFFFFF;
constexpr int32_t kNoTargetForPlugins = -1;

// Each other player who spectates the target and whom pick chooses stops;
// the pool is read afresh after each, since the plugins may remove players
// in the events.
template <class Pick>
void ReleaseSpectators(CPlayerPool* pool, const CPlayer* target, Pick pick)
{
    for (uint32_t id = 0; id < CPlayerPool::kSlots; ++id) {
        CPlayer* spectator = pool->Get(id);
        if (spectator && spectator != target &&
            spectator->GetSpectateTarget() == target->GetId() && pick(*spectator))
            spectator->Spectate(nullptr);
    }
}

}  // namespace

// A leaving target is refused: his slot may soon hold another player, whom
// the spectator would then follow.
void CPlayer::Spectate(CPlayer* target)
{
    bool accepted = target && target != this && !target->IsPendingDelete() &&
                    target->m_nWorld == m_nWorld;
    uint8_t targetId = accepted ? target->m_nId : kNoSpectateTarget;
    if (targetId == m_nSpectateTarget)
        return;
    uint32_t targetKey = accepted ? target->m_nKey : kNoTargetKey;
    SetSpectateTargetId(targetId);
    StreamNow();
    bool stays = HoldAround([&] {
        if (g_pPluginManager)
            g_pPluginManager->OnPlayerSpectate(m_nId, accepted ? targetId : kNoTargetForPlugins);
    });
    if (!stays)
        return;
    RakNet::BitStream bs;
    BuildRecordMessage(&bs, MSG_SPECTATE_TARGET, MsgValue<uint32_t>{targetKey});
    SendToSelf(bs);
}

void CPlayer::StopSpectators()
{
    ReleaseSpectators(m_pPool, this, [](const CPlayer&) { return true; });
}

void CPlayer::StopSpectatorsFromOtherWorlds()
{
    ReleaseSpectators(m_pPool, this,
                      [this](const CPlayer& spectator) { return spectator.GetWorld() != m_nWorld; });
}
