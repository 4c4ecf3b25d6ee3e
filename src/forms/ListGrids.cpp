/*
 * Builds what the list and search windows share: read-only grids whose listed columns are arranged
 * and then fitted once, reads of the current row's value and key, and click handlers that reload
 * the shown document. The header of a document window is kept as one string of control values by
 * rememberHeader and compared with a fresh one by headerTyped before a click reloads the document.
 * SearchWindow stacks the filter, the list and the lines grid, with the bottom bar and a hidden
 * sorter bound to the list, and keeps its selection handler quiet while showList fills the list.
 */
#include "ListGrids.h"

#include "Connection.h"
#include "DataError.h"
#include "DbGrid.h"
#include "MessagePresenter.h"
#include "RecordsetModel.h"
#include "Rounding.h"
#include "Session.h"
#include "TvError.h"
#include "WhereBuilder.h"
#include "extTDBGrid.h"

#include <QAbstractButton>
#include <QFont>
#include <QMetaProperty>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QLayout>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace ListGrids {

DbGrid *readOnlyGrid(QWidget *parent, const QString &name)
{
    auto *grid = new DbGrid(parent);
    grid->setObjectName(name);
    grid->setAllowUpdate(false);
    grid->setSelectRows(true);
    return grid;
}

namespace {

// Every column hidden but these, captioned, formatted and in this order; fitted by the caller.
void arrangeColumns(DbGrid *grid, const QList<Coloana> &columns)
{
    // Every column is hidden first, so a field missing from `columns` stays hidden; the loop below
    // turns on only the listed ones.
    for (int i = 0; i < grid->columnCount(); ++i)
        grid->column(i).setVisible(false);
    QTableView *view = grid->view();
    int place = 0;
    for (const Coloana &c : columns) {
        DbGridColumn &col = grid->column(QString::fromLatin1(c.field));
        col.setCaption(QString::fromLatin1(c.caption));
        col.setNumberFormat(QString::fromLatin1(c.format));
        col.setVisible(true);
        // moveSection works on visual positions, so each column's current visual index is looked
        // up again. Placed columns sit below `place` and are not shifted: with A then B listed, A
        // goes to 0, B to 1, and the hidden rest follow.
        const int visual = view->horizontalHeader()->visualIndex(col.index());
        view->horizontalHeader()->moveSection(visual, place++);
    }
}

}

void showColumns(DbGrid *grid, const QList<Coloana> &columns)
{
    {
        // Fitted once below, not at every property set.
        const DbGrid::ColumnChanges changes(grid, false);
        arrangeColumns(grid, columns);
    }
    fitColumns(grid);
}

void showRows(DbGrid *grid, const Recordset &rows, const QList<Coloana> &columns)
{
    {
        // Binding and arranging share one guard, and the block closes it before fitColumns
        // measures the new rows and captions.
        const DbGrid::ColumnChanges changes(grid, false);
        grid->setDataSource(rows);
        arrangeColumns(grid, columns);
    }
    fitColumns(grid);
}

Value currentValue(DbGrid *grid, const QString &field)
{
    // Row -1 (no current row) or an index past the last row reads as Null instead of reaching the
    // model.
    if (grid->row() < 0 || grid->row() >= grid->rowCount())
        return Value::null();
    return grid->recordsetModel()->value(grid->row(), grid->column(field).index());
}

qint32 currentKey(DbGrid *grid, const QString &field)
{
    const Value v = currentValue(grid, field);
    // Null becomes 0, the value callers take as no record.
    return v.isNull() ? 0 : v.toInt();
}

void reloadOnClick(DbGrid *list, const QString &keyField, const std::function<qint32()> &shown,
                   const std::function<void()> &reload)
{
    // Shared by both handlers: the press stores the current row's key, and the click compares it.
    // A reload needs the same positive key at press, at click and in the shown document; pressed
    // on 12, clicked on 12 with 12 shown reloads, while 15 shown does not.
    auto pressedOn = std::make_shared<qint32>(0);
    QObject::connect(list, &DbGrid::mouseDown, list, [list, keyField, pressedOn](Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        *pressedOn = currentKey(list, keyField);
    });
    QObject::connect(list, &DbGrid::click, list, [list, keyField, pressedOn, shown, reload] {
        const qint32 key = currentKey(list, keyField);
        // std::exchange clears the stored key only once key > 0 holds, since && stops at the first
        // false test.
        if (key > 0 && key == std::exchange(*pressedOn, 0) && key == shown())
            reload();
    });
}

namespace {

const char *const kAntetAratat = "_tolvanixAntetAratat";
const char *const kAntetControl = "_tolvanixAntet";

bool inGrid(const QWidget *w, const QWidget *window)
{
    // The walk starts at the parent and stops below the window; any DbGrid on the way keeps the
    // widget out of the header.
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const DbGrid *>(p))
            return true;
    return false;
}

bool bound(const QString &name)
{
    // A name counts as bound when 'b' or 'B' is followed by an uppercase letter: "bClient" does,
    // "b" and "button" do not.
    return name.size() > 1 && (name[0] == QLatin1Char('b') || name[0] == QLatin1Char('B')) && name[1].isUpper();
}

void stateOf(const QWidget *w, QStringList &out)
{
    // The user property is the value a widget declares as its own, such as a line edit's text;
    // children are read as well, so a control made of several widgets records each part.
    const QMetaProperty user = w->metaObject()->userProperty();
    if (user.isValid())
        out << user.read(w).toString();
    for (const QWidget *child : w->findChildren<const QWidget *>())
        if (const QMetaProperty p = child->metaObject()->userProperty(); p.isValid())
            out << p.read(child).toString();
}

}

QString headerState(const QWidget *window)
{
    QStringList out;
    for (const QWidget *w : window->findChildren<const QWidget *>()) {
        if (inGrid(w, window))
            continue;
        // Each entry is the object name followed by its values, so the same value moving to
        // another control still changes the string.
        if (bound(w->objectName()) || w->property(kAntetControl).toBool()) {
            out << w->objectName();
            stateOf(w, out);
        } else if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && b->isCheckable()) {
            // Other checkable buttons add their name and "1" or "0".
            out << w->objectName() << QString::number(b->isChecked());
        }
    }
    return out.join(QChar(0x1f));
}

void markHeader(const QList<QWidget *> &controls)
{
    for (QWidget *w : controls)
        w->setProperty(kAntetControl, true);
}

void rememberHeader(QWidget *window)
{
    window->setProperty(kAntetAratat, headerState(window));
}

bool headerTyped(const QWidget *window)
{
    const QVariant kept = window->property(kAntetAratat);
    // An invalid property means rememberHeader never ran on this window, so nothing counts as
    // typed.
    return kept.isValid() && kept.toString() != headerState(window);
}

void reloadOnClickAsking(DbGrid *list, QWidget *window, const QString &keyField, const std::function<qint32()> &shown,
                         const std::function<void()> &reload)
{
    reloadOnClick(list, keyField, shown, [window, reload] {
        // The question is asked only when the header differs; No is the default button, and any
        // answer but Yes skips the reload and keeps what was typed.
        if (headerTyped(window)
            && MsgBoxEx(QStringLiteral("Ati modificat antetul documentului fara sa-l salvati. Renuntati la modificari si "
                                       "reincarcati documentul?"),
                        vbYesNo | vbQuestion | vbDefaultButton2)
                   != vbYes)
            return;
        reload();
    });
}

bool reloadAfterRefusal(DbGridError &error, QObject *window, const QString &message, const std::function<void()> &reload,
                        long documentError)
{
    // Only a row that was not written qualifies, and only with WriteRefused, UpdateConflict or the
    // caller's documentError; a documentError of 0 matches nothing.
    if (error.dataError != DbGridError::RowNotWritten
        || (error.number != DataError::WriteRefused && error.number != DataError::UpdateConflict
            && (documentError == 0 || error.number != documentError)))
        return false;
    error.response = 0;
    MsgBoxEx(message.isEmpty() ? error.description : message, vbExclamation);
    // A zero-delay timer runs the reload from the event loop after the grid's error handling
    // returns; tied to `window`, it does not fire once the window is destroyed.
    QTimer::singleShot(0, window, reload);
    return true;
}

void fitColumns(DbGrid *grid)
{
    QTableView *view = grid->view();
    // Hidden columns are not measured and keep their width.
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i).visible())
            view->resizeColumnToContents(i);
}

void whiteBackground(QWidget *window)
{
    // Without autoFillBackground the palette's Window colour is not painted behind the widget.
    window->setAutoFillBackground(true);
    QPalette p = window->palette();
    p.setColor(QPalette::Window, Qt::white);
    window->setPalette(p);
}

void closeWindow(QWidget *window)
{
    // Inside an MDI area the parent is the QMdiSubWindow frame, and closing the frame closes the
    // whole child window.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        frame->close();
    else
        window->close();
}

QPushButton *barButton(QWidget *bar, const QString &name, const QString &caption, const QString &tip)
{
    auto *b = new QPushButton(caption, bar);
    b->setObjectName(name);
    b->setToolTip(tip);
    // The bar must already have a layout, as sortBar gives it.
    bar->layout()->addWidget(b);
    return b;
}

QHBoxLayout *sortBar(QWidget *bar, QLabel *&label, QPushButton *&up, QPushButton *&down)
{
    auto *layout = new QHBoxLayout(bar);
    label = new QLabel(QStringLiteral("SORTARE"), bar);
    layout->addWidget(label);
    up = barButton(bar, QStringLiteral("cmdUp"), QString(), QStringLiteral("Sortare Crescatoare"));
    up->setIcon(bar->style()->standardIcon(QStyle::SP_ArrowUp));
    down = barButton(bar, QStringLiteral("cmdDown"), QString(), QStringLiteral("Sortare Descrescatoare"));
    down->setIcon(bar->style()->standardIcon(QStyle::SP_ArrowDown));
    // The stretch comes before any button barButton adds later, so those buttons go to the right
    // of it.
    layout->addStretch(1);
    return layout;
}

extTDBGrid *hiddenSorter(QWidget *parent)
{
    auto *sorter = new extTDBGrid(parent);
    sorter->setObjectName(QStringLiteral("extTDBGrid"));
    sorter->hide();
    return sorter;
}

void sortList(extTDBGrid *sorter, int sortType, const QString &where)
{
    try {
        sorter->setSortType(sortType);
        sorter->Sort();
    } catch (const std::exception &e) {
        // Sort type 1 is reported as cmdUp_Click, any other type as cmdDown_Click.
        ErrorReport::report(e, sortType == 1 ? QStringLiteral("cmdUp_Click") : QStringLiteral("cmdDown_Click"), where, 10);
    }
}

void setFooter(DbGrid *grid, const QString &field, double value)
{
    DbGridColumn &col = grid->column(field);
    const QString text = VbMath::formatStandard(value);
    col.setFooterSum(text);
    QFont bold = grid->font();
    bold.setBold(true);
    // The width is measured on the same formatted text in the bold font, plus 16 pixels; a column
    // is only ever widened here, never narrowed.
    const int need = QFontMetrics(bold).horizontalAdvance(text) + 16;
    if (grid->view()->columnWidth(col.index()) < need)
        grid->view()->setColumnWidth(col.index(), need);
}

void openFilter(WhereBuilder *filter, Connection &connection, const QString &baseSql)
{
    // Each call opens a new connection from gConnectionString and assigns it over the one the
    // reference held.
    connection = Connection::openConnectionString(gConnectionString);
    filter->setConnection(connection);
    filter->setBaseSql(baseSql);
}

void lookupField(WhereFields &fields, const QString &name, const QString &caption, const QString &lookupSql,
                 bool option)
{
    WhereField &field = fields.item(name);
    field.caption = caption;
    field.lookupSql = lookupSql;
    field.lookupOption = option;
}

SearchWindow::SearchWindow(QWidget *parent, const QString &name, const QString &title, const QString &key,
                           bool footers)
    : QWidget(parent), m_where(QStringLiteral("Form ") + name), m_key(key)
{
    setObjectName(name);
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    wb = new WhereBuilder(this);
    wb->setObjectName(QStringLiteral("wb"));
    layout->addWidget(wb);
    grdAntete = readOnlyGrid(this, QStringLiteral("grdAntete"));
    // The list and the lines grid share the height 3 to 2 through the layout's stretch factors.
    layout->addWidget(grdAntete, 3);
    grdDetalii = readOnlyGrid(this, QStringLiteral("grdDetalii"));
    layout->addWidget(grdDetalii, 2);
    wb->setCaptionGrid(grdAntete);
    if (footers) {
        grdAntete->setColumnFooters(true);
        grdDetalii->setColumnFooters(true);
    }
    sortControl = hiddenSorter(this);
    sortControl->setTDBGrid(grdAntete);

    pctBottom = new QWidget(this);
    pctBottom->setObjectName(QStringLiteral("pctBottom"));
    QLabel *label = nullptr;
    sortBar(pctBottom, label, cmdUp, cmdDown);
    // sortBar sets `label` through its reference, so it is not null here.
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(pctBottom);

    connect(cmdUp, &QPushButton::clicked, this, [this] { sortList(sortControl, 1, m_where); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { sortList(sortControl, 2, m_where); });
    connect(grdAntete, &DbGrid::rowColChange, this, [this](int, int) {
        // Row changes raised while showList binds the rows are ignored.
        if (!m_loading)
            grdAntete_SelChange();
    });
}

SearchWindow::~SearchWindow() = default;

void SearchWindow::openFilter(const QString &baseSql)
{
    ListGrids::openFilter(wb, m_filterConnection, baseSql);
}

void SearchWindow::showList(const Recordset &rows, const QList<Coloana> &columns)
{
    // m_loading is restored when the function returns, also on an exception.
    QScopedValueRollback quiet(m_loading, true);
    m_antete = rows;
    showRows(grdAntete, m_antete, columns);
}

Value SearchWindow::currentValue(const QString &field) const
{
    // Before anything is listed m_antete is none, and the read stops there without touching the
    // grid.
    return m_antete.isNone() ? Value::null() : ListGrids::currentValue(grdAntete, field);
}

qint32 SearchWindow::currentKey() const
{
    return m_antete.isNone() ? 0 : ListGrids::currentKey(grdAntete, m_key);
}

void SearchWindow::closeButton()
{
    // Added after the window's own buttons, so it ends the bar.
    cmdIesire = barButton(pctBottom, QStringLiteral("cmdIesire"), QStringLiteral("Iesire"),
                          QStringLiteral("Inchidere fereastra"));
    connect(cmdIesire, &QPushButton::clicked, this, [this] { closeWindow(this); });
}

void SearchWindow::report(const std::exception &e, const QString &procedure, int line) const
{
    ErrorReport::report(e, procedure, m_where, line);
}

}
