#pragma once
// The conversion run: walks the file list from the first row to the last, converts each row with
// the layout chosen for it, writes each record into the run's dated folder, and reports every
// row's outcome in its status column.

#include "converter/core/conversion_summary.h"
#include "converter/core/row_conversion.h"

#include <stop_token>
#include <string>

namespace goods::converter {

// Columns of the file list.
inline constexpr int numberColumn = 0;
inline constexpr int nameColumn = 1;
inline constexpr int dataColumn = 2;
inline constexpr int statusColumn = 3;

// What the run needs of the window (or of a headless command, or of a test). Texts are GBK.
class ConversionView {
public:
    virtual ~ConversionView() = default;
    virtual int rowCount() = 0;
    virtual std::string readCell(int row, int column) = 0;
    virtual void writeCell(int row, int column, const std::string& text) = 0;
    virtual void showRow(int row) = 0;
    virtual int layoutIndex() = 0;  // -1 when nothing is selected
    virtual void enableStart(bool enabled) = 0;
    virtual void showNotice(const std::string& text) = 0;
    virtual void openFolder(const std::string& folder) = 0;
    // Called once per row with the layout that was read (the detected one under "自动识别"; -1
    // when none), then with the status the row ends with.
    virtual void rowLayout(int /*row*/, int /*layoutIndex*/) {}
    virtual void rowFinished(int /*row*/, const std::string& /*status*/) {}
    // The status a row ends with, unconverted, because its file was not read at its import (it is
    // larger than the converter takes); "" for a row whose data is its file's text.
    virtual std::string rowReadFailure(int /*row*/) { return {}; }
};

struct ConversionRunSettings {
    std::string programFolder;  // GBK; records go to <programFolder>/转换成功目录/<date-time>
    std::string outputFolder;   // GBK; when set, records go straight into it instead
    RecordEncoding encoding = RecordEncoding::Gbk;
    bool openFolderAtEnd = true;
};

class ConversionRun {
public:
    ConversionRun(ConversionView& view, ConversionRunSettings settings);

    // Runs to the end or until stop is requested; after a stop no row is started and nothing
    // more is written, and the row in progress keeps "转换中_".
    ConversionSummary run(std::stop_token stop = {});

private:
    std::string makeOutputFolder() const;

    ConversionView& view_;
    ConversionRunSettings settings_;
};

}  // namespace goods::converter
