// The readers of an imported CTe: its parties (registered when not on file), cargo, ICMS group, the values
// the binding does not reach, and the transported documents.
#include "cte/import/cte_importacao_sql.h"
#include "cte/import/cte_xml_checks.h"
#include "cte/import/cte_xml_conversoes.h"
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/number_routines.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"

#include <string_view>

namespace cte {

using namespace conversao;
using namespace importacao;

// A party's group and what its reader takes from it.
struct TF_CteImportarArquivoXMLDetalhe::Parte {
    // The readers fill this structure by position, so the order of the members is part of its use:
    // group, address group, trade name, e-mail, phone in address, role.
    QString grupo;    // below cteProc/CTe
    QString endereco; // its address group
    // When false, leParte passes an empty trade name, which GravaEntidade stores as null; email
    // works the same way.
    bool fantasia = false;
    bool email = false;
    bool foneNoEndereco = false; // the emitter's phone lies in its address
    int papel = 0;               // P_Transportadora: 0 emitter ... 5 other taker
};

// The CNPJ wins over the CPF when a group has both. With neither, the key is empty, which leParte
// takes as "no such party".
QString TF_CteImportarArquivoXMLDetalhe::chaveParte(const QString& grupo) const
{
    const QString cnpj = texto(grupo + QStringLiteral("/CNPJ"));
    return cnpj.isEmpty() ? texto(grupo + QStringLiteral("/CPF")) : cnpj;
}

// Common path of the six parties: find the key, stop if the party is on file, otherwise collect
// its texts and register it. A party already registered is not updated from the document.
void TF_CteImportarArquivoXMLDetalhe::leParte(const Parte& p)
{
    // A party the CTe does not name (no group, so no key) is not registered.
    const QString chave = chaveParte(p.grupo);
    // The empty key is tested first, so no search is made for a party that is absent.
    if (chave.isEmpty() || BuscaEntidade(chave) != 0)
        return;
    const auto t = [&](const QString& nome) { return texto(p.grupo + u'/' + nome); };
    // Address texts lie one level deeper: for the sender, xLgr is read at
    // infCte/rem/enderReme/xLgr, while t reads xNome at infCte/rem/xNome.
    const auto e = [&](const QString& nome) { return texto(p.grupo + u'/' + p.endereco + u'/' + nome); };
    // Uses the same CNPJ-first rule as chaveParte, so the kind of person always agrees with the
    // key. GravaEntidade chooses the CNPJ or CPF format by this letter.
    const QString tipo = t(QStringLiteral("CNPJ")).isEmpty() ? QStringLiteral("F") : QStringLiteral("J");
    // The emitter's country is searched by name and is always BRASIL; the other parties are
    // searched by the country code in their address.
    const double pais = p.papel == 0 ? Busca_ID_Pais(QStringLiteral("BRASIL"), 1)
                                     : Busca_ID_Pais(e(QStringLiteral("cPais")), 0);
    // Fourteen texts in a row are matched by position alone, so a swap would compile. The
    // complement and the number come after the registration number, away from the rest of the
    // address.
    GravaEntidade(t(QStringLiteral("xNome")), p.fantasia ? t(QStringLiteral("xFant")) : QString(),
                  e(QStringLiteral("xLgr")), e(QStringLiteral("xBairro")), e(QStringLiteral("xMun")),
                  e(QStringLiteral("CEP")), e(QStringLiteral("UF")), p.email ? t(QStringLiteral("email")) : QString(),
                  p.foneNoEndereco ? e(QStringLiteral("fone")) : t(QStringLiteral("fone")), tipo, chave,
                  t(QStringLiteral("IE")), e(QStringLiteral("xCpl")), e(QStringLiteral("nro")), pais, p.papel);
}

void TF_CteImportarArquivoXMLDetalhe::LeEmitente()
{
    // Trade name read, no e-mail, phone taken from enderEmit. Role 0 also makes GravaEntidade add
    // a carrier record.
    leParte({QStringLiteral("infCte/emit"), QStringLiteral("enderEmit"), true, false, true, 0});
}

void TF_CteImportarArquivoXMLDetalhe::LeRemetente()
{
    leParte({QStringLiteral("infCte/rem"), QStringLiteral("enderReme"), true, true, false, 1});
}

void TF_CteImportarArquivoXMLDetalhe::LeExpedidor()
{
    leParte({QStringLiteral("infCte/exped"), QStringLiteral("enderExped"), false, false, false, 2});
}

void TF_CteImportarArquivoXMLDetalhe::LeRecebedor()
{
    leParte({QStringLiteral("infCte/receb"), QStringLiteral("enderReceb"), false, false, false, 3});
}

void TF_CteImportarArquivoXMLDetalhe::LeDestinatario()
{
    leParte({QStringLiteral("infCte/dest"), QStringLiteral("enderDest"), false, false, false, 4});
}

void TF_CteImportarArquivoXMLDetalhe::LeTomador()
{
    // Without a name in toma4 there is no other taker to register, and the key is not even looked
    // at.
    if (texto(QStringLiteral("infCte/ide/toma4/xNome")).isEmpty())
        return;
    leParte({QStringLiteral("infCte/ide/toma4"), QStringLiteral("enderToma"), true, true, false, 5});
}

// A P_Tipo other than 0 searches by description, 0 by the central bank code. The description is
// compared with an upper-case column value, so P_PAIS must arrive in capitals.
double TF_CteImportarArquivoXMLDetalhe::Busca_ID_Pais(const QString& P_PAIS, double P_Tipo)
{
    db::Query q;
    if (P_Tipo != 0) {
        q.setSql(db::sqlLines(uR"sql(
            select id_pais
              from talmo_fis.pais
             where upper(descricao) = :descricao
             order by id_pais
            )sql"));
        q.params().setValue(QStringLiteral("descricao"), P_PAIS);
    } else {
        q.setSql(db::sqlLines(uR"sql(
            select id_pais
              from talmo_fis.pais
             where codigo_bacen = :codigo_bacen
             order by id_pais
            )sql"));
        q.params().setValue(QStringLiteral("codigo_bacen"), frame::TextoParaValor(P_PAIS, 0));
    }
    q.open();
    // No match gives country 1, so the caller always has an id to store. With several matches the
    // ordering makes it the lowest id.
    return q.isEmpty() ? 1 : q.fieldByName(QStringLiteral("ID_PAIS")).asFloat();
}

// Registers a party in one transaction: lock on the document, second search, entity record and,
// for role 0, the carrier record that points to it. Texts are cut to the width given for each
// column before they are bound.
void TF_CteImportarArquivoXMLDetalhe::GravaEntidade(
    const QString& P_Nome, const QString& P_Fantasia, const QString& P_Endereco, const QString& P_Bairro,
    const QString& P_Cidade, const QString& P_CEP, const QString& P_UF, const QString& P_E_mail, const QString& P_Fone,
    const QString& P_Tipo_entidade, const QString& P_Cpf_cnpj, const QString& P_rg_inscricao,
    const QString& P_Complemento, const QString& P_numero, double P_id_pais, int P_Transportadora)
{
    // The first n characters without the blanks around them; null when nothing is left.
    const auto corta = [](const QString& s, int n) { return textoOuNulo(T(s, n).trimmed()); };
    const auto maiusculas = [](const QString& s, int n) { return textoOuNulo(T(s, n).trimmed().toUpper()); };
    // Sequence numbers arrive as double and are bound as whole decimals; the conversion is exact
    // for integers up to 2^53.
    const auto numero = [](double v) { return dec(db::Decimal(qint64(v))); };
    const QVariant zero = dec(db::Decimal()), um = dec(db::Decimal(1));
    const QVariant cep = textoOuNulo(CEP(P_CEP));
    const QVariant uf = textoOuNulo(P_UF.toUpper());

    numaTransacao("grava_entidade", [&] {
        // Two stations importing the same new party: one registers it, the other finds it once the
        // first commits (the lock on the document's digits lasts to the end of the transaction).
        db::Query trava;
        // The key is a hash, so two different documents may share one. That merely makes one
        // registration wait for the other, because the search that follows uses the document
        // itself.
        trava.setSql(db::sqlLines(uR"sql(
            SELECT PG_ADVISORY_XACT_LOCK(HASHTEXT('TALMO_VEN.ENTIDADE ' || TALMO.SO_NUMERO(:CPF_CNPJ))) TRAVA FROM DUAL
            )sql"));
        trava.params().setValue(QStringLiteral("CPF_CNPJ"), P_Cpf_cnpj);
        trava.open();
        // leParte searched before the lock was held, so its answer may be out of date. The search
        // has to be repeated here, after the lock and before an id is drawn.
        if (BuscaEntidade(P_Cpf_cnpj) != 0)
            return;
        // One number serves as both id_entidade and codigo_entidade, and the carrier record below
        // refers to it too.
        const double id = frame::ProximoValorSequencia(QStringLiteral("TALMO_VEN.SQ_ENTIDADE"));
        // Each pair names a column and the value bound to it. The function after the list may
        // return an SQL expression to use for a column instead of the plain parameter, and such an
        // expression can use other parameters of the list, as cpf_cnpj does with :tipo_pessoa.
        insere(QStringLiteral("talmo_ven.entidade"),
               Valores{
                   {QStringLiteral("id_entidade"), numero(id)},
                   {QStringLiteral("codigo_entidade"), numero(id)},
                   {QStringLiteral("nome"), maiusculas(P_Nome, 100)},
                   {QStringLiteral("fantasia"), maiusculas(P_Fantasia, 100)},
                   {QStringLiteral("endereco"), maiusculas(P_Endereco, 200)},
                   {QStringLiteral("bairro"), maiusculas(P_Bairro, 30)},
                   {QStringLiteral("cidade"), maiusculas(P_Cidade, 30)},
                   {QStringLiteral("cep"), cep},
                   {QStringLiteral("uf"), uf},
                   {QStringLiteral("email"), corta(P_E_mail, 200)},
                   {QStringLiteral("telefone"), corta(P_Fone, 30)},
                   {QStringLiteral("tipo_pessoa"), textoOuNulo(P_Tipo_entidade)},
                   {QStringLiteral("cpf_cnpj"), textoOuNulo(P_Cpf_cnpj)},
                   {QStringLiteral("rg_inscricao"), textoOuNulo(P_rg_inscricao)},
                   {QStringLiteral("aprovacao"), QStringLiteral("S")},
                   {QStringLiteral("data_cadastro"), QVariant()},
                   {QStringLiteral("usuario"), corta(frame::UsuarioBanco(), 70)},
                   {QStringLiteral("complemento"), corta(P_Complemento, 100)},
                   {QStringLiteral("gravar_senha_autenticacao_mail"), zero},
                   {QStringLiteral("documento_temporario"), zero},
                   {QStringLiteral("id_pais"), numero(P_id_pais)},
                   {QStringLiteral("numero"), corta(P_numero, 20)},
                   {QStringLiteral("simples_nacional"), zero},
                   {QStringLiteral("inscricao_municipal"), QVariant()},
                   {QStringLiteral("nao_contribuinte_icms"), zero},
                   {QStringLiteral("importado"), um},
                   {QStringLiteral("parte_relacionada"), zero},
                   {QStringLiteral("ativa"), um},
               },
               [](const QString& coluna) {
                   // The register keeps CNPJ and CPF formatted; the day of registration is the server's.
                   if (coluna == QLatin1String("cpf_cnpj"))
                       return QStringLiteral("case when :tipo_pessoa = 'F' then talmo.formata_cpf(:cpf_cnpj)"
                                             " else talmo.formata_cnpj(:cpf_cnpj) end");
                   // The null bound in the list is a placeholder: this expression supplies the
                   // value.
                   if (coluna == QLatin1String("data_cadastro"))
                       return QStringLiteral("current_date");
                   // An empty text means no special expression for the column.
                   return QString();
               });
        // Roles 1 to 5 end with the entity; the emitter alone goes on to become a carrier.
        if (P_Transportadora != 0)
            return;
        const double sequencial = frame::ProximoValorSequencia(QStringLiteral("TALMO_VEN.SQ_TRANSPORTADORA"));
        // The carrier repeats the party's data in narrower columns: a name of 80 characters is
        // kept whole in the entity and cut to 60 here, and the phone is limited to 15 characters
        // instead of 30.
        insere(QStringLiteral("talmo_ven.transportadora"),
               Valores{
                   {QStringLiteral("sequencial_transportadora"), numero(sequencial)},
                   {QStringLiteral("id_entidade"), numero(id)},
                   {QStringLiteral("cgc"), numero(id)},
                   {QStringLiteral("inscricao_estadual"), textoOuNulo(P_rg_inscricao)},
                   {QStringLiteral("razao_social"), maiusculas(P_Nome, 60)},
                   {QStringLiteral("endereco"), maiusculas(P_Endereco, 60)},
                   {QStringLiteral("bairro"), maiusculas(P_Bairro, 30)},
                   {QStringLiteral("cidade"), maiusculas(P_Cidade, 30)},
                   {QStringLiteral("cep"), cep},
                   {QStringLiteral("numero"), corta(P_numero, 20)},
                   {QStringLiteral("uf"), uf},
                   {QStringLiteral("telefone"), corta(P_Fone, 15)},
                   {QStringLiteral("gerar_conhecimento_transporte"), um},
                   {QStringLiteral("placa_veiculo"), QStringLiteral("AAA 0000")},
               },
               [](const QString& coluna) {
                   // The carrier's CNPJ as its entity keeps it.
                   if (coluna == QLatin1String("cgc"))
                       return QStringLiteral(
                           "(select e.cpf_cnpj from talmo_ven.entidade e where e.id_entidade = :cgc)");
                   // cgc is bound to the entity's id, not to a document: the subquery above turns
                   // that id into the formatted CNPJ. It finds the entity because that was
                   // inserted earlier in this same transaction.
                   return QString();
               });
    });
}

// Adds one row to the cargo list for each infQ of the document, in document order. Without any
// infQ no row is added.
void TF_CteImportarArquivoXMLDetalhe::LeCarga()
{
    db::MemTable& lista = *RxM_InfoCarga;
    lista.close();
    lista.open();
    lista.first();
    // This local campo hides the method of the same name, so the writes below go to the cargo list
    // and not to the row under review. LeDocumentos does the same with its own list.
    const auto campo = [&](const char* nome) -> db::Field& { return lista.fieldByName(QString::fromLatin1(nome)); };
    const auto infQ = elementoEm(DocXMLCTe, QStringLiteral("CTe/infCte/infCTeNorm/infCarga")).children(QStringLiteral("infQ"));
    for (std::size_t i = 0; i < infQ.size(); ++i) {
        lista.append();
        // Items are numbered from 0: three infQ nodes give 0, 1 and 2. The document list counts
        // from 1.
        campo("ID_ITEM").setAsInteger(qint64(i));
        campo("CODIGO_UNIDADE_MEDIDA").setAsString(T(textoEm(infQ[i], QStringLiteral("cUnid")), 2));
        campo("QUANTIDADE").setAsDecimal(V0(textoEm(infQ[i], QStringLiteral("qCarga"))));
        campo("TIPO_MEDIDA").setAsString(T(textoEm(infQ[i], QStringLiteral("tpMed")), 20));
        lista.post();
    }
}

// Goes through the known ICMS groups in table order and takes the first that qualifies, then
// stops. If none does, ICMS_CST and the three amounts keep what they held before the call.
void TF_CteImportarArquivoXMLDetalhe::LeICMS()
{
    // Where the amounts come from: DoGrupo reads them from the group's nodes, Zeros stores "0" in
    // each, Vazios empties them. Zero and empty are kept apart, so a new group needs the right one
    // of the two.
    enum class Forma { DoGrupo, Zeros, Vazios };
    struct Grupo {
        const char* nome;
        Forma forma;
        const char* aliquota = "pICMS";
        const char* base = "vBC";
        const char* valor = "vICMS";
    };
    // The default node names suit most groups; ICMSOutraUF carries its own, which is why the names
    // are part of the table.
    static const Grupo grupos[] = {
        {"ICMS00", Forma::DoGrupo},
        {"ICMS20", Forma::DoGrupo},
        {"ICMS45", Forma::Zeros},
        {"ICMS60", Forma::Vazios},
        {"ICMS90", Forma::DoGrupo},
        {"ICMSOutraUF", Forma::DoGrupo, "pICMSOutraUF", "vBCOutraUF", "vICMSOutraUF"},
        {"ICMSSN", Forma::Zeros},
    };
    const xml::Node icms = elementoEm(DocXMLCTe, QStringLiteral("CTe/infCte/imp/ICMS"));
    for (const Grupo& g : grupos) {
        const xml::Node grupo = icms.child(QString::fromLatin1(g.nome));
        const QString cst = textoEm(grupo, QStringLiteral("CST"));
        // ICMSSN qualifies by being present, even without a CST; the other groups need a CST with
        // text. The string_view makes this a comparison of characters rather than of pointers.
        const bool simples = g.nome == std::string_view("ICMSSN") && grupo;
        if (cst.isEmpty() && !simples)
            continue;
        // The situation as the register keeps it (two digits); the simple regime is its own "090".
        ICMS_CST = simples ? QStringLiteral("090") : cst;
        switch (g.forma) {
        case Forma::DoGrupo:
            // The amounts stay texts exactly as the document has them; no number is made of them
            // here.
            ICMS_Aliquota = textoEm(grupo, QString::fromLatin1(g.aliquota));
            ICMS_BaseCalculo = textoEm(grupo, QString::fromLatin1(g.base));
            ICMS_Valor = textoEm(grupo, QString::fromLatin1(g.valor));
            break;
        case Forma::Zeros:
            ICMS_Aliquota = ICMS_BaseCalculo = ICMS_Valor = QStringLiteral("0");
            break;
        case Forma::Vazios:
            ICMS_Aliquota.clear();
            ICMS_BaseCalculo.clear();
            ICMS_Valor.clear();
            break;
        }
        return;
    }
}

// Reads three single values from different branches. They are cleared first because le skips empty
// texts, and a value left from an earlier reading would otherwise remain.
void TF_CteImportarArquivoXMLDetalhe::LeInfCTeNorm()
{
    // Each value by the name of its node among its parent's children; only a non-empty text is taken.
    const auto le = [](QString& campo, const xml::Node& pai, const char* no, const char* filho) {
        // Both steps go by child name, so a missing node at either level ends in an empty text and
        // the target is left alone.
        const QString t = pai.child(QString::fromLatin1(no)).child(QString::fromLatin1(filho)).text();
        if (!t.isEmpty())
            campo = t;
    };
    InfCTeNorm.RNTRC.clear();
    InfCTeNorm.chCTe.clear();
    InfCTeNorm.toma.clear();
    const xml::Node infCte = elementoEm(DocXMLCTe, QStringLiteral("CTe/infCte"));
    le(InfCTeNorm.RNTRC, elementoEm(infCte, QStringLiteral("infCTeNorm/infModal")), "rodo", "RNTRC");
    le(InfCTeNorm.chCTe, infCte, "infCteComp", "chCTe"); // the first of them in 4.00
    // Taken from toma3. When the taker is given in toma4 instead, toma stays empty and LeTomador
    // deals with the party.
    le(InfCTeNorm.toma, infCte.child(QStringLiteral("ide")), "toma3", "toma");
}

// Fills the document list from the three kinds of infDoc children, in the order infNFe, infNF,
// infOutros. One counter runs through all three, and UltimoModeloDocumento ends as the model of
// the last row added; without documents it keeps its earlier value.
void TF_CteImportarArquivoXMLDetalhe::LeDocumentos()
{
    db::MemTable& lista = *RxM_Documentos;
    lista.close();
    lista.open();
    lista.first();
    int contador = 0;
    const xml::Node infDoc = elementoEm(DocXMLCTe, QStringLiteral("CTe/infCte/infCTeNorm/infDoc"));
    const auto campo = [&](const char* nome) -> db::Field& { return lista.fieldByName(QString::fromLatin1(nome)); };
    // Texts keep the list's widths; an empty date or amount leaves its field empty.
    const auto textoCampo = [&](const char* nome, const xml::Node& no, const char* filho) {
        // The limit is the size of the list's own field, so widening a field there is enough to
        // keep more of the text.
        db::Field& f = campo(nome);
        f.setAsString(T(textoEm(no, QString::fromLatin1(filho)), f.size()));
    };
    const auto data = [&](const char* nome, const xml::Node& no, const char* filho) {
        const QString t = textoEm(no, QString::fromLatin1(filho));
        if (!t.isEmpty())
            campo(nome).setValue(D(t, no.path() + u'/' + QString::fromLatin1(filho)));
    };
    const auto valor = [&](const char* nome, const xml::Node& no, const char* filho) {
        campo(nome).setAsDecimal(V(textoEm(no, QString::fromLatin1(filho)), no.path() + u'/' + QString::fromLatin1(filho)));
    };
    // Opens a row and leaves it in insert mode: each loop fills its own fields and must post
    // before the next call. The number is raised before use, so the first row is 1.
    const auto novaLinha = [&](const db::Decimal& modelo) {
        lista.append();
        campo("ID_TEMP_CTE_DOCUMENTO").setAsInteger(++contador);
        campo("MODELO_DOCUMENTO").setAsInteger(modelo.toInt64());
    };

    const auto nfes = infDoc.children(QStringLiteral("infNFe"));
    // Set once before the loop, since every infNFe row has the model 55.
    if (!nfes.empty())
        UltimoModeloDocumento = 55;
    for (const xml::Node& nfe : nfes) {
        novaLinha(db::Decimal(55));
        textoCampo("NFE_CHAVE_ACESSO", nfe, "chave");
        textoCampo("NFE_PIN", nfe, "PIN");
        data("DATA_PREVISAO_ENTREGA", nfe, "dPrev");
        lista.post();
    }
    for (const xml::Node& nf : infDoc.children(QStringLiteral("infNF"))) {
        // The same number goes into the row and, after the post, into UltimoModeloDocumento, so
        // the two agree for the last note.
        const db::Decimal modelo = N0(textoEm(nf, QStringLiteral("mod")), db::Decimal(4));
        novaLinha(modelo);
        textoCampo("SERIE", nf, "serie");
        campo("NUMERO").setAsDecimal(N0(textoEm(nf, QStringLiteral("nDoc"))));
        data("DATA_EMISSAO", nf, "dEmi");
        valor("BASE_CALCULO_ICMS", nf, "vBC");
        valor("VALOR_ICMS", nf, "vICMS");
        valor("BASE_CALCULO_ICMS_ST", nf, "vBCST");
        valor("VALOR_ICMS_ST", nf, "vST");
        textoCampo("NFE_PIN", nf, "PIN");
        data("DATA_PREVISAO_ENTREGA", nf, "dPrev");
        valor("VALOR_TOTAL_PRODUTOS", nf, "vProd");
        valor("VALOR_TOTAL", nf, "vNF");
        campo("CODIGO_NATUREZA_OPERACAO").setAsInteger(N0(textoEm(nf, QStringLiteral("nCFOP"))).toInt64());
        lista.post();
        // Overwritten on each pass, so the last infNF counts. Two infNFe followed by one infNF of
        // model 4 give rows 1 to 3 and leave 4 here, unless an infOutros follows.
        UltimoModeloDocumento = int(modelo.toInt64());
    }
    for (const xml::Node& outro : infDoc.children(QStringLiteral("infOutros"))) {
        const db::Decimal modelo = N0(textoEm(outro, QStringLiteral("tpDoc")), db::Decimal(99));
        novaLinha(modelo);
        campo("NUMERO").setAsDecimal(N0(textoEm(outro, QStringLiteral("nDoc"))));
        data("DATA_EMISSAO", outro, "dEmi");
        data("DATA_PREVISAO_ENTREGA", outro, "dPrev");
        // The document's value is optional in the layout: none leaves the field empty.
        if (!textoEm(outro, QStringLiteral("vDocFisc")).isEmpty())
            valor("VALOR_TOTAL", outro, "vDocFisc");
        lista.post();
        // This loop runs last, so one infOutros is enough to decide the final model, whatever
        // notes came before it.
        UltimoModeloDocumento = int(modelo.toInt64());
    }
}

} // namespace cte
