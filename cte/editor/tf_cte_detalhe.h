#pragma once
#include "frame/bases/tf_detail_grid5.h"

namespace cte {

// The CTe editor: edits the register's current row of MainTable through the editor base. The register
// owns the one instance.
class TF_CteDetalhe : public frame::TF_DetailGrid5 {
public:
    explicit TF_CteDetalhe(ui::Form* owner = nullptr);
};

} // namespace cte
