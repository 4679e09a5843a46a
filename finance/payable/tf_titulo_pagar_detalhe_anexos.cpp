/*
 * Edits one attachment of a payable title, working on the dataset that belongs to the title
 * editor. The file's name and description travel with the row, while its bytes are written by a
 * separate UPDATE during the save. The path in arquivoAnexado links the two: choosing a file sets
 * it, the save hook reads it, and it is emptied on opening and after the commit.
 */
#include "finance/payable/tf_titulo_pagar_detalhe_anexos.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace finance {

TF_Titulo_Pagar_Detalhe_Anexos* F_Titulo_Pagar_Detalhe_Anexos = nullptr;

TF_Titulo_Pagar_Detalhe_Anexos::TF_Titulo_Pagar_Detalhe_Anexos(TF_Titulo_Pagar_Detalhe* editor)
    : frame::TF_DetailGrid5(editor, QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos"))
    , F_Detalhe(editor)
{
    setCaption(QStringLiteral("Título Pagar Detalhe Anexos"));
    db::DataSource* ds = editor->DS_TituloPagarAnexos;
    auto* corpo = new ui::Panel(this, QStringLiteral("Panel1"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setMargins(8);
    auto* lblArquivo = new ui::Label(corpo, QStringLiteral("lblArquivo"), QStringLiteral("Arquivo"));
    lblArquivo->setWidth(70);
    edtArquivo = new ui::DBEdit(corpo, QStringLiteral("edtArquivo"));
    edtArquivo->setDataSource(ds);
    edtArquivo->setDataField(QStringLiteral("NOME_ARQUIVO"));
    // The name comes only from choosing a file, so that it cannot be typed apart from the content
    // it stands for.
    edtArquivo->setReadOnly(true);
    edtArquivo->setWidth(360);
    lblArquivo->setFocusControl(edtArquivo);
    B_Anexo = new ui::SpeedButton(corpo, QStringLiteral("B_Anexo"), QStringLiteral("..."));
    B_Anexo->setWidth(24);
    B_Anexo->setHint(QStringLiteral("Escolhe o arquivo a anexar (F3)"));
    B_Anexo->onClick = [this] { B_AnexoClick(); };
    edtArquivo->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, B_Anexo); };
    corpo->addSpace();
    corpo->newRow();
    auto* lblDescricao = new ui::Label(corpo, QStringLiteral("lblDescricao"), QStringLiteral("Descrição"));
    corpo->addSpace();
    corpo->newRow();
    memDescricao = new ui::DBMemo(corpo, QStringLiteral("memDescricao"));
    memDescricao->setDataSource(ds);
    memDescricao->setDataField(QStringLiteral("DESCRICAO"));
    memDescricao->setMaxLength(250);
    memDescricao->setWordWrap(true);
    memDescricao->setWidth(460);
    memDescricao->setHeight(110);
    lblDescricao->setFocusControl(memDescricao);
    setActiveControl(edtArquivo);
    setSize(500, 0);
}

void TF_Titulo_Pagar_Detalhe_Anexos::FormCreate()
{
    TF_DetailGrid5::FormCreate();
    OnCommit = [this](bool excluindo) { gravaConteudo(excluindo); };
    // The path is dropped only once the commit is through; a save that fails earlier still has it
    // for another try.
    AfterCommit = [this] { arquivoAnexado.clear(); };
}

TF_Titulo_Pagar_Detalhe_Anexos::~TF_Titulo_Pagar_Detalhe_Anexos()
{
    // The global is cleared only if it points to this form, so destroying an older one does not
    // lose a newer one.
    if (F_Titulo_Pagar_Detalhe_Anexos == this)
        F_Titulo_Pagar_Detalhe_Anexos = nullptr;
}

void TF_Titulo_Pagar_Detalhe_Anexos::FormShow()
{
    // A file chosen and then abandoned must not be written to the row of the next opening.
    arquivoAnexado.clear();
    if (edtArquivo->canFocus())
        edtArquivo->setFocus();
    TF_DetailGrid5::FormShow();
}

void TF_Titulo_Pagar_Detalhe_Anexos::B_NovoClick()
{
    if (edtArquivo->canFocus())
        edtArquivo->setFocus();
    TF_DetailGrid5::B_NovoClick();
}

void TF_Titulo_Pagar_Detalhe_Anexos::B_AnexoClick()
{
    const QString escolhido = ui::openFile(QStringLiteral("Anexar Arquivo"), QString(), QStringLiteral("*.* (*)"));
    // Cancelling leaves the row and any file chosen before as they were.
    if (escolhido.isEmpty())
        return;
    arquivoAnexado = escolhido;
    if (memDescricao->canFocus())
        memDescricao->setFocus();
    db::Query& q = *F_Detalhe->Q_TituloPagarAnexos;
    // A row being inserted stays in insert; only one at rest is put into edit, so that the name
    // can be set.
    if (q.state() != db::DatasetState::Edit && q.state() != db::DatasetState::Insert)
        q.edit();
    // Only the last part of the path is stored: /docs/nota.pdf becomes nota.pdf.
    q.fieldByName(QStringLiteral("NOME_ARQUIVO")).setValue(QFileInfo(escolhido).fileName());
}

void TF_Titulo_Pagar_Detalhe_Anexos::gravaConteudo(bool excluindo)
{
    // With no new file the stored content is left alone, so a change of description alone does not
    // empty it.
    if (excluindo || arquivoAnexado.isEmpty())
        return;
    QFile arquivo(arquivoAnexado);
    // Throwing keeps the save from going on as if the content had been written.
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                     .arg(arquivoAnexado, arquivo.errorString())
                                     .toStdString());
    // The whole file is held in memory for the UPDATE.
    const QByteArray conteudo = arquivo.readAll();
    // bound as bytes, by the row's key, in the save's transaction
    frame::ConexaoPrincipal().exec(
        QStringLiteral("UPDATE TALMO_FIN.TITULO_PAGAR_ANEXOS SET ARQUIVO = $1 WHERE ID_TITULO_PAGAR_ANEXOS = $2"),
        {conteudo, F_Detalhe->Q_TituloPagarAnexos->fieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")).value()});
}

} // namespace finance
