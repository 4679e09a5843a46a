// The slip window: creation, its queries, the managers' entry and the stored slips.
#include "finance/slips/tf_edoc_impressao_boleto.h"
#include "edoc/api/gerenciador_boletos.h"
#include "finance/slips/componente_cobrebemx.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/engine/layouts/slip_output.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/file_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/sys/desktop.h"
#include "platform/sys/machine.h"
#include "platform/sys/printers.h"
#include "platform/sys/process_runner.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/messages.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace finance::slips {

// Builds the slip window with its queries, stores generated slip PDFs in the database and hands
// them back as temporary files to view or print. The constructor fills the queries before
// FormCreate, which copies two of their texts. GravarBoletoImpresso writes a slip; carregarBoleto
// reads a title's newest row and passes the bytes to GravaBoletoTemporario, whose path
// EntregaBoleto opens or prints. GerenciarGeracaoBoleto only chooses codes before handing over to
// GerarBoleto. ID_SERASA_PEFIN_ITEM is shared state that decides which table a new slip is written
// to.
TF_eDocImpressaoBoleto* F_eDocImpressaoBoleto = nullptr;

namespace {

using frame::ConexaoPrincipal;

// The text is only assigned here; whoever uses the query binds its parameters and opens it.
std::unique_ptr<db::Query> consulta(const QString& nome, const char* sql)
{
    auto q = std::make_unique<db::Query>(nome);
    q->setSql(QString::fromUtf8(sql));
    return q;
}

constexpr const char* kSqlParametros = R"SQL(
SELECT VALOR_MINIMO_BOLETO, TAXA_ADICIONAL, DESCONTO_ABATIMENTO_BOLETO
  FROM TALMO_VEN.PARAMETROS
 WHERE CODIGO_EMPRESA = :codigo_empresa
)SQL";

constexpr const char* kSqlParametrosFinanceiro = R"SQL(
SELECT IMPRIME_COMPROVANTE_ENTREGA, CAMINHO_IMAGENS_COBREBEMX
  FROM TALMO_FIN.PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
)SQL";

// Under billing method "METODO_E" companies 1 and 2 collect as companies 3 and 4.
constexpr const char* kSqlDadosCedente = R"SQL(
SELECT E.RAZAO_SOCIAL CEDENTE, E.CGC, E.ENDERECO, E.CEP, E.BAIRRO, E.CIDADE, E.UF
  FROM TALMO_FIS.EMPRESA E
 WHERE E.CODIGO_EMPRESA =
       CASE WHEN (SELECT MAX(C.CALCULO_FATURAMENTO) FROM TALMO.CONFIG_TALMO C) = 'METODO_E'
            THEN CASE WHEN :EMPRESA = 1 THEN 3 WHEN :EMPRESA = 2 THEN 4 ELSE :EMPRESA END
            ELSE :EMPRESA
       END
)SQL";

// Both joins are outer joins on DUAL, so an unknown account or bank gives null columns instead of
// removing the row. A null UTILIZA_OBSERVACAO_BOLETO falls to the ELSE branches: the bank's text,
// with the variables flag at 0.
constexpr const char* kSqlObservacaoBanco = R"SQL(
SELECT CASE WHEN CC.UTILIZA_OBSERVACAO_BOLETO = 1 THEN CC.OBSERVACAO_BOLETO ELSE B.OBSERVACAO_BOLETO END
         OBSERVACAO_BOLETO,
       CASE WHEN CC.UTILIZA_OBSERVACAO_BOLETO = 1 THEN COALESCE(CC.GERAR_OBS_PADRAO_VARIAVEIS, 0) ELSE 0 END
         GERAR_OBS_PADRAO_VARIAVEIS
  FROM TALMO.DUAL D
  LEFT JOIN TALMO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE
  LEFT JOIN TALMO_FIN.BANCO B ON B.CODIGO_BANCO = :BANCO
)SQL";

} // namespace

QString SqlObservacaoBanco() { return QString::fromUtf8(kSqlObservacaoBanco); }

namespace {

// The account's half and the correspondent account's half, joined column by column.
constexpr const char* kSqlAgenciaBoleto = R"SQL(
SELECT MAX(X.CODIGO_AGENCIA_DEFAULT) CODIGO_AGENCIA_DEFAULT, MAX(X.DIGITO_AGENCIA_DEFAULT) DIGITO_AGENCIA_DEFAULT,
       MAX(X.NUMERO_CONTA_DEFAULT) NUMERO_CONTA_DEFAULT, MAX(X.DIGITO_CONTA_DEFAULT) DIGITO_CONTA_DEFAULT,
       MAX(X.PREFIXO_BOLETO_DEFAULT) PREFIXO_BOLETO_DEFAULT, MAX(X.POSTO_AGENCIA) POSTO_AGENCIA,
       MAX(X.CODIGO_AGENCIA_CORRESPONDENTE) CODIGO_AGENCIA_CORRESPONDENTE,
       MAX(X.DIGITO_AGENCIA_CORRESPONDENTE) DIGITO_AGENCIA_CORRESPONDENTE,
       MAX(X.NUMERO_CONTA_CORRESPONDENTE) NUMERO_CONTA_CORRESPONDENTE,
       MAX(X.DIGITO_CONTA_CORRESPONDENTE) DIGITO_CONTA_CORRESPONDENTE,
       MAX(X.PREFIXO_BOLETO_CORRESPONDENTE) PREFIXO_BOLETO_CORRESPONDENTE
  FROM (SELECT A.NUMERO_AGENCIA CODIGO_AGENCIA_DEFAULT, A.DIGITO_AGENCIA DIGITO_AGENCIA_DEFAULT,
               C.NUMERO_CONTA NUMERO_CONTA_DEFAULT, C.DIGITO DIGITO_CONTA_DEFAULT,
               C.PREFIXO_BOLETO PREFIXO_BOLETO_DEFAULT, A.POSTO_AGENCIA,
               NULL::VARCHAR CODIGO_AGENCIA_CORRESPONDENTE, NULL::VARCHAR DIGITO_AGENCIA_CORRESPONDENTE,
               NULL::VARCHAR NUMERO_CONTA_CORRESPONDENTE, NULL::VARCHAR DIGITO_CONTA_CORRESPONDENTE,
               NULL::VARCHAR PREFIXO_BOLETO_CORRESPONDENTE
          FROM TALMO_FIN.CONTA_CORRENTE C
          LEFT JOIN TALMO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
         WHERE C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE
        UNION ALL
        SELECT NULL, NULL, NULL, NULL, NULL, A.POSTO_AGENCIA,
               A.NUMERO_AGENCIA, A.DIGITO_AGENCIA, C.NUMERO_CONTA, C.DIGITO, C.PREFIXO_BOLETO
          FROM TALMO_FIN.CONTA_CORRENTE C
          LEFT JOIN TALMO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
         WHERE C.SEQUENCIAL_CONTA_CORRENTE = :SEQ_CONTA_CORRESPONDENTE) X
)SQL";

// Newest first; two slips of one second are told apart by their key.
constexpr const char* kSqlTituloReceberBoleto = R"SQL(
/*PRG# 0000*/
SELECT BOLETO_IMPRESSO, ID_TITULO_RECEBER_BOLETO, NOME_ARQUIVO
  FROM TALMO_FIN.TITULO_RECEBER_BOLETO
 WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER
 ORDER BY DATA_CRIACAO DESC, ID_TITULO_RECEBER_BOLETO DESC
)SQL";

constexpr const char* kSqlMetodoFaturamento = R"SQL(
/*PRG# 9070*/
SELECT CALCULO_FATURAMENTO FROM TALMO.CONFIG_TALMO
)SQL";

// The stored slip and the title's typed line in one statement: no typed line of a slip that is not stored.
constexpr const char* kSqlInsereBoleto = R"SQL(
WITH BOLETO AS (
INSERT INTO TALMO_FIN.TITULO_RECEBER_BOLETO
  (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO,
   ORIGEM, VALOR_BOLETO, LINHA_INSTRUCAO_1, LINHA_INSTRUCAO_2, LINHA_INSTRUCAO_3, LINHA_INSTRUCAO_4,
   LINHA_INSTRUCAO_5, LINHA_INSTRUCAO_6, LINHA_INSTRUCAO_7, LINHA_INSTRUCAO_8, MENSAGEM_COMPLETA, JUSTIFICATIVA)
VALUES (NEXTVAL('TALMO_FIN.SQ_TITULO_RECEBER_BOLETO'), $1, $2, $3, SESSION_USER, LOCALTIMESTAMP(0), $4, $5, $6, $7, $8, $9,
        $10, $11, $12, $13, $14, $15)
RETURNING SEQUENCIAL_TITULO_RECEBER)
UPDATE TALMO_FIN.TITULO_RECEBER T SET LINHA_DIGITAVEL_BOLETO = $16
  FROM BOLETO B WHERE T.SEQUENCIAL_TITULO_RECEBER = B.SEQUENCIAL_TITULO_RECEBER
)SQL";

// The positions must match the list built in GravarBoletoImpresso: PDF, name and typed line as $1
// to $3, the eight instruction lines as $4 to $11, the place of payment as $12 and the item key
// last.
constexpr const char* kSqlBoletoPefin = R"SQL(
UPDATE TALMO_FIN.SERASA_PEFIN_ITEM
   SET BOLETO_IMPRESSO = $1, NOME_ARQUIVO = $2, LINHA_DIGITAVEL = $3, LINHA_INSTRUCAO_1 = $4, LINHA_INSTRUCAO_2 = $5,
       LINHA_INSTRUCAO_3 = $6, LINHA_INSTRUCAO_4 = $7, LINHA_INSTRUCAO_5 = $8, LINHA_INSTRUCAO_6 = $9,
       LINHA_INSTRUCAO_7 = $10, LINHA_INSTRUCAO_8 = $11, LOCAL_PAGAMENTO = $12
 WHERE ID_SERASA_PEFIN_ITEM = $13
)SQL";

// The login user as the employee rows name it (in either case).
constexpr const char* kSqlModoEmissao = R"SQL(
SELECT MODO_EMISSAO_DOCUMENTO_EDOC FROM TALMO_RH.FUNCIONARIO WHERE UPPER(TRIM(USERNAME)) = UPPER(TRIM($1))
)SQL";

// A key written as a plain number (12345, not 12345.0).
QString chaveTexto(double chave) { return QString::number(qint64(chave)); }

// The eight instruction-line columns, empty (null, as the server keeps an empty text) where the slip has fewer.
QVariantList oitoLinhas(const QStringList& linhas)
{
    // Exactly eight values must come out, because the callers append them in the middle of a
    // positional parameter list. value(i) yields an empty text past the end of the list, so three
    // lines give three texts and five empty ones, and a ninth line is dropped.
    QVariantList v;
    for (int i = 0; i < 8; ++i)
        v << QVariant(linhas.value(i).left(70));
    return v;
}

} // namespace

// Title 12345 at 05/03/2024 14:07:09 gives "Tit1234505032024140709.pdf". The time goes down to the
// second only, so two calls for one title within the same second return the same name;
// GravaBoletoTemporario therefore still passes it through ReservaArquivoTemporario.
QString NomeArquivoBoletoTemporario(double SequencialTitulo, const QDateTime& agora)
{
    // Keeping just the digits removes the slashes, colons and space of the formatted time, which
    // would not do in a file name.
    QString digitos;
    for (QChar c : agora.toString(u"dd/MM/yyyy hh:mm:ss"_s))
        if (c.isDigit())
            digitos += c;
    return u"Tit"_s + chaveTexto(SequencialTitulo) + digitos + u".pdf"_s;
}

TF_eDocImpressaoBoleto::TF_eDocImpressaoBoleto(ui::Form* owner)
    : frame::TFilter(owner, u"F_eDocImpressaoBoleto"_s)
{
    setCaption(u"Detalhe Nota Faturada"_s);
    B_OK->setVisible(false);
    B_OK->setEnabled(false);
    B_Cancela->setVisible(false);
    B_Cancela->setEnabled(false);
    b_Sair = new ui::SpeedButton(ToolBar1, u"b_Sair"_s, u"&Sair"_s);
    b_Sair->onClick = [this] { b_SairClick(); };
    B_ImpressaoLaser = new ui::SpeedButton(ToolBar1, u"B_ImpressaoLaser"_s, u"&Impressão"_s);
    B_ImpressaoLaser->setVisible(false);
    B_ImpressaoLaser->onClick = [this] { B_ImpressaoLaserClick(); };
    criarConsultas();
    criarDuplicata();

    novoTituloBoleto();
    // Only registered here, after criarConsultas, because FormCreate reads the texts of queries
    // that must already exist.
    onCreate = [this] { FormCreate(); };
}

// Defaulted here and not in the header, where the classes held by the unique_ptr members are only
// forward-declared; deleting them needs the complete types included above.
TF_eDocImpressaoBoleto::~TF_eDocImpressaoBoleto() = default;

// Replaces the whole engine title, so nothing set for the previous slip carries over to the next.
// Any reference or pointer taken into the old gbBoleto is dangling after this call and must be
// fetched again.
void TF_eDocImpressaoBoleto::novoTituloBoleto()
{
    gbBoleto = std::make_unique<TgbTitulo>();
    gbBoleto->TipoOcorrencia = toRemessaRegistrar;
    gbBoleto->LocalPagamento = u"PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO"_s;
    gbBoleto->Cedente().TipoInscricao = tiPessoaFisica;
    gbBoleto->Sacado().TipoInscricao = tiPessoaFisica;
    gbBoleto->SacadoAvalista().TipoInscricao = tiPessoaFisica;
    for (TgbContaBancaria* conta : {&gbBoleto->Cedente().ContaBancaria(), &gbBoleto->Sacado().ContaBancaria(),
                                    &gbBoleto->SacadoAvalista().ContaBancaria()}) {
        conta->ImprimirDigitoBoleto = 0;
        conta->NossoNumeroRegraPadrao = 0;
    }
    gbBoleto->Cedente().Cedente7posicoes = false;
    gbBoleto->AceiteDocumento = adNao;
    gbBoleto->ImprimeComprovanteEntrega = aNao;
    gbBoleto->ImprimeFichaRegistro = tNao;
    gbBoleto->EspecieDocumento = edRecibo;
    gbBoleto->EmissaoBoleto = ebClienteEmite;
    gbBoleto->TipoIdentificadorBoleto = 4;
    gbBoleto->CobrancaRegistrada = 1;
}

// Queries made directly with make_unique start without SQL, unlike those made by consulta. The two
// carregarSql calls stay last so that each query created here exists by the time they run.
void TF_eDocImpressaoBoleto::criarConsultas()
{
    Q_Impressao_Boleto_Laser = std::make_unique<db::Query>(u"Q_Impressao_Boleto_Laser"_s);
    Q_Impressao_Boleto_Avulsa_Laser = std::make_unique<db::Query>(u"Q_Impressao_Boleto_Avulsa_Laser"_s);
    Q_Parametros = consulta(u"Q_Parametros"_s, kSqlParametros);
    Q_ParametrosFinanceiro = consulta(u"Q_ParametrosFinanceiro"_s, kSqlParametrosFinanceiro);
    Q_DadosCedente = consulta(u"Q_DadosCedente"_s, kSqlDadosCedente);
    Q_Observacao_Banco = consulta(u"Q_Observacao_Banco"_s, kSqlObservacaoBanco);
    Q_AgenciaBoleto = consulta(u"Q_AgenciaBoleto"_s, kSqlAgenciaBoleto);
    qryTituloReceberBoleto = consulta(u"qryTituloReceberBoleto"_s, kSqlTituloReceberBoleto);
    qryDadosEmail = std::make_unique<db::Query>(u"qryDadosEmail"_s);
    qryEntidade = std::make_unique<db::Query>(u"qryEntidade"_s);
    carregarSqlGeracao();
    carregarSqlNotificacao();
}

// Resets fields that callers set, among them Empresa, Imprimir, NotaDevolucao and
// ID_SERASA_PEFIN_ITEM. A caller must therefore assign its values after this has run, or they are
// overwritten.
void TF_eDocImpressaoBoleto::FormCreate()
{
    Empresa = 0;
    ID_SERASA_PEFIN_ITEM = 0;
    Imprimir = 1;
    NotaDevolucao = 0;
    reiniciarAvisoDestinatario();
    sql_boleto_laser = Q_Impressao_Boleto_Laser->sqlText();
    sql_boleto_avulso = Q_Impressao_Boleto_Avulsa_Laser->sqlText();
    {
        db::Query q;
        q.setSql(QString::fromUtf8(kSqlMetodoFaturamento));
        q.open();
        // An empty configuration table leaves the method blank instead of reading a field from a
        // row that is not there.
        Metodo_Faturamento = q.isEmpty() ? QString() : q.fieldByName(u"CALCULO_FATURAMENTO"_s).asString();
    }
    // Read once and kept as text: the slip code later compares them with method names such as
    // METODO_C and METODO_A. A changed setting has no effect on this window until FormCreate runs
    // again.
    Calculo_Mora = frame::ValorConfiguracao(u"CALCULO_MORA"_s).toString();
    Calculo_Multa = frame::ValorConfiguracao(u"CALCULO_MULTA"_s).toString();
}

void TF_eDocImpressaoBoleto::b_SairClick() { close(); }

// Turns the request into the two codes GerarBoleto expects. Any operation other than opVisualizar
// runs as origin "A", operation "N". opVisualizar runs as operation "I", with origin "M" if a
// manager is on display with its NFSe tab visible and "A" otherwise.
bool TF_eDocImpressaoBoleto::GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel)
{
    QString origem = u"A"_s;
    QString operacao = u"N"_s;
    if (Operacao == TOperacaoBoleto::opVisualizar) {
        operacao = u"I"_s;
        // The document-server manager is looked at first.
        for (edoc::GerenciadorBoletos* g : {edoc::gerenciadorServidorBoletos(), edoc::gerenciadorNativoBoletos()})
            if (g && g->gerenciadorExibido() && g->abaNFSeVisivel()) {
                // One matching manager is enough, and a null manager has been skipped by the test
                // above.
                origem = u"M"_s;
                break;
            }
    }
    // This entry fixes the remaining arguments: value option 0, today as the base date, no
    // justification and no regeneration.
    return GerarBoleto(origem, operacao, 0, QDate::currentDate(), QString(), false, Enviar, SomenteLinhaDigitavel);
}

// Reuses an open result when each parameter is already bound to the same value; otherwise it
// closes, rebinds and reopens. With titles of accounts 7, 7 and 9 in a row, the second call
// returns at once and the third reads again. Because an unchanged key is not read again, a caller
// that needs fresh rows must close the query first.
void TF_eDocImpressaoBoleto::abrirComParametros(db::Query& q,
                                               const std::vector<std::pair<QString, QVariant>>& parametros)
{
    bool iguais = q.active();
    for (const auto& [nome, valor] : parametros) {
        // After the first difference p stays null for the remaining parameters, so iguais cannot
        // become true again.
        const db::Param* p = iguais ? q.params().findParam(nome) : nullptr;
        // An unbound parameter counts as different, and null matches only null, so a null account
        // is never taken for one with a value.
        iguais = p && p->bound
                 && (p->isNull() ? db::isNull(valor) : !db::isNull(valor) && p->value() == valor);
    }
    if (iguais)
        return;
    q.close();
    for (const auto& [nome, valor] : parametros)
        q.params().setValue(nome, valor);
    q.open();
}

QString GravaBoletoTemporario(double SequencialTitulo, const QString& NomeArquivo, const QByteArray& Conteudo)
{
    // Only the name's last part is kept: a stored "../x.pdf" or "a/b.pdf" never leaves the folder.
    QString nome = QFileInfo(NomeArquivo.trimmed().replace(u'\\', u'/')).fileName();
    // The name may come out blank or as a dot entry, neither of which can name a file, so the
    // title's own temporary name takes its place.
    if (nome.isEmpty() || nome == u"."_s || nome == u".."_s)
        nome = NomeArquivoBoletoTemporario(SequencialTitulo, QDateTime::currentDateTime());
    QString caminho;
    try {
        caminho = ReservaArquivoTemporario(nome);
    } catch (const std::exception&) {
        // A failed reservation becomes an empty path, the same answer as a failed write, so
        // callers have one failure value to test.
        return {};
    }
    // QSaveFile writes to a side file and puts it in place only on commit. A short write or a
    // failed commit therefore returns empty without leaving a half-written PDF under the path.
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(Conteudo) != Conteudo.size() || !arquivo.commit())
        return {};
    return caminho;
}

// The query sorts newest first, so the row it stands on after opening is the latest slip. No
// stored slip, a database exception and a failed file write all return an empty path, which the
// caller cannot tell apart.
QString TF_eDocImpressaoBoleto::carregarBoleto(double SequencialTitulo)
{
    try {
        // Closed and opened on each call, not reused through abrirComParametros, because another
        // slip may have been stored for the same title in the meantime.
        qryTituloReceberBoleto->close();
        qryTituloReceberBoleto->params().setValue(u"SEQUENCIAL_TITULO_RECEBER"_s, qint64(SequencialTitulo));
        qryTituloReceberBoleto->open();
        if (qryTituloReceberBoleto->isEmpty()) {
            qryTituloReceberBoleto->close();
            return {};
        }
        const QString nome = qryTituloReceberBoleto->fieldByName(u"NOME_ARQUIVO"_s).asString();
        const QByteArray pdf = qryTituloReceberBoleto->fieldByName(u"BOLETO_IMPRESSO"_s).asBytes();
        // Name and bytes are already held in local variables, so the query can be closed before
        // the file is written.
        qryTituloReceberBoleto->close();
        return GravaBoletoTemporario(SequencialTitulo, nome, pdf);
    } catch (const std::exception&) {
        return {};
    }
}

bool TF_eDocImpressaoBoleto::ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar)
{
    try {
        const QString caminho = carregarBoleto(SequencialTitulo);
        if (caminho.isEmpty())
            return false;
        EntregaBoleto(caminho, Visualizar);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool EntregaBoleto(const QString& Arquivo, bool Visualizar, bool EscolheImpressora)
{
    // Used only in the messages, so the user can find the file; the desktop calls receive the path
    // as it was passed in.
    const QString local = QDir::toNativeSeparators(QFileInfo(Arquivo).absoluteFilePath());
    if (Visualizar) {
        if (sys::Desktop::openFile(Arquivo))
            return true;
        ui::messageDlg(u"Não há programa nesta estação que abra o boleto em PDF.\rO arquivo está em: %1"_s.arg(local),
                       ui::mtWarning, ui::mbOK);
        return false;
    }
    sys::PrinterChoice escolha;
    // The dialog opens only when a printer is to be chosen. Cancelling it returns false without a
    // message, since the user made that decision.
    if (EscolheImpressora && !ui::choosePrinter(escolha))
        return false;
    const sys::ProcessResult r =
        EscolheImpressora ? sys::Desktop::printFile(Arquivo, escolha) : sys::Desktop::printFile(Arquivo);
    if (!r.succeeded()) {
        ui::messageDlg(u"O boleto não pôde ser impresso: não há sistema de impressão que o aceite nesta estação.\r"
                       "O arquivo está em: %1"_s.arg(local),
                       ui::mtError, ui::mbOK);
        return false;
    }
    // A print without a dialog ends silently; the confirmations below are only for a user who has
    // just chosen a destination.
    if (!EscolheImpressora)
        return true;
    // A choice that goes to a file is confirmed with the file's path, and one that goes to a
    // printer with its name. A blank printer name is shown as "padrão", the default printer.
    ui::messageDlg(escolha.toFile() ? u"Boleto gravado em %1."_s.arg(QDir::toNativeSeparators(escolha.outputFile))
                                     : u"Boleto enviado para a impressora %1."_s.arg(
                                           escolha.printer.isEmpty() ? u"padrão"_s : escolha.printer),
                   ui::mtInformation, ui::mbOK);
    return true;
}

// Asks for the constant 1 with LIMIT 1, so no PDF bytes are fetched merely to learn that a row
// exists. Nothing is caught here: a database exception reaches the caller and is not mistaken for
// "no slip".
bool TF_eDocImpressaoBoleto::ExisteBoletoGerado(double SequencialTitulo)
{
    const db::Result r = ConexaoPrincipal().exec(
        u"SELECT 1 FROM TALMO_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = $1 LIMIT 1"_s,
        {qint64(SequencialTitulo)});
    return r.rowCount() > 0;
}

// Loads the whole PDF into memory, then takes one of two routes: the credit-bureau item when
// ID_SERASA_PEFIN_ITEM is set, otherwise a new row for the title. Earlier rows of the title are
// kept, which is why the readers have to sort by creation date.
bool TF_eDocImpressaoBoleto::GravarBoletoImpresso(const QString& Arquivo, const QString& Origem,
                                                  const QStringList& MensagemInstrucao, const QString& LocalPagamento,
                                                  const QStringList& LinhasInstrucao, const QString& LinhaDigitavel,
                                                  const QString& Justificativa, double ValorBoleto,
                                                  double SequencialTitulo)
{
    QFile arquivo(Arquivo);
    // An unreadable file raises before any statement is sent, so neither table is touched.
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            u"Não foi possível ler o boleto %1: %2"_s.arg(Arquivo, arquivo.errorString()).toStdString());
    const QByteArray pdf = arquivo.readAll();
    const QString nome = QFileInfo(Arquivo).fileName();
    const QVariantList linhas = oitoLinhas(LinhasInstrucao);
    db::Connection& c = ConexaoPrincipal();
    // This route overwrites the slip held on the item and leaves the title's rows and typed line
    // alone. Origin, messages, justification and value are not recorded here.
    if (ID_SERASA_PEFIN_ITEM != 0) {
        QVariantList p{pdf, nome, LinhaDigitavel};
        // Appending one QVariantList to another adds its elements one by one: 3 + 8 + 1 + 1 gives
        // the 13 values the statement numbers.
        p << linhas << QVariant(LocalPagamento.left(70)) << qint64(ID_SERASA_PEFIN_ITEM);
        c.exec(QString::fromUtf8(kSqlBoletoPefin), p);
        return true;
    }
    QString mensagem;
    // Each message line gets its own line ending, the last one included; an empty list gives an
    // empty text.
    for (const QString& l : MensagemInstrucao)
        mensagem += l + u"\r\n"_s;
    // The amount is bound as a decimal, so the column does not receive a binary floating-point
    // number.
    db::Decimal valor;
    db::Decimal::fromDouble(ValorBoleto, valor);
    QVariantList p{qint64(SequencialTitulo), nome, pdf, Origem, QVariant::fromValue(valor)};
    // 5 + 8 + 3 gives the 16 values of the statement. The typed line must stay last, as $16,
    // because the UPDATE part uses it and not the inserted row.
    p << linhas << mensagem << Justificativa << LinhaDigitavel;
    c.exec(QString::fromUtf8(kSqlInsereBoleto), p);
    return true;
}

// Prints or opens a whole run as one merged file. An exception from the mode query, the merge or
// the delivery is turned into false.
bool TF_eDocImpressaoBoleto::ImprimeBoletosGerados(const QStringList& Boletos)
{
    try {
        const db::Result modo = ConexaoPrincipal().exec(QString::fromUtf8(kSqlModoEmissao), {frame::UsuarioBanco()});
        // A user without an employee row, or with a mode other than "V", leaves the decision to
        // Imprimir.
        const bool sempreVisualiza = modo.rowCount() > 0 && modo.value(0, 0).toString() == u"V"_s;
        if (Boletos.isEmpty()) {
            // A run driven by a receivable-title window gets false and no box, so that window can
            // report it itself; elsewhere the user is told and the call counts as handled.
            if (ImpressaoBoletoPelaTelaTituloReceber)
                return false;
            ui::messageDlg(u"Nenhum Boleto a Ser Impresso!"_s, ui::mtInformation, ui::mbOK);
            return true;
        }
        // Each run its own merged file: a viewer still showing an earlier one keeps it.
        const QString unido =
            frame::UnePDFs(Boletos, QFileInfo(ReservaArquivoTemporario(u"Merge.pdf"_s)).fileName());
        if (!QFileInfo(unido).isFile())
            return true;
        // Mode "V" opens the file even when Imprimir is 1, and Imprimir 0 opens it in any mode.
        // Otherwise it goes to the default printer, because the last argument turns the printer
        // dialog and the confirmation off.
        EntregaBoleto(unido, sempreVisualiza || Imprimir == 0, false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace finance::slips
