#include "edoc/printing/tf_edoc_impressao_documentos.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/report/report.h"
#include "platform/report/report_json.h"
#include "platform/sys/machine.h"
#include "platform/sys/system_error.h"
#include "platform/ui/check_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/speed_button.h"
#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <stdexcept>

namespace edoc {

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

const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");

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
    const QString permitido = QStringLiteral(R"sql(EXISTS (SELECT 1
                         FROM TALMO.GRUPO_DOCUMENTO_PASTA GP
                         JOIN TALMO.GRUPO_DOCUMENTO G ON G.ID_GRUPO_DOCUMENTO = GP.ID_GRUPO_DOCUMENTO
                         JOIN TALMO.GRUPO_DOCUMENTO_USUARIO GU ON GU.ID_GRUPO_DOCUMENTO = G.ID_GRUPO_DOCUMENTO
                        WHERE GP.ID_GRUPO_DOCUMENTO_PASTA = M.ID_GRUPO_DOCUMENTO_PASTA
                          AND UPPER(GU.USUARIO) LIKE UPPER(TRIM(SESSION_USER))))sql");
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

// The data components of the template being printed. The dialog keeps them in a list of its own, created
// per template row and freed after it (the window's registered components stay for its life).
struct TF_eDocImpressaoDocumentos::ComponentesModelo {
    std::vector<std::unique_ptr<db::Query>> consultas; // masters before details
    std::vector<std::unique_ptr<db::DataSource>> fontes;
};

TF_eDocImpressaoDocumentos::TF_eDocImpressaoDocumentos(ui::Form* owner, ImpressorViagem* gerenciador)
    : frame::TF_Print_Form5(owner, QStringLiteral("F_eDocImpressaoDocumentos"))
    , gerenciador_(gerenciador)
    , componentes_(std::make_unique<ComponentesModelo>())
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

TF_eDocImpressaoDocumentos::~TF_eDocImpressaoDocumentos() { destroiFonteDados(); }

void TF_eDocImpressaoDocumentos::FormCreate()
{
    TF_Print_Form5::FormCreate();
    try {
        DiretorioTemp = sys::Machine::userTempFolder();
    } catch (const sys::SystemError&) {
        // no shared folder in its place: the templates' files are the user's
        DiretorioTemp.clear();
    }
}

void TF_eDocImpressaoDocumentos::FormShow()
{
    ppQ_Reports->close();
    ppQ_Reports->open();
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
    // No word processor or office suite is driven on this platform.
    Software = QStringLiteral("NENHUM");
}

void TF_eDocImpressaoDocumentos::B_VisualizaClick(ui::Component* Sender)
{
    const bool imprimir = Sender == B_Imprime;
    if (!chkContrato->checked() && !chkDeclaracao->checked() && !chkCartaFrete->checked()
        && !chkAbastecimento->checked()) {
        ui::messageDlg(QStringLiteral("É Necessário Informar um Tipo de Documento!"), ui::mtWarning, ui::mbOK);
        return;
    }
    // Every paper's CTe, whatever is ticked: authorised, or issued in contingency.
    for (ppQ_Reports->first(); !ppQ_Reports->eof(); ppQ_Reports->next()) {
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
        for (ppQ_Reports->first(); !ppQ_Reports->eof(); ppQ_Reports->next()) {
            const QString tipo = ppQ_Reports->fieldByName(QStringLiteral("TIPO")).asString();
            if (!(tipo == QLatin1String("CO") && chkContrato->checked())
                && !(tipo == QLatin1String("DE") && chkDeclaracao->checked()))
                continue;
            try {
                frame::LimpaClausulaIn(17);
                frame::InsereClausulaIn(17, QVariant(ppQ_Reports->fieldByName(QStringLiteral("ID_CTE")).value().toLongLong()));
                ++cont;
            } catch (const std::exception&) {
                ui::messageBox(QStringLiteral("Problemas ao buscar o modelo. Verifique o cadastro de modelos!"), kAdvertencia,
                               ui::mtError, ui::mbOK);
            }
            const auto desliga = qScopeGuard([this] { destroiFonteDados(); });
            if (ppQ_Reports->fieldByName(QStringLiteral("TIPO_DOCUMENTO")).asString() == QLatin1String("R"))
                rotaLayout(imprimir);
            else
                rotaEscritorio();
        }
    }
    if (chkCartaFrete->checked() || chkAbastecimento->checked()) {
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

void TF_eDocImpressaoDocumentos::rotaEscritorio()
{
    // Software is "NENHUM": a word-processor template cannot be merged here.
    ui::messageBox(QStringLiteral("Não existe nenhum Software necessário para visualizar o documento!")
                       + QLatin1Char('\r') + QStringLiteral("Verifique a instalação do Microsoft Office ou OpenOffice"),
                   kAdvertencia, ui::mtError, ui::mbOK);
}

void TF_eDocImpressaoDocumentos::rotaLayout(bool imprimir)
{
    destroiFonteDados();
    const QVariant id = ppQ_Reports->fieldByName(QStringLiteral("ID_MODELO_DOCUMENTO")).value();
    criaFonteDados(id.toDouble());
    const QString descricao = frame::BuscaValorCampo(QStringLiteral("TALMO.MODELO_DOCUMENTO"), QStringLiteral("DESCRICAO"),
                                                     QStringLiteral("ID_MODELO_DOCUMENTO"), QString(), id)
                                  .toString();
    // A layout names a data query by its NOME (as the query's pipeline was named) or by its component name.
    const report::DatasetResolver resolver = [this](const QString& nome) -> db::Dataset* {
        db::Dataset* ds = componenteModelo(nome);
        return ds ? ds : componenteModelo(QStringLiteral("RBspd_") + nome);
    };
    try {
        CurrentReport = report::ReportJson::fromBytes(ppQ_Reports->fieldByName(QStringLiteral("MODELO")).asBytes(), resolver);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(QStringLiteral("O layout do modelo %1 (%2) não pôde ser lido: %3")
                                     .arg(id.toString(), descricao, QString::fromUtf8(e.what()))
                                     .toStdString());
    }
    CurrentReport->name = descricao;
    if (CurrentReport->title.isEmpty())
        CurrentReport->title = descricao;
    for (const auto& q : componentes_->consultas)
        if (!q->active())
            q->open();
    if (imprimir) {
        Impressao.printerName = PrintDialog1.Impressora;
        report::DocumentOutput::print(CurrentReport->render(), Impressao);
    } else {
        Preview(B_Visualiza, *CurrentReport);
    }
}

// ---- the template's data components

void TF_eDocImpressaoDocumentos::criaFonteDados(double id_modelo_documento)
{
    struct Linha {
        qint64 id = 0;
        QString nome;
        QString sql;
        qint64 master = 0;
    };
    QList<Linha> linhas;
    {
        db::Query q(QStringLiteral("Q_ModeloDocumentoQuery"));
        q.setSql(db::sqlLines(uR"sql(
            SELECT Q.ID_MODELO_DOCUMENTO_QUERY,
                   Q.NOME,
                   Q.COMANDO_SQL,
                   Q.ID_QUERY_MASTER
              FROM TALMO.MODELO_DOCUMENTO_QUERY Q
             WHERE Q.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO
               AND NVL(Q.PESQUISA, 0) = 0
             ORDER BY Q.ID_MODELO_DOCUMENTO_QUERY
            )sql"));
        q.paramByName(QStringLiteral("ID_MODELO_DOCUMENTO")).setAsInteger(qint64(id_modelo_documento));
        q.open();
        for (; !q.eof(); q.next())
            linhas << Linha{q.field(0).asInteger(), q.field(1).asString().trimmed(), q.field(2).asString(),
                            q.field(3).isNull() ? 0 : q.field(3).asInteger()};
    }
    // Masters before details; a detail whose master is no data query of the template stands alone.
    QHash<qint64, db::DataSource*> fonteDe;
    const auto criar = [&](const Linha& l, db::DataSource* master) {
        auto q = std::make_unique<db::Query>(QStringLiteral("RBspd_") + l.nome, QStringLiteral("data_base"));
        q->setSql(l.sql);
        if (master)
            q->setDataSource(master);
        auto ds = std::make_unique<db::DataSource>(QStringLiteral("RBds_") + l.nome, q.get());
        fonteDe.insert(l.id, ds.get());
        componentes_->consultas.push_back(std::move(q));
        componentes_->fontes.push_back(std::move(ds));
    };
    QList<Linha> faltam = linhas;
    bool criou = true;
    while (!faltam.isEmpty() && criou) {
        criou = false;
        for (auto it = faltam.begin(); it != faltam.end();) {
            const bool semMaster = it->master == 0 || std::none_of(linhas.begin(), linhas.end(), [&](const Linha& m) {
                                                         return m.id == it->master;
                                                     });
            if (semMaster || fonteDe.contains(it->master)) {
                criar(*it, semMaster ? nullptr : fonteDe.value(it->master));
                it = faltam.erase(it);
                criou = true;
            } else {
                ++it;
            }
        }
    }
    // A circle of masters: those left stand alone.
    for (const Linha& l : faltam)
        criar(l, nullptr);
}

void TF_eDocImpressaoDocumentos::destroiFonteDados()
{
    // The report names the queries: it goes first, then the sources, then the queries, details first.
    CurrentReport.reset();
    while (!componentes_->fontes.empty())
        componentes_->fontes.pop_back();
    while (!componentes_->consultas.empty())
        componentes_->consultas.pop_back();
}

db::Dataset* TF_eDocImpressaoDocumentos::componenteModelo(const QString& nome) const
{
    for (const auto& q : componentes_->consultas)
        if (q->name.compare(nome, Qt::CaseInsensitive) == 0)
            return q.get();
    return nullptr;
}

} // namespace edoc
