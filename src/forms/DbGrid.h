#pragma once

#include "DbGridColumn.h"
#include "DbGridTypes.h"
#include "Recordset.h"
#include "UpdatableRecordset.h"

#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class DbDropDown;
class DbGridDelegate;
class DbGridFooter;
class DbGridGroupArea;
class DbGridModel;
class DbGridView;
class QPrinter;
class QTableView;
class RecordsetModel;

// The editable, sortable grid of the list and line windows. It shows a Recordset (read-only) or
// an UpdatableRecordset; the user's edits go into the row and the row is written through the
// recordset when the user leaves it. The grid never writes SQL itself.
// Events carry a cancel flag (int &cancel): a handler that sets it to non-zero refuses the step.
class DbGrid : public QWidget {
    Q_OBJECT
public:
    explicit DbGrid(QWidget *parent = nullptr);
    ~DbGrid() override;

    // Binding: setting a data source again shows its rows (the columns keep their settings by
    // field name). The grid keeps its own handle; its sort is the grid's order.
    void setDataSource(const Recordset &recordset);
    void setDataSource(const UpdatableRecordset &recordset);
    const Recordset &recordset() const;
    bool isUpdatable() const { return m_updatable; }

    bool allowAddNew() const { return m_allowAddNew; }
    void setAllowAddNew(bool allow);
    bool allowUpdate() const { return m_allowUpdate; }
    void setAllowUpdate(bool allow) { m_allowUpdate = allow; }
    bool allowDelete() const { return m_allowDelete; }
    void setAllowDelete(bool allow) { m_allowDelete = allow; }
    // Asks "Stergeti randurile selectate?" before a delete by the user (on by default).
    void setConfirmDelete(bool confirm) { m_confirmDelete = confirm; }

    int columnCount() const { return int(m_columns.size()); }
    DbGridColumn &column(int index);               // TvError 3265 when out of range
    DbGridColumn &column(const QString &dataField); // case-blind; TvError 3265 when absent

    // The current row (0-based in the grid's order; rowCount() is the new-row line) and column.
    int rowCount() const;     // every row of the list, without the new-row line
    int row() const;
    bool setRow(int row);     // false when leaving the current row was refused
    int col() const;
    void setCol(int col);
    // The bookmark of the current row (-1 on the new-row line) and moving to a bookmark.
    int bookmark() const;
    bool setBookmark(int bookmark);
    bool isNewRowLine() const;
    // Rows the user selected (record selectors or whole rows), as bookmarks, in the grid's order.
    QList<int> selBookmarks() const;
    void selectBookmark(int bookmark);
    void clearSelBookmarks();
    // The grid marks none of its rows (a list whose window shows a new, unsaved record), without
    // an event; a click on a row, that one included, marks it and raises SelChange as ever.
    void clearMark();
    // The current row has values not written yet.
    bool rowDirty() const { return m_dirtyRow >= 0; }

    // Writes a pending cell edit into the row; false when refused (the cell stays in edit).
    bool commitEdit();
    // Writes the current row's pending change through the recordset (BeforeUpdate first); false
    // when refused or when the write failed (the row keeps its values).
    bool updateRow();
    // Makes the row being typed ready for its record to write it within the document's own save:
    // the cell's edit finished, a new row nothing was typed into given up, BeforeUpdate asked.
    // False when the edit or BeforeUpdate refused. Nothing is written here; once the record has
    // written the row the grid is to be bound again.
    bool prepareRowWrite();
    // Forgets the pending change of the current row (a new row disappears).
    void cancelRow();
    // Deletes the selected rows (or the current one) after BeforeDelete and the confirmation.
    bool deleteSelectedRows();
    // Opens the editor of the current cell as a click into it would, with the list of a column's
    // drop-down shown; false when the cell takes no edit.
    bool editCurrentCell();
    // Raises postEvent(msgId) once the grid has finished handling the current event.
    void postMsg(int msgId);
    // Prepares for a new order: commits the pending edit and row; false when refused (the row
    // keeps its values and the order must stay).
    bool prepareForSort();
    // Orders the rows: "[Nr] DESC, [Data]"; "" gives the natural order back. The pending row is
    // written first; false, with the order kept, when it was refused.
    bool setSort(const QString &sort);
    // What closing the grid's window does: the pending edit and row are written; when they are
    // refused the user is asked whether to drop them. False when the user keeps them.
    bool finishBeforeClose();
    QString sort() const;
    // What a window's destructor calls before its own part is gone: each grid inside it drops its
    // open editor unwritten (a refused value included) and raises nothing more to the window.
    static void releaseWindow(QWidget *window);

    // Row styles: fetchRowStyle is raised for each row drawn once this is on.
    void setFetchRowStyle(bool on);
    bool fetchRowStyleOn() const { return m_fetchRowStyle; }
    void setHeadingStyle(const DbGridStyle &style);
    DbGridStyle headingStyle() const { return m_headingStyle; }
    void setEvenRowStyle(const DbGridStyle &style);
    void setOddRowStyle(const DbGridStyle &style);
    DbGridStyle evenRowStyle() const { return m_evenStyle; }
    DbGridStyle oddRowStyle() const { return m_oddStyle; }
    void setAlternatingRowColors(bool on);
    // Headings of that many text lines: a caption wraps at its blanks within its column.
    void setHeadLines(int lines);
    int headLines() const { return m_headLines; }
    void setSelectRows(bool wholeRows);

    // The grouping area above the headings: column headings dragged into it.
    void setGroupingVisible(bool visible);
    bool groupingVisible() const;
    void setGroupByCaption(const QString &caption);
    QList<int> groupColumns() const { return m_groupColumns; }
    // What a drop of a heading into the area does: the column goes to that place (-1 last).
    void groupColumn(int column, int position = -1);
    // What dragging a column out of the area does.
    void ungroupColumn(int column);

    // Column changes made while one of these lives are applied when the outermost ends, once a
    // column: a window setting the caption, format and visibility of many columns fits each column
    // once instead of once a property. Without fit, the columns are shown or hidden and retitled
    // but left at their widths, for a caller that fits them itself right after.
    class ColumnChanges {
    public:
        explicit ColumnChanges(DbGrid *grid, bool fit = true);
        ~ColumnChanges();
        ColumnChanges(const ColumnChanges &) = delete;
        ColumnChanges &operator=(const ColumnChanges &) = delete;

    private:
        DbGrid *m_grid;
    };

    // Widens every shown column to its whole contents, however wide (a list whose columns were
    // fitted before the window had its size); a width the user dragged is kept.
    void fitColumnsToContents();

    // The footer line under the rows, with each column's footer text or total.
    void setColumnFooters(bool visible);
    bool columnFooters() const { return m_columnFooters; }

    // Printing the selected rows (all rows when none is selected) with the print settings.
    DbGridPrintInfo &printInfo() { return m_printInfo; }
    bool printSelectedRows(QPrinter *printer);
    bool printSelectedRowsToPdf(const QString &path);

    QTableView *view() const;
    RecordsetModel *recordsetModel() const { return m_rsModel; }

    // The message of a typed value the column cannot take; a handler refusing a value the
    // column would take but the row cannot (an amount that overflows) says it the same way.
    static QString valoareRefuzata(const QString &text, const QString &caption);

signals:
    void beforeColEdit(int col, int &cancel);
    void beforeColUpdate(int col, const Value &oldValue, int &cancel);
    void afterColUpdate(int col);
    void beforeUpdate(int &cancel);
    void afterUpdate();
    void beforeInsert(int &cancel);
    void afterInsert();
    void beforeDelete(int &cancel);
    void afterDelete();
    // A row's pending edit or a new row was given up (Escape, or a new row left empty).
    void afterCancel();
    void rowColChange(int lastRow, int lastCol);
    void selChange();
    void fetchRowStyleRequested(int bookmark, DbGridStyle &style);
    void error(DbGridError &error);
    void postEvent(int msgId);
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void click();
    void gotFocus();
    void groupColMove();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindowClose();
    // View rows of the selection, after the pending edit is written.
    QList<int> selectedViewRows();
    friend class DbGridColumn;
    friend class DbGridView;
    friend class DbGridDelegate;
    friend class DbGridGroupArea;
    enum class Commit { Written, KeepEditing, Discarded };

    void bind(const Recordset &rs, bool updatable);
    void rebindModel();
    void rebuildColumns();
    void applyColumns();
    void columnChanged(int index);
    void applyColumn(int index, bool fit);
    QString captionOf(int index) const;
    Value cellValue(int col) const;
    void setCellValue(int col, const Value &value);
    QString displayText(const QModelIndex &index) const;
    double columnTotal(int col) const;
    void footersChanged();
    void fitColumn(int index, bool whole = false);
    DbGridStyle rowStyle(int row) const;
    void clearStyleCache() { m_styleRow = -1; }
    void applyHeadingStyle();

    // The view's gates.
    bool canEdit(const QModelIndex &index, int trigger, QModelIndex *editIndex);
    bool canLeave(const QModelIndex &from, const QModelIndex &to);
    bool leaveRow(int row);
    // Writes the editor's text into its cell; rowPicked follows a pick list's row once written,
    // however it was committed (Enter, Tab, leaving the cell, a click in the open list).
    Commit commitEditor(QWidget *editor);
    struct Pick {
        DbDropDown *dropDown = nullptr;
        Value code;
        Value name;
    };
    Commit writeEditor(QWidget *editor, Pick &pick);
    void editorOpened(QWidget *editor, const QModelIndex &index, const QString &startText);
    void dropDownActivated(QWidget *editor);
    void currentMoved(const QModelIndex &current, const QModelIndex &previous);
    void moveCurrentQuietly(const QModelIndex &index);
    bool rowUntouched(int row) const;
    void raiseError(int dataError, long number, const QString &description);
    Value parseCell(int col, const QString &text, bool *ok) const;
    QString editText(const QModelIndex &index) const;

    DbGridView *m_view = nullptr;
    DbGridGroupArea *m_groupArea = nullptr;
    DbGridModel *m_model = nullptr;
    RecordsetModel *m_rsModel = nullptr;
    DbGridDelegate *m_delegate = nullptr;
    Recordset m_rs;
    UpdatableRecordset m_urs;
    bool m_updatable = false;
    bool m_bound = false;
    std::vector<std::unique_ptr<DbGridColumn>> m_columns;
    QList<int> m_groupColumns;
    DbGridFooter *m_footer = nullptr;
    bool m_columnFooters = false;
    mutable QHash<int, double> m_totals;   // column totals, valid until the rows change
    bool m_fitting = false;
    int m_columnChanges = 0;              // ColumnChanges alive
    bool m_columnChangesFit = true;
    std::vector<char> m_pendingColumns;   // columns changed meanwhile

    bool m_allowAddNew = false;
    bool m_allowUpdate = true;
    bool m_allowDelete = false;
    bool m_confirmDelete = true;

    int m_dirtyRow = -1;
    bool m_dirtyIsNew = false;
    QPointer<QWidget> m_editor;
    QPersistentModelIndex m_editIndex;
    QString m_editStartText;
    bool m_editPicked = false;
    int m_checkCol = -1;           // the column whose new value is being checked
    Value m_checkValue;
    bool m_internalMove = false;
    bool m_committing = false;

    bool m_fetchRowStyle = false;
    DbGridStyle m_headingStyle;
    DbGridStyle m_evenStyle;
    DbGridStyle m_oddStyle;
    bool m_alternating = false;
    int m_headLines = 1;
    mutable int m_styleRow = -1;
    mutable DbGridStyle m_styleCache;

    DbGridPrintInfo m_printInfo;
};
