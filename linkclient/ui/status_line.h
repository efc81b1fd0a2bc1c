#pragma once
// A one-line label for results and progress: a text longer than the label shows cut with "…" at
// its end, whole in the tooltip, and is cut again when the label changes width.

#include <QLabel>
#include <QString>

namespace goods::linkclient {

class StatusLine final : public QLabel {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return fullText_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFitted();

    QString fullText_;
};

}  // namespace goods::linkclient
