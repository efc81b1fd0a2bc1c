// What a row of a reader's layout ends with after the whole row conversion (the reader, then the
// run's checks), for the tests of the readers that are checked through convertRow.
#pragma once

#include "common/encoding.h"
#include "converter/core/row_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace goods::test {

// The record the last row saved, as a document (empty when the output holds none).
inline JsonDoc savedRecord(const converter::ReaderWorkspace& workspace) {
    JsonDoc file, record;
    if (file.parse(workspace.output, JSON_ANSI_TEXT)) file.extractAt("store/initDataObj/goods", record);
    return record;
}

// The record the row saved (the record file's text without its wrapper); a row that does not
// convert fails the test.
inline std::string convertedRecord(int layout, const std::string& source, converter::ReaderWorkspace& workspace) {
    const converter::RowConversion row = converter::convertRow(source, layout, workspace);
    EXPECT_EQ(row.outcome, converter::RowConversion::Outcome::Record) << localToUtf8(row.status);
    if (row.outcome != converter::RowConversion::Outcome::Record) return "<none>";
    return savedRecord(workspace).toJson(JSON_ANSI_TEXT).value_or("<none>");
}

// The status that failed the row, as UTF-8; "<converted>" when the row did not fail.
inline std::string failureStatus(int layout, const std::string& source, converter::ReaderWorkspace& workspace) {
    const converter::RowConversion row = converter::convertRow(source, layout, workspace);
    return row.outcome == converter::RowConversion::Outcome::Failed ? localToUtf8(row.status) : "<converted>";
}

}  // namespace goods::test
