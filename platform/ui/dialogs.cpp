/*
 * Supplies the captions and button texts of message boxes in three languages, and maps button
 * flags to modal results. One table, shared by the whole program, holds the texts; the lookups
 * read the row of the language active at the moment of the call, so a change of language shows in
 * the next box. The two setters overwrite parts of a row, and the new texts hold until they are
 * set again.
 */
#include "platform/ui/dialogs.h"
#include "platform/ui/lang_dispatcher.h"
#include <array>

namespace ui {

namespace {

// The rows of the table are filled by position, so a field added or moved here needs the same
// change in every row.
struct LanguageTexts {
    QString yes, no, cancel, ok, abort, retry, ignore;
    QString warning, error, information, confirmation;
};

// Returned by reference so that the setters change the table itself. It is built on first use,
// which makes it usable during static initialization too.
std::array<LanguageTexts, 3>& texts()
{
    // Row order follows the language numbers: Portuguese (1), Spanish (2), English (3).
    static std::array<LanguageTexts, 3> t{{
        {QStringLiteral("Sim"), QStringLiteral("Não"), QStringLiteral("Cancelar"), QStringLiteral("OK"),
         QStringLiteral("Anular"), QStringLiteral("Repetir"), QStringLiteral("Ignorar"), QStringLiteral("Advertência"),
         QStringLiteral("Erro"), QStringLiteral("Informação"), QStringLiteral("Confirmação")},
        {QStringLiteral("Sí"), QStringLiteral("No"), QStringLiteral("Cancelar"), QStringLiteral("OK"),
         QStringLiteral("Anular"), QStringLiteral("Reintentar"), QStringLiteral("Ignorar"),
         QStringLiteral("Advertencia"), QStringLiteral("Error"), QStringLiteral("Información"),
         QStringLiteral("Confirmación")},
        {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel"), QStringLiteral("OK"),
         QStringLiteral("Abort"), QStringLiteral("Retry"), QStringLiteral("Ignore"), QStringLiteral("Warning"),
         QStringLiteral("Error"), QStringLiteral("Information"), QStringLiteral("Confirm")},
    }};
    return t;
}

LanguageTexts& active()
{
    const int lang = LangDispatcher::instance().language();
    // Language 3 reads row 2; a number outside 1 to 3 falls back to row 0, Portuguese.
    return texts()[std::size_t(lang >= 1 && lang <= 3 ? lang - 1 : 0)];
}

} // namespace

QString messageCaption(MsgKind kind)
{
    const auto& t = active();
    switch (kind) {
    case MsgKind::Warning: return t.warning;
    case MsgKind::Error: return t.error;
    case MsgKind::Information: return t.information;
    case MsgKind::Confirmation: return t.confirmation;
    // A custom box has no caption of its own and gets an empty string.
    case MsgKind::Custom: break;
    }
    return {};
}

QString buttonText(MsgButton button)
{
    const auto& t = active();
    switch (button) {
    case mbYes: return t.yes;
    case mbNo: return t.no;
    case mbOK: return t.ok;
    case mbCancel: return t.cancel;
    case mbAbort: return t.abort;
    case mbRetry: return t.retry;
    case mbIgnore: return t.ignore;
    }
    // Reached for a value that is not a single known flag, such as a combination of two.
    return {};
}

int buttonResult(MsgButton button)
{
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    }
    return mrNone;
}

// A language outside 1 to 3 is ignored here, with no fallback to Portuguese. Abort, Retry and
// Ignore keep their built-in texts.
void setButtonTexts(int language, const QString& yes, const QString& no, const QString& cancel, const QString& ok)
{
    if (language < 1 || language > 3)
        return;
    auto& t = texts()[std::size_t(language - 1)];
    t.yes = yes;
    t.no = no;
    t.cancel = cancel;
    t.ok = ok;
}

void setMessageCaptions(int language, const QString& warning, const QString& error, const QString& information,
                        const QString& confirmation)
{
    if (language < 1 || language > 3)
        return;
    auto& t = texts()[std::size_t(language - 1)];
    t.warning = warning;
    t.error = error;
    t.information = information;
    t.confirmation = confirmation;
}

} // namespace ui
