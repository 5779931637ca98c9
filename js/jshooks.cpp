/*
 * jshooks.cpp: the table through which the core reaches the later layers;
 * each layer fills its own slots when it is built (jshooks.h).
 */
#include "jshooks.h"

JSLayerHooks js_LayerHooks;
