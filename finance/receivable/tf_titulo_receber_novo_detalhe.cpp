#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace finance {

TF_Titulo_Receber_Novo_Detalhe* F_Titulo_Receber_Novo_Detalhe = nullptr;

TF_Titulo_Receber_Novo_Detalhe::TF_Titulo_Receber_Novo_Detalhe(TF_Titulo_Receber_Novo* Registro)
    : frame::TF_DetailGrid2(Registro, QStringLiteral("F_Titulo_Receber_Novo_Detalhe"))
    , Registro(Registro)
{
    setCaption(QStringLiteral("Detalhes do Título a Receber"));
    b_parcela = new ui::SpeedButton(ToolBar1, QStringLiteral("b_parcela"), QStringLiteral("G&erar Parcelas"));
    b_parcela->setHint(QStringLiteral("Gera as parcelas do Título"));

    Q_Parametros = add(new db::Query(QStringLiteral("Q_Parametros")));
    Q_Parametros->setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4050*/ P.*"),
        QStringLiteral("  FROM TALMO_FIN.PARAMETROS P"),
        QStringLiteral(" WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    });

    rgOrigem = new ui::DBRadioGroup(this, QStringLiteral("rgOrigem"), QStringLiteral("Origem"));
    rgOrigem->setColumns(7);
    rgOrigem->setAlign(ui::Align::Top);
    rgOrigem->setDataSource(Registro->DS_Titulo_Receber);
    rgOrigem->setDataField(QStringLiteral("ORIGEM"));

    pnlCorrespondente = new ui::Panel(this, QStringLiteral("pnlCorrespondente"));
    pnlCorrespondente->setBevelOuter(ui::Bevel::None);
    pnlCorrespondente->setVisible(false);

    setSize(900, 560);
}

TF_Titulo_Receber_Novo_Detalhe::~TF_Titulo_Receber_Novo_Detalhe()
{
    if (F_Titulo_Receber_Novo_Detalhe == this)
        F_Titulo_Receber_Novo_Detalhe = nullptr;
}

void TF_Titulo_Receber_Novo_Detalhe::FormCreate()
{
    TF_DetailGrid2::FormCreate();
    PreencheOrigem();
    ImpressaoBoletoPelaTelaTituloReceber = false;
    vErroHomologacao = false;
}

void TF_Titulo_Receber_Novo_Detalhe::FormShow()
{
    PesquisarConta = false;
    mora = 0;
    multa = 0;
    plano_contas_unificado = int(frame::ValorConfiguracao(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toDouble());
    nUtilizaEmpresaLocal = int(frame::ValorConfiguracao(QStringLiteral("UTILIZA_EMPRESA_LOCAL")).toDouble());
    AbreParametros();
    if (!ImpressaoBoletoPelaTelaTituloReceber)
        TF_DetailGrid2::FormShow();
    MainTable = Registro->Q_Titulo_Receber;
    gerou_parcela = 0;
    gerou_abatimento_integral = 0;
}

void TF_Titulo_Receber_Novo_Detalhe::AbreParametros()
{
    const db::Query& titulos = *Registro->Q_Titulo_Receber;
    Q_Parametros->close();
    Q_Parametros->paramByName(QStringLiteral("CODIGO_EMPRESA"))
        .setValue(titulos.active() ? titulos.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value() : QVariant());
    Q_Parametros->open();
}

void TF_Titulo_Receber_Novo_Detalhe::PreencheOrigem()
{
    utiliza_academico = int(frame::ValorConfiguracao(QStringLiteral("UTILIZA_ACADEMICO")).toDouble());
    QStringList itens{QStringLiteral("Diversos"), QStringLiteral("Previsões"), QStringLiteral("Faturamento"),
                      QStringLiteral("Contrato"), QStringLiteral("Adiantamento")};
    QStringList valores{QStringLiteral("D"), QStringLiteral("P"), QStringLiteral("F"), QStringLiteral("T"),
                        QStringLiteral("A")};
    if (utiliza_academico == 1) {
        itens << QStringLiteral("Mensalidades");
        valores << QStringLiteral("M");
    }
    itens << QStringLiteral("Conversão");
    valores << QStringLiteral("O");
    rgOrigem->values = valores;
    rgOrigem->setItems(itens);
}

void TF_Titulo_Receber_Novo_Detalhe::EmpresaLocalExit() {}

void TF_Titulo_Receber_Novo_Detalhe::verifica_conta_contabil(double) {}

void TF_Titulo_Receber_Novo_Detalhe::ValidaContaCorrente() {}

void TF_Titulo_Receber_Novo_Detalhe::BloqueiaEmpresa() {}

void TF_Titulo_Receber_Novo_Detalhe::BloqueiaDataEmissao() {}

} // namespace finance
