#pragma once
// The modality window's test fixture: the banks of the tabs with electronic remittance, bar-code types, entity
// accounts and a supplier's PIX key; the register on a title with the editor's lines open, and the window shown
// for a new or a changed line with a handler run on it.
#include "finance/api/install_windows.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/query.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include <QRadioButton>
#include <functional>

namespace modalidade_teste {

using finance::TF_Titulo_Pagar;
using finance::TF_Titulo_Pagar_Detalhe_Modalidade;

class ModalidadeTest : public TitulosPagarTest {
protected:
    void SetUp() override
    {
        TitulosPagarTest::SetUp();
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_modalidade"));
        // The banks of the tabs, only those the database does not hold yet (other suites add some of them).
        exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fin.banco (codigo_banco, nome_banco) VALUES
  (1, 'MOD BANCO DO BRASIL'), (33, 'MOD SANTANDER'), (41, 'MOD BANRISUL'), (237, 'MOD BRADESCO'), (341, 'MOD ITAU'),
  (356, 'MOD REAL'), (399, 'MOD HSBC'), (409, 'MOD UNIBANCO'), (422, 'MOD SAFRA'), (637, 'MOD SOFISA'),
  (745, 'MOD CITIBANK'), (756, 'MOD SICOOB')
ON CONFLICT DO NOTHING;
UPDATE talmo_fin.banco SET remessa_pagamento_eletronico = 'remessa', leiaute_pagfor = 'CNAB 240'
 WHERE codigo_banco IN (1, 33, 41, 237, 341, 356, 399, 409, 422, 637, 745, 756);
INSERT INTO talmo_fin.tipo_codbar (id_tipo_codbar, codigo_banco, descricao, codigo_barra_padrao) VALUES
  (901, 341, 'PADRAO ITAU', 1), (902, 341, 'OUTRO ITAU', 0), (903, 237, 'SEM PADRAO', 0);
INSERT INTO talmo_fin.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, codigo_banco, codigo_agencia,
                                               digito_agencia, conta_corrente, digito_conta, ativa)
VALUES (9062, 202, 756, '0001', '9', '70001', '3', 0), (9063, 202, 1, '3344', '1', '80002', '4', 1);
UPDATE talmo_mat.fornecedor SET tipo_chave = '03', chave_pix = '11111111000191' WHERE codigo_fornecedor = 5001;
)SQL"));
        finance::installWindows();
        w = ui::FormPtr<TF_Titulo_Pagar>(ui::createForm<TF_Titulo_Pagar>());
        ASSERT_NE(finance::F_Titulo_Pagar_Detalhe_Modalidade, nullptr);
        janela = finance::F_Titulo_Pagar_Detalhe_Modalidade;
    }
    void TearDown() override
    {
        w.reset();
        exec(QStringLiteral(R"SQL(
DELETE FROM talmo_fin.titulo_pagar_modalidade;
DELETE FROM talmo_fin.config_boleto WHERE id_tipo_codbar BETWEEN 901 AND 903;
DELETE FROM talmo_fin.tipo_codbar WHERE id_tipo_codbar BETWEEN 901 AND 903;
DELETE FROM talmo_fin.conta_corrente_entidade WHERE id_conta_corrente_entidade IN (9062, 9063);
UPDATE talmo_mat.fornecedor SET tipo_chave = NULL, chave_pix = NULL WHERE codigo_fornecedor = 5001;
UPDATE talmo_fin.banco SET remessa_pagamento_eletronico = NULL;
DELETE FROM talmo_fin.banco WHERE nome_banco LIKE 'MOD %';
)SQL"));
        TitulosPagarTest::TearDown();
    }

    static void addLinha(qint64 id, qint64 titulo, const QString& colunas = {}, const QString& valores = {})
    {
        exec(QStringLiteral("INSERT INTO talmo_fin.titulo_pagar_modalidade (id_titulo_pagar_modalidade, "
                            "sequencial_titulo_pagar, valor, codigo_indice%1) VALUES (%2, %3, 10.00, 1%4)")
                 .arg(colunas.isEmpty() ? QString() : QStringLiteral(", ") + colunas)
                 .arg(id)
                 .arg(titulo)
                 .arg(valores.isEmpty() ? QString() : QStringLiteral(", ") + valores));
    }
    // The register on the title, the editor's lines of it open.
    db::Query& linhas(qint64 titulo)
    {
        abre(*w, 0, 0, "S", "S", "S");
        EXPECT_TRUE(w->Q_TituloPagar->locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), titulo));
        auto& l = *finance::F_Titulo_Pagar_Detalhe->linhasModalidade;
        l.abre(titulo);
        return *l.Q_Titulo_Modalidade;
    }
    // The user leaves the paying bank (the first field) before anything else, as its exit decides the tab.
    static void saiDoBanco(TF_Titulo_Pagar_Detalhe_Modalidade& m)
    {
        if (m.DBEdit2->focused())
            ui::testing::leave();
    }
    // Runs the handler on the window shown for a change of the current line, then closes it without saving.
    void altera(db::Query& q, const std::function<void(TF_Titulo_Pagar_Detalhe_Modalidade&)>& handler)
    {
        session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe_Modalidade"), [this, handler](ui::Form& f) {
            auto& m = dynamic_cast<TF_Titulo_Pagar_Detalhe_Modalidade&>(f);
            handler(m);
            if (m.MainTable->state() != db::DatasetState::Browse)
                m.MainTable->cancel();
            m.close();
        });
        janela->AlteraRegistro(&q);
    }
    void novo(db::Query& q, const std::function<void(TF_Titulo_Pagar_Detalhe_Modalidade&)>& handler)
    {
        session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe_Modalidade"), [handler](ui::Form& f) {
            auto& m = dynamic_cast<TF_Titulo_Pagar_Detalhe_Modalidade&>(f);
            handler(m);
            if (m.MainTable->state() != db::DatasetState::Browse)
                m.MainTable->cancel();
            m.close();
        });
        janela->NovoRegistro(&q);
    }
    // The next global search: its result column checked, the row whose column holds the value chosen.
    void escolhe(int resultado, const QString& coluna, const QVariant& valor)
    {
        session->modal.once<frame::TF_PesquisaGlobal>([resultado, coluna, valor](frame::TF_PesquisaGlobal& f) {
            EXPECT_EQ(f.ResultField, resultado);
            ASSERT_TRUE(f.Query->locate(coluna, valor));
            f.DBGrid1->setFocusedRow(f.Query->recNo() - 1);
            f.B_OK->click();
        });
    }
    // A new line of title 1 whose paying bank the user types first.
    void novaLinha(int banco, const std::function<void(TF_Titulo_Pagar_Detalhe_Modalidade&, db::Query&)>& handler)
    {
        db::Query& q = linhas(1);
        novo(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
            ui::testing::typeAndLeave(m.DBEdit2, QString::number(banco));
            handler(m, q);
        });
    }
    // The only line of title 1, saved with these columns, changed in the window.
    void linhaSalva(const QString& colunas, const QString& valores,
                    const std::function<void(TF_Titulo_Pagar_Detalhe_Modalidade&, db::Query&)>& handler)
    {
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_modalidade"));
        addLinha(11, 1, colunas, valores);
        db::Query& q = linhas(1);
        altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) { handler(m, q); });
    }
    // A user's click on an item of a radio group.
    static void clicaItem(TF_Titulo_Pagar_Detalhe_Modalidade& m, const char* grupo, int item)
    {
        auto* g = m.find<ui::DBRadioGroup>(QLatin1String(grupo));
        ui::testing::focus(g);
        g->findChildren<QRadioButton*>().at(item)->click();
        ui::testing::processEvents();
    }
    static QString campo(const db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }
    static QStringList abasVisiveis(const TF_Titulo_Pagar_Detalhe_Modalidade& m)
    {
        QStringList abas;
        for (const finance::AbaBanco& a : finance::abasBancos())
            if (m.estado.visivel(QLatin1String(a.aba))) {
                abas << QLatin1String(a.aba) + QLatin1Char('=') + m.find<ui::TabSheet>(QLatin1String(a.aba))->caption();
                EXPECT_TRUE(m.find<ui::TabSheet>(QLatin1String(a.aba))->tabVisible()) << a.aba;
            } else {
                EXPECT_FALSE(m.find<ui::TabSheet>(QLatin1String(a.aba))->tabVisible()) << a.aba;
            }
        return abas;
    }

    ui::FormPtr<TF_Titulo_Pagar> w;
    TF_Titulo_Pagar_Detalhe_Modalidade* janela = nullptr;
};

} // namespace modalidade_teste
