/*
 * Exercises a grid in which each cell heads a circular, doubly linked list. An entity carries one
 * EntityLink, which Insert and Move put behind the head of the cell of its position and Remove
 * takes out again, so it stands in at most one cell. Init must come first: without it the grid has
 * no cells and an Insert has no effect. ForEachInSquare turns a square into ranges of columns and
 * rows and hands the owners of the links found there to a callback.
 */
#include "streaming/spatial_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "entities/refcounter.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A minimal owner that keeps the position it was last placed at, so that a test can work out which
// cell it should be in.
class CGridEntity : public IRefCounter {
public:
    float m_fX = 0.0f, m_fY = 0.0f;
    EntityLink m_GridLink;

    void Place(CSpatialGrid& grid, float x, float y)
    {
        m_fX = x;
        m_fY = y;
        grid.Move(this, m_GridLink, x, y);
    }
};

// The streamer's grid.
void InitStreamerGrid(CSpatialGrid& grid) { ASSERT_TRUE(grid.Init(-2400, -2000, 1600, 2000, 50, 50)); }

std::vector<IRefCounter*> Collect(const CSpatialGrid& grid, float x, float y, float r)
{
    std::vector<IRefCounter*> found;
    // The callback has no captures, so the vector travels through the void pointer; returning true
    // lets the walk go on.
    grid.ForEachInSquare(
        x, y, r,
        [](IRefCounter* e, void* arg) {
            static_cast<std::vector<IRefCounter*>*>(arg)->push_back(e);
            return true;
        },
        &found);
    return found;
}

TEST(SpatialGrid, InitRepairsBadInput)
{
    // A bad bound falls back to the streamer's value (5000 as minX becomes -2400). An empty or
    // reversed range replaces both bounds of that axis and leaves the other alone: x 0 to 0
    // becomes -2400 to 1600 while y 0 to 500 stays. Counts are clamped to 1 to 100.
    struct Case {
        float minX, minY, maxX, maxY;
        int32_t columns, rows;
        float wantMinX, wantMinY, wantMaxX, wantMaxY;
        int32_t wantColumns, wantRows;
    } cases[] = {
        {-2400, -2000, 1600, 2000, 50, 50, -2400, -2000, 1600, 2000, 50, 50},
        {5000, -2000, 1600, 2000, 50, 50, -2400, -2000, 1600, 2000, 50, 50},
        {-5000, -2000, 1600, 2000, 50, 50, -2400, -2000, 1600, 2000, 50, 50},
        {-4000, -1000, 4000, 1000, 50, 50, -4000, -1000, 4000, 1000, 50, 50},  // limits kept
        {0, 0, 0, 500, 10, 10, -2400, 0, 1600, 500, 10, 10},    // empty x range
        {100, 300, 200, 300, 10, 10, 100, -2000, 200, 2000, 10, 10},  // empty y range
        {1000, 0, -1000, 10, 10, 10, -2400, 0, 1600, 10, 10, 10},  // reversed
        {-100, -100, 100, 100, 0, 500, -100, -100, 100, 100, 1, 100},
        {-100, -100, 100, 100, -7, 101, -100, -100, 100, 100, 1, 100},
        {kNaN, -kInf, kInf, kNaN, 50, 50, -2400, -2000, 1600, 2000, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minX << " " << c.minY << " " << c.maxX << " "
                                        << c.maxY << " " << c.columns << "x" << c.rows);
        CSpatialGrid grid;
        ASSERT_TRUE(grid.Init(c.minX, c.minY, c.maxX, c.maxY, c.columns, c.rows));
        EXPECT_EQ(grid.GetMinX(), c.wantMinX);
        EXPECT_EQ(grid.GetMinY(), c.wantMinY);
        EXPECT_EQ(grid.GetMaxX(), c.wantMaxX);
        EXPECT_EQ(grid.GetMaxY(), c.wantMaxY);
        EXPECT_EQ(grid.GetColumns(), c.wantColumns);
        EXPECT_EQ(grid.GetRows(), c.wantRows);
        EXPECT_FLOAT_EQ(grid.GetCellWidth(), (c.wantMaxX - c.wantMinX) / c.wantColumns);
        EXPECT_FLOAT_EQ(grid.GetCellHeight(), (c.wantMaxY - c.wantMinY) / c.wantRows);
    }
}

TEST(SpatialGrid, CoordinatesConvertToValidCells)
{
    CSpatialGrid grid;
    InitStreamerGrid(grid);
    EXPECT_EQ(grid.GetCellWidth(), 80.0f);
    EXPECT_EQ(grid.GetCellHeight(), 80.0f);
    // The column is (v + 2400) / 80, cut to a whole number and clamped to 0 to 49: -2320 gives 1,
    // -0.5 gives 29. Where the quotient does not fit an int32_t the result is 0 even for large
    // positive values: 1.7e11 gives about 2.125e9 and the last cell, 1.8e11 gives about 2.25e9 and
    // cell 0.
    struct Case {
        float v;
        int32_t cell;
    } columns[] = {
        {-2400, 0},   {-2399, 0},     {-2321, 0},   {-2320, 1},  {-0.5f, 29}, {1599.9f, 49},
        {1600, 49},   {1600.1f, 49},  {1e6f, 49},   {-2410, 0},  {-1e6f, 0},  {1e30f, 0},
        {-1e30f, 0},  {kInf, 0},      {-kInf, 0},   {kNaN, 0},
        // The quotient of 1.7e11 still fits 32 bits, 1.8e11 no longer does.
        {1.7e11f, 49}, {1.8e11f, 0},
    };
    for (const Case& c : columns) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(grid.ColumnOf(c.v), c.cell);
        EXPECT_EQ(grid.RowOf(c.v + 400), c.cell);  // the same offset into the rows
    }
    // Cells lie row by row, at index row * 50 + column. The two checks after this show that
    // indexes outside the grid are clamped on each axis.
    EXPECT_EQ(grid.GetCell(0, 49) - grid.GetCell(0, 0), 49 * 50);
    EXPECT_EQ(grid.GetCell(-3, 70), grid.GetCell(0, 49));
    EXPECT_EQ(grid.GetCell(1000, -1), grid.GetCell(49, 0));
}

TEST(SpatialGrid, GridWithoutCellsDoesNothing)
{
    CSpatialGrid grid;
    CGridEntity e;
    EXPECT_EQ(grid.ColumnOf(100), 0);
    EXPECT_EQ(grid.RowOf(100), 0);
    EXPECT_EQ(grid.GetCell(0, 0), nullptr);
    // There is no list to join, so the link stays unlinked and the Remove after it has nothing to
    // undo.
    grid.Insert(&e, e.m_GridLink, 0, 0);
    EXPECT_FALSE(e.m_GridLink.IsLinked());
    grid.Remove(e.m_GridLink);
    EXPECT_TRUE(Collect(grid, 0, 0, 1000).empty());
}

TEST(SpatialGrid, EntityIsInExactlyTheCellOfItsPosition)
{
    CSpatialGrid grid;
    InitStreamerGrid(grid);
    CGridEntity corner;
    corner.Place(grid, -2399, 1999);
    // The head is no entity itself; the newest link stands right behind it.
    EXPECT_EQ(grid.GetCell(0, 49)->m_pNext, &corner.m_GridLink);
    EXPECT_EQ(grid.GetCell(0, 49), &grid.GetCell(0, 0)[49 * 50]);

    // Random placements and moves, including far outside the bounds and
    // NaN; afterwards every entity is linked once, in its own cell.
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> coord(-3000.0f, 3000.0f);
    // Sized once and not grown later: the lists point at the links inside the entities, so moving
    // these in memory would break the lists.
    std::vector<CGridEntity> entities(300);
    for (int round = 0; round < 20; ++round) {
        for (CGridEntity& e : entities) {
            float x = coord(rng), y = coord(rng);
            if (rng() % 50 == 0)
                x = kNaN;
            if (rng() % 50 == 0)
                y = 1e30f;
            if (rng() % 10 == 0)
                grid.Insert(&e, e.m_GridLink, x, y);  // Insert of a linked link moves it
            else
                e.Place(grid, x, y);
            // Insert does not go through Place, so the position is stored here for the check
            // below.
            e.m_fX = x;
            e.m_fY = y;
        }
    }
    std::vector<int> seen(entities.size(), 0);
    for (int32_t column = 0; column < 50; ++column) {
        for (int32_t row = 0; row < 50; ++row) {
            EntityLink* head = grid.GetCell(column, row);
            for (EntityLink* l = head->m_pNext; l != head; l = l->m_pNext) {
                auto* e = static_cast<CGridEntity*>(l->m_pOwner);
                ASSERT_EQ(l->m_pNext->m_pPrev, l);
                // ColumnOf gives 0 for NaN and RowOf gives 0 for 1e30, so these entities too have
                // one definite cell.
                EXPECT_EQ(grid.ColumnOf(e->m_fX), column);
                EXPECT_EQ(grid.RowOf(e->m_fY), row);
                // corner is not an element of the vector, so it has no index to count under.
                if (e != &corner)
                    ++seen[static_cast<size_t>(e - entities.data())];
            }
        }
    }
    for (int count : seen)
        EXPECT_EQ(count, 1);
}

TEST(SpatialGrid, RemoveUnlinksOnce)
{
    CSpatialGrid grid;
    InitStreamerGrid(grid);
    CGridEntity a, b;
    a.Place(grid, 10, 10);
    b.Place(grid, 11, 11);
    grid.Remove(a.m_GridLink);
    EXPECT_FALSE(a.m_GridLink.IsLinked());
    grid.Remove(a.m_GridLink);  // unlinked: nothing changes
    EXPECT_EQ(Collect(grid, 10, 10, 0), (std::vector<IRefCounter*>{&b}));
}

TEST(SpatialGrid, SquareQueryVisitsCoveredCellsNewestFirst)
{
    CSpatialGrid grid;
    InitStreamerGrid(grid);
    CGridEntity a, b, c, far, high;
    a.Place(grid, 5, 5);       // column 30, row 25
    b.Place(grid, 70, 70);     // same cell, linked later
    // It lies 45 and 35 from (40, 40), about 57 away: outside a circle of radius 50, yet the query
    // with r = 50 returns it.
    c.Place(grid, 85, 5);      // column 31
    far.Place(grid, 900, 900);
    high.Place(grid, 1590, -1990);  // corner cell (49, 0)

    // r = 0: exactly the cell of the point, newest linked first.
    EXPECT_EQ(Collect(grid, 40, 40, 0), (std::vector<IRefCounter*>{&b, &a}));
    // Columns outer, rows inner; no distance test within covered cells.
    EXPECT_EQ(Collect(grid, 40, 40, 50), (std::vector<IRefCounter*>{&b, &a, &c}));
    // Around a point outside the bounds: the edge cells.
    EXPECT_EQ(Collect(grid, 1550, -5000, 10), (std::vector<IRefCounter*>{&high}));
    EXPECT_EQ(Collect(grid, kNaN, kNaN, 10).size(), 0u);  // cell (0, 0) only
    // x runs from 140 down to -60, which gives columns 31 to 29, an empty range.
    EXPECT_TRUE(Collect(grid, 40, 40, -100).empty());     // c0 > c1
}

TEST(SpatialGrid, CallbackMayRemoveOrMoveItsOwnEntity)
{
    CSpatialGrid grid;
    InitStreamerGrid(grid);
    std::vector<CGridEntity> entities(6);
    for (CGridEntity& e : entities)
        e.Place(grid, 10, 10);
    struct Ctx {
        CSpatialGrid* grid;
        int visits;
    } ctx{&grid, 0};
    // The walk has to fetch the next link before it calls, since either action changes the links
    // of the entity in hand.
    grid.ForEachInSquare(
        10, 10, 0,
        [](IRefCounter* owner, void* arg) {
            auto* c = static_cast<Ctx*>(arg);
            auto* e = static_cast<CGridEntity*>(owner);
            // Three are removed and three moved; a target cell inside the query could make a moved
            // entity turn up a second time.
            if (c->visits++ % 2 == 0)
                c->grid->Remove(e->m_GridLink);
            else
                e->Place(*c->grid, -2000, -1500);  // a cell outside the query
            return true;
        },
        &ctx);
    EXPECT_EQ(ctx.visits, 6);
    EXPECT_TRUE(Collect(grid, 10, 10, 0).empty());
    EXPECT_EQ(Collect(grid, -2000, -1500, 0).size(), 3u);
}

TEST(SpatialGrid, SecondInitUnlinksEverything)
{
    CSpatialGrid grid;
    InitStreamerGrid(grid);
    CGridEntity e;
    e.Place(grid, 0, 0);
    ASSERT_TRUE(grid.Init(-100, -100, 100, 100, 4, 4));
    // e was linked into a cell of the first layout, so it has to be placed again to be found in
    // the second.
    EXPECT_FALSE(e.m_GridLink.IsLinked());
    e.Place(grid, 0, 0);
    EXPECT_EQ(Collect(grid, 0, 0, 0), (std::vector<IRefCounter*>{&e}));
    grid.Remove(e.m_GridLink);
}

}  // namespace
