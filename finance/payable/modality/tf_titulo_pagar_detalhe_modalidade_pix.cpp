// The PIX places of the modality window: one key filter and check for every key field, the longest key by key
// type, the BR Code check of the QR-code fields, the save's key check and Banrisul's bank fields by key type.
#include "finance/payable/modality/formas_lancamento.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/pix_brcode.h"
#include "finance/payable/modality/pix_chave.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "frame/routines/control_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/messages.h"
#include "platform/ui/speed_button.h"

namespace finance {

namespace {

QString tipoEscolhidoPix(const ui::DBRadioGroup* g)
{
    const int i = g->itemIndex();
    return i >= 0 && i < g->values.size() ? g->values.at(i) : QString();
}

// Purposes of the Bradesco CNAB 240 and Sofisa PIX sub-tabs (caption, FINALIDADE_DOC).
const std::pair<const char*, const char*> kFinalidadesPix[] = {
    {" Crédito em Conta", "01"},
    {"Pagamento de Aluguel/Condomínio", "02"},
    {"Pagamento de Duplicata/Títulos", "03"},
    {"Pagamento de Dividendos", "04"},
    {"Pagamento de Mensalidade Escolar", "05"},
    {"Pagamento de Salários", "06"},
    {"Pagamento a Fornecedores", "07"},
    {"Operações de Câmbios/Fundos/Bolsa de Valores", "08"},
    {"Repasse de Arrecadação/Pagamento de Tributos", "09"},
    {"Transferência Internacional em Real", "10"},
    {"DOC para Poupança", "11"},
    {"DOC para Depósito Judicial", "12"},
    {"Outros", "13"},
    {"Pagamento de bolsa auxílio", "16"},
    {"Remuneração à cooperado", "17"},
    {"Pagamento de honorários", "18"},
    {"Pagamento de prebenda (Remuneração a padres e sacerdotes)", "19"},
};

} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::ligaPix()
{
    struct LugarPix {
        const char* tipo;
        ui::Control* chave;
        const char* qr; // nullptr: none
    };
    const LugarPix lugares[] = {
        {"cxDBRG_tipo_chave_pix", DBM_chave_pix, "DBM_pix_qrcode"},
        {"ckb_Banrisul_tipo_chave_pix", edt_Banrisul_chave_pix, nullptr},
        {"ckb_Sofisa_tipo_chave_pix", find<ui::DBEdit>(QStringLiteral("edt_Sofisa_chave_pix")), "edt_sofisa_pix_qrcode"},
    };
    for (const LugarPix& l : lugares) {
        auto* tipo = find<ui::DBRadioGroup>(QLatin1String(l.tipo));
        ui::Control* chave = l.chave;
        ligaChavePix(chave, [tipo] { return tipoEscolhidoPix(tipo); });
        tipo->onChange = [tipo, chave] { tamanhoCampoChavePix(chave, tipoEscolhidoPix(tipo)); };
        if (l.qr) {
            auto* qr = find<ui::DBMemo>(QLatin1String(l.qr));
            qr->onExit = [qr] {
                const QString texto = qr->text();
                if (texto.isEmpty())
                    return;
                const QString motivo = ValidaBrCode(texto);
                if (!motivo.isEmpty()) {
                    ui::messageDlg(mensagemBrCodeInvalido(motivo), ui::mtError, ui::mbOK);
                    qr->setFocus();
                    ui::abort();
                }
            };
        }
    }
    ckb_Banrisul_tipo_chave_pix->onClick = [this] { chavePixBanrisulClick(); };
    QStringList itens, valores;
    for (const auto& [legenda, valor] : kFinalidadesPix) {
        itens << QString::fromUtf8(legenda);
        valores << QLatin1String(valor);
    }
    for (const char* nome : {"cxDBRG_tipo_do_pagamento", "ckb_sofisa_tipo_do_pagamento"}) {
        auto* finalidade = find<ui::DBRadioGroup>(QLatin1String(nome));
        finalidade->setItems(itens);
        finalidade->values = valores;
    }
    // The save's key check: the line's key as the Bradesco CNAB 240 key field shows it.
    verificaChavePix = [this] {
        db::Query& q = linha();
        const QString chave = campoLinha("CHAVE_PIX");
        const QString erro = finance::verificaChavePix(campoLinha("TIPO_CHAVE"), chave);
        if (!erro.isEmpty()) {
            ui::messageDlg(erro, ui::mtError, ui::mbOK);
            return false;
        }
        if (chavePixGravada(chave) != chave) {
            if (q.state() != db::DatasetState::Insert && q.state() != db::DatasetState::Edit)
                q.edit();
            q.fieldByName(QStringLiteral("CHAVE_PIX")).setAsString(chavePixGravada(chave));
        }
        return true;
    };
}

void TF_Titulo_Pagar_Detalhe_Modalidade::chavePixBanrisulClick()
{
    // Through the model, so that the dispatcher's final apply keeps the lock.
    const int i = ckb_Banrisul_tipo_chave_pix->values.indexOf(campoLinha("TIPO_CHAVE"));
    const bool trava = estado.habilitado(QStringLiteral("ckb_Banrisul_tipo_chave_pix")) && i >= 0 && i <= 3;
    for (const char* nome : {"edtBanrisulBancoFornecedor", "dbAgFornBanrisul", "dbDigAgFornBanrisul",
                             "dbCcFornBanrisul", "dbDigCcFornBanrisul"})
        editavelLista(QLatin1String(nome), !trava);
    estado.setHabilitado(QStringLiteral("btnBanrisulBancoFornecedor"), !trava);
    aplicaEstado();
}

} // namespace finance
