// The slip window's generation run: the selected titles' slips reused or made, stored, announced and printed.
#include "edoc/api/gerenciador_boletos.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/faixa_nosso_numero.h"
#include "finance/slips/homologacao_boleto.h"
#include "finance/slips/tf_rel_divergencia_homologacao.h"
#include "finance/slips/tf_edoc_impressao_boleto.h"
#include "frame/api/creation_point.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/file_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/messages.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QScopeGuard>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

using frame::ConexaoPrincipal;

const QString kDlls = u"É necessário Registrar as Dlls PDFSplitMerge.DLL e pdfkit.dll! Por favor, contacte o Setor de T.I. "_s;

// The invoice variant when a showing manager shows NFe or NFSe (the document-server manager first).
bool variantePorNota()
{
    for (edoc::GerenciadorBoletos* g : {edoc::gerenciadorServidorBoletos(), edoc::gerenciadorNativoBoletos()})
        if (g && g->gerenciadorExibido())
            return g->abaNFeVisivel() || g->abaNFSeVisivel();
    return false;
}

} // namespace

bool& avisoSemDestinatarioDado()
{
    static bool dado = false;
    return dado;
}

void TF_eDocImpressaoBoleto::falhaRegra(const QString& mensagem)
{
    if (ImpressaoBoletoPelaTelaTituloReceber)
        throw std::runtime_error(mensagem.toStdString());
    ui::messageBox(mensagem, u".:: Erro ::."_s, ui::MsgKind::Error);
    ui::abort();
}

void TF_eDocImpressaoBoleto::GerarNossoNumeroBoleto(double SequencialTitulo)
{
    GerarNossoNumeroTitulo(SequencialTitulo);
    const db::Result numero = ConexaoPrincipal().exec(
        u"SELECT NUMERO_TITULO_BANCO FROM TALMO_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = $1"_s,
        {qint64(SequencialTitulo)});
    NumeroBoletoTitulo = numero.rowCount() && !numero.isNull(0, 0) ? numero.value(0, 0).toString() : QString();
}

// A title typed by hand that was never sent for approval, of a company whose parameters approve typed titles
// without a review: nothing approves it later, and its slip may be made.
bool TF_eDocImpressaoBoleto::AprovacaoDispensada(double titulo)
{
    const db::Result r = ConexaoPrincipal().exec(
        u"SELECT 1 FROM TALMO_FIN.TITULO_RECEBER TR "
        "LEFT JOIN TALMO_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = TR.CODIGO_EMPRESA "
        "WHERE TR.SEQUENCIAL_TITULO_RECEBER = $1 AND TR.MANUAL = 1 AND TR.ORIGEM = 'D' "
        "AND TR.SITUACAO_APROVACAO = 'P' AND COALESCE(P.OBRIG_APROV_RECEBER_MANUAIS, 0) <> 1"_s,
        {qint64(titulo)});
    return r.rowCount() > 0;
}

void TF_eDocImpressaoBoleto::recusarDivergenciaHomologacao()
{
    const QString mensagem =
        u"Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!"_s;
    if (ImpressaoBoletoPelaTelaTituloReceber)
        throw std::runtime_error(mensagem.toStdString());
    ui::messageBox(mensagem, u".:: Erro ::."_s, ui::MsgKind::Error);
    ui::FormPtr<TF_Rel_DivergenciaHomologacao> relatorio(ui::createForm<TF_Rel_DivergenciaHomologacao>());
    relatorio->Pr_ImprimeDivergenciaHomologacao();
    ui::abort();
}

// Steps shared by the run and the laser print: the slip data query opened on the selection, the refusals of its
// first row, the PDF libraries, the first title's company parameters.
void TF_eDocImpressaoBoleto::abrirSelecaoBoletos(bool porNota, const QString& ordem, const QDateTime& DataBase,
                                                 int OpcaoValor, bool dispensaFornecedor)
{
    db::Query& q = *Q_Impressao_Boleto_Laser;
    q.setSql(variantePorNota() ? sql_boleto_avulso : sql_boleto_laser);
    frame::AlternaBlocosSQL(q, {u"CRITERIO-00"_s, u"CRITERIO-01"_s}, false);
    frame::AlternaBlocosSQL(q, {porNota ? u"CRITERIO-01"_s : u"CRITERIO-00"_s}, true);
    q.addSql(ordem);
    q.params().setValue(u"DATA_BASE"_s, DataBase);
    q.params().setValue(u"OPCAO_VALOR"_s, OpcaoValor);
    q.open();
    q.first();

    // 2, 3. Nothing selected; the first title without bank or account.
    if (q.isEmpty())
        falhaRegra(u"Não há boletos a serem impressos!"_s);
    if (!dispensaFornecedor || q.fieldByName(u"SUPPLIER_CODIGO_AUTORIZACAO"_s).asString().trimmed().isEmpty()) {
        if (q.fieldByName(u"CODIGO_BANCO"_s).isNull())
            falhaRegra(u"O título referente a nota "_s + q.fieldByName(u"NOTA_SAIDA"_s).asString()
                       + u" não esta relacionado a nenhum banco!"_s);
        if (q.fieldByName(u"CONTA_CORRENTE_DEFAULT"_s).isNull())
            falhaRegra(u"Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!"_s);
    }

    // 4. The PDF merge.
    try {
        if (!frame::DllDisponivel(u"PDFSplitMerge.DLL"_s) || !frame::DllDisponivel(u"pdfkit.dll"_s))
            frame::InstalaDllsPDF(false);
    } catch (const std::exception&) {
        if (ImpressaoBoletoPelaTelaTituloReceber)
            throw std::runtime_error(kDlls.toStdString());
        ui::messageBox(kDlls, u".:: Erro ::."_s, ui::MsgKind::Error);
    }

    // 5. The parameters of the first title's company, for the whole run.
    Q_ParametrosFinanceiro->close();
    Q_ParametrosFinanceiro->params().setValue(u"CODIGO_EMPRESA"_s, q.fieldByName(u"CODIGO_EMPRESA"_s).value());
    Q_ParametrosFinanceiro->open();
    Q_Parametros->close();
    Q_Parametros->params().setValue(u"codigo_empresa"_s, q.fieldByName(u"CODIGO_EMPRESA"_s).value());
    Q_Parametros->open();
    Q_DadosCedente->close();
    Q_DadosCedente->params().setValue(u"EMPRESA"_s, q.fieldByName(u"EMPRESA_LOCAL"_s).value());
    Q_DadosCedente->open();
}

void TF_eDocImpressaoBoleto::iniciarLeituraBoletos()
{
    Q_Impressao_Boleto_Laser->close();
    Q_AgenciaBoleto->close();
    Q_Observacao_Banco->close();
    emExecucao_ = true;
}

void TF_eDocImpressaoBoleto::encerrarLeituraBoletos()
{
    emExecucao_ = false;
    Q_Impressao_Boleto_Laser->close();
    Q_AgenciaBoleto->close();
    Q_Observacao_Banco->close();
    Q_Parametros->close();
    Q_ParametrosFinanceiro->close();
    Q_DadosCedente->close();
}

void TF_eDocImpressaoBoleto::prepararTituloBoleto(double titulo)
{
    const db::Dataset& q = *Q_Impressao_Boleto_Laser;
    Codigo_Banco = q.fieldByName(u"CODIGO_BANCO"_s).asFloat();
    const db::Field& correspondente = q.fieldByName(u"BANCO_CORRESPONDENTE"_s);
    Banco_Correspondente = correspondente.isNull() || correspondente.asString().trimmed().isEmpty()
                               ? QVariant()
                               : correspondente.value();
    abrirComParametros(*Q_AgenciaBoleto,
                       {{u"SEQUENCIAL_CONTA_CORRENTE"_s, q.fieldByName(u"SEQ_CONTA_CORRENTE_DEFAULT"_s).value()},
                        {u"SEQ_CONTA_CORRESPONDENTE"_s, q.fieldByName(u"SEQ_CONTA_CORRESPONDENTE"_s).value()}});
    GerarNossoNumeroBoleto(titulo);
    if (!Banco_Correspondente.isNull())
        VerificarFaixaNossoNumero(Banco_Correspondente, q.fieldByName(u"SEQ_CONTA_CORRESPONDENTE"_s).value());
    else
        VerificarFaixaNossoNumero(Codigo_Banco, q.fieldByName(u"SEQ_CONTA_CORRENTE_DEFAULT"_s).value());

    // An account of the outside boleto component: its slip, and nothing after it.
    if (q.fieldByName(u"UTILIZA_COBREBEMX"_s).asInteger() == 1) {
        if (int(Codigo_Banco) == 104)
            NumeroBoletoTitulo = NumeroBoletoTitulo.mid(1);
        ImprimirBoletoCobreBemX();
        ui::abort();
    }
}

bool TF_eDocImpressaoBoleto::GerarBoleto(const QString& Origem, const QString& Operacao, int OpcaoValor,
                                         const QDate& DataBase, const QString& Justificativa, bool regerar,
                                         bool Enviar, bool SomenteLinhaDigitavel)
{
    // 1. The selection.
    QStringList impressao;
    QStringList mensagemInstrucao;
    bool resultado = true;
    bool notificacaoFalhou = false;
    VDivergenciaHomologacao = false;
    db::Query& q = *Q_Impressao_Boleto_Laser;
    iniciarLeituraBoletos();
    auto fecha = qScopeGuard([this] { encerrarLeituraBoletos(); });
    // The approval rows read once per species and account of the run.
    const ExecucaoHomologacao homologacao;
    const bool faturamento = Origem == u"A"_s;
    abrirSelecaoBoletos(faturamento,
                        faturamento ? u" ORDER BY t.nota_saida, t.sequencial_titulo_receber "_s
                                    : u" ORDER BY t.sequencial_titulo_receber "_s,
                        QDateTime(DataBase, QTime(0, 0)), OpcaoValor, true);

    // 6. Each title.
    for (; !q.eof(); q.next()) {
        const double titulo = q.fieldByName(u"SEQUENCIAL_TITULO_RECEBER"_s).asFloat();
        if (q.fieldByName(u"SITUACAO_APROVACAO"_s).asString() != u"A"_s && !SomenteLinhaDigitavel
            && !AprovacaoDispensada(titulo)) {
            // A title typed by hand has no exit note: what it lacks is its own approval.
            if (q.fieldByName(u"SEQUENCIAL_NOTA_SAIDA"_s).isNull())
                falhaRegra(u"Atenção! O título %1 ainda não foi aprovado (situação de aprovação \"%2\"): envie-o para "
                           "aprovação e gere o boleto depois de aprovado."_s.arg(
                               q.fieldByName(u"NUMERO_TITULO"_s).asString().trimmed(),
                               q.fieldByName(u"SITUACAO_APROVACAO"_s).asString()));
            falhaRegra(u"Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não "
                       "autorizada!"_s);
        }

        bool entraNaLista = false;
        bool envia = false;
        if (faturamento && Enviar && q.fieldByName(u"NAO_EMITE_BOLETO_FATURAMENTO"_s).asInteger() == 1) {
            envia = false;
            entraNaLista = false;
        } else {
            entraNaLista = EnviaBoletoApenasSeNaoExistir() != 1 || !ExisteBoletoGerado(titulo);
            envia = Enviar;
        }
        V_DadosAgenciaBoleto.clear();
        V_PostoAgencia.clear();
        V_ObservacaoBoleto.clear();
        if (!q.fieldByName(u"SUPPLIER_CODIGO_AUTORIZACAO"_s).asString().trimmed().isEmpty())
            regerar = false;

        // The stored slip, unless told to make a new one.
        QString caminho;
        bool reusa = false;
        if (!regerar) {
            caminho = carregarBoleto(titulo);
            reusa = !caminho.isEmpty();
            if (Operacao == u"N"_s && reusa) {
                if (!GerarNotificacaoEnvioBoleto(titulo, QString(), envia))
                    notificacaoFalhou = true;
            }
        }

        if (regerar || !reusa) {
            // 7-10. Title data, own number, range warning; an outside component's account ends the run.
            prepararTituloBoleto(titulo);

            // 11. The engine title.
            ConteudoBoleto conteudo;
            PreencherTituloBoleto(OpcaoValor, conteudo);

            // 12. Homologation (every title but the invoicing runs'), the PDF, the stored slip, the e-mail.
            VDivergenciaHomologacao = false;
            if (!faturamento) {
                VerificarHomologacaoBoleto(*this);
                if (ExisteDivergenciaHomologacao()) {
                    VDivergenciaHomologacao = true;
                    recusarDivergenciaHomologacao();
                }
            }
            if (!VDivergenciaHomologacao) {
                caminho = gbBoleto->GerarPDF(u"X"_s, Origem, mensagemInstrucao);
                GravarBoletoImpresso(caminho, Origem, mensagemInstrucao, conteudo.localPagamento, conteudo.linhas,
                                     conteudo.linhaDigitavel, Justificativa, q.fieldByName(u"VALOR"_s).asFloat(),
                                     titulo);
                if (faturamento) {
                    if (!GerarNotificacaoEnvioBoleto(titulo, QString(), envia))
                        notificacaoFalhou = true;
                } else {
                    GerarNotificacaoEnvioBoleto(titulo, caminho, envia);
                }
            } else {
                caminho.clear();
            }
        }

        // 13. The print list.
        if (entraNaLista && !caminho.isEmpty())
            impressao << caminho;
        // A long run keeps its callers' windows drawn; no input is taken meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    // 7. The merged print of what the titles put in the list.
    if (!impressao.isEmpty())
        resultado = ImprimeBoletosGerados(impressao);
    return resultado && !notificacaoFalhou;
}

} // namespace finance::slips
