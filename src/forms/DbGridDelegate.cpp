/*
 * Makes each cell's editor and paints each cell for a DbGrid, and leaves every write of a value to
 * the grid. createEditor picks the editor by column: the column's drop-down combo when it has one,
 * a date picker when Module1::FieldTypeCategory gives 2 for the field's type, else a frameless
 * line editor. Each editor is announced to the grid through editorOpened with the cell's edit
 * text. setEditorData refills an editor only while it is untouched, and editorText reads back what
 * was typed or picked for the grid to check. initStyleOption lays the grid's display text and its
 * column and row colours over Qt's default style.
 */
#include "DbGridDelegate.h"

#include "DatePicker.h"
#include "DbDropDown.h"
#include "DbGrid.h"

#include "Clock.h"
#include "DateUtil.h"
#include "Module1.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

DbGridDelegate::DbGridDelegate(DbGrid *grid) : QStyledItemDelegate(grid), m_grid(grid)
{
}

QWidget *DbGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    QWidget *editor = nullptr;
    DbDropDown *dropDown = m_grid->column(index.column()).dropDown();
    if (dropDown) {
        QComboBox *combo = dropDown->createEditor(parent);
        QWidget *w = combo;
        // The combo is captured as a plain QWidget pointer so that the grid is told which editor
        // was used; a pick from the list reaches dropDownActivated as soon as it is made.
        connect(combo, &QComboBox::activated, m_grid, [grid = m_grid, w]() { grid->dropDownActivated(w); });
        editor = combo;
    } else if (Module1::FieldTypeCategory(m_grid->m_rs.field(index.column()).type) == 2) {
        editor = createDatePicker(parent, index);
    } else {
        auto *line = new QLineEdit(parent);
        line->setFrame(false);
        editor = line;
    }
    // Every kind of editor passes through here, so the grid learns of the open editor and its
    // starting text before Qt calls setEditorData on it.
    m_grid->editorOpened(editor, index, m_grid->editText(index));
    return editor;
}

QWidget *DbGridDelegate::createDatePicker(QWidget *parent, const QModelIndex &index) const
{
    // The first picker falls back on today's date. After that, m_lastDate holds the last date any
    // picker of this delegate showed, so an empty cell opens on it. The member is mutable because
    // createEditor is const.
    if (!m_lastDate.isValid())
        m_lastDate = Clock::today();
    const QDate cell = DateUtil::parseLocal(m_grid->editText(index));
    auto *picker = new DatePicker(cell.isValid() ? cell : m_lastDate, parent);
    picker->setObjectName(QStringLiteral("dtDataInt"));
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    picker->setCalendarPopup(true);
    picker->setFrame(false);
    picker->setRefuseOnLeave(false);
    // Every change of the date is remembered, even one the user later leaves unsaved, so the next
    // empty date cell starts on it.
    connect(picker, &QDateEdit::dateChanged, this, [this](QDate d) { m_lastDate = d; });
    return picker;
}

// A picker narrower than its text and arrow shows a typed code cut ("EUF" for "EUR"): it takes the
// width its items need, moved left where the grid's visible edge would cut it.
void DbGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    QRect r = editor->geometry();
    // Without a parent, the cell's own right edge stands as the visible edge.
    const int edge = editor->parentWidget() ? editor->parentWidget()->width() : r.right() + 1;
    // For example, take a cell 40 px wide at x=300 in a 320 px viewport, with a combo that asks
    // for 70: wanted = min(70, max(320, 40)) = 70. It is never more than the visible width or the
    // cell, whichever is larger.
    const int wanted = std::min(combo->sizeHint().width(), std::max(edge, r.width()));
    if (wanted <= r.width())
        return;
    r.setWidth(wanted);
    // Continuing the example, the widened rect would end at 369, past the edge, so it is shifted
    // to end at 319 and starts at 250.
    if (r.right() >= edge)
        r.moveRight(edge - 1);
    editor->setGeometry(r);
}

void DbGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = m_grid->editText(index);
    // A line editor the user has already typed into keeps its text; only an untouched one takes
    // the grid's text.
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        if (!line->isModified())
            line->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // A combo with a current item keeps it. One with none selects the item whose text matches
        // the cell, or stays on none when findText finds no match.
        if (combo->currentIndex() < 0)
            combo->setCurrentIndex(combo->findText(text));
    }
}

// Left empty so that Qt's commit of an editor writes nothing to the model; the grid reads editors
// itself through editorText.
void DbGridDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
}

QString DbGridDelegate::editorText(const QWidget *editor, bool *readable)
{
    if (readable)
        *readable = true;
    // A date still being typed counts as typed; one that cannot be read is handed on as typed,
    // for the grid to refuse.
    if (auto *picker = qobject_cast<const DatePicker *>(editor); picker && !picker->pendingText().isEmpty()) {
        const QDate typed = picker->pendingDate();
        if (typed.isValid())
            return DateUtil::formatLocal(typed);
        if (readable)
            *readable = false;
        return picker->pendingText();
    }
    if (auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->text();
    if (auto *combo = qobject_cast<const QComboBox *>(editor))
        return combo->currentText();
    // A DatePicker with no pending text falls through to here and gives the date it holds in the
    // local format.
    if (auto *date = qobject_cast<const QDateEdit *>(editor))
        return DateUtil::formatLocal(date->date());
    // An editor of any other kind gives an empty text.
    return QString();
}

void DbGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The text drawn is the grid's display text, in the column's format, not the model's raw
    // value.
    option->text = m_grid->displayText(index);
    const DbGridStyle style = m_grid->rowStyle(index.row());
    // A column index past the grid's columns takes no column colour. The row style's colour is
    // applied after the column's, so a row style wins where both are set.
    const QColor columnBack = index.column() < m_grid->columnCount() ? m_grid->column(index.column()).backColor() : QColor();
    if (columnBack.isValid())
        option->backgroundBrush = columnBack;
    if (style.backColor.isValid())
        option->backgroundBrush = style.backColor;
    if (style.foreColor.isValid())
        option->palette.setColor(QPalette::Text, style.foreColor);
    if (style.hasFont)
        option->font = style.font;
}
