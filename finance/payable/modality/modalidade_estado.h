#pragma once
// What the modality window's rules set on its controls, kept by control name: the rules write here, the
// window applies it to its controls, tests read it. A value never written answers the design state recorded
// when the window was built; "unchanged" keeps the last value written.
#include <QColor>
#include <QHash>
#include <QString>
#include <map>
#include <optional>

namespace ui {
class Control;
class Form;
} // namespace ui

namespace finance {

struct EstadoControle {
    bool visivel = true; // the control's own flag, whether its parent shows or not
    bool habilitado = true;
    bool somenteLeitura = false;
    QColor cor;
    QString legenda;
    QString paginaAtiva;               // page controls: name of the page shown
    std::map<int, bool> itensHabilitados; // radio groups: items switched off or on
};

class EstadoModalidade {
public:
    // Records the design state of every control of the form (and forgets what rules wrote).
    void registraProjeto(const ui::Form& form);
    // Back to the design state.
    void restauraProjeto();

    void setVisivel(const QString& nome, bool on);
    void setHabilitado(const QString& nome, bool on);
    void setSomenteLeitura(const QString& nome, bool on);
    void setCor(const QString& nome, const QColor& cor);
    void setLegenda(const QString& nome, const QString& legenda);
    void setPaginaAtiva(const QString& pageControl, const QString& pagina);
    void setItemHabilitado(const QString& nome, int item, bool on);

    bool visivel(const QString& nome) const { return estado(nome).visivel; }
    bool habilitado(const QString& nome) const { return estado(nome).habilitado; }
    bool somenteLeitura(const QString& nome) const { return estado(nome).somenteLeitura; }
    QColor cor(const QString& nome) const { return estado(nome).cor; }
    QString legenda(const QString& nome) const { return estado(nome).legenda; }
    QString paginaAtiva(const QString& nome) const { return estado(nome).paginaAtiva; }
    // An item never switched answers enabled.
    bool itemHabilitado(const QString& nome, int item) const;
    bool conhece(const QString& nome) const { return atual_.contains(nome); }
    // Names the rules wrote since the design state.
    int alteracoes() const { return alterados_; }

    // Every control of the form takes its state (controls without a name in the model are left alone).
    void aplica(ui::Form& form) const;

private:
    const EstadoControle& estado(const QString& nome) const;
    EstadoControle& altera(const QString& nome);
    QHash<QString, EstadoControle> projeto_;
    QHash<QString, EstadoControle> atual_;
    int alterados_ = 0;
};

} // namespace finance
