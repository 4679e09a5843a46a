// The native manager's NFe cancellation: the 110111 event through spdNFe (a consumer note's through spdNFCe,
// with its coupon), the package and the cancelled row in one transaction; and the number voiding.
#include "edoc/api/reply_readers.h"
#include "edoc/control/erro_no_progresso.h"
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "edoc/kinds/nfe/nfe_setters.h"
#include "edoc/native/cte_servicos_comum.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/event_time.h"
#include "frame/routines/log_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/ui/abort.h"
#include "platform/ui/memo.h"
#include "platform/ui/messages.h"
#include <QFile>
#include <optional>
#include <stdexcept>

namespace edoc {

namespace {

using namespace servicos;

bool registrado(const QString& codigo) { return codigo == QLatin1String("135") || codigo == QLatin1String("155"); }

// The authority holds a cancellation of the key already (duplicated event, note already cancelled).
bool jaRegistrado(const QString& codigo) { return codigo == QLatin1String("573") || codigo == QLatin1String("218"); }

QString usuarioDaSessao()
{
    db::Query q(QStringLiteral("Q_UsuarioCancelamento"));
    q.setSql(QStringLiteral("SELECT TRIM(SESSION_USER)"));
    q.open();
    return q.field(0).asString();
}

QString lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (caminho.isEmpty() || !f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

void TF_eDoc_Nativo::cancelarNFeEletronica(int id, const QString&) { cancelarNFeNativo(id); }

void TF_eDoc_Nativo::cancelarNFeNativo(int id)
{
    db::Query& nota = consultaCancelamentoNFe(id);
    const auto coluna = [&nota](const char* nome) { return nota.fieldByName(QLatin1String(nome)).asString(); };
    const QString naSituacao = avisoNFeNaoAutorizada();
    if (!nfeCancelavel(nota, id))
        return;
    const bool consumidor = coluna("MODELO") == QLatin1String("65");
    const QString chave = coluna("CHAVE_ACESSO");
    const QString protocolo = coluna("NUMERO_PROTOCOLO");
    const QString fuso = coluna("FUSO_HORARIO");
    const QString dataCancelamento = coluna("DATA_CANCELAMENTO_NFE");
    const QString numero = coluna("NUMERO_DOCUMENTO");
    const double idCupom = nota.fieldByName(QStringLiteral("ID_CUPOM")).asFloat();
    const int empresa = int(nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());
    // "P" while the event is out (the consumer note stays as it is); only from "A".
    if (!consumidor && !trocarSituacaoNFe(id, QStringLiteral("A"), QStringLiteral("P"))) {
        frame::aviso(naSituacao);
        return;
    }
    const auto voltarAutorizada = [&] {
        if (!consumidor)
            trocarSituacaoNFe(id, QStringLiteral("P"), QStringLiteral("A"));
    };

    exibirLog(QStringLiteral("Configurando Cancelamento..."), preto());
    db::Connection& conexao = frame::ConexaoPrincipal();
    std::optional<db::Transaction> transacao;
    if (!conexao.inTransaction())
        transacao.emplace(conexao);
    const auto desfazer = [&] {
        if (transacao)
            transacao->rollback();
        else if (conexao.inTransaction())
            conexao.execScript(QStringLiteral("ROLLBACK"));
    };
    const auto confirmar = [&] {
        if (transacao)
            transacao->commit();
        else
            conexao.commit();
    };
    bool enviado = false;
    bool respondido = false;
    bool jaNaSefaz = false;
    bool cancelada = false;
    try {
        cancelarNotaFiscalBanco(id, dataCancelamento);
        // The event's time in the state's zone: its local part and its offset.
        const QString dataHora = frame::DataHoraEvento(fuso);
        const QString local = dataHora.left(19);
        const QString offset = dataHora.mid(19);
        const QString& justificativa = cancelamento().justificativa;
        exibirLog(QStringLiteral("Enviando Cancelamento..."), preto());
        enviado = true;
        QString resposta;
        fiscal::NfeCore* componente = &spdNFe_;
        if (consumidor) {
            if (!spdNFCe)
                prepararComponenteNFCe(empresa);
            componente = spdNFCe.get();
            resposta = spdNFCe->CancelarNF(chave, protocolo, QStringLiteral("1"), offset, 1, local, justificativa);
        } else {
            resposta = spdNFe_.CancelarNFeEvento(chave, protocolo, justificativa, local, 1, offset, QStringLiteral("1"));
        }
        respondido = true;
        exibirLog(QStringLiteral("Recebendo Retorno..."), preto());
        const frame::TRetornoManager R = lerRetornoEnvioEvento(resposta);
        // The event's code, or the lot's when the authority refused the lot as a whole.
        const QString codigo =
            (R.situacao.isEmpty() ? extrairValorTag(resposta, QStringLiteral("<cStat"), QStringLiteral("</cStat"))
                                  : R.situacao)
                .trimmed();
        const QString motivo = R.descricaoRetorno.isEmpty()
                                   ? extrairValorTag(resposta, QStringLiteral("<xMotivo"), QStringLiteral("</xMotivo"))
                                   : R.descricaoRetorno;
        cancelamento().ultimaMensagem = motivo;
        if (!registrado(codigo)) {
            if (jaRegistrado(codigo)) {
                jaNaSefaz = true;
                throw std::runtime_error((codigo + QStringLiteral(" - ") + motivo).toStdString());
            }
            desfazer();
            voltarAutorizada();
            exibirLog(QString(), vermelho());
            exibirLog(codigo + QStringLiteral(" - ") + motivo, vermelho());
            return;
        }
        // registered: from here a failure leaves the note in processing, never authorised again
        jaNaSefaz = true;
        if (consumidor && idCupom > 0)
            setarCupomCancelado(dataHoraCancelamentoCupom(), justificativa, usuarioDaSessao(), idCupom);
        const fiscal::NfeCore::ArquivoCancelamento arquivo = componente->UltimoArquivoCancelamento(chave);
        if (!arquivo.erro.isEmpty())
            exibirLog(arquivo.erro, vermelho());
        QString xml = lerArquivo(arquivo.arquivo);
        if (xml.isEmpty())
            xml = resposta;
        gravarCancelamentoNFe(R.protocoloCancelamento, R.dataCancelamento, xml, cancelamento().justificativa, id);
        confirmar();
        cancelada = true;
        cancelarFaturamentoSupplierPay(id);
        exibirLog(QString(), verde());
        exibirLog(codigo + QStringLiteral(" - ") + motivo, verde());
    } catch (const ui::Abort&) {
        desfazer();
        voltarAutorizada();
        throw;
    } catch (const std::exception& e) {
        // The note is cancelled at the authority and here; only its Supplier Pay cancellation failed (the note is
        // in processing for the resolve, which runs it again).
        if (cancelada)
            throw;
        desfazer();
        exibirLog(QString::fromUtf8(e.what()), vermelho());
        // Whether the event was registered is not known, or it is: only a consultation settles it, never a
        // second event. Any other failure leaves the note authorised.
        const auto* falhaFiscal = dynamic_cast<const fiscal::FiscalError*>(&e);
        const bool talvezChegou = enviado && !respondido && (!falhaFiscal || falhaFiscal->mayHaveArrived());
        if (talvezChegou || jaNaSefaz)
            exibirLog((consumidor ? QStringLiteral("A NFC-e ") + numero + QStringLiteral(" pode estar cancelada na SEFAZ")
                                  : QStringLiteral("A NFe ") + numero + QStringLiteral(" ficou em Processamento"))
                          + QStringLiteral(": utilize o botão Resolver para consultar a situação do cancelamento; não a "
                                           "cancele novamente."),
                      vermelho());
        else
            voltarAutorizada();
        // the box comes after the lines above and the error's own red line
        throw edoc::ErroNoProgresso(e.what(), QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rVerifique "
                                                              "a mensagem destacada em vermelho no campo \"Progresso\" !"));
    }
}

frame::TRetornoManager TF_eDoc_Nativo::InutilizarNFe(const QString& aAno, const QString& aCNPJCPF,
                                                     const QString& aModelo, const QString& aSerie,
                                                     const QString& aNFIni, const QString& aNFFin,
                                                     const QString& aJustificativa)
{
    const QString resposta =
        spdNFe_.InutilizarNF(QString(), aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin, aJustificativa);
    return lerRetornoInutilizacao(resposta);
}

} // namespace edoc
