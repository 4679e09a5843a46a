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

// The four PIX places: key type, key, QR code, purpose group (each by name; a place whose tab does not make
// its controls is left out).
struct LugarPix {
    const char* tipo;
    const char* chave;
    const char* qr;         // nullptr: none
    const char* finalidade; // nullptr: none
    bool itau;
};

const LugarPix kLugaresPix[] = {
    {"cxTipoChave", "memoChave", "memoQRCode", "cxDBRG_itau_pix", true},
    {"cxDBRG_tipo_chave_pix", "DBM_chave_pix", "DBM_pix_qrcode", "cxDBRG_tipo_do_pagamento", false},
    {"ckb_Sofisa_tipo_chave_pix", "edt_Sofisa_chave_pix", "edt_sofisa_pix_qrcode", "ckb_sofisa_tipo_do_pagamento", false},
    {"ckb_Banrisul_tipo_chave_pix", "edt_Banrisul_chave_pix", nullptr, nullptr, false},
};

void itensFinalidade(ui::DBRadioGroup* grupo, std::span<const ValorLista> lista)
{
    QStringList itens, valores;
    for (const ValorLista& v : lista) {
        itens << QString::fromUtf8(v.legenda);
        valores << QLatin1String(v.valor);
    }
    grupo->setItems(itens);
    grupo->values = valores;
}

} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::tipoChavePixMudou(const QString& tipoNome, bool doUsuario)
{
    for (const LugarPix& l : kLugaresPix) {
        if (tipoNome != QLatin1String(l.tipo))
            continue;
        auto* tipo = find<ui::DBRadioGroup>(QLatin1String(l.tipo));
        auto* chave = find<ui::Control>(QLatin1String(l.chave));
        if (!tipo || !chave)
            return;
        // Itaú empties the key when the user changes its type (showing another line keeps that line's key).
        if (l.itau && doUsuario) {
            db::Query& q = linha();
            if (q.active() && !q.fieldByName(QStringLiteral("CHAVE_PIX")).asString().isEmpty()) {
                if (q.state() != db::DatasetState::Insert && q.state() != db::DatasetState::Edit)
                    q.edit();
                q.fieldByName(QStringLiteral("CHAVE_PIX")).clear();
            }
        }
        tamanhoCampoChavePix(chave, tipoEscolhidoPix(tipo));
        return;
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ligaPix()
{
    for (const LugarPix& l : kLugaresPix) {
        auto* tipo = find<ui::DBRadioGroup>(QLatin1String(l.tipo));
        ui::Control* chave = find<ui::Control>(QLatin1String(l.chave));
        if (!tipo || !chave)
            continue;
        ligaChavePix(chave, [tipo] { return tipoEscolhidoPix(tipo); });
        const QString nome = QLatin1String(l.tipo);
        // a change the user makes has the focus in the choice; one from showing another line does not
        tipo->onChange = [this, tipo, nome] { tipoChavePixMudou(nome, tipo->focused()); };
        if (l.finalidade)
            if (auto* finalidade = find<ui::DBRadioGroup>(QLatin1String(l.finalidade))) {
                if (l.itau)
                    itensFinalidade(finalidade, kServicosItau);
                else
                    itensFinalidade(finalidade, kServicosBradesco);
            }
        if (auto* qr = l.qr ? find<ui::Control>(QLatin1String(l.qr)) : nullptr) {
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
