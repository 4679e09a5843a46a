#pragma once
// Field markers "<<NAME>>" of word-processor files (ODT, DOCX) filled in process: the ZIP container is
// read, the text parts edited and the container written again. No office suite is needed.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <vector>

namespace sys {

enum class OfficeFormat { Odt, Docx, Other };

// The format by the container's content (an ODT's "mimetype", a DOCX's "word/document.xml"); Other for
// anything else (a .doc, .rtf or a damaged file).
OfficeFormat officeFormat(const QByteArray& bytes);

// One row: values by column name. Names are matched without regard to case.
using MergeRow = QMap<QString, QString>;

// The document with every marker "<<" + name + ">>" of a name in the row replaced by its value, in the body,
// headers and footers. A marker may be split across runs of different formatting: the value goes into the
// run where the marker starts and the marker's rest is removed from the runs that follow. Values are text
// (escaped when written); a line break becomes the format's line break. Markers of names not in the row stay.
// Throws std::runtime_error for a file that is neither ODT nor DOCX or whose XML does not parse.
QByteArray mergeOfficeDocument(const QByteArray& document, const MergeRow& row);

// One merged document per row, in order.
std::vector<QByteArray> mergeOfficeDocuments(const QByteArray& document, const std::vector<MergeRow>& rows);

} // namespace sys
