// The rules an imported CTe must pass before it is saved, their list (per connection) and the buttons it
// enables. The rules are data: the document and emitter rules, each party's presence rules, the
// comparisons of each party's items with its register values, then ICMS and cargo.
#include "cte/import/cte_importacao_sql.h"
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe.h"
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe_inconsistencias.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/speed_button.h"
#include <vector>

namespace cte {

namespace {

// Each value names the state in which a rule is broken, not the one in which it is met. The quebra
// lambda in avaliaRegras gives them their meaning, so a new value needs a case there.
enum class Condicao {
    // An empty text counts as well, because vazio tests for both; the same holds for
    // VazioNoBrasil.
    Vazio,                   // null
    Zero,                    // 0 read as a number (null too)
    CepNaoCadastrado,        // not in TALMO_FIN.CEP (null too)
    VazioNoBrasil,           // null, for a party of country 1058
    CepNaoCadastradoNoBrasil // not in TALMO_FIN.CEP, for a party of country 1058
};

// Only coluna and condicao decide the result. The table, field and message are just recorded in
// the list, so they may name another place than the column read: EMITENTE_CEP is tested but
// reported as TALMO_FIN.CEP, field CEP.
struct Regra {
    const char* coluna;
    Condicao condicao;
    const char* tabela;
    const char* campo;
    const char* mensagem;
};

// Checked for every CTe, whatever parties it names. A column may appear more than once, as
// EMITENTE_CEP does, and each of its rules is tested separately. The rules are passed without a
// country column, so the two NoBrasil conditions cannot be used in this table.
const Regra kRegrasDocumento[] = {
    {"CFOP", Condicao::Vazio, "TALMO_FIS.CTE", "CFOP", "CFOP não informado"},
    {"NOME_CFOP", Condicao::Vazio, "TALMO_MAT.NATUREZA_OPERACAO", "NOME_CFOP", "CFOP Inválido"},
    {"ID_CTE_VIAGEM", Condicao::Vazio, "TALMO_FIS.CTE", "ID_CTE_VIAGEM", "Código da Viagem não informado"},
    {"MODELO_DOCUMENTO_FISCAL", Condicao::Vazio, "TALMO_FIS.CTE", "MODELO_DOCUMENTO_FISCAL",
     "Modelo do documento fiscal não informado"},
    {"ID_CATEGORIA_CTE", Condicao::Vazio, "TALMO_FIS.CTE", "ID_CATEGORIA_CTE", "Categoria não informada"},
    {"FORMA_PAGAMENTO", Condicao::Vazio, "TALMO_FIS.CTE", "FORMA_PAGAMENTO", "Forma Pagamento não informada"},
    {"DATA_SAIDA", Condicao::Vazio, "TALMO_FIS.CTE", "DATA_SAIDA", "Data Saída não informada"},
    {"ID_CIDADE_LOCAL_EMISSAO", Condicao::Zero, "TALMO_FIN.CIDADE", "ID_CIDADE_LOCAL_EMISSAO",
     "Cidade de envio do CT-e (de onde o documento foi transmitido) não cadastrada"},
    {"ID_CIDADE_INICIO_PRESTACAO", Condicao::Zero, "TALMO_FIN.CIDADE", "ID_CIDADE_INICIO_PRESTACAO",
     "Cidade de Inicio da Prestação não cadastrada."},
    {"ID_CIDADE_FIM_PRESTACAO", Condicao::Zero, "TALMO_FIN.CIDADE", "ID_CIDADE_FIM_PRESTACAO",
     "Cidade de Término da Prestação não Cadastrado."},
    {"EMITENTE_UF_CODIGO_IBGE", Condicao::Vazio, "TALMO_MAT.ESTADO", "EMITENTE_UF_CODIGO_IBGE",
     "Sigla da UF IBGE do Emitente não localizado"},
    {"EMITENTE_CEP", Condicao::Vazio, "TALMO_FIS.CTE", "EMITENTE_CEP", "CEP do Emitente não informado"},
    {"EMITENTE_CEP", Condicao::CepNaoCadastrado, "TALMO_FIN.CEP", "CEP", "CEP do Emitente não cadastrado"},
    {"EMITENTE_PAIS", Condicao::Vazio, "TALMO_FIS.PAIS", "EMITENTE_PAIS", "Pais do Emitente não localizado"},
    {"EMITENTE_CIDADE_CODIGO_IBGE", Condicao::Zero, "TALMO_FIN.CIDADE", "EMITENTE_CIDADE_CODIGO_IBGE",
     "Código do município IBGE não localizado"},
    {"EMITENTE_PAIS_CODIGO_IBGE", Condicao::Zero, "TALMO_FIS.PAIS", "EMITENTE_PAIS_CODIGO_IBGE",
     "Código do Pais IBGE do Emitente não localizado"},
};

// Decides whether a party is checked at all. When it does not apply, both the presence rules and
// the register comparisons of that party are skipped.
enum class Quando {
    Sempre,
    Nomeada,  // the file names the party (a staged CNPJ or CPF)
    PapelQuatro // the taker of the row's own (TOMADOR_PAPEL 4)
};

// The two prefixes are joined with suffixes to form column names, so "REM" and "REMETENTE" with
// "_CEP" give REM_CEP and REMETENTE_CEP. Columns that do not follow this scheme are held here by
// their full name.
struct ParteRegras {
    const char* rotulo;
    const char* cadastro; // prefix of the register's columns
    const char* arquivo;  // prefix of the staged columns
    // False leaves out the fantasy name comparison for this party.
    bool fantasia;
    // A full name, since the ending varies: REMETENTE_LOGRADOURO but EXPEDIDOR_ENDERECO.
    const char* endereco; // the staged address column
    // A full name too, because the taker's TOMA_TOM_UF does not fit prefix plus suffix.
    const char* uf;       // the register's UF column
    Quando quando;
    // Empty for the emitter, whose presence rules stand in kRegrasDocumento.
    std::vector<Regra> presenca;
};

// The order here is the order in which the parties' findings are collected. A party marked Nomeada
// needs staged _CNPJ and _CPF columns, and one with NoBrasil rules needs a staged
// _PAIS_CODIGO_IBGE column, because avaliaRegras builds those names from the prefix.
const ParteRegras kPartes[] = {
    {"Emitente", "EMIT", "EMITENTE", true, "EMITENTE_LOGRADOURO", "EMIT_UF", Quando::Sempre, {}},
    {"Remetente",
     "REM",
     "REMETENTE",
     true,
     "REMETENTE_LOGRADOURO",
     "REM_UF",
     Quando::Nomeada,
     {{"REMETENTE_ID_ENTIDADE", Condicao::Zero, "TALMO_VEN.ENTIDADE", "REMETENTE_ID_ENTIDADE",
       "Remetente não cadastrado"},
      {"REMETENTE_CEP", Condicao::VazioNoBrasil, "TALMO_VEN.ENTIDADE", "REMETENTE_CEP",
       "CEP do Remetente não informado"},
      {"REMETENTE_CEP", Condicao::CepNaoCadastradoNoBrasil, "TALMO_FIN.CEP", "CEP", "CEP do Remetente não cadastrado"},
      {"REMETENTE_UF", Condicao::Vazio, "TALMO_MAT.ESTADO", "REMETENTE_UF", "Sigla da UF do Remetente não localizado"},
      {"REMETENTE_PAIS", Condicao::Vazio, "TALMO_FIS.PAIS", "REMETENTE_PAIS", "Pais do Remetente não localizado"}}},
    {"Destinatário",
     "DEST",
     "DESTINATARIO",
     false,
     "DESTINATARIO_LOGRADOURO",
     "DEST_UF",
     Quando::Nomeada,
     {{"DESTINATARIO_ID_ENTIDADE", Condicao::Zero, "TALMO_VEN.ENTIDADE", "DESTINATARIO_ID_ENTIDADE",
       "Destinatário do CT-e não cadastrado"},
      {"DESTINATARIO_CEP", Condicao::VazioNoBrasil, "TALMO_VEN.ENTIDADE", "DESTINATARIO_CEP",
       "CEP do Destinatário não informado"},
      {"DESTINATARIO_CEP", Condicao::CepNaoCadastradoNoBrasil, "TALMO_FIN.CEP", "CEP",
       "CEP do Destinatário não cadastrado"},
      {"DESTINATARIO_UF", Condicao::Vazio, "TALMO_MAT.ESTADO", "DESTINATARIO_UF",
       "Sigla da UF do Destinatário não localizado"},
      {"DESTINATARIO_PAIS", Condicao::Vazio, "TALMO_FIS.PAIS", "DESTINATARIO_PAIS",
       "Pais do Destinatário não localizado"}}},
    {"Expedidor",
     "EXPED",
     "EXPEDIDOR",
     false,
     "EXPEDIDOR_ENDERECO",
     "EXPED_UF",
     Quando::Nomeada,
     {{"EXPEDIDOR_ID_ENTIDADE", Condicao::Zero, "TALMO_VEN.ENTIDADE", "EXPEDIDOR_ID_ENTIDADE",
       "Expedidor da Carga não cadastrado"},
      {"EXPEDIDOR_CEP", Condicao::VazioNoBrasil, "TALMO_VEN.ENTIDADE", "EXPEDIDOR_CEP",
       "CEP do Expedidor não informado"},
      {"EXPEDIDOR_CEP", Condicao::CepNaoCadastradoNoBrasil, "TALMO_FIN.CEP", "CEP", "CEP do Expedidor não cadastrado"},
      {"EXPEDIDOR_UF", Condicao::Vazio, "TALMO_MAT.ESTADO", "EXPEDIDOR_UF", "Sigla da UF do Expedidor não localizado"},
      {"EXPEDIDOR_PAIS_CODIGO_IBGE", Condicao::Vazio, "TALMO_FIS.PAIS", "EXPEDIDOR_PAIS_CODIGO_IBGE",
       "Código do Pais IBGE do Expedidor não localizado"}}},
    {"Recebedor",
     "RECEB",
     "RECEBEDOR",
     false,
     "RECEBEDOR_ENDERECO",
     "RECEB_UF",
     Quando::Nomeada,
     {{"RECEBEDOR_ID_ENTIDADE", Condicao::Zero, "TALMO_VEN.ENTIDADE", "RECEBEDOR_ID_ENTIDADE",
       "Recebedor da Carga não cadastrado"},
      {"RECEBEDOR_CEP", Condicao::VazioNoBrasil, "TALMO_VEN.ENTIDADE", "RECEBEDOR_CEP",
       "CEP do Recebedor não informado"},
      {"RECEBEDOR_CEP", Condicao::CepNaoCadastradoNoBrasil, "TALMO_FIN.CEP", "CEP", "CEP do Recebedor não cadastrado"},
      {"RECEBEDOR_CIDADE_CODIGO_IBGE", Condicao::Zero, "TALMO_FIN.CIDADE", "RECEBEDOR_CIDADE_CODIGO_IBGE",
       "Código do município IBGE do Recebedor não localizado"},
      {"RECEBEDOR_UF", Condicao::Vazio, "TALMO_MAT.ESTADO", "RECEBEDOR_UF", "Sigla da UF do Recebedor não localizado"},
      {"RECEBEDOR_PAIS_CODIGO_IBGE", Condicao::Vazio, "TALMO_FIS.PAIS", "RECEBEDOR_PAIS_CODIGO_IBGE",
       "Código do Pais IBGE do Recebedor não localizado"}}},
    {"Tomador do Serviço",
     "TOMA",
     "TOMADOR",
     true,
     "TOMADOR_LOGRADOURO",
     "TOMA_TOM_UF",
     Quando::PapelQuatro,
     {{"TOMADOR_ID_ENTIDADE", Condicao::Zero, "TALMO_VEN.ENTIDADE", "TOMADOR_ID_ENTIDADE",
       "Tomador do serviço no CT-e não cadastrado"},
      {"TOMADOR_CEP", Condicao::VazioNoBrasil, "TALMO_VEN.ENTIDADE", "TOMADOR_CEP",
       "CEP do Tomador do Serviço não informado"},
      {"TOMADOR_CEP", Condicao::CepNaoCadastradoNoBrasil, "TALMO_FIN.CEP", "CEP",
       "CEP do Tomador do Serviço não cadastrado"},
      {"TOMADOR_CIDADE_CODIGO_IBGE", Condicao::Zero, "TALMO_FIN.CIDADE", "TOMADOR_CIDADE_CODIGO_IBGE",
       "Código do município IBGE do Tomador do Serviço não localizado"},
      {"TOMADOR_UF", Condicao::Vazio, "TALMO_MAT.ESTADO", "TOMADOR_UF",
       "Sigla da UF do Tomador do Serviço não localizado"},
      {"TOMADOR_PAIS_CODIGO_IBGE", Condicao::Zero, "TALMO_FIS.PAIS", "TOMADOR_PAIS_CODIGO_IBGE",
       "Código do Pais IBGE do Tomador do Serviço não localizado"}}},
};

// The items compared with the register: label, CAMPO, register suffix, staged suffix (null: the party's
// address column).
struct Item {
    const char* rotulo;
    // Recorded in the list and also used as a key: avaliaRegras looks for the text FANTASIA to
    // leave that item out, so renaming it would bring the comparison back for parties without it.
    const char* campo;
    // Null means the party's own UF column is used instead.
    const char* cadastro;
    const char* arquivo;
};

// Applied to each party that is checked. For the dispatcher, the CEP item compares EXPED_CEP with
// EXPEDIDOR_CEP, and the address item compares EXPED_ENDERECO with EXPEDIDOR_ENDERECO taken from
// the party.
const Item kItens[] = {
    {"Nome Razão Social", "NOME", "_RAZAO_SOCIAL", "_RAZAO_SOCIAL"},
    {"Nome Fantasia", "FANTASIA", "_FANTASIA", "_NOME_FANTASIA"},
    {"CEP", "CEP", "_CEP", "_CEP"},
    {"Endereço", "ENDERECO", "_ENDERECO", nullptr},
    {"Número", "NUMERO", "_NUMERO", "_NUMERO"},
    {"Bairro", "BAIRRO", "_BAIRRO", "_BAIRRO"},
    {"Cidade", "CIDADE", "_CIDADE", "_CIDADE"},
    {"UF", "UF", nullptr, "_UF"}, // the register's UF column is the party's own
};

// Checked after all parties and, like the document rules, without a country column.
const Regra kRegrasIcms[] = {
    {"ICMS_CST", Condicao::Vazio, "TALMO_FIS.SITUACAO_TRIBUTARIA", "ICMS_CST",
     "Informações relativas ao ICMS não informado"},
    {"DESCRICAO_SITUACAO_TRIBUTARIA", Condicao::Vazio, "TALMO_FIS.SITUACAO_TRIBUTARIA", "CODIGO_SITUACAO_TRIBUTARIA ",
     "Informações relativas ao ICMS não localizado"},
};

// The tables above hold accented text, so they must be read as UTF-8; a Latin-1 conversion would
// garble messages such as "Remetente não cadastrado".
QString deUtf8(const char* s) { return QString::fromUtf8(s); }

// Nothing is trimmed, so a text made only of blanks counts as filled.
bool vazio(const db::Field& f) { return f.isNull() || f.asString().isEmpty(); }

// The value read as a number; null, and a text that is no number, read as 0.
db::Decimal numeroCampo(const db::Field& f)
{
    db::Decimal d;
    if (f.isNull() || !db::toDecimal(f.value(), d))
        return {};
    return d;
}

// Missing and unreadable values break a Zero rule just as a real 0 does; an id of 12 passes.
bool zeroCampo(const db::Field& f) { return numeroCampo(f) == db::Decimal(); }

} // namespace

// Only creates the query and its data source. The query is opened later, by
// VerificaInconsistencias or, if it is still closed, by HabilitaGravacao.
void TF_CteImportarArquivoXMLDetalhe::criaInconsistencias()
{
    Q_Inconsistencias = add(new db::Query(QStringLiteral("Q_Inconsistencias")));
    // The subquery repeats the total of mandatory findings on every row, so HabilitaGravacao can
    // read it from whichever row is current. ORDER BY 3 sorts on the translated label, and
    // descending order puts 'Obrigatório' before 'Advertência'; changing the labels can therefore
    // change the order.
    Q_Inconsistencias->setSql(db::sqlLines(uR"sql(
        SELECT I.TABELA,
               I.CAMPO,
               CASE I.TIPO_INCONSISTENCIA WHEN 'O' THEN 'Obrigatório' WHEN 'A' THEN 'Advertência' END TIPO_INCONSISTENCIA,
               I.INCONSISTENCIA,
               (SELECT COUNT(*) FROM TALMO_FIN.INCONSISTENCIA_IMPORTACAO_CTE O
                 WHERE O.TIPO_INCONSISTENCIA = 'O') QTDE_OBRIGATORIA
          FROM TALMO_FIN.INCONSISTENCIA_IMPORTACAO_CTE I
         ORDER BY 3 DESC, I.ORDEM
        )sql"));
    DS_Inconsistencias = add(new db::DataSource(QStringLiteral("DS_Inconsistencias"), Q_Inconsistencias));
}

// Adds one finding to the list. P_Tipo must be 'O' (mandatory) or 'A' (warning), the two codes
// that the list query translates, and only 'O' is counted against saving.
void TF_CteImportarArquivoXMLDetalhe::GravaInconsistencia(const QString& P_Tabela, const QString& P_campo,
                                                          const QString& P_Tipo, const QString& P_Inconsistencia)
{
    // The message is cut to its first 250 characters; the other values go in unchanged.
    importacao::insere(QStringLiteral("TALMO_FIN.INCONSISTENCIA_IMPORTACAO_CTE"),
                       {{QStringLiteral("TABELA"), P_Tabela},
                        {QStringLiteral("CAMPO"), P_campo},
                        {QStringLiteral("TIPO_INCONSISTENCIA"), P_Tipo},
                        {QStringLiteral("INCONSISTENCIA"), P_Inconsistencia.left(250)}});
}

// Collects the findings in memory and leaves storing them to VerificaInconsistencias. It reads the
// current row of Q_PrincipalTMP_CTE, which must be open and on the CTe being checked. Broken table
// rules give type 'O'; register differences and cargo quantities give 'A'. No finding stops the
// run, so the user sees all of them at once.
std::vector<TF_CteImportarArquivoXMLDetalhe::Inconsistencia> TF_CteImportarArquivoXMLDetalhe::avaliaRegras()
{
    std::vector<Inconsistencia> linhas;
    db::Query& row = *Q_PrincipalTMP_CTE;
    const auto f = [&](const QString& nome) -> db::Field& { return row.fieldByName(nome); };
    // Returns true when the rule is broken. pais is the name of the party's country column, not
    // its value.
    const auto quebra = [&](const Regra& r, const QString& pais) {
        const db::Field& c = f(deUtf8(r.coluna));
        // Kept as a lambda so that the country column is looked up only for the two NoBrasil
        // conditions. The document and ICMS rules pass an empty name, which must not reach
        // fieldByName.
        const auto noBrasil = [&] { return numeroCampo(f(pais)) == db::Decimal(1058); };
        switch (r.condicao) {
        case Condicao::Vazio: return vazio(c);
        case Condicao::Zero: return zeroCampo(c);
        case Condicao::CepNaoCadastrado: return !CEP_Existe(c.asString());
        case Condicao::VazioNoBrasil: return vazio(c) && noBrasil();
        // The country is tested first, so a foreign party's CEP is never looked up.
        case Condicao::CepNaoCadastradoNoBrasil: return noBrasil() && !CEP_Existe(c.asString());
        }
        return false;
    };
    const auto avalia = [&](const Regra& r, const QString& pais = {}) {
        if (quebra(r, pais))
            linhas.push_back({deUtf8(r.tabela), deUtf8(r.campo), QStringLiteral("O"), deUtf8(r.mensagem)});
    };

    for (const Regra& r : kRegrasDocumento)
        avalia(r);
    for (const ParteRegras& p : kPartes) {
        const QString arquivo = deUtf8(p.arquivo), cadastro = deUtf8(p.cadastro);
        // One of the two documents is enough for the party to be checked; it is passed over only
        // when both are empty.
        if (p.quando == Quando::Nomeada && vazio(f(arquivo + QStringLiteral("_CNPJ")))
            && vazio(f(arquivo + QStringLiteral("_CPF"))))
            continue;
        // A role that is null or not a number reads as 0, so the taker is skipped in that case
        // too.
        if (p.quando == Quando::PapelQuatro && numeroCampo(f(QStringLiteral("TOMADOR_PAPEL"))) != db::Decimal(4))
            continue;
        // For the sender this passes REMETENTE_PAIS_CODIGO_IBGE. A missing country reads as 0
        // rather than 1058, so the CEP rules stay silent and only the country rule can report it.
        for (const Regra& r : p.presenca)
            avalia(r, arquivo + QStringLiteral("_PAIS_CODIGO_IBGE"));
        for (const Item& i : kItens) {
            if (!p.fantasia && QLatin1String(i.campo) == QLatin1String("FANTASIA"))
                continue;
            // With the UF item and the sender, the null suffix selects REM_UF, which is then
            // compared with REMETENTE_UF. The next line does the same for the address on the
            // staged side.
            const QString doCadastro = i.cadastro ? cadastro + deUtf8(i.cadastro) : deUtf8(p.uf);
            const QString doArquivo = i.arquivo ? arquivo + deUtf8(i.arquivo) : deUtf8(p.endereco);
            // The texts are compared exactly, so case and spacing count: "Rua A" against "RUA A"
            // gives a warning. Being of type 'A', it does not prevent saving.
            if (f(doCadastro).asString() != f(doArquivo).asString())
                linhas.push_back({QStringLiteral("TALMO_VEN.ENTIDADE"), deUtf8(i.campo), QStringLiteral("A"),
                                  deUtf8(i.rotulo) + QStringLiteral(" do ") + deUtf8(p.rotulo)
                                      + QStringLiteral(" está diferente no cadastro de entidade")});
        }
    }
    for (const Regra& r : kRegrasIcms)
        avalia(r);

    // Reopened so that the quantities are read afresh instead of from an earlier fetch.
    Q_Carga_TMP_Cte->close();
    Q_Carga_TMP_Cte->open();
    // Each cargo line whose quantity is not above zero adds its own warning, so 0 and -1 are both
    // reported while 0.5 passes.
    for (Q_Carga_TMP_Cte->first(); !Q_Carga_TMP_Cte->eof(); Q_Carga_TMP_Cte->next())
        if (!(Q_Carga_TMP_Cte->fieldByName(QStringLiteral("QUANTIDADE")).asDecimal() > db::Decimal()))
            linhas.push_back({QStringLiteral("TALMO_FIS.CTE_CARGA"), QStringLiteral("QUANTIDADE "), QStringLiteral("A"),
                              QStringLiteral("A Quantidade Carga não pode ser menor ou igual a zero. Não Será importada")});
    // The loop leaves the query past its last row; this puts it back on the first for whatever
    // uses it next.
    Q_Carga_TMP_Cte->first();
    return linhas;
}

// Replaces the stored list with the result of a new check. The rules are evaluated before the
// transaction starts, so it covers just the delete and the inserts, and an error while evaluating
// leaves the previous list untouched.
void TF_CteImportarArquivoXMLDetalhe::VerificaInconsistencias()
{
    const std::vector<Inconsistencia> linhas = avaliaRegras();
    importacao::numaTransacao("verifica_inconsistencias", [&] {
        // Deletes without a filter: the findings of the last check must go, or they would mix with
        // the new ones and still count as mandatory.
        db::Query limpa;
        limpa.setSql(QStringLiteral("DELETE FROM TALMO_FIN.INCONSISTENCIA_IMPORTACAO_CTE"));
        limpa.execSql();
        for (const Inconsistencia& l : linhas)
            GravaInconsistencia(l.tabela, l.campo, l.tipo, l.mensagem);
    });
    // Closing first forces a new fetch. HabilitaGravacao does not refresh an open query, so it
    // depends on this step to see the new findings. The buttons are not changed here.
    Q_Inconsistencias->close();
    Q_Inconsistencias->open();
}

// Sets the two buttons from the stored list. Without findings only saving is enabled; with
// warnings alone both buttons are; one mandatory finding is enough to disable saving. It does not
// check the rules itself, so VerificaInconsistencias has to run first for an up-to-date answer.
void TF_CteImportarArquivoXMLDetalhe::HabilitaGravacao()
{
    if (!Q_Inconsistencias->active())
        Q_Inconsistencias->open();
    // Handled apart because an empty list has no row from which QTDE_OBRIGATORIA could be read.
    if (Q_Inconsistencias->isEmpty()) {
        B_Incosistencias->setEnabled(false);
        B_Grava->setEnabled(true);
        return;
    }
    B_Incosistencias->setEnabled(true);
    // The count covers the whole list, not the current row: three warnings and one mandatory
    // finding give 1 on every row, and saving stays disabled.
    B_Grava->setEnabled(Q_Inconsistencias->fieldByName(QStringLiteral("QTDE_OBRIGATORIA")).asInteger() <= 0);
}

// The window receives the data source of the list already loaded, so opening it here does not
// evaluate the rules again.
void TF_CteImportarArquivoXMLDetalhe::B_IncosistenciasClick()
{
    auto janela = ui::makeForm<TF_CteImportarArquivoXMLDetalheInconsistencias>(this, DS_Inconsistencias);
    janela->showModal();
}

} // namespace cte
