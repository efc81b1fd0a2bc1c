// "关于": the title and the project's version, shown through the desktop when the action runs.

#include "common/ui/about.h"

#include "common/encoding.h"
#include "tests/support/fake_desktop.h"

#include <QAction>
#include <QTest>
#include <QWidget>

namespace goods::ui {

class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void theActionShowsTheTitleAndTheProjectsVersion() {
        QWidget window;
        test::FakeDesktop desktop;
        QAction* about = makeAboutAction(window, desktop, utf8ToLocal("格式转换助手"));
        QCOMPARE(about->text(), QString::fromUtf8("关于"));
        QCOMPARE(about->parent(), &window);
        QVERIFY(desktop.messages.empty());

        about->trigger();
        QCOMPARE(desktop.messages.size(), std::size_t{1});
        // The version of the project() line, not a stand-in.
        QCOMPARE(localToUtf8(desktop.messages[0].text), std::string("格式转换助手\n版本 " GOODS_PROJECT_VERSION));
        QCOMPARE(localToUtf8(desktop.messages[0].caption), std::string("关于"));
    }
};

}  // namespace goods::ui

QTEST_MAIN(goods::ui::AboutTest)
#include "about_test.moc"
