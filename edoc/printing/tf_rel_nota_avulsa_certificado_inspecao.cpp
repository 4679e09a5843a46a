/*
 * Prints the transit guide or sanitary certificate of one outgoing invoice as a page of text.
 * MostraCertificadoInspecao reads the invoice's identifying row and opens the parameter dialog on
 * it. Preview and print both go through executa, which opens the line query, sizes RDprint1 for
 * the configured routine, runs that routine on the dialog and passes the finished text to the
 * viewer or the printer. Routines are found by name in one shared map that installation libraries
 * fill, and they draw the form's body. A routine relies on executa having opened Q_Relatorio,
 * emptied RDprint1 and reset the DIVERSOS flags before it starts.
 */
#include "edoc/printing/tf_rel_nota_avulsa_certificado_inspecao.h"
#include "frame/print/tf_preview.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/installation_settings.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/report/raw_printer.h"
#include "platform/sys/printers.h"
#include "platform/ui/abort.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/memo.h"
#include "platform/ui/messages.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include <QFontDatabase>
#include <QScopeGuard>
#include <QWidget>
#include <exception>
#include <stdexcept>

namespace edoc {

namespace {

// These names have constants because code outside the geometry table also tests them: the first
// selects the line query's variant, the other two depend on the products being edible. The
// comparison is exact and case-sensitive, so they must match the configured name letter for
// letter.
const QString kGuiaZidiz = QStringLiteral("ex_impressao_guia_transito_zidiz");
const QString kGuiaZkwDune = QStringLiteral("ex_impressao_guia_transito_zkw_dune");
const QString kGuiaWqxProvendas = QStringLiteral("ex_impressao_guia_transito_wqx_provendas");

QString sqlVerificaImprimeDados()
{
    return QStringLiteral("SELECT IMPRIME_DADOS_CERTIFICADO, CODIGO_EMPRESA\n"
                          "  FROM TALMO_VEN.PARAMETROS\n"
                          " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
}

// COALESCE covers a parameter row whose columns are null. A company with no row at all gets an
// empty result, and FormShow handles that case itself.
QString sqlParametroImpressao()
{
    return QStringLiteral("SELECT /*PRG 6005*/\n"
                          "       COALESCE(SERIE_CERTIFICADO, '1') SERIE,\n"
                          "       COALESCE(GRAUS_CERTIFICADO, '0') GRAUS,\n"
                          "       COALESCE(VIAS_CERTIFICADO, 3) VIAS,\n"
                          "       INFORMAR_NUMERO_SIF\n"
                          "  FROM TALMO_VEN.PARAMETROS\n"
                          " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
}

// The printed invoice's company only: another company's invoice of the same number is not this shipment.
QString sqlComestivel()
{
    // DISTINCT leaves at most one row per COMESTIVEL value and the ascending order puts the lowest
    // first, so an invoice mixing 0 and 1 is read as 0. The inner join to PRODUTO drops items that
    // match no product, unlike the LEFT JOIN in sqlRelatorio, so an invoice can have lines to
    // print and still give no row here.
    return QStringLiteral("SELECT /*PRG#8939*/ DISTINCT COALESCE(P.COMESTIVEL, 0) COMESTIVEL\n"
                          "  FROM TALMO_MAT.NOTA_SAIDA NS\n"
                          "  JOIN TALMO_MAT.ITEM_NOTA_SERVICO I ON I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
                          "  JOIN TALMO_VEN.PRODUTO P ON P.CODIGO_PRODUTO = I.CODIGO_PRODUTO\n"
                          " WHERE NS.NOTA_SAIDA = :NOTA_SAIDA\n"
                          "   AND NS.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                          " ORDER BY 1");
}

// The query comes back unopened and owned by the caller; parameters are bound just before each
// opening.
std::unique_ptr<db::Query> consultaCertificado(const QString& nome, const QString& sql)
{
    auto q = std::make_unique<db::Query>(nome);
    q->setSql(sql);
    return q;
}

// The label is created before its edit and is not returned, so only the edit can be changed later.
// No positions are given: the order of the calls and the newRow calls between them lay out the
// dialog.
ui::MaskEdit* campoCertificado(ui::Form* form, const QString& nome, const QString& rotulo, int largura)
{
    new ui::Label(form, QStringLiteral("lbl") + nome, rotulo);
    auto* e = new ui::Edit(form, nome);
    e->setWidth(largura);
    return e;
}

} // namespace

// The function-local static is built on the first call, so code that runs during static
// initialisation can use it without depending on the order in which source files are initialised.
frame::CreationPoint<ui::Form*, ui::Form*, const NotaCertificado&>& certificadoInspecaoCreation()
{
    static frame::CreationPoint<ui::Form*, ui::Form*, const NotaCertificado&> point(
        QStringLiteral("TF_Rel_Nota_Avulsa_Certificado_Inspecao"));
    return point;
}

// The dataset must stand on a row and carry all five columns under exactly these names, which is
// why the query in MostraCertificadoInspecao aliases its city and company expressions. The values
// are copied out, so the result outlives the dataset.
NotaCertificado notaCertificado(const db::Dataset& linha)
{
    NotaCertificado nota;
    nota.SequencialNotaSaida = linha.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).asFloat();
    nota.NotaSaida = linha.fieldByName(QStringLiteral("NOTA_SAIDA")).asFloat();
    nota.CodigoEmpresa = int(linha.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());
    nota.Cidade = linha.fieldByName(QStringLiteral("CIDADE")).asString();
    nota.NomeEmpresa = linha.fieldByName(QStringLiteral("NOME_EMPRESA")).asString();
    return nota;
}

// SequencialNotaSaida is the row's key, not the invoice number printed on the document. The call
// returns only when the modal dialog has closed.
void MostraCertificadoInspecao(double SequencialNotaSaida)
{
    db::Query q(QStringLiteral("Q_NotaCertificado"));
    q.setSql(QStringLiteral("SELECT NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA, NS.CODIGO_EMPRESA, CONCAT(E.CIDADE, ' - ', E.UF) CIDADE,\n"
                            "       E.RAZAO_SOCIAL NOME_EMPRESA\n"
                            "  FROM TALMO_MAT.NOTA_SAIDA NS\n"
                            "  JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = NS.CODIGO_EMPRESA\n"
                            " WHERE NS.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA"));
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).setAsFloat(SequencialNotaSaida);
    q.open();
    // Raised before the dialog exists, so nothing has to be released. The cast to qint64 keeps the
    // number readable in the message: as a double, 1234567 would appear as 1.23457e+06.
    if (q.isEmpty())
        throw std::runtime_error(QStringLiteral("Nota de saída %1 não encontrada!").arg(qint64(SequencialNotaSaida)).toStdString());
    ui::Form* dialogo = certificadoInspecaoCreation().create(nullptr, notaCertificado(q));
    // Releases the dialog also when showModal leaves by an exception.
    const auto libera = qScopeGuard([dialogo] { dialogo->release(); });
    dialogo->showModal();
}

// One map serves the whole process, so routines registered during one dialog stay available to the
// next.
std::map<QString, RotinaImpressaoInspecao>& rotinasImpressaoInspecao()
{
    static std::map<QString, RotinaImpressaoInspecao> rotinas;
    return rotinas;
}

void carregaRotinasInspecaoInstalacao()
{
    // The registry handed to the libraries is a local object: a library may use the pointer only
    // during its entry call and must not keep it.
    struct Registro : RegistroRotinasInspecao {
        void registra(const QString& nome, RotinaImpressaoInspecao rotina) override
        {
            // An empty name or an empty function is dropped. A name registered twice keeps the
            // later routine, because the assignment replaces the earlier one.
            if (!nome.isEmpty() && rotina)
                rotinasImpressaoInspecao()[nome] = std::move(rotina);
        }
    } registro;
    frame::loadInstallationPlugins(QStringLiteral("InspectionPrintRoutines"), kEntradaRotinasInspecao, &registro);
}

// For these routines executa queries the products first and leaves the answer in
// layout_comestivel. Only the first of the two has a page size that varies with it; the other has
// a fixed entry in the table and can read the field itself.
bool rotinaDependeComestivel(const QString& rotina) { return rotina == kGuiaZkwDune || rotina == kGuiaWqxProvendas; }

// Any tipo other than 0 is treated as a certificate. The sizes describe the paper: 57 lines at 8
// per inch take 7.125 inches, and 155 columns at 20 per inch take 7.75. An unlisted name is no
// error here; it gets a default, and executaRotina decides later whether the routine exists.
GeometriaFormulario geometriaFormularioInspecao(int tipo, const QString& rotina, bool comestivel)
{
    if (tipo == 0) {
        static const std::map<QString, GeometriaFormulario> guias = {
            {QStringLiteral("ex_impressao_guia_transito_quivel_para"), {51, 136, 0, 0}},
            {QStringLiteral("ex_impressao_guia_transito_menduri"), {57, 155, 8, 20}},
            {QStringLiteral("ex_ImpressaoGuiaTransitoMenduriZidiz"), {57, 155, 8, 20}},
            {QStringLiteral("ex_impressao_guia_transito_menduri_iguatemi"), {57, 155, 8, 20}},
            {kGuiaZidiz, {44, 136, 6, 20}},
            {QStringLiteral("ex_impressao_guia_transito_pradomar"), {64, 160, 8, 17}},
            {QStringLiteral("ex_impressao_guia_transito_lantevari"), {51, 136, 6, 17}},
            {QStringLiteral("ex_ImpressaoGuiaTransitoCalvesi"), {48, 133, 6, 17}},
            {QStringLiteral("ex_impressao_guia_transito_vel_durano"), {64, 133, 8, 17}},
            {QStringLiteral("ex_impressao_guia_transito_mivaro_davivevovar"), {48, 136, 0, 0}},
            {kGuiaWqxProvendas, {44, 136, 6, 17}},
        };
        // Handled before the table because one name has two forms: edible products give 63 lines
        // by 140 columns at 8 lines per inch, others 44 by 136 at 6, both at 17 characters per
        // inch.
        if (rotina == kGuiaZkwDune)
            return comestivel ? GeometriaFormulario{63, 140, 8, 17} : GeometriaFormulario{44, 136, 6, 17};
        // An unlisted guide gets 44 lines by 136 columns, with the document's line spacing and
        // pitch left as they are.
        const auto it = guias.find(rotina);
        return it != guias.end() ? it->second : GeometriaFormulario{44, 136, 0, 0};
    }
    // Copied into the static table when it is first built. Changing this value changes every
    // certificate entry that names it.
    const GeometriaFormulario menduri{57, 155, 8, 20};
    static const std::map<QString, GeometriaFormulario> certificados = {
        {QStringLiteral("ex_impressao_certificado_sanitario_selbrano"), {51, 0, 0, 0}},
        {QStringLiteral("ex_impressao_certificado_sanitario_quivel_para"), {51, 0, 0, 0}},
        {QStringLiteral("ex_impressao_certificado_sanitario_menduri"), menduri},
        {QStringLiteral("ex_impressao_certificado_sanitario_radizo"), menduri},
        {QStringLiteral("ex_impressao_certificado_sanitario_menduri_iguatemi"), menduri},
        {QStringLiteral("ex_ImpressaoCertificadoSanitarioMenduriZidiz"), menduri},
        {QStringLiteral("ex_impressao_certificado_sanitario_menduri_jiparana"), menduri},
        {QStringLiteral("ex_impressao_certificado_sanitario_pradomar"), {64, 160, 8, 17}},
        {QStringLiteral("ex_ImpressaoCertificadoSanitarioCalvesi"), {48, 133, 6, 17}},
        {QStringLiteral("ex_impressao_certificado_sanitario_vel_durano"), {64, 133, 8, 17}},
        {QStringLiteral("ex_impressao_certificado_sanitario_zkw_dune"), {44, 136, 6, 17}},
        {QStringLiteral("ex_impressao_certificado_sanitario_wqx_provendas"), {48, 136, 6, 17}},
    };
    // An unlisted certificate fixes only the 44 lines; columns, spacing and pitch stay as the
    // document has them.
    const auto it = certificados.find(rotina);
    return it != certificados.end() ? it->second : GeometriaFormulario{44, 0, 0, 0};
}

// Applied to 44 lines by 142 columns at 6 lines per inch, {51, 136, 0, 0} gives 51 by 136 and
// leaves the 6 and the pitch alone.
void aplicaGeometria(report::TextDocument& documento, const GeometriaFormulario& g)
{
    if (g.linhas > 0)
        documento.lines = g.linhas;
    if (g.colunas > 0)
        documento.columns = g.colunas;
    if (g.linhasPorPolegada > 0)
        documento.linesPerInch = g.linhasPorPolegada;
    // Only 20 and 17 have a pitch here. Any other number, like zero, leaves the current pitch, so
    // a form with a new pitch needs a branch of its own.
    if (g.caracteresPorPolegada == 20)
        documento.pitch = report::TextDocument::Pitch::Cpi20;
    else if (g.caracteresPorPolegada == 17)
        documento.pitch = report::TextDocument::Pitch::Cpi17;
}

// Without the combined code the lines carry DATA_EMISSAO; with it they carry CODIGO_PRODUTO_SIF
// and no date. A routine must read only the column its variant has.
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::sqlRelatorio(bool comCodigoProdutoSif)
{
    // Each optional column is paired with a grouping term below: codigoSif with grupoSif,
    // dataEmissao with grupoData. Both halves must switch together, since PostgreSQL rejects a
    // selected column that is neither grouped nor aggregated.
    const QString codigoSif = comCodigoProdutoSif
                                  ? QStringLiteral("I.CODIGO_PRODUTO || '/' || E.SIF CODIGO_PRODUTO_SIF,\n               ")
                                  : QString();
    const QString dataEmissao = comCodigoProdutoSif ? QString() : QStringLiteral("NS.DATA_EMISSAO,\n               ");
    const QString grupoSif = comCodigoProdutoSif ? QStringLiteral(", I.CODIGO_PRODUTO || '/' || E.SIF") : QString();
    const QString grupoData = comCodigoProdutoSif ? QString() : QStringLiteral(", NS.DATA_EMISSAO");
    // The inner aggregates work per group and the OVER () around them spans all groups, so every
    // line repeats the invoice-wide figures. Two groups weighing 100 and 250 both show PESO_TOTAL
    // 350 and QUANTIDADE_TOTAL 2, which counts lines, not units. Equal minimum and maximum mean a
    // single consignee, destination or address; otherwise the text is DIVERSOS. The :NOTA_SAIDA
    // parameter takes the sequential key despite its name, and an invoice whose SITUACAO is not
    // 'I' returns nothing.
    return QStringLiteral(
               "SELECT X.*,\n"
               "       CASE WHEN X.NOTA_INI = X.NOTA_FIM THEN X.NOTA_INI::TEXT ELSE X.NOTA_INI || ' a ' || X.NOTA_FIM END NOTAS,\n"
               "       CASE WHEN X.CONSIGNATARIO_INI = X.CONSIGNATARIO_FIM THEN X.CONSIGNATARIO_INI ELSE 'DIVERSOS' END CONSIGNATARIO,\n"
               "       CASE WHEN X.DESTINO_INI = X.DESTINO_FIM THEN X.DESTINO_INI ELSE 'DIVERSOS' END DESTINO,\n"
               "       CASE WHEN X.ENDERECO_DESTINO_INI = X.ENDERECO_DESTINO_FIM THEN X.ENDERECO_DESTINO_INI ELSE 'DIVERSOS' END ENDERECO_DESTINO,\n"
               "       CASE WHEN X.PRODUTO IS NULL THEN X.VOLUME1 ELSE X.VOLUME2 END NATUREZA_VOLUME\n"
               "  FROM (SELECT %1COALESCE(P.DESCRICAO_CERTIFICADO, I.DESCRICAO) DESCRICAO,\n"
               "               I.CODIGO_UNIDADE_MEDIDA VOLUME1,\n"
               "               E.CIDADE || ' - ' || E.UF PONTO_EMBARQUE,\n"
               "               E.CIDADE,\n"
               "               E.ENDERECO ENDERECO_ORIGEM,\n"
               "               E.RAZAO_SOCIAL REMETENTE,\n"
               "               E.RAZAO_SOCIAL EMBARCADOR,\n"
               "               COALESCE(MAX(NS.MARCA), ' ') MARCA,\n"
               "               MIN(MIN(C.RAZAO_SOCIAL)) OVER () CONSIGNATARIO_INI,\n"
               "               MAX(MAX(C.RAZAO_SOCIAL)) OVER () CONSIGNATARIO_FIM,\n"
               "               E.ESTABELECIMENTO_ORIGEM,\n"
               "               E.SIF,\n"
               "               MIN(MIN(C.CIDADE || ' - ' || C.UF)) OVER () DESTINO_INI,\n"
               "               MAX(MAX(C.CIDADE || ' - ' || C.UF)) OVER () DESTINO_FIM,\n"
               "               MIN(MIN(C.ENDERECO || ' ' || C.NUMERO)) OVER () ENDERECO_DESTINO_INI,\n"
               "               MAX(MAX(C.ENDERECO || ' ' || C.NUMERO)) OVER () ENDERECO_DESTINO_FIM,\n"
               "               MIN(NS.NOTA_SAIDA) OVER () NOTA_INI,\n"
               "               MAX(NS.NOTA_SAIDA) OVER () NOTA_FIM,\n"
               "               SUM(I.QUANTIDADE) QUANTIDADE,\n"
               "               SUM(I.PESO) PESO,\n"
               "               %2COUNT(*) OVER () QUANTIDADE_TOTAL,\n"
               "               SUM(SUM(I.PESO)) OVER () PESO_TOTAL,\n"
               "               P.ESPECIE_VOLUME VOLUME2,\n"
               "               I.CODIGO_PRODUTO PRODUTO,\n"
               "               NS.NOTA_SAIDA\n"
               "          FROM TALMO_MAT.NOTA_SAIDA NS\n"
               "          JOIN TALMO_FIN.CLIENTE C ON C.ID_ENTIDADE = NS.ID_ENTIDADE\n"
               "          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = NS.CODIGO_EMPRESA\n"
               "          JOIN TALMO_MAT.ITEM_NOTA_SERVICO I ON I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
               "          LEFT JOIN TALMO_VEN.PRODUTO P ON P.CODIGO_PRODUTO = I.CODIGO_PRODUTO\n"
               "         WHERE NS.SEQUENCIAL_NOTA_SAIDA = :NOTA_SAIDA\n"
               "           AND NS.SITUACAO = 'I'\n"
               "         GROUP BY I.DESCRICAO, P.DESCRICAO_CERTIFICADO, I.CODIGO_UNIDADE_MEDIDA, I.CODIGO_PRODUTO,\n"
               "                  P.ESPECIE_VOLUME, NS.NOTA_SAIDA%3, E.CIDADE, E.UF, E.ENDERECO, E.RAZAO_SOCIAL,\n"
               "                  E.ESTABELECIMENTO_ORIGEM, E.SIF%4) X\n"
               " ORDER BY X.DESCRICAO")
        .arg(codigoSif, dataEmissao, grupoData, grupoSif);
}

// Builds the controls and queries but reads no data; the company's values arrive in FormShow, once
// the dialog is shown.
TF_Rel_Nota_Avulsa_Certificado_Inspecao::TF_Rel_Nota_Avulsa_Certificado_Inspecao(ui::Form* owner,
                                                                                 const NotaCertificado& nota)
    : frame::TF_Print_Form(owner, QStringLiteral("F_Rel_Nota_Avulsa_Certificado_Inspecao"))
    , Nota(nota)
{
    setCaption(QStringLiteral("Parâmetros de Impressão do Certificado / Guia"));
    setMargins(10);
    rgTipoDocumento = new ui::RadioGroup(this, QStringLiteral("rgTipoDocumento"), QStringLiteral("Tipo de Documento"));
    rgTipoDocumento->setItems({QStringLiteral("Guia Trânsito"), QStringLiteral("Certificado Sanitário")});
    rgTipoDocumento->setColumns(2);
    // Nothing is preselected, so the user must choose a document type; executa refuses the -1.
    rgTipoDocumento->setItemIndex(-1);
    rgTipoDocumento->setWidth(420);
    newRow();
    edSerie = campoCertificado(this, QStringLiteral("edSerie"), QStringLiteral("Série"), 50);
    edSerie->setText(QStringLiteral("1"));
    edGrau1 = campoCertificado(this, QStringLiteral("edGrau1"), QStringLiteral("Graus"), 50);
    edGrau1->setText(QStringLiteral("0"));
    edGrau2 = new ui::Edit(this, QStringLiteral("edGrau2"));
    edGrau2->setWidth(70);
    edGrau2->setText(QStringLiteral("GRAUS"));
    edVias = campoCertificado(this, QStringLiteral("edVias"), QStringLiteral("Vias"), 40);
    edVias->setKeyFilter(ui::KeyFilter::Digits);
    newRow();
    AdrockDateTimeEdit3 = campoCertificado(this, QStringLiteral("AdrockDateTimeEdit3"), QStringLiteral("Hora Lacre"), 60);
    AdrockDateTimeEdit3->setEditMask(QStringLiteral("!90:00;1;_"));
    edNumeroLacre = campoCertificado(this, QStringLiteral("edNumeroLacre"), QStringLiteral("Número Lacre"), 160);
    newRow();
    edtEstabelecimentoOrigem = campoCertificado(this, QStringLiteral("edtEstabelecimentoOrigem"),
                                                QStringLiteral("Estabelecimento de Origem"), 280);
    edtEstabelecimentoOrigem->setCharCase(ui::CharCase::Upper);
    newRow();
    edMeioTransporte = campoCertificado(this, QStringLiteral("edMeioTransporte"), QStringLiteral("Meio Transporte"), 180);
    edMeioTransporte->setCharCase(ui::CharCase::Upper);
    edPlaca = campoCertificado(this, QStringLiteral("edPlaca"), QStringLiteral("Placa"), 90);
    edPlaca->setCharCase(ui::CharCase::Upper);
    LblSIF = new ui::Label(this, QStringLiteral("LblSIF"), QStringLiteral("SIF"));
    EdtSif = new ui::Edit(this, QStringLiteral("EdtSif"));
    EdtSif->setWidth(70);
    newRow();
    new ui::Label(this, QStringLiteral("lblObservacoes"), QStringLiteral("Observações"));
    newRow();
    Memo1 = new ui::Memo(this, QStringLiteral("Memo1"));
    Memo1->qtWidget()->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo1->setAlign(ui::Align::Client);
    memosKeepEnter_ = true;

    Q_Verifica_Imprime_Dados = consultaCertificado(QStringLiteral("Q_Verifica_Imprime_Dados"), sqlVerificaImprimeDados());
    Q_Parametro_Impressao = consultaCertificado(QStringLiteral("Q_Parametro_Impressao"), sqlParametroImpressao());
    // Only a starting text: executa sets the SQL again on each run, according to the configured
    // guide routine.
    Q_Relatorio = consultaCertificado(QStringLiteral("Q_Relatorio"), sqlRelatorio(false));
    Q_Comestivel = consultaCertificado(QStringLiteral("Q_Comestivel"), sqlComestivel());

    // The text-printing component's defaults.
    RDprint1.lines = 44;
    // These values remain wherever a geometry holds zero. An unlisted certificate on the dialog's
    // first run therefore prints 44 lines by 142 columns, at 6 lines and 17 characters per inch.
    RDprint1.columns = 142;
    RDprint1.linesPerInch = 6;
    RDprint1.pitch = report::TextDocument::Pitch::Cpi17;
    RDprint1.removeAccents = true;

    onShow = [this] { FormShow(); };
    setSize(470, 380);
}

TF_Rel_Nota_Avulsa_Certificado_Inspecao::~TF_Rel_Nota_Avulsa_Certificado_Inspecao() = default;

// Fills the fields from the parameters of the invoice's company. Q_Verifica_Imprime_Dados stays
// open after this method, while Q_Parametro_Impressao is closed on every way out.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::FormShow()
{
    TF_Print_Form::FormShow();
    Q_Verifica_Imprime_Dados->close();
    Q_Verifica_Imprime_Dados->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(Nota.CodigoEmpresa);
    Q_Verifica_Imprime_Dados->open();
    Q_Parametro_Impressao->close();
    Q_Parametro_Impressao->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(Nota.CodigoEmpresa);
    Q_Parametro_Impressao->open();
    const auto fecha = qScopeGuard([this] { Q_Parametro_Impressao->close(); });
    const db::Query& p = *Q_Parametro_Impressao;
    // A company without parameters keeps the defaults.
    const bool temParametros = !p.isEmpty();
    if (temParametros) {
        edSerie->setText(p.fieldByName(QStringLiteral("SERIE")).asString());
        edGrau1->setText(p.fieldByName(QStringLiteral("GRAUS")).asString());
        edVias->setText(QString::number(p.fieldByName(QStringLiteral("VIAS")).asInteger()));
    } else {
        // edSerie and edGrau1 already hold their defaults from the constructor; edVias has none
        // there and gets it here.
        edVias->setText(QStringLiteral("3"));
    }
    // temParametros is tested first so that the field is not read from an empty result.
    const bool informaSif = temParametros && p.fieldByName(QStringLiteral("INFORMAR_NUMERO_SIF")).asInteger() == 1;
    if (!informaSif) {
        // The text is cleared as well as hidden, so a routine that reads EdtSif finds it empty.
        EdtSif->setText(QString());
        EdtSif->setVisible(false);
        LblSIF->setVisible(false);
        return;
    }
    EdtSif->setVisible(true);
    LblSIF->setVisible(true);
    const QVariant sif = frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.EMPRESA"), QStringLiteral("SIF"),
                                                QStringLiteral("CODIGO_EMPRESA"), QString(), frame::EmpresaAtual());
    EdtSif->setText(sif.isNull() ? QString() : sif.toString());
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::B_VisualizaClick(ui::Component*) { executa(true); }

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::B_ImprimeClick(ui::Component*) { executa(false); }

// Runs one print job from start to finish. The steps depend on each other: the lines must exist
// before a routine is chosen, and the geometry must be settled before the document is renewed.
// Each early return leaves before the routine runs, so nothing is previewed or printed.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::executa(bool visualiza)
{
    const int tipo = rgTipoDocumento->itemIndex();
    if (tipo < 0) {
        ui::messageDlg(QStringLiteral("Informe o tipo de Documento para imprimir!"), ui::mtInformation, ui::mbOK);
        return;
    }
    const QString rotinaGuia = frame::ValorConfiguracao(QStringLiteral("imprime_guia_transito")).toString().trimmed();
    // The lines' query follows the setting of each run.
    Q_Relatorio->close();
    // The guide setting picks the variant even when a certificate is being printed, so a
    // certificate routine also gets the product code column instead of the date where the zidiz
    // guide is configured.
    Q_Relatorio->setSql(sqlRelatorio(rotinaGuia == kGuiaZidiz));
    Q_Relatorio->paramByName(QStringLiteral("NOTA_SAIDA")).setAsFloat(Nota.SequencialNotaSaida);
    // Left open on purpose for the routine, which walks these lines; the next run closes it before
    // changing the SQL.
    Q_Relatorio->open();
    if (Q_Relatorio->isEmpty()) {
        ui::messageDlg(QStringLiteral("Não há produtos para imprimir!"), ui::mtError, ui::mbOK);
        return;
    }
    const QString rotina =
        tipo == 0 ? rotinaGuia
                  : frame::ValorConfiguracao(QStringLiteral("imprime_certificado_inspecao")).toString().trimmed();
    if (tipo == 0) {
        aplicaGeometria(RDprint1, {44, 136, 0, 0});
        // The extra query runs only where its answer matters. It has to come before the geometry
        // call below, which reads layout_comestivel.
        if (rotinaDependeComestivel(rotina))
            layout_comestivel = VerificaProdutoComestivelNaoComestivel();
    }
    aplicaGeometria(RDprint1, geometriaFormularioInspecao(tipo, rotina, layout_comestivel == 1));

    // The print job: a fresh page for the routine.
    RDprint1 = [this] {
        // The settings are read from the old document before the assignment replaces it, so the
        // geometry survives while text from an earlier run does not. A setting not copied here
        // falls back to the type's default; a new geometry setting must be added to this list.
        report::TextDocument novo;
        novo.lines = RDprint1.lines;
        novo.columns = RDprint1.columns;
        novo.linesPerInch = RDprint1.linesPerInch;
        novo.pitch = RDprint1.pitch;
        novo.removeAccents = true;
        return novo;
    }();
    // Cleared for each run so that the first VerificaDiversos call decides again for these lines.
    ChecouDiversos = false;
    ImprimeDiversos = false;
    impressaoAberta_ = true;
    bool impresso = false;
    {
        // Lowers the flag even if the routine throws, and before the preview or printing starts.
        const auto fecha = qScopeGuard([this] { impressaoAberta_ = false; });
        impresso = executaRotina(tipo, rotina);
    }
    if (impresso)
        fechaImpressao(visualiza);
}

// Returns true only if a routine was found and ran to its end; an exception from the routine
// itself passes through to the caller.
bool TF_Rel_Nota_Avulsa_Certificado_Inspecao::executaRotina(int tipo, const QString& rotina)
{
    try {
        // Loading is tried on each run. A failure is reported but does not stop the job, because
        // the wanted routine may already be registered.
        carregaRotinasInspecaoInstalacao();
    } catch (const std::exception& e) {
        ui::messageDlg(QStringLiteral("Não foi possível carregar as rotinas de impressão da instalação: %1")
                           .arg(QString::fromLocal8Bit(e.what())),
                       ui::mtError, ui::mbOK);
    }
    const auto& rotinas = rotinasImpressaoInspecao();
    // An empty setting counts as not found, without searching the map.
    const auto it = rotina.isEmpty() ? rotinas.end() : rotinas.find(rotina);
    if (it == rotinas.end() || !it->second) {
        ui::messageDlg(tipo == 0 ? QStringLiteral("Não foi possível executar a impressão da(s) guia(s) de transito!")
                                 : QStringLiteral("Não foi possível executar a impressão do(s) certificado(s) sanitário!"),
                       ui::mtError, ui::mbOK);
        return false;
    }
    it->second(*this);
    return true;
}

// Preview hands the document to the viewer and stops there; otherwise the text goes to the printer
// as raw ESC/P.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::fechaImpressao(bool visualiza)
{
    if (visualiza) {
        frame::TF_Preview viewer(this);
        viewer.Execute(RDprint1.toDocument());
        return;
    }
    QString impressora = PrintDialog1.Impressora;
    // With no printer chosen in the dialog, the first installed one is used, which need not be the
    // system's default.
    if (impressora.isEmpty()) {
        const QStringList nomes = sys::printerNames();
        impressora = nomes.isEmpty() ? QString() : nomes.first();
    }
    if (impressora.isEmpty()) {
        ui::messageDlg(QStringLiteral("Nenhuma impressora instalada para imprimir o formulário!"), ui::mtError, ui::mbOK);
        return;
    }
    try {
        // The number of copies comes from the print dialog, not from edVias, and a count of 0
        // still sends one.
        report::RawPrinter::send(impressora, RDprint1.toEscP(), qMax(1, PrintDialog1.Copias));
    } catch (const std::exception& e) {
        ui::messageDlg(QStringLiteral("Não foi possível imprimir o formulário: %1").arg(QString::fromLocal8Bit(e.what())),
                       ui::mtError, ui::mbOK);
    }
}

// Each call refreshes the two _Fim fields from the current line, but only the first in a run sets
// ImprimeDiversos; later calls leave it as it is. Both consignee and destination must differ from
// their _Ini values: the same consignee with another destination gives false.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaDiversos()
{
    Consignatario_Fim = Q_Relatorio->fieldByName(QStringLiteral("CONSIGNATARIO")).asString();
    Destino_Fim = Q_Relatorio->fieldByName(QStringLiteral("DESTINO")).asString();
    if (!ChecouDiversos) {
        ImprimeDiversos = Consignatario_Ini != Consignatario_Fim && Destino_Ini != Destino_Fim;
        ChecouDiversos = true;
    }
}

// Each line break becomes one space, so the length and the columns of the following text do not
// change. The scan stops at the trimmed length: in "A\r\nB\r\n" it covers 4 of 6 characters,
// giving "A  B" with the final break still in place.
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::RemoveChar(const QString& Line)
{
    QString linha = Line;
    const int n = qMin(int(Line.trimmed().size()), int(linha.size()));
    for (int i = 0; i < n; ++i)
        if (linha[i] == QLatin1Char('\r') || linha[i] == QLatin1Char('\n'))
            linha[i] = QLatin1Char(' ');
    return linha;
}

// Searches by the printed invoice number, so the company must be bound too; sqlRelatorio uses the
// key instead. An invoice with no matching product ends in the message and the abort, before any
// field is read.
int TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaProdutoComestivelNaoComestivel()
{
    Q_Comestivel->close();
    Q_Comestivel->paramByName(QStringLiteral("NOTA_SAIDA")).setAsFloat(Nota.NotaSaida);
    Q_Comestivel->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(Nota.CodigoEmpresa);
    Q_Comestivel->open();
    const auto fecha = qScopeGuard([this] { Q_Comestivel->close(); });
    if (Q_Comestivel->isEmpty()) {
        ui::messageDlg(QStringLiteral("Não há produtos para imprimir!"), ui::mtError, ui::mbOK);
        ui::abort();
    }
    // The value is read before the guard closes the query, since the return expression is
    // evaluated before local objects are destroyed.
    return int(Q_Comestivel->fieldByName(QStringLiteral("COMESTIVEL")).asInteger());
}

} // namespace edoc
