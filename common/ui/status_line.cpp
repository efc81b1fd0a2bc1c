#include "common/ui/status_line.h"

#include <QFontMetrics>

namespace goods::ui {

StatusLine::StatusLine(QWidget* parent, Qt::TextElideMode elide) : QLabel(parent), elide_(elide) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void StatusLine::setFullText(const QString& text) {
    fullText_ = text;
    setToolTip(text);
    showFitted();
}

void StatusLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showFitted();
}

void StatusLine::showFitted() { setText(fontMetrics().elidedText(fullText_, elide_, contentsRect().width())); }

}  // namespace goods::ui
