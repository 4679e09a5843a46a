/*
 * Converts TX2 text into the XML of a CTe or of its correction letter, led by tables that map
 * groups and fields to element paths. readTx2 gives the groups; Table turns its rows into ranks,
 * split paths and lookups once; Builder walks the groups and puts the values into a Tx2Node tree,
 * where the ranks give the element order. convertCteTx2 then checks choices, key and environment
 * before the document is written, while convertCceTx2 settles the conditions of use. Node texts
 * point into the parsed text, so that must outlive the tree.
 */
#include "platform/fiscal/cte/cte_tx2.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/core/tx2_reader.h"
#include "platform/fiscal/core/tx2_tree.h"
#include "platform/xml/element.h"
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <cstring>
#include <map>
#include <memory>

namespace fiscal {

const char* const cteNamespace = "http://www.portalfiscal.inf.br/cte";

namespace {

using Node = Tx2Node;

// A row's path split once: its steps and each step's rank.
struct Steps {
    QStringList names;
    std::vector<int> ranks;
    bool leafNamed = true; // the leaf's own path is a table row (not a fixed value)
};

// A group's instance path as written in the table, split once: its steps and ranks below the root, and below
// the instance of the group it sits in (when that group has one and the path goes on from it).
struct Instance {
    QString path;
    QString parentPath;
    Steps fromRoot, fromParent;
};

// instances runs parallel to groups and steps parallel to rows, and entries are found by pointer
// distance from the start of groups or rows. The lookups hold pointers into rows as well, so
// neither vector may change after construction, and a copied Table would point into the one it
// came from.
struct Table {
    std::vector<CteTx2Group> groups;
    std::vector<Instance> instances; // per group
    std::vector<CteTx2Row> rows;
    std::vector<Steps> steps; // per row (empty for a row without a path)
    QString rootGroup;
    std::map<QString, int> ranks;            // path (and every prefix) -> first row naming it
    QHash<QString, const CteTx2Row*> byName; // "group|field" in lower case
    std::vector<Tx2NameIndex> exactByGroup;  // the same per group, in the order of groups

    explicit Table(std::vector<CteTx2Group> g, std::vector<CteTx2Row> r, QString root)
        : groups(std::move(g))
        , rows(std::move(r))
        , rootGroup(std::move(root))
    {
        for (const auto& r : rows) {
            byName.insert((QString::fromLatin1(r.group) + '|' + QString::fromLatin1(r.field)).toLower(), &r);
        }
        steps.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].path)
                steps[i].names = QString::fromLatin1(rows[i].path).split('/');
        for (int i = 0; i < int(rows.size()); ++i) {
            if (!rows[i].path)
                continue;
            const QStringList steps = QString::fromLatin1(rows[i].path).split('/');
            QString prefix;
            for (const QString& step : steps) {
                if (step.startsWith('@'))
                    break;
                prefix = prefix.isEmpty() ? step : prefix + '/' + step;
                // emplace keeps the first entry: in the correction table "infCorrecao" is named by
                // rows 1 to 4 and stays at 1.
                ranks.emplace(prefix, i);
            }
        }
        exactByGroup.resize(groups.size());
        for (size_t g = 0; g < groups.size(); ++g)
            for (const auto& r : rows)
                if (std::strcmp(r.group, groups[g].name) == 0)
                    exactByGroup[g].add(r.field, &r);
        finish();
    }

    // Splits the group paths and looks up the rank of each step, which saves the builder both in
    // the usual case. A group with a null instance keeps an empty plan; its fields are known but
    // written nowhere.
    void finish()
    {
        instances.resize(groups.size());
        for (size_t g = 0; g < groups.size(); ++g) {
            if (!groups[g].instance)
                continue;
            Instance& in = instances[g];
            in.path = QString::fromLatin1(groups[g].instance);
            // relative is what gets split, while full carries the path from the root, because
            // ranks are keyed by full paths.
            const auto split = [this](const QString& relative, QString full) {
                Steps st;
                st.names = relative.split('/');
                for (const QString& step : st.names) {
                    full = full.isEmpty() ? step : full + '/' + step;
                    st.ranks.push_back(rank(full));
                }
                return st;
            };
            in.fromRoot = split(in.path, QString());
            // Takes the first group with the parent's name whose path lies above this one. The
            // added '/' keeps a path from matching another that merely begins with the same
            // letters. A parent at the root itself has an empty path and is passed over, which
            // leaves parentPath empty too.
            for (const auto& p : groups)
                if (groups[g].parent && p.instance && *p.instance
                    && sameName(QString::fromLatin1(p.name), QString::fromLatin1(groups[g].parent))
                    && in.path.startsWith(QString::fromLatin1(p.instance) + '/')) {
                    in.parentPath = QString::fromLatin1(p.instance);
                    in.fromParent = split(in.path.mid(in.parentPath.size() + 1), in.parentPath);
                    break;
                }
        }
        for (Steps& st : steps) {
            QString full;
            for (const QString& step : st.names) {
                full = full.isEmpty() ? step : full + '/' + step;
                // The 0 for an attribute is a filler that keeps ranks as long as names; placeRow
                // does not use the rank of an attribute.
                st.ranks.push_back(step.startsWith('@') ? 0 : rank(full));
            }
        }
    }

    // A path without a row of its own takes the rank of its nearest ancestor that has one:
    // "infCorrecao/other" gives 1 in the correction table. With no such ancestor the result is the
    // number of rows, which sorts after every row.
    int rank(const QString& path) const
    {
        for (QString p = path; !p.isEmpty(); p = p.left(std::max<qsizetype>(0, p.lastIndexOf('/')))) {
            auto it = ranks.find(p);
            if (it != ranks.end())
                return it->second;
            if (!p.contains('/'))
                break;
        }
        return int(rows.size());
    }

    const CteTx2Group* group(const QString& name) const
    {
        for (const auto& g : groups)
            if (name.size() == qsizetype(std::strlen(g.name))
                && name.compare(QLatin1String(g.name), Qt::CaseInsensitive) == 0)
                return &g;
        return nullptr;
    }

    // g must be an element of this table's groups, since its index comes from its address. Null
    // means the group does not know the field.
    const CteTx2Row* row(const CteTx2Group& g, const QString& field) const
    {
        // Names usually come as the table writes them; any other case is found through the folded key.
        if (const void* r = exactByGroup[size_t(&g - groups.data())].find(field))
            return static_cast<const CteTx2Row*>(r);
        return byName.value((QString::fromLatin1(g.name) + '|' + field).toLower());
    }
};

// Builds the tree of one root element from the groups of a TX2 text.
class Builder {
public:
    // Keeps references only, so the table and the root must outlive the builder.
    Builder(const Table& table, Node& root)
        : table_(table)
        , root_(root)
    {
    }

    // Place a value at a path (relative to the root), sharing every step but the last.
    Node* place(const QString& path, const QString& value, int line, const QString& field)
    {
        return placeIn(root_, QString(), path, value, line, field);
    }

    // Looks up each field of the group, even those that are written nowhere, then goes into its
    // inner groups. def must come from table_.groups, as its plan is found by address. With an
    // empty parentPath the group's path is followed from its first step, otherwise only the part
    // below the parent.
    void build(const Tx2Group& group, const CteTx2Group& def, Node* parentInstance, const QString& parentPath)
    {
        const Instance& plan = table_.instances[size_t(&def - table_.groups.data())];
        const QString& instancePath = plan.path;
        Node* instance = nullptr;
        // Makes the group's element when first asked and returns the same one afterwards, so a
        // group that nothing is written to leaves no empty element behind.
        auto ensureInstance = [&]() -> Node* {
            if (instance)
                return instance;
            if (instancePath.isEmpty()) {
                instance = &root_;
                return instance;
            }
            Node* base = parentInstance ? parentInstance : &root_;
            Steps other;
            const Steps* steps = &plan.fromRoot;
            if (!parentPath.isEmpty()) {
                steps = &plan.fromParent;
                if (parentPath != plan.parentPath) { // not the table's own nesting: split here
                    QString full = parentPath;
                    // instancePath must continue parentPath here; mid skips the parent's path and
                    // the '/' after it.
                    other.names = instancePath.mid(parentPath.size() + 1).split('/');
                    for (const QString& step : other.names) {
                        full = full.isEmpty() ? step : full + '/' + step;
                        other.ranks.push_back(table_.rank(full));
                    }
                    steps = &other;
                }
            }
            const qsizetype count = steps->names.size();
            for (qsizetype i = 0; i < count; ++i) {
                // The steps above the last are shared if they exist, but the last is always
                // inserted: two INFCORRECAO groups give two infCorrecao elements, kept in text
                // order by their equal rank.
                Node* next = i + 1 < count ? base->child(steps->names[i]) : nullptr;
                base = next ? next : base->insert(steps->names[i], steps->ranks[size_t(i)], group.line);
            }
            instance = base;
            return instance;
        };
        for (const Tx2Field& field : group.fields) {
            const CteTx2Row* row = table_.row(def, field.name);
            if (!row)
                throw FiscalError(QStringLiteral("TX2, linha %1: campo desconhecido \"%2\" no grupo \"incluir%3\"")
                                      .arg(field.line)
                                      .arg(field.name, group.name));
            if (!row->path || !def.instance || field.value.isEmpty())
                continue; // no place in the layout, or nothing to write
            placeRow(*ensureInstance(), instancePath, *row, field.value, field.line, field.name);
        }
        for (const Tx2Group& inner : group.groups) {
            const CteTx2Group* innerDef = table_.group(inner.name);
            // The table decides the nesting: the group must be known and name this one as its
            // parent. A null parent marks a group that stands at the top level.
            if (!innerDef || !innerDef->parent
                || !sameName(QString::fromLatin1(innerDef->parent), QString::fromLatin1(def.name)))
                throw FiscalError(QStringLiteral("TX2, linha %1: grupo \"incluir%2\" %3 dentro de \"incluir%4\"")
                                      .arg(inner.line)
                                      .arg(inner.name,
                                           innerDef ? QStringLiteral("não pode ficar") : QStringLiteral("desconhecido"),
                                           group.name));
            // With no element on one side there is nothing to nest in, so the inner group starts
            // from the root. If it is the inner one that has no path, build still checks its field
            // names.
            if (!def.instance || !innerDef->instance) {
                build(inner, *innerDef, nullptr, QString());
                continue;
            }
            // The inner group's instance is made inside this group's instance (made when first needed).
            Builder nested(table_, root_);
            // The std::function copies the lambda, but the lambda holds instance by reference:
            // whichever copy runs first makes the element and the others return it. nested ends
            // with this pass of the loop, before the variables it refers to.
            nested.parentFactory_ = ensureInstance;
            nested.buildNested(inner, *innerDef, instancePath);
        }
    }

private:
    void buildNested(const Tx2Group& group, const CteTx2Group& def, const QString& parentPath)
    {
        // Only make the parent when the inner group has something to write.
        bool any = false;
        // This pass looks the fields up ahead of build because the answer is needed first:
        // parentFactory_() puts the parent's element into the tree.
        for (const Tx2Field& f : group.fields) {
            const CteTx2Row* row = table_.row(def, f.name);
            if (!row)
                throw FiscalError(QStringLiteral("TX2, linha %1: campo desconhecido \"%2\" no grupo \"incluir%3\"")
                                      .arg(f.line)
                                      .arg(f.name, group.name));
            any = any || (row->path && !f.value.isEmpty());
        }
        // Nothing to write and nothing inside: leave without touching the parent.
        if (!any && group.groups.empty())
            return;
        build(group, def, any ? parentFactory_() : nullptr, parentPath);
    }

    // A table row's value below the instance of its group (the row's steps are split once in the table).
    void placeRow(Node& base, const QString& basePath, const CteTx2Row& row, const QString& value, int line,
                  const QString& field)
    {
        const Steps& st = table_.steps[size_t(&row - table_.rows.data())];
        // Number of leading steps that base already covers: "infCorrecao" gives 1, "a/b" gives 2
        // and the root 0. The row's path must therefore start with its group's path.
        const int skip = basePath.isEmpty() ? 0 : int(basePath.count('/')) + 1;
        Node* node = &base;
        for (int i = skip; i + 1 < st.names.size(); ++i) {
            Node* next = node->child(st.names[i]);
            node = next ? next : node->insert(st.names[i], st.ranks[size_t(i)], line);
        }
        const QString& last = st.names.back();
        if (last.startsWith('@')) {
            for (const auto& a : node->attributes)
                if (a.first == last.mid(1))
                    throw FiscalError(QStringLiteral("TX2, linha %1: campo \"%2\" repetido").arg(line).arg(field));
            node->attributes.emplace_back(last.mid(1), value);
            return;
        }
        // A name already there means the field came twice in this instance; a repeated group with
        // a path of its own has a new element and does not collide.
        if (node->child(last))
            throw FiscalError(QStringLiteral("TX2, linha %1: campo \"%2\" repetido").arg(line).arg(field));
        node->insert(last, st.ranks.back(), line)->text = value;
    }

    // Like placeRow, but for a path given as text, which the table need not know. Returns the node
    // that holds the value: the leaf, or for an attribute its element.
    Node* placeIn(Node& base, const QString& basePath, const QString& fullPath, const QString& value, int line,
                  const QString& field)
    {
        const QString relative = basePath.isEmpty() ? fullPath : fullPath.mid(basePath.size() + 1);
        const QStringList steps = relative.split('/');
        Node* node = &base;
        QString full = basePath;
        for (int i = 0; i + 1 < steps.size(); ++i) {
            full = full.isEmpty() ? steps[i] : full + '/' + steps[i];
            Node* next = node->child(steps[i]);
            node = next ? next : node->insert(steps[i], table_.rank(full), line);
        }
        const QString last = steps.back();
        if (last.startsWith('@')) {
            for (const auto& a : node->attributes)
                if (a.first == last.mid(1))
                    throw FiscalError(QStringLiteral("TX2, linha %1: campo \"%2\" repetido").arg(line).arg(field));
            node->attributes.emplace_back(last.mid(1), value);
            return node;
        }
        if (node->child(last))
            throw FiscalError(QStringLiteral("TX2, linha %1: campo \"%2\" repetido").arg(line).arg(field));
        full = full.isEmpty() ? last : full + '/' + last;
        // A path the table lacks gets the rank of its nearest known ancestor, which that
        // ancestor's first child may share. It therefore goes in front of the children of equal
        // rank, as a fixed CST has to precede the fields that follow it.
        Node* leaf = node->insert(last, table_.rank(full), line, !table_.ranks.count(full));
        leaf->text = value;
        return leaf;
    }

    const Table& table_;
    Node& root_;
    // Set only on nested builders; returns the outer group's element, making it if needed.
    std::function<Node*()> parentFactory_;
};

// Built on the first call and then shared. The object never moves, so the pointers inside it hold.
const Table& cteTable()
{
    static const Table table(cteTx2Groups(), cteTx2Table(), QStringLiteral("CTe"));
    return table;
}

// Row order is output order: descEvento has rank 0, infCorrecao 1 and xCondUso 5, whatever order
// the text uses. The group with the empty name is the bare INCLUIR word and writes straight into
// the root.
const Table& cceTable()
{
    static const Table table({{"", "", nullptr}, {"INFCORRECAO", "infCorrecao", ""}},
                             {{"", "descEvento_1", "descEvento"},
                              {"INFCORRECAO", "grupoAlterado_3", "infCorrecao/grupoAlterado"},
                              {"INFCORRECAO", "campoAlterado_4", "infCorrecao/campoAlterado"},
                              {"INFCORRECAO", "valorAlterado_5", "infCorrecao/valorAlterado"},
                              {"INFCORRECAO", "nroItemAlterado_6", "infCorrecao/nroItemAlterado"},
                              {"", "xCondUso_2", "xCondUso"}},
                             QString());
    return table;
}

// Gives the first line with something in it, trimmed, or an empty string if there is none. After a
// blank line ended by CR LF, the LF reads as one more blank line and is skipped too.
QString firstLine(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        const QString line = text.mid(start, end - start).trimmed();
        if (!line.isEmpty())
            return line;
        start = end + 1;
    }
    return {};
}

// A missing node passes. Each child counts, so two of the same name are refused as well.
void checkOneChild(const Node* node, const QString& what)
{
    if (!node || node->children.size() < 2)
        return;
    QStringList found;
    for (const auto& c : node->children)
        found << QStringLiteral("%1 (linha %2)").arg(c->name).arg(c->line);
    throw FiscalError(QStringLiteral("TX2: %1 admite um só grupo no leiaute 4.00; o texto traz %2")
                          .arg(what, found.join(QStringLiteral(" e "))));
}

// The access key against the fields it is made of.
void checkKey(const Node& infCte, const QString& key, int idLine)
{
    // Either may be missing. Its fields then read as empty, and checkAccessKey gets to report the
    // differences instead of this code failing on a null node.
    const Node* ide = infCte.child(QStringLiteral("ide"));
    const Node* emitter = infCte.child(QStringLiteral("emit"));
    auto text = [](const Node* parent, const char* name) {
        return parent ? parent->childText(QString::fromLatin1(name)) : QString();
    };
    checkAccessKey(key,
                   {text(ide, "cUF"), text(ide, "dhEmi"), text(emitter, "CNPJ"), text(ide, "mod"), text(ide, "serie"),
                    text(ide, "nCT"), text(ide, "tpEmis"), text(ide, "cCT"), text(ide, "cDV"), "nCT", "cCT",
                    "emit/CNPJ"},
                   idLine);
}

} // namespace

// The order matters: top-level groups are vetted before any is built, the tree is complete before
// the choices and the key are checked, and no XML is written until all of these have passed.
QByteArray convertCteTx2(const QString& text, const QrAddress& qrAddress, const EmissionCheck& emission)
{
    // Any case will do, but blanks around the "=" will not, since the whole line is compared.
    if (!sameName(firstLine(text), QStringLiteral("Formato=tx2")))
        throw FiscalError(QStringLiteral("TX2: a primeira linha deve ser \"Formato=tx2\""));
    // Declared before infCte and so destroyed after it: node texts are copies of raw strings that
    // still point into tx2.source.
    const Tx2Text tx2 = readTx2(text);
    const Table& table = cteTable();

    const Tx2Group* main = nullptr;
    // Every top-level group is looked up here, which is why the later calls can dereference
    // table.group() without a test.
    for (const Tx2Group& g : tx2.groups) {
        const CteTx2Group* def = table.group(g.name);
        if (!def || def->parent)
            throw FiscalError(
                QStringLiteral("TX2, linha %1: grupo desconhecido \"incluir%2\"").arg(g.line).arg(g.name));
        if (sameName(g.name, QStringLiteral("CTe"))) {
            if (main)
                throw FiscalError(
                    QStringLiteral("TX2, linha %1: segundo bloco \"incluirCTe\" (o primeiro está na linha %2); "
                                   "o texto deve trazer um só CTe")
                        .arg(g.line)
                        .arg(main->line));
            main = &g;
        }
    }
    if (!main)
        throw FiscalError(QStringLiteral("TX2: o texto não traz o bloco \"incluirCTe\" ... \"salvarCTe\""));
    // The first line itself arrives here as a setting, so Formato has to be let through.
    for (const Tx2Field& s : tx2.settings)
        if (!sameName(s.name, QStringLiteral("Formato")))
            throw FiscalError(QStringLiteral("TX2, linha %1: campo \"%2\" fora de um grupo").arg(s.line).arg(s.name));

    QString versao, id, tpAmb;
    // Both start as the line of the block, for the messages when the field is missing.
    int versaoLine = main->line, idLine = main->line;
    for (const Tx2Field& f : main->fields) {
        if (sameName(f.name, QStringLiteral("versao_2"))) {
            versao = f.value;
            versaoLine = f.line;
        } else if (sameName(f.name, QStringLiteral("id_3"))) {
            id = f.value;
            idLine = f.line;
        } else if (sameName(f.name, QStringLiteral("tpAmb_17"))) {
            tpAmb = f.value;
        }
    }
    if (versao != QLatin1String("4.00"))
        throw FiscalError(
            QStringLiteral("TX2, linha %1: versao_2 \"%2\" não é suportada; o componente gera só o leiaute 4.00")
                .arg(versaoLine)
                .arg(versao));
    static const QRegularExpression idPattern(QStringLiteral("^CTe[0-9]{44}$"));
    if (!idPattern.match(id).hasMatch())
        throw FiscalError(
            QStringLiteral("TX2, linha %1: id_3 \"%2\" não é \"CTe\" seguido da chave de acesso de 44 dígitos")
                .arg(main->line)
                .arg(id));
    const QString key = id.mid(3);

    Node infCte;
    infCte.name = QStringLiteral("infCte");
    Builder builder(table, infCte);
    builder.build(*main, *table.group(QStringLiteral("CTe")), nullptr, QString());
    // The other top-level groups add to the same root in text order; main is told apart by its
    // address, since it is already built.
    for (const Tx2Group& g : tx2.groups)
        if (&g != main)
            builder.build(g, *table.group(g.name), nullptr, QString());

    // Fixed value: the Simples Nacional group always carries CST 90.
    if (Node* imp = infCte.child(QStringLiteral("imp")))
        if (Node* icms = imp->child(QStringLiteral("ICMS")))
            if (Node* sn = icms->child(QStringLiteral("ICMSSN")); sn && !sn->child(QStringLiteral("CST")))
                builder.place(QStringLiteral("imp/ICMS/ICMSSN/CST"), QStringLiteral("90"), sn->line,
                              QStringLiteral("indSN_635"));

    // Choices the layout allows once.
    if (Node* ide = infCte.child(QStringLiteral("ide"))) {
        Node* toma3 = ide->child(QStringLiteral("toma3"));
        Node* toma4 = ide->child(QStringLiteral("toma4"));
        if (toma3 && toma4)
            throw FiscalError(
                QStringLiteral("TX2: toma_36 (linha %1) e toma_38 (linha %2) não podem vir juntos: o tomador é "
                               "um dos participantes (toma3) ou outro (toma4)")
                    .arg(toma3->line)
                    .arg(toma4->line));
    }
    if (Node* imp = infCte.child(QStringLiteral("imp")))
        checkOneChild(imp->child(QStringLiteral("ICMS")), QStringLiteral("o grupo ICMS (um CST)"));
    if (Node* norm = infCte.child(QStringLiteral("infCTeNorm"))) {
        if (Node* infDoc = norm->child(QStringLiteral("infDoc"))) {
            // Distinct names only, each with the line where it first appears: three children of
            // one name count as one kind, while one more of another name makes two and is refused.
            std::vector<std::pair<QString, int>> kinds;
            for (const auto& c : infDoc->children)
                if (std::none_of(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == c->name; }))
                    kinds.emplace_back(c->name, c->line);
            if (kinds.size() > 1) {
                QStringList found;
                for (const auto& [name, line] : kinds)
                    found << QStringLiteral("%1 (linha %2)").arg(name).arg(line);
                throw FiscalError(
                    QStringLiteral("TX2: infDoc admite um só tipo de documento no leiaute 4.00; o texto traz %1")
                        .arg(found.join(QStringLiteral(" e "))));
            }
        }
    }

    // Comes before emission, so that the tpEmis handed on already agrees with the key.
    checkKey(infCte, key, idLine);
    if (emission)
        if (const Node* ide = infCte.child(QStringLiteral("ide")))
            if (const Node* tpEmis = ide->child(QStringLiteral("tpEmis")))
                emission(tpEmis->text);

    // The attributes in the order of the published layout.
    std::vector<std::pair<QString, QString>> attributes;
    // The outer loop sets the order, whatever order the fields had in the text. Attributes other
    // than these two are dropped.
    for (const QString& a : {QStringLiteral("Id"), QStringLiteral("versao")})
        for (const auto& [k, v] : infCte.attributes)
            if (k == a)
                attributes.emplace_back(k, v);
    infCte.attributes = attributes;

    if (tpAmb != QLatin1String("1") && tpAmb != QLatin1String("2"))
        throw FiscalError(QStringLiteral("TX2: tpAmb_17 \"%1\" deve ser 1 (produção) ou 2 (homologação)").arg(tpAmb));
    // The first two digits are the cUF that checkKey has already matched. Without a callback the
    // address is empty, which ends in the same error as an address that was not found.
    const QString qr = qrAddress ? qrAddress(key.left(2), tpAmb) : QString();
    if (qr.isEmpty())
        throw FiscalError(
            QStringLiteral("Endereço do QR Code do CTe não encontrado na lista de servidores para o código "
                           "de UF %1, ambiente %2")
                .arg(key.left(2), tpAmb));

    return documentWithQrCode("CTe", cteNamespace, infCte, qr, key, tpAmb);
}

// Goes into xCondUso exactly as it stands, down to the missing blanks after the semicolons.
const char* const cceConditionsOfUse =
    "A Carta de Correção é disciplinada pelo Art. 58-B do CONVÊNIO/SINIEF 06/89: Fica permitida a utilização de "
    "carta de correção, para regularização de erro ocorrido na emissão de documentos fiscais relativos à prestação "
    "de serviço de transporte, desde que o erro não esteja relacionado com: I - as variáveis que determinam o valor "
    "do imposto tais como: base de cálculo, alíquota, diferença de preço, quantidade, valor da prestação;II - a "
    "correção de dados cadastrais que implique mudança do emitente, tomador, remetente ou do destinatário;III - a "
    "data de emissão ou de saída.";
// Pure ASCII, which lets convertCceTx2 compare it as Latin-1. A text that equals it is kept.
const char* const cceConditionsOfUseUnaccented =
    "A Carta de Correcao e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de "
    "carta de correcao, para regularizacao de erro ocorrido na emissao de documentos fiscais relativos a prestacao "
    "de servico de transporte, desde que o erro nao esteja relacionado com: I - as variaveis que determinam o valor "
    "do imposto tais como: base de calculo, aliquota, diferenca de preco, quantidade, valor da prestacao;II - a "
    "correcao de dados cadastrais que implique mudanca do emitente, tomador, remetente ou do destinatario;III - a "
    "data de emissao ou de saida.";

// Takes the same path through readTx2 and Builder as the CTe, with the smaller table and without
// key, QR code or choices to check. The result is the evCCeCTe element alone after the
// declaration.
QByteArray convertCceTx2(const QString& text)
{
    if (!sameName(firstLine(text), QStringLiteral("INCLUIR")))
        throw FiscalError(QStringLiteral("TX2 da carta de correção: a primeira linha deve ser \"INCLUIR\""));
    const Tx2Text tx2 = readTx2(text);
    const Table& table = cceTable();
    if (tx2.groups.size() != 1)
        throw FiscalError(
            QStringLiteral(
                "TX2 da carta de correção, linha %1: o texto deve trazer um só bloco \"INCLUIR\" ... \"SALVAR\"")
                .arg(tx2.groups.size() > 1 ? tx2.groups[1].line : 1));
    const Tx2Group& main = tx2.groups.front();
    if (!main.name.isEmpty())
        throw FiscalError(QStringLiteral("TX2 da carta de correção, linha %1: grupo desconhecido \"INCLUIR%2\"")
                              .arg(main.line)
                              .arg(main.name));
    Node root;
    root.name = QStringLiteral("evCCeCTe");
    Builder builder(table, root);
    builder.build(main, table.groups.front(), nullptr, QString());
    // Elements are made only for values, so this also catches groups that are present but empty.
    if (!root.child(QStringLiteral("infCorrecao")))
        throw FiscalError(QStringLiteral("TX2 da carta de correção: nenhum grupo \"INCLUIRINFCORRECAO\" com correção"));
    // The conditions of use are the layout's literal (with or without accents), never another text.
    Node* condicao = root.child(QStringLiteral("xCondUso"));
    // Rank 5 puts it after the corrections; the line is 0 because no line of the text brought it.
    if (!condicao)
        condicao = root.insert(QStringLiteral("xCondUso"), table.rank(QStringLiteral("xCondUso")), 0);
    // Whatever else the field holds is replaced by the accented literal, so a text with a slip in
    // the wording still gives the exact one.
    if (condicao->text != QLatin1String(cceConditionsOfUseUnaccented))
        condicao->text = QString::fromUtf8(cceConditionsOfUse);
    root.attributes.emplace_back(QStringLiteral("xmlns"), QString::fromLatin1(cteNamespace));
    QByteArray out(xml::declaration);
    root.write(out);
    return out;
}

} // namespace fiscal
