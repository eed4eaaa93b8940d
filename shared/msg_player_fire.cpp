/*
 * Serializes relayed shots and projectiles; the argument order of WriteFields is the wire order,
 * so reordering it changes the protocol.
 */
#include "shared/msg_player_fire.h"

#include "shared/wire_fields.h"

void MsgPlayerWeaponShot::Write(RakNet::BitStream& bs) const
{
    WriteFields(bs, m_nKey, m_nWeapon, m_vecOrigin, m_vecSecond);
}

void MsgPlayerProjectile::Write(RakNet::BitStream& bs) const
{
    WriteFields(bs, m_nKey, m_nWeapon, m_nProjectileId, m_vecOrigin, m_vecSecond, m_quatRotation);
}
