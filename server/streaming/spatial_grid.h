// A uniform grid over a rectangle of the x/y plane whose cells are intrusive
// lists of the entities positioned in them, so that finding what is near a
// point walks a few cells instead of a whole pool. z plays no part. The
// grid never owns the entities; it touches only their links.
#pragma once

#include <cstdint>

#include "entities/entity_link.h"

class IRefCounter;

class CSpatialGrid {
public:
    // Called for each entity found; may unlink or move the entity it is
    // given. The result is ignored.
    using Callback = bool (*)(IRefCounter* entity, void* arg);

    static constexpr int32_t kMaxCells = 100;  // per side

    CSpatialGrid() = default;
    // Frees the cells; linked entities are not touched.
    ~CSpatialGrid();
    CSpatialGrid(const CSpatialGrid&) = delete;
    CSpatialGrid& operator=(const CSpatialGrid&) = delete;

    // Sets bounds and counts, repairing bad ones (a bound outside
    // -4000..4000 or an empty range takes the default -2400..1600 for x and
    // -2000..2000 for y; counts are held to 1..100), and allocates empty
    // cells. False, leaving a grid without cells, when memory runs out.
    // A second call first unlinks everything from the old cells.
    bool Init(float minX, float minY, float maxX, float maxY, int32_t columns, int32_t rows);

    // Column or row of a coordinate, always a valid index; coordinates
    // outside the bounds fall into an edge cell, and NaN, infinities and
    // quotients too large for 32 bits into cell 0. 0 before Init.
    int32_t ColumnOf(float x) const;
    int32_t RowOf(float y) const;
    // Head of the cell after clamping both indexes; null before Init.
    EntityLink* GetCell(int32_t column, int32_t row) const;

    // Links the entity at the front of the cell of (x, y), unlinking it
    // first when it is linked: an entity is never in two cells.
    void Insert(IRefCounter* owner, EntityLink& link, float x, float y);
    // Unlinks; an unlinked link is left alone.
    void Remove(EntityLink& link);
    void Move(IRefCounter* owner, EntityLink& link, float x, float y);
    // Calls back every entity in the cells covering the square
    // [x - r, x + r] x [y - r, y + r], columns outer, rows inner, newest
    // linked first within a cell; no distance test.
    void ForEachInSquare(float x, float y, float r, Callback callback, void* arg) const;

    int32_t GetColumns() const { return m_nColumns; }
    int32_t GetRows() const { return m_nRows; }
    float GetCellWidth() const { return m_fCellWidth; }
    float GetCellHeight() const { return m_fCellHeight; }
    float GetMinX() const { return m_fMinX; }
    float GetMinY() const { return m_fMinY; }
    float GetMaxX() const { return m_fMaxX; }
    float GetMaxY() const { return m_fMaxY; }

private:
    static int32_t CellIndexOf(float offset, float cellSize, int32_t count);
    static void WalkCell(EntityLink* head, Callback callback, void* arg);
    void UnlinkAll();

    float m_fMinX = 0.0f;
    float m_fMinY = 0.0f;
    float m_fMaxX = 0.0f;
    float m_fMaxY = 0.0f;
    float m_fCellWidth = 0.0f;
    float m_fCellHeight = 0.0f;
    int32_t m_nColumns = 0;
    int32_t m_nRows = 0;
    EntityLink* m_pCells = nullptr;
};
