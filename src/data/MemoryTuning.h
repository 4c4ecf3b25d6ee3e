#pragma once

// Lists of many thousands of rows are loaded, dropped and loaded again all day. By default the C
// library hands freed memory back to the system at once and faults it in again at the next load,
// which costs more than reading the rows; the program keeps up to 64 MiB of it instead.
namespace MemoryTuning {

void keepFreedMemory();

}
