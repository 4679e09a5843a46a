// The service note's TX2 text on the demo notes: 6501 of company 1 (standard layout, one title) and 6502 of
// company 6 in Birigui (two items, two titles).
#include "edoc/kinds/nfse/nfse_tx2_builder.h"
#include "tests/edoc/kinds/nfe/nfe_tx2_fixture.h"
#include <gtest/gtest.h>

namespace {

using nfetest::valores;

// Each test builds the whole text through build() and then picks single fields out of the lines
// with valores(), which gives the values found under a name. Rows are changed with exec() before
// the build, so the builder reads the changed note.
class NfseTx2Test : public nfetest::NfeTx2Test {
protected:
    // The note id is the one field filled in beforehand; the builder finds the rest. The city
    // argument chooses the layout, and an empty printer name leaves the IMPRESSORA line out.
    QStringList build(int id, const QString& cidade, const QString& impressora = {})
    {
        edoc::TNFe nfse;
        nfse.id_nota = id;
        edoc::gerarNFSe(nfse, {cidade, impressora});
        return nfse.NFe;
    }
    // Today comes from the database, as the due dates are counted from its current_date; the test
    // machine's clock or time zone could be a day off.
    QString hoje() { return value(QStringLiteral("SELECT to_char(current_date, 'DD/MM/YYYY')")); }
    QString emDias(int dias) { return value(QStringLiteral("SELECT to_char(current_date + %1, 'DD/MM/YYYY')").arg(dias)); }
};

TEST_F(NfseTx2Test, TheStandardLayoutSumsTheItemsUpInOneRpsGroupAndIsStored)
{
    const QStringList t = build(6501, QStringLiteral("CAMPO GRANDE"), QStringLiteral("HP LaserJet"));
    // A fatal check, because first() and last() below may not be called on an empty list.
    ASSERT_FALSE(t.isEmpty());
    EXPECT_EQ(t.first(), QStringLiteral("INCLUIRRPS"));
    EXPECT_EQ(t.last(), QStringLiteral("SALVARRPS"));
    // Against the 1800 of the note's title, 11.7 is 0.65 %, 54 is 3 %, 18 is 1 % and 27 is 1.5 %.
    // Whole amounts are written without decimals, and a zero is written as "0", not left out.
    const std::pair<const char*, QString> campos[] = {
        {"NumeroRps", QStringLiteral("6501")},
        {"SerieRps", QStringLiteral("1")},
        {"DataEmissao", hoje()},
        {"TipoTributacao", QStringLiteral("6")},
        {"CodigoCidadePrestacao", QStringLiteral("5002704")},
        {"RazaoSocialTomador", QStringLiteral("FRIGORIFICO BOA CARNE S/A")},
        {"CpfCnpjTomador", QStringLiteral("24567890000186")},
        // company 1 is in homologation
        {"InscricaoMunicipalPrestador", QStringLiteral("555555")},
        {"CodigoTributacaoMunicipio", QStringLiteral("1601")},
        {"InscricaoMunicipalTomador", QStringLiteral("88431")},
        {"ValorPis", QStringLiteral("11.7")},
        {"ValorCofins", QStringLiteral("54")},
        {"ValorCsll", QStringLiteral("18")},
        {"ValorIr", QStringLiteral("27")},
        {"ValorInss", QStringLiteral("0")},
        {"QuantidadeServicos", QStringLiteral("1")},
        {"DiscriminacaoServico", QStringLiteral("FRETE DE CARGA REFRIGERADA")},
        {"AliquotaISS", QStringLiteral("2")},
        {"IssRetido", QStringLiteral("2")},
        {"idIntegracao", QStringLiteral("6501")},
        {"IMPRESSORA", QStringLiteral("HP LaserJet")},
        {"EmailDestinatario", QStringLiteral("faturamento@boacarne.com.br;fiscal@boacarne.com.br")},
        {"Assunto", QStringLiteral("NOTA FISCAL DE SERVICO ELETRONICA : 6501")},
        {"Texto", QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica ")},
    };
    // Comparing with a list of one value makes a missing field and a repeated field fail as well
    // as a wrong one.
    for (const auto& [nome, esperado] : campos)
        EXPECT_EQ(valores(t, QLatin1String(nome)), QStringList{esperado}) << nome;
    // One title: its due date, the total in words and the billing address, then the note's observation.
    const QString dados = valores(t, QStringLiteral("dadosimpressao")).value(0);
    // Only the start and the end of the field are compared, so the wording of the amount between
    // them is left open. value(0) gives an empty string if the field is missing, which fails here
    // without an index error.
    EXPECT_TRUE(dados.startsWith(QStringLiteral("NumeroFatura=6501-1|ValorTotalLiquido=1800|DataVencimentoFatura=")
                                 + emDias(30) + QStringLiteral("|PrestacaoServ=xxxxx|ValorExtenso=")))
        << dados.toStdString();
    EXPECT_TRUE(dados.endsWith(QStringLiteral("|EndCobranca=RUA DA COBRANCA, 45 - DOURADOS/MS|Observacao=Frete de carga "
                                              "refrigerada Dourados - Campo Grande")))
        << dados.toStdString();
    // The Birigui groups belong to the other layout; the key column is never a line.
    for (const char* ausente : {"INCLUIRFATURA", "INCLUIRSERVICO", "ID_NOTA_FISCAL=6501", "EmailCCo"})
        EXPECT_FALSE(t.join(u'\n').contains(QLatin1String(ausente), Qt::CaseInsensitive)) << ausente;
    // The stored text separates its lines with CR LF. Skipping empty parts drops the piece after a
    // closing CR LF, so what remains must equal the returned lines one by one.
    EXPECT_EQ(value(QStringLiteral("SELECT arquivo_tx2 FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = 6501"))
                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
              t);
}

TEST_F(NfseTx2Test, ANoteWithoutTitlesCarriesOnlyItsObservationAndAThirdPartyOnlyCarrierAddressGoesAsTheRecipient)
{
    // This leaves the note without a title, removes the addresses of entity 2 and makes entity 10
    // the carrier, so the carrier's address is the one left to mail to.
    exec(QStringLiteral("DELETE FROM talmo_fin.relacionamento_titulo_receber WHERE sequencial_nota_saida = 6501;"
                        "DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 2;"
                        "UPDATE talmo_nfe.nota_fiscal SET sequencial_transportadora = (SELECT sequencial_transportadora"
                        " FROM talmo_ven.transportadora WHERE id_entidade = 10) WHERE id_nota_fiscal = 6501"));
    const QStringList t = build(6501, QStringLiteral("CAMPO GRANDE"));
    // The observation brings its own "|" along, so without a title before it the field starts with
    // the separator.
    EXPECT_EQ(valores(t, QStringLiteral("dadosimpressao")),
              QStringList{QStringLiteral("|Observacao=Frete de carga refrigerada Dourados - Campo Grande")});
    EXPECT_EQ(valores(t, QStringLiteral("EmailDestinatario")), QStringList{QStringLiteral("nfe@pantanal.com.br")});
    // An address that moved up to recipient must not appear a second time as a copy.
    EXPECT_TRUE(valores(t, QStringLiteral("EmailCCo")).isEmpty());
    EXPECT_TRUE(valores(t, QStringLiteral("IMPRESSORA")).isEmpty());
}

TEST_F(NfseTx2Test, TheBiriguiLayoutFollowsTheRpsWithTheInvoicesTheServicesAndTheMailWhateverTheCitysCase)
{
    // Mixed case and outer blanks must lead to the same text. The spelling goes both into the
    // company's row and into the argument, so the queries and the layout rule are tried together.
    for (const QString cidade : {QStringLiteral("BIRIGUI"), QStringLiteral(" Birigui ")}) {
        SCOPED_TRACE(cidade.toStdString());
        exec(QStringLiteral("UPDATE talmo_fis.empresa SET cidade = '%1' WHERE codigo_empresa = 6").arg(cidade));
        const QStringList t = build(6502, cidade);
        const qsizetype salvar = t.indexOf(QStringLiteral("SALVARRPS"));
        // indexOf gives -1 when the line is missing, and the slices below would then cut in the
        // wrong place.
        ASSERT_GT(salvar, 0);
        const QStringList rps = t.mid(0, salvar);
        EXPECT_EQ(valores(rps, QStringLiteral("Numerort")), QStringList{QStringLiteral("6502")});
        EXPECT_EQ(valores(rps, QStringLiteral("CodigoCidade")), QStringList{QStringLiteral("3506508")});
        EXPECT_EQ(valores(rps, QStringLiteral("EmailTomador")), QStringList{QStringLiteral("financeiro.birigui@transdemo.com.br")});
        // The services come to 10 x 150 + 6 x 150 = 2400, the same as the two titles of 1200, and
        // 72 is 3 % of that.
        EXPECT_EQ(valores(rps, QStringLiteral("Cofins")), QStringList{QStringLiteral("72")});
        EXPECT_EQ(valores(rps, QStringLiteral("TributadoNoMunicipio")), QStringList{QStringLiteral("True")});
        // With two titles there is no single due date, so a word stands here and the dates go into
        // the invoice groups after the RPS.
        EXPECT_TRUE(valores(rps, QStringLiteral("DADOSIMPRESSAO")).value(0).contains(QStringLiteral("DataVencimentoFatura=Parcelado")));
        EXPECT_TRUE(valores(rps, QStringLiteral("RazaoTransportadora")).isEmpty());
        EXPECT_TRUE(valores(rps, QStringLiteral("NumeroRps")).isEmpty());
        const QStringList depois = t.mid(salvar + 1);
        EXPECT_EQ(depois.mid(0, 10),
                  (QStringList{"INCLUIRFATURA", "NumFatura=6502-1", "VencimentoFatura=" + emDias(30), "ValorFatura=1200",
                               "SALVARFATURA", "INCLUIRFATURA", "NumFatura=6502-2", "VencimentoFatura=" + emDias(60),
                               "ValorFatura=1200", "SALVARFATURA"}));
        // Two invoice groups of five lines fill positions 0 to 9, and two service groups of seven
        // fill 10 to 23. The mail line is therefore expected at 24, and an extra line in a group
        // would shift it.
        EXPECT_EQ(depois.mid(10, 14),
                  (QStringList{"INCLUIRSERVICO", "Quantidade=10", "Descricao=ARMAZENAGEM DE CARGA", "Codatividade=1104",
                               "ValorUnitario=150", "Aliquota=3", "SALVARSERVICO", "INCLUIRSERVICO", "Quantidade=6",
                               "Descricao=MOVIMENTACAO DE CARGA", "Codatividade=1104", "ValorUnitario=150", "Aliquota=3",
                               "SALVARSERVICO"}));
        EXPECT_FALSE(t.join(u'\n').contains(QLatin1String("ImpostoRetido")));
        EXPECT_EQ(depois.value(24), QStringLiteral("EmailDestinatario=faturamento@boacarne.com.br;fiscal@boacarne.com.br"));
    }
}

TEST_F(NfseTx2Test, ABiriguiNoteWithOneTitleHasNoInvoiceGroupAndTheStandardQueryGivesNothingForIt)
{
    // Note 6502 keeps one of its two titles. The due date then returns to the print data and the
    // invoice groups disappear.
    exec(QStringLiteral("DELETE FROM talmo_fin.relacionamento_titulo_receber WHERE sequencial_titulo_receber = 65022"));
    const QStringList t = build(6502, QStringLiteral("BIRIGUI"));
    EXPECT_FALSE(t.contains(QStringLiteral("INCLUIRFATURA")));
    EXPECT_TRUE(valores(t, QStringLiteral("DADOSIMPRESSAO")).value(0).contains(QStringLiteral("DataVencimentoFatura=") + emDias(30)));
    // A Birigui company's note read as the standard layout: an RPS group without fields.
    const QStringList padrao = build(6502, QStringLiteral("ARACATUBA"));
    // The recipient line straight after the opening line shows that no field was written between
    // them, while the mail part does not depend on the standard query finding a row.
    EXPECT_EQ(padrao.mid(0, 2), (QStringList{"INCLUIRRPS", "EmailDestinatario=faturamento@boacarne.com.br;fiscal@boacarne.com.br"}));
}

TEST(NfseLayout, OneRuleForTheCity)
{
    // Case and outer blanks are ignored, but the whole name must match: "BIRIGUI SP" is another
    // city to this rule, and so is an empty name.
    for (const char* c : {"BIRIGUI", "Birigui", " birigui "})
        EXPECT_TRUE(edoc::layoutBirigui(QString::fromUtf8(c))) << c;
    for (const char* c : {"", "BIRIGUI SP", "ARACATUBA"})
        EXPECT_FALSE(edoc::layoutBirigui(QString::fromUtf8(c))) << c;
}

} // namespace
