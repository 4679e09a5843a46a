// The native manager's emission modes, service status and certificate warning, through its components.
#include "edoc/native/tf_edoc_nativo.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/timer.h"
#include <QScopeGuard>
#include "frame/routines/log_routines.h"

namespace edoc {

namespace {

// The states whose NFe contingency server is SVC-AN, and SVC-RS.
const QStringList ufsSvcAN = {"AC", "AL", "AP", "CE", "DF", "ES", "MG", "PA", "PB", "PI",
                              "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
const QStringList ufsSvcRSNFe = {"AM", "BA", "GO", "MA", "MS", "MT", "PE", "PR"};

// The CTe contingency server of the component's state by its server list; empty when none or unreadable.
QString servidorContingenciaCTe(fiscal::TspdCTe& cte)
{
    // A failed read counts as no server: carregarModosCTe then still lists its other modes, and
    // consultarStatusCTeComponente shows the text for a state without one.
    try {
        return cte.ServidorContingencia().toUpper();
    } catch (const std::exception&) {
        return {};
    }
}

bool certificadoValido(fiscal::FiscalComponent& c)
{
    // An expiry that could not be read is an invalid QDateTime and counts as not valid. The
    // instant of expiry itself still passes.
    const QDateTime vencimento = c.VencimentoCertificado();
    return vencimento.isValid() && frame::DataHoraServidor() <= vencimento;
}

// The component's mode back as it was, on every way out.
auto restaurarModo(fiscal::FiscalComponent& c)
{
    // The mode is copied when the guard is made, so make it before the first setModoOperacao and
    // keep it in a named local; a discarded result would restore at once. The component is held by
    // reference and must outlive the guard.
    return qScopeGuard([&c, modo = c.ModoOperacao()] { c.setModoOperacao(modo); });
}

using frame::preto;

} // namespace

// ---- mode lists

void TF_eDoc_Nativo::carregarModosNFe()
{
    // Cleared first, so a reload adds no duplicates. The item texts, upper-cased, are the words
    // alterarModoNFe compares with, so change both together. A state of the first list gets
    // Normal, SVC-AN, EPEC.
    comboModo->clearItems();
    comboModo->addItem(QStringLiteral("Normal"));
    const QString uf = spdNFe_.UF().toUpper();
    if (ufsSvcAN.contains(uf)) {
        comboModo->addItem(QStringLiteral("SVC-AN"));
        lblSituacaoScan->setCaption(QStringLiteral("Situação SVC-AN"));
    } else if (ufsSvcRSNFe.contains(uf)) {
        comboModo->addItem(QStringLiteral("SVC-RS"));
        lblSituacaoScan->setCaption(QStringLiteral("Situação SVC-RS"));
    }
    comboModo->addItem(QStringLiteral("EPEC"));
}

void TF_eDoc_Nativo::carregarModosCTe()
{
    comboModo->clearItems();
    comboModo->addItem(QStringLiteral("Normal"));
    comboModo->addItem(QStringLiteral("FS-DA"));
    // Just these two servers have a mode in alterarModoCTe, so another answer, or an empty one,
    // adds no item and leaves the label's caption as it was.
    const QString servidor = servidorContingenciaCTe(spdCTe_);
    if (servidor == QLatin1String("SVC-SP") || servidor == QLatin1String("SVC-RS")) {
        comboModo->addItem(servidor);
        lblSituacaoScan->setCaption(QStringLiteral("Situação ") + servidor);
    }
    comboModo->addItem(QStringLiteral("EPEC"));
    comboModo->addItem(QStringLiteral("NFF"));
}

void TF_eDoc_Nativo::carregarModosMDFe()
{
    comboModo->clearItems();
    comboModo->addItem(QStringLiteral("Normal"));
    comboModo->addItem(QStringLiteral("Contingência"));
}

void TF_eDoc_Nativo::carregarModoNormal()
{
    comboModo->clearItems();
    comboModo->addItem(QStringLiteral("Normal"));
}

// ---- mode changes

void TF_eDoc_Nativo::alterarModo(fiscal::FiscalComponent& componente, const QString& descricao,
                                 std::initializer_list<std::pair<const char*, fiscal::TModoOperacao>> modos)
{
    try {
        // Upper-cased because the words in the callers' tables are in capitals: "Normal" from the
        // list matches "NORMAL".
        const QString palavra = descricao.toUpper();
        if (palavra == QLatin1String("NORMAL")) {
            componente.setModoOperacao(fiscal::moNormal);
            ComboBoxMotivoContingencia->setItemIndex(-1);
        }
        // A word found neither here nor above leaves the component's mode unchanged. That is why
        // the mode is read back below rather than taken from the description.
        for (const auto& [texto, modo] : modos)
            if (palavra == QLatin1String(texto))
                componente.setModoOperacao(modo);
        // FS-DA asks no reason.
        const fiscal::TModoOperacao modo = componente.ModoOperacao();
        // The first flag tells that the component is out of normal mode, the second that a reason
        // is needed. Normal gives false, false; FS-DA gives true, false; SVC-AN gives true, true.
        concluirAlteracaoModo(modo != fiscal::moNormal, modo != fiscal::moNormal && modo != fiscal::moFSDA, descricao);
    } catch (const std::exception& e) {
        falhaAlteracaoModo(e);
    }
}

void TF_eDoc_Nativo::alterarModoNFe(const QString& descricao)
{
    alterarModo(spdNFe_, descricao, {{"EPEC", fiscal::moEPEC}, {"SVC-AN", fiscal::moSVCAN}, {"SVC-RS", fiscal::moSVCRS}});
}

void TF_eDoc_Nativo::alterarModoCTe(const QString& descricao)
{
    alterarModo(spdCTe_, descricao,
                {{"FS-DA", fiscal::moFSDA},
                 {"SVC-SP", fiscal::moSVCSP},
                 {"SVC-RS", fiscal::moSVCRS},
                 {"EPEC", fiscal::moEPEC},
                 {"NFF", fiscal::moNFF}});
}

void TF_eDoc_Nativo::alterarModoMDFe(const QString& descricao)
{
    alterarModo(spdMDFe_, descricao, {{"CONTINGENCIA", fiscal::moContingencia}});
}

// ---- service status

void TF_eDoc_Nativo::atualizarStatusNFe()
{
    // Both tests come before tomarBotaoStatus, so a refused call leaves button, log and timer
    // untouched.
    if (frame::ValorConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860 || !btnAtualizaStatus->enabled())
        return;
    const QString forma = obterFormaEmissaoNFe().descricao.toUpper();
    if (forma == QLatin1String("FS-DA") || forma == QLatin1String("EPEC"))
        return;
    tomarBotaoStatus();
    // Counted before the message below is logged, so that removeFrom can later drop it with
    // whatever the query logged: with 12 lines before, the log is cut back to 12. If the
    // certificate is not valid, the lines stay for the user to read.
    const int antes = int(RichProgresso_->lines().size());
    exibirLog(QStringLiteral("Consultando Status do Serviço..."), preto());
    consultarStatusNFeComponente();
    if (certificadoValido(spdNFe_)) {
        // The guard in consultarStatusNFeComponente has already put the mode back, so this tests
        // the user's mode, not the one last queried. In EPEC the timer is switched off.
        TimerAtualizaStatus->setEnabled(spdNFe_.ModoOperacao() != fiscal::moEPEC);
        RichProgresso_->removeFrom(antes);
    }
}

void TF_eDoc_Nativo::atualizarStatusCTe()
{
    if (!btnAtualizaStatus->enabled())
        return;
    tomarBotaoStatus();
    exibirLog(QStringLiteral("Consultando Status do Serviço..."), preto());
    consultarStatusCTeComponente();
    // With a certificate that is not valid the timer is left as it is, neither started nor stopped
    // here.
    if (certificadoValido(spdCTe_))
        TimerAtualizaStatus->setEnabled(true);
}

void TF_eDoc_Nativo::atualizarStatusMDFe()
{
    if (!btnAtualizaStatus->enabled())
        return;
    tomarBotaoStatus();
    exibirLog(QStringLiteral("Consultando Status do Serviço..."), preto());
    consultarStatusMDFeComponente();
    if (certificadoValido(spdMDFe_))
        TimerAtualizaStatus->setEnabled(true);
}

// No button, log message, certificate test or timer here, unlike the other three kinds.
void TF_eDoc_Nativo::atualizarStatusNFCe() { consultarStatusNFCeComponente(); }

void TF_eDoc_Nativo::consultarStatusNFeComponente()
{
    // Covers the early return below and an exception too; without it a status query would leave
    // the component emitting in another mode.
    const auto restaura = restaurarModo(spdNFe_);
    spdNFe_.setModoOperacao(fiscal::moNormal);
    // StatusDoServico asks the server of the component's current mode, so the mode has to be set
    // before each call.
    const QString codigo = statusNoRotulo(lblSefaz, [this] { return spdNFe_.StatusDoServico(); });
    // 107 is the answer for a service in operation; the contingency server is then not asked and
    // its label says so.
    if (codigo == QLatin1String("107")) {
        mostrarStatus(lblScan, QStringLiteral("Status do serviço não consultado - SEFAZ em Operação"));
        return;
    }
    const QString uf = spdNFe_.UF().toUpper();
    if (ufsSvcAN.contains(uf))
        spdNFe_.setModoOperacao(fiscal::moSVCAN);
    else if (ufsSvcRSNFe.contains(uf))
        spdNFe_.setModoOperacao(fiscal::moSVCRS);
    statusNoRotulo(lblScan, [this] { return spdNFe_.StatusDoServico(); });
}

void TF_eDoc_Nativo::consultarStatusCTeComponente()
{
    // Declared before the mode is first changed, so that the user's mode is what comes back.
    const auto restaura = restaurarModo(spdCTe_);
    spdCTe_.setModoOperacao(fiscal::moNormal);
    statusNoRotulo(lblSefaz, [this] { return spdCTe_.StatusDoServico(); });
    const QString servidor = servidorContingenciaCTe(spdCTe_);
    // Unlike the NFe, the contingency server is queried even when the normal one is in operation;
    // it is skipped just when the state has no SVC-SP or SVC-RS.
    if (servidor != QLatin1String("SVC-SP") && servidor != QLatin1String("SVC-RS")) {
        mostrarStatus(lblScan, QStringLiteral("UF não possui servidor de SCAN"));
        return;
    }
    // The test above leaves two possible names, so whatever is not SVC-SP is SVC-RS.
    spdCTe_.setModoOperacao(servidor == QLatin1String("SVC-SP") ? fiscal::moSVCSP : fiscal::moSVCRS);
    statusNoRotulo(lblScan, [this] { return spdCTe_.StatusDoServico(); });
}

void TF_eDoc_Nativo::consultarStatusMDFeComponente()
{
    // Both servers are queried whatever the first answers and whatever the state; the guard then
    // undoes both mode changes.
    const auto restaura = restaurarModo(spdMDFe_);
    spdMDFe_.setModoOperacao(fiscal::moNormal);
    statusNoRotulo(lblSefaz, [this] { return spdMDFe_.StatusDoServico(); });
    spdMDFe_.setModoOperacao(fiscal::moContingencia);
    statusNoRotulo(lblScan, [this] { return spdMDFe_.StatusDoServico(); });
}

void TF_eDoc_Nativo::consultarStatusNFCeComponente()
{
    // This component is held by pointer and may not exist. Throwing inside the lambda sends that
    // case down the same path as a failure of StatusDoServico. The mode is not changed, so no
    // guard is needed.
    statusNoRotulo(lblSefaz, [this]() -> QString {
        if (!spdNFCe)
            throw std::runtime_error("componente NFCe não criado");
        return spdNFCe->StatusDoServico();
    });
}

// ---- certificate

void TF_eDoc_Nativo::VerificaVencimentoCertificado(const QString& tipo)
{
    // Emptied first, so a warning from an earlier document kind does not linger.
    lblInfoCertificado->setCaption(QString());
    try {
        QDateTime vencimento;
        if (tipo == QLatin1String("cte"))
            vencimento = spdCTe_.VencimentoCertificado();
        else if (tipo == QLatin1String("mdfe"))
            vencimento = spdMDFe_.VencimentoCertificado();
        else if (tipo == QLatin1String("nfe"))
            vencimento = spdNFe_.VencimentoCertificado();
        // Also reached when tipo is none of the three, since the date then keeps its invalid
        // default. The date label is not touched.
        if (!vencimento.isValid()) {
            lblInfoCertificado->setCaption(QStringLiteral("Data de Validade do Certificado não encontrada!"));
            return;
        }
        // The day of the expiry and the days left, both on the server's calendar, which "today" is counted in
        // (the desktop may be in another zone): the instant goes as seconds, no locale text on the way.
        db::Query q(QStringLiteral("Q_DiasCertificado"));
        // Both sides are cast to DATE, so whole days are counted: an expiry later today gives 0,
        // tomorrow at any hour 1, yesterday -1.
        q.setSql(QStringLiteral("SELECT CAST(TO_TIMESTAMP(:VENCIMENTO) AS DATE) - CURRENT_DATE DIAS,"
                                " TO_CHAR(CAST(TO_TIMESTAMP(:VENCIMENTO) AS DATE), 'DD/MM/YYYY') DIA FROM TALMO.DUAL"));
        q.paramByName(QStringLiteral("VENCIMENTO")).setValue(vencimento.toSecsSinceEpoch());
        q.open();
        lblInfoDataCertificado->setCaption(q.fieldByName(QStringLiteral("DIA")).asString());
        // Column 0 is DIAS, so it must stay first in the SELECT.
        const qint64 dias = q.isEmpty() ? 0 : q.fields().at(0)->asInteger();
        // The notice period comes from the parameters when they are open and have a row, else it
        // is 50 days.
        const qint64 aviso = Q_Parametros->active() && !Q_Parametros->isEmpty()
                                 ? Q_Parametros->fieldByName(QStringLiteral("qtd_dias_notificacao")).asInteger()
                                 : 50;
        avisarVencimentoCertificado(dias, aviso);
    } catch (const std::exception& e) {
        // Failures of the query above land here as well as those of the component; the appended
        // exception text tells them apart.
        ui::messageDlg(QStringLiteral("Não foi possível localizar o certificado digital. Favor verifique o parâmetro "
                                      "\"caminho do certificado\"!\r")
                           + QString::fromUtf8(e.what()),
                       ui::mtError, ui::mbOK);
    }
}

} // namespace edoc
