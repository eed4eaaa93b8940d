// The server function table handed to every plugin. Each area fills its own
// slots from its own file, so the work on one area touches only that file.
#pragma once

#include <cstdint>

#include "sandreth_plugin.h"

// Shared by LogMessage, SendPluginCommand, SendClientMessage and
// SendGameMessage; overwritten by each call.
constexpr uint32_t kFormatBufferSize = 4096;
extern char g_szFormatBuffer[kFormatBufferSize];

// Sets the size and all 374 slots.
void FillFunctionTable(PluginFunctionTable& table);

// Slots 0-80, 345 and 346: server, plugins, messages and world settings.
void FillServerFunctions(PluginFunctionTable& table);
// Slots 81-124: effects, masks, weapon data, key binds, markers, screen
// elements, radio streams, classes and spawn positions.
void FillWorldTableFunctions(PluginFunctionTable& table);
// Slots 125-232 and 349: players.
void FillPlayerFunctions(PluginFunctionTable& table);
// Slots 233-306, 347 and 348: vehicles and handling.
void FillVehicleFunctions(PluginFunctionTable& table);
// Slots 307-344 and 350-373: pickups, objects, checkpoints and spheres.
void FillObjectFunctions(PluginFunctionTable& table);
