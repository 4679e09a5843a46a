/*
 * Shows and edits one occurrence of a payable title, taking the current row of the editor's
 * Q_HistoricoOcorrencia as its data. The type code drives the form: leaving its field, or picking
 * a type in the search, runs OcorrenciaExit, which gets the type's rule from the editor and opens,
 * fills or locks the complement. The complement edit has no data binding, so its text is copied
 * into the row by code, while date, type and observation go through the data source. The editor
 * checks permission and complement again when the row is posted.
 */
#include "finance/payable/tf_titulo_pagar_detalhe_ocorrencia.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/types.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_text.h"
#include "platform/ui/edit.h"
#include "platform/ui/form_rows.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>

namespace finance {

TF_Titulo_Pagar_Detalhe_Ocorrencia* F_Titulo_Pagar_Detalhe_Ocorrencia = nullptr;

// The editor's DS_HistoricoOcorrencia is read here, so criaOcorrencias must have run on the editor
// before this form is built.
TF_Titulo_Pagar_Detalhe_Ocorrencia::TF_Titulo_Pagar_Detalhe_Ocorrencia(TF_Titulo_Pagar_Detalhe* editor)
    : frame::TF_DetailGrid2(editor, QStringLiteral("F_Titulo_Pagar_Detalhe_Ocorrencia"))
    , F_Detalhe(editor)
{
    setCaption(QStringLiteral("Detalhes Ocorrências"));
    db::DataSource* ds = editor->DS_HistoricoOcorrencia;
    auto* corpo = new ui::Panel(this, QStringLiteral("Panel1"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setMargins(8);
    ui::FormRows linhas(corpo);
    linhas.label("lblData", QStringLiteral("Data"));
    edtData = linhas.field(new ui::DBDateEdit(corpo, QStringLiteral("edtData")), 110);
    edtData->setDataSource(ds);
    edtData->setDataField(QStringLiteral("DATA"));
    linhas.label("lblOcorrencia", QStringLiteral("Ocorrência"));
    fldOcorrencia = new frame::LookupField(
        corpo, {QStringLiteral("edtOcorrencia"), QStringLiteral("b_ocorrencia"), QStringLiteral("txtOcorrencia")},
        frame::LookupEntity{}, frame::LookupData{ds, QStringLiteral("ID_OCORRENCIA_PAGAR"), QStringLiteral("DESCRICAO_OCORRENCIA")});
    linhas.field(fldOcorrencia->edit(), 70);
    fldOcorrencia->label()->setWidth(320);
    fldOcorrencia->edit()->onExit = [this] { OcorrenciaExit(); };
    fldOcorrencia->button()->onClick = [this] { b_ocorrenciaClick(); };
    ui::SpeedButton* botao = fldOcorrencia->button();
    fldOcorrencia->edit()->onKeyDown = [botao](int& key, ui::ShiftState) {
        if (botao->enabled())
            frame::runSearchOnF3(key, botao);
    };
    linhas.label("lblComplemento", QStringLiteral("Complemento"));
    edtComplemento = linhas.field(new ui::Edit(corpo, QStringLiteral("edtComplemento")), 200);
    // The row accepts values only in edit or insert; in other states the typed text stays in the
    // edit alone.
    edtComplemento->onChange = [this] {
        db::Query& q = *F_Detalhe->Q_HistoricoOcorrencia;
        if (q.state() == db::DatasetState::Edit || q.state() == db::DatasetState::Insert)
            q.fieldByName(QStringLiteral("COMPLEMENTO")).setValue(edtComplemento->text());
    };
    linhas.label("lblObservacao", QStringLiteral("Observação"));
    linhas.end();
    memObservacao = linhas.field(new ui::DBMemo(corpo, QStringLiteral("memObservacao")), 480);
    memObservacao->setDataSource(ds);
    memObservacao->setDataField(QStringLiteral("OBSERVACAO"));
    memObservacao->setMaxLength(1024);
    memObservacao->setWordWrap(true);
    memObservacao->setHeight(120);
    linhas.align();
    setSize(520, 0);
}

TF_Titulo_Pagar_Detalhe_Ocorrencia::~TF_Titulo_Pagar_Detalhe_Ocorrencia()
{
    // The comparison keeps the global pointer intact when the form being destroyed is not the one
    // it points to.
    if (F_Titulo_Pagar_Detalhe_Ocorrencia == this)
        F_Titulo_Pagar_Detalhe_Ocorrencia = nullptr;
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::FormShow()
{
    FirstTabField = edtData;
    TF_DetailGrid2::FormShow();
    db::Query& q = *F_Detalhe->Q_HistoricoOcorrencia;
    // A date already in the row is replaced with the server's current day at midnight, so a form
    // shown at 14:35 stores 00:00 of that day. The field is then locked, which leaves the user no
    // way to change it.
    if (q.state() == db::DatasetState::Edit || q.state() == db::DatasetState::Insert)
        q.fieldByName(QStringLiteral("DATA")).setValue(frame::DataHoraServidor().date().startOfDay());
    edtData->setEnabled(false);
    // The same form object can be shown again, so the mask, text, lock and colour left by the
    // previous type are undone before the user enters a new one.
    edtComplemento->setEditMask(QString());
    edtComplemento->setText(QString());
    edtComplemento->setEnabled(true);
    edtComplemento->setColor(ui::colorFromName(QStringLiteral("clWindow")));
    if (fldOcorrencia->edit()->canFocus())
        fldOcorrencia->edit()->setFocus();
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::B_NovoClick()
{
    if (fldOcorrencia->edit()->canFocus())
        fldOcorrencia->edit()->setFocus();
    TF_DetailGrid2::B_NovoClick();
}

// Applies the rule of the type now in the row. The type is read from the database at each call, so
// a changed permission is noticed here. Outside edit or insert it does nothing, because the rule
// writes to the row.
void TF_Titulo_Pagar_Detalhe_Ocorrencia::OcorrenciaExit()
{
    db::Query& q = *F_Detalhe->Q_HistoricoOcorrencia;
    if (q.state() != db::DatasetState::Edit && q.state() != db::DatasetState::Insert)
        return;
    const TipoOcorrenciaPagar tipo = F_Detalhe->tipoOcorrencia(q.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).value());
    db::Field& complemento = q.fieldByName(QStringLiteral("COMPLEMENTO"));
    // Sets the edit and the row's field together, so the stored value does not depend on onChange.
    const auto escreve = [&](const QString& texto) {
        edtComplemento->setText(texto);
        complemento.setValue(texto);
    };
    if (tipo.existe) {
        // 1.
        edtComplemento->setEditMask(QString());
        // 2.
        if (!tipo.permitido) {
            ui::messageDlg(F_Detalhe->textoPermissaoOcorrencia(tipo.descricao), ui::mtError, ui::mbOK);
            if (fldOcorrencia->edit()->canFocus())
                fldOcorrencia->edit()->setFocus();
            // The abort skips the rest of the handler, so neither complement nor description is
            // written. The refused code can still be in the row, and
            // Q_HistoricoOcorrenciaBeforePost refuses it again if the row is posted.
            ui::abort();
        }
        if (tipo.temComplemento) {
            // 3.
            edtComplemento->setEnabled(true);
            edtComplemento->setColor(ui::colorFromName(QStringLiteral("clWindow")));
            if (tipo.tipoComplemento == QLatin1String("D")) {
                edtComplemento->setEditMask(QStringLiteral("!99/99/0000;0;"));
                // the mask arrives while Tab already moved the cursor in: typing starts at the day
                edtComplemento->selectAll();
            } else if (tipo.tipoComplemento == QLatin1String("C")) {
                // For a "C" type, CAMPO_MODIFICACAO decides the starting text: "U" and "R" load a
                // number the title has now and leave it editable, "G" locks the edit, and other
                // codes leave the text as it is.
                const db::Dataset& titulo = *F_Detalhe->Registro->Q_TituloPagar;
                if (tipo.campoModificacao == QLatin1String("U")) {
                    escreve(titulo.fieldByName(QStringLiteral("NUMERO_TITULO")).asString());
                } else if (tipo.campoModificacao == QLatin1String("R")) {
                    escreve(titulo.fieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).asString());
                } else if (tipo.campoModificacao == QLatin1String("G")) {
                    // The dot is a filler: Q_HistoricoOcorrenciaBeforePost refuses an empty
                    // COMPLEMENTO, and the user cannot type into a locked edit. The "V" types and
                    // those without a complement use it for the same reason.
                    escreve(QStringLiteral("."));
                    edtComplemento->setEnabled(false);
                    edtComplemento->setColor(ui::colorFromName(QStringLiteral("clBtnFace")));
                }
            } else if (tipo.tipoComplemento == QLatin1String("V")) {
                escreve(QStringLiteral("."));
                edtComplemento->setEnabled(false);
            }
        } else {
            // 4.
            escreve(QStringLiteral("."));
            edtComplemento->setEnabled(false);
            edtComplemento->setColor(ui::colorFromName(QStringLiteral("clMenu")));
        }
    }
    q.fieldByName(QStringLiteral("DESCRICAO_OCORRENCIA")).setValue(tipo.existe ? QVariant(tipo.descricao) : QVariant());
    // Tab had already taken the focus into the complement this type locks: it goes on to the observation
    const ui::Control* foco = activeControl();
    // The focus is moved only when it is lost or sits on a disabled control, so a user who went to
    // another enabled field stays there.
    if (!edtComplemento->enabled() && (!foco || !foco->enabled()) && memObservacao->canFocus())
        memObservacao->setFocus();
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::b_ocorrenciaClick()
{
    if (fldOcorrencia->edit()->canFocus())
        fldOcorrencia->edit()->setFocus();
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    p.Query->close();
    // The list is filtered by the same PERMISSAO_USUARIO function that tipoOcorrencia reads, so
    // types the user may not use are not offered.
    p.Query->setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4044*/ OP.DESCRICAO \"Descrição\", OP.ID_OCORRENCIA_PAGAR \"Código\""),
        QStringLiteral("  FROM TALMO_FIN.OCORRENCIA_PAGAR OP"),
        QStringLiteral(" WHERE UPPER(OP.DESCRICAO) LIKE :WordSearch"),
        QStringLiteral("   AND PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(OP.ID_OCORRENCIA_PAGAR) = 1"),
        QStringLiteral(" ORDER BY OP.DESCRICAO"),
    });
    // Counted from 1: the second selected column, the code, is returned, not the description shown
    // first.
    p.ResultField = 2;
    p.WordSearch = true;
    const QVariant escolhido = p.Open();
    if (db::isNull(escolhido))
        return;
    db::Query& q = *F_Detalhe->Q_HistoricoOcorrencia;
    if (q.state() != db::DatasetState::Edit && q.state() != db::DatasetState::Insert)
        q.edit();
    q.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setValue(escolhido);
    // Setting the field by code does not leave the edit, so the type's rule is run directly.
    OcorrenciaExit();
}

} // namespace finance
