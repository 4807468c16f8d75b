// The fuzzy comparison lives in the foundation, so the store's address matching can use it too.
#pragma once

#include "core/foundation/FuzzyMatch.h"
