#pragma once
// Converting one row: the layout's reader, the checks, the RecordFile wrapper and its text. The
// conversion run and the parallel headless command share it, so both give the same bytes.

#include "converter/core/reader_workspace.h"

#include <string>

namespace goods::converter {

enum class RecordEncoding { Gbk, Utf8 };

struct RowConversion {
    enum class Outcome {
        Record,    // workspace.output holds the RecordFile text
        Failed,    // status holds the reason
        NoReader,  // the layout has no reader: the row is left as it is
    };
    Outcome outcome = Outcome::NoReader;
    std::string status;
    int layoutIndex = -1;  // the layout that was read (the detected one for automaticLayoutIndex)
};

// The data text is consumed: it is released as soon as it has been read. With
// automaticLayoutIndex the layout is detected from the data, which is parsed once for both.
RowConversion convertRow(std::string data, int layoutIndex, ReaderWorkspace& workspace,
                         RecordEncoding encoding = RecordEncoding::Gbk);

}  // namespace goods::converter
