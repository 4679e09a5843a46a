#pragma once
// The CTe editor as the register opens it: "Novo" or "Altera" on the register's list, the window acted on
// while it is shown.
#include "cte/editor/tf_cte_detalhe.h"
#include "tests/cte/cte_fixture.h"
#include <functional>
#include <utility>

class CteEditorTest : public CteTest {
public:
    static void SetUpTestSuite();
    // The editor's shared rows, then true the first time a suite asks: its own rows are laid once per
    // executable (every suite of it works on one database).
    template <class Suite>
    static bool firstSetUp()
    {
        SetUpTestSuite();
        static bool done = false;
        return !std::exchange(done, true);
    }

protected:
    using Action = std::function<void(cte::TF_CteDetalhe&)>;

    // "Novo" on the register: act runs in the shown editor, on a row made saveable, and ends it (a save, or
    // closeEditor()).
    void novo(cte::TF_Cte& w, Action act);
    // "Altera" on a CTe of the list.
    void altera(cte::TF_Cte& w, qint64 id, Action act);
    // Closes the editor without saving (the row is given up first, so nothing is asked).
    static void closeEditor(cte::TF_CteDetalhe& ed);
    // A field of the edited row.
    static db::Field& field(cte::TF_CteDetalhe& ed, const char* name);
    static int count(const QString& sqlFromWhere);

    // Categories of the fixture: receivables, sub-contracting (current account), both, neither.
    static constexpr int kCategoriaReceber = 901, kCategoriaSubcontratacao = 902, kCategoriaAmbas = 903,
                         kCategoriaNenhuma = 904;
};
