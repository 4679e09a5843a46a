// The emission modes, the service status and the certificate expiry of the document-server manager, all
// read from and changed in the document server.
#include "edoc/api/document_server.h"
#include "edoc/control/documento_gerenciado.h"
#include "edoc/server/tf_edoc.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/timer.h"
#include "frame/routines/log_routines.h"

namespace edoc {

namespace {

// Asks the document server for the emission mode, service status and certificate expiry, and shows
// its answers in the window. A mode change sends the chosen word, validates the answer and then
// updates the controls; a status query takes the status button, checks for an expired certificate
// and only then interprets the answer. The combo's item positions are shared knowledge between the
// list builders and the status readers. This suffix in an item's text is the only mark of a
// disabled mode, so itemModoDesabilitado and desabilitarItemModo must both use it.
const QLatin1String kDesabilitado(" (Desabilitado)");

using frame::preto;

} // namespace

// ---- the mode lists

void TF_eDoc::preencherModos(const QStringList& modos)
{
    // The permission is read before the list is filled: a new window does not know it yet.
    vPermiteContigenciaFSDA = permiteContingenciaFSDA();
    comboModo->setItems(modos);
    // Index 1 is FS-DA in both the NF-e and CT-e lists, so the two must keep it there. Without the
    // permission it reads "FS-DA (Desabilitado)".
    if (!vPermiteContigenciaFSDA)
        desabilitarItemModo(comboModo, 1, true);
}

void TF_eDoc::carregarModosNFe()
{
    // The parameters are loaded first because the third item is their svc value. With no row that
    // item is an empty text, which keeps EPEC at index 3.
    TF_eDoc_Base::carregarParametros();
    const QString svc = Q_Parametros->isEmpty() ? QString() : Q_Parametros->fieldByName(QStringLiteral("svc")).asString();
    preencherModos({QStringLiteral("Normal"), QStringLiteral("FS-DA"), svc, QStringLiteral("EPEC")});
}

void TF_eDoc::carregarModosCTe()
{
    // validarStatusCTe selects by position in its own word list, so both must keep the order
    // Normal, FS-DA, SVC-RS, SVC-SP.
    preencherModos({QStringLiteral("Normal"), QStringLiteral("FS-DA"), QStringLiteral("SVC-RS"), QStringLiteral("SVC-SP")});
}

void TF_eDoc::carregarModosMDFeServidor() { comboModo->setItems({QStringLiteral("Normal"), QStringLiteral("Contingência")}); }

// value() gives an empty string for an index outside the list, so -1 for no selection counts as
// not disabled.
bool TF_eDoc::itemModoDesabilitado(int indice) const { return comboModo->items().value(indice).endsWith(kDesabilitado); }

void TF_eDoc::desabilitarItemModo(ui::ComboBox* combo, int indice, bool desabilitar)
{
    // This only adds the mark: passing false does nothing, and an item is enabled again by
    // refilling the list. The null test must stay first, since the last one reads the combo.
    if (!combo || vPermiteContigenciaFSDA || !desabilitar || indice < 0 || indice >= combo->items().size())
        return;
    QStringList itens = combo->items();
    // Stops a second call from adding the suffix twice.
    if (itens.at(indice).endsWith(kDesabilitado))
        return;
    // The selection is saved because setItems replaces the whole list. If the selected item is the
    // one being disabled, the tag becomes -1, so it no longer records a usable mode index.
    const int selecionado = combo->itemIndex();
    if (selecionado == indice)
        combo->tag = -1;
    itens[indice] += kDesabilitado;
    combo->setItems(itens);
    combo->setItemIndex(selecionado);
}

// ---- the mode in force

void TF_eDoc::consultarModoAtual()
{
    try {
        // The active tab's kind reads it; compared in upper case here.
        const QString modo = documentoDaAba()->modoNoServidor().toUpper();
        // The upper-cased word must match an item's spelling, so "NORMAL" becomes "Normal" while
        // "EPEC" passes as it is.
        selecionarItemModo(modo == QLatin1String("NORMAL") ? QStringLiteral("Normal") : modo);
        pnlStatusComunicacaoManager->setVisible(false);
        GroupBoxProgresso->setVisible(true);
        GroupBoxEdoc->setVisible(true);
    } catch (const std::exception& e) {
        // Reached when the server cannot be read; the communication panel is hidden again only by
        // a later call that succeeds.
        FSemControle = true;
        mostrarFalhaComunicacao(QString::fromUtf8(e.what()));
    }
}

// ---- mode changes

void TF_eDoc::alterarModoNFe(const QString& descricao)
{
    // The request takes the mode without its hyphen, while descricao keeps the spelling shown to
    // the user. "Normal" and "EPEC" go unchanged.
    QString palavra = descricao;
    if (palavra == QLatin1String("FS-DA"))
        palavra = QStringLiteral("FSDA");
    else if (palavra == QLatin1String("SVC-AN"))
        palavra = QStringLiteral("SVCAN");
    else if (palavra == QLatin1String("SVC-RS"))
        palavra = QStringLiteral("SVCRS");
    try {
        RichProgresso_->clear();
        exibirLog(QStringLiteral("Solicitando alteração de modo ..."), preto());
        const QString retorno = requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfe/modo?Modo=") + palavra);
        exibirLog(QStringLiteral("recuperando retorno ..."), preto());
        validaException(retorno);
        validarModo(retorno);
        // Every mode but Normal counts as contingency here, unlike the CT-e change, which calls
        // concluirAlteracaoModo only for FS-DA.
        const bool contingencia = descricao.toUpper() != QLatin1String("NORMAL");
        concluirAlteracaoModo(contingencia, contingencia, descricao);
    } catch (const std::exception& e) {
        falhaAlteracaoModo(e);
        // The list shows the server's mode again.
        atualizarStatusNFe();
    }
}

void TF_eDoc::alterarModoCTe(const QString& descricao)
{
    try {
        RichProgresso_->clear();
        exibirLog(QStringLiteral("Solicitando alteração de modo ..."), preto());
        const QString retorno =
            requisitarServidor(QStringLiteral("/ManagerAPIWeb/cte/modo?Modo=") + QString(descricao).remove(QLatin1Char('-')).trimmed());
        exibirLog(QStringLiteral("recuperando retorno ..."), preto());
        validaException(retorno);
        validarModo(retorno);
        // At index 1, FS-DA, the status is not read again; for the other modes the refresh
        // reselects the item the server reports.
        if (comboModo->itemIndex() != 1)
            atualizarStatusCTe();
        if (descricao.toUpper() != QLatin1String("FS-DA")) {
            GroupBoxMotivoContingencia->setVisible(false);
            ui::messageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para ") + descricao, ui::mtInformation,
                           ui::mbOK);
        } else {
            concluirAlteracaoModo(true, true, descricao);
        }
    } catch (const std::exception& e) {
        falhaAlteracaoModo(e);
    }
}

// ---- service status

void TF_eDoc::atualizarStatusNFe()
{
    // With either of these two emission codes, a disabled button or this country code, nothing is
    // requested and the log stays untouched.
    const short forma = obterFormaEmissaoNFe().codigo;
    if (frame::ValorConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860 || !btnAtualizaStatus->enabled()
        || forma == 5 || forma == 4)
        return;
    tomarBotaoStatus();
    // its own lines go at the end, not those of an operation that ran before it
    const int antes = int(RichProgresso_->lines().size());
    exibirLog(QStringLiteral("Consultando Status do Serviço..."), preto());
    const QString retorno = requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfe/status"));
    // An expired certificate ends the query here, before the list is refilled or the timer
    // changed, and the waiting line stays in the log.
    if (verificarCertificadoVencido(retorno))
        return;
    // The list is refilled before validarStatus interprets the answer, as setItems afterwards
    // would replace the items under the selection.
    carregarModosNFe();
    // In EPEC the answer skips validaException and the periodic refresh is turned off; in other
    // modes the timer starts only once the answer has passed.
    if (validarStatus(retorno) != QLatin1String("EPEC")) {
        validaException(retorno);
        TimerAtualizaStatus->setEnabled(true);
    } else {
        TimerAtualizaStatus->setEnabled(false);
    }
    RichProgresso_->removeFrom(antes);
}

// The text after the first occurrence of a marker; the whole text less the marker's length when absent.
QString TF_eDoc::depoisDe(const QString& texto, const QString& marcador)
{
    // In "X=1MODO=2" the marker "MODO=" is found at 3, so mid(8) returns "2".
    const int p = int(texto.indexOf(marcador));
    return texto.mid(p < 0 ? marcador.size() - 1 : p + marcador.size());
}

// The type completes the request path and the member pointer picks the reader for its answer, so
// "cte" asks for /ManagerAPIWeb/cte/status and runs validarStatusCTe. An exception on the way
// leaves the timer unstarted and the waiting line in the log.
void TF_eDoc::consultarStatusServico(const QString& tipo, void (TF_eDoc::*exibir)(const QString&))
{
    if (!btnAtualizaStatus->enabled())
        return;
    tomarBotaoStatus();
    const int antes = int(RichProgresso_->lines().size());
    exibirLog(QStringLiteral("Consultando Status do Serviço..."), preto());
    const QString retorno = requisitarServidor(QStringLiteral("/ManagerAPIWeb/") + tipo + QStringLiteral("/status"));
    if (verificarCertificadoVencido(retorno))
        return;
    validaException(retorno);
    (this->*exibir)(retorno);
    RichProgresso_->removeFrom(antes);
    TimerAtualizaStatus->setEnabled(true);
}

void TF_eDoc::atualizarStatusCTe() { consultarStatusServico(QStringLiteral("cte"), &TF_eDoc::validarStatusCTe); }

void TF_eDoc::validarStatusCTe(const QString& retorno)
{
    // The labels as the NFe reader gives them; the CTe's own mode words and list.
    const int antes = comboModo->itemIndex();
    validarStatus(retorno);
    // validarStatus may move the selection, so the earlier one is put back; it then stands if the
    // CT-e word is not recognised.
    comboModo->setItemIndex(antes);
    QString t = depoisDe(retorno, QStringLiteral("AMBIENTE="));
    t = depoisDe(t, QStringLiteral("MODOATUAL="));
    // Only the ten characters after the marker are searched, then the word is cut by its known
    // length: text starting with "SVCRS" gives five characters and index 2. The later comparison
    // is case-sensitive, so "Normal" selects index 0.
    const QString proximos = t.left(10).toUpper();
    QString palavra;
    if (proximos.contains(QLatin1String("NORMAL")))
        palavra = t.left(6);
    else if (proximos.contains(QLatin1String("FSDA")))
        palavra = t.left(4);
    else if (proximos.contains(QLatin1String("SVCRS")) || proximos.contains(QLatin1String("SVCSP")))
        palavra = t.left(5);
    palavra = palavra.trimmed();
    const QStringList palavras{QStringLiteral("Normal"), QStringLiteral("FSDA"), QStringLiteral("SVCRS"), QStringLiteral("SVCSP")};
    if (palavras.contains(palavra))
        comboModo->setItemIndex(int(palavras.indexOf(palavra)));
    // The tag remembers the index in force on the server, and the contingency reason box shows
    // only for index 1, FS-DA.
    comboModo->tag = comboModo->itemIndex();
    GroupBoxMotivoContingencia->setVisible(comboModo->itemIndex() == 1);
}

// ---- certificate expiry

void TF_eDoc::VerificaVencimentoCertificado(const QString& tipo)
{
    lblInfoCertificado->setCaption(QString());
    try {
        // Parameters already open are reused. Without a row the request carries empty values and
        // the warning limit is 50 days.
        if (!Q_Parametros->active())
            TF_eDoc_Base::carregarParametros();
        const bool linha = !Q_Parametros->isEmpty();
        const auto valor = [&](const char* nome) {
            return linha ? Q_Parametros->fieldByName(QLatin1String(nome)).asString() : QString();
        };
        const qint64 aviso = linha ? Q_Parametros->fieldByName(QStringLiteral("qtd_dias_notificacao")).asInteger() : 50;
        // The values are encoded: a blank or an "&" would break the request.
        QString caminho = QStringLiteral("/ManagerAPIWeb/") + tipo + QStringLiteral("/modo?GETVENCIMENTOCERTIFICADO");
        if (tipo == QLatin1String("nfse"))
            caminho += QStringLiteral("&nomecidade=") + codificarURL(valor("cidade"));
        caminho += QStringLiteral("&Grupo=") + codificarURL(valor("edoc_grupo")) + QStringLiteral("&CNPJ=")
                   + codificarURL(valor("cnpj"));
        const QString retorno = requisitarServidor(caminho);
        validaException(retorno);
        // An empty answer can pass validation, so it is caught before the date conversion.
        if (retorno.isEmpty()) {
            lblInfoCertificado->setCaption(QStringLiteral("Data de Validade do Certificado não encontrada!"));
            return;
        }
        lblInfoDataCertificado->setCaption(retorno);
        // The database counts the days, so its own date decides and not the workstation's. Time of
        // day is dropped: expiry at any hour tomorrow gives 1, and yesterday gives -1.
        db::Query q(QStringLiteral("Q_DiasCertificado"));
        q.setSql(QStringLiteral("SELECT CAST(TO_DATE(:data, 'DD/MM/YYYY HH24:MI:SS') AS DATE) - CURRENT_DATE DIAS"
                                "  FROM TALMO.DUAL"));
        q.paramByName(QStringLiteral("data")).setAsString(retorno.trimmed());
        q.open();
        avisarVencimentoCertificado(q.isEmpty() ? 0 : q.fields().at(0)->asInteger(), aviso);
    } catch (const std::exception& e) {
        ui::messageDlg(QStringLiteral("Não foi possível localizar o certificado digital. Favor verifique o cadastro no "
                                      "Manager eDoc!\r")
                           + QString::fromUtf8(e.what()),
                       ui::mtError, ui::mbOK);
    }
}

} // namespace edoc
