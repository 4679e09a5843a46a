#pragma once

namespace finance {

// The receivable-title register as the suite's finance menu opens it: modeless, owned by the application
// (freed with its other windows). The host's --titulos-receber reaches it; the CTe editor drives the register
// hidden instead.
void MostraTitulosReceber();

} // namespace finance
