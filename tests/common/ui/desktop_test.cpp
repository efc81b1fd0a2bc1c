// The real desktop's clipboard: taken on the window thread, converted to GBK where it is needed.

#include "common/ui/desktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <string>
#include <thread>

namespace goods::ui {

// Qt Test runs each private slot as a test. They share the real clipboard, so each sets its own
// text first and replaces whatever was there.
class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    void clipboardReadsAsGbk() {
        QGuiApplication::clipboard()->setText(QString::fromUtf8("格式 a\u2713\r\nb"));
        // "✓" is not in GBK.
        QCOMPARE(systemDesktop().clipboardText(), std::string("\xb8\xf1\xca\xbd a?\r\nb"));
    }

    void readingKeepsWhatTheClipboardHeldWhenTaken() {
        QGuiApplication::clipboard()->setText(QStringLiteral("first"));
        // The reading must hold the text from this moment; the change that follows may not reach
        // it.
        const Desktop::ClipboardReading reading = systemDesktop().readClipboard();
        QGuiApplication::clipboard()->setText(QStringLiteral("second"));
        std::string text;
        // The conversion runs off the window thread, and join makes text ready to compare.
        std::thread([&] { text = reading(); }).join();
        QCOMPARE(text, std::string("first"));
    }

    void writtenTextReadsBack() {
        const std::string gbk = "\xb8\xf1\xca\xbd\r\n12";
        systemDesktop().setClipboardText(gbk);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("格式\r\n12"));
        QCOMPARE(systemDesktop().readClipboard()(), gbk);
    }
};

}  // namespace goods::ui

// Supplies main and the application object that QGuiApplication::clipboard needs.
QTEST_MAIN(goods::ui::DesktopTest)
#include "desktop_test.moc"
