// The managers' dialogs over the real database with scripted dialogs and modal shows: companies 901 and
// 902 with a carrier each whose CNPJ is the company's, a user of company 901 who may work with every
// company, and a recording native manager that a test can install as the active one.
#pragma once
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/implements_edoc.h"
#include "edoc/api/native_manager.h"
#include "platform/db/query.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/fiscal/mdfe/tspd_mdfe.h"
#include "platform/fiscal/nfe/tspd_nfe.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/edoc/edoc_fixture.h"
#include "tests/edoc/empty_edoc_contract.h"
#include <QDir>
#include <functional>
#include <memory>

namespace edoctest {

// A native manager that records the voidings asked of it and answers each with `resposta`; its resolve runs
// `aoResolver` and its progress box is `progresso`, when a test gives them.
class GerenciadorNativoGravador : public ContratoEdocVazio, public edoc::NativeManager {
public:
    struct Pedido {
        QStringList argumentos; // year, CNPJ, model, series, initial, final, justification
    };
    std::vector<Pedido> pedidos;
    frame::TRetornoManager resposta;
    std::function<void()> aoPedir; // runs when a voiding is asked, before it is answered (or throws)
    std::function<void(db::Query&)> aoResolver;
    ui::RichLog* progresso = nullptr;

    fiscal::TspdNFe& spdNFe() override { return nfe_; }
    fiscal::TspdCTe& spdCTe() override { return cte_; }
    fiscal::TspdMDFe& spdMDFe() override { return mdfe_; }
    void releaseWindow() override { }
    db::Query* selecionarNFe() override { return selecionar(); }
    db::Query* selecionarCTe() override { return selecionar(); }
    void InformacoesDoCancelamento(ui::Component*) override { }
    db::Query& Q_NFeSelecionada() override { return selecao; }
    db::Query& Q_ParametrosVendas() override { return selecao; }
    ui::TabSheet* TabSheetRomaneio() override { return nullptr; }
    void resolverNFeFacade(db::Query& Q_Notas) override
    {
        if (aoResolver)
            aoResolver(Q_Notas);
    }
    ui::RichLog* RichProgresso() override { return progresso; }
    frame::TRetornoManager InutilizarNFe(const QString& aAno, const QString& aCNPJCPF, const QString& aModelo,
                                         const QString& aSerie, const QString& aNFIni, const QString& aNFFin,
                                         const QString& aJustificativa) override
    {
        pedidos.push_back({{aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin, aJustificativa}});
        if (aoPedir)
            aoPedir();
        return resposta;
    }
    void imprimeCartaFrete(bool) override { }
    void previewAbastecimentoViagem(bool) override { }

    db::Query selecao{QStringLiteral("Q_Selecao")}; // the documents the manager reports as selected
    db::Query* selecionar()
    {
        selecao.close();
        selecao.open();
        return &selecao;
    }

private:
    fiscal::TspdNFe nfe_;
    fiscal::TspdCTe cte_;
    fiscal::TspdMDFe mdfe_;
};

class DialogosTest : public EdocTest {
protected:
    void SetUp() override
    {
        EdocTest::SetUp();
        session = std::make_unique<ui::testing::ScriptedSession>(
            [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); });
        tests::execSql(QStringLiteral(
            "INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES"
            " (94701, 4701, 'TRANSPORTADORA SP', '11.222.333/0001-81'),"
            " (94702, 4702, 'TRANSPORTADORA SEM ESTADO', '44.555.666/0001-72'),"
            " (94703, 4703, 'CLIENTE QUALQUER', '11.222.333/0001-81');"
            "INSERT INTO talmo_ven.transportadora (id_entidade, gerar_conhecimento_transporte) VALUES"
            " (94701, 1), (94702, 1), (94703, 0);"
            "INSERT INTO talmo_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa, acesso_todas_empresas)"
            // the user's own company is the current one
            " VALUES (994701, 'Usuário dos testes dos diálogos', session_user, 901, 1)"));
    }
    void TearDown() override
    {
        session.reset();
        ui::testing::processEvents();
        tests::execSql(QStringLiteral(
            "DELETE FROM talmo_fis.cte_inutilizacao WHERE codigo_empresa IN (901, 902) OR codigo_empresa IS NULL;"
            "DELETE FROM talmo_mat.inutilizacao_nfe WHERE codigo_empresa IN (901, 902);"
            "DELETE FROM talmo_ven.transportadora WHERE id_entidade BETWEEN 94700 AND 94799;"
            "DELETE FROM talmo_ven.entidade WHERE id_entidade BETWEEN 94700 AND 94799;"
            "DELETE FROM talmo_ven.parametros WHERE codigo_empresa IN (901, 902);"
            "DELETE FROM talmo_rh.funcionario WHERE codigo_funcionario = 994701"));
        edoc::eDocNativoCreation().install({});
        EdocTest::TearDown();
    }

    // The recording manager as the factory leaves it: the active native manager.
    GerenciadorNativoGravador& instalarNativo()
    {
        for (const char* name : {"nfeConfig.ini", "cteConfig.ini", "mdfeConfig.ini", "nfceConfig.ini"})
            config(QLatin1String(name), "Ambiente=1\r\n");
        nativo = std::make_unique<GerenciadorNativoGravador>();
        edoc::eDocNativoCreation().install([this] {
            return edoc::IImplementsEdocRef(static_cast<edoc::IImplementsEdoc*>(nativo.get()), [](edoc::IImplementsEdoc*) { });
        });
        referencia = edoc::criarGerenciadorEdoc(901);
        return *nativo;
    }

    static QString png(const QString& name) { return QDir(QStringLiteral(CTE_BINARY_DIR)).filePath(name); }
    static QVariant valor(const QString& sql)
    {
        db::Query q;
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0).value();
    }

    std::unique_ptr<ui::testing::ScriptedSession> session;
    std::unique_ptr<GerenciadorNativoGravador> nativo;
    edoc::IImplementsEdocRef referencia;
};

} // namespace edoctest
