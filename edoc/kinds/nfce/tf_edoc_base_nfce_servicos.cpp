// The point of sale's services after a send, for both windows: the cancellation and the voiding.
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
#include <stdexcept>

namespace edoc {
namespace {

const QString kTracosServico(40, u'-');

[[noreturn]] void falhaServico(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

// The coupon's row locked on "Data_Base", where its cancellation is written, and its situation read again.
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

} // namespace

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
    r.protocoloCancelamento = t.primeiro;
    r.codigoRetorno = t.segundo;
    r.descricaoRetorno = t.resto;
    return r;
}

frame::TRetornoManager lerRetornoInutilizacaoNFCe(const QString& retorno, const QString& delimitador)
{
    const TresCampos t = tresCampos(retorno, delimitador);
    frame::TRetornoManager r;
    r.protocolo = t.primeiro;
    r.codigoRetorno = t.segundo;
    r.descricaoRetorno = t.resto;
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

} // namespace edoc
