#pragma once
#include "bench/support/AllocReport.h"
