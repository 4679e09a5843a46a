#pragma once
// The two managers as the slip windows see them: whether one exists and shows, which document tabs it shows,
// and its progress log. Both managers implement it once, in their common base.
#include <QString>

class QColor;

namespace edoc {

class GerenciadorBoletos {
public:
    virtual bool gerenciadorExibido() const = 0;
    virtual bool abaNFeVisivel() const = 0;
    virtual bool abaNFSeVisivel() const = 0;
    // One line of the manager's progress log in the colour (bold unless black).
    virtual void exibirLogBoleto(const QString& texto, const QColor& cor) = 0;

protected:
    ~GerenciadorBoletos() = default;
};

// The document-server manager, then the native one; nullptr where that window does not exist.
GerenciadorBoletos* gerenciadorServidorBoletos();
GerenciadorBoletos* gerenciadorNativoBoletos();

} // namespace edoc
