#pragma once
// A one-line label for results and progress: a text longer than the label shows cut with "…" at
// its end (or, for a path, in its middle), whole in the tooltip, and is cut again when the label
// changes width.

#include <QLabel>
#include <QString>

namespace goods::ui {

class StatusLine final : public QLabel {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr, Qt::TextElideMode elide = Qt::ElideRight);

    void setFullText(const QString& text);
    const QString& fullText() const { return fullText_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFitted();

    Qt::TextElideMode elide_;
    QString fullText_;
};

}  // namespace goods::ui
