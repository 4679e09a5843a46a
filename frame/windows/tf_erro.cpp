/*
 * Turns an exception into what the user sees. Translate sorts it: aborts end quietly, a message
 * containing CTB_ONLINE goes to processInconsistencies, and the rest is translated by the database
 * and shown in this window, or in a plain message box when the window is already modal. The
 * technical text is stored before the window opens, so that the popup's copy command can pair it
 * with the text on display.
 */
#include "frame/windows/tf_erro.h"
#include "frame/windows/tf_processar_contabilizacao_inconsistencia.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/sys/finally.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/image.h"
#include "platform/ui/memo.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QBuffer>
#include <QPixmap>
#include <QStyle>

namespace frame {

TF_Erro* F_Erro = nullptr;

namespace {

void runBlock(const QString& sql)
{
    db::Query q(QStringLiteral("Q_Bloco"));
    q.setSql(sql);
    q.execSql();
}

// Draws the current style's critical icon and encodes it as PNG in memory, since Image2 is loaded
// from encoded bytes. It needs a living QApplication, because the style comes from it.
QByteArray errorIconPng()
{
    const QPixmap icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    return png;
}

} // namespace

TF_Erro::TF_Erro(ui::Form* owner)
    : ui::Form(owner, QStringLiteral("F_Erro"))
{
    setCaption(QStringLiteral("Mensagem"));
    // A framed box with its title, as every message box: a bare white window would melt into the page
    // behind it.
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::Position::ScreenCenter);

    Image2 = new ui::Image(this, QStringLiteral("Image2"));
    Image2->setSize(56, 56);
    Image2->loadFromData(errorIconPng());
    Memo1 = new ui::Memo(this, QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setWordWrap(true);
    Memo1->setColor(Qt::white);
    Memo1->setSize(380, 130);
    // The cast gives null when the memo's widget is not a scroll area; the frame and scroll bar
    // settings are then skipped.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(Memo1->qtWidget())) {
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    newRow();
    addSpace();
    SpeedButton1 = new ui::SpeedButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("&OK"));
    SpeedButton1->setFlat(true);

    PopupMenu1 = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Copiarinformaestcnicas1"),
                                               QStringLiteral("Copiar informações técnicas"));
    Fechar1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Fechar1"), QStringLiteral("Fechar"));
    // Gives Enter the same effect as the OK button, as both items end in SpeedButton1Click.
    Fechar1->setShortCut(ui::shortCut(ui::VK_RETURN));
    Memo1->setPopupMenu(PopupMenu1);

    SpeedButton1->onClick = [this] { SpeedButton1Click(); };
    Fechar1->onClick = [this] { SpeedButton1Click(); };
    Copiarinformaestcnicas1->onClick = [this] { Copiarinformaestcnicas1Click(); };
}

void TF_Erro::SpeedButton1Click() { setModalResult(ui::mrOk); }

QString TF_Erro::InformacoesTecnicas(const QString& mensagemExibida, const QString& mensagemTecnica)
{
    const QString crlf = QStringLiteral("\r\n");
    QString exibida = mensagemExibida;
    // Line ends are first reduced to LF and then widened to CR LF. Without the first step an
    // existing CR LF would become CR CR LF: "a\r\nb\nc" passes through "a\nb\nc" and ends as
    // "a\r\nb\r\nc".
    exibida.replace(crlf, QStringLiteral("\n"));
    exibida.replace(QLatin1Char('\n'), crlf);
    return QStringLiteral("****** Mensagem Exibida ******") + crlf + exibida + crlf + crlf
           + QStringLiteral("****** Mensagem Técnica ******") + crlf + mensagemTecnica + crlf;
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    ui::Clipboard::setText(InformacoesTecnicas(Memo1->text(), sMensagemTecnica));
}

QString TF_Erro::translateMessage(const QString& mensagem)
{
    try {
        db::Query q(QStringLiteral("Q_Mensagem"));
        q.setSql(QStringLiteral("select pkg_erro.mensagem_erro(:1) mensagem from dual"));
        q.paramByName(QStringLiteral("1")).setAsString(mensagem);
        q.open();
        return q.fieldByName(QStringLiteral("mensagem")).asString();
    } catch (...) {
        // No translation (the connection is gone, the transaction failed…): the technical text.
        return mensagem;
    }
}

void TF_Erro::Translate(std::exception_ptr E)
{
    if (!E)
        return;
    // Rethrowing is the way to learn the type held by an exception_ptr. The two abort types return
    // here; the empty last handler lets other exceptions go on to the message handling below.
    try {
        std::rethrow_exception(E);
    } catch (const ui::Abort&) {
        return;
    } catch (const db::ApplyAborted&) {
        return; // an apply ended silently by its error handler
    } catch (...) {
    }
    const QString mensagem = ui::exceptionMessage(E);
    // Tested on the raw message, before translation, because the translated text need not keep the
    // marker.
    if (mensagem.contains(QLatin1String("CTB_ONLINE"))) {
        processInconsistencies();
        return;
    }
    const QString texto = translateMessage(mensagem);
    if (isModal()) {
        // An error while the window is up (raised by one of its own handlers): a plain error box, the
        // window keeps the texts it shows.
        ui::MessageRequest r;
        r.kind = ui::MsgKind::Error;
        r.caption = caption();
        r.text = texto;
        ui::Application::instance().dialogs().message(r);
        return;
    }
    // Both texts are set before showModal, which blocks until the window is closed.
    sMensagemTecnica = mensagem;
    Memo1->setText(texto);
    showModal();
}

void TF_Erro::processInconsistencies()
{
    // Must run before the query below is opened, so that the window reads the recorded rows. If
    // this call fails, the clean-up is not yet armed and nothing is cleared.
    runBlock(QStringLiteral("CALL pkg_inconsistencia_contabil.grava_inconsistencia()"));
    // The rows are cleared once the window is gone, also when showing them failed (the first failure
    // is then the one that goes on).
    const auto clear = sys::finally([] {
        runBlock(db::sqlText(uR"sql(
            DO $$
            BEGIN
              CALL pkg_inconsistencia_contabil.zera_inconsistencia();
              DELETE FROM TALMO_FIS.INCONSISTENCIA_CONTABILIZACAO;
            END $$
            )sql"));
    });
    // Declared after the clean-up guard on purpose: locals are destroyed in reverse order, so the
    // window and its query go first and the rows are deleted afterwards.
    auto janela = ui::makeForm<TF_ProcessarContabilizacaoInconsistencia>();
    janela->Q_Inconsistencia->close();
    janela->Q_Inconsistencia->open();
    // With no rows the window is not shown, but the clean-up still runs.
    if (!janela->Q_Inconsistencia->isEmpty())
        janela->showModal();
}

} // namespace frame
