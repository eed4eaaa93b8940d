#include "streaming/spatial_grid.h"

#include <new>

#include "core/log.h"

namespace {

constexpr float kBoundLimit = 4000.0f;
constexpr float kDefaultMinX = -2400.0f;
constexpr float kDefaultMinY = -2000.0f;
constexpr float kDefaultMaxX = 1600.0f;
constexpr float kDefaultMaxY = 2000.0f;
// 2^31, exactly representable: every float below it fits an int32.
constexpr float kInt32Limit = 2147483648.0f;

// Also replaces NaN, which lies within no range.
float RepairBound(float value, float fallback)
{
    return (value >= -kBoundLimit && value <= kBoundLimit) ? value : fallback;
}

int32_t ClampCount(int32_t count)
{
    if (count > CSpatialGrid::kMaxCells)
        return CSpatialGrid::kMaxCells;
    return count < 1 ? 1 : count;
}

int32_t ClampIndex(int32_t index, int32_t count)
{
    if (index < 0)
        return 0;
    return index >= count ? count - 1 : index;
}

}  // namespace

CSpatialGrid::~CSpatialGrid() { delete[] m_pCells; }

bool CSpatialGrid::Init(float minX, float minY, float maxX, float maxY, int32_t columns,
                        int32_t rows)
{
    minX = RepairBound(minX, kDefaultMinX);
    minY = RepairBound(minY, kDefaultMinY);
    maxX = RepairBound(maxX, kDefaultMaxX);
    maxY = RepairBound(maxY, kDefaultMaxY);
    if (minX >= maxX) {
        minX = kDefaultMinX;
        maxX = kDefaultMaxX;
    }
    if (minY >= maxY) {
        minY = kDefaultMinY;
        maxY = kDefaultMaxY;
    }
    UnlinkAll();
    delete[] m_pCells;

    m_fMinX = minX;
    m_fMinY = minY;
    m_fMaxX = maxX;
    m_fMaxY = maxY;
    m_nColumns = ClampCount(columns);
    m_nRows = ClampCount(rows);
    m_fCellWidth = (maxX - minX) / static_cast<float>(m_nColumns);
    m_fCellHeight = (maxY - minY) / static_cast<float>(m_nRows);
    m_pCells = new (std::nothrow) EntityLink[m_nColumns * m_nRows];
    if (!m_pCells) {
        LogPrintf("Out of memory: a %dx%d spatial grid could not be allocated.", m_nColumns,
                  m_nRows);
        return false;
    }
    for (int32_t i = 0; i < m_nColumns * m_nRows; ++i)
        m_pCells[i].InitHead();
    return true;
}

// The quotient truncated toward zero; NaN and quotients that do not fit an
// int32 count as negative, as the converting instruction reports them, but
// without the undefined float-to-int conversion.
int32_t CSpatialGrid::CellIndexOf(float offset, float cellSize, int32_t count)
{
    float quotient = offset / cellSize;
    if (!(quotient > -kInt32Limit && quotient < kInt32Limit))
        return 0;
    return ClampIndex(static_cast<int32_t>(quotient), count);
}

int32_t CSpatialGrid::ColumnOf(float x) const
{
    return m_pCells ? CellIndexOf(x - m_fMinX, m_fCellWidth, m_nColumns) : 0;
}

int32_t CSpatialGrid::RowOf(float y) const
{
    return m_pCells ? CellIndexOf(y - m_fMinY, m_fCellHeight, m_nRows) : 0;
}

EntityLink* CSpatialGrid::GetCell(int32_t column, int32_t row) const
{
    if (!m_pCells)
        return nullptr;
    return &m_pCells[ClampIndex(row, m_nRows) * m_nColumns + ClampIndex(column, m_nColumns)];
}

void CSpatialGrid::Insert(IRefCounter* owner, EntityLink& link, float x, float y)
{
    if (!m_pCells)
        return;
    EntityLink::Remove(&link);
    EntityLink::InsertFront(GetCell(ColumnOf(x), RowOf(y)), &link, owner);
}

void CSpatialGrid::Remove(EntityLink& link)
{
    if (m_pCells)
        EntityLink::Remove(&link);
}

void CSpatialGrid::Move(IRefCounter* owner, EntityLink& link, float x, float y)
{
    Insert(owner, link, x, y);
}

void CSpatialGrid::ForEachInSquare(float x, float y, float r, Callback callback, void* arg) const
{
    if (!m_pCells)
        return;
    int32_t c0 = ColumnOf(x - r), c1 = ColumnOf(x + r);
    int32_t r0 = RowOf(y - r), r1 = RowOf(y + r);
    for (int32_t column = c0; column <= c1; ++column) {
        for (int32_t row = r0; row <= r1; ++row)
            WalkCell(GetCell(column, row), callback, arg);
    }
}

// The next link is taken before the callback, which may unlink or move the
// entity it was given. The walk ends at the first link without an owner:
// normally the head again, which keeps even a callback that wrongly moved
// the next entity away from walking into another cell's head endlessly.
void CSpatialGrid::WalkCell(EntityLink* head, Callback callback, void* arg)
{
    EntityLink* link = head->m_pNext;
    while (link->m_pOwner) {
        EntityLink* next = link->m_pNext;
        callback(link->m_pOwner, arg);
        link = next;
    }
}

void CSpatialGrid::UnlinkAll()
{
    if (!m_pCells)
        return;
    for (int32_t i = 0; i < m_nColumns * m_nRows; ++i) {
        while (m_pCells[i].m_pNext != &m_pCells[i])
            EntityLink::Remove(m_pCells[i].m_pNext);
    }
}
