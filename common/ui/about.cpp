#include "common/ui/about.h"

#include "common/encoding.h"
#include "common/ui/desktop.h"
#include "common/ui/qt_text.h"
#include "common/version.h"

#include <QAction>
#include <QWidget>

namespace goods::ui {

const std::string& aboutCaption() {
    static const std::string caption = utf8ToLocal("关于");
    return caption;
}

std::string aboutText(const std::string& titleGbk) {
    static const std::string versionLabel = utf8ToLocal("版本 ");
    return titleGbk + "\n" + versionLabel + programVersion();
}

QAction* makeAboutAction(QWidget& window, Desktop& desktop, const std::string& titleGbk) {
    auto* action = new QAction(localToQString(aboutCaption()), &window);
    action->setObjectName(QStringLiteral("aboutAction"));
    QObject::connect(action, &QAction::triggered, &window, [&window, &desktop, text = aboutText(titleGbk)] {
        desktop.message(&window, text, aboutCaption());
    });
    return action;
}

}  // namespace goods::ui
