// SPDX-License-Identifier: MIT
#include <cstdlib>

// A shared object that is not Sorvane's network module nor any Qt plugin.
// Loading it would run this, and end the process that loaded it.
[[gnu::constructor]] static void endWhoeverLoadsThis()
{
    std::abort();
}
