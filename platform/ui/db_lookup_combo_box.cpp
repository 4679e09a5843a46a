/*
 * Fills a combo box from two fields of a list dataset and keeps the key held, the entry shown and
 * the dataset's current row in step. reload builds the texts and keys_ in parallel, so an index of
 * the combo is also an index into keys_. showKey then finds the entry of key_, and followKey moves
 * the dataset to it. Notices from the list source and changes of the list properties lead to
 * reload, while a user's choice enters through picked. Index changes made by code run under
 * CodeChange, so they are not taken for picks.
 */
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/db/data_source.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/application.h"
#include <QComboBox>
#include <QKeyEvent>

namespace ui {

namespace {

// Two nulls match, but a null never matches 0 or an empty text. Values that both convert to
// numbers compare as numbers, so the text "007" matches the integer 7; otherwise the texts must be
// equal, case included.
bool sameKey(const QVariant& a, const QVariant& b)
{
    if (db::isNull(a) || db::isNull(b))
        return db::isNull(a) && db::isNull(b);
    bool oka = false, okb = false;
    const double da = a.toDouble(&oka), dbv = b.toDouble(&okb);
    if (oka && okb)
        return da == dbv;
    return a.toString() == b.toString();
}

// Down (or Page Down) on a box that shows no entry takes the first one; QComboBox would skip it.
class LookupCombo : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const bool down = e->key() == Qt::Key_Down || e->key() == Qt::Key_PageDown;
        // With Alt or Ctrl the key keeps its usual meaning in QComboBox, such as Alt+Down opening
        // the list.
        if (down && currentIndex() < 0 && count() > 0 && !(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
            e->accept();
            setCurrentIndex(0);
            // setCurrentIndex does not emit activated, so it is emitted here to make the key count
            // as a user's pick.
            emit activated(0);
            return;
        }
        QComboBox::keyPressEvent(e);
    }
};

} // namespace

class DBLookupComboBox::ListLink : public db::DataLink {
public:
    explicit ListLink(DBLookupComboBox* owner)
        : owner_(owner)
    {
    }
    // A list opened again is located on the key (reload follows it), as at every change of the bound field.
    void activeChanged() override { owner_->reload(); }
    // A move of the list dataset (a pick locates it) changes nothing in the list.
    void dataSetChanged() override { owner_->reloadIfChanged(); }
    void recordChanged(db::Field*) override { owner_->reload(); }
    void sourceDestroyed(db::DataSource* s) override
    {
        // The pointer is cleared first: reload then finds no source and empties the list, and the
        // destructor will not call into a source that is gone.
        if (owner_->listSource_ == s) {
            owner_->listSource_ = nullptr;
            owner_->reload();
        }
    }

private:
    DBLookupComboBox* owner_;
};

DBLookupComboBox::DBLookupComboBox(Control* parent, const QString& name)
    : Control(parent, name)
    , combo_(new LookupCombo(this))
    , listLink_(new ListLink(this))
{
    setInner(combo_);
    setWidth(145);
    QObject::connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (codeChange_ == 0)
            picked(index);
    });
}

DBLookupComboBox::~DBLookupComboBox()
{
    // The link leaves the source before it is deleted, so the source is not left notifying a dead
    // object.
    if (listSource_)
        listSource_->removeLink(listLink_);
    delete listLink_;
}

void DBLookupComboBox::setListSource(db::DataSource* source)
{
    if (listSource_)
        listSource_->removeLink(listLink_);
    listSource_ = source;
    if (listSource_)
        listSource_->addLink(listLink_);
    reload();
}

void DBLookupComboBox::setKeyField(const QString& name)
{
    keyField_ = name;
    reload();
}

void DBLookupComboBox::setListField(const QString& names)
{
    listField_ = names;
    reload();
}

// With no open dataset, or when either field is not found, the list becomes empty but key_ stays,
// so a later reload can show it again.
void DBLookupComboBox::reload()
{
    keys_.clear();
    QStringList texts;
    db::Dataset* ds = listSource_ ? listSource_->dataSet() : nullptr;
    db::Field* kf = ds && ds->active() ? ds->findField(keyField_) : nullptr;
    db::Field* lf = ds && ds->active() ? ds->findField(listField_.section(QLatin1Char(';'), 0, 0).trimmed()) : nullptr;
    if (kf && lf) {
        const int n = ds->recordCount();
        keys_.reserve(std::size_t(n));
        // Records are numbered from 1 and keys_ from 0: record 1 becomes keys_[0] and combo entry
        // 0.
        for (int r = 1; r <= n; ++r) {
            keys_.push_back(ds->valueAt(r, kf->index()));
            texts << lf->displayTextOf(ds->valueAt(r, lf->index()));
        }
    }
    CodeChange quiet(this);
    combo_->clear();
    combo_->addItems(texts);
    showKey();
    followKey();
}

void DBLookupComboBox::reloadIfChanged()
{
    db::Dataset* ds = listSource_ ? listSource_->dataSet() : nullptr;
    db::Field* kf = ds && ds->active() ? ds->findField(keyField_) : nullptr;
    const int n = kf ? ds->recordCount() : 0;
    // Only the row count and the first and last keys are compared, which keeps the check cheap at
    // every move of the dataset. A closed dataset counts as 0 rows, so a filled list is then
    // emptied by reload.
    if (n == int(keys_.size())
        && (n == 0
            || (sameKey(ds->valueAt(1, kf->index()), keys_.front())
                && sameKey(ds->valueAt(n, kf->index()), keys_.back()))))
        return;
    reload();
}

// With duplicate keys the first row wins; a key not in the list gives -1, which shows no entry.
void DBLookupComboBox::showKey()
{
    CodeChange quiet(this);
    int index = -1;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (sameKey(keys_[i], key_)) {
            index = int(i);
            break;
        }
    }
    combo_->setCurrentIndex(index);
}

void DBLookupComboBox::followKey()
{
    db::Dataset* ds = listSource_ ? listSource_->dataSet() : nullptr;
    // A dataset in Edit or Insert stays on its row, since locating would leave the record being
    // edited.
    if (!ds || !ds->active() || db::isNull(key_) || keyField_.isEmpty() || ds->state() == db::DatasetState::Edit
        || ds->state() == db::DatasetState::Insert)
        return;
    const db::Field* kf = ds->findField(keyField_);
    if (kf && !sameKey(kf->value(), key_))
        ds->locate(keyField_, key_);
}

void DBLookupComboBox::setKeyValue(const QVariant& key)
{
    key_ = key;
    showKey();
    followKey();
}

QString DBLookupComboBox::text() const { return combo_->currentText(); }

void DBLookupComboBox::dataChange()
{
    // Without a bound field, key_ keeps what setKeyValue or a pick gave it.
    if (db::Field* f = field()) {
        key_ = f->value();
        showKey();
        followKey();
    }
}

void DBLookupComboBox::picked(int index)
{
    if (index < 0 || index >= int(keys_.size()))
        return;
    // A copy, not a reference: the steps below can lead back to reload, which clears keys_.
    const QVariant key = keys_[std::size_t(index)];
    // Compared now, because setKeyValue below overwrites key_.
    const bool changed = !sameKey(key, key_);
    Application::instance().dispatch([&] {
        if (!dataField().isEmpty()) {
            // The combo already shows the new entry when the edit is refused, so showKey puts the
            // old one back. The return leaves only the lambda: onCloseUp still fires, onChange
            // does not.
            if (!editField()) {
                showKey();
                return;
            }
            field()->setValue(key);
        }
        setKeyValue(key);
        if (changed && onChange)
            onChange();
    });
    fire(onCloseUp, true);
}

} // namespace ui
