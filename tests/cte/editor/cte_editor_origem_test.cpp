// Loading a source CTe by its access key into the edited CTe: which keys find a source, what each finality
// takes of it, the detail rows copied once, the lists shown afterwards, and the CTe that is never loaded.
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/page_control.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"

using namespace ui::testing;

namespace {

// Turns text into std::string so that a failed comparison prints it readably. It is used mostly on
// the long row texts.
std::string t(const QString& s) { return s.toStdString(); }

// Stored as the access key of the source and passed to each load, so both sides meet through this
// one constant.
const QString kChave = QStringLiteral("50240111222333000181570010000007771000095104");
const QString kNaoEncontrada = QStringLiteral("ATENÇÃO. Chave de Acesso não encontrada ou o CTe não esta autorizado");
// The detail rows of the source are written in SQL with 9510 and ids from 95101 spelled out, so
// changing this constant alone would part the source from its lists.
constexpr int kFonte = 9510;
// Id and code of the same entity are kept different on purpose: 1531 is what the CTe stores, 61531
// what the user types. A load that mixed them up would fail the party checks.
constexpr int kDestinatarioComCep = 1531, kCodDestinatarioComCep = 61531;
constexpr int kRota = 9531;

class CteEditorOrigemTest : public CteEditorTest {
public:
    static void SetUpTestSuite()
    {
        // The reference rows are shared by the whole suite and inserted once. The entity insert
        // has no ON CONFLICT clause, so repeating it would run into the row already there.
        if (!firstSetUp<CteEditorOrigemTest>())
            return;
        // Supplies what the source refers to: tax situations, operation, components, insurer,
        // recipient, postal codes, a rural property and a route. Rows that others name come first,
        // such as material 9531 before its two components. City 1, city 2 and entity 111 must
        // exist already.
        tests::execSql(QStringLiteral(R"SQL(
INSERT INTO talmo_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao, codigo_tipo_reducao)
VALUES ('00', 'TRIBUTADA INTEGRALMENTE', 1, 0) ON CONFLICT DO NOTHING;
INSERT INTO talmo_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, codigo_tipo_tributacao, operacao)
VALUES ('01', 'TRIBUTAVEL', 1, 'S') ON CONFLICT DO NOTHING;
INSERT INTO talmo_mat.natureza_operacao (codigo_natureza_operacao, nome, operacao, tipo_natureza)
VALUES (6951, 'SAIDA DA ORIGEM', 'S', 'FE') ON CONFLICT DO NOTHING;
INSERT INTO talmo_mat.material (codigo_material, nome) VALUES (9531, 'FRETE') ON CONFLICT DO NOTHING;
INSERT INTO talmo_fis.cte_componente_transporte (id_cte_componente_transporte, codigo_material, descricao)
VALUES (9531, 9531, 'FRETE PESO'), (9532, 9531, 'PEDAGIO') ON CONFLICT DO NOTHING;
INSERT INTO talmo_fis.seguradora (id_seguradora, nome) VALUES (9531, 'SEGURADORA ORIGEM') ON CONFLICT DO NOTHING;
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, tipo_pessoa, cpf_cnpj, endereco, numero, bairro,
  id_cidade, cidade, uf, cep, ativa)
VALUES (1531, 61531, 'DESTINATARIO COM CEP', 'J', NULL, 'RUA DEST', '2', 'BAIRRO DEST', 2, 'SAO PAULO', 'SP',
  '01100-001', 1);
INSERT INTO talmo_fin.cep (cep, codigo_cidade) VALUES ('79002-100', 1), ('01100-001', 2) ON CONFLICT DO NOTHING;
INSERT INTO talmo_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, cep, endereco, numero, bairro,
  id_cidade, cidade, uf)
VALUES (9591, 111, 'FAZENDA DA ORIGEM', '79002-100', 'ESTRADA DA ORIGEM', 'KM 5', 'ZONA RURAL', 1, 'CAMPO GRANDE', 'MS')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fis.rota_transportadora (id_rota_transportadora, descricao, id_cidade_origem, id_cidade_destino, km, ativo)
VALUES (9531, 'CG - SP ORIGEM', 1, 2, 1014, 1) ON CONFLICT DO NOTHING;
)SQL"));
    }

protected:
    // The authorised source: parties, places, taxes, totals, route and a row in every list.
    static void addSource(const QString& situacao = QStringLiteral("'A'"), const QMap<QString, QString>& extra = {})
    {
        // Column names mapped to SQL text, so strings bring their own quotes. The values are
        // chosen to be recognised in the target: product SOJA DA ORIGEM, number 777, CFOP 6951,
        // ICMS of 120 on 1000 at 12 %.
        QMap<QString, QString> c{
            {QStringLiteral("situacao"), situacao},
            {QStringLiteral("fechado"), QStringLiteral("1")},
            {QStringLiteral("chave_acesso"), QStringLiteral("'%1'").arg(kChave)},
            {QStringLiteral("numero_documento"), QStringLiteral("777")},
            {QStringLiteral("id_categoria_cte"), QString::number(kCategoriaNenhuma)},
            {QStringLiteral("registro_ciot"), QStringLiteral("'123456789012'")},
            {QStringLiteral("remetente_id_entidade"), QString::number(fx::kRemetente)},
            {QStringLiteral("remetente_email"), QStringLiteral("'rem@origem.com'")},
            {QStringLiteral("destinatario_id_entidade"), QString::number(kDestinatarioComCep)},
            {QStringLiteral("tomador_papel"), QStringLiteral("0")},
            {QStringLiteral("mrodo_rntrc"), QStringLiteral("'12345678'")},
            {QStringLiteral("mrodo_lotacao"), QStringLiteral("1")},
            {QStringLiteral("id_cidade_local_emissao"), QStringLiteral("1")},
            {QStringLiteral("id_cidade_inicio_prestacao"), QStringLiteral("1")},
            {QStringLiteral("id_cidade_fim_prestacao"), QStringLiteral("2")},
            {QStringLiteral("cfop"), QStringLiteral("6951")},
            {QStringLiteral("icms_cst"), QStringLiteral("'00'")},
            {QStringLiteral("icms_base_calculo"), QStringLiteral("1000")},
            {QStringLiteral("icms_aliquota"), QStringLiteral("12")},
            {QStringLiteral("icms_valor"), QStringLiteral("120")},
            {QStringLiteral("situacao_tributaria_pis_cofins"), QStringLiteral("'01'")},
            {QStringLiteral("aliquota_pis"), QStringLiteral("1.65")},
            {QStringLiteral("aliquota_cofins"), QStringLiteral("7.6")},
            {QStringLiteral("valor_prestacao_servico_total"), QStringLiteral("1000")},
            {QStringLiteral("valor_prestacao_serv_receber"), QStringLiteral("990")},
            {QStringLiteral("valor_total_carga"), QStringLiteral("5000")},
            {QStringLiteral("produto_predominante"), QStringLiteral("'SOJA DA ORIGEM'")},
            {QStringLiteral("remetente_modelo_documento"), QStringLiteral("1")},
            {QStringLiteral("id_rota_transportadora"), QString::number(kRota)},
            {QStringLiteral("ctesub_contribuinte"), QStringLiteral("1")},
            {QStringLiteral("ctesub_chv_nfe_emitido_tomador"), QStringLiteral("1")},
        };
        // An extra replaces the default of the same column or adds a new one. Passing NULL for
        // id_categoria_cte, for instance, turns the source into one without a category.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            c[it.key()] = it.value();
        addCte(kFonte, c);
        // The two components, 800 and 200, add up to the total of 1000. One document is known by
        // its access key, the other by the full data of a paper note. The insurance is authorised
        // so that its copy can be seen losing that. Toll voucher, complement and sub-contracting
        // expense are there to prove that a load leaves them behind.
        exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fis.cte_servico_componente (id_cte_servico, id_cte, id_componente_transporte, valor)
VALUES (95101, 9510, 9531, 800), (95102, 9510, 9532, 200);
INSERT INTO talmo_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade_medida, tipo_medida, quantidade)
VALUES (95101, 9510, '01', 'KG', 25000);
INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, nfe_chave_acesso, nfe_pin, modelo_documento,
  inscricao_estadual, cnpj)
VALUES (95101, 9510, '50240124567890000186550010000123451200000015', '1234', '55', '283111222', '24567890000186');
INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, nfe_pin, modelo_documento, serie, numero, data_emissao,
  codigo_natureza_operacao, base_calculo_icms, aliquota_icms, valor_icms, base_calculo_icms_st, aliquota_icms_st,
  valor_icms_st, valor_total_produtos, valor_total, retirada_diferente, retirada_cnpj, retirada_razao_social,
  retirada_endereco, retirada_numero, retirada_bairro, retirada_cidade, retirada_uf, retirada_cidade_cod_ibge,
  retirada_cep, inscricao_estadual, cnpj, data_previsao_entrega)
VALUES (95102, 9510, '99', '1', '2', '8810', DATE '2024-03-01', 6951, 15000, 12, 1800, 2000, 17, 340, 15000, 15340, 1,
  '24567890000267', 'ARMAZEM 2', 'RODOVIA BR-163', 'S/N', 'DISTRITO', 'DOURADOS', 'MS', '5003702', '79800-000',
  '283111222', '24567890000186', DATE '2024-03-04');
INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, id_seguradora, nome_seguradora,
  numero_apolice, numero_averbacao, valor_carga, autorizado)
VALUES (95101, 9510, 4, 9531, 'SEGURADORA ORIGEM', 'APOL-1', 'AVERB-1', 5000, 1);
INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_equipamento, placa_veiculo, uf, renavam, tara_kg,
  capacidade_kg, capacidade_m3, tipo_propriedade_veiculo, tipo_proprietario, cnpj_cpf_proprietario,
  rntrc_proprietario, razao_social_proprietario, inscricao_proprietario, uf_proprietario)
VALUES (95101, 9510, 300, 'AAA1111', 'MS', '12345678901', 8000, 30000, 90, 'T', 'J', '24567890000186', '87654321',
  'PROPRIETARIO LTDA', '283111222', 'MS');
INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, codigo_motorista, cpf, nome)
VALUES (95101, 9510, 77, '12345678909', 'MOTORISTA DA ORIGEM');
INSERT INTO talmo_fis.cte_vale_pedagio (id_cte_vale_pedagio, id_cte, numero_comprovante, valor_vale_pedagio)
VALUES (95101, 9510, 'VP-ORIGEM', 55);
INSERT INTO talmo_fis.cte_complemento (id_cte_complemento, id_cte, valor) VALUES (95101, 9510, 12);
INSERT INTO talmo_ven.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, documento, valor, id_cte)
VALUES (95101, 114, 'SUB-ORIGEM', 300, 9510);
)SQL"));
    }
    // The typed target with its own rows: a service component, an authorised insurance row, a toll voucher.
    static void addTarget(int id, int tipo, const QMap<QString, QString>& extra = {})
    {
        // The total of 45 equals the single component below, and the 44 to receive differs from
        // it, so a value taken from the source or mixed between the two columns shows up.
        QMap<QString, QString> c{{QStringLiteral("tipo_cte"), QString::number(tipo)},
                                 {QStringLiteral("valor_prestacao_servico_total"), QStringLiteral("45")},
                                 {QStringLiteral("valor_prestacao_serv_receber"), QStringLiteral("44")}};
        // As with the source, later values win over the defaults, which lets a test give the
        // target its own category, route, number or situation.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            c[it.key()] = it.value();
        addCte(id, c);
        // The id of the target doubles as the id of each detail row. Targets are numbered from
        // 9520, so these rows never collide with the 951xx ones of the source.
        exec(QStringLiteral("INSERT INTO talmo_fis.cte_servico_componente (id_cte_servico, id_cte, "
                            "id_componente_transporte, valor) VALUES (%1, %1, 9532, 45);"
                            "INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, "
                            "nome_seguradora, valor_carga, autorizado, usuario_autorizacao) "
                            "VALUES (%1, %1, 3, 'PROPRIA', 10, 1, 'CONFERENTE');"
                            "INSERT INTO talmo_fis.cte_vale_pedagio (id_cte_vale_pedagio, id_cte, numero_comprovante) "
                            "VALUES (%1, %1, 'VP-PROPRIO')")
                 .arg(id));
    }
    static QString rows(const char* table, int idCte, const char* columns)
    {
        // One line of text per list: columns joined by a bar, rows by a semicolon. Sorting by the
        // compared columns makes the text independent of row ids and insertion order. concat_ws
        // leaves out nulls, so a row with empty columns has fewer parts.
        return value(QStringLiteral("SELECT string_agg(concat_ws('|', %1), ';' ORDER BY %1) FROM %2 WHERE id_cte = %3")
                         .arg(QLatin1String(columns), QLatin1String(table))
                         .arg(idCte));
    }
    // What the target holds of the source's lists, as text.
    static QString details(int idCte)
    {
        // Six lists, one line each: components, cargo, documents, insurance, vehicles, drivers.
        // Tests reach the insurance as index 3, so the order matters. Row ids and the id of the
        // CTe are left out on purpose, so a faithful copy gives the same text as its source.
        return QStringList{rows("talmo_fis.cte_servico_componente", idCte, "id_componente_transporte, valor"),
                           rows("talmo_fis.cte_carga", idCte, "codigo_unidade_medida, quantidade, tipo_medida"),
                           rows("talmo_fis.cte_documento", idCte,
                                "nfe_chave_acesso, nfe_pin, modelo_documento, serie, numero, data_emissao, "
                                "codigo_natureza_operacao, base_calculo_icms, aliquota_icms, valor_icms, "
                                "base_calculo_icms_st, aliquota_icms_st, valor_icms_st, valor_total_produtos, "
                                "valor_total, retirada_diferente, retirada_cnpj, retirada_razao_social, "
                                "retirada_endereco, retirada_numero, retirada_bairro, retirada_cidade, retirada_uf, "
                                "retirada_cidade_cod_ibge, retirada_cep, inscricao_estadual, cnpj, "
                                "data_previsao_entrega"),
                           rows("talmo_fis.cte_seguro", idCte,
                                "responsavel_seguro, id_seguradora, nome_seguradora, numero_apolice, "
                                "numero_averbacao, valor_carga, autorizado"),
                           rows("talmo_fis.cte_veiculo", idCte,
                                "codigo_equipamento, placa_veiculo, uf, renavam, tara_kg, capacidade_kg, "
                                "capacidade_m3, tipo_propriedade_veiculo, tipo_proprietario, cnpj_cpf_proprietario, "
                                "rntrc_proprietario, razao_social_proprietario, inscricao_proprietario, "
                                "uf_proprietario"),
                           rows("talmo_fis.cte_motorista", idCte, "codigo_motorista, cpf, nome")}
            .join(QStringLiteral("\n"));
    }
    static QString header(int idCte, const char* columns)
    {
        // Nulls vanish from the joined text here too, so a test that expects a null column has to
        // wrap it in coalesce to see it.
        return value(QStringLiteral("SELECT concat_ws('|', %1) FROM talmo_fis.cte WHERE id_cte = %2")
                         .arg(QLatin1String(columns))
                         .arg(idCte));
    }
};

// The key finds only an authorised CTe; any other situation, or no CTe, is warned of and changes nothing.
TEST_F(CteEditorOrigemTest, OnlyAnAuthorisedSourceLoadsAnyOtherIsWarnedOfAndChangesNothing)
{
    // Five rounds: the authorised source, three other situations, and no source at all. The last
    // four must end in the same way.
    for (const char* situacao : {"A", "C", "D", "P", "none"}) {
        SCOPED_TRACE(situacao);
        // Each round compares the full list of messages, so those of the round before have to go.
        session->dialogs.clear();
        // Empties the table so that ids 9510 and 9520 can be used again; the situation is set to D
        // ahead of the delete, since a round may leave an authorised CTe behind.
        exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'D'; DELETE FROM talmo_fis.cte"));
        const bool none = QLatin1String(situacao) == QLatin1String("none");
        if (!none)
            addSource(QStringLiteral("'%1'").arg(QLatin1String(situacao)));
        addTarget(9520, 0);
        // Taken before the editor opens, so it holds just the rows that addTarget wrote and is the
        // yardstick for both outcomes.
        const QString antes = details(9520);
        auto w = openRegister();
        altera(*w, 9520, [&](cte::TF_CteDetalhe& ed) {
            const bool loads = QLatin1String(situacao) == QLatin1String("A");
            // An answer is queued only where the warning is due. The authorised round queues none
            // and expects no message.
            if (!loads)
                session->dialogs.answer(ui::mrOk, kNaoEncontrada);
            ed.dados_cte_origem(kChave);
            if (loads) {
                // Joined into one text and compared with an empty one, so a failure prints the
                // message that came up.
                EXPECT_EQ(t(session->dialogs.messages().join(QLatin1Char('\n'))), "");
                EXPECT_EQ(field(ed, "PRODUTO_PREDOMINANTE").asString(), QStringLiteral("SOJA DA ORIGEM"));
            } else {
                EXPECT_EQ(session->dialogs.messages(), QStringList{kNaoEncontrada});
                EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Warning);
                // The header must be untouched as well: neither the product nor the sender has
                // been filled in before the key was found to have no source.
                EXPECT_TRUE(field(ed, "PRODUTO_PREDOMINANTE").isNull());
                EXPECT_TRUE(field(ed, "REM_CODIGO_ENTIDADE").isNull());
                EXPECT_EQ(t(details(9520)), t(antes));
                // The list on screen still shows the row of the target, so a failed load has not
                // moved the query elsewhere either.
                EXPECT_EQ(ed.Q_CteValePedagio->fieldByName(QStringLiteral("NUMERO_COMPROVANTE")).asString(),
                          QStringLiteral("VP-PROPRIO"));
            }
            closeEditor(ed);
        });
        // Checked after closing, straight from the database: the successful load has changed the
        // stored rows, not just the window.
        if (QLatin1String(situacao) == QLatin1String("A"))
            EXPECT_NE(details(9520), antes);
    }
}

// A substitute is filled once: while it has no category, from a source that has one.
TEST_F(CteEditorOrigemTest, ASubstituteLoadsOnlyWithoutACategoryOfItsOwnFromASourceWithOne)
{
    // Both conditions are needed. The first case meets them, the second breaks the one on the
    // target (901 already set), the third the one on the source.
    const struct {
        const char* name;
        const char* alvo;  // the target's category (SQL)
        const char* fonte; // the source's category (SQL)
        bool loads;
    } cases[] = {
        {"target without category, source with one", "NULL", "904", true},
        {"target with a category", "901", "904", false},
        {"source without category", "NULL", "NULL", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'D'; DELETE FROM talmo_fis.cte"));
        // The extra replaces the default category of the source; the key and the authorised
        // situation stay, so it is always found and only the categories decide.
        addSource(QStringLiteral("'A'"), {{QStringLiteral("id_categoria_cte"), QLatin1String(c.fonte)}});
        addTarget(9521, 3, {{QStringLiteral("id_categoria_cte"), QLatin1String(c.alvo)}});
        const QString antes = details(9521);
        auto w = openRegister();
        altera(*w, 9521, [&](cte::TF_CteDetalhe& ed) {
            ed.dados_cte_origem(kChave);
            // Holds for the cases that do not load as well: unlike an unknown key, a load skipped
            // because of a category gives no warning.
            EXPECT_TRUE(session->dialogs.shown().empty());
            // Both sides are booleans, so this demands the product when the load is due and its
            // absence when it is not. The stored rows get the same two-way check after closing.
            EXPECT_EQ(field(ed, "PRODUTO_PREDOMINANTE").asString() == QLatin1String("SOJA DA ORIGEM"), c.loads);
            closeEditor(ed);
        });
        EXPECT_EQ(details(9521) != antes, c.loads);
    }
}

// Parties, places and taxes come from the source for every finality; a complement keeps its own totals and
// components and takes no ICMS; the number is drawn for the target; an annulment ends on its page.
TEST_F(CteEditorOrigemTest, EachFinalityTakesTheSourcesDataAndItsOwnNumber)
{
    // Finality 3 is left out because a substitute has conditions of its own, tested separately.
    for (int tipo : {0, 1, 2}) {
        SCOPED_TRACE(tipo);
        exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'D'; DELETE FROM talmo_fis.cte"));
        addSource();
        // The number starts at 0, so whatever the target holds afterwards was given to it by the
        // load.
        addTarget(9522, tipo, {{QStringLiteral("numero_documento"), QStringLiteral("0")}});
        auto w = openRegister();
        altera(*w, 9522, [&](cte::TF_CteDetalhe& ed) {
            ed.dados_cte_origem(kChave);
            EXPECT_EQ(t(session->dialogs.messages().join(QLatin1Char('\n'))), "");
            // the parties by their codes, with the data their exits load
            EXPECT_EQ(field(ed, "REM_CODIGO_ENTIDADE").asInteger(), 6001);
            EXPECT_EQ(field(ed, "REMETENTE_ID_ENTIDADE").asInteger(), fx::kRemetente);
            EXPECT_EQ(field(ed, "REMETENTE_CEP").asString(), QStringLiteral("79002-100"));
            EXPECT_EQ(field(ed, "REMETENTE_EMAIL").asString(), QStringLiteral("rem@origem.com"));
            EXPECT_EQ(field(ed, "DEST_CODIGO_ENTIDADE").asInteger(), kCodDestinatarioComCep);
            EXPECT_EQ(field(ed, "DESTINATARIO_ID_ENTIDADE").asInteger(), kDestinatarioComCep);
            EXPECT_EQ(field(ed, "CIDADE_FINAL_PRESTACAO_CODIGO").asInteger(), 2);
            EXPECT_EQ(field(ed, "MRODO_RNTRC").asString(), QStringLiteral("12345678"));
            EXPECT_EQ(field(ed, "REGISTRO_CIOT").asString(), QStringLiteral("123456789012"));
            EXPECT_EQ(field(ed, "CFOP").asInteger(), 6951);
            EXPECT_EQ(field(ed, "ICMS_CST").asString(), QStringLiteral("00"));
            EXPECT_EQ(field(ed, "ID_ROTA_TRANSPORTADORA").asInteger(), kRota);
            EXPECT_EQ(field(ed, "DESCRICAO_ROTA").asString(), QStringLiteral("CG - SP ORIGEM"));
            // Compares two conditions, so it also fails when a normal CTe or a complement ends on
            // the annulment page.
            EXPECT_EQ(ed.pcDados->activePage() == ed.tbsCteAnulacaoValores, tipo == 2);
            closeEditor(ed);
        });
        // Asks the database's own numbering function, with the id of this CTe, for the number it
        // should have; the stored one must agree with it.
        const QString numero =
            value(QStringLiteral("SELECT talmo_fis.gerar_numero_cte_manual(%1, 1, 'CTe', 9522)").arg(fx::kEmitente1));
        EXPECT_EQ(t(header(9522, "numero_documento")), t(numero));
        // Rules out that the target has simply taken over the number of the source.
        EXPECT_NE(numero, QStringLiteral("777"));
        // A complement ends with no ICMS, although the source has 120.00, and keeps the 45.00 and
        // 44.00 from addTarget together with its single component.
        if (tipo == 1) {
            EXPECT_EQ(t(header(9522, "icms_base_calculo, icms_valor, valor_prestacao_servico_total, "
                                     "valor_prestacao_serv_receber")),
                      "0.00|0.00|45.00|44.00");
            EXPECT_EQ(t(rows("talmo_fis.cte_servico_componente", 9522, "id_componente_transporte, valor")),
                      "9532|45.00");
        } else {
            // (the amount to receive is the database's, from the copied components)
            EXPECT_EQ(t(header(9522, "icms_base_calculo, icms_valor, valor_prestacao_servico_total")),
                      "1000.00|120.00|1000.00");
            EXPECT_EQ(t(rows("talmo_fis.cte_servico_componente", 9522, "id_componente_transporte, valor")),
                      "9531|800.00;9532|200.00");
        }
    }
}

// Loading twice leaves one copy of each list the source has; the target's own insurance row stays, the
// source's is added once. The lists the load does not copy show the target's own rows.
TEST_F(CteEditorOrigemTest, LoadingTwiceLeavesOneCopyAndTheTargetsOwnInsurance)
{
    addSource();
    addTarget(9523, 0);
    auto w = openRegister();
    altera(*w, 9523, [&](cte::TF_CteDetalhe& ed) {
        // The second call meets rows that the first one has already copied, and must replace them
        // or recognise them instead of adding them again.
        ed.dados_cte_origem(kChave);
        ed.dados_cte_origem(kChave);
        // Each of these queries must end up bound to the target. One left on 9510 would show, and
        // let the user edit, the rows of the source.
        for (db::Query* q : {ed.Q_CteValePedagio, ed.Q_SubContratacao, ed.Q_CteComplemento, ed.Q_CteCarga,
                             ed.Q_CteSeguro, ed.Q_CteVeiculo}) {
            SCOPED_TRACE(q->name.toStdString());
            EXPECT_EQ(q->paramByName(QStringLiteral("ID_CTE")).value().toInt(), 9523);
        }
        EXPECT_EQ(ed.Q_CteValePedagio->recordCount(), 1);
        EXPECT_EQ(ed.Q_CteValePedagio->fieldByName(QStringLiteral("NUMERO_COMPROVANTE")).asString(),
                  QStringLiteral("VP-PROPRIO"));
        // The source has one row in each of these two lists and the target has none, so an empty
        // result proves whose rows are shown.
        EXPECT_TRUE(ed.Q_SubContratacao->isEmpty());
        EXPECT_TRUE(ed.Q_CteComplemento->isEmpty());
        // Two rows: the target's own insurance and one copy from the source. Three would mean that
        // the second load had added it again.
        EXPECT_EQ(ed.Q_CteSeguro->recordCount(), 2);
        // The two documents of the source are split between two lists, one row in each, and
        // loading twice must not double either.
        EXPECT_EQ(ed.Q_CteDocumentosNotaFiscal->recordCount(), 1);
        EXPECT_EQ(ed.Q_CteDocumentosOutros->recordCount(), 1);
        closeEditor(ed);
    });
    const QString fonte = details(kFonte);
    // The text of the source serves as the expected result for all lists except the insurance,
    // whose line is replaced below.
    QStringList esperado = fonte.split(QLatin1Char('\n'));
    // the insurance: the source's row (not authorised here) and the target's own authorised one
    esperado[3] = QStringLiteral("3|PROPRIA|10.00|1;4|9531|SEGURADORA ORIGEM|APOL-1|AVERB-1|5000.00|0");
    EXPECT_EQ(t(details(9523)), t(esperado.join(QLatin1Char('\n'))));
    // the source keeps its own rows
    EXPECT_EQ(t(details(kFonte)), t(fonte));
    // Toll vouchers are not part of the compared text, so the one of the source is counted by
    // itself.
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_vale_pedagio WHERE id_cte = %1").arg(kFonte)), 1);
}

// The sender's rural property goes through its place edit, whose exit loads the property's address.
TEST_F(CteEditorOrigemTest, TheSendersPropertyIsLoadedThroughItsPlaceEdit)
{
    // Address type 2 goes together with a property id; the street is left out of the source, which
    // makes its origin visible below.
    addSource(QStringLiteral("'A'"), {{QStringLiteral("remetente_tipo_endereco"), QStringLiteral("2")},
                                      {QStringLiteral("remetente_id_propriedade_rural"), QStringLiteral("9591")}});
    addTarget(9528, 0);
    auto w = openRegister();
    altera(*w, 9528, [&](cte::TF_CteDetalhe& ed) {
        ed.dados_cte_origem(kChave);
        EXPECT_EQ(t(session->dialogs.messages().join(QLatin1Char('\n'))), "");
        EXPECT_EQ(field(ed, "REMETENTE_TIPO_ENDERECO").asInteger(), 2);
        EXPECT_EQ(field(ed, "REMETENTE_ID_PROPRIEDADE_RURAL").asInteger(), 9591);
        // The id in the edit shows that the load went through the control and did not just write
        // the field.
        EXPECT_EQ(ed.edtRemetenteLocalPropriedade->text(), QStringLiteral("9591"));
        // This street exists only in the row of property 9591, so it can have come only from the
        // lookup on leaving the edit.
        EXPECT_EQ(t(field(ed, "REMETENTE_LOGRADOURO").asString()), "ESTRADA DA ORIGEM");
        closeEditor(ed);
    });
}

// After a load the release check of a sub-contracting category sees the target's expenses (none), not the
// source's.
TEST_F(CteEditorOrigemTest, TheReleaseCheckSeesTheTargetsSubContractingExpenses)
{
    // The source brings both the category that demands expenses and one expense of 300, which
    // would satisfy the check if the list still pointed at it.
    addSource(QStringLiteral("'A'"), {{QStringLiteral("id_categoria_cte"), QString::number(kCategoriaSubcontratacao)}});
    addTarget(9529, 0);
    auto w = openRegister();
    altera(*w, 9529, [&](cte::TF_CteDetalhe& ed) {
        ed.dados_cte_origem(kChave);
        // The category has to arrive with the load; without it the refusal below would test
        // nothing, so the callback stops here.
        ASSERT_EQ(field(ed, "ID_CATEGORIA_CTE").asInteger(), kCategoriaSubcontratacao);
        EXPECT_TRUE(ed.Q_SubContratacao->isEmpty());
        session->dialogs.answer(ui::mrOk, QStringLiteral("não foram informadas Despesas com Sub-Contratação"));
        EXPECT_THROW(ed.validaDespesaSubContratacao(), ui::Abort);
        // The queued answer has been used up, so the message did appear and the Abort did not come
        // from somewhere else.
        EXPECT_EQ(session->dialogs.pending(), 0);
        closeEditor(ed);
    });
}

// A source without a route clears the target's.
TEST_F(CteEditorOrigemTest, ASourceWithoutARouteClearsTheTargets)
{
    addSource(QStringLiteral("'A'"), {{QStringLiteral("id_rota_transportadora"), QStringLiteral("NULL")}});
    // The target starts with a route of its own; otherwise an empty result would not show that
    // anything was cleared.
    addTarget(9524, 0, {{QStringLiteral("id_rota_transportadora"), QString::number(kRota)}});
    auto w = openRegister();
    altera(*w, 9524, [&](cte::TF_CteDetalhe& ed) {
        ed.dados_cte_origem(kChave);
        // Both the stored id and the description shown beside it must go, or the window would name
        // a route that the record no longer has.
        EXPECT_TRUE(field(ed, "ID_ROTA_TRANSPORTADORA").isNull());
        EXPECT_TRUE(field(ed, "DESCRICAO_ROTA").isNull());
        closeEditor(ed);
    });
    // A plain null would disappear from the joined text, so it is turned into 0 to be compared.
    EXPECT_EQ(t(header(9524, "coalesce(id_rota_transportadora, 0)")), t(QStringLiteral("0")));
}

// An issued CTe is never overwritten: the load ends at once, without a message.
TEST_F(CteEditorOrigemTest, AnAuthorisedTargetIsLeftAsItIs)
{
    addSource();
    // The key itself is valid and the source authorised, so only the situation of the target can
    // stop the load.
    addTarget(9525, 0, {{QStringLiteral("situacao"), QStringLiteral("'A'")}});
    // The lists alone would miss a changed header, so number, product and CFOP are added to the
    // snapshot.
    const QString antes = details(9525) + header(9525, "numero_documento, produto_predominante, cfop");
    auto w = openRegister();
    altera(*w, 9525, [&](cte::TF_CteDetalhe& ed) {
        ed.dados_cte_origem(kChave);
        EXPECT_TRUE(session->dialogs.shown().empty());
        EXPECT_TRUE(field(ed, "PRODUTO_PREDOMINANTE").isNull());
        closeEditor(ed);
    });
    EXPECT_EQ(t(details(9525) + header(9525, "numero_documento, produto_predominante, cfop")), t(antes));
}

// A save refused by the database ends the load before any detail statement.
TEST_F(CteEditorOrigemTest, ARefusedSaveEndsTheLoadBeforeTheDetailRows)
{
    addSource();
    addTarget(9526, 0);
    // The trigger refuses an update only when it carries the product of the source. Other updates
    // pass, and the one that fails is the save of the loaded header.
    exec(QStringLiteral(R"SQL(
CREATE FUNCTION talmo_fis.teste_recusa_origem() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.produto_predominante = 'SOJA DA ORIGEM' THEN RAISE EXCEPTION 'gravação recusada'; END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER tg_teste_recusa_origem BEFORE UPDATE ON talmo_fis.cte
  FOR EACH ROW EXECUTE FUNCTION talmo_fis.teste_recusa_origem();
)SQL"));
    // Takes the trigger away even when the test ends early, since it would refuse loads in later
    // tests. The trigger goes before the function it depends on, and being declared ahead of the
    // register this runs after the register is gone.
    struct Drop {
        ~Drop()
        {
            exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_recusa_origem ON talmo_fis.cte;"
                                "DROP FUNCTION IF EXISTS talmo_fis.teste_recusa_origem();"));
        }
    } drop;
    const QString antes = details(9526);
    // PostgreSQL does not roll back sequence numbers. Comparing the last value can therefore
    // reveal a cargo insert that was attempted and then undone, which the rows alone would not
    // show.
    const int sequencia = value(QStringLiteral("SELECT last_value FROM talmo_fis.sq_cte_carga")).toInt();
    auto w = openRegister();
    session->errorsExpected = true;
    altera(*w, 9526, [&](cte::TF_CteDetalhe& ed) {
        EXPECT_ANY_THROW(ed.dados_cte_origem(kChave));
        // After the refusal the loaded values are still pending in the record and nothing has been
        // posted.
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Edit);
        // That pending edit makes closing ask about the changed data; answering No discards it.
        session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
        closeEditor(ed);
    });
    EXPECT_EQ(t(details(9526)), t(antes));
    EXPECT_EQ(value(QStringLiteral("SELECT last_value FROM talmo_fis.sq_cte_carga")).toInt(), sequencia);
}

// A new substitute through the register's substitution process: the show loads the source, the new CTe is
// stored with its data and its detail rows point at it; the register's emitter is taken and locked.
TEST_F(CteEditorOrigemTest, ANewSubstituteIsStoredWithTheSourcesDataAndRows)
{
    addSource();
    auto w = openRegister();
    // The expected emitter is the one chosen in the register, so this is settled before the
    // substitute is made.
    ASSERT_EQ(w->edtEmitente->text(), QString::number(fx::kCodEmitente1));
    // Registered before the call that opens the window. The load runs during the show, so the
    // callback already finds its result and does not start it itself.
    session->modal.once<cte::TF_CteDetalhe>([&](cte::TF_CteDetalhe& ed) {
        EXPECT_EQ(t(session->dialogs.messages().join(QLatin1Char('\n'))), "");
        EXPECT_EQ(field(ed, "TIPO_CTE").asInteger(), 3);
        EXPECT_EQ(field(ed, "EMITENTE_CODIGO_ENTIDADE").asInteger(), fx::kCodEmitente1);
        EXPECT_TRUE(ed.edtEmitente->readOnly());
        // its search does nothing while the edit is read-only
        EXPECT_EQ(ed.Q_CteCarga->recordCount(), 1);
        // The cargo row shown belongs to the new CTe 9527, not to the source, although the load
        // ran while the CTe was being created.
        EXPECT_EQ(ed.Q_CteCarga->paramByName(QStringLiteral("ID_CTE")).value().toInt(), 9527);
        closeEditor(ed);
    });
    // Takes the key, the CTe to be replaced, the emitter's id and, last, the id of the new CTe. It
    // returns once the editor has closed, so the queries below read what was stored.
    w->setarSubstituto(kChave, kFonte, 1, fx::kEmitente1, 9527);
    // The category comes from the source: a substitute loads only from one that has a category,
    // and the default of addSource meets that.
    EXPECT_EQ(t(header(9527, "tipo_cte, id_cte_substituido, id_categoria_cte, produto_predominante, cfop")),
              t(QStringLiteral("3|%1|%2|SOJA DA ORIGEM|6951").arg(kFonte).arg(kCategoriaNenhuma)));
    QStringList fonte = details(kFonte).split(QLatin1Char('\n'));
    // Replaces each "|1" in the insurance line, but only the closing authorisation flag matches:
    // in APOL-1 and AVERB-1 a hyphen stands before the digit, and no other column begins with 1.
    fonte[3].replace(QStringLiteral("|1"), QStringLiteral("|0")); // the copy is not authorised
    // A new CTe has no rows of its own, so here the copy equals the source in all six lists apart
    // from that flag.
    EXPECT_EQ(t(details(9527)), t(fonte.join(QLatin1Char('\n'))));
}

} // namespace
