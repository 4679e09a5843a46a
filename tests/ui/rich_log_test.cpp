/*
 * Fills a progress log with four lines of three kinds, cuts it at several indexes and checks which
 * lines, colours and weights are left. Each case refills the log first, so it does not depend on
 * the one before. Only the step added at the end builds on the last case.
 */
#include "platform/ui/form.h"
#include "platform/ui/rich_log.h"
#include "ui_session.h"

namespace {

// Lines from an index on taken away: those before keep their text, colour and weight; an index past the end
// changes nothing; 0 empties the log, which then takes new lines as before.
TEST(RichLogTest, RemoveFromKeepsTheEarlierLinesWhole)
{
    UiSession session;
    auto form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Log"));
    auto* log = new ui::RichLog(form.get(), QStringLiteral("RichProgresso"));
    const auto encher = [log] {
        log->clear();
        log->addError(QStringLiteral("Documento não encontrado"));
        log->addSuccess(QStringLiteral("Autorizado"));
        log->addStep(QStringLiteral("Consultando Status do Serviço..."));
        log->addStep(QStringLiteral("recuperando retorno ..."));
    };
    const struct {
        int indice;
        QStringList ficam;
    } casos[] = {
        {2, {QStringLiteral("Documento não encontrado"), QStringLiteral("Autorizado")}},
        {3, {QStringLiteral("Documento não encontrado"), QStringLiteral("Autorizado"),
             QStringLiteral("Consultando Status do Serviço...")}},
        {4, {QStringLiteral("Documento não encontrado"), QStringLiteral("Autorizado"),
             QStringLiteral("Consultando Status do Serviço..."), QStringLiteral("recuperando retorno ...")}},
        {9, {QStringLiteral("Documento não encontrado"), QStringLiteral("Autorizado"),
             QStringLiteral("Consultando Status do Serviço..."), QStringLiteral("recuperando retorno ...")}},
        {0, {}},
    };
    for (const auto& c : casos) {
        encher();
        log->removeFrom(c.indice);
        EXPECT_EQ(log->lines(), c.ficam) << c.indice;
        if (c.ficam.size() >= 2) {
            EXPECT_EQ(log->lineColor(0), QColor(Qt::red)) << c.indice;
            EXPECT_TRUE(log->lineBold(1)) << c.indice;
        }
    }
    log->addStep(QStringLiteral("depois"));
    EXPECT_EQ(log->lines(), QStringList{QStringLiteral("depois")});
}

} // namespace
