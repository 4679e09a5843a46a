#pragma once

namespace cte {

// What the register's "Importar XML" handler shows: the import launcher, modally, for a company; the
// launcher's global is cleared and the launcher freed afterwards, also when showing fails. The host's
// --importar-xml reaches it (no control of the register does).
void MostraImportarXML(double empresa);

} // namespace cte
