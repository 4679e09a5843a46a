// The emission modes, service status, certificate panel and EPEC watch both managers share.
#include "edoc/api/manager_dialogs.h"
#include "edoc/api/reply_readers.h"
#include "edoc/control/retorno_sefaz.h"
#include "edoc/control/documento_gerenciado.h"
#include "edoc/control/formas_emissao.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/net/http_transport.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/form.h"
#include "platform/ui/group_box.h"
#include "platform/ui/input_lock.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/memo_alignment.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_order.h"
#include "platform/ui/timer.h"
#include "platform/ui/wait_cursor.h"
#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

namespace edoc {

namespace {

using formas::semMarca;

// Delphi's Pos: 1-based, 0 when absent.
int posicao(const QString& sub, const QString& texto) { return int(texto.indexOf(sub)) + 1; }

// Separators become spaces rather than vanish, so that values on either side don't run together:
// "A|B;" gives "A B".
QString limpo(QString valor)
{
    valor.replace(QLatin1Char('|'), QLatin1Char(' '));
    valor.replace(QLatin1Char(';'), QLatin1Char(' '));
    return valor.trimmed();
}

// The text before the marker (empty when the marker is absent).
QString ate(const QString& texto, const QString& marcador) { return texto.left(qMax(0, posicao(marcador, texto) - 1)); }

// The %s is filled by a plain text replacement in TrataIndicadoresContingencia, not by a printf
// call.
const char* const formatoPendentes = "Documentos em Contingência não Autorizados: %s (Transmitir)";

} // namespace

// Assumes that the controls and timers already exist. The pending documents label runs the same
// handler as btnContingencia.
void TF_eDoc_Base::ligarEventosModos()
{
    comboModo->onCloseUp = [this] { comboModoCloseUp(); };
    comboModo->onChange = [this] { comboModoChange(); };
    btnAtualizaStatus->onClick = [this] { btnAtualizaStatusClick(); };
    TimerAtualizaStatus->onTimer = [this] { TimerAtualizaStatusTimer(); };
    TimerStandBy->onTimer = [this] { TimerStandByTimer(); };
    TimerStatusEntrada->onTimer = [this] { TimerStatusEntradaTimer(); };
    btnContingencia->onClick = [this] { btnContingenciaClick(); };
    lblTextoDocumentosPendentes->onClick = [this] { btnContingenciaClick(); };
    ui::makeClickable(lblTextoDocumentosPendentes);
}

// ---- the mode list

void TF_eDoc_Base::comboModoCloseUp()
{
    // comboModo->tag holds the index of the mode in force, and a refused or declined pick is
    // undone from it. FS-DA is turned down here, before the question, so the user is not asked to
    // confirm a mode that can't be used.
    if (!vPermiteContigenciaFSDA && semMarca(comboModo->text()) == QLatin1String("FS-DA")) {
        // Back to the mode in force (Normal unless another was chosen before).
        comboModo->setItemIndex(comboModo->tag);
        ui::messageDlg(QStringLiteral("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais."), ui::mtWarning,
                       ui::mbOK);
        return;
    }
    if (ui::messageDlg(QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"), ui::mtConfirmation,
                       ui::mbYesNo)
        == ui::mrYes) {
        // The tag moves before the change runs, so from then on a declined pick returns to this
        // item.
        comboModo->tag = comboModo->itemIndex();
        alterarModoEmissao();
    } else {
        // The sends read their form from the list: it shows again the mode in force.
        comboModo->setItemIndex(comboModo->tag);
    }
}

void TF_eDoc_Base::comboModoChange()
{
    // The tag keeps the item shown before the pick until the close-up settles it.
}

// Returns text colour, then background. FS-DA is tested before the selection, so it stays grey on
// white even under the highlight.
ui::ComboItemColors TF_eDoc_Base::comboModoDrawItem(int index, bool selected) const
{
    const QColor branco = ui::colorFromName(QStringLiteral("clWhite"));
    if (semMarca(comboModo->items().value(index)) == QLatin1String("FS-DA"))
        return {ui::colorFromName(QStringLiteral("clGray")), branco};
    if (selected)
        return {branco, ui::colorFromName(QStringLiteral("clHighlight"))};
    return {ui::colorFromName(QStringLiteral("clBlack")), branco};
}

// When FS-DA is allowed an empty function is passed, so comboModoDrawItem is not used.
void TF_eDoc_Base::configurarDesenhoComboModo(bool permitido)
{
    if (permitido)
        ui::setComboItemDrawing(comboModo, {});
    else
        ui::setComboItemDrawing(comboModo, [this](int index, bool selected) { return comboModoDrawItem(index, selected); });
}

// What a change of mode involves is decided by the object for the current tab, not by the window.
void TF_eDoc_Base::alterarModoEmissao() { documentoDaAba()->alterarModo(); }

// motivo alone decides whether the reason box shows; contingencia only picks the message.
void TF_eDoc_Base::concluirAlteracaoModo(bool contingencia, bool motivo, const QString& descricao)
{
    GroupBoxMotivoContingencia->setVisible(motivo);
    if (contingencia)
        ui::messageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + descricao
                           + QStringLiteral("\rInforme o Motivo da Contingência."),
                       ui::mtInformation, ui::mbOK);
    else
        ui::messageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para Normal"), ui::mtInformation, ui::mbOK);
}

void TF_eDoc_Base::falhaAlteracaoModo(const std::exception& e)
{
    ui::messageDlg(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r")
                       + QString::fromUtf8(e.what()),
                   ui::mtError, ui::mbOK);
}

// ---- service status

void TF_eDoc_Base::btnAtualizaStatusClick() { atualizarStatusServico(); }

void TF_eDoc_Base::atualizarStatusServico()
{
    // With this country code no query is made and the status labels keep their text.
    if (frame::ValorConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860)
        return;
    try {
        documentoDaAba()->atualizarStatus();
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), ui::colorFromName(QStringLiteral("clRed")));
    }
}

void TF_eDoc_Base::mostrarStatus(ui::Label* rotulo, const QString& texto)
{
    // A long reason is cut by the label: the hint shows it whole.
    rotulo->setCaption(texto);
    rotulo->setHint(texto);
}

// Runs trabalho on a second thread while a nested event loop keeps the window alive, and returns
// only when it has ended. To the caller it looks like a plain call, exceptions included. Since
// trabalho may run outside the interface thread, it must not touch widgets.
void TF_eDoc_Base::esperarRede(const std::function<void()>& trabalho)
{
    // Between the exit click and the actual close, further queries are refused instead of holding
    // up the closing.
    if (fecharDepoisDaEspera_)
        throw std::runtime_error("A janela foi fechada: a consulta não foi feita.");
    // A call made during another wait, or with the window hidden, runs directly on the calling
    // thread with no second lock or loop.
    if (esperandoRede_ || !isVisible()) {
        trabalho();
        return;
    }
    // Both flags are shared between the two threads, hence atomic. erro needs no such care, as it
    // is read only after the join.
    std::atomic<bool> abandonar{false};
    std::atomic<bool> fim{false};
    std::exception_ptr erro;
    {
        esperandoRede_ = true;
        // Declared before the lock, so it is destroyed after it: the input is released first and
        // only then does the window count as no longer waiting.
        const auto fimEspera = qScopeGuard([this] { esperandoRede_ = false; });
        ui::InputLock lock(this, B_Sair, [this, &abandonar] {
            // The worker sees this flag through its AbandonScope. It is raised on every call,
            // while the lines below run only on the first.
            abandonar = true;
            if (fecharDepoisDaEspera_)
                return;
            fecharDepoisDaEspera_ = true;
            QWidget::hide(); // off the screen now; the close itself (a modal show's end too) comes after the wait
        });
        // The thread uses locals by reference, so it has to be joined before this block ends.
        std::thread trabalhador([&] {
            net::AbandonScope abandono(abandonar);
            try {
                trabalho();
            } catch (...) {
                // An exception leaving a thread function would end the program, so it is stored
                // here and thrown again on the calling thread.
                erro = std::current_exception();
            }
            fim = true;
        });
        QEventLoop espera;
        QTimer vigia;
        // The worker only sets fim; the loop is ended from its own thread by this check every 10
        // ms. If the work ends before exec starts, the next tick still notices it, where a direct
        // quit could be lost.
        QObject::connect(&vigia, &QTimer::timeout, &espera, [&] {
            if (fim)
                espera.quit();
        });
        vigia.start(10);
        espera.exec();
        trabalhador.join();
    }
    // closed once the handler that waited has ended
    if (fecharDepoisDaEspera_)
        QTimer::singleShot(0, this, [this] {
            // Cleared before close, so a window that is shown again can make queries.
            fecharDepoisDaEspera_ = false;
            close();
        });
    // Outside the block above, so the input lock and the waiting flag are already undone when the
    // caller gets the exception.
    if (erro)
        std::rethrow_exception(erro);
}

// Returns the status code of the reply, or an empty string when the query failed or the window is
// closing; no std::exception reaches the caller.
QString TF_eDoc_Base::statusNoRotulo(ui::Label* rotulo, const std::function<QString()>& consulta)
{
    try {
        QString resposta;
        // The worker may write resposta, but it is read only after esperarRede has returned, so
        // the two never overlap.
        esperarRede([&] { resposta = consulta(); });
        if (fecharDepoisDaEspera_)
            return {};
        const frame::TRetornoManager r = lerRetornoStatusServico(resposta);
        // 107 gets a fixed text; any other code shows the description that came with the reply.
        mostrarStatus(rotulo, r.situacao == QLatin1String("107") ? QStringLiteral("Serviço em operação") : r.descricaoRetorno);
        return r.situacao;
    } catch (const std::exception&) {
        mostrarStatus(rotulo, QStringLiteral("Não foi possível verificar o status do serviço"));
        return {};
    }
}

// Reads the reply by cutting it from the left, so the markers must come in the order AMBIENTE,
// MODOATUAL, SCAN, NORMAL, [Estatística]. Fills the labels on the way and returns the mode.
QString TF_eDoc_Base::validarStatus(const QString& retorno)
{
    QString t = retorno;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t = t.trimmed();
    // posicao counts from 1, so adding the marker's length less one drops it whole: "AMBIENTE=" at
    // the very start gives 1 + 8 = 9, its nine characters.
    t.remove(0, posicao(QStringLiteral("AMBIENTE="), t) + 8);
    lblAmbiente->setCaption(limpo(ate(t, QStringLiteral("MODOATUAL"))));
    t.remove(0, posicao(QStringLiteral("MODOATUAL="), t) + 9);
    const QString modo = limpo(ate(t, QStringLiteral("SCAN=")));
    selecionarItemModo(modo);
    // The four characters after each marker are skipped.
    t.remove(0, posicao(QStringLiteral("SCAN="), t) + 8);
    lblScan->setCaption(limpo(ate(t, QStringLiteral("NORMAL="))));
    // The marker has 7 characters: found at the start, 1 + 10 = 11 are removed, the marker and the
    // four after it.
    t.remove(0, posicao(QStringLiteral("NORMAL="), t) + 10);
    lblSefaz->setCaption(limpo(ate(t, QStringLiteral("[Estatística]"))));
    return modo;
}

void TF_eDoc_Base::validarModo(const QString& retorno)
{
    // Only the text after the first delimitador is logged; without one, the whole reply. With "#"
    // as delimiter, "A#B" gives p = 1 and logs "B".
    const int p = delimitador.isEmpty() ? -1 : int(retorno.indexOf(delimitador));
    exibirLog((p < 0 ? retorno : retorno.mid(p + delimitador.size())).trimmed(), ui::colorFromName(QStringLiteral("clBlack")));
}

// ---- certificate panel

bool TF_eDoc_Base::verificarCertificadoVencido(const QString& retorno)
{
    // The search runs on a capitalised copy, so the case of the reply doesn't matter, while the
    // text shown is cut from the original.
    const int p = int(retorno.toUpper().indexOf(QLatin1String("CERTIFICADO VENCIDO EM")));
    if (p < 0) {
        // With no expiry notice the normal view is restored, so a later good reply undoes the
        // panel shown below.
        pnlStatusComunicacaoManager->setVisible(false);
        GroupBoxProgresso->setVisible(true);
        GroupBoxEdoc->setVisible(true);
        habilitarBotoes(true, true);
        return false;
    }
    // Takes up to 43 characters: 22 are the marker itself, leaving 21 for what follows it.
    const QString texto = QStringLiteral("Atenção! ") + retorno.mid(p, 43);
    if (texto.size() > 99) {
        MemoMensagemFalhaComunicacao->setFontSize(8);
        MemoMensagemFalhaComunicacao->setFontBold(false);
        ui::setMemoAlignment(MemoMensagemFalhaComunicacao, ui::TextAlign::Left);
        MemoMensagemFalhaComunicacao->setLines({texto});
    } else {
        MemoMensagemFalhaComunicacao->setFontSize(12);
        MemoMensagemFalhaComunicacao->setFontBold(true);
        ui::setMemoAlignment(MemoMensagemFalhaComunicacao, ui::TextAlign::Center);
        MemoMensagemFalhaComunicacao->setLines({QString(), QString(), texto});
    }
    pnlStatusComunicacaoManager->setVisible(true);
    GroupBoxProgresso->setVisible(false);
    GroupBoxEdoc->setVisible(false);
    habilitarBotoes(false, true);
    return true;
}

// ---- EPEC watch

void TF_eDoc_Base::TrataIndicadoresContingencia(const TFormaEmissao& Forma_Emissao)
{
    if (!Q_Parametros->active())
        carregarParametros();
    // isEmpty is tested before the field is read. When the mode or the parameter doesn't apply,
    // the alert is left as it was.
    if (Forma_Emissao.codigo != 1 || Q_Parametros->isEmpty()
        || Q_Parametros->fieldByName(QStringLiteral("ativa_controle_epec")).asInteger() != 1)
        return;
    const auto mostra = [this](qint64 n) {
        lblTextoDocumentosPendentes->setCaption(QString::fromUtf8(formatoPendentes).replace(QStringLiteral("%s"),
                                                                                           QString::number(n)));
        // The alert shows only while something is pending; a count of zero hides and disables it.
        pnlAlerta->setVisible(n > 0);
        pnlAlerta->setEnabled(n > 0);
    };
    qint64 n = 0;
    try {
        db::Query q(QStringLiteral("Q_ContingenciaEPEC"));
        q.setSql(QStringLiteral("SELECT COUNT(*) QTDE FROM TALMO_NFE.NOTA_FISCAL"
                                " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"
                                "   AND CHAVE_ACESSO IS NOT NULL"
                                "   AND SUBSTR(CHAVE_ACESSO, 21, 2) = '55'"
                                "   AND SITUACAO = 'P'"
                                "   AND FORMA_EMISSAO = 4"));
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(codigoEmpresaAtiva());
        q.open();
        // COUNT returns one row even when no note matches, so the first field can be read without
        // testing for an empty result.
        n = q.fields().at(0)->asInteger();
    } catch (...) {
        // A failed count hides the alert so that an old number doesn't stay on screen; the error
        // still goes to the caller.
        mostra(0);
        throw;
    }
    mostra(n);
}

void TF_eDoc_Base::HabilitarControleContingenciaEPEC(bool Habilitar)
{
    if (!Q_Parametros->active())
        carregarParametros();
    if (!Q_Parametros->isEmpty() && Q_Parametros->fieldByName(QStringLiteral("ativa_controle_epec")).asInteger() == 1) {
        const qint64 intervalo = Q_Parametros->fieldByName(QStringLiteral("controle_epec_intervalo")).asInteger();
        // Without an interval the watch can't run: the timer is stopped and the user warned,
        // whatever Habilitar asked for.
        if (intervalo == 0) {
            TimerStandBy->setEnabled(false);
            ui::messageDlg(QStringLiteral("Intervalo para o Controle de Contingência EPEC não configurado nos "
                                          "Parametros da NFe. Por favor Verique!"),
                           ui::mtWarning, ui::mbOK);
            return;
        }
        // The parameter is in minutes and the timer takes milliseconds: 5 becomes 300000.
        TimerStandBy->setInterval(int(intervalo * 60000));
    } else {
        // The parameter outweighs the caller: with the control off or no parameters, the timer is
        // stopped even when asked to start.
        Habilitar = false;
    }
    TimerStandBy->setEnabled(Habilitar);
}

void TF_eDoc_Base::TimerStandByTimer() { TrataIndicadoresContingencia(obterFormaEmissaoNFe()); }

// Gives the status button back and stops itself, so each start of the timer serves one waiting
// period.
void TF_eDoc_Base::TimerAtualizaStatusTimer()
{
    statusConsultado_ = false;
    btnAtualizaStatus->setEnabled(true);
    TimerAtualizaStatus->setEnabled(false);
}

// Doesn't start TimerAtualizaStatus; until that runs, botaoStatusLiberado still answers true.
void TF_eDoc_Base::tomarBotaoStatus()
{
    statusConsultado_ = true;
    btnAtualizaStatus->setEnabled(false);
}

bool TF_eDoc_Base::botaoStatusLiberado() const { return !(statusConsultado_ && TimerAtualizaStatus->enabled()); }

void TF_eDoc_Base::consultarStatusDepoisDeMostrar(std::function<void()> consulta)
{
    // Holds one query: a newer one replaces a query still waiting, and an empty function stops the
    // timer.
    statusEntrada_ = std::move(consulta);
    TimerStatusEntrada->setEnabled(bool(statusEntrada_));
}

void TF_eDoc_Base::TimerStatusEntradaTimer()
{
    // an operation started first: asked once it has ended
    if (emOperacao())
        return;
    // Stopped before the query runs: a query that waits in a nested event loop, as esperarRede
    // does, would otherwise let the next tick in.
    TimerStatusEntrada->setEnabled(false);
    const std::function<void()> consulta = std::move(statusEntrada_);
    // A moved-from std::function has no defined content, so it is emptied explicitly. Doing so
    // before the call also keeps a query that consulta itself might schedule.
    statusEntrada_ = nullptr;
    if (!consulta)
        return;
    ui::WaitCursor espera;
    try {
        consulta();
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), ui::colorFromName(QStringLiteral("clRed")));
    }
}

void TF_eDoc_Base::btnContingenciaClick()
{
    if (obterFormaEmissaoNFe().descricao.toUpper() != QLatin1String("NORMAL")) {
        ui::messageDlg(QStringLiteral("A forma de emissão deve estar no Modo Normal para realizar as transmissões. "
                                      "Por Favor Verifique"),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    DialogoContingenciaEPEC* dialogo = eDocContingenciaEPECCreation().create(this);
    F_eDocContingenciaEPEC() = dialogo;
    // Runs when the modal dialog ends, even by an exception. The shared pointer is cleared before
    // the form is released, so it doesn't lead to a released form.
    const auto libera = qScopeGuard([dialogo] {
        F_eDocContingenciaEPEC() = nullptr;
        if (dialogo)
            dialogo->form()->release();
    });
    dialogo->form()->showModal();
}

bool TF_eDoc_Base::permiteContingenciaFSDA()
{
    db::Query q(QStringLiteral("Q_PermiteFSDA"));
    // A null parameter counts as 1, allowed, but a company with no row at all gets false from the
    // isEmpty test below.
    q.setSql(QStringLiteral("SELECT COALESCE(PERMITE_CONTIGENCIA_FSDA, 1) PERMITE FROM TALMO_VEN.PARAMETROS"
                            " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(codigoEmpresaAtiva());
    q.open();
    return !q.isEmpty() && q.fields().at(0)->asInteger() == 1;
}

void TF_eDoc_Base::exibirRetornoDocumento(const frame::TRetornoManager& retorno, const QString& tipo)
{
    // Text and colour come together from linhaRetornoDocumento, so wording for a reply is changed
    // there and not here.
    const LinhaRetorno linha = linhaRetornoDocumento(retorno, tipo);
    exibirLog(linha.texto, linha.cor);
}

} // namespace edoc
