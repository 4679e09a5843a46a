// The register's commands beyond one record: CSV export, printed list, the single-title report, the slip
// inconsistencies and the reopening of a title.
#include "finance/receivable/relatorios_titulo_receber.h"
#include "finance/receivable/tf_titulo_receber_inconsistencias.h"
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "frame/print/tf_preview.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/report/document_output.h"
#include "platform/report/label_item.h"
#include "platform/sys/machine.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/check_box.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace finance {
namespace {

using frame::ConexaoPrincipal;

// The characters of Windows-1252 above 0x7F that are not Latin-1's (0x80 to 0x9F).
const char16_t kCp1252Altos[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The mask writes two decimals and no thousands separator, so the only comma that can appear is
// the decimal mark, and that becomes a point: 1234.5 leaves as 1234.50. The amount therefore never
// needs the quoting of celula and cannot split a CSV line.
QString valorPonto(const db::Field& f)
{
    return db::formatFloat(QStringLiteral("0.00"), f.asFloat()).replace(u',', u'.');
}

// A field as one CSV cell: as it is, quoted (quotes doubled) when it holds a comma, a quote or a line break.
QString celula(const QString& texto)
{
    // Plain text leaves unquoted. A cell such as Silva, "ME" leaves as "Silva, ""ME""", still one
    // cell for the reader of the file.
    if (!texto.contains(u',') && !texto.contains(u'"') && !texto.contains(u'\n') && !texto.contains(u'\r'))
        return texto;
    QString t = texto;
    // The inner quotes are doubled before the outer pair is added; in the other order the
    // enclosing quotes would be doubled too.
    t.replace(u'"', QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

} // namespace

// Converts one UTF-16 unit at a time into exactly one byte, so the reserved size is the final
// size. Codes shared with Latin-1 are copied as they are and the others are searched in
// kCp1252Altos. A character made of a surrogate pair gives two question marks.
QByteArray textoCp1252(const QString& texto)
{
    QByteArray saida;
    saida.reserve(texto.size());
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        // The codes 0x80 to 0x9F are left out of the direct copy because 1252 gives those byte
        // values to other characters, the ones of the table.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            saida.append(char(u));
            continue;
        }
        char byte = '?';
        // The position in the table gives the byte: the euro sign 0x20AC is entry 0 and becomes
        // 0x80, the en dash 0x2013 is entry 22 and becomes 0x96. A zero entry marks a byte without
        // a character and is skipped.
        for (int i = 0; i < 32; ++i)
            if (kCp1252Altos[i] != 0 && kCp1252Altos[i] == u)
                byte = char(0x80 + i);
        saida.append(byte);
    }
    return saida;
}

// Builds the extra tool bar buttons, the popup entry and the report query. The popup entry and the
// tool bar button for the export run the same b_exportarClick, so a change to the export reaches
// both.
void TF_Titulo_Receber_Novo::criaComandos()
{
    b_exportar = new ui::SpeedButton(ToolBar1, QStringLiteral("b_exportar"), QStringLiteral("E&xportar"));
    b_exportar->setHint(QStringLiteral("Exportar a lista para um arquivo CSV"));
    b_exportar->onClick = [this] { b_exportarClick(); };
    b_Boleto = new ui::SpeedButton(ToolBar1, QStringLiteral("b_Boleto"), QStringLiteral("&Boleto"));
    b_Boleto->setHint(QStringLiteral("Gerar os boletos dos títulos marcados"));
    b_Boleto->onClick = [this] { b_BoletoClick(); };
    b_reabertura = new ui::SpeedButton(ToolBar1, QStringLiteral("b_reabertura"), QStringLiteral("&Reabertura"));
    b_reabertura->onClick = [this] { b_reaberturaClick(); };
    // The reopening is wired to its handler but starts both hidden and disabled; making it
    // available takes both settings.
    b_reabertura->setVisible(false);
    b_reabertura->setEnabled(false);
    Exportar1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Exportar1"), QStringLiteral("Exportar"));
    Exportar1->onClick = [this] { b_exportarClick(); };

    // Created once and then closed, bound and reopened by GeraRelatorio for each title, with CHAVE
    // as the title and HOJE as the day of the index values.
    Q_RelatorioTituloReceber = add(new db::Query(QStringLiteral("Q_RelatorioTituloReceber")));
    // The joins are outer ones, so a title without a bank, an agent or an account still gives its
    // row. CONFIG_TALMO is joined without a key and has to hold one row, or the title would be
    // repeated. For a title in another currency the updated value is the open balance times the
    // day's index: 1000 with 400 settled at 5.20 gives 3120. In the national currency the database
    // function gives it. ARQUIVO joins key and time, which keeps two runs at different seconds
    // apart.
    Q_RelatorioTituloReceber->setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG #4049*/
               TR.SEQUENCIAL_TITULO_RECEBER CHAVE,
               TR.NUMERO_TITULO,
               '(' || TO_CHAR(ELOC.CODIGO_EMPRESA, 'FM00') || ') ' || ELOC.RAZAO_SOCIAL EMPRESA_LOCAL,
               '(' || TO_CHAR(E.CODIGO_EMPRESA, 'FM00') || ') ' || E.RAZAO_SOCIAL EMPRESA,
               ET.CODIGO_ESPECIE || ' - ' || ET.DESCRICAO ESPECIE,
               EMP.CODIGO_EMPENHO || ' - ' || EMP.DESCRICAO EMPENHO,
               B.CODIGO_BANCO || ' - ' || B.NOME_BANCO BANCO,
               CLI.CODIGO_CLIENTE || ' - ' || CLI.RAZAO_SOCIAL CLIENTE,
               EMI.CODIGO_CLIENTE || ' - ' || EMI.RAZAO_SOCIAL EMITENTE,
               REP.CODIGO_REPRESENTANTE || ' - ' || REP.RAZAO_SOCIAL AGENTE,
               CC.NUMERO_CONTA || ' - ' || CC.NOME_CONTA CONTA_CORRENTE,
               TR.DATA_EMISSAO,
               TR.DATA_VENCIMENTO_ORIGINAL,
               TR.DATA_VENCIMENTO,
               I.DESCRICAO MOEDA,
               TR.VALOR,
               TR.MULTA,
               TR.MORA_DIARIA,
               TR.DESCONTO,
               TR.DATA_DESCONTO,
               TR.ABATIMENTO,
               MN.CIFRA CIFRA_MOEDA_NACIONAL,
               CASE WHEN TR.CODIGO_INDICE <> CT.MOEDA_NACIONAL
                    THEN ROUND(TR.VALOR - PKG_TITULO_RECEBER.VALOR_LIQUIDADO(TR.SEQUENCIAL_TITULO_RECEBER, :HOJE,
                                                                             TR.CODIGO_INDICE), 2)
                         * TALMO_FIN.VALOR_INDICE(TR.CODIGO_INDICE, :HOJE)
                    ELSE PKG_TITULO_RECEBER.VALOR_ATUALIZADO(TR.SEQUENCIAL_TITULO_RECEBER) END VALOR_ATUALIZADO,
               TR.USUARIO_CRIACAO || ' ' || TO_CHAR(TR.DATA_CRIACAO, 'DD/MM/YYYY HH24:MI:SS') CRIACAO,
               TR.OBSERVACAO,
               'TR' || TR.SEQUENCIAL_TITULO_RECEBER || '_' || TO_CHAR(LOCALTIMESTAMP, 'DDMMYYYY_HH24MISS') ARQUIVO
          FROM TALMO_FIN.TITULO_RECEBER TR
          LEFT JOIN TALMO.CONFIG_TALMO CT ON TRUE
          LEFT JOIN TALMO_FIN.INDICE MN ON MN.CODIGO_INDICE = CT.MOEDA_NACIONAL
          LEFT JOIN TALMO_FIN.INDICE I ON I.CODIGO_INDICE = TR.CODIGO_INDICE
          LEFT JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = TR.CODIGO_EMPRESA
          LEFT JOIN TALMO_FIS.EMPRESA ELOC ON ELOC.CODIGO_EMPRESA = TR.CODIGO_EMPRESA_LOCAL
          LEFT JOIN TALMO_GER.EMPENHO EMP ON EMP.CODIGO_EMPENHO = TR.CODIGO_EMPENHO
          LEFT JOIN TALMO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = TR.SEQUENCIAL_ESPECIE_TITULO
          LEFT JOIN TALMO_FIN.BANCO B ON B.CODIGO_BANCO = TR.CODIGO_BANCO
          LEFT JOIN TALMO_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = TR.CODIGO_CLIENTE
          LEFT JOIN TALMO_FIN.CLIENTE EMI ON EMI.CODIGO_CLIENTE = TR.CODIGO_CLIENTE_EMITENTE
          LEFT JOIN TALMO_FIN.REPRESENTANTE REP ON REP.CODIGO_REPRESENTANTE = TR.CODIGO_REPRESENTANTE
          LEFT JOIN TALMO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = TR.SEQUENCIAL_CONTA_CORRENTE
         WHERE TR.SEQUENCIAL_TITULO_RECEBER = :CHAVE
        )SQL"));
}

// ---- CSV export

void TF_Titulo_Receber_Novo::b_exportarClick()
{
    // a dialog that takes a name not yet on disk (".csv" is appended below)
    const QString escolhido = ui::saveFile(QStringLiteral("Exportar"), QString(), QStringLiteral("*.csv"));
    // The empty text is tested before the blank one, so that cancelling stays silent while a name
    // made of spaces gets the error message.
    if (escolhido.isEmpty())
        return; // cancelled
    if (escolhido.trimmed().isEmpty() || QFileInfo(escolhido).isDir()) {
        ui::messageDlg(QStringLiteral("ATENÇÃO: Escolha um arquivo de saída válido !"), ui::mtError, ui::mbOK);
        return;
    }
    // Tested before the file is opened, so a closed or empty list leaves no file behind.
    if (!Q_Titulo_Receber->active() || Q_Titulo_Receber->isEmpty()) {
        ui::messageDlg(QStringLiteral("Não há dados para serem gerados !"), ui::mtInformation, ui::mbOK);
        return;
    }
    // A failure in exportaCsv leaves by exception, so the message of success below is shown only
    // after the whole list has been written.
    exportaCsv(escolhido + QStringLiteral(".csv"));
    ui::messageDlg(QStringLiteral("Arquivo gerado !"), ui::mtInformation, ui::mbOK);
}

// Writes the title line and then one line for each row of the list, walking the dataset itself
// from first to last in its own order. Errors in opening or writing are thrown with the file name
// and the system's text.
void TF_Titulo_Receber_Novo::exportaCsv(const QString& arquivo)
{
    QFile saida(arquivo);
    // Truncate empties an existing file of that name before anything is written.
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, saida.errorString()).toStdString());
    // Converts and writes one line with its CR LF. A write that takes fewer bytes than asked
    // counts as an error, as on a full disk; the part already written stays in the file.
    const auto grava = [&](const QString& linha) {
        const QByteArray bytes = textoCp1252(linha + QStringLiteral("\r\n"));
        if (saida.write(bytes) != bytes.size())
            throw std::runtime_error(QStringLiteral("Erro ao gravar o arquivo %1: %2")
                                         .arg(arquivo, saida.errorString())
                                         .toStdString());
    };
    // Fifteen titles, in the order in which the loop below puts the cells. A column added or moved
    // here has to be added or moved there too.
    grava(QStringLiteral("Empresa ,Chave ,Espécie ,Titulo ,Descrição ,Cliente ,Empenho ,Emissão ,Vencimento ,"
                         "Vencimento Original ,Valor ,Data Baixa ,Valor Baixa ,Tipo Baixa, Espécie Cobrança "));
    db::Query& t = *Q_Titulo_Receber;
    // The grid would otherwise follow the cursor through each row of the walk.
    t.disableControls();
    // Runs on the normal end and on an exception alike, so the controls cannot stay disabled. It
    // leaves the list on its last title, not on the one that was current before the export.
    auto fim = qScopeGuard([&t] {
        t.last();
        t.enableControls();
    });
    const auto texto = [&t](const char* campo) { return celula(t.fieldByName(QLatin1String(campo)).asString()); };
    for (t.first(); !t.eof(); t.next()) {
        QString linha;
        for (const char* campo : {"CODIGO_EMPRESA", "CHAVE", "CODIGO_ESPECIE", "NUMERO_TITULO", "DESCRICAO_TITULO",
                                  "CODIGO_CLIENTE", "CODIGO_EMPENHO", "DATA_EMISSAO", "DATA_VENCIMENTO",
                                  "DATA_VENCIMENTO_ORIGINAL"})
            linha += texto(campo) + u',';
        // The two amounts go through valorPonto instead of texto, because a decimal comma would
        // force quotes around the cell.
        linha += valorPonto(t.fieldByName(QStringLiteral("VALOR"))) + u',';
        linha += texto("DATA_BAIXA") + u',';
        linha += valorPonto(t.fieldByName(QStringLiteral("VALOR_RECEBIDO"))) + u',';
        linha += texto("CODIGO_TIPO_BAIXA") + QStringLiteral(", ");
        linha += texto("DESCRICAO_ESPECIE_COBRANCA");
        grava(linha);
    }
    saida.close();
}

// ---- printed list

void TF_Titulo_Receber_Novo::B_PrintClick()
{
    TF_EntryGrid2::B_PrintClick();
    RelatorioListagemTitulos relatorio(*Q_Titulo_Receber);
    // Each label carries the caption of its status box when that box is ticked and stays empty
    // otherwise, so the print states which titles were asked for.
    relatorio.lblAbertos->text = CheckBox1->checked() ? CheckBox1->caption() : QString();
    relatorio.lblLiquidados->text = CheckBox2->checked() ? CheckBox2->caption() : QString();
    relatorio.lblVencidos->text = CheckBox3->checked() ? CheckBox3->caption() : QString();
    relatorio.lblUsuario->text = frame::UsuarioBanco().trimmed();
    relatorio.lblEmpresa->text = DBLookupComboBox1->text();
    Q_Titulo_Receber->disableControls();
    // The guard is declared before the preview, so the preview is destroyed first and the controls
    // come back after it, also when the printing throws.
    auto fim = qScopeGuard([this] { Q_Titulo_Receber->enableControls(); });
    // The report walks the dataset and not the grid. When the grid has sorted columns, the query
    // is run again before the report reads it.
    if (!OrdenacaoCxGrid.isEmpty()) {
        Q_Titulo_Receber->close();
        Q_Titulo_Receber->open();
    }
    ui::FormPtr<frame::TF_Preview> preview(ui::createForm<frame::TF_Preview>());
    preview->Execute(relatorio);
}

// ---- single-title report

void TF_Titulo_Receber_Novo::GeraRelatorio(double Chave, const QDate& Data, int GeraArquivo)
{
    // Runs the query for one title and then takes one of two ways: a preview window, or a PDF
    // whose bytes are stored in the database. The query is closed again on every way out.
    db::Query& q = *Q_RelatorioTituloReceber;
    q.close();
    q.paramByName(QStringLiteral("CHAVE")).setValue(Chave);
    q.paramByName(QStringLiteral("HOJE")).setAsDateTime(Data.startOfDay());
    q.open();
    auto fecha = qScopeGuard([&q] { q.close(); });
    // An empty result gives a message only in the preview call with 0. The storing call returns
    // without a sign, so its caller cannot tell that nothing was stored.
    if (q.isEmpty()) {
        if (GeraArquivo == 0)
            ui::messageDlg(QStringLiteral("Não Existe dados para ser impresso."), ui::mtInformation, ui::mbOK);
        return;
    }
    RelatorioTituloReceberManual relatorio(q);
    if (auto* usuario = relatorio.item<report::LabelItem>(QStringLiteral("lblUsuario")))
        usuario->text = QStringLiteral("Usuário: ") + frame::UsuarioBanco().trimmed();
    // Any value other than 1 leads to the preview, which shows the report and stores nothing.
    if (GeraArquivo != 1) {
        ui::FormPtr<frame::TF_Preview> preview(ui::createForm<frame::TF_Preview>());
        preview->Execute(relatorio);
        return;
    }
    // The bytes stored are what counts: the file is written in the user's own temporary folder and goes
    // away however this ends.
    const QString nome = q.fieldByName(QStringLiteral("ARQUIVO")).asString() + QStringLiteral(".PDF");
    const QString caminho = QDir(sys::Machine::userTempFolder()).filePath(nome);
    // Set before the file is written, so a partly written one is removed too. It is declared
    // before the QFile below and so runs after that one is closed; Windows does not remove a file
    // that is still open.
    auto apaga = qScopeGuard([&caminho] { QFile::remove(caminho); });
    report::DocumentOutput::savePdf(relatorio.render(), caminho);
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, arquivo.errorString()).toStdString());
    // The bytes go in as one parameter. The table keeps one row per title: a second report
    // replaces the name and the contents of the first, and the sequence number drawn for it is
    // left unused.
    const QByteArray pdf = arquivo.readAll();
    // one statement: inside the caller's transaction it joins it, otherwise it commits at once
    ConexaoPrincipal().exec(QStringLiteral(R"SQL(
INSERT INTO TALMO_FIN.TITULO_RECEBER_ANEXO (ID_TITULO_RECEBER_ANEXO, SEQUENCIAL_TITULO_RECEBER, NOME_RELATORIO,
                                            RELATORIO_APROVACAO)
VALUES (NEXTVAL('TALMO_FIN.SQ_TITULO_RECEBER_ANEXO'), $1, $2, $3)
ON CONFLICT (SEQUENCIAL_TITULO_RECEBER)
DO UPDATE SET NOME_RELATORIO = EXCLUDED.NOME_RELATORIO, RELATORIO_APROVACAO = EXCLUDED.RELATORIO_APROVACAO
)SQL"),
                   {Chave, nome, pdf});
}

// ---- slip inconsistencies

void TF_Titulo_Receber_Novo::InsereInconsistencia(double sequencial_titulo_receber, const QString& msg)
{
    // The key is drawn first and then written with the row. Each call adds a new row, so the same
    // message recorded twice for a title appears twice.
    const double id = frame::ProximoValorSequencia(QStringLiteral("TALMO_FIN.SQ_TITULO_RECEB_INCONSISTENCIA"));
    ConexaoPrincipal().exec(QStringLiteral("INSERT INTO TALMO_FIN.TITULO_RECEB_INCONSISTENCIA (ID_TITULO_RECEB_INCONSISTENCIA, "
                                  "SEQUENCIAL_TITULO_RECEBER, MENSAGEM) VALUES ($1, $2, $3)"),
                   {id, sequencial_titulo_receber, msg});
}

void TF_Titulo_Receber_Novo::view_TituloReceberGeradoButtonClick()
{
    // The window belongs to this call and is freed when showModal returns.
    ui::FormPtr<TF_Titulo_Receber_Inconsistencias> janela(ui::createForm<TF_Titulo_Receber_Inconsistencias>(this));
    janela->showModal();
}

// ---- reopening

void TF_Titulo_Receber_Novo::b_reaberturaClick()
{
    // Copies the stored title into a new row of the list and hands that row to the editor. Nothing
    // is posted here.
    const int usuario = frame::CodigoUsuarioBanco();
    const db::Result r = ConexaoPrincipal().exec(QStringLiteral(R"SQL(
SELECT numero_titulo, codigo_cliente, codigo_empenho, data_vencimento, data_vencimento_original, valor, multa,
       mora_diaria, desconto, data_desconto, abatimento, despesas, numero_titulo_banco, codigo_empresa_origem,
       codigo_representante, comissao, termo_responsabilidade, sequencial_especie_titulo
  FROM talmo_fin.titulo_receber
 WHERE sequencial_titulo_receber = $1
)SQL"),
                                        {Q_Titulo_Receber->fieldByName(QStringLiteral("CHAVE")).asVariant()});
    // Checked before the append, so a title that is no longer stored leaves the list as it was.
    if (r.rowCount() == 0)
        return;
    // The old key and kind have to be read before the append: afterwards the current row is the
    // new one and the same fields would give its values.
    const QVariant chaveAnterior = Q_Titulo_Receber->fieldByName(QStringLiteral("CHAVE")).asVariant();
    const QVariant especie = Q_Titulo_Receber->fieldByName(QStringLiteral("CODIGO_ESPECIE")).asVariant();
    const auto v = [&r](int col) { return r.value(0, col); };
    db::Query& t = *Q_Titulo_Receber;
    t.append();
    const auto grava = [&t](const char* campo, const QVariant& valor) { t.fieldByName(QLatin1String(campo)).setValue(valor); };
    // Title 1020 becomes 1020-1, and reopening that one gives 1020-1-1.
    grava("NUMERO_TITULO", v(0).toString() + QStringLiteral("-1"));
    grava("CODIGO_ESPECIE", especie);
    // the old title's columns, in the order read above (the discount date only when filled)
    const char* copiadas[] = {nullptr, "CODIGO_CLIENTE", "CODIGO_EMPENHO", "DATA_VENCIMENTO", "DATA_VENCIMENTO_ORIGINAL",
                              "VALOR", "MULTA", "MORA_DIARIA", "DESCONTO", "DATA_DESCONTO", "ABATIMENTO", "DESPESAS",
                              "NUMERO_TITULO_BANCO", "CODIGO_EMPRESA_ORIGEM", "CODIGO_REPRESENTANTE", "COMISSAO",
                              "TERMO_RESPONSABILIDADE", "SEQUENCIAL_ESPECIE_TITULO"};
    // Name and value are paired by position: entry 5 is VALOR and so is column 5 of the SELECT,
    // which means both lists must change together. Entry 0 has no name because the number is
    // written above with its suffix, and column 9 is the discount date.
    for (int col = 1; col < int(std::size(copiadas)); ++col)
        if (col != 9 || !db::isNull(v(col)))
            grava(copiadas[col], v(col));
    // Links the new title to the one it was made from.
    grava("SEQUENCIAL_TITULO_ANTERIOR", chaveAnterior);
    // The date comes from the server, so a wrong workstation clock does not reach the reopening
    // and issue dates.
    const QDate hoje = frame::DataHoraServidor().date();
    grava("DATA_REABERTURA", hoje.startOfDay());
    grava("DATA_EMISSAO", hoje.startOfDay());
    grava("ORIGEM", QStringLiteral("D"));
    grava("USUARIO_REABERTURA", usuario);
    // The new title gets the company in use now, while the origin company among the copied columns
    // stays that of the old title.
    grava("CODIGO_EMPRESA", frame::EmpresaAtual());
    F_Detalhe->AlteraRegistro(Q_Titulo_Receber);
}

} // namespace finance
