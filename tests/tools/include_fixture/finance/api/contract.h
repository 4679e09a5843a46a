#pragma once
  #  include "module/windows.h"
