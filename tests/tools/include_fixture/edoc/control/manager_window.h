#pragma once
#include "edoc/api/manager.h"
#include "finance/receivable/window.h"
