#pragma once
// The customers' own duplicate prints that the managers' documents button runs in place of the standard
// duplicates when the installation's IMPRIME_DUPLICATA (talmo.config_talmo) names one of them. None is part
// of the module: an installation registers them from a plug-in library.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace ui {
class Form;
}

namespace edoc {

// What a routine is called with: the manager window, the duplicate SQL the button chose for the selection
// (it reads the exit notes of selection list 8) and the lists it filled (7 the ticked notes, 8 the notes
// whose duplicates print, 9 those whose bank slips print).
class GerenciadorDuplicatas {
public:
    virtual ~GerenciadorDuplicatas() = default;
    virtual ui::Form& janela() = 0;
    virtual QString sqlImpressaoDuplicata() const = 0;
};

using RotinaDuplicata = std::function<void(GerenciadorDuplicatas&)>;

// The only names a configuration may choose a routine by.
const QStringList& nomesRotinasDuplicata();
// The routines registered by those names (a name not among them is never registered).
std::map<QString, RotinaDuplicata>& rotinasDuplicata();

// How a plug-in adds routines: the files listed under Libraries in the [DuplicatePrintRoutines] section of
// the installation's settings file export
//   extern "C" void cte_registra_rotinas_duplicata(void* registro); // an edoc::RegistroRotinasDuplicata*
// and register their routines by name through it when they are loaded.
class RegistroRotinasDuplicata {
public:
    virtual ~RegistroRotinasDuplicata() = default;
    virtual void registra(const QString& nome, RotinaDuplicata rotina) = 0;
};
inline constexpr const char* kEntradaRotinasDuplicata = "cte_registra_rotinas_duplicata";
// Loads the listed libraries not loaded yet. Raises std::runtime_error naming a library that cannot be loaded.
void carregaRotinasDuplicataInstalacao();

} // namespace edoc
