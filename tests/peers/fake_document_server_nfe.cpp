/*
 * Takes a batch of notes in two passes: the first checks the groups, the second hands them one at
 * a time to umaNota and joins the replies. A refusal in the first pass returns before umaNota has
 * been called at all. A text with fewer than two groups skips both passes. The cancellation XML is
 * built apart from this, from its arguments alone.
 */
#include "tests/peers/fake_document_server_nfe.h"
#include <QSet>

namespace peers {

namespace {

bool chaveBemFormada(const QString& chave)
{
    if (chave.size() != 44)
        return false;
    for (QChar c : chave)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

QString enviaLoteNFe(FakeDocumentServer::Envio& e, const FakeDocumentServer::EnviaDocument& umaNota)
{
    using Envio = FakeDocumentServer::Envio;
    const std::vector<QStringList> grupos = e.groups(QStringLiteral("INCLUIR"));
    // Zero groups also go to umaNota, so an empty or malformed text gets the answer a single send
    // would get.
    if (grupos.size() <= 1)
        return umaNota(e);
    QSet<QString> chaves;
    for (const QStringList& g : grupos) {
        if (g.first().compare(QLatin1String("INCLUIR"), Qt::CaseInsensitive) != 0)
            return e.erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("Linha fora de uma NFe: ") + g.first());
        if (!g.contains(QStringLiteral("SALVAR"), Qt::CaseInsensitive))
            return e.erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("NFe sem SALVAR"));
        const QString id = Envio::value(g, QStringLiteral("ID_A03"));
        const QString chave = id.mid(3);
        if (!id.startsWith(QLatin1String("NFe"), Qt::CaseInsensitive) || !chaveBemFormada(chave))
            return e.erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("Chave de acesso inválida no campo ID_A03: ") + id);
        if (chaves.contains(chave))
            return e.erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("Chave repetida no lote: ") + chave);
        chaves.insert(chave);
        if (const Pairs* doc = e.document(chave)) {
            QString situacao, protocolo;
            for (const auto& [nome, valor] : *doc) {
                if (nome == QLatin1String("situacao"))
                    situacao = valor;
                else if (nome == QLatin1String("nprotenvio"))
                    protocolo = valor;
            }
            // A rejected note may be sent again under its key; a held key in another situation
            // refuses the whole batch.
            if (situacao != QLatin1String("REJEITADA"))
                return e.erro(QStringLiteral("EspdManNFeDuplicidadeException"),
                              QStringLiteral("Já existe uma NFe com a chave %1 (situação %2, protocolo %3)")
                                  .arg(chave, situacao, protocolo.isEmpty() ? QStringLiteral("nenhum") : protocolo));
        }
    }
    QStringList linhas;
    for (const QStringList& g : grupos) {
        // The copy keeps the rest of the request, while its body is narrowed to one group.
        Envio nota = e;
        nota.body = g;
        const QString linha = umaNota(nota);
        // what refuses one note before taking it (the numbering, the batch number) refuses them all
        if (linhas.isEmpty() && linha.startsWith(QLatin1String("EXCEPTION"), Qt::CaseInsensitive))
            return linha;
        // After the first reply an "EXCEPTION" is kept as that note's own line, since earlier
        // notes have already been handed over.
        linhas << linha;
    }
    return linhas.join(QStringLiteral("\r\n"));
}

QString xmlCancelamentoNFe(const QString& chave, const QString& protocoloAutorizacao, const QString& protocolo,
                           const QString& justificativa, const QString& recebimento)
{
    // The arguments do not follow the parameter order: %4 is the receipt time and %5 the
    // cancellation protocol. One arg call fills the places together, so a "%1" typed in the
    // justification stays as text.
    return QStringLiteral("<procCancNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><cancNFe versao=\"2.00\">"
                          "<infCanc Id=\"ID%1\"><tpAmb>2</tpAmb><xServ>CANCELAR</xServ><chNFe>%1</chNFe><nProt>%2</nProt>"
                          "<xJust>%3</xJust></infCanc></cancNFe><retCancNFe versao=\"2.00\"><infCanc><tpAmb>2</tpAmb>"
                          "<verAplic>FAKE-MANAGER</verAplic><cStat>101</cStat><xMotivo>Cancelamento de NF-e homologado</xMotivo>"
                          "<chNFe>%1</chNFe><dhRecbto>%4</dhRecbto><nProt>%5</nProt></infCanc></retCancNFe></procCancNFe>")
        .arg(chave, protocoloAutorizacao, justificativa.toHtmlEscaped(), recebimento, protocolo);
}

} // namespace peers
