// The modality window's show sequence: the design state back, the bank tab, the slip boxes emptied, the
// supplier's account for a new line, the PIX clearing and the favoured party's lock.
#include "finance/payable/modality/formas_lancamento.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/ui/color_names.h"
#include "platform/ui/custom_radio_group.h"
#include "platform/ui/data_aware.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/edit.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

// Prepares the window for the current line in an order that matters: the model goes back to the
// design, the bank tab and layout rules are set, the form's rules run, and only then are the
// account columns filled or cleared and the favoured party locked. The state model is applied
// twice, before the launch-form steps and again at the end.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormShow()
{
    // A window reused for another title starts from its design state (the lock of a favoured party included).
    estado.restauraProjeto();
    db::Query& q = linha();
    FirstTabField = DBEdit2;
    MainTable = &q;
    estado.setHabilitado(QStringLiteral("B_Novo"), !refundMode());
    // Only an edited line brings its own layout; otherwise leiaute_pagfor keeps its value. It must
    // be set before the PagFor test further down.
    if (q.state() == db::DatasetState::Edit)
        leiaute_pagfor = campoLinha("LEIAUTE_PAGFOR");
    estado.setVisivel(QStringLiteral("pnlPagadorItau"), false);
    MostraTabBanco();
    TF_DetailGrid2::FormShow();
    Q_Grid->close();
    const QString forma = campoLinha("MODALIDADE_PAGAMENTO");
    // Runs the bank box's exit handler as if the user had left it, but only for a filled box and a
    // form other than PIX.
    if (forma != kFormaPixTransferencia && forma != kFormaPixQrCode && !DBEdit19->text().isEmpty()
        && saidaBancoFavorecidoPagFor)
        saidaBancoFavorecidoPagFor();
    for (const QString& nome : caixasCodigoBarra())
        if (auto* e = find<ui::Edit>(nome))
            e->setText(QString());
    for (const QString& nome : gruposLeiaute())
        if (auto* rg = find<ui::CustomRadioGroup>(nome))
            rg->setItemIndex(0);
    legendasLeiauteBoleto();
    // Any layout other than "CNAB 240", an empty one included, takes the PagFor path while the
    // Bradesco tab is visible.
    if (estado.visivel(QStringLiteral("TabBradesco")) && leiaute_pagfor != QLatin1String("CNAB 240")) {
        if (regrasSubAbasPagFor)
            regrasSubAbasPagFor();
    } else if (estado.visivel(QStringLiteral("TabHSBC")) && regrasSubAbasHSBC) {
        regrasSubAbasHSBC();
    }
    // The shared Bradesco sub-tab list does not name TabPix, so it is hidden here;
    // regrasBradescoCnab240 shows it again for PIX forms.
    estado.setVisivel(QStringLiteral("TabPix"), false);
    aplicaEstado();
    AplicaFormaLancamentoBB();
    MostraFormaLancamento();
    // Must come before limpaContaPix: a new PIX transfer line then loses the supplier account just
    // filled in, while a new QR-code line keeps it.
    if (q.state() == db::DatasetState::Insert)
        preencheContaFornecedor();
    limpaContaPix();
    const qint64 favorecido = Registro->Q_TituloPagar->fieldByName(QStringLiteral("CODIGO_FAVORECIDO")).asInteger();
    estado.setHabilitado(QStringLiteral("B_AtualizaCadForn"), favorecido == 0);
    if (configuraLeitor)
        configuraLeitor();
    if (favorecido > 0)
        travaFavorecido();
    // The button state and the lock were written after the first apply, so they need this second
    // one.
    aplicaEstado();
    // Read last, so that it holds the bank code left after the filling and clearing above.
    NovoCodBanco = q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).asFloat();
}

// Copies the supplier's bank account into the line, touching only columns that are still empty.
void TF_Titulo_Pagar_Detalhe_Modalidade::preencheContaFornecedor()
{
    db::Query& q = linha();
    const QVariant fornecedor = Registro->Q_TituloPagar->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value();
    // Line column ← supplier column; each step on its own, its errors ignored.
    const std::pair<const char*, const char*> campos[] = {
        {"CODIGO_BANCO_FORNECEDOR", "CODIGO_BANCO"},
        {"CONTA_CORRENTE_FORNECEDOR", "CONTA_CORRENTE"},
        {"DIGITO_CONTA_FORNECEDOR", "DIGITO_CONTA"},
        {"CODIGO_AGENCIA_FORNECEDOR", "CODIGO_AGENCIA"},
        {"DIGITO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA"},
    };
    // The try sits inside the loop, so a failed lookup loses one column and the next ones are
    // still filled.
    for (const auto& [coluna, doFornecedor] : campos) {
        try {
            db::Field& f = q.fieldByName(QLatin1String(coluna));
            if (!f.asString().isEmpty())
                continue;
            const QVariant v = frame::BuscaValorCampo(QStringLiteral("TALMO_MAT.FORNECEDOR"), QLatin1String(doFornecedor),
                                                      QStringLiteral("Codigo_Fornecedor"), QString(), fornecedor);
            if (!db::isNull(v))
                f.setValue(v);
        } catch (...) {
        }
    }
}

// Clears what a PIX line does not use. A transfer loses the bank account and QR code in any
// dataset state; a QR-code line loses the account, key type and key, but only while being edited.
void TF_Titulo_Pagar_Detalhe_Modalidade::limpaContaPix()
{
    db::Query& q = linha();
    const QString forma = campoLinha("MODALIDADE_PAGAMENTO");
    const bool pix = forma == kFormaPixTransferencia;
    const bool qrAlterado = forma == kFormaPixQrCode && q.state() == db::DatasetState::Edit;
    if (!pix && !qrAlterado)
        return;
    QStringList campos = {QStringLiteral("CODIGO_BANCO_FORNECEDOR"),   QStringLiteral("BANCO_CREDITO"),
                          QStringLiteral("CODIGO_AGENCIA_FORNECEDOR"), QStringLiteral("DIGITO_AGENCIA_FORNECEDOR"),
                          QStringLiteral("CONTA_CORRENTE_FORNECEDOR"), QStringLiteral("DIGITO_CONTA_FORNECEDOR")};
    if (pix)
        campos << QStringLiteral("PIX_QRCODE");
    else
        campos << QStringLiteral("TIPO_CHAVE") << QStringLiteral("CHAVE_PIX");
    // Matters for a transfer line that is only being browsed: it must enter edit state before its
    // fields can be cleared.
    if (q.state() != db::DatasetState::Insert && q.state() != db::DatasetState::Edit)
        q.edit();
    for (const QString& c : campos)
        q.fieldByName(c).clear();
}

// Locks the favoured party's data through the state model, so the restauraProjeto call of the next
// FormShow undoes it.
void TF_Titulo_Pagar_Detalhe_Modalidade::travaFavorecido()
{
    for (const QString& b : pesquisasBancoFavorecido())
        estado.setHabilitado(b, false);
    const QColor faceBotao = ui::colorFromName(QStringLiteral("clBtnFace"));
    // The model knows controls by name, so unnamed ones are skipped, as are those bound to another
    // data source.
    for (ui::Component* comp : components()) {
        auto* dados = dynamic_cast<ui::DataAware*>(comp);
        auto* c = dynamic_cast<ui::Control*>(comp);
        if (!dados || !c || c->name().isEmpty() || dados->dataSource() != DS_Titulo_Modalidade)
            continue;
        if (dynamic_cast<ui::DBEdit*>(comp)) {
            if (colunasFavorecido().contains(dados->dataField(), Qt::CaseInsensitive))
                estado.setSomenteLeitura(c->name(), true);
            // Also greys edits that were already read-only in the model for another reason, not
            // just the favoured columns.
            if (estado.somenteLeitura(c->name()))
                estado.setCor(c->name(), faceBotao);
        } else if (dynamic_cast<ui::DBRadioGroup*>(comp)
                   && dados->dataField().compare(QLatin1String("TIPO_PESSOA_FAVORECIDO"), Qt::CaseInsensitive) == 0) {
            estado.setSomenteLeitura(c->name(), true);
        }
    }
}

} // namespace finance
