#pragma once
// The look-ups of the CTe windows, each defined once here: the register's filters, the editor and its
// dialogs take the entity from here and at most change how their search window opens (its column, its
// operator) or the warning for an unknown code.
#include "frame/bases/lookup_field.h"

namespace cte::lookups {

// A carrier. issuersOnly: those that issue CTe (the emitter of the register and the editor); else every
// carrier (a subcontracted one). The search opens on the name, "Contendo".
frame::LookupEntity carrier(bool issuersOnly);
// Every entity: the parties of the transport.
frame::LookupEntity party();
// A vehicle of the fleet, described by its plate; its search lists code, description and plate.
frame::LookupEntity vehicle();
// A CFOP. ofTheService: those a CTe of its type may take (the parameter tipo_cte: 2, every one; else only the
// outgoing natures); else every nature of operation (a transported document's).
frame::LookupEntity cfop(bool ofTheService);
// A cargo insurer.
frame::LookupEntity insurer();

} // namespace cte::lookups
