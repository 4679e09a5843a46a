/*
 * Edits the observations of fiscal documents and writes the text to the table that fits the
 * document type. The caller sets the manager, type, state, database and data source before showing
 * the window. On save, gravaObservacoes either updates the one MDFe of the data source or applies
 * the same text to all notes selected in the manager, through gravar.
 */
#include "edoc/dialogs/tf_edoc_observacao.h"
#include "edoc/api/implements_edoc.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/application.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>

namespace edoc {

TF_eDocObservacao::TF_eDocObservacao(ui::Form* owner)
    : frame::TF_DetailGrid5(owner, QStringLiteral("F_eDocObservacao"))
{
    setCaption(QStringLiteral("Observações"));
    B_Novo->setVisible(false);
    lblObservacoes = new ui::Label(this, QStringLiteral("lblObservacoes"), QStringLiteral("Observações"));
    memObservacoes = new ui::DBMemo(this, QStringLiteral("memObservacoes"));
    memObservacoes->setAlign(ui::Align::Client);
    memObservacoes->setDataField(QStringLiteral("OBSERVACOES"));
    lblObservacoes->setFocusControl(memObservacoes);
    setActiveControl(memObservacoes);
    setSize(560, 320);
}

// Feeds the memo and also keeps the source, because gravarObservacaoMDFe takes the manifest's id
// from its current row.
void TF_eDocObservacao::prc_set_dsObservacoes(db::DataSource* source)
{
    vDsObservacoes = source;
    memObservacoes->setDataSource(source);
}

void TF_eDocObservacao::FormShow()
{
    TF_DetailGrid5::FormShow();
    // vSituacao is read at this point, so it must be set before the window is shown. State "C" can
    // be read but not edited.
    memObservacoes->setReadOnly(vSituacao == QLatin1String("C"));
    memObservacoes->setFocus();
}

void TF_eDocObservacao::B_GravaClick()
{
    gravaObservacoes();
    close();
}

void TF_eDocObservacao::gravaObservacoes()
{
    // Checked ahead of the type, so the manager is required for "mdf" as well, although that
    // branch does not use it.
    if (!vTelaEdoc)
        throw std::logic_error("TF_eDocObservacao: o gerenciador não foi informado");
    // The type picks both the selection and the table: "ct" takes the CTe selection and cte, "ne"
    // the NFe selection and nota_entrada, and other values the NFe selection and nota_saida. "mdf"
    // leaves early.
    const bool cte = vTipoObservacao == QLatin1String("ct");
    if (vTipoObservacao == QLatin1String("mdf")) {
        gravarObservacaoMDFe();
        return;
    }
    db::Query& notas = *(cte ? vTelaEdoc->selecionarCTe() : vTelaEdoc->selecionarNFe());
    // One text is about to overwrite that of several documents, so the user must agree, with No as
    // the default. A single document is written without asking.
    if (notas.recordCount() > 1) {
        const QString tipo = cte ? QStringLiteral("CTe") : QStringLiteral("NFe");
        ui::MessageRequest pergunta;
        pergunta.kind = ui::mtWarning;
        pergunta.caption = QStringLiteral("Atenção");
        pergunta.text = QStringLiteral("Atenção! Existe mais de uma %1 selecionada. Esta observação será aplicada em "
                                       "todas %1´s selecionadas.\rCofirma a operação?")
                            .arg(tipo);
        pergunta.buttons = ui::mbYesNo;
        pergunta.defaultButton = ui::mbNo;
        if (ui::Application::instance().dialogs().message(pergunta) != ui::mrYes)
            return;
    }
    db::Database& base = db::Database::byName(vDatabase);
    try {
        // inside the caller's transaction a savepoint: the caller ends its transaction
        db::NestedTransaction gravacao(base.connection(), "grava_observacoes");
        for (notas.first(); !notas.eof(); notas.next()) {
            if (vTipoObservacao == QLatin1String("ne"))
                gravarObservacaoEntrada(notas);
            else if (cte)
                gravarObservacaoCTe(notas);
            else
                gravarObservacaoSaida(notas);
        }
        // Reached after all rows are written: if the third of five updates throws, the commit is
        // skipped for the first two as well.
        gravacao.commit();
    } catch (const std::exception& e) {
        ui::messageDlg(QStringLiteral("Problemas ao gravar Observações!\r") + QString::fromUtf8(e.what()), ui::mtError,
                       ui::mbOK);
    }
}

// sql must name the parameters :OBSERVACOES and :ID, and coluna is the field of the current row of
// Q_Notas that supplies the id. Errors pass up to gravaObservacoes, which reports them once for
// the whole batch.
void TF_eDocObservacao::gravar(const char* sql, const char* coluna, db::Query& Q_Notas)
{
    db::Query q(QStringLiteral("Q_GravaObservacao"), vDatabase);
    q.setSql(QString::fromLatin1(sql));
    q.paramByName(QStringLiteral("OBSERVACOES")).setAsString(memObservacoes->text());
    q.paramByName(QStringLiteral("ID")).setValue(Q_Notas.fieldByName(QLatin1String(coluna)).value());
    q.execSql();
}

void TF_eDocObservacao::gravarObservacaoSaida(db::Query& Q_Notas)
{
    gravar("UPDATE talmo_mat.nota_saida SET observacoes_corpo = :OBSERVACOES WHERE id_nota_fiscal = :ID",
           "id_nota_fiscal", Q_Notas);
}

void TF_eDocObservacao::gravarObservacaoEntrada(db::Query& Q_Notas)
{
    gravar("UPDATE talmo_mat.nota_entrada SET observacoes_adicionais = :OBSERVACOES WHERE id_nota_fiscal = :ID",
           "id_nota_fiscal", Q_Notas);
}

// Does nothing when there is no data source or no row. It reports its own errors, as it runs
// outside the try block of gravaObservacoes.
void TF_eDocObservacao::gravarObservacaoMDFe()
{
    // The one manifest of the observations' row, while it is still in typing.
    db::Dataset* linha = vDsObservacoes ? vDsObservacoes->dataSet() : nullptr;
    if (!linha || linha->isEmpty())
        return;
    try {
        db::Query q(QStringLiteral("Q_GravaObservacao"), vDatabase);
        // The state is tested in the UPDATE itself, so a manifest that moved on while the window
        // was open is not touched. A null or blank situacao counts as 'D' and is updated; 'A'
        // matches no row.
        q.setSql(QStringLiteral("UPDATE talmo_fis.mdfe SET informacao_complementar = :OBSERVACOES WHERE id_mdfe = :ID "
                                "AND coalesce(nullif(trim(situacao), ''), 'D') = 'D'"));
        q.paramByName(QStringLiteral("OBSERVACOES")).setAsString(memObservacoes->text());
        q.paramByName(QStringLiteral("ID")).setValue(linha->fieldByName(QStringLiteral("ID_MDFE")).value());
        q.execSql();
        // An UPDATE that matches nothing is no database error, so the row count is what reveals
        // it. The exception goes to the catch below and becomes the message.
        if (q.rowsAffected() != 1)
            throw std::runtime_error("O MDFe não está mais em digitação; a observação não foi gravada.");
    } catch (const std::exception& e) {
        ui::messageDlg(QStringLiteral("Problemas ao gravar Observações!\r") + QString::fromUtf8(e.what()), ui::mtError,
                       ui::mbOK);
    }
}

void TF_eDocObservacao::gravarObservacaoCTe(db::Query& Q_Notas)
{
    gravar("UPDATE talmo_fis.cte SET observacoes_gerais = :OBSERVACOES WHERE id_cte = :ID", "id_cte", Q_Notas);
}

} // namespace edoc
