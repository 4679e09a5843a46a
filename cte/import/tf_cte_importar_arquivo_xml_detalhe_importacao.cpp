// The import entry and the writers of the staging rows.
#include "cte/import/cte_importacao_sql.h"
#include "cte/import/cte_xml_checks.h"
#include "cte/import/cte_xml_conversoes.h"
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe.h"
#include "edoc/api/zona_horaria.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/ui/messages.h"
#include <QDateTime>
#include <functional>

namespace cte {

using namespace conversao;

namespace {

// The authority's time in the database's zone (as the managers store theirs); unchanged when it cannot be.
QString noFusoDoBanco(const QString& texto)
{
    // The result goes to DT for data_autorizacao. A text that instanteNoBanco cannot read,
    // including an empty one when the document has no infProt/dhRecbto, gives an invalid
    // QDateTime. The original then goes through as it stands, and DT decides what to do with it.
    const QDateTime noBanco = edoc::instanteNoBanco(texto);
    // The converted time is written back in the XML's own date and time layout but with no zone
    // offset, because the shift is already done. An offset left in the text would describe the old
    // zone, not the time now written.
    return noBanco.isValid() ? noBanco.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) : texto;
}

using namespace importacao;

// The SQL expression of a column of the header's insert; the plain parameter for the others.
QString expressaoColuna(const QString& coluna)
{
    // insereTempCTe binds -1 for this column, so the row gets null. The -1 is a marker for "not
    // given" and must not reach the table as a payment form.
    if (coluna == QLatin1String("forma_pagamento"))
        return QStringLiteral("nullif(:forma_pagamento, -1)");
    // A zero id means that no entity was looked up for the tomador. It is turned into null here,
    // so that the column holds either a real id or nothing. The parameter appears twice in the
    // expression under the same name, so both places take the one bound value.
    if (coluna == QLatin1String("tomador_id_entidade"))
        return QStringLiteral("case when :tomador_id_entidade = 0 then null else :tomador_id_entidade end");
    // The cut to 500 characters is made by the database, not by T as for the other texts. With the
    // null that insereTempCTe binds, substr gives null as well.
    if (coluna == QLatin1String("cte_observacao_parametros"))
        return QStringLiteral("substr(:cte_observacao_parametros, 1, 500)");
    return {};
}

// One insert per row of a list, from its first row on.
void insereLinhas(db::Dataset& lista, const QString& tabela, const std::function<Valores()>& valores)
{
    // The callback takes no row argument: it reads the current row of this same dataset through
    // its fields, so it must be built over the list passed here. A list with no rows is at eof
    // right after first(), and nothing is inserted. The cursor is left at the end, so a later
    // reader has to call first() again.
    lista.first();
    while (!lista.eof()) {
        // valores() runs once per row and before that row's insert. A callback may therefore do
        // per-row work, as GravaTempCTeCarga does when it draws a sequence number for the row it
        // is about to write.
        insere(tabela, valores());
        lista.next();
    }
}

// The flag chooses what a null field becomes in the staging row. With true it is stored as 0, as
// for a document without VALOR_ICMS; with false it stays null, as for a cargo row without
// QUANTIDADE, where 0 would read as a stated quantity.
QVariant valorDe(const db::Field& f, bool zeroQuandoNulo)
{
    // The null test has to come before asDecimal, because after the conversion a missing value
    // could no longer be told from a real zero.
    if (f.isNull())
        return zeroQuandoNulo ? dec(db::Decimal()) : QVariant();
    return dec(f.asDecimal());
}

} // namespace

// forma picks how the import ends: 1 shows the form for the user to go on, any other value goes
// straight to GravaCTeViagemImportacaoParcial. The reading and staging before that are the same
// for both. empresa ends up in codigo_empresa, converted to a whole number.
void ImportaXMLCTe(const xml::Document& documento, int forma, double empresa)
{
    // The pointer is dereferenced at once, so the form must have been created before this call.
    // The steps below pass their results to one another through its members rather than through
    // return values, which is why their order matters.
    TF_CteImportarArquivoXMLDetalhe& w = *F_CteImportarArquivoXMLDetalhe;
    // 1. This connection's earlier staging goes with the new rows, in GravaTempCTe's transaction.
    // 2. The bound document for the readers.
    w.DocXMLCTe = documento.root();
    // 3. The parties, registered when not on file.
    w.LeEmitente();
    // The party readers come before GravaTempCTe because its header insert asks BuscaEntidade for
    // the id of the emitente, remetente, destinatario, recebedor, expedidor and tomador. A party
    // registered later than that would not be found by the lookup.
    w.LeRemetente();
    w.LeExpedidor();
    w.LeRecebedor();
    w.LeDestinatario();
    w.LeTomador();
    // 4.
    w.ICMS_CST.clear();
    // The form outlives one import, so these members still hold the values of the document before.
    // Without the clearing, a CTe that lacks one of the elements could be staged with the tax
    // values, RNTRC or referenced key of the previous one.
    w.ICMS_Aliquota.clear();
    w.ICMS_BaseCalculo.clear();
    w.ICMS_Valor.clear();
    w.InfCTeNorm.RNTRC.clear();
    w.InfCTeNorm.toma.clear();
    w.InfCTeNorm.chCTe.clear();
    // This is the starting value for remetente_modelo_documento. If no reader sets another model,
    // the header is staged with 55.
    w.UltimoModeloDocumento = 55;
    // 5.
    w.LeCarga();
    // The readers of this step come after the clearing and before the write. insereTempCTe takes
    // the ICMS values and the InfCTeNorm texts from the form's members, and the cargo and document
    // writers take their rows from the two memory tables, so these must be complete by then.
    w.LeICMS();
    w.LeInfCTeNorm();
    w.LeDocumentos();
    // 6.
    w.IdTempCTe = 0;
    // The ids of the import before are dropped; the new ones are drawn from the sequences during
    // the write. For a document with no cargo rows UltimoIdCarga stays 0.
    w.UltimoIdCarga = 0;
    // 7.
    w.GravaTempCTe(empresa);
    // 8. and 9.
    w.setCaption(documento.root().attribute(QStringLiteral("versao")) == QLatin1String("4.00")
                     ? QStringLiteral("Importação de XML CTe 4.00")
                     : QStringLiteral("Importação de XML CTe 3.00"));
    // This comes after GravaTempCTe because it opens the staged rows, and before both ways of
    // ending the import.
    w.AbreTemporario();
    // 10. A CTe on file already is said at once: its save would be refused.
    if (forma == 1) {
        // The optional holds the message to show when the key is on file, and is empty when it is
        // not. The return leaves before showModal, so the user does not get to edit such a CTe.
        // The rows just staged are left where they are; the next import's delete clears them.
        if (const std::optional<QString> duplicado = w.chaveJaCadastrada()) {
            ui::messageDlg(*duplicado, ui::mtError, ui::mbOK);
            w.close();
            return;
        }
        // showModal returns when the user has finished with the form, so close() runs only after
        // that.
        w.showModal();
        w.close();
    } else {
        // No dialog is opened on this path: the staged rows are handed on at once, without waiting
        // for the user.
        w.GravaCTeViagemImportacaoParcial();
    }
}

void TF_CteImportarArquivoXMLDetalhe::GravaTempCTe(double empresa)
{
    // The delete, the header and both lists form one unit of work. If any of the inserts fails,
    // the header does not remain without its cargo or documents.
    numaTransacao("grava_temp_cte", [&] {
        db::Query limpa;
        // There is no where clause, so the statement relies on the table showing this connection
        // only its own rows. It runs before the new header is inserted; after it, it would remove
        // that header too.
        limpa.setSql(QStringLiteral("delete from talmo_fis.temp_cte"));
        limpa.execSql();
        // The id is drawn before any insert, because the header row and every cargo and document
        // row carry it. It is kept in the member since insereTempCTe reads it from there, while
        // the two list writers get it as an argument.
        IdTempCTe = frame::ProximoValorSequencia(QStringLiteral("TALMO_FIS.SQ_TEMP_CTE"));
        insereTempCTe(empresa);
        // The two lists follow the header because their rows point to it through id_temp_cte.
        GravaTempCTeCarga(IdTempCTe);
        GravaTempCTeDocumento(IdTempCTe);
    });
}

// Builds one row from three sources: element texts read by path, ids looked up in the database,
// and members filled earlier by the readers. The short lambdas join reading and conversion, so
// that each column below is one line. The whole list of values is built before insere is called,
// so a conversion that throws stops the work before the header is written.
void TF_CteImportarArquivoXMLDetalhe::insereTempCTe(double empresa)
{
    const auto t = [this](const QString& caminho) { return texto(caminho); };
    // n is the length limit of the target column. An element that is missing or empty ends as
    // null, not as an empty text. When a column's size changes, its number in the list below has
    // to change with it.
    const auto tn = [this](const QString& caminho, int n) { return textoOuNulo(T(texto(caminho), n)); };
    // N is given the path besides the text, which lets it name the element that a bad value came
    // from; v, D and DT pass it for the same purpose. N0 and V0 get the text alone, and serve for
    // elements that a document may leave out.
    const auto n = [this](const QString& caminho) { return dec(N(texto(caminho), caminho)); };
    const auto n0 = [this](const QString& caminho) { return dec(N0(texto(caminho))); };
    const auto v = [this](const QString& caminho) { return dec(V(texto(caminho), caminho)); };
    // CEP converts the text first and T limits it afterwards, so n counts the characters of the
    // converted postal code and not those in the XML.
    const auto cep = [this](const QString& caminho, int n) { return textoOuNulo(T(CEP(texto(caminho)), n)); };
    const auto todo = [this](const QString& caminho) { return textoOuNulo(texto(caminho)); };
    // An empty QVariant is stored as null, which is not the same as zero below: vazio says that
    // the column has no value, zero and um are real numbers.
    const auto vazio = QVariant();
    const auto zero = dec(db::Decimal());
    const auto um = dec(db::Decimal(1));
    // Turns a party's group into the id of its entity: chaveParte takes the key from the group and
    // BuscaEntidade searches by it. The id arrives as a floating number and goes through qint64,
    // so that it is bound as a whole number.
    const auto id = [&](const QString& grupo) {
        return dec(db::Decimal(qint64(BuscaEntidade(chaveParte(grupo)))));
    };
    // Turns the municipality code of the XML into the id of the city in this database. For
    // example, cMunIni 3550308 is read by N0, passed to BuscaCidade as a number, and the id found
    // goes to id_cidade_inicio_prestacao. The columns ending in codigo_ibge do not use this
    // lambda: they store the code itself.
    const auto cidade = [&](const QString& caminho) {
        return dec(db::Decimal(qint64(BuscaCidade(N0(t(caminho)).toDouble()))));
    };
    // The role of the tomador stands in toma4 only when that group is in the document. If this
    // text is empty, tomador_papel takes InfCTeNorm.toma instead. So toma4/toma "4" gives 4, and
    // without the group the value kept by the reader is used.
    const QString tomaPapel = t(QStringLiteral("infCte/ide/toma4/toma"));
    // The name decides whether the group counts as present. Without it no entity is searched for:
    // tomador_id_entidade is bound as 0, and expressaoColuna turns that 0 into null in the insert.
    const bool semToma4 = t(QStringLiteral("infCte/ide/toma4/xNome")).isEmpty();
    // Kept in a variable because three columns depend on it: emitente_cnpj itself, and the
    // country's name and code. The issuer's country is not read from its address group;
    // BuscaPaisEmitente finds it by this key, with "D" for the name and "C" for the code.
    const QString cnpjEmitente = chaveParte(QStringLiteral("infCte/emit"));
    // Each prefix ends in a slash because the element name is appended directly: E + "CEP" gives
    // infCte/emit/enderEmit/CEP.
    const QString E = QStringLiteral("infCte/emit/enderEmit/"), R = QStringLiteral("infCte/rem/enderReme/"),
                  De = QStringLiteral("infCte/dest/enderDest/"), Rc = QStringLiteral("infCte/receb/enderReceb/"),
                  Ex = QStringLiteral("infCte/exped/enderExped/"), To = QStringLiteral("infCte/ide/toma4/enderToma/");

    // The column names also serve as the parameter names, so renaming one of the three columns in
    // expressaoColuna means changing its expression there too. Most paths go through texto and
    // begin at infCte or infProt. versaoModal is an attribute, so its element is fetched with
    // elementoEm, whose path starts one level higher, at CTe.
    insere(
        QStringLiteral("talmo_fis.temp_cte"),
        Valores{
            {QStringLiteral("id_temp_cte"), dec(db::Decimal(qint64(IdTempCTe)))},
            {QStringLiteral("situacao"), QStringLiteral("A")},
            {QStringLiteral("codigo_empresa"), dec(db::Decimal(qint64(empresa)))},
            {QStringLiteral("emitente_id_entidade"), id(QStringLiteral("infCte/emit"))},
            {QStringLiteral("cfop"), n(QStringLiteral("infCte/ide/CFOP"))},
            {QStringLiteral("forma_pagamento"), dec(db::Decimal(-1))},
            {QStringLiteral("modelo_documento_fiscal"), n(QStringLiteral("infCte/ide/mod"))},
            {QStringLiteral("serie"), n(QStringLiteral("infCte/ide/serie"))},
            {QStringLiteral("numero_documento"), n(QStringLiteral("infCte/ide/nCT"))},
            {QStringLiteral("data_emissao"),
             D(t(QStringLiteral("infCte/ide/dhEmi")), QStringLiteral("infCte/ide/dhEmi"))},
            {QStringLiteral("tipo_impressao"), n(QStringLiteral("infCte/ide/tpImp"))},
            {QStringLiteral("forma_emissao"), n(QStringLiteral("infCte/ide/tpEmis"))},
            {QStringLiteral("chave_acesso_dv"), n(QStringLiteral("infCte/ide/cDV"))},
            {QStringLiteral("tipo_ambiente"), n(QStringLiteral("infCte/ide/tpAmb"))},
            {QStringLiteral("tipo_cte"), n(QStringLiteral("infCte/ide/tpCTe"))},
            {QStringLiteral("processo_emissao_cte"), n(QStringLiteral("infCte/ide/procEmi"))},
            {QStringLiteral("processo_emissao_cte_versao"), tn(QStringLiteral("infCte/ide/verProc"), 20)},
            {QStringLiteral("chave_acesso_referenciado"), textoOuNulo(T(InfCTeNorm.chCTe, 44))},
            {QStringLiteral("chave_acesso"), tn(QStringLiteral("infProt/chCTe"), 44)},
            {QStringLiteral("id_cidade_local_emissao"), cidade(QStringLiteral("infCte/ide/cMunEnv"))},
            {QStringLiteral("local_emissao_cidade"), tn(QStringLiteral("infCte/ide/xMunEnv"), 60)},
            {QStringLiteral("local_emissao_uf"), tn(QStringLiteral("infCte/ide/UFEnv"), 2)},
            {QStringLiteral("tipo_servico"), n(QStringLiteral("infCte/ide/tpServ"))},
            {QStringLiteral("id_cidade_inicio_prestacao"), cidade(QStringLiteral("infCte/ide/cMunIni"))},
            {QStringLiteral("inicio_prestacao_cidade"), tn(QStringLiteral("infCte/ide/xMunIni"), 60)},
            {QStringLiteral("inicio_prestacao_uf"), tn(QStringLiteral("infCte/ide/UFIni"), 2)},
            {QStringLiteral("id_cidade_fim_prestacao"), cidade(QStringLiteral("infCte/ide/cMunFim"))},
            {QStringLiteral("fim_prestacao_cidade"), tn(QStringLiteral("infCte/ide/xMunFim"), 60)},
            {QStringLiteral("fim_prestacao_uf"), tn(QStringLiteral("infCte/ide/UFFim"), 2)},
            {QStringLiteral("tomador_papel"), dec(N0(tomaPapel.isEmpty() ? InfCTeNorm.toma : tomaPapel))},
            {QStringLiteral("tomador_cnpj"), tn(QStringLiteral("infCte/ide/toma4/CNPJ"), 14)},
            {QStringLiteral("tomador_cpf"), tn(QStringLiteral("infCte/ide/toma4/CPF"), 11)},
            {QStringLiteral("tomador_inscricao_estadual"), tn(QStringLiteral("infCte/ide/toma4/IE"), 14)},
            {QStringLiteral("tomador_razao_social"), tn(QStringLiteral("infCte/ide/toma4/xNome"), 60)},
            {QStringLiteral("tomador_nome_fantasia"), tn(QStringLiteral("infCte/ide/toma4/xFant"), 60)},
            {QStringLiteral("tomador_telefone"), todo(QStringLiteral("infCte/ide/toma4/fone"))},
            {QStringLiteral("tomador_logradouro"), tn(To + QStringLiteral("xLgr"), 255)},
            {QStringLiteral("tomador_numero"), todo(To + QStringLiteral("nro"))},
            {QStringLiteral("tomador_complemento"), tn(To + QStringLiteral("xCpl"), 60)},
            {QStringLiteral("tomador_bairro"), tn(To + QStringLiteral("xBairro"), 60)},
            {QStringLiteral("tomador_email"), tn(QStringLiteral("infCte/ide/toma4/email"), 60)},
            {QStringLiteral("tomador_id_entidade"), semToma4 ? zero : id(QStringLiteral("infCte/ide/toma4"))},
            {QStringLiteral("tomador_tipo_endereco"), zero},
            {QStringLiteral("tomador_cep"), cep(To + QStringLiteral("CEP"), 9)},
            {QStringLiteral("tomador_cidade"), tn(To + QStringLiteral("xMun"), 60)},
            {QStringLiteral("tomador_uf"), tn(To + QStringLiteral("UF"), 2)},
            {QStringLiteral("tomador_pais"), tn(To + QStringLiteral("xPais"), 60)},
            {QStringLiteral("tomador_cidade_codigo_ibge"), n0(To + QStringLiteral("cMun"))},
            {QStringLiteral("tomador_pais_codigo_ibge"), n0(To + QStringLiteral("cPais"))},
            {QStringLiteral("tomador_id_propriedade_rural"), vazio},
            {QStringLiteral("tomador_id_local_entrega"), vazio},
            {QStringLiteral("observacoes_gerais"), tn(QStringLiteral("infCte/compl/xObs"), 2000)},
            {QStringLiteral("observacoes_fisco"), tn(QStringLiteral("infCte/imp/infAdFisco"), 2000)},
            {QStringLiteral("emitente_uf_codigo_ibge"),
             dec(db::Decimal(qint64(Busca_UF_IBGE(t(E + QStringLiteral("UF"))))))},
            {QStringLiteral("emitente_razao_social"), tn(QStringLiteral("infCte/emit/xNome"), 60)},
            {QStringLiteral("emitente_nome_fantasia"), tn(QStringLiteral("infCte/emit/xFant"), 60)},
            {QStringLiteral("emitente_inscricao_estadual"), tn(QStringLiteral("infCte/emit/IE"), 14)},
            {QStringLiteral("emitente_cnpj"), textoOuNulo(T(cnpjEmitente, 14))},
            {QStringLiteral("emitente_cep"), cep(E + QStringLiteral("CEP"), 9)},
            {QStringLiteral("emitente_logradouro"), tn(E + QStringLiteral("xLgr"), 60)},
            {QStringLiteral("emitente_numero"), tn(E + QStringLiteral("nro"), 60)},
            {QStringLiteral("emitente_complemento"), tn(E + QStringLiteral("xCpl"), 60)},
            {QStringLiteral("emitente_bairro"), tn(E + QStringLiteral("xBairro"), 60)},
            {QStringLiteral("emitente_fone"), tn(E + QStringLiteral("fone"), 12)},
            {QStringLiteral("emitente_cidade"), tn(E + QStringLiteral("xMun"), 60)},
            {QStringLiteral("emitente_uf"), tn(E + QStringLiteral("UF"), 2)},
            {QStringLiteral("emitente_pais"), textoOuNulo(T(BuscaPaisEmitente(cnpjEmitente, QStringLiteral("D")), 60))},
            {QStringLiteral("emitente_cidade_codigo_ibge"), n0(E + QStringLiteral("cMun"))},
            {QStringLiteral("emitente_pais_codigo_ibge"),
             dec(N0(BuscaPaisEmitente(cnpjEmitente, QStringLiteral("C"))))},
            {QStringLiteral("remetente_id_entidade"), id(QStringLiteral("infCte/rem"))},
            {QStringLiteral("remetente_cnpj"), tn(QStringLiteral("infCte/rem/CNPJ"), 14)},
            {QStringLiteral("remetente_cpf"), tn(QStringLiteral("infCte/rem/CPF"), 11)},
            {QStringLiteral("remetente_tipo_endereco"), zero},
            {QStringLiteral("remetente_inscricao_estadual"), tn(QStringLiteral("infCte/rem/IE"), 14)},
            {QStringLiteral("remetente_razao_social"), tn(QStringLiteral("infCte/rem/xNome"), 60)},
            {QStringLiteral("remetente_nome_fantasia"), tn(QStringLiteral("infCte/rem/xFant"), 60)},
            {QStringLiteral("remetente_fone"), tn(QStringLiteral("infCte/rem/fone"), 12)},
            {QStringLiteral("remetente_cep"), cep(R + QStringLiteral("CEP"), 9)},
            {QStringLiteral("remetente_logradouro"), tn(R + QStringLiteral("xLgr"), 255)},
            {QStringLiteral("remetente_numero"), tn(R + QStringLiteral("nro"), 60)},
            {QStringLiteral("remetente_complemento"), tn(R + QStringLiteral("xCpl"), 60)},
            {QStringLiteral("remetente_bairro"), tn(R + QStringLiteral("xBairro"), 60)},
            {QStringLiteral("remetente_email"), tn(QStringLiteral("infCte/rem/email"), 60)},
            {QStringLiteral("remetente_cidade"), tn(R + QStringLiteral("xMun"), 60)},
            {QStringLiteral("remetente_cidade_codigo_ibge"), n0(R + QStringLiteral("cMun"))},
            {QStringLiteral("remetente_uf"), tn(R + QStringLiteral("UF"), 2)},
            {QStringLiteral("remetente_pais"), tn(R + QStringLiteral("xPais"), 60)},
            {QStringLiteral("remetente_pais_codigo_ibge"), n0(R + QStringLiteral("cPais"))},
            {QStringLiteral("remetente_modelo_documento"), dec(db::Decimal(UltimoModeloDocumento))},
            {QStringLiteral("remetente_id_cidade_regiao"), vazio},
            {QStringLiteral("destinatario_id_entidade"), id(QStringLiteral("infCte/dest"))},
            {QStringLiteral("destinatario_tipo_endereco"), zero},
            {QStringLiteral("destinatario_cnpj"), tn(QStringLiteral("infCte/dest/CNPJ"), 14)},
            {QStringLiteral("destinatario_cpf"), tn(QStringLiteral("infCte/dest/CPF"), 11)},
            {QStringLiteral("destinatario_inscri_estadual"), tn(QStringLiteral("infCte/dest/IE"), 14)},
            {QStringLiteral("destinatario_razao_social"), tn(QStringLiteral("infCte/dest/xNome"), 60)},
            {QStringLiteral("destinatario_fone"), tn(QStringLiteral("infCte/dest/fone"), 12)},
            // The SUFRAMA registration has 8 or 9 digits.
            {QStringLiteral("destinatario_isuf"), tn(QStringLiteral("infCte/dest/ISUF"), 9)},
            {QStringLiteral("destinatario_cep"), cep(De + QStringLiteral("CEP"), 9)},
            {QStringLiteral("destinatario_logradouro"), tn(De + QStringLiteral("xLgr"), 250)},
            {QStringLiteral("destinatario_numero"), tn(De + QStringLiteral("nro"), 60)},
            {QStringLiteral("destinatario_complemento"), tn(De + QStringLiteral("xCpl"), 60)},
            {QStringLiteral("destinatario_bairro"), tn(De + QStringLiteral("xBairro"), 60)},
            {QStringLiteral("destinatario_email"), tn(QStringLiteral("infCte/dest/email"), 60)},
            {QStringLiteral("destinatario_cidade"), tn(De + QStringLiteral("xMun"), 60)},
            {QStringLiteral("destinatario_cidade_cod_ibge"), n0(De + QStringLiteral("cMun"))},
            {QStringLiteral("destinatario_uf"), tn(De + QStringLiteral("UF"), 2)},
            {QStringLiteral("destinatario_pais"), tn(De + QStringLiteral("xPais"), 60)},
            {QStringLiteral("destinatario_pais_codigo_ibge"), n0(De + QStringLiteral("cPais"))},
            {QStringLiteral("destinatario_id_propriedade"), vazio},
            {QStringLiteral("destinatario_id_local_entrega"), vazio},
            {QStringLiteral("valor_prestacao_servico_total"), v(QStringLiteral("infCte/vPrest/vTPrest"))},
            {QStringLiteral("valor_prestacao_serv_receber"), v(QStringLiteral("infCte/vPrest/vRec"))},
            {QStringLiteral("icms_cst"), textoOuNulo(ICMS_CST)},
            {QStringLiteral("icms_base_calculo"), dec(V0(ICMS_BaseCalculo))},
            {QStringLiteral("icms_aliquota"), dec(V0(ICMS_Aliquota))},
            {QStringLiteral("icms_aliquota_reducao"), zero},
            {QStringLiteral("icms_valor"), dec(V0(ICMS_Valor))},
            {QStringLiteral("base_calculo_pis"), zero},
            {QStringLiteral("base_calculo_cofins"), zero},
            {QStringLiteral("valor_total_carga"), dec(V0(t(QStringLiteral("infCte/infCTeNorm/infCarga/vCarga"))))},
            {QStringLiteral("produto_predominante"), tn(QStringLiteral("infCte/infCTeNorm/infCarga/proPred"), 60)},
            {QStringLiteral("ctesub_tomador_icms"), um},
            {QStringLiteral("mrodo_rntrc"), textoOuNulo(InfCTeNorm.RNTRC)},
            {QStringLiteral("numero_protocolo"), todo(QStringLiteral("infProt/nProt"))},
            // the authority's time, written in the database's zone
            {QStringLiteral("data_autorizacao"),
             DT(noFusoDoBanco(t(QStringLiteral("infProt/dhRecbto"))), QStringLiteral("infProt/dhRecbto"))},
            {QStringLiteral("usuario_criacao"), frame::UsuarioBanco()},
            {QStringLiteral("icms_simples_nacional"), n0(QStringLiteral("infCte/imp/ICMS/ICMSSN/indSN"))},
            {QStringLiteral("ctesub_nao_contribuinte"), zero},
            {QStringLiteral("ctesub_contribuinte"), um},
            {QStringLiteral("ctesub_chv_cte_emitido_tomador"), um},
            {QStringLiteral("ctesub_chv_nfe_emitido_tomador"), zero},
            {QStringLiteral("ctesub_inf_nfe_cte_tomador"), zero},
            {QStringLiteral("modal"), todo(QStringLiteral("infCte/ide/modal"))},
            {QStringLiteral("versao_modal"),
             textoOuNulo(elementoEm(DocXMLCTe, QStringLiteral("CTe/infCte/infCTeNorm/infModal"))
                             .attribute(QStringLiteral("versaoModal")))},
            {QStringLiteral("recebedor_id_entidade"), id(QStringLiteral("infCte/receb"))},
            {QStringLiteral("recebedor_cnpj"), tn(QStringLiteral("infCte/receb/CNPJ"), 14)},
            {QStringLiteral("recebedor_cpf"), tn(QStringLiteral("infCte/receb/CPF"), 11)},
            {QStringLiteral("recebedor_inscricao_estadual"), tn(QStringLiteral("infCte/receb/IE"), 14)},
            {QStringLiteral("recebedor_razao_social"), tn(QStringLiteral("infCte/receb/xNome"), 60)},
            {QStringLiteral("recebedor_fone"), tn(QStringLiteral("infCte/receb/fone"), 12)},
            {QStringLiteral("recebedor_endereco"), tn(Rc + QStringLiteral("xLgr"), 60)},
            {QStringLiteral("recebedor_numero"), tn(Rc + QStringLiteral("nro"), 60)},
            {QStringLiteral("recebedor_complemento"), tn(Rc + QStringLiteral("xCpl"), 60)},
            {QStringLiteral("recebedor_cidade"), tn(Rc + QStringLiteral("xMun"), 60)},
            {QStringLiteral("recebedor_cidade_codigo_ibge"), n0(Rc + QStringLiteral("cMun"))},
            {QStringLiteral("recebedor_cep"), textoOuNulo(CEP(t(Rc + QStringLiteral("CEP"))))},
            {QStringLiteral("recebedor_pais"), tn(Rc + QStringLiteral("xPais"), 60)},
            {QStringLiteral("recebedor_pais_codigo_ibge"), todo(Rc + QStringLiteral("cPais"))},
            {QStringLiteral("recebedor_bairro"), tn(Rc + QStringLiteral("xBairro"), 60)},
            {QStringLiteral("recebedor_uf"), todo(Rc + QStringLiteral("UF"))},
            {QStringLiteral("recebedor_tipo_endereco"), zero},
            {QStringLiteral("recebedor_id_local_entrega"), vazio},
            {QStringLiteral("recebedor_id_propriedade"), vazio},
            {QStringLiteral("expedidor_id_entidade"), id(QStringLiteral("infCte/exped"))},
            {QStringLiteral("expedidor_cnpj"), tn(QStringLiteral("infCte/exped/CNPJ"), 14)},
            {QStringLiteral("expedidor_cpf"), tn(QStringLiteral("infCte/exped/CPF"), 11)},
            {QStringLiteral("expedidor_inscricao_estadual"), tn(QStringLiteral("infCte/exped/IE"), 14)},
            {QStringLiteral("expedidor_razao_social"), tn(QStringLiteral("infCte/exped/xNome"), 60)},
            {QStringLiteral("expedidor_fone"), tn(QStringLiteral("infCte/exped/fone"), 12)},
            {QStringLiteral("expedidor_endereco"), tn(Ex + QStringLiteral("xLgr"), 60)},
            {QStringLiteral("expedidor_numero"), tn(Ex + QStringLiteral("nro"), 60)},
            {QStringLiteral("expedidor_complemento"), tn(Ex + QStringLiteral("xCpl"), 60)},
            {QStringLiteral("expedidor_cidade"), tn(Ex + QStringLiteral("xMun"), 60)},
            {QStringLiteral("expedidor_cidade_codigo_ibge"), n0(Ex + QStringLiteral("cMun"))},
            {QStringLiteral("expedidor_cep"), textoOuNulo(CEP(t(Ex + QStringLiteral("CEP"))))},
            {QStringLiteral("expedidor_pais"), tn(Ex + QStringLiteral("xPais"), 60)},
            {QStringLiteral("expedidor_pais_codigo_ibge"), todo(Ex + QStringLiteral("cPais"))},
            {QStringLiteral("expedidor_bairro"), tn(Ex + QStringLiteral("xBairro"), 60)},
            {QStringLiteral("expedidor_uf"), tn(Ex + QStringLiteral("UF"), 2)},
            {QStringLiteral("expedidor_tipo_endereco"), zero},
            {QStringLiteral("expedidor_id_local_entrega"), vazio},
            {QStringLiteral("expedidor_id_propriedade"), vazio},
            {QStringLiteral("origem"), QStringLiteral("I")},
            {QStringLiteral("fechado"), zero},
            {QStringLiteral("cte_observacao_parametros"), vazio},
        },
        expressaoColuna);
}

// Writes the rows of RxM_InfoCarga under the header with the given id. Texts are trimmed after T
// has limited them, so a field of blanks alone becomes null.
void TF_CteImportarArquivoXMLDetalhe::GravaTempCTeCarga(double id_temp_cte)
{
    // Looks the field up by name and returns a reference to it. It is called again for every row,
    // so the value read is that of the row on which insereLinhas stands.
    const auto campo = [this](const char* nome) -> db::Field& {
        return RxM_InfoCarga->fieldByName(QString::fromLatin1(nome));
    };
    insereLinhas(*RxM_InfoCarga, QStringLiteral("talmo_fis.temp_cte_carga"), [&] {
        // The number is drawn inside the callback, so each cargo row gets its own. The member
        // keeps the last one: with three rows it ends as the id of the third.
        UltimoIdCarga = frame::ProximoValorSequencia(QStringLiteral("TALMO_FIS.SQ_TEMP_CTE_CARGA"));
        return Valores{
            {QStringLiteral("id_temp_cte_carga"), dec(db::Decimal(qint64(UltimoIdCarga)))},
            {QStringLiteral("id_temp_cte"), dec(db::Decimal(qint64(id_temp_cte)))},
            {QStringLiteral("codigo_unidade_medida"),
             textoOuNulo(T(campo("CODIGO_UNIDADE_MEDIDA").asString(), 2).trimmed())},
            {QStringLiteral("quantidade"), valorDe(campo("QUANTIDADE"), false)},
            {QStringLiteral("tipo_medida"), textoOuNulo(T(campo("TIPO_MEDIDA").asString(), 20).trimmed())},
        };
    });
}

// Writes the rows of RxM_Documentos under the header. Unlike the cargo, no sequence is used here:
// ID_TEMP_CTE_DOCUMENTO must already be filled in the memory table, and a null there is passed on
// as null.
void TF_CteImportarArquivoXMLDetalhe::GravaTempCTeDocumento(double id_temp_cte)
{
    const auto campo = [this](const char* nome) -> db::Field& {
        return RxM_Documentos->fieldByName(QString::fromLatin1(nome));
    };
    // A document without a date has none (no day zero of the date scale).
    const auto data = [&](const char* nome) {
        // Both branches are QVariant, so a missing date is bound as null by the same insert that
        // binds a real one. It serves the issue date and the expected delivery date alike.
        return campo(nome).isNull() ? QVariant() : QVariant(campo(nome).asDate());
    };
    // The number, the amounts and the operation code are stored as 0 when the document lacks them,
    // while the row's id and the document model stay null. A new numeric column needs the same
    // choice, made by the flag of valorDe.
    insereLinhas(*RxM_Documentos, QStringLiteral("talmo_fis.temp_cte_documento"), [&] {
        return Valores{
            {QStringLiteral("id_temp_cte_documento"), valorDe(campo("ID_TEMP_CTE_DOCUMENTO"), false)},
            {QStringLiteral("id_temp_cte"), dec(db::Decimal(qint64(id_temp_cte)))},
            {QStringLiteral("nfe_chave_acesso"), textoOuNulo(T(campo("NFE_CHAVE_ACESSO").asString(), 44).trimmed())},
            {QStringLiteral("nfe_pin"), textoOuNulo(T(campo("NFE_PIN").asString(), 9).trimmed())},
            {QStringLiteral("serie"), textoOuNulo(T(campo("SERIE").asString(), 3).trimmed())},
            {QStringLiteral("numero"), valorDe(campo("NUMERO"), true)},
            {QStringLiteral("data_emissao"), data("DATA_EMISSAO")},
            {QStringLiteral("base_calculo_icms"), valorDe(campo("BASE_CALCULO_ICMS"), true)},
            {QStringLiteral("valor_icms"), valorDe(campo("VALOR_ICMS"), true)},
            {QStringLiteral("base_calculo_icms_st"), valorDe(campo("BASE_CALCULO_ICMS_ST"), true)},
            {QStringLiteral("valor_icms_st"), valorDe(campo("VALOR_ICMS_ST"), true)},
            {QStringLiteral("valor_total"), valorDe(campo("VALOR_TOTAL"), true)},
            {QStringLiteral("valor_total_produtos"), valorDe(campo("VALOR_TOTAL_PRODUTOS"), true)},
            {QStringLiteral("modelo_documento"), valorDe(campo("MODELO_DOCUMENTO"), false)},
            {QStringLiteral("codigo_natureza_operacao"), valorDe(campo("CODIGO_NATUREZA_OPERACAO"), true)},
            {QStringLiteral("data_previsao_entrega"), data("DATA_PREVISAO_ENTREGA")},
        };
    });
}

} // namespace cte
