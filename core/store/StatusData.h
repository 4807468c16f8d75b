// StatusData: the store's status as the host receives it (40 bytes, the flat interface's record).
// The image engine fills the document and thumbnail fields, the main database the others; the
// flat interface zeroes the record before both.
#pragma once

#include "core/foundation/VelunoraRecords.h"
