// Writes the seeds of the fuzz targets: fuzz_seeds <folder> fills
// <folder>/packet, <folder>/query and <folder>/parser (tests/fuzz/corpus in
// the tree). The packet seeds are the protocol tests' messages, built with
// the same wire records, in the packet fuzzer's record format, with the
// frames and plugin reactions that carry out what they queue; the others are
// the edge cases of the query and of the local files.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include <BitStream.h>
#include <MessageIdentifiers.h>

#include "fuzz/fuzz_world.h"
#include "fuzz/packet_input.h"
#include "shared/file_request_record.h"
#include "shared/msg_client_texts.h"
#include "shared/msg_join_request.h"
#include "shared/msg_key_binds.h"
#include "shared/msg_player_requests.h"
#include "shared/msg_player_sync.h"
#include "shared/msg_value.h"
#include "shared/msg_world_reports.h"
#include "shared/network_manager.h"
#include "shared/sha1.h"

namespace {

namespace fs = std::filesystem;

// Writes the record into a fresh bit stream and copies out the bytes used. The count is in whole
// bytes, so bits in a last, partly filled byte are kept. The message identifier is not part of the
// result.
template <class Record>
FuzzBytes Wire(const Record& record)
{
    RakNet::BitStream bs;
    record.Write(bs);
    return FuzzBytes(bs.GetData(), bs.GetData() + bs.GetNumberOfBytesUsed());
}

// Takes the characters without a terminating zero, and keeps zero bytes inside the string.
FuzzBytes Text(const std::string& text) { return FuzzBytes(text.begin(), text.end()); }

// Bytes written as they are, for a payload made elsewhere.
struct RawPayload {
    // Has the same Write member as the message records, so Send and Raw accept it in their place.
    FuzzBytes m_Bytes;
    void Write(RakNet::BitStream& bs) const
    {
        // The char pointer and length select the stream's plain byte copy, which adds no length in
        // front.
        bs.Write(reinterpret_cast<const char*>(m_Bytes.data()),
                 static_cast<unsigned>(m_Bytes.size()));
    }
};

// A packet fuzzer input, record by record.
class CPacketSeed {
public:
    // A message from one of the two joined players.
    template <class Record>
    CPacketSeed& Send(uint32_t player, int32_t id, const Record& record)
    {
        // The selector carries both the identifier and the player, so the payload leaves them out.
        // On reading, a player who was taken out joins again and spawns before this message is
        // delivered, which Raw does not do.
        AppendRecord(&m_Bytes, TargetedSelector(id, player), Wire(record));
        return *this;
    }
    CPacketSeed& Send(uint32_t player, int32_t id)
    {
        return Send(player, id, MsgNoPayload{});
    }
    // A whole message from any connection index (kUnknownSenderSelector for
    // a sender RakNet does not know).
    CPacketSeed& Raw(uint8_t connection, const FuzzBytes& message)
    {
        // The connection index is itself the selector and is not checked here: it must be 0 to
        // 100, since 101 and above would be read as another kind of record.
        AppendRecord(&m_Bytes, connection, message);
        return *this;
    }
    template <class Record>
    CPacketSeed& Raw(uint8_t connection, int32_t id, const Record& record)
    {
        // A raw record holds the whole message, so the identifier goes into the stream first and
        // the payload follows it in the same stream.
        RakNet::BitStream bs;
        CNetworkManager::WriteMessageId(bs, id);
        record.Write(bs);
        return Raw(connection, FuzzBytes(bs.GetData(), bs.GetData() + bs.GetNumberOfBytesUsed()));
    }
    CPacketSeed& Frames(std::initializer_list<uint8_t> steps)
    {
        // Each step byte runs one frame; an empty list still runs one, 5 ms on. Messages only
        // queue some of their work, so most seeds end with frames.
        AppendRecord(&m_Bytes, kFirstFramesSelector, FuzzBytes(steps));
        return *this;
    }
    // Arms one reaction, so it has to stand before the message or frame whose event it should
    // meet. The times run from 1 to 4 and the parameter from 0 to 3, as each has two bits in the
    // reaction byte.
    CPacketSeed& React(uint32_t plugin, uint8_t slot, PluginAction action, bool second = false,
                       uint8_t param = 0, uint8_t times = 1)
    {
        PluginReaction reaction{action, times, second, param};
        // The payload is a single pair of slot and reaction byte. Deleting the first entity on
        // four events, for example, encodes as 1 + (3 << 3) = 25.
        AppendRecord(&m_Bytes, ReactionSelector(plugin), {slot, reaction.Encode()});
        return *this;
    }
    CPacketSeed& DownloadEnd(uint8_t connection)
    {
        // Only connections 0 to 7 fit: 4 gives selector 124, while 8 would give 128, which is
        // already a targeted message.
        AppendRecord(&m_Bytes, static_cast<uint8_t>(kFirstDownloadEndSelector + connection), {});
        return *this;
    }
    const FuzzBytes& Bytes() const { return m_Bytes; }

private:
    FuzzBytes m_Bytes;
};

// Frame steps: 0.5 s, 1 s, 10 s.
constexpr uint8_t kHalfSecond = 100;
// From 200 on a step stands for step - 199 seconds: 200 is 1 s, 209 is 10 s and 255, the largest,
// is 56 s.
constexpr uint8_t kSecond = 200;
constexpr uint8_t kTenSeconds = 209;

// Event slots of the callback table.
enum : uint8_t {
    // These numbers go into the seeds as they are and must follow the server's table; a wrong one
    // would arm another event without any error here.
    SLOT_FRAME = 2,
    SLOT_DISCONNECT = 4,
    SLOT_REQUEST_SPAWN = 8,
    SLOT_SPAWN = 9,
    SLOT_DEATH = 10,
    SLOT_UPDATE = 11,
    SLOT_ENTER_VEHICLE = 13,
    SLOT_PICK_ATTEMPT = 21,
    SLOT_VEHICLE_UPDATE = 24,
    SLOT_VEHICLE_EXPLODE = 25,
    SLOT_OBJECT_SHOT = 27,
    SLOT_COMMAND = 30,
    SLOT_POOL_CHANGE = 34,
    SLOT_CHECKPOINT_ENTERED = 41,
};

// Offsets a point from the fuzzed world's centre at the same height, so the seeds move with the
// world if its centre changes.
CVector Near(float dx, float dy) { return kFuzzWorldCentre + CVector(dx, dy, 0.0f); }

OnFootSyncData OnFoot(uint8_t health)
{
    // Value-initialised, so every field not set below is written as zero and the seed comes out
    // the same on each run.
    OnFootSyncData record{};
    record.m_vecPosition = Near(1.0f, 2.0f);
    record.m_fHeading = 0.5f;
    record.m_vecSpeed = CVector(0.25f, 0.0f, 0.0f);
    record.m_nKeys = 0x0011;
    record.m_nHealth = health;
    record.m_nAction = 3;
    record.m_nByte37 = 4;
    record.m_nFlags = 0x01;
    return record;
}

VehicleSyncData Vehicle()
{
    VehicleSyncData record{};
    record.m_vecPosition = Near(0.0f, 4.0f);
    record.m_vecSpeed = CVector(1.0f, 0.0f, 0.0f);
    record.m_quatRotation = CQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
    record.m_fHealth = 1000.0f;
    return record;
}

MsgChatText Chat(const char* text)
{
    MsgChatText chat{};
    // Cuts a text too long for the field and always ends it with a zero byte.
    snprintf(chat.m_szText, sizeof(chat.m_szText), "%s", text);
    return chat;
}

MsgAdminLogin Login(const char* text)
{
    MsgAdminLogin login{};
    snprintf(login.m_szText, sizeof(login.m_szText), "%s", text);
    // The length is that of the argument without its terminating zero, so the text has to fit the
    // field for the two to agree.
    login.m_nLength = static_cast<uint32_t>(strlen(text));
    return login;
}

MsgJoinRequest Join(const char* name)
{
    // Every joiner sends the same two unique ids; only the name differs between the seeds.
    MsgJoinRequest request;
    request.m_Name = name;
    request.m_UniqueId1 = "seed-1";
    request.m_UniqueId2 = "seed-2";
    return request;
}

// A request for the three store files by digest.
FuzzBytes FileRequest(uint16_t setId)
{
    FuzzBytes digests;
    for (const FuzzStoreFile& file : kFuzzStoreFiles) {
        uint8_t digest[kSha1Length];
        // The digests are computed from the same contents the fuzzed server's store is filled
        // with, so the request names files it really offers. Contents are measured with strlen and
        // so must hold no zero byte.
        ComputeSHA1(digest, reinterpret_cast<const uint8_t*>(file.contents),
                    static_cast<uint32_t>(strlen(file.contents)));
        digests.insert(digests.end(), digest, digest + kSha1Length);
    }
    // The count comes from the collected bytes: three digests of 20 bytes give 60 / 20 = 3. The
    // record only points into digests, so it has to be serialised before this function returns.
    FileRequestRecord request{static_cast<uint8_t>(digests.size() / kSha1Length), setId,
                              digests.data()};
    return Wire(request);
}

void WriteSeed(const fs::path& folder, const char* name, const FuzzBytes& bytes)
{
    fs::create_directories(folder);
    // An existing seed of the same name is replaced, so names must be unique within a folder.
    // Binary mode keeps newline bytes as they are.
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void WritePacketSeeds(const fs::path& folder)
{
    auto seed = [&](const char* name, const CPacketSeed& s) { WriteSeed(folder, name, s.Bytes()); };
    seed("onfoot", CPacketSeed()
                       .Send(0, MSG_ONFOOT_SYNC, MsgOnFootSync{0, OnFoot(90)})
                       .Frames({kSecond, kSecond})
                       .Send(0, MSG_ONFOOT_SYNC, MsgOnFootSync{0, OnFoot(100)})
                       .Frames({kSecond}));
    seed("aim", CPacketSeed()
                    .Send(1, MSG_AIM_SYNC, MsgAimSync{0, OnFoot(100), {Near(5, 5), Near(6, 6)}})
                    .Frames({kSecond, kTenSeconds}));
    // The reaction comes first so that it is armed when the enter request arrives. It acts on one
    // event and takes the event's second entity.
    seed("driver", CPacketSeed()
                       .React(0, SLOT_ENTER_VEHICLE, ACTION_DELETE, true)
                       .Send(0, MSG_ENTER_VEHICLE_REQUEST, MsgEnterVehicleRequest{1, 0, 255, 18})
                       .Send(0, MSG_ENTRY_ACK)
                       .Send(0, MSG_DRIVER_SYNC,
                             MsgDriverSync{0, {0x0011, 1, 0, 100, 0, 0}, Vehicle()})
                       .Frames({kSecond, kSecond, kTenSeconds}));
    // Player 0 enters and drives before player 1 enters and reports as passenger. All four
    // messages carry the same vehicle number, 2; changing it in one would break the pairing.
    seed("passenger", CPacketSeed()
                          .Send(0, MSG_ENTER_VEHICLE_REQUEST, MsgEnterVehicleRequest{2, 0, 255, 18})
                          .Send(0, MSG_DRIVER_SYNC,
                                MsgDriverSync{0, {0, 2, 0, 100, 0, 0}, Vehicle()})
                          .Send(1, MSG_ENTER_VEHICLE_REQUEST, MsgEnterVehicleRequest{2, 1, 255, 17})
                          .Send(1, MSG_PASSENGER_SYNC, MsgPassengerSync{0, {2, 60, 7, 1}})
                          .Frames({kSecond, kSecond}));
    // Two reactions form a chain: plugin 1 explodes the vehicle on its update, and plugin 0 waits
    // for the explosion event to respawn it. The long frames at the end let the vehicle timers run
    // out.
    seed("unoccupied", CPacketSeed()
                           .React(1, SLOT_VEHICLE_UPDATE, ACTION_EXPLODE_VEHICLE)
                           .React(0, SLOT_VEHICLE_EXPLODE, ACTION_RESPAWN_VEHICLE)
                           .Frames({kSecond, kSecond, kSecond, kSecond, kSecond})
                           .Send(0, MSG_UNOCCUPIED_SYNC, MsgUnoccupiedSync{3, 0, Vehicle()})
                           .Send(1, MSG_UNOCCUPIED_SYNC, MsgUnoccupiedSync{3, 0, Vehicle()})
                           .Frames({kSecond, kTenSeconds, kTenSeconds}));
    // The kick is armed for one command event. The first command comes from player 1, so "/help"
    // from player 0 later finds the reaction used up.
    seed("texts", CPacketSeed()
                      .React(0, SLOT_COMMAND, ACTION_KICK)
                      .Send(0, MSG_CHAT_MESSAGE, Chat("hello"))
                      .Send(0, MSG_PRIVATE_MESSAGE, MsgPrivateMessage{1, Chat("psst")})
                      .Send(1, MSG_COMMAND, Chat("/kick 0"))
                      .Send(0, MSG_CLIENT_REPORT, MsgValue<uint16_t>{0})
                      .Send(0, MSG_COMMAND, Chat("/help"))
                      .Frames({kHalfSecond}));
    // Both logins come from player 0, while the kick and the ban come from player 1, who is an
    // administrator from the start. The frame between them carries out the kick before the ban is
    // sent.
    seed("admin", CPacketSeed()
                      .Send(0, MSG_ADMIN_LOGIN, Login("wrong"))
                      .Send(0, MSG_ADMIN_LOGIN, Login("f"))
                      .Send(1, MSG_ADMIN_KICK, MsgAdminTarget{0})
                      .Frames({kHalfSecond})
                      .Send(1, MSG_ADMIN_BAN, MsgAdminTarget{0})
                      .Frames({kHalfSecond}));
    // The veto acts on one spawn request only, and the request and spawn are sent twice so that a
    // later pair can pass. Parameter 1 of the other reaction means vehicle 1 + 1 = 2.
    seed("life", CPacketSeed()
                     .React(1, SLOT_REQUEST_SPAWN, ACTION_VETO)
                     .React(0, SLOT_SPAWN, ACTION_PUT_IN_VEHICLE, false, 1)
                     .Send(0, MSG_DEATH_REPORT, MsgDeathReport{22, 1, 6})
                     .Send(0, MSG_CLASS_SELECT, MsgClassSelect{MsgClassSelect::kNext})
                     .Send(0, MSG_SPAWN_REQUEST)
                     .Send(0, MSG_SPAWN)
                     .Frames({kSecond})
                     .Send(0, MSG_SPAWN_REQUEST)
                     .Send(0, MSG_SPAWN)
                     .Frames({kSecond}));
    seed("relays", CPacketSeed()
                       .Send(0, MSG_PLAYER_EVENT_168, MsgClientEvent168{1, 2})
                       .Send(0, MSG_PLAYER_EVENT_169, MsgClientEvent169{3, 4, 5})
                       .Send(1, MSG_PLAYER_EVENT_172, MsgClientEvent172{6, 7, 8})
                       .Send(0, MSG_CLIENT_FLAG_ON)
                       .Send(0, MSG_CLIENT_FLAG_OFF)
                       .Send(1, MSG_PLAYER_LIST_REQUEST)
                       .Send(1, MSG_REPORTED_NUMBER, MsgReportedNumber{2.5})
                       .Frames({kSecond}));
    seed("weapons", CPacketSeed()
                        .Send(0, MSG_WEAPON_SHOT, MsgWeaponShot{17, Near(0, 1), Near(0, 20)})
                        .Send(0, MSG_PROJECTILE_LAUNCH,
                              MsgProjectileLaunch{16, Near(0, 1), Near(0, 2), {0, 0, 0, 1}})
                        .Send(0, MSG_PROJECTILE_EXPLODE, MsgProjectileExplode{0, Near(0, 4), 1})
                        .Send(0, MSG_WEAPON_REMOVED, MsgWeaponRemoved{17})
                        .Frames({kSecond}));
    // Two players claim two different pickups, but the deletion is armed for one attempt only, so
    // the second claim meets no reaction.
    seed("pickups", CPacketSeed()
                        .React(0, SLOT_PICK_ATTEMPT, ACTION_DELETE)
                        .Send(0, MSG_PICKUP_CLAIM, MsgPickupClaim{0x801})
                        .Send(1, MSG_PICKUP_CLAIM, MsgPickupClaim{0x800})
                        .Frames({kSecond, kTenSeconds}));
    seed("vehicle_reports",
         CPacketSeed()
             .Send(0, MSG_VEHICLE_EXPLODE_REPORT, MsgVehicleExplodeReport{2, 0, 0})
             .Send(0, MSG_VEHICLE_FLAG_BIT3, MsgVehicleByte{1, 1})
             .Send(0, MSG_VEHICLE_RADIO_CHANGE, MsgVehicleByte{1, 3})
             .Frames({kTenSeconds, kTenSeconds}));
    seed("objects", CPacketSeed()
                        .React(1, SLOT_OBJECT_SHOT, ACTION_DELETE)
                        .Frames({kSecond, kSecond})
                        .Send(0, MSG_OBJECT_SHOT, MsgObjectShot{0, 22})
                        .Send(1, MSG_OBJECT_TOUCH, MsgObjectTouch{1})
                        .Frames({kSecond, kSecond, kSecond, kSecond}));
    // Each player reports one crossing in and one out, on different indexes. If the ban takes
    // player 0 out, his next record has him join again first.
    seed("crossings", CPacketSeed()
                          .React(1, SLOT_CHECKPOINT_ENTERED, ACTION_BAN, true)
                          .Send(0, MSG_CHECKPOINT_CROSSING, MsgCrossingReport{0, true})
                          .Send(0, MSG_CHECKPOINT_CROSSING, MsgCrossingReport{1, false})
                          .Send(1, MSG_SPHERE_CROSSING, MsgCrossingReport{1, true})
                          .Send(1, MSG_SPHERE_CROSSING, MsgCrossingReport{0, false})
                          .Frames({kSecond}));
    seed("key_binds", CPacketSeed()
                          .Send(0, MSG_KEY_BIND_EVENT, MsgKeyBindEvent{0, 1})
                          .Send(0, MSG_KEY_BIND_EVENT, MsgKeyBindEvent{0, 0})
                          .Frames({kHalfSecond}));
    // Connection 4 is none of the two joined players, so it has to be opened and joined by hand
    // before its file request. Player 1 asks for no files, which is why a null digest pointer will
    // do there.
    seed("downloads", CPacketSeed()
                          .Raw(4, {ID_NEW_INCOMING_CONNECTION})
                          .Raw(4, MSG_JOIN_REQUEST, Join("Loader"))
                          .Raw(4, MSG_FILE_REQUEST, RawPayload{FileRequest(7)})
                          .Send(0, MSG_FILE_REQUEST, RawPayload{FileRequest(8)})
                          .Send(1, MSG_FILE_REQUEST, FileRequestRecord{0, 9, nullptr})
                          .DownloadEnd(4)
                          .Frames({kSecond}));
    // Covers the stages of a connection: 5 joins, chats and leaves, 6 opens but never joins, 7
    // sends a message without having been opened, an unknown sender asks to join, and connection 0
    // is lost.
    seed("connections", CPacketSeed()
                            .React(0, SLOT_DISCONNECT, ACTION_KICK, false, 0, 2)
                            .Raw(5, {ID_NEW_INCOMING_CONNECTION})
                            .Raw(5, MSG_JOIN_REQUEST, Join("Visitor"))
                            .Raw(5, MSG_CHAT_MESSAGE, Chat("hi"))
                            .Raw(5, {ID_DISCONNECTION_NOTIFICATION})
                            .Raw(6, {ID_NEW_INCOMING_CONNECTION})
                            .Raw(7, {MSG_CLIENT_FLAG_ON})
                            .Raw(kUnknownSenderSelector, MSG_JOIN_REQUEST, Join("Nobody"))
                            .Raw(0, {ID_CONNECTION_LOST})
                            .Frames({kSecond, kSecond, kSecond}));
    seed("quit", CPacketSeed()
                     .React(1, SLOT_DEATH, ACTION_KICK, true)
                     .Send(1, MSG_QUIT, MsgValue<uint8_t>{1})
                     .Send(0, MSG_DEATH_REPORT, MsgDeathReport{22, 1, 6})
                     .Frames({kSecond}));
    // The reactions hang on frame events, so the first frames set them off without any message.
    // The second one encodes as 7 + (1 << 3) + (1 << 5) + (1 << 6) = 111: move a player, two
    // events, second entity, parameter 1.
    seed("plugin_frames", CPacketSeed()
                              .React(0, SLOT_FRAME, ACTION_MOVE_PLAYER, false, 0)
                              .React(1, SLOT_FRAME, ACTION_MOVE_PLAYER, true, 1, 2)
                              .React(0, SLOT_UPDATE, ACTION_MOVE_PLAYER, false, 2)
                              .React(1, SLOT_POOL_CHANGE, ACTION_DELETE, false, 0, 4)
                              .Frames({kSecond, kSecond, kSecond})
                              .Send(0, MSG_ONFOOT_SYNC, MsgOnFootSync{0, OnFoot(100)})
                              .Frames({kTenSeconds, kSecond}));
    CPacketSeed longRun;
    // The players take turns, and every round moves the clock 10 + 56 + 56 = 122 s, so the eight
    // rounds cover 976 s, over a quarter of an hour.
    for (int i = 0; i < 8; ++i)
        longRun.Send(i & 1, MSG_ONFOOT_SYNC, MsgOnFootSync{0, OnFoot(100)})
            .Frames({kTenSeconds, 255, 255});
    seed("long_run", longRun);
}

// A query fuzzer input: settings, players and the datagram.
struct QuerySeed {
    // The members are filled by position in the seeds below, so their order matters there as well
    // as in Bytes.
    uint8_t flags;
    uint8_t maxPlayers;
    std::string name, gameMode, mapName, version;
    // Slot and name pairs in the order they are added; repeated and out-of-range slots are allowed
    // on purpose.
    std::vector<std::pair<uint8_t, std::string>> players;
    FuzzBytes datagram;

    FuzzBytes Bytes() const
    {
        // The order here must match the reads of the query fuzzer. It takes the player count
        // modulo 101, so at most 100 players survive the trip.
        FuzzBytes out = {flags, maxPlayers, static_cast<uint8_t>(players.size())};
        auto text = [&](const std::string& t) {
            // The length is one byte, so a text may have at most 255 characters.
            out.push_back(static_cast<uint8_t>(t.size()));
            out.insert(out.end(), t.begin(), t.end());
        };
        for (const std::string* t : {&name, &gameMode, &mapName, &version})
            text(*t);
        for (const auto& [slot, player] : players) {
            out.push_back(slot);
            text(player);
        }
        // The datagram has no length in front because the reader takes all that is left; it
        // therefore has to come last.
        out.insert(out.end(), datagram.begin(), datagram.end());
        return out;
    }
};

// These two bits must equal the flag bits the query fuzzer tests.
constexpr uint8_t kTagged = 0x02;
constexpr uint8_t kPassword = 0x01;

// A request after the tag the seed's flags put in front: address, port,
// opcode and what follows.
FuzzBytes Request(char opcode, size_t extra = 0)
{
    // Four bytes of address, two of port and the opcode make 7; behind the 4-byte tag the opcode
    // lands at offset 10, where the responder's check reads it.
    FuzzBytes request = {0xC0, 0x80, 0x00, 0xFF, 0xFE, 0x00, static_cast<uint8_t>(opcode)};
    request.resize(request.size() + extra, 0x5A);
    return request;
}

void WriteQuerySeeds(const fs::path& folder)
{
    auto seed = [&](const char* name, const QuerySeed& s) { WriteSeed(folder, name, s.Bytes()); };
    // The ordinary case, which the later seeds copy and then change in one or two places. Its game
    // mode is empty, which tests a text of length zero.
    QuerySeed plain{kTagged | kPassword, 32, "Sandy's Place", "", "Sandreth", "04rel002",
                    {{3, "one"}, {60, "two"}}, Request('i')};
    seed("info", plain);
    // Every text is longer than its setting can hold, for example 200 characters for a server name
    // of at most 127, so the reply is built from cut texts. No password is set here.
    QuerySeed longest{kTagged,
                      100,
                      std::string(200, 'n'),
                      std::string(90, 'g'),
                      std::string(70, 'm'),
                      std::string(20, 'v'),
                      {},
                      Request('i')};
    seed("info_longest", longest);
    QuerySeed full = plain;
    // Without this the two players of plain would stay and make 102, which the reader would take
    // as 102 % 101 = 1 player.
    full.players.clear();
    // Names of 23 to 25 characters: the longer are cut to 23.
    for (uint8_t slot = 0; slot < 100; ++slot) {
        // Slot 0 gets 23 times 'a', slot 1 gets 24 times 'b', slot 2 gets 25 times 'c'; slot 3 is
        // back at 23 characters.
        std::string name(23 + slot % 3, static_cast<char>('a' + slot % 26));
        full.players.push_back({slot, name});
    }
    full.datagram = Request('c');
    seed("clients_full", full);
    QuerySeed some = plain;
    // Slots out of order, a name of 26 characters, slot 42 filled twice, slot 100 just past the
    // last one that clients_full uses, and an empty name.
    some.players = {{99, "Last"}, {0, std::string(26, 'L')}, {42, "Mid"}, {42, "Again"},
                    {100, "Outside"}, {7, ""}};
    some.datagram = Request('c');
    seed("clients_some", some);
    QuerySeed none = plain;
    none.players.clear();
    none.datagram = Request('c');
    seed("clients_none", none);
    // With the tag the pings are 11, 14, 15 and 16 bytes long, and only the one of exactly 15 may
    // be answered.
    for (size_t extra : {0, 3, 4, 5}) {
        QuerySeed ping = plain;
        ping.datagram = Request('p', extra);
        seed(("ping_" + std::to_string(11 + extra)).c_str(), ping);
    }
    QuerySeed other = plain;
    // Rightly tagged, so the tag in the datagram is rewritten, yet no reply may come for this
    // opcode.
    other.datagram = Request('x');
    seed("unknown_opcode", other);
    QuerySeed untagged = plain;
    // Clearing the flags keeps the fuzzer from putting the right tag in front, so the datagram has
    // to bring its own first four bytes.
    untagged.flags = 0;
    untagged.datagram = Text("OSTX");
    // Brings the datagram to 11 bytes with a valid opcode, so the wrong tag alone is the reason to
    // leave it untouched.
    untagged.datagram.insert(untagged.datagram.end(), {1, 2, 3, 4, 5, 6, 'i'});
    seed("other_tag", untagged);
    // The right tag but only 10 bytes, so there is no opcode at offset 10.
    untagged.datagram = Text("OSTL123456");
    seed("too_short", untagged);
}

void WriteParserSeeds(const fs::path& folder)
{
    auto seed = [&](const char* name, uint8_t parser, const std::string& text) {
        // The first byte picks the parser: 0 the configuration, 1 the ban list, 2 the store, 3 a
        // weapon name.
        FuzzBytes bytes = {parser};
        bytes.insert(bytes.end(), text.begin(), text.end());
        WriteSeed(folder, name, bytes);
    };
    using namespace std::string_literals;
    // The leading zero byte makes the command line empty and the rest server.cfg. The s suffix
    // keeps that byte; a plain literal would end at it and give an empty text.
    seed("config", 0,
         "\0servername My Server\nmapname Isle\ngamemode  Race  \npassword pw\nplugins a b\n"
         "adminpass f\nversion 04rel002xx\nmaxplayers 90\nport 7777\nanticheat 0\n"s);
    // The command line and the file both set the player limit, the port and the bind address, and
    // the file is loaded second. Some of its keys have no value and its lines end in CR LF.
    seed("config_args", 0,
         "-maxplayers 80 -appendname [EU] -port 9000 -bindip 127.0.0.1 -noanticheat\0"
         "servername My Server\r\nmaxplayers\r\nbindhost 0.0.0.0\r\nport 7777\r\nanticheat\r\n"s);
    // The zero is added as a character, since appending the literal "\0" would add nothing. The
    // suffix of 70 is cut to 63 and must still end the overlong server name; the limits 500 and -3
    // lie outside 1 to 100.
    seed("config_long", 0,
         "-appendname " + std::string(70, 's') + '\0' + "servername " + std::string(600, 'n') +
             "\nMAXPLAYERS 500\nmaxplayers -3\nnokey 1\n\n   \n");
    seed("bans", 1, "1.2.3.4\n1.2.3.4\n5.6.7.8\n1.2.3.4\n127.0.0.*\n");
    // The file ends without a newline, so the added address must not run into 10.0.0.1.
    seed("bans_unended", 1, "10.0.0.2\n10.0.0.1");
    // An address with a blank in it, and a file whose words are separated by a blank and a tab,
    // one of them 30 digits long.
    seed("bans_odd", 1, "1.2.3.4 5\n" + std::string(30, '9') + " 1.2.3.4\t9.9.9.9\r\n");
    // The first character of each line is the file's content and the rest its path; a zero byte
    // makes the file empty. Two weapons share id 101, and two map paths differ only in case.
    seed("store", 2,
         "cweapons/w101_s3_l25_a.7z\ndweapons/w101_s4_l26_b.7z\neMaps/Island.txt\n"
         "fmaps/island.txt\ncweapons/sub/W102_s0_l80_c.7Z\n\0empty.txt\ngweapons/readme.txt\n"s);
    int index = 0;
    for (const char* name : {"w100_s2_l19_gun.7z", "w100_s2_l19.7z", "w250_s2_l19_a.7z",
                             "w120_s10_l19_a.7z", "w120_s3_l34_a.7z", "w120_s3_l80_a.7z",
                             "weapons/sub\\w100_s_l0_x.7z", "w+100_s-1_l0_x",
                             "w 99999999999_s1_l1_x"}) {
        // The seeds are numbered because some weapon names contain slashes and cannot be file
        // names. A name put in the middle of the list renumbers those after it.
        std::string file = "weapon_" + std::to_string(index++);
        seed(file.c_str(), 3, name);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Exactly one argument is accepted; otherwise nothing is written and the exit code is 2.
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    fs::path root = argv[1];
    WritePacketSeeds(root / "packet");
    WriteQuerySeeds(root / "query");
    WriteParserSeeds(root / "parser");
    return 0;
}
