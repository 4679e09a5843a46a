// The demo database for the NFe's TX2 text: each test in a transaction that is rolled back, a log recording
// lines and colours, and readers of a text's fields and parts.
#pragma once
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "tests/edoc/demo_cte_fixture.h"
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace nfetest {

// The demo database; each test runs in a transaction that is rolled back.
class NfeTx2Test : public edoctest::DemoCTeTest {
public:
    using DemoCTeTest::exec;
    using DemoCTeTest::value;
    void SetUp() override
    {
        abrirBanco(QStringLiteral("nfe_tx2"));
        tx = std::make_unique<db::Transaction>(*conn);
    }
    void TearDown() override
    {
        tx.reset();
        fecharBanco();
    }
    // The context of the native window in homologation, recording the log.
    edoc::ContextoTX2NFe contexto()
    {
        edoc::ContextoTX2NFe c;
        c.rotuloAmbiente = QStringLiteral("Homologação");
        c.log = [this](const QString& linha, edoc::CorLog cor) { log.emplace_back(linha, cor); };
        return c;
    }
    edoc::TNFe build(int id, const edoc::ContextoTX2NFe& c)
    {
        edoc::TNFe nfe;
        nfe.id_nota = id;
        edoc::gerarTX2NFe(nfe, c);
        return nfe;
    }
    edoc::TNFe build(int id) { return build(id, contexto()); }
    // The message a build of the note raises; the text as far as it got in *lines.
    QString refusal(int id, QStringList* lines = nullptr)
    {
        edoc::TNFe nfe;
        nfe.id_nota = id;
        try {
            edoc::gerarTX2NFe(nfe, contexto());
        } catch (const std::exception& e) {
            if (lines)
                *lines = nfe.NFe;
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    std::unique_ptr<db::Transaction> tx;
    std::vector<std::pair<QString, edoc::CorLog>> log;
};

// The values of a field's lines, in order.
inline QStringList valores(const QStringList& lines, const QString& name)
{
    QStringList v;
    for (const QString& line : lines)
        if (line.startsWith(name + u'='))
            v << line.mid(name.size() + 1);
    return v;
}

// The lines of each part of a name ("INCLUIRPARTE=name" … "SALVARPARTE=name"), words left out.
inline std::vector<QStringList> partes(const QStringList& lines, const QString& name)
{
    std::vector<QStringList> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] != QStringLiteral("INCLUIRPARTE=") + name)
            continue;
        QStringList inner;
        for (++i; i < lines.size() && lines[i] != QStringLiteral("SALVARPARTE=") + name; ++i)
            inner << lines[i];
        out.push_back(inner);
    }
    return out;
}


} // namespace nfetest
