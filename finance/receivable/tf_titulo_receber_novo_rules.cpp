// The record rules of a title: defaults of a new one, locks when it goes into edit, checks before a post,
// the steps after it, and the write of its row with its CTe link.
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "finance/common/registro_titulos.h"
#include "finance/common/versao_linha.h"
#include "frame/routines/conversion_error.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"

namespace finance {

namespace {

// Refusal: the message, then the silent abort (the record stays in edit).
[[noreturn]] void recusaTitulo(const QString& texto, ui::MsgKind kind)
{
    // The message is shown first and the abort follows when the user closes it. As the function
    // does not return, a caller needs no return or else after it: the next line runs only if the
    // check passed.
    ui::messageDlg(texto, kind, ui::mbOK);
    ui::abort();
}

// The same refusal in a plain message box, without a message kind; it does not return either.
[[noreturn]] void recusaSimples(const QString& texto)
{
    ui::showMessage(texto);
    ui::abort();
}

// A null and a zero both mean that no code was given. Step 6 uses it to choose the source of the
// description, and step 13 to skip a party that the title does not have.
bool semCodigo(const QVariant& v) { return db::isNull(v) || v.toDouble() == 0; }

// A date and time as the short formats write it: the date alone at midnight.
QString textoDataHora(const QDateTime& d)
{
    // A value at 14:30 is written with 14:30:00 after the date, one at 00:00 as the date alone.
    if (d.time() == QTime(0, 0))
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    return d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// The caller sets the parameters and opens the query. The unique_ptr releases it at the end of the
// block, also when a refusal leaves the block early.
std::unique_ptr<db::Query> novaConsulta(const QStringList& sql)
{
    auto q = std::make_unique<db::Query>(QStringLiteral("Q_RegraTitulo"));
    q->setSql(sql);
    return q;
}

} // namespace

// Ties go to the even digit, so with two places 2.345 becomes 2.34 and 2.355 becomes 2.36. The tie
// is recognised exactly because the value is a decimal, not a floating-point number.
db::Decimal TF_Titulo_Receber_Novo::ArredondaValor(int Casas, const db::Decimal& Valor)
{
    return Valor.rounded(Casas, db::Decimal::Rounding::HalfEven);
}

int TF_Titulo_Receber_Novo::DiasEmissaoTituloAvulso() { return finance::DiasEmissaoTituloAvulso(); }

bool TF_Titulo_Receber_Novo::habilitarDataEmissao(db::Dataset& dataSet) const
{
    return finance::HabilitarDataEmissao(dataSet);
}

bool TF_Titulo_Receber_Novo::ValidaDataEmissao(db::Dataset& DataSet)
{
    // The rule itself is shared code; the callback lets it lock the emission date in this title's
    // editor. A false result makes step 14 of the post abort.
    return finance::ValidaDataEmissao(DataSet, [this] { F_Detalhe->BloqueiaDataEmissao(); });
}

// ---- a new title

void TF_Titulo_Receber_Novo::Q_Titulo_ReceberAfterInsert(db::Dataset& DataSet)
{
    const auto grava = [&DataSet](const char* campo, const QVariant& valor) {
        DataSet.fieldByName(QLatin1String(campo)).setValue(valor);
    };
    // The key exists from the first moment of a new title, so the related rows and the pending CTe
    // link can refer to it before the title is saved.
    grava("CHAVE", qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIN.SQ_TITULO_RECEBER"))));
    // Zero means that no company was chosen, and the current company is taken. The same code goes
    // to CODIGO_EMPRESA and CODIGO_EMPRESA_LOCAL, and both are filled before EmpresaLocalExit is
    // called.
    qint64 empresa = empresaEscolhida();
    if (empresa == 0)
        empresa = frame::EmpresaAtual().toLongLong();
    grava("CODIGO_EMPRESA", empresa);
    grava("CODIGO_EMPRESA_LOCAL", empresa);
    if (!AdiantamentoFornecedorDetalhe)
        F_Detalhe->EmpresaLocalExit();
    // Origin "D" and MANUAL = 1 belong together. If the user changes the origin before saving,
    // step 2 of the post works MANUAL out again from it.
    grava("ORIGEM", QStringLiteral("D"));
    grava("MANUAL", qint64(1));
    grava("SITUACAO_APROVACAO", QStringLiteral("P"));
    grava("DESCRICAO_SITUACAO_APROVACAO", QStringLiteral("Pendente"));
    grava("CODIGO_INDICE", frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.EMPRESA"), QStringLiteral("CODIGO_INDICE"),
                                                  QStringLiteral("CODIGO_EMPRESA"), QString(), empresa));
    // The day comes from the workstation's clock, with the time part at zero.
    grava("DATA_EMISSAO", QDateTime(QDate::currentDate(), QTime(0, 0)));
    // The greatest code as text ("9" after "10"), as the codes are kept.
    auto especie = novaConsulta({
        QStringLiteral("SELECT /*PRG #4049*/ ET.CODIGO_ESPECIE, ET.DESCRICAO"),
        QStringLiteral("  FROM TALMO_FIN.ESPECIE_TITULO ET"),
        QStringLiteral(" WHERE ET.CODIGO_ESPECIE = (SELECT MAX(E2.CODIGO_ESPECIE COLLATE \"C\")"),
        QStringLiteral("                              FROM TALMO_FIN.ESPECIE_TITULO E2)"),
    });
    // COLLATE "C" compares byte by byte, so the greatest code does not depend on the language
    // settings of the database. The outer SELECT brings the description of that same code. With no
    // species in the table both fields stay null.
    especie->open();
    grava("CODIGO_ESPECIE", especie->isEmpty() ? QVariant() : especie->field(0).value());
    grava("DESCRICAO_ESPECIE_TITULO", especie->isEmpty() ? QVariant() : especie->field(1).value());
    grava("VALOR_FECHAMENTO_CAMBIO", qint64(0));
    auto cifra = novaConsulta({
        QStringLiteral("SELECT /*PRG #4049*/ I.CIFRA"),
        QStringLiteral("  FROM TALMO.CONFIG_TALMO C"),
        QStringLiteral("  JOIN TALMO_FIN.INDICE I ON I.CODIGO_INDICE = C.MOEDA_NACIONAL"),
    });
    cifra->open();
    // Without a national currency configured the query has no row, and the symbol is left as it
    // is.
    if (!cifra->isEmpty())
        grava("CIFRA_MOEDA_NACIONAL", cifra->field(0).value());
    grava("NUMERO_TITULO_BANCO", QStringLiteral("."));
}

// Limits which origins the user can pick while the title is in edit. The query can go into edit
// without the editor being there, in which case there is no radio group to lock.
void TF_Titulo_Receber_Novo::Q_Titulo_ReceberAfterEdit(db::Dataset& DataSet)
{
    if (!F_Detalhe)
        return;
    ui::DBRadioGroup* origem = F_Detalhe->rgOrigem;
    // Under a visible editor, a title made by invoicing cannot be switched to options 0 and 1, nor
    // to option 6 when utiliza_academico is 1.
    if (F_Detalhe->isVisible() && DataSet.fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("F")) {
        origem->setItemEnabled(0, false);
        origem->setItemEnabled(1, false);
        if (F_Detalhe->utiliza_academico == 1)
            origem->setItemEnabled(6, false);
    }
    // Options 2 to 5 are closed to the user whatever the origin of the title.
    for (int i = 2; i <= 5; ++i)
        origem->setItemEnabled(i, false);
}

// ---- checks before a post

void TF_Titulo_Receber_Novo::Q_Titulo_ReceberBeforePost(db::Dataset& DataSet)
{
    // 1. a tick runs no rule
    const db::Field* tick = DataSet.findField(QStringLiteral("CHECK"));
    // CHECK is compared with its old value, so a post that changes the tick skips the whole list
    // of rules; so does one made with vSelecao set, a flag that the after-post step clears. A
    // dataset without the CHECK column falls back on vSelecao alone.
    if ((tick && !tick->isNull() && tick->value().toString() != tick->oldValue().toString()) || vSelecao)
        return;
    const auto campo = [&DataSet](const char* nome) -> db::Field& { return DataSet.fieldByName(QLatin1String(nome)); };
    const bool inserindo = DataSet.state() == db::DatasetState::Insert;
    const QString origem = campo("ORIGEM").asString();

    // 2. manual title; a new title typed with its due date only has that date as its first one
    if (inserindo) {
        // Only origin "D" counts as manual. This runs for new titles alone, so a later change of a
        // stored title does not touch MANUAL.
        campo("MANUAL").setValue(qint64(origem == QLatin1String("D") ? 1 : 0));
        if (campo("DATA_VENCIMENTO_ORIGINAL").isNull())
            campo("DATA_VENCIMENTO_ORIGINAL").setValue(campo("DATA_VENCIMENTO").value());
    }
    // 3. the species' key by its code (text)
    campo("SEQUENCIAL_ESPECIE_TITULO")
        .setValue(frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.ESPECIE_TITULO"),
                                         QStringLiteral("SEQUENCIAL_ESPECIE_TITULO"), QStringLiteral("CODIGO_ESPECIE"),
                                         QString(), campo("CODIGO_ESPECIE").value()));
    // 4. the company's finance parameters
    F_Detalhe->AbreParametros();
    // 5. invoicing titles are made by invoicing only
    if (inserindo && origem == QLatin1String("F"))
        recusaTitulo(QStringLiteral("Não é possível incluir títulos com a Origem Faturamento!"), ui::mtInformation);
    // 6. the title's description
    const QVariant cliente = campo("CODIGO_CLIENTE").value();
    // A null or zero customer code takes the description of the commitment; a code such as 120
    // takes that customer's company name. It is looked up again at each checked post, so a change
    // of customer or commitment carries over.
    if (semCodigo(cliente))
        campo("DESCRICAO_TITULO")
            .setValue(frame::BuscaValorCampo(QStringLiteral("TALMO_GER.EMPENHO"), QStringLiteral("DESCRICAO"),
                                             QStringLiteral("CODIGO_EMPENHO"), QString(),
                                             campo("CODIGO_EMPENHO").value()));
    else
        campo("DESCRICAO_TITULO")
            .setValue(frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.CLIENTE"), QStringLiteral("RAZAO_SOCIAL"),
                                             QStringLiteral("CODIGO_CLIENTE"), QString(), cliente));
    // 7. the commitment's group: revenues or non-operating
    const QString tipoGrupo =
        frame::BuscaValorCampo(QStringLiteral("TALMO_GER.EMPENHO E JOIN TALMO_GER.GRUPO_EMPENHO G"
                                              " ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO"),
                               QStringLiteral("G.TIPO"), QStringLiteral("E.CODIGO_EMPENHO"), QString(),
                               campo("CODIGO_EMPENHO").value())
            .toString();
    // The test names the two accepted types, so a lookup that brings back an empty type is refused
    // as well.
    if (tipoGrupo != QLatin1String("R") && tipoGrupo != QLatin1String("I")) {
        // The two refusals differ only in wording: an accounting account under the unified chart
        // of accounts, a commitment otherwise. The first does not return, so the second needs no
        // else.
        if (F_Detalhe->plano_contas_unificado != 0)
            recusaTitulo(
                QStringLiteral("A Conta Contábil deve pertencer a um grupo do tipo 'Receitas' ou 'Não Operacionais' !"),
                ui::mtError);
        recusaTitulo(
            QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou 'Não Operacionais' !"),
            ui::mtError);
    }
    // Relies on AbreParametros of step 4 having run. Parameters that are closed or have no row
    // count as "cost object not required".
    const bool objetoObrigatorio =
        F_Detalhe->Q_Parametros->active() && !F_Detalhe->Q_Parametros->isEmpty()
        && F_Detalhe->Q_Parametros->fieldByName(QStringLiteral("OBRIGATORIO_OBJETO_CUSTO")).asInteger() == 1;
    const QVariant empresa = campo("CODIGO_EMPRESA").value();
    if (F_Detalhe->plano_contas_unificado == 1) {
        // 8. the accounting account of the commitment and its cost objects
        F_Detalhe->verifica_conta_contabil(campo("CODIGO_EMPENHO").asFloat());
        // possui_objeto_custo, possui_centro_custo and codigo_conta_contabil are read only after
        // verifica_conta_contabil has run for this commitment; keep that order.
        if (F_Detalhe->possui_objeto_custo >= 1) {
            if (inserindo && objetoObrigatorio && campo("CODIGO_OBJETO_CUSTO").isNull())
                recusaSimples(QStringLiteral("Objeto de Custo Obrigatório"));
            // One query tests two conditions: the object is active and it is listed for this
            // account. If either fails there is no row, and the single message covers both.
            auto permitido = novaConsulta({
                QStringLiteral("SELECT /*PRG #4049*/ 1"),
                QStringLiteral("  FROM TALMO_GER.OBJETO_CUSTO OC"),
                QStringLiteral(
                    "  JOIN TALMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO CCO ON CCO.CODIGO_OBJETO_CUSTO = OC.CODIGO_OBJETO_CUSTO"),
                QStringLiteral(" WHERE OC.ATIVO = 1"),
                QStringLiteral("   AND CCO.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL"),
                QStringLiteral("   AND OC.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO"),
            });
            permitido->paramByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).setValue(F_Detalhe->codigo_conta_contabil);
            permitido->paramByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))
                .setValue(campo("CODIGO_OBJETO_CUSTO").asInteger());
            permitido->open();
            if (permitido->isEmpty())
                recusaTitulo(QStringLiteral(
                           "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "),
                       ui::mtError);
        }
        // Here the object is removed without a message, and the post goes on with the field empty.
        if (F_Detalhe->possui_centro_custo == 0 && !campo("CODIGO_OBJETO_CUSTO").isNull())
            campo("CODIGO_OBJETO_CUSTO").clear();
        if (!campo("CODIGO_EMPENHO").isNull()) {
            // The commitment has to be active, of financial type 1, and match an account without
            // child accounts. That account may belong to the title's company or to one that has it
            // as a branch: if company 3 is registered in FILIAL under company 1, the accounts of 1
            // and of 3 are both accepted for a title of 3.
            auto conta = novaConsulta({
                QStringLiteral("SELECT /*PRG #4049*/ 1"),
                QStringLiteral("  FROM TALMO_GER.EMPENHO E"),
                QStringLiteral("  JOIN TALMO_FIS.CONTA_CONTABIL CC ON CC.CONTA = E.CODIGO_EMPENHO"),
                QStringLiteral(" WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO"),
                QStringLiteral("   AND E.ATIVO = 1"),
                QStringLiteral("   AND E.TIPO_EMPENHO_FINANCEIRO = 1"),
                QStringLiteral("   AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
                QStringLiteral("        OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM TALMO_FIS.FILIAL F"),
                QStringLiteral("                                  WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))"),
                QStringLiteral("   AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0"),
            });
            conta->params().setValue(QStringLiteral("CODIGO_EMPENHO"), campo("CODIGO_EMPENHO").asInteger());
            conta->params().setValue(QStringLiteral("CODIGO_EMPRESA"), empresa.toLongLong());
            conta->open();
            if (conta->isEmpty())
                recusaTitulo(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo "
                                      "Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "),
                       ui::mtError);
        }
    } else if (inserindo && objetoObrigatorio && campo("CODIGO_OBJETO_CUSTO").isNull()) {
        // 9. a cost object where the company asks one
        recusaSimples(QStringLiteral("Objeto de Custo Obrigatório"));
    }
    // 10. the collection type
    campo("TIPO_COBRANCA")
        .setValue(frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.ESPECIE_COBRANCA"), QStringLiteral("TIPO"),
                                         QStringLiteral("ID_ESPECIE_COBRANCA"), QString(),
                                         campo("ID_ESPECIE_COBRANCA").value()));
    // 11. the bank account
    F_Detalhe->ValidaContaCorrente();
    // Set after the bank account check, so the panel follows the field as it stands once that
    // check has passed.
    F_Detalhe->pnlCorrespondente->setVisible(!campo("SEQ_CONTA_CORRESPONDENTE").isNull());
    // 12. refunds of a supplier advance
    const QVariant chave = campo("CHAVE").value();
    {
        // A stored refund finds its advance through the link table. Without a link the member
        // keeps the value it had, so an id set before the post still leads to the balance check
        // below.
        auto ressarcimento = novaConsulta({
            QStringLiteral("SELECT /*PRG #4049*/ ID_ADIANTAMENTO_FORNECEDOR FROM TALMO_FIN.ADIANTAMENTO_RESARCIMENTO"),
            QStringLiteral(" WHERE SEQUENCIAL_TITULO_RECEBER = :CHAVE"),
        });
        ressarcimento->paramByName(QStringLiteral("CHAVE")).setValue(chave);
        ressarcimento->open();
        if (!ressarcimento->isEmpty())
            id_adiantamento_fornecedor = ressarcimento->field(0).asFloat();
    }
    if (id_adiantamento_fornecedor != 0) {
        // The title being posted is left out of TOTAL_TITULO by :CHAVE, because its typed value is
        // added separately; counting its stored value too would charge it twice. The COALESCE
        // turns "no payments" or "no other refunds" into 0.
        auto saldo = novaConsulta({
            QStringLiteral("SELECT /*PRG #4049*/ AF.VALOR_ADIANTAMENTO, AF.DATA_CRIACAO,"),
            QStringLiteral("       ROUND(COALESCE((SELECT SUM(VN.VALOR_PAGO) FROM TALMO_MAT.VENCIMENTOS_NOTA VN"),
            QStringLiteral(
                "                   WHERE VN.SEQUENCIAL_TITULO_PAGAR = AF.SEQUENCIAL_TITULO_PAGAR), 0), 2) VALOR_PAGO,"),
            QStringLiteral("       ROUND(COALESCE((SELECT SUM(TR.VALOR)"),
            QStringLiteral("                    FROM TALMO_FIN.ADIANTAMENTO_RESARCIMENTO AR"),
            QStringLiteral("                    JOIN TALMO_FIN.TITULO_RECEBER TR"),
            QStringLiteral("                      ON TR.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER"),
            QStringLiteral("                   WHERE AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR"),
            QStringLiteral("                     AND AR.SEQUENCIAL_TITULO_RECEBER <> :CHAVE), 0), 2) TOTAL_TITULO"),
            QStringLiteral("  FROM TALMO_FIN.ADIANTAMENTO_FORNECEDOR AF"),
            QStringLiteral(" WHERE AF.ID_ADIANTAMENTO_FORNECEDOR = :ID_ADIANTAMENTO_FORNECEDOR"),
        });
        saldo->paramByName(QStringLiteral("CHAVE")).setValue(chave);
        saldo->paramByName(QStringLiteral("ID_ADIANTAMENTO_FORNECEDOR")).setValue(id_adiantamento_fornecedor);
        saldo->open();
        // An advance id without a row in ADIANTAMENTO_FORNECEDOR leaves nothing to compare, and
        // the check is passed over.
        if (!saldo->isEmpty()) {
            const db::Decimal adiantamento = saldo->fieldByName(QStringLiteral("VALOR_ADIANTAMENTO")).asDecimal();
            const db::Decimal pago = saldo->fieldByName(QStringLiteral("VALOR_PAGO")).asDecimal();
            const db::Decimal outros = saldo->fieldByName(QStringLiteral("TOTAL_TITULO")).asDecimal();
            // What is already used up of the advance: the paid amount plus the other refunds. With
            // 300.00 paid and 450.00 in other refunds it is 750.00.
            const db::Decimal total = ArredondaValor(2, pago + outros);
            const db::Decimal valor = campo("VALOR").asDecimal();
            // Reaching the limit exactly is allowed. For an advance of 1000.00 with 750.00 used, a
            // title of 250.00 gives 1000.00 and passes, while 250.01 gives 1000.01 and is refused.
            // Both sides are rounded to cents, so smaller fractions cannot cause a refusal.
            if (ArredondaValor(2, valor + total) > ArredondaValor(2, adiantamento)) {
                // The message gives refunds and payments apart. In a case with 450.00 in other
                // refunds, 300.00 paid and a title of 250.01, it shows 700.01 and 300.00 against
                // the 1000.00 of the advance.
                const QString formato = QStringLiteral("####0.00");
                const QString texto =
                    QStringLiteral("A somatória dos ressarcimentos: ") + db::formatDecimal(formato, valor + outros)
                    + QStringLiteral(" com valor compensado :") + db::formatDecimal(formato, pago)
                    + QStringLiteral(", ultrapassa o valor do adiantamento:") + db::formatDecimal(formato, adiantamento)
                    + QStringLiteral(". Por Favor, verifique!");
                // Unless telaAdiantamentoFornecedor is 1, the message first tells the user that
                // the title belongs to an advance and of which day. The call does not return, so
                // the shorter message below is left for the value 1.
                if (telaAdiantamentoFornecedor != 1)
                    recusaSimples(QStringLiteral("Este título pertence a um Adiantamento de Fornecedores do dia ")
                                  + textoDataHora(saldo->fieldByName(QStringLiteral("DATA_CRIACAO")).asDateTime())
                                  + QLatin1Char('.') + texto);
                recusaSimples(texto);
            }
        }
    }
    // 13. active parties
    const auto ativa = [&](const char* tabela, const char* chaveTabela, const char* codigoCampo, const char* nomeCampo,
                           const char* mensagem) {
        // A party without a code, or whose name is empty in the title, is not checked.
        const QVariant codigo = campo(codigoCampo).value();
        if (semCodigo(codigo) || campo(nomeCampo).asString().isEmpty())
            return;
        const QVariant entidade = frame::BuscaValorCampo(QLatin1String(tabela), QStringLiteral("ID_ENTIDADE"),
                                                         QLatin1String(chaveTabela), QString(), codigo);
        bool numero = false;
        const double id = entidade.toString().toDouble(&numero);
        if (!numero)
            throw frame::ConversionError(
                QStringLiteral("'%1' não é um valor numérico válido").arg(entidade.toString()));
        // Zero is the answer for an inactive entity.
        if (frame::EntidadeAtiva(id) == 0)
            recusaTitulo(QString::fromUtf8(mensagem), ui::mtError);
    };
    // Customer, issuer and representative are checked in this order. The first inactive one ends
    // the post, so the user sees one message at a time.
    ativa("TALMO_FIN.CLIENTE", "CODIGO_CLIENTE", "CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE",
          "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    ativa("TALMO_FIN.CLIENTE", "CODIGO_CLIENTE", "CODIGO_CLIENTE_EMITENTE", "EMITENTE",
          "Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    ativa("TALMO_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE", "CODIGO_REPRESENTANTE", "RAZAO_SOCIAL_REPRESENTANTE",
          "Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    // 14. the emission date's window
    if (!ValidaDataEmissao(DataSet))
        ui::abort();
    // 15. approval columns of the list
    if (origem != QLatin1String("F")) {
        // Only blanks are filled, so an approver or approval date already recorded is kept. If the
        // creation field is blank too, the approval field stays blank.
        if (campo("USUARIO_APROVA").isNull() && !campo("USUARIO_CRIACAO").isNull())
            campo("USUARIO_APROVA").setValue(campo("USUARIO_CRIACAO").value());
        if (campo("DATA_APROVA").isNull() && !campo("DATA_CRIACAO").isNull())
            campo("DATA_APROVA").setValue(campo("DATA_CRIACAO").value());
    }
}

// ---- after a post

void TF_Titulo_Receber_Novo::Q_Titulo_ReceberAfterPost(db::Dataset& DataSet)
{
    // A post made only to select a row has nothing to follow up and goes straight to clearing the
    // flag.
    if (!vSelecao) {
        // Forgets the advance of this title, otherwise step 12 would test the next title without a
        // link of its own against the same advance.
        id_adiantamento_fornecedor = 0;
        // The link is written with the title's row, in the save's transaction (aplicaRegistro).
        if (cte && id_cte > 0) {
            // The link is only noted here. aplicaRegistro writes it when it reaches the row with
            // this key, so the title exists in the table before the link refers to it.
            vinculoChave_ = DataSet.fieldByName(QStringLiteral("CHAVE")).value();
            vinculoIdCte_ = id_cte;
            // A post that leaves nothing to write: the row is already there.
            if (DataSet.updateStatus() == db::UpdateStatus::Unmodified)
                gravaVinculoCte(vinculoChave_);
        }
        if (frame::ValorConfiguracao(QStringLiteral("UTILIZA_REPLICACAO_DADOS")).toDouble() == 1
            && !DataSet.fieldByName(QStringLiteral("CODIGO_EMPRESA")).isNull())
            F_Detalhe->BloqueiaEmpresa();
        F_Detalhe->old_banco = DataSet.fieldByName(QStringLiteral("CODIGO_BANCO")).asFloat();
        F_Detalhe->old_conta = DataSet.fieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).asFloat();
        // The due date as the local company moves it. The row is posted again with it (the rules run once
        // more; the second time the date stays) before the save writes it, so that one statement carries it.
        const QDateTime vencimento = DataSet.fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDateTime();
        // A title without a due date has nothing to move.
        if (vencimento.isValid()) {
            auto prorrogado = novaConsulta({
                QStringLiteral("SELECT /*PRG #4049*/ PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(:CODIGO_EMPRESA_LOCAL,"),
                QStringLiteral(
                    "                                                        :DATA_VENCIMENTO) DATA FROM DUAL"),
            });
            prorrogado->paramByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"))
                .setValue(DataSet.fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).value());
            prorrogado->paramByName(QStringLiteral("DATA_VENCIMENTO")).setValue(vencimento);
            prorrogado->open();
            const QDateTime nova = prorrogado->field(0).asDateTime();
            // Say the title was posted with the 10th and the function answers the 12th: the row
            // goes back into edit, takes the 12th and is posted again from inside this method. The
            // inner run asks about the 12th, gets the 12th back and stops there. The nesting ends
            // only because the function returns an already moved date unchanged.
            if (nova.isValid() && nova != vencimento) {
                if (DataSet.state() == db::DatasetState::Browse)
                    DataSet.edit();
                DataSet.fieldByName(QStringLiteral("DATA_VENCIMENTO")).setValue(nova);
                DataSet.post();
            }
        }
    }
    // Cleared on both paths, so the flag covers a single post and has to be set again for the next
    // selection.
    vSelecao = false;
}

namespace {

// What the editor's save writes, and the settlement date: another station's change of any of them since the
// editor read the title refuses the save.
const VersaoLinha& versaoTituloReceber()
{
    // The list of columns is taken from the UPDATE statement itself, so a column added there is
    // compared from then on without a change here. It is built on first use and shared by all the
    // editors.
    static const VersaoLinha v{QStringLiteral("TALMO_FIN.TITULO_RECEBER"), QStringLiteral("SEQUENCIAL_TITULO_RECEBER"),
                               colunasDoUpdate(sqlModifyTituloReceber()) << QStringLiteral("DATA_BAIXA")};
    return v;
}

// linhasLidas() hands this text to LinhasLidas together with the columns to compare.
const QString kTituloAlteradoOutraEstacao = QStringLiteral(
    "O título foi alterado por outra estação depois que foi lido. Nada foi gravado: saia sem gravar e abra o "
    "título novamente.");

} // namespace

void TF_Titulo_Receber_Novo::releTitulo()
{
    db::Query& t = *Q_Titulo_Receber;
    // A title still being inserted is not in the table, so there is nothing to read again and the
    // typed values must stay.
    if (!t.active() || t.isEmpty() || t.state() == db::DatasetState::Insert)
        return;
    const qint64 chave = t.fieldByName(QStringLiteral("CHAVE")).value().toLongLong();
    db::Query lido(QStringLiteral("Q_Titulo_Relido"));
    abreLinhaDoRegistro(lido, chave);
    // If the title is no longer in the database, the row on screen is left as it was.
    if (lido.isEmpty())
        return;
    // the row takes what is stored, every column as the list reads it: nothing is written back, the tick stays
    QStringList nomes;
    // Names and values are collected in pairs: position i of one list belongs to position i of the
    // other. Columns that the list does not have are passed over.
    QVariantList valores;
    for (const db::Field* f : lido.fields())
        if (f->fieldName() != QLatin1String("check") && t.findField(f->fieldName())) {
            nomes << f->fieldName();
            valores << f->value();
        }
    t.refreshCurrentRecord(nomes, valores);
    // The fresh values become the version that the next save is compared with. This has to follow
    // the refresh, because it reads them from the row; without it the save would still be measured
    // against the earlier reading.
    linhasLidas().le(t, chave);
}

// Created on first use and kept by the form, so that reading a title and saving it later work with
// the same set of remembered versions.
LinhasLidas& TF_Titulo_Receber_Novo::linhasLidas()
{
    if (!linhasLidas_)
        linhasLidas_ = std::make_unique<LinhasLidas>(versaoTituloReceber(), kTituloAlteradoOutraEstacao);
    return *linhasLidas_;
}

// Writes one cached row of the title query; kind is a db::UpdateKind passed as an int. The title's
// own statement runs inside the version check, and the CTe link follows only if that went through.
void TF_Titulo_Receber_Novo::aplicaRegistro(db::Dataset& DataSet, int kind)
{
    const auto tipo = db::UpdateKind(kind);
    db::Connection& con = Q_Titulo_Receber->database().connection();
    const QVariant chave = DataSet.fieldByName(QStringLiteral("CHAVE")).value();
    // When CHAVE is null the key is taken from SEQUENCIAL_TITULO_RECEBER, so the version check
    // still gets the right title.
    const qint64 titulo = (db::isNull(chave) ? DataSet.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value() : chave)
                              .toLongLong();
    // the title as its editor read it, locked and read again in the save's transaction
    linhasLidas().aplica(con, tipo, titulo, [&] { UPD_Titulo_Receber->apply(tipo, DataSet); });
    // A deleted title gets no link, and a null vinculoChave_ means that no link is waiting.
    if (tipo == db::UpdateKind::Delete || db::isNull(vinculoChave_))
        return;
    // The save can pass several rows through here, and the link belongs to one. With 501 and 502
    // being written and the link noted for 502, row 501 goes by without it.
    if (chave.toLongLong() == vinculoChave_.toLongLong())
        gravaVinculoCte(chave);
}

// One statement either finds the link or creates it. The UPDATE changes no value; it is there to
// report, through RETURNING, whether the pair exists. For title 501 and CTe 77 the first save
// updates nothing and inserts the pair; a second save updates that row, and NOT EXISTS then holds
// back the INSERT.
void TF_Titulo_Receber_Novo::gravaVinculoCte(const QVariant& chave)
{
    db::Query q(QStringLiteral("Q_CteTituloReceber"));
    q.setSql(QStringList{
        QStringLiteral("WITH /*PRG #4049*/ ATUALIZADO AS ("),
        QStringLiteral("  UPDATE TALMO_FIS.CTE_TITULO_RECEBER"),
        QStringLiteral("     SET SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"),
        QStringLiteral("   WHERE ID_CTE = :ID_CTE"),
        QStringLiteral("     AND SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"),
        QStringLiteral("  RETURNING 1)"),
        QStringLiteral(
            "INSERT INTO TALMO_FIS.CTE_TITULO_RECEBER (ID_CTE_TITULO_RECEBER, SEQUENCIAL_TITULO_RECEBER, ID_CTE)"),
        QStringLiteral("SELECT NEXTVAL('talmo_fis.sq_cte_titulo_receber'), :SEQUENCIAL_TITULO_RECEBER, :ID_CTE"),
        QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM ATUALIZADO)"),
    });
    q.params().setValue(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), chave.toLongLong());
    q.params().setValue(QStringLiteral("ID_CTE"), qint64(vinculoIdCte_));
    q.execSql();
    // Cleared last for two reasons: a statement that fails leaves the link pending, and chave can
    // be a reference to this very member, as in the call from the after-post step, so clearing it
    // earlier would lose the key.
    vinculoChave_ = QVariant();
}

} // namespace finance
