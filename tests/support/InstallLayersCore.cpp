#include "TestSupport.h"

// The business library alone: no widget half to hook in.
void TestSupport::installLayers()
{
}
