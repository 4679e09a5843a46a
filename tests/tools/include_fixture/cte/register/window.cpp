#include "cte/register/window.h"
#include "edoc/api/manager.h"
#include "frame/bases/base.h"
#include "platform/db/query.h"
#include <QString>
#include "edoc/control/manager_window.h"
#include "frame/startup/entry_points.h"
