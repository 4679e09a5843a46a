/*
 * Provides concrete windows on the abstract register and editor bases, so that tests can run the
 * bases' commands on real rows, and fakes for what those commands open. The registers wire a
 * query, data source and grid together; the editors bind their edits to a data source passed in by
 * the caller. StandIns swaps the fakes into the creation points, where a command picks them up
 * without knowing. Since the command creates the fake, tests reach it through static members: a
 * script to run, or a list of recorded calls.
 */
#pragma once
// Small register and editor windows over bt_pessoa for the base-window tests, and stand-ins for the
// filter windows and listings the registers hand their work to.
#include "frame/api/filter_windows.h"
#include "frame/api/grid_listing.h"
#include "frame/bases/register_commands.h"
#include "frame/bases/tf_detail_grid2.h"
#include "frame/bases/tf_detail_grid5.h"
#include "frame/bases/tf_entry_grid2.h"
#include "frame/bases/tf_entry_grid5.h"
#include "platform/db/data_source.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/speed_button.h"
#include "tests/frame/base_window_fixture.h"

// The base already brings the query, update object and data source, so only the table setup and a
// grid are added.
class TF_PessoaRegistro5 : public frame::TF_EntryGrid5 {
public:
    TF_PessoaRegistro5()
        : TF_EntryGrid5(nullptr, QStringLiteral("F_PessoaRegistro5"))
    {
        setCaption(QStringLiteral("Pessoas"));
        BaseWindowTest::setUpPessoa(*MainTable, *UPD_MainTable);
        DBGrid1 = new ui::DBGrid(this, QStringLiteral("DBGrid1"));
        DBGrid1->setDataSource(DS_MainTable);
    }
    ui::DBGrid* DBGrid1;
};

// Here the window supplies its own query and data source, and hands the query to the base through
// MainTable.
class TF_PessoaRegistro2 : public frame::TF_EntryGrid2 {
public:
    TF_PessoaRegistro2()
        : TF_EntryGrid2(nullptr, QStringLiteral("F_PessoaRegistro2"))
    {
        setCaption(QStringLiteral("Pessoas"));
        Q_Pessoa = add(new db::Query(QStringLiteral("Q_Pessoa")));
        BaseWindowTest::setUpPessoa(*Q_Pessoa, upd);
        // Replaces the statement with one that has a where clause and a parameter, so a filter on
        // this register has to work alongside both. The parameter needs a value before the query
        // opens; 0 lets through every row whose valor is not negative or null.
        Q_Pessoa->setSql(QStringLiteral("select id, nome, valor from bt_pessoa where valor >= :minimo"));
        Q_Pessoa->paramByName(QStringLiteral("minimo")).setAsFloat(0);
        MainTable = Q_Pessoa;
        DS_Pessoa = add(new db::DataSource(QStringLiteral("DS_Pessoa"), Q_Pessoa));
        DBGrid1 = new ui::DBGrid(this, QStringLiteral("DBGrid1"));
        DBGrid1->setDataSource(DS_Pessoa);
    }
    db::Query* Q_Pessoa;
    db::UpdateSql upd;
    db::DataSource* DS_Pessoa;
    ui::DBGrid* DBGrid1;
};

// The editor fields over a data source of bt_pessoa, the items grid and a search button of its own.
template <class Base>
class PessoaEditor : public Base {
public:
    PessoaEditor(const QString& name, db::DataSource* ds)
        : Base(nullptr, name)
    {
        // Base depends on the template parameter, so its members are found only through this->.
        this->setCaption(QStringLiteral("Pessoa"));
        edtId = bound(QStringLiteral("edtId"), QStringLiteral("id"), ds);
        edtNome = bound(QStringLiteral("edtNome"), QStringLiteral("nome"), ds);
        edtValor = bound(QStringLiteral("edtValor"), QStringLiteral("valor"), ds);
        btnBusca = new ui::SpeedButton(this, QStringLiteral("btnBusca"), QStringLiteral("..."));
        // Starts disabled, so if it is enabled later, something other than this constructor did
        // it.
        btnBusca->setEnabled(false);
        gridItens = new ui::DBGrid(this, QStringLiteral("gridItens"));
        this->setActiveControl(edtId);
    }
    // Counts after the base has finished, so a FormShow that throws is not counted.
    void FormShow() override
    {
        Base::FormShow();
        ++shows;
    }

    ui::DBEdit* edtId;
    ui::DBEdit* edtNome;
    ui::DBEdit* edtValor;
    ui::SpeedButton* btnBusca;
    ui::DBGrid* gridItens;
    int shows = 0;

private:
    // The edit is created on this window, while the data source stays the caller's and must
    // outlive its use here.
    ui::DBEdit* bound(const QString& name, const QString& field, db::DataSource* ds)
    {
        auto* e = new ui::DBEdit(this, name);
        e->setDataSource(ds);
        e->setDataField(field);
        return e;
    }
};

class TF_PessoaDetalhe5 : public PessoaEditor<frame::TF_DetailGrid5> {
public:
    explicit TF_PessoaDetalhe5(db::DataSource* ds)
        : PessoaEditor(QStringLiteral("F_PessoaDetalhe5"), ds)
    {
    }
};

class TF_PessoaDetalhe2 : public PessoaEditor<frame::TF_DetailGrid2> {
public:
    explicit TF_PessoaDetalhe2(db::DataSource* ds)
        : PessoaEditor(QStringLiteral("F_PessoaDetalhe2"), ds)
    {
    }
    // Counts before calling the base, so an attempt to save is recorded even if the base throws.
    void Grava() override
    {
        ++gravas;
        TF_DetailGrid2::Grava();
    }
    int gravas = 0;
};

// The criteria rows of a filter window (kept in memory only).
inline db::Query* criteriaQuery(ui::Form* owner, const QString& name)
{
    auto* q = owner->add(new db::Query(name, QStringLiteral("Data_base")));
    // The condition 1 = 0 opens the query with no rows; the rpad calls are there only to give it
    // the text columns a criterion needs.
    q->setSql(QStringLiteral("select rpad(' ', 2) conector, rpad(' ', 30) campo, rpad(' ', 15) operador, "
                             "rpad(' ', 40) valor1, rpad(' ', 40) valor2 from dual where 1 = 0"));
    // Cached updates and the memory-only update object work together: rows can be inserted and
    // posted although the statement has no table to write to. The object is named after the query,
    // so Q_Criterio gets Q_Criterio_upd.
    q->setCachedUpdates(true);
    q->updateObject = frame::memoryOnlyUpdates(*owner, name + QStringLiteral("_upd"));
    return q;
}

// TF_FiltroGlobal2 as a test sees it: Filtro runs the test's script.
class FakeFiltroGlobal2 : public ui::Form, public frame::CriteriaFilterWindow {
public:
    // The owner is the form passed to the creation point, and the criteria query belongs in turn
    // to this window.
    explicit FakeFiltroGlobal2(ui::Form* owner)
        : ui::Form(owner, QStringLiteral("F_FiltroGlobal2"))
    {
        Q_Criterio = criteriaQuery(this, QStringLiteral("Q_Criterio"));
    }
    ui::Form& window() override { return *this; }
    void Filtro(db::Query& MTable) override { script(*this, MTable); }

    // Static because the register creates the window itself, leaving a test no instance to
    // prepare. It must be set before Filtro runs, as calling an empty std::function throws.
    static inline std::function<void(FakeFiltroGlobal2&, db::Query&)> script;
};

// TF_FiltroGlobal as a test sees it.
class FakeFiltroGlobal : public ui::Form, public frame::ConditionFilterWindow {
public:
    FakeFiltroGlobal()
        : ui::Form(nullptr, QStringLiteral("F_FiltroGlobal"))
    {
    }
    ui::Form& window() override { return *this; }
    // The script's return value goes back to the caller as the filter's result; criterio_ changes
    // only if the script or a caller sets it.
    QString Filtro(db::Query& MainTable, bool Oculto) override { return script(*this, MainTable, Oculto); }
    // Condition and order are kept exactly as given, so a test can read back what the register
    // stored.
    QString criterio() const override { return criterio_; }
    void setCriterio(const QString& text) override { criterio_ = text; }
    QString ordem() const override { return ordem_; }
    void setOrdem(const QString& commaText) override { ordem_ = commaText; }

    static inline std::function<QString(FakeFiltroGlobal&, db::Query&, bool)> script;
    QString criterio_, ordem_;
};

// A listing that records what it was asked.
class FakeListing : public frame::ViewListing {
public:
    // Entries join a prefix and a name, so a grid called DBGrid1 is recorded as "grid:DBGrid1".
    // The order of the list is the order of the calls.
    void CriaRelatorio(ui::DBGrid* Grid) override { calls << QStringLiteral("grid:") + Grid->name(); }
    void CriaRelatorio(ui::GridView* View, bool banded) override
    {
        calls << (banded ? QStringLiteral("banded:") : QStringLiteral("view:")) + View->name();
    }
    void setTitulo(const QString& caption) override { calls << QStringLiteral("title:") + caption; }
    void Preview() override { calls << QStringLiteral("preview"); }

    // Shared by all instances, so the record outlives a listing that its caller has already
    // destroyed.
    static inline QStringList calls;
};

// Installs the stand-ins for the length of a test and takes them away afterwards.
struct StandIns {
    // The initialisers save the current creators before the body installs the fakes; in the other
    // order the destructor would put the fakes back.
    StandIns()
        : filtro2(frame::filtroGlobal2Creation().creator())
        , filtro(frame::filtroGlobalCreation().creator())
        , listagem5(frame::listagem5Creation().creator())
        , listagem(frame::listagemCreation().creator())
    {
        // Drops what an earlier test recorded, since the list is static.
        FakeListing::calls.clear();
        frame::filtroGlobal2Creation().install(
            [](ui::Form* owner) { return ui::createForm<FakeFiltroGlobal2>(owner); });
        frame::filtroGlobalCreation().install([] { return ui::createForm<FakeFiltroGlobal>(); });
        frame::listagem5Creation().install([] { return std::make_unique<FakeListing>(); });
        // Both listing points produce a FakeListing, so this one records "TF_Listagem" first to
        // show which was used. The result is converted to the GridListing pointer this creation
        // point hands out.
        frame::listagemCreation().install([] {
            auto l = std::make_unique<FakeListing>();
            FakeListing::calls << QStringLiteral("TF_Listagem");
            return std::unique_ptr<frame::GridListing>(std::move(l));
        });
    }
    ~StandIns()
    {
        // The real windows' creators again, for the tests that follow.
        frame::filtroGlobal2Creation().install(filtro2);
        frame::filtroGlobalCreation().install(filtro);
        frame::listagem5Creation().install(listagem5);
        frame::listagemCreation().install(listagem);
        // The scripts may capture locals of the test by reference, so they are dropped here and
        // not left for a later test to call.
        FakeFiltroGlobal2::script = nullptr;
        FakeFiltroGlobal::script = nullptr;
    }
    // decay_t removes a reference from the return type, so each member is a copy that installing a
    // fake cannot change.
    std::decay_t<decltype(frame::filtroGlobal2Creation().creator())> filtro2;
    std::decay_t<decltype(frame::filtroGlobalCreation().creator())> filtro;
    std::decay_t<decltype(frame::listagem5Creation().creator())> listagem5;
    std::decay_t<decltype(frame::listagemCreation().creator())> listagem;
};
