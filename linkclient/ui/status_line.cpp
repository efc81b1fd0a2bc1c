/*
 * Keeps the whole text apart from the shown one, so every resize cuts from the original and a
 * widened label gets its words back.
 */
#include "linkclient/ui/status_line.h"

#include <QFontMetrics>

namespace goods::linkclient {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    // Tags in a text are shown as they stand, not taken as markup.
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

void StatusLine::showFitted() { setText(fontMetrics().elidedText(fullText_, Qt::ElideRight, contentsRect().width())); }

}  // namespace goods::linkclient
