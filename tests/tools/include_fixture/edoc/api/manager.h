#pragma once
#include "frame/bases/base.h"
#include "cte/api/contract.h"
