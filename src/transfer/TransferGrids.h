#pragma once

#include "ListGrids.h"

namespace TransferGrids = ListGrids;
