/*
 * Answers print requests for service notes, CTes, NFes and manifests through handlers registered
 * on the document server. The constructor gives the server one handler for nfse, one shared by the
 * other three kinds, and a lookup that serves the PDFs. A handler asks the server for the
 * document's situation and refuses what may not be printed; imprime then either stores a PDF and
 * answers its address or records a printer job. Handlers, file lookup and the test's readers share
 * one State, guarded by its mutex.
 */
#include "tests/peers/fake_document_server_print.h"
#include "tests/peers/fake_document_server.h"
#include "tests/peers/fake_document_server_mdfe.h"
#include "tests/peers/fake_document_server_nfse.h"
#include <map>
#include <mutex>

namespace peers {

// Owned by FakeImpressao; the handlers in the server reach it through a weak pointer. The methods
// here take no lock themselves: the mutex is not recursive and their callers hold it already.
struct FakeImpressao::State {
    FakeDocumentServer* server = nullptr;
    mutable std::mutex mutex;
    QStringList impressoras;
    std::vector<Trabalho> trabalhos;
    std::map<QString, QByteArray> arquivos;
    std::map<QString, int> pdfs;

    QString erro(const QString& nome, const QString& mensagem) const
    {
        const QString d = server->delimitador();
        return QStringLiteral("EXCEPTION") + d + nome + d + mensagem;
    }
    // A printer request or a PDF request of a document the server holds and may print.
    QString imprime(const QString& tipo, const QString& chave, const ManagerRequest& r)
    {
        // The PDF branch comes first, so mode, printer and quantity do not matter to it. A second
        // request for cte and key K writes cte-K.pdf again and still raises the count to 2.
        if (r.param(QStringLiteral("url")) == QLatin1String("1")) {
            const QString nome = tipo + u'-' + chave + QStringLiteral(".pdf");
            arquivos[nome] = pdfDeUmaPagina(tipo.toUpper() + u' ' + chave);
            ++pdfs[tipo];
            return server->address() + QStringLiteral("/arquivos/") + nome;
        }
        const QString modo = r.param(QStringLiteral("ModoImpressao"));
        const QString url = r.param(QStringLiteral("Url"));
        if ((url != QLatin1String("0") && url != QLatin1String("2")) || modo.compare(QLatin1String("Impressora"), Qt::CaseInsensitive) != 0)
            return erro(QStringLiteral("EParametro"), QStringLiteral("Modo de impressão inválido: ") + modo);
        bool ok = false;
        // Text that is no number leaves ok false, so an empty quantity is refused like 0 or -1.
        const int quantidade = r.param(QStringLiteral("quantidade")).toInt(&ok);
        if (!ok || quantidade < 1)
            return erro(QStringLiteral("EParametro"), QStringLiteral("Quantidade inválida: ") + r.param(QStringLiteral("quantidade")));
        const QString impressora = r.param(QStringLiteral("Impressora"));
        if (!impressora.isEmpty() && !impressoras.contains(impressora))
            return erro(QStringLiteral("EImpressora"), QStringLiteral("Impressora não cadastrada: ") + impressora);
        trabalhos.push_back({tipo, chave, impressora, quantidade});
        return QStringLiteral("OK");
    }
    // A CTe, a note or a manifest the server holds, authorised, cancelled or closed.
    QString imprimeDocumento(const ManagerRequest& r)
    {
        // Must come before the key lookup: with DOCUMENTO filled in, the server's own correction
        // letter answer decides and ChaveNota is not looked at here.
        if (r.kind == QLatin1String("cte") && !r.param(QStringLiteral("DOCUMENTO")).isEmpty())
            return server->answerCCePrint(r);
        const QString chave = r.param(QStringLiteral("ChaveNota"));
        QString situacao;
        if (r.kind == QLatin1String("mdfe"))
            situacao = server->mdfe().situacao(chave); // a manifest it took; else one of its documents file
        if (const auto doc = situacao.isEmpty() ? server->heldDocument(r.kind, chave) : std::nullopt)
            for (const auto& [nome, valor] : *doc)
                if (nome.compare(QLatin1String("situacao"), Qt::CaseInsensitive) == 0)
                    situacao = valor;
        // Reached for an unknown key, and also for a held document whose situacao field is absent
        // or empty.
        if (situacao.isEmpty())
            return erro(QStringLiteral("EDocumentoNaoEncontrado"), QStringLiteral("Documento não encontrado: ") + chave);
        static const QStringList imprimiveis = {QStringLiteral("AUTORIZADA"), QStringLiteral("CANCELADA"), QStringLiteral("ENCERRADA")};
        if (!imprimiveis.contains(situacao.toUpper()))
            return erro(QStringLiteral("EImpressao"), QStringLiteral("Documento não autorizado: ") + situacao);
        return imprime(r.kind, chave, r);
    }
    QString imprimeNFSe(const ManagerRequest& r)
    {
        const QString chave = r.param(QStringLiteral("ChaveNota"));
        const std::optional<FakeNFSe::Nota> nota =
            server->nfse().notaRps(r.param(QStringLiteral("NumRPS")), r.param(QStringLiteral("SerieRPS")));
        // The city is compared exactly, so a difference in case counts as another city. A missing
        // note and one of another city get the same answer.
        if (!nota || nota->cidade != r.param(QStringLiteral("NomeCidade")))
            return erro(QStringLiteral("EspdManNFSeNaoEncontrada"),
                        QStringLiteral("RPS %1 série %2 não encontrado na cidade %3")
                            .arg(r.param(QStringLiteral("NumRPS")), r.param(QStringLiteral("SerieRPS")), r.param(QStringLiteral("NomeCidade"))));
        // Unlike imprimeDocumento, this compares the situation as it stands, without upper-casing
        // it, and does not accept ENCERRADA.
        if (nota->situacao != QLatin1String("AUTORIZADA") && nota->situacao != QLatin1String("CANCELADA"))
            return erro(QStringLiteral("EImpressao"), QStringLiteral("NFSe não autorizada: ") + nota->situacao);
        if (chave.isEmpty())
            return erro(QStringLiteral("EParametro"), QStringLiteral("ChaveNota não informada"));
        return imprime(QStringLiteral("nfse"), chave, r);
    }
};

FakeImpressao::FakeImpressao(FakeDocumentServer& server)
    : d_(std::make_shared<State>())
{
    d_->server = &server;
    // The server keeps the handlers and may outlive this object. With a weak pointer State goes
    // when this object does, and a late request gets an empty answer; a shared pointer in the
    // lambdas would keep State alive for as long as the server holds them.
    const std::weak_ptr<State> w = d_;
    FakeDocumentServer::Operation imprime;
    imprime.method = QStringLiteral("GET");
    imprime.fields = {"NomeCidade", "NumRPS", "SerieRPS", "ChaveNota", "Impressora", "ModoImpressao", "quantidade", "Url"};
    imprime.answer = [w](const ManagerRequest& r) {
        const auto s = w.lock();
        if (!s)
            return QString();
        // Held for the whole answer, including the calls into the server's notes, so nothing on
        // that path may call setImpressoras, trabalhos or pdfs of this object.
        const std::lock_guard vez(s->mutex);
        return s->imprimeNFSe(r);
    };
    server.defineOperation(QStringLiteral("nfse"), QStringLiteral("imprime"), imprime);
    FakeDocumentServer::Operation documento;
    documento.method = QStringLiteral("GET");
    documento.fields = {"DOCUMENTO", "ChaveNota", "url", "ModoImpressao", "Impressora", "quantidade"};
    documento.answer = [w](const ManagerRequest& r) {
        const auto s = w.lock();
        if (!s)
            return QString();
        const std::lock_guard vez(s->mutex);
        return s->imprimeDocumento(r);
    };
    for (const char* tipo : {"cte", "nfe", "mdfe"})
        server.defineOperation(QLatin1String(tipo), QStringLiteral("imprime"), documento);
    server.serveFiles([w](const QString& nome) -> std::optional<QByteArray> {
        const auto s = w.lock();
        if (!s)
            return std::nullopt;
        const std::lock_guard vez(s->mutex);
        // The map is keyed by the bare name, such as nfse-K.pdf, without the /arquivos/ part of
        // the address.
        const auto it = s->arquivos.find(nome);
        return it == s->arquivos.end() ? std::nullopt : std::optional<QByteArray>(it->second);
    });
}

FakeImpressao::~FakeImpressao() = default;

void FakeImpressao::setImpressoras(const QStringList& nomes)
{
    const std::lock_guard vez(d_->mutex);
    d_->impressoras = nomes;
}

std::vector<FakeImpressao::Trabalho> FakeImpressao::trabalhos() const
{
    const std::lock_guard vez(d_->mutex);
    return d_->trabalhos;
}

int FakeImpressao::pdfs(const QString& tipo) const
{
    const std::lock_guard vez(d_->mutex);
    const auto it = d_->pdfs.find(tipo);
    return it == d_->pdfs.end() ? 0 : it->second;
}

QByteArray FakeImpressao::pdfDeUmaPagina(const QString& texto)
{
    return FakeDocumentServer::pdfDeUmaPagina({texto}, 595, 842);
}

} // namespace peers
