// Message identifiers of the client protocol and the limits of the network
// layer.
//
// Wire form of an identifier: one byte below 256; from 256 to 3071 two
// bytes, 133 + (id >> 8) (that is 134 to 144) and then id & 0xFF. RakNet's
// own identifiers lie below 134; ours begin at 145.
//
// The same number means different messages in the two directions, except
// 147 to 151, 168 and 169, which carry the same record both ways. MessageId
// names the local events and the messages the server sends, ClientMessageId
// the messages only a client sends.
#pragma once

#include <cstdint>

// Connection slots: RakNet's connection index is the player id 0 to 99.
constexpr uint32_t kMaxConnectionSlots = 100;
// Player index of a sender RakNet knows no connection for, and of a send to
// every connection.
constexpr uint32_t kNoPlayerIndex = 0xFFFFFFFF;
constexpr uint32_t kAllPlayers = 0xFFFFFFFF;

// The handler table covers identifiers 145 to 344.
constexpr int32_t kFirstHandledMessageId = 145;
constexpr int32_t kMessageHandlerCount = 200;
constexpr int32_t kLastHandledMessageId = kFirstHandledMessageId + kMessageHandlerCount - 1;

// Identifier bytes that start a two-byte identifier, and the largest
// identifier the two-byte form can carry.
constexpr uint8_t kFirstWideIdByte = 134;
constexpr uint8_t kLastWideIdByte = 144;
constexpr int32_t kMaxMessageId = 3071;

// RakNet's time stamp (ID_TIMESTAMP and its 64-bit time) before a
// time-stamped message's identifier.
constexpr uint32_t kTimestampHeaderSize = 9;

enum MessageId : int32_t {
    // Local events, made by the server and never accepted from the wire.
    MSG_NET_DISCONNECTED = 145,
    MSG_NET_CONNECTED = 146,
    MSG_NET_FILE_PUSHES_COMPLETE = 256,

    // Server to client.
    MSG_ONFOOT_SYNC = 147,
    MSG_AIM_SYNC = 148,
    MSG_DRIVER_SYNC = 149,
    MSG_PASSENGER_SYNC = 150,
    MSG_UNOCCUPIED_SYNC = 151,
    MSG_PLAYER_INFO = 152,
    MSG_PLAYER_LEFT = 153,
    MSG_PLAYER_NAME = 154,
    MSG_PLAYER_DEATH = 155,
    MSG_PLAYER_STREAM_IN = 156,
    MSG_PLAYER_STREAM_OUT = 157,
    MSG_PLAYER_SKIN = 158,
    MSG_PLAYER_TEAM = 159,
    MSG_PLAYER_COLOUR = 160,
    MSG_PLAYER_ALPHA = 161,
    MSG_PLAYER_ENTER_VEHICLE = 162,
    MSG_ENTER_VEHICLE_REFUSED = 163,
    MSG_PLAYER_EVENT_164 = 164,
    MSG_PLAYER_OPTIONS = 166,
    MSG_PLAYER_CODE_PAIR = 167,
    MSG_PLAYER_EVENT_168 = 168,
    MSG_PLAYER_EVENT_169 = 169,
    MSG_WORLD_SETTINGS = 170,
    MSG_TIME = 171,
    MSG_CLIENT_SETTINGS_BLOCK = 172,
    MSG_SERVER_NAME = 173,
    MSG_SERVER_INFO = 174,
    MSG_JOIN_REFUSED = 175,
    MSG_SPECTATE_TARGET = 176,
    MSG_REQUEST_PROCESSED = 177,
    MSG_KICK_NOTICE = 178,
    MSG_SET_HEALTH = 179,
    MSG_SET_ARMOUR = 180,
    MSG_SPAWN_ALLOWED = 181,
    MSG_FORCE_CLASS_SELECTION = 182,
    MSG_SET_MONEY = 183,
    MSG_SET_POSITION = 184,
    MSG_SET_SPEED = 185,
    MSG_ADD_SPEED = 186,
    MSG_SET_HEADING = 187,
    MSG_SET_CLIENT_BYTE = 188,
    MSG_CLEAR_WEAPONS = 189,
    MSG_SET_WEAPON_SLOT = 190,
    MSG_GIVE_WEAPON = 191,
    MSG_REMOVE_WEAPON = 192,
    MSG_SET_OPTIONS = 193,
    MSG_SET_CAMERA = 194,
    MSG_RESTORE_CAMERA = 195,
    MSG_PLAYER_LIST = 196,
    MSG_FAR_PLAYERS = 197,
    MSG_PLAYER_WEAPON_SHOT = 198,
    MSG_PLAYER_PROJECTILE = 199,
    MSG_POINT_EFFECT = 200,
    MSG_POINT_CUE = 201,
    MSG_CLIENT_MESSAGE = 202,
    MSG_GAME_MESSAGE = 203,
    MSG_PLAYER_CHAT = 204,
    MSG_PLAYER_PRIVATE_MESSAGE = 205,
    MSG_OBJECT_STREAM_IN = 206,
    MSG_OBJECT_STREAM_OUT = 207,
    MSG_OBJECT_ALPHA = 208,
    MSG_OBJECT_FLAGS = 209,
    MSG_OBJECT_ROTATE_TO = 210,
    MSG_OBJECT_MOVE_TO = 211,
    MSG_OBJECT_ROTATION = 212,
    MSG_OBJECT_POSITION = 213,
    MSG_PICKUP_STREAM_IN = 214,
    MSG_PICKUP_STREAM_OUT = 215,
    MSG_PICKUP_ALPHA = 216,
    MSG_PICKUP_POSITION = 217,
    MSG_PICKUP_SERIAL = 218,
    MSG_WORLD_MODEL_MASKS = 219,
    MSG_HANDLING_RULES = 220,
    MSG_KEY_BINDS = 221,
    MSG_WEAPON_DATA = 222,
    MSG_MARKER_CREATE = 223,
    MSG_MARKER_DESTROY = 224,
    MSG_RADIO_STREAM = 225,
    MSG_SCREEN_IMAGE_SHOW = 226,
    MSG_SCREEN_IMAGE_HIDE = 227,
    MSG_SCREEN_IMAGE_POSITION = 228,
    MSG_SCREEN_IMAGE_SIZE = 229,
    MSG_SCREEN_IMAGE_ANGLE = 230,
    MSG_SCREEN_IMAGE_ALPHA = 231,
    MSG_SCREEN_ELEMENT_FLAG = 232,
    MSG_SCREEN_TEXT_SHOW = 233,
    MSG_SCREEN_TEXT_HIDE = 234,
    MSG_SCREEN_TEXT_POSITION = 235,
    MSG_SCREEN_TEXT_COLOUR = 236,
    MSG_VEHICLE_STREAM_IN = 238,
    MSG_VEHICLE_STREAM_OUT = 239,
    MSG_VEHICLE_POSITION = 240,
    MSG_VEHICLE_ROTATION = 241,
    MSG_VEHICLE_COLOURS = 242,
    MSG_VEHICLE_SPEED = 243,
    MSG_VEHICLE_ADD_SPEED = 244,
    MSG_VEHICLE_ADD_RELATIVE_SPEED = 245,
    MSG_VEHICLE_TURN_SPEED = 246,
    MSG_VEHICLE_ADD_TURN_SPEED = 247,
    MSG_VEHICLE_ADD_RELATIVE_TURN_SPEED = 248,
    MSG_VEHICLE_HEALTH = 249,
    MSG_VEHICLE_DAMAGE = 250,
    MSG_VEHICLE_FLAGS = 251,
    MSG_VEHICLE_SYNC_STOP = 252,
    MSG_VEHICLE_SYNC_START = 253,
    MSG_VEHICLE_EXPLODE = 254,
    MSG_VEHICLE_RADIO = 255,
    MSG_SERVER_ADDRESS = 256,
    MSG_CHECKPOINT_STREAM_IN = 260,
    MSG_CHECKPOINT_STREAM_OUT = 261,
    MSG_CHECKPOINT_UPDATE = 262,
    MSG_CHECKPOINT_COLOUR = 263,
    MSG_SPHERE_STREAM_IN = 265,
    MSG_SPHERE_STREAM_OUT = 266,
    MSG_SPHERE_UPDATE = 267,
    MSG_SPHERE_COLOUR = 268,
};

enum ClientMessageId : int32_t {
    MSG_JOIN_REQUEST = 152,
    MSG_QUIT = 153,
    MSG_CLIENT_REPORT = 154,
    MSG_CLIENT_FLAG_ON = 155,
    MSG_CLIENT_FLAG_OFF = 156,
    MSG_PLAYER_LIST_REQUEST = 157,
    MSG_ADMIN_LOGIN = 158,
    MSG_ADMIN_KICK = 159,
    MSG_ADMIN_BAN = 160,
    MSG_CHAT_MESSAGE = 161,
    MSG_PRIVATE_MESSAGE = 162,
    MSG_COMMAND = 163,
    MSG_CLASS_SELECT = 164,
    MSG_SPAWN_REQUEST = 165,
    MSG_SPAWN = 166,
    MSG_DEATH_REPORT = 167,
    MSG_ENTER_VEHICLE_REQUEST = 170,
    MSG_ENTRY_ACK = 171,
    MSG_PLAYER_EVENT_172 = 172,
    MSG_WEAPON_SHOT = 173,
    MSG_PROJECTILE_LAUNCH = 174,
    MSG_PROJECTILE_EXPLODE = 175,
    MSG_WEAPON_REMOVED = 176,
    MSG_PICKUP_CLAIM = 177,
    MSG_VEHICLE_EXPLODE_REPORT = 178,
    MSG_VEHICLE_FLAG_BIT3 = 179,
    MSG_VEHICLE_RADIO_CHANGE = 180,
    MSG_OBJECT_SHOT = 181,
    MSG_OBJECT_TOUCH = 182,
    MSG_KEY_BIND_EVENT = 183,
    MSG_FILE_REQUEST = 184,
    MSG_REPORTED_NUMBER = 185,
    MSG_CHECKPOINT_CROSSING = 186,
    MSG_SPHERE_CROSSING = 187,
};
