/*
 * Checks whether the settings behind a printed slip still match the snapshot approved for its
 * account and charge species. VerificarHomologacaoBoleto loads the approval row into one shared
 * record, joins the current settings into a text key, and then either stores that key, while the
 * account is not yet approved, or compares it with the stored one and records each differing
 * field. The helpers that write rows take account, species and title from the shared record, so it
 * must be filled before they are called. An ExecucaoHomologacao object spanning many slips keeps
 * the loaded rows and spares repeated deletes.
 */
#include "finance/slips/homologacao_boleto.h"
#include "finance/slips/tf_edoc_impressao_boleto.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/text_routines.h"
#include "frame/routines/text_scrambler.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/messages.h"
#include <QDateTime>
#include <QScopeGuard>
#include <map>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

using F = PosicaoChaveHomologacao::Fonte;

// The SQL written out in this file runs on this one connection, which lets
// AtualizarChaveHomologacao put its two statements in one transaction.
db::Connection& conexaoHomologacao() { return db::Database::byName(u"Data_Base"_s).connection(); }

// A value's text with the program's fixed formats: decimal comma, "dd/mm/yyyy", empty for null.
QString textoChaveHomologacao(const db::Dataset& ds, const char* coluna)
{
    // A closed or empty dataset and an unknown column give the same empty text as a null, so the
    // key keeps its place for the value instead of failing.
    const db::Field* f = ds.active() && !ds.isEmpty() ? ds.findField(QString::fromLatin1(coluna)) : nullptr;
    if (!f || f->isNull())
        return {};
    switch (f->dataType()) {
    case db::FieldType::Float:
    // The texts are compared character by character with stored ones, so changing a format here
    // would show up as a divergence in fields nobody edited.
    case db::FieldType::Numeric: return f->asDecimal().toString().replace(u'.', u',');
    case db::FieldType::Date:
    case db::FieldType::DateTime: {
        const QDateTime d = f->asDateTime();
        QString t = d.date().toString(u"dd/MM/yyyy"_s);
        // Midnight counts as a date without time: 14:30 adds " 14:30:00", 00:00 adds nothing.
        if (d.time() != QTime(0, 0))
            t += u' ' + d.time().toString(u"hh:mm:ss"_s);
        return t;
    }
    default: return f->asString();
    }
}

const QString kRotuloQuantidade = u"ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE"_s;

} // namespace

// One object for the whole process. It is cleared and refilled by assignment, so references to it
// stay valid and see the new contents.
THomologacaoBoleto& HomologacaoBoletoAtual()
{
    static THomologacaoBoleto registro;
    return registro;
}

// The order is part of the stored format: entry i names part i of the split key. Adding, removing
// or moving an entry makes keys stored earlier differ in count or line up with the wrong labels.
const std::vector<PosicaoChaveHomologacao>& PosicoesChaveHomologacao()
{
    static const std::vector<PosicaoChaveHomologacao> posicoes{
        {F::Boleto, "NUMERO_DOCUMENTO_BOLETO", "Número Documento"},
        {F::Boleto, "IMPRESSAO_VENCIMENTO_FAT", "Impressão Vencimento"},
        {F::Boleto, "COMPLEMENTO_CEDENTE", "Complemento Cedente"},
        {F::Boleto, "VALOR_MINIMO_BOLETO", "Valor Mínimo Boleto"},
        {F::Boleto, "NAO_EMITE_BOLETO_FATURAMENTO", "Não Imprimir/Enviar Boleto no Faturamento"},
        {F::Boleto, "TAXA_ADICIONAL", "Taxa Adicional"},
        {F::Boleto, "PERCENTUAL_MORA_DIARIA", "Mora Diária"},
        {F::Boleto, "LOCAL_PAGAMENTO", "Local Pagamento"},
        {F::Boleto, "CARTEIRA", "Carteira"},
        {F::Boleto, "CARTEIRA_IMPRESSAO", "Carteira Boleto"},
        {F::Boleto, "ESPECIE_BOLETO", "Espécie Boleto"},
        {F::Boleto, "NOME_CEDENTE", "Nome Cedente"},
        {F::Boleto, "IMPRIME_ENDERECO_CEDENTE", "Imprime Endereço Cedente"},
        {F::Boleto, "ENDERECO_CEDENTE", "Endereço Cedente"},
        {F::Boleto, "IMPRIME_SACADOR_AVALISTA", "Imprime Sacador Avalista"},
        {F::Boleto, "USO_BANCO_COBRANCA", "Uso Banco"},
        {F::Boleto, "IMPRIME_DIGITO_VERIFICADOR", "Imprime Dígito Verificador"},
        {F::Boleto, "NOSSO_NUMERO_REGRA_PADRAO", "Seguir Regra Padrão para o Nosso Número"},
        {F::Boleto, "ACEITE_COBRANCA", "Aceite"},
        {F::Boleto, "CODIGO_CEDENTE_FORMATADO", "Código Cedente Formatado"},
        {F::Boleto, "CODIGO_CEDENTE", "Código Cedente"},
        {F::Boleto, "DIGITO_CEDENTE", "Dígito Cedente"},
        {F::Boleto, "CODIGO_EMPRESA_BANCO", "Código Empresa Banco"},
        {F::Boleto, "IDENTIFICACAO_EMPRESA_COBRANCA", "Identificação Empresa"},
        {F::Boleto, "SEQ_CONTA_CORRENTE_DEFAULT", "Sequencial Conta Corrente Default"},
        {F::Boleto, "CONTA_CORRENTE_DEFAULT", "Conta Corrente Default"},
        {F::Boleto, "DIGITO_CONTA_CORRENTE_DEFAULT", "Dígito Conta Corrente Default"},
        {F::Boleto, "TIPO_CONTA", "Tipo Conta"},
        {F::Boleto, "MULTA", "Multa"},
        {F::Boleto, "TIPO_IDENTIFICADOR_BOLETO", "Tipo Identificador Boleto"},
        {F::Boleto, "COBRANCA_REGISTRADA", "Cobrança Registrada"},
        {F::Boleto, "TIPO_COBRANCA_CARTEIRA", "Tipo Cobrança"},
        {F::Boleto, "CIP", "CIP"},
        {F::Boleto, "BOLETO_RESPONSABILIDADE", "Responsabilidade Boleto"},
        {F::Boleto, "DIAS_PROTESTO", "Dias Protesto"},
        {F::Boleto, "CODIGO_CONVENIO_PAGAMENTO", "Convênio Pagamento"},
        {F::Boleto, "LINHA_DIGITAVEL_RECIB_PAGADOR", "Imprime Linha Digitável no Recibo do Pagador"},
        {F::Boleto, "OPERACAO_DAYCOVAL", "Operação DAYCOVAL"},
        {F::Boleto, "CODIGO_CEDENTE_DAYCOVAL", "Código Cedente DAYCOVAL"},
        {F::Boleto, "DIGITO_CEDENTE_DAYCOVAL", "Dígito Cedente DAYCOVAL"},
        {F::Boleto, "NOME_BENEFICIARIO", "Nome Beneficiário"},
        {F::Financeiro, "IMPRIME_COMPROVANTE_ENTREGA", "Imprime Comprovante Entrega"},
        {F::Observacao, "", "Observação"},
        {F::Posto, "POSTO_AGENCIA", "Posto Agência"},
        {F::Boleto, "SEQ_CONTA_CORRESPONDENTE", "Conta Correspondente"},
        {F::Boleto, "BANCO_CORRESPONDENTE", "Banco Correspondente"},
        {F::DadosAgencia, "CODIGO_AGENCIA_DEFAULT", "Agencia Default"},
        {F::Juntada, "DIGITO_AGENCIA_DEFAULT", "Dígito Agência Default"},
        {F::Juntada, "CODIGO_AGENCIA_CORRESPONDENTE", "Agência Correspondente"},
        {F::Juntada, "DIGITO_AGENCIA_CORRESPONDENTE", "Dígito Agência Correspondente"},
        {F::Juntada, "NUMERO_CONTA_CORRESPONDENTE", "Conta Correspondente"},
        {F::Juntada, "DIGITO_CONTA_CORRESPONDENTE", "Dígito Conta Correspondente"},
        {F::Vendas, "DESCONTO_ABATIMENTO_BOLETO", "Desconto Abatimento Boleto"},
        {F::Boleto, "NOSSO_NUMERO_INI", "Início Faixa"},
        {F::Boleto, "NOSSO_NUMERO_FIM", "Fim Faixa"},
        {F::Boleto, "PREFIXO_BOLETO", "Prefixo/Código Convenio"},
        {F::Boleto, "QUANTIDADE_RESTA_MSG", "Quantidade para Aviso"},
        {F::Boleto, "FLAG_MENSAGEM", "Exibir Aviso de Término da Faixa"},
    };
    return posicoes;
}

// Builds one part for each position except the Juntada ones, which add none. The 58 positions give
// 53 parts here, so dadosAgencia must bring the values of its five Juntada followers with five '|'
// of its own; without them "Desconto Abatimento Boleto", at index 52, would fall at index 47 and
// take another field's label.
QString MontarChaveHomologacao(const db::Dataset& boleto, const db::Dataset& financeiro, const db::Dataset& vendas,
                               const QString& observacao, const QString& postoAgencia, const QString& dadosAgencia)
{
    QStringList partes;
    for (const PosicaoChaveHomologacao& p : PosicoesChaveHomologacao()) {
        switch (p.fonte) {
        case F::Boleto: partes << textoChaveHomologacao(boleto, p.coluna); break;
        case F::Financeiro: partes << textoChaveHomologacao(financeiro, p.coluna); break;
        case F::Vendas: partes << textoChaveHomologacao(vendas, p.coluna); break;
        case F::Observacao: partes << observacao; break;
        case F::Posto: partes << postoAgencia; break;
        case F::DadosAgencia: partes << dadosAgencia; break;
        case F::Juntada: break;
        }
    }
    // Empty parts keep their separators, as in "A||B", so a blank setting does not shift those
    // after it.
    return partes.join(u'|');
}

void LimparHomologacaoBoleto() { HomologacaoBoletoAtual() = THomologacaoBoleto(); }

// Clears the shared record but does not fill it: the caller assigns the result. Without a matching
// row the result is a default record, which VerificarHomologacaoBoleto recognises by its zero id.
// The title's number is not loaded here either.
THomologacaoBoleto CarregarHomologacaoBoleto(double especie, double conta)
{
    LimparHomologacaoBoleto();
    THomologacaoBoleto h;
    const db::Result r = conexaoHomologacao().exec(
        u"SELECT ID_HOMOLOGACAO_BOLETO, HOMOLOGADO::varchar, CHAVE_BOLETO, "
        "TO_CHAR(DATA_CHAVE_BOLETO, 'DD/MM/YYYY HH24:MI:SS'), USUARIO_CHAVE_BOLETO, VERSAO_CHAVE_BOLETO::varchar "
        "FROM TALMO_FIN.HOMOLOGACAO_BOLETO WHERE ID_ESPECIE_COBRANCA = $1 AND SEQUENCIAL_CONTA_CORRENTE = $2"_s,
        {qint64(especie), qint64(conta)});
    if (!r.rowCount())
        return h;
    const auto texto = [&r](int c) { return r.isNull(0, c) ? QString() : r.value(0, c).toString(); };
    h.Id_homologacao_boleto = r.value(0, 0).toDouble();
    // Null is kept apart from "0", because AtualizarChaveHomologacao turns only a null flag into
    // 0.
    h.Homologado = r.isNull(0, 1) ? QVariant() : QVariant(texto(1));
    h.Chave_boleto = texto(2);
    h.Data_chave_boleto = texto(3);
    h.Usuario_chave_boleto = texto(4);
    h.Versao_chave_boleto = texto(5);
    h.Id_especie_cobranca = especie;
    h.sequencial_conta_corrente = conta;
    return h;
}

namespace {

// The run's readings: the approval rows by species and account, and whether the divergence rows are clear.
struct LeiturasExecucao {
    // Pairs without an approval row are kept as well, so they are not queried again for each slip.
    std::map<std::pair<qint64, qint64>, THomologacaoBoleto> homologacoes;
    bool divergenciasLimpas = false;
};
// Empty outside a run; the functions below then go to the database every time.
std::optional<LeiturasExecucao>& leiturasExecucao()
{
    static std::optional<LeiturasExecucao> leituras;
    return leituras;
}

} // namespace

// Only one such object may live at a time: a second would discard the first one's readings, and
// the destruction of either ends the run for both.
ExecucaoHomologacao::ExecucaoHomologacao() { leiturasExecucao().emplace(); }
ExecucaoHomologacao::~ExecucaoHomologacao() { leiturasExecucao().reset(); }

void ApagarDivergenciasHomologacao()
{
    // There is no WHERE, so the rows of all accounts go, not only those of the account being
    // checked.
    conexaoHomologacao().exec(u"DELETE FROM TALMO_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO"_s);
}

bool ExisteDivergenciaHomologacao()
{
    // A run that cleared them and recorded none since knows without asking.
    if (leiturasExecucao() && leiturasExecucao()->divergenciasLimpas)
        return false;
    return conexaoHomologacao().exec(u"SELECT 1 FROM TALMO_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO LIMIT 1"_s).rowCount() > 0;
}

// Works on the approval row whose id is in the shared record. An empty cifrada is written too and
// replaces the stored key.
void AtualizarChaveHomologacao(const QString& cifrada)
{
    const THomologacaoBoleto& h = HomologacaoBoletoAtual();
    const QDateTime agora = frame::DataHoraServidor();
    const QString usuario = frame::UsuarioBanco();
    bool numero = false;
    // A version that is not a number is stored as 1.
    const int versao = h.Versao_chave_boleto.toInt(&numero);
    db::Connection& c = conexaoHomologacao();
    // The snapshot and its history row go together.
    std::optional<db::Transaction> transacao;
    // Inside a caller's transaction no second one is opened, and the commit is left to the caller.
    // Otherwise an exception in either statement skips the commit below.
    if (!c.inTransaction())
        transacao.emplace(c);
    // $5 is 1 only when the flag was null, which becomes 0, not yet approved; any other flag keeps
    // its value.
    c.exec(u"UPDATE TALMO_FIN.HOMOLOGACAO_BOLETO SET CHAVE_BOLETO = $1, DATA_CHAVE_BOLETO = $2, "
           "USUARIO_CHAVE_BOLETO = $3, VERSAO_CHAVE_BOLETO = $4, "
           "HOMOLOGADO = CASE WHEN $5 = 1 THEN 0 ELSE HOMOLOGADO END WHERE ID_HOMOLOGACAO_BOLETO = $6"_s,
           {cifrada, agora, usuario, numero ? versao : 1, h.Homologado.isNull() ? 1 : 0, qint64(h.Id_homologacao_boleto)});
    // Uses the same time and user values as the update, so the history row matches the snapshot it
    // belongs to.
    c.exec(u"INSERT INTO TALMO_FIN.HISTORICO_HOMOLOGACAO (ID_HISTORICO_HOMOLOGACAO, SEQUENCIAL_CONTA_CORRENTE, "
           "ID_ESPECIE_COBRANCA, TIPO, SEQUENCIAL_TITULO_RECEBER, USUARIO, DATA) "
           "VALUES (nextval('talmo_fin.sq_historico_homologacao'), $1, $2, 'B', $3, $4, $5)"_s,
           {qint64(h.sequencial_conta_corrente), qint64(h.Id_especie_cobranca), qint64(h.Sequencial_titulo_receber),
            usuario, agora});
    if (transacao)
        transacao->commit();
}

void InserirDivergenciaHomologacao(const QString& rotulo, const QString& antigo, const QString& novo)
{
    // Lowered before the insert, so that ExisteDivergenciaHomologacao asks the database again and
    // the next check of the run deletes the rows again.
    if (leiturasExecucao())
        leiturasExecucao()->divergenciasLimpas = false;
    const THomologacaoBoleto& h = HomologacaoBoletoAtual();
    conexaoHomologacao().exec(
        u"INSERT INTO TALMO_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, "
        "SEQUENCIAL_TITULO_RECEBER, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO) VALUES ($1, $2, $3, $4, $5, $6)"_s,
        {qint64(h.sequencial_conta_corrente), qint64(h.Id_especie_cobranca), qint64(h.Sequencial_titulo_receber),
         rotulo, antigo, novo});
}

// Compares part by part and writes one row per difference, labelled by position: if part 0 changes
// from "123" to "124", the row says "Número Documento" with both values.
void RegistrarDivergenciasHomologacao(const QStringList& armazenadas, const QStringList& atuais)
{
    // With different counts the positions no longer correspond, so a field comparison would report
    // false changes. A single row holds the counts instead, for example "57" as old and "58" as
    // new value, and the user is told.
    if (armazenadas.size() != atuais.size()) {
        InserirDivergenciaHomologacao(kRotuloQuantidade, QString::number(armazenadas.size()),
                                      QString::number(atuais.size()));
        ui::messageBox(u"Houve Alteração na quantidade de registro que compõem a chave de homologação!"_s,
                       u".:: Erro ::."_s, ui::MsgKind::Warning);
        return;
    }
    const std::vector<PosicaoChaveHomologacao>& posicoes = PosicoesChaveHomologacao();
    // The second bound keeps the label lookup inside the position list when the keys have more
    // parts than it has labels.
    for (qsizetype i = 0; i < atuais.size() && i < qsizetype(posicoes.size()); ++i)
        if (armazenadas[i] != atuais[i])
            InserirDivergenciaHomologacao(QString::fromUtf8(posicoes[size_t(i)].rotulo), armazenadas[i], atuais[i]);
}

// The comparison needs the readable text on both sides, so the stored key is decoded first and
// atual arrives in plain form. An empty stored key skips the decoding and counts as empty text.
void CompararChaveHomologacao(const QString& atual)
{
    const THomologacaoBoleto& h = HomologacaoBoletoAtual();
    QString armazenada;
    if (!h.Chave_boleto.isEmpty()) {
        try {
            armazenada = frame::CriptografaTexto(u"D"_s, h.Chave_boleto, QString());
        } catch (const std::exception&) {
            // The stored text stays out of the message.
            throw std::runtime_error(u"A chave de homologação da conta %1, espécie de cobrança %2, não pôde ser lida."_s
                                         .arg(qint64(h.sequencial_conta_corrente))
                                         .arg(qint64(h.Id_especie_cobranca))
                                         .toStdString());
        }
    }
    // Only version 1 keys have a known list of positions, so other versions record nothing, though
    // an unreadable key has already raised an error by then.
    if (h.Versao_chave_boleto == u"1"_s)
        RegistrarDivergenciasHomologacao(frame::DivideTexto(armazenada, u"|"_s), frame::DivideTexto(atual, u"|"_s));
}

// Control path for one slip: clear old divergences, find account and species, load the approval
// row, build the key, then store or compare it. An account without an approval row leaves before
// any key is built.
void VerificarHomologacaoBoleto(TF_eDocImpressaoBoleto& janela)
{
    // Runs on every way out, exceptions included, so the shared record holds data only while a
    // check is going on and no later slip meets the values of this one.
    auto vazio = qScopeGuard([] { LimparHomologacaoBoleto(); });
    const db::Dataset& q = *janela.Q_Impressao_Boleto_Laser;
    if (q.isEmpty())
        return;
    std::optional<LeiturasExecucao>& execucao = leiturasExecucao();
    // Each check of a slip starts from an empty divergence table, so the rows found afterwards
    // come from the latest one. Within a run the delete is skipped as long as nothing has been
    // recorded since the last.
    if (!execucao || !execucao->divergenciasLimpas) {
        ApagarDivergenciasHomologacao();
        if (execucao)
            execucao->divergenciasLimpas = true;
    }
    LimparHomologacaoBoleto();
    const db::Field& correspondente = q.fieldByName(u"SEQ_CONTA_CORRESPONDENTE"_s);
    // A corresponding account takes precedence: with 12 there and 7 as default, the approval row
    // of 12 is used, and the default counts only when the other is null.
    const double conta = correspondente.isNull() ? q.fieldByName(u"SEQ_CONTA_CORRENTE_DEFAULT"_s).asFloat()
                                                 : correspondente.asFloat();
    const double especie = q.fieldByName(u"ID_ESPECIE_COBRANCA"_s).asFloat();
    THomologacaoBoleto& h = HomologacaoBoletoAtual();
    // Whole numbers serve as the map key, so the lookup does not depend on exact equality of
    // doubles.
    const std::pair<qint64, qint64> par{qint64(especie), qint64(conta)};
    if (execucao && execucao->homologacoes.count(par)) {
        h = execucao->homologacoes.at(par);
    } else {
        h = CarregarHomologacaoBoleto(especie, conta);
        // The copy is taken before the title's number and the default version are set below, so a
        // later slip with the same pair starts from the row as loaded and sets its own.
        if (execucao)
            execucao->homologacoes.emplace(par, h);
    }
    if (h.Id_homologacao_boleto == 0)
        return;
    // Must precede the store and the comparison, since the history and divergence rows take the
    // title's number from the shared record.
    h.Sequencial_titulo_receber = q.fieldByName(u"SEQUENCIAL_TITULO_RECEBER"_s).asFloat();
    // A row without a version, or with 0, is treated as version 1; otherwise the next step would
    // build no key for it.
    if (h.Versao_chave_boleto.isEmpty() || h.Versao_chave_boleto == u"0"_s)
        h.Versao_chave_boleto = u"1"_s;
    // Other versions get an empty key, which is then stored as empty or, for an approved account,
    // not compared.
    const QString atual = h.Versao_chave_boleto == u"1"_s
                              ? MontarChaveHomologacao(q, *janela.Q_ParametrosFinanceiro, *janela.Q_Parametros,
                                                       janela.V_ObservacaoBoleto, janela.V_PostoAgencia,
                                                       janela.V_DadosAgenciaBoleto)
                              : QString();
    const QString cifrada = atual.isEmpty() ? QString() : frame::CriptografaTexto(u"E"_s, atual, QString());
    const QString flag = h.Homologado.isNull() ? QString() : h.Homologado.toString();
    // No flag or "0" means approval is still pending: the snapshot is replaced at each check and
    // the user is warned. With any other flag the stored key stays untouched and serves as the
    // reference.
    if (flag.isEmpty() || flag == u"0"_s) {
        AtualizarChaveHomologacao(cifrada);
        ui::messageBox(u"ATENÇÃO! Conta Corrente em Homologação!"_s, u".:: Advertência ::."_s, ui::MsgKind::Warning);
    } else {
        CompararChaveHomologacao(atual);
    }
}

} // namespace finance::slips
