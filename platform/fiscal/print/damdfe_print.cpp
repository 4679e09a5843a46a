// The DAMDFE: the component's own layout of an MDFe 3.00 of the road modal on a portrait A4 page, after the
// DAMDFE manual (emitter, identification, the key as Code 128 and in groups, the QR code, protocol, states and
// route, totals, vehicles, drivers, documents, observations).
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/mdfe/tspd_mdfe.h"
#include "platform/fiscal/print/fiscal_print.h"
#include "platform/fiscal/print/print_canvas.h"
#include "platform/report/document.h"
#include "platform/xml/document.h"

namespace fiscal {

using namespace printing;

namespace {

// What the drawing functions read, gathered once by readDamdfe so that they need no checks of
// their own. A null prot means no matching authorisation was found, which gets past readDamdfe in
// homologation alone.
struct Damdfe {
    xml::Node root, inf, ide, emitente, rodo, tot, prot;
    QString key, qrCode, cancelProtocol;
    bool homologation = false;
};

// Checks run from structure to modal to authorisation, so the first error names the most basic
// problem. Nothing is drawn until all of them have passed.
Damdfe readDamdfe(const xml::Document& doc)
{
    Damdfe d;
    d.root = doc.root();
    // A bare MDFe root is taken as it is; under any other root the MDFe is searched for, so an
    // envelope holding manifest and protocol works too.
    const xml::Node mdfe = d.root.name() == QLatin1String("MDFe") ? d.root : d.root.find("MDFe");
    d.inf = mdfe ? mdfe.child("infMDFe") : xml::Node();
    // A missing ide is refused with the same message, since modal, tpAmb, route and identification
    // row all come from it.
    if (!d.inf || d.inf.child("ide").isNull())
        throw FiscalError(QStringLiteral("O XML informado não é um MDF-e (elemento infMDFe não encontrado)."));
    d.ide = d.inf.child("ide");
    // The vehicle, driver and RNTRC fields are read from infModal/rodo, so another modal would
    // leave them blank; an absent modal is refused too.
    if (d.ide.child("modal").text() != QLatin1String("1"))
        throw FiscalError(QStringLiteral("DAMDFE: modal %1 não suportado; só o rodoviário (1) é impresso.")
                              .arg(d.ide.child("modal").text()));
    d.emitente = d.inf.child("emit");
    d.rodo = d.inf.child("infModal").child("rodo");
    d.tot = d.inf.child("tot");
    // The Id is the key behind the four letters "MDFe", so "MDFe3524…" becomes "3524…". Bar code,
    // protocol match and title all use this bare form.
    d.key = d.inf.attribute("Id").mid(4);
    d.homologation = d.ide.child("tpAmb").text() == QLatin1String("2");
    d.qrCode = mdfe.child("infMDFeSupl").child("qrCodMDFe").text().trimmed();
    // The protocol counts only when it carries this manifest's key and cStat 100. One of another
    // manifest, or a rejection, is treated as if there were none.
    const xml::Node prot = d.root.find("protMDFe");
    if (prot && prot.findText("chMDFe") == d.key && prot.findText("cStat") == QLatin1String("100"))
        d.prot = prot;
    // In homologation a manifest without protocol may still be drawn; its protocol field then
    // stays empty.
    if (!d.prot && !d.homologation)
        throw FiscalError(QStringLiteral("O MDF-e %1 não tem protocolo de autorização de uso (protMDFe com cStat 100): "
                                         "o DAMDFE só é impresso de um MDF-e autorizado.")
                              .arg(d.key));
    // The names tell the helper which elements make up a cancellation event of an MDF-e; the
    // result goes to drawStateMark at the end.
    d.cancelProtocol =
        registeredCancellation(d.root, d.key, {"procEventoMDFe", "eventoMDFe", "retEventoMDFe", "chMDFe"});
    return d;
}

// The layout leans on an absent element reading as empty text, which is how optional fields such
// as xCpl or fone end up blank instead of stopping the drawing.
QString campo(const xml::Node& n, const char* name) { return n.child(QLatin1String(name)).text(); }

// The emitter beside its logo, the title at the right.
double damdfeHeader(Canvas& c, const Damdfe& d, const QImage& logo, double y)
{
    const double h = 28;
    const QRectF box(kLeft, y, kWidth * 0.62, h);
    c.rect(box);
    // The logo call returns the x from which the text may start, so the text box follows from it
    // instead of from a fixed logo width.
    const double x = c.logo(QRectF(box.left() + 1, y + 1, 24, h - 2), logo);
    const QRectF t(x + 1, y + 1.5, box.right() - x - 2, h - 3);
    const xml::Node end = d.emitente.child("enderEmit");
    // CNPJ and CPF are joined because an emitter has one or the other; the absent one adds nothing
    // to the number.
    const QStringList linhas = {
        campo(d.emitente, "xNome"),
        QStringLiteral("CNPJ/CPF: %1   IE: %2").arg(cnpjCpf(campo(d.emitente, "CNPJ") + campo(d.emitente, "CPF")), campo(d.emitente, "IE")),
        QStringLiteral("%1, %2 %3 - %4").arg(campo(end, "xLgr"), campo(end, "nro"), campo(end, "xCpl"), campo(end, "xBairro")),
        QStringLiteral("%1 - %2   CEP: %3").arg(campo(end, "xMun"), campo(end, "UF"), cep(campo(end, "CEP"))),
        campo(end, "fone").isEmpty() ? QString() : QStringLiteral("Fone: ") + campo(end, "fone"),
    };
    c.fitted(QRectF(t.left(), t.top(), t.width(), 6), linhas[0], 9, true);
    // Without a phone the last entry is empty, and trimmed() removes the line break it would leave
    // at the end.
    c.fitted(QRectF(t.left(), t.top() + 7, t.width(), t.height() - 7), linhas.mid(1).join('\n').trimmed(), 6.5, false,
             true);
    const QRectF titulo(box.right(), y, kRight - box.right(), h);
    c.rect(titulo);
    c.fitted(QRectF(titulo.left() + 1, y + 3, titulo.width() - 2, 8), QStringLiteral("DAMDFE"), 14, true, false,
             Qt::AlignHCenter);
    c.fitted(QRectF(titulo.left() + 2, y + 12, titulo.width() - 4, 12),
             QStringLiteral("Documento Auxiliar de Manifesto Eletrônico de Documentos Fiscais"), 7, false, true,
             Qt::AlignHCenter);
    return y + h;
}

// Model, series, number, sheet, issue time, states of loading and unloading.
double damdfeIdentification(Canvas& c, const Damdfe& d, double y)
{
    const double h = 8;
    const QList<std::pair<QString, QString>> campos = {
        {QStringLiteral("MODELO"), campo(d.ide, "mod")},
        {QStringLiteral("SÉRIE"), campo(d.ide, "serie")},
        {QStringLiteral("NÚMERO"), campo(d.ide, "nMDF")},
        {QStringLiteral("FOLHA"), QStringLiteral("1/1")},
        {QStringLiteral("DATA E HORA DE EMISSÃO"), dateTime(campo(d.ide, "dhEmi"))},
        {QStringLiteral("UF CARREG."), campo(d.ide, "UFIni")},
        {QStringLiteral("UF DESCARREG."), campo(d.ide, "UFFim")},
    };
    // One width per entry of campos, in the same order; a new field needs its width here or the
    // loop reads past the array. The first six add up to 156 and the last takes the rest, so the
    // row ends at the right margin.
    const double widths[] = {14, 14, 24, 14, 50, 40, kWidth - 156};
    double x = kLeft;
    for (int i = 0; i < campos.size(); ++i) {
        c.field(QRectF(x, y, widths[i], h), campos[i].first, campos[i].second, 7, false, Qt::AlignHCenter);
        x += widths[i];
    }
    return y + h;
}

// The key as a bar code and in groups, the protocol; the QR code at the right.
double damdfeKey(Canvas& c, const Damdfe& d, double y)
{
    // The QR box is a square as high as the block. At the left the rows fill the same 34: 15 for
    // the bar code, 9 for the key and 10 for the protocol.
    const double h = 34, qrSide = h;
    const double w = kWidth - qrSide;
    c.rect(QRectF(kLeft, y, w, h));
    c.barcode128(QRectF(kLeft + 2, y + 2, w - 4, 12), d.key);
    c.field(QRectF(kLeft, y + 15, w, 9), QStringLiteral("CHAVE DE ACESSO"), keyGroups(d.key), 8, false,
            Qt::AlignHCenter);
    const QString protocolo =
        d.prot ? d.prot.findText("nProt") + QStringLiteral("   ") + dateTime(d.prot.findText("dhRecbto")) : QString();
    c.field(QRectF(kLeft, y + 24, w, 10), QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"), protocolo, 8, false,
            Qt::AlignHCenter);
    c.rect(QRectF(kLeft + w, y, qrSide, h));
    // The frame is drawn either way, so a manifest without infMDFeSupl keeps the same layout with
    // an empty square.
    if (!d.qrCode.isEmpty())
        c.qr(QRectF(kLeft + w, y, qrSide, h), d.qrCode);
    return y + h;
}

// The totals and the route.
double damdfeTotals(Canvas& c, const Damdfe& d, double y)
{
    c.title(y, 5, QStringLiteral("MODAL RODOVIÁRIO DE CARGA"));
    y += 5;
    // Anything but "02", a missing cUnid included, is labelled KG; the quantity itself is not
    // converted.
    const QString unidade = campo(d.tot, "cUnid") == QLatin1String("02") ? QStringLiteral("TON") : QStringLiteral("KG");
    const QList<std::pair<QString, QString>> campos = {
        {QStringLiteral("QTD. CT-e"), campo(d.tot, "qCTe")},
        {QStringLiteral("QTD. NF-e"), campo(d.tot, "qNFe")},
        {QStringLiteral("QTD. MDF-e"), campo(d.tot, "qMDFe")},
        {QStringLiteral("PESO TOTAL (") + unidade + QStringLiteral(")"), money(campo(d.tot, "qCarga"), 4)},
        {QStringLiteral("VALOR DA CARGA"), money(campo(d.tot, "vCarga"))},
        {QStringLiteral("RNTRC"), d.rodo.child("infANTT").child("RNTRC").text()},
    };
    // The width follows from the number of entries, so adding a field narrows the others and the
    // row still fills the page.
    const double w = kWidth / campos.size();
    // An empty value is shown as "0", so a manifest that leaves out qCTe, for instance, reads as
    // having no CT-e.
    for (int i = 0; i < campos.size(); ++i)
        c.field(QRectF(kLeft + i * w, y, w, 8), campos[i].first, campos[i].second.isEmpty() ? QStringLiteral("0") : campos[i].second,
                8, false, Qt::AlignHCenter);
    y += 8;
    // The route is the loading state, the infPercurso states in document order, then the unloading
    // state: "SP > MG > BA". Without infPercurso it is just the two ends.
    QStringList percurso{campo(d.ide, "UFIni")};
    for (const xml::Node& p : d.ide.children(QStringLiteral("infPercurso")))
        percurso << campo(p, "UFPer");
    percurso << campo(d.ide, "UFFim");
    QStringList carrega;
    for (const xml::Node& m : d.ide.children(QStringLiteral("infMunCarrega")))
        carrega << campo(m, "xMunCarrega");
    c.field(QRectF(kLeft, y, kWidth / 2, 8), QStringLiteral("PERCURSO"), percurso.join(QStringLiteral(" > ")));
    c.field(QRectF(kLeft + kWidth / 2, y, kWidth / 2, 8), QStringLiteral("MUNICÍPIOS DE CARREGAMENTO"),
            carrega.join(QStringLiteral(", ")));
    return y + 8;
}

// Vehicles (the traction one and the trailers) at the left, drivers at the right.
double damdfeVehiclesAndDrivers(Canvas& c, const Damdfe& d, double y)
{
    const double half = kWidth / 2;
    c.title(y, 5, QStringLiteral("VEÍCULOS"), kLeft, half);
    c.title(y, 5, QStringLiteral("CONDUTORES"), kLeft + half, half);
    y += 5;
    const FontSpec head = font(5.5, true), body = font(7);
    // One row's height, taken from the body font plus a small gap; box height and every row
    // position below derive from it.
    const double lh = TextMetrics::lineHeight(body) + 0.6;
    QList<QStringList> veiculos;
    QList<QStringList> condutores;
    const xml::Node tracao = d.rodo.child("veicTracao");
    // Drivers hang under the traction vehicle in the XML, so without veicTracao both its row and
    // the drivers are left out, while trailers are still listed.
    if (tracao) {
        veiculos << QStringList{campo(tracao, "placa"), campo(tracao, "RENAVAM"), campo(tracao, "UF"), campo(tracao, "tara")};
        for (const xml::Node& cd : tracao.children(QStringLiteral("condutor")))
            condutores << QStringList{cnpjCpf(campo(cd, "CPF")), campo(cd, "xNome")};
    }
    for (const xml::Node& r : d.rodo.children(QStringLiteral("veicReboque")))
        veiculos << QStringList{campo(r, "placa"), campo(r, "RENAVAM"), campo(r, "UF"), campo(r, "tara")};
    // Both boxes take the height of the longer list, and at least one row, so they close at the
    // same level. One tractor, two trailers and one driver give 3 rows, hence h = 4 * lh + 1 with
    // the heading.
    const int linhas = int(std::max<qsizetype>(1, std::max(veiculos.size(), condutores.size())));
    const double h = lh * (linhas + 1) + 1;
    c.rect(QRectF(kLeft, y, half, h));
    c.rect(QRectF(kLeft + half, y, half, h));
    // The first three columns take 62 and the last the rest of the half; cells are 1 narrower than
    // their column to keep neighbours apart.
    const double cols[] = {22, 30, 10, half - 62};
    const QStringList titulosV = {QStringLiteral("PLACA"), QStringLiteral("RENAVAM"), QStringLiteral("UF"),
                                  QStringLiteral("TARA (KG)")};
    double x = kLeft + 1;
    for (int i = 0; i < 4; ++i) {
        c.text(QRectF(x, y + 0.5, cols[i], lh), titulosV[i], head);
        // Row l sits at lh * (l + 1) because the heading occupies the first row.
        for (int l = 0; l < veiculos.size(); ++l)
            c.fitted(QRectF(x, y + 0.5 + lh * (l + 1), cols[i] - 1, lh), veiculos[l].value(i), 7);
        x += cols[i];
    }
    c.text(QRectF(kLeft + half + 1, y + 0.5, 30, lh), QStringLiteral("CPF"), head);
    c.text(QRectF(kLeft + half + 31, y + 0.5, half - 32, lh), QStringLiteral("NOME"), head);
    for (int l = 0; l < condutores.size(); ++l) {
        c.fitted(QRectF(kLeft + half + 1, y + 0.5 + lh * (l + 1), 29, lh), condutores[l].value(0), 7);
        c.fitted(QRectF(kLeft + half + 31, y + 0.5 + lh * (l + 1), half - 32, lh), condutores[l].value(1), 7);
    }
    return y + h;
}

// The documents of each unloading town.
double damdfeDocuments(Canvas& c, const Damdfe& d, double y)
{
    c.title(y, 5, QStringLiteral("DOCUMENTOS VINCULADOS"));
    y += 5;
    QStringList linhas;
    for (const xml::Node& m : d.inf.child("infDoc").children(QStringLiteral("infMunDescarga"))) {
        const QString mun = campo(m, "xMunDescarga");
        // Walking the siblings, instead of asking for one element name at a time, keeps the
        // documents of a town in XML order whatever their kind. Other elements, such as the town's
        // own name, are passed over.
        for (xml::Node n = m.firstChild(); n; n = n.next()) {
            if (n.name() == QLatin1String("infCTe"))
                linhas << QStringLiteral("CT-e  %1   %2").arg(keyGroups(campo(n, "chCTe")), mun);
            else if (n.name() == QLatin1String("infNFe"))
                linhas << QStringLiteral("NF-e  %1   %2").arg(keyGroups(campo(n, "chNFe")), mun);
            else if (n.name() == QLatin1String("infMDFeTransp"))
                linhas << QStringLiteral("MDF-e %1   %2").arg(keyGroups(campo(n, "chMDFe")), mun);
        }
    }
    const double lh = TextMetrics::lineHeight(font(6.5)) + 0.3;
    // The box grows with the list between a minimum of 8 and the height of 30 lines, which limits
    // how far down the observations can be pushed. With 12 lines it is 12 * lh + 2 high; with 45
    // it stays at 30 * lh + 2.
    const double h = std::max(8.0, lh * std::min<qsizetype>(linhas.size(), 30) + 2);
    c.rect(QRectF(kLeft, y, kWidth, h));
    c.fitted(QRectF(kLeft + 1, y + 1, kWidth - 2, h - 2), linhas.join('\n'), 6.5, false, true);
    return y + h;
}

// The tax authority's text comes before the emitter's own, and blank ones are skipped so that no
// empty line separates them. The box height is fixed, whatever the length.
double damdfeObservations(Canvas& c, const Damdfe& d, double y)
{
    const xml::Node adic = d.inf.child("infAdic");
    QStringList obs;
    for (const char* n : {"infAdFisco", "infCpl"})
        if (!campo(adic, n).trimmed().isEmpty())
            obs << campo(adic, n).trimmed();
    const double h = 30;
    c.field(QRectF(kLeft, y, kWidth, h), QStringLiteral("OBSERVAÇÕES"), obs.join('\n'), 7, true);
    return y + h;
}

} // namespace

// Each block returns its lower edge, which becomes the next block's top, so changing one height
// moves all that follow; from the key block on, a gap of 1 separates them. doc is kept for the
// whole function because the nodes in d come from it.
report::Document damdfeDocument(const QByteArray& bytes, const PrintSettings& settings)
{
    const xml::Document doc = parseXml(bytes, QStringLiteral("DAMDFE"));
    const Damdfe d = readDamdfe(doc);
    // No configured logo gives a null image, and so does a file Qt cannot read; neither stops the
    // drawing.
    const QImage logo = settings.LogotipoEmitente.isEmpty() ? QImage() : QImage(settings.LogotipoEmitente);
    report::Page page;
    page.size = QSizeF(kPageW, kPageH);
    Canvas c(page);
    double y = kMargin;
    y = damdfeHeader(c, d, logo, y);
    y = damdfeIdentification(c, d, y);
    y = damdfeKey(c, d, y);
    y = damdfeTotals(c, d, y + 1);
    y = damdfeVehiclesAndDrivers(c, d, y + 1);
    y = damdfeDocuments(c, d, y + 1);
    damdfeObservations(c, d, y + 1);
    // Drawn after the blocks so that the mark lies over them and not underneath.
    drawStateMark(c, d.cancelProtocol, d.homologation, false);
    report::Document out;
    out.title = "DAMDFE " + d.key;
    // The page may be moved only now, since the canvas was created on it and the last drawing call
    // is done.
    out.pages.push_back(std::move(page));
    return out;
}

// The document is complete before printDocument is entered, so a manifest refused by readDamdfe
// sends nothing to the printer.
void TspdMDFe::ImprimirMDFe(const QString& aXml, const QString& aModelo, const QString& aImpressora)
{
    checkTemplate(aModelo);
    printDocument(damdfeDocument(aXml.toUtf8(), damdfe_), aImpressora);
}

// Template and format are checked before the XML is read, and savePdf receives a finished
// document, so a refused manifest writes no file.
void TspdMDFe::ExportarMDFe(const QString& aXml, const QString& aModelo, int aFormato, const QString& aArquivo)
{
    checkTemplate(aModelo);
    checkFormat(aFormato);
    savePdf(damdfeDocument(aXml.toUtf8(), damdfe_), aArquivo);
}

void TspdMDFe::EnviaEmailXMLMDFe(const QString& aArquivoXml, const QString& aArquivoPdf, const QString& aEndereco)
{
    // Trimmed first, so an address of blanks alone is refused as well, before the settings are
    // touched.
    const QString endereco = aEndereco.trimmed();
    if (endereco.isEmpty())
        throw FiscalError(QStringLiteral("E-mail do MDF-e não enviado: endereço do destinatário não informado."));
    // The one address, no copy: the settings' recipients are put back after the message.
    const TEmailSettings antes = email_;
    // enviarEmail takes no recipient argument, so the address has to go through the component's
    // settings; CC and CCo are cleared to keep the configured copies out of this message.
    email_.EmailDestinatario = endereco;
    email_.CC.clear();
    email_.CCo.clear();
    try {
        enviarEmail(QStringList{aArquivoXml, aArquivoPdf}, QStringLiteral("E-mail do MDF-e não enviado."));
    } catch (...) {
        // A failed send must restore the settings too, or the next message would go to this
        // address without its copies. The bare throw passes the original exception on unchanged.
        email_ = antes;
        throw;
    }
    email_ = antes;
}

} // namespace fiscal
