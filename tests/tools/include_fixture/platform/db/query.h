#pragma once
#include "platform/db/dataset.h"
#include "frame/bases/base.h"
