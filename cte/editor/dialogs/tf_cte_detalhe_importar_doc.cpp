/*
 * Imports the access keys of NF-e XML files in a folder into CTE_DOCUMENTO for the editor's CTe.
 * B_GravaClick checks the range and folder, lista collects paths into ListaArquivosXML, and
 * importaArquivosXML parses one file at a time into xmlD, from which valorTag and chaveDaNota
 * read. A key is stored by insereChaveAcesso only after the checks of model, range, form, protocol
 * and chaveDisponivel. Keys are stored one by one, so a failed one does not undo the earlier ones,
 * and the outcomes are reported together at the end. The rows carry the ID_CTE of the CTe, so
 * btnImportarXMLClick calls saveCteFirst before opening the window.
 */
#include "cte/editor/dialogs/tf_cte_detalhe_importar_doc.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/dialogs/tf_cte_detalhe_importar_doc_msg.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/routines/database_routines.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/sys/finally.h"
#include "platform/ui/application.h"
#include "platform/ui/calc_edit.h"
#include "platform/ui/check_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/gauge.h"
#include "platform/ui/keys.h"
#include "platform/ui/memo.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <stdexcept>

namespace cte {

using namespace editor_detail;

namespace {

// Also the value valorTag returns for a missing tag; importaArquivosXML compares with it, so an
// empty tag and a missing one stay distinct.
const QString kTagNaoLocalizada = QStringLiteral("Tag não localizada");
const QString kSucesso = QStringLiteral("Processo de Importação de XML concluído com sucesso!");
const QString kDivergencias = QStringLiteral("Atenção: Processo de Importação de XML foi concluído com divergências");
const QString kTracos = QStringLiteral("---------------------------------------");

// The digits of a text as a number; false when there is none or it does not fit.
bool numeroDe(const QString& texto, qint64& numero)
{
    QString digitos;
    // Other characters are dropped rather than refused: "1.234" gives 1234. A minus sign is lost
    // as well, so the number is never negative.
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            digitos += c;
    // Any 18 digits fit a qint64, whose largest value has 19. Leading zeros count towards the 18.
    if (digitos.isEmpty() || digitos.size() > 18)
        return false;
    bool ok = false;
    numero = digitos.toLongLong(&ok);
    return ok;
}

// Exactly 44 digits from 0 to 9. The comparison by range also refuses digits of other scripts,
// which QChar::isDigit would accept.
bool chaveValida(const QString& chave)
{
    if (chave.size() != 44)
        return false;
    for (QChar c : chave)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// First element of that local name (any case) among node and its next siblings and below them, in document
// order.
xml::Node procura(xml::Node node, const QString& nome)
{
    // A node's children are searched before its next sibling, which gives document order. A null
    // node ends the loop, so a leaf needs no test of its own.
    for (xml::Node n = node; n; n = n.next()) {
        if (n.name().compare(nome, Qt::CaseInsensitive) == 0)
            return n;
        if (xml::Node achado = procura(n.firstChild(), nome))
            return achado;
    }
    return {};
}

} // namespace

TF_CteDetalheImportarDoc::TF_CteDetalheImportarDoc(TF_CteDetalhe& editor)
    : frame::TF_DetailGrid5(&editor, QStringLiteral("F_CteDetalheImportarDoc"))
    , F_CteDetalhe(editor)
{
    setCaption(QStringLiteral("CTe Importar Chave Acesso"));
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::Position::OwnerFormCenter);
    // Saving means importing in this window, so the save button gets that caption and the commands
    // for a new row are hidden.
    B_Grava->setCaption(QStringLiteral("&Importar"));
    B_Novo->setVisible(false);
    Novo1->setVisible(false);

    pnlDados = new ui::Panel(this, QStringLiteral("pnlDados"));
    pnlDados->setAlign(ui::Align::Client);
    pnlDados->setBevelOuter(ui::Bevel::None);
    ui::Panel* p = pnlDados;
    label(p, "lblCaminho", "Caminho")->setWidth(80);
    edtCaminho = new ui::Edit(p, QStringLiteral("edtCaminho"));
    edtCaminho->setWidth(380);
    edtCaminho->onKeyDown = [this](int& key, ui::ShiftState) { edtCaminhoKeyDown(key); };
    btnCaminho = new ui::SpeedButton(p, QStringLiteral("btnCaminho"), QStringLiteral("..."));
    btnCaminho->onClick = [this] { btnCaminhoClick(); };
    p->addSpace();

    p->newRow();
    chkNumeroNf = new ui::CheckBox(p, QStringLiteral("chkNumeroNf"));
    chkNumeroNf->setCaption(QStringLiteral("Número Nota"));
    chkNumeroNf->onClick = [this] { chkNumeroNfClick(); };
    label(p, "lblNotaInicial", "Inicial");
    edtNotaInicial = new ui::CalcEdit(p, QStringLiteral("edtNotaInicial"));
    edtNotaInicial->setDisplayFormat(QStringLiteral(",0"));
    edtNotaInicial->setWidth(110);
    label(p, "lblNotaFinal", "Final");
    edtNotaFinal = new ui::CalcEdit(p, QStringLiteral("edtNotaFinal"));
    edtNotaFinal->setDisplayFormat(QStringLiteral(",0"));
    edtNotaFinal->setWidth(110);
    p->addSpace();

    p->newRow();
    ggProgresso = new ui::Gauge(p, QStringLiteral("ggProgresso"));
    ggProgresso->setWidth(480);
    p->addSpace();
    p->newRow();
    lblProgresso = new ui::Label(p, QStringLiteral("lblProgresso"), QString());
    lblProgresso->setWidth(480);
    p->addSpace();

    // The range check box gets the focus first, since FormShow ticks it and the range is then
    // expected.
    setActiveControl(chkNumeroNf);
    setSize(540, 220);
}

qint64 TF_CteDetalheImportarDoc::inicial() const { return qint64(edtNotaInicial->value()); }

// The word final is reserved in C++ only in certain places, so it is valid as a method name.
qint64 TF_CteDetalheImportarDoc::final() const { return qint64(edtNotaFinal->value()); }

void TF_CteDetalheImportarDoc::FormShow()
{
    TF_DetailGrid5::FormShow();
    if (chkNumeroNf->canFocus())
        chkNumeroNf->setFocus();
    // Each opening starts with the range switched on. The handler is then called by hand, so the
    // two inputs are right even if setting the box raises no click.
    chkNumeroNf->setChecked(true);
    chkNumeroNfClick();
    lblProgresso->setCaption(QString());
    ggProgresso->setProgress(0);
}

void TF_CteDetalheImportarDoc::chkNumeroNfClick()
{
    // Without the box the range is ignored by numeroNoIntervalo, so its inputs are locked and
    // grey; their values are kept.
    const bool faixa = chkNumeroNf->checked();
    for (ui::CalcEdit* e : {edtNotaInicial, edtNotaFinal}) {
        e->setReadOnly(!faixa);
        e->setColor(colour(faixa ? "clWindow" : "clBtnFace"));
    }
}

void TF_CteDetalheImportarDoc::btnCaminhoClick()
{
    // The dialog picks a file, but only its folder is kept: the import reads every XML file in and
    // below that folder, not just the chosen one.
    const QString arquivo =
        ui::openFile(QStringLiteral("Arquivos XML"), edtCaminho->text().trimmed(), QStringLiteral("XML (*.xml)"));
    if (arquivo.isEmpty() || !QFileInfo::exists(arquivo))
        return;
    edtCaminho->setText(QDir::toNativeSeparators(QFileInfo(arquivo).absolutePath()));
    // A new folder makes the result of the last run meaningless, so text and gauge are reset.
    lblProgresso->setCaption(QString());
    ggProgresso->setProgress(0);
}

void TF_CteDetalheImportarDoc::edtCaminhoKeyDown(int& Key)
{
    if (Key == ui::VK_F3)
        btnCaminhoClick();
}

void TF_CteDetalheImportarDoc::B_GravaClick()
{
    // Shows the reason and puts the focus on the input to correct. It returns void, which lets the
    // checks below write "return recusa(...)" in one step.
    const auto recusa = [](const char* texto, ui::Control* foco) {
        warn(QString::fromUtf8(texto));
        if (foco->canFocus())
            foco->setFocus();
    };
    // The order of the checks matters: once the first number is at least 1 and not above the last,
    // the count below cannot overflow.
    if (chkNumeroNf->checked()) {
        if (inicial() <= 0)
            return recusa("O número inicial deverá ser maior que zero!", edtNotaInicial);
        if (inicial() > final())
            return recusa("O número inicial não pode ser maior que o final!", edtNotaInicial);
        // Both ends count, so 5 to 5 is one note and 1 to 10000 is 10000. The limit also bounds
        // the report, which may list every number of the range.
        if (final() - inicial() + 1 > kMaximoIntervalo)
            return recusa("O intervalo de notas não pode ter mais de 10.000 números!", edtNotaFinal);
    }
    const QString caminho = edtCaminho->text().trimmed();
    if (caminho.isEmpty() || !QFileInfo(caminho).isDir())
        return recusa("O caminho informado não é válido!", edtCaminho);

    // the window's commands wait while the files are read
    const QList<ui::Control*> comandos{B_Grava, B_Sair, btnCaminho, chkNumeroNf};
    // passo lets window events through during the run, so a click on B_Grava could otherwise start
    // a second import over the same list.
    for (ui::Control* c : comandos)
        c->setEnabled(false);
    // A guard rather than plain calls at the end, so the controls are enabled again on the early
    // return and when the import throws.
    auto reabre = qScopeGuard([comandos] {
        for (ui::Control* c : comandos)
            c->setEnabled(true);
    });

    listaArquivosXML(caminho);
    ggProgresso->setProgress(0);
    lblProgresso->setCaption(QString());
    // The list is tested only after the whole walk, so XML files that lie only in subfolders are
    // enough to go on.
    if (ListaArquivosXML.isEmpty()) {
        ui::messageDlg(QStringLiteral("ATENÇÃO! Não foram encontrados arquivos XML no diretório \"")
                           + edtCaminho->text() + QStringLiteral("\". Por favor verique."),
                       ui::mtError, ui::mbOK);
        return;
    }
    importaArquivosXML();
}

void TF_CteDetalheImportarDoc::passo()
{
    // Called once for each file listed and once for each file read. Handling events here keeps the
    // window painted during a long run.
    ggProgresso->addProgress(1);
    ui::Application::instance().processMessages();
}

void TF_CteDetalheImportarDoc::listaArquivosXML(const QString& Diretorio)
{
    lblProgresso->setCaption(QStringLiteral("Carregando lista de arquivos XML..."));
    // The number of files is unknown before the walk, so the gauge gets a fixed scale: with 120
    // files it stands at 120 of 5000 and is then filled.
    ggProgresso->setMaxValue(5000);
    ggProgresso->setProgress(0);
    // Cleared here because lista only appends and calls itself for subfolders; clearing there
    // would lose the files already found.
    ListaArquivosXML.clear();
    lista(Diretorio);
    ggProgresso->setProgress(ggProgresso->maxValue());
    ui::Application::instance().processMessages();
}

void TF_CteDetalheImportarDoc::lista(const QString& Diretorio)
{
    // Links are never followed: a link to a folder above would make the walk endless. A folder is never a
    // file, whatever its name.
    const QFileInfoList entradas = QDir(Diretorio).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::DirsLast);
    // Entries come sorted by name with folders last, so the files of a folder are listed before
    // those below it and a run over unchanged folders keeps its order.
    for (const QFileInfo& e : entradas) {
        if (e.isSymLink())
            continue;
        if (e.isDir()) {
            lista(e.filePath());
        } else if (e.isFile() && e.fileName().endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) {
            ListaArquivosXML << QDir(Diretorio).filePath(e.fileName());
            passo();
        }
    }
}

// Text of the first element with that name in xmlD, or kTagNaoLocalizada.
QString TF_CteDetalheImportarDoc::valorTag(const QString& Tag) const
{
    const xml::Node raiz = xmlD.root();
    // The search starts below the children of the root, so the root and its direct children never
    // match. In a file with root nfeProc, "mod" is reached through NFe, infNFe and ide.
    for (xml::Node filho = raiz.firstChild(); filho; filho = filho.next()) {
        if (xml::Node achado = procura(filho.firstChild(), Tag))
            return achado.text();
    }
    return kTagNaoLocalizada;
}

QString TF_CteDetalheImportarDoc::chaveDaNota() const
{
    // The Id attribute is "NFe" followed by the key, so three characters are cut. Without that
    // prefix the result is empty, which chaveValida then refuses.
    const QString id = xmlD.root().find(QStringLiteral("infNFe")).attribute(QStringLiteral("Id")).trimmed();
    return id.startsWith(QLatin1String("NFe")) ? id.mid(3) : QString();
}

bool TF_CteDetalheImportarDoc::numeroNoIntervalo(const QString& Numero) const
{
    // With the box unticked any number passes, even one that cannot be read. With it ticked, an
    // unreadable number is out; for 100 to 105, "000103" is read as 103 and passes.
    if (!chkNumeroNf->checked())
        return true;
    qint64 n = 0;
    return numeroDe(Numero, n) && n >= inicial() && n <= final();
}

bool TF_CteDetalheImportarDoc::chaveDisponivel(const QString& Chave) const
{
    // A key already on this CTe is imported whatever its finality; a normal CTe also takes no key of
    // another CTe that is not cancelled (a CTe without a situation is being typed).
    const bool normal = F_CteDetalhe.F_Cte.MainTable->fieldByName(QStringLiteral("TIPO_CTE")).asInteger() == 0;
    db::Query q;
    q.setSql(db::sqlLines(uR"sql(
        SELECT 1
          FROM TALMO_FIS.CTE_DOCUMENTO CD
          JOIN TALMO_FIS.CTE C ON C.ID_CTE = CD.ID_CTE
         WHERE CD.NFE_CHAVE_ACESSO = :NFE_CHAVE_ACESSO
           AND (CD.ID_CTE = :ID_CTE OR (:NORMAL = 1 AND COALESCE(C.SITUACAO, 'D') <> 'C'))
        )sql"));
    // The query looks for a row that blocks the key. For a normal CTe NORMAL is 1 and both
    // conditions apply; for another type it is 0 and only a row of this same CTe blocks.
    q.paramByName(QStringLiteral("NFE_CHAVE_ACESSO")).setAsString(Chave);
    q.paramByName(QStringLiteral("ID_CTE"))
        .setValue(F_CteDetalhe.F_Cte.MainTable->fieldByName(QStringLiteral("ID_CTE")).value());
    q.paramByName(QStringLiteral("NORMAL")).setValue(normal ? 1 : 0);
    q.open();
    // No blocking row means the key may be inserted.
    return q.isEmpty();
}

// Inserts one key and tells whether it was stored. Errors end here with a message and false, so
// the caller can list the file and go on with the next.
bool TF_CteDetalheImportarDoc::insereChaveAcesso(const QString& Chave)
{
    try {
        db::Connection& c = db::Database::byName(QStringLiteral("Data_Base")).connection();
        // If the connection is already in a transaction, a savepoint limits the work to this
        // insert and leaves the commit to the outer transaction. Otherwise the key gets a
        // transaction of its own.
        const bool aberta = c.inTransaction();
        std::unique_ptr<db::Transaction> t;
        std::unique_ptr<db::Savepoint> s;
        if (aberta)
            s = std::make_unique<db::Savepoint>(c, "insere_chave_acesso");
        else
            t = std::make_unique<db::Transaction>(c);
        db::Query q;
        q.setSql(db::sqlLines(uR"sql(
            INSERT INTO TALMO_FIS.CTE_DOCUMENTO (ID_CTE_DOCUMENTO, ID_CTE, NFE_CHAVE_ACESSO, MODELO_DOCUMENTO)
            VALUES (:ID_CTE_DOCUMENTO, :ID_CTE, :NFE_CHAVE_ACESSO, :MODELO_DOCUMENTO)
            )sql"));
        q.paramByName(QStringLiteral("ID_CTE_DOCUMENTO"))
            .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIS.SQ_CTE_DOCUMENTO"))));
        q.paramByName(QStringLiteral("ID_CTE"))
            .setValue(F_CteDetalhe.F_Cte.MainTable->fieldByName(QStringLiteral("ID_CTE")).value());
        q.paramByName(QStringLiteral("NFE_CHAVE_ACESSO")).setAsString(Chave.left(44));
        // The document model is derived from the key itself, not from the "mod" tag read earlier.
        q.paramByName(QStringLiteral("MODELO_DOCUMENTO")).setAsString(TF_CteDetalhe::modeloDocumentoChaveAcesso(Chave));
        q.execSql();
        // Reached only when the insert succeeded; exactly one of s and t is set. On an exception
        // neither is confirmed, and their destructors run before the handler shows the message.
        if (s)
            s->release();
        else
            t->commit();
        return true;
    } catch (const std::exception& e) {
        // A database error carries its own message; other exceptions have only what(), taken as
        // UTF-8.
        const auto* d = dynamic_cast<const db::DatabaseError*>(&e);
        ui::messageDlg(QStringLiteral("Falha ao adicionar a chave de acesso \"") + Chave
                           + QStringLiteral("\" ao CT-e. Processo Abortado.\r\nErro:")
                           + (d ? d->message() : QString::fromUtf8(e.what())),
                       ui::mtError, ui::mbOK);
        return false;
    }
}

void TF_CteDetalheImportarDoc::importaArquivosXML()
{
    QStringList encontradas, jaImportadas, naoEncontradas, naoImportados;
    QSet<qint64> numerosEncontrados;
    // Document and list are dropped however the method ends, also when an unreadable file throws,
    // so nothing is left over for the next run.
    auto limpa = qScopeGuard([this] {
        xmlD = xml::Document();
        ListaArquivosXML.clear();
    });

    // The scale changes from the listing's fixed one to the real count, so the gauge now shows
    // true progress.
    ggProgresso->setMaxValue(int(ListaArquivosXML.size()));
    ggProgresso->setProgress(0);
    lblProgresso->setCaption(QStringLiteral("Importando Arquivos XML..."));

    for (const QString& arquivo : std::as_const(ListaArquivosXML)) {
        passo();
        xmlD = xml::Document();
        QFile f(arquivo);
        // A file that cannot be opened ends the run with an exception and no report. Keys imported
        // from earlier files are not undone here.
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, f.errorString()).toStdString());
        // valorTag and chaveDaNota take no document but read this member, so the file must be
        // parsed before either is called.
        xmlD = xml::Document::parse(f.readAll(), arquivo);
        const QString modelo = valorTag(QStringLiteral("mod"));
        // A file without a model is reported as not imported, while a document of another model is
        // passed over and appears in no list.
        if (modelo == kTagNaoLocalizada) {
            naoImportados << QFileInfo(arquivo).fileName();
            continue;
        }
        if (modelo != QLatin1String("55"))
            continue; // CT-e, NFC-e and other documents
        const QString numero = valorTag(QStringLiteral("nNF"));
        const QString chave = chaveDaNota();
        // A note outside the range is skipped without a word, since the user did not ask for it.
        if (!numeroNoIntervalo(numero))
            continue;
        qint64 n = 0;
        const bool numerico = numeroDe(numero, n);
        // Counted as found before the key is checked. A note in the range with a bad key is
        // therefore listed under files not imported, not among the missing numbers.
        encontradas << numero;
        if (numerico)
            numerosEncontrados << n;
        // Without a usable key there is nothing to store, so the file goes to the report by its
        // name.
        if (!chaveValida(chave)) {
            naoImportados << QFileInfo(arquivo).fileName();
            continue;
        }
        // a protocol of another key: the file pairs two notes
        if (const QString protocolo = xmlD.root().find(QStringLiteral("protNFe")).findText(QStringLiteral("chNFe")).trimmed();
            !protocolo.isEmpty() && protocolo != chave) {
            // Reached only when the file has a protocol and its key differs; a note without a
            // protocol is not stopped here. Both keys are named so that the user can tell the
            // notes apart.
            naoImportados << QFileInfo(arquivo).fileName() + QStringLiteral(" (protocolo da chave ") + protocolo
                                 + QStringLiteral(", nota da chave ") + chave + u')';
            continue;
        }
        if (!chaveDisponivel(chave))
            jaImportadas << (numerico ? QString::number(n) : numero);
        else if (!insereChaveAcesso(chave))
            naoImportados << QFileInfo(arquivo).fileName();
    }

    QStringList linhas;
    // Adds one titled block to the report. The blank line and dashes go before a block only when
    // text already stands above it, so the report never begins with a separator.
    const auto secao = [&linhas](const QString& titulo, const QStringList& itens) {
        if (!linhas.isEmpty()) {
            linhas << QString() << kTracos;
        }
        linhas << titulo;
        for (const QString& i : itens)
            linhas << i + u';';
    };
    // When no note was found the whole range is missing, so it is listed directly, padded to eight
    // places: 7 appears as "00000007;".
    if (encontradas.isEmpty()) {
        if (chkNumeroNf->checked()) {
            linhas << QStringLiteral("As notas Fiscais abaixo não foram encontradas. Por favor verifique!");
            for (qint64 i = inicial(); i <= final(); ++i)
                linhas << QStringLiteral("%1;").arg(i, 8, 10, QLatin1Char('0'));
        } else {
            linhas << QStringLiteral(
                "Não foram encontradas Notas Fiscais nos arquivos XML lidos. Por favor verifique!");
        }
    } else {
        if (chkNumeroNf->checked()) {
            // Compares numbers, not texts, so a tag "000123" covers 123 of the range.
            for (qint64 i = inicial(); i <= final(); ++i)
                if (!numerosEncontrados.contains(i))
                    naoEncontradas << QString::number(i);
        }
        if (!jaImportadas.isEmpty())
            secao(QStringLiteral("As notas Fiscais abaixo já foram importadas anteriormente. Por favor verifique!"),
                  jaImportadas);
        if (!naoEncontradas.isEmpty())
            secao(QStringLiteral("As Notas Fiscais abaixo não foram encontradas. Por favor verifique!"),
                  naoEncontradas);
    }
    // Outside the branches above, because files may fail whether or not any note was found.
    if (!naoImportados.isEmpty())
        secao(QStringLiteral("Os arquivos XML abaixo não foram importados. Por favor verifique!"), naoImportados);

    // An empty report means no divergence; an imported note adds no line of its own.
    if (linhas.isEmpty()) {
        ui::messageDlg(kSucesso, ui::mtInformation, ui::mbOK);
        lblProgresso->setCaption(kSucesso);
    } else {
        ui::FormPtr<TF_CteDetalheImportarDocMsg> msg = ui::makeForm<TF_CteDetalheImportarDocMsg>(this);
        msg->lblMensagem->setCaption(kDivergencias);
        msg->mmMensagem->setLines(linhas);
        msg->showModal();
        lblProgresso->setCaption(kDivergencias);
    }
    try {
        // The keys were inserted by SQL and not through this dataset, so it must be closed and
        // opened to show them.
        F_CteDetalhe.Q_CteDocumentosNFe->close();
        F_CteDetalhe.Q_CteDocumentosNFe->open();
    } catch (const std::exception&) {
        // the editor reads its list again when this window is gone
    }
}

// ---- the editor's button

void TF_CteDetalhe::btnImportarXMLClick()
{
    if (!btnImportarXML->enabled())
        return;
    // Comes before the window opens because the imported rows take their ID_CTE from the CTe being
    // edited.
    saveCteFirst();
    // Declared before the window so that it runs after the window is destroyed, in reverse order
    // of declaration. It also covers an import that ended in an exception before its own reopening
    // of the list.
    auto relista = sys::finally([this] {
        Q_CteDocumentosNFe->close();
        Q_CteDocumentosNFe->open();
    });
    ui::FormPtr<TF_CteDetalheImportarDoc> janela = ui::makeForm<TF_CteDetalheImportarDoc>(*this);
    janela->showModal();
}

} // namespace cte
