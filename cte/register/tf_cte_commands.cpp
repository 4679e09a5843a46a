#include "cte/register/tf_cte.h"
#include "cte/register/tf_cte_sql.h"
#include "cte/register/tf_cte_support.h"
#include "cte/correction/carta_correcao_eletronica_cte_window.h"
#include "cte/copy/cte_copiar_dialog.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/import/cte_importar_arquivo_xml_window.h"
#include "edoc/api/document_manager_factory.h"
#include "frame/routines/database_routines.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/speed_button.h"

namespace cte {

using namespace detail;

// ---- commands

void TF_Cte::B_NovoClick()
{
    TF_EntryGrid5::B_NovoClick();
    exigeEmitente();
    F_CteDetalhe->NovoRegistro(MainTable);
}

void TF_Cte::B_AlteraClick()
{
    TF_EntryGrid5::B_AlteraClick();
    exigeEmitente();
    const QVariant id = idCteAtual();
    F_CteDetalhe->AlteraRegistro(MainTable);
    reabreLista(id);
}

void TF_Cte::B_ExcluiClick()
{
    TF_EntryGrid5::B_ExcluiClick();
    F_CteDetalhe->ExcluiRegistro(MainTable, true, ui::mrYes);
}

void TF_Cte::B_LocalizaClick()
{
    TF_EntryGrid5::B_LocalizaClick();
    MainTable->close();
    MainTable->open();
}

void TF_Cte::CkbEmEmissaoClick() { B_Localiza->click(); }
void TF_Cte::CkbEmitidasClick() { B_Localiza->click(); }
void TF_Cte::CkbDenegadoClick() { B_Localiza->click(); }
void TF_Cte::CkbCanceladoClick() { B_Localiza->click(); }
void TF_Cte::CkbTransmitidoClick() { B_Localiza->click(); }

void TF_Cte::ckbPeriodoClick()
{
    const bool on = ckbPeriodo->checked();
    for (ui::DateEdit* e : {edtDataInicial, edtDataFinal}) {
        e->setEnabled(on);
        e->setReadOnly(!on);
        e->setColor(ui::colorFromName(on ? QStringLiteral("clWindow") : QStringLiteral("clMenu")));
    }
}

void TF_Cte::dblEmpresaCloseUp()
{
    carregaEmitentePadrao();
}

// ---- hand-off to the electronic-document manager

void TF_Cte::fecharReabrirCTe(const QString& Operacao, int id_cte)
{
    const int fechado = frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.CTE"), QStringLiteral("FECHADO"),
                                               QStringLiteral("ID_CTE"), QString(), id_cte)
                            .toInt();
    const bool fechar = fechado == 0 && Operacao == QLatin1String("F");
    const bool reabrir = fechado == 1 && Operacao == QLatin1String("R");
    if (!fechar && !reabrir)
        return;
    try {
        db::Query bloco;
        bloco.setSql(register_sql::closeOrReopenCte());
        bloco.paramByName(QStringLiteral("p_id_cte")).setAsInteger(id_cte);
        bloco.execSql();
    } catch (const db::DatabaseError& e) {
        throw db::DatabaseError(QStringLiteral("Problemas ao Fechar CTe!") + QLatin1Char('\r') + e.message(),
                                e.sqlState(), e.detail());
    }
}

void TF_Cte::B_PrintClick()
{
    TF_EntryGrid5::B_PrintClick();
    const QString emitente = edtEmitente->text().trimmed();
    if (emitente.isEmpty() || emitente == QLatin1String("0")) {
        aviso(QStringLiteral("É obrigatório escolher o emitente antes de gerenciar a transmissão do cte!"));
        edtEmitente->setFocus();
        ui::abort();
    }

    const QVariant atual = idCteAtual();
    edoc::IImplementsEdocRef gerenciador;
    try {
        frame::LimpaClausulaIn(kListaCteEdoc);
        if (MainTable->state() == db::DatasetState::Edit || MainTable->state() == db::DatasetState::Insert)
            MainTable->post();
        const int linhas = cxgCTeDBTableView1->rowCount();
        for (int r = 0; r < linhas; ++r) {
            if (cxgCTeDBTableView1->rowValue(r, QStringLiteral("SEL")).toInt() != 1)
                continue;
            const QVariant id = cxgCTeDBTableView1->rowValue(r, QStringLiteral("ID_CTE"));
            frame::InsereClausulaIn(kListaCteEdoc, id);
            // the ticked row's own state decides, not the current row's
            const QVariant situacao = cxgCTeDBTableView1->rowValue(r, QStringLiteral("SITUACAO"));
            const bool digitacao = db::isNull(situacao) || situacao.toString() == QLatin1String("D");
            if (digitacao && cxgCTeDBTableView1->rowValue(r, QStringLiteral("FECHADO")).toInt() == 0)
                fecharReabrirCTe(QStringLiteral("F"), int(id.toLongLong()));
        }
        if (linhas == 0) {
            informacao(QStringLiteral("Por favor selecione um CTe para continuar!"));
            ui::abort();
        }
        gerenciador = edoc::criarGerenciadorEdoc(empresa().toDouble());
        gerenciador->fncSetEmitenteCTe(double(numero(edtEmitente)));
        gerenciador->gerenciarCTe();
    } catch (...) {
        gerenciador.reset();
        reabreLista(atual);
        throw;
    }
    gerenciador.reset();
    reabreLista(atual);
}

// ---- copy, correction letters, XML import

void TF_Cte::btnCopiarClick()
{
    exigeEmitente();
    const QVariant atual = idCteAtual();
    CteCopiarDialog* dialogo = cteCopiarCreation().create(this);
    try {
        // the copy's queries take the emitter entity's id, not the code typed in the filter
        const QVariant idEmitente = frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ENTIDADE"),
                                                           QStringLiteral("ID_ENTIDADE"),
                                                           QStringLiteral("CODIGO_ENTIDADE"), QString(),
                                                           numero(edtEmitente));
        db::Query& dados = *dialogo->Q_DadosCte;
        dados.close();
        dados.params().setValue(QStringLiteral("ID_CTE"), atual);
        dados.params().setValue(QStringLiteral("EMPRESA"), empresa());
        dados.params().setValue(QStringLiteral("EMITENTE"), idEmitente);
        dados.open();
        dialogo->edtCTe->setText(MainTable->active() && !MainTable->isEmpty()
                                     ? MainTable->fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString()
                                     : QString());
        dialogo->window().showModal();
    } catch (...) {
        dialogo->window().free();
        reabreLista(atual);
        throw;
    }
    dialogo->window().free();
    reabreLista(atual);
}

void TF_Cte::btnCartaCorrecaoCTeClick()
{
    exigeEmitente();
    const QVariant atual = idCteAtual();
    {
        db::Query viagem;
        viagem.setSql(register_sql::tripWithOtherCte());
        viagem.paramByName(QStringLiteral("id_cte")).setValue(atual);
        viagem.open();
        if (viagem.fieldByName(QStringLiteral("qtde")).asInteger() > 0)
            recusa(QStringLiteral("Atenção! Operação não permitida! O CTe está vinculado a uma Viagem que possui "
                                  "outros CTe´s vinculados."));
    }
    CartaCorrecaoEletronicaCTeWindow* carta = cartaCorrecaoEletronicaCTeCreation().create();
    try {
        carta->SetParametroMensageiro(edoc::lerMensageiro(int(empresa().toLongLong())));
        short qtdeCCe = 0;
        carta->gerenciarCCE(int(atual.toLongLong()), qtdeCCe);
    } catch (...) {
        carta->window().free();
        reabreLista(atual);
        throw;
    }
    carta->window().free();
    reabreLista(atual);
}

void TF_Cte::btnImportarXMLClick()
{
    F_CteImportarArquivoXML = cteImportarArquivoXMLCreation().create();
    CteImportarArquivoXMLWindow* janela = F_CteImportarArquivoXML;
    const auto libera = [janela] {
        F_CteImportarArquivoXML = nullptr;
        janela->window().free();
    };
    try {
        janela->v_codigo_empresa = empresa().toDouble();
        janela->window().showModal();
        B_LocalizaClick();
    } catch (...) {
        libera();
        throw;
    }
    libera();
}

} // namespace cte
