#pragma once
#include "Low.h"
// #include "engine/high/High.h" in a comment is no include
#include <vector>
