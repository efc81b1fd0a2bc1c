#include "linkclient/ui/records_window.h"

#include "common/ui/anchored_geometry.h"
#include "common/ui/column_width.h"
#include "common/ui/desktop.h"
#include "common/ui/qt_text.h"
#include "linkclient/ui/records_model.h"
#include "linkclient/ui/window_texts.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

#include <algorithm>

namespace goods::linkclient {

using ui::localToQString;

namespace {
constexpr int timeColumn = 4;
constexpr int batchColumn = 5;
// A whole time as the service writes it; digits take one width in the fonts desktops use.
constexpr char fullTime[] = "2026-12-15 01:23:45";
}  // namespace

class RecordsWindow::ViewAccess final : public RecordsView {
public:
    explicit ViewAccess(RecordsWindow& window) : window_(window) {}

    void showLoading(bool loading) override {
        window_.calls_.call([&] { window_.list_->setVisible(!loading); });
    }
    void appendRecords(std::span<const RecordRow> rows, std::size_t firstSerial) override {
        window_.calls_.call([&] { window_.model_->appendRecords(rows, firstSerial); });
    }
    void showNotice(std::string_view text) override {
        window_.calls_.call([&] { window_.desktop_.notice(std::string(text)); });
    }

private:
    RecordsWindow& window_;
};

RecordsWindow::RecordsWindow(ServiceClient client, ui::Desktop& desktop, QWidget* parent)
    : QDialog(parent), desktop_(desktop) {
    const WindowTexts& texts = windowTexts();
    setWindowTitle(localToQString(texts.recordsTitle));
    setModal(true);
    setGeometry(50, 50, 648, 656);
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);

    loadingLabel_ = new QLabel(localToQString(texts.loadingLabel), this);
    loadingLabel_->setObjectName(QStringLiteral("loadingLabel"));
    loadingLabel_->setGeometry(61, 216, 504, 128);
    loadingLabel_->setAlignment(Qt::AlignCenter);

    // Above the list, which gives up the height it takes.
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("recordsFilter"));
    filter_->setPlaceholderText(localToQString(texts.recordsFilterHint));
    filter_->setClearButtonEnabled(true);
    filter_->setGeometry(6, 8, 635, 22);

    model_ = new RecordsModel(this);
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("recordsList"));
    list_->setModel(model_);
    list_->setGeometry(6, 34, 635, 590);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(18);
    const int widths[] = {80, 120, 100, 70, 130, 130};
    for (int column = 0; column < 6; ++column) list_->setColumnWidth(column, widths[column]);
    // A time is read whole; cut short it loses the minutes. The batch numbers, shorter than their
    // column, give up what it takes, so that the columns still fit the list without a scroll bar.
    const int timeWidth = std::max(widths[timeColumn], ui::columnWidthToShow(*list_, QString::fromLatin1(fullTime)));
    list_->setColumnWidth(batchColumn, widths[batchColumn] - (timeWidth - widths[timeColumn]));
    list_->setColumnWidth(timeColumn, timeWidth);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, &RecordsWindow::showMenu);
    connect(filter_, &QLineEdit::textChanged, this,
            [this](const QString& text) { model_->setFilter(ui::qStringToLocal(text)); });
    // Drawn over the label, which shows through while the list is hidden.
    list_->raise();

    // Grown, the list takes the room, the filter the width; the label stays in the list's middle.
    new ui::AnchoredGeometry(*this, {
                                        {loadingLabel_, ui::allEdges},
                                        {filter_, ui::topWide},
                                        {list_, ui::allEdges},
                                    });

    access_ = std::make_unique<ViewAccess>(*this);
    query_.markStarting();
    list_->hide();
    worker_.start(
        [this, client = std::move(client)](std::stop_token stop) { query_.run(client, *access_, std::move(stop)); },
        [this] {
            QMetaObject::invokeMethod(
                this, [this] { emit loadingFinished(); }, Qt::QueuedConnection);
        });
}

RecordsWindow::~RecordsWindow() {
    worker_.stopAll();
    calls_.close();
    worker_.joinAll();
}

RecordsModel& RecordsWindow::records() { return *model_; }

void RecordsWindow::copyBatchNumber() {
    const QModelIndex current = list_->selectionModel()->currentIndex();
    std::optional<RecordRow> selected;
    if (current.isValid() && list_->selectionModel()->isRowSelected(current.row(), {})) {
        selected = model_->recordAt(current.row());
    }
    desktop_.setClipboardText(batchNumberToCopy(selected));
}

void RecordsWindow::showMenu(const QPoint& at) {
    const WindowTexts& texts = windowTexts();
    QMenu menu(localToQString(texts.recordsMenu), this);
    menu.setObjectName(QStringLiteral("recordsMenu"));
    menu.addAction(localToQString(texts.copyBatchEntry), this, &RecordsWindow::copyBatchNumber);
    menu.exec(list_->viewport()->mapToGlobal(at));
}

void RecordsWindow::reject() {
    // Escape closes the window the same way as its close button.
    close();
}

void RecordsWindow::closeEvent(QCloseEvent* event) {
    // The window's own view: on this thread its calls run at once.
    if (!query_.allowClose(*access_)) {
        event->ignore();
        return;
    }
    event->accept();
    done(QDialog::Rejected);
}

}  // namespace goods::linkclient
