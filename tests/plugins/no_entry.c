/* no_entry: a library without the entry point, which the server refuses. */
#include "sandreth_plugin.h"

SANDRETH_PLUGIN_EXPORT int NotAPlugin(void);

SANDRETH_PLUGIN_EXPORT int NotAPlugin(void) { return 0; }
