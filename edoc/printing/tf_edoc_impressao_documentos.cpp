/*
 * Offers the papers of the CTe in selection list 16 and previews or prints the kinds the user
 * ticks. The query ppQ_Reports drives it: on show its rows decide which boxes can be ticked, and a
 * click walks them again. Contract and declaration rows go through modelo_, which builds the
 * template's data and then a report layout or merged text documents; freight letters and fuel
 * orders go to the manager given at construction. The routes read the row the query stands on, so
 * it must not move meanwhile. Merged files gather in DocumentosTexto until fechaDocumentos removes
 * them.
 */
#include "edoc/printing/tf_edoc_impressao_documentos.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/report/report.h"
#include "platform/report/report_json.h"
#include "platform/ui/check_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/speed_button.h"
#include <QScopeGuard>
#include <algorithm>
#include <stdexcept>
#include "frame/routines/log_routines.h"

namespace edoc {

// A function-local static is built on the first call, so the point is ready even when another
// static initialiser asks for it, and later calls get the same object.
frame::CreationPoint<DialogoImpressaoDocumentos*, ui::Form*, ImpressorViagem*>& eDocImpressaoDocumentosCreation()
{
    static frame::CreationPoint<DialogoImpressaoDocumentos*, ui::Form*, ImpressorViagem*> point(
        QStringLiteral("TF_eDocImpressaoDocumentos"));
    return point;
}

DialogoImpressaoDocumentos*& F_eDocImpressaoDocumentos()
{
    static DialogoImpressaoDocumentos* dialogo = nullptr;
    return dialogo;
}

namespace {

using frame::kAdvertencia;

// The papers of the CTe of list 16. A sub-contracted party is found by its entity code and counts when it
// is a carrier whose tax number is no company's (%1); a template when a group of its folder has the user (%2).
QStringList sqlReports()
{
    const QString subcontratado = QStringLiteral(R"sql(EXISTS (SELECT 1
                         FROM TALMO_VEN.ENTIDADE S
                         JOIN TALMO_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = S.ID_ENTIDADE
                        WHERE S.CODIGO_ENTIDADE = C.SUBCONTRATADO_ID_ENTIDADE
                          AND NOT EXISTS (SELECT 1
                                            FROM TALMO_FIS.EMPRESA E
                                           WHERE TALMO.SO_NUMERO(E.CGC) = TALMO.SO_NUMERO(S.CPF_CNPJ))))sql");
    // EXISTS instead of a join keeps one row per paper for a user who is in two groups of the same
    // folder. Names are compared in upper case, so a group entry caixa1 matches the session user
    // CAIXA1.
    const QString permitido = QStringLiteral(R"sql(EXISTS (SELECT 1
                         FROM TALMO.GRUPO_DOCUMENTO_PASTA GP
                         JOIN TALMO.GRUPO_DOCUMENTO G ON G.ID_GRUPO_DOCUMENTO = GP.ID_GRUPO_DOCUMENTO
                         JOIN TALMO.GRUPO_DOCUMENTO_USUARIO GU ON GU.ID_GRUPO_DOCUMENTO = G.ID_GRUPO_DOCUMENTO
                        WHERE GP.ID_GRUPO_DOCUMENTO_PASTA = M.ID_GRUPO_DOCUMENTO_PASTA
                          AND UPPER(GU.USUARIO) LIKE UPPER(TRIM(SESSION_USER))))sql");
    // The first SELECT names the columns for all four, so the others must keep their number and
    // order. The last two give template 0 and a null MODELO because the manager, not a template,
    // makes those papers. For a declaration TOMADOR_PAPEL picks the entity whose templates apply:
    // 3 takes DESTINATARIO_ID_ENTIDADE, 4 takes TOMADOR_ID_ENTIDADE. A CTe that another one
    // replaces gets no declaration.
    return db::sqlLines(QStringLiteral(R"sql(
        SELECT M.ID_MODELO_DOCUMENTO,
               'CO' TIPO,
               M.NOME_ARQUIVO || '-' || C.ID_CTE NOME_ARQUIVO,
               M.MODELO,
               M.TIPO TIPO_DOCUMENTO,
               C.ID_CTE,
               C.SITUACAO,
               C.FORMA_EMISSAO,
               C.NUMERO_DOCUMENTO
          FROM TALMO_FIS.CTE C
          JOIN TALMO_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA
          JOIN TALMO.MODELO_DOCUMENTO M ON M.ID_MODELO_DOCUMENTO = P.ID_MODELO_DOCUMENTO_CONTRATO
          JOIN TALMO_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE = C.ID_CTE
          JOIN TALMO_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM
         WHERE C.ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 16)
           AND C.TIPO_CTE IN (0, 3)
           AND NVL(V.SUBCONTRATACAO, 0) = 1
           AND %1
           AND %2
        UNION ALL
        SELECT M.ID_MODELO_DOCUMENTO, 'DE', M.NOME_ARQUIVO || '-' || C.ID_CTE, M.MODELO, M.TIPO,
               C.ID_CTE, C.SITUACAO, C.FORMA_EMISSAO, C.NUMERO_DOCUMENTO
          FROM TALMO_FIS.CTE C
          JOIN TALMO_VEN.DOCUMENTOS_TRANSPORTADORA D
            ON D.CODIGO_EMPRESA = C.CODIGO_EMPRESA
           AND D.ID_ENTIDADE = CASE C.TOMADOR_PAPEL
                                 WHEN 0 THEN C.REMETENTE_ID_ENTIDADE
                                 WHEN 1 THEN C.EXPEDIDOR_ID_ENTIDADE
                                 WHEN 2 THEN C.RECEBEDOR_ID_ENTIDADE
                                 WHEN 3 THEN C.DESTINATARIO_ID_ENTIDADE
                                 WHEN 4 THEN C.TOMADOR_ID_ENTIDADE
                               END
          JOIN TALMO.MODELO_DOCUMENTO M ON M.ID_MODELO_DOCUMENTO = D.ID_MODELO_DOCUMENTO
         WHERE C.ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 16)
           AND C.TIPO_CTE IN (0, 3)
           AND NOT EXISTS (SELECT 1 FROM TALMO_FIS.CTE CS WHERE CS.ID_CTE_SUBSTITUIDO = C.ID_CTE)
           AND %2
        UNION ALL
        SELECT 0, 'CA', NULL, NULL, NULL, C.ID_CTE, C.SITUACAO, C.FORMA_EMISSAO, C.NUMERO_DOCUMENTO
          FROM TALMO_FIS.CTE C
          JOIN TALMO_FIS.CTE_CARTA_FRETE F ON F.ID_CTE = C.ID_CTE
         WHERE C.ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 16)
           AND C.TIPO_CTE IN (0, 3)
           AND %1
        UNION ALL
        SELECT 0, 'AB', NULL, NULL, NULL, C.ID_CTE, C.SITUACAO, C.FORMA_EMISSAO, C.NUMERO_DOCUMENTO
          FROM TALMO_FIS.CTE C
          JOIN TALMO_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE = C.ID_CTE
          JOIN TALMO_FIS.CTE_VIAGEM_ABASTECIMENTO A ON A.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM
         WHERE C.ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 16)
         ORDER BY ID_CTE, TIPO
        )sql")
                            .arg(subcontratado, permitido));
}

} // namespace

// The query gets its SQL here but is opened by FormShow, so list 16 is read as it stands when the
// dialog shows. The manager is kept as a plain pointer and is not freed here.
TF_eDocImpressaoDocumentos::TF_eDocImpressaoDocumentos(ui::Form* owner, ImpressorViagem* gerenciador)
    : frame::TF_Print_Form5(owner, QStringLiteral("F_eDocImpressaoDocumentos"))
    , gerenciador_(gerenciador)
    , modelo_(std::make_unique<ModeloDocumento>(QStringLiteral("RBspd_")))
{
    setCaption(QStringLiteral("Impressão de Documentos"));
    setMargins(10);
    chkContrato = new ui::CheckBox(this, QStringLiteral("chkContrato"), QStringLiteral("Contrato Prestação Serviço"));
    newRow();
    chkDeclaracao = new ui::CheckBox(this, QStringLiteral("chkDeclaracao"), QStringLiteral("Declaração"));
    newRow();
    chkCartaFrete = new ui::CheckBox(this, QStringLiteral("chkCartaFrete"), QStringLiteral("Carta Frete"));
    newRow();
    chkAbastecimento = new ui::CheckBox(this, QStringLiteral("chkAbastecimento"), QStringLiteral("Abastecimento Viagem"));

    ppQ_Reports = add(new db::Query(QStringLiteral("ppQ_Reports")));
    ppQ_Reports->setSql(sqlReports());
    ppDS_Reports = add(new db::DataSource(QStringLiteral("ppDS_Reports"), ppQ_Reports));

    // Both buttons run the one handler; the base's guard goes around them when the window is created.
    B_Imprime->onClick = [this] { B_VisualizaClick(B_Imprime); };
    onShow = [this] { FormShow(); };
    setSize(340, 0);
}

// The body runs before the members are destroyed, which fechaDocumentos needs because it still
// uses *modelo_. It also removes files that a preview left behind.
TF_eDocImpressaoDocumentos::~TF_eDocImpressaoDocumentos()
{
    modelo_->DestroiFonteDados();
    fechaDocumentos();
}

void TF_eDocImpressaoDocumentos::FormCreate()
{
    TF_Print_Form5::FormCreate();
    DiretorioTemp = pastaTemporariaUsuario();
}

void TF_eDocImpressaoDocumentos::FormShow()
{
    // Closing first makes each show read list 16 afresh. The query then stays open, since the
    // buttons and both routes read its rows.
    ppQ_Reports->close();
    ppQ_Reports->open();
    // All boxes go off first, so a kind without a row cannot be ticked. With rows CO, AB and AB,
    // contract and fuel end enabled and ticked, and the repeated AB changes nothing.
    for (ui::CheckBox* box : {chkContrato, chkDeclaracao, chkCartaFrete, chkAbastecimento}) {
        box->setEnabled(false);
        box->setChecked(false);
    }
    for (ppQ_Reports->first(); !ppQ_Reports->eof(); ppQ_Reports->next()) {
        const QString tipo = ppQ_Reports->fieldByName(QStringLiteral("TIPO")).asString();
        ui::CheckBox* box = tipo == QLatin1String("CO")   ? chkContrato
                            : tipo == QLatin1String("DE") ? chkDeclaracao
                            : tipo == QLatin1String("CA") ? chkCartaFrete
                            : tipo == QLatin1String("AB") ? chkAbastecimento
                                                          : nullptr;
        if (box) {
            box->setEnabled(true);
            box->setChecked(true);
        }
    }
    Software = DetectaEditorTexto();
}

void TF_eDocImpressaoDocumentos::B_VisualizaClick(ui::Component* Sender)
{
    // Preview is the fallback: a Sender other than B_Imprime, null included, previews.
    const bool imprimir = Sender == B_Imprime;
    if (!chkContrato->checked() && !chkDeclaracao->checked() && !chkCartaFrete->checked()
        && !chkAbastecimento->checked()) {
        ui::messageDlg(QStringLiteral("É Necessário Informar um Tipo de Documento!"), ui::mtWarning, ui::mbOK);
        return;
    }
    // Every paper's CTe, whatever is ticked: authorised, or issued in contingency.
    for (ppQ_Reports->first(); !ppQ_Reports->eof(); ppQ_Reports->next()) {
        // Both conditions must hold to refuse: a situation other than A stops the run when
        // FORMA_EMISSAO is 1, but passes when it is 5. The loop ends before anything is produced,
        // so one refused CTe stops the whole batch.
        if (ppQ_Reports->fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A")
            && ppQ_Reports->fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() == 1) {
            ui::messageDlg(QStringLiteral("O CT-e ") + ppQ_Reports->fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString()
                               + QStringLiteral(" Não esta com situação Autorizada! Por favor Verifique."),
                           ui::mtWarning, ui::mbOK);
            return;
        }
    }
    if (chkContrato->checked() || chkDeclaracao->checked()) {
        cont = 0;
        // documents an earlier preview left for the user go now
        fechaDocumentos();
        for (ppQ_Reports->first(); !ppQ_Reports->eof(); ppQ_Reports->next()) {
            const QString tipo = ppQ_Reports->fieldByName(QStringLiteral("TIPO")).asString();
            if (!(tipo == QLatin1String("CO") && chkContrato->checked())
                && !(tipo == QLatin1String("DE") && chkDeclaracao->checked()))
                continue;
            try {
                // List 17 is emptied before each insert so that it holds one CTe at a time: for
                // rows of CTe 10 and then 12, the second pass leaves just 12. It is a separate key
                // from 16, whose selection stays as it was.
                frame::LimpaClausulaIn(17);
                frame::InsereClausulaIn(17, QVariant(ppQ_Reports->fieldByName(QStringLiteral("ID_CTE")).value().toLongLong()));
                ++cont;
            } catch (const std::exception&) {
                ui::messageBox(QStringLiteral("Problemas ao buscar o modelo. Verifique o cadastro de modelos!"), kAdvertencia,
                               ui::mtError, ui::mbOK);
            }
            // Runs at the end of each pass, also when a route returns early or throws, so the next
            // row starts without the previous template's queries.
            const auto desliga = qScopeGuard([this] { modelo_->DestroiFonteDados(); });
            // This is the template's own type, not the TIPO that tells contract from declaration:
            // R is a report layout, other values are merged as text.
            if (ppQ_Reports->fieldByName(QStringLiteral("TIPO_DOCUMENTO")).asString() == QLatin1String("R"))
                rotaLayout(imprimir);
            else
                rotaEscritorio(imprimir);
        }
        if (imprimir)
            fechaDocumentos();
    }
    if (chkCartaFrete->checked() || chkAbastecimento->checked()) {
        // Tested here and not at the start, so template papers can be produced without a manager.
        if (!gerenciador_)
            throw std::runtime_error("Nenhum gerenciador de documentos abriu a impressão de documentos.");
        if (chkCartaFrete->checked())
            gerenciador_->imprimeCartaFrete(imprimir);
        if (chkAbastecimento->checked())
            gerenciador_->previewAbastecimentoViagem(imprimir);
    }
    ui::messageBox(QStringLiteral("Processo Concluído!"), QStringLiteral(".:: Aviso ::."), ui::mtInformation, ui::mbOK);
}

// ---- the template routes

void TF_eDocImpressaoDocumentos::fechaDocumentos() { removeDocumentosTexto(DocumentosTexto, *modelo_); }

// Merges the current row's template, then prints or opens the result. A missing converter and a
// failed merge are shown to the user and end in a plain return, so the caller goes on to the next
// row.
void TF_eDocImpressaoDocumentos::rotaEscritorio(bool imprimir)
{
    const QByteArray bytes = ppQ_Reports->fieldByName(QStringLiteral("MODELO")).asBytes();
    const QString nome = ppQ_Reports->fieldByName(QStringLiteral("NOME_ARQUIVO")).asString();
    // printing and old formats need the converter; merging and previewing ODT and DOCX do not
    if (Software == QLatin1String("NENHUM") && (imprimir || ModeloDocumento::precisaConversao(bytes, nome))) {
        avisoSemSoftware();
        return;
    }
    QStringList documentos;
    try {
        modelo_->DestroiFonteDados();
        modelo_->CriaFonteDados(QStringLiteral("D"), ppQ_Reports->fieldByName(QStringLiteral("ID_MODELO_DOCUMENTO")).asFloat());
        // Declared before destroi, so by reverse destruction order the data queries go while
        // leitura is still alive. Both end before the printing or opening below, which works on
        // the finished files.
        SomenteLeitura leitura;
        const auto destroi = qScopeGuard([this] { modelo_->DestroiFonteDados(); });
        documentos = mesclaComConversor(*modelo_, bytes, nome, DiretorioTemp);
    } catch (const std::exception& e) {
        avisoModeloInacessivel(QString::fromUtf8(e.what()));
        return;
    }
    DocumentosTexto << documentos;
    // a preview leaves the documents with the user; a print hands each to the chosen printer, one copy
    if (imprimir) {
        sys::PrinterChoice umaVia = PrintDialog1.Escolha();
        umaVia.copies = 1;
        // Passes this row's documentos and not DocumentosTexto, which gathers the rows so far:
        // with that list, the second row would print the first row's paper again.
        imprimeDocumentosTexto(documentos, DiretorioTemp, umaVia);
    } else {
        abreDocumentosTexto(documentos);
    }
}

// Unlike the text route it catches nothing: an exception from the data or the layout leaves
// through B_VisualizaClick and ends the run, with the guards of both methods cleaning up on the
// way.
void TF_eDocImpressaoDocumentos::rotaLayout(bool imprimir)
{
    modelo_->DestroiFonteDados();
    const QVariant id = ppQ_Reports->fieldByName(QStringLiteral("ID_MODELO_DOCUMENTO")).value();
    modelo_->CriaFonteDados(QStringLiteral("R"), id.toDouble());
    // The SQL of ppQ_Reports does not select DESCRICAO, so it is read here by template number.
    const QString descricao = frame::BuscaValorCampo(QStringLiteral("TALMO.MODELO_DOCUMENTO"), QStringLiteral("DESCRICAO"),
                                                     QStringLiteral("ID_MODELO_DOCUMENTO"), QString(), id)
                                  .toString();
    SomenteLeitura leitura;
    const auto destroi = qScopeGuard([this] { modelo_->DestroiFonteDados(); });
    // r refers to the report that modelo_ keeps and drops when destroi runs, so it must be
    // rendered or previewed inside this scope and not stored.
    report::Report& r = modelo_->carregaLayout(ppQ_Reports->fieldByName(QStringLiteral("MODELO")).asBytes(), descricao);
    if (imprimir) {
        Impressao.printerName = PrintDialog1.Impressora;
        if (!PrintDialog1.ArquivoSaida.isEmpty())
            Impressao.outputFileName = PrintDialog1.ArquivoSaida;
        report::DocumentOutput::print(r.render(), Impressao);
    } else {
        Preview(B_Visualiza, r);
    }
}

db::Dataset* TF_eDocImpressaoDocumentos::componenteModelo(const QString& nome) const { return modelo_->consulta(nome); }

report::Report* TF_eDocImpressaoDocumentos::CurrentReport() const { return modelo_->relatorio(); }

} // namespace edoc
