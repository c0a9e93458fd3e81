// The plug-in's entry points, start and stop sequences and frame driver.
#include "kolv/src/xplog.h"
#include "xplm/xplm.h"
