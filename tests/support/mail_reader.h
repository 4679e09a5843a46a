// What a mail reader makes of a message as the fake SMTP server received it: headers, the text part and
// the attachments (Base64 decoded).
#pragma once
#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <utility>
#include <vector>

namespace tests {

struct ReadMail {
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QString body;
    std::vector<std::pair<QString, QByteArray>> attachments;

    // Finds the first header of that name in any letter case; empty when there is none.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [n, v] : headers)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return v;
        return {};
    }
};

// Decodes Base64 encoded words. The bytes of all words are joined before the UTF-8 step, because a
// character may be split between two: "=?UTF-8?B?ww==?= =?UTF-8?B?qQ==?=" holds C3 and A9, which
// only together make "é".
inline QString decodeWords(const QByteArray& value)
{
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(value);
    if (!text.contains(word))
        return text;
    QByteArray bytes;
    for (auto it = word.globalMatch(text); it.hasNext();)
        bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

// Splits a header block into name and value, keeping order and repeated names. A line that starts
// with a blank or tab continues the one before: "Subject: a" followed by " b" gives "a b". Lines
// without a name before the colon are skipped.
inline std::vector<std::pair<QByteArray, QByteArray>> readHeaders(const QByteArray& block)
{
    std::vector<std::pair<QByteArray, QByteArray>> out;
    for (const QByteArray& line : block.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if ((l.startsWith(' ') || l.startsWith('\t')) && !out.empty())
            out.back().second += " " + l.trimmed();
        else if (const qsizetype colon = l.indexOf(':'); colon > 0)
            out.emplace_back(l.left(colon).trimmed(), l.mid(colon + 1).trimmed());
    }
    return out;
}

// Tries the quoted form first, since a quoted value may hold blanks and semicolons; a plain one
// ends at either. The name goes into the pattern as it is, so a caller must escape special
// characters, as readMail does with the asterisk.
inline QByteArray parameter(const QByteArray& header, const QByteArray& name)
{
    const QRegularExpression quoted(QString::fromLatin1(name) + "=\"([^\"]*)\"");
    const QRegularExpression plain(QString::fromLatin1(name) + "=([^;\\s]+)");
    const QString h = QString::fromUtf8(header);
    if (auto m = quoted.match(h); m.hasMatch())
        return m.captured(1).toUtf8();
    if (auto m = plain.match(h); m.hasMatch())
        return m.captured(1).toUtf8();
    return {};
}

inline ReadMail readMail(const QByteArray& data)
{
    ReadMail mail;
    // The first empty line ends the headers; the 4 added below is the length of this separator.
    const qsizetype split = data.indexOf("\r\n\r\n");
    mail.headers = readHeaders(data.left(split));
    const QByteArray boundary = "--" + parameter(mail.header("Content-Type"), "boundary");
    const QByteArray body = data.mid(split + 4);
    const QList<QByteArray> parts = body.split('\n');
    // Parts between boundary lines.
    QByteArray current;
    std::vector<QByteArray> blocks;
    bool inPart = false;
    for (const QByteArray& raw : parts) {
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        // A boundary line closes the part before it, if one was open. After the closing form with
        // "--" inPart is false, so text behind it is ignored, as is text before the first
        // boundary.
        if (line == boundary || line == boundary + "--") {
            if (inPart)
                blocks.push_back(current);
            current.clear();
            inPart = line == boundary;
            continue;
        }
        if (inPart)
            current += line + "\r\n";
    }
    for (const QByteArray& block : blocks) {
        const qsizetype end = block.indexOf("\r\n\r\n");
        const auto headers = readHeaders(block.left(end));
        QByteArray type, disposition, encoding;
        for (const auto& [n, v] : headers) {
            if (n.compare("Content-Type", Qt::CaseInsensitive) == 0)
                type = v;
            if (n.compare("Content-Disposition", Qt::CaseInsensitive) == 0)
                disposition = v;
            if (n.compare("Content-Transfer-Encoding", Qt::CaseInsensitive) == 0)
                encoding = v;
        }
        QByteArray content = block.mid(end + 4);
        if (encoding.compare("base64", Qt::CaseInsensitive) == 0)
            content = QByteArray::fromBase64(QByteArray(content).replace("\r\n", ""));
        // Tested before the type, so an attached text file lands among the attachments and doesn't
        // replace the body.
        if (disposition.startsWith("attachment")) {
            QString name = QString::fromUtf8(parameter(disposition, "filename"));
            // The extended form carries charset and percent encoding: mid(7) drops the "UTF-8''"
            // from "UTF-8''nota%20fiscal.pdf", leaving "nota fiscal.pdf" after decoding.
            if (name.isEmpty())
                name = QUrl::fromPercentEncoding(parameter(disposition, "filename\\*").mid(7));
            mail.attachments.emplace_back(name, content);
        } else if (type.startsWith("text/plain"))
            mail.body = QString::fromUtf8(content);
    }
    return mail;
}

} // namespace tests
