#pragma once
// The document server's prints, as the fake document server answers them. "nfse/imprime" (NomeCidade, NumRPS,
// SerieRPS, ChaveNota): the RPS must be held, of that city, authorised or cancelled, and the key given; with
// "Url=0", "ModoImpressao=Impressora" and "quantidade=1" the job is recorded on the printer named (empty: the
// server's default; a printer the company lacks is refused); with "url=1" the answer is the address of the
// note's one-page PDF, which the server serves under "/arquivos/". Any other mode is refused. "imprime" of
// "cte" (but a correction letter's, DOCUMENTO=CCE, which is the server's own), "nfe" and "mdfe": the key must be a
// document the server holds authorised, cancelled or closed; then the same printer job ("Url" 0, or 2 for the
// CTe) or PDF ("url=1").
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace peers {

class FakeDocumentServer;

class FakeImpressao {
public:
    struct Trabalho {
        QString tipo, chave, impressora;
        int quantidade = 0;
    };

    explicit FakeImpressao(FakeDocumentServer& server);
    ~FakeImpressao();
    FakeImpressao(const FakeImpressao&) = delete;
    FakeImpressao& operator=(const FakeImpressao&) = delete;

    // The company's printers the server knows (the empty name, its default, is always known).
    void setImpressoras(const QStringList& nomes);
    std::vector<Trabalho> trabalhos() const;
    // How many PDFs it handed out, by kind.
    int pdfs(const QString& tipo) const;

    // A valid one-page PDF holding the line of text (ASCII).
    static QByteArray pdfDeUmaPagina(const QString& texto);

private:
    struct State;
    std::shared_ptr<State> d_;
};

} // namespace peers
