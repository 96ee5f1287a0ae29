#pragma once
// Included by every file that defines exported functions: the declarations
// carry default visibility, everything else of the library stays hidden.
#pragma GCC visibility push(default)
#include "RAVODrv.h"
#pragma GCC visibility pop
