#include "shippedfaces.h"

namespace Forms {

void addShippedFaces()
{
}

} // namespace Forms
