/*
 * Builds the plugin function table: zeroed first, then stamped with its size and filled area by
 * area.
 */
#include "plugins/function_table.h"

#include <cstring>

void FillFunctionTable(PluginFunctionTable& table)
{
    memset(&table, 0, sizeof(table));
    table.m_nStructSize = sizeof(PluginFunctionTable);
    FillServerFunctions(table);
    FillWorldTableFunctions(table);
    FillPlayerFunctions(table);
    FillVehicleFunctions(table);
    FillObjectFunctions(table);
}
