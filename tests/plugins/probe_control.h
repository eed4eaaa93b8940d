/* The block that the probe plugin shares with the tests through
 * ExportFunctions: what it received, and what it is to answer. */
#ifndef PROBE_CONTROL_H
#define PROBE_CONTROL_H

#include <stdint.h>

#include "sandreth_plugin.h"

enum { PROBE_TEXT_SIZE = 64 };

/* One event as the probe received it. */
typedef struct ProbeEvent {
    int32_t slot;
    int32_t args[4];                     /* the whole-number arguments in order */
    float seconds;                       /* OnServerFrame */
    char texts[3][PROBE_TEXT_SIZE];      /* the text arguments in order, cut */
    uint32_t textLengths[3];             /* their whole lengths */
    uint64_t report[8];                  /* OnServerPerformanceReport */
} ProbeEvent;

typedef struct ProbeControl ProbeControl;
struct ProbeControl {
    int32_t pluginId;
    uint32_t countAtInit; /* GetNumberOfPlugins() inside the entry point */
    PluginFunctionTable* functions;
    /* What the callbacks that answer return; 1 for each at start. */
    uint32_t results[SANDRETH_CALLBACK_COUNT];
    uint32_t calls[SANDRETH_CALLBACK_COUNT];
    ProbeEvent last;
    /* When set, called at the end of every event with the event recorded,
       before the probe answers: the test's part of the plugin. */
    void (*onEvent)(void* context, ProbeControl* probe);
    void* context;
};

#endif
