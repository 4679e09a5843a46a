// The register bases create the filter windows and listings through their creation points.
#include "frame/api/filter_windows.h"
#include "frame/api/grid_listing.h"
#include "frame/filter/tf_filtro_global.h"
#include "frame/filter/tf_filtro_global2.h"
#include "frame/print/tf_listagem.h"
#include "frame/print/tf_listagem5.h"
#include "platform/db/query.h"
#include "tests/frame/base_window_fixture.h"

class CreationPoints : public BaseWindowTest { };

// Each window is checked by a cast to its concrete class, so a creation point left empty or filled
// with another window fails here.
TEST_F(CreationPoints, TheFilterWindowsAndListingsAreInstalled)
{
    // The form is declared first so that it is still alive when the criteria window it owns is
    // freed below.
    ui::FormPtr<ui::Form> owner(ui::createForm<ui::Form>());
    frame::CriteriaFilterWindow* criteria = frame::filtroGlobal2Creation().create(owner.get());
    ASSERT_NE(dynamic_cast<frame::TF_FiltroGlobal2*>(criteria), nullptr);
    EXPECT_EQ(criteria->window().ownerForm(), owner.get());
    EXPECT_TRUE(criteria->Q_Criterio->active());
    criteria->window().free();

    // Creating this window sets the global F_FiltroGlobal and freeing it sets the global back to
    // null, so the last check must follow free().
    frame::ConditionFilterWindow* condition = frame::filtroGlobalCreation().create();
    ASSERT_NE(dynamic_cast<frame::TF_FiltroGlobal*>(condition), nullptr);
    EXPECT_EQ(frame::F_FiltroGlobal, condition);
    condition->setOrdem(QStringLiteral("\"nome desc\",id"));
    EXPECT_EQ(condition->ordem(), QStringLiteral("\"nome desc\",id"));
    condition->window().free();
    EXPECT_EQ(frame::F_FiltroGlobal, nullptr);

    // What create() returns is a temporary, so the pointer from get() is used within the same
    // statement and not kept.
    EXPECT_NE(dynamic_cast<frame::TF_Listagem5*>(frame::listagem5Creation().create().get()), nullptr);
    EXPECT_NE(dynamic_cast<frame::TF_Listagem*>(frame::listagemCreation().create().get()), nullptr);
}
