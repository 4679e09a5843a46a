#pragma once
// The current user's insert, update and delete rights in the register and editor windows.

namespace frame {

struct UserRights {
    bool NO_Insert = false; // true: the action is forbidden
    bool NO_Update = false;
    bool NO_Delete = false;
};

// Reads the rights from the server package on "Data_Base" (a value 1 forbids, anything else allows).
// A failing query throws the database error.
UserRights readUserRights();

} // namespace frame
