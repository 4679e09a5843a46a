// "Documentos" on the notes' tabs: the duplicates (standard or a customer routine) or bank slips of the
// ticked notes' titles, the return voucher, the pending stubs and the pallet voucher, each previewed; or,
// when the company's default account sends its slips through a remittance service, only that inclusion.
#include "edoc/api/boletos_faturamento.h"
#include "edoc/api/rotinas_duplicata.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/kinds/nfe/documento.h"
#include "edoc/kinds/nfe/nfe_sql.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/installation_settings.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/abort.h"
#include "platform/ui/form.h"
#include "platform/ui/messages.h"
#include <QScopeGuard>
#include <stdexcept>

namespace edoc {

const QStringList& nomesRotinasDuplicata()
{
    static const QStringList nomes{QStringLiteral("EX_EDOC_IMPRESSAO_DUPLICATA_DRAVEMONTE"),
                                   QStringLiteral("EX_EDOC_IMPRESSAO_DUPLICATA_TOLVARINE"),
                                   QStringLiteral("EX_IMPRESSAO_DUPLICATA_DRAVEMONTE")};
    return nomes;
}

std::map<QString, RotinaDuplicata>& rotinasDuplicata()
{
    static std::map<QString, RotinaDuplicata> rotinas;
    return rotinas;
}

void carregaRotinasDuplicataInstalacao()
{
    struct Registro : RegistroRotinasDuplicata {
        void registra(const QString& nome, RotinaDuplicata rotina) override
        {
            if (rotina && nomesRotinasDuplicata().contains(nome))
                rotinasDuplicata()[nome] = std::move(rotina);
        }
    } registro;
    frame::loadInstallationPlugins(QStringLiteral("DuplicatePrintRoutines"), kEntradaRotinasDuplicata, &registro);
}

void DocumentoNFe::documentos() { janela.imprimirDocumentosNotas(); }

namespace {

constexpr int kListasDocumentos[] = {7, 8, 9};

void limpaListasDocumentos()
{
    for (int lista : kListasDocumentos)
        frame::LimpaClausulaIn(lista);
}

QString texto(const QStringList& linhas) { return linhas.join(QLatin1Char('\n')); }

// The manager as a customer routine sees it.
class Chamada : public GerenciadorDuplicatas {
public:
    explicit Chamada(TF_eDoc_Base& j)
        : j_(j)
    {
    }
    ui::Form& janela() override { return j_; }
    QString sqlImpressaoDuplicata() const override { return j_.sql_impressao_duplicata; }

private:
    TF_eDoc_Base& j_;
};

// The customer routine of a name: false when none is registered under it (or loading the installation's
// routines failed, which the log says).
bool executaRotinaDuplicata(TF_eDoc_Base& janela, const QString& nome)
{
    try {
        carregaRotinasDuplicataInstalacao();
    } catch (const std::exception& e) {
        janela.exibirLog(frame::mensagemDe(e), frame::vermelho());
    }
    const auto& rotinas = rotinasDuplicata();
    const auto it = rotinas.find(nome);
    if (it == rotinas.end() || !it->second)
        return false;
    Chamada chamada(janela);
    it->second(chamada);
    return true;
}

} // namespace

QString TF_eDoc_Base::escolheSqlDuplicata(db::Dataset& documentos)
{
    documentos.first();
    const QString ramo =
        frame::RamoAtividadeEmpresa(documentos.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()).trimmed();
    if (ramo != QLatin1String("FRIG") && ramo != QLatin1String("SOAP"))
        return texto(manager_sql::impressaoDuplicata());
    if (documentos.fieldByName(QStringLiteral("MARCHANT")).asInteger() > 0
        || documentos.fieldByName(QStringLiteral("DISTRIBUIR")).asString() == QLatin1String("C"))
        return texto(manager_sql::duplicataMarchant());
    db::Query verifica(QStringLiteral("Q_VerificaMarchant"));
    verifica.setSql(manager_sql::verificaMarchant());
    verifica.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))
        .setValue(documentos.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).value());
    verifica.open();
    return texto(verifica.field(0).asInteger() > 0 ? manager_sql::duplicataSemTitulo()
                                                   : manager_sql::impressaoDuplicataMetodoC());
}

bool TF_eDoc_Base::titulosBaixados()
{
    db::Query q(QStringLiteral("Q_TitulosBaixados"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT COUNT(*)
          FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER RT
          JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER
         WHERE RT.SEQUENCIAL_NOTA_SAIDA IN (SELECT CI.NUMERO FROM TALMO.CLAUSULA_IN CI WHERE CI.CHAVE = 9)
           AND T.DATA_BAIXA IS NULL
        )sql"));
    q.open();
    return q.field(0).asInteger() == 0;
}

void TF_eDoc_Base::imprimirDocumentosNotas()
{
    db::Query& selecao = *selecionarNFe();
    // 1. The default account's remittance: a service only takes its inclusion; another kind prints nothing.
    const QString remessa = tipoRemessaContaBoleto();
    if (remessa == QLatin1String("PM") || remessa == QLatin1String("PA") || remessa == QLatin1String("PG")) {
        enviarBoletosPlugBoleto();
        return;
    }
    if (remessa != QLatin1String("SM")) {
        limpaListasDocumentos();
        return;
    }

    // 2. The buttons off (abroad the pre-printed panel's), on again however it ends.
    const bool exterior = frame::ValorConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860;
    const auto botoes = [this, exterior](bool habilitar) {
        if (exterior)
            habilitaControlesImpressao(habilitar, false);
        else
            habilitarBotoes(habilitar, habilitar);
    };
    botoes(false);
    const auto reabilita = qScopeGuard([&botoes] { botoes(true); });

    // The selection accepted before anything prints (a refused note's duplicates would come out first).
    verificaSelecaoAutorizada(selecao);

    BoletosFaturamento* boletos = nullptr;
    const auto solta = [this, &boletos] {
        limpaListasDocumentos();
        Q_Documentos_Financeiros->close();
        if (boletos)
            boletos->window().release();
        boletos = nullptr;
    };
    const auto fim = qScopeGuard(solta);

    // 4. The ticked notes into list 7 (a return invoice by the window's rule) and their exit notes.
    limpaListasDocumentos();
    const RegraDevolucao devolucao = selecao.isEmpty()
        ? RegraDevolucao::nenhuma
        : regraDevolucaoBoletos(selecao);
    QList<double> notas;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        notas << selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat();
        if (entraNaLista7(selecao, devolucao))
            frame::InsereClausulaIn(7, selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).value());
    }
    db::Query& documentos = *Q_Documentos_Financeiros;
    documentos.close();
    documentos.open();

    // 5, 6. The duplicate SQL of the first row; portfolio notes to list 8 (duplicates), the others to 9 (slips).
    sql_impressao_duplicata = documentos.isEmpty() ? QString() : escolheSqlDuplicata(documentos);
    bool duplicatas = false;
    bool comBoleto = false;
    bool ultimaDevolucao = false;
    double empresa = 0;
    for (documentos.first(); !documentos.eof(); documentos.next()) {
        ultimaDevolucao = marcaDevolucao(documentos, devolucao);
        const bool duplicata = documentos.fieldByName(QStringLiteral("DUPLICATA")).asString() == QLatin1String("S");
        frame::InsereClausulaIn(duplicata ? 8 : 9, documentos.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).value());
        (duplicata ? duplicatas : comBoleto) = true;
        empresa = documentos.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    }

    // 7. The slip window, also for titles that have a slip already.
    boletos = boletosFaturamentoCreation().create(this);
    boletos->setEmpresa(empresa);
    boletos->setEnviaBoletoApenasSeNaoExistir(0);
    // The last exit note a return invoice that takes slips: they are shown as return slips.
    if (ultimaDevolucao)
        boletos->setNotaDevolucao(1);

    // 8. The duplicates by the installation's layout.
    if (duplicatas) {
        const QString layout = frame::ValorConfiguracao(QStringLiteral("IMPRIME_DUPLICATA")).toString().toUpper();
        if (layout == QLatin1String("PADRAO")) {
            boletos->imprimirDuplicatas();
        } else if (nomesRotinasDuplicata().contains(layout)) {
            if (!executaRotinaDuplicata(*this, layout))
                ui::messageDlg(QStringLiteral("Não foi possível executar a impressão da(s) duplicata(s)!"), ui::mtError, ui::mbOK);
        } else if (!layout.trimmed().isEmpty()) {
            frame::aviso(QStringLiteral("Layout de Duplicata (") + layout
                         + QStringLiteral(") não homologado para o eDoc! Verifique os parametros de configuração do sistema."));
            ui::abort();
        }
    }

    // 10. The bank slips, unless every title was settled.
    if (comBoleto) {
        if (titulosBaixados())
            frame::aviso(QStringLiteral("Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser feito "
                                        "direto no programa de Títulos a Receber."));
        else if (validarHomologacaoBoletos())
            boletos->GerenciarGeracaoBoleto(TOperacaoBoleto::opVisualizar, true, false);
    }

    // 11. The return voucher of the last ticked note.
    if (!notas.isEmpty())
        imprimeVoucher(notas.last(), false);

    // 12. The lists emptied and the slip window gone before the stubs and the pallets.
    solta();

    // 13, 14. The pending stubs and the pallet voucher; their failures are left alone.
    try {
        imprimeCanhotosPendentes(false);
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception&) {
    }
    try {
        if (!notas.isEmpty())
            imprimeValePallet(notas.last(), false);
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception&) {
    }
}

} // namespace edoc
