#include "platform/fiscal/mdfe/mdfe_tx2.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/core/tx2_reader.h"
#include "platform/fiscal/core/tx2_tree.h"
#include "platform/xml/element.h"
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <map>

namespace fiscal {

const char* const mdfeNamespace = "http://www.portalfiscal.inf.br/mdfe";

namespace {

// The table read once: each row by group and field (folded case), and each element path's rank (the first
// row naming it), which keeps siblings in schema order.
struct MdfeTable {
    QHash<QString, const MdfeTx2Row*> rows;
    std::map<QString, int> ranks;

    MdfeTable()
    {
        const auto& all = mdfeTx2Table();
        for (int i = 0; i < int(all.size()); ++i) {
            rows.insert((QLatin1String(all[i].group) + u'|' + QLatin1String(all[i].field)).toLower(), &all[i]);
            if (!all[i].path)
                continue;
            QString prefix;
            for (const QString& step : QString::fromLatin1(all[i].path).split(u'/')) {
                if (step.startsWith(u'@'))
                    break;
                prefix = prefix.isEmpty() ? step : prefix + u'/' + step;
                ranks.emplace(prefix, i);
            }
        }
    }

    int rank(const QString& path) const
    {
        const auto it = ranks.find(path);
        return it == ranks.end() ? int(mdfeTx2Table().size()) : it->second;
    }

    const MdfeTx2Row* row(const QString& group, const QString& field) const
    {
        return rows.value((group + u'|' + field).toLower());
    }

    static const MdfeTx2Group* group(const QString& name)
    {
        for (const auto& g : mdfeTx2Groups())
            if (sameName(QString::fromLatin1(g.name), name))
                return &g;
        return nullptr;
    }
};

const MdfeTable& table()
{
    static const MdfeTable t;
    return t;
}

Tx2Node* lastChild(const Tx2Node& node, const QString& name)
{
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
        if ((*it)->name == name)
            return it->get();
    return nullptr;
}

// The element at path below base (whose own path is basePath): each step the latest of its name, made when
// missing; the last one made anew when repeat is set.
Tx2Node* walk(Tx2Node& base, const QString& basePath, const QString& path, int line, bool repeat)
{
    const QStringList steps = path.split(u'/');
    Tx2Node* node = &base;
    QString full = basePath;
    for (int i = 0; i < steps.size(); ++i) {
        full = full.isEmpty() ? steps[i] : full + u'/' + steps[i];
        Tx2Node* next = (repeat && i + 1 == steps.size()) ? nullptr : lastChild(*node, steps[i]);
        node = next ? next : node->insert(steps[i], table().rank(full), line);
    }
    return node;
}

QString relativeTo(const QString& path, const QString& base)
{
    return base.isEmpty() ? path : path.mid(base.size() + 1);
}

// One occurrence of a group (and the groups written inside it) into the tree.
void build(Tx2Node& root, const Tx2Group& group, const MdfeTx2Group& def, Tx2Node* parentNode,
           const QString& parentPath)
{
    const bool placed = def.instance != nullptr;
    QString path;
    Tx2Node* node = nullptr;
    if (placed) {
        const QString instance = QString::fromLatin1(def.instance);
        if (instance.isEmpty()) {
            node = parentNode ? parentNode : &root;
            path = parentNode ? parentPath : QString();
        } else {
            node = parentNode ? walk(*parentNode, parentPath, relativeTo(instance, parentPath), group.line, true)
                              : walk(root, QString(), instance, group.line, true);
            path = instance;
        }
    }
    QSet<QString> seen;
    for (const Tx2Field& field : group.fields) {
        const MdfeTx2Row* row = table().row(QString::fromLatin1(def.name), field.name);
        if (!row)
            throw FiscalError(QStringLiteral("TX2, linha %1: campo desconhecido \"%2\" no grupo \"incluir%3\"")
                                  .arg(field.line)
                                  .arg(field.name, group.name));
        const QString key = QString::fromLatin1(row->field);
        if (seen.contains(key))
            throw FiscalError(QStringLiteral("TX2, linha %1: campo \"%2\" repetido").arg(field.line).arg(field.name));
        seen.insert(key);
        if (!placed || !row->path || field.value.isEmpty())
            continue; // no place in the layout, or nothing to write
        QString relative = relativeTo(QString::fromLatin1(row->path), path);
        if (relative.startsWith(u'@')) {
            node->attributes.emplace_back(relative.mid(1), field.value);
            continue;
        }
        const qsizetype slash = relative.lastIndexOf(u'/');
        Tx2Node* parent = slash < 0 ? node : walk(*node, path, relative.left(slash), field.line, false);
        const QString leafPath = QString::fromLatin1(row->path);
        parent->insert(relative.mid(slash + 1), table().rank(leafPath), field.line)->text = field.value;
    }
    for (const Tx2Group& inner : group.groups) {
        const MdfeTx2Group* innerDef = MdfeTable::group(inner.name);
        if (!innerDef || !innerDef->parent || !sameName(QString::fromLatin1(innerDef->parent), QLatin1String(def.name)))
            throw FiscalError(QStringLiteral("TX2, linha %1: grupo \"incluir%2\" %3 dentro de \"incluir%4\"")
                                  .arg(inner.line)
                                  .arg(inner.name,
                                       innerDef ? QStringLiteral("não pode ficar") : QStringLiteral("desconhecido"),
                                       group.name));
        build(root, inner, *innerDef, placed ? node : nullptr, placed ? path : QString());
    }
}

QString firstLine(const QString& text)
{
    for (const QString& line : splitLines(text))
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    return {};
}

const QString& text(const Tx2Node* parent, const char* name)
{
    static const QString none;
    return parent ? parent->childText(QString::fromLatin1(name)) : none;
}

// infBanc takes one of: bank and agency, the payment institution's CNPJ, or a PIX key.
void checkOneBankingChoice(const Tx2Node& infMDFe)
{
    const Tx2Node* modal = infMDFe.child(QStringLiteral("infModal"));
    const Tx2Node* rodo = modal ? modal->child(QStringLiteral("rodo")) : nullptr;
    const Tx2Node* antt = rodo ? rodo->child(QStringLiteral("infANTT")) : nullptr;
    if (!antt)
        return;
    for (const auto& pag : antt->children) {
        const Tx2Node* banc = pag->name == QLatin1String("infPag") ? pag->child(QStringLiteral("infBanc")) : nullptr;
        if (!banc)
            continue;
        QStringList found;
        if (banc->child(QStringLiteral("codBanco")) || banc->child(QStringLiteral("codAgencia")))
            found << QStringLiteral("codBanco/codAgencia");
        if (banc->child(QStringLiteral("CNPJIPEF")))
            found << QStringLiteral("CNPJIPEF");
        if (banc->child(QStringLiteral("PIX")))
            found << QStringLiteral("PIX");
        if (found.size() > 1)
            throw FiscalError(QStringLiteral("TX2, linha %1: infPag/infBanc admite um só meio de pagamento no leiaute "
                                             "3.00; o texto traz %2")
                                  .arg(banc->line)
                                  .arg(found.join(QStringLiteral(" e "))));
    }
}

} // namespace

QByteArray convertMdfeTx2(const QString& tx2Text, const MdfeQrAddress& qrAddress)
{
    if (!sameName(firstLine(tx2Text), QStringLiteral("Formato=tx2")))
        throw FiscalError(QStringLiteral("TX2: a primeira linha deve ser \"Formato=tx2\""));
    const Tx2Text tx2 = readTx2(tx2Text);
    for (const Tx2Field& s : tx2.settings)
        if (!sameName(s.name, QStringLiteral("Formato")))
            throw FiscalError(QStringLiteral("TX2, linha %1: campo \"%2\" fora de um grupo").arg(s.line).arg(s.name));

    const Tx2Group* main = nullptr;
    for (const Tx2Group& g : tx2.groups) {
        const MdfeTx2Group* def = MdfeTable::group(g.name);
        if (!def || def->parent)
            throw FiscalError(QStringLiteral("TX2, linha %1: grupo desconhecido \"incluir%2\"").arg(g.line).arg(g.name));
        if (sameName(g.name, QStringLiteral("enviMDFe"))) {
            if (main)
                throw FiscalError(QStringLiteral("TX2, linha %1: segundo bloco \"incluirenviMDFe\" (o primeiro está "
                                                 "na linha %2); o texto deve trazer um só MDFe")
                                      .arg(g.line)
                                      .arg(main->line));
            main = &g;
        }
    }
    if (!main)
        throw FiscalError(QStringLiteral("TX2: o texto não traz o bloco \"incluirenviMDFe\" ... \"salvarenviMDFe\""));

    const auto mainField = [main](const char* name) -> Tx2Field {
        for (const Tx2Field& f : main->fields)
            if (sameName(f.name, QLatin1String(name)))
                return f;
        return {QString(), QString(), main->line};
    };
    const Tx2Field versao = mainField("versao_2");
    const Tx2Field id = mainField("id_3");
    const QString tpAmb = mainField("tpAmb_6").value;
    if (versao.value != QLatin1String("3.00"))
        throw FiscalError(
            QStringLiteral("TX2, linha %1: versao_2 \"%2\" não é suportada; o componente gera só o leiaute 3.00")
                .arg(versao.line)
                .arg(versao.value));
    static const QRegularExpression idPattern(QStringLiteral("^MDFe[0-9]{44}$"));
    if (!idPattern.match(id.value).hasMatch())
        throw FiscalError(
            QStringLiteral("TX2, linha %1: id_3 \"%2\" não é \"MDFe\" seguido da chave de acesso de 44 dígitos")
                .arg(id.line)
                .arg(id.value));
    const QString key = id.value.mid(4);
    const int idLine = id.line;

    Tx2Node infMDFe;
    infMDFe.name = QStringLiteral("infMDFe");
    build(infMDFe, *main, *MdfeTable::group(QStringLiteral("enviMDFe")), nullptr, QString());
    for (const Tx2Group& g : tx2.groups)
        if (&g != main)
            build(infMDFe, g, *MdfeTable::group(g.name), nullptr, QString());

    const Tx2Node* ide = infMDFe.child(QStringLiteral("ide"));
    checkAccessKey(key,
                   {text(ide, "cUF"), text(ide, "dhEmi"), text(infMDFe.child(QStringLiteral("emit")), "CNPJ"),
                    text(ide, "mod"), text(ide, "serie"), text(ide, "nMDF"), text(ide, "tpEmis"), text(ide, "cMDF"),
                    text(ide, "cDV"), "nMDF", "cMDF", "emit/CNPJ"},
                   idLine);
    checkOneBankingChoice(infMDFe);
    if (tpAmb != QLatin1String("1") && tpAmb != QLatin1String("2"))
        throw FiscalError(QStringLiteral("TX2: tpAmb_6 \"%1\" deve ser 1 (produção) ou 2 (homologação)").arg(tpAmb));

    Tx2Node* modal = walk(infMDFe, QString(), QStringLiteral("infModal"), main->line, false);
    modal->attributes.emplace_back(QStringLiteral("versaoModal"), QStringLiteral("3.00"));
    std::vector<std::pair<QString, QString>> attributes;
    for (const QString& a : {QStringLiteral("versao"), QStringLiteral("Id")})
        for (const auto& [k, v] : infMDFe.attributes)
            if (k == a)
                attributes.emplace_back(k, v);
    infMDFe.attributes = attributes;

    const QString qr = qrAddress ? qrAddress(key.left(2), tpAmb) : QString();
    if (qr.isEmpty())
        throw FiscalError(QStringLiteral("Endereço do QR Code do MDFe não encontrado na lista de servidores para o "
                                         "código de UF %1, ambiente %2")
                              .arg(key.left(2), tpAmb));

    return documentWithQrCode("MDFe", mdfeNamespace, infMDFe, qr, key, tpAmb);
}

QByteArray withSignaturePlaceholder(const QByteArray& mdfe)
{
    static const QRegularExpression idPattern(QStringLiteral("Id=\"(MDFe[0-9]{44})\""));
    const QString id = idPattern.match(QString::fromUtf8(mdfe)).captured(1);
    const QByteArray signature =
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
        "<Reference URI=\"#"
        + id.toLatin1()
        + "\"><Transforms>"
          "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
          "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
          "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
          "<DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</DigestValue></Reference></SignedInfo>"
          "<SignatureValue>AAAA</SignatureValue><KeyInfo><X509Data><X509Certificate>AAAA</X509Certificate>"
          "</X509Data></KeyInfo></Signature>";
    QByteArray out = mdfe;
    const qsizetype end = out.lastIndexOf("</MDFe>");
    if (end >= 0)
        out.insert(end, signature);
    return out;
}

} // namespace fiscal
