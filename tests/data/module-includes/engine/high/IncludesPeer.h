#pragma once
#include "engine/low/Low.h"
#include "src/side/Side.h"
