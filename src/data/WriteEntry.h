#pragma once

// Marks the data layer's write entries: a statement that may write, a script, an updatable
// recordset's row writers and check setters, the raw SQLite handle. The window areas compile with
// TOLVANIX_WINDOW_AREA and with deprecated declarations as errors (src/CMakeLists.txt), so a
// window that names one of them in any spelling (a call, a member pointer, std::invoke, std::bind,
// a macro, a reference or pointer to the recordset, a qualified name) does not build: a window
// calls its record, which writes with its checks inside the write's transaction.
// The grid's own files (TOLVANIX_GRID_ROWS) are the one window part that writes a row, the row the
// grid shows, through the model with the checks its record set on the rows: TV_GRID_ROW_WRITE is
// lifted for them and for nothing else.
#if defined(TOLVANIX_WINDOW_AREA)
#define TV_WRITE_ENTRY [[deprecated("a window does not write: its record in src/business does, with its checks")]]
#if defined(TOLVANIX_GRID_ROWS)
#define TV_GRID_ROW_WRITE
#else
#define TV_GRID_ROW_WRITE TV_WRITE_ENTRY
#endif
#else
#define TV_WRITE_ENTRY
#define TV_GRID_ROW_WRITE
#endif
