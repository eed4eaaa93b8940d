// The vehicle functions as a plugin sees them: the table that the loaded
// probe plugin received, called on a vehicle 30 units from Alice and 70 from
// Bob (Carol, 1000 away, does not see it), whose nearby sync source is
// Alice. Each row names the call, its answer, what reaches whom and the
// update kinds it raises.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "entities/player.h"
#include "shared/message_ids.h"
#include "support/plugin_host.h"
#include "support/vehicle_world.h"

namespace {

using Wires = std::vector<Wire>;

// Two kinds of setter meet this value: those that refuse it with 0, such as health and rotation,
// and the position setters, which store 0 for that coordinate and still answer 1.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Who receives a row's messages: nobody, the players who see the vehicle
// (Alice and Bob), its sync source (Alice), or every player.
enum Receivers { NOBODY, VIEWERS, SOURCE, EVERYONE };

// One call and the whole of its visible effect. Rows run in order on the same vehicle, so a row's
// expected bytes include what earlier rows stored.
struct Row {
    const char* what;
    // Takes the table the probe plugin received, so the call goes through the same slots a plugin
    // would use. A row may make several calls and return the answer of the last one.
    std::function<uint32_t(PluginFunctionTable&)> call;
    uint32_t result;
    Receivers to;
    Wires messages;
    // The kinds of the update events the call raises, in order. Empty means that none may be
    // raised, which is what the speed, flag and damage rows expect.
    std::vector<int32_t> updates;
    // Defaults to false so that rows can leave it out; Run still checks that those rows raise no
    // explode event.
    bool explodes = false;
};

// The fixture's vehicle has id 1, and messages about that vehicle begin with the id in this form.
const Bytes kId = U16(1);
// Turns counter-clockwise about z, so (1, 0, 0) becomes roughly (0, 1, 0). The angle is narrowed
// to float just as the Euler rows narrow theirs, so that the resulting bytes can be compared
// exactly.
const CQuaternion kQuarterTurn(CVector(0, 0, static_cast<float>(M_PI / 2)));

// The message carries both bytes whichever one changed, so a flag row must also repeat the status
// byte set earlier: after status 7, setting bit 0 gives (0x01, 7).
Wire Flags(uint8_t flags, uint8_t status)
{
    return {MSG_VEHICLE_FLAGS, Concat({kId, {flags, status}})};
}
Wire VectorTo(int32_t id, const CVector& v) { return {id, Concat({kId, Vec(v.x, v.y, v.z)})}; }
Bytes QuatOf(const CQuaternion& q) { return Quat(q.x, q.y, q.z, q.w); }
Wire Rotation(const CQuaternion& q) { return {MSG_VEHICLE_ROTATION, Concat({kId, QuatOf(q)})}; }
Wire Damage(uint32_t word) { return {MSG_VEHICLE_DAMAGE, Concat({kId, U32(word)})}; }
// Copies the float's representation, because the rule message carries the value as a raw 32-bit
// word. memcpy avoids the undefined behaviour of reading a float through an integer pointer.
uint32_t Bits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}
// The key is the model id for a model's rule and 10000 plus the vehicle id for one vehicle's rule,
// so vehicle 1 uses 10001. A reset sends 0xFFFFFFFF as the value, which is a NaN pattern when read
// as a float and so differs from any finite setting.
Wire Rule(uint16_t key, uint8_t rule, uint32_t value)
{
    return {MSG_HANDLING_RULES, Concat({{1}, U16(key), {rule}, U32(value)})};
}

class VehicleFunctions : public VehicleWorld {
protected:
    // Leaves one vehicle with a known sync source and empty queues, so that the first row sees
    // nothing of the creation. A failed ASSERT here keeps the test body from running with a null
    // vehicle.
    void SetUp() override
    {
        VehicleWorld::SetUp();
        // The tests below write the id 1 literally, so the creation has to receive exactly that
        // id.
        ASSERT_EQ(fn.CreateVehicle(130, 1, 30, 0, 10, 0, 1, 2), 1);
        v = Vehicles().Get(1);
        // Picks the source at once instead of waiting for the server to do it; the SOURCE rows
        // rely on Alice having been chosen.
        world.Streamer().FindVehicleSyncSource(v);
        ASSERT_EQ(v->GetSyncSource(), a->GetId());
        DrainAll();
        plugin.Clear();
    }

    // Runs the rows in order without resetting the vehicle between them. Moving, adding or
    // removing a row can change the bytes that later rows must expect.
    void Run(const std::vector<Row>& rows)
    {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            // Drops the events of the previous row, since the checks below compare the full list
            // of events.
            plugin.Clear();
            EXPECT_EQ(row.call(fn), row.result);
            DrainAll();
            const Wires none;
            // Alice is a viewer, the sync source and one of the players, so she gets the messages
            // in every case except NOBODY. The comparison is exact: an additional message fails
            // the row too.
            EXPECT_EQ(atAlice, row.to == NOBODY ? none : row.messages);
            // Bob sees the vehicle but is not its source. He is what tells VIEWERS from SOURCE, as
            // Carol tells EVERYONE from VIEWERS.
            EXPECT_EQ(atBob, row.to == VIEWERS || row.to == EVERYONE ? row.messages : none);
            EXPECT_EQ(atCarol, row.to == EVERYONE ? row.messages : none);
            std::vector<int32_t> kinds;
            for (const ProbeEvent& event : Events(PROBE_VEHICLE_UPDATE)) {
                // The first argument of an update event is the vehicle id and the second is the
                // update kind.
                EXPECT_EQ(event.args[0], 1);
                kinds.push_back(event.args[1]);
            }
            EXPECT_EQ(kinds, row.updates);
            // Checked for each row, so a setter that raised an explode event by mistake would be
            // caught here.
            EXPECT_EQ(Firsts(PROBE_VEHICLE_EXPLODE),
                      row.explodes ? std::vector<int32_t>{1} : std::vector<int32_t>{});
        }
    }

    CVehicle* v = nullptr;
};

// The rows form one long scenario. The Euler rotation row leaves the vehicle at a quarter turn,
// which the relative speed rows need; the explode row makes the wreck that the next row explodes
// again; and the change of world comes last because it streams the vehicle out for its viewers.
TEST_F(VehicleFunctions, SettersTellWhoTheRowSays)
{
    const CVector east(1, 0, 0);
    // Computed with the quaternion instead of written as (0, 1, 0), because the float quarter turn
    // is not exact and the messages are compared byte for byte.
    const CVector turnedEast = kQuarterTurn.Rotated(east);
    // Damage fields are two bits wide. Field 1 keeps the low bits of 7, which are 3, and shifts
    // them by 2 to 0x0C; with the earlier 0x10 that makes 0x1C. In the group at 22, index 4 starts
    // at bit 22 + 2 * 4 = 30, so the value 2 adds 0x80000000. Flag setters take any non-zero value
    // as set, -1 included. A refused handling rule still answers 1, so only the absence of a
    // message shows the refusal.
    Run({
        {"status byte", [](auto& f) { return f.SetVehicleStatusByte(1, 7); }, 1, VIEWERS,
         {Flags(0, 7)}, {}},
        {"flag bit 0 from any non-zero", [](auto& f) { return f.SetVehicleFlagBit0(1, 5); }, 1,
         VIEWERS, {Flags(0x01, 7)}, {}},
        {"flag bit 0 again: unchanged", [](auto& f) { return f.SetVehicleFlagBit0(1, 1); }, 1,
         NOBODY, {}, {}},
        {"flag bit 1", [](auto& f) { return f.SetVehicleFlagBit1(1, 1); }, 1, VIEWERS,
         {Flags(0x03, 7)}, {}},
        {"flag bit 2", [](auto& f) { return f.SetVehicleFlagBit2(1, -1); }, 1, VIEWERS,
         {Flags(0x07, 7)}, {}},
        {"flag bit 3", [](auto& f) { return f.SetVehicleFlagBit3(1, 1); }, 1, VIEWERS,
         {Flags(0x0F, 7)}, {}},
        {"flag bit 1 off", [](auto& f) { return f.SetVehicleFlagBit1(1, 0); }, 1, VIEWERS,
         {Flags(0x0D, 7)}, {}},
        {"position", [](auto& f) { return f.SetVehiclePosition(1, 40, 0, 10, 0); }, 1, VIEWERS,
         {VectorTo(MSG_VEHICLE_POSITION, {40, 0, 10})}, {VEHICLE_UPDATE_POSITION}},
        {"position not finite: held to the world",
         [](auto& f) { return f.SetVehiclePosition(1, 40, kInf, kNaN, 1); }, 1, VIEWERS,
         {VectorTo(MSG_VEHICLE_POSITION, {40, 0, 0})}, {VEHICLE_UPDATE_POSITION}},
        {"rotation", [](auto& f) { return f.SetVehicleRotation(1, 0, 0, 0, 1); }, 1, VIEWERS,
         {Rotation(CQuaternion())}, {VEHICLE_UPDATE_ROTATION}},
        {"rotation not finite: refused",
         [](auto& f) { return f.SetVehicleRotation(1, kNaN, 0, 0, 1); }, 0, NOBODY, {}, {}},
        {"rotation by Euler angles",
         [](auto& f) { return f.SetVehicleRotationEuler(1, 0, 0, static_cast<float>(M_PI / 2)); },
         1, VIEWERS, {Rotation(kQuarterTurn)}, {VEHICLE_UPDATE_ROTATION}},
        {"Euler angles not finite: refused",
         [](auto& f) { return f.SetVehicleRotationEuler(1, 0, kInf, 0); }, 0, NOBODY, {}, {}},
        {"health", [](auto& f) { return f.SetVehicleHealth(1, 500); }, 1, VIEWERS,
         {{MSG_VEHICLE_HEALTH, Concat({kId, F32(500)})}}, {VEHICLE_UPDATE_HEALTH}},
        {"health not finite: refused", [](auto& f) { return f.SetVehicleHealth(1, kNaN); }, 0,
         NOBODY, {}, {}},
        {"colours", [](auto& f) { return f.SetVehicleColour(1, 3, 4); }, 1, VIEWERS,
         {{MSG_VEHICLE_COLOURS, Concat({kId, {3, 4}})}}, {VEHICLE_UPDATE_COLOURS}},
        {"speed", [](auto& f) { return f.SetVehicleSpeed(1, 1, 2, 3); }, 1, SOURCE,
         {VectorTo(MSG_VEHICLE_SPEED, {1, 2, 3})}, {}},
        {"speed not finite: refused", [](auto& f) { return f.SetVehicleSpeed(1, kInf, 0, 0); },
         0, NOBODY, {}, {}},
        {"added speed", [](auto& f) { return f.AddVehicleSpeed(1, 1, 1, 1); }, 1, SOURCE,
         {VectorTo(MSG_VEHICLE_ADD_SPEED, {1, 1, 1})}, {}},
        {"relative speed goes turned",
         [](auto& f) { return f.SetVehicleRelativeSpeed(1, 1, 0, 0); },
         1, SOURCE, {VectorTo(MSG_VEHICLE_SPEED, turnedEast)}, {}},
        {"added relative speed goes as given",
         [](auto& f) { return f.AddVehicleRelativeSpeed(1, 1, 0, 0); }, 1, SOURCE,
         {VectorTo(MSG_VEHICLE_ADD_RELATIVE_SPEED, east)}, {}},
        {"added relative speed not finite: refused",
         [](auto& f) { return f.AddVehicleRelativeSpeed(1, kNaN, 0, 0); }, 0, NOBODY, {}, {}},
        {"added speed that would overflow: the second refused",
         [](auto& f) {
             // Finite on its own, so it is stored and sent; this is the one message the row
             // expects.
             f.AddVehicleSpeed(1, 0, 0, 3e38f);
             // The sum would be 6e38, above the float maximum of about 3.4e38. The check therefore
             // has to cover the resulting speed and not just the argument, which is finite.
             return f.AddVehicleSpeed(1, 0, 0, 3e38f);
         },
         0, SOURCE, {VectorTo(MSG_VEHICLE_ADD_SPEED, {0, 0, 3e38f})}, {}},
        {"turn speed", [](auto& f) { return f.SetVehicleTurnSpeed(1, 4, 5, 6); }, 1, SOURCE,
         {VectorTo(MSG_VEHICLE_TURN_SPEED, {4, 5, 6})}, {}},
        {"added turn speed", [](auto& f) { return f.AddVehicleTurnSpeed(1, 1, 0, 0); }, 1, SOURCE,
         {VectorTo(MSG_VEHICLE_ADD_TURN_SPEED, east)}, {}},
        {"relative turn speed goes turned",
         [](auto& f) { return f.SetVehicleRelativeTurnSpeed(1, 1, 0, 0); }, 1, SOURCE,
         {VectorTo(MSG_VEHICLE_TURN_SPEED, turnedEast)}, {}},
        {"added relative turn speed goes as given",
         [](auto& f) { return f.AddVehicleRelativeTurnSpeed(1, 1, 0, 0); }, 1, SOURCE,
         {VectorTo(MSG_VEHICLE_ADD_RELATIVE_TURN_SPEED, east)}, {}},
        {"turn speed not finite: refused",
         [](auto& f) { return f.SetVehicleTurnSpeed(1, 0, 0, -kInf); }, 0, NOBODY, {}, {}},
        {"added relative turn speed that would overflow: the second refused",
         [](auto& f) {
             // The same check towards negative infinity: one addition fits in a float, while two
             // would reach -6e38. The message carries the vector as given, although the vehicle
             // stands at a quarter turn.
             f.AddVehicleRelativeTurnSpeed(1, -3e38f, 0, 0);
             return f.AddVehicleRelativeTurnSpeed(1, -3e38f, 0, 0);
         },
         0, SOURCE, {VectorTo(MSG_VEHICLE_ADD_RELATIVE_TURN_SPEED, {-3e38f, 0, 0})}, {}},
        {"damage word", [](auto& f) { return f.SetVehicleDamageData(1, 0x10); }, 1, SOURCE,
         {Damage(0x10)}, {}},
        {"the same damage word", [](auto& f) { return f.SetVehicleDamageData(1, 0x10); }, 1,
         NOBODY, {}, {}},
        {"damage field 1 takes the low bits of 7",
         [](auto& f) { return f.SetVehicleDamageField(1, 1, 7); }, 1, SOURCE, {Damage(0x1C)}, {}},
        {"damage field at 22, index 4",
         [](auto& f) { return f.SetVehicleDamageFieldAt22(1, 4, 2); },
         1, SOURCE, {Damage(0x8000001C)}, {}},
        {"lock: stored only", [](auto& f) { return f.SetVehicleLocked(1, 9); }, 1, NOBODY, {}, {}},
        {"spawn position: stored only",
         [](auto& f) { return f.SetVehicleSpawnPosition(1, 5000, 1, kNaN); }, 1, NOBODY, {}, {}},
        {"spawn rotation: stored only",
         [](auto& f) { return f.SetVehicleSpawnRotation(1, 0, 0, 0, 1); }, 1, NOBODY, {}, {}},
        {"spawn rotation not finite: refused",
         [](auto& f) { return f.SetVehicleSpawnRotationEuler(1, kNaN, 0, 0); }, 0, NOBODY, {}, {}},
        {"idle respawn time: stored only",
         [](auto& f) { return f.SetVehicleIdleRespawnTimer(1, 60000); }, 1, NOBODY, {}, {}},
        {"radio without occupants: nobody to tell",
         [](auto& f) { return f.SetVehicleRadio(1, 200); }, 1, NOBODY, {}, {}},
        {"model rule: everyone", [](auto& f) { return f.SetHandlingRule(130, 3, 6.0); }, 1,
         EVERYONE, {Rule(130, 3, Bits(6.0f))}, {}},
        {"model rule 34: refused, still 1", [](auto& f) { return f.SetHandlingRule(130, 34, 1.0); },
         1, NOBODY, {}, {}},
        {"vehicle rule 34: its viewers", [](auto& f) { return f.SetInstHandlingRule(1, 34, 1.5); },
         1, VIEWERS, {Rule(10001, 34, Bits(1.5f))}, {}},
        {"vehicle rule 35: refused, still 1",
         [](auto& f) { return f.SetInstHandlingRule(1, 35, 1.5); }, 1, NOBODY, {}, {}},
        {"vehicle rule reset", [](auto& f) { return f.ResetInstHandlingRule(1, 34); }, 1, VIEWERS,
         {Rule(10001, 34, 0xFFFFFFFF)}, {}},
        {"vehicle rule reset again: not set",
         [](auto& f) { return f.ResetInstHandlingRule(1, 34); },
         1, NOBODY, {}, {}},
        {"model rule reset", [](auto& f) { return f.ResetHandlingRule(130, 3); }, 1, EVERYONE,
         {Rule(130, 3, 0xFFFFFFFF)}, {}},
        {"every rule reset", [](auto& f) { return f.ResetAllVehicleHandlings(); }, 1, EVERYONE,
         {Rule(0, 0, 0xFFFFFFFF)}, {}},
        {"explode", [](auto& f) { return f.ExplodeVehicle(1); }, 1, VIEWERS,
         {{MSG_VEHICLE_EXPLODE, kId}}, {}, true},
        {"explode a wreck: 1, nothing", [](auto& f) { return f.ExplodeVehicle(1); }, 1, NOBODY,
         {}, {}},
        {"another world", [](auto& f) { return f.SetVehicleWorld(1, 2); }, 1, VIEWERS,
         {{MSG_VEHICLE_STREAM_OUT, kId}}, {}},
    });
}

// What the setters stored, read back through every getter; null pointers
// skip their values.
TEST_F(VehicleFunctions, GettersAnswerWhatWasStored)
{
    // The relative getters below depend on this rotation, because they turn the stored speeds into
    // the vehicle's own frame.
    fn.SetVehicleRotation(1, kQuarterTurn.x, kQuarterTurn.y, kQuarterTurn.z, kQuarterTurn.w);
    fn.SetVehicleSpeed(1, 1, 2, 3);
    fn.SetVehicleTurnSpeed(1, 0, 1, 0);
    // Stored out of range on purpose: 5000 is read back as 1550 and the NaN as 0.
    fn.SetVehicleSpawnPosition(1, 5000, 1, kNaN);
    fn.SetVehicleSpawnRotationEuler(1, 0, 0, 1);
    fn.SetVehicleHealth(1, 650);
    fn.SetVehicleColour(1, 3, 4);
    fn.SetVehicleLocked(1, 9);
    fn.SetVehicleRadioLocked(1, 3);
    fn.SetVehicleRadio(1, 200);
    // Starts from an empty damage word, so the whole word reads back as 3 << 2 = 0x0C.
    fn.SetVehicleDamageField(1, 1, 7);
    fn.SetVehicleIdleRespawnTimer(1, 60000);
    fn.SetVehicleStatusByte(1, 9);
    fn.SetVehicleFlagBit2(1, 1);
    fn.SetVehicleFlagBit3(1, 1);
    // Rule 3 is set on the vehicle and rule 5 below on its model, so the reads can tell the
    // vehicle's own value, the model's value and the default apart.
    fn.SetInstHandlingRule(1, 3, 7.0);
    fn.SetHandlingRule(130, 5, 2.5);

    // No expected answer is 7, so a getter that claims success without writing its value is
    // noticed.
    float x = 7, y = 7, z = 7, w = 7, fourth = 7;
    EXPECT_EQ(fn.GetVehicleModel(1), 130u);
    EXPECT_EQ(fn.GetVehicleWorld(1), 1);
    EXPECT_EQ(fn.GetVehicleSyncSource(1), a->GetId());
    EXPECT_EQ(fn.GetVehicleSyncType(1), static_cast<int32_t>(VEHICLE_SYNC_NEARBY));
    EXPECT_EQ(fn.IsVehicleStreamedForPlayer(1, a->GetId()), 1u);
    EXPECT_EQ(fn.IsVehicleStreamedForPlayer(1, c->GetId()), 0u);
    EXPECT_EQ(fn.IsVehicleStreamedForPlayer(1, 99), 0u) << "no such player";
    EXPECT_EQ(fn.GetVehiclePosition(1, &x, &y, &z), 1u);
    EXPECT_EQ(Vec(x, y, z), Vec(30, 0, 10));
    EXPECT_EQ(fn.GetVehicleRotation(1, &x, &y, &z, &w), 1u);
    EXPECT_EQ(Quat(x, y, z, w), QuatOf(kQuarterTurn));
    EXPECT_EQ(fn.GetVehicleRotationEuler(1, &x, &y, &z), 1u);
    EXPECT_NEAR(z, M_PI / 2, 1e-3) << "a quarter turn sits where single precision is coarse";
    // A null pointer skips that one component; the others must still be written.
    EXPECT_EQ(fn.GetVehicleSpeed(1, &x, nullptr, &z), 1u);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(z, 3.0f);
    // Speed (1, 2, 3) in the frame of a quarter turn about z.
    EXPECT_EQ(fn.GetVehicleRelativeSpeed(1, &x, &y, &z), 1u);
    // Going into the vehicle's frame applies the inverse turn, which maps (x, y) to (y, -x): (1,
    // 2) becomes (2, -1), and z stays 3.
    EXPECT_NEAR(x, 2, 1e-5);
    EXPECT_NEAR(y, -1, 1e-5);
    EXPECT_NEAR(z, 3, 1e-5);
    EXPECT_EQ(fn.GetVehicleRelativeTurnSpeed(1, &x, &y, &z), 1u);
    // The same inverse turn takes the turn speed (0, 1, 0) to (1, 0, 0).
    EXPECT_NEAR(x, 1, 1e-5);
    EXPECT_NEAR(y, 0, 1e-5);
    EXPECT_EQ(fn.GetVehicleTurnSpeed(1, nullptr, &y, nullptr), 1u);
    EXPECT_EQ(y, 1.0f);
    EXPECT_EQ(fn.GetVehicleSpawnPosition(1, &x, &y, &z, &fourth), 1u);
    EXPECT_EQ(Vec(x, y, z), Vec(1550, 1, 0)) << "held to the world";
    EXPECT_EQ(fourth, 0.0f);
    EXPECT_EQ(fn.GetVehicleSpawnPosition(1, nullptr, nullptr, nullptr, nullptr), 1u);
    EXPECT_EQ(fn.GetVehicleSpawnRotationEuler(1, &x, &y, &z), 1u);
    EXPECT_NEAR(z, 1, 1e-5);
    EXPECT_EQ(fn.GetVehicleSpawnRotation(1, &x, &y, &z, &w), 1u);
    // A quaternion holds the sine of half the angle, so the heading of 1 radian set above gives
    // sin(0.5) in z.
    EXPECT_NEAR(z, std::sin(0.5), 1e-6);
    EXPECT_EQ(fn.GetVehicleHealth(1), 650.0f);
    int32_t colour1 = 0, colour2 = 0;
    EXPECT_EQ(fn.GetVehicleColour(1, &colour1, nullptr), 1u);
    EXPECT_EQ(fn.GetVehicleColour(1, nullptr, &colour2), 1u);
    EXPECT_EQ(colour1, 3);
    EXPECT_EQ(colour2, 4);
    EXPECT_EQ(fn.IsVehicleLocked(1), 1u);
    EXPECT_EQ(fn.IsVehicleRadioLocked(1), 1u);
    EXPECT_EQ(fn.GetVehicleRadio(1), 30) << "held to 30";
    EXPECT_EQ(fn.GetVehicleDamageData(1), 0x0Cu);
    EXPECT_EQ(fn.GetVehicleDamageField(1, 1), 3u);
    // Index 17 asks for a shift of 2 * 17 = 34, which wraps to 2, the position of field 1.
    EXPECT_EQ(fn.GetVehicleDamageField(1, 17), 3u) << "the shift wraps modulo 32";
    EXPECT_EQ(fn.GetVehicleDamageFieldAt22(1, 1), 0u);
    EXPECT_EQ(fn.GetVehicleIdleRespawnTimer(1), 60000u);
    EXPECT_EQ(fn.GetVehicleStatusByte(1), 9u);
    EXPECT_EQ(fn.GetVehicleFlagBit0(1), 0u);
    EXPECT_EQ(fn.GetVehicleFlagBit1(1), 0u);
    // Compared with a signed 1, unlike the other flag bits: this slot answers -1 when there is no
    // such vehicle.
    EXPECT_EQ(fn.GetVehicleFlagBit2(1), 1);
    EXPECT_EQ(fn.GetVehicleFlagBit3(1), 1u);
    EXPECT_EQ(fn.IsVehicleWrecked(1), 0u);
    // Seats 0 to 8 exist and answer 255 while empty. An index outside that range answers -1, so
    // the two cases can be told apart.
    EXPECT_EQ(fn.GetVehicleOccupant(1, 0), 255);
    EXPECT_EQ(fn.GetVehicleOccupant(1, 8), 255);
    EXPECT_EQ(fn.GetVehicleOccupant(1, 9), -1);
    EXPECT_EQ(fn.GetVehicleOccupant(1, -1), -1);
    float sync1 = 7, sync2 = 7;
    EXPECT_EQ(fn.GetVehicleSyncFloats(1, &sync1, &sync2), 1u);
    EXPECT_EQ(sync1, 0.0f);
    EXPECT_EQ(fn.GetVehicleSyncFloats(1, nullptr, nullptr), 1u);
    EXPECT_EQ(fn.ExistsInstHandlingRule(1, 3), 1u);
    EXPECT_EQ(fn.ExistsInstHandlingRule(1, 4), 0u);
    // The lookup goes from the vehicle's own rule to the model's rule and then to the default. The
    // next two lines take the second and third steps.
    EXPECT_EQ(fn.GetInstHandlingRule(1, 3), 7.0);
    EXPECT_EQ(fn.GetInstHandlingRule(1, 5), 2.5) << "the model's value";
    EXPECT_EQ(fn.GetInstHandlingRule(1, 1), 1700.0) << "the default";
    EXPECT_EQ(fn.ExistsHandlingRule(130, 5), 1u);
    EXPECT_EQ(fn.GetHandlingRule(130, 5), 2.5);
    EXPECT_EQ(fn.GetHandlingRule(129, 5), 0.0);
    // Clears the vehicle's own rules only; the model's rules need the separate ResetHandling
    // below.
    EXPECT_EQ(fn.ResetInstHandling(1), 1u);
    EXPECT_EQ(fn.ExistsInstHandlingRule(1, 3), 0u);
    EXPECT_EQ(fn.ResetHandling(130), 1u);
    EXPECT_EQ(fn.ExistsHandlingRule(130, 5), 0u);
}

// Id 0, ids above 1000, negative ids and free slots name no vehicle: each
// slot answers its failure value, writes nothing and sends nothing.
TEST_F(VehicleFunctions, IdsThatNameNoVehicle)
{
    // Vehicle 1 is the only one in the pool. Ids 2 and 1000 are valid but free, 1000 being the
    // last slot, while the others lie outside the range.
    for (int32_t id : {0, 2, 1000, 1001, -1, 0x7FFFFFFF}) {
        SCOPED_TRACE(id);
        float x = 7, y = 7, z = 7, w = 7;
        int32_t colour = 7;
        EXPECT_EQ(fn.DeleteVehicle(id), 0u);
        // Sync source, sync type, world, occupant, flag bit 2 and radio answer -1 for a missing
        // vehicle. The remaining getters answer 0, which for several of them is also an ordinary
        // stored value.
        EXPECT_EQ(fn.GetVehicleSyncSource(id), -1);
        EXPECT_EQ(fn.GetVehicleSyncType(id), -1);
        EXPECT_EQ(fn.IsVehicleStreamedForPlayer(id, a->GetId()), 0u);
        EXPECT_EQ(fn.SetVehicleWorld(id, 2), 0u);
        EXPECT_EQ(fn.GetVehicleWorld(id), -1);
        EXPECT_EQ(fn.GetVehicleModel(id), 0u);
        EXPECT_EQ(fn.GetVehicleOccupant(id, 0), -1);
        EXPECT_EQ(fn.RespawnVehicle(id), 0u);
        EXPECT_EQ(fn.SetVehicleStatusByte(id, 1), 0u);
        EXPECT_EQ(fn.GetVehicleStatusByte(id), 0u);
        EXPECT_EQ(fn.ExplodeVehicle(id), 0u);
        EXPECT_EQ(fn.IsVehicleWrecked(id), 0u);
        EXPECT_EQ(fn.SetVehiclePosition(id, 1, 2, 3, 1), 0u);
        EXPECT_EQ(fn.GetVehiclePosition(id, &x, &y, &z), 0u);
        EXPECT_EQ(fn.SetVehicleRotation(id, 0, 0, 0, 1), 0u);
        EXPECT_EQ(fn.SetVehicleRotationEuler(id, 0, 0, 1), 0u);
        EXPECT_EQ(fn.GetVehicleRotation(id, &x, &y, &z, &w), 0u);
        EXPECT_EQ(fn.GetVehicleRotationEuler(id, &x, &y, &z), 0u);
        EXPECT_EQ(fn.SetVehicleSpeed(id, 1, 2, 3), 0u);
        EXPECT_EQ(fn.GetVehicleSpeed(id, &x, &y, &z), 0u);
        EXPECT_EQ(fn.AddVehicleSpeed(id, 1, 2, 3), 0u);
        EXPECT_EQ(fn.SetVehicleRelativeSpeed(id, 1, 2, 3), 0u);
        EXPECT_EQ(fn.GetVehicleRelativeSpeed(id, &x, &y, &z), 0u);
        EXPECT_EQ(fn.AddVehicleRelativeSpeed(id, 1, 2, 3), 0u);
        EXPECT_EQ(fn.SetVehicleTurnSpeed(id, 1, 2, 3), 0u);
        EXPECT_EQ(fn.GetVehicleTurnSpeed(id, &x, &y, &z), 0u);
        EXPECT_EQ(fn.AddVehicleTurnSpeed(id, 1, 2, 3), 0u);
        EXPECT_EQ(fn.SetVehicleRelativeTurnSpeed(id, 1, 2, 3), 0u);
        EXPECT_EQ(fn.GetVehicleRelativeTurnSpeed(id, &x, &y, &z), 0u);
        EXPECT_EQ(fn.AddVehicleRelativeTurnSpeed(id, 1, 2, 3), 0u);
        EXPECT_EQ(fn.SetVehicleSpawnPosition(id, 1, 2, 3), 0u);
        EXPECT_EQ(fn.GetVehicleSpawnPosition(id, &x, &y, &z, &w), 0u);
        EXPECT_EQ(fn.SetVehicleSpawnRotation(id, 0, 0, 0, 1), 0u);
        EXPECT_EQ(fn.SetVehicleSpawnRotationEuler(id, 0, 0, 1), 0u);
        EXPECT_EQ(fn.GetVehicleSpawnRotation(id, &x, &y, &z, &w), 0u);
        EXPECT_EQ(fn.GetVehicleSpawnRotationEuler(id, &x, &y, &z), 0u);
        EXPECT_EQ(fn.SetVehicleIdleRespawnTimer(id, 5), 0u);
        EXPECT_EQ(fn.GetVehicleIdleRespawnTimer(id), 0u);
        EXPECT_EQ(fn.SetVehicleHealth(id, 5), 0u);
        EXPECT_EQ(fn.GetVehicleHealth(id), 0.0f);
        EXPECT_EQ(fn.SetVehicleColour(id, 1, 2), 0u);
        EXPECT_EQ(fn.GetVehicleColour(id, &colour, &colour), 0u);
        EXPECT_EQ(fn.SetVehicleLocked(id, 1), 0u);
        EXPECT_EQ(fn.IsVehicleLocked(id), 0u);
        EXPECT_EQ(fn.SetVehicleDamageField(id, 1, 1), 0u);
        EXPECT_EQ(fn.GetVehicleDamageField(id, 1), 0u);
        EXPECT_EQ(fn.SetVehicleDamageFieldAt22(id, 1, 1), 0u);
        EXPECT_EQ(fn.GetVehicleDamageFieldAt22(id, 1), 0u);
        EXPECT_EQ(fn.SetVehicleDamageData(id, 1), 0u);
        EXPECT_EQ(fn.GetVehicleDamageData(id), 0u);
        EXPECT_EQ(fn.SetVehicleFlagBit0(id, 1), 0u);
        EXPECT_EQ(fn.GetVehicleFlagBit0(id), 0u);
        EXPECT_EQ(fn.SetVehicleFlagBit1(id, 1), 0u);
        EXPECT_EQ(fn.GetVehicleFlagBit1(id), 0u);
        EXPECT_EQ(fn.SetVehicleFlagBit2(id, 1), 0u);
        EXPECT_EQ(fn.GetVehicleFlagBit2(id), -1);
        EXPECT_EQ(fn.SetVehicleFlagBit3(id, 1), 0u);
        EXPECT_EQ(fn.GetVehicleFlagBit3(id), 0u);
        EXPECT_EQ(fn.SetVehicleRadio(id, 3), 0u);
        EXPECT_EQ(fn.GetVehicleRadio(id), -1);
        EXPECT_EQ(fn.SetVehicleRadioLocked(id, 1), 0u);
        EXPECT_EQ(fn.IsVehicleRadioLocked(id), 0u);
        EXPECT_EQ(fn.GetVehicleSyncFloats(id, &x, &y), 0u);
        EXPECT_EQ(fn.ExistsInstHandlingRule(id, 1), 0u);
        EXPECT_EQ(fn.SetInstHandlingRule(id, 1, 1.0), 0u);
        EXPECT_EQ(fn.GetInstHandlingRule(id, 1), 0.0);
        EXPECT_EQ(fn.ResetInstHandlingRule(id, 1), 0u);
        EXPECT_EQ(fn.ResetInstHandling(id), 0u);
        // Four untouched sevens add up to 28.
        EXPECT_EQ(x + y + z + w, 28.0f) << "nothing written";
        EXPECT_EQ(colour, 7);
    }
    DrainAll();
    // Vehicle 1 is still streamed to Alice, so a setter that reached it through a wrong id would
    // show up as a message here.
    EXPECT_EQ(atAlice, Wires{});
    EXPECT_TRUE(Events(PROBE_VEHICLE_UPDATE).empty());
}

TEST_F(VehicleFunctions, CreationRefusesModelsAndAFullPool)
{
    // 129 and 237 lie just outside the accepted ends, 130 and 236. The models 165, 180 and 181 lie
    // between them and are refused all the same.
    for (int32_t model : {129, 165, 180, 181, 237, -1})
        EXPECT_EQ(fn.CreateVehicle(model, 1, 0, 0, 0, 0, 1, 1), 0) << model;
    // Getting id 2 also shows that the refused creations above used up no slot.
    EXPECT_EQ(fn.CreateVehicle(236, 1, 0, 0, 0, kNaN, 1, 1), 2) << "a heading of 0";
    float x = 7, y = 7, z = 7, w = 7;
    fn.GetVehicleSpawnRotation(2, &x, &y, &z, &w);
    // A heading of 0 is the identity rotation (0, 0, 0, 1). A NaN that slipped through would fail
    // this comparison, since NaN equals nothing.
    EXPECT_EQ(x + y + z, 0.0f);
    EXPECT_FLOAT_EQ(w, 1.0f);
    // Ids 1 and 2 are taken, so this fills the rest of the 1000 slots in ascending order. The
    // ASSERT stops at the first wrong id instead of reporting hundreds of them.
    for (int32_t i = 3; i <= 1000; ++i)
        ASSERT_EQ(fn.CreateVehicle(130, 9, 1000, 1000, 0, 0, 1, 1), i);
    EXPECT_EQ(fn.CreateVehicle(130, 9, 1000, 1000, 0, 0, 1, 1), 0) << "full";
    // Frees a slot in the middle, so the next creation has to search for the gap and cannot simply
    // continue from the last id.
    EXPECT_EQ(fn.DeleteVehicle(500), 1u);
    EXPECT_EQ(fn.CreateVehicle(130, 9, 1000, 1000, 0, 0, 1, 1), 500) << "the lowest free id";
}

// Alice drives: her seat answers, the radio reaches her, an ejecting move
// puts her on foot, a respawn brings the vehicle back where it spawns.
TEST_F(VehicleFunctions, WithADriver)
{
    ASSERT_EQ(a->PutInVehicle(*v, 0, 0, 1), 0);
    // PutInVehicle only begins the entry; the driver sync completes it, and the seat and sync type
    // are read after that.
    ASSERT_TRUE(a->ValidateDriverSync(v));
    EXPECT_EQ(fn.GetVehicleOccupant(1, 0), a->GetId());
    EXPECT_EQ(fn.GetVehicleSyncType(1), static_cast<int32_t>(VEHICLE_SYNC_DRIVER));
    // Gives the radio a value other than 30, so that the next call is a real change. The drain
    // removes this call's own message.
    fn.SetVehicleRadio(1, 3);
    DrainAll();
    EXPECT_EQ(fn.SetVehicleRadio(1, 200), 1u);
    EXPECT_EQ(fn.SetVehicleRadio(1, 31), 1u) << "30 again: nothing";
    // Any non-zero value locks, so 5 followed by 1 is a single change. The four calls make two
    // messages: station 30 unlocked, then station 30 with the lock bit 0x80.
    EXPECT_EQ(fn.SetVehicleRadioLocked(1, 5), 1u);
    EXPECT_EQ(fn.SetVehicleRadioLocked(1, 1), 1u) << "unchanged: nothing";
    DrainAll();
    EXPECT_EQ(atAlice, (Wires{{MSG_VEHICLE_RADIO, Concat({kId, {30, 0x00}})},
                              {MSG_VEHICLE_RADIO, Concat({kId, {30, 0x80}})}}));
    // Bob sees the vehicle but does not sit in it, and the radio is told to occupants.
    EXPECT_EQ(Only(atBob, MSG_VEHICLE_RADIO), Wires{});

    plugin.Clear();
    // The last argument asks for the occupants to be ejected, which raises Alice's exit event and
    // empties the driver's seat.
    EXPECT_EQ(fn.SetVehiclePosition(1, 50, 0, 10, 1), 1u);
    EXPECT_EQ(a->GetVehicleEntryState(), VEHICLE_ENTRY_NONE);
    EXPECT_EQ(fn.GetVehicleOccupant(1, 0), 255);
    EXPECT_EQ(Firsts(PROBE_EXIT_VEHICLE), std::vector<int32_t>{a->GetId()});

    fn.SetVehicleSpawnPosition(1, 20, 0, 10);
    EXPECT_EQ(fn.RespawnVehicle(1), 1u);
    float x = 0;
    fn.GetVehiclePosition(1, &x, nullptr, nullptr);
    // The respawn moves the vehicle at once, whereas its event is raised by the next vehicle pass,
    // which is why the test calls Pass before looking for it.
    EXPECT_EQ(x, 20.0f);
    plugin.Clear();
    Pass(world.Server().GetTick() + 10);
    EXPECT_EQ(Firsts(PROBE_VEHICLE_RESPAWN), std::vector<int32_t>{1});

    // Bob takes a passenger seat and leaves the server: his seat is empty.
    ASSERT_EQ(b->PutInVehicle(*v, 1, 0, 1), 0);
    ASSERT_TRUE(b->ValidatePassengerSync(v, 0));
    EXPECT_EQ(fn.GetVehicleOccupant(1, 1), b->GetId());
    // The driver's seat is empty since the ejecting move, so the passenger provides the sync.
    EXPECT_EQ(fn.GetVehicleSyncType(1), static_cast<int32_t>(VEHICLE_SYNC_PASSENGER));
    world.Pool().Delete(b->GetId(), DISCONNECT_KICKED);
    // Deleting the player leaves this pointer dangling, so it is cleared.
    b = nullptr;
    EXPECT_EQ(fn.GetVehicleOccupant(1, 1), 255);
}

// Deleted from inside its own update event: the deletion waits, the
// vehicle still answers, its setters answer 1 and change nothing, and it
// goes when the event lets go of it.
TEST_F(VehicleFunctions, PendingDeleteStillAnswers)
{
    std::vector<uint32_t> answers;
    plugin.SetAction([&](const ProbeEvent& event) {
        // Lets the sequence run once, so that an update event raised by the setters inside it
        // could not start it again.
        if (event.slot != PROBE_VEHICLE_UPDATE || !answers.empty())
            return;
        answers.push_back(fn.DeleteVehicle(1));
        answers.push_back(fn.GetVehicleModel(1));
        // Already 400 here: the new health is stored before the event is raised.
        answers.push_back(static_cast<uint32_t>(fn.GetVehicleHealth(1)));
        // Answers 1 although nothing is stored; the read that follows still gives 400.
        answers.push_back(fn.SetVehicleHealth(1, 5));
        answers.push_back(static_cast<uint32_t>(fn.GetVehicleHealth(1)));
        answers.push_back(fn.SetVehicleColour(1, 9, 9));
        answers.push_back(fn.SetVehicleSpeed(1, 1, 1, 1));
        answers.push_back(fn.DeleteVehicle(1));
    });
    EXPECT_EQ(fn.SetVehicleHealth(1, 400), 1u);
    EXPECT_EQ(answers, (std::vector<uint32_t>{0, 130, 400, 1, 400, 1, 1, 0}));
    EXPECT_EQ(fn.GetVehicleModel(1), 0u) << "gone once the event let go";
    DrainAll();
    // Neither the health of 5 nor the colours nor the speed reached Alice: setters on a vehicle
    // waiting for deletion send nothing.
    EXPECT_EQ(atAlice, (Wires{{MSG_VEHICLE_HEALTH, Concat({kId, F32(400)})},
                              {MSG_VEHICLE_STREAM_OUT, kId}}));
    EXPECT_EQ(Firsts(PROBE_VEHICLE_UPDATE), std::vector<int32_t>{1}) << "only the first";
}

// Inside an entry point, before the core exists, nothing names a vehicle
// and the pool-wide slots do nothing.
TEST(VehicleSlots, BeforeTheCoreDoNothing)
{
    // A plain TEST with just the plugin host, so there is no world behind the table. The slots
    // must notice that themselves and answer their failure values.
    TestPluginHost host;
    PluginFunctionTable& fn = host.Functions();
    float x = 7;
    EXPECT_EQ(fn.CreateVehicle(130, 1, 0, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(fn.GetVehiclePosition(1, &x, &x, &x), 0u);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(fn.IsVehicleStreamedForPlayer(1, 0), 0u);
    EXPECT_EQ(fn.ResetAllVehicleHandlings(), 0u);
    // Answers 0 here, while a running server answers 1 even for a rule it refuses.
    EXPECT_EQ(fn.SetHandlingRule(130, 1, 1.0), 0u);
    EXPECT_EQ(fn.ExistsHandlingRule(130, 1), 0u);
    EXPECT_EQ(fn.GetInstHandlingRule(1, 1), 0.0);
    EXPECT_EQ(fn.SendPointCue(0, 1, 0, 0, 0), 0u);
}

}  // namespace
