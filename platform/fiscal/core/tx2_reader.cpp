/*
 * Turns TX2 text into a tree of groups and fields, and holds the hash index that layout tables use
 * to look names up. readTx2 walks the text once, line by line, with a stack of open groups: an
 * opening word pushes, a closing word pops, and a field goes to the group on top or, with none
 * open, to the settings. Names and values are views into the text kept in the result, so their
 * characters are not copied field by field. Tx2NameIndex needs the two nameHash overloads to
 * agree, since names are added as bytes and sought as UTF-16.
 */
#include "platform/fiscal/core/tx2_reader.h"
#include "platform/fiscal/core/fiscal_error.h"
#include <algorithm>
#include <cstring>

namespace fiscal {

bool sameName(const QString& a, const QString& b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

namespace {

// An FNV-1a style hash over UTF-16 units. For ASCII text each unit equals the byte the other
// overload mixes in, so both give one name the same slot; a change to either must be made to both.
size_t nameHash(const char16_t* s, qsizetype n)
{
    size_t h = 2166136261u;
    for (qsizetype i = 0; i < n; ++i)
        h = (h ^ s[i]) * 16777619u;
    return h;
}

size_t nameHash(const char* s, qsizetype n)
{
    size_t h = 2166136261u;
    for (qsizetype i = 0; i < n; ++i)
        h = (h ^ static_cast<unsigned char>(s[i])) * 16777619u;
    return h;
}

} // namespace

// Linear probing over a table whose size is a power of two (64, 128, ...), which lets the mask
// stand in for a modulo. Only the pointer to name is kept, so the characters must outlive the
// index.
void Tx2NameIndex::add(const char* name, const void* item)
{
    // With 64 slots the 33rd add grows the table: (32 + 1) * 2 = 66 > 64. The free slots that
    // remain are what ends the probing loops here and in find.
    if ((count_ + 1) * 2 > slots_.size()) { // kept at most half full
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<size_t>(64, old.size() * 2), Slot());
        count_ = 0;
        for (const Slot& s : old)
            if (s.name)
                add(s.name, s.item);
    }
    const qsizetype size = qsizetype(std::strlen(name));
    const size_t mask = slots_.size() - 1;
    for (size_t i = nameHash(name, size) & mask;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (!s.name) {
            s = {name, size, item};
            ++count_;
            return;
        }
        if (s.size == size && std::memcmp(s.name, name, size_t(size)) == 0) {
            s.item = item; // the last one added stands
            return;
        }
    }
}

const void* Tx2NameIndex::find(QStringView name) const
{
    if (slots_.empty())
        return nullptr;
    const char16_t* n = name.utf16(); // a view: no copy
    const qsizetype size = name.size();
    const size_t mask = slots_.size() - 1;
    // An empty slot ends the search, because add would have used it for this name; nothing is ever
    // removed, so no gap can open in a probe run.
    for (size_t i = nameHash(n, size) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.name)
            return nullptr;
        if (s.size != size)
            continue;
        qsizetype k = 0;
        while (k < size && n[k] == static_cast<unsigned char>(s.name[k]))
            ++k;
        if (k == size)
            return s.item;
    }
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    lines.reserve(text.count(QLatin1Char('\n')) + 1);
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.sliced(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // The rest after the last break is added even when it is empty: a text that ends in a line
    // break gives an empty last line.
    lines << text.mid(start);
    return lines;
}

namespace {

// "incluirX" or "salvarX" (any case, X of letters, digits and "_"): whether the line opens, and the name X.
bool groupWord(QStringView line, bool& opens, QStringView& name)
{
    for (const auto& [word, opening] : {std::pair{QLatin1String("incluir"), true}, {QLatin1String("salvar"), false}}) {
        if (!line.startsWith(word, Qt::CaseInsensitive))
            continue;
        name = line.sliced(word.size());
        // isLetterOrNumber also accepts accented letters, hence the separate ASCII limit. A bare
        // "incluir" leaves name empty and still passes.
        for (QChar c : name)
            if (c.unicode() >= 0x80 || !(c.isLetterOrNumber() || c == u'_'))
                return false;
        opens = opening;
        return true;
    }
    return false;
}

} // namespace

Tx2Text readTx2(const QString& text)
{
    Tx2Text result;
    // Kept (shared, not copied) so that names and values can point into it; a text the caller does not own
    // (raw data) is copied once.
    result.source = text;
    if (!result.source.data_ptr().d_ptr())
        result.source = QString(text.constData(), text.size());
    const QChar* const base = result.source.constData();
    // Moves a view of the caller's text to the same offset in result.source, the buffer that stays
    // alive with the result.
    const auto inPlace = [base, &text](QStringView part) {
        return QString::fromRawData(base + (part.data() - text.constData()), part.size());
    };
    // These pointers survive push_back: a group gets a new sibling only after it was closed and
    // popped, so the vector that may reallocate never holds a group still open.
    std::vector<Tx2Group*> open;
    // Lines split at CR LF, CR or LF, read in place.
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (int number = 1; start <= size; ++number) {
        qsizetype end = start;
        while (end < size && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        const QStringView line = QStringView(text).sliced(start, end - start).trimmed();
        start = end + (end + 1 < size && text.at(end) == u'\r' && text.at(end + 1) == u'\n' ? 2 : 1);
        if (line.isEmpty())
            continue;
        // The "=" is sought first, so "incluirX=1" is a field and not a group, and "a=b=c" gives
        // the value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            bool opens = false;
            QStringView word;
            if (!groupWord(line, opens, word))
                throw FiscalError(
                    QStringLiteral("TX2, linha %1: \"%2\" não é campo (nome=valor) nem grupo (incluir/salvar)")
                        .arg(number)
                        .arg(line));
            const QString name = inPlace(word);
            if (opens) {
                Tx2Group group;
                group.name = name;
                group.line = number;
                auto& siblings = open.empty() ? result.groups : open.back()->groups;
                siblings.push_back(std::move(group));
                open.push_back(&siblings.back());
            } else {
                if (open.empty())
                    throw FiscalError(QStringLiteral("TX2, linha %1: \"%2\" fecha um grupo que não foi aberto")
                                          .arg(number)
                                          .arg(line));
                if (!sameName(open.back()->name, name))
                    throw FiscalError(
                        QStringLiteral("TX2, linha %1: \"%2\" não fecha o grupo \"incluir%3\" aberto na linha %4")
                            .arg(number)
                            .arg(line, open.back()->name)
                            .arg(open.back()->line));
                open.pop_back();
            }
            continue;
        }
        Tx2Field field;
        field.name = inPlace(line.left(eq).trimmed());
        field.value = inPlace(line.sliced(eq + 1).trimmed());
        field.line = number;
        if (field.name.isEmpty())
            throw FiscalError(QStringLiteral("TX2, linha %1: campo sem nome antes do \"=\"").arg(number));
        if (open.empty())
            result.settings.push_back(std::move(field));
        else
            open.back()->fields.push_back(std::move(field));
    }
    if (!open.empty())
        throw FiscalError(
            QStringLiteral("TX2: o grupo \"incluir%1\" aberto na linha %2 não foi fechado (falta \"salvar%1\")")
                .arg(open.back()->name)
                .arg(open.back()->line));
    return result;
}

} // namespace fiscal
