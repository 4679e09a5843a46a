// The complementary and substitute slip window: the proposal, the four fields, save and undo, details, print.
#include "finance/slips/tf_titulo_receber_novo_detalhe_boleto_complementar.h"
#include "finance/common/bank_lookup.h"
#include "finance/common/pesquisa_palavra.h"
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "finance/slips/plugboleto/plug_boleto.h"
#include "finance/slips/tf_edoc_impressao_boleto.h"
#include "finance/slips/tf_titulo_receber_novo_detalhe_boleto.h"
#include "finance/slips/tf_titulo_receber_novo_detalhe_boleto_visualiza.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/messages.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

using frame::ConexaoPrincipal;

// The number's prefix, suffix and instalment by the company's separator (the number with "/" and "-" read as
// the separator; the instalment from one after the first separator to before the third, or to the end).
constexpr const char* kSqlNumeroTitulo = R"SQL(
SELECT /*PRG #6085*/
       CASE WHEN X.INICIO_PARCELA - LENGTH(CAST(X.FIM_PARCELA AS VARCHAR)) > 0
            THEN SUBSTR(X.NUMERO_TITULO, 1, X.INICIO_PARCELA - LENGTH(CAST(X.FIM_PARCELA AS VARCHAR))) END PREFIXO,
       CASE WHEN X.FIM_PARCELA > 0 THEN SUBSTR(X.NUMERO_TITULO, X.FIM_PARCELA + 2, 100) END SUFIXO,
       CAST(COALESCE(NULLIF(TALMO.SO_NUMERO(
              CASE WHEN X.FIM_PARCELA < X.INICIO_PARCELA THEN SUBSTR(X.FORMATADO, X.INICIO_PARCELA)
                   ELSE SUBSTR(X.FORMATADO, X.INICIO_PARCELA, X.FIM_PARCELA - X.INICIO_PARCELA + 1) END), ''), '1')
            AS NUMERIC) PARCELA,
       X.FIM_PARCELA
  FROM (SELECT F.NUMERO_TITULO, F.FORMATADO, INSTR(F.FORMATADO, F.SEPARADOR) + 1 INICIO_PARCELA,
               INSTR(F.FORMATADO, F.SEPARADOR, 1, 3) - 1 FIM_PARCELA
          FROM (SELECT TR.NUMERO_TITULO,
                       REPLACE(REPLACE(TR.NUMERO_TITULO, '/', P.SEPARADOR_SUFIXO_PARCELA), '-',
                               P.SEPARADOR_SUFIXO_PARCELA) FORMATADO,
                       P.SEPARADOR_SUFIXO_PARCELA SEPARADOR
                  FROM TALMO_FIN.TITULO_RECEBER TR
                  LEFT JOIN TALMO_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = TR.CODIGO_EMPRESA
                 WHERE TR.SEQUENCIAL_TITULO_RECEBER = :sequencial) F) X
)SQL";

// Titles of the same company, client and species whose number matches the proposed one. LIKE reads
// a % or _ inside the number as a wildcard. The lowest key comes first, and that is the row
// GerarNumeroTituloComplementar goes on from.
constexpr const char* kSqlLocalizaTitulo = R"SQL(
SELECT SEQUENCIAL_TITULO_RECEBER
  FROM TALMO_FIN.TITULO_RECEBER
 WHERE NUMERO_TITULO LIKE :NUMERO_TITULO
   AND CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND CODIGO_CLIENTE = :CODIGO_CLIENTE
   AND SEQUENCIAL_ESPECIE_TITULO = :SEQUENCIAL_ESPECIE_TITULO
 ORDER BY SEQUENCIAL_TITULO_RECEBER
)SQL";

// The titles converted out of the origin title, found through the conversion items, where the
// origin is the source and these are the destination. The highest key comes first because
// TituloGerado reads the first row. An empty result is how save and undo recognise that no
// generated title exists. Optional parts such as bank, account and representative are left joins,
// so a title without them still shows up.
constexpr const char* kSqlTituloReceberGerado = R"SQL(
SELECT TR.*, CC.NUMERO_CONTA,
       ELOC.CODIGO_EMPRESA || ' - ' || ELOC.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA_ORIGEM,
       E.CODIGO_EMPRESA || ' - ' || E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,
       ET.CODIGO_ESPECIE || ' - ' || ET.DESCRICAO DESCRICAO_ESPECIE_TITULO,
       CLI.CODIGO_CLIENTE || ' - ' || CLI.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE,
       EMI.CODIGO_CLIENTE || ' - ' || EMI.RAZAO_SOCIAL EMITENTE,
       REP.CODIGO_REPRESENTANTE || ' - ' || REP.RAZAO_SOCIAL RAZAO_SOCIAL_REPRESENTANTE,
       EMP.CODIGO_EMPENHO || ' - ' || EMP.DESCRICAO DESCRICAO_EMPENHO,
       OC.CODIGO_OBJETO_CUSTO || ' - ' || OC.DESCRICAO DESCRICAO_OBJETO_CUSTO,
       EC.ID_ESPECIE_COBRANCA || ' - ' || EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,
       B.CODIGO_BANCO || ' - ' || B.NOME_BANCO NOME_BANCO,
       CC.NUMERO_CONTA || ' - ' || CC.NOME_CONTA NOME_CONTA_CORRENTE,
       BC.CODIGO_BANCO || ' - ' || BC.NOME_BANCO NOME_BANCO_CORRESPONDENTE,
       CCR.NUMERO_CONTA || ' - ' || CCR.NOME_CONTA NOME_CONTA_CORRES,
       PKG_TITULO_RECEBER.VALOR_ATUALIZADO(TR.SEQUENCIAL_TITULO_RECEBER) VALOR_ATUALIZADO,
       I.DESCRICAO DESCRICAO_INDICE,
       SUBSTR(TR.OBSERVACAO, 1, 250) DESC_OBSERVACAO
  FROM TALMO_FIN.TITULO_RECEBER TR
  JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = TR.CODIGO_EMPRESA
  JOIN TALMO_FIS.EMPRESA ELOC ON ELOC.CODIGO_EMPRESA = TR.CODIGO_EMPRESA_LOCAL
  JOIN TALMO_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = TR.CODIGO_CLIENTE
  JOIN TALMO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = TR.SEQUENCIAL_ESPECIE_TITULO
  JOIN TALMO_GER.EMPENHO EMP ON EMP.CODIGO_EMPENHO = TR.CODIGO_EMPENHO
  LEFT JOIN TALMO_FIN.CLIENTE EMI ON EMI.CODIGO_CLIENTE = TR.CODIGO_CLIENTE_EMITENTE
  LEFT JOIN TALMO_FIN.REPRESENTANTE REP ON REP.CODIGO_REPRESENTANTE = TR.CODIGO_REPRESENTANTE
  LEFT JOIN TALMO_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = TR.CODIGO_OBJETO_CUSTO
  LEFT JOIN TALMO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = TR.ID_ESPECIE_COBRANCA
  LEFT JOIN TALMO_FIN.BANCO B ON B.CODIGO_BANCO = TR.CODIGO_BANCO
  LEFT JOIN TALMO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = TR.SEQUENCIAL_CONTA_CORRENTE
  LEFT JOIN TALMO_FIN.BANCO BC ON BC.CODIGO_BANCO = TR.BANCO_CORRESPONDENTE
  LEFT JOIN TALMO_FIN.CONTA_CORRENTE CCR ON CCR.SEQUENCIAL_CONTA_CORRENTE = TR.SEQ_CONTA_CORRESPONDENTE
  LEFT JOIN TALMO_FIN.INDICE I ON I.CODIGO_INDICE = TR.CODIGO_INDICE
 WHERE TR.SEQUENCIAL_TITULO_RECEBER IN (SELECT I2.SEQUENCIAL_TITULO_DESTINO
                                          FROM TALMO_FIN.ITEM_CONVERSAO_RECEBER I2
                                         WHERE I2.SEQUENCIAL_TITULO_ORIGEM = :sequencial_titulo_receber)
 ORDER BY TR.SEQUENCIAL_TITULO_RECEBER DESC
)SQL";

// Both callers look just at whether a row exists: the undo refuses when a slip is stored, and the
// print chooses its route by it.
constexpr const char* kSqlVerificaBoleto = R"SQL(
SELECT * FROM TALMO_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber
)SQL";

// The single row handed to SolicitarPdfPlugBoleto, with the title's key, its value and its
// integration id.
constexpr const char* kSqlSolicitaComplementar = R"SQL(
SELECT SEQUENCIAL_TITULO_RECEBER, VALOR, ID_INTEGRACAO_PLUGBOLETO
  FROM TALMO_FIN.TITULO_RECEBER
 WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO_RECEBER
)SQL";

// Shared by the check on leaving the bank field and the check made again at save, so both refuse
// with the same text.
const QString kBancoInvalido = u"Banco inválido! Verifique!"_s;

// The parameters are left unbound here. They are bound in beforeOpen hooks, or by the caller just
// before each open, so a query made here can be opened again for another title.
std::unique_ptr<db::Query> consultaComplementar(const QString& nome, const QString& sql)
{
    auto q = std::make_unique<db::Query>(nome);
    q->setSql(sql);
    return q;
}

// A field's code, F3 and search bound to the window's handlers.
frame::LookupField* campoComplementar(ui::Control* parent, const char* edit, const char* botao, const char* texto,
                                      int largura, std::function<void()> saida, std::function<void()> pesquisa)
{
    // The lookup entity is left empty because the check and the search come from the two
    // callbacks, which differ for each field.
    auto* f = new frame::LookupField(parent, {QLatin1String(edit), QLatin1String(botao), QLatin1String(texto)},
                                     frame::LookupEntity{});
    f->edit()->setWidth(largura);
    f->label()->setWidth(280);
    f->edit()->onExit = std::move(saida);
    f->button()->onClick = std::move(pesquisa);
    ui::SpeedButton* b = f->button();
    // The button is captured by value as a pointer, since the local variable is gone when the key
    // arrives. F3 does nothing while the button is disabled, so a bank locked by its collection
    // species cannot be changed through the keyboard search either.
    f->edit()->onKeyDown = [b](int& key, ui::ShiftState) {
        if (b->enabled())
            frame::runSearchOnF3(key, b);
    };
    return f;
}

ui::Label* rotuloComplementar(ui::Control* parent, const char* nome, const QString& texto)
{
    auto* l = new ui::Label(parent, QLatin1String(nome), texto);
    l->setWidth(110);
    return l;
}

// Text that is empty or not a plain number becomes 0, which the bank handlers read as no bank. For
// example " 341 " gives 341, while "34a" gives 0.
double numeroDe(const QString& texto)
{
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

// Controls are created in reading order, row by row, because newRow and addSpace act at the point
// where they are called. The queries come afterwards, most of them with a beforeOpen hook that
// binds their parameters, so a caller just closes and opens them. Some hooks read another query,
// and this sets the order in which they must be opened.
TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar(ui::Form* owner)
    : frame::TF_Consult_Form5(owner, u"F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar"_s)
{
    setCaption(u"Título a Receber Detalhe - Boleto Complementar"_s);
    B_Localiza->setVisible(false);
    B_Gravar = new ui::SpeedButton(ToolBar1, u"B_Gravar"_s, u"&Gravar"_s);
    B_Gravar->setHint(u"Gravar boleto complementar"_s);
    B_Gravar->onClick = [this] { B_GravarClick(); };
    b_detalhe->onClick = [this] { b_detalheClick(); };
    b_imprime->onClick = [this] { b_imprimeClick(); };

    setMargins(10);
    rotuloComplementar(this, "lblCliente", u"Cliente"_s);
    txtCliente = new ui::Label(this, u"txtCliente"_s);
    txtCliente->setWidth(420);
    addSpace();
    newRow();
    rotuloComplementar(this, "lblTitulo", u"Título"_s);
    edtTitulo = new ui::Edit(this, u"edtTitulo"_s);
    edtTitulo->setWidth(160);
    addSpace();
    newRow();
    rotuloComplementar(this, "lblContaContabil", u"Conta Contábil"_s);
    fldContaContabil = campoComplementar(this, "edtContaContabil", "btnContaContabil", "txtDescricaoContaContabil", 90,
                                         [this] { edtContaContabilExit(); }, [this] { btnContaContabilClick(); });
    addSpace();
    newRow();
    rotuloComplementar(this, "lblEspecieCobranca", u"Espécie Cobrança"_s);
    fldEspecieCobranca =
        campoComplementar(this, "edtEspecieCobranca", "btnEspecieCobranca", "txtDescricaoEspecieCobranca", 90,
                          [this] { edtEspecieCobrancaExit(); }, [this] { btnEspecieCobrancaClick(); });
    addSpace();
    newRow();
    rotuloComplementar(this, "lblBanco", u"Banco"_s);
    fldBanco = campoComplementar(this, "edtBanco", "btnBanco", "txtDescricaoBanco", 90, [this] { edtBancoExit(); },
                                 [this] { btnBancoClick(); });
    // Remembers the bank as it stood before editing, so that edtBancoExit can tell a real change
    // from merely passing through the field.
    fldBanco->edit()->onEnter = [this] { edtBancoEnter(); };
    addSpace();
    newRow();
    rotuloComplementar(this, "lblContaCorrente", u"Conta Corrente"_s);
    fldContaCorrente = campoComplementar(this, "edtContaCorrente", "btnContaCorrente", "txtDescricaoContaCorrente", 90,
                                         [this] { edtContaCorrenteExit(); }, [this] { btnContaCorrenteClick(); });
    // The bank's own enter handler is used here on purpose of its effect: reaching the account
    // field takes the present bank as the old one. Picking the same bank again with its search
    // button then leaves the chosen account alone.
    fldContaCorrente->edit()->onEnter = [this] { edtBancoEnter(); };
    addSpace();
    newRow();
    rotuloComplementar(this, "lblDataVencimento", u"Data Vencimento"_s);
    edtDataVencimento = new ui::DateEdit(this, u"edtDataVencimento"_s);
    edtDataVencimento->setWidth(110);
    addSpace();
    newRow();
    rotuloComplementar(this, "lblValor", u"Valor"_s);
    txtValor = new ui::Label(this, u"txtValor"_s);
    txtValor->setWidth(110);
    cxRadioGroupValor = new ui::RadioGroup(this, u"cxRadioGroupValor"_s);
    cxRadioGroupValor->setItems({u"Aberto"_s, u"Atualizado"_s});
    cxRadioGroupValor->setColumns(2);
    // Index 1 is the updated value and index 0 the open one. mostrarValor and B_GravarClick both
    // test for index 1, so a change in the order of the items has to be carried into both.
    cxRadioGroupValor->setItemIndex(1);
    cxRadioGroupValor->onClick = [this] { cxRadioGroupValorClick(); };
    addSpace();

    Q_NumeroTitulo = consultaComplementar(u"Q_NumeroTitulo"_s, QString::fromUtf8(kSqlNumeroTitulo));
    Q_LocalizaTitulo = consultaComplementar(u"Q_LocalizaTitulo"_s, QString::fromUtf8(kSqlLocalizaTitulo));
    Q_TituloReceberGerado = consultaComplementar(u"Q_TituloReceberGerado"_s, QString::fromUtf8(kSqlTituloReceberGerado));
    // Binds the key of the editor's current title at each open, so reopening the query is enough
    // to follow the origin.
    Q_TituloReceberGerado->beforeOpen = [this](db::Dataset&) {
        Q_TituloReceberGerado->paramByName(u"sequencial_titulo_receber"_s).setAsFloat(tituloOrigem());
    };
    Q_TituloReceberGerado->afterOpen = [](db::Dataset& d) {
        // findField is tested for each column, so one that is absent from the result is passed
        // over instead of failing the open. The daily interest gets four decimals below, where the
        // money columns have two.
        for (const char* c : {"VALOR", "ABATIMENTO", "DESCONTO", "MULTA", "VALOR_ATUALIZADO"})
            if (db::Field* f = d.findField(QString::fromLatin1(c)))
                f->displayFormat = u",0.00"_s;
        if (db::Field* f = d.findField(u"MORA_DIARIA"_s))
            f->displayFormat = u",0.0000"_s;
    };
    // The details window receives this data source, so it shows the row that Q_TituloReceberGerado
    // currently stands on.
    DS_TituloReceberGerado = add(new db::DataSource(u"DS_TituloReceberGerado"_s, Q_TituloReceberGerado.get()));
    Q_VerificaBoleto = consultaComplementar(u"Q_VerificaBoleto"_s, QString::fromUtf8(kSqlVerificaBoleto));
    // Q_TituloReceberGerado must already be open with its row when this query opens. Otherwise
    // TituloGerado gives 0 and the slip is looked up for key 0.
    Q_VerificaBoleto->beforeOpen = [this](db::Dataset&) {
        Q_VerificaBoleto->paramByName(u"sequencial_titulo_receber"_s).setAsFloat(TituloGerado());
    };
    // The print dialog's slip data with the species "CO" again, the bank code as stored and no approval column.
    QString plug = SqlBoletoPlugBoletoTitulo();
    // These replacements work on the exact text returned by SqlBoletoPlugBoletoTitulo, down to the
    // spaces and the line break. QString::replace leaves the text as it was when the fragment is
    // absent and reports nothing, so a change in that SQL must be carried over here by hand.
    plug.replace(u"LPAD(CAST(P.CODIGO_BANCO AS VARCHAR), 3, '0') CODIGO_BANCO"_s, u"P.CODIGO_BANCO"_s);
    plug.replace(u",\n       CAST(P.CONTA_HOMOLOGADA AS VARCHAR) \"conta_homologada\""_s, QString());
    plug.replace(u"WHERE TR.SEQUENCIAL_TITULO_RECEBER = :TITULO_RECEBER"_s,
                 u"WHERE TR.SEQUENCIAL_TITULO_RECEBER = :TITULO_RECEBER AND EC.TIPO = 'CO'"_s);
    Q_ParametrosPlugBoleto = consultaComplementar(u"Q_ParametrosPlugBoleto"_s, plug);
    // Runs at each open and takes the generated title, not the origin. The base date is the
    // server's day at midnight, so neither the workstation clock nor the time of day has a part in
    // it.
    Q_ParametrosPlugBoleto->beforeOpen = [this](db::Dataset&) {
        db::Query& q = *Q_ParametrosPlugBoleto;
        q.paramByName(u"TITULO_RECEBER"_s).setAsFloat(TituloGerado());
        q.paramByName(u"OPCAO_VALOR"_s).setAsInteger(0);
        q.paramByName(u"DATA_BASE"_s).setAsDateTime(QDateTime(frame::DataHoraServidor().date(), QTime(0, 0)));
    };
    Q_Obs_Banco = consultaComplementar(u"Q_Obs_Banco"_s, SqlObservacaoBanco());
    // The bank and the account come from the current row of Q_ParametrosPlugBoleto, so that query
    // has to be opened first.
    Q_Obs_Banco->beforeOpen = [this](db::Dataset&) {
        const db::Dataset& dados = *Q_ParametrosPlugBoleto;
        Q_Obs_Banco->paramByName(u"BANCO"_s).setValue(dados.fieldByName(u"CODIGO_BANCO"_s).value());
        Q_Obs_Banco->paramByName(u"SEQUENCIAL_CONTA_CORRENTE"_s)
            .setValue(dados.fieldByName(u"SEQ_CONTA_CORRENTE_DEFAULT"_s).value());
    };
    Q_SolicitaPlugBoleto = consultaComplementar(u"Q_SolicitaPlugBoleto"_s, QString::fromUtf8(kSqlSolicitaComplementar));
    // Takes the title from the slip data instead of from TituloGerado, so this query too depends
    // on Q_ParametrosPlugBoleto being open.
    Q_SolicitaPlugBoleto->beforeOpen = [this](db::Dataset&) {
        Q_SolicitaPlugBoleto->paramByName(u"TITULO_RECEBER"_s)
            .setValue(Q_ParametrosPlugBoleto->fieldByName(u"SEQUENCIAL_TITULO_RECEBER"_s).value());
    };
    // The print route through the web service leaves its queries open, and closing the window is
    // what releases them.
    onClose = [this](ui::CloseAction&) { fechaQueriesPlugBoleto(); };
    // Taken from the global editor window once, at construction. The window works on whatever
    // title that editor holds, so the editor has to outlive it.
    Editor = F_Titulo_Receber_Novo_Detalhe;
    setSize(620, 360);
}

TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::~TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar() = default;

// Single way in to the origin title's data; campoOrigem and everything built on it pass through
// here. The dataset belongs to the editor or its register, so the reference is for immediate
// reading. When neither is there it throws, because no default could stand for the origin.
const db::Dataset& TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::origem() const
{
    // The editor's main table, else its register's list (the same row).
    if (Editor && Editor->MainTable)
        return *Editor->MainTable;
    if (Editor && Editor->Registro && Editor->Registro->Q_Titulo_Receber)
        return *Editor->Registro->Q_Titulo_Receber;
    throw std::runtime_error("A janela de títulos a receber não está aberta.");
}

// A column that the dataset lacks gives an empty QVariant instead of an error. Conversions then
// yield 0 or an empty text, so a misspelt column name shows up as a blank field and not as a
// failure.
QVariant TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::campoOrigem(const char* nome) const
{
    const db::Field* f = origem().findField(QString::fromLatin1(nome));
    return f ? f->value() : QVariant();
}

// The editor's dataset carries the title's key under the name CHAVE. A null key turns into 0.
double TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::tituloOrigem() const
{
    return campoOrigem("CHAVE").toDouble();
}

// Key of the first row, which is the newest generated title because the query sorts the keys
// downwards. A closed or empty query gives 0, and b_imprimeClick uses that to stop.
double TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::TituloGerado() const
{
    const db::Query& q = *Q_TituloReceberGerado;
    return q.active() && !q.isEmpty() ? q.fieldByName(u"SEQUENCIAL_TITULO_RECEBER"_s).asFloat() : 0;
}

// The window's state is kept in the button's caption alone: "&Gravar" means nothing has been
// generated, "&Desfazer" means a title exists that can be undone. The text here must stay equal,
// ampersand included, to the one B_GravarClick sets, or the next click would generate again
// instead of undoing.
bool TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::desfazer() const
{
    return B_Gravar->caption() == u"&Desfazer"_s;
}

// Does not return to its caller, since ui::abort leaves by an exception. Callers rely on that:
// they read the first row of a result right after refusing an empty one. The focus is therefore
// moved before the abort, and a null control leaves it where it is.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::recusar(const QString& texto, ui::Control* foco)
{
    ui::messageDlg(texto, ui::mtWarning, ui::mbOK);
    if (foco && foco->canFocus())
        foco->setFocus();
    ui::abort();
}

// Gives an empty text when the editor does not work by local company, otherwise a condition
// starting with AND that is appended to a finished WHERE. It accepts accounts of the company
// itself or of a company that has it as a branch. The parameter CODIGO_EMPRESA_LOCAL exists only
// in the second case, which is why callers test for an empty text before binding it. With the
// alias CC the condition begins " AND (CC.CODIGO_EMPRESA = ".
QString TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::filtroEmpresaConta(const char* alias) const
{
    if (!Editor || Editor->nUtilizaEmpresaLocal != 1)
        return {};
    const QString a = QLatin1String(alias);
    return u" AND (%1.CODIGO_EMPRESA = :CODIGO_EMPRESA_LOCAL OR %1.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA "
           "FROM TALMO_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA_LOCAL))"_s
        .arg(a);
}

// Affects the display alone. At save the package receives the kind of value chosen, not this
// amount. A missing or null value is shown as 0,00 or 0.00 according to the number format in
// force.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::mostrarValor()
{
    const QVariant v = campoOrigem(cxRadioGroupValor->itemIndex() == 1 ? "VALOR_ATUALIZADO" : "VALOR_ABERTO");
    txtValor->setCaption(db::formatFloat(u"###,###,##0.00"_s, v.toDouble()));
}

// Fills the proposal afresh from the origin title each time the window is shown. Nothing is
// written to the database here; the title is generated by B_GravarClick.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::FormShow()
{
    TF_Consult_Form5::FormShow();
    // v_origem_processo has to be set by whoever opens the window before it is shown. "S" makes it
    // a substitute slip and another value a complementary one, and the same value goes to the
    // package at save.
    setCaption(v_origem_processo == u"S"_s ? u"Título a Receber Detalhe - Boleto Substituto"_s
                                          : u"Título a Receber Detalhe - Boleto Complementar"_s);
    ToolBar1->placeAfter(B_Gravar, nullptr);
    // Puts the window back in the save state, as desfazer reads this caption. Without it, a window
    // left showing the undo caption would offer to undo before anything was generated for the
    // present title.
    B_Gravar->setCaption(u"&Gravar"_s);

    txtCliente->setCaption(campoOrigem("CODIGO_CLIENTE").toString() + u" - "_s
                           + campoOrigem("RAZAO_SOCIAL_CLIENTE").toString());
    fldContaContabil->setCode(campoOrigem("CODIGO_EMPENHO"));
    fldContaContabil->setDescription(campoOrigem("DESCRICAO_EMPENHO"));
    fldEspecieCobranca->setCode(campoOrigem("ID_ESPECIE_COBRANCA"));
    fldEspecieCobranca->setDescription(campoOrigem("DESCRICAO_ESPECIE_COBRANCA"));
    const QVariant correspondente = campoOrigem("BANCO_CORRESPONDENTE");
    // A title collected through a correspondent bank proposes that bank and its account; otherwise
    // the title's own are proposed. Code, description and account key are all taken from the same
    // side, so the key always belongs to the number shown.
    if (db::isNull(correspondente)) {
        fldBanco->setCode(campoOrigem("CODIGO_BANCO"));
        fldBanco->setDescription(campoOrigem("NOME_BANCO"));
        fldContaCorrente->setCode(campoOrigem("NUMERO_CONTA"));
        fldContaCorrente->setDescription(campoOrigem("NOME_CONTA_CORRENTE"));
        // The key is kept beside the visible number because an account number alone may fit
        // several accounts. It is this key that the save passes on.
        v_sequencial_conta_corrente = campoOrigem("SEQUENCIAL_CONTA_CORRENTE").toDouble();
    } else {
        // The correspondent's own names beside its codes.
        fldBanco->setCode(correspondente);
        fldBanco->setDescription(campoOrigem("NOME_BANCO_CORRESPONDENTE"));
        fldContaCorrente->setCode(campoOrigem("NUMERO_CONTA_CORRES"));
        fldContaCorrente->setDescription(campoOrigem("NOME_CONTA_CORRES"));
        v_sequencial_conta_corrente = campoOrigem("SEQ_CONTA_CORRESPONDENTE").toDouble();
    }
    // Set from the proposed code because setting a field here does not go through edtBancoExit,
    // which otherwise maintains it.
    NewCodBanco = fldBanco->code().toDouble();

    mostrarValor();
    const QDate hoje = frame::DataHoraServidor().date();
    const QDate vencimento = campoOrigem("DATA_VENCIMENTO").toDate();
    // The proposed due date is never in the past. With the server at 15 March, a title due on 10
    // March is proposed for 15 March and one due on 20 March keeps its date. A missing due date
    // also becomes today.
    edtDataVencimento->setDate(!vencimento.isValid() || hoje > vencimento ? hoje : vencimento);

    // Leaves its result in v_numero_titulo, so it has to run before the title field is filled.
    GerarNumeroTituloComplementar(tituloOrigem());
    edtTitulo->setText(v_numero_titulo);
    // There is nothing to detail or print until a title has been generated; B_GravarClick switches
    // both buttons on.
    b_detalhe->setEnabled(false);
    b_imprime->setEnabled(false);
    B_Gravar->setEnabled(true);
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::cxRadioGroupValorClick() { mostrarValor(); }

// Proposes the next free number by adding one to the instalment until no title of the same
// company, client and species has it. For "1500/1" with "/" as separator the query yields prefix
// 1500 and instalment 1, so instalment 2 is tried. If a title with that number exists, its own
// instalment is read and 3 is tried next. The number is just proposed here and not reserved.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::GerarNumeroTituloComplementar(double TituloOrigem)
{
    const QVariant empresa = campoOrigem("CODIGO_EMPRESA");
    const QVariant cliente = campoOrigem("CODIGO_CLIENTE");
    const QVariant especie = campoOrigem("SEQUENCIAL_ESPECIE_TITULO");
    double titulo = TituloOrigem;
    // Each number found is read again for its own instalment; a bound on the loop keeps a wildcard number from
    // running for ever.
    for (int volta = 0; volta < 1000; ++volta) {
        // Read for the title in hand, which is the origin in the first round and the last title
        // found in later ones.
        db::Query& n = *Q_NumeroTitulo;
        n.close();
        n.paramByName(u"sequencial"_s).setAsFloat(titulo);
        n.open();
        const QString prefixo = n.fieldByName(u"PREFIXO"_s).asString().trimmed();
        const QString sufixo = n.fieldByName(u"SUFIXO"_s).asString();
        const double parcela = n.fieldByName(u"PARCELA"_s).asFloat() + 1;
        // The formatter joins prefix and instalment by the company's rules. Suffix and the other
        // part are passed empty because the suffix is appended further down.
        v_numero_titulo = frame::NumeroTituloReceberFormatado(
            prefixo.isEmpty() ? QString::number(qint64(parcela)) : prefixo, {}, {}, empresa.toDouble(), parcela);
        // A number without a separator has no prefix, and the whole of it counts as the
        // instalment. "1500" is read as 1500 and becomes "1501", with no formatting applied, so
        // the formatter's result is replaced.
        if (prefixo.isEmpty())
            v_numero_titulo = QString::number(qint64(parcela));
        // A suffix exists just when the number has a third separator. It is put back after a
        // slash, whichever separator the company uses.
        if (!sufixo.isEmpty())
            v_numero_titulo += u"/"_s + sufixo;
        n.close();

        db::Query& l = *Q_LocalizaTitulo;
        l.close();
        // The species and the client are part of the search, so an equal number under another
        // client does not count as taken.
        l.paramByName(u"NUMERO_TITULO"_s).setAsString(v_numero_titulo);
        l.paramByName(u"CODIGO_EMPRESA"_s).setValue(empresa);
        l.paramByName(u"CODIGO_CLIENTE"_s).setValue(cliente);
        l.paramByName(u"SEQUENCIAL_ESPECIE_TITULO"_s).setValue(especie);
        l.open();
        // The result and the key are read before the query is closed, as the row is gone
        // afterwards.
        const bool achou = !l.isEmpty();
        if (achou)
            titulo = l.fieldByName(u"SEQUENCIAL_TITULO_RECEBER"_s).asFloat();
        l.close();
        if (!achou)
            return;
    }
}

// The search window takes the SQL as a list of lines, hence the split. The column is counted from
// one: 2 returns the second column of the SELECT. The :WORDSEARCH parameter is not among those
// passed, as it belongs to the words typed in the search.
QVariant TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::pesquisar(const QString& sql, const QVariantMap& parametros,
                                                                     int coluna)
{
    return finance::PesquisaPalavra(sql.split(u'\n'), parametros, coluna);
}

// ---- the accounting account

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::btnContaContabilClick()
{
    // Offers just active accounts enabled for the financial module, in groups of type R or I. The
    // code is the second column, which is what the 2 in the call and in the ORDER BY refer to.
    QString sql = uR"SQL(
SELECT E.DESCRICAO "Descrição", E.CODIGO_EMPENHO "Código"
  FROM TALMO_GER.EMPENHO E
  JOIN TALMO_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO
 WHERE G.TIPO IN ('R', 'I') AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1
   AND UPPER(E.DESCRICAO) LIKE :WORDSEARCH)SQL"_s;
    QVariantMap p;
    // With a unified chart of accounts the list is narrowed to accounts of the title's company, or
    // of a company that has it as a branch, and to those without children. The parameter is added
    // together with the condition that names it.
    if (Editor && Editor->plano_contas_unificado == 1) {
        sql += uR"SQL(
   AND E.CODIGO_EMPENHO IN (SELECT CC.CONTA FROM TALMO_FIS.CONTA_CONTABIL CC
                             WHERE (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA
                                    OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM TALMO_FIS.FILIAL F
                                                              WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))
                               AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0))SQL"_s;
        p.insert(u"CODIGO_EMPRESA"_s, campoOrigem("CODIGO_EMPRESA"));
    }
    sql += u" ORDER BY 2"_s;
    const QVariant escolhido = pesquisar(sql, p, 2);
    // A null answer means nothing was chosen, and the field keeps its present content.
    if (db::isNull(escolhido))
        return;
    fldContaContabil->setCode(escolhido);
    // A chosen account goes through the same check as a typed one, as the editor's verification
    // and the refusals live in the exit handler.
    edtContaContabilExit();
}

// Shows the description and then refuses an account that is inactive or not enabled for the
// financial module. An empty field passes without a check. The description is set before the
// tests, so the user sees the name of the account being refused.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtContaContabilExit()
{
    if (!fldContaContabil->hasCode())
        return;
    const qint64 codigo = fldContaContabil->code().toLongLong();
    const db::Result d = ConexaoPrincipal().exec(
        u"SELECT DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO FROM TALMO_GER.EMPENHO WHERE CODIGO_EMPENHO = $1"_s, {codigo});
    fldContaContabil->setDescription(d.rowCount() ? d.value(0, 0) : QVariant(QString()));
    ui::Control* foco = fldContaContabil->edit();
    if (Editor && Editor->plano_contas_unificado == 1) {
        // The editor's own verification comes first, and the query below then demands a childless
        // account of the title's company.
        Editor->verifica_conta_contabil(double(codigo));
        const db::Result c = ConexaoPrincipal().exec(uR"SQL(
SELECT E.ATIVO, E.TIPO_EMPENHO_FINANCEIRO
  FROM TALMO_GER.EMPENHO E
  JOIN TALMO_FIS.CONTA_CONTABIL CC ON CC.CONTA = E.CODIGO_EMPENHO
 WHERE E.CODIGO_EMPENHO = $1
   AND (CC.CODIGO_EMPRESA = $2 OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM TALMO_FIS.FILIAL F
                                                         WHERE F.CODIGO_EMPRESA_FILIAL = $2))
   AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0
)SQL"_s,
                                                      {codigo, campoOrigem("CODIGO_EMPRESA").toLongLong()});
        // No row means that the account does not exist for this company or has children, and it is
        // refused like an inactive one. The next test can read the row because recusar does not
        // return.
        if (!c.rowCount() || c.value(0, 0).toInt() != 1)
            recusar(u"Conta Contábil Desativada!!"_s, foco);
        if (c.value(0, 1).toInt() != 1)
            recusar(u"Conta Contábil não ativada para Financeiro!!"_s, foco);
        // The unified chart has had its own checks, so the plain ones below, with their own
        // messages, are skipped.
        return;
    }
    // Without a unified chart the first query is enough, and an unknown code is refused together
    // with the inactive ones.
    if (!d.rowCount() || d.value(0, 1).toInt() != 1)
        recusar(u"Empenho Desativado!!"_s, foco);
    if (d.value(0, 2).toInt() != 1)
        recusar(u"Empenho não ativado para Financeiro!!"_s, foco);
}

// ---- the collection species

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::btnEspecieCobrancaClick()
{
    // The code is the first column here, unlike in the account search, hence the 1 at the end of
    // the call.
    const QVariant escolhido = pesquisar(uR"SQL(
SELECT EC.ID_ESPECIE_COBRANCA "Código", EC.DESCRICAO "Descrição"
  FROM TALMO_FIN.ESPECIE_COBRANCA EC
 WHERE UPPER(EC.DESCRICAO) LIKE :WORDSEARCH)SQL"_s,
                                         {}, 1);
    if (db::isNull(escolhido))
        return;
    fldEspecieCobranca->setCode(escolhido);
    edtEspecieCobrancaExit();
}

// The species decides whether the bank can be chosen. One of type CO brings its own bank and locks
// the field, unless the origin title has a correspondent bank; with the others the bank stays open
// to editing.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtEspecieCobrancaExit()
{
    if (!fldEspecieCobranca->hasCode()) {
        // Leaves before the bank and the account are touched, so clearing the species keeps both,
        // along with the lock state of the bank.
        fldEspecieCobranca->setDescription(u"< Todos >"_s);
        return;
    }
    const db::Result r = ConexaoPrincipal().exec(
        u"SELECT DESCRICAO, TIPO, CODIGO_BANCO FROM TALMO_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = $1"_s,
        {fldEspecieCobranca->code().toLongLong()});
    fldEspecieCobranca->setDescription(r.rowCount() ? r.value(0, 0) : QVariant(QString()));
    // The account is dropped each time a filled species is left, even an unchanged one, because
    // the bank may be about to change. It comes before the bank is set, since edtBancoExit may
    // fill in that bank's default account and clearing later would erase it.
    LimparContaCorrente();
    const bool co = r.rowCount() && r.value(0, 1).toString() == u"CO"_s;
    if (co && db::isNull(campoOrigem("BANCO_CORRESPONDENTE"))) {
        fldBanco->setCode(r.value(0, 2));
        // Called by hand, as setting the code does not check the bank, show its name or look up
        // its default account.
        edtBancoExit();
        // Takes the new bank as the old one too, so a later pass through edtBancoExit with the
        // same bank does not replace the account again.
        edtBancoEnter();
        fldBanco->edit()->setEnabled(false);
        fldBanco->edit()->setColor(ui::colorFromName(u"clBtnFace"_s));
        fldBanco->button()->setEnabled(false);
    } else {
        // Undoes the lock left by an earlier CO species; without this the field would remain grey
        // after switching to another one.
        fldBanco->edit()->setEnabled(true);
        fldBanco->edit()->setColor(ui::colorFromName(u"clWindow"_s));
        fldBanco->button()->setEnabled(true);
    }
}

// ---- bank and account

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtBancoEnter()
{
    // An empty field counts as bank 0, so the first bank entered afterwards is a change.
    OldCodBanco = fldBanco->hasCode() ? numeroDe(fldBanco->edit()->text()) : 0;
}

// The chosen code takes the same path as a typed one, so name, validity and default account are
// handled in edtBancoExit.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::btnBancoClick()
{
    const QVariant escolhido = finance::PesquisaBanco(QString(), u"Nome"_s, u"Código"_s);
    if (db::isNull(escolhido))
        return;
    fldBanco->setCode(escolhido);
    edtBancoExit();
}

// Validates the bank, then proposes its default account when the bank has changed and the
// configuration asks for it. NewCodBanco is set once the bank is known to exist, and OldCodBanco
// comes from the last enter event.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtBancoExit()
{
    const double banco = numeroDe(fldBanco->edit()->text());
    // An empty or zero bank clears the name and aborts without a message, so a caller such as
    // edtEspecieCobrancaExit does not go on either.
    if (banco == 0) {
        NewCodBanco = 0;
        fldBanco->setDescription(QString());
        ui::abort();
    }
    const db::Result b = ConexaoPrincipal().exec(
        u"SELECT NOME_BANCO, SEQUENCIAL_CONTA_CORRENTE FROM TALMO_FIN.BANCO WHERE CODIGO_BANCO = $1"_s, {qint64(banco)});
    // No control is passed, so the focus is not moved by the refusal. The row can be read
    // afterwards because recusar does not return.
    if (!b.rowCount())
        recusar(kBancoInvalido, nullptr);
    fldBanco->setDescription(b.value(0, 0));
    NewCodBanco = banco;
    // The account stays as it is when the setting is not 1 or the bank is the same as on entry.
    // Going from bank 341 to 341 keeps an account picked by hand; going to 237 looks up the
    // default of 237.
    if (frame::ValorConfiguracao(u"CONTA_CORRENTE_TITULO_RECEBER"_s).toDouble() != 1 || NewCodBanco == OldCodBanco)
        return;
    QString sql = u"SELECT CC.SEQUENCIAL_CONTA_CORRENTE, CC.NUMERO_CONTA, CC.NOME_CONTA FROM TALMO_FIN.CONTA_CORRENTE CC "
                  "WHERE CC.SEQUENCIAL_CONTA_CORRENTE = :CONTA"_s
                  + filtroEmpresaConta("CC");
    db::Query q;
    q.setSql(sql);
    q.paramByName(u"CONTA"_s).setValue(b.value(0, 1));
    if (!filtroEmpresaConta("CC").isEmpty())
        q.paramByName(u"CODIGO_EMPRESA_LOCAL"_s).setValue(campoOrigem("CODIGO_EMPRESA"));
    q.open();
    // A bank without a default account, or with one outside the company filter, gives no row here,
    // and the account fields are left unchanged.
    if (!q.isEmpty() && !q.fieldByName(u"NUMERO_CONTA"_s).asString().isEmpty()) {
        v_sequencial_conta_corrente = q.fieldByName(u"SEQUENCIAL_CONTA_CORRENTE"_s).asFloat();
        fldContaCorrente->setCode(q.fieldByName(u"NUMERO_CONTA"_s).value());
        fldContaCorrente->setDescription(q.fieldByName(u"NOME_CONTA"_s).value());
    }
}

// Number, name and key are cleared together, so a key cannot outlive the number it belonged to.
// Key 0 stands for no account.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::LimparContaCorrente()
{
    fldContaCorrente->setCode(QVariant());
    fldContaCorrente->setDescription(QString());
    v_sequencial_conta_corrente = 0;
}

// Lists the accounts of the bank now in the field, narrowed by the company filter. The column
// asked for is counted from one; callers use 5, the key, because two accounts may share a number.
QVariant TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::pesquisaContaCorrente(int colunaRetorno)
{
    const QString sql = uR"SQL(
SELECT CC.NUMERO_CONTA "Conta", CC.NOME_CONTA "Nome", B.NOME_BANCO "Banco", A.NOME_AGENCIA "Agência",
       CC.SEQUENCIAL_CONTA_CORRENTE "ID"
  FROM TALMO_FIN.CONTA_CORRENTE CC
  JOIN TALMO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
  JOIN TALMO_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO
 WHERE A.CODIGO_BANCO = :CODIGO_BANCO
   AND UPPER(CC.NOME_CONTA) LIKE :WORDSEARCH)SQL"_s
                        + filtroEmpresaConta("CC");
    // An empty or invalid bank becomes 0 here, so the list is limited to accounts of a bank with
    // code 0.
    QVariantMap p{{u"CODIGO_BANCO"_s, qint64(numeroDe(fldBanco->edit()->text()))}};
    if (!filtroEmpresaConta("CC").isEmpty())
        p.insert(u"CODIGO_EMPRESA_LOCAL"_s, campoOrigem("CODIGO_EMPRESA_LOCAL"));
    return pesquisar(sql, p, colunaRetorno);
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::btnContaCorrenteClick()
{
    const QVariant escolhida = pesquisaContaCorrente(5);
    if (db::isNull(escolhida))
        return;
    // The search returned the key alone, so number and name are read back from it. The key is
    // stored directly, without going through edtContaCorrenteExit, where a repeated number would
    // open the search a second time.
    const db::Result r = ConexaoPrincipal().exec(
        u"SELECT NUMERO_CONTA, NOME_CONTA FROM TALMO_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = $1"_s,
        {escolhida.toLongLong()});
    v_sequencial_conta_corrente = escolhida.toDouble();
    fldContaCorrente->setCode(r.rowCount() ? r.value(0, 0) : QVariant());
    fldContaCorrente->setDescription(r.rowCount() ? r.value(0, 1) : QVariant(QString()));
}

// Turns a typed account number into its key within the current bank. No match clears the account,
// one match is taken, and several lead to a search in which the user picks one.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtContaCorrenteExit()
{
    const QString numero = fldContaCorrente->edit()->text().trimmed();
    // An empty field or a plain "0" means no account, and no query is run.
    if (numero.isEmpty() || numero == u"0"_s) {
        v_sequencial_conta_corrente = 0;
        fldContaCorrente->setDescription(QString());
        return;
    }
    try {
        const QString contas = uR"SQL(
  FROM TALMO_FIN.CONTA_CORRENTE CC
  JOIN TALMO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
 WHERE A.CODIGO_BANCO = :CODIGO_BANCO
   AND CC.NUMERO_CONTA = :NUMERO_CONTA)SQL"_s
                               + filtroEmpresaConta("CC");
        db::Query q;
        // An aggregate without GROUP BY gives one row even when nothing matches, so the count can
        // be read without an empty test. The two MIN values describe a real account just when the
        // count is 1: with keys 7 and 9 the MIN would be 7, which is why a count of 2 goes to the
        // search instead.
        q.setSql(u"SELECT COUNT(*) QUANTIDADE, MIN(CC.SEQUENCIAL_CONTA_CORRENTE) CONTA, MIN(CC.NOME_CONTA) NOME"_s
                 + contas);
        q.paramByName(u"CODIGO_BANCO"_s).setValue(qint64(numeroDe(fldBanco->edit()->text())));
        q.paramByName(u"NUMERO_CONTA"_s).setAsString(numero);
        if (!filtroEmpresaConta("CC").isEmpty())
            q.paramByName(u"CODIGO_EMPRESA_LOCAL"_s).setValue(campoOrigem("CODIGO_EMPRESA_LOCAL"));
        q.open();
        const qint64 quantidade = q.fieldByName(u"QUANTIDADE"_s).asInteger();
        if (quantidade < 2) {
            if (quantidade == 0) {
                LimparContaCorrente();
                return;
            }
            v_sequencial_conta_corrente = q.fieldByName(u"CONTA"_s).asFloat();
            fldContaCorrente->setDescription(q.fieldByName(u"NOME"_s).value());
            return;
        }
        ui::messageDlg(u"Existem várias contas correntes com o número informado..\r Informe a conta corrente desejada "
                       "na pesquisa a seguir!"_s,
                       ui::mtWarning, ui::mbOK);
        const QVariant escolhida = pesquisaContaCorrente(5);
        // Leaving the search without a choice clears the account, since the number typed does not
        // say which of them is meant.
        if (db::isNull(escolhida)) {
            LimparContaCorrente();
            return;
        }
        const db::Result r = ConexaoPrincipal().exec(
            u"SELECT NUMERO_CONTA, NOME_CONTA FROM TALMO_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = $1"_s,
            {escolhida.toLongLong()});
        v_sequencial_conta_corrente = escolhida.toDouble();
        fldContaCorrente->setCode(r.value(0, 0));
        fldContaCorrente->setDescription(r.value(0, 1));
    } catch (const ui::Abort&) {
        // An abort is a deliberate stop and has to go on to whoever called. This handler stands
        // before the general one, which would otherwise be able to swallow it.
        throw;
    } catch (const std::exception&) {
        // A failed lookup ends like an unknown number, with no account set, so the key of the
        // previous account cannot remain behind the new number.
        LimparContaCorrente();
    }
}

// The remittance type of the title's own account, which b_imprimeClick uses to choose its print
// route. A title without an account, or an account without a type, gives an empty text and so
// counts as neither PM nor PA.
QString TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::TipoParametrizacao(double ATituloReceber)
{
    const db::Result r = ConexaoPrincipal().exec(uR"SQL(
SELECT CC.TIPO_REMESSA
  FROM TALMO_FIN.TITULO_RECEBER TR
  JOIN TALMO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = TR.SEQUENCIAL_CONTA_CORRENTE
 WHERE TR.SEQUENCIAL_TITULO_RECEBER = $1
)SQL"_s,
                                                 {qint64(ATituloReceber)});
    return r.rowCount() && !r.isNull(0, 0) ? r.value(0, 0).toString().trimmed() : QString();
}

// ---- save, undo, details, print

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::abrirGerado()
{
    // Closing first makes the open read the table again and bind the origin key anew, which is
    // needed after the package has added or removed a title.
    Q_TituloReceberGerado->close();
    Q_TituloReceberGerado->open();
}

// One button with two jobs, told apart by desfazer. In the save state it checks the fields,
// generates the title and reads it back. In the undo state it asks for confirmation, refuses when
// a slip is stored and removes the title. The caption changes just after reading back has shown
// the result.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::B_GravarClick()
{
    // No field stays active while the values are read; the account key and the descriptions depend
    // on the fields' exit handlers.
    setActiveControl(nullptr);
    db::Connection& c = ConexaoPrincipal();
    if (!desfazer()) {
        const qint64 banco = qint64(numeroDe(fldBanco->edit()->text()));
        // The bank is checked again because the save reads the text directly, and the refusal here
        // does move the focus to the field.
        if (!c.exec(u"SELECT 1 FROM TALMO_FIN.BANCO WHERE CODIGO_BANCO = $1"_s, {banco}).rowCount())
            recusar(kBancoInvalido, fldBanco->edit());
        // Confirms that the number shown belongs to the bank and the permitted companies. The
        // package, however, receives the key in v_sequencial_conta_corrente, so handlers that
        // change the number must keep the key in step.
        db::Query conta;
        conta.setSql(uR"SQL(
SELECT 1
  FROM TALMO_FIN.CONTA_CORRENTE CC
  JOIN TALMO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
 WHERE A.CODIGO_BANCO = :CODIGO_BANCO
   AND CC.NUMERO_CONTA = :NUMERO_CONTA)SQL"_s
                     + filtroEmpresaConta("CC"));
        conta.paramByName(u"CODIGO_BANCO"_s).setValue(banco);
        conta.paramByName(u"NUMERO_CONTA"_s).setAsString(fldContaCorrente->edit()->text().trimmed());
        if (!filtroEmpresaConta("CC").isEmpty())
            conta.paramByName(u"CODIGO_EMPRESA_LOCAL"_s).setValue(campoOrigem("CODIGO_EMPRESA_LOCAL"));
        conta.open();
        if (conta.isEmpty())
            recusar(u"Número da conta inválido ou não pertence ao Banco! Verifique!"_s, fldContaCorrente->edit());
        const QDate vencimento = edtDataVencimento->date();
        // An empty date and an unreadable one are refused alike, before the transaction is opened.
        if (edtDataVencimento->isEmpty() || !vencimento.isValid())
            recusar(u"Data de vencimento inválida! Verifique!"_s, edtDataVencimento);

        // The package and its commit are one transaction: a refusal leaves nothing behind.
        {
            db::Transaction t(c);
            // VT asks for the updated value and VA for the open one, following the radio group.
            // The due date goes as midnight of the chosen day, and the title number is sent as it
            // stands in the field, so an edit by the user is respected.
            c.exec(uR"SQL(
CALL PKG_TITULO_RECEBER.GERA_TITULO_COMPLEMENTAR(
       P_SEQUENCIAL_TITULO_RECEBER => $1, P_NUMERO_TITULO => $2, P_CONTA_CONTABIL => $3, P_ESPECIE_COBRANCA => $4,
       P_BANCO => $5, P_CONTA_CORRENTE => $6, P_DATA_VENCIMENTO => $7, P_ORIGEM_PROCESSO => $8, P_TIPO_VALOR => $9)
)SQL"_s,
                   {qint64(tituloOrigem()), edtTitulo->text(), fldContaContabil->code(), fldEspecieCobranca->code(),
                    banco, v_sequencial_conta_corrente, QDateTime(vencimento, QTime(0, 0)), v_origem_processo,
                    cxRadioGroupValor->itemIndex() == 1 ? u"VT"_s : u"VA"_s});
            t.commit();
        }
        // Read after the commit, so the row found is the stored one, and TituloGerado can give its
        // key to the message below.
        abrirGerado();
        if (!Q_TituloReceberGerado->isEmpty()) {
            ui::messageDlg(u"Conversão realizada com sucesso! Gerado a Chave "_s
                               + QString::number(qint64(TituloGerado())),
                           ui::mtInformation, ui::mbOK);
            B_Gravar->setCaption(u"&Desfazer"_s);
            b_detalhe->setEnabled(true);
            b_imprime->setEnabled(true);
        }
        return;
    }

    if (ui::messageDlg(u"Deseja realmente desfazer a Conversão do Título?"_s, ui::mtConfirmation, ui::mbYesNo)
        != ui::mrYes)
        return;
    // Checked at the moment of undoing, since a slip may have been stored after the title was
    // generated. The query takes its key from Q_TituloReceberGerado, which is still open from the
    // save or from a later reading.
    Q_VerificaBoleto->close();
    Q_VerificaBoleto->open();
    const bool impresso = !Q_VerificaBoleto->isEmpty();
    Q_VerificaBoleto->close();
    if (impresso) {
        ui::messageDlg(u"Operação não permitida o boleto já foi impresso!"_s, ui::mtError, ui::mbOK);
        return;
    }
    {
        db::Transaction t(c);
        // The package is given the origin title and not the generated one.
        c.exec(u"CALL PKG_TITULO_RECEBER.EXCLUI_TITULO_COMPLEMENTAR(P_SEQUENCIAL_TITULO_RECEBER => $1)"_s,
               {qint64(tituloOrigem())});
        t.commit();
    }
    abrirGerado();
    // Success is read from the table: the generated title must be gone. If a row is still there,
    // the caption and the buttons stay in the undo state.
    if (Q_TituloReceberGerado->isEmpty()) {
        ui::messageDlg(u"Conversão desfeita com sucesso!"_s, ui::mtInformation, ui::mbOK);
        B_Gravar->setCaption(u"&Gravar"_s);
        b_detalhe->setEnabled(false);
        b_imprime->setEnabled(false);
    }
}

// Reads the generated title again before showing it, so changes made since the save appear. The
// window runs modally and shares this form's data source, and the FormPtr frees it on the way out.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::b_detalheClick()
{
    abrirGerado();
    ui::FormPtr<TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza> v(
        ui::createForm<TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza>(this, DS_TituloReceberGerado));
    v->showModal();
}

// Three routes: a stored slip whose account is neither PM nor PA is printed directly, a stored one
// of those types goes through the web service, and a title without a stored slip opens the print
// dialog.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::b_imprimeClick()
{
    // 1.
    int descontoAbatimento = 0;
    // The setting is read for the origin's company. Without an editor, without the query or
    // without the column it stays 0, which leaves the document value option off.
    if (Editor && Editor->Q_ParametrosVendas) {
        db::Query& pv = *Editor->Q_ParametrosVendas;
        pv.close();
        pv.paramByName(u"CODIGO_EMPRESA"_s).setValue(campoOrigem("CODIGO_EMPRESA"));
        pv.open();
        if (const db::Field* f = pv.findField(u"DESCONTO_ABATIMENTO_BOLETO"_s))
            descontoAbatimento = int(f->asInteger());
    }
    abrirGerado();
    const double novo = TituloGerado();
    // Without a generated title there is nothing to print, and the click ends quietly.
    if (novo == 0)
        return;
    Q_VerificaBoleto->close();
    Q_VerificaBoleto->open();
    const bool guardado = !Q_VerificaBoleto->isEmpty();

    // 2. A stored slip: shown, or through the web service for its remittance accounts.
    if (guardado) {
        const QString tipo = TipoParametrizacao(novo);
        if (tipo != u"PM"_s && tipo != u"PA"_s) {
            ui::FormPtr<TF_eDocImpressaoBoleto> janela(ui::createForm<TF_eDocImpressaoBoleto>(this));
            // The company is set before the print call, so the window has it when the call starts.
            janela->Empresa = campoOrigem("CODIGO_EMPRESA").toDouble();
            janela->ImprimeBoletoGerado(novo, true);
            return;
        }
        // Without conta_homologada and the print type the homologation hosts and print type 0 are used.
        Q_ParametrosPlugBoleto->close();
        // The opening order matters: the bank notes take their bank and account from the current
        // row of the slip data.
        Q_ParametrosPlugBoleto->open();
        Q_Obs_Banco->close();
        Q_Obs_Banco->open();
        IncluirBoletosPlugBoleto(*Q_ParametrosPlugBoleto, *Q_Obs_Banco, nullptr);
        // Opened after the slips have been submitted, so that the row read, integration id
        // included, is the one in the table at that point.
        Q_SolicitaPlugBoleto->close();
        Q_SolicitaPlugBoleto->open();
        SolicitarPdfPlugBoleto(*Q_SolicitaPlugBoleto, u"Print"_s, nullptr);
        return;
    }

    // 3. No stored slip: the print dialog, when the account and species are approved.
    const db::Dataset& g = *Q_TituloReceberGerado;
    const db::Field& correspondente = g.fieldByName(u"SEQ_CONTA_CORRESPONDENTE"_s);
    // The correspondent's account takes precedence when the title has one, as in the proposal made
    // by FormShow; otherwise the title's own account is tested.
    const double conta = correspondente.isNull() ? g.fieldByName(u"SEQUENCIAL_CONTA_CORRENTE"_s).asFloat()
                                                 : correspondente.asFloat();
    ui::FormPtr<TF_Titulo_Receber_Novo_Detalhe_Boleto> dialogo(ui::createForm<TF_Titulo_Receber_Novo_Detalhe_Boleto>(this));
    if (frame::BoletoHomologado(g.fieldByName(u"NUMERO_CONTA"_s).asString(), true, conta,
                                g.fieldByName(u"ID_ESPECIE_COBRANCA"_s).asFloat())) {
        // Title and value option are set before the dialog is shown, since showModal does not
        // return until it is closed. An account or species that is not approved leaves the dialog
        // unshown, and it is freed at the end of the scope.
        dialogo->setSequencialTitulo(novo);
        dialogo->habilitaOpcaoValorDocumento(descontoAbatimento == 1);
        dialogo->showModal();
    }
}

// Called when the window closes. A later print opens these queries again with fresh parameters.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::fechaQueriesPlugBoleto()
{
    Q_ParametrosPlugBoleto->close();
    Q_Obs_Banco->close();
    Q_SolicitaPlugBoleto->close();
}

} // namespace finance::slips
