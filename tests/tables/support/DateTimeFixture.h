#pragma once
// Date-times written field by field for the date-time tests.
#include "tables/IO_Datetimes.h"

namespace fixture
{

IO_Datetimes::DateTime Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ns = 0);

}  // namespace fixture
