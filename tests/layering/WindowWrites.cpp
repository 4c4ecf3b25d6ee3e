// A window file that writes, in each spelling a reader of the text could miss. Compiled as a
// window area is (tests/CMakeLists.txt), one case at a time: every case but the control must fail
// to build with the compiler's refusal of a write entry or of a poisoned SQLite function.
#include "Connection.h"
#include "DbGrid.h"
#include "Module1.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "Statement.h"
#include "UpdatableRecordset.h"
#include "cBLLBase.h"

#include <QWidget>
#include <functional>
#include <sqlite3.h>

namespace {

// Only the cases that build SQL from a variable, and the record's row writer, read this constant;
// [[maybe_unused]] keeps every other case, the control among them, from warning that it goes
// unread.
[[maybe_unused]] const QString kTable = QStringLiteral("KO_PAR");

class frmWrites : public QWidget {
public:
    void save(UpdatableRecordset &grid, DbGrid *dbGrid, cBLLBase &record)
    {
        // Every case opens the same connection so each spelling has a Connection to call on; the
        // Q_UNUSED lines keep cases that touch none of the parameters free of unused-variable
        // warnings, so only the guard's refusal can stop the build.
        const Connection cn = Connection::openConnectionString(gConnectionString);
        Q_UNUSED(cn);
        Q_UNUSED(grid);
        Q_UNUSED(dbGrid);
        Q_UNUSED(record);
#if defined(WINDOW_WRITE_control)
        // Reading and the grid's own save build.
        const Recordset rs = cn.query(QStringLiteral("SELECT * FROM KO_PAR"));
        // The control reads through a plain query and calls only the recordset's setValue and
        // cancelUpdate and the grid's updateRow and prepareRowWrite; since it must build, a
        // refused case fails for the call it makes and not for the file or its includes.
        grid.setValue(0, rs.value(0));
        grid.cancelUpdate();
        dbGrid->updateRow();
        dbGrid->prepareRowWrite();
#elif defined(WINDOW_WRITE_statement_variable)
        const QString sql = QStringLiteral("DELETE FROM ") + kTable;
        Statement st(cn, sql);
        st.step();
#elif defined(WINDOW_WRITE_statement_arg)
        Statement st(cn, QStringLiteral("%1 FROM KO_PAR").arg(QStringLiteral("DELETE")));
        st.step();
#elif defined(WINDOW_WRITE_execute_variable)
        const QString sql = QStringLiteral("DELETE FROM ") + kTable;
        cn.execute(sql);
#elif defined(WINDOW_WRITE_execute_script)
        cn.executeScript(QStringLiteral("DELETE FROM KO_PAR;"));
#elif defined(WINDOW_WRITE_member_pointer)
        // The pointer's type must match execute's signature exactly: a const member taking the
        // text and a list of Value and returning int. The call then goes through the pointer, so
        // no "cn.execute(" text stands in the file.
        int (Connection::*run)(const QString &, const QList<Value> &) const = &Connection::execute;
        (cn.*run)(QStringLiteral("DELETE FROM KO_PAR"), {});
#elif defined(WINDOW_WRITE_invoke)
        // std::invoke and std::bind take the member only as an address, and the call is made
        // inside the library template.
        std::invoke(&Connection::execute, cn, QStringLiteral("DELETE FROM KO_PAR"), QList<Value>{});
#elif defined(WINDOW_WRITE_bind)
        auto run = std::bind(&Connection::execute, cn, QStringLiteral("DELETE FROM KO_PAR"), QList<Value>{});
        run();
#elif defined(WINDOW_WRITE_macro_method)
// The macro's body spells the call as "(object).method(...)"; the method's name reaches a call
// only when the macro expands on the next line.
#define ON(object, method) (object).method(QStringLiteral("DELETE FROM KO_PAR"))
        ON(cn, execute);
#elif defined(WINDOW_WRITE_module_execute)
        Module1::ExecutaSQL(QStringLiteral("DELETE FROM KO_PAR"));
#elif defined(WINDOW_WRITE_updatable_query)
        UpdatableRecordset rs = cn.queryUpdatable(QStringLiteral("SELECT * FROM KO_PAR"));
#elif defined(WINDOW_WRITE_updatable_helper)
        UpdatableRecordset rs = Module1::GetSetInregistrari(QStringLiteral("SELECT * FROM KO_PAR"));
#elif defined(WINDOW_WRITE_update_through_reference)
        // A reference under another name: the recordset's type is not written where the call is
        // made.
        auto &rows = grid;
        rows.update();
#elif defined(WINDOW_WRITE_update_through_pointer)
        UpdatableRecordset *rows = &grid;
        rows->deleteCurrent();
#elif defined(WINDOW_WRITE_update_parenthesised)
        (grid.addNew)();
#elif defined(WINDOW_WRITE_update_qualified)
        // The member is named with its class before it, as the case above hides it in parentheses.
        grid.UpdatableRecordset::update();
#elif defined(WINDOW_WRITE_row_by_position)
        grid.updateRow(0);
        grid.deleteRow(0);
#elif defined(WINDOW_WRITE_check_setter)
        grid.setWriteCheck([](const Connection &) {});
#elif defined(WINDOW_WRITE_changed_fields_only)
        grid.checkChangedFieldsOnly(QStringLiteral("none"));
#elif defined(WINDOW_WRITE_model_submit)
        dbGrid->recordsetModel()->submitRow(0);
#elif defined(WINDOW_WRITE_pending_rows)
        grid.updatePending();
#elif defined(WINDOW_WRITE_row_rule)
        grid.setRowRule({QStringLiteral("PretFT")}, [](RowChange &) {});
#elif defined(WINDOW_WRITE_model_put_back)
        dbGrid->recordsetModel()->putBack(0, {Value(0)});
#elif defined(WINDOW_WRITE_record_row_writer)
        record.updateRow(cn, kTable, Value(1));
#elif defined(WINDOW_WRITE_raw_handle)
        // Taking the raw database handle is a case of its own, though nothing is called on it.
        sqlite3 *db = cn.handle();
        Q_UNUSED(db);
#elif defined(WINDOW_WRITE_sqlite_call)
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(nullptr, "DELETE FROM KO_PAR", -1, &st, nullptr);
#elif defined(WINDOW_WRITE_sqlite_declared_here)
        // A local declaration of the poisoned name with no call at all: a poisoned identifier is
        // refused wherever it is named.
        extern "C" int sqlite3_exec(sqlite3 *, const char *, int (*)(void *, int, char **, char **), void *, char **);
#else
#error "no case chosen"
#endif
    }
};

}

// Keeps the window's code from being dropped unread.
void windowWritesCase(UpdatableRecordset &grid, DbGrid *dbGrid, cBLLBase &record)
{
    // A temporary window is built and save called on it, so the member is used from outside the
    // anonymous namespace.
    frmWrites().save(grid, dbGrid, record);
}
