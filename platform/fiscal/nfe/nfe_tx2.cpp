/*
 * Converts a TX2 text holding one or more notes into NFe 4.00 XML, and wraps finished notes into
 * an enviNFe batch. convertNfeTx2Batch rewrites the part lines, has the text read into groups and
 * fields, and passes each note to convertNote. There a NoteBuilder grows a tree under infNFe,
 * looking up in a shared NfeTable where each field belongs and which rank its element has among
 * its siblings. The tree is then checked against the access key and written out. Errors carry the
 * TX2 line wherever one is known, and the first one abandons the whole batch.
 */
#include "platform/fiscal/nfe/nfe_tx2.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/core/tx2_reader.h"
#include "platform/fiscal/core/tx2_tree.h"
#include "platform/xml/document.h"
#include "platform/xml/element.h"
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <map>

namespace fiscal {

const char* const nfeNamespace = "http://www.portalfiscal.inf.br/nfe";
// Fields of a note that go to its configuracoes instead of the XML. The list and its size must
// change together: a size larger than the list would leave null pointers, which isSetting would
// pass to strlen.
const char* const nfeTx2Settings[7] = {"impressora", "EmailDestinatario", "EmailCCo", "Assunto",
                                       "Texto",      "AnexaPDF",          "ignorarmodo"};

namespace {

// A row's path as placed: its steps, the rank of each step's full path and of the leaf, whether it goes into
// its group's instance (all worked out once).
struct RowPlan {
    QStringList steps;
    // One entry for each step before the leaf, at the same index as in steps. With base "c" and
    // path "a/b/x" these are the ranks of "c/a" and "c/a/b", while leafRank belongs to "c/a/b/x".
    std::vector<int> ranks;
    int leafRank = 0;
    // True when the path begins with the steps of the group's instance, so place starts at the
    // instance instead of at the base.
    bool inInstance = false;
};

// Lookup structures derived once from the static layout tables and only read afterwards. It keeps
// pointers to rows and finds positions by pointer difference, so nfeTx2Groups() and nfeTx2Table()
// must hand out the same storage on every call.
struct NfeTable {
    QHash<QString, const NfeTx2Row*> rows;    // "group|field" in lower case
    std::vector<Tx2NameIndex> exact;          // per group: field as the table writes it
    std::vector<RowPlan> plans;               // per row of the table
    // Table order serves as sibling order. If rows 0, 1 and 2 have the paths "a/x", "b/y" and
    // "a/z", then "a" gets 0, "b" gets 1 and "a/z" gets 2, so "a" precedes "b" although its last
    // child is named after it.
    std::map<QString, int> ranks;             // full path (and every prefix) -> first row naming it
    QHash<QString, QStringList> taxChildren;  // tax group -> children in schema order
    std::vector<QString> bases;               // per group: full path of the element it is built in
    std::vector<QStringList> instances;       // per group: the steps of its instance

    // Works in three passes whose order matters: the groups' bases first, then the ranks of all
    // paths, which start from those bases, and finally the plans, which look up finished ranks.
    NfeTable()
    {
        const auto& groups = nfeTx2Groups();
        QHash<QString, int> index;
        for (const auto& g : groups) {
            QString base;
            // Walks outwards and prepends each ancestor's instance; ancestors without one add
            // nothing. The group's own instance is left out because the row paths already contain
            // it. With a parent instance "b" inside a grandparent instance "a", the base is "a/b".
            for (const NfeTx2Group* p = parentOf(g); p; p = parentOf(*p))
                if (*p->instance)
                    base = base.isEmpty() ? QString::fromLatin1(p->instance)
                                          : QString::fromLatin1(p->instance) + '/' + base;
            // The stored position is the group's position in nfeTx2Groups(), which is also how
            // indexOf addresses bases, instances and exact.
            index.insert(QString::fromLatin1(g.name), int(bases.size()));
            bases.push_back(base);
            instances.push_back(*g.instance ? QString::fromLatin1(g.instance).split('/') : QStringList());
        }
        exact.resize(groups.size());
        const auto& table = nfeTx2Table();
        for (int i = 0; i < int(table.size()); ++i) {
            const NfeTx2Row& r = table[size_t(i)];
            rows.insert((QString::fromLatin1(r.group) + '|' + QString::fromLatin1(r.field)).toLower(), &r);
            const int g = index.value(QString::fromLatin1(r.group), -1);
            if (g >= 0)
                exact[size_t(g)].add(r.field, &r);
            // A row without a path is a field that is accepted but has no place in the XML. It
            // stays findable by name and gets no rank or plan.
            if (!r.path)
                continue;
            const QString path = QString::fromLatin1(r.path);
            QString prefix = g >= 0 ? bases[size_t(g)] : QString();
            for (const QString& step : path.split('/')) {
                // Attributes are not ordered among the child elements, so the path stops counting
                // at the "@" step.
                if (step.startsWith('@'))
                    break;
                prefix = prefix.isEmpty() ? step : prefix + '/' + step;
                // emplace keeps an existing entry, so the first row that names a path fixes its
                // rank. A "*" step is ranked under that literal name, which is what the plans look
                // up as well.
                ranks.emplace(prefix, i);
            }
        }
        plans.resize(table.size());
        for (int i = 0; i < int(table.size()); ++i) {
            const NfeTx2Row& r = table[size_t(i)];
            const int g = index.value(QString::fromLatin1(r.group), -1);
            if (!r.path || g < 0)
                continue;
            RowPlan& plan = plans[size_t(i)];
            plan.steps = QString::fromLatin1(r.path).split('/');
            const QStringList& instance = instances[size_t(g)];
            // The path must be longer than the instance and start with it. For the instance "a/b",
            // the path "a/b/x" qualifies, while "a/b" and "a/c" are placed from the base.
            plan.inInstance = !instance.isEmpty() && plan.steps.size() > instance.size()
                              && plan.steps.mid(0, instance.size()) == instance;
            QString full = bases[size_t(g)];
            for (int k = 0; k + 1 < plan.steps.size(); ++k) {
                full = full.isEmpty() ? plan.steps[k] : full + '/' + plan.steps[k];
                plan.ranks.push_back(rank(full));
            }
            plan.leafRank = rank(full + '/' + plan.steps.back());
        }
        for (const auto& t : nfeTaxGroups())
            taxChildren.insert(QString::fromLatin1(t.name), QString::fromLatin1(t.children).split(' '));
    }

    // Null means either the outermost group, which has no parent, or a parent name the table does
    // not hold. The empty name is a real name here: it is the note itself.
    static const NfeTx2Group* parentOf(const NfeTx2Group& g)
    {
        if (!g.parent)
            return nullptr;
        for (const auto& p : nfeTx2Groups())
            if (QLatin1String(p.name) == QLatin1String(g.parent))
                return &p;
        return nullptr;
    }

    // An empty name finds the note's own group. Letter case is ignored because the name comes from
    // the TX2 text, and null tells the caller that the group is unknown.
    static const NfeTx2Group* group(const QString& name)
    {
        for (const auto& g : nfeTx2Groups())
            if (name.size() == qsizetype(std::strlen(g.name))
                && name.compare(QLatin1String(g.name), Qt::CaseInsensitive) == 0)
                return &g;
        return nullptr;
    }

    // The argument must be a reference into the table itself; a copy of a group would give a
    // meaningless index.
    static size_t indexOf(const NfeTx2Group& g) { return size_t(&g - nfeTx2Groups().data()); }

    const NfeTx2Row* row(const NfeTx2Group& g, const QString& field) const
    {
        // Names usually come as the table writes them; any other case is found through the folded key.
        if (const void* r = exact[indexOf(g)].find(field))
            return static_cast<const NfeTx2Row*>(r);
        // Returns null for a field the group does not have, and build turns that into an error
        // with the line number.
        return rows.value((QString::fromLatin1(g.name) + '|' + field).toLower());
    }

    int rank(const QString& full) const
    {
        const auto it = ranks.find(full);
        return it == ranks.end() ? int(ranks.size()) : it->second;
    }
};

const NfeTable& table()
{
    // Built on first use, which the language makes safe between threads, and then shared by all
    // conversions.
    static const NfeTable t;
    return t;
}

bool isSetting(const QString& name)
{
    for (const char* s : nfeTx2Settings)
        if (name.size() == qsizetype(std::strlen(s)) && name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The tax groups an item's codes choose: ICMS, IPI, PIS and COFINS -> the group's element name.
QHash<QString, QString> taxGroups(const Tx2Group& item)
{
    QString cst, csosn, ipi, pis, cofins;
    // The item's own line is the fallback for error messages; the line of the field that supplies
    // the code replaces it.
    int cstLine = item.line;
    for (const Tx2Field& f : item.fields) {
        if (sameName(f.name, QStringLiteral("CST_N12"))) {
            cst = f.value;
            cstLine = f.line;
        } else if (sameName(f.name, QStringLiteral("CSOSN_N12a"))) {
            csosn = f.value;
            cstLine = f.line;
        } else if (sameName(f.name, QStringLiteral("CST_O09"))) {
            ipi = f.value;
        } else if (sameName(f.name, QStringLiteral("CST_Q06"))) {
            pis = f.value;
        } else if (sameName(f.name, QStringLiteral("CST_S06"))) {
            cofins = f.value;
        }
    }
    QHash<QString, QString> out;
    auto in = [](const QString& code, std::initializer_list<const char*> list) {
        for (const char* c : list)
            if (code == QLatin1String(c))
                return true;
        return false;
    };
    // A filled CSOSN takes precedence over a CST. If both are empty there is no ICMS entry, and
    // the error comes later from place, once a field needs that group.
    if (!csosn.isEmpty()) {
        const char* g = csosn == QLatin1String("101")                       ? "ICMSSN101"
                        : in(csosn, {"102", "103", "300", "400"})           ? "ICMSSN102"
                        : csosn == QLatin1String("201")                     ? "ICMSSN201"
                        : in(csosn, {"202", "203"})                         ? "ICMSSN202"
                        : csosn == QLatin1String("500")                     ? "ICMSSN500"
                        : csosn == QLatin1String("900")                     ? "ICMSSN900"
                                                                            : nullptr;
        if (!g)
            throw FiscalError(QStringLiteral("TX2, linha %1: CSOSN_N12a \"%2\" não é um CSOSN do leiaute 4.00")
                                  .arg(cstLine)
                                  .arg(csosn));
        out.insert(QStringLiteral("ICMS"), QString::fromLatin1(g));
    } else if (!cst.isEmpty()) {
        // These codes each have a group of their own, so "20" gives ICMS20. The three codes tested
        // afterwards share ICMS40, so "41" gives ICMS40 as well.
        static const char* const plain[] = {"00", "02", "10", "15", "20", "30", "51", "53", "60", "61", "70", "90"};
        QString g;
        for (const char* c : plain)
            if (cst == QLatin1String(c))
                g = QStringLiteral("ICMS") + cst;
        if (in(cst, {"40", "41", "50"}))
            g = QStringLiteral("ICMS40");
        if (g.isEmpty())
            throw FiscalError(
                QStringLiteral("TX2, linha %1: CST_N12 \"%2\" não é um CST do ICMS do leiaute 4.00").arg(cstLine).arg(cst));
        out.insert(QStringLiteral("ICMS"), g);
    }
    // Only four codes lead to IPITrib; every other filled code leads to IPINT without being
    // checked against a list.
    if (!ipi.isEmpty())
        out.insert(QStringLiteral("IPI"), in(ipi, {"00", "49", "50", "99"}) ? QStringLiteral("IPITrib")
                                                                            : QStringLiteral("IPINT"));
    // The tax name is the prefix of the group: for PIS, "01" gives PISAliq, "03" gives PISQtde and
    // "06" gives PISNT. Any code outside the lists falls to PISOutr. An empty code adds no entry.
    auto contribution = [&](const char* tax, const QString& code) {
        if (code.isEmpty())
            return;
        const QString t = QString::fromLatin1(tax);
        out.insert(t, t + (in(code, {"01", "02"})                               ? QStringLiteral("Aliq")
                           : code == QLatin1String("03")                        ? QStringLiteral("Qtde")
                           : in(code, {"04", "05", "06", "07", "08", "09"})     ? QStringLiteral("NT")
                                                                                : QStringLiteral("Outr")));
    };
    contribution("PIS", pis);
    contribution("COFINS", cofins);
    return out;
}

// Builds one note's infNFe from its groups.
class NoteBuilder {
public:
    Tx2Node infNFe;
    std::vector<std::pair<QString, QString>> settings;

    // Places the group's own fields first and then recurses into its inner groups. base is the
    // element the group's paths start from. taxes stays null until an ITEM is reached and is then
    // handed down to everything inside that item.
    void build(const Tx2Group& group, const NfeTx2Group& def, Tx2Node& base, const QHash<QString, QString>* taxes)
    {
        const NfeTable& t = table();
        const QString& basePath = t.bases[NfeTable::indexOf(def)];
        const QStringList& instanceSteps = t.instances[NfeTable::indexOf(def)];
        QHash<QString, QString> itemTaxes;
        if (QLatin1String(def.name) == QLatin1String("ITEM")) {
            itemTaxes = taxGroups(group);
            // The pointer refers to a local of this call, which outlives the recursion into the
            // item's inner groups. Each item thus works with its own codes.
            taxes = &itemTaxes;
        }
        // A group without instance steps writes straight into its base, so nothing has to be
        // created for it.
        Tx2Node* instance = instanceSteps.isEmpty() ? &base : nullptr;
        // The instance, made when first needed (the steps before its last are shared).
        auto ensureInstance = [&]() -> Tx2Node* {
            if (instance)
                return instance;
            Tx2Node* node = &base;
            QString full = basePath;
            for (int i = 0; i < instanceSteps.size(); ++i) {
                full = full.isEmpty() ? instanceSteps[i] : full + '/' + instanceSteps[i];
                // Only the steps before the last look for an existing child. Two groups with the
                // instance "a/b" therefore share one "a" but get a "b" each, which is how repeated
                // groups become repeated elements.
                Tx2Node* shared = i + 1 < instanceSteps.size() ? node->child(instanceSteps[i]) : nullptr;
                node = shared ? shared : node->insert(instanceSteps[i], t.rank(full), group.line);
            }
            instance = node;
            return instance;
        };
        const bool item = QLatin1String(def.name) == QLatin1String("ITEM");
        // The layout asks for both GTINs of an item: an empty or missing one is "SEM GTIN".
        std::vector<Tx2Field> fields = group.fields;
        if (item) {
            bool trib = false;
            for (Tx2Field& f : fields) {
                const bool gtin = sameName(f.name, QStringLiteral("cEAN_I03")) || sameName(f.name, QStringLiteral("cEANTrib_I12"));
                trib = trib || sameName(f.name, QStringLiteral("cEANTrib_I12"));
                if (gtin && f.value.isEmpty())
                    f.value = QStringLiteral("SEM GTIN");
            }
            if (!trib)
                fields.push_back({QStringLiteral("cEANTrib_I12"), QStringLiteral("SEM GTIN"), group.line});
        }
        for (const Tx2Field& field : fields) {
            const NfeTx2Row* row = t.row(def, field.name);
            // An unknown name is an error even when its value is empty, so misspelt fields do not
            // vanish silently.
            if (!row)
                throw FiscalError(QStringLiteral("TX2, linha %1: campo desconhecido \"%2\" no grupo \"%3\"")
                                      .arg(field.line)
                                      .arg(field.name, groupWord(group)));
            // Settings are recognised only directly in the note, the group with the empty name.
            // The name is stored as the table writes it, whatever case the text used.
            if (!*def.name && isSetting(field.name)) {
                // A copy of its own: the note's settings outlive the text the value points into.
                settings.emplace_back(QString::fromLatin1(row->field),
                                      QString(field.value.constData(), field.value.size()));
                continue;
            }
            // An empty value creates nothing, not even the elements on the way to it or the
            // group's instance.
            if (!row->path || field.value.isEmpty())
                continue;
            place(*row, field, base, instanceSteps, ensureInstance, taxes);
        }
        for (const Tx2Group& inner : group.groups) {
            const NfeTx2Group* innerDef = NfeTable::group(inner.name);
            // A group is accepted only directly inside the parent the table gives it. The null
            // test also rejects the note's own group, which has no parent and so cannot be nested.
            if (!innerDef || !innerDef->parent || QLatin1String(innerDef->parent) != QLatin1String(def.name))
                throw FiscalError(QStringLiteral("TX2, linha %1: grupo \"%2\" %3 dentro de \"%4\"")
                                      .arg(inner.line)
                                      .arg(groupWord(inner),
                                           innerDef ? QStringLiteral("não pode ficar") : QStringLiteral("desconhecido"),
                                           groupWord(group)));
            // An inner group forces the outer instance into being, even if the outer group has no
            // filled fields of its own.
            build(inner, *innerDef, *ensureInstance(), taxes);
        }
    }

    // Gives back the word the user typed, undoing partsAsGroups for messages: the name "PARTE_X"
    // is shown as "INCLUIRPARTE=X".
    static QString groupWord(const Tx2Group& g)
    {
        if (g.name.startsWith(QLatin1String("PARTE_"), Qt::CaseInsensitive))
            return QStringLiteral("INCLUIRPARTE=") + g.name.mid(6);
        return QStringLiteral("INCLUIR") + g.name;
    }

private:
    // Walks from the base or the instance to the field's parent element, creating what is missing,
    // and then sets an attribute or a leaf there. The row must be an element of nfeTx2Table() and
    // have a path, since its plan is found by its position in that table.
    template <typename Ensure>
    void place(const NfeTx2Row& row, const Tx2Field& field, Tx2Node& base, const QStringList& instanceSteps,
               Ensure& ensureInstance, const QHash<QString, QString>* taxes)
    {
        const NfeTable& t = table();
        const RowPlan& plan = t.plans[size_t(&row - nfeTx2Table().data())];
        const QStringList& steps = plan.steps;
        Tx2Node* node = plan.inInstance ? ensureInstance() : &base;
        const QStringList* taxOrder = nullptr;
        for (int i = 0; i + 1 < steps.size(); ++i) {
            // These steps are already covered by the instance that node points to; walking them
            // again would nest a second copy inside it.
            if (plan.inInstance && i < instanceSteps.size())
                continue;
            const QString* name = &steps[i];
            QString chosen;
            // "*" stands for the group chosen by the tax code, and the step before it names the
            // tax, so "*" can never be the first step. After "ICMS" with CST 41 it becomes ICMS40.
            if (*name == QLatin1String("*")) {
                chosen = taxes ? taxes->value(steps[i - 1]) : QString();
                if (chosen.isEmpty())
                    throw FiscalError(QStringLiteral("TX2, linha %1: campo \"%2\" sem o CST que escolhe o grupo %3")
                                          .arg(field.line)
                                          .arg(field.name, steps[i - 1]));
                // The iterator is dereferenced without a test, so every group name taxGroups can
                // return must have an entry in nfeTaxGroups(). Extend the two together.
                taxOrder = &*t.taxChildren.constFind(chosen);
                name = &chosen;
            }
            // Reuses the child if an earlier field made it, so fields of one element gather there
            // whatever their order in the text.
            Tx2Node* next = node->child(*name);
            node = next ? next : node->insert(*name, plan.ranks[size_t(i)], field.line);
        }
        const QString& last = steps.back();
        if (last.startsWith('@')) {
            const QStringView attribute = QStringView(last).sliced(1);
            for (const auto& a : node->attributes)
                if (a.first == attribute) {
                    // The same value given twice is harmless and is ignored; a different one is an
                    // error, because neither can be preferred.
                    if (a.second == field.value)
                        return;
                    throw FiscalError(QStringLiteral("TX2, linha %1: campo \"%2\" repetido").arg(field.line).arg(field.name));
                }
            node->attributes.emplace_back(attribute.toString(), field.value);
            return;
        }
        int rank = plan.leafRank;
        // The "*" rows serve several tax groups whose children differ in order, so one table-wide
        // rank cannot fit them all. The position in the chosen group's own child list is used
        // instead.
        if (taxOrder) {
            rank = int(taxOrder->indexOf(last));
            if (rank < 0)
                return; // the group the code chooses has no place for it
        }
        // Several TX2 fields may lead to one element as long as they agree. If they differ, the
        // error names both lines.
        if (const Tx2Node* existing = node->child(last)) {
            if (existing->text == field.value)
                return;
            throw FiscalError(QStringLiteral("TX2, linha %1: campo \"%2\" repetido com outro valor (linha %3)")
                                  .arg(field.line)
                                  .arg(field.name)
                                  .arg(existing->line));
        }
        node->insert(last, rank, field.line)->text = field.value;
    }
};

// "INCLUIRPARTE=X" and "SALVARPARTE=X" as group words the reader knows ("INCLUIRPARTE_X"), line for line.
QString partsAsGroups(const QString& text)
{
    // The whole line must match, blanks aside, so a field whose value merely contains such a word
    // is left alone.
    static const QRegularExpression part(QStringLiteral("^\\s*(incluirparte|salvarparte)\\s*=\\s*([A-Za-z0-9_]+)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Line by line in place; the lines between rewritten ones are copied as they are, line ends included (the
    // reader takes CR LF, CR and LF alike).
    QString out;
    qsizetype copied = 0; // the text before it is in out
    bool rewritten = false;
    const qsizetype size = text.size();
    // The number and order of lines must not change, since the reader's line numbers end up in the
    // error messages.
    for (qsizetype start = 0; start <= size;) {
        qsizetype end = start;
        while (end < size && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        const QStringView line = QStringView(text).sliced(start, end - start);
        const QStringView word = line.isEmpty() || !line.front().isSpace() ? line : line.trimmed();
        // A cheap test of the first letter and the word spares the regular expression for ordinary
        // lines. Setting bit 0x20 turns "I" into "i"; the startsWith calls then confirm the word.
        const char16_t first = word.isEmpty() ? u' ' : char16_t(word.front().unicode() | 0x20); // lower case
        if ((first == u'i' && word.startsWith(QLatin1String("incluirparte"), Qt::CaseInsensitive))
            || (first == u's' && word.startsWith(QLatin1String("salvarparte"), Qt::CaseInsensitive))) {
            const QRegularExpressionMatch m = part.match(line.toString());
            if (m.hasMatch()) {
                if (!rewritten)
                    out.reserve(size);
                rewritten = true;
                // Copies everything since the last rewritten line, and then the new word. Setting
                // copied to the end of this line leaves its line end to the next copy, so
                // "INCLUIRPARTE=X" becomes "INCLUIRPARTE_X" with the same ending.
                out += QStringView(text).sliced(copied, start - copied);
                out += m.captured(1) + QLatin1Char('_') + m.captured(2);
                copied = end;
            }
        }
        // CR LF counts as one line end. At the end of the text start moves past size, which ends
        // the loop.
        start = end + (end + 1 < size && text.at(end) == u'\r' && text.at(end + 1) == u'\n' ? 2 : 1);
    }
    if (!rewritten)
        return text;
    out += QStringView(text).sliced(copied);
    return out;
}

// Version and Id are checked first, so a note of another layout fails with that message and not
// with one about some unknown field. The key taken from the Id is then compared with the fields
// after the tree is built.
NfeConvertida convertNote(const Tx2Group& note)
{
    QString versao, id;
    int versaoLine = note.line, idLine = note.line;
    for (const Tx2Field& f : note.fields) {
        if (sameName(f.name, QStringLiteral("versao_A02"))) {
            versao = f.value;
            versaoLine = f.line;
        } else if (sameName(f.name, QStringLiteral("ID_A03"))) {
            id = f.value;
            idLine = f.line;
        }
    }
    // A missing versao_A02 fails here too, as an empty value, and is then reported at the note's
    // first line.
    if (versao != QLatin1String("4.00"))
        throw FiscalError(
            QStringLiteral("TX2, linha %1: versao_A02 \"%2\" não é suportada; o componente gera só o leiaute 4.00")
                .arg(versaoLine)
                .arg(versao));
    // The point of sale's texts name their kind ("NFCE", "NFE"); the layout's Id is "NFe" + key either way.
    static const QRegularExpression idPattern(QStringLiteral("^(NFe|NFCE|NFE)([0-9]{44})$"));
    const QRegularExpressionMatch idMatch = idPattern.match(id);
    if (!idMatch.hasMatch())
        throw FiscalError(
            QStringLiteral("TX2, linha %1: ID_A03 \"%2\" não é \"NFe\" seguido da chave de acesso de 44 dígitos")
                .arg(idLine)
                .arg(id));
    const QString key = idMatch.captured(2);
    NoteBuilder builder;
    builder.infNFe.name = QStringLiteral("infNFe");
    // The empty name selects the note's own definition, which the group table must contain because
    // the result is dereferenced.
    builder.build(note, *NfeTable::group(QString()), builder.infNFe, nullptr);
    // The field was placed as written, so a prefix such as "NFCE" is replaced here by the one the
    // layout wants.
    for (auto& [nome, valor] : builder.infNFe.attributes)
        if (nome == QLatin1String("Id"))
            valor = QStringLiteral("NFe") + key;

    // The layout takes the paying institution's CNPJ and state only as a pair: half of it has no place.
    if (Tx2Node* pag = builder.infNFe.child(QStringLiteral("pag")))
        for (auto& detPag : pag->children) {
            auto& c = detPag->children;
            const bool cnpj = detPag->child(QStringLiteral("CNPJPag")), uf = detPag->child(QStringLiteral("UFPag"));
            // The test is true when exactly one of the two is present. Removing both names then
            // drops the lone one; a complete pair is left as it is.
            if (cnpj != uf)
                c.erase(std::remove_if(c.begin(), c.end(),
                                       [](const auto& n) {
                                           return n->name == QLatin1String("CNPJPag") || n->name == QLatin1String("UFPag");
                                       }),
                        c.end());
        }

    const Tx2Node* ide = builder.infNFe.child(QStringLiteral("ide"));
    const Tx2Node* emitter = builder.infNFe.child(QStringLiteral("emit"));
    auto text = [](const Tx2Node* parent, const char* name) {
        return parent ? parent->childText(QString::fromLatin1(name)) : QString();
    };
    // The CPF counts only when there is no CNPJ, so an emitter with both is checked by its CNPJ.
    const bool cpf = text(emitter, "CNPJ").isEmpty() && !text(emitter, "CPF").isEmpty();
    // Compares the key with the values as placed in the tree, so it has to follow build. A missing
    // parent or element is passed as an empty text.
    checkAccessKey(key,
                   {text(ide, "cUF"), text(ide, "dhEmi"), text(emitter, cpf ? "CPF" : "CNPJ"), text(ide, "mod"),
                    text(ide, "serie"), text(ide, "nNF"), text(ide, "tpEmis"), text(ide, "cNF"), text(ide, "cDV"),
                    "nNF", "cNF", cpf ? "emit/CPF" : "emit/CNPJ"},
                   idLine);

    NfeConvertida out;
    out.chave = key;
    out.linha = note.line;
    out.configuracoes = std::move(builder.settings);
    out.nfe.reserve(8192);
    // The namespace stands on NFe alone, and infNFe inherits it as the default namespace.
    out.nfe += "<NFe xmlns=\"" + QByteArray(nfeNamespace) + "\">";
    builder.infNFe.write(out.nfe);
    out.nfe += "</NFe>";
    return out;
}

} // namespace

// Runs the checks that concern the batch as a whole around the conversion of the single notes:
// stray lines, number of notes and repeated keys. The result has the notes in the order of the
// text.
std::vector<NfeConvertida> convertNfeTx2Batch(const QString& text)
{
    const Tx2Text tx2 = readTx2(partsAsGroups(text));
    // A setting line after a note's "SALVAR" ("ignorarmodo=true" of a resend) belongs to that note.
    std::vector<std::pair<int, const Tx2Field*>> trailing; // index of the note before, the line
    for (const Tx2Field& s : tx2.settings) {
        int before = -1;
        for (std::size_t i = 0; i < tx2.groups.size(); ++i)
            if (tx2.groups[i].line < s.line)
                before = int(i);
        const bool setting = std::any_of(std::begin(nfeTx2Settings), std::end(nfeTx2Settings), [&](const char* n) {
            return s.name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
        });
        if (before >= 0 && setting) {
            trailing.emplace_back(before, &s);
            continue;
        }
        throw FiscalError(
            QStringLiteral("TX2, linha %1: campo \"%2\" fora de uma nota (\"INCLUIR\" … \"SALVAR\"); o lote não leva "
                           "\"Formato=tx2\"")
                .arg(s.line)
                .arg(s.name));
    }
    if (tx2.groups.empty())
        throw FiscalError(QStringLiteral("TX2: o lote não traz nenhuma nota (\"INCLUIR\" … \"SALVAR\")"));
    if (tx2.groups.size() > size_t(nfeBatchLimit))
        throw FiscalError(QStringLiteral("TX2: o lote traz %1 notas; um lote leva no máximo %2")
                              .arg(tx2.groups.size())
                              .arg(nfeBatchLimit));
    std::vector<NfeConvertida> notes;
    notes.reserve(tx2.groups.size());
    for (const Tx2Group& g : tx2.groups) {
        // At the outermost level only the unnamed group, the note itself, is allowed; a part or
        // item group there has lost its note.
        if (!g.name.isEmpty())
            throw FiscalError(QStringLiteral("TX2, linha %1: grupo \"%2\" fora de uma nota")
                                  .arg(g.line)
                                  .arg(NoteBuilder::groupWord(g)));
        notes.push_back(convertNote(g));
        // Compares the new note with the ones before it and skips itself by address. The batch
        // limit checked above keeps this pairwise search short.
        for (const NfeConvertida& other : notes)
            if (&other != &notes.back() && other.chave == notes.back().chave)
                throw FiscalError(QStringLiteral("TX2, linha %1: a chave %2 já está no lote (nota da linha %3)")
                                      .arg(g.line)
                                      .arg(other.chave)
                                      .arg(other.linha));
    }
    for (const auto& [note, s] : trailing)
        notes[std::size_t(note)].configuracoes.emplace_back(s->name, s->value);
    return notes;
}

// The lot number must be 1 to 15 digits and is not trimmed here. The notes are inserted as
// finished bytes in the given order, losing only their declarations, so a signature inside them is
// not disturbed.
QByteArray nfeBatch(const QString& idLote, const std::vector<QByteArray>& notes)
{
    static const QRegularExpression lote(QStringLiteral("^[0-9]{1,15}$"));
    if (!lote.match(idLote).hasMatch())
        throw FiscalError(QStringLiteral("Número do lote inválido: \"%1\" (até 15 dígitos)").arg(idLote));
    QByteArray out(xml::declaration);
    out += "<enviNFe xmlns=\"" + QByteArray(nfeNamespace) + "\" versao=\"4.00\"><idLote>" + idLote.toLatin1()
           + "</idLote><indSinc>0</indSinc>";
    for (const QByteArray& n : notes)
        out += xml::withoutDeclaration(n);
    out += "</enviNFe>";
    return out;
}

} // namespace fiscal
