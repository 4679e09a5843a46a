/*
 * Lists the banks in a grid over a cached query and hands new, change and delete to one bank
 * editor. CamposGravadosBanco() is the single list of written columns: the constructor builds the
 * SELECT, INSERT and UPDATE texts from it, so the three stay in step. AbreCadastroBancos() creates
 * the shared instance, and FormCreate() then makes the editor, which needs the data source the
 * constructor set. BancoPossuiHomologacaoBoleto() stands apart and asks the database directly.
 */
#include "finance/banks/tf_banco.h"
#include "finance/banks/tf_banco_detalhe.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/speed_button.h"
#include <QScopeGuard>

namespace finance {

TF_Banco* F_Banco = nullptr;

namespace {

// Query column → table column, for the columns the register writes.
QString colunaTabelaBanco(const QString& campo)
{
    // NOME is only the query's alias for NOME_BANCO, so a statement that names the table column
    // must translate it back, as in "NOME_BANCO = :NOME"; the parameter keeps the query's name.
    return campo == QLatin1String("NOME") ? QStringLiteral("NOME_BANCO") : campo;
}

QString valorGravadoBanco(const QString& campo)
{
    // A null start is stored as 1, while 7 stays 7. The cast gives the parameter a type even when
    // its value is null.
    if (campo == QLatin1String("NUMERO_INICIAL_REMESSA_PAGFOR"))
        return QStringLiteral("COALESCE(CAST(:NUMERO_INICIAL_REMESSA_PAGFOR AS INTEGER), 1)");
    return QLatin1Char(':') + campo;
}

} // namespace

// Built on the first call and shared afterwards. A column added here is read, inserted and updated
// without touching the statements, so it has to exist in TALMO_FIN.BANCO.
const QStringList& CamposGravadosBanco()
{
    static const QStringList campos = [] {
        QStringList c{QStringLiteral("CODIGO_BANCO"), QStringLiteral("NOME"), QStringLiteral("HOME_PAGE"),
                      QStringLiteral("BANCO_CORRESPONDENTE"), QStringLiteral("REMESSA_PAGAMENTO_ELETRONICO"),
                      QStringLiteral("RETORNO_PAGAMENTO_ELETRONICO"), QStringLiteral("LEIAUTE_PAGFOR"),
                      QStringLiteral("CODIGO_ISPB"), QStringLiteral("VERSAO_LEIAUTE_ARQUIVO_PAGFOR"),
                      QStringLiteral("DENSIDADE_GRAVACAO_PAGFOR"), QStringLiteral("NUMERO_INICIAL_REMESSA_PAGFOR"),
                      QStringLiteral("QUANTIDADE_CHEQUES"), QStringLiteral("QUANTIDADE_LINHAS"), QStringLiteral("LARGURA"),
                      QStringLiteral("DIGITO_IMPRESSORA_CHEQUE"), QStringLiteral("IMPRESSAO_OITAVOS")};
        // Six cheque items; VENCIMENTO joins them only for the first cheque, so the loops give 7
        // LINHA_ columns, 7 COLUNA_ columns and 2 x 6 = 12 more for _CHEQUE2 and _CHEQUE3, such as
        // COLUNA_VALOR_CHEQUE2.
        const QStringList itens{QStringLiteral("VALOR"),   QStringLiteral("EXTENSO1"), QStringLiteral("EXTENSO2"),
                                QStringLiteral("NOMINAL"), QStringLiteral("DATA"),     QStringLiteral("ANO")};
        for (const QString& i : itens + QStringList{QStringLiteral("VENCIMENTO")})
            c << QStringLiteral("LINHA_") + i;
        for (const QString& i : itens + QStringList{QStringLiteral("VENCIMENTO")})
            c << QStringLiteral("COLUNA_") + i;
        for (const char* folha : {"_CHEQUE2", "_CHEQUE3"})
            for (const QString& i : itens)
                c << QStringLiteral("COLUNA_") + i + QLatin1String(folha);
        c << QStringLiteral("DESCRICAO_VENCIMENTO") << QStringLiteral("ANO_QUANTIDADE_CASAS") << QStringLiteral("TAXA")
          << QStringLiteral("ENDERECO") << QStringLiteral("CIDADE") << QStringLiteral("CEP")
          << QStringLiteral("SEQUENCIAL_CONTA_GARANTIDA") << QStringLiteral("INCIDE_FLUXO")
          << QStringLiteral("SEQUENCIAL_CONTA_COBRANCA") << QStringLiteral("TIPO_NUMERACAO_BOLETO")
          << QStringLiteral("NUMERO_DOCUMENTO_BOLETO");
        return c;
    }();
    return campos;
}

TF_Banco::TF_Banco(ui::Form* owner)
    : frame::TF_EntryGrid2(owner, QStringLiteral("F_Banco"))
{
    setCaption(QStringLiteral("Banco"));
    QStringList lidos;
    for (const QString& c : CamposGravadosBanco())
        lidos << (c == QLatin1String("NOME") ? QStringLiteral("B.NOME_BANCO NOME") : QStringLiteral("B.") + c);
    // Read by the query but absent from CamposGravadosBanco(), so this register's statements leave
    // them alone in an update.
    for (const char* c : {"SEQUENCIAL_CONTA_CORRENTE", "PROCEDURE_IMPRIME_BOLETO", "CODIGO_EMPRESA_BANCO",
                          "DIGITO_EMPRESA_BANCO", "POS_ID_TITULO_CODIGO_BARRA", "TAM_ID_TITULO_CODIGO_BARRA",
                          "OBSERVACAO_BOLETO", "NUMERO_BOLETO", "REMESSA_COBRANCA_ELETRONICA",
                          "RETORNO_COBRANCA_ELETRONICA", "PREFIXO_REMESSA", "EXTENSAO_REMESSA", "PREFIXO_RETORNO",
                          "EXTENSAO_RETORNO", "LOCAL_PAGAMENTO", "PREFIXO_BOLETO", "VERSAO_LEIAUTE_ARQUIVO",
                          "VERSAO_LEIAUTE_LOTE", "DENSIDADE_GRAVACAO"})
        lidos << QStringLiteral("B.") + QLatin1String(c);
    Q_Banco = add(new db::Query(QStringLiteral("Q_Banco")));
    // The left join keeps a bank that has no current account; its account number and name then
    // come back null.
    Q_Banco->setSql(QStringLiteral("SELECT /*PRG# 3466*/ ") + lidos.join(QStringLiteral(",\n       "))
                    + QStringLiteral(",\n       CC.NUMERO_CONTA, CC.NOME NOME_CONTA_CORRENTE\n"
                                     "  FROM TALMO_FIN.BANCO B\n"
                                     "  LEFT JOIN TALMO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE\n"
                                     " ORDER BY B.CODIGO_BANCO"));
    // The same pass fills all three lists, so position n of the columns and position n of the
    // values belong to the same field.
    QStringList colunas, valores, atribuicoes;
    for (const QString& c : CamposGravadosBanco()) {
        colunas << colunaTabelaBanco(c);
        valores << valorGravadoBanco(c);
        atribuicoes << colunaTabelaBanco(c) + QStringLiteral(" = ") + valorGravadoBanco(c);
    }
    // upd_ owns the statements; UpdateSQL1 and the query's updateObject only borrow the pointer.
    upd_ = std::make_unique<db::UpdateSql>(QStringLiteral("UpdateSQL1"));
    UpdateSQL1 = upd_.get();
    UpdateSQL1->insertSql = QStringList{QStringLiteral("INSERT /*PRG# 3466*/ INTO TALMO_FIN.BANCO (")
                                        + colunas.join(QStringLiteral(", ")) + QStringLiteral(")\nVALUES (")
                                        + valores.join(QStringLiteral(", ")) + QStringLiteral(")")};
    // CODIGO_BANCO is itself among the assigned columns, so the row is found by the code it had
    // before the edit.
    UpdateSQL1->modifySql = QStringList{QStringLiteral("UPDATE /*PRG# 3466*/ TALMO_FIN.BANCO SET ")
                                        + atribuicoes.join(QStringLiteral(",\n  "))
                                        + QStringLiteral("\n WHERE CODIGO_BANCO = :OLD_CODIGO_BANCO")};
    UpdateSQL1->deleteSql = QStringList{
        QStringLiteral("DELETE /*PRG# 3466*/ FROM TALMO_FIN.BANCO WHERE CODIGO_BANCO = :OLD_CODIGO_BANCO")};
    Q_Banco->setCachedUpdates(true);
    Q_Banco->updateObject = UpdateSQL1;
    Q_Banco->afterInsert = [this](db::Dataset& d) { Q_BancoAfterInsert(d); };
    Q_Banco->beforePost = [this](db::Dataset& d) { Q_BancoBeforePost(d); };
    MainTable = Q_Banco;
    DS_Banco = add(new db::DataSource(QStringLiteral("DS_Banco"), Q_Banco));

    DBGrid1 = new ui::DBGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->setAlign(ui::Align::Client);
    DBGrid1->setDataSource(DS_Banco);
    DBGrid1->setEditing(false);
    for (auto [campo, titulo] : {std::pair{"CODIGO_BANCO", "Código"}, {"NOME", "Nome"}, {"HOME_PAGE", "Home Page"}})
        DBGrid1->addColumn(QLatin1String(campo), QString::fromUtf8(titulo))->setReadOnly(true);
    DBGrid1->onTitleClick = [this](ui::GridColumn& c) { OnCliqueTitulo(&c); };
    DBGrid1->onCellDblClick = [this](int, ui::GridColumn&) { B_AlteraClick(); };
    Grid = DBGrid1;
    B_Print->setEnabled(true);
    setSize(640, 460);
}

// Defined here because the header only forward-declares db::UpdateSql, and destroying upd_ needs
// the full type.
TF_Banco::~TF_Banco() = default;

void TF_Banco::FormCreate() { F_Banco_Detalhe = ui::createForm<TF_Banco_Detalhe>(this); }

// The editor goes before the base class tears down, and the cleared pointer keeps a second call
// from freeing it twice.
void TF_Banco::FormDestroy()
{
    if (F_Banco_Detalhe) {
        F_Banco_Detalhe->free();
        F_Banco_Detalhe = nullptr;
    }
    TF_EntryGrid2::FormDestroy();
}

void TF_Banco::B_NovoClick() { F_Banco_Detalhe->NovoRegistro(Q_Banco); }

void TF_Banco::B_AlteraClick()
{
    if (Q_Banco->active() && !Q_Banco->isEmpty())
        F_Banco_Detalhe->AlteraRegistro(Q_Banco);
}

void TF_Banco::B_ExcluiClick()
{
    if (Q_Banco->active() && !Q_Banco->isEmpty())
        F_Banco_Detalhe->ExcluiRegistro(Q_Banco);
}

QVariant TF_Banco::codigoBanco() const
{
    if (!Q_Banco->active())
        return {};
    return Q_Banco->fieldByName(QStringLiteral("CODIGO_BANCO")).value();
}

// Zeroes the cheque positions by name pattern, so a new COLUNA_ or LINHA_ column in the query is
// covered without a change here. COLUNA_VALOR_CHEQUE2 becomes 0, while LINHA_VENCIMENTO and
// COLUNA_VENCIMENTO are left out.
void TF_Banco::Q_BancoAfterInsert(db::Dataset& d)
{
    for (db::Field* f : d.fields()) {
        const QString n = f->fieldName().toUpper();
        if ((n.startsWith(QLatin1String("COLUNA_")) || n.startsWith(QLatin1String("LINHA_")))
            && !n.endsWith(QLatin1String("_VENCIMENTO")))
            f->setValue(0);
    }
    for (const char* c : {"BANCO_CORRESPONDENTE", "QUANTIDADE_CHEQUES", "QUANTIDADE_LINHAS", "LARGURA", "IMPRESSAO_OITAVOS"})
        d.fieldByName(QLatin1String(c)).setValue(0);
    d.fieldByName(QStringLiteral("TIPO_NUMERACAO_BOLETO")).setValue(QStringLiteral("B"));
    d.fieldByName(QStringLiteral("NUMERO_DOCUMENTO_BOLETO")).setValue(QStringLiteral("T"));
    d.fieldByName(QStringLiteral("ANO_QUANTIDADE_CASAS")).setValue(4);
    d.fieldByName(QStringLiteral("DESCRICAO_VENCIMENTO")).setValue(QStringLiteral("BOM PARA "));
    d.fieldByName(QStringLiteral("LEIAUTE_PAGFOR")).setValue(QStringLiteral("CNAB 240"));
    d.fieldByName(QStringLiteral("NUMERO_INICIAL_REMESSA_PAGFOR")).setValue(1);
}

// 0 or -3 becomes 1 and 7 stays. A null start passes through here and gets its 1 from the COALESCE
// in the statements.
void TF_Banco::Q_BancoBeforePost(db::Dataset& d)
{
    db::Field& inicio = d.fieldByName(QStringLiteral("NUMERO_INICIAL_REMESSA_PAGFOR"));
    if (!inicio.isNull() && inicio.asInteger() < 1)
        inicio.setValue(1);
}

void AbreCadastroBancos(ui::Form* owner)
{
    F_Banco = ui::createForm<TF_Banco>(owner);
    // The guard also runs when showModal() throws. F_Banco is cleared before the form is freed, so
    // nothing running during the release finds the dying register through it.
    const auto libera = qScopeGuard([] {
        TF_Banco* f = F_Banco;
        F_Banco = nullptr;
        f->free();
    });
    F_Banco->showModal();
}

// Starts from the accounts of the bank's agencies and stops at the first hit. If account 10
// belongs to the bank and account 20, of whatever bank, is under homologation with
// SEQ_CONTA_CORRESPONDENTE = 10, the answer is true. The bank editor uses it to lock the bank's
// code and name.
bool BancoPossuiHomologacaoBoleto(const QVariant& CodigoBanco)
{
    // Without a code there is no bank to test, and toLongLong() below would turn the null into 0.
    if (db::isNull(CodigoBanco))
        return false;
    const db::Result r = db::Database::byName(QStringLiteral("Data_Base"))
                             .connection()
                             .exec(QStringLiteral(R"SQL(
SELECT /*PRG# 3466*/ 1
  FROM TALMO_FIN.CONTA_CORRENTE CC
  JOIN TALMO_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
 WHERE AG.CODIGO_BANCO = $1
   AND (EXISTS (SELECT 1 FROM TALMO_FIN.HOMOLOGACAO_BOLETO HB
                 WHERE HB.SEQUENCIAL_CONTA_CORRENTE = CC.SEQUENCIAL_CONTA_CORRENTE)
        OR EXISTS (SELECT 1
                     FROM TALMO_FIN.CONTA_CORRENTE CO
                     JOIN TALMO_FIN.HOMOLOGACAO_BOLETO HB ON HB.SEQUENCIAL_CONTA_CORRENTE = CO.SEQUENCIAL_CONTA_CORRENTE
                    WHERE CO.SEQ_CONTA_CORRESPONDENTE = CC.SEQUENCIAL_CONTA_CORRENTE))
 LIMIT 1
)SQL"),
                                   {CodigoBanco.toLongLong()});
    return r.rowCount() > 0;
}

} // namespace finance
