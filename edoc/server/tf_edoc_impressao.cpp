// The server window's printer choice (the box "Utilizar Gerenciador eDoc" and the company's server printers,
// kept in the user's preferences row) and its document step of the print loops: every DANFE, DACTE and DAMDFE
// printed by the document server or fetched from it as a PDF.
#include "edoc/api/document_server.h"
#include "edoc/server/tf_edoc.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/file_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/connection.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/messages.h"
#include <QRegularExpression>

namespace edoc {

namespace {

// Keeps the user's eDoc printer choice and prints or fetches electronic documents through requests
// to the document server. Loading sets the check box and the combo from Q_UsuarioPreferencias, and
// their handlers copy changes back into that row in edit. The database write comes at closing and
// takes its values from the controls, under the entity remembered at loading. GetImpressoraEdoc
// supplies the printer for NF-e and manifest requests, while CT-e requests send it blank. Printing
// collects PDF paths, a count of server prints and the numbers that failed, and what a failure
// stops depends on the document type.
db::Field& campo(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)); }

// The preferences row in edit (the row a user without one started stays appended).
void editar(db::Query& q)
{
    if (q.active() && !q.isEmpty())
        q.edit();
}

} // namespace

// The close handler in place is copied and called from inside the new one. A second call would
// therefore wrap the first wrapper and store the choice twice at one close.
void TF_eDoc::ligarImpressaoEdoc()
{
    CheckUtilizaImpressaoEdoc->onClick = [this] { CheckUtilizaImpressaoEdocClick(); };
    ComboBoxImpressoras->onCloseUp = [this] { ComboBoxImpressorasCloseUp(); };
    // the choice is kept at every close the base allows; the window closes whatever the store does
    const auto base = onCloseQuery;
    onCloseQuery = [this, base](bool& canClose) {
        if (base)
            base(canClose);
        // The earlier handler may have set canClose to false, so this test comes after it and a
        // refused close writes nothing.
        if (canClose)
            gravaPreferenciaImpressao();
    };
}

void TF_eDoc::carregarEscolhaImpressora()
{
    ComboBoxImpressoras->clearItems();
    db::Query& p = *Q_UsuarioPreferencias;
    // Null here makes gravaPreferenciaImpressao return without writing, so this must run before
    // the window can store a choice.
    entidadePreferencias_ = p.active() ? campo(p, "id_entidade").value() : QVariant(); // also the started row
    const bool usa = p.active() && !p.isEmpty() && campo(p, "utiliza_impressao_edoc").asInteger() != 0;
    if (!usa) {
        CheckUtilizaImpressaoEdoc->setChecked(false);
        ComboBoxImpressoras->setVisible(false);
        return;
    }
    // A box that is already checked gets its handler called directly, because setting the same
    // state again cannot be relied on to fill the list.
    if (CheckUtilizaImpressaoEdoc->checked())
        CheckUtilizaImpressaoEdocClick();
    else
        CheckUtilizaImpressaoEdoc->setChecked(true); // runs the click handler
}

// Switching off empties and hides the list and puts 0 in the row; switching on shows it, puts 1 in
// the row and refills it from the company's printers. Without a preferences row the controls still
// work, and only the field updates are skipped.
void TF_eDoc::CheckUtilizaImpressaoEdocClick()
{
    db::Query& p = *Q_UsuarioPreferencias;
    if (!CheckUtilizaImpressaoEdoc->checked()) {
        ComboBoxImpressoras->clearItems();
        ComboBoxImpressoras->setVisible(false);
        if (p.active() && !p.isEmpty()) {
            editar(p);
            campo(p, "utiliza_impressao_edoc").setValue(0);
        }
        return;
    }
    ComboBoxImpressoras->setVisible(true);
    QString escolhida;
    if (p.active() && !p.isEmpty()) {
        // The stored name is read so that the refilled list can select it again; with no row it
        // stays empty.
        escolhida = campo(p, "impressora").asString();
        editar(p);
        campo(p, "utiliza_impressao_edoc").setValue(1);
    }
    carregaImpressorasEdoc(Q_Parametros->active() && !Q_Parametros->isEmpty()
                               ? Q_Parametros->fieldByName(QStringLiteral("IMPRESSORAS_EDOC")).asString()
                               : QString(),
                           escolhida);
}

void TF_eDoc::carregaImpressorasEdoc(const QString& nomes, const QString& escolhida)
{
    const QStringList impressoras = impressorasEdoc(nomes);
    ComboBoxImpressoras->setItems(impressoras);
    // indexOf gives -1 for a name no longer in the list, and max turns that into 0, so the first
    // item is selected. A name found at position 2 keeps 2. An empty list gets no selection.
    if (!impressoras.isEmpty())
        ComboBoxImpressoras->setItemIndex(std::max<int>(0, int(impressoras.indexOf(escolhida))));
}

void TF_eDoc::ComboBoxImpressorasCloseUp()
{
    db::Query& p = *Q_UsuarioPreferencias;
    if (!p.active() || p.isEmpty())
        return;
    // This only changes the row in memory. The statement run at closing reads the combo itself,
    // not this field.
    editar(p);
    campo(p, "impressora").setValue(ComboBoxImpressoras->text());
}

QString TF_eDoc::GetImpressoraEdoc() const
{
    // Index 0 counts as no chosen printer, just like -1 for no selection, so a name is returned
    // from index 1 on. Requests then carry an empty Impressora value.
    if (!CheckUtilizaImpressaoEdoc->checked() || ComboBoxImpressoras->itemIndex() <= 0)
        return {};
    return ComboBoxImpressoras->text();
}

// Runs while the window is closing, so a std::exception ends in a message here instead of reaching
// the close handler.
void TF_eDoc::gravaPreferenciaImpressao()
{
    const bool usa = CheckUtilizaImpressaoEdoc->checked();
    const QString impressora = usa ? ComboBoxImpressoras->text() : QString();
    try {
        if (entidadePreferencias_.isNull())
            return; // no employee of the session user: nothing to keep it under
        db::Transaction t(frame::ConexaoPrincipal());
        db::Query grava(QStringLiteral("UPD_UsuarioPreferencias"));
        // one statement: the row the user has, or the new one keyed from the sequence
        grava.setSql(QStringLiteral(
            "INSERT INTO talmo.usuario_preferencias (id_entidade, sq_usuario_preferencias, utiliza_impressao_edoc, impressora)"
            " VALUES (:ID_ENTIDADE, nextval('talmo.sq_usuario_preferencias'), :UTILIZA, :IMPRESSORA)"
            " ON CONFLICT (id_entidade) DO UPDATE SET utiliza_impressao_edoc = EXCLUDED.utiliza_impressao_edoc,"
            " impressora = CASE WHEN EXCLUDED.utiliza_impressao_edoc = 1 AND COALESCE(EXCLUDED.impressora, '') = ''"
            " THEN usuario_preferencias.impressora ELSE EXCLUDED.impressora END"));
        grava.paramByName(QStringLiteral("ID_ENTIDADE")).setValue(entidadePreferencias_);
        grava.paramByName(QStringLiteral("UTILIZA")).setAsInteger(usa ? 1 : 0);
        grava.paramByName(QStringLiteral("IMPRESSORA")).setAsString(impressora);
        grava.execSql();
        t.commit();
    } catch (const std::exception& e) {
        ui::messageDlg(QStringLiteral("A preferência de impressão não foi gravada: %1").arg(QString::fromUtf8(e.what())),
                       ui::mtError, ui::mbOK);
    }
}

// ---- the document server's prints

namespace {

// The PDF of a document in the user's temporary folder, named by its 44-digit key.
QString arquivoDaChave(const TF_eDoc& j, const QString& chave, const QString& numero)
{
    static const QRegularExpression chave44(QStringLiteral("^\\d{44}$"));
    // The key becomes a file name, so it is checked before any path is built: 43 digits or a stray
    // letter throw an error naming the document. The same key gives the same path each time.
    if (!chave44.match(chave).hasMatch())
        throw std::runtime_error(QStringLiteral("chave de acesso inválida do documento %1: \"%2\"").arg(numero, chave).toStdString());
    return j.GetNomeDiretorioTemp() + chave + QStringLiteral(".pdf");
}

QString nomeDoDocumento(const TF_eDoc_Base::DocumentoImpresso& doc)
{
    if (doc.tipo == QLatin1String("cte"))
        return QStringLiteral("DACTE do CTe %1").arg(doc.numero);
    if (doc.tipo == QLatin1String("mdfe"))
        return QStringLiteral("DAMDFE do MDFe %1").arg(doc.numero);
    // Types other than "cte" and "mdfe" fall through to the NF-e wording.
    return QStringLiteral("DANFE da NF-e %1").arg(doc.numero);
}

} // namespace

// Failures are handled by type. An NF-e failure, or a CT-e failure while fetching a PDF, is logged
// and its number added to comFalha, so the caller's loop can go on. A manifest's PDF failure is
// thrown again, and a server error on printing a CT-e or manifest throws ImpressaoEncerrada.
void TF_eDoc::imprimirDocumento(DocumentosImpressos& d, const DocumentoImpresso& doc, bool visualizar)
{
    const QString chave = QStringLiteral("/ManagerAPIWeb/") + doc.tipo + QStringLiteral("/imprime?ChaveNota=") + codificarURL(doc.chave);
    const QString impressora = QStringLiteral("&Impressora=") + codificarURL(GetImpressoraEdoc());
    const auto falha = [&](const std::exception& e) {
        exibirLog(QStringLiteral("%1 não gerado: %2").arg(nomeDoDocumento(doc), QString::fromUtf8(e.what()).trimmed()),
                  ui::colorFromName(QStringLiteral("clRed")));
        d.comFalha << doc.numero;
    };
    if (visualizar || d.impressaoPdf) {
        // the server answers the address of the document's PDF; an error answer stops a manifests' preview
        const QString pedido = chave + (doc.tipo == QLatin1String("nfe")   ? QStringLiteral("&url=1&ModoImpressao=PDF")
                                        : doc.tipo == QLatin1String("cte") ? QStringLiteral("&url=1")
                                                                           : QStringLiteral("&Url=1"));
        try {
            // The path is built before the request, so an invalid key fails without calling the
            // server. The file joins d.pdfs only once baixarPdf has returned.
            const QString arquivo = arquivoDaChave(*this, doc.chave, doc.numero);
            conexao().baixarPdf(requisitarServidor(pedido), arquivo);
            d.pdfs << arquivo;
        } catch (const std::exception& e) {
            if (doc.tipo == QLatin1String("mdfe"))
                throw;
            falha(e);
        }
        return;
    }
    if (doc.tipo == QLatin1String("nfe")) {
        try {
            validaException(requisitarServidor(chave + impressora + QStringLiteral("&ModoImpressao=Impressora&quantidade=1&Url=0")));
            ++d.impressosFora;
        } catch (const std::exception& e) {
            falha(e);
        }
        return;
    }
    // a manifest on the chosen printer, a CTe always on the server's default one; an error answer ends the print
    const QString resposta = requisitarServidor(
        doc.tipo == QLatin1String("mdfe") ? chave + impressora + QStringLiteral("&ModoImpressao=Impressora&quantidade=1&Url=0")
                                          : chave + QStringLiteral("&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1"));
    // The count rises only after this check, so impressosFora leaves out a document the server
    // answered with an error.
    if (const auto mensagem = mensagemExceptionManager(resposta, delimitador))
        throw ImpressaoEncerrada(mensagem->trimmed().toStdString());
    ++d.impressosFora;
}

// List 1 of talmo.clausula_in must already hold the notes to print. The flag is sent as "0" too,
// so a "1" sent for an earlier batch does not stay in force.
void TF_eDoc::antesDaImpressaoNFe(db::Query&)
{
    // "1" when an item of a note of list 1 is sold in another unit than it is taxed in
    db::Query q(QStringLiteral("Q_UnidadeTributada"));
    // A blank commercial unit falls back to unidade: blank, "CX" and a taxable "UN" count as
    // different, while "UN " and "UN" match after TRIM. A null taxable unit makes the comparison
    // null, so that item is not counted.
    q.setSql(QStringLiteral("SELECT count(*) QTD FROM talmo_nfe.item_nota i"
                            " WHERE i.id_nota_fiscal IN (SELECT numero FROM talmo.clausula_in WHERE chave = 1)"
                            "   AND COALESCE(NULLIF(TRIM(i.unidade_comercial), ''), TRIM(i.unidade)) <> TRIM(i.unidade_tributavel)"));
    q.open();
    const QString flag = q.fieldByName(QStringLiteral("QTD")).asInteger() > 0 ? QStringLiteral("1") : QStringLiteral("0");
    validaException(requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfe/modo?ImprimirUnidadeTributada=") + flag));
}

void TF_eDoc::visualizarDocumentoDFe()
{
    const QString especie = Q_NotasDestinadas->fieldByName(QStringLiteral("ESPECIE")).asString().trimmed().toUpper();
    const bool nfe = especie == QLatin1String("NFE");
    // Species other than NFE and CTE return before anything is logged or requested.
    if (!nfe && especie != QLatin1String("CTE"))
        return;
    const QString numero = Q_NotasDestinadas->fieldByName(QStringLiteral("NOTA_ENTRADA")).asString().trimmed();
    const QString chave = Q_NotasDestinadas->fieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).asString().trimmed();
    exibirLog(QStringLiteral("Buscando documento eletrônico..."), frame::preto());
    exibirLog(QStringLiteral("Realizando download da %1 %2 ...").arg(nfe ? QStringLiteral("NF-e") : QStringLiteral("CT-e"), numero),
              frame::preto());
    const QString pedido = QStringLiteral("/ManagerAPIWeb/") + (nfe ? QStringLiteral("nfe") : QStringLiteral("cte"))
                           + QStringLiteral("/imprime?ChaveNota=") + codificarURL(chave);
    try {
        // "Visualizar" fetches the PDF and opens it; any other vTipo value prints on the server.
        if (vTipo == QLatin1String("Visualizar")) {
            const QString arquivo = arquivoDaChave(*this, chave, numero);
            conexao().baixarPdf(requisitarServidor(pedido + (nfe ? QStringLiteral("&url=1&ModoImpressao=PDF") : QStringLiteral("&url=1"))),
                                arquivo);
            exibirLog(QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ..."), frame::verde());
            // A one-document collection lets pdfUnido serve this single file as it does the print
            // loops; nomePdf is set to tell the two kinds apart.
            DocumentosImpressos d;
            d.nomePdf = nfe ? QStringLiteral("Danfe") : QStringLiteral("Dactes");
            d.pdfs << arquivo;
            frame::AbreArquivo(pdfUnido(d));
            return;
        }
        const QString resposta = requisitarServidor(
            pedido + (nfe ? QStringLiteral("&Impressora=") + codificarURL(GetImpressoraEdoc())
                                + QStringLiteral("&ModoImpressao=Impressora&quantidade=1&Url=0")
                          : QStringLiteral("&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1")));
        // A server error goes to the log in red and returns, so the success message below is not
        // shown.
        if (const auto mensagem = mensagemExceptionManager(resposta, delimitador)) {
            exibirLog(mensagem->trimmed(), frame::vermelho());
            return;
        }
        ui::messageDlg(QStringLiteral("Documento impresso na impressora padrão!"), ui::mtInformation, ui::mbOK);
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()).trimmed(), frame::vermelho()); // the action ends silently
    }
}

} // namespace edoc
