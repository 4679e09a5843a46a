#pragma once
#include "frame/startup/entry_points.h"
#include "finance/api/contract.h"
#include "cte/register/window.h"
