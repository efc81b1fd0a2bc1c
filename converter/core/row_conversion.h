#pragma once
// Converting one row: the layout's reader, the checks, the RecordFile wrapper and its text. The
// conversion run and the parallel headless command share it, so both give the same bytes.

#include "converter/core/reader_workspace.h"

#include <functional>
#include <string>
#include <string_view>

namespace goods::converter {

enum class RecordEncoding { Gbk, Utf8 };

struct RowConversion {
    enum class Outcome {
        Record,    // workspace.output holds the RecordFile text (or streamed says where it went)
        Failed,    // status holds the reason
        NoReader,  // the layout has no reader: the row is left as it is
    };
    Outcome outcome = Outcome::NoReader;
    std::string status;
    int layoutIndex = -1;  // the layout that was read (the detected one for automaticLayoutIndex)
    // The RecordFile text went to workspace.largeRecord whole, in the chosen encoding, as it was
    // written; output holds nothing. After a failure the pieces given there are no record.
    bool streamed = false;
};

// The data text is consumed: it is released as soon as it has been read. A large source's record
// goes to workspace.largeRecord when one is given (it converts to the encoding itself). With
// automaticLayoutIndex the layout is detected from the data, which is parsed once for both.
// Running out of memory (std::bad_alloc, std::length_error) fails this row alone with
// "内存不足|文件过大": the workspace gives its memory back and is ready for the next row.
RowConversion convertRow(std::string data, int layoutIndex, ReaderWorkspace& workspace,
                         RecordEncoding encoding = RecordEncoding::Gbk);

// For tests: called with each row's data once its layout is known (in the automatic mode, once
// the data has been parsed to detect it), before the reader runs; it may throw, as an allocation
// deep in a reader would. Empty by default; set it
// before a run starts and clear it after.
using RowFaultForTesting = std::function<void(std::string_view data)>;
void setRowFaultForTesting(RowFaultForTesting fault);

}  // namespace goods::converter
