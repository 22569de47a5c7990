#pragma once
#include "Stray.h"
