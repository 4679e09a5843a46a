// The receivable-title list: what the callers' parameters, the search and the grid's sorting list, the
// computed amounts, the ticks.
#include "tests/finance/finance_fixture.h"
#include "platform/db/decimal.h"
#include "platform/db/params.h"

namespace {

class TituloListaTest : public TitulosTest {};

} // namespace

TEST_F(TituloListaTest, Smoke)
{
    addTitulo(11);
    auto w = novoRegistro();
    abre(*w, 0, 0, "S", "S", "S");
    EXPECT_EQ(chaves(*w), QList<qint64>{11});
}
