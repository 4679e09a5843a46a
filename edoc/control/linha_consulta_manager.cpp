/*
 * Turns one delimited reply line into a filled record. Campos cuts the fields off the front of the
 * line one by one, so the order of the reads is the line format itself. Values hidden in the
 * access key are then taken by position, and the situation word is reduced to a letter using the
 * reason text and the EPEC flag. The letter is finally described by a database query, except on
 * the NFSe tab.
 */
#include "edoc/control/linha_consulta_manager.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include <stdexcept>

namespace edoc {
namespace {

// Reads the fields of a line one after the other; the whole delimiter goes with each field.
class Campos {
public:
    Campos(const QString& linha, const QString& delimitador)
        : resto_(linha)
        , d_(delimitador)
    {
    }
    // The text up to the next delimiter; empty, and nothing taken, when none follows.
    QString ateDelimitador()
    {
        const qsizetype p = posicao();
        if (p < 0)
            return {};
        // With "|" as delimiter, "123|ABC|" has p = 3: "123" is returned, four characters go, and
        // "ABC|" is left.
        return tirar(p, p + d_.size());
    }
    // The text up to the next delimiter, or all that is left when none follows.
    QString ateDelimitadorOuFim()
    {
        const qsizetype p = posicao();
        if (p < 0)
            return tirar(resto_.size(), resto_.size());
        return tirar(p, p + d_.size());
    }
    const QString& resto() const { return resto_; }

private:
    // An empty delimiter counts as not found; indexOf would report it at 0 and the reads would
    // never advance.
    qsizetype posicao() const { return d_.isEmpty() ? -1 : resto_.indexOf(d_); }
    QString tirar(qsizetype tamanho, qsizetype removidos)
    {
        // The copy must be taken before the removal, which shifts the remaining text to the front.
        const QString campo = resto_.left(tamanho);
        resto_.remove(0, removidos);
        return campo;
    }
    QString resto_;
    QString d_;
};

// Expects motivo already in upper case, since its searches are case-sensitive. A word that no rule
// matches comes back unchanged, in its original case.
QString letraDaSituacao(const QString& palavra, const QString& motivo, bool epec, AbaManager aba)
{
    const QString situacao = palavra.toUpper();
    const bool autorizado = motivo.contains(QLatin1String("AUTORIZADO"));
    QString letra = palavra;
    if (situacao == QLatin1String("ENCERRADA"))
        letra = QStringLiteral("E");
    else if (situacao == QLatin1String("AUTORIZADA"))
        letra = QStringLiteral("A");
    else if (situacao == QLatin1String("CANCELADA"))
        letra = QStringLiteral("C");
    else if (situacao == QLatin1String("DENEGADA"))
        letra = QStringLiteral("G");
    else if (situacao == QLatin1String("REJEITADA") || situacao == QLatin1String("INUTILIZADA")) {
        // A rejection is "D" unless the reason says AUTORIZADO or the document is EPEC, which
        // makes it "P"; INUTILIZADA in that second case keeps its word.
        if (!(autorizado || epec))
            letra = QStringLiteral("D");
        else if (situacao == QLatin1String("REJEITADA"))
            letra = QStringLiteral("P");
    } else if (situacao == QLatin1String("RECEBIDA") && (autorizado || epec))
        letra = QStringLiteral("P");

    // These reasons override the letter chosen above: REJEITADA with a reason containing
    // "DUPLICIDADE" is first "D" and leaves as "P".
    for (const char* palavraProcessamento :
         {"INDEVIDO", "EXISTE CT-E JA AUTORIZADO", "LOTE EM PROCESSAMENTO", "DUPLICIDADE"})
        if (motivo.contains(QLatin1String(palavraProcessamento)))
            return QStringLiteral("P");
    if (aba == AbaManager::MDFe && motivo.contains(QLatin1String("POSTERIOR A DATA/HORA")))
        return QStringLiteral("P");
    return letra;
}

} // namespace

QString recortarXmlRetorno(const QString& texto, AbaManager aba)
{
    // Skips the nine characters of "<![CDATA["; the closing "]]>" drops out because the cut ends
    // at the closing tag.
    const QString xml = texto.mid(9);
    const QString fim = aba == AbaManager::CTe ? QStringLiteral("</cteProc>") : QStringLiteral("</nfeProc>");
    const qsizetype p = xml.indexOf(fim);
    // Without its closing tag there is no document to keep: the caller fetches the XML on its own.
    if (p < 0)
        return {};
    return xml.left(p + fim.size());
}

QString consultarDescricaoSituacao(const QString& situacao)
{
    // one value: a plain statement (a dataset's open takes four round trips for it)
    const db::Result r = db::Database::byName(QStringLiteral("Data_Base"))
                             .connection()
                             .exec(QStringLiteral("SELECT talmo_nfe.descricao_situacao($1) descricao FROM talmo.dual"),
                                   {situacao});
    return r.rowCount() > 0 ? r.value(0, 0).toString().left(100) : QString();
}

void lerLinhaConsultaManager(const QString& linha, frame::TRetornoManager& retorno, double id_documento,
                             const QString& delimitador, AbaManager aba)
{
    try {
        retorno.id_documento = id_documento;
        // Searched in the whole line, so the mark counts in whichever field it stands, but only
        // with a space on both sides.
        const bool linhaEpec = linha.contains(QLatin1String(" EPEC "));
        Campos campos(linha, delimitador);
        // A missing delimiter leaves a field empty and consumes nothing. For "100|ABC" with "|",
        // protocolo is "100", the next nine fields are empty, and serie_documento takes "ABC".
        retorno.protocolo = campos.ateDelimitador();
        retorno.chaveAcesso = campos.ateDelimitador();
        retorno.codigoRetorno = campos.ateDelimitador();
        retorno.descricaoRetorno = campos.ateDelimitador();
        retorno.situacao = campos.ateDelimitador();
        retorno.eMailEnviado = campos.ateDelimitador();
        retorno.destinatariosEmail = campos.ateDelimitador();
        retorno.dataCancelamento = campos.ateDelimitador();
        retorno.dataAutorizacao = campos.ateDelimitador();
        retorno.numero_documento = campos.ateDelimitador();

        // Positions count from 0, so mid(34, 1) is the key's 35th character and mid(20, 2) its
        // 21st and 22nd. An empty key gives empty parts, and EPEC is then false.
        retorno.digitoChaveAcesso = retorno.chaveAcesso.right(1);
        retorno.formaEmissao = retorno.chaveAcesso.mid(34, 1);
        retorno.modeloDocumento = retorno.chaveAcesso.mid(20, 2);
        retorno.EPEC = retorno.modeloDocumento == QLatin1String("55")
                       && (linhaEpec || retorno.formaEmissao == QLatin1String("4"));

        retorno.serie_documento = campos.ateDelimitadorOuFim();
        retorno.protocoloCancelamento = campos.ateDelimitadorOuFim();
        if (aba == AbaManager::MDFe) {
            retorno.dataEncerramento = campos.ateDelimitadorOuFim();
            // the line's last field: no delimiter after it
            retorno.protocoloEncerramento = campos.ateDelimitadorOuFim();
        } else if (!campos.resto().trimmed().isEmpty()) {
            // The rest is passed on whole, so a delimiter inside the XML does not split it.
            retorno.xmlDestinatario = recortarXmlRetorno(campos.resto(), aba);
        }

        // Must follow the reads above, as it needs the reason and the EPEC flag.
        retorno.situacao =
            letraDaSituacao(retorno.situacao, retorno.descricaoRetorno.toUpper(), retorno.EPEC, aba);
        // On NFSe the description is the value just mapped, such as "A" for AUTORIZADA. With an
        // empty situation, the description already in the caller's record stays.
        if (!retorno.situacao.isEmpty())
            retorno.descricaoSituacao =
                aba == AbaManager::NFSe ? retorno.situacao : consultarDescricaoSituacao(retorno.situacao);
    } catch (const std::exception& e) {
        // Failures of the description query are wrapped here too, and the original exception type
        // is lost.
        throw std::runtime_error(
            (QStringLiteral("Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! ") + u'\r'
             + QString::fromUtf8(e.what()))
                .toStdString());
    }
}

frame::TRetornoManager lerLinhaConsultaManager(const QString& linha, double id_documento, const QString& delimitador,
                                               AbaManager aba)
{
    frame::TRetornoManager retorno;
    lerLinhaConsultaManager(linha, retorno, id_documento, delimitador, aba);
    return retorno;
}

} // namespace edoc
