/*
 * Replaces non-finite numbers in reported vehicle state before it is kept: each speed component
 * falls back to 0 by itself, rotation and health to the vehicle's own values.
 */
#include "entities/sync_values.h"

#include <cmath>

#include "core/server.h"
#include "entities/quaternion.h"
#include "entities/vehicle.h"
#include "shared/vehicle_sync_data.h"

float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

CVector FiniteOrZero(const CVector& v)
{
    return CVector(FiniteOrZero(v.x), FiniteOrZero(v.y), FiniteOrZero(v.z));
}

// The packed fields are copied out and back.
void KeepVehicleRecordFinite(VehicleSyncData& record, const CVehicle* vehicle)
{
    CVector position = record.m_vecPosition;
    CServer::ClampToWorld(&position);
    record.m_vecPosition = position;
    record.m_vecSpeed = FiniteOrZero(CVector(record.m_vecSpeed));
    CQuaternion rotation = record.m_quatRotation;
    // One bad component replaces all four, since the remaining three no longer describe a
    // rotation.
    if (!std::isfinite(rotation.x) || !std::isfinite(rotation.y) || !std::isfinite(rotation.z) ||
        !std::isfinite(rotation.w))
        record.m_quatRotation = vehicle ? vehicle->GetRotation() : CQuaternion();
    if (!std::isfinite(record.m_fHealth))
        record.m_fHealth = vehicle ? vehicle->GetHealth() : 0.0f;
}
