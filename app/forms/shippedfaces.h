#pragma once

namespace Forms {

// Makes the faces shipped with the program known to Qt where the system may
// lack the window's own face. On Linux the substitutes come from the
// system's font packages and nothing is shipped.
void addShippedFaces();

} // namespace Forms
