/*
 * Converts the TX2 text of an MDFe into its XML, driven by a table of groups, fields and element
 * paths. convertMdfeTx2() reads the text, checks the main block, has build() grow a Tx2Node tree
 * group by group, then checks the tree and hands it to documentWithQrCode(). The table is indexed
 * once, at first use, and shared from then on. The last two functions deal with the signature: one
 * adds a placeholder signature to an unsigned document, the other reduces a real signature to the
 * same placeholder values, which makes the two forms comparable.
 */
#include "platform/fiscal/mdfe/mdfe_tx2.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/core/tx2_reader.h"
#include "platform/fiscal/core/tx2_tree.h"
#include "platform/xml/element.h"
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <map>

namespace fiscal {

const char* const mdfeNamespace = "http://www.portalfiscal.inf.br/mdfe";

namespace {

// A path of the table split once: its steps and the rank of each step's path.
struct Steps {
    QStringList names;
    std::vector<int> ranks;
};

// The table read once: each row by group and field (folded case, and per group as the table writes it), each
// element path's rank (the first row naming it), which keeps siblings in schema order, and the rows' and the
// groups' paths split.
struct MdfeTable {
    QHash<QString, const MdfeTx2Row*> rows;
    std::map<QString, int> ranks;
    std::vector<QString> paths;              // per row (empty without a path)
    std::vector<Steps> steps;                // per row
    std::vector<QString> groupNames;         // per group
    std::vector<Tx2NameIndex> exactByGroup;  // per group
    std::vector<QString> instances;          // per group
    std::vector<Steps> instanceSteps;        // per group, below infMDFe

    MdfeTable()
    {
        const auto& all = mdfeTx2Table();
        for (int i = 0; i < int(all.size()); ++i) {
            // The key is group, bar and field in lower case, so names match whatever their case.
            // Of two rows with the same key the later one wins, as insert() replaces.
            rows.insert((QLatin1String(all[i].group) + u'|' + QLatin1String(all[i].field)).toLower(), &all[i]);
            if (!all[i].path)
                continue;
            QString prefix;
            for (const QString& step : QString::fromLatin1(all[i].path).split(u'/')) {
                // An attribute has no place among sibling elements, so it gets no rank; the
                // elements before it do.
                if (step.startsWith(u'@'))
                    break;
                prefix = prefix.isEmpty() ? step : prefix + u'/' + step;
                // emplace() leaves an existing entry alone, so the first row to name a path sets
                // its rank. If row 5 is ide/cUF and row 6 is ide/serie, then ide and ide/cUF get 5
                // and ide/serie gets 6.
                ranks.emplace(prefix, i);
            }
        }
        paths.resize(all.size());
        steps.resize(all.size());
        // A second pass, because split() looks up the ranks that the first one fills in.
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].path) {
                paths[i] = QString::fromLatin1(all[i].path);
                steps[i] = split(paths[i]);
            }
        const auto& groups = mdfeTx2Groups();
        groupNames.resize(groups.size());
        exactByGroup.resize(groups.size());
        instances.resize(groups.size());
        instanceSteps.resize(groups.size());
        for (size_t g = 0; g < groups.size(); ++g) {
            groupNames[g] = QString::fromLatin1(groups[g].name);
            // Keeps r only if it is the very row found under this group's name, which leaves out
            // rows of other groups that share the field name.
            for (const MdfeTx2Row& r : all)
                if (rows.value((groupNames[g] + u'|' + QLatin1String(r.field)).toLower()) == &r)
                    exactByGroup[g].add(r.field, &r);
            // build() knows three cases: a null instance means the group has no place in the XML,
            // an empty one that it adds no element of its own, and a path names the element that
            // an occurrence creates. The first two both leave instances[g] empty, so build() has
            // to test def.instance as well.
            if (groups[g].instance && *groups[g].instance) {
                instances[g] = QString::fromLatin1(groups[g].instance);
                instanceSteps[g] = split(instances[g]);
            }
        }
    }

    // Names and ranks run in parallel: infModal/rodo gives the names infModal and rodo, with the
    // ranks of infModal and infModal/rodo.
    Steps split(const QString& path) const
    {
        Steps st;
        st.names = path.split(u'/');
        QString full;
        for (const QString& step : st.names) {
            full = full.isEmpty() ? step : full + u'/' + step;
            st.ranks.push_back(rank(full));
        }
        return st;
    }

    int rank(const QString& path) const
    {
        const auto it = ranks.find(path);
        // A path the table does not name ranks after all its rows.
        return it == ranks.end() ? int(mdfeTx2Table().size()) : it->second;
    }

    const MdfeTx2Row* row(size_t group, const QString& field) const
    {
        // The table's own spelling is tried first, as it needs no string building; other spellings
        // fall back to the lower-case key.
        if (const void* r = exactByGroup[group].find(field))
            return static_cast<const MdfeTx2Row*>(r);
        return rows.value((groupNames[group] + u'|' + field).toLower());
    }

    // Works only for a pointer into the table itself, as row() returns; the address of a copied
    // row would give a meaningless index.
    size_t index(const MdfeTx2Row* row) const { return size_t(row - mdfeTx2Table().data()); }

    const MdfeTx2Group* group(const QString& name) const
    {
        // The result points into mdfeTx2Groups(), which lets build() recover the group's index by
        // subtraction.
        for (size_t g = 0; g < groupNames.size(); ++g)
            if (sameName(groupNames[g], name))
                return &mdfeTx2Groups()[g];
        return nullptr;
    }
};

const MdfeTable& table()
{
    // Built at the first call, once even if several threads arrive together, and only read
    // afterwards.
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
        // The whole path is put together at each step because ranks are kept by path, not by name:
        // the same element name may stand in several places.
        full = full.isEmpty() ? steps[i] : full + u'/' + steps[i];
        // With repeat set, the last step skips the lookup: infModal/rodo/infANTT reuses the latest
        // infModal and rodo but makes a new infANTT.
        Tx2Node* next = (repeat && i + 1 == steps.size()) ? nullptr : lastChild(*node, steps[i]);
        node = next ? next : node->insert(steps[i], table().rank(full), line);
    }
    return node;
}

// The same for the steps from..to of a path split in the table.
Tx2Node* walk(Tx2Node& base, const Steps& st, qsizetype from, qsizetype to, int line, bool repeat)
{
    // from is the depth base already stands at: two steps down, the walk starts at names[2]. When
    // from equals to, the loop does not run and base itself is returned.
    Tx2Node* node = &base;
    for (qsizetype i = from; i < to; ++i) {
        Tx2Node* next = (repeat && i + 1 == to) ? nullptr : lastChild(*node, st.names[i]);
        node = next ? next : node->insert(st.names[i], st.ranks[size_t(i)], line);
    }
    return node;
}

QString relativeTo(const QString& path, const QString& base)
{
    return base.isEmpty() ? path : path.mid(base.size() + 1);
}

// Whether path goes on below base ("" is above every path).
bool below(const QString& path, const QString& base)
{
    // The slash test keeps a longer name from passing as a child: infModal/rodo is below infModal,
    // infModalX is not. A path is not below itself.
    return base.isEmpty() || (path.size() > base.size() && path.startsWith(base) && path[base.size()] == u'/');
}

// One occurrence of a group (and the groups written inside it) into the tree. depth: the steps of parentPath.
void build(Tx2Node& root, const Tx2Group& group, const MdfeTx2Group& def, Tx2Node* parentNode,
           const QString& parentPath, qsizetype parentDepth)
{
    const MdfeTable& t = table();
    const size_t g = size_t(&def - mdfeTx2Groups().data());
    // A group without a place still has its fields checked for unknown and repeated names; only
    // their values are not written.
    const bool placed = def.instance != nullptr;
    QString path;
    qsizetype depth = 0;
    Tx2Node* node = nullptr;
    if (placed) {
        const QString& instance = t.instances[g];
        const Steps& st = t.instanceSteps[g];
        if (instance.isEmpty()) {
            // The group has no element of its own, so its fields go to the parent's element, or to
            // the root when there is none.
            node = parentNode ? parentNode : &root;
            path = parentNode ? parentPath : QString();
            depth = parentNode ? parentDepth : 0;
        } else {
            // repeat is true in these calls, so an occurrence of the group becomes a new element
            // even if one of that name exists. When the parent lies on the instance's path, the
            // walk takes just the steps after parentDepth.
            if (!parentNode)
                node = walk(root, st, 0, st.names.size(), group.line, true);
            else if (below(instance, parentPath))
                node = walk(*parentNode, st, parentDepth, st.names.size(), group.line, true);
            else
                node = walk(*parentNode, parentPath, relativeTo(instance, parentPath), group.line, true);
            path = instance;
            depth = st.names.size();
        }
    }
    std::vector<const MdfeTx2Row*> seen;
    seen.reserve(group.fields.size());
    for (const Tx2Field& field : group.fields) {
        const MdfeTx2Row* row = t.row(g, field.name);
        if (!row)
            throw FiscalError(QStringLiteral("TX2, linha %1: campo desconhecido \"%2\" no grupo \"incluir%3\"")
                                  .arg(field.line)
                                  .arg(field.name, group.name));
        // Rows are compared, not spellings, so a field repeated in another case is caught too. The
        // test comes before the one for empty values, so an empty repeat is refused as well.
        if (std::find(seen.begin(), seen.end(), row) != seen.end())
            throw FiscalError(QStringLiteral("TX2, linha %1: campo \"%2\" repetido").arg(field.line).arg(field.name));
        seen.push_back(row);
        if (!placed || !row->path || field.value.isEmpty())
            continue; // no place in the layout, or nothing to write
        const size_t r = t.index(row);
        const QString& rowPath = t.paths[r];
        const Steps& st = t.steps[r];
        if (below(rowPath, path)) {
            // The usual case: the row's steps below the group's element, split in the table.
            const QString& first = st.names[depth];
            if (first.startsWith(u'@')) {
                // Skips the path, the slash and the @: with path ide and row ide/@x, mid(5) leaves
                // x. At the root there is only the @ to skip.
                node->attributes.emplace_back(rowPath.mid(path.isEmpty() ? 1 : path.size() + 2), field.value);
                continue;
            }
            const qsizetype last = st.names.size() - 1;
            // The walk stops one step short: the elements in between are shared by the group's
            // fields, and the last step becomes a new element that takes the value.
            Tx2Node* parent = walk(*node, st, depth, last, field.line, false);
            parent->insert(st.names[last], st.ranks[size_t(last)], field.line)->text = field.value;
            continue;
        }
        QString relative = relativeTo(rowPath, path);
        if (relative.startsWith(u'@')) {
            node->attributes.emplace_back(relative.mid(1), field.value);
            continue;
        }
        const qsizetype slash = relative.lastIndexOf(u'/');
        Tx2Node* parent = slash < 0 ? node : walk(*node, path, relative.left(slash), field.line, false);
        parent->insert(relative.mid(slash + 1), t.rank(rowPath), field.line)->text = field.value;
    }
    // Inner groups come after the fields and receive this group's element, path and depth as their
    // starting point.
    for (const Tx2Group& inner : group.groups) {
        const MdfeTx2Group* innerDef = t.group(inner.name);
        if (!innerDef || !innerDef->parent || !sameName(QString::fromLatin1(innerDef->parent), t.groupNames[g]))
            throw FiscalError(QStringLiteral("TX2, linha %1: grupo \"incluir%2\" %3 dentro de \"incluir%4\"")
                                  .arg(inner.line)
                                  .arg(inner.name,
                                       innerDef ? QStringLiteral("não pode ficar") : QStringLiteral("desconhecido"),
                                       group.name));
        // Inside a group without a place, the inner one starts from the root again, as if it stood
        // at the top level.
        build(root, inner, *innerDef, placed ? node : nullptr, placed ? path : QString(), placed ? depth : 0);
    }
}

// The first line that is not blank, trimmed.
QString firstLine(const QString& text)
{
    const qsizetype size = text.size();
    for (qsizetype start = 0; start < size;) {
        qsizetype end = start;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = QStringView(text).sliced(start, end - start).trimmed();
        if (!line.isEmpty())
            return line.toString();
        // With \r\n this lands on the \n, which reads as one more empty line and is skipped, so
        // both line endings work.
        start = end + 1;
    }
    return {};
}

// "MDFe" and the 44 digits of an access key.
bool mdfeId(const QString& id)
{
    // Four letters and 44 digits make 48. The digits are compared as ASCII, since QChar::isDigit()
    // would also take those of other scripts.
    if (id.size() != 48 || !id.startsWith(QLatin1String("MDFe")))
        return false;
    return std::all_of(id.begin() + 4, id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

const QString& text(const Tx2Node* parent, const char* name)
{
    // The function returns a reference, so a missing parent needs an empty string that outlives
    // the call.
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
        // Presence is enough to test, because build() makes no element for an empty value.
        // codBanco and codAgencia together give one entry and pass; codBanco with PIX gives two
        // and is refused.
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

// Stops with a FiscalError at the first fault, naming the TX2 line where one applies. tpEmis may
// be null.
QByteArray convertMdfeTx2(const QString& tx2Text, const MdfeQrAddress& qrAddress, QString* tpEmis)
{
    // Checked on the raw text before readTx2() runs, so a text in another format gets this message
    // first.
    if (!sameName(firstLine(tx2Text), QStringLiteral("Formato=tx2")))
        throw FiscalError(QStringLiteral("TX2: a primeira linha deve ser \"Formato=tx2\""));
    const Tx2Text tx2 = readTx2(tx2Text);
    for (const Tx2Field& s : tx2.settings)
        if (!sameName(s.name, QStringLiteral("Formato")))
            throw FiscalError(QStringLiteral("TX2, linha %1: campo \"%2\" fora de um grupo").arg(s.line).arg(s.name));

    const Tx2Group* main = nullptr;
    for (const Tx2Group& g : tx2.groups) {
        const MdfeTx2Group* def = table().group(g.name);
        // Only groups without a parent may stand at the top level; a nested one found there gets
        // the same message as an unknown one.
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
        // A missing field comes back empty but with the main block's line, so the checks below
        // report it like a wrong value.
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
    if (!mdfeId(id.value))
        throw FiscalError(
            QStringLiteral("TX2, linha %1: id_3 \"%2\" não é \"MDFe\" seguido da chave de acesso de 44 dígitos")
                .arg(id.line)
                .arg(id.value));
    const QString key = id.value.mid(4);
    const int idLine = id.line;

    Tx2Node infMDFe;
    infMDFe.name = QStringLiteral("infMDFe");
    // The main block is built first wherever it stands in the text, so the other groups find its
    // elements in the tree. The group lookups cannot return null here, as the loop above has
    // checked the names.
    build(infMDFe, *main, *table().group(QStringLiteral("enviMDFe")), nullptr, QString(), 0);
    for (const Tx2Group& g : tx2.groups)
        if (&g != main)
            build(infMDFe, g, *table().group(g.name), nullptr, QString(), 0);

    const Tx2Node* ide = infMDFe.child(QStringLiteral("ide"));
    // Has to follow build(): the key is checked against values read from the finished tree.
    checkAccessKey(key,
                   {text(ide, "cUF"), text(ide, "dhEmi"), text(infMDFe.child(QStringLiteral("emit")), "CNPJ"),
                    text(ide, "mod"), text(ide, "serie"), text(ide, "nMDF"), text(ide, "tpEmis"), text(ide, "cMDF"),
                    text(ide, "cDV"), "nMDF", "cMDF", "emit/CNPJ"},
                   idLine);
    checkOneBankingChoice(infMDFe);
    if (tpAmb != QLatin1String("1") && tpAmb != QLatin1String("2"))
        throw FiscalError(QStringLiteral("TX2: tpAmb_6 \"%1\" deve ser 1 (produção) ou 2 (homologação)").arg(tpAmb));

    // Takes the infModal that a group has made, or creates it, because versaoModal must have an
    // element to stand on.
    Tx2Node* modal = walk(infMDFe, QString(), QStringLiteral("infModal"), main->line, false);
    modal->attributes.emplace_back(QStringLiteral("versaoModal"), QStringLiteral("3.00"));
    std::vector<std::pair<QString, QString>> attributes;
    // Rebuilds the root's attributes in a fixed order: Id then versao in the text comes out as
    // versao, Id. Other names are dropped.
    for (const QString& a : {QStringLiteral("versao"), QStringLiteral("Id")})
        for (const auto& [k, v] : infMDFe.attributes)
            if (k == a)
                attributes.emplace_back(k, v);
    infMDFe.attributes = attributes;

    // Filled before the QR Code lookup, so the caller has the value even if that lookup throws.
    if (tpEmis) {
        const QString& written = text(ide, "tpEmis");
        *tpEmis = QString(written.constData(), written.size()); // a copy: the value points into the text read
    }
    // A null callback and an address that is not found end alike, in an empty string and the error
    // below.
    const QString qr = qrAddress ? qrAddress(key.left(2), tpAmb) : QString();
    if (qr.isEmpty())
        throw FiscalError(QStringLiteral("Endereço do QR Code do MDFe não encontrado na lista de servidores para o "
                                         "código de UF %1, ambiente %2")
                              .arg(key.left(2), tpAmb));

    return documentWithQrCode("MDFe", mdfeNamespace, infMDFe, qr, key, tpAmb);
}

namespace {

// The placeholder's values of the signature's digest, value and certificate.
constexpr char placeholderDigest[] = "AAAAAAAAAAAAAAAAAAAAAAAAAAA=";
// One full base64 group, used for both the signature value and the certificate.
constexpr char placeholderBase64[] = "AAAA";

bool base64Letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Base64 as an encoder writes it: groups of four letters without blanks, the last one padded with "=" or
// "==" after a letter whose unused bits are zero.
bool encodedBase64(QByteArrayView text)
{
    const qsizetype n = text.size();
    if (n == 0 || n % 4 != 0)
        return false;
    const qsizetype pad = text.endsWith("==") ? 2 : text.endsWith('=') ? 1 : 0;
    // A "=" among the letters fails here, so padding can stand only at the end and be at most two
    // long.
    for (qsizetype i = 0; i < n - pad; ++i)
        if (!base64Letter(text[i]))
            return false;
    if (pad == 0)
        return true;
    const char last = text[n - pad - 1];
    // With "==" the last letter has 4 unused bits, so its value must be a multiple of 16: A 0, Q
    // 16, g 32, w 48. With one "=" it has 2, so multiples of 4 are allowed, from A 0 and E 4 up to
    // 8, which is 60. "AB==" fails, as B is 1.
    return QByteArrayView(pad == 2 ? "AQgw" : "AEIMQUYcgkosw048").contains(last);
}

} // namespace

// Gives an unsigned MDFe the shape of a signed one, with the Reference pointing at the document's
// own Id. Without a closing MDFe tag the input comes back unchanged.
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
          "<DigestValue>" + QByteArray(placeholderDigest) + "</DigestValue></Reference></SignedInfo>"
          "<SignatureValue>" + QByteArray(placeholderBase64) + "</SignatureValue><KeyInfo><X509Data><X509Certificate>"
          + QByteArray(placeholderBase64) + "</X509Certificate></X509Data></KeyInfo></Signature>";
    QByteArray out = mdfe;
    // Searched from the end, so the signature goes in as the last child of MDFe, where
    // signatureAsPlaceholder() expects it.
    const qsizetype end = out.lastIndexOf("</MDFe>");
    if (end >= 0)
        out.insert(end, signature);
    return out;
}

// Replaces the digest, the signature value and the certificate by the placeholders above and
// copies the other bytes unchanged, so a difference elsewhere in the document stays visible. An
// empty result means the signature does not have the expected form.
QByteArray signatureAsPlaceholder(const QByteArray& signedMdfe)
{
    static const QByteArray start = "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">";
    const qsizetype at = signedMdfe.lastIndexOf(start);
    // The signature must be the last thing before the closing tag; even a newline after it gives
    // an empty result.
    if (at < 0 || !signedMdfe.endsWith("</Signature></MDFe>"))
        return {};
    // Listed in document order, because a search starts where the previous value ended; the same
    // tags in another order would not be found.
    const struct {
        const char* open;
        const char* close;
        const char* placeholder;
    } values[] = {{"<DigestValue>", "</DigestValue>", placeholderDigest},
                  {"<SignatureValue>", "</SignatureValue>", placeholderBase64},
                  {"<X509Certificate>", "</X509Certificate>", placeholderBase64}};
    QByteArray out;
    out.reserve(signedMdfe.size());
    qsizetype done = 0;
    for (const auto& v : values) {
        // The first search starts at the signature, not at 0, so a tag of the same name earlier in
        // the document is passed over.
        const qsizetype open = signedMdfe.indexOf(v.open, std::max(done, at));
        if (open < 0)
            return {};
        const qsizetype from = open + qsizetype(std::strlen(v.open));
        const qsizetype to = signedMdfe.indexOf(v.close, from);
        // A value broken into lines is refused too, since a line break is not a base64 letter.
        if (to < 0 || !encodedBase64(QByteArrayView(signedMdfe).sliced(from, to - from)))
            return {};
        out.append(signedMdfe.constData() + done, from - done);
        out.append(v.placeholder);
        // done stops at the closing tag, which goes out with the next piece: the output now ends
        // in the placeholder, and the next copy starts with the tag that closes it.
        done = to;
    }
    // Copies the rest, from the certificate's closing tag to the end of the document.
    out.append(signedMdfe.constData() + done, signedMdfe.size() - done);
    return out;
}

} // namespace fiscal
