// What a client reports about positions, speeds and rotations, made safe
// to keep: a value that is not a number or infinite would spread into the
// streamer's range tests, the grids and every relay.
#pragma once

#include "entities/vector.h"

class CVehicle;
struct VehicleSyncData;

// A value that is not finite counts as 0.
float FiniteOrZero(float value);
CVector FiniteOrZero(const CVector& v);
// The position clamped to the world, the speed finite; a rotation or
// health that is not finite keeps the vehicle's own (identity and 0
// without a vehicle).
void KeepVehicleRecordFinite(VehicleSyncData& record, const CVehicle* vehicle);
