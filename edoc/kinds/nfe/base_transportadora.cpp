// The carrier's e-mail of a shipment: per 10 notes of each shipment of the selection's authorised notes, one
// queued notification per carrier address with the located notes' XML and DANFE.
#include "edoc/control/notificacao_fila.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include <QDir>
#include <optional>
#include <stdexcept>

namespace edoc {

using frame::preto;

namespace {

// Builds and queues the carrier's e-mails for the shipments behind a selection of notes.
// EnviarEmailTransportadora records the authorised notes in list 15 and in a map from access key
// to selection row, then reads all notes of their shipments in order and gathers them into blocks.
// Each block opens by loading the carrier's text and addresses, grows through blocoNota, and
// closes by queueing one notification per address. The map decides which notes get attachments, so
// the e-mail can list more notes than it attaches.
QString textoCampo(const db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }

// A carrier or shipment number as the messages write it.
QString numero(const db::Query& q, const char* nome) { return QString::number(q.fieldByName(QLatin1String(nome)).asInteger()); }

// The four placeholders of a row, every occurrence in any case.
QString substituirCampos(QString texto, const db::Query& linha, const QString& razaoEmpresa)
{
    // The note list placeholder is not handled here: this runs when a block opens, before its
    // notes are gathered, and the list is put in when the block closes.
    texto.replace(QStringLiteral("<placa_veiculo>"), textoCampo(linha, "PLACA_VEICULO"), Qt::CaseInsensitive);
    texto.replace(QStringLiteral("<sequencial_romaneio>"), numero(linha, "SEQUENCIAL_ROMANEIO"), Qt::CaseInsensitive);
    texto.replace(QStringLiteral("<razao_social_empresa>"), razaoEmpresa, Qt::CaseInsensitive);
    texto.replace(QStringLiteral("<razao_social_transportadora>"), textoCampo(linha, "RAZAO_SOCIAL"), Qt::CaseInsensitive);
    return texto;
}

// One note's paragraph in the message. It ends with two line breaks, so consecutive notes are
// separated by a blank line.
QString blocoNota(const db::Query& linha)
{
    const QString fim = QStringLiteral("\r\n");
    // A missing or invalid issue date leaves the text after "Data: " empty.
    const QDateTime emissao = linha.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime();
    return QStringLiteral("     Pedido: ") + textoCampo(linha, "SEQUENCIAL_PEDIDO") + fim + QStringLiteral("     Nota: ")
           + textoCampo(linha, "NOTA_SAIDA") + fim + QStringLiteral("     Data: ")
           + (emissao.isValid() ? emissao.toString(QStringLiteral("dd/MM/yyyy")) : QString()) + fim
           + QStringLiteral("     Chave de Acesso: ") + textoCampo(linha, "CHAVE_ACESSO") + fim
           + QStringLiteral("     Peso Bruto: ") + textoCampo(linha, "PESO_BRUTO") + QStringLiteral(" Kg ") + fim
           + QStringLiteral("     Valor Total: R$ ") + textoCampo(linha, "VALOR_TOTAL") + fim + fim;
}

} // namespace

// The caller passes the note's XML and the target PDF path, and attaches that path only on true.
// This body makes no PDF and returns false, which leaves the XML as the note's only attachment.
bool TF_eDoc_Base::exportarDanfeAnexo(const QString&, const QString&) { return false; }

// A false here would still queue the e-mails, with the same text but no attachments.
bool TF_eDoc_Base::anexaNotasEmailTransportadora() const { return true; }

void TF_eDoc_Base::EnviarEmailTransportadora(db::Query& selecao)
{
    db::Query Q_Transportadora(QStringLiteral("Q_Transportadora"));
    // The subquery goes from the listed notes to their shipments and the outer query back to all
    // notes of those shipments, selected or not. The loop finds the end of a block by comparing
    // neighbouring rows, so the order by shipment must stay. Carriers without
    // ENVIAR_EMAIL_TRANSPORTADORA = 1 give no rows, while a shipment without a vehicle is kept by
    // the left join and has a blank plate.
    Q_Transportadora.setSql(db::sqlLines(uR"sql(
        SELECT R.SEQUENCIAL_ROMANEIO,
               T.SEQUENCIAL_TRANSPORTADORA,
               T.ID_AUTO_TEXTO,
               E.EMAIL E_MAIL,
               S.SEQUENCIAL_PEDIDO,
               S.NOTA_SAIDA,
               N.DATA_EMISSAO,
               N.CHAVE_ACESSO,
               S.PESO_BRUTO,
               S.VALOR_TOTAL,
               CONCAT('Pedido: ', S.SEQUENCIAL_PEDIDO, ' Nota: ', S.NOTA_SAIDA) TEXTO,
               EQ.NUMERO_PLACA PLACA_VEICULO,
               COALESCE(T.RAZAO_SOCIAL, E.NOME) RAZAO_SOCIAL,
               N.ID_NOTA_FISCAL,
               N.CODIGO_EMPRESA
          FROM TALMO_VEN.ROMANEIO R
          JOIN TALMO_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = R.ID_TRANSPORTADORA
          JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = T.ID_ENTIDADE
          JOIN TALMO_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
          JOIN TALMO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
          LEFT JOIN TALMO_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO
         WHERE R.SEQUENCIAL_ROMANEIO IN (SELECT S2.SEQUENCIAL_ROMANEIO
                                           FROM TALMO_MAT.NOTA_SAIDA S2
                                          WHERE S2.ID_NOTA_FISCAL IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 15))
           AND T.ENVIAR_EMAIL_TRANSPORTADORA = 1
         ORDER BY R.SEQUENCIAL_ROMANEIO DESC, S.NOTA_SAIDA, N.ID_NOTA_FISCAL
        )sql"));
    db::Query qryAutoTexto(QStringLiteral("qryAutoTexto"));
    qryAutoTexto.setSql(QStringLiteral("SELECT ASSUNTO, MENSAGEM, ID_PROCESSO_NOTIFICACAO FROM TALMO.AUTO_TEXTO"
                                       " WHERE ID_AUTO_TEXTO = :ID_AUTO_TEXTO"));
    // DISTINCT keeps an address registered twice for the carrier from getting the same
    // notification twice. Sender and company name come on the same rows as the addresses, so a
    // carrier with no address yields neither.
    db::Query Q_DadosEmailTransp(QStringLiteral("Q_DadosEmailTransp"));
    Q_DadosEmailTransp.setSql(db::sqlLines(uR"sql(
        SELECT DISTINCT EE.EMAIL DESTINO,
               EMP.MAIL_FATURAMENTO_SAIDA REMETENTE,
               EMP.RAZAO_SOCIAL
          FROM TALMO_VEN.TRANSPORTADORA T
          JOIN TALMO_VEN.ENTIDADE_EMAIL EE ON EE.ID_ENTIDADE = T.ID_ENTIDADE
          JOIN TALMO_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = :CODIGO_EMPRESA
         WHERE T.SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA
           AND TRIM(EE.EMAIL) IS NOT NULL
         ORDER BY 1
        )sql"));

    // 1: the authorised notes of the selection, and where each stands in it
    frame::LimpaClausulaIn(15);
    // Maps an access key to its record number in the selection, so that a note read from the
    // shipment query can be found again for its XML. Only authorised notes enter; a note without a
    // key is left out, and of a repeated key the first row counts.
    QHash<QString, int> linhaDaChave;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        if (textoCampo(selecao, "SITUACAO") != QLatin1String("A"))
            continue;
        frame::InsereClausulaIn(15, QVariant(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger()));
        const QString chave = textoCampo(selecao, "CHAVE_ACESSO");
        if (!chave.isEmpty() && !linhaDaChave.contains(chave))
            linhaDaChave.insert(chave, selecao.recNo());
    }
    // 2
    Q_Transportadora.open();
    // No authorised note, no shipment or no carrier that wants e-mails: leaves without a line in
    // the log.
    if (Q_Transportadora.isEmpty())
        return;
    exibirLog(QStringLiteral("Enviando e-mail para Transportadora ..."), preto());

    // 3, 4
    std::optional<qint64> romaneioAtual;
    QString carrier, romaneio, assunto, mensagem, listaNotas, razaoEmpresa;
    QStringList chaves;
    int contador = 0;
    // the notification names the first note of its block that is in the selection (else the block's first)
    QVariant chaveNotificacao, empresaNotificacao;
    // True once the notification's note is one found in the selection; from then on later rows of
    // the block cannot replace it.
    bool chaveDaSelecao = false;
    while (!Q_Transportadora.eof()) {
        // Runs for the first row of each block, also when the block continues the same shipment,
        // because mensagem was used up by the previous block's note list and has to be built
        // afresh from the template.
        if (!romaneioAtual) {
            qryAutoTexto.close();
            qryAutoTexto.paramByName(QStringLiteral("ID_AUTO_TEXTO")).setValue(Q_Transportadora.fieldByName(QStringLiteral("ID_AUTO_TEXTO")).value());
            qryAutoTexto.open();
            Q_DadosEmailTransp.close();
            Q_DadosEmailTransp.paramByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"))
                .setValue(Q_Transportadora.fieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).value());
            Q_DadosEmailTransp.paramByName(QStringLiteral("CODIGO_EMPRESA"))
                .setAsInteger(Q_Transportadora.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());
            Q_DadosEmailTransp.open();
            // With no address row there is no company name to read; the texts built from it are
            // then not queued, as the closing step only logs the missing address.
            razaoEmpresa = textoCampo(Q_DadosEmailTransp, "RAZAO_SOCIAL");
            assunto = substituirCampos(textoCampo(qryAutoTexto, "ASSUNTO"), Q_Transportadora, razaoEmpresa);
            mensagem = substituirCampos(textoCampo(qryAutoTexto, "MENSAGEM"), Q_Transportadora, razaoEmpresa);
            chaveNotificacao.clear();
            chaveDaSelecao = false;
        }
        listaNotas += blocoNota(Q_Transportadora);
        const qint64 romaneioLinha = Q_Transportadora.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asInteger();
        romaneioAtual = romaneioLinha;
        romaneio = QString::number(romaneioLinha);
        carrier = numero(Q_Transportadora, "SEQUENCIAL_TRANSPORTADORA");
        const QString chave = textoCampo(Q_Transportadora, "CHAVE_ACESSO");
        chaves << chave;
        // With notes A, B and C in the block and only B and C in the selection, A is taken as a
        // fallback, B replaces it, and C changes nothing. With none in the selection, A stays.
        if (!chaveDaSelecao && (chaveNotificacao.isNull() || linhaDaChave.contains(chave))) {
            chaveNotificacao = Q_Transportadora.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asString();
            empresaNotificacao = Q_Transportadora.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger();
            chaveDaSelecao = linhaDaChave.contains(chave);
        }
        ++contador;
        // The cursor moves on before the block is judged, since the test needs the next row. From
        // here to the end of the pass, the closed block must be described by the variables saved
        // above, not by Q_Transportadora.
        Q_Transportadora.next();

        const bool mesmoRomaneio = !Q_Transportadora.eof()
                                   && Q_Transportadora.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asInteger() == romaneioLinha;
        // A block closes at 10 notes or at the shipment's last note. A shipment of 23 notes gives
        // blocks of 10, 10 and 3; one of exactly 20 gives two, the second without the continuation
        // mark.
        if (mesmoRomaneio && contador < 10)
            continue;
        if (mesmoRomaneio)
            listaNotas += QStringLiteral("CONTINUE...");

        // closing the notification
        contador = 0;
        // Done once, before the address loop, so all addresses of the block receive the same text.
        mensagem.replace(QStringLiteral("<lista_dados_notas>"), listaNotas, Qt::CaseInsensitive);
        if (qryAutoTexto.isEmpty()) {
            exibirLog(QStringLiteral("Texto de E-mail da Transportadora (") + carrier + QStringLiteral(") não configurado!"), preto());
        } else if (Q_DadosEmailTransp.isEmpty()) {
            exibirLog(QStringLiteral("Nenhum e-mail da Transportadora (") + carrier + QStringLiteral(") configurado!"), preto());
        } else {
            bool enviou = false;
            for (Q_DadosEmailTransp.first(); !Q_DadosEmailTransp.eof(); Q_DadosEmailTransp.next()) {
                // The try sits inside the loop so that one failing address does not stop the rest.
                // With three addresses and a failure on the second, the log gets one error line
                // and still the queued line, because enviou was set by the others.
                try {
                    NotificacaoFila n;
                    n.idProcesso = qryAutoTexto.fieldByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO")).value();
                    n.remetente = textoCampo(Q_DadosEmailTransp, "REMETENTE");
                    n.destinatario = textoCampo(Q_DadosEmailTransp, "DESTINO");
                    n.assunto = assunto;
                    n.mensagem = mensagem;
                    n.tabela = QStringLiteral("TALMO_NFE.NOTA_FISCAL");
                    n.chave = chaveNotificacao.toString();
                    n.codigoEmpresa = empresaNotificacao;
                    n.dataComHora = false;
                    QList<AnexoFila> anexos;
                    for (const QString& c : anexaNotasEmailTransportadora() ? chaves : QStringList()) {
                        const auto linha = linhaDaChave.constFind(c);
                        // A note of the shipment that is not among the selection's authorised ones
                        // is listed in the text but has no XML at hand, so it is skipped here.
                        if (linha == linhaDaChave.cend())
                            continue;
                        // Moves the caller's own dataset to the note's row, and nothing moves it
                        // back; code after this call cannot count on the row it was on.
                        selecao.setRecNo(*linha);
                        const QString pasta = GetNomeDiretorioTemp();
                        // Thrown before the notification is queued: the catch below logs it and
                        // the address gets no e-mail, rather than one lacking its attachments.
                        if (pasta.isEmpty())
                            throw std::runtime_error("A pasta temporária do usuário não está disponível para os anexos.");
                        const QString xml = textoCampo(selecao, "ARQUIVO_NFE");
                        const QString base = QDir(pasta).filePath(chaveParaArquivo(c));
                        gravarArquivo(base + QStringLiteral(".xml"), xml.toUtf8());
                        anexos << AnexoFila{c + QStringLiteral(".xml"), base + QStringLiteral(".xml")};
                        if (exportarDanfeAnexo(xml, base + QStringLiteral(".pdf")))
                            anexos << AnexoFila{c + QStringLiteral(".pdf"), base + QStringLiteral(".pdf")};
                    }
                    enfileirarNotificacao(n, anexos);
                    enviou = true;
                } catch (const std::exception&) {
                    exibirLog(QStringLiteral("Erro ao enviar email. Verifique os dados do Remetente e/ou Destinatário"), preto());
                }
            }
            // the notification queue sends it, not this window: the line says it is queued
            if (enviou)
                exibirLog(QStringLiteral("E-mail do Romaneio (") + romaneio + QStringLiteral(") para a Transportadora (")
                              + carrier + QStringLiteral(") posto na fila de envio."),
                          preto());
        }
        // Closes the block. Without this reset the next row would keep the previous carrier's
        // texts and addresses; the note list and the keys are emptied for the same reason.
        romaneioAtual.reset();
        listaNotas.clear();
        chaves.clear();
    }
    // 5
    exibirLog(QStringLiteral("Envio de email para Transportadora finalizado."), preto());
}

} // namespace edoc
