#pragma once
// TF_eDocSetaChaveNFSe "Informe Chave NFSe": the key of a service note that the city hall did not return,
// typed by hand and written into the document server's own database ("EdocNFSe").
#include "frame/bases/tfilter5.h"

namespace db {
class Database;
}

namespace ui {
class Edit;
class Label;
} // namespace ui

namespace edoc {

// The document server's database: a connection of its own named "EdocNFSe" (auto-commit, no login
// prompt), its libpq parameters from section [EdocNFSe] of the installation's settings: ServerName (a
// database name or a libpq connection text), UserName, Password (never logged). Opened at first use.
db::Database& conexaoEdocNFSe();
inline const char* const kEdocNFSe = "EdocNFSe";

class TF_eDocSetaChaveNFSe : public frame::TFilter5 {
public:
    explicit TF_eDocSetaChaveNFSe(ui::Form* owner = nullptr);

    ui::Label* lblChave;
    ui::Edit* edChave; // upper case
    ui::Label* lblExplicacao;
    ui::Label* lblNFSe;
    ui::Edit* edNFSe; // read-only, filled by the manager

    void SpeedButton2Click() override;
};

} // namespace edoc
