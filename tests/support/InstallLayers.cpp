/*
 * Test layer setup installs BoundControlReader; the core-only version installs nothing.
 */
#include "TestSupport.h"

#include "BoundControlReader.h"

void TestSupport::installLayers()
{
    BoundControlReader::install();
}
