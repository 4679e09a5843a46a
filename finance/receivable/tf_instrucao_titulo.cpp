/*
 * Builds a list of open receivable titles, gives each a collection instruction, and records the
 * list as INSTRUCAO_TITULO rows. A search wraps one of several base queries with a condition and
 * opens it in Q_Titulo; adding copies grid rows into the in-memory Q_Instrucao; confirming inserts
 * those rows in one nested transaction and then empties the list. Numbered lists kept in
 * TALMO.CLAUSULA_IN carry title keys into the SQL, so that titles already listed or confirmed can
 * be left out. The flag devolucao switches to a second mode for a sales return: searching is off,
 * the instruction code and complement are proposed from devolucaoEstado, and closing compares the
 * recorded complements with the return's total. FormCreate has to run before FormShow, because it
 * saves the original query text and creates the detail window that adding uses.
 */
#include "finance/receivable/tf_instrucao_titulo.h"
#include "finance/receivable/tf_instrucao_titulo_detalhe.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "frame/search/tf_pesquisa_global2.h"
#include "frame/search/title_sort.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/wait_cursor.h"
#include <QDate>
#include <functional>
#include <tuple>

namespace finance {

// Points to the window last shown: FormShow sets it, and FormDestroy and the destructor clear it
// only while it still points to the window being destroyed.
TF_Instrucao_Titulo* F_Instrucao_Titulo = nullptr;

namespace {

const QString kNenhum = QStringLiteral("< Nenhum >");
const QString kAtencao = QStringLiteral(".:: Atenção ::.");
// The bind name shared by the condition text and its value: condicaoPesquisa hands it to Predicado
// and preparaConsulta fills it, so both must use this constant.
const QString kParametroPesquisa = QStringLiteral("PESQUISA_VALOR");
const QString kMarcadorOrdemTitulos = QStringLiteral("/* Clausula ORDER BY T */");

// The open titles with the list's columns; "where" is the query's own condition.
QString sqlTitulos(const QString& condicao)
{
    // A company bound as 0 switches its filter off. The text ends inside the WHERE clause, so a
    // condition passed in has to begin with its own AND. The quoted aliases, such as "Chave" and
    // "Vencimento", are the names that the grid, the outer selects and preencheLinha use; renaming
    // one here breaks those.
    return db::sqlText(uR"sql(
        SELECT V.SEQUENCIAL_TITULO_RECEBER "Chave", V.NUMERO_TITULO "Numero", V.CODIGO_EMPRESA "Codigo Empresa",
               V.CODIGO_ESPECIE "Especie", V.DESCRICAO_TITULO "Favorecido", V.DATA_VENCIMENTO "Vencimento",
               V.VALOR "Valor", V.CODIGO_CLIENTE "Codigo Cliente", V.DATA_EMISSAO "Data Emissão", V.ORIGEM "Origem",
               V.CODIGO_BANCO "Codigo Banco", V.ABATIMENTO, V.NUMERO_TITULO_BANCO, V.SEQUENCIAL_BORDERO "Borderô",
               PKG_TITULO_RECEBER.VALOR_ABERTO(V.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO
          FROM TALMO_FIN.V_TITULO_RECEBER V
         WHERE V.DATA_BAIXA IS NULL
           AND (V.CODIGO_EMPRESA = :EMPRESA OR :EMPRESA = 0)
           AND (V.CODIGO_EMPRESA_LOCAL = :CODIGO_EMPRESA_LOCAL OR :CODIGO_EMPRESA_LOCAL = 0)
        )sql") + condicao;
}

// Open titles of orders whose ROMANEIO has a DATA_BAIXA, limited to 'CO' species with bank
// remittance and without an instruction that already generates one. DISTINCT is needed because a
// title can be joined to several orders and several ITEM_ROMANEIO rows. The aliases repeat those
// of sqlTitulos so the same grid and search work on both, and the text ends inside its WHERE so
// that textoBase can append a species condition.
const QString kSqlPastasFechadas = db::sqlText(uR"sql(
    SELECT DISTINCT T.SEQUENCIAL_TITULO_RECEBER "Chave", T.NUMERO_TITULO "Numero", T.CODIGO_EMPRESA "Codigo Empresa",
           E.CODIGO_ESPECIE "Especie",
           SUBSTR(TALMO_FIN.DESCRICAO_TITULO_RECEBER(T.SEQUENCIAL_TITULO_RECEBER), 1, 40) "Favorecido",
           T.DATA_VENCIMENTO "Vencimento", T.VALOR "Valor", T.CODIGO_CLIENTE "Codigo Cliente",
           T.DATA_EMISSAO "Data Emissão", T.ORIGEM "Origem", T.CODIGO_BANCO "Codigo Banco", T.ABATIMENTO,
           T.NUMERO_TITULO_BANCO, T.SEQUENCIAL_BORDERO "Borderô",
           PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO
      FROM TALMO_FIN.TITULO_RECEBER T
      JOIN TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
      JOIN TALMO_VEN.ITEM_ROMANEIO IR ON IR.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO
      JOIN TALMO_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = IR.SEQUENCIAL_ROMANEIO
      JOIN TALMO_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
      JOIN TALMO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
     WHERE T.DATA_BAIXA IS NULL
       AND (T.CODIGO_EMPRESA = :EMPRESA OR :EMPRESA = 0)
       AND (T.CODIGO_EMPRESA_LOCAL = :CODIGO_EMPRESA_LOCAL OR :CODIGO_EMPRESA_LOCAL = 0)
       AND RO.DATA_BAIXA IS NOT NULL
       AND E.REMESSA_BANCARIA = 1
       AND EC.TIPO = 'CO'
       AND NOT EXISTS (SELECT 1
                         FROM TALMO_FIN.INSTRUCAO_TITULO IT
                         JOIN TALMO_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA
                        WHERE IT.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
                          AND IC.GERA_REMESSA = 1)
    )sql");

// The accounts of the species' bank for the local company and the companies it is the branch of.
const QString kSqlContas = db::sqlText(uR"sql(
    SELECT CC.NUMERO_CONTA "Número", CC.NOME_CONTA "Descrição", B.CODIGO_BANCO "Banco", B.NOME_BANCO "Nome Banco",
           A.NUMERO_AGENCIA "Agência", A.NOME_AGENCIA "Nome Agência", CC.SEQUENCIAL_CONTA_CORRENTE "Chave"
      FROM TALMO_FIN.CONTA_CORRENTE CC
      JOIN TALMO_FIN.BANCO B ON B.CODIGO_BANCO = CC.CODIGO_BANCO
      LEFT JOIN TALMO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
     WHERE CC.CODIGO_BANCO = :CODIGO_BANCO
       AND (CC.CODIGO_EMPRESA = :EMPRESA_LOCAL
            OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM TALMO_FIS.FILIAL F
                                      WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA_LOCAL))
     ORDER BY B.CODIGO_BANCO, CC.NUMERO_CONTA
    )sql");

// Converts through text, so money does not pass through a double. A null gives a default Decimal,
// which the sums in this window use as zero.
db::Decimal decimalDe(const QVariant& v)
{
    db::Decimal d;
    if (!v.isNull())
        db::Decimal::parse(v.toString(), d);
    return d;
}

QString textoDecimal(const QVariant& v) { return decimalDe(v).format(QStringLiteral(",0.00")); }

// A search's answer: the focus back to its field; a chosen code goes in and the field's exit runs.
void escolheNoCampo(ui::Edit* campo, const QVariant& escolhido, const std::function<void()>& saida)
{
    // The focus returns before the answer is examined, so a cancelled search also leaves the user
    // in the field, with the old code untouched.
    if (campo->canFocus())
        campo->setFocus();
    if (db::isNull(escolhido))
        return;
    campo->setText(escolhido.toString());
    // Setting the text does not leave the field, so the exit handler is called by hand to check
    // the code and fill its description.
    saida();
}

// Sets a bind only when the query's text has it. The base texts differ, for example only the
// period ones have DATA_INICIAL, and this lets preparaConsulta offer its values without knowing
// which text it got.
void fixaParametro(db::Query& q, const QString& nome, const QVariant& valor)
{
    if (db::Param* p = q.params().findParam(nome))
        p->setValue(valor);
}

} // namespace

// ---- construction

TF_Instrucao_Titulo::TF_Instrucao_Titulo(ui::Form* owner)
    : frame::TF_Single_Form(owner, QStringLiteral("F_Instrucao_Titulo"))
{
    setCaption(QStringLiteral("Instruções"));

    Q_Empresa = add(new db::Query(QStringLiteral("Q_Empresa")));
    // Only companies the database function permits are offered. The added row 0, '<Todas>', works
    // with the ":EMPRESA = 0" test of the title queries, where it removes the company filter.
    Q_Empresa->setSql(db::sqlLines(uR"sql(
        SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, 'FM09') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL
          FROM TALMO_FIS.EMPRESA
         WHERE TALMO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1
         UNION ALL
        SELECT 0, '<Todas>' FROM DUAL
         ORDER BY 2
        )sql"));
    DS_Empresa = add(new db::DataSource(QStringLiteral("DS_Empresa"), Q_Empresa));

    Q_Titulo = add(new db::Query(QStringLiteral("Q_Titulo")));
    // Only the starting text: searches replace it, and FormCreate keeps a copy as the base for
    // later searches.
    Q_Titulo->setSql(sqlTitulos(QString()));
    // The local company is bound in this hook rather than by the callers, so that every opening of
    // the query takes the current value, including a reopening after a sort.
    Q_Titulo->beforeOpen = [this](db::Dataset& ds) { Q_TituloBeforeOpen(ds); };
    Q_Titulo->afterOpen = [this](db::Dataset& ds) { Q_TituloAfterOpen(ds); };
    DS_Titulo = add(new db::DataSource(QStringLiteral("DS_Titulo"), Q_Titulo));
    // This query, Q_Titulo_Emissao and Q_PastasFechadas serve here as stores of SQL text:
    // textoBase reads the text and it is run through Q_Titulo or Q_Auxiliar.
    Q_Titulo_Vencimento = add(new db::Query(QStringLiteral("Q_Titulo_Vencimento")));
    Q_Titulo_Vencimento->setSql(sqlTitulos(QStringLiteral("\n   AND V.DATA_VENCIMENTO BETWEEN :DATA_INICIAL AND :DATA_FINAL")));
    Q_Titulo_Emissao = add(new db::Query(QStringLiteral("Q_Titulo_Emissao")));
    Q_Titulo_Emissao->setSql(sqlTitulos(QStringLiteral("\n   AND V.DATA_EMISSAO BETWEEN :DATA_INICIAL AND :DATA_FINAL")));
    Q_PastasFechadas = add(new db::Query(QStringLiteral("Q_PastasFechadas")));
    Q_PastasFechadas->setSql(kSqlPastasFechadas);
    Q_Auxiliar = add(new db::Query(QStringLiteral("Q_Auxiliar")));
    // Its text comes from the same bases as that of Q_Titulo, so it needs the same local company
    // bind before opening.
    Q_Auxiliar->beforeOpen = [this](db::Dataset& ds) { Q_TituloBeforeOpen(ds); };

    // The list of titles to instruct, in memory until "&Confirmar".
    Q_Instrucao = add(new db::MemTable(QStringLiteral("Q_Instrucao")));
    Q_Instrucao->addField(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), db::FieldType::LargeInt);
    Q_Instrucao->addField(QStringLiteral("NUMERO_TITULO"), db::FieldType::String, 30);
    Q_Instrucao->addField(QStringLiteral("NUMERO_TITULO_BANCO"), db::FieldType::String, 30);
    Q_Instrucao->addField(QStringLiteral("DATA_VENCIMENTO"), db::FieldType::DateTime);
    Q_Instrucao->addField(QStringLiteral("VALOR"), db::FieldType::Numeric).displayFormat = QStringLiteral(",0.00");
    Q_Instrucao->addField(QStringLiteral("FAVORECIDO"), db::FieldType::String, 40);
    // The code is copied from the edit field when the row is added, so rows with different
    // instructions can stand in one list and be confirmed together.
    Q_Instrucao->addField(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), db::FieldType::LargeInt);
    Q_Instrucao->addField(QStringLiteral("DATA"), db::FieldType::DateTime);
    Q_Instrucao->addField(QStringLiteral("USUARIO"), db::FieldType::String, 30);
    // What this holds depends on the instruction: a date, a value, a plain "." or, when the
    // instruction changes the species, the code of the new species as text.
    Q_Instrucao->addField(QStringLiteral("COMPLEMENTO"), db::FieldType::String, 30);
    Q_Instrucao->addField(QStringLiteral("DESCRICAO_INSTRUCAO"), db::FieldType::String, 40);
    // Stays null unless the species field was enabled and filled when the row was added. Outside a
    // return, gravaInstrucoes takes a value here as the sign to recalculate the title's fine and
    // daily interest.
    Q_Instrucao->addField(QStringLiteral("ID_ESPECIE_COBRANCA"), db::FieldType::LargeInt);
    Q_Instrucao->addField(QStringLiteral("OBSERVACAO"), db::FieldType::String, 1024);
    // Null when the account panel was hidden as the row was added; gravaInstrucoes then stores a
    // null account.
    Q_Instrucao->addField(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"), db::FieldType::LargeInt);
    Q_Instrucao->afterOpen = [this](db::Dataset& ds) { Q_InstrucaoAfterOpen(ds); };
    DS_Instrucao = add(new db::DataSource(QStringLiteral("DS_Instrucao"), Q_Instrucao));

    Q_Parametro = add(new db::Query(QStringLiteral("Q_Parametro")));
    // The highest instruction code that the search of b_instrucaoClick offers for the current
    // company.
    Q_Parametro->setSql(db::sqlLines(uR"sql(
        SELECT CODIGO_INSTRUCAO_COBRANCA FROM TALMO_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
        )sql"));
    Q_Parametros_Financeiro = add(new db::Query(QStringLiteral("Q_Parametros_Financeiro")));
    // Opened only in return mode; Edit_EspecieExit copies these codes into the state from which
    // the instruction of the return is chosen.
    Q_Parametros_Financeiro->setSql(db::sqlLines(uR"sql(
        SELECT CODIGO_INSTRUCAO_PARCIAL, CODIGO_INSTRUCAO_INTEGRAL, INSTRUCAO_PARCIAL_DEPOSITO,
               INSTRUCAO_INTEGRAL_DEPOSITO, CLASSIFICACAO_SEM_ENVIO, CLASSIFICACAO_COM_ENVIO,
               DEVOLUCAO_OUTRA_VENDA_C_ENVIO, DEVOLUCAO_OUTRA_VENDA_S_ENVIO
          FROM TALMO_FIN.PARAMETROS
         WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
        )sql"));

    // Runs after the queries and data sources exist, because the company combo and both grids are
    // bound to them while they are created.
    criaControles();
    onClose = [this](ui::CloseAction& a) { FormClose(a); };
    setSize(1040, 760);
}

TF_Instrucao_Titulo::~TF_Instrucao_Titulo()
{
    // Another window of this class may have taken over the pointer by now, so it is cleared only
    // when it still names this one. FormDestroy does the same, and whichever runs second finds
    // nothing to do.
    if (F_Instrucao_Titulo == this)
        F_Instrucao_Titulo = nullptr;
}

void TF_Instrucao_Titulo::criaControles()
{
    auto* topo = new ui::Panel(this, QStringLiteral("pnlInstrucao"));
    topo->setAlign(ui::Align::Top);
    topo->setBevelOuter(ui::Bevel::None);
    topo->setMargins(6);
    // A width of 0 leaves the label's own width; the lambda returns the label so that captions
    // filled later can be kept in members.
    const auto rotulo = [](ui::Panel* p, const char* nome, const char* texto, int largura) {
        auto* l = new ui::Label(p, QLatin1String(nome), QString::fromUtf8(texto));
        if (largura > 0)
            l->setWidth(largura);
        return l;
    };
    // The integer key filter suits the codes here, which are read back with toLongLong; an empty
    // field therefore reads as 0.
    const auto codigo = [](ui::Panel* p, const char* nome, int largura) {
        auto* e = new ui::Edit(p, QLatin1String(nome));
        e->setKeyFilter(ui::KeyFilter::Integer);
        e->setWidth(largura);
        return e;
    };
    // Makes the "..." button and ties the field's key handler to it. The handler captures the
    // button pointer by value, as the local variable is gone by the time a key is pressed.
    const auto botao = [](ui::Panel* p, const char* nome, ui::Edit* campo) {
        auto* b = new ui::SpeedButton(p, QLatin1String(nome), QStringLiteral("..."));
        b->setWidth(24);
        campo->onKeyDown = [b](int& key, ui::ShiftState) {
            // A disabled button blocks F3 as well. This keeps the species search closed while the
            // instruction does not change the species.
            if (b->enabled())
                frame::runSearchOnF3(key, b);
        };
        return b;
    };
    // a code row: its title, the code, the search button (F3) and the description
    const auto linhaCodigo = [&](ui::Panel* p, const char* titulo, const char* texto, const char* edit, const char* nomeBotao,
                                 const char* descricao, std::function<void()> saida, std::function<void()> pesquisa) {
        rotulo(p, titulo, texto, 110);
        ui::Edit* e = codigo(p, edit, 70);
        e->onExit = std::move(saida);
        ui::SpeedButton* b = botao(p, nomeBotao, e);
        b->onClick = std::move(pesquisa);
        // The members are assigned with std::tie, so the order edit, button, description has to
        // match at each call.
        return std::tuple{e, b, rotulo(p, descricao, "", 320)};
    };
    // The exit handler also runs after a successful search, through escolheNoCampo, so typed and
    // chosen codes take the same path.
    std::tie(Edit_Instrucao, b_instrucao, lblInstrucao) =
        linhaCodigo(topo, "lblTituloInstrucao", "Instrução", "Edit_Instrucao", "b_instrucao", "lblInstrucao",
                    [this] { Edit_InstrucaoExit(); }, [this] { b_instrucaoClick(); });
    topo->addSpace();
    topo->newRow();
    std::tie(Edit_Especie, b_especie, lblEspecie) =
        linhaCodigo(topo, "lblTituloEspecie", "Espécie Cobrança", "Edit_Especie", "b_especie", "lblEspecie",
                    [this] { Edit_EspecieExit(); }, [this] { b_especieClick(); });
    // only a species-change instruction opens the species
    Edit_Especie->setEnabled(false);
    b_especie->setEnabled(false);
    pnlMoraMulta = new ui::Panel(topo, QStringLiteral("pnlMoraMulta"));
    pnlMoraMulta->setBevelOuter(ui::Bevel::None);
    rotulo(pnlMoraMulta, "lblTituloMora", "Mora Diária", 0);
    lblMoraDiaria = rotulo(pnlMoraMulta, "lblMoraDiaria", "", 70);
    rotulo(pnlMoraMulta, "lblTituloMulta", "Multa", 0);
    lblMulta = rotulo(pnlMoraMulta, "lblMulta", "", 70);
    topo->addSpace();

    pnlContaCorrente = new ui::Panel(this, QStringLiteral("pnlContaCorrente"));
    pnlContaCorrente->setAlign(ui::Align::Top);
    pnlContaCorrente->setMargins(6);
    std::tie(EdtEmpresaLocal, b_pesquisaEmpresaLocal, lblEmpresaLocal) =
        linhaCodigo(pnlContaCorrente, "lblTituloEmpresaLocal", "Empresa Local", "EdtEmpresaLocal", "b_pesquisaEmpresaLocal",
                    "lblEmpresaLocal", [this] { EdtEmpresaLocalExit(); }, [this] { b_pesquisaEmpresaLocalClick(); });
    pnlContaCorrente->addSpace();
    pnlContaCorrente->newRow();
    rotulo(pnlContaCorrente, "lblTituloContaCorrente", "Conta Corrente", 110);
    // Built without the integer filter of the other code fields, because the account number is
    // compared as text.
    EdtContaCorrente = new ui::Edit(pnlContaCorrente, QStringLiteral("EdtContaCorrente"));
    EdtContaCorrente->setWidth(110);
    EdtContaCorrente->onExit = [this] { EdtContaCorrenteExit(); };
    b_pesquisaContaCorrente = botao(pnlContaCorrente, "b_pesquisaContaCorrente", EdtContaCorrente);
    b_pesquisaContaCorrente->onClick = [this] { b_pesquisaContaCorrenteClick(); };
    lblContaCorrente = rotulo(pnlContaCorrente, "lblContaCorrente", "", 220);
    lblBanco = rotulo(pnlContaCorrente, "lblBanco", "", 220);
    lblAgencia = rotulo(pnlContaCorrente, "lblAgencia", "", 220);
    pnlContaCorrente->addSpace();

    pnlPesquisa = new ui::Panel(this, QStringLiteral("pnlPesquisa"));
    pnlPesquisa->setAlign(ui::Align::Top);
    pnlPesquisa->setMargins(6);
    rotulo(pnlPesquisa, "lblEmpresa", "Empresa", 110);
    cbEmpresa = new ui::DBLookupComboBox(pnlPesquisa, QStringLiteral("cbEmpresa"));
    cbEmpresa->setListSource(DS_Empresa);
    cbEmpresa->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    cbEmpresa->setListField(QStringLiteral("RAZAO_SOCIAL"));
    cbEmpresa->setWidth(300);
    pnlPesquisa->addSpace(12);
    CheckBox1 = new ui::CheckBox(pnlPesquisa, QStringLiteral("CheckBox1"), QStringLiteral("Período"));
    CheckBox1->onClick = [this] { CheckBox1Click(); };
    // the period's radios apart from the case radios
    auto* periodo = new ui::Panel(pnlPesquisa, QStringLiteral("pnlPeriodo"));
    periodo->setBevelOuter(ui::Bevel::None);
    DataInicial = new ui::DateEdit(periodo, QStringLiteral("DataInicial"));
    DataFinal = new ui::DateEdit(periodo, QStringLiteral("DataFinal"));
    rbVencimento = new ui::RadioButton(periodo, QStringLiteral("rbVencimento"), QStringLiteral("Vencimento"));
    rbEmissao = new ui::RadioButton(periodo, QStringLiteral("rbEmissao"), QStringLiteral("Emissão"));
    rbVencimento->setChecked(true);
    pnlPesquisa->addSpace();
    pnlPesquisa->newRow();
    rotulo(pnlPesquisa, "lblCampo", "Pesquisar", 110);
    cbCampo = new ui::ComboBox(pnlPesquisa, QStringLiteral("cbCampo"));
    cbCampo->setWidth(150);
    cbOperador = new ui::ComboBox(pnlPesquisa, QStringLiteral("cbOperador"));
    // These captions are passed to Predicado as the operator, so changing a text here changes the
    // search and not just the display.
    cbOperador->setItems({QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                          QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                          QStringLiteral(">="), QStringLiteral("<>")});
    cbOperador->setWidth(100);
    Word_Search = new ui::Edit(pnlPesquisa, QStringLiteral("Word_Search"));
    Word_Search->setWidth(220);
    RadioMaiuscula = new ui::RadioButton(pnlPesquisa, QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    RadioMinuscula = new ui::RadioButton(pnlPesquisa, QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    RadioIdentico = new ui::RadioButton(pnlPesquisa, QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
    // Upper case is the default; the choice converts the typed word, not the column it is compared
    // with.
    RadioMaiuscula->setChecked(true);
    B_Pesquisa = new ui::SpeedButton(pnlPesquisa, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    B_Pesquisa->onClick = [this] { B_PesquisaClick(); };
    SpeedButton2 = new ui::SpeedButton(pnlPesquisa, QStringLiteral("SpeedButton2"), QStringLiteral("Pesquisar e &Incluir"));
    SpeedButton2->onClick = [this] { SpeedButton2Click(); };
    pnlPesquisa->addSpace();
    pnlPesquisa->newRow();
    CheckBox2 = new ui::CheckBox(pnlPesquisa, QStringLiteral("CheckBox2"), QStringLiteral("Todos os Títulos de Pastas Fechadas"));
    CheckBox2->onClick = [this] { CheckBox2Click(); };
    cbEspecie = new ui::CheckBox(pnlPesquisa, QStringLiteral("cbEspecie"), QStringLiteral("Espécie"));
    cbEspecie->onClick = [this] { cbEspecieClick(); };
    edEspecie = new ui::Edit(pnlPesquisa, QStringLiteral("edEspecie"));
    edEspecie->setWidth(60);
    edEspecie->onExit = [this] { edEspecieExit(); };
    SpeedButton1 = botao(pnlPesquisa, "SpeedButton1", edEspecie);
    SpeedButton1->onClick = [this] { SpeedButton1Click(); };
    lblEspeciePasta = rotulo(pnlPesquisa, "lblEspeciePasta", "", 260);
    pnlPesquisa->addSpace();

    DBGrid1 = new ui::DBGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->setAlign(ui::Align::Top);
    DBGrid1->setHeight(280);
    DBGrid1->setDataSource(DS_Titulo);
    DBGrid1->setEditing(false);
    // b_adicionaClick uses the selection when it has two or more rows and the focused row
    // otherwise.
    DBGrid1->setMultiSelect(true);
    // The first name of each pair is an alias from the title queries and must match it, accents
    // and blanks included; sorting by column quotes the same name.
    for (const auto& [campo, titulo] :
         {std::pair{"Codigo Empresa", "Empresa"}, std::pair{"Chave", "Chave"}, std::pair{"Especie", "Esp."},
          std::pair{"Numero", "Número"}, std::pair{"NUMERO_TITULO_BANCO", "No Titulo Banco"},
          std::pair{"Favorecido", "Favorecido"}, std::pair{"Vencimento", "Vencimento"}, std::pair{"Valor", "Valor"}})
        DBGrid1->addColumn(QString::fromUtf8(campo), QString::fromUtf8(titulo))->setReadOnly(true);
    DBGrid1->onTitleClick = [this](ui::GridColumn& c) { DBGrid1TitleClick(c); };

    auto* botoes = new ui::Panel(this, QStringLiteral("pnlBotoes"));
    botoes->setAlign(ui::Align::Top);
    botoes->setMargins(6);
    b_seleciona = new ui::SpeedButton(botoes, QStringLiteral("b_seleciona"), QStringLiteral("Selecionar &Todos"));
    b_seleciona->onClick = [this] { b_selecionaClick(); };
    b_adiciona = new ui::SpeedButton(botoes, QStringLiteral("b_adiciona"), QStringLiteral("&Adiciona"));
    b_adiciona->onClick = [this] { b_adicionaClick(); };
    b_remove = new ui::SpeedButton(botoes, QStringLiteral("b_remove"), QStringLiteral("&Remove"));
    b_remove->onClick = [this] { b_removeClick(); };
    b_confirmar = new ui::SpeedButton(botoes, QStringLiteral("b_confirmar"), QStringLiteral("&Confirmar"));
    b_confirmar->onClick = [this] { b_confirmarClick(); };
    botoes->addSpace();
    rotulo(botoes, "lblTituloTotal", "Total", 0);
    lblTotal = rotulo(botoes, "lblTotal", "0.00", 110);
    lblTotal->setTextAlign(ui::TextAlign::Right);

    DBGrid2 = new ui::DBGrid(this, QStringLiteral("DBGrid2"));
    DBGrid2->setAlign(ui::Align::Client);
    DBGrid2->setDataSource(DS_Instrucao);
    DBGrid2->setEditing(false);
    for (const auto& [campo, titulo] :
         {std::pair{"SEQUENCIAL_TITULO_RECEBER", "Chave"}, std::pair{"NUMERO_TITULO", "Número"},
          std::pair{"NUMERO_TITULO_BANCO", "No Título Banco"}, std::pair{"DATA_VENCIMENTO", "Vencimento"},
          std::pair{"VALOR", "Valor"}, std::pair{"DESCRICAO_INSTRUCAO", "Instrução"},
          std::pair{"COMPLEMENTO", "Complemento"}, std::pair{"OBSERVACAO", "Observação"}})
        DBGrid2->addColumn(QLatin1String(campo), QString::fromUtf8(titulo))->setReadOnly(true);
    DBGrid2->columnByField(QStringLiteral("VALOR"))->setWidth(100);
    DBGrid2->columnByField(QStringLiteral("VALOR"))->setAlign(ui::TextAlign::Right);
    DBGrid2->columnByField(QStringLiteral("DESCRICAO_INSTRUCAO"))->setWidth(240);
    DBGrid2->columnByField(QStringLiteral("OBSERVACAO"))->setWidth(240);


    // The shortcuts reach the handlers without passing the buttons, which is why those handlers
    // test the buttons' enabled state.
    Adiciona1 = new ui::MenuItem(PopupMenu3, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"));
    Adiciona1->setShortCut("Ins");
    Adiciona1->onClick = [this] { Adiciona1Click(); };
    Remove1 = new ui::MenuItem(PopupMenu3, QStringLiteral("Remove1"), QStringLiteral("&Remove"));
    Remove1->setShortCut("Ctrl+Del");
    Remove1->onClick = [this] { Remove1Click(); };
}

// ---- life

void TF_Instrucao_Titulo::FormCreate()
{
    TF_Single_Form::FormCreate();
    // Taken before a search can replace the text of Q_Titulo. textoBase returns it when neither
    // the period nor the closed-folder box is checked.
    sql_anterior_titulo = Q_Titulo->sqlText();
    // Gives Montar_SQL_Titulo a query to rerun when titles are added or removed before the first
    // search.
    sql_apos_pesquisa = sql_anterior_titulo;
    // Created once and reused for the rows; preparaLinha dereferences it without a test, so it
    // must exist before the first title is added.
    F_Instrucao_Titulo_Detalhe = new TF_Instrucao_Titulo_Detalhe(this);
    Q_Empresa->close();
    Q_Empresa->open();
    // Key 0 is the '<Todas>' row, so the first listing is not limited to one company.
    cbEmpresa->setKeyValue(qint64(0));
    contaCorrenteSelecionada.limpaDados();
}

void TF_Instrucao_Titulo::FormShow()
{
    TF_Single_Form::FormShow();
    F_Instrucao_Titulo = this;
    // Clears the three key lists, since keys left from an earlier showing would hide or select
    // titles of this one.
    for (int lista : {kListaEncontrados, kListaConfirmados, kListaListados})
        frame::LimpaClausulaIn(lista);
    // Has to come before Q_Titulo is opened: the hook before opening asks empresaLocal, which
    // returns 0, no filter, only while this panel is hidden or its field is blank.
    pnlContaCorrente->setVisible(false);
    // In return mode the instruction can already be filled in when the window is shown; its
    // description is then kept.
    if (!devolucao || Edit_Instrucao->text().trimmed().isEmpty())
        lblInstrucao->setCaption(kNenhum);
    lblEspecie->setCaption(kNenhum);
    // These belong to the period and closed-folder boxes and appear when CheckBox1Click or
    // CheckBox2Click finds its box checked.
    for (ui::Control* c : std::initializer_list<ui::Control*>{DataInicial, DataFinal, rbVencimento, rbEmissao, cbEspecie,
                                                              edEspecie, SpeedButton1, lblEspeciePasta})
        c->setVisible(false);
    // Outside a return the query is reopened to fetch current titles. In a return it keeps the
    // text and binds it already has and is opened only if it is not open yet.
    if (!devolucao) {
        Q_Titulo->close();
        fixaParametro(*Q_Titulo, QStringLiteral("EMPRESA"), cbEmpresa->keyValue());
        Q_Titulo->open();
    } else if (!Q_Titulo->active()) {
        Q_Titulo->open();
    }
    // The search combo offers the columns of the result, so it can be filled only after the query
    // is open.
    QStringList campos;
    for (db::Field* f : Q_Titulo->fields())
        campos << f->fieldName();
    cbCampo->setItems(campos);
    // Index 4 is the fifth column, "Favorecido" in the title queries. A result with four columns
    // or fewer falls back to the first.
    cbCampo->setItemIndex(campos.size() > 4 ? 4 : 0);
    cbOperador->setItemIndex(0);
    Q_Instrucao->close();
    Q_Instrucao->open();
    b_remove->setEnabled(false);
    b_confirmar->setEnabled(false);
    Q_Parametro->close();
    // The limit belongs to the current company, not to the one chosen in the combo.
    Q_Parametro->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(frame::EmpresaAtual());
    Q_Parametro->open();
    if (devolucao) {
        Q_Parametros_Financeiro->close();
        Q_Parametros_Financeiro->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(frame::EmpresaAtual());
        Q_Parametros_Financeiro->open();
        // The titles of a return are given, so the controls that would replace the query are
        // disabled; B_PesquisaClick and SpeedButton2Click also refuse this mode by themselves.
        for (ui::Control* c : std::initializer_list<ui::Control*>{B_Pesquisa, SpeedButton2, Word_Search, cbCampo,
                                                                  cbOperador, cbEmpresa, CheckBox1, CheckBox2})
            c->setEnabled(false);
    }
    ExibeMoraMulta(InstrucaoAlteraEspecie(), Edit_Especie->text().trimmed().toDouble());
    // Comes last because it derives the total and the state of the remove and confirm buttons from
    // the reopened list.
    atualizaBotoes();
}

void TF_Instrucao_Titulo::FormClose(ui::CloseAction& Action)
{
    if (!devolucao)
        return;
    const DevolucaoEstado& d = devolucaoEstado;
    // The comparison below runs only when pedidoAgrupado is 0, tipo is 0 or 1, extensao is 1 and
    // composicao is not "O". Any other return closes without a question.
    if (d.pedidoAgrupado != 0 || (d.tipo != 0 && d.tipo != 1) || d.extensao != 1 || d.composicao == QLatin1String("O"))
        return;
    // the complements of the order's integral-return instructions, as the window wrote them
    const db::Result r = frame::ConexaoPrincipal().exec(QStringLiteral(R"SQL(SELECT /* Q_VerificaInstrucao */ I.COMPLEMENTO
  FROM TALMO_FIN.INSTRUCAO_TITULO I
  JOIN TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER
 WHERE I.CODIGO_INSTRUCAO_COBRANCA = $1
   AND R.SEQUENCIAL_PEDIDO = $2)SQL"),
                                        {d.codigoInstrucaoIntegral, d.sequencialPedidoDevolvido});
    // Adds up the complements, where a null counts as zero. With complements of 100.00 and 50.00
    // the sum is 150.00, and a totalDesconto of 150.00 lets the window close silently.
    db::Decimal v;
    for (int i = 0; i < r.rowCount(); ++i)
        v = v + decimalDe(r.value(i, 0));
    // The comparison is exact, without tolerance: a difference of one cent brings up the question.
    if (v == d.totalDesconto)
        return;
    const QString formato = QStringLiteral("###,###,##0.00");
    const QString texto = QStringLiteral("Valor da Instrução (R$ ") + v.format(formato)
                          + QStringLiteral(") não confere com o Valor Total da Devolução (R$ ")
                          + d.totalDesconto.format(formato) + QStringLiteral("). Deseja Continuar!");
    // "Yes" accepts the difference and closes with the instructions kept. Any other answer goes on
    // to delete the ones linked to this return in DEVOLUCAO_PEDIDO_INSTRUCAO.
    if (ui::messageDlg(texto, ui::mtInformation, ui::mbYesNo) == ui::mrYes)
        return;
    // "No": the instructions this return recorded are withdrawn (in the return's transaction)
    frame::ConexaoPrincipal().exec(QStringLiteral(R"SQL(DELETE FROM TALMO_FIN.INSTRUCAO_TITULO I
 WHERE I.SEQUENCIAL_INSTRUCAO_RECEBER IN (SELECT L.SEQUENCIAL_INSTRUCAO_RECEBER
                                            FROM TALMO_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO L
                                           WHERE L.ID_DEVOLUCAO_PEDIDO = $1))SQL"),
                   {d.idDevolucaoPedido});
    // The title query may hold the NOT IN condition that b_confirmarClick adds for this list.
    // Emptying the list lets the titles of the withdrawn instructions appear again.
    frame::LimpaClausulaIn(kListaConfirmados);
    // Keeps the window open so that the instructions can be entered anew; the query is then
    // reopened to show the titles.
    Action = ui::CloseAction::None;
    Q_Titulo->close();
    Q_Titulo->open();
}

void TF_Instrucao_Titulo::FormDestroy()
{
    TF_Single_Form::FormDestroy();
    if (F_Instrucao_Titulo == this)
        F_Instrucao_Titulo = nullptr;
}

void TF_Instrucao_Titulo::Q_TituloBeforeOpen(db::Dataset& DataSet)
{
    // The cast relies on this hook being attached only to db::Query objects, here Q_Titulo and
    // Q_Auxiliar. Attach it to no other kind of dataset.
    auto& q = static_cast<db::Query&>(DataSet);
    fixaParametro(q, QStringLiteral("CODIGO_EMPRESA_LOCAL"), empresaLocal());
}

// The local company that filters the titles, or 0 for no filter. A hidden panel gives 0 even if
// its field still has text, and a blank field gives 0 because empty text converts to that.
qint64 TF_Instrucao_Titulo::empresaLocal() const
{
    if (pnlContaCorrente->visible())
        return EdtEmpresaLocal->text().trimmed().toLongLong();
    return 0;
}

void TF_Instrucao_Titulo::Q_TituloAfterOpen(db::Dataset& DataSet)
{
    // Set after each opening, since a new text can bring new fields. A result without this column
    // is accepted.
    if (db::Field* f = DataSet.findField(QStringLiteral("Valor")))
        f->displayFormat = QStringLiteral(",0.00");
    // An empty result disables adding, and b_adicionaClick checks this same state before it does
    // anything.
    b_adiciona->setEnabled(!DataSet.isEmpty());
}

void TF_Instrucao_Titulo::Q_InstrucaoAfterOpen(db::Dataset& DataSet)
{
    if (db::Field* f = DataSet.findField(QStringLiteral("VALOR")))
        f->displayFormat = QStringLiteral(",0.00");
}

// ---- instruction

void TF_Instrucao_Titulo::b_instrucaoClick()
{
    // Offers only instructions the database package permits this user. A code can also be typed,
    // so leInstrucao checks the permission again.
    QString sql = QStringLiteral(R"SQL(SELECT UPPER(IC.DESCRICAO) "Descrição", IC.CODIGO_INSTRUCAO_COBRANCA "Código"
  FROM TALMO_FIN.INSTRUCAO_COBRANCA IC
 WHERE PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(IC.CODIGO_INSTRUCAO_COBRANCA) = 1)SQL");
    db::Params p;
    // A missing parameter row or a null value means no limit. With a value of 50 the search would
    // offer codes up to and including 50.
    const QVariant limite = Q_Parametro->active() && !Q_Parametro->isEmpty()
                                ? Q_Parametro->fieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA")).value()
                                : QVariant();
    if (!limite.isNull()) {
        sql += QStringLiteral("\n   AND IC.CODIGO_INSTRUCAO_COBRANCA <= :CODIGO_LIMITE");
        p.add(db::Param(QStringLiteral("CODIGO_LIMITE")));
        p.paramByName(QStringLiteral("CODIGO_LIMITE")).setValue(limite);
    }
    // The first number is the position of the result column to return: 2 is the code here, while
    // b_especieClick passes 1 because its code comes first.
    const QVariant escolhido = frame::F_PesquisaGlobal2->Open(sql, 2, 1, 1, frame::pgWordSearch, &p);
    escolheNoCampo(Edit_Instrucao, escolhido, [this] { Edit_InstrucaoExit(); });
}

// Reads the typed instruction and returns only when it exists and the user may use it; otherwise
// it shows a message and aborts, so callers need no test of their own. It should be called before
// anything is left half done, as b_adicionaClick does before appending a row.
TF_Instrucao_Titulo::Instrucao TF_Instrucao_Titulo::leInstrucao()
{
    const db::Result r = frame::ConexaoPrincipal().exec(QStringLiteral(R"SQL(SELECT IC.GERA_REMESSA, IC.DESCRICAO, IC.TIPO_COMPLEMENTO,
       IC.COMPLEMENTO, PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(IC.CODIGO_INSTRUCAO_COBRANCA) PERMISSAO_USUARIO,
       IC.CAMPO_MODIFICACAO
  FROM TALMO_FIN.INSTRUCAO_COBRANCA IC
 WHERE IC.CODIGO_INSTRUCAO_COBRANCA = $1)SQL"),
                                        {Edit_Instrucao->text().trimmed().toLongLong()});
    if (r.rowCount() == 0) {
        ui::messageDlg(QStringLiteral("Instrução cobrança inválida !"), ui::mtError, ui::mbOK);
        if (Edit_Instrucao->canFocus())
            Edit_Instrucao->setFocus();
        ui::abort();
    }
    Instrucao i;
    i.descricao = r.value(0, 1).toString();
    i.tipoComplemento = r.value(0, 2).toString();
    // Only the value 1 asks for a complement; null and other numbers count as no.
    i.complemento = r.value(0, 3).toInt() == 1;
    // Tested after the description is read because the message quotes it. A null permission
    // converts to 0 and is refused.
    if (r.value(0, 4).toInt() == 0) {
        ui::messageDlg(QStringLiteral("Operação não permitida! Usuário: \"") + frame::UsuarioBanco()
                           + QStringLiteral("\", não tem permissão na instrução de cobrança: \"") + i.descricao
                           + QStringLiteral("\".  Por favor, verifique"),
                       ui::mtInformation, ui::mbOK);
        ui::abort();
    }
    return i;
}

void TF_Instrucao_Titulo::Edit_InstrucaoExit()
{
    // Reset first, because leInstrucao aborts on a refused code and the caption would otherwise
    // still describe the previous one.
    lblInstrucao->setCaption(kNenhum);
    // Leaving the field empty is accepted here; the missing instruction is reported by leInstrucao
    // when a title is added.
    if (Edit_Instrucao->text().trimmed().isEmpty())
        return;
    const Instrucao i = leInstrucao();
    lblInstrucao->setCaption(i.descricao);
    // The species can be entered only for an instruction that changes it, and the focus goes
    // straight there.
    if (InstrucaoAlteraEspecie()) {
        Edit_Especie->setEnabled(true);
        b_especie->setEnabled(true);
        if (Edit_Especie->canFocus())
            Edit_Especie->setFocus();
    } else {
        // Drops what an earlier species-change instruction left behind. preencheLinha looks at the
        // enabled species field and the visible account panel, so leftovers would be stored with
        // titles that have nothing to do with them.
        Edit_Especie->setEnabled(false);
        b_especie->setEnabled(false);
        Edit_Especie->setText(QString());
        lblEspecie->setCaption(kNenhum);
        limpaConta();
        EdtEmpresaLocal->setText(QString());
        lblEmpresaLocal->setCaption(QString());
        pnlContaCorrente->setVisible(false);
        if (cbCampo->canFocus())
            cbCampo->setFocus();
    }
    ExibeMoraMulta(InstrucaoAlteraEspecie(), Edit_Especie->text().trimmed().toDouble());
}

bool TF_Instrucao_Titulo::InstrucaoAlteraEspecie()
{
    // Empty or non-numeric text converts to 0 and answers false without asking the database.
    const qint64 codigo = Edit_Instrucao->text().trimmed().toLongLong();
    if (codigo <= 0)
        return false;
    // An instruction changes the species when its CAMPO_MODIFICACAO is "I". The value is looked up
    // at each call, so the answer follows the code currently in the field.
    return frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.INSTRUCAO_COBRANCA"), QStringLiteral("CAMPO_MODIFICACAO"),
                                  QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), QString(), codigo)
               .toString()
           == QLatin1String("I");
}

void TF_Instrucao_Titulo::ExibeMoraMulta(bool Mostrar, double IdEspecieCobranca)
{
    // Hides the panel and clears both captions, so that no rates of an earlier species remain when
    // the panel is shown again.
    if (!Mostrar || IdEspecieCobranca <= 0) {
        pnlMoraMulta->setVisible(false);
        lblMoraDiaria->setCaption(QString());
        lblMulta->setCaption(QString());
        return;
    }
    // The key arrives as a double and is cast to a whole number for the bind.
    const db::Result r = frame::ConexaoPrincipal().exec(
        QStringLiteral("SELECT PERCENTUAL_MORA_DIARIA, MULTA FROM TALMO_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = $1"),
        {qint64(IdEspecieCobranca)});
    pnlMoraMulta->setVisible(true);
    // A species that is not found shows "0,00" for both rates instead of leaving the old ones.
    lblMoraDiaria->setCaption(r.rowCount() ? textoDecimal(r.value(0, 0)) : QStringLiteral("0,00"));
    lblMulta->setCaption(r.rowCount() ? textoDecimal(r.value(0, 1)) : QStringLiteral("0,00"));
}

// ---- species, local company and account

void TF_Instrucao_Titulo::b_especieClick()
{
    const QVariant escolhido = frame::F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT ID_ESPECIE_COBRANCA \"Código\", DESCRICAO \"Descrição\" FROM TALMO_FIN.ESPECIE_COBRANCA"),
        1, 2, 1, frame::pgWordSearch);
    escolheNoCampo(Edit_Especie, escolhido, [this] { Edit_EspecieExit(); });
}

void TF_Instrucao_Titulo::Edit_EspecieExit()
{
    // An empty species aborts instead of returning, so nothing after this runs without a code.
    if (Edit_Especie->text().trimmed().isEmpty()) {
        ui::messageDlg(QStringLiteral("É necessário selecionar uma Espécie Cobrança!"), ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    const qint64 especie = Edit_Especie->text().trimmed().toLongLong();
    ExibeMoraMulta(InstrucaoAlteraEspecie(), double(especie));
    const db::Result r = frame::ConexaoPrincipal().exec(
        QStringLiteral("SELECT DESCRICAO, TIPO, COBRANCA_ELETRONICA FROM TALMO_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = $1"),
        {especie});
    lblEspecie->setCaption(r.rowCount() ? r.value(0, 0).toString() : QString());
    // Only a species of TIPO "CO" needs a local company and an account. An unknown code gives
    // false and hides the panel.
    const bool comConta = r.rowCount() && r.value(0, 1).toString() == QLatin1String("CO");
    // Worked out before the visibility changes, so the focus moves only when the panel goes from
    // hidden to visible. Leaving the field again with the panel already shown does not pull the
    // user back to the company.
    const bool aparece = comConta && !pnlContaCorrente->visible();
    pnlContaCorrente->setVisible(comConta);
    if (aparece && EdtEmpresaLocal->canFocus())
        EdtEmpresaLocal->setFocus();
    if (!devolucao || r.rowCount() == 0)
        return;
    // Works on a copy; the parameter codes filled in below do not reach devolucaoEstado. Without a
    // parameter row the copy keeps the codes it came with.
    DevolucaoEstado d = devolucaoEstado;
    if (Q_Parametros_Financeiro->active() && !Q_Parametros_Financeiro->isEmpty()) {
        const auto p = [this](const char* c) { return Q_Parametros_Financeiro->fieldByName(QLatin1String(c)).value(); };
        d.codigoInstrucaoParcial = p("CODIGO_INSTRUCAO_PARCIAL");
        d.codigoInstrucaoIntegral = p("CODIGO_INSTRUCAO_INTEGRAL");
        d.instrucaoParcialDeposito = p("INSTRUCAO_PARCIAL_DEPOSITO");
        d.instrucaoIntegralDeposito = p("INSTRUCAO_INTEGRAL_DEPOSITO");
        d.classificacaoSemEnvio = p("CLASSIFICACAO_SEM_ENVIO");
        d.classificacaoComEnvio = p("CLASSIFICACAO_COM_ENVIO");
        d.devolucaoOutraVendaCEnvio = p("DEVOLUCAO_OUTRA_VENDA_C_ENVIO");
        d.devolucaoOutraVendaSEnvio = p("DEVOLUCAO_OUTRA_VENDA_S_ENVIO");
    }
    // The rule picks the code from the state of the return and from whether the species has
    // electronic collection. A null answer leaves the current instruction in place.
    const QVariant codigo = instrucaoDaDevolucao(d, r.value(0, 2).toInt() == 1);
    if (codigo.isNull())
        return;
    // Code and description are set directly. Edit_InstrucaoExit would clear the species just
    // entered whenever the proposed instruction is not one that changes the species.
    Edit_Instrucao->setText(codigo.toString());
    lblInstrucao->setCaption(frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.INSTRUCAO_COBRANCA"), QStringLiteral("DESCRICAO"),
                                                    QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), QString(), codigo)
                                 .toString());
}

void TF_Instrucao_Titulo::ValidaEmpresaLocal(bool Pesquisar)
{
    const QString sql = QStringLiteral("SELECT CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Razão Social\"\n"
                                       "  FROM TALMO_FIS.EMPRESA\n"
                                       " ORDER BY CODIGO_EMPRESA");
    // With Pesquisar the search only fills the field; the check below then treats chosen and typed
    // codes alike. A cancelled search leaves the typed code to be checked.
    if (Pesquisar && b_pesquisaEmpresaLocal->enabled()) {
        const QVariant escolhido = frame::F_PesquisaGlobal2->Open(sql, 1, 2, 1, frame::pgWordSearch);
        if (!db::isNull(escolhido))
            EdtEmpresaLocal->setText(escolhido.toString());
    }
    // An empty company is accepted here without a message; SelecionaContaCorrente insists on it
    // when an account is needed.
    if (EdtEmpresaLocal->text().trimmed().isEmpty())
        return;
    const db::Result r = frame::ConexaoPrincipal().exec(QStringLiteral("SELECT RAZAO_SOCIAL FROM TALMO_FIS.EMPRESA WHERE CODIGO_EMPRESA = $1"),
                                        {EdtEmpresaLocal->text().trimmed().toLongLong()});
    if (r.rowCount() == 0) {
        ui::messageBox(QStringLiteral("Empresa Local não cadastrada!"), kAtencao, ui::mtWarning);
        lblEmpresaLocal->setCaption(QString());
        if (EdtEmpresaLocal->canFocus())
            EdtEmpresaLocal->setFocus();
        return;
    }
    lblEmpresaLocal->setCaption(r.value(0, 0).toString());
    // The local company is a filter of the title list, so a valid one runs the search again. In a
    // return the list is given and stays as it is.
    if (!devolucao)
        B_PesquisaClick();
}

void TF_Instrucao_Titulo::b_pesquisaEmpresaLocalClick()
{
    ValidaEmpresaLocal(true);
    if (EdtEmpresaLocal->canFocus())
        EdtEmpresaLocal->setFocus();
}

void TF_Instrucao_Titulo::EdtEmpresaLocalExit() { ValidaEmpresaLocal(false); }

void TF_Instrucao_Titulo::limpaConta()
{
    // The loaded account and its captions are cleared together, because preencheLinha takes the
    // key from the loaded account and not from the text on screen.
    contaCorrenteSelecionada.limpaDados();
    EdtContaCorrente->setText(QString());
    lblContaCorrente->setCaption(QString());
    lblBanco->setCaption(QString());
    lblAgencia->setCaption(QString());
}

// Finds the account either by a search or by the typed number and returns true only once it is
// loaded and shown. Failed checks show their own message, while a cancelled search returns false
// silently, so b_adicionaClick can simply stop on false.
bool TF_Instrucao_Titulo::SelecionaContaCorrente(bool Pesquisar)
{
    // Returns false so that a failed check can show its message and leave in one statement; the
    // control to focus may be null.
    const auto aviso = [](const QString& texto, ui::MsgKind tipo, ui::Control* foco) {
        ui::messageBox(texto, kAtencao, tipo);
        if (foco && foco->canFocus())
            foco->setFocus();
        return false;
    };
    // 1, 2: the species and its bank
    if (Edit_Especie->text().trimmed().isEmpty())
        return aviso(QStringLiteral("Informe a Epécie de Cobrança!"), ui::mtWarning, Edit_Especie);
    const db::Result especie = frame::ConexaoPrincipal().exec(
        QStringLiteral("SELECT CODIGO_BANCO FROM TALMO_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = $1"),
        {Edit_Especie->text().trimmed().toLongLong()});
    if (especie.rowCount() == 0)
        return aviso(QStringLiteral("Espécie de Cobrança não cadastrada!"), ui::mtWarning, nullptr);
    // The accounts are limited to the bank of the species, so without a bank there is nothing to
    // look for.
    if (especie.isNull(0, 0))
        return aviso(QStringLiteral("Banco não informado na Epécie de Cobrança!"), ui::mtWarning, nullptr);
    // 3: the local company
    if (EdtEmpresaLocal->text().trimmed().isEmpty())
        return aviso(QStringLiteral("Informe a Empresa Local!"), ui::mtInformation, nullptr);
    // 4: the accounts of that bank for the local company, bank and company bound
    db::Params parametros;
    parametros.add(db::Param(QStringLiteral("CODIGO_BANCO")));
    parametros.add(db::Param(QStringLiteral("EMPRESA_LOCAL")));
    parametros.paramByName(QStringLiteral("CODIGO_BANCO")).setValue(especie.value(0, 0));
    parametros.paramByName(QStringLiteral("EMPRESA_LOCAL")).setValue(EdtEmpresaLocal->text().trimmed().toLongLong());
    const auto escolhe = [&](const QString& sql) {
        // Column 7 of the account query is "Chave". A cancelled search becomes 0, which the filter
        // below treats as no key given.
        const QVariant v = frame::F_PesquisaGlobal2->Open(sql, 7, 2, 1, frame::pgWordSearch, &parametros);
        return db::isNull(v) ? qint64(0) : v.toLongLong();
    };
    // 5: the search
    qint64 chave = 0;
    if (Pesquisar && b_pesquisaContaCorrente->enabled()) {
        chave = escolhe(kSqlContas);
        // Cancelling leaves the account that was loaded before unchanged.
        if (chave == 0)
            return false;
    }
    // 6: the typed number (any with a search) and the chosen key
    const QString numero = Pesquisar ? QString() : EdtContaCorrente->text().trimmed();
    if (!EdtContaCorrente->text().trimmed().isEmpty() || Pesquisar) {
        // Wraps the account query so that its quoted aliases can be filtered. The key is tested
        // against the same bank and company, so an account outside them cannot come through.
        const QString filtro = QStringLiteral("SELECT * FROM (\n") + kSqlContas
                               + QStringLiteral("\n) C\n WHERE (C.\"Número\" = :NUMERO OR :NUMERO = '')\n"
                                                "   AND (C.\"Chave\" = :CHAVE OR :CHAVE = 0)");
        db::Query lista(QStringLiteral("Q_ContaCorrenteEspecie"));
        lista.setSql(filtro);
        lista.paramByName(QStringLiteral("CODIGO_BANCO")).setValue(especie.value(0, 0));
        lista.paramByName(QStringLiteral("EMPRESA_LOCAL")).setValue(EdtEmpresaLocal->text().trimmed().toLongLong());
        lista.paramByName(QStringLiteral("NUMERO")).setValue(numero);
        lista.paramByName(QStringLiteral("CHAVE")).setValue(chave);
        lista.open();
        const int linhas = lista.recordCount();
        // The captions are cleared so that a refused number is not shown beside the bank and
        // branch of another account.
        if (linhas == 0) {
            lblContaCorrente->setCaption(QString());
            lblBanco->setCaption(QString());
            lblAgencia->setCaption(QString());
            return aviso(QStringLiteral("Conta Corrente não cadastrada ou não pertence ao banco da Espécie de Cobrança!"),
                         ui::mtWarning, EdtContaCorrente);
        }
        // One match is taken without asking. The same number can occur more than once, for
        // instance in two branches of the bank, and then the user chooses from the filtered rows.
        if (linhas == 1) {
            chave = lista.fieldByName(QStringLiteral("Chave")).asLargeInt();
        } else {
            // The filter text has two binds more than the plain account query, so they are added
            // only for this second choice.
            parametros.add(db::Param(QStringLiteral("NUMERO")));
            parametros.paramByName(QStringLiteral("NUMERO")).setValue(numero);
            parametros.add(db::Param(QStringLiteral("CHAVE")));
            parametros.paramByName(QStringLiteral("CHAVE")).setValue(chave);
            chave = escolhe(filtro);
        }
        // 7: the account loaded
        contaCorrenteSelecionada.carregaDados(double(chave));
        // A cancelled choice reaches this point as key 0. The account is accepted only if the
        // loaded one has a positive key.
        if (contaCorrenteSelecionada.getSequencialContaCorrente() <= 0)
            return false;
        const TContaCorrente& c = contaCorrenteSelecionada;
        lblContaCorrente->setCaption(c.descricaoConta);
        lblBanco->setCaption(QString::number(qint64(c.codigoBanco)) + QStringLiteral(" - ") + c.nomeBanco);
        lblAgencia->setCaption(c.codigoAgencia + QStringLiteral(" - ") + c.nomeAgencia);
        // Writes back the number of the loaded account, which after a search can differ from what
        // had been typed.
        EdtContaCorrente->setText(c.numeroConta);
        return true;
    }
    // 8: no account typed
    return aviso(QStringLiteral("Conta Corrente não Informada!\rPreenchimento obrigatório para Instruções de alteração de "
                                "Espécie de Cobrança."),
                 ui::mtWarning, EdtContaCorrente);
}

void TF_Instrucao_Titulo::b_pesquisaContaCorrenteClick() { SelecionaContaCorrente(true); }

void TF_Instrucao_Titulo::EdtContaCorrenteExit()
{
    // An empty account may be left without a message; b_adicionaClick calls the same check and
    // reports it then.
    if (EdtContaCorrente->text().trimmed().isEmpty())
        return;
    SelecionaContaCorrente(false);
}

// ---- title search

QString TF_Instrucao_Titulo::textoBase() const
{
    if (CheckBox1->checked())
        return rbEmissao->checked() ? Q_Titulo_Emissao->sqlText() : Q_Titulo_Vencimento->sqlText();
    // The species condition brings its own bind, which preparaConsulta fills under the same two
    // checked boxes.
    if (CheckBox2->checked())
        return Q_PastasFechadas->sqlText()
               + (cbEspecie->checked() ? QStringLiteral("\n   AND E.CODIGO_ESPECIE = :CODIGO_ESPECIE") : QString());
    return sql_anterior_titulo;
}

// Turns operator and typed word into a predicate. linhaCondicao uses it to build the line of SQL
// and preparaConsulta calls it again for the value to bind, so the typed word travels as a bind
// value.
CondicaoPesquisa TF_Instrucao_Titulo::condicaoPesquisa() const
{
    QString valor = Word_Search->text();
    if (RadioMaiuscula->checked())
        valor = valor.toUpper();
    else if (RadioMinuscula->checked())
        valor = valor.toLower();
    return Predicado(cbOperador->text(), frame::likeText(valor.trimmed()), kParametroPesquisa);
}

QString TF_Instrucao_Titulo::linhaCondicao() const
{
    QStringList campos;
    for (db::Field* f : Q_Titulo->fields())
        campos << f->fieldName();
    // Without fields in the query, the names in the combo serve, which FormShow filled from an
    // earlier result.
    if (campos.isEmpty())
        for (int i = 0; i < cbCampo->items().size(); ++i)
            campos << cbCampo->items().at(i);
    return linhaPesquisa(campos, cbCampo->text(), condicaoPesquisa());
}

// Puts a finished text into a query and fills the binds, but does not open it. When Q_Instrucao
// has rows, the caller must have refilled the list kListaListados first, because the condition
// added here reads it.
void TF_Instrucao_Titulo::preparaConsulta(db::Query& q, const QString& texto)
{
    q.close();
    // The outer select makes "Chave" a plain column, so the same exclusion works for each base
    // query whatever its own joins and aliases are.
    QStringList linhas{QStringLiteral("SELECT * FROM ("), texto, QStringLiteral(") X")};
    // Titles already in the list below are kept out of the grid, so they cannot be added twice;
    // with an empty list the condition is left out.
    if (!Q_Instrucao->isEmpty())
        linhas << QStringLiteral("WHERE \"Chave\" NOT IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = %1)")
                      .arg(kListaListados);
    q.setSql(linhas);
    // No company chosen counts as 0, which removes the filter.
    fixaParametro(q, QStringLiteral("EMPRESA"), cbEmpresa->keyValue().isNull() ? QVariant(qint64(0)) : cbEmpresa->keyValue());
    if (CheckBox1->checked()) {
        // Both dates are included, as the query uses BETWEEN.
        fixaParametro(q, QStringLiteral("DATA_INICIAL"), DataInicial->date());
        fixaParametro(q, QStringLiteral("DATA_FINAL"), DataFinal->date());
    }
    if (CheckBox2->checked() && cbEspecie->checked())
        fixaParametro(q, QStringLiteral("CODIGO_ESPECIE"), edEspecie->text().trimmed());
    // Texts without the search condition, such as the starting one, lack this bind, and
    // fixaParametro then skips it.
    fixaParametro(q, kParametroPesquisa, condicaoPesquisa().valor);
}

void TF_Instrucao_Titulo::B_PesquisaClick()
{
    if (devolucao)
        return;
    ui::WaitCursor espera;
    const QString linha = linhaCondicao();
    // The text is kept rather than run once, so that Montar_SQL_Titulo can repeat the search after
    // titles are added or removed. The base goes into an inner select so that the condition can
    // use its column aliases.
    sql_apos_pesquisa = QStringList{QStringLiteral("SELECT * FROM ("), textoBase(), QStringLiteral(") X"),
                                    frame::kClausulaWhere, linha, frame::kClausulaOrderBy}
                            .join(QLatin1Char('\n'));
    Montar_SQL_Titulo();
}

void TF_Instrucao_Titulo::Montar_SQL_Titulo()
{
    // The query of a return is not rebuilt here; the grid only moves to the title of the current
    // list row.
    if (devolucao) {
        // the grid on the title of the list's current row
        if (!Q_Instrucao->isEmpty() && Q_Titulo->active())
            Q_Titulo->locate(QStringLiteral("Chave"), Q_Instrucao->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value());
        return;
    }
    // The key list is cleared and refilled from Q_Instrucao at each call; otherwise a removed
    // title would stay hidden from the grid.
    frame::LimpaClausulaIn(kListaListados);
    QList<qint64> listados;
    // valueAt counts rows from 1, unlike the rows of the grid, which start at 0.
    for (int r = 1; r <= Q_Instrucao->recordCount(); ++r)
        listados << Q_Instrucao->valueAt(r, Q_Instrucao->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).index()).toLongLong();
    if (!listados.isEmpty())
        frame::InsereClausulaIn(kListaListados, listados);
    preparaConsulta(*Q_Titulo, sql_apos_pesquisa);
    Q_Titulo->open();
}

void TF_Instrucao_Titulo::SpeedButton2Click()
{
    if (devolucao)
        return;
    // The listed titles are refreshed here too, because preparaConsulta excludes them from both
    // queries below.
    frame::LimpaClausulaIn(kListaListados);
    QList<qint64> listados;
    for (int r = 1; r <= Q_Instrucao->recordCount(); ++r)
        listados << Q_Instrucao->valueAt(r, Q_Instrucao->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).index()).toLongLong();
    if (!listados.isEmpty())
        frame::InsereClausulaIn(kListaListados, listados);
    const QString base = QStringLiteral("SELECT * FROM (\n") + textoBase() + QStringLiteral("\n) B");
    // The text for the grid selects by the keys found instead of by the condition, so it repeats
    // after an addition without the typed word.
    sql_apos_pesquisa = base + QStringLiteral("\nWHERE \"Chave\" IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = %1)")
                                   .arg(kListaEncontrados);
    sql_apos_pesquisa2 = QStringList{base, frame::kClausulaWhere, linhaCondicao(), frame::kClausulaOrderBy}.join(QLatin1Char('\n'));
    // The search runs in the auxiliary query first, only to collect the keys, and is closed before
    // the grid's query is opened.
    preparaConsulta(*Q_Auxiliar, sql_apos_pesquisa2);
    Q_Auxiliar->open();
    QList<qint64> encontrados;
    for (Q_Auxiliar->first(); !Q_Auxiliar->eof(); Q_Auxiliar->next())
        encontrados << Q_Auxiliar->fieldByName(QStringLiteral("Chave")).asLargeInt();
    Q_Auxiliar->close();
    if (!encontrados.isEmpty())
        frame::InsereClausulaIn(kListaEncontrados, encontrados);
    preparaConsulta(*Q_Titulo, sql_apos_pesquisa);
    Q_Titulo->open();
    // Adds under the rules of b_adicionaClick, including its checks and the detail window, and
    // only when the search found something.
    if (!encontrados.isEmpty())
        b_adicionaClick();
}

void TF_Instrucao_Titulo::b_selecionaClick()
{
    if (!Q_Titulo->active())
        return;
    // The grid counts its rows from 0. The query then goes back to the first title.
    for (int r = 0; r < DBGrid1->rowCount(); ++r)
        DBGrid1->selectRow(r);
    Q_Titulo->first();
}

void TF_Instrucao_Titulo::DBGrid1TitleClick(ui::GridColumn& Column) { OrdenaPorColuna(Column); }

void TF_Instrucao_Titulo::OrdenaPorColuna(ui::GridColumn& Column)
{
    // A column whose field is not in the current result cannot be sorted by and is ignored.
    if (!Q_Titulo->findField(Column.fieldName()))
        return;
    // The sorted text goes into Q_Titulo only. The next search, addition or removal outside a
    // return starts from sql_apos_pesquisa, which does not hold this order.
    frame::reopenSorted(*Q_Titulo, frame::sortedSqlText(Q_Titulo->sqlText(),
                                                        QStringLiteral("ORDER BY ") + frame::quotedField(Column.fieldName()),
                                                        kMarcadorOrdemTitulos));
}

// ---- period and closed folders

void TF_Instrucao_Titulo::CheckBox1Click()
{
    const bool on = CheckBox1->checked();
    if (on) {
        // Both ends start at the server's date, not that of the workstation, which gives a period
        // of one day.
        DataInicial->setDate(frame::DataHoraServidor().date());
        DataFinal->setDate(DataInicial->date());
        // The two boxes exclude each other. The other handler is called by hand to hide its
        // fields, and since its box is now unchecked it does not call back here.
        CheckBox2->setChecked(false);
        CheckBox2Click();
    }
    for (ui::Control* c : std::initializer_list<ui::Control*>{DataInicial, DataFinal, rbVencimento, rbEmissao})
        c->setVisible(on);
}

void TF_Instrucao_Titulo::CheckBox2Click()
{
    const bool on = CheckBox2->checked();
    if (on && CheckBox1->checked()) {
        CheckBox1->setChecked(false);
        CheckBox1Click();
    }
    // The species filter starts switched off whenever this box changes, and cbEspecieClick then
    // brings field, button and colour in line.
    cbEspecie->setChecked(false);
    for (ui::Control* c : std::initializer_list<ui::Control*>{cbEspecie, edEspecie, SpeedButton1, lblEspeciePasta})
        c->setVisible(on);
    cbEspecieClick();
}

void TF_Instrucao_Titulo::cbEspecieClick()
{
    const bool on = cbEspecie->checked();
    edEspecie->setEnabled(on);
    SpeedButton1->setEnabled(on);
    edEspecie->setColor(ui::colorFromName(on ? QStringLiteral("clWindow") : QStringLiteral("clBtnFace")));
    if (on && edEspecie->canFocus())
        edEspecie->setFocus();
}

void TF_Instrucao_Titulo::SpeedButton1Click()
{
    // Without the shared search window the button does nothing.
    if (!frame::F_PesquisaGlobal)
        return;
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    // This search window is shared, so its query, result column and word search mode are set
    // before each opening and must not be assumed from the last use.
    p.Query->close();
    p.Query->setSql(QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_ESPECIE \"Código\"\n"
                                   "  FROM TALMO_FIN.ESPECIE_TITULO\n"
                                   " ORDER BY 1"));
    // The second column is the code, which is what the field takes.
    p.ResultField = 2;
    p.WordSearch = false;
    const QVariant escolhido = p.Open();
    escolheNoCampo(edEspecie, escolhido, [this] { edEspecieExit(); });
}

void TF_Instrucao_Titulo::edEspecieExit()
{
    // This is the CODIGO_ESPECIE of ESPECIE_TITULO. The field Edit_Especie holds a different key,
    // ID_ESPECIE_COBRANCA of ESPECIE_COBRANCA.
    lblEspeciePasta->setCaption(frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.ESPECIE_TITULO"), QStringLiteral("DESCRICAO"),
                                                       QStringLiteral("CODIGO_ESPECIE"), QString(), edEspecie->text().trimmed())
                                    .toString());
}

// ---- the list

void TF_Instrucao_Titulo::preparaLinha(const Instrucao& instrucao)
{
    // Leaves a new row pending in Q_Instrucao; the caller has to fill it and then post or cancel
    // it.
    Q_Instrucao->append();
    TF_Instrucao_Titulo_Detalhe& d = *F_Instrucao_Titulo_Detalhe;
    // The detail window is reused from row to row, so mask and read-only state left by an earlier
    // instruction are undone first.
    d.edtComplemento->setEditMask(QString());
    d.edtComplemento->setReadOnly(false);
    db::Field& complemento = Q_Instrucao->fieldByName(QStringLiteral("COMPLEMENTO"));
    if (instrucao.complemento) {
        d.edtComplemento->setEnabled(true);
        d.edtComplemento->setColor(ui::colorFromName(QStringLiteral("clWindow")));
        // Type "D" takes a typed date with a mask. Type "V" gets "." and is read-only for the
        // user; in a return, presetDevolucao then overwrites that value.
        if (instrucao.tipoComplemento == QLatin1String("D")) {
            d.edtComplemento->setEditMask(QStringLiteral("99/99/0000"));
        } else if (instrucao.tipoComplemento == QLatin1String("V")) {
            complemento.setAsString(QStringLiteral("."));
            d.edtComplemento->setReadOnly(true);
        }
    } else {
        // An instruction without a complement stores "." and the field is disabled.
        complemento.setAsString(QStringLiteral("."));
        d.edtComplemento->setEnabled(false);
        d.edtComplemento->setColor(ui::colorFromName(QStringLiteral("clMenu")));
    }
}

// Fills the pending row from a grid row, the instruction fields and the loaded account. It neither
// appends nor posts; preparaLinha must have run before it.
void TF_Instrucao_Titulo::preencheLinha(int linhaTitulo, const QString& complemento, const QString& observacao,
                                        const QDateTime& data, bool copia)
{
    const auto titulo = [&](const char* campo) { return DBGrid1->rowValue(linhaTitulo, QString::fromUtf8(campo)); };
    // The species stays null unless its field is enabled and filled, and the account stays null
    // while its panel is hidden.
    const auto set = [this](const char* campo, const QVariant& v) { Q_Instrucao->fieldByName(QLatin1String(campo)).setValue(v); };
    set("SEQUENCIAL_TITULO_RECEBER", titulo("Chave"));
    set("NUMERO_TITULO", titulo("Numero"));
    set("NUMERO_TITULO_BANCO", titulo("NUMERO_TITULO_BANCO"));
    set("DATA_VENCIMENTO", titulo("Vencimento"));
    set("VALOR", titulo("Valor"));
    set("FAVORECIDO", titulo("Favorecido"));
    set("CODIGO_INSTRUCAO_COBRANCA", Edit_Instrucao->text().trimmed().toLongLong());
    set("DESCRICAO_INSTRUCAO", lblInstrucao->caption());
    set("ID_ESPECIE_COBRANCA", Edit_Especie->enabled() && !Edit_Especie->text().trimmed().isEmpty()
                                   ? QVariant(Edit_Especie->text().trimmed().toLongLong())
                                   : QVariant());
    set("SEQUENCIAL_CONTA_CORRENTE", pnlContaCorrente->visible()
                                         ? QVariant(qint64(contaCorrenteSelecionada.getSequencialContaCorrente()))
                                         : QVariant());
    // With copia false, complement, remark and date are left to the caller and the detail window.
    // With true they repeat the values gathered once for several titles.
    if (copia) {
        set("COMPLEMENTO", complemento);
        set("OBSERVACAO", observacao);
        set("DATA", data);
    }
}

void TF_Instrucao_Titulo::b_adicionaClick()
{
    // SpeedButton2Click calls this directly, so the state of the button is tested here and not
    // only by the click.
    if (!b_adiciona->enabled() || !Q_Titulo->active() || Q_Titulo->isEmpty())
        return;
    // Repeats the account check at the moment of adding, since the field may have been left empty
    // or changed; on false nothing has been added yet.
    if (pnlContaCorrente->visible() && !SelecionaContaCorrente(false))
        return;
    // Reads the instruction again, which aborts on a missing or forbidden code. That has to happen
    // before preparaLinha, or the abort would leave a pending row.
    const Instrucao instrucao = leInstrucao();
    const bool trocaEspecie = InstrucaoAlteraEspecie();
    // The server's date at midnight, so the rows carry no time of day.
    const QDateTime hoje = frame::DataHoraServidor().date().startOfDay();
    // Selection and focused row are noted before the modal window opens and before the query is
    // rebuilt.
    const std::vector<int> selecionadas = DBGrid1->selectedRows();
    const int atual = DBGrid1->focusedRow();
    preparaLinha(instrucao);
    // In a return, replaces the complement set by preparaLinha with a proposal worked out from the
    // title's value, rebate and open amount. It runs before the detail window, where the user sees
    // it.
    const auto presetDevolucao = [&](int linha) {
        if (!devolucao)
            return;
        Q_Instrucao->fieldByName(QStringLiteral("COMPLEMENTO"))
            .setAsString(complementoDaDevolucao(devolucaoEstado, decimalDe(DBGrid1->rowValue(linha, QStringLiteral("Valor"))),
                                                decimalDe(DBGrid1->rowValue(linha, QStringLiteral("ABATIMENTO"))),
                                                decimalDe(DBGrid1->rowValue(linha, QStringLiteral("VALOR_ABERTO")))));
    };
    presetDevolucao(atual);
    const auto mostraDetalhe = [this] {
        F_Instrucao_Titulo_Detalhe->showModal();
        return F_Instrucao_Titulo_Detalhe->confirmado;
    };
    // Adds the value of the current row, so it must follow each post directly, before another row
    // is appended.
    const auto soma = [this] { valor_total = valor_total + decimalDe(Q_Instrucao->fieldByName(QStringLiteral("VALOR")).value()); };
    // With no row or one row selected, the focused row is the one added.
    if (selecionadas.size() < 2) {
        preencheLinha(atual, QString(), QString(), hoje, false);
        Q_Instrucao->fieldByName(QStringLiteral("DATA")).setValue(hoje);
        // A change of species needs no questions: with species 12 the complement becomes "12" and
        // the remark ".". Other instructions open the detail window, and cancelling it drops the
        // pending row.
        if (trocaEspecie) {
            Q_Instrucao->fieldByName(QStringLiteral("COMPLEMENTO")).setAsString(Edit_Especie->text());
            Q_Instrucao->fieldByName(QStringLiteral("OBSERVACAO")).setAsString(QStringLiteral("."));
        } else if (!mostraDetalhe()) {
            Q_Instrucao->cancel();
            atualizaBotoes();
            return;
        }
        Q_Instrucao->post();
        soma();
    } else {
        // For several titles the detail window opens once, over the row already pending, and its
        // answers are copied to each selected title.
        Q_Instrucao->fieldByName(QStringLiteral("DATA")).setValue(hoje);
        if (!trocaEspecie && !mostraDetalhe()) {
            Q_Instrucao->cancel();
            atualizaBotoes();
            return;
        }
        // Complement, remark and date are taken out of the row before the loop, because posting
        // and appending change the current row.
        const QString complemento =
            trocaEspecie ? Edit_Especie->text() : Q_Instrucao->fieldByName(QStringLiteral("COMPLEMENTO")).asString();
        const QString observacao = trocaEspecie ? QStringLiteral(".") : F_Instrucao_Titulo_Detalhe->memObservacao->text();
        const QDateTime data = trocaEspecie ? hoje : Q_Instrucao->fieldByName(QStringLiteral("DATA")).value().toDateTime();
        Q_Titulo->disableControls();
        try {
            bool primeira = true;
            for (int linha : selecionadas) {
                // The first title uses the row appended before the detail window opened. With
                // three titles selected, only the second and third append their own.
                if (!primeira)
                    preparaLinha(instrucao);
                primeira = false;
                preencheLinha(linha, complemento, observacao, data, true);
                Q_Instrucao->post();
                soma();
            }
        } catch (...) {
            // Drops the row that was being filled. Rows posted before the failure stay in the
            // list, and their values are already in the total.
            if (Q_Instrucao->state() != db::DatasetState::Browse)
                Q_Instrucao->cancel();
            Q_Titulo->enableControls();
            throw;
        }
        Q_Titulo->enableControls();
    }
    // Cleared so that the row numbers just used do not select other titles once the grid is
    // rebuilt.
    DBGrid1->clearSelection();
    // Rebuilding the search takes the added titles out of the grid.
    if (!devolucao)
        Montar_SQL_Titulo();
    atualizaBotoes();
}

void TF_Instrucao_Titulo::atualizaBotoes()
{
    lblTotal->setCaption(valor_total.format(QStringLiteral("0.00")));
    // Removing and confirming are possible exactly while the list has rows, so this must be called
    // after each change of the list or the total.
    b_remove->setEnabled(Q_Instrucao->active() && !Q_Instrucao->isEmpty());
    b_confirmar->setEnabled(b_remove->enabled());
}

void TF_Instrucao_Titulo::b_removeClick()
{
    if (!Q_Instrucao->active() || Q_Instrucao->isEmpty())
        return;
    // Subtracted before the deletion, since the current row and its value are gone afterwards.
    valor_total = valor_total - decimalDe(Q_Instrucao->fieldByName(QStringLiteral("VALOR")).value());
    Q_Instrucao->del();
    // Outside a return the removed title can come back to the grid; in a return the grid only
    // moves to the title of the row now current.
    Montar_SQL_Titulo();
    atualizaBotoes();
}

void TF_Instrucao_Titulo::Adiciona1Click()
{
    // Keeps the shortcut from acting while the button is disabled.
    if (b_adiciona->enabled())
        b_adicionaClick();
}

void TF_Instrucao_Titulo::Remove1Click()
{
    if (b_remove->enabled())
        b_removeClick();
}

// ---- confirm

void TF_Instrucao_Titulo::atualizaMoraMulta(qint64 titulo, qint64 especie)
{
    const db::Result e = frame::ConexaoPrincipal().exec(QStringLiteral("SELECT TIPO, CODIGO_BANCO, PERCENTUAL_MORA_DIARIA, MULTA\n"
                                                       "  FROM TALMO_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = $1"),
                                        {especie});
    // Only a title that is still open is read; for a settled one nothing is found and its fine and
    // interest stay unchanged.
    const db::Result t = frame::ConexaoPrincipal().exec(QStringLiteral("SELECT /* Q_Titulo_Altera */ ORIGEM, CODIGO_BANCO, VALOR\n"
                                                       "  FROM TALMO_FIN.V_TITULO_RECEBER\n"
                                                       " WHERE SEQUENCIAL_TITULO_RECEBER = $1 AND DATA_BAIXA IS NULL"),
                                        {titulo});
    if (e.rowCount() == 0 || t.rowCount() == 0)
        return;
    // A setting that cannot be read counts as empty text, so the lookup does not stop the
    // confirmation by an exception.
    const auto configuracao = [](const char* campo) {
        try {
            return frame::ValorConfiguracao(QLatin1String(campo)).toString();
        } catch (const std::exception&) {
            return QString();
        }
    };
    // Reading is done here and the rule itself sits in this function, which gets origin, type,
    // both banks, the value, the rates and the two calculation modes. The title is updated only
    // when the result says altera.
    const MoraMulta m = moraMultaTrocaEspecie(t.value(0, 0).toString(), e.value(0, 0).toString(), t.value(0, 1),
                                              e.value(0, 1), decimalDe(t.value(0, 2)), decimalDe(e.value(0, 2)),
                                              decimalDe(e.value(0, 3)), configuracao("CALCULO_MORA"),
                                              configuracao("CALCULO_MULTA"));
    if (!m.altera)
        return;
    frame::ConexaoPrincipal().exec(QStringLiteral("UPDATE /* Q_Atualiza_Titulo */ TALMO_FIN.TITULO_RECEBER\n"
                                  "   SET MULTA = $1, MORA_DIARIA = $2\n"
                                  " WHERE SEQUENCIAL_TITULO_RECEBER = $3"),
                   {m.multa.toString(), m.moraDiaria.toString(), titulo});
}

// Writes the rows without starting or committing a transaction; b_confirmarClick provides it, so a
// failure in one row undoes those written before it.
void TF_Instrucao_Titulo::gravaInstrucoes()
{
    const int usuario = frame::CodigoUsuarioBanco();
    // Reads by row number, which spares moving the current row of the list.
    const auto valor = [this](int r, const char* campo) {
        return Q_Instrucao->valueAt(r, Q_Instrucao->fieldByName(QLatin1String(campo)).index());
    };
    for (int r = 1; r <= Q_Instrucao->recordCount(); ++r) {
        // The key is drawn before the insert because the link to the return needs it as well.
        const qint64 chave = qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fin.sq_instrucao_titulo")));
        const QVariant conta = valor(r, "SEQUENCIAL_CONTA_CORRENTE");
        // DATA is reduced to its day, and an account key of null or 0 is stored as null. The user
        // is the code of the database user, not a value from the row.
        frame::ConexaoPrincipal().exec(QStringLiteral(R"SQL(INSERT INTO TALMO_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER,
       CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, DATA, USUARIO, COMPLEMENTO, OBSERVACAO, SEQ_CONTA_CORRENTE)
VALUES ($1, $2, $3, CAST(CAST($4 AS TIMESTAMP) AS DATE), $5, $6, $7, $8))SQL"),
                       {chave, valor(r, "CODIGO_INSTRUCAO_COBRANCA"), valor(r, "SEQUENCIAL_TITULO_RECEBER"),
                        valor(r, "DATA").toDateTime().date().startOfDay(), usuario, valor(r, "COMPLEMENTO"),
                        valor(r, "OBSERVACAO"),
                        conta.isNull() || conta.toLongLong() == 0 ? QVariant() : QVariant(conta.toLongLong())});
        // In a return the instruction is linked to it and the title is remembered as confirmed,
        // which hides it when the query is reopened. The recalculation of fine and interest
        // belongs to the other mode only.
        if (devolucao) {
            frame::ConexaoPrincipal().exec(QStringLiteral("CALL PKG_DEVOLUCAO_PEDIDO.RELACIONA_INSTRUCAO($1, $2)"),
                           {devolucaoEstado.idDevolucaoPedido, chave});
            frame::InsereClausulaIn(kListaConfirmados, valor(r, "SEQUENCIAL_TITULO_RECEBER"));
        } else if (!valor(r, "ID_ESPECIE_COBRANCA").isNull()) {
            atualizaMoraMulta(valor(r, "SEQUENCIAL_TITULO_RECEBER").toLongLong(), valor(r, "ID_ESPECIE_COBRANCA").toLongLong());
        }
    }
}

void TF_Instrucao_Titulo::b_confirmarClick()
{
    if (!Q_Instrucao->active() || Q_Instrucao->isEmpty())
        return;
    {
        // inside the return's transaction a failure undoes this confirmation only, and nothing is committed
        db::NestedTransaction t(frame::ConexaoPrincipal(), "instrucao_titulo");
        // An exception leaves the block before the commit, so the steps below do not run and the
        // list keeps its rows for another attempt.
        gravaInstrucoes();
        t.commit();
    }
    Atualiza_Dados();
    b_confirmar->setEnabled(false);
    b_remove->setEnabled(false);
    if (devolucao) {
        // The line is appended to the end of the query's text, so that text has to end inside a
        // WHERE clause and name the title table T.
        const QString linha = QStringLiteral("AND T.SEQUENCIAL_TITULO_RECEBER NOT IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = %1)")
                                  .arg(kListaConfirmados);
        Q_Titulo->close();
        // Added only once: a second confirmation finds the line in place, and the newly confirmed
        // keys reach the query through the list in the database.
        if (!Q_Titulo->sqlText().contains(linha))
            Q_Titulo->addSql(linha);
        Q_Titulo->open();
    } else if (Edit_Instrucao->canFocus()) {
        Edit_Instrucao->setFocus();
    }
    ui::messageDlg(QStringLiteral("Operação confirmada !"), ui::mtInformation, ui::mbOK);
}

void TF_Instrucao_Titulo::Atualiza_Dados()
{
    Q_Instrucao->emptyTable();
    // The total belongs to the rows just emptied and has to go back to zero with them.
    valor_total = db::Decimal();
    // A return keeps its instruction, so that further titles can be added after a confirmation.
    if (!devolucao) {
        Edit_Instrucao->setText(QString());
        lblInstrucao->setCaption(QString());
    }
    Edit_Especie->setText(QString());
    lblEspecie->setCaption(QString());
    EdtEmpresaLocal->setText(QString());
    lblEmpresaLocal->setCaption(QString());
    limpaConta();
    lblMoraDiaria->setCaption(QString());
    lblMulta->setCaption(QString());
    // With the panel hidden, empresaLocal answers 0 and the next opening of the title query is no
    // longer limited to a local company.
    pnlContaCorrente->setVisible(false);
    atualizaBotoes();
}

} // namespace finance
