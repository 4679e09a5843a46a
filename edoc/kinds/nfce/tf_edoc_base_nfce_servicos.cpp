// The point of sale's services after a send, for both windows: the cancellation, the voiding, the resend.
#include "edoc/conexao/conexao_pdv.h"
#include "edoc/conexao/respostas_servidor.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/kinds/nfce/nfce_envio.h"
#include "edoc/kinds/nfce/nfce_servicos.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/messages.h"
#include "platform/ui/rich_log.h"
#include <QScopeGuard>
#include <stdexcept>
#include <utility>

namespace edoc {
namespace {

const QString kTracosServico(40, u'-');

[[noreturn]] void falhaServico(const QString& texto) { throw std::runtime_error(texto.toStdString()); }


} // namespace

QString travarSituacaoCupom(double idCupom)
{
    db::Query q(QStringLiteral("Q_Cancelamento_NFCe"));
    q.setSql(QStringLiteral("SELECT CANCELAMENTO_DATA, SITUACAO, CANCELAMENTO_MOTIVO, NUMERO_CUPOM, DATA_EMISSAO,"
                            " CHAVE_ACESSO, ID_CUPOM FROM TALMO_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM FOR UPDATE"));
    q.paramByName(QStringLiteral("P_ID_CUPOM")).setValue(qint64(idCupom));
    q.open();
    const QString situacao = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("SITUACAO")).asString();
    q.close();
    return situacao;
}

QString cancelarNFCeManager(TF_eDoc_Base& janela, const QString& chave, const QString& justificativa,
                            TTipoEnvioNFCe TipoEnvio)
{
    ConexaoManager& conexao = janela.conexao();
    db::Query& parametros = conexao.Q_Parametros_NFCe_DBE();
    return conexao.post(QStringLiteral("/ManagerAPIWeb/") + rotaNFCe(TipoEnvio).caminho + QStringLiteral("/cancela"),
                        {QStringLiteral("ChaveNota=") + codificarURL(chave) + QStringLiteral("&Justificativa=")
                             + codificarURL(justificativa),
                         QStringLiteral("CNPJ=") + codificarURL(parametros.fieldByName(QStringLiteral("CNPJ")).asString()),
                         QStringLiteral("Grupo=") + codificarURL(parametros.fieldByName(QStringLiteral("EDOC_GRUPO")).asString())});
}

namespace {

// "first|second|rest" of a reply: the protocol, the code and the text.
struct TresCampos {
    QString primeiro, segundo, resto;
    bool completo = false; // both delimiters there
};

TresCampos tresCampos(const QString& retorno, const QString& delimitador)
{
    TresCampos t;
    const qsizetype a = delimitador.isEmpty() ? -1 : retorno.indexOf(delimitador);
    const qsizetype b = a < 0 ? -1 : retorno.indexOf(delimitador, a + delimitador.size());
    if (a < 0) {
        t.primeiro = retorno;
        return t;
    }
    t.primeiro = retorno.left(a);
    if (b < 0) {
        t.segundo = retorno.mid(a + delimitador.size());
        return t;
    }
    t.segundo = retorno.mid(a + delimitador.size(), b - a - delimitador.size());
    t.resto = retorno.mid(b + delimitador.size());
    t.completo = true;
    return t;
}

} // namespace

frame::TRetornoManager lerRetornoCancelamentoNFCe(const QString& retorno, const QString& delimitador)
{
    const TresCampos t = tresCampos(retorno, delimitador);
    frame::TRetornoManager r;
    if (delimitador.isEmpty() || !retorno.contains(delimitador)) {
        r.descricaoRetorno = retorno; // no fields: the whole answer is the reason
        return r;
    }
    r.protocoloCancelamento = t.primeiro;
    r.codigoRetorno = t.segundo;
    r.descricaoRetorno = t.resto;
    return r;
}

frame::TRetornoManager lerRetornoInutilizacaoNFCe(const QString& retorno, const QString& delimitador)
{
    // the cancellation's fields, its first one the voiding's protocol
    frame::TRetornoManager r = lerRetornoCancelamentoNFCe(retorno, delimitador);
    r.protocolo = std::exchange(r.protocoloCancelamento, QString());
    r.retorno_completo = retorno;
    return r;
}

void validarRejeicaoInutilizacao(const QString& retorno, const QString& delimitador)
{
    const bool falhou = retorno.contains(QLatin1String("EXCEPTION"))
                        || retorno.toUpper().contains(QLatin1String("REJEICAO"))
                        || retorno.contains(QStringLiteral("Rejeição"), Qt::CaseInsensitive);
    if (!falhou)
        return;
    const TresCampos t = tresCampos(retorno, delimitador);
    falhaServico(t.completo ? t.resto : retorno);
}

frame::TRetornoManager TF_eDoc_Base::InutilizarNFCe(const QString& Serie, const QString& NotaIni, const QString& NotaFin,
                                                    const QString& motivo, bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio)
{
    const QString ano = QStringLiteral("%1").arg(ServerDate().date().year() % 100, 2, 10, QChar(u'0'));
    db::Query& parametros = conexao_.Q_Parametros_NFCe_DBE();
    const QString retorno = conexao_.post(
        QStringLiteral("/ManagerAPIWeb/") + rotaNFCe(TipoEnvio).caminho + QStringLiteral("/inutiliza"),
        {QStringLiteral("Ano=") + ano, QStringLiteral("Serie=") + codificarURL(Serie), QStringLiteral("NFIni=") + codificarURL(NotaIni),
         QStringLiteral("NFFin=") + codificarURL(NotaFin),
         QStringLiteral("CNPJ=") + codificarURL(parametros.fieldByName(QStringLiteral("CNPJ")).asString()),
         QStringLiteral("Justificativa=") + codificarURL(motivo)});
    const frame::TRetornoManager r = lerRetornoInutilizacaoNFCe(retorno, conexao_.delimitador());
    if (MostrarExcecao)
        validarRejeicaoInutilizacao(retorno, conexao_.delimitador());
    return r;
}

void gravarProtocoloCancelamentoCupom(double idCupom, const QString& protocolo)
{
    try {
        db::Database& pdv = conexaoPDV();
        db::NestedTransaction bloco(pdv.connection(), "protocolo_cancelamento_cupom");
        db::Query q(QStringLiteral("Q_ProtocoloCancelamentoCupom"), kConexaoPDV);
        q.setSql(QStringLiteral("UPDATE TALMO_PDV.CUPOM SET CANCELAMENTO_PROTOCOLO = :PROTOCOLO WHERE ID_CUPOM = :ID_CUPOM"));
        q.paramByName(QStringLiteral("PROTOCOLO")).setAsString(protocolo);
        q.paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(idCupom));
        q.execSql();
        bloco.commit();
    } catch (const std::exception& e) {
        falhaServico(QStringLiteral("Ocorreu o seguinte erro ao atualizar no banco de dados o XML de cancelamento: ")
                     + QString::fromUtf8(e.what()));
    }
}

void TF_eDoc_Base::CancelarNFCe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa,
                                ui::RichLog* mmFita, const QString& UserName, TTipoEnvioNFCe TipoEnvio)
{
    const RotaNFCe rota = rotaNFCe(TipoEnvio);
    const auto log = [&](const QString& texto, const char* nomeCor = "clBlack", bool negrito = false) {
        registrarLogNFCe(*this, texto, mmFita, id_Cupom, ui::colorFromName(QString::fromLatin1(nomeCor)), negrito);
    };
    log(kTracosServico);
    log(QStringLiteral("Cancelando ") + rota.palavra + QStringLiteral("..."));
    try {
        const QString data = fDataServidor().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        {
            // The check and the record of the cancellation in one block on the locked row: a second station
            // waits here and then finds the coupon no longer authorised. Nothing is logged into the coupon
            // while its row is held.
            db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
            db::NestedTransaction bloco(base.connection(), "cancelamento_cupom");
            if (travarSituacaoCupom(id_Cupom) != QLatin1String("A")) {
                bloco.rollback();
                ui::messageDlg(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal de consumidor "
                                              "eletrônica na situação \"Autorizada\"!"),
                               ui::mtWarning, ui::mbOK);
                log(kTracosServico);
                return;
            }
            if (existeFechamentoCaixa(id_Cupom))
                falhaServico(QStringLiteral("Fechamento de caixa já realizado."));
            setarCupomCancelado(data, Justificativa, UserName, id_Cupom);
            bloco.commit();
        }

        // Recorded before the post; a reply that does not come is asked by key, never posted again.
        QString resposta, perdida;
        try {
            resposta = cancelarNFCeManager(*this, chave_Acesso, Justificativa, TipoEnvio);
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            perdida = QString::fromUtf8(e.what());
            log(QStringLiteral("   ") + perdida, "clRed", true);
            log(QStringLiteral("   Sem a resposta do cancelamento: consultando a ") + rota.palavra
                + QStringLiteral(" no Manager e-Doc..."));
        }
        frame::TRetornoManager evento;
        if (perdida.isEmpty()) {
            edoc::validaException(resposta, conexao_.delimitador());
            evento = lerRetornoCancelamentoNFCe(resposta, conexao_.delimitador());
        }
        const frame::TRetornoManager consulta = consultarNFCeManager(chave_Acesso, TipoEnvio, id_Cupom);
        if (consulta.situacao != QLatin1String("C")) {
            if (!perdida.isEmpty())
                falhaServico(perdida);
            log(QStringLiteral("   ") + evento.descricaoRetorno, "clRed", true);
        } else {
            gravarProtocoloCancelamentoCupom(id_Cupom, consulta.protocoloCancelamento);
            log(QStringLiteral("   Evento Registrado e Vinculado a ") + rota.palavra + QStringLiteral("!"), "clGreen", true);
        }
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = QString::fromUtf8(e.what());
        ui::messageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento do Cupom! ") + mensagem, ui::mtError, ui::mbOK);
        log(QStringLiteral("   ") + mensagem, "clRed", true);
        ui::abort();
    }
    log(kTracosServico);
}

void TF_eDoc_Base::TratarRejeicaoManagerNFCe(const QString& retorno, double idCupom)
{
    const QString maiusculo = retorno.toUpper();
    if (!maiusculo.contains(QLatin1String("DATA-HORA DE EMISSAO ATRASADA"))
        && !maiusculo.contains(QLatin1String("ESPDMANNFCESTANDBYEXCEPTION")))
        return;
    conexaoPDV();
    db::Query q(QStringLiteral("Q_ResolverContingenciaOffline"), kConexaoPDV);
    q.setSql(QStringLiteral("UPDATE TALMO_PDV.CUPOM SET RESOLVER_CONTINGENCIA_OFFLINE = 0 WHERE ID_CUPOM = :ID_CUPOM"
                            " AND RESOLVER_CONTINGENCIA_OFFLINE = 1"));
    q.paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(idCupom));
    q.execSql();
}

bool TF_eDoc_Base::ReenviarNFCe(double idCupom, ui::RichLog* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                                const QString& UserName, TTipoEnvioNFCe TipoEnvio, int docPendente)
{
    QString situacao, chave, ignorado;
    {
        conexaoPDV();
        db::Query q(QStringLiteral("Q_NFCe"), kConexaoPDV);
        q.setSql(QStringLiteral("SELECT SITUACAO, CHAVE_ACESSO, SITUACAO_CUPOM_IGNORADO FROM TALMO_PDV.CUPOM"
                                " WHERE ID_CUPOM = :ID_CUPOM"));
        q.paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(idCupom));
        q.open();
        const auto fechar = qScopeGuard([&] { q.close(); });
        if (q.isEmpty())
            return false;
        situacao = q.fieldByName(QStringLiteral("SITUACAO")).asString();
        chave = q.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed();
        ignorado = q.fieldByName(QStringLiteral("SITUACAO_CUPOM_IGNORADO")).asString();
    }
    if (chave.isEmpty())
        return false;
    const auto log = [&](const QString& texto) { RegistrarLogNFCe(texto, mmFita, idCupom); };
    const frame::TRetornoManager servidor = consultarNFCeManager(chave, TipoEnvio, idCupom);
    const QString& s = servidor.situacao;
    if (s == QLatin1String("A")) {
        if (situacao != QLatin1String("A")) {
            log(QStringLiteral("O Cupom está AUTORIZADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema."));
            setarSituacaoNFCeAutorizada(servidor);
            log(QStringLiteral("Atualização realizada!"));
            log(servidor.descricaoRetorno);
        }
        return true;
    }
    if (s == QLatin1String("C")) {
        log(QStringLiteral("O Cupom está CANCELADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema."));
        if (situacao != QLatin1String("C")) {
            setarCupomCancelado(servidor.dataCancelamento, QStringLiteral("Cancelamento da NFCe"), UserName, idCupom);
            log(QStringLiteral("Atualização realizada!"));
            log(servidor.descricaoRetorno);
        }
        return false;
    }
    if (s == QLatin1String("RECEBIDA") || s == QLatin1String("ENVIADA") || s == QLatin1String("REGISTRADA")
        || s == QLatin1String("P")) {
        const QString resultado = ResolverNFCe(idCupom, chave, mmFita, TipoEnvio);
        if (docPendente == 1)
            TratarRejeicaoManagerNFCe(resultado, idCupom);
        const frame::TRetornoManager depois = consultarNFCeManager(chave, TipoEnvio, idCupom);
        aplicarRetornoNFCe(*this, depois, mmFita, TipoEnvio);
        return depois.situacao == QLatin1String("A");
    }
    if (!s.isEmpty()) {
        const frame::TRetornoManager depois = consultarNFCeManager(chave, TipoEnvio, idCupom);
        log(depois.descricaoRetorno);
        return !depois.descricaoRetorno.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive);
    }
    // the server does not know the coupon: it never took it
    if (situacao == QLatin1String("P"))
        setarSituacaoNFCeDigitacao(idCupom);
    if (ignorado == QLatin1String("N") && situacao == QLatin1String("I")) {
        setarSituacaoNFCeNaoTransmitida(idCupom);
        log(QStringLiteral("Documento Não encontrado. Cupom foi ANULADA"));
        return false;
    }
    return EnviarNFCe(idCupom, mmFita, FormaEmissaoSelecionada, TipoEnvio);
}

} // namespace edoc
