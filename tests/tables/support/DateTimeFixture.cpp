/*
 * Fills every DateTime field from its own argument, so a test can write a date-time in one call.
 */
#include "support/DateTimeFixture.h"

namespace fixture
{

IO_Datetimes::DateTime Make(int y, int mo, int d, int h, int mi, int s, int ns)
{
    IO_Datetimes::DateTime dt;
    dt.year = y;
    dt.month = mo;
    dt.day = d;
    dt.hour = h;
    dt.minute = mi;
    dt.second = s;
    dt.nanosecond = ns;
    return dt;
}

}  // namespace fixture
