// The native manager's MDFe tab on a demo database of its own, against the fake tax authority on 127.0.0.1:
// the demo manifests 601 and 602 in typing with their own keys before each test, the window opened on them.
#pragma once
#include "tests/edoc/native/envio_cte_fixture.h"
#include "edoc/kinds/mdfe/mdfe_regras.h"
#include "tests/edoc/kinds/mdfe/mdfe_demo.h"
#include "platform/db/query.h"
#include "platform/ui/combo_box.h"

namespace edoctest {

class EnvioMDFeTest : public EnvioCTeTest {
protected:
    QString nomeBanco() const override { return QStringLiteral("edoc_mdfe_envio"); }
    void SetUp() override
    {
        EnvioCTeTest::SetUp();
        configurarMDFe(5);
        // The demo manifests in typing with their own keys, whatever the test before left.
        exec(sqlMDFesDemoEmDigitacao());
        // no mail leaves a test that has no mail server of its own
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET servidor_smtp = NULL WHERE codigo_empresa = 1"));
    }
    void TearDown() override
    {
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_mdfe ON talmo_fis.mdfe"));
        EnvioCTeTest::TearDown();
    }
    void configurarMDFe(int tempoLimite) { ambiente->configurarMDFe(fake.baseUrl(), tempoLimite); }

    QString mdfe(int id, const char* coluna)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_fis.mdfe WHERE id_mdfe = %2").arg(QLatin1String(coluna)).arg(id));
    }
    QString chaveMDFe(int id) { return mdfe(id, "chave_acesso"); }
    QString arquivo(int id) { return QDir(ambiente->pastaXml()).filePath(chaveMDFe(id) + QStringLiteral("-mdfe.xml")); }

    // The manager opened on these manifests (list 16), everything ticked; look, then leave.
    void naJanelaMDFe(std::initializer_list<int> ids, const std::function<void(edoc::TF_eDoc_Nativo&)>& look)
    {
        frame::LimpaClausulaIn(16);
        for (int id : ids)
            frame::InsereClausulaIn(16, id);
        session->modal.once("TF_eDoc_Nativo", [look](ui::Form& f) {
            auto& w = static_cast<edoc::TF_eDoc_Nativo&>(f);
            esperaStatusDaEntrada(w);
            w.b_SelecionarTodosClick();
            look(w);
            w.B_SairClick();
        });
        edoc::criarGerenciadorEdoc(1)->gerenciarMDFe();
    }
    void contingencia(edoc::TF_eDoc_Nativo& w, const QString& motivo)
    {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Modo de Emissão alterado com sucesso para Contingência"));
        w.comboModo->setItemIndex(1);
        w.alterarModoEmissao();
        w.ComboBoxMotivoContingencia->setText(motivo);
    }
    int recepcoesMDFe() const { return fake.requests(QStringLiteral("MDFeRecepcaoSinc")); }
    int consultasMDFe() const { return fake.requests(QStringLiteral("MDFeConsulta")); }

    // The stored XML is the component's file, a valid mdfeProc whose signature verifies.
    void expectMdfeProc(int id)
    {
        const QByteArray gravado = mdfe(id, "arquivo_mdfe").toUtf8();
        ASSERT_FALSE(gravado.isEmpty());
        EXPECT_EQ(gravado, tests::readFile(arquivo(id)));
        xml::Schemas::validate(gravado, tests::mdfeSchemaDir() + QStringLiteral("/procMDFe_v3.00.xsd"),
                               QStringLiteral("mdfeProc"));
        QString why;
        EXPECT_TRUE(xml::verifySignatures(gravado, &why)) << why.toStdString();
        EXPECT_EQ(QString::fromUtf8(gravado).section(QStringLiteral("<nProt>"), 1).section(QStringLiteral("</nProt>"), 0, 0),
                  mdfe(id, "numero_protocolo"));
    }
};

} // namespace edoctest
