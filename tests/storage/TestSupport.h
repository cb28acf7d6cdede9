// Moved: the shared helpers live in tests/support/.
#pragma once
#include "support/TestSupport.h"
