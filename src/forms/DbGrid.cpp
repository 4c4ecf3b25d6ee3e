/*
 * Shows a Recordset in a table view and lets the user edit it row by row. The data goes from the
 * recordset into a RecordsetModel and then through a DbGridModel, which can add a new-row line, to
 * the view and its delegate. The delegate asks canEdit before it opens an editor and reports it
 * through editorOpened. writeEditor parses the typed text with parseCell and writes it into the
 * model, and that row becomes m_dirtyRow. Leaving the row, through canLeave, currentMoved or
 * prepareForSort, submits it through leaveRow, and cancelRow throws it away. m_internalMove lets
 * the grid's own moves skip these checks, and m_fitting keeps its own width changes from counting
 * as the user's.
 */
#include "DbGrid.h"

#include "BusyCursor.h"
#include "DataError.h"
#include "DatePicker.h"
#include "DateUtil.h"
#include "DbDropDown.h"
#include "DbGridDelegate.h"
#include "DbGridFooter.h"
#include "DbGridGroupArea.h"
#include "DbGridHeader.h"
#include "DbGridModel.h"
#include "DbGridPrinter.h"
#include "DbGridView.h"
#include "DeclType.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "RecordsetModel.h"
#include "Rounding.h"
#include "TvError.h"

#include <QApplication>
#include <cmath>
#include <limits>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

// The group strip, the table and the footer are stacked with no margins, and focus given to the
// grid goes to the table.
DbGrid::DbGrid(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_groupArea = new DbGridGroupArea(this);
    m_groupArea->hide();
    m_view = new DbGridView(this);
    m_view->setObjectName(QStringLiteral("GridView"));
    m_view->setHorizontalHeader(new DbGridHeader(m_view));
    m_view->setVerticalHeader(new DbGridRowHeader(m_view));
    m_view->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setWordWrap(false);
    // Each row is one text line high plus 6 pixels, e.g. a 16-pixel font height gives 22-pixel
    // rows.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_footer = new DbGridFooter(this, m_view);
    m_footer->hide();
    layout->addWidget(m_groupArea);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    setFocusProxy(m_view);
    // Only the ancestors present now are watched here; event() watches again when the grid is
    // reparented or shown.
    watchWindowClose();
    // Any width change made while m_fitting is false counts as a drag by the user, and fitColumn
    // then keeps that width.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
        if (!m_fitting && column >= 0 && column < columnCount())
            m_columns[size_t(column)]->m_userWidth = true;
    });

    m_rsModel = new RecordsetModel(this);
    // The view knows every row of the list from the start (its cells are still read only when
    // drawn): the scroll bar's end, Ctrl+End, Ctrl+A, a print and a search by code reach the last
    // row, not the last one announced so far.
    m_rsModel->setBatchSize(std::numeric_limits<int>::max());
    m_model = new DbGridModel(this);
    m_model->setRecordsetModel(m_rsModel);
    m_model->setCaptionSource([this](int section) { return captionOf(section); });
    m_delegate = new DbGridDelegate(this);
    m_view->setItemDelegate(m_delegate);
    m_view->setModel(m_model);
    // Rows announced in batches change no total: only edits, additions, deletions and new data do.
    connect(m_rsModel, &QAbstractItemModel::dataChanged, this, &DbGrid::footersChanged);
    // A value typed wider than its column widens it, so it is never shown cut.
    connect(m_rsModel, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        for (int c = std::max(0, from.column()); c <= to.column() && c < columnCount(); ++c) {
            // Setting the guard inside the loop keeps these automatic widths from being taken as
            // the user's.
            QScopedValueRollback guard(m_fitting, true);
            const int before = m_view->columnWidth(c);
            fitColumn(c);
            // Fitting may measure narrower than the column already is, so a column only grows
            // here: a 150-pixel column whose text now measures 120 stays at 150.
            if (m_view->columnWidth(c) < before)
                m_view->setColumnWidth(c, before);
        }
    });
    connect(m_rsModel, &QAbstractItemModel::rowsRemoved, this, &DbGrid::footersChanged);
    connect(m_rsModel, &QAbstractItemModel::modelReset, this, &DbGrid::footersChanged);
    connect(m_rsModel, &QAbstractItemModel::layoutChanged, this, &DbGrid::footersChanged);
    connect(m_rsModel, &RecordsetModel::rowSubmitted, this, &DbGrid::footersChanged);
    connect(m_rsModel, &RecordsetModel::rowCancelled, this, &DbGrid::afterCancel);
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this]() { emit selChange(); });
    // gotFocus fires only when focus enters the grid from outside it; moving between the table and
    // an open editor inside the grid does not fire it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (now && isAncestorOf(now) && !(old && isAncestorOf(old)))
            emit gotFocus();
    });
}

DbGrid::~DbGrid()
{
    // The view goes first, so nothing it does while it closes reaches a half-destroyed grid.
    delete m_view;
    // Later calls during destruction see a null view rather than a deleted one.
    m_view = nullptr;
}

QTableView *DbGrid::view() const
{
    return m_view;
}

void DbGrid::setDataSource(const Recordset &recordset)
{
    bind(recordset, false);
}

// The updatable handle is kept in m_urs, because bind clears it for a read-only source and
// rebindModel gives it to the model.
void DbGrid::setDataSource(const UpdatableRecordset &recordset)
{
    m_urs = recordset;
    bind(recordset, true);
}

const Recordset &DbGrid::recordset() const
{
    return m_rsModel->recordset();
}

// Rebinds the grid to new rows, keeping the column settings and the grouping that still fit them.
void DbGrid::bind(const Recordset &rs, bool updatable)
{
    // An open editor is closed first so that nothing typed is written into the rows being
    // replaced.
    if (m_editor)
        m_view->closeEditorNow(m_editor);
    m_rs = rs;
    // The grid is updatable only when the caller asked for it and the recordset itself allows
    // updates.
    m_updatable = updatable && !rs.isNone() && rs.isUpdatable();
    if (!updatable)
        m_urs = UpdatableRecordset();
    // A pending row belonged to the old rows, so it is forgotten rather than submitted.
    m_dirtyRow = -1;
    m_dirtyIsNew = false;
    m_bound = !rs.isNone();
    // The grouped columns are remembered by field name, because rebuildColumns renumbers the
    // columns.
    QStringList grouped;
    for (int c : std::as_const(m_groupColumns))
        grouped.append(m_columns[size_t(c)]->dataField());
    // The sort must be read now: sort() asks the model, which still holds the old recordset.
    const QString groupedSort = m_groupColumns.isEmpty() ? QString() : sort();
    rebuildColumns();
    m_groupColumns.clear();
    // A reload (every search of a list window) keeps the grouping, and its order, when the new rows
    // have the grouped columns.
    for (const QString &field : std::as_const(grouped)) {
        // If even one grouped field is missing from the new rows, the grouping is dropped
        // completely, never kept in part.
        const int c = m_rs.isNone() ? -1 : m_rs.fieldIndex(field);
        if (c < 0) {
            m_groupColumns.clear();
            break;
        }
        m_groupColumns.append(c);
    }
    Recordset &handle = m_updatable ? static_cast<Recordset &>(m_urs) : m_rs;
    // The old grouping order is applied only when the new rows carry no sort of their own; a sort
    // they refuse drops the grouping.
    if (!m_groupColumns.isEmpty() && !groupedSort.isEmpty() && handle.sort().isEmpty()) {
        try {
            handle.setSort(groupedSort);
        } catch (const TvError &) {
            m_groupColumns.clear();
        }
    }
    m_groupArea->refresh();
    rebindModel();
}

// Gives the chosen recordset to the model, applies every column and puts the current cell on the
// first cell.
void DbGrid::rebindModel()
{
    // The new-row line is switched off while the recordset is swapped and comes back only when
    // add-new is allowed and the grid is updatable.
    m_model->setNewRowLine(false);
    if (m_updatable)
        m_rsModel->setRecordset(m_urs);
    else
        m_rsModel->setRecordset(m_rs);
    m_model->setNewRowLine(m_allowAddNew && m_updatable);
    applyColumns();
    // The first cell is made current quietly, so no leave checks run on rows that were never
    // edited.
    if (m_model->rowCount() > 0 && m_model->columnCount() > 0)
        moveCurrentQuietly(m_model->index(0, 0));
}

// Builds one column per field of m_rs. A column takes the settings of the old column whose field
// name matches without regard to case; only the first match is used.
void DbGrid::rebuildColumns()
{
    std::vector<std::unique_ptr<DbGridColumn>> old;
    // The old columns stay alive until the function returns, so their settings can be copied. With
    // no recordset the grid is left with no columns.
    old.swap(m_columns);
    if (m_rs.isNone())
        return;
    for (int i = 0; i < m_rs.fieldCount(); ++i) {
        const QString name = m_rs.field(i).name;
        std::unique_ptr<DbGridColumn> c(new DbGridColumn(this, i, name));
        for (const auto &o : old)
            if (o->dataField().compare(name, Qt::CaseInsensitive) == 0) {
                c->copySettings(*o);
                break;
            }
        m_columns.push_back(std::move(c));
    }
}

void DbGrid::applyColumns()
{
    // Every column is only marked here; all of them are applied once, when this batch object goes
    // out of scope.
    const ColumnChanges changes(this);
    for (const auto &c : m_columns)
        columnChanged(c->index());
}

// Outside a batch the column is applied and fitted at once. Inside a batch it is only marked, and
// the outermost ColumnChanges applies it.
void DbGrid::columnChanged(int index)
{
    if (index < 0 || index >= columnCount())
        return;
    if (m_columnChanges > 0) {
        // The pending list grows to cover columns added after an earlier mark.
        if (m_pendingColumns.size() < m_columns.size())
            m_pendingColumns.resize(m_columns.size(), 0);
        m_pendingColumns[size_t(index)] = 1;
        return;
    }
    applyColumn(index, true);
    m_model->captionsChanged();
    m_view->viewport()->update();
}

void DbGrid::applyColumn(int index, bool fit)
{
    // m_fitting makes the width and hiding set here count as the grid's own, not as a drag by the
    // user.
    QScopedValueRollback guard(m_fitting, true);
    m_view->setColumnHidden(index, !m_columns[size_t(index)]->visible());
    if (fit)
        fitColumn(index);
}

// The batches nest through a counter, and only the outermost one's fit flag counts: an outer batch
// with fit false and an inner one with fit true apply without fitting.
DbGrid::ColumnChanges::ColumnChanges(DbGrid *grid, bool fit) : m_grid(grid)
{
    if (m_grid->m_columnChanges++ == 0)
        m_grid->m_columnChangesFit = fit;
}

DbGrid::ColumnChanges::~ColumnChanges()
{
    // Only the last batch to end applies the marks. Swapping the list out first gives any batch
    // opened while applying an empty list of its own.
    if (--m_grid->m_columnChanges > 0)
        return;
    std::vector<char> pending;
    pending.swap(m_grid->m_pendingColumns);
    bool any = false;
    // Columns rebuilt meanwhile are fewer, or others: only those still there are applied.
    for (size_t i = 0; i < pending.size() && i < m_grid->m_columns.size(); ++i) {
        if (!pending[i])
            continue;
        any = true;
        m_grid->applyColumn(int(i), m_grid->m_columnChangesFit);
    }
    if (any) {
        m_grid->m_model->captionsChanged();
        m_grid->m_view->viewport()->update();
    }
}

// Every column can be read at its opening width: at least as wide as its heading and as the
// first rows' texts (up to half the grid's width). A width the window set is kept when it is
// wider; one the user dragged is kept.
void DbGrid::fitColumnsToContents()
{
    QScopedValueRollback guard(m_fitting, true);
    for (int c = 0; c < columnCount(); ++c)
        fitColumn(c, true);
}

// Sets a column's width from the width stored for it, its content and its heading.
void DbGrid::fitColumn(int index, bool whole)
{
    const DbGridColumn &c = *m_columns[size_t(index)];
    // The stored width is divided by 15 and rounded: a stored 1500 gives 100 pixels, and a
    // negative one gives 0, meaning none was set.
    const int set = c.m_width >= 0 ? int(c.m_width / 15.0 + 0.5) : 0;
    // A width dragged by the user, or the width of a hidden column, is only restored from the
    // stored value and never measured.
    if (c.m_userWidth || !c.visible()) {
        if (c.m_width >= 0)
            m_view->setColumnWidth(index, set);
        return;
    }
    QHeaderView *header = m_view->horizontalHeader();
    // The content width is measured over up to 200 rows, not over every row.
    header->setResizeContentsPrecision(200);
    // Unless whole is set, the content is capped at half the grid's width, but at no less than
    // 120. In a 600-pixel grid the cap is 300, so content measuring 450 with a stored 100 and a
    // heading hint of 80 gives 300.
    const int widest = whole ? std::numeric_limits<int>::max() : std::max(120, width() / 2);
    const int content = std::min(m_view->sizeHintForColumn(index), widest);
    m_view->setColumnWidth(index, std::max({set, content, header->sectionSizeHint(index)}));
}

void DbGrid::setColumnFooters(bool visible)
{
    m_columnFooters = visible;
    m_footer->setVisible(visible);
}

// The totals cache is emptied on every data change, and the footer then asks for the totals again
// through columnTotal.
void DbGrid::footersChanged()
{
    m_totals.clear();
    if (m_footer && m_columnFooters)
        m_footer->update();
}

// Adds up the numeric values of one column over every record of the recordset. Nulls, text and
// booleans are skipped.
double DbGrid::columnTotal(int col) const
{
    const auto cached = m_totals.constFind(col);
    if (cached != m_totals.constEnd())
        return *cached;
    double total = 0;
    const Recordset &rs = m_rsModel->recordset();
    const int rows = rs.isNone() ? 0 : rs.recordCount();
    for (int r = 0; r < rows; ++r) {
        const Value v = rs.valueAt(r, col);
        if (v.isNumeric() && v.kind() != Value::Kind::Bool)
            total += v.toDouble();
    }
    // The sum is rounded to 8 decimals, half to even, to drop leftover floating-point digits: 0.1
    // + 0.2 gives 0.3, not 0.30000000000000004.
    total = VbMath::roundDecimal(total, 8, VbMath::RoundMode::HalfEven);
    // The total is cached until footersChanged clears the cache.
    m_totals.insert(col, total);
    return total;
}

QString DbGrid::captionOf(int index) const
{
    if (index >= 0 && index < columnCount())
        return m_columns[size_t(index)]->caption();
    return QString();
}

DbGridColumn &DbGrid::column(int index)
{
    // An index outside the columns throws ItemNotFound rather than returning a column.
    if (index < 0 || index >= columnCount())
        throw TvError(DataError::ItemNotFound, QStringLiteral("Item not found in this collection: column %1").arg(index));
    return *m_columns[size_t(index)];
}

DbGridColumn &DbGrid::column(const QString &dataField)
{
    // Columns are matched by field name without regard to case, and the first match is returned.
    for (const auto &c : m_columns)
        if (c->dataField().compare(dataField, Qt::CaseInsensitive) == 0)
            return *c;
    throw TvError(DataError::ItemNotFound, QStringLiteral("Item not found in this collection: %1").arg(dataField));
}

void DbGrid::setAllowAddNew(bool allow)
{
    m_allowAddNew = allow;
    // The new-row line appears only when the grid is updatable as well.
    m_model->setNewRowLine(allow && m_updatable);
}

int DbGrid::rowCount() const
{
    // Row indexes at or past this count are not records, such as the new-row line; the methods
    // below check against it.
    return m_model->sourceRows();
}

int DbGrid::row() const
{
    return m_view->currentIndex().row();
}

int DbGrid::col() const
{
    return m_view->currentIndex().column();
}

// Moves to a row in the current column through canLeave, which commits the open editor and submits
// the pending row when the row changes. It returns false when either step is refused.
bool DbGrid::setRow(int row)
{
    if (row < 0)
        return false;
    // The row is fetched first, so a row the view has not reached yet still gets an index.
    m_rsModel->ensureFetched(row);
    const QModelIndex to = m_model->index(row, std::max(0, col()));
    if (!to.isValid())
        return false;
    const QModelIndex from = m_view->currentIndex();
    if (to == from)
        return true;
    if (!canLeave(from, to))
        return false;
    m_view->setCurrentIndex(to);
    return true;
}

// Works like setRow but for the column, and a refused move is dropped with no result.
void DbGrid::setCol(int col)
{
    const QModelIndex to = m_model->index(std::max(0, row()), col);
    if (!to.isValid() || to == m_view->currentIndex())
        return;
    if (canLeave(m_view->currentIndex(), to))
        m_view->setCurrentIndex(to);
}

int DbGrid::bookmark() const
{
    // With no record current, or on the new-row line, there is no bookmark and -1 is returned.
    const int r = row();
    if (r < 0 || r >= rowCount())
        return -1;
    return m_rsModel->recordset().bookmarkAt(r);
}

bool DbGrid::setBookmark(int bookmark)
{
    const int r = m_rsModel->rowOfBookmark(bookmark);
    return r >= 0 && setRow(r);
}

bool DbGrid::isNewRowLine() const
{
    return m_model->isNewRowLine(row());
}

namespace {

// The rows of the `count` first that are selected whole (every one of `columns`), in order. A
// whole list selected is one range of every row: marked in one pass, not searched for per row.
QList<int> wholeRowsSelected(const QItemSelection &selection, int columns, int count)
{
    // Rows 2 to 4 selected across every column, plus a single cell in row 5, give [2, 3, 4].
    std::vector<char> marked(size_t(std::max(0, count)), 0);
    for (const QItemSelectionRange &r : selection)
        if (r.left() == 0 && r.right() == columns - 1)
            for (int i = std::max(0, r.top()); i <= r.bottom() && i < count; ++i)
                marked[size_t(i)] = 1;
    QList<int> rows;
    for (int i = 0; i < count; ++i)
        if (marked[size_t(i)])
            rows.append(i);
    return rows;
}

}

QList<int> DbGrid::selBookmarks() const
{
    QList<int> marks;
    for (int r : wholeRowsSelected(m_view->selectionModel()->selection(), m_model->columnCount(), rowCount()))
        marks.append(m_rsModel->recordset().bookmarkAt(r));
    return marks;
}

// Adds the whole row to the current selection. A bookmark with no row is ignored.
void DbGrid::selectBookmark(int bookmark)
{
    const int r = m_rsModel->rowOfBookmark(bookmark);
    if (r < 0)
        return;
    m_view->selectionModel()->select(m_model->index(r, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DbGrid::clearSelBookmarks()
{
    m_view->selectionModel()->clearSelection();
}

// Reads a cell of the current row the way handlers need to see it.
Value DbGrid::cellValue(int col) const
{
    // While beforeColUpdate runs, the checked column reports the value about to be written, not
    // the one stored.
    if (col == m_checkCol)
        return m_checkValue;
    const int r = row();
    if (r < 0 || r >= rowCount())
        return Value::null();
    // While an editor is open on the cell, the typed text is parsed; text that does not parse is
    // returned as it stands.
    if (m_editor && m_editIndex.row() == r && m_editIndex.column() == col) {
        bool readable = true;
        const QString text = DbGridDelegate::editorText(m_editor, &readable);
        bool ok = false;
        const Value v = readable ? parseCell(col, text, &ok) : Value();
        return ok ? v : Value(text);
    }
    return m_rsModel->value(r, col);
}

// Writes a value from a window's code. On the new-row line a row is added first and marked new.
void DbGrid::setCellValue(int col, const Value &value)
{
    if (!m_updatable)
        throw TvError(DataError::NotSupported, QStringLiteral("The grid's data source cannot be changed"));
    int r = row();
    if (m_model->isNewRowLine(r)) {
        r = m_rsModel->addRow();
        m_dirtyIsNew = true;
        moveCurrentQuietly(m_model->index(r, std::max(0, this->col())));
    }
    // The checks for ruled columns follow the row check, so a refused write on the new-row line
    // still leaves the added row pending.
    if (r < 0 || r >= rowCount())
        throw TvError(DataError::NoCurrentRecord, QStringLiteral("No current record."));
    // What the rows' rule sets follows from the row; a window's code does not set it.
    if (m_rsModel->recordset().isRuled(col))
        throw TvError(DataError::WriteRefused, QStringLiteral("Coloana %1 se calculeaza din linie: fereastra nu o scrie")
                                                   .arg(column(col).caption()));
    m_rsModel->setData(m_rsModel->index(r, col), QVariant::fromValue(value), RecordsetModel::ValueRole);
    // The written row becomes the pending row, so leaving it submits it.
    m_dirtyRow = r;
    // An editor open on the cell is refreshed to the new value.
    if (m_editor && m_editIndex.row() == r && m_editIndex.column() == col) {
        // A value set into the cell being checked replaces what was typed there.
        if (auto *line = qobject_cast<QLineEdit *>(m_editor.data()); line && m_checkCol == col)
            line->setText(editText(m_editIndex));
        else
            m_delegate->setEditorData(m_editor, m_editIndex);
    }
}

QString DbGrid::displayText(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QString();
    return m_columns[size_t(index.column())]->format(m_rsModel->value(index.row(), index.column()));
}

// Gives the text an editor starts with. Numbers use the locale's decimal mark with no group
// separators and as few digits as round-trip: 1234.5 becomes "1234,5" under a comma locale.
QString DbGrid::editText(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QString();
    const Value v = m_rsModel->value(index.row(), index.column());
    if (v.isNull() || v.isEmpty())
        return QString();
    if (v.isNumeric() && v.kind() != Value::Kind::Bool) {
        QLocale loc;
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        return loc.toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    }
    return v.toDisplayString();
}

namespace {

// These are the ranges of the integer types. Any other type must stay under 9.2e18 in magnitude,
// so the later qint64 cast is defined.
bool integerFits(int type, double x)
{
    switch (type) {
    case AdoType::SmallInt: return x >= -32768.0 && x <= 32767.0;
    case AdoType::Integer: return x >= -2147483648.0 && x <= 2147483647.0;
    case AdoType::TinyInt: return x >= -128.0 && x <= 127.0;
    case AdoType::UnsignedTinyInt: return x >= 0.0 && x <= 255.0;
    default: return std::fabs(x) < 9.2e18;
    }
}

}

QString DbGrid::valoareRefuzata(const QString &text, const QString &caption)
{
    return QStringLiteral("Valoarea \"%1\" nu se potriveste coloanei %2").arg(text, caption);
}

// Turns typed text into a value for the column. On failure *ok is false and the untrimmed text
// comes back. Blank text reads as null, and that counts as valid.
Value DbGrid::parseCell(int col, const QString &text, bool *ok) const
{
    *ok = true;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Value::null();
    const int type = m_rs.field(col).type;
    if (type == AdoType::Boolean) {
        // Boolean words are compared after trimming and without regard to case, so " da " reads as
        // true and "2" is refused.
        const QString u = t.toUpper();
        if (u == QLatin1String("DA") || u == QLatin1String("TRUE") || u == QLatin1String("1") || u == QLatin1String("-1"))
            return Value(true);
        if (u == QLatin1String("NU") || u == QLatin1String("FALSE") || u == QLatin1String("0"))
            return Value(false);
        *ok = false;
        return Value(text);
    }
    switch (Module1::FieldTypeCategory(type)) {
    case 0: {
        double x = 0;
        if (!VbMath::parseLocaleNumber(t, &x)) {
            *ok = false;
            return Value(text);
        }
        switch (type) {
        // A typed 12.5 is refused as not whole, and 300 is refused for TinyInt as out of range.
        case AdoType::SmallInt: case AdoType::Integer: case AdoType::TinyInt:
        case AdoType::UnsignedTinyInt: case AdoType::BigInt:
            // A whole number the column can hold; beyond it the cast itself would be undefined.
            if (x != VbMath::Int(x) || !integerFits(type, x)) {
                *ok = false;
                return Value(text);
            }
            return Value(qint64(x));
        case AdoType::Currency:
            if (!Currency::canHold(x)) {
                *ok = false;
                return Value(text);
            }
            return Value(Currency::fromDouble(x));
        default:
            // Infinity, and amounts outside the money range in a column that has one, are refused.
            if (!std::isfinite(x) || (m_columns[size_t(col)]->moneyRange() && !Currency::canHold(x))) {
                *ok = false;
                return Value(text);
            }
            return Value(x);
        }
    }
    case 2: {
        const QDate d = DateUtil::parseLocal(t);
        if (!d.isValid()) {
            *ok = false;
            return Value(text);
        }
        return Value(d);
    }
    default:
        return Value(text);
    }
}

// Works out one row's style: the alternating style first, then whatever a fetchRowStyleRequested
// handler changes.
DbGridStyle DbGrid::rowStyle(int row) const
{
    // Only the last row asked for is cached; every setter that changes styles clears the cache.
    if (row == m_styleRow)
        return m_styleCache;
    DbGridStyle style;
    if (m_alternating)
        style = (row % 2 == 0) ? m_evenStyle : m_oddStyle;
    if (m_fetchRowStyle && row < rowCount()) {
        DbGridStyle fetched = style;
        // The signal is emitted from a const method through const_cast, and a handler may change
        // `fetched` in place.
        emit const_cast<DbGrid *>(this)->fetchRowStyleRequested(m_rsModel->recordset().bookmarkAt(row), fetched);
        style = fetched;
    }
    m_styleRow = row;
    m_styleCache = style;
    return style;
}

void DbGrid::setFetchRowStyle(bool on)
{
    m_fetchRowStyle = on;
    clearStyleCache();
    m_view->viewport()->update();
}

void DbGrid::setHeadingStyle(const DbGridStyle &style)
{
    m_headingStyle = style;
    applyHeadingStyle();
}

void DbGrid::applyHeadingStyle()
{
    QHeaderView *h = m_view->horizontalHeader();
    if (m_headingStyle.hasFont)
        h->setFont(m_headingStyle.font);
    QStringList css;
    if (m_headingStyle.backColor.isValid())
        css << QStringLiteral("background-color: %1;").arg(m_headingStyle.backColor.name());
    if (m_headingStyle.foreColor.isValid())
        css << QStringLiteral("color: %1;").arg(m_headingStyle.foreColor.name());
    // Only the colors that are set go into the style sheet, and with neither set the style sheet
    // is cleared.
    h->setStyleSheet(css.isEmpty() ? QString() : QStringLiteral("QHeaderView::section { %1 }").arg(css.join(QLatin1Char(' '))));
}

void DbGrid::setEvenRowStyle(const DbGridStyle &style)
{
    m_evenStyle = style;
    clearStyleCache();
    m_view->viewport()->update();
}

void DbGrid::setOddRowStyle(const DbGridStyle &style)
{
    m_oddStyle = style;
    clearStyleCache();
    m_view->viewport()->update();
}

void DbGrid::setAlternatingRowColors(bool on)
{
    m_alternating = on;
    clearStyleCache();
    m_view->viewport()->update();
}

void DbGrid::setSelectRows(bool wholeRows)
{
    m_view->setSelectionBehavior(wholeRows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

// Decides whether a cell may open an editor. The checks run in this order: updatable, allow flags,
// locked column, the model's editability, beforeColEdit, and then beforeInsert on the new-row
// line.
bool DbGrid::canEdit(const QModelIndex &index, int, QModelIndex *editIndex)
{
    if (!m_updatable || index.column() >= columnCount())
        return false;
    const bool newLine = m_model->isNewRowLine(index.row());
    if (newLine ? !m_allowAddNew : !m_allowUpdate)
        return false;
    if (m_columns[size_t(index.column())]->locked())
        return false;
    // Editability is read from row 0 of the column and only when rows exist, so an empty list
    // still lets the new-row line be typed into.
    if (!(m_rsModel->flags(m_rsModel->index(0, index.column())) & Qt::ItemIsEditable) && rowCount() > 0)
        return false;
    int cancel = 0;
    emit beforeColEdit(index.column(), cancel);
    if (cancel)
        return false;
    if (newLine) {
        emit beforeInsert(cancel);
        if (cancel)
            return false;
        // The new-row line becomes a real row before the editor opens, and editIndex is moved to
        // that row.
        const int r = m_rsModel->addRow();
        m_dirtyRow = r;
        m_dirtyIsNew = true;
        *editIndex = m_model->index(r, index.column());
        moveCurrentQuietly(*editIndex);
        // The rows inserted before the new-row line carried its selection down with it: the
        // row being typed is the one marked.
        const auto rows = m_view->selectionBehavior() == QAbstractItemView::SelectRows ? QItemSelectionModel::Rows
                                                                                        : QItemSelectionModel::NoUpdate;
        m_view->selectionModel()->select(*editIndex, QItemSelectionModel::ClearAndSelect | rows);
    }
    return true;
}

// The start text is kept so that an editor closed without changes writes nothing.
void DbGrid::editorOpened(QWidget *editor, const QModelIndex &index, const QString &startText)
{
    m_editor = editor;
    m_editIndex = index;
    m_editStartText = startText;
    m_editPicked = false;
}

// Handles a click in an open pick list. The same name picked again still counts as a change.
// rowPicked fires only after the editor has closed.
void DbGrid::dropDownActivated(QWidget *editor)
{
    if (!qobject_cast<QComboBox *>(editor) || editor != m_editor)
        return;
    m_editPicked = true;
    Pick pick;
    if (writeEditor(editor, pick) != Commit::Written)
        return;
    m_view->closeEditorNow(editor);
    if (pick.dropDown)
        emit pick.dropDown->rowPicked(pick.code, pick.name);
}

// rowPicked is emitted only after writeEditor returns, once its guard and rollback are done.
DbGrid::Commit DbGrid::commitEditor(QWidget *editor)
{
    Pick pick;
    const Commit done = writeEditor(editor, pick);
    if (pick.dropDown)
        emit pick.dropDown->rowPicked(pick.code, pick.name);
    return done;
}

// Writes the open editor's text into its cell. It returns Written when there is nothing to do: a
// nested call, another editor, or an unchanged text that was not picked.
DbGrid::Commit DbGrid::writeEditor(QWidget *editor, Pick &pick)
{
    if (m_committing || editor != m_editor || !m_editIndex.isValid())
        return Commit::Written;
    bool readable = true;
    const QString text = DbGridDelegate::editorText(editor, &readable);
    if (text == m_editStartText && !m_editPicked)
        return Commit::Written;
    // A pick list's row reached by typed letters or the arrows is picked once it is committed.
    auto *combo = qobject_cast<QComboBox *>(editor);
    DbDropDown *dropDown = combo ? column(m_editIndex.column()).dropDown() : nullptr;
    QScopedValueRollback guard(m_committing, true);
    const int r = m_editIndex.row();
    const int c = m_editIndex.column();
    // A value the column cannot take (an amount beyond the money range) or a failing handler is
    // reported as every grid error, and the editor stays open on the typed text; a value already
    // in the row when its handler failed is taken back.
    const QString startText = m_editStartText;
    const int dirtyBefore = m_dirtyRow;
    Value written;
    bool taken = false;
    // Under a rule the typed value moves other cells of the row: all of them go back together.
    const bool ruled = m_rsModel->recordset().hasRowRule();
    QList<Value> row;
    if (ruled)
        for (int k = 0; k < m_rsModel->columnCount(); ++k)
            row.append(m_rsModel->value(r, k));
    try {
        bool ok = false;
        const Value newValue = readable ? parseCell(c, text, &ok) : Value(text);
        const Value oldValue = m_rsModel->value(r, c);
        int cancel = 0;
        // m_checkCol lets cellValue show handlers the value being checked. It is reset before
        // cancel or failure can return.
        m_checkCol = c;
        m_checkValue = ok ? newValue : Value(text);
        emit beforeColUpdate(c, oldValue, cancel);
        m_checkCol = -1;
        if (cancel)
            return Commit::KeepEditing;
        if (!ok) {
            raiseError(DbGridError::TypeMismatch, DataError::TypeMismatch, valoareRefuzata(text, column(c).caption()));
            // A refused date stays in the picker, selected whole, instead of going back to its
            // start.
            if (auto *picker = qobject_cast<DatePicker *>(editor))
                picker->keepRefused();
            return Commit::KeepEditing;
        }
        m_rsModel->setData(m_rsModel->index(r, c), QVariant::fromValue(newValue), RecordsetModel::ValueRole);
        written = oldValue;
        taken = true;
        m_dirtyRow = r;
        // The written text becomes the new start, so a second commit of the same text does
        // nothing.
        m_editStartText = text;
        m_editPicked = false;
        emit afterColUpdate(c);
        if (dropDown)
            pick = {dropDown, dropDown->pickedCode(combo), dropDown->pickedName(combo)};
    } catch (const std::exception &e) {
        m_checkCol = -1;
        if (taken) {
            QScopedValueRollback still(m_internalMove, true);
            // If the row was not pending before this edit, the whole row is cancelled. Otherwise a
            // ruled row is put back whole, or only this cell gets its old value back.
            if (dirtyBefore != r)
                m_rsModel->cancelRow(r);
            else if (ruled)
                m_rsModel->putBack(r, row);
            else
                m_rsModel->setData(m_rsModel->index(r, c), QVariant::fromValue(written), RecordsetModel::ValueRole);
            m_dirtyRow = dirtyBefore;
            m_editStartText = startText;
        }
        // An amount the typed value makes too large for money names the value and its column.
        const long number = ErrorReport::numberOf(e);
        // A failure is reported as a type mismatch. An overflow is worded with the typed value and
        // the column, and any other error keeps its own description.
        raiseError(DbGridError::TypeMismatch, number,
                   number == DataError::Overflow ? valoareRefuzata(text, column(c).caption()) : ErrorReport::descriptionOf(e));
        return Commit::KeepEditing;
    }
    return Commit::Written;
}

bool DbGrid::commitEdit()
{
    // With no editor open there is nothing to commit, and the move may go ahead.
    if (!m_editor)
        return true;
    if (commitEditor(m_editor) == Commit::KeepEditing)
        return false;
    m_view->closeEditorNow(m_editor);
    return true;
}

// The grid's own moves pass. Otherwise the editor is committed, and a change of row submits the
// row being left.
bool DbGrid::canLeave(const QModelIndex &from, const QModelIndex &to)
{
    if (m_internalMove)
        return true;
    if (!commitEdit())
        return false;
    if (from.isValid() && to.row() != from.row())
        return leaveRow(from.row());
    return true;
}

// A row out of range counts as untouched; a row with any non-empty cell does not.
bool DbGrid::rowUntouched(int row) const
{
    if (row < 0 || row >= rowCount())
        return true;
    for (int c = 0; c < columnCount(); ++c)
        if (!m_rsModel->value(row, c).isEmpty())
            return false;
    return true;
}

// Submits the pending row when it is the one being left; any other row passes at once.
bool DbGrid::leaveRow(int row)
{
    if (m_dirtyRow < 0 || m_dirtyRow != row)
        return true;
    // A new row left empty is thrown away and the current cell moves to the same place, clamped to
    // the last row. False stops the move even though nothing is pending any more.
    if (m_dirtyIsNew && rowUntouched(row)) {
        const int c = std::max(0, col());
        cancelRow();
        moveCurrentQuietly(m_model->index(std::min(row, m_model->rowCount() - 1), c));
        return false;
    }
    try {
        int cancel = 0;
        emit beforeUpdate(cancel);
        if (cancel)
            return false;
        m_rsModel->submitRow(row);
    } catch (const std::exception &e) {
        raiseError(DbGridError::RowNotWritten, ErrorReport::numberOf(e), ErrorReport::descriptionOf(e));
        return false;
    }
    // afterUpdate fires for every submitted row, and afterInsert fires after it for new rows only.
    const bool wasNew = m_dirtyIsNew;
    m_dirtyRow = -1;
    m_dirtyIsNew = false;
    emit afterUpdate();
    if (wasNew)
        emit afterInsert();
    return true;
}

bool DbGrid::updateRow()
{
    if (!commitEdit())
        return false;
    // With no pending row, leaveRow(-1) returns true.
    return leaveRow(m_dirtyRow);
}

void DbGrid::clearMark()
{
    {
        // The selection is cleared with signals blocked, so selChange is not emitted.
        const QSignalBlocker quiet(m_view->selectionModel());
        m_view->selectionModel()->clearSelection();
    }
    m_view->viewport()->update();
}

// Gets a pending row ready to be written by others: only beforeUpdate is asked, and the row is not
// submitted here. An empty new row is dropped and counts as ready.
bool DbGrid::prepareRowWrite()
{
    if (!commitEdit())
        return false;
    if (m_dirtyRow < 0)
        return true;
    if (m_dirtyIsNew && rowUntouched(m_dirtyRow)) {
        cancelRow();
        return true;
    }
    int cancel = 0;
    emit beforeUpdate(cancel);
    return cancel == 0;
}

// Closes any editor and drops the pending row's changes; a new row goes away with them.
void DbGrid::cancelRow()
{
    if (m_editor)
        m_view->closeEditorNow(m_editor);
    if (m_dirtyRow < 0)
        return;
    const int r = m_dirtyRow;
    m_dirtyRow = -1;
    m_dirtyIsNew = false;
    // The model's cancel can move the current row, and this guard keeps that from running the
    // leave checks.
    QScopedValueRollback guard(m_internalMove, true);
    m_rsModel->cancelRow(r);
}

void DbGrid::raiseError(int dataError, long number, const QString &description)
{
    DbGridError e;
    e.dataError = dataError;
    e.number = number;
    e.description = description;
    emit error(e);
    // A handler of error() that sets response to 0 stops the message from being shown.
    if (e.response != 0)
        MsgBoxEx(description, vbExclamation);
}

void DbGrid::moveCurrentQuietly(const QModelIndex &index)
{
    QScopedValueRollback guard(m_internalMove, true);
    // NoUpdate leaves the selection as it is, and m_internalMove makes currentMoved and canLeave
    // skip their checks.
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void DbGrid::currentMoved(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_internalMove)
        return;
    if (previous.isValid() && current.row() != previous.row() && m_dirtyRow == previous.row()
        && !leaveRow(previous.row())) {
        // The move came past the grid's own checks (a record selector): go back to the row.
        const QPersistentModelIndex back(previous);
        // The return is queued so that it runs after the view has finished its own move; an index
        // that has become invalid by then is not used.
        QMetaObject::invokeMethod(this, [this, back]() {
            if (back.isValid())
                moveCurrentQuietly(back);
        }, Qt::QueuedConnection);
        return;
    }
    // rowColChange carries the position that was left, not the new one.
    emit rowColChange(previous.row(), previous.column());
}

// Deletes the selected rows, or the current row when none is selected, after beforeDelete and an
// optional confirmation.
bool DbGrid::deleteSelectedRows()
{
    if (!m_updatable || !m_allowDelete)
        return false;
    QList<int> marks = selBookmarks();
    if (marks.isEmpty() && bookmark() >= 0)
        marks.append(bookmark());
    if (marks.isEmpty())
        return false;
    int cancel = 0;
    emit beforeDelete(cancel);
    if (cancel)
        return false;
    if (m_confirmDelete
        && MsgBoxEx(marks.size() == 1 ? QStringLiteral("Stergeti randul selectat?")
                                      : QStringLiteral("Stergeti cele %1 randuri selectate?").arg(marks.size()),
                    vbYesNo | vbQuestion | vbDefaultButton2) != vbYes)
        return false;
    if (m_editor)
        m_view->closeEditorNow(m_editor);
    QList<int> rows;
    for (int b : marks)
        rows.append(m_rsModel->rowOfBookmark(b));
    // Rows are removed from the bottom up so each removal leaves the rows still to remove in
    // place: rows 2 and 5 are removed as 5, then 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    QScopedValueRollback guard(m_internalMove, true);
    try {
        for (int r : rows) {
            if (r < 0)
                continue;
            // A pending new row is only cancelled, which removes it. A pending existing row has
            // its changes cancelled before it is removed.
            if (r == m_dirtyRow) {
                if (m_dirtyIsNew) {
                    cancelRow();
                    continue;
                }
                m_rsModel->cancelRow(r);
                m_dirtyRow = -1;
            }
            m_rsModel->removeRows(r, 1);
        }
    } catch (const std::exception &e) {
        raiseError(DbGridError::RowNotWritten, ErrorReport::numberOf(e), ErrorReport::descriptionOf(e));
        return false;
    }
    emit afterDelete();
    return true;
}

bool DbGrid::editCurrentCell()
{
    if (m_editor)
        return true;
    const QModelIndex index = m_view->currentIndex();
    if (!index.isValid() || !isEnabled())
        return false;
    // Editing counts as started only if the view opened an editor and editorOpened recorded it.
    if (!m_view->startEdit(index) || !m_editor)
        return false;
    m_editor->setFocus();
    if (auto *combo = qobject_cast<QComboBox *>(m_editor.data()))
        combo->showPopup();
    return true;
}

void DbGrid::postMsg(int msgId)
{
    // The signal is queued, so it reaches handlers after the current event has been handled.
    QMetaObject::invokeMethod(this, [this, msgId]() { emit postEvent(msgId); }, Qt::QueuedConnection);
}

// Commits the editor and submits the pending row, and reports whether nothing is left pending.
bool DbGrid::prepareForSort()
{
    if (!commitEdit())
        return false;
    // A new row left empty goes away, which is as good as written.
    return m_dirtyRow < 0 || leaveRow(m_dirtyRow) || m_dirtyRow < 0;
}

bool DbGrid::setSort(const QString &sort)
{
    Recordset &handle = m_updatable ? static_cast<Recordset &>(m_urs) : m_rs;
    if (handle.isNone())
        return true;
    // The rows change places: a pending row must be settled before its place means another row.
    if (!prepareForSort())
        return false;
    // setSort failures from the recordset are not caught here and reach the caller.
    handle.setSort(sort);
    rebindModel();
    return true;
}

// Before a window closes, anything pending is written or, after the user agrees, thrown away. When
// the user declines, focus goes back to the editor or the table and the close is refused.
bool DbGrid::finishBeforeClose()
{
    if (!m_editor && m_dirtyRow < 0)
        return true;
    if (prepareForSort())
        return true;
    if (MsgBoxEx(QStringLiteral("Modificarile randului curent nu au fost salvate. Inchideti fereastra fara ele?"),
                 vbYesNo | vbQuestion | vbDefaultButton2)
        != vbYes) {
        if (m_editor)
            m_editor->setFocus();
        else
            m_view->setFocus();
        return false;
    }
    cancelRow();
    return true;
}

void DbGrid::releaseWindow(QWidget *window)
{
    // Each grid's signal connections to the window are cut and any open editor is closed.
    const QList<DbGrid *> grids = window->findChildren<DbGrid *>();
    for (DbGrid *g : grids) {
        g->disconnect(window);
        if (g->m_editor)
            g->m_view->closeEditorNow(g->m_editor);
    }
}

void DbGrid::watchWindowClose()
{
    // Whichever of the grid's ancestors is closed (the window, or the frame the main window puts
    // around it) asks the grid first; a filter installed twice is called once.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        w->installEventFilter(this);
}

bool DbGrid::event(QEvent *event)
{
    // A grid created before it had parents, or moved to another one, watches its new ancestors
    // too.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        watchWindowClose();
    return QWidget::event(event);
}

bool DbGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Only the grid's own window and the frames inside it: a main window that merely owns the
    // grid's window leaves it open when it closes.
    const auto closing = [this](QObject *o) {
        auto *w = o->isWidgetType() ? static_cast<QWidget *>(o) : nullptr;
        return w && w->isAncestorOf(this) && (!w->isWindow() || w == window());
    };
    // Closing one of the watched widgets asks finishBeforeClose, and a refusal keeps it open.
    if (event->type() == QEvent::Close && closing(watched) && !finishBeforeClose()) {
        event->ignore();
        return true;
    }
    // A dialog ended by its buttons (accept, reject, Escape) hides without a close to refuse:
    // what can still be written is written.
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched == window()
        && qobject_cast<QDialog *>(watched) && (m_editor || m_dirtyRow >= 0))
        prepareForSort();
    return QWidget::eventFilter(watched, event);
}

QString DbGrid::sort() const
{
    return m_rsModel->recordset().isNone() ? QString() : m_rsModel->recordset().sort();
}

void DbGrid::setGroupingVisible(bool visible)
{
    m_groupArea->setVisible(visible);
}

bool DbGrid::groupingVisible() const
{
    return !m_groupArea->isHidden();
}

void DbGrid::setGroupByCaption(const QString &caption)
{
    m_groupArea->setCaption(caption);
}

// Places a column in the grouping at a position. A position out of range appends the column, and a
// column already grouped is moved.
void DbGrid::groupColumn(int column, int position)
{
    // The strip orders the rows: a pending row that is refused keeps the strip as it was.
    if (column < 0 || column >= columnCount() || !prepareForSort())
        return;
    m_groupColumns.removeAll(column);
    if (position < 0 || position > m_groupColumns.size())
        position = int(m_groupColumns.size());
    m_groupColumns.insert(position, column);
    m_groupArea->refresh();
    emit groupColMove();
}

void DbGrid::ungroupColumn(int column)
{
    // The grouping changes only if the column is grouped and the pending row could be settled.
    if (!m_groupColumns.contains(column) || !prepareForSort())
        return;
    m_groupColumns.removeAll(column);
    m_groupArea->refresh();
    emit groupColMove();
}

QList<int> DbGrid::selectedViewRows()
{
    // Pending typing is settled before the rows are read, whether or not that succeeds, so what is
    // printed matches what is stored.
    prepareForSort();
    return wholeRowsSelected(m_view->selectionModel()->selection(), m_model->columnCount(), rowCount());
}

bool DbGrid::printSelectedRows(QPrinter *printer)
{
    const QList<int> rows = selectedViewRows();
    BusyCursor busy;
    return DbGridPrinter::print(*this, printer, rows);
}

bool DbGrid::printSelectedRowsToPdf(const QString &path)
{
    const QList<int> rows = selectedViewRows();
    BusyCursor busy;
    return DbGridPrinter::writePdf(*this, path, rows);
}

// At least one heading line is used. Several lines fix the height at lines times the line spacing
// plus both margins plus 2: with 16-pixel spacing, 2 lines and a 3-pixel margin, that is 40.
void DbGrid::setHeadLines(int lines)
{
    m_headLines = qMax(1, lines);
    QHeaderView *header = m_view->horizontalHeader();
    header->setDefaultAlignment(m_headLines > 1 ? Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap) : Qt::Alignment(Qt::AlignCenter));
    const int text = header->fontMetrics().lineSpacing() * m_headLines;
    if (m_headLines > 1) {
        header->setFixedHeight(text + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin) + 2);
    } else {
        // A single line removes the fixed height, and the header takes its own.
        header->setMinimumHeight(0);
        header->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}
