// Where a streamed entity stands: every creation and every placement holds
// the position to the world and files the entity under its grid cell.
#pragma once

#include "core/server.h"
#include "entities/entity_link.h"
#include "entities/vector.h"
#include "streaming/spatial_grid.h"

// Stores position held to the world in *stored and links the entity into
// the cell of the grid that holds it; without a grid only the position.
inline void PlaceInGrid(CVector* stored, const CVector& position, CSpatialGrid* grid,
                        IRefCounter* owner, EntityLink& link)
{
    *stored = position;
    CServer::ClampToWorld(stored);
    if (grid)
        grid->Move(owner, link, stored->x, stored->y);
}
